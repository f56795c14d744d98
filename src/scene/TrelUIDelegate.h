#pragma once

#include "scenegraph/TrelBoundingBoxf.h"

#include <QVector3D>

// What the tool panels are told about the selection after a change.
struct NotifySelectModelArgs
{
    // Centre of the bottom face of the selected models' box (supports not included).
    QVector3D position;
    // The selection with its supports.
    TrelBoundingBoxf boundingBox;
    float scale = 1.0f;
    // 0 every selected model in inches, 1 every one in millimetres, 2 mixed or other.
    int unit = 2;
    // The selected models' own lowest points are not all at one height: a field showing
    // one lift for all of them would show none of them.
    bool liftsDiffer = false;
};

struct NotifyScaleArgs
{
    // Extent of the selection with its supports.
    QVector3D size;
    float scale = 1.0f;
};

// Sizes of one whole support picked in the scene; the support manager fills it.
struct NotifySelectedSupportArgs
{
    float touchPointRadius = 0.0f;
    float headLength = 0.0f;
    float bodyRadius = 0.0f;
    float touchHeadRate = 0.0f;
};

// The tool panels derive from this next to their widget base and register with the
// instance manager (and the support manager). Every notice does nothing by default.
class TrelUIDelegate
{
public:
    virtual ~TrelUIDelegate() = default;

    virtual void onHaveModel() {}
    virtual void onNotHaveModel() {}
    virtual void onSelectedModel(const NotifySelectModelArgs &) {}
    virtual void onDeselectedModel() {}
    virtual void onMovedModel(const QVector3D &) {}
    // After every move, next to onMovedModel: whether the selected models' lowest points
    // now stand at different heights.
    virtual void onMovedModelLifts(bool /*liftsDiffer*/) {}
    virtual void onRotatedModel() {}
    virtual void onScaledModel(const NotifyScaleArgs &) {}
    virtual void onAddedSupport() {}
    virtual void onRemovedSupport() {}
    virtual void onStartGenerateSupport() {}
    virtual void onCancelGenerateSupport() {}
    virtual void onFinishGenerateSupport() {}
    virtual void onSelectedLotOfSupports() {}
    virtual void onSelectedOneWholeSupports(const NotifySelectedSupportArgs &) {}
};
