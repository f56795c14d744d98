/*
 * Turns undo-stack steps into calls on the support manager's internal operations. A command stores
 * its record at construction and does no geometry or scene work of its own: redo and undo pick an
 * operation, or one of two stored states, and pass the record on. QUndoStack calls redo() as soon
 * as a command is pushed, so that call is the first one a command sees, and undo and redo
 * alternate from there. The drag commands also take a parent, which lets several of them form one
 * undo step. The drawn-support step at the end is such a parent and treats its first redo
 * differently.
 */
#include "scene/TrelSupportCommands.h"

// The manager is kept as a raw pointer, so it must outlive every command on the stack that holds
// it.
SelectSupportInstanceCommand::SelectSupportInstanceCommand(TrelSupportInternalOperations *manager,
                                                           const SupportInstanceSelectedInfo &info)
    : manager(manager)
    , m_info(info)
{}

SelectSupportInstanceCommand::~SelectSupportInstanceCommand() = default;

void SelectSupportInstanceCommand::redo()
{
    // This test must come first: first() and firstKey() below need a map with at least one entry.
    // An empty new selection is a valid step and means that the click cleared the selection.
    if (m_info.newSelectInfo.isEmpty()) {
        manager->onInternalResetAndClearSelectedSupport();
        return;
    }
    // Only the entry with the lowest key is used; if the new selection held two models, the second
    // would not be selected here. The shared pointer is copied, so the list is the one the record
    // holds and not a duplicate.
    QSharedPointer<TrelSupportList> pieces = m_info.newSelectInfo.first();
    manager->onInternalSelectedSupport(m_info.newSelectInfo.firstKey(), pieces);
}

void SelectSupportInstanceCommand::undo()
{
    // Only the whole map gives the old selection back: a support clicked on another model
    // must not stay selected.
    if (m_info.oldSelectInfo.isEmpty())
        manager->onInternalResetAndClearSelectedSupport();
    else
        manager->onInternalBoxSeleteSupport(m_info.oldSelectInfo);
}

// The direction is fixed here for the command's lifetime; the adding and removing subclasses
// differ only in this flag.
TrelSupportGroupsCommand::TrelSupportGroupsCommand(TrelSupportInternalOperations *manager,
                                                   const TrelSupportGroupMap &groups,
                                                   const TrelSupportListMap &pieces,
                                                   bool addsOnRedo)
    : manager(manager)
    , m_groups(groups)
    , m_pieces(pieces)
    , m_addsOnRedo(addsOnRedo)
{}

TrelSupportGroupsCommand::~TrelSupportGroupsCommand() = default;

void TrelSupportGroupsCommand::redo()
{
    // With m_addsOnRedo false, as in the removing subclass, redo calls apply(false) and removes
    // the sets, and undo calls apply(true) and puts them back.
    apply(m_addsOnRedo);
}

void TrelSupportGroupsCommand::undo()
{
    apply(!m_addsOnRedo);
}

// Both directions receive the same groups and pieces, so what one takes away is exactly what the
// other is given to restore.
void TrelSupportGroupsCommand::apply(bool add)
{
    if (add)
        manager->internalAddSupportByInstance(m_groups, m_pieces);
    else
        manager->internalRemoveSupportGroupsList(m_groups, m_pieces);
}

BoxSelectedCommand::BoxSelectedCommand(TrelSupportInternalOperations *manager,
                                       const TrelSupportListMap &oldSelection,
                                       const TrelSupportListMap &newSelection)
    : manager(manager)
    , m_old(oldSelection)
    , m_new(newSelection)
{}

BoxSelectedCommand::~BoxSelectedCommand() = default;

// Unlike the click command, this has no separate branch for an empty selection: an empty map goes
// to the same operation, in undo as well.
void BoxSelectedCommand::redo()
{
    manager->onInternalBoxSeleteSupport(m_new);
}

void BoxSelectedCommand::undo()
{
    manager->onInternalBoxSeleteSupport(m_old);
}

// The two maps have the same type, so swapping them still compiles and would make redo apply the
// old sizes: old comes first.
TrelSupportValueCommand::TrelSupportValueCommand(TrelSupportInternalOperations *manager,
                                                 Setter setter,
                                                 const TrelSupportValueMap &oldValues,
                                                 const TrelSupportValueMap &newValues)
    : manager(manager)
    , m_setter(setter)
    , m_old(oldValues)
    , m_new(newValues)
{}

TrelSupportValueCommand::~TrelSupportValueCommand() = default;

// Calls through a pointer to member, so one class serves all the size setters. The setter takes
// its map by value and cannot replace entries in the command's own map.
void TrelSupportValueCommand::redo()
{
    (manager->*m_setter)(m_new);
}

void TrelSupportValueCommand::undo()
{
    (manager->*m_setter)(m_old);
}

EditAddSupportsCommand::EditAddSupportsCommand(TrelSupportInternalOperations *manager,
                                               const EditInstanceAddedSupportInfo &info)
    : manager(manager)
    , m_info(info)
{}

EditAddSupportsCommand::~EditAddSupportsCommand() = default;

// The getters return copies of the maps, so undo starts from the same entries whatever the
// operation does with the maps it was handed.
void EditAddSupportsCommand::redo()
{
    manager->onInternalEditAddSupports(m_info.instanceGroup(), m_info.instanceSupportList());
}

void EditAddSupportsCommand::undo()
{
    manager->onInternalEditRemoveSupports(m_info.instanceGroup(), m_info.instanceSupportList());
}

EditRemoveSupportsCommand::EditRemoveSupportsCommand(TrelSupportInternalOperations *,
                                                     const EditInstanceAddedSupportInfo &info)
    : m_info(info)
{}

EditRemoveSupportsCommand::~EditRemoveSupportsCommand() = default;

void EditRemoveSupportsCommand::redo() {}

void EditRemoveSupportsCommand::undo() {}

DeleteSupportInstanceCommand::DeleteSupportInstanceCommand(TrelSupportInternalOperations *manager,
                                                           const DeleteSupportInfo &info)
    : manager(manager)
    , m_info(info)
{}

DeleteSupportInstanceCommand::~DeleteSupportInstanceCommand() = default;

// Redo and undo pass the one stored record, so the cut chain links and connections must already be
// in it when the command is built; nothing is gathered here.
void DeleteSupportInstanceCommand::redo()
{
    manager->onInternalEditKeyDeleteSupports(m_info);
}

void DeleteSupportInstanceCommand::undo()
{
    manager->onInternalEditKeyAddSupports(m_info);
}

EditDragSupportCommand::EditDragSupportCommand(TrelSupportInternalOperations *manager,
                                               const EditDragCommandInfo &info)
    : manager(manager)
    , m_info(info)
{}

EditDragSupportCommand::~EditDragSupportCommand() = default;

void EditDragSupportCommand::redo()
{
    manager->onInternalRedoRecoverDragSupport(m_info);
}

// Runs after a redo, so it sees the record as that redo left it, including the last position and
// normal.
void EditDragSupportCommand::undo()
{
    manager->onInternalUndoRecoverDragSupport(m_info);
}

CustomDragSupportCommand::CustomDragSupportCommand(TrelSupportInternalOperations *,
                                                   const CustomDragCommandInfo &info)
    : m_info(info)
{}

CustomDragSupportCommand::~CustomDragSupportCommand() = default;

void CustomDragSupportCommand::redo() {}

void CustomDragSupportCommand::undo() {}

// With a parent, QUndoCommand appends this command to the parent's children, and the parent owns
// and replays it; such a child must not be pushed on a stack as well.
CustomDragSingleSupportCommand::CustomDragSingleSupportCommand(
    TrelSupportInternalOperations *manager, const TrelSupportListMap &pieces, QUndoCommand *parent)
    : QUndoCommand(parent)
    , manager(manager)
    , m_pieces(pieces)
{}

CustomDragSingleSupportCommand::~CustomDragSingleSupportCommand() = default;

void CustomDragSingleSupportCommand::redo()
{
    manager->onInternalRedoCustomDragSingle(m_pieces);
}

void CustomDragSingleSupportCommand::undo()
{
    manager->onInternalUndoCustomDragSingle(m_pieces);
}

CustomDragLittleSupportCommand::CustomDragLittleSupportCommand(
    TrelSupportInternalOperations *manager, const QSharedPointer<TrelSupportList> &pieces,
    QUndoCommand *parent)
    : QUndoCommand(parent)
    , manager(manager)
    , m_pieces(pieces)
{}

CustomDragLittleSupportCommand::~CustomDragLittleSupportCommand() = default;

// Calls the same-named operation as the single drag, but with one list instead of a map by model;
// the argument type selects the overload.
void CustomDragLittleSupportCommand::redo()
{
    manager->onInternalRedoCustomDragSingle(m_pieces);
}

void CustomDragLittleSupportCommand::undo()
{
    manager->onInternalUndoCustomDragSingle(m_pieces);
}

CustomDragAttachSupportCommand::CustomDragAttachSupportCommand(
    TrelSupportInternalOperations *manager, const CustomDragAttachSupportCommandInfo &info,
    QUndoCommand *parent)
    : QUndoCommand(parent)
    , manager(manager)
    , m_info(info)
{}

CustomDragAttachSupportCommand::~CustomDragAttachSupportCommand() = default;

void CustomDragAttachSupportCommand::redo()
{
    manager->onInternalRedoCustomDragAttachSupport(m_info);
}

void CustomDragAttachSupportCommand::undo()
{
    manager->onInternalUndoCustomDragAttachSupport(m_info);
}

// The list is shared with the caller, not copied: a later change to its contents is what redo and
// undo will see.
CustomDragDettachModelCommand::CustomDragDettachModelCommand(
    TrelSupportInternalOperations *manager, const QSharedPointer<TrelSupportList> &pieces,
    QUndoCommand *parent)
    : QUndoCommand(parent)
    , manager(manager)
    , m_pieces(pieces)
{}

CustomDragDettachModelCommand::~CustomDragDettachModelCommand() = default;

void CustomDragDettachModelCommand::redo()
{
    manager->onInternalRedoCustomDetachModelSupport(m_pieces);
}

void CustomDragDettachModelCommand::undo()
{
    manager->onInternalUndoCustomDetachModelSupport(m_pieces);
}

CustomDragConnectionCommand::CustomDragConnectionCommand(
    TrelSupportInternalOperations *manager, const CustomDragConnectionCommandInfo &info,
    QUndoCommand *parent)
    : QUndoCommand(parent)
    , manager(manager)
    , m_info(info)
{}

CustomDragConnectionCommand::~CustomDragConnectionCommand() = default;

void CustomDragConnectionCommand::redo()
{
    manager->onInternalRedoCustomDragConnection(m_info);
}

void CustomDragConnectionCommand::undo()
{
    manager->onInternalUndoCustomDragConnection(m_info);
}

// Undo is not overridden, so the base class undoes the children from last to first, and this redo
// runs them from first to last.
void DrawnSupportStepCommand::redo()
{
    // m_ran starts true. Push: redo clears it and returns. Undo: the children are undone. Next
    // redo: m_ran is false, so the children run. Without this test the push would apply every
    // child a second time.
    if (m_ran) {
        m_ran = false;
        return;
    }
    QUndoCommand::redo();
}
