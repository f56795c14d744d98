#include "meshtools/TrelMeshToolEntries.h"

#include "meshlib/TrelRepairMark.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QDebug>
#include <QThread>

namespace {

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

// The split tool runs on its own thread once it was given one; a call from elsewhere is
// queued there, so that the caller's thread (the window's) is not held for the cut.
template<typename Run>
void onSplitThread(Run run)
{
    TrelModeSpliteHelper *helper = TrelModeSpliteHelper::GetInstance();
    if (helper->thread() == QThread::currentThread())
        run(helper);
    else
        QMetaObject::invokeMethod(
            helper, [helper, run] { run(helper); }, Qt::QueuedConnection);
}

void TrelMeshToolEntries::onSpliting()
{
    onSplitThread([](TrelModeSpliteHelper *helper) { helper->Splite(); });
}

void TrelMeshToolEntries::onSpliting(TrelModelInstance *instance)
{
    onSplitThread([instance](TrelModeSpliteHelper *helper) { helper->Splite1(instance); });
}

// The scan repair with the horizontal reference plane through the origin.
void TrelMeshToolEntries::onTriangulateRefineAndFairHole(TrelModelInstance *instance, float a,
                                                         float b, TrelWorldView *view)
{
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    withWorker(view, [&](TrelModelDataToOffFormat &worker) {
        // The short-lived worker has no window listening: its result replaces the model
        // here, as one undo step.
        QObject::connect(
            &worker, &TrelModelDataToOffFormat::BoolOperateModelReplacing, manager,
            [manager](const TrelModelInfo &info, const QList<TrelModelInstance *> &replaced) {
                TrelModelInstanceManager::EntryList entries;
                for (const TrelInstanceItem &item : info._instanceItems) {
                    if (!item._instance)
                        continue;
                    trelMarkRepairNeed(*item._instance);
                    auto entry = TrelModelInstanceManager::EntryPtr::create();
                    entry->instance = item._instance;
                    entry->filePath = item._name;
                    entries << entry;
                }
                QList<TrelModelInstance *> present;
                for (TrelModelInstance *old : replaced)
                    if (manager->getEntryByInstance(old))
                        present << old;
                manager->beginBoolOperation();
                manager->removeSupportGroupsFromFixInstances(present);
                manager->addInstanceEntryList(entries, false);
                manager->removeinstanceList(present);
                manager->endBoolOperation();
            },
            Qt::DirectConnection);
        worker.repairScanModelAndFairHole(instance, a, b, QVector3D(0, 0, -1), QVector3D(0, 0, 0));
    });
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
