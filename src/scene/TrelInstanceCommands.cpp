/*
 * Turns each change into a pair of opposite calls on the manager's internal functions. The
 * constructors only store their arguments; the change happens in redo(), which QUndoStack::push()
 * calls at once. Delete, deselect and mirror also record in redo() what the opposite call alone
 * could not bring back, so their undo() relies on the redo() before it.
 */
#include "scene/TrelInstanceCommands.h"

AddInstanceCommand::AddInstanceCommand(TrelModelInstanceManager *manager,
                                       const TrelInstanceEntryList &entries)
    : manager(manager)
    , m_entries(entries)
{}

AddInstanceCommand::~AddInstanceCommand() = default;

void AddInstanceCommand::redo()
{
    manager->internalAddInstanceList(m_entries);
}

void AddInstanceCommand::undo()
{
    manager->internalRemoveInstanceList(m_entries);
}

DeleteInstanceCommand::DeleteInstanceCommand(TrelModelInstanceManager *manager,
                                             const TrelInstanceEntryList &entries)
    : manager(manager)
    , m_entries(entries)
{}

DeleteInstanceCommand::~DeleteInstanceCommand() = default;

void DeleteInstanceCommand::redo()
{
    // Recorded before the removal, while the entries are still listed, and afresh on each redo.
    // Deleting A, B and C with B hidden stores B alone; a hidden D outside the deletion is left
    // out.
    m_hidden.clear();
    for (const auto &entry : manager->getHiddenEntryList()) {
        if (m_entries.contains(entry) && !m_hidden.contains(entry))
            m_hidden.append(entry);
    }
    manager->internalRemoveInstanceList(m_entries);
}

void DeleteInstanceCommand::undo()
{
    manager->internalAddInstanceList(m_entries);
    // Hiding follows the add, so the entries are listed again by then.
    if (!m_hidden.isEmpty())
        manager->internalHideInstanceList(m_hidden);
}

SelectInstanceCommand::SelectInstanceCommand(TrelModelInstanceManager *manager,
                                             const InstancesSelectedInfo &info)
    : manager(manager)
    , m_info(info)
{}

SelectInstanceCommand::~SelectInstanceCommand() = default;

void SelectInstanceCommand::redo()
{
    // Both directions hand over a complete selection, not a difference.
    manager->internalSelectInstanceList(m_info.newSelectedInfo);
}

void SelectInstanceCommand::undo()
{
    manager->internalSelectInstanceList(m_info.oldSelectedInfo);
}

DeselectInstanceCommand::DeselectInstanceCommand(TrelModelInstanceManager *manager,
                                                 const TrelInstanceEntryList &entries)
    : manager(manager)
    , m_entries(entries)
{}

DeselectInstanceCommand::~DeselectInstanceCommand() = default;

void DeselectInstanceCommand::redo()
{
    // Saved before the deselect, or undo() would get the reduced selection. With A, B and C
    // selected and B deselected, it selects all three again.
    m_before = manager->getSelectedEntryList();
    manager->internalDeselectInstanceList(m_entries);
}

void DeselectInstanceCommand::undo()
{
    manager->internalSelectInstanceList(m_before);
}

MirrorInstanceCommand::MirrorInstanceCommand(TrelModelInstanceManager *manager,
                                             const TrelInstanceEntryList &entries, int axis)
    : manager(manager)
    , m_entries(entries)
    , axis(axis)
{}

MirrorInstanceCommand::~MirrorInstanceCommand() = default;

void MirrorInstanceCommand::redo()
{
    // undo() leaves the maps alone when no groups were dropped, so each redo empties them itself
    // before the manager fills them.
    m_droppedGroups.clear();
    m_droppedLists.clear();
    manager->internalMirrorInstanceList(m_entries, axis, &m_droppedGroups, &m_droppedLists);
}

void MirrorInstanceCommand::undo()
{
    // Mirrored back first, so the supports return to models that already have their old shape. No
    // maps are passed, so this call records nothing.
    manager->internalMirrorInstanceList(m_entries, axis);
    if (!m_droppedGroups.isEmpty()) {
        manager->internalRestoreSupports(m_droppedGroups, m_droppedLists);
        m_droppedGroups.clear();
        m_droppedLists.clear();
    }
}

ShowInstanceCommand::ShowInstanceCommand(TrelModelInstanceManager *manager,
                                         const TrelInstanceEntryList &entries)
    : manager(manager)
    , m_entries(entries)
{}

ShowInstanceCommand::~ShowInstanceCommand() = default;

void ShowInstanceCommand::redo()
{
    manager->internalShowInstanceList(m_entries);
}

void ShowInstanceCommand::undo()
{
    manager->internalHideInstanceList(m_entries);
}

HideInstanceCommand::HideInstanceCommand(TrelModelInstanceManager *manager,
                                         const TrelInstanceEntryList &entries)
    : manager(manager)
    , m_entries(entries)
{}

HideInstanceCommand::~HideInstanceCommand() = default;

void HideInstanceCommand::redo()
{
    manager->internalHideInstanceList(m_entries);
}

void HideInstanceCommand::undo()
{
    manager->internalShowInstanceList(m_entries);
}
