/*
 * Turns the worker's signals into words in a log, so that a test can compare a whole job as one
 * list of steps. A test adds cubes to the manager, and run() posts its request to the worker's
 * thread and processes events until an ending shows in the log. The handlers have the scene as
 * their context, so they run on the thread that built it, and the log and the result fields need
 * no lock. Meshes the worker delivers go into the same manager, from which the sources it names
 * are removed.
 */
#pragma once

// A scene with the hollowing worker on its own thread, wired the way the work-flow widget
// wires it, and the cube models the tests hollow.

#include "InstanceMesh.h"
#include "MeshlibSets.h"
#include "TrelTestEnvironment.h"
#include "modelio/TrelModelLoader.h"

#include "meshfix/TrelHollow.h"

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <QTest>
#include <QThread>
#include <QUndoStack>

namespace HollowTest {

using namespace MeshlibTest;

// A cube standing on its own origin in x and y, as the loader leaves models.
inline QSharedPointer<TrelModelInstance> makeCube(float size, const QString &name)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    const indexed_triangle_set cube = unitCube();
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    // Only x and y are shifted, before scaling, so the cube stays on the plane z = 0. With size 20
    // the corner (1, 1, 1) becomes (10, 10, 20) and (0, 0, 0) becomes (-10, -10, 0).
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

using MeshfixTest::meshOf;

// The worker on its own thread, wired to a scene the way the work-flow widget wires it.
class HollowScene : public QObject
{
public:
    HollowScene()
        : manager(QSharedPointer<TrelGroup>::create())
        , undo(TrelModelInstanceManager::createUndoStack(this))
    {
        manager.setUndoRedoStack(undo);
        worker.setInstanceManager(&manager);
        // From here on the worker's queued calls run on the other thread. The thread starts at the
        // end of the constructor, when all connections are in place.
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
                        // Keeps a share of each result, so a test can still look at it after the
                        // manager has let it go.
                        created << item._instance;
                    }
                    manager.addInstanceEntryListWithoutLocation(entries);
                });
        connect(&worker, &trelHollow::sig_hollowFinished, this, [this] { log << "finished"; });
        connect(&worker, &trelHollow::sig_hollowFailed, this, [this] { log << "failed"; });
        // "error" and "failed" are logged but do not end run(), which waits for "finished",
        // "drill" or "cut".
        connect(&worker, &trelHollow::sig_hollowError, this, [this](const QString &reason) {
            log << "error";
            error = reason;
        });
        connect(&worker, &trelHollow::sig_DeleteSelectInstances, this,
                [this](const QList<TrelModelInstance *> &list) {
                    // The count goes into the log, as in "delete 1", before the manager drops the
                    // instances. A test that kept the pointer from add() still holds its cube
                    // afterwards.
                    log << QStringLiteral("delete %1").arg(list.size());
                    manager.removeinstanceList(list);
                });
        // The request is only noted and nothing is split: one instance at height 2.5 logs "split 1
        // at 2.5".
        connect(&worker, &trelHollow::sig_Splite, this,
                [this](const QList<TrelModelInstance *> &list, float height) {
                    log << QStringLiteral("split %1 at %2").arg(list.size()).arg(height);
                });
        // Makes the handler for both follow-up signals, which differ just in the word they log.
        // step is kept as a bare pointer, so it must be a string literal or something else that
        // outlives the scene.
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
        // The thread must have stopped before the members are destroyed. The worker then goes
        // without a call in progress, and before the manager it points to, which is declared ahead
        // of it.
        thread.quit();
        thread.wait();
    }

    QSharedPointer<TrelModelInstance> add(float size, const QString &path)
    {
        // The name is always "cube", so tests tell their models apart by path or by the returned
        // pointer, which shares ownership with the manager's entry.
        auto cube = makeCube(size, QStringLiteral("cube"));
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = cube;
        entry->filePath = path;
        manager.addInstanceEntryListWithoutLocation({entry});
        return cube;
    }

    // Waits for the job's end. The worker posts the source's removal after "finished", so
    // callers compare the whole log with QTRY_COMPARE.
    template<typename F>
    bool run(F &&request, int endings = 1)
    {
        // Queued on the worker, so the request runs on the worker's thread and this call returns
        // at once.
        QMetaObject::invokeMethod(&worker, std::forward<F>(request), Qt::QueuedConnection);
        // Keeps processing events while it waits. A plain block would hold up the handlers that
        // fill the log. The result is false when the time runs out.
        return QTest::qWaitFor(
            [&] {
                // Counts over the whole log, which run() does not empty. A second job on the same
                // scene therefore needs endings = 2 or a cleared log, or the first "finished"
                // would end the wait at once.
                return log.count(QStringLiteral("finished")) >= endings
                       || log.contains(QStringLiteral("drill"))
                       || log.contains(QStringLiteral("cut"));
            },
            60000 * TrelTest::sanitizerSlowdown);
    }

    TrelModelInstanceManager manager;
    // A child of the scene, so it is deleted after the members, the manager among them.
    QUndoStack *undo;
    trelHollow worker;
    QThread thread;
    QStringList log;
    QString error;
    QList<QSharedPointer<TrelModelInstance>> created;
    // Stays null until "drill" or "cut" is logged. It owns nothing and holds the latest instance,
    // as the flags and points hold the latest values.
    TrelModelInstance *chained = nullptr;
    QList<bool> chainedFlags;
    QList<QVector3D> chainedPoints;
};

} // namespace HollowTest
