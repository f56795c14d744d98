#pragma once

#include "scene/SelectedModelSupportChangedDelegate.h"
#include "scene/TrelModelInstanceManager.h"

#include <QUndoCommand>

// The undo commands that change which models are listed, selected, shown and mirrored.
// Each holds the manager (not owned; it outlives the stack) and its own copy of the
// entries, which never changes, so redo and undo may alternate any number of times. They
// set no text and keep id -1, so the stack never merges them.

using TrelInstanceEntryList = TrelModelInstanceManager::EntryList;

// The selection before and after a change.
struct InstancesSelectedInfo
{
    TrelInstanceEntryList oldSelectedInfo;
    TrelInstanceEntryList newSelectedInfo;

    void setOldSelectedInfo(const TrelInstanceEntryList &entries) { oldSelectedInfo = entries; }
    void setNewSelectedInfo(const TrelInstanceEntryList &entries) { newSelectedInfo = entries; }
};

class AddInstanceCommand : public QUndoCommand
{
public:
    AddInstanceCommand(TrelModelInstanceManager *manager, const TrelInstanceEntryList &entries);
    ~AddInstanceCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelModelInstanceManager *manager;
    TrelInstanceEntryList m_entries;
};

class DeleteInstanceCommand : public QUndoCommand
{
public:
    DeleteInstanceCommand(TrelModelInstanceManager *manager, const TrelInstanceEntryList &entries);
    ~DeleteInstanceCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelModelInstanceManager *manager;
    TrelInstanceEntryList m_entries;
    // Those of the entries that were hidden when they were removed; the undo hides them
    // again rather than bring them back shown.
    TrelInstanceEntryList m_hidden;
};

class SelectInstanceCommand : public QUndoCommand
{
public:
    SelectInstanceCommand(TrelModelInstanceManager *manager, const InstancesSelectedInfo &info);
    ~SelectInstanceCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelModelInstanceManager *manager;
    InstancesSelectedInfo m_info;
};

class DeselectInstanceCommand : public QUndoCommand
{
public:
    DeselectInstanceCommand(TrelModelInstanceManager *manager,
                            const TrelInstanceEntryList &entries);
    ~DeselectInstanceCommand() override;
    void redo() override;
    // Gives back the whole selection from before the redo, in its order.
    void undo() override;

private:
    TrelModelInstanceManager *manager;
    TrelInstanceEntryList m_entries;
    TrelInstanceEntryList m_before;
};

class MirrorInstanceCommand : public QUndoCommand
{
public:
    MirrorInstanceCommand(TrelModelInstanceManager *manager, const TrelInstanceEntryList &entries,
                          int axis);
    ~MirrorInstanceCommand() override;
    void redo() override;
    // Mirrors again (twice along one axis is the identity) and, after a z mirror, gives the
    // models back the supports the redo dropped.
    void undo() override;

private:
    TrelModelInstanceManager *manager;
    TrelInstanceEntryList m_entries;
    int axis;
    // Supports dropped by the last redo of a z mirror; they live as long as the command.
    TrelSupportGroupMap m_droppedGroups;
    TrelSupportListMap m_droppedLists;
};

class ShowInstanceCommand : public QUndoCommand
{
public:
    ShowInstanceCommand(TrelModelInstanceManager *manager, const TrelInstanceEntryList &entries);
    ~ShowInstanceCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelModelInstanceManager *manager;
    TrelInstanceEntryList m_entries;
};

class HideInstanceCommand : public QUndoCommand
{
public:
    HideInstanceCommand(TrelModelInstanceManager *manager, const TrelInstanceEntryList &entries);
    ~HideInstanceCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelModelInstanceManager *manager;
    TrelInstanceEntryList m_entries;
};
