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
    // The whole tree of node (its chain down and everything above).
    TrelSupportList wholeTreeOf(QSharedPointer<TrelSupportTreeData> &node) const;
    // The pieces join the model, named by it: placed (touch points first in the group) or
    // put into it, the model's entry made when missing; putting also shows the model's
    // pieces as the rest.
    void placeAllInto(TrelModelInstance *model, const TrelSupportList &pieces);
    void putAllInto(TrelModelInstance *model, const TrelSupportList &pieces);
    // The pieces leave the model, whose entry goes when it is left empty.
    void allLeave(TrelModelInstance *model, const TrelSupportList &pieces);
    // The pieces, but skip, leave the model for the detached supports on the tray.
    void backToTray(TrelModelInstance *model, const TrelSupportList &pieces,
                    const QSharedPointer<TrelSupportInstance> &skip = {});
    // A piece on no model leaves the container node and the detached supports.
    void offTheContainer(const QSharedPointer<TrelSupportInstance> &piece);

    TrelSupportStore &m_store;
    TrelSupportLook &m_look;
    TrelSupportListener &m_listener;
    const TrelSupportEditing &m_editing;
    const std::unique_ptr<TrelSupportDrawSession> &m_drawSession;
};
