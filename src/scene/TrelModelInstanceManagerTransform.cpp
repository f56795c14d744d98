// Moving, turning and scaling the selection: the gestures of the 3D view, the panel
// edits and the rubber band. Public operations only push commands; the commands'
// redo and undo set the transforms and call the support hooks.

#include "scene/TrelModelInstanceManager.h"

#include "scene/TrelBuildAreaProvider.h"
#include "scene/TrelConstants.h"
#include "scene/TrelInstanceCommands.h"
#include "scene/TrelInstanceManagerHelpers.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelModifyVisitor.h"
#include "scene/TrelPlaneConstraint.h"
#include "scene/TrelTransformCommands.h"
#include "scenegraph/TrelFinite.h"
#include "scenegraph/TrelGroup.h"

#include <cmath>

namespace {

using EntryList = TrelModelInstanceManager::EntryList;
using EntryPtr = TrelModelInstanceManager::EntryPtr;

// The factor a switch to inches or to millimetres applies to the model's size once.
constexpr float InchScale = 25.4f;
// The rounded inverse of InchScale: a size of 100 becomes 2540 and then about 100.00005, so a
// round trip is close but not exact.
constexpr float MillimetreScale = 0.0393701f;
// A height change below this keeps the supports under the model.
constexpr double KeepSupportsHeight = 0.01;

using TrelInstanceManagerHelpers::same;

} // namespace

// --- helpers ------------------------------------------------------------------------

TrelModelInstanceManager::EntryList TrelModelInstanceManager::transformTargets() const
{
    // The list is built anew on each call. The gestures ask for it again at every step and
    // therefore check each entry against the snapshots taken at their begin, as the selection or
    // the hidden entries may differ by then.
    EntryList targets;
    for (const EntryPtr &entry : m_selectedEntryList) {
        if (entry && entry->instance && !m_hiddenEntryList.contains(entry))
            targets.append(entry);
    }
    return targets;
}

// Without a delegate both arguments keep the values they came with. The callers pass fresh null
// pointers, so a model then simply counts as having no supports.
void TrelModelInstanceManager::supportInfoOf(TrelModelInstance *instance,
                                             QSharedPointer<TrelGroup> &group,
                                             QSharedPointer<TrelSupportList> &pieces) const
{
    if (m_selectedModelChangedDelegate)
        m_selectedModelChangedDelegate->onGetInstanceSupportInfo(instance, group, pieces);
}

// The maps are keyed by plain instance pointers and are meaningful for one gesture only, so each
// begin empties them before filling those it needs.
void TrelModelInstanceManager::clearGestureSnapshots()
{
    m_beginPositions.clear();
    m_beginAttitudes.clear();
    m_beginScales.clear();
    m_beginSupportGroups.clear();
    m_beginSupportLists.clear();
}

// Limits an offset so that the box of the selection stays inside the build area. The selection is
// treated as one box, so its models keep their distances. Without an area or a valid box the
// offset comes back unchanged.
QVector2D TrelModelInstanceManager::constrainToBuildArea(const QVector2D &offset) const
{
    if (!m_buildArea || !m_selectedBoundingBox.valid())
        return offset;
    // Read on every call: the printer may have changed.
    const QVector3D area = m_buildArea->buildArea();
    // Written as a negated test so that a NaN is refused along with zero and negative sizes.
    if (!(area.x() > 0.0f && area.y() > 0.0f) || !trelIsFinite(area))
        return offset;
    TrelPlaneConstraint constraint;
    // The values count from the centre to each side: an area of (60, 40) gives the corners (60,
    // 40) and (-60, -40). The maximum corner comes first here, and in the call of constrain below
    // too.
    constraint.setConstraintArea(QVector2D(area.x(), area.y()), QVector2D(-area.x(), -area.y()));
    QVector2D constrained = offset;
    // The last argument is both input and output: it enters as the wanted offset and is returned
    // as constrain leaves it.
    constraint.constrain(QVector2D(m_selectedBoundingBox.xMax(), m_selectedBoundingBox.yMax()),
                         QVector2D(m_selectedBoundingBox.xMin(), m_selectedBoundingBox.yMin()),
                         constrained);
    return constrained;
}

// Moves the models at once, without a command; onEndMoving later builds the step from the
// snapshots. The offset is relative to the current position, so successive calls add up.
void TrelModelInstanceManager::moveTargetsBy(const EntryList &targets, const QVector2D &offset)
{
    // Returns before m_moved is set, so a gesture made up of nothing but such offsets ends without
    // a step.
    if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()))
        return;
    m_moved = true;
    const QVector2D d = constrainToBuildArea(offset);
    const QVector3D delta(d.x(), d.y(), 0.0f);
    for (const EntryPtr &entry : targets) {
        TrelModelInstance *instance = entry->instance.data();
        // A model that joined the selection after the gesture began has no start position to go
        // back to, so it is left where it is.
        if (!m_beginPositions.contains(instance))
            continue;
        instance->setPosition(instance->getPosition() + delta);
        if (m_selectedModelChangedDelegate)
            m_selectedModelChangedDelegate->onSelectedMoving(instance, delta);
    }
    // The next step is limited against this box, so it has to follow the models. With a stale box
    // the selection could be pushed past the edge.
    updateSelectBoundingBox();
    updateAllBoundingBox();
    const QVector3D centre = selectedModelsBottomCentre();
    const bool liftsDiffer = selectedLiftsDiffer();
    // The loop runs over a copy, so a delegate may change m_uiDelegates from within its callback.
    const auto delegates = m_uiDelegates;
    for (TrelUIDelegate *d : delegates) {
        d->onMovedModel(centre);
        d->onMovedModelLifts(liftsDiffer);
    }
}

// --- move gesture -------------------------------------------------------------------

void TrelModelInstanceManager::onBeginMoving()
{
    // Records where each model stands and which supports it has. onEndMoving takes the old side of
    // its command from here, since the models themselves have moved by then.
    clearGestureSnapshots();
    m_moved = false;
    m_gesture = Gesture::Moving;
    for (const EntryPtr &entry : transformTargets()) {
        TrelModelInstance *instance = entry->instance.data();
        QSharedPointer<TrelGroup> group;
        QSharedPointer<TrelSupportList> pieces;
        supportInfoOf(instance, group, pieces);
        m_beginPositions.insert(instance, instance->getPosition());
        m_beginSupportGroups.insert(instance, group);
        m_beginSupportLists.insert(instance, pieces);
    }
}

void TrelModelInstanceManager::onMoving(const QVector2D &offset)
{
    if (m_gesture == Gesture::None) {
        // The arrow keys step without begin and end; each step is a move of its own so
        // that it can be taken back and marks the project changed.
        onBeginMoving();
        moveTargetsBy(transformTargets(), offset);
        onEndMoving();
        return;
    }
    // A move step that arrives during a rotation or a scaling is ignored.
    if (m_gesture == Gesture::Moving)
        moveTargetsBy(transformTargets(), offset);
}

void TrelModelInstanceManager::onEndMoving()
{
    if (m_gesture != Gesture::Moving)
        return;
    // Reset before the test of m_moved, so that a press without any motion closes the gesture too.
    m_gesture = Gesture::None;
    if (!m_moved)
        return;

    InstancesPositionInfo info;
    bool changed = false;
    for (const EntryPtr &entry : transformTargets()) {
        TrelModelInstance *instance = entry->instance.data();
        if (!m_beginPositions.contains(instance))
            continue;
        QSharedPointer<TrelGroup> group;
        QSharedPointer<TrelSupportList> pieces;
        // The supports are asked for again, because the new side of the command takes what the
        // model has now and the old side what it had at the begin.
        supportInfoOf(instance, group, pieces);
        const QVector3D begin = m_beginPositions.value(instance);
        info.oldPositionInfo.insert(instance, begin);
        info.newPositionInfo.insert(instance, instance->getPosition());
        info.oldSupportInfo.insert(instance, m_beginSupportGroups.value(instance));
        info.newSupportInfo.insert(instance, group);
        info.oldSupportInstanceListInfo.insert(instance, m_beginSupportLists.value(instance));
        info.newSupportInstanceListInfo.insert(instance, pieces);
        // One model that differs is enough, and then all the collected models go into the command.
        // An exchanged support group counts as a change even where the position is the same.
        changed = changed || !same(begin, instance->getPosition())
                  || group != m_beginSupportGroups.value(instance);
    }
    clearGestureSnapshots();
    // A drag held at the edge of the build area, or of an empty selection, changed nothing.
    if (changed)
        pushCommand(new MoveInstancesCommand(this, info));
}

// --- rotate gesture -----------------------------------------------------------------

void TrelModelInstanceManager::onBeginRotating()
{
    // Keeps the attitudes as the base of the whole gesture: onRotating works out every step from
    // them and not from the attitude last shown.
    clearGestureSnapshots();
    m_rotated = false;
    m_supportsDroppedInRotation = false;
    m_gesture = Gesture::Rotating;
    for (const EntryPtr &entry : transformTargets()) {
        TrelModelInstance *instance = entry->instance.data();
        QSharedPointer<TrelGroup> group;
        QSharedPointer<TrelSupportList> pieces;
        supportInfoOf(instance, group, pieces);
        m_beginAttitudes.insert(instance, instance->getAttitude());
        m_beginSupportGroups.insert(instance, group);
        m_beginSupportLists.insert(instance, pieces);
    }
}

// The rotation is the whole turn since the begin, not the part since the last call. Calls with 10
// and then 25 degrees about one axis leave the model 25 degrees from its start, not 35.
void TrelModelInstanceManager::onRotating(const QQuaternion &rotation, bool supportsFollow)
{
    if (m_gesture != Gesture::Rotating || !trelIsFinite(rotation))
        return;
    EntryList targets;
    for (const EntryPtr &entry : transformTargets()) {
        if (m_beginAttitudes.contains(entry->instance.data()))
            targets.append(entry);
    }
    // Done on the first step alone, so the supports are taken off once. The snapshots still hold
    // the group and the pieces, and onEndRotating passes them on as the old side of the command.
    if (!m_rotated) {
        // Supports survive only a turn about the vertical axis.
        if (!supportsFollow) {
            if (m_selectedModelChangedDelegate) {
                for (const EntryPtr &entry : std::as_const(targets))
                    m_selectedModelChangedDelegate->onRemoveSupportFromInstance(
                        entry->instance.data());
            }
            m_supportsDroppedInRotation = true;
        }
        m_rotated = true;
    }
    for (const EntryPtr &entry : std::as_const(targets)) {
        TrelModelInstance *instance = entry->instance.data();
        // The turn stands on the left, so it acts after the starting attitude and about fixed axes
        // rather than the model's own.
        const QQuaternion target = rotation * m_beginAttitudes.value(instance);
        if (supportsFollow && m_selectedModelChangedDelegate) {
            // The supports have no snapshot to start from, so they get the part still missing:
            // after 10 degrees a call with 25 gives them 15. It has to be computed before
            // setAttitude below, or it would come out as no turn at all.
            const QQuaternion increment = target * instance->getAttitude().inverted();
            m_selectedModelChangedDelegate->onSelectedBeginRotate(instance, increment);
        }
        instance->setAttitude(target);
    }
    const auto delegates = m_uiDelegates;
    for (TrelUIDelegate *d : delegates)
        d->onRotatedModel();
}

void TrelModelInstanceManager::onEndRotating()
{
    if (m_gesture != Gesture::Rotating)
        return;
    m_gesture = Gesture::None;
    if (!m_rotated)
        return;

    InstancesRotateInfo info;
    for (const EntryPtr &entry : transformTargets()) {
        TrelModelInstance *instance = entry->instance.data();
        if (!m_beginAttitudes.contains(instance))
            continue;
        // Both sides of the command use the supports of the snapshot. Those on the model now are
        // not asked for, as a turn that dropped them has left none to find.
        const QSharedPointer<TrelGroup> group = m_beginSupportGroups.value(instance);
        const QSharedPointer<TrelSupportList> pieces = m_beginSupportLists.value(instance);
        info.oldAttitudeInfo.insert(instance, m_beginAttitudes.value(instance));
        info.newAttitudeInfo.insert(instance, instance->getAttitude());
        info.oldSupportInfo.insert(instance, group);
        info.oldSupportInstanceListInfo.insert(instance, pieces);
        // The same supports, turned in place, unless the turn dropped them.
        info.newSupportInfo.insert(
            instance, m_supportsDroppedInRotation ? QSharedPointer<TrelGroup>() : group);
        info.newSupportInstanceListInfo.insert(
            instance, m_supportsDroppedInRotation ? QSharedPointer<TrelSupportList>() : pieces);
        // One position rather than an old and a new one: nothing in this gesture moves the model.
        info.positionInfo.insert(instance, instance->getPosition());
    }
    clearGestureSnapshots();
    // Only an empty set is held back. There is no test for a changed attitude as in onEndMoving,
    // because a turn that came back to its start may still have dropped the supports, and that
    // must be possible to undo.
    if (info.newAttitudeInfo.isEmpty())
        return;
    pushCommand(new RotateInstancesCommand(this, info));
    updateForSelectInstance();
}

// --- scale gesture ------------------------------------------------------------------

void TrelModelInstanceManager::onBeginScaling()
{
    clearGestureSnapshots();
    m_scaled = false;
    // onScaling multiplies m_scaleValue as the drag goes on, so the value at the start is kept for
    // the old side of the command.
    m_beginScaleValue = m_scaleValue;
    m_gesture = Gesture::Scaling;
    for (const EntryPtr &entry : transformTargets()) {
        TrelModelInstance *instance = entry->instance.data();
        QSharedPointer<TrelGroup> group;
        QSharedPointer<TrelSupportList> pieces;
        supportInfoOf(instance, group, pieces);
        m_beginScales.insert(instance, instance->getScale());
        m_beginSupportGroups.insert(instance, group);
        m_beginSupportLists.insert(instance, pieces);
    }
}

// The factor is relative to the scale reached so far, unlike the rotation in onRotating: two calls
// with 1.1 give 1.21. The steps of a drag therefore must not be sent twice.
void TrelModelInstanceManager::onScaling(const QVector3D &factor)
{
    if (m_gesture != Gesture::Scaling)
        return;
    // A factor of zero would flatten the model beyond any later step's reach.
    if (!trelIsFinite(factor) || !(factor.x() > 0.0f && factor.y() > 0.0f && factor.z() > 0.0f))
        return;
    EntryList targets;
    for (const EntryPtr &entry : transformTargets()) {
        if (m_beginScales.contains(entry->instance.data()))
            targets.append(entry);
    }
    // Scaling takes the supports off whatever the factor is. It happens on the first accepted
    // step, so a begin without a drag leaves them in place.
    if (!m_scaled) {
        if (m_selectedModelChangedDelegate) {
            for (const EntryPtr &entry : std::as_const(targets)) {
                m_selectedModelChangedDelegate->onRemoveSupportFromInstance(entry->instance.data());
                m_selectedModelChangedDelegate->onSelectedBeginScale(entry->instance.data());
            }
        }
        m_scaled = true;
    }
    for (const EntryPtr &entry : std::as_const(targets))
        entry->instance->setScale(entry->instance->getScale() * factor);
    // One number stands for the scale of the selection, and it follows the x factor: from 1.5, a
    // factor of 2 in x gives 3.
    m_scaleValue *= factor.x();

    // The box is the one last computed: only the scale follows the drag.
    NotifyScaleArgs args;
    args.size = m_selectedBoundingBox.valid() ? m_selectedBoundingBox.extent() : QVector3D();
    args.scale = m_scaleValue;
    const auto delegates = m_uiDelegates;
    for (TrelUIDelegate *d : delegates)
        d->onScaledModel(args);
}

void TrelModelInstanceManager::onEndScaling()
{
    if (m_gesture != Gesture::Scaling)
        return;
    m_gesture = Gesture::None;
    // Nothing was scaled, so no supports were taken off and there is nothing to record.
    if (!m_scaled)
        return;

    InstancesScaleInfo info;
    for (const EntryPtr &entry : transformTargets()) {
        TrelModelInstance *instance = entry->instance.data();
        if (!m_beginScales.contains(instance))
            continue;
        // The unit itself stays as it is in a drag, but its old unit scale is kept so that undo
        // has it.
        info.oldUnitInfo.insert(instance, {instance->getValueUnit(), instance->getUnitScale()});
        // Unit scale 1: the command applies the dragged scale unchanged.
        info.newUnitInfo.insert(instance, {instance->getValueUnit(), 1.0f});
        info.oldScaleInfo.insert(instance, m_beginScales.value(instance));
        info.newScaleInfo.insert(instance, instance->getScale());
        info.oldSupportInfo.insert(instance, m_beginSupportGroups.value(instance));
        info.oldSupportInstanceListInfo.insert(instance, m_beginSupportLists.value(instance));
        // The null entries state that the model has no supports after the step, while the old side
        // holds those of the snapshot.
        info.newSupportInfo.insert(instance, QSharedPointer<TrelGroup>());
        info.newSupportInstanceListInfo.insert(instance, QSharedPointer<TrelSupportList>());
        info.positionInfo.insert(instance, instance->getPosition());
    }
    // The displayed ratio travels with the command beside the scales, as one value for the whole
    // selection.
    info.oldScaleRatio = m_beginScaleValue;
    info.newScaleRatio = m_scaleValue;
    clearGestureSnapshots();
    if (!info.newScaleInfo.isEmpty())
        pushCommand(new ScaleInstancesCommand(this, info));
}

// --- rubber band --------------------------------------------------------------------

void TrelModelInstanceManager::onBeginSelecting()
{
    // The selection from before the band is kept so that the whole drag can be recorded as one
    // change from here to its final state.
    m_savedSelection = m_selectedEntryList;
    m_selecting = true;
    m_bandSelected = false;
}

void TrelModelInstanceManager::onSelecting(const QList<TrelModelInstance *> &instances)
{
    // A band step without a begin starts the band itself. Otherwise the saved selection would be
    // missing when the band ends.
    if (!m_selecting)
        onBeginSelecting();
    m_bandSelected = true;
    // Replaces the selection with what the band holds now, so models that it has left drop out
    // again.
    internalSelectInstanceList(entriesHolding(instances));
}

void TrelModelInstanceManager::onEndSelecting()
{
    if (!m_selecting)
        return;
    m_selecting = false;
    // Without a band step the press was a click, whose selection pushed its own step.
    if (m_bandSelected && !isInstanceEntryListEqual(m_selectedEntryList, m_savedSelection)) {
        // The states passed through on the way leave no step of their own: a band that sweeps over
        // three models and ends on one gives a single command from the saved selection to that
        // one. A band that ends on the saved selection gives none.
        InstancesSelectedInfo info;
        info.setNewSelectedInfo(m_selectedEntryList);
        info.setOldSelectedInfo(m_savedSelection);
        pushCommand(new SelectInstanceCommand(this, info));
    }
    m_savedSelection.clear();
    m_bandSelected = false;
}

// --- panel edits --------------------------------------------------------------------

void TrelModelInstanceManager::updateMove(const MoveCommand &command)
{
    // The position typed is where the bottom centre of the selection is to go, not an offset.
    // Nothing is moved here; the old and new positions go into the command.
    const EntryList targets = transformTargets();
    if (targets.isEmpty() || !trelIsFinite(command.position)
        || !m_selectedModelsBoundingBox.valid())
        return;
    const QVector3D bottom = selectedModelsBottomCentre();
    // The limit applies to x and y, while the height passes unchanged. From a bottom centre of
    // (10, 0, 0), a typed (30, 5, 2) asks for the offset (20, 5) and a lift of 2, which is enough
    // to lose the supports.
    const QVector2D d = constrainToBuildArea(
        QVector2D(command.position.x() - bottom.x(), command.position.y() - bottom.y()));
    const float dz = command.position.z() - bottom.z();
    // Tested after the limit, so a selection already held at the edge and pushed further outwards
    // leaves no step.
    if (d.x() == 0.0f && d.y() == 0.0f && dz == 0.0f)
        return;
    // A height change takes the model off its supports.
    const bool keepSupports = std::abs(double(dz)) < KeepSupportsHeight;
    const QVector3D delta(d.x(), d.y(), dz);

    InstancesPositionInfo info;
    for (const EntryPtr &entry : targets) {
        TrelModelInstance *instance = entry->instance.data();
        QSharedPointer<TrelGroup> group;
        QSharedPointer<TrelSupportList> pieces;
        supportInfoOf(instance, group, pieces);
        info.oldPositionInfo.insert(instance, instance->getPosition());
        info.newPositionInfo.insert(instance, instance->getPosition() + delta);
        info.oldSupportInfo.insert(instance, group);
        info.oldSupportInstanceListInfo.insert(instance, pieces);
        // When the supports are not kept, the new side of the command gets no entry for the model,
        // while the old side still holds them.
        if (keepSupports) {
            info.newSupportInfo.insert(instance, group);
            info.newSupportInstanceListInfo.insert(instance, pieces);
        }
    }
    pushCommand(new MoveInstancesCommand(this, info));
}

void TrelModelInstanceManager::updateModelHeight(const float &height)
{
    // Each selected model's own bottom goes to the height typed: a shift of the whole
    // selection by the lowest one's distance would lift the others past it.
    const EntryList targets = transformTargets();
    if (targets.isEmpty() || !std::isfinite(height))
        return;
    InstancesPositionInfo info;
    bool changed = false;
    for (const EntryPtr &entry : targets) {
        TrelModelInstance *instance = entry->instance.data();
        const TrelBoundingBoxf box = instance->getBoundingBox();
        // A model without a usable box has no bottom to measure from. It is left out, and the
        // others are still moved.
        if (!box.valid() || !std::isfinite(box.zMin()))
            continue;
        // With bottoms at 0 and 3 and a height of 5, the shifts are 5 and 2, so both end at 5.
        const float dz = height - box.zMin();
        const QVector3D position = instance->getPosition();
        QSharedPointer<TrelGroup> group;
        QSharedPointer<TrelSupportList> pieces;
        supportInfoOf(instance, group, pieces);
        info.oldPositionInfo.insert(instance, position);
        info.newPositionInfo.insert(instance, position + QVector3D(0.0f, 0.0f, dz));
        info.oldSupportInfo.insert(instance, group);
        info.oldSupportInstanceListInfo.insert(instance, pieces);
        // A height change takes the model off its supports.
        if (std::abs(double(dz)) < KeepSupportsHeight) {
            // Decided per model: for a height of 5, one standing at 5.004 keeps its supports and
            // one at 5.2 loses them.
            info.newSupportInfo.insert(instance, group);
            info.newSupportInstanceListInfo.insert(instance, pieces);
        }
        // This test is exact, unlike the one for the supports: a shift of 0.004 is still pushed as
        // a move, with the supports kept.
        changed = changed || dz != 0.0f;
    }
    if (changed)
        pushCommand(new MoveInstancesCommand(this, info));
}

// Tells whether the bottoms of the selected models stand at different heights, using the same
// threshold that decides about keeping supports. No model, or a single one, gives false.
bool TrelModelInstanceManager::selectedLiftsDiffer() const
{
    bool first = true;
    float lift = 0.0f;
    for (const EntryPtr &entry : transformTargets()) {
        const TrelBoundingBoxf box = entry->instance->getBoundingBox();
        if (!box.valid())
            continue;
        if (first) {
            // The first valid box sets the height that the others are compared with: with 0 as the
            // first, 0.005 counts as equal and 0.02 does not.
            lift = box.zMin();
            first = false;
        } else if (std::abs(double(box.zMin() - lift)) >= KeepSupportsHeight) {
            return true;
        }
    }
    return false;
}

// Takes finished attitudes, matched to the targets by index, and makes one command of them. The
// models are not turned here. If no attitude differs, nothing is pushed, and so the supports stay
// even when supportsFollow is false.
void TrelModelInstanceManager::pushRotation(const EntryList &targets,
                                            const QList<QQuaternion> &attitudes,
                                            bool supportsFollow)
{
    InstancesRotateInfo info;
    bool changed = false;
    for (qsizetype i = 0; i < targets.size() && i < attitudes.size(); ++i) {
        TrelModelInstance *instance = targets.at(i)->instance.data();
        // One unusable attitude cancels the whole operation. Nothing has been pushed at this
        // point, so no model is left turned without the others.
        if (!trelIsFinite(attitudes.at(i)))
            return;
        QSharedPointer<TrelGroup> group;
        QSharedPointer<TrelSupportList> pieces;
        supportInfoOf(instance, group, pieces);
        changed = changed || !same(instance->getAttitude(), attitudes.at(i));
        info.oldAttitudeInfo.insert(instance, instance->getAttitude());
        info.newAttitudeInfo.insert(instance, attitudes.at(i));
        info.oldSupportInfo.insert(instance, group);
        info.oldSupportInstanceListInfo.insert(instance, pieces);
        // A null group on the new side means that the turn costs the model its supports; the old
        // side keeps them in either case.
        info.newSupportInfo.insert(instance, supportsFollow ? group : QSharedPointer<TrelGroup>());
        info.newSupportInstanceListInfo.insert(
            instance, supportsFollow ? pieces : QSharedPointer<TrelSupportList>());
        info.positionInfo.insert(instance, instance->getPosition());
    }
    if (changed)
        pushCommand(new RotateInstancesCommand(this, info));
}

void TrelModelInstanceManager::updateRotate(const RotateCommand &command)
{
    if (!std::isfinite(command.angle))
        return;
    static const QVector3D axes[] = {QVector3D(1, 0, 0), QVector3D(0, 1, 0), QVector3D(0, 0, 1)};
    // The range test guards the index into axes. Any other axis gives the identity, which leaves
    // every attitude as it was. The angle is in degrees, as fromAxisAndAngle expects.
    const QQuaternion turn = command.axis >= 0 && command.axis <= 2
                                 ? QQuaternion::fromAxisAndAngle(axes[command.axis], command.angle)
                                 : QQuaternion();
    const EntryList targets = transformTargets();
    QList<QQuaternion> attitudes;
    // The turn is put in front of each model's own attitude, so the models turn about the same
    // fixed axes however they stand already.
    for (const EntryPtr &entry : targets)
        attitudes.append(turn * entry->instance->getAttitude());
    // Supports turn with the model about the vertical axis only.
    pushRotation(targets, attitudes, command.axis == 2);
}

void TrelModelInstanceManager::resetRotate()
{
    const EntryList targets = transformTargets();
    // The identity for each target, whatever its attitude was. The supports do not follow, not
    // even where the model had been turned about the vertical axis alone.
    pushRotation(targets, QList<QQuaternion>(targets.size(), QQuaternion()), false);
}

void TrelModelInstanceManager::rotateInstance(TrelModelInstance *instance,
                                              const QQuaternion &rotation)
{
    // Works on the model named, whether it is selected or not, but leaves unknown and hidden ones
    // alone. Its supports are dropped whatever the axis is.
    const EntryPtr entry = getEntryByInstance(instance);
    if (!entry || m_hiddenEntryList.contains(entry))
        return;
    pushRotation(EntryList{entry}, {rotation * instance->getAttitude()}, false);
}

void TrelModelInstanceManager::modifyInstanceData(TrelModelInstance *instance, QVector4D direction,
                                                  QMap<int, float> offsets)
{
    if (!instance)
        return;
    // Changes the model directly through the visitor; unlike the other edits here, no command is
    // pushed. The offsets came by value, so they can be moved into the shared map without a copy.
    TrelModelModifyVisitor modify;
    modify.setDirection(direction);
    modify.setOffsets(QSharedPointer<QMap<int, float>>::create(std::move(offsets)));
    instance->accept(modify);
}

// Turns the panel entry into a single ratio for all three axes. Kinds 0 to 2 give the wanted size
// along that axis, kind 3 the wanted displayed scale, and any other kind leaves the ratio to
// unitFactor alone.
void TrelModelInstanceManager::updateScale(const ScaleCommand &command)
{
    const EntryList targets = transformTargets();
    if (targets.isEmpty())
        return;
    float ratio = 1.0f;
    if (command.kind >= 0 && command.kind <= 2) {
        // The size typed is the model's own: the supports the scaling drops do not count.
        const float extent = m_selectedModelsBoundingBox.valid()
                                 ? m_selectedModelsBoundingBox.extent()[command.kind]
                                 : 0.0f;
        // Refuses a flat model or a missing box, either of which would mean a division by zero,
        // and a NaN as well.
        if (!(extent > 0.0f))
            return;
        // For an extent of 50 and a typed 75 the ratio is 1.5, and the other two axes grow by it
        // too.
        ratio = command.value / extent;
    } else if (command.kind == 3) {
        if (m_scaleValue == 0.0f || !std::isfinite(m_scaleValue))
            return;
        // The value typed is absolute while the command needs a step: from a displayed 2 to a
        // typed 3 the ratio is 1.5.
        ratio = command.value / m_scaleValue;
    }
    ratio *= command.unitFactor;
    // Zero and negative ratios are refused as in onScaling, since a model scaled to nothing could
    // not be scaled back by a later factor.
    if (!std::isfinite(ratio) || !(ratio > 0.0f))
        return;

    InstancesScaleInfo info;
    bool unitChanged = false;
    for (const EntryPtr &entry : targets) {
        TrelModelInstance *instance = entry->instance.data();
        const QString unit = instance->getValueUnit();
        // The factor 1 stands for no change of unit. A model already in the requested unit keeps
        // it, so asking for inches twice does not enlarge it by 25.4 twice. Each model is judged
        // by its own unit, as a selection may mix them.
        InstanceUnitInfo next{unit, 1.0f};
        if (command.unit == 0 && unit != QLatin1String(Trel::Unit::Inch))
            next = {QString::fromLatin1(Trel::Unit::Inch), InchScale};
        else if (command.unit == 1 && unit != QLatin1String(Trel::Unit::Millimeter))
            next = {QString::fromLatin1(Trel::Unit::Millimeter), MillimetreScale};
        unitChanged = unitChanged || next.unit != unit;
        info.oldUnitInfo.insert(instance, {unit, instance->getUnitScale()});
        info.newUnitInfo.insert(instance, next);

        QSharedPointer<TrelGroup> group;
        QSharedPointer<TrelSupportList> pieces;
        supportInfoOf(instance, group, pieces);
        info.oldScaleInfo.insert(instance, instance->getScale());
        // Holds the ratio alone. The factor of a unit switch travels separately in newUnitInfo and
        // must not be multiplied in here, or it would count twice.
        info.newScaleInfo.insert(instance, instance->getScale() * ratio);
        info.oldSupportInfo.insert(instance, group);
        info.oldSupportInstanceListInfo.insert(instance, pieces);
        info.newSupportInfo.insert(instance, QSharedPointer<TrelGroup>());
        info.newSupportInstanceListInfo.insert(instance, QSharedPointer<TrelSupportList>());
        info.positionInfo.insert(instance, instance->getPosition());
    }
    // Leaves before a command is made, because even a scaling by 1 would take the supports off.
    if (ratio == 1.0f && !unitChanged)
        return;
    info.oldScaleRatio = m_scaleValue;
    // The displayed ratio follows the typed one but not the factor of a unit switch.
    info.newScaleRatio = m_scaleValue * ratio;
    pushCommand(new ScaleInstancesCommand(this, info));
}

void TrelModelInstanceManager::resetScale()
{
    const EntryList targets = transformTargets();
    // m_scaleValue is one number for the whole selection, so it can be divided out of a single
    // model only. The second test excludes a lone model that is hidden.
    if (m_selectedEntryList.size() != 1 || targets.size() != 1)
        return;
    if (m_scaleValue == 0.0f || !std::isfinite(m_scaleValue))
        return;
    TrelModelInstance *instance = targets.first()->instance.data();
    // Goes back to the scale at which the displayed ratio was 1, which need not be a scale of 1:
    // (3, 3, 3) at a ratio of 1.5 becomes (2, 2, 2).
    const QVector3D scale = instance->getScale() / m_scaleValue;
    // If the scale would not change there is no step, and the supports stay on the model.
    if (!trelIsFinite(scale) || same(scale, instance->getScale()))
        return;

    InstancesScaleInfo info;
    QSharedPointer<TrelGroup> group;
    QSharedPointer<TrelSupportList> pieces;
    supportInfoOf(instance, group, pieces);
    info.oldUnitInfo.insert(instance, {instance->getValueUnit(), instance->getUnitScale()});
    // The unit is kept with a factor of 1, so a reset does not undo an earlier switch of units.
    info.newUnitInfo.insert(instance, {instance->getValueUnit(), 1.0f});
    info.oldScaleInfo.insert(instance, instance->getScale());
    info.newScaleInfo.insert(instance, scale);
    info.oldSupportInfo.insert(instance, group);
    info.oldSupportInstanceListInfo.insert(instance, pieces);
    info.newSupportInfo.insert(instance, QSharedPointer<TrelGroup>());
    info.newSupportInstanceListInfo.insert(instance, QSharedPointer<TrelSupportList>());
    info.positionInfo.insert(instance, instance->getPosition());
    info.oldScaleRatio = m_scaleValue;
    // Set to 1 directly rather than computed, as the old ratio has just been divided out of the
    // scale.
    info.newScaleRatio = 1.0f;
    pushCommand(new ScaleInstancesCommand(this, info));
}
