#include "HollowTestScene.h"
#include "MeshArrays.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"

#include <QElapsedTimer>
#include <QSemaphore>

#include <atomic>

using namespace HollowTest;

class tst_HollowWorker : public QObject
{
    Q_OBJECT

private slots:
    void replacesTheSourceUndoably();
    void shellIsAFreshlyPreparedMesh_data();
    void shellIsAFreshlyPreparedMesh();
    void openBaseAsksForTheCut();
    void refusals_data();
    void refusals();
    void chain_data();
    void chain();
    void chainSourceGoneMeanwhile();
    void cancelledWhileWaitingForTheScene();
    void cancelBeforeTheRequestIsForgotten();
    void cancelWhileHollowing_data();
    void cancelWhileHollowing();
    void oneWorker()
    {
        QCOMPARE(TrelTest::fromAnotherThread(&trelHollow::getInstance), trelHollow::getInstance());
    }
};

void tst_HollowWorker::replacesTheSourceUndoably()
{
    HollowScene scene;
    auto source = scene.add(20, QStringLiteral("/models/cube.stl"));
    // Lifted, turned a quarter about z and scaled: the shell keeps all but the lift.
    source->setPosition(QVector3D(12, -7, 4));
    source->setAttitude(QQuaternion::fromAxisAndAngle(0, 0, 1, 90));
    source->setScale(QVector3D(1.0f, 1.0f, 1.0f));
    const int steps = scene.undo->count();
    QVERIFY(scene.run([&scene] { scene.worker.start_hollow(2.0, true); }));
    QTRY_COMPARE(scene.log, (QStringList{"loaded", "finished", "delete 1"}));

    const QList<TrelModelInstance *> all = scene.manager.getAllInstances();
    QCOMPARE(all.size(), 1);
    TrelModelInstance *shell = all.first();
    QVERIFY(shell != source.data());
    QCOMPARE(shell->getPosition().x(), 12.0f);
    QCOMPARE(shell->getPosition().y(), -7.0f);
    QVERIFY(qFuzzyCompare(shell->getAttitude(), source->getAttitude()));
    QCOMPARE(shell->getScale(), source->getScale());
    QVERIFY(qAbs(shell->getBoundingBox().zMin()) < 1e-4f);
    QCOMPARE(scene.manager.getEntryByInstance(shell)->filePath, QStringLiteral("/models/cube.stl"));
    // The cube's own triangles first, then the inner wall.
    const QList<unsigned int> &indices = *meshOf(shell)->getIndexArray();
    QCOMPARE(indices.mid(0, 36), *meshOf(source.data())->getIndexArray());
    QVERIFY(indices.size() > 36 + 36);

    // Adding the shell and removing the source are two steps.
    QCOMPARE(scene.undo->count(), steps + 2);
    scene.undo->undo();
    QCOMPARE(scene.manager.getAllInstances().size(), 2);
    scene.undo->undo();
    QCOMPARE(scene.manager.getAllInstances(), QList<TrelModelInstance *>{source.data()});
}

void tst_HollowWorker::shellIsAFreshlyPreparedMesh_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<float>("turn");
    QTest::addColumn<double>("wall");
    QTest::newRow("a cube") << 20.0f << 0.0f << 2.0;
    QTest::newRow("a smaller cube, turned, a thin wall") << 12.0f << 30.0f << 0.8;
}

void tst_HollowWorker::shellIsAFreshlyPreparedMesh()
{
    // The shell's repair leaves its arrays to the placement's preparation: what the scene
    // gets is what a fresh preparation of the shell's triangles makes, closed, so that its
    // intersecting faces may be removed.
    QFETCH(float, size);
    QFETCH(float, turn);
    QFETCH(double, wall);
    HollowScene scene;
    auto source = scene.add(size, QStringLiteral("/models/cube.stl"));
    source->setAttitude(QQuaternion::fromAxisAndAngle(1, 0, 0, turn));
    QVERIFY(scene.run([&scene, wall] { scene.worker.start_hollow(wall, true); }));
    QTRY_COMPARE(scene.log, (QStringList{"loaded", "finished", "delete 1"}));
    QCOMPARE(scene.created.size(), 1);
    TrelModelInstance *shell = scene.created.first().data();
    QVERIFY(!shell->getNeedRepairTopoFlag());
    QVERIFY(shell->getrevmoveIntersectFaceFlag());
    TrelModelData &mesh = *meshOf(shell);
    QVERIFY(mesh.getIndexArray()->size() > 36);
    TrelModelData fresh = MeshlibTest::freshlyPrepared(mesh);
    MeshlibTest::compareEveryArray(mesh, fresh);
}

void tst_HollowWorker::openBaseAsksForTheCut()
{
    HollowScene scene;
    scene.add(20, QStringLiteral("/models/cube.stl"));
    QVERIFY(scene.run([&scene] { scene.worker.start_hollow(2.5, false); }));
    // The height is the thickness as it is, not truncated; the cut adds its own 0.2. The
    // cut's request is queued after "finished", so it may come a moment later.
    QTRY_COMPARE(scene.log, (QStringList{"loaded", "finished", "delete 1", "split 1 at 2.5"}));
}

void tst_HollowWorker::refusals_data()
{
    QTest::addColumn<QList<float>>("sizes");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two selected") << QList<float>{20, 20} << true
                                  << QStringList{"failed", "finished"};
    QTest::newRow("none selected")
        << QList<float>{20} << false << QStringList{"finished", "delete 0"};
    QTest::newRow("too thin for a cavity")
        << QList<float>{3} << true << QStringList{"error", "finished"};
}

void tst_HollowWorker::refusals()
{
    QFETCH(QList<float>, sizes);
    QFETCH(bool, select);
    QFETCH(QStringList, expected);
    HollowScene scene;
    for (float size : sizes)
        scene.add(size, QStringLiteral("/m.stl"));
    if (select)
        scene.manager.selectInstances(scene.manager.getAllInstances());
    else
        scene.manager.deselectAllInstances();
    const QList<TrelModelInstance *> before = scene.manager.getAllInstances();
    const int steps = scene.undo->count();
    QVERIFY(scene.run([&scene] { scene.worker.start_hollow(2.0, true); }));
    QTRY_COMPARE(scene.log, expected);
    QCOMPARE(scene.manager.getAllInstances(), before);
    QCOMPARE(scene.undo->count(), steps);
    if (expected.contains(QStringLiteral("error")))
        QVERIFY(!scene.error.isEmpty());
}

void tst_HollowWorker::chain_data()
{
    QTest::addColumn<QList<bool>>("flags");
    QTest::addColumn<QString>("next");
    QTest::newRow("hollow only ends") << QList<bool>{true, false, false} << "finished";
    QTest::newRow("holes, no split") << QList<bool>{true, true, false} << "drill";
    QTest::newRow("holes and split") << QList<bool>{true, true, true} << "drill";
    QTest::newRow("split only") << QList<bool>{true, false, true} << "cut";
}

void tst_HollowWorker::chain()
{
    QFETCH(QList<bool>, flags);
    QFETCH(QString, next);
    HollowScene scene;
    auto source = scene.add(20, QStringLiteral("/scan.stl"));
    const QList<QVector3D> holes{{1, 2, 3}, {4, 5, 6}};
    TrelModelInstance *ins = source.data();
    QVERIFY(scene.run(
        [&scene, ins, flags, holes] { scene.worker.unionHollow(ins, flags, 2.0f, 3.0f, holes); }));
    QTRY_COMPARE(scene.log, (QStringList{"loaded", "delete 1", next}));
    QCOMPARE(scene.manager.getAllInstances().size(), 1);
    QVERIFY(scene.manager.getAllInstances().first() != ins);
    if (next != QLatin1String("finished")) {
        QCOMPARE(scene.chained, scene.created.first().data());
        QCOMPARE(scene.chainedFlags, flags);
        QCOMPARE(scene.chainedPoints, holes);
    }
}

void tst_HollowWorker::chainSourceGoneMeanwhile()
{
    HollowScene scene;
    auto source = scene.add(20, QStringLiteral("/scan.stl"));
    scene.manager.removeinstanceList({source.data()});
    TrelModelInstance *ins = source.data();
    QVERIFY(scene.run([&scene, ins] {
        scene.worker.unionHollow(ins, {true, false, false}, 2.0f, 3.0f, {});
    }));
    QTRY_COMPARE(scene.log, (QStringList{"error", "finished"}));
    QVERIFY(scene.manager.getAllInstances().isEmpty());
}

void tst_HollowWorker::cancelledWhileWaitingForTheScene()
{
    // As at shutdown: the request is made and cancelled while the worker's thread is still
    // busy, and this thread, the scene's, serves nothing until the worker's thread has
    // ended. The request gives up waiting for the scene instead of blocking that end.
    HollowScene scene;
    auto source = scene.add(20, QStringLiteral("/models/cube.stl"));
    scene.manager.selectInstances({source.data()});
    std::atomic<int> finished{0};
    connect(
        &scene.worker, &trelHollow::sig_hollowFinished, &scene.worker, [&finished] { ++finished; },
        Qt::DirectConnection);
    QSemaphore busy;
    QMetaObject::invokeMethod(
        &scene.worker, [&busy] { busy.acquire(); }, Qt::QueuedConnection);
    scene.worker.hollowRequested();
    QMetaObject::invokeMethod(
        &scene.worker, [&scene] { scene.worker.start_hollow(2.0, true); }, Qt::QueuedConnection);
    scene.worker.cancel();
    busy.release();
    // No event of this thread is served before the worker's thread has ended.
    QMetaObject::invokeMethod(
        &scene.worker, [&scene] { scene.thread.quit(); }, Qt::QueuedConnection);
    QVERIFY(scene.thread.wait(30000));
    QCOMPARE(finished.load(), 1);
    // The abandoned copy of the scene, served late, changes nothing.
    QCoreApplication::processEvents();
    QTRY_COMPARE(scene.log, (QStringList{"finished"}));
    QCOMPARE(scene.manager.getAllInstances().size(), 1);
    QVERIFY(scene.created.isEmpty());
}

void tst_HollowWorker::cancelBeforeTheRequestIsForgotten()
{
    // A cancel of an earlier job does not stop a request made after it.
    HollowScene scene;
    auto source = scene.add(20, QStringLiteral("/models/cube.stl"));
    scene.manager.selectInstances({source.data()});
    scene.worker.cancel();
    QVERIFY(scene.run([&scene] { scene.worker.start_hollow(2.0, true); }));
    QTRY_COMPARE(scene.log, (QStringList{"loaded", "finished", "delete 1"}));
}

void tst_HollowWorker::cancelWhileHollowing_data()
{
    QTest::addColumn<bool>("chain");
    QTest::newRow("the panel's hollow") << false;
    QTest::newRow("the chain's hollow") << true;
}

void tst_HollowWorker::cancelWhileHollowing()
{
    // A model whose level sets take seconds: cancelled while they run, the request ends
    // within a second with "finished" alone, and the scene and its undo steps are as
    // they were.
    QFETCH(bool, chain);
    HollowScene scene;
    auto source = scene.add(90, QStringLiteral("/models/big.stl"));
    scene.manager.selectInstances({source.data()});
    const int steps = scene.undo->count();
    TrelModelInstance *ins = source.data();
    QElapsedTimer clock;
    std::atomic<qint64> endedAt{-1};
    connect(
        &scene.worker, &trelHollow::sig_hollowFinished, &scene.worker,
        [&] { endedAt = clock.elapsed(); }, Qt::DirectConnection);
    clock.start();
    scene.worker.hollowRequested();
    QMetaObject::invokeMethod(
        &scene.worker,
        [&scene, ins, chain] {
            if (chain)
                scene.worker.unionHollow(ins, {true, true, false}, 8.0f, 3.0f, {});
            else
                scene.worker.start_hollow(8.0, true);
        },
        Qt::QueuedConnection);
    QTest::qWait(300);
    QCOMPARE(endedAt.load(), qint64(-1));
    const qint64 cancelledAt = clock.elapsed();
    scene.worker.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(endedAt.load() >= 0, 5000);
    QVERIFY2(endedAt.load() - cancelledAt < 1000,
             qPrintable(QStringLiteral("%1 ms after the cancel").arg(endedAt - cancelledAt)));
    QTRY_COMPARE(scene.log, (QStringList{"finished"}));
    // Nothing more arrives.
    QTest::qWait(100);
    QCOMPARE(scene.log, (QStringList{"finished"}));
    QCOMPARE(scene.manager.getAllInstances(), QList<TrelModelInstance *>{source.data()});
    QCOMPARE(scene.undo->count(), steps);
    QVERIFY(scene.created.isEmpty());
}

TREL_TEST_GUILESS_MAIN(tst_HollowWorker)
#include "tst_hollowworker.moc"
