#pragma once

#include <QList>

class TrelModelInstance;
class TrelWorldView;

// The scene's tool entry points: the split, hole filling and boolean runs that the instance
// manager offers for one model. The mesh tools, a library above the scene, implement it;
// the central widget installs it before the tool threads start. Nothing in the application
// calls these entries yet.
class TrelMeshToolHooks
{
public:
    virtual ~TrelMeshToolHooks() = default;

    virtual void onSpliting() = 0;
    virtual void onSpliting(TrelModelInstance *instance) = 0;
    virtual void onTriangulateRefineAndFairHole(TrelModelInstance *instance, float a, float b,
                                                TrelWorldView *view)
        = 0;
    virtual void onBoolDiffing(TrelModelInstance *target, TrelWorldView *view,
                               const QList<TrelModelInstance *> &tools)
        = 0;
    virtual void onBoolUnioning(TrelModelInstance *target, TrelWorldView *view,
                                const QList<TrelModelInstance *> &tools)
        = 0;
    virtual void onBoolOperating(TrelModelInstance *instance, TrelWorldView *view) = 0;
};
