#pragma once

#include <QColor>
#include <QList>
#include <QMatrix4x4>
#include <QPoint>
#include <QSharedPointer>
#include <QVector3D>

class TrelNode;
class TrelGroup;
class TrelModelInstance;

// Tools that sit beside the 3D view and arrive with later work: the hole-drilling
// preview. Each is null
// until installed; the view skips every call to one that is missing.

// A tool whose preview node hangs under the camera (the drilling cutter; the split plane
// comes from the split helper itself).
class TrelToolPreview
{
public:
    virtual ~TrelToolPreview() = default;
    virtual QSharedPointer<TrelNode> previewNode() const = 0;
    // Every operation-mode change hides the previews (the split plane, the drilling model).
    virtual void hidePreview() {}
};

// The drilling tool also keeps its previews under a container the view gives it.
class TrelBoolOperationHelper : public TrelToolPreview
{
public:
    virtual void setPreviewContainer(const QSharedPointer<TrelGroup> &container) = 0;
    // The hole previews under the container: all removed by a press outside drilling,
    // shown again on entering it.
    virtual void removeAllChildren() {}
    virtual void BoolViewShow(bool) {}
};

// Where the later tools install themselves; the view reads these when it is built.
struct TrelViewNeighbours
{
    static inline TrelBoolOperationHelper *boolOperationHelper = nullptr;
};
