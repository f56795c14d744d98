#pragma once

#include "scene/TrelSupportInternalOperations.h"

#include <QSharedPointer>

class TrelModelInstance;
class TrelSupportInstance;
class TrelSupportManager;
struct TrelSupportTreeData;
struct TrelSupportStore;

// The redo and undo of drawn supports: the drawn pieces moved into or out of the scene and
// the maps, with the links a branch or a strut made. They run at once while a drawing is
// held (its landings) and later from the undo stack.
class TrelSupportDrawReplay
{
public:
    TrelSupportDrawReplay(TrelSupportManager &manager, TrelSupportStore &store);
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
    TrelSupportManager &m_manager;
    TrelSupportStore &m_store;
};
