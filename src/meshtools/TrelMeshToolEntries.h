#pragma once

#include "scene/TrelMeshToolHooks.h"

// The scene's tool entry points, served by the mesh tools: splitting, the scan repair's
// faired hole filling, the booleans with tools and drilling.
class TrelMeshToolEntries : public TrelMeshToolHooks
{
public:
    void onSpliting() override;
    void onSpliting(TrelModelInstance *instance) override;
    void onTriangulateRefineAndFairHole(TrelModelInstance *instance, float a, float b,
                                        TrelWorldView *view) override;
    void onBoolDiffing(TrelModelInstance *target, TrelWorldView *view,
                       const QList<TrelModelInstance *> &tools) override;
    void onBoolUnioning(TrelModelInstance *target, TrelWorldView *view,
                        const QList<TrelModelInstance *> &tools) override;
    void onBoolOperating(TrelModelInstance *instance, TrelWorldView *view) override;

    // The one set the central widget installs.
    static TrelMeshToolEntries *instance();
};
