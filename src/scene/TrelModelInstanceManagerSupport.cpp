// Supports that follow their models, the removal of supports from models, and the undo
// macros of the boolean and hollowing tools. The support manager is reached only through
// the support delegate; without one the support work is skipped.

#include "scene/TrelModelInstanceManager.h"

#include "scene/TrelMeshToolHooks.h"

#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"

#include <QUndoStack>

// --- hooks of the transform commands ------------------------------------------------

void TrelModelInstanceManager::internalMoveSupportByInstance(TrelModelInstance *instance,
                                                             const QVector3D &delta)
{
    if (m_selectedModelChangedDelegate)
        m_selectedModelChangedDelegate->onSelectedMoving(instance, delta);
    notifySceneDirty();
}

void TrelModelInstanceManager::internalMoveSupportByInstance(TrelModelInstance *instance,
                                                             const QVector3D &delta,
                                                             const QSharedPointer<TrelGroup> &group,
                                                             QSharedPointer<TrelSupportList> pieces)
{
    if (!m_selectedModelChangedDelegate)
        return;
    QSharedPointer<TrelGroup> given = group;
    m_selectedModelChangedDelegate->onRemoveSupportFromInstance(instance);
    m_selectedModelChangedDelegate->onAddSupportToTheInstance(instance, given, pieces);
    m_selectedModelChangedDelegate->onSelectedMoving(instance, delta);
}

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
    if (!m_undoRedoStack)
        return;
    m_undoRedoStack->beginMacro(text);
    ++m_toolMacroDepth;
}

void TrelModelInstanceManager::endToolMacro()
{
    if (!m_undoRedoStack || m_toolMacroDepth == 0)
        return;
    m_undoRedoStack->endMacro();
    if (--m_toolMacroDepth > 0)
        return;
    // A macro that received nothing would still be a step and push a real one off the
    // history; an obsolete command is deleted by the undo that reaches it.
    const int top = m_undoRedoStack->index() - 1;
    const QUndoCommand *macro = top >= 0 ? m_undoRedoStack->command(top) : nullptr;
    if (macro && macro->childCount() == 0) {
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

bool TrelModelInstanceManager::carrySupportsTo(TrelModelInstance *source, TrelModelInstance *result,
                                               QSharedPointer<TrelGroup> &group,
                                               QSharedPointer<TrelSupportList> &pieces) const
{
    if (!source || !result || !m_selectedModelChangedDelegate)
        return false;
    QSharedPointer<TrelGroup> sourceGroup;
    QSharedPointer<TrelSupportList> sourcePieces;
    supportInfoOf(source, sourceGroup, sourcePieces);
    const TrelBoundingBoxf from = source->getBoundingBox();
    const TrelBoundingBoxf to = result->getBoundingBox();
    if (!sourcePieces || sourcePieces->isEmpty() || !from.valid() || !to.valid())
        return false;
    // The result was laid on the tray; the supports hold the source's outer surface where
    // it stood, lifted or not.
    const QVector3D shift(from.xMin() - to.xMin(), from.yMin() - to.yMin(),
                          from.zMin() - to.zMin());
    result->setPosition(result->getPosition() + shift);
    group = QSharedPointer<TrelGroup>::create();
    pieces = QSharedPointer<TrelSupportList>::create();
    m_selectedModelChangedDelegate->onCopySupportsToInstance(result, sourcePieces, QVector3D(),
                                                             group, pieces);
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
