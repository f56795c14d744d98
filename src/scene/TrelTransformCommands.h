#pragma once

#include "scene/SelectedModelSupportChangedDelegate.h"

#include <QMap>
#include <QQuaternion>
#include <QString>
#include <QUndoCommand>
#include <QVector3D>

#include <utility>

class TrelModelInstance;
class TrelModelInstanceManager;

// The undo commands that move, turn, scale and arrange placed models. Redo and undo put
// the models at the recorded values and call the manager's support hooks, so that the
// supports standing on a model follow it, are dropped or come back. Each holds the manager
// (not owned) and its own copy of the record, which never changes. No text, id -1.
//
// The records key their maps by raw model pointers: a later deletion of a model is itself
// a newer command on the same linear stack, which the stack drops first.
//
// Support rule, per model, with A its group in the old support map and B in the new one
// (a missing key is a null group):
// - A null, B null: nothing (a turn lays the model on the tray);
// - A set, B null: the supports are dropped on redo and handed back on undo;
// - A == B: the supports move or turn with the model;
// - A and B set but different: a move swaps the groups; nothing otherwise;
// - A null, B set: nothing.

using TrelPositionMap = QMap<TrelModelInstance *, QVector3D>;
using TrelAttitudeMap = QMap<TrelModelInstance *, QQuaternion>;
using TrelPostureMap = QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>>;

// The supports of the models a command changes, before and after: the groups by model
// and the support lists by model.
struct TrelSupportChangeInfo
{
    TrelSupportGroupMap oldSupportInfo;
    TrelSupportGroupMap newSupportInfo;
    TrelSupportListMap oldSupportInstanceListInfo;
    TrelSupportListMap newSupportInstanceListInfo;

    TrelSupportGroupMap getOldSupportInfo() const { return oldSupportInfo; }
    TrelSupportGroupMap getNewSupportInfo() const { return newSupportInfo; }
    TrelSupportListMap getOldSupportInstanceListInfo() const { return oldSupportInstanceListInfo; }
    TrelSupportListMap getNewSupportInstanceListInfo() const { return newSupportInstanceListInfo; }
    void setOldSupportInfo(const TrelSupportGroupMap &m) { oldSupportInfo = m; }
    void setNewSupportInfo(const TrelSupportGroupMap &m) { newSupportInfo = m; }
    void setOldSupportInstanceListInfo(const TrelSupportListMap &m)
    {
        oldSupportInstanceListInfo = m;
    }
    void setNewSupportInstanceListInfo(const TrelSupportListMap &m)
    {
        newSupportInstanceListInfo = m;
    }
};

struct InstancesPositionInfo : TrelSupportChangeInfo
{
    TrelPositionMap oldPositionInfo;
    TrelPositionMap newPositionInfo;
};

struct InstancesArrangeInfo : TrelSupportChangeInfo
{
    TrelPostureMap oldPostureInfo;
    TrelPostureMap newPostureInfo;
};

struct InstancesRotateInfo : TrelSupportChangeInfo
{
    // newSupportInfo is null where the turn drops the model's supports.
    TrelAttitudeMap oldAttitudeInfo;
    TrelAttitudeMap newAttitudeInfo;
    // Where the models stood before; undo puts them back there.
    TrelPositionMap positionInfo;
};

// A model's unit name and the factor the next applied scale is multiplied by.
struct InstanceUnitInfo
{
    QString unit;
    float unitScale = 1.0f;
};
using TrelUnitMap = QMap<TrelModelInstance *, InstanceUnitInfo>;

struct InstancesScaleInfo : TrelSupportChangeInfo
{
    // Scale factors without the unit scale.
    TrelPositionMap oldScaleInfo;
    TrelPositionMap newScaleInfo;
    TrelPositionMap positionInfo;
    // The size panel's scale value before and after.
    float oldScaleRatio = 1.0f;
    float newScaleRatio = 1.0f;
    // Units before the change and after it. Redo applies the new unit and multiplies the
    // new scale by its unit scale; undo gives back the old unit and the old scale as it
    // was, so that undoing a switch to inches really switches back. A model missing here
    // takes its current unit scale.
    TrelUnitMap oldUnitInfo;
    TrelUnitMap newUnitInfo;
};

struct InstancesBoolOperationInfo
{
};

class MoveInstancesCommand : public QUndoCommand
{
public:
    MoveInstancesCommand(TrelModelInstanceManager *manager, const InstancesPositionInfo &info);
    ~MoveInstancesCommand() override;
    void redo() override;
    void undo() override;

private:
    void apply(bool forward);

    TrelModelInstanceManager *manager;
    InstancesPositionInfo m_info;
};

class RotateInstancesCommand : public QUndoCommand
{
public:
    RotateInstancesCommand(TrelModelInstanceManager *manager, const InstancesRotateInfo &info);
    ~RotateInstancesCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelModelInstanceManager *manager;
    InstancesRotateInfo m_info;
};

class ScaleInstancesCommand : public QUndoCommand
{
public:
    ScaleInstancesCommand(TrelModelInstanceManager *manager, const InstancesScaleInfo &info);
    ~ScaleInstancesCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelModelInstanceManager *manager;
    InstancesScaleInfo m_info;
};

class ArrangeInstancesCommand : public QUndoCommand
{
public:
    ArrangeInstancesCommand(TrelModelInstanceManager *manager, const InstancesArrangeInfo &info);
    ~ArrangeInstancesCommand() override;
    void redo() override;
    void undo() override;

private:
    void apply(const TrelPostureMap &targets);

    TrelModelInstanceManager *manager;
    InstancesArrangeInfo m_info;
};

// Nothing constructs it; redo and undo do nothing.
class TrelBoolOperationCommand : public QUndoCommand
{
public:
    TrelBoolOperationCommand(TrelModelInstanceManager *manager,
                             const InstancesBoolOperationInfo &info);
    ~TrelBoolOperationCommand() override;
    void redo() override;
    void undo() override;
};
