#include "meshtools/TrelMeshToolEntries.h"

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

void TrelMeshToolEntries::onBoolDiffing(TrelModelInstance *, TrelWorldView *,
                                        const QList<TrelModelInstance *> &)
{
    notBuilt("onBoolDiffing");
}

void TrelMeshToolEntries::onBoolUnioning(TrelModelInstance *, TrelWorldView *,
                                         const QList<TrelModelInstance *> &)
{
    notBuilt("onBoolUnioning");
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
