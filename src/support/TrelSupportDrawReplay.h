#pragma once

#include "scene/TrelSupportInternalOperations.h"

#include <QSharedPointer>

#include <memory>

class TrelModelInstance;
class TrelSupportInstance;
class TrelSupportDrawSession;
struct TrelSupportDrawState;
class TrelSupportEditing;
class TrelSupportListener;
class TrelSupportLook;
struct TrelSupportTreeData;
struct TrelSupportStore;

// The redo and undo of drawn supports: the drawn pieces moved into or out of the scene and
// the maps, with the links a branch or a strut made. They run at once while a drawing is
// held (its landings) and later from the undo stack.
class TrelSupportDrawReplay
{
public:
    TrelSupportDrawReplay(TrelSupportStore &store, TrelSupportLook &look,
                          TrelSupportListener &listener, const TrelSupportEditing &editing,
                          const std::unique_ptr<TrelSupportDrawSession> &drawSession);
    ~TrelSupportDrawReplay();
    TrelSupportDrawReplay(const TrelSupportDrawReplay &) = delete;
    TrelSupportDrawReplay &operator=(const TrelSupportDrawReplay &) = delete;

    void onInternalRedoCustomDragSingle(TrelSupportListMap pieces);
    void onInternalUndoCustomDragSingle(TrelSupportListMap pieces);
    void onInternalRedoCustomDragSingle(QSharedPointer<TrelSupportList> pieces);
    void onInternalUndoCustomDragSingle(QSharedPointer<TrelSupportList> pieces);
    void onInternalRedoCustomDragAttachSupport(const CustomDragAttachSupportCommandInfo &info);
    void onInternalUndoCustomDragAttachSupport(const CustomDragAttachSupportCommandInfo &info);
    void onInternalRedoCustomDetachModelSupport(QSharedPointer<TrelSupportList> pieces);
    void onInternalUndoCustomDetachModelSupport(QSharedPointer<TrelSupportList> pieces);
    void onInternalRedoCustomDragConnection(const CustomDragConnectionCommandInfo &info);
    void onInternalUndoCustomDragConnection(const CustomDragConnectionCommandInfo &info);

private:
    // The drawing under way, or an empty one.
    const TrelSupportDrawState &drawing() const;

    TrelSupportStore &m_store;
    TrelSupportLook &m_look;
    TrelSupportListener &m_listener;
    const TrelSupportEditing &m_editing;
    const std::unique_ptr<TrelSupportDrawSession> &m_drawSession;
};
