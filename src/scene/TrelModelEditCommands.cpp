/*
 * Captures a model's mesh, placement and repair mark as a value and puts them back later, which
 * makes an in-place edit undoable. TrelModelEditState::of fills such a value, applyTo writes it
 * back and differsFrom tells two of them apart. The command keeps one list from before the edit
 * and one from after it, and passes the matching list to the manager's internalRestoreModels.
 */
#include "scene/TrelModelEditCommands.h"

#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

namespace {

TrelModelData *meshOf(TrelModelInstance &instance)
{
    TrelGetModelDataVisitor visitor;
    instance.accept(visitor);
    return visitor.modelData();
}

// Compares elements, not pointers, so an array rebuilt with equal values counts as unchanged. Two
// null arrays are equal; a null and an empty one are not.
template<typename Container>
bool sameContent(const QSharedPointer<Container> &a, const QSharedPointer<Container> &b)
{
    if (!a || !b)
        return !a == !b;
    return *a == *b;
}

} // namespace

TrelModelEditState TrelModelEditState::of(const QSharedPointer<TrelModelInstance> &instance)
{
    TrelModelEditState s;
    s.instance = instance;
    if (!instance)
        return s;
    // A model without a mesh keeps hasMesh false, and applyTo then leaves the mesh alone.
    if (const TrelModelData *mesh = meshOf(*instance)) {
        s.hasMesh = true;
        s.mesh = mesh->state();
    }
    s.position = instance->getPosition();
    s.attitude = instance->getAttitude();
    s.scale = instance->getScale();
    s.needRepair = instance->getNeedRepairTopoFlag();
    return s;
}

void TrelModelEditState::applyTo() const
{
    if (!instance)
        return;
    if (hasMesh)
        if (TrelModelData *data = meshOf(*instance))
            data->restoreState(mesh);
    instance->setPosition(position);
    instance->setAttitude(attitude);
    instance->setScale(scale);
    instance->setNeedRepairTopoFlag(needRepair);
    instance->dirtyBound();
}

bool TrelModelEditState::differsFrom(const TrelModelEditState &other) const
{
    if (instance != other.instance || hasMesh != other.hasMesh || position != other.position
        || attitude != other.attitude || scale != other.scale || needRepair != other.needRepair)
        return true;
    if (!hasMesh)
        return false;
    const TrelModelData::State &a = mesh, &b = other.mesh;
    return !sameContent(a.vertices, b.vertices) || !sameContent(a.indices, b.indices)
           || !sameContent(a.normals, b.normals) || !sameContent(a.colors, b.colors)
           || !sameContent(a.picked, b.picked) || a.selectedVertics != b.selectedVertics
           || a.inverted != b.inverted;
}

TrelModelEditCommand::TrelModelEditCommand(TrelModelInstanceManager *manager,
                                           const TrelModelEditStates &before,
                                           const TrelModelEditStates &after, QUndoCommand *parent)
    : QUndoCommand(parent)
    , manager(manager)
    , m_before(before)
    , m_after(after)
{}

TrelModelEditCommand::~TrelModelEditCommand() = default;

// QUndoStack::push calls redo at once, so the after states are also applied to models that already
// have them.
void TrelModelEditCommand::redo()
{
    manager->internalRestoreModels(m_after);
}

void TrelModelEditCommand::undo()
{
    manager->internalRestoreModels(m_before);
}
