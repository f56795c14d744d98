#pragma once

#include <QSharedPointer>

class TrelNode;
class TrelGroup;

// Tools that sit beside the 3D view and arrive with later work: the hole-drilling and split
// previews, the gum-line manager, the dental arrangement and the text worker. Each is null
// until installed; the view skips every call to one that is missing.

// A tool whose preview node hangs under the camera (drilling cutter, split plane).
class TrelToolPreview
{
public:
    virtual ~TrelToolPreview() = default;
    virtual QSharedPointer<TrelNode> previewNode() const = 0;
};

// The drilling tool also keeps its previews under a container the view gives it.
class TrelBoolOperationHelper : public TrelToolPreview
{
public:
    virtual void setPreviewContainer(const QSharedPointer<TrelGroup> &container) = 0;
};

class TrelModeSpliteHelper : public TrelToolPreview
{
};

// Gum lines live in the view's scene node.
class TrelGumLineManager
{
public:
    virtual ~TrelGumLineManager() = default;
    virtual void setContainerNode(const QSharedPointer<TrelGroup> &container) = 0;
};

class TrelDantalModlePosSeting
{
public:
    virtual ~TrelDantalModlePosSeting() = default;
};

class TrelText3dModelInstance
{
public:
    virtual ~TrelText3dModelInstance() = default;
};

// Where the later tools install themselves; the view reads these when it is built.
struct TrelViewNeighbours
{
    static inline TrelBoolOperationHelper *boolOperationHelper = nullptr;
    static inline TrelModeSpliteHelper *splitHelper = nullptr;
    static inline TrelGumLineManager *gumLineManager = nullptr;
    static inline TrelDantalModlePosSeting *dentalArrangement = nullptr;
    static inline TrelText3dModelInstance *text3d = nullptr;
};
