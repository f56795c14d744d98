#include "meshtools/TrelMeshToolEntries.h"

#include "meshtools/TrelModelDataToOffFormat.h"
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

void TrelMeshToolEntries::onBoolOperating(TrelModelInstance *, TrelWorldView *)
{
    notBuilt("onBoolOperating");
}

TrelMeshToolEntries *TrelMeshToolEntries::instance()
{
    static TrelMeshToolEntries entries;
    return &entries;
}
