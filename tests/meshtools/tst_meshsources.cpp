/*
 * Sends scan-repair requests to a mesh worker on its own thread, with scans whose repair is
 * expected to fail, and checks the signals, their order and the progress shown. Each data row
 * gives the request, the number of scans and the expected answers and percentages. The test
 * connects its recorders first, queues the request and then a quit request, and compares once the
 * quit is announced. Last, it checks that the scans themselves were not touched.
 */
#include "MeshToolsTestMeshes.h"
#include "MeshWorkerTestSupport.h"
#include "TrelProgressRecorder.h"
#include "TrelTestMain.h"

#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QSignalSpy>

namespace {

enum class ScanRequest { Single, List, Chain };

// Queues one scan request on the worker's thread, as the frame and the view do.
void queueScanRequest(TrelModelDataToOffFormat *worker, ScanRequest request,
                      const QList<TrelModelInstance *> &instances)
{
    // An empty list gives null here, so the rows without a scan send a null model instead of
    // reading past the end.
    TrelModelInstance *first = instances.value(0, nullptr);
    const QVector3D down(0, 0, -1), origin;
    switch (request) {
    case ScanRequest::Single:
        // The slot is looked up by name at run time: a name or argument type that differs from its
        // declaration still compiles but queues nothing. Change these strings together with the
        // slot.
        QMetaObject::invokeMethod(worker, "repairScanModelAndFairHole", Qt::QueuedConnection,
                                  Q_ARG(TrelModelInstance *, first), Q_ARG(float, 1),
                                  Q_ARG(float, 6), Q_ARG(QVector3D, down),
                                  Q_ARG(QVector3D, origin));
        break;
    case ScanRequest::List:
        QMetaObject::invokeMethod(worker, "repairScanModelListAndFairHole", Qt::QueuedConnection,
                                  Q_ARG(QList<TrelModelInstance *>, instances), Q_ARG(float, 1),
                                  Q_ARG(float, 6), Q_ARG(QVector3D, down),
                                  Q_ARG(QVector3D, origin));
        break;
    case ScanRequest::Chain:
        // The extra parentheses around the list of bools keep the preprocessor from taking its
        // commas as further macro arguments.
        QMetaObject::invokeMethod(
            worker, "repairScanModelHollowSpliteDighole", Qt::QueuedConnection,
            Q_ARG(TrelModelInstance *, first), Q_ARG(float, 1), Q_ARG(float, 6), Q_ARG(float, 2),
            Q_ARG(float, 3), Q_ARG(QList<QVector3D>, QList<QVector3D>{QVector3D(1, 2, 3)}),
            Q_ARG(QList<bool>, (QList<bool>{true, false, false, false})), Q_ARG(QVector3D, down),
            Q_ARG(QVector3D, origin));
        break;
    }
}

} // namespace

// Lets the enum travel in a QVariant as a test data column. It has to stand outside the namespace
// because it specialises a Qt template.
Q_DECLARE_METATYPE(ScanRequest)

class tst_MeshSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scanRequestsEndOnTheirFailurePath_data();
    void scanRequestsEndOnTheirFailurePath();
};

void tst_MeshSources::initTestCase()
{
    // Queued calls store their arguments by metatype, so this comes before the first request.
    TrelModelDataToOffFormat::registerMetaTypes();
}

void tst_MeshSources::scanRequestsEndOnTheirFailurePath_data()
{
    // QFETCH finds a column by name and type, so both must match the fetches in the test.
    QTest::addColumn<ScanRequest>("request");
    QTest::addColumn<int>("scans");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QList<int>>("percents");

    // A failed repair answers twice, finish with true and then cannot. Both go into one list, so
    // their order counts.
    const QStringList failed{QStringLiteral("finish true"), QStringLiteral("cannot")};
    // One scan makes 3 * 1 + 2 = 5 stages: the first shows 1/5 = 20 percent, and the failure then
    // jumps to 100. Two scans make 8 stages, and 12.5 is shown as 13.
    QTest::newRow("one scan") << ScanRequest::Single << 1 << failed << QList<int>{20, 100};
    // 3 N + 2 stages for N scans.
    QTest::newRow("two scans") << ScanRequest::List << 2 << failed << QList<int>{13, 100};
    QTest::newRow("chain step") << ScanRequest::Chain << 1 << failed << QList<int>{20, 100};
    // A null model ends the request without any answer or progress, unlike the empty list below,
    // which runs its two stages and finishes.
    QTest::newRow("no scan") << ScanRequest::Single << 0 << QStringList{} << QList<int>{};
    QTest::newRow("chain without scan") << ScanRequest::Chain << 0 << QStringList{} << QList<int>{};
    QTest::newRow("empty list") << ScanRequest::List << 0
                                << QStringList{QStringLiteral("finish true")}
                                << QList<int>{50, 100};
}

void tst_MeshSources::scanRequestsEndOnTheirFailurePath()
{
    QFETCH(ScanRequest, request);
    QFETCH(int, scans);
    QFETCH(QStringList, answers);
    QFETCH(QList<int>, percents);

    TrelProgressRecorder bar;
    MeshWorkerTest::WorkerOnThread w;
    QList<QSharedPointer<TrelModelInstance>> owned;
    QList<TrelModelInstance *> instances;
    // The request carries raw pointers only; the shared pointers in owned keep the scans alive
    // while the worker uses them.
    for (int k = 0; k < scans; ++k) {
        owned << QSharedPointer<TrelModelInstance>::create();
        owned.last()->addChild(MeshToolsTest::grid(4));
        instances << owned.last().data();
    }
    const QList<QVector3D> before = *MeshToolsTest::grid(4)->getVertexArray();

    QStringList order;
    // With this as context, the lambdas run on the test's thread through its event loop, so order
    // needs no lock.
    connect(w.worker, &TrelModelDataToOffFormat::reapairScanDentalModelFinsh, this,
            [&order](bool ok) {
                order << (ok ? QStringLiteral("finish true") : QStringLiteral("finish false"));
            });
    connect(w.worker, &TrelModelDataToOffFormat::cannotReapairScanDentalModel, this,
            [&order] { order << QStringLiteral("cannot"); });
    TrelTest::QueuedSpy added(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    TrelTest::QueuedSpy removed(w.worker, &TrelModelDataToOffFormat::sig_DeleteSelectInstances);
    TrelTest::QueuedSpy chained(w.worker,
                                &TrelModelDataToOffFormat::unionReapairScanDentalModelFinsh);
    TrelTest::QueuedSpy quit(w.worker, &TrelModelDataToOffFormat::quitWorkThread);
    // An ignored message that never comes fails the test, so it is announced just for the rows
    // that expect the warning.
    if (answers.contains(QStringLiteral("cannot")))
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("the scan was not turned into a model"));

    queueScanRequest(w.worker, request, instances);
    // A later request on the same thread: when it answers, the scan request has ended.
    QMetaObject::invokeMethod(w.worker, "onQuitWorkThread", Qt::QueuedConnection);
    QTRY_COMPARE(quit.count(), 1);
    QCoreApplication::processEvents();

    QCOMPARE(order, answers);
    // A failed repair hands over no model, removes none and does not start the next step of the
    // chain.
    QCOMPARE(added.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(chained.count(), 0);
    QList<int> shown;
    for (const auto &call : std::as_const(bar.calls)) {
        QCOMPARE(call.first, QStringLiteral("Adding Base..."));
        shown << call.second;
    }
    QCOMPARE(shown, percents);
    // The scans are left as they were.
    for (const auto &instance : std::as_const(owned)) {
        QCOMPARE(instance->getNumChildren(), 1u);
        // The cast gives null for a child of another type, hence the check before its vertices are
        // read.
        const auto mesh = instance->getChild(0).dynamicCast<TrelModelData>();
        QVERIFY(mesh);
        QCOMPARE(*mesh->getVertexArray(), before);
    }
}

TREL_TEST_GUILESS_MAIN(tst_MeshSources)
#include "tst_meshsources.moc"
