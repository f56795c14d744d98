#pragma once

#include "scene/TrelMeshToolHooks.h"

// The scene's tool entry points, served by the mesh tools. Each run comes with its tool
// (splitting, hole filling, the booleans with tools, drilling); until then an entry logs
// that it is not built and changes nothing.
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
