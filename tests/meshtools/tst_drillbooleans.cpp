/*
 * Drills bodies with cutters through two routes, boolOperationOfTowObject() and
 * corkblooenDigHole(), and expects the same outcome from both. A table names a body, a cutter and
 * whether the cut-out piece is kept; the test builds the meshes, runs the chosen route and
 * compares the volumes of what was appended to the result list. The choice to keep parts lives in
 * a shared helper object and not in the call, so it is set before each run and reset after it. A
 * last test runs the second route from two threads at once.
 */
#include "MeshToolsTestMeshes.h"
#include "TrelTestMain.h"

#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelModelData.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtMath>

#include <cmath>
#include <memory>

namespace {

// A pentagonal bipyramid of ten faces around the z axis, faces outward.
QSharedPointer<TrelModelData> drillBipyramid()
{
    // Vertices 0 to 4 form the ring, 5 is the upper tip and 6 the lower one.
    QList<QVector3D> v;
    for (int i = 0; i < 5; ++i) {
        const double a = 2 * M_PI * i / 5;
        v << QVector3D(float(10 * std::cos(a)), float(10 * std::sin(a)), 0);
    }
    v << QVector3D(0, 0, 10) << QVector3D(0, 0, -10);
    QList<unsigned int> f;
    for (unsigned i = 0; i < 5; ++i) {
        const unsigned j = (i + 1) % 5;
        // The lower face runs the ring edge backwards, from j to i, so that it faces outward as
        // the upper one does and the two agree along the edge they share.
        f << i << j << 5 << j << i << 6;
    }
    return MeshToolsTest::meshOf(v, f);
}

QSharedPointer<TrelModelData> drillBody(const QString &name)
{
    if (name == QLatin1String("bipyramid"))
        return drillBipyramid();
    if (name == QLatin1String("tetrahedron"))
        return MeshToolsTest::tetrahedron();
    if (name == QLatin1String("open"))
        return MeshToolsTest::grid(6);
    // Any other name gives the 20 mm cube, so a misspelt row would quietly test the cube.
    return MeshToolsTest::box(QVector3D(0, 0, 0), QVector3D(20, 20, 20));
}

QSharedPointer<TrelModelData> drillCutter(const QString &name)
{
    if (name == QLatin1String("missing"))
        return MeshToolsTest::box(QVector3D(100, 100, 100), QVector3D(110, 110, 110));
    if (name == QLatin1String("swallowing"))
        return MeshToolsTest::box(QVector3D(-50, -50, -50), QVector3D(50, 50, 50));
    // A 4 x 4 x 5 notch from the top of the 20 mm cube.
    return MeshToolsTest::box(QVector3D(8, 8, 15), QVector3D(12, 12, 25));
}

} // namespace

class tst_DrillBooleans : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void drill_data();
    void drill();
    void kernelRunsOneAtATime();
};

// Qt Test calls this after every test and after every row of a table. It switches the keeping of
// parts off again, as the helper outlives the tests and would carry the setting over.
void tst_DrillBooleans::cleanup()
{
    TrelBoolOperationHelper::GetInstance()->slot_save_type_value_changed(false);
}

void tst_DrillBooleans::drill_data()
{
    QTest::addColumn<bool>("kernel");
    QTest::addColumn<bool>("fourArguments");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("cutter");
    QTest::addColumn<bool>("keepParts");
    QTest::addColumn<bool>("accepted");
    // Volumes of what is appended after the entry already in the list.
    QTest::addColumn<QList<double>>("volumes");

    // The expected volume, about 1585, is measured on the input, since a cutter that misses must
    // leave the body unchanged.
    const double bipyramid = MeshToolsTest::signedVolume(*drillBipyramid());
    for (const bool kernel : {false, true}) {
        const QByteArray tag = kernel ? "kernel: " : "CGAL: ";
        QTest::addRow("%smissing the bipyramid keeps it", tag.constData())
            << kernel << false << "bipyramid"
            << "missing" << false << true << QList<double>{bipyramid};
        // The cutter misses here just as in the row above, yet the four-faced body is refused
        // where the ten-faced one is accepted.
        QTest::addRow("%smissing the tetrahedron is refused", tag.constData())
            << kernel << false << "tetrahedron"
            << "missing" << false << false << QList<double>{};
        // The cutter covers the whole cube, so nothing of the body remains. That is a refusal even
        // though parts are to be kept.
        QTest::addRow("%sa swallowed body is refused", tag.constData())
            << kernel << true << "cube"
            << "swallowing" << true << false << QList<double>{};
        // The cutter reaches from z = 15 to 25 but the cube ends at 20, so 4 * 4 * 5 = 80 is taken
        // away.
        QTest::addRow("%sa notch", tag.constData())
            << kernel << false << "cube"
            << "notch" << false << true << QList<double>{8000.0 - 80.0};
        QTest::addRow("%sa notch with its plug", tag.constData())
            << kernel << true << "cube"
            << "notch" << true << true << QList<double>{8000.0 - 80.0, 80.0};
        // Parts are to be kept, but the cutter touches nothing. Only the body is appended, not an
        // empty mesh next to it.
        QTest::addRow("%san empty plug is dropped", tag.constData())
            << kernel << false << "cube"
            << "missing" << true << true << QList<double>{8000.0};
    }
    QTest::newRow("CGAL: an open body is refused") << false << false << "open"
                                                   << "notch" << false << false << QList<double>{};
}

void tst_DrillBooleans::drill()
{
    QFETCH(bool, kernel);
    QFETCH(bool, fourArguments);
    QFETCH(QString, body);
    QFETCH(QString, cutter);
    QFETCH(bool, keepParts);
    QFETCH(bool, accepted);
    QFETCH(QList<double>, volumes);

    // The setting has to be in place before the worker runs, since the calls below do not pass it.
    TrelBoolOperationHelper::GetInstance()->slot_save_type_value_changed(keepParts);
    TrelModelDataToOffFormat worker;
    QSignalSpy finished(&worker, &TrelModelDataToOffFormat::digHoleFinish);
    const QSharedPointer<TrelModelData> first = MeshToolsTest::tetrahedron();
    // The list starts with a mesh of its own, which shows that the results are appended and that a
    // refused run leaves the list as it was.
    QList<QSharedPointer<TrelModelData>> results{first};
    const QSharedPointer<TrelModelData> bodyMesh = drillBody(body);
    const QSharedPointer<TrelModelData> cutterMesh = drillCutter(cutter);
    bool ok = false;
    if (kernel)
        ok = fourArguments
                 ? worker.corkblooenDigHole(*bodyMesh, *cutterMesh, results, false)
                 : worker.corkblooenDigHole(*bodyMesh, *cutterMesh, results, false, false);
    else
        ok = fourArguments
                 ? worker.boolOperationOfTowObject(*bodyMesh, *cutterMesh, results, false)
                 : worker.boolOperationOfTowObject(*bodyMesh, *cutterMesh, results, false, false);
    QCOMPARE(ok, accepted);
    QCOMPARE(finished.size(), 1);
    // The signal comes exactly once and carries true even for a refused run; only the return value
    // tells the two apart.
    QCOMPARE(finished.first().at(0).toBool(), true);
    // A wrong count ends the test here, which keeps the access at i + 1 below within the list.
    QCOMPARE(results.size(), volumes.size() + 1);
    QCOMPARE(results.first(), first);
    for (qsizetype i = 0; i < volumes.size(); ++i) {
        const double volume = MeshToolsTest::signedVolume(*results.at(i + 1));
        // The tolerance is relative: 0.008 for the plug of 80 and about 0.8 for the drilled cube.
        QVERIFY2(std::abs(volume - volumes.at(i)) < 1e-4 * volumes.at(i),
                 qPrintable(QStringLiteral("%1: %2").arg(i).arg(volume)));
    }
}

void tst_DrillBooleans::kernelRunsOneAtATime()
{
    // The drilling helper's thread and the text labels' thread drill at once: the kernel's
    // lock keeps their runs apart, and both come out whole.
    const auto drillOnce = [](double *volume) {
        // Worker, meshes and list belong to the thread that runs this, so the kernel is what the
        // two threads share.
        TrelModelDataToOffFormat worker;
        QList<QSharedPointer<TrelModelData>> results;
        const auto body = drillBody(QStringLiteral("cube"));
        const auto cutter = drillCutter(QStringLiteral("notch"));
        for (int i = 0; i < 3; ++i) {
            // Each run appends, so without clearing, first() would still give the mesh of the
            // first run.
            results.clear();
            if (!worker.corkblooenDigHole(*body, *cutter, results, false))
                return;
        }
        *volume = MeshToolsTest::signedVolume(*results.first());
    };
    double first = 0, second = 0;
    std::unique_ptr<QThread> one(QThread::create(drillOnce, &first));
    std::unique_ptr<QThread> two(QThread::create(drillOnce, &second));
    one->start();
    two->start();
    // The volumes may be read only after both threads have ended. A thread whose drilling failed
    // returns early and leaves its volume at 0, which the checks below then catch.
    QVERIFY(one->wait(60000));
    QVERIFY(two->wait(60000));
    QVERIFY2(std::abs(first - 7920) < 1e-3, qPrintable(QString::number(first)));
    QVERIFY2(std::abs(second - 7920) < 1e-3, qPrintable(QString::number(second)));
}

TREL_TEST_GUILESS_MAIN(tst_DrillBooleans)
#include "tst_drillbooleans.moc"
