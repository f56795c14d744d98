/*
 * Checks how a mesh worker answers requests, treats a cancel and a shut-down, announces its
 * results and copies scene models for a job. Most tests put the worker on its own thread, run a
 * step there by a queued call or runOnWorker, and read the outcome on the test's thread through
 * queued spies. The instance manager is a singleton that outlives each test, so init attaches an
 * undo stack to it, and cleanup empties it and detaches the stack and the tool hooks.
 */
#include "MeshToolsTestMeshes.h"
#include "MeshWorkerTestSupport.h"
#include "TrelTestMain.h"
#include "modelio/TrelModelLoader.h"

#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelMeshToolEntries.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QSignalSpy>
#include <QThread>
#include <QUndoStack>

namespace {

using MeshWorkerTest::WorkerOnThread;

} // namespace

class tst_MeshWorker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void captionsFollowTheLanguageCall();
    void quitSlotAnnounces();
    void panelRequestsAreAnswered();
    void cancelDuringAJob_data();
    void cancelDuringAJob();
    void resultArrivesThroughTheLoader();
    void replacingResultCarriesItsSources();
    void resultsOfOneHandOverDoNotOverlap();
    void snapshotsAreTakenOnTheScenesThread();
    void toolHooksWithoutHooksOrModel();

private:
    // Shared by all tests and emptied after each one, so a count of 0 inside a test means that
    // this test pushed nothing.
    QUndoStack m_stack;
};

void tst_MeshWorker::init()
{
    TrelModelDataToOffFormat::registerMetaTypes();
    // Needed before each test, since cleanup detaches the stack again.
    TrelModelInstanceManager::getInstance()->setUndoRedoStack(&m_stack);
}

void tst_MeshWorker::cleanup()
{
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    // The models go while the stack is still attached, and the stack is cleared last, so anything
    // the removal might push onto it is dropped too.
    manager->removeAllInstanceEntryList();
    manager->setUndoRedoStack(nullptr);
    manager->setMeshToolHooks(nullptr);
    m_stack.clear();
}

void tst_MeshWorker::captionsFollowTheLanguageCall()
{
    TrelModelDataToOffFormat worker;
    QCOMPARE(worker.captionSplitting(), QStringLiteral("Splitting..."));
    QCOMPARE(worker.captionDiggingHole(), QStringLiteral("Digging Hole..."));
    QCOMPARE(worker.captionAddingLabel(), QStringLiteral("Adding Label..."));
    QCOMPARE(worker.captionAddingBase(), QStringLiteral("Adding Base..."));
    QCOMPARE(worker.captionRepairing(), QStringLiteral("Repairing..."));
    // The language call is a slot, so that the central widget can queue it between jobs.
    QVERIFY(worker.metaObject()->indexOfSlot("retranslateUi()") >= 0);
}

void tst_MeshWorker::quitSlotAnnounces()
{
    MeshWorkerTest::WorkerOnThread w;
    // The spy exists before the request is queued; created later, it could miss the signal from
    // the other thread.
    TrelTest::QueuedSpy quit(w.worker, &TrelModelDataToOffFormat::quitWorkThread);
    QMetaObject::invokeMethod(w.worker, "onQuitWorkThread", Qt::QueuedConnection);
    QTRY_COMPARE(quit.count(), 1);
}

void tst_MeshWorker::panelRequestsAreAnswered()
{
    MeshWorkerTest::WorkerOnThread w;
    // No model has been added to the scene, yet each request must announce its end exactly once.
    // Without that, a caller waiting for the signal would wait for good.
    TrelTest::QueuedSpy repaired(w.worker, &TrelModelDataToOffFormat::repairFinish);
    TrelTest::QueuedSpy computed(w.worker, &TrelModelDataToOffFormat::boolComputeFinish);
    QMetaObject::invokeMethod(w.worker, "repairModel", Qt::QueuedConnection, Q_ARG(double, 10.0),
                              Q_ARG(int, 0));
    QMetaObject::invokeMethod(w.worker, "unionModel", Qt::QueuedConnection);
    QTRY_COMPARE(repaired.count(), 1);
    QTRY_COMPARE(computed.count(), 1);
}

void tst_MeshWorker::cancelDuringAJob_data()
{
    QTest::addColumn<bool>("shutdown");
    // One number serves for the size of each returned list and for the count of each signal, as
    // the two must agree.
    QTest::addColumn<int>("delivered");
    // A user's cancel is only recorded: the job under way runs to its end.
    QTest::newRow("user's cancel") << false << 1;
    // Closing the window: what the job finishes after that is neither announced nor handed
    // back, as a new model nor in place of others.
    QTest::newRow("shut-down") << true << 0;
}

void tst_MeshWorker::cancelDuringAJob()
{
    QFETCH(bool, shutdown);
    QFETCH(int, delivered);
    MeshWorkerTest::WorkerOnThread w;
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    TrelTest::QueuedSpy replacing(w.worker, &TrelModelDataToOffFormat::BoolOperateModelReplacing);
    auto source = QSharedPointer<TrelModelInstance>::create();
    // Both lists start with one null entry, so an expected size of 0 can only come from what
    // deliverResults returned, not from a list that was never assigned.
    QList<TrelModelInstance *> created{nullptr}, replaced{nullptr};
    // The lambda fills locals by reference and the test reads them right afterwards, which relies
    // on runOnWorker returning only when the lambda has run.
    MeshWorkerTest::runOnWorker(w.worker, [&] {
        if (shutdown)
            w.worker->stopForShutdown();
        else
            w.worker->cancel();
        Mesh mesh;
        // Neither a cancel nor a shut-down makes the conversion itself fail. A failing QVERIFY
        // leaves just the lambda, so the deliveries below it would be skipped and the test
        // function would go on.
        QVERIFY(
            w.worker->TrelModelDataToOffInternal(MeshToolsTest::tetrahedron().data(), mesh).ok());
        auto result = QSharedPointer<TrelModelData>::create();
        w.worker->offToModelData(mesh, result.data());
        // Without a third argument the result is a new model; the next call names a source, which
        // makes it a replacement. Both ways have to be stopped by a shut-down.
        created = w.worker->deliverResults({result}, {});
        replaced = w.worker->deliverResults({MeshToolsTest::tetrahedron()}, {}, {source.data()});
    });
    // The two states are kept apart: a shut-down does not count as a user's cancel, and a cancel
    // does not count as stopping.
    QCOMPARE(w.worker->isCancelRequested(), !shutdown);
    QCOMPARE(w.worker->isStopping(), shutdown);
    QCOMPARE(created.size(), delivered);
    QCOMPARE(replaced.size(), delivered);
    QTRY_COMPARE(finished.count(), delivered);
    QTRY_COMPARE(replacing.count(), delivered);
    // An expected count of 0 passes the tries above at once. The wait gives a late or second
    // signal time to arrive before the counts are compared again.
    QTest::qWait(50);
    QCOMPARE(finished.count(), delivered);
    QCOMPARE(replacing.count(), delivered);
    // Announced only: adding them is the scene's part.
    QCOMPARE(TrelModelInstanceManager::getInstance()->getAllInstances().size(), 0);
}

void tst_MeshWorker::resultArrivesThroughTheLoader()
{
    MeshWorkerTest::WorkerOnThread w;
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    TrelTest::QueuedSpy replacing(w.worker, &TrelModelDataToOffFormat::BoolOperateModelReplacing);
    QList<TrelModelInstance *> created;
    MeshWorkerTest::runOnWorker(
        w.worker, [&] { created = w.worker->deliverResults({MeshToolsTest::tetrahedron()}, {}); });
    // The list is read by index below, so its size is checked first.
    QCOMPARE(created.size(), 1);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(replacing.count(), 0);
    const auto info = finished.first().at(0).value<TrelModelLoader::ModelInfo>();
    QCOMPARE(finished.first().at(1).toBool(), true);
    QCOMPARE(info._instanceItems.size(), 1);
    const TrelModelLoader::InstanceItem &item = info._instanceItems.first();
    // With an empty second argument, the model is expected under this default name.
    QCOMPARE(item._name, QStringLiteral("untitled"));
    // The pointer returned to the job and the one in the announcement are the same instance, not
    // copies of each other.
    QCOMPARE(item._instance.data(), created.first());
    QVERIFY(item._closed);
    // On the tray.
    QVERIFY(std::abs(item._instance->getBoundingBox().zMin()) < 1e-4f);
}

void tst_MeshWorker::replacingResultCarriesItsSources()
{
    MeshWorkerTest::WorkerOnThread w;
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    TrelTest::QueuedSpy replacing(w.worker, &TrelModelDataToOffFormat::BoolOperateModelReplacing);
    auto source = QSharedPointer<TrelModelInstance>::create();
    MeshWorkerTest::runOnWorker(w.worker, [&] {
        // Naming a source switches the signal: the result is announced as replacing, with the
        // sources as second argument, and not as finished as well.
        w.worker->deliverResults({MeshToolsTest::tetrahedron()}, {}, {source.data()});
    });
    QTRY_COMPARE(replacing.count(), 1);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(replacing.first().at(1).value<QList<TrelModelInstance *>>(),
             QList<TrelModelInstance *>{source.data()});
    QCOMPARE(replacing.first().at(0).value<TrelModelLoader::ModelInfo>()._instanceItems.size(), 1);

    // A result that failed to load replaces nothing.
    replacing.clear();
    // A null mesh stands for the result that failed to load. If it were announced, the source
    // would be given up with nothing to take its place.
    MeshWorkerTest::runOnWorker(w.worker,
                                [&] { w.worker->deliverResults({nullptr}, {}, {source.data()}); });
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(replacing.count(), 0);
}

void tst_MeshWorker::resultsOfOneHandOverDoNotOverlap()
{
    MeshWorkerTest::WorkerOnThread w;
    // The announcement owns the new models; kept here, nothing else adopts them.
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    QList<TrelModelInstance *> created;
    MeshWorkerTest::runOnWorker(w.worker, [&] {
        // Three equal boxes at the same coordinates coincide unless deliverResults spreads them,
        // so every pair would fail the check below.
        QList<QSharedPointer<TrelModelData>> meshes;
        for (int k = 0; k < 3; ++k)
            meshes << MeshToolsTest::box(QVector3D(0, 0, 0), QVector3D(60, 10, 10));
        created = w.worker->deliverResults(meshes, {});
    });
    QCOMPARE(created.size(), 3);
    QTRY_COMPARE(finished.count(), 1);
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            // Two boxes are apart on the tray if one ends before the other begins along x or along
            // y. Touching is allowed: 0 to 60 and 60 to 120 pass, as 60 <= 60. Height is left out,
            // because models standing on the same tray share it.
            const TrelBoundingBoxf p = created[a]->getBoundingBox();
            const TrelBoundingBoxf q = created[b]->getBoundingBox();
            QVERIFY2(p.xMax() <= q.xMin() || q.xMax() <= p.xMin() || p.yMax() <= q.yMin()
                         || q.yMax() <= p.yMin(),
                     qPrintable(QStringLiteral("%1 and %2 overlap").arg(a).arg(b)));
        }
}

void tst_MeshWorker::snapshotsAreTakenOnTheScenesThread()
{
    MeshWorkerTest::WorkerOnThread w;
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    auto mesh = MeshToolsTest::tetrahedron();
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(QVector3D(3, 4, 5));
    instance->setNeedRepairTopoFlag(true);
    manager->addInstanceEntry(instance);
    manager->selectInstanceWithClear(instance.data());
    // Never added to the manager: a live model outside the scene, to be told apart from the
    // selected one.
    auto stray = QSharedPointer<TrelModelInstance>::create();

    QList<TrelModelDataToOffFormat::Source> selected, listed;
    MeshWorkerTest::runOnWorker(w.worker, [&] {
        selected = w.worker->takeSelectedSources();
        listed = w.worker->takeSources({instance.data(), stray.data(), nullptr});
    });
    QCOMPARE(selected.size(), 1);
    const TrelModelDataToOffFormat::Source &s = selected.first();
    QVERIFY(s.valid);
    QCOMPARE(s.instance.data(), instance.data());
    // Compared with the instance's present position rather than with (3, 4, 5), so the check holds
    // even if adding the model to the scene moved it.
    QCOMPARE(s.position, instance->getPosition());
    QVERIFY(s.needRepair);
    QCOMPARE(*s.mesh->getVertexArray(), *mesh->getVertexArray());
    // The copy is the job's: the scene's model may change meanwhile.
    (*mesh->getVertexArray())[0] = QVector3D(99, 99, 99);
    // Still the original first point: the snapshot has its own vertex array, so a job can read it
    // while the scene goes on changing.
    QCOMPARE(s.mesh->getVertexArray()->at(0), MeshToolsTest::tetraPoints().at(0));

    // The answer keeps one entry per requested model, in the same order. A model outside the scene
    // and a null pointer are marked invalid instead of being dropped, so a caller must look at
    // valid before using an entry.
    QCOMPARE(listed.size(), 3);
    QVERIFY(listed[0].valid);
    QVERIFY(!listed[1].valid);
    QVERIFY(!listed[2].valid);
}

void tst_MeshWorker::toolHooksWithoutHooksOrModel()
{
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    auto instance = QSharedPointer<TrelModelInstance>::create();
    // Uninstalled: every entry returns at once, silently.
    manager->setMeshToolHooks(nullptr);
    manager->onSpliting();
    manager->onSpliting(instance.data());
    manager->onTriangulateRefineAndFairHole(instance.data(), 1, 2, nullptr);
    manager->onBoolDiffing(instance.data(), nullptr, {});
    manager->onBoolUnioning(instance.data(), nullptr, {});
    manager->onBoolOperating(instance.data(), nullptr);

    // Installed and given a null model: nothing either.
    manager->setMeshToolHooks(TrelMeshToolEntries::instance());
    // The other arguments stay usable where they can, so it is the null model that has to stop the
    // entry.
    manager->onSpliting(nullptr);
    manager->onTriangulateRefineAndFairHole(nullptr, 1, 2, nullptr);
    manager->onBoolDiffing(nullptr, nullptr, {instance.data()});
    manager->onBoolUnioning(nullptr, nullptr, {instance.data()});
    manager->onBoolOperating(nullptr, nullptr);
    // An entry that returns early must not leave an undo step behind.
    QCOMPARE(m_stack.count(), 0);

    // Installed with a model: the entry is reached; it hides the drilling cutter and
    // repaints without it.
    TrelBoolOperationHelper *drilling = TrelBoolOperationHelper::GetInstance();
    // Shown first, so that finding the cutter hidden below is the effect of the call and not its
    // earlier state.
    drilling->cutter().SetCurrentModelVisible(true);
    // Everything here runs on one thread, so a plain spy has its count as soon as the call
    // returns.
    QSignalSpy repaint(drilling, &TrelBoolOperationHelper::sig_update);
    manager->onBoolOperating(instance.data(), nullptr);
    QCOMPARE(repaint.size(), 1);
    QVERIFY(!drilling->cutter().getCurrentModelVisible());
    QCOMPARE(m_stack.count(), 0);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below it.
TREL_TEST_GUILESS_MAIN(tst_MeshWorker)
#include "tst_meshworker.moc"
