#include "meshtools/TrelMeshToolEntries.h"

#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QDebug>

namespace {

void notBuilt(const char *entry)
{
    qWarning("TrelModelInstanceManager::%s: this tool is not built yet; nothing was changed",
             entry);
}

// A worker for one call, with the view and the scene's models.
template<typename Run>
void withWorker(TrelWorldView *view, Run run)
{
    TrelModelDataToOffFormat worker;
    worker.worldView = view;
    worker.setModelInstanceManager(TrelModelInstanceManager::getInstance());
    run(worker);
}

} // namespace

void TrelMeshToolEntries::onSpliting()
{
    notBuilt("onSpliting");
}

void TrelMeshToolEntries::onSpliting(TrelModelInstance *)
{
    notBuilt("onSpliting");
}

void TrelMeshToolEntries::onTriangulateRefineAndFairHole(TrelModelInstance *, float, float,
                                                         TrelWorldView *)
{
    notBuilt("onTriangulateRefineAndFairHole");
}

// Short-lived workers on the caller's thread; the result goes into the target's own mesh.
void TrelMeshToolEntries::onBoolDiffing(TrelModelInstance *target, TrelWorldView *view,
                                        const QList<TrelModelInstance *> &tools)
{
    withWorker(view,
               [&](TrelModelDataToOffFormat &worker) { worker.boolDiffOfObject(target, tools); });
}

void TrelMeshToolEntries::onBoolUnioning(TrelModelInstance *target, TrelWorldView *view,
                                         const QList<TrelModelInstance *> &tools)
{
    withWorker(view,
               [&](TrelModelDataToOffFormat &worker) { worker.boolUnionOfObject(target, tools); });
}

// The model against the drilling cutter where it stands; the meshes are only looked at,
// the model keeps its own.
void TrelMeshToolEntries::onBoolOperating(TrelModelInstance *instance, TrelWorldView *view)
{
    if (!instance)
        return;
    TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
    const TrelBoolOperationHelper::WorldMesh world
        = TrelBoolOperationHelper::worldMeshOfInstance(instance);
    QMatrix4x4 matrix;
    helper->cutter().GetCurrentModelMatrix(matrix);
    QList<QVector3D> cutterVertices;
    QList<unsigned int> cutterIndices;
    helper->cutter().GetCurrentModelWorldData(matrix, cutterVertices, cutterIndices);
    if (!world.indices.isEmpty() && !cutterIndices.isEmpty()) {
        TrelModelData body, cutter;
        body.setVertexArray(QSharedPointer<QList<QVector3D>>::create(world.vertices));
        body.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(world.indices));
        cutter.setVertexArray(QSharedPointer<QList<QVector3D>>::create(cutterVertices));
        cutter.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(cutterIndices));
        withWorker(view, [&](TrelModelDataToOffFormat &worker) {
            QList<QSharedPointer<TrelModelData>> dropped;
            worker.boolOperationOfTowObject(body, cutter, dropped,
                                            instance->getNeedRepairTopoFlag(),
                                            instance->getBoolResultFlag());
        });
    }
    helper->cutter().SetCurrentModelVisible(false);
    helper->BoolViewShow(false);
}

TrelMeshToolEntries *TrelMeshToolEntries::instance()
{
    static TrelMeshToolEntries entries;
    return &entries;
}
