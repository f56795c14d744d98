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
    TrelModelDataToOffFormat worker;
    worker.worldView = view;
    worker.setModelInstanceManager(TrelModelInstanceManager::getInstance());
    worker.boolDiffOfObject(target, tools);
}

void TrelMeshToolEntries::onBoolUnioning(TrelModelInstance *target, TrelWorldView *view,
                                         const QList<TrelModelInstance *> &tools)
{
    TrelModelDataToOffFormat worker;
    worker.worldView = view;
    worker.setModelInstanceManager(TrelModelInstanceManager::getInstance());
    worker.boolUnionOfObject(target, tools);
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
