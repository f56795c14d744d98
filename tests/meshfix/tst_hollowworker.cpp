#include "MeshlibSets.h"
#include "TrelTestMain.h"

#include "meshfix/TrelHollow.h"

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <QThread>
#include <QUndoStack>

using namespace MeshlibTest;

namespace {

// A cube standing on its own origin in x and y, as the loader leaves models.
QSharedPointer<TrelModelInstance> makeCube(float size, const QString &name)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    const indexed_triangle_set cube = unitCube();
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    for (const stl_vertex &v : cube.vertices)
        vertices->append(QVector3D(v.x() - 0.5f, v.y() - 0.5f, v.z()) * size);
    for (const stl_triangle_vertex_indices &t : cube.indices)
        for (int k = 0; k < 3; ++k)
            indices->append(unsigned(t[k]));
    mesh->setVertexArray(vertices);
    mesh->setIndiceArray(indices);
    mesh->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(vertices->size()));
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setName(name);
    return instance;
}

TrelModelData *meshOf(TrelModelInstance *instance)
{
    for (unsigned k = 0; k < instance->getNumChildren(); ++k)
        if (auto *mesh = dynamic_cast<TrelModelData *>(instance->getChild(k).data()))
            return mesh;
    return nullptr;
}

} // namespace

// The worker on its own thread, wired to a scene the way the work-flow widget wires it.
class HollowScene : public QObject
{
    Q_OBJECT

public:
    HollowScene()
        : manager(QSharedPointer<TrelGroup>::create())
        , undo(TrelModelInstanceManager::createUndoStack(this))
    {
        manager.setUndoRedoStack(undo);
        worker.setInstanceManager(&manager);
        worker.moveToThread(&thread);
        connect(&worker, &trelHollow::BoolOperateModelFinished, this,
                [this](const TrelModelLoader::ModelInfo &info, bool) {
                    log << "loaded";
                    TrelModelInstanceManager::EntryList entries;
                    for (const TrelModelLoader::InstanceItem &item : info._instanceItems) {
                        auto entry = TrelModelInstanceManager::EntryPtr::create();
                        entry->instance = item._instance;
                        entry->filePath = item._name;
                        entries << entry;
                        created << item._instance;
                    }
                    manager.addInstanceEntryListWithoutLocation(entries);
                });
        connect(&worker, &trelHollow::sig_hollowFinished, this, [this] { log << "finished"; });
        connect(&worker, &trelHollow::sig_hollowFailed, this, [this] { log << "failed"; });
        connect(&worker, &trelHollow::sig_hollowError, this, [this](const QString &reason) {
            log << "error";
            error = reason;
        });
        connect(&worker, &trelHollow::sig_DeleteSelectInstances, this,
                [this](const QList<TrelModelInstance *> &list) {
                    log << QStringLiteral("delete %1").arg(list.size());
                    manager.removeinstanceList(list);
                });
        connect(&worker, &trelHollow::sig_Splite, this,
                [this](const QList<TrelModelInstance *> &list, int height) {
                    log << QStringLiteral("split %1 at %2").arg(list.size()).arg(height);
                });
        auto chain = [this](const char *step) {
            return [this, step](TrelModelInstance *ins, const QList<bool> &flags, float, float,
                                const QList<QVector3D> &points) {
                log << QString::fromLatin1(step);
                chained = ins;
                chainedFlags = flags;
                chainedPoints = points;
            };
        };
        connect(&worker, &trelHollow::sig_unionDighole, this, chain("drill"));
        connect(&worker, &trelHollow::sig_unionSplite, this, chain("cut"));
        thread.start();
    }
    ~HollowScene() override
    {
        thread.quit();
        thread.wait();
    }

    QSharedPointer<TrelModelInstance> add(float size, const QString &path)
    {
        auto cube = makeCube(size, QStringLiteral("cube"));
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = cube;
        entry->filePath = path;
        manager.addInstanceEntryListWithoutLocation({entry});
        return cube;
    }

    template <typename F>
    bool run(F &&request, int endings = 1)
    {
        QMetaObject::invokeMethod(&worker, std::forward<F>(request), Qt::QueuedConnection);
        return QTest::qWaitFor([&] { return log.count(QStringLiteral("finished")) >= endings
                                            || log.contains(QStringLiteral("drill"))
                                            || log.contains(QStringLiteral("cut")); },
                               60000);
    }

    TrelModelInstanceManager manager;
    QUndoStack *undo;
    trelHollow worker;
    QThread thread;
    QStringList log;
    QString error;
    QList<QSharedPointer<TrelModelInstance>> created;
    TrelModelInstance *chained = nullptr;
    QList<bool> chainedFlags;
    QList<QVector3D> chainedPoints;
};

class tst_HollowWorker : public QObject
{
    Q_OBJECT

private slots:
    void replacesTheSourceUndoably();
    void openBaseAsksForTheCut();
    void refusals_data();
    void refusals();
    void chain_data();
    void chain();
    void chainSourceGoneMeanwhile();
    void oneWorker() { QCOMPARE(trelHollow::getInstance(), trelHollow::getInstance()); }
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
    QCOMPARE(scene.log, (QStringList{"loaded", "finished", "delete 1"}));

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

void tst_HollowWorker::openBaseAsksForTheCut()
{
    HollowScene scene;
    scene.add(20, QStringLiteral("/models/cube.stl"));
    QVERIFY(scene.run([&scene] { scene.worker.start_hollow(2.5, false); }));
    // The height is the thickness truncated; the cut adds its own 0.2.
    QCOMPARE(scene.log, (QStringList{"loaded", "finished", "delete 1", "split 1 at 2"}));
}

void tst_HollowWorker::refusals_data()
{
    QTest::addColumn<QList<float>>("sizes");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two selected") << QList<float>{20, 20} << true
                                  << QStringList{"failed", "finished"};
    QTest::newRow("none selected") << QList<float>{20} << false
                                   << QStringList{"finished", "delete 0"};
    QTest::newRow("too thin for a cavity") << QList<float>{3} << true
                                           << QStringList{"error", "finished"};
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
    QCOMPARE(scene.log, expected);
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
    QVERIFY(scene.run([&scene, ins, flags, holes] {
        scene.worker.unionHollow(ins, flags, 2.0f, 3.0f, holes);
    }));
    QCOMPARE(scene.log, (QStringList{"loaded", "delete 1", next}));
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
    QCOMPARE(scene.log, (QStringList{"error", "finished"}));
    QVERIFY(scene.manager.getAllInstances().isEmpty());
}

TREL_TEST_GUILESS_MAIN(tst_HollowWorker)
#include "tst_hollowworker.moc"
