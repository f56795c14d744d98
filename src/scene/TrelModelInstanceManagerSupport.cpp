// Supports that follow their models, the removal of supports from models, and the undo
// macros of the boolean and hollowing tools. The support manager is reached only through
// the support delegate; without one the support work is skipped.

#include "scene/TrelModelInstanceManager.h"

#include "scene/TrelMeshToolHooks.h"

#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"

#include <QUndoStack>

#include <algorithm>

// --- hooks of the transform commands ------------------------------------------------

void TrelModelInstanceManager::internalMoveSupportByInstance(TrelModelInstance *instance,
                                                             const QVector3D &delta)
{
    // The delegate is handed the shift for the supports, while the position of the model itself is
    // not touched here. notifySceneDirty runs even when there is no delegate.
    if (m_selectedModelChangedDelegate)
        m_selectedModelChangedDelegate->onSelectedMoving(instance, delta);
    notifySceneDirty();
}

// Exchanges the supports of the instance for the given group and pieces and then shifts them. The
// order matters: removing comes first so that it cannot take off what is being added, and the
// shift comes last so that it reaches the pieces just attached. Unlike the overload above, this
// one does not call notifySceneDirty itself.
void TrelModelInstanceManager::internalMoveSupportByInstance(TrelModelInstance *instance,
                                                             const QVector3D &delta,
                                                             const QSharedPointer<TrelGroup> &group,
                                                             QSharedPointer<TrelSupportList> pieces)
{
    if (!m_selectedModelChangedDelegate)
        return;
    // A local handle goes to the delegate, so the caller's const reference keeps its value even if
    // the call reassigns its argument.
    QSharedPointer<TrelGroup> given = group;
    m_selectedModelChangedDelegate->onRemoveSupportFromInstance(instance);
    m_selectedModelChangedDelegate->onAddSupportToTheInstance(instance, given, pieces);
    m_selectedModelChangedDelegate->onSelectedMoving(instance, delta);
}

// The rotation has to be a relative turn, not an attitude: onRotating feeds the same delegate call
// with the turn since its previous step.
void TrelModelInstanceManager::internalRotateSupportByInstance(TrelModelInstance *instance,
                                                               const QQuaternion &rotation)
{
    if (m_selectedModelChangedDelegate)
        m_selectedModelChangedDelegate->onSelectedBeginRotate(instance, rotation);
    notifySceneDirty();
}

void TrelModelInstanceManager::internalRemoveMoveSupportByInstance(TrelModelInstance *instance)
{
    // The pieces stay alive as long as a command holds them.
    if (m_selectedModelChangedDelegate)
        m_selectedModelChangedDelegate->onRemoveSupportFromInstance(instance);
}

void TrelModelInstanceManager::internalAddMoveSupportByInstance(
    TrelModelInstance *instance, const QSharedPointer<TrelGroup> &group,
    QSharedPointer<TrelSupportList> pieces)
{
    // The selection is notified only when supports were really handed over, whereas
    // notifySceneDirty below runs in both cases.
    if (m_selectedModelChangedDelegate) {
        QSharedPointer<TrelGroup> given = group;
        m_selectedModelChangedDelegate->onAddSupportToTheInstance(instance, given, pieces);
        // Recolours the supports of the selection.
        notifySelectedChanged();
    }
    notifySceneDirty();
}

// --- removing supports --------------------------------------------------------------

void TrelModelInstanceManager::removeSupportGroupsFromAllInstances()
{
    if (m_selectedModelChangedDelegate)
        m_selectedModelChangedDelegate->onRemoveSupportsFromInstance(getAllInstances());
}

void TrelModelInstanceManager::removeSupportGroupsFromSelectedInstances()
{
    if (!m_selectedModelChangedDelegate)
        return;
    // The list comes from the selection itself and not from transformTargets, so hidden models
    // that are selected lose their supports as well.
    QList<TrelModelInstance *> models;
    for (const EntryPtr &entry : std::as_const(m_selectedEntryList))
        models.append(entry->instance.data());
    m_selectedModelChangedDelegate->onRemoveSupportsFromInstance(models);
}

void TrelModelInstanceManager::removeSupportGroupsFromFixInstances(
    const QList<TrelModelInstance *> &instances)
{
    if (m_selectedModelChangedDelegate)
        m_selectedModelChangedDelegate->onRemoveSupportsFromInstance(instances);
}

void TrelModelInstanceManager::removeDetachSupport()
{
    if (m_selectedModelChangedDelegate)
        m_selectedModelChangedDelegate->onRemoveSupportsDetached();
}

void TrelModelInstanceManager::onRemoveAllSupports()
{
    // Tested before the macro is opened, so that without a delegate no step is begun that nothing
    // could fill.
    if (!m_selectedModelChangedDelegate)
        return;
    // One user action, one step: the models' supports and the free-standing ones.
    beginToolMacro(QString());
    removeSupportGroupsFromAllInstances();
    m_selectedModelChangedDelegate->onRemoveSupportsDetached();
    endToolMacro();
}

void TrelModelInstanceManager::onRemoveAllSupportsOnSelectedModel()
{
    removeSupportGroupsFromSelectedInstances();
}

// --- tool macros --------------------------------------------------------------------

void TrelModelInstanceManager::beginToolMacro(const QString &text)
{
    // Without a stack the depth is not raised either, so m_toolMacroDepth counts just those macros
    // that were really opened.
    if (!m_undoRedoStack)
        return;
    m_undoRedoStack->beginMacro(text);
    ++m_toolMacroDepth;
}

// Closes the innermost tool macro. An end without a matching begin is ignored through the depth
// count. Once the outermost macro is closed and no model edit is open, a macro without children is
// taken off the stack again, so callers may open one before they know whether there is anything to
// do.
void TrelModelInstanceManager::endToolMacro()
{
    if (!m_undoRedoStack || m_toolMacroDepth == 0)
        return;
    m_undoRedoStack->endMacro();
    // Inside an open model edit the stack's top is not this macro.
    if (--m_toolMacroDepth > 0 || isModelEditOpen())
        return;
    // A macro that received nothing would still be a step and push a real one off the
    // history; an obsolete command is deleted by the undo that reaches it.
    const int top = m_undoRedoStack->index() - 1;
    // Closing a macro leaves the index just past it: with an index of 5 the macro is command 4. An
    // index of 0 gives -1, and there is no command to look at.
    const QUndoCommand *macro = top >= 0 ? m_undoRedoStack->command(top) : nullptr;
    if (macro && macro->childCount() == 0) {
        // The stack hands out its commands as const, and setObsolete needs the cast. It must be
        // set before undo, which then deletes the command instead of moving it to the redo side.
        const_cast<QUndoCommand *>(macro)->setObsolete(true);
        m_undoRedoStack->undo();
    }
}

void TrelModelInstanceManager::beginBoolOperation()
{
    beginToolMacro(QStringLiteral("boolOp"));
}

void TrelModelInstanceManager::endBoolOperation()
{
    endToolMacro();
}

// Puts the result where the source stands and copies the supports of the source to it. On true the
// result stays moved, and group and pieces hold the copies. On false it stands where it stood
// before the call.
bool TrelModelInstanceManager::carrySupportsTo(TrelModelInstance *source, TrelModelInstance *result,
                                               QSharedPointer<TrelGroup> &group,
                                               QSharedPointer<TrelSupportList> &pieces) const
{
    if (!source || !result)
        return false;
    // The shift is taken between the minimum corners of the two boxes, so both must be valid
    // before anything is moved.
    const TrelBoundingBoxf from = source->getBoundingBox();
    const TrelBoundingBoxf to = result->getBoundingBox();
    if (!from.valid() || !to.valid())
        return false;
    // The result was laid on the tray; the supports hold the source's outer surface where
    // it stood, lifted or not. Without supports to carry it stays on the tray.
    const QVector3D laid = result->getPosition();
    // Brings the two minimum corners together by a shift of the position, which need not itself
    // lie at the corner. With a source corner of (12, 8, 5), a result corner of (2, 1, 0) and a
    // position of (3, 3, 0), the shift is (10, 7, 5) and the new position (13, 10, 5).
    result->setPosition(
        laid
        + QVector3D(from.xMin() - to.xMin(), from.yMin() - to.yMin(), from.zMin() - to.zMin()));
    // Called after the shift, so that the copies are made for a result that already stands in the
    // place of the source.
    if (copySupportsTo(source, result, group, pieces))
        return true;
    result->setPosition(laid);
    return false;
}

// Copies without moving the result; carrySupportsTo aligns it first. No command is pushed here, so
// the caller receives the copies through group and pieces.
bool TrelModelInstanceManager::copySupportsTo(TrelModelInstance *source, TrelModelInstance *result,
                                              QSharedPointer<TrelGroup> &group,
                                              QSharedPointer<TrelSupportList> &pieces) const
{
    if (!source || !result || !m_selectedModelChangedDelegate)
        return false;
    QSharedPointer<TrelGroup> sourceGroup;
    QSharedPointer<TrelSupportList> sourcePieces;
    supportInfoOf(source, sourceGroup, sourcePieces);
    // Until here the caller's group and pieces are untouched. Past this point they are replaced by
    // new objects, which may be left empty when the function returns false.
    if (!sourcePieces || sourcePieces->isEmpty())
        return false;
    group = QSharedPointer<TrelGroup>::create();
    pieces = QSharedPointer<TrelSupportList>::create();
    m_selectedModelChangedDelegate->onCopySupportsToInstance(result, sourcePieces, QVector3D(),
                                                             group, pieces);
    // An empty copy counts as a failure, which makes carrySupportsTo put the result back.
    return !pieces->isEmpty();
}

void TrelModelInstanceManager::beginHollow()
{
    beginToolMacro(QStringLiteral("hollow"));
}

void TrelModelInstanceManager::endHollow()
{
    endToolMacro();
}

// --- tool entry points --------------------------------------------------------------

void TrelModelInstanceManager::onSpliting()
{
    if (m_meshToolHooks)
        m_meshToolHooks->onSpliting();
}

void TrelModelInstanceManager::onSpliting(TrelModelInstance *instance)
{
    // The model is checked here as well as the hooks, so a null instance ends the call quietly.
    // The tool entry points below do the same with their instance or target.
    if (m_meshToolHooks && instance)
        m_meshToolHooks->onSpliting(instance);
}

void TrelModelInstanceManager::onTriangulateRefineAndFairHole(TrelModelInstance *instance, float a,
                                                              float b, TrelWorldView *view)
{
    if (m_meshToolHooks && instance)
        m_meshToolHooks->onTriangulateRefineAndFairHole(instance, a, b, view);
}

void TrelModelInstanceManager::onBoolDiffing(TrelModelInstance *target, TrelWorldView *view,
                                             const QList<TrelModelInstance *> &tools)
{
    if (m_meshToolHooks && target)
        m_meshToolHooks->onBoolDiffing(target, view, tools);
}

void TrelModelInstanceManager::onBoolUnioning(TrelModelInstance *target, TrelWorldView *view,
                                              const QList<TrelModelInstance *> &tools)
{
    if (m_meshToolHooks && target)
        m_meshToolHooks->onBoolUnioning(target, view, tools);
}

void TrelModelInstanceManager::onBoolOperating(TrelModelInstance *instance, TrelWorldView *view)
{
    if (m_meshToolHooks && instance)
        m_meshToolHooks->onBoolOperating(instance, view);
}

// --- model edits in place -----------------------------------------------------------

void TrelModelInstanceManager::beginModelEdit(const QList<TrelModelInstance *> &instances)
{
    // The outermost call alone takes the snapshots and opens the macro. A nested call merely
    // raises the depth and may add further models below, so one job built from several edits ends
    // as one step.
    if (m_modelEditDepth++ == 0) {
        m_modelEditBefore.clear();
        // The entries, the selection and the supports are kept to be compared in endModelEdit,
        // which decides from them whether the edit left any trace.
        m_modelEditEntries = m_entryList;
        m_modelEditSelection = m_selectedEntryList;
        m_modelEditSupports = supportSignature();
        if (m_undoRedoStack)
            m_undoRedoStack->beginMacro(QString());
    }
    for (TrelModelInstance *instance : instances) {
        const EntryPtr entry = instance ? getEntryByInstance(instance) : EntryPtr();
        if (!entry || !entry->instance)
            continue;
        // The first state recorded for a model wins. If an outer edit names a model and a nested
        // one names it again after changing it, the state from before the outer edit stays, and
        // undo goes back to that.
        const bool known = std::any_of(
            m_modelEditBefore.cbegin(), m_modelEditBefore.cend(),
            [instance](const TrelModelEditState &s) { return s.instance == instance; });
        if (!known)
            m_modelEditBefore << TrelModelEditState::of(entry->instance);
    }
}

void TrelModelInstanceManager::endModelEdit()
{
    // A surplus end is ignored, and a nested one just counts down: from 2 to 1 it returns here,
    // from 1 to 0 the edit is closed.
    if (m_modelEditDepth == 0 || --m_modelEditDepth > 0)
        return;
    TrelModelEditStates before, after;
    for (const TrelModelEditState &was : std::as_const(m_modelEditBefore)) {
        // Both lists grow together and only for models that differ, so the entries at the same
        // index in before and after belong to the same model.
        const TrelModelEditState now = TrelModelEditState::of(was.instance);
        if (!now.differsFrom(was))
            continue;
        before << was;
        after << now;
    }
    m_modelEditBefore.clear();
    // A job that failed, or whose only trace is a selection taken and given back as it was,
    // leaves no step.
    const bool unchanged = before.isEmpty() && m_entryList == m_modelEditEntries
                           && m_selectedEntryList == m_modelEditSelection
                           && supportSignature() == m_modelEditSupports;
    // Released before the stack is looked at, so the snapshots do not outlive the edit when there
    // is no stack.
    m_modelEditEntries.clear();
    m_modelEditSelection.clear();
    m_modelEditSupports.clear();
    if (!m_undoRedoStack)
        return;
    // Pushed last, so that its undo puts the meshes back before the step's other commands
    // bring back what they took out.
    if (!before.isEmpty())
        m_undoRedoStack->push(new TrelModelEditCommand(this, before, after));
    m_undoRedoStack->endMacro();
    // Inside a tool macro the one just closed is a child of it and not the top of the stack. This
    // mirrors the test for an open model edit in endToolMacro.
    if (m_toolMacroDepth > 0)
        return;
    const int top = m_undoRedoStack->index() - 1;
    const QUndoCommand *macro = top >= 0 ? m_undoRedoStack->command(top) : nullptr;
    // Two cases are dropped: a macro without children, and one whose commands cancelled each other
    // out, such as a selection changed and then restored, which has children but leaves everything
    // as it was.
    if (macro && (macro->childCount() == 0 || unchanged)) {
        // An obsolete command is deleted without its own undo being run. That fits here because
        // the comparison has shown that models, entries, selection and supports already match the
        // start.
        const_cast<QUndoCommand *>(macro)->setObsolete(true);
        m_undoRedoStack->undo();
    }
}

// Gives one pair per entry, in the order of m_entryList, so that two signatures can be compared as
// a whole. The group pointers serve for comparison and are not followed.
QList<QPair<TrelGroup *, qsizetype>> TrelModelInstanceManager::supportSignature() const
{
    QList<QPair<TrelGroup *, qsizetype>> signature;
    for (const EntryPtr &entry : m_entryList) {
        QSharedPointer<TrelGroup> group;
        QSharedPointer<TrelSupportList> pieces;
        if (entry && entry->instance)
            supportInfoOf(entry->instance.data(), group, pieces);
        // A missing list gives -1 and an empty one 0, so the two are told apart. An entry without
        // an instance gives a null group and -1.
        signature.append({group.data(), pieces ? pieces->size() : qsizetype(-1)});
    }
    return signature;
}

bool TrelModelInstanceManager::undo()
{
    // While a model edit is open its macro is still being filled, so the call is refused and false
    // tells the caller that nothing was undone.
    if (!m_undoRedoStack || isModelEditOpen() || !m_undoRedoStack->canUndo())
        return false;
    m_undoRedoStack->undo();
    return true;
}

bool TrelModelInstanceManager::redo()
{
    if (!m_undoRedoStack || isModelEditOpen() || !m_undoRedoStack->canRedo())
        return false;
    m_undoRedoStack->redo();
    return true;
}

// Puts all the states back first and refreshes the boxes after that, so that receivers of
// modelsRestored find boxes that match the restored models rather than a half-restored set.
void TrelModelInstanceManager::internalRestoreModels(const QList<TrelModelEditState> &states)
{
    QList<TrelModelInstance *> models;
    for (const TrelModelEditState &state : states) {
        state.applyTo();
        models << state.instance.data();
    }
    updateAllBoundingBox();
    updateSelectBoundingBox();
    emit modelsRestored(models);
    notifySceneDirty();
    requestDraw();
}
