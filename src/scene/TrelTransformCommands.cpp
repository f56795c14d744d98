/*
 * Applies recorded transforms to models and keeps their supports in step. A redo or undo walks one
 * target map of its record, sets each model to the value found there, and lets supportCase decide
 * which manager hook, if one, deals with the supports. Targets are absolute, while supports that
 * follow are given the difference from the model's current state, so that state must be read
 * before a setter overwrites it. The UI is updated once, after the last model. Pushing a command
 * onto a QUndoStack already calls redo, so the first application takes the same path as later
 * ones.
 */
#include "scene/TrelTransformCommands.h"

#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "scenegraph/TrelGroup.h"

namespace {

// Dropped means a group only in the old record, Gained a group only in the new one, and Swapped
// two different groups.
enum class SupportCase { Neither, Dropped, Same, Swapped, Gained };

// Groups are compared by pointer, not by content: an equal copy of a group counts as Swapped. The
// null checks come first, so Same always means one real group on both sides and never two nulls.
SupportCase supportCase(const QSharedPointer<TrelGroup> &oldGroup,
                        const QSharedPointer<TrelGroup> &newGroup)
{
    if (!oldGroup)
        return newGroup ? SupportCase::Gained : SupportCase::Neither;
    if (!newGroup)
        return SupportCase::Dropped;
    return oldGroup == newGroup ? SupportCase::Same : SupportCase::Swapped;
}

// value() reads a missing key as null without inserting it into the record.
QSharedPointer<TrelGroup> groupOf(const TrelSupportGroupMap &map, TrelModelInstance *instance)
{
    return map.value(instance);
}

// Callers pass one visitor for their whole loop, so whatever it keeps from one visit is still
// there for the next model.
void layOnTray(TrelModelInstance *instance, TrelFloorInstanceVistor &floor)
{
    instance->accept(floor);
}

} // namespace

// --- move ---------------------------------------------------------------------------

MoveInstancesCommand::MoveInstancesCommand(TrelModelInstanceManager *manager,
                                           const InstancesPositionInfo &info)
    : manager(manager)
    , m_info(info)
{}

MoveInstancesCommand::~MoveInstancesCommand() = default;

void MoveInstancesCommand::redo()
{
    apply(true);
}

void MoveInstancesCommand::undo()
{
    apply(false);
}

void MoveInstancesCommand::apply(bool forward)
{
    // The direction picks the map, and that map alone decides which models are touched. A model
    // found only in the support maps is skipped.
    const TrelPositionMap &targets = forward ? m_info.newPositionInfo : m_info.oldPositionInfo;
    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        TrelModelInstance *instance = it.key();
        // Must be taken before setPosition, or it would be zero. A model at x = 10 with target x =
        // 25 gives 15 here, and the supports are moved by 15. If the model already stands at its
        // target, as it may on the first redo, the delta is zero.
        const QVector3D delta = it.value() - instance->getPosition();
        instance->setPosition(it.value());

        const QSharedPointer<TrelGroup> a = groupOf(m_info.oldSupportInfo, instance);
        const QSharedPointer<TrelGroup> b = groupOf(m_info.newSupportInfo, instance);
        switch (supportCase(a, b)) {
        case SupportCase::Dropped:
            // Undo hands back the old group with its recorded list and passes no delta.
            if (forward)
                manager->internalRemoveMoveSupportByInstance(instance);
            else
                manager->internalAddMoveSupportByInstance(
                    instance, a, m_info.oldSupportInstanceListInfo.value(instance));
            break;
        case SupportCase::Same:
            manager->internalMoveSupportByInstance(instance, delta);
            break;
        case SupportCase::Swapped:
            // The hook gets the delta together with the group and list of the side being restored:
            // the new ones on redo, the old ones on undo.
            if (forward)
                manager->internalMoveSupportByInstance(
                    instance, delta, b, m_info.newSupportInstanceListInfo.value(instance));
            else
                manager->internalMoveSupportByInstance(
                    instance, delta, a, m_info.oldSupportInstanceListInfo.value(instance));
            break;
        // The model has moved by now, but no support hook is called.
        case SupportCase::Neither:
        case SupportCase::Gained:
            break;
        }
    }
    manager->updateUIForMove();
}

// --- rotate -------------------------------------------------------------------------

RotateInstancesCommand::RotateInstancesCommand(TrelModelInstanceManager *manager,
                                               const InstancesRotateInfo &info)
    : manager(manager)
    , m_info(info)
{}

RotateInstancesCommand::~RotateInstancesCommand() = default;

void RotateInstancesCommand::redo()
{
    TrelFloorInstanceVistor floor;
    for (auto it = m_info.newAttitudeInfo.cbegin(); it != m_info.newAttitudeInfo.cend(); ++it) {
        TrelModelInstance *instance = it.key();
        // The turn still missing, chosen so that rel * current = target. From 30 to 90 degrees
        // about one axis it is 60 degrees. Quaternion products depend on the order of their
        // factors, so the inverse stays on the right, and the current attitude must be read before
        // setAttitude replaces it.
        const QQuaternion rel = it.value() * instance->getAttitude().inverted();
        instance->setAttitude(it.value());

        switch (supportCase(groupOf(m_info.oldSupportInfo, instance),
                            groupOf(m_info.newSupportInfo, instance))) {
        case SupportCase::Neither:
            layOnTray(instance, floor);
            break;
        // Only models that end up without supports are laid on the tray. With Same the supports
        // turn along and the model is not laid down.
        case SupportCase::Dropped:
            manager->internalRemoveMoveSupportByInstance(instance);
            layOnTray(instance, floor);
            break;
        case SupportCase::Same:
            manager->internalRotateSupportByInstance(instance, rel);
            break;
        case SupportCase::Swapped:
        case SupportCase::Gained:
            break;
        }
    }
    manager->updateUIForRotate();
}

void RotateInstancesCommand::undo()
{
    for (auto it = m_info.oldAttitudeInfo.cbegin(); it != m_info.oldAttitudeInfo.cend(); ++it) {
        TrelModelInstance *instance = it.key();
        const QQuaternion rel = it.value() * instance->getAttitude().inverted();
        instance->setAttitude(it.value());

        const QSharedPointer<TrelGroup> a = groupOf(m_info.oldSupportInfo, instance);
        switch (supportCase(a, groupOf(m_info.newSupportInfo, instance))) {
        case SupportCase::Dropped:
            // The old group comes back without a turn, because the supports were removed on redo
            // and not rotated with the model.
            manager->internalAddMoveSupportByInstance(
                instance, a, m_info.oldSupportInstanceListInfo.value(instance));
            break;
        case SupportCase::Same:
            manager->internalRotateSupportByInstance(instance, rel);
            break;
        case SupportCase::Neither:
        case SupportCase::Swapped:
        case SupportCase::Gained:
            break;
        }
    }
    // Redo may have shifted models when laying them on the tray. Undo does not lay them down again
    // but restores the recorded positions, after all attitudes are back. No support hook is called
    // for this step.
    for (auto it = m_info.positionInfo.cbegin(); it != m_info.positionInfo.cend(); ++it)
        it.key()->setPosition(it.value());
    manager->updateUIForRotate();
}

// --- scale --------------------------------------------------------------------------

ScaleInstancesCommand::ScaleInstancesCommand(TrelModelInstanceManager *manager,
                                             const InstancesScaleInfo &info)
    : manager(manager)
    , m_info(info)
{}

ScaleInstancesCommand::~ScaleInstancesCommand() = default;

void ScaleInstancesCommand::redo()
{
    TrelFloorInstanceVistor floor;
    for (auto it = m_info.newScaleInfo.cbegin(); it != m_info.newScaleInfo.cend(); ++it) {
        TrelModelInstance *instance = it.key();
        // Searching with constFind tells a missing entry from a recorded one. value() would return
        // a default entry, and the model would lose its unit and get a unit scale of 1.
        const auto unit = m_info.newUnitInfo.constFind(instance);
        if (unit != m_info.newUnitInfo.cend()) {
            instance->setValueUnit(unit->unit);
            instance->setUnitScale(unit->unitScale);
        }
        // Reads back the unit scale that may have been set just above, so the unit has to be
        // applied first. A recorded factor of 2 with a unit scale of 10 gives a scale of 20.
        instance->setScale(it.value() * instance->getUnitScale());
        layOnTray(instance, floor);
        // Dropped is the only case that reaches the supports here. In the other cases the model is
        // scaled and no hook is called.
        if (supportCase(groupOf(m_info.oldSupportInfo, instance),
                        groupOf(m_info.newSupportInfo, instance))
            == SupportCase::Dropped)
            manager->internalRemoveMoveSupportByInstance(instance);
    }
    manager->updateUIForScale(m_info.newScaleRatio);
}

void ScaleInstancesCommand::undo()
{
    for (auto it = m_info.oldScaleInfo.cbegin(); it != m_info.oldScaleInfo.cend(); ++it) {
        TrelModelInstance *instance = it.key();
        const auto unit = m_info.oldUnitInfo.constFind(instance);
        if (unit != m_info.oldUnitInfo.cend()) {
            // The old scale is the one the model had; the unit scale it had then was the
            // factor of the step before and is not applied again.
            instance->setValueUnit(unit->unit);
            // Stored although this undo does not use it, because a later scale without a unit
            // entry multiplies by it. With an old scale of 20 and an old unit scale of 10 the
            // model gets 20, not 200.
            instance->setUnitScale(unit->unitScale);
            instance->setScale(it.value());
        } else {
            instance->setScale(it.value() * instance->getUnitScale());
        }
        const QSharedPointer<TrelGroup> a = groupOf(m_info.oldSupportInfo, instance);
        if (supportCase(a, groupOf(m_info.newSupportInfo, instance)) == SupportCase::Dropped)
            manager->internalAddMoveSupportByInstance(
                instance, a, m_info.oldSupportInstanceListInfo.value(instance));
    }
    // Redo laid each scaled model on the tray, which can change its position, so the recorded
    // positions are put back last.
    for (auto it = m_info.positionInfo.cbegin(); it != m_info.positionInfo.cend(); ++it)
        it.key()->setPosition(it.value());
    manager->updateUIForScale(m_info.oldScaleRatio);
}

// --- arrange ------------------------------------------------------------------------

ArrangeInstancesCommand::ArrangeInstancesCommand(TrelModelInstanceManager *manager,
                                                 const InstancesArrangeInfo &info)
    : manager(manager)
    , m_info(info)
{}

ArrangeInstancesCommand::~ArrangeInstancesCommand() = default;

void ArrangeInstancesCommand::redo()
{
    apply(m_info.newPostureInfo);
}

void ArrangeInstancesCommand::undo()
{
    apply(m_info.oldPostureInfo);
}

void ArrangeInstancesCommand::apply(const TrelPostureMap &targets)
{
    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        TrelModelInstance *instance = it.key();
        const QVector3D &position = it.value().first;
        const QQuaternion &attitude = it.value().second;
        // Like delta below, this is measured against the state the model has now, so each
        // difference is taken before its own setter runs.
        const QQuaternion rel = attitude * instance->getAttitude().inverted();
        instance->setAttitude(attitude);
        const QVector3D delta = position - instance->getPosition();
        // Decided once for both hook calls, so the supports get the turn and the move together or
        // neither. Dropped and Swapped groups are not touched by an arrange.
        const bool follow = supportCase(groupOf(m_info.oldSupportInfo, instance),
                                        groupOf(m_info.newSupportInfo, instance))
                            == SupportCase::Same;
        // The support turn pivots on the model's position, so it comes before the move.
        if (follow)
            manager->internalRotateSupportByInstance(instance, rel);
        // Example: a model goes from x = 0 to x = 40 and turns 90 degrees about z. A support at
        // (5, 0) turns to (0, 5) and then moves to (40, 5). With the position set first, the pivot
        // would be (40, 0) and the support would end at (80, -35).
        instance->setPosition(position);
        if (follow)
            manager->internalMoveSupportByInstance(instance, delta);
    }
    manager->updateUIForRotate();
}

// --- boolean ------------------------------------------------------------------------

TrelBoolOperationCommand::TrelBoolOperationCommand(TrelModelInstanceManager *,
                                                   const InstancesBoolOperationInfo &)
{}

TrelBoolOperationCommand::~TrelBoolOperationCommand() = default;

void TrelBoolOperationCommand::redo() {}

void TrelBoolOperationCommand::undo() {}
