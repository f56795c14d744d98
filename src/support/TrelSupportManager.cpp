// Ownership, registration, the hand-over of generated supports and the queries.

#include "support/TrelSupportManager.h"

#include "render/TrelSceneNode.h"
#include "scene/RequestDrawCallBack.h"
#include "scene/TrelOperationMode.h"
#include "scene/TrelSupportCommands.h"
#include "scene/TrelUIDelegate.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelStateSet.h"
#include "support/TrelProbeMesh.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportInstance.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaType>
#include <QUndoStack>

TrelSupportManager *TrelSupportManager::getInstance()
{
    static TrelSupportManager manager;
    static const bool hooked = [] {
        // The pieces hold GPU buffers: they must go before the context and the application.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &manager,
                             &TrelSupportManager::releaseSupports);
        return true;
    }();
    Q_UNUSED(hooked);
    return &manager;
}

TrelSupportManager::TrelSupportManager()
{
    qRegisterMetaType<spTrelGroup>("spTrelGroup");
    qRegisterMetaType<spSupportInstanceList>("spSupportInstanceList");
    initStateSet();
}

TrelSupportManager::~TrelSupportManager()
{
    // An unrecorded drawing goes before the pieces it holds.
    m_draw.reset();
}

void TrelSupportManager::setSupportContainerNode(const QSharedPointer<TrelSceneNode> &node)
{
    m_store.supportContainerNode = node;
}

void TrelSupportManager::addUIDelegate(TrelUIDelegate *delegate)
{
    m_store.uiDelegates.append(delegate);
}

void TrelSupportManager::removeUIDelegate(TrelUIDelegate *delegate)
{
    m_store.uiDelegates.removeAll(delegate);
}

void TrelSupportManager::setCurrentOperationMode(int mode)
{
    // The view's own mode 0 is the move mode here.
    m_store.currentOperationMode = mode == TrelOperationMode::Default ? TrelOperationMode::Move : mode;
    onUpdateSupportColorByOperateMode(m_store.currentOperationMode);
}

QVector3D TrelSupportManager::getFacingScreenNormal() const
{
    return m_store.supportContainerNode ? m_store.supportContainerNode->getFacingScreenNormal() : QVector3D();
}





void TrelSupportManager::releaseSupports()
{
    // A drawing under way goes with the rest, unrecorded.
    m_store.generatingSupportByMouse = false;
    dropDrawnPieces();
    m_draw.reset();
    for (const QSharedPointer<TrelGroup> &group : std::as_const(m_store.supportGroups))
        m_store.detachGroup(group);
    m_store.generatedGroups.clear();
    m_store.generatedPieces.clear();
    m_store.supportGroups.clear();
    m_store.selectedSupportGroups.clear();
    m_store.supportPieces.clear();
    m_store.selectedSupports.clear();
    m_store.detachedSupports = QSharedPointer<TrelSupportList>::create();
}

// --- the instance manager's delegate ------------------------------------------------

void TrelSupportManager::onSelectedChanged(QList<TrelModelInstance *> instances)
{
    m_store.selectedSupportGroups.clear();
    for (TrelModelInstance *instance : std::as_const(instances)) {
        const auto it = m_store.supportGroups.constFind(instance);
        if (it != m_store.supportGroups.cend())
            m_store.selectedSupportGroups.insert(instance, it.value());
    }
    onUpdateSupportColorByOperateMode(m_store.currentOperationMode);
}

void TrelSupportManager::onSelectedBeginScale(TrelModelInstance *) {}

void TrelSupportManager::onAddSupportToTheInstance(TrelModelInstance *instance,
                                                   QSharedPointer<TrelGroup> &group,
                                                   QSharedPointer<TrelSupportList> &pieces)
{
    if (!instance || !group || m_store.supportGroups.contains(instance))
        return;
    if (!m_store.attachGroup(group))
        return;
    m_store.supportGroups.insert(instance, group);
    if (!m_store.supportPieces.contains(instance))
        m_store.supportPieces.insert(instance,
                               pieces ? pieces : QSharedPointer<TrelSupportList>::create());
}

void TrelSupportManager::onRemoveSupportFromInstance(TrelModelInstance *instance)
{
    const auto it = m_store.supportGroups.find(instance);
    if (it == m_store.supportGroups.end())
        return;
    m_store.detachGroup(it.value());
    m_store.supportGroups.erase(it);
    m_store.supportPieces.remove(instance);
    m_store.selectedSupports.remove(instance);
    m_store.selectedSupportGroups.remove(instance);
}

void TrelSupportManager::onRemoveSupportsFromInstance(QList<TrelModelInstance *> instances)
{
    TrelSupportGroupMap groups;
    TrelSupportListMap pieces;
    for (TrelModelInstance *instance : std::as_const(instances)) {
        const auto it = m_store.supportGroups.constFind(instance);
        if (it == m_store.supportGroups.cend())
            continue;
        groups.insert(instance, it.value());
        pieces.insert(instance, m_store.supportPieces.value(instance));
    }
    if (groups.isEmpty())
        return;
    if (!m_store.undoRedoStack) {
        qWarning("TrelSupportManager: no undo stack; the supports are not removed.");
        return;
    }
    m_store.undoRedoStack->push(new RemoveSupportGroupsCommand(this, groups, pieces));
}

void TrelSupportManager::onRemoveSupportsDetached()
{
    // An empty step would push a real one off the short history.
    if (!m_store.detachedSupports || m_store.detachedSupports->isEmpty())
        return;
    if (!m_store.undoRedoStack) {
        qWarning("TrelSupportManager: no undo stack; the detached supports are not removed.");
        return;
    }
    // The command holds its own copy of the list, so later changes of the live list do
    // not reach its undo.
    DeleteSupportInfo info;
    TrelSupportListMap detached;
    detached.insert(nullptr, QSharedPointer<TrelSupportList>::create(*m_store.detachedSupports));
    info.setSelectedSupInfo(detached);
    m_store.undoRedoStack->push(new DeleteSupportInstanceCommand(this, info));
}

void TrelSupportManager::onGetInstanceSupportInfo(TrelModelInstance *instance,
                                                  QSharedPointer<TrelGroup> &group,
                                                  QSharedPointer<TrelSupportList> &pieces)
{
    const auto g = m_store.supportGroups.constFind(instance);
    const auto p = m_store.supportPieces.constFind(instance);
    if (g == m_store.supportGroups.cend() || p == m_store.supportPieces.cend())
        return;
    group = g.value();
    pieces = p.value();
}

namespace {

TrelBoundingBoxf unionOfGroups(const TrelSupportGroupMap &groups)
{
    TrelBoundingBoxf box;
    for (const QSharedPointer<TrelGroup> &group : groups) {
        if (!group)
            continue;
        const TrelBoundingBoxf b = group->getBoundingBox();
        if (b.valid())
            box.expandBy(b);
    }
    return box;
}

} // namespace

TrelBoundingBoxf TrelSupportManager::onGetSelectedBoundingBox()
{
    return unionOfGroups(m_store.selectedSupportGroups);
}

TrelBoundingBoxf TrelSupportManager::onGetAllBoundingBox()
{
    return unionOfGroups(m_store.supportGroups);
}

// --- undo callbacks -------------------------------------------------------------------

void TrelSupportManager::internalAddSupportByInstance(TrelSupportGroupMap groups,
                                                      TrelSupportListMap pieces)
{
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (!m_store.attachGroup(it.value()))
            break;
        // A group the model had before leaves the scene: one group per model.
        const QSharedPointer<TrelGroup> previous = m_store.supportGroups.value(it.key());
        if (previous && previous != it.value())
            m_store.detachGroup(previous);
        m_store.supportGroups.insert(it.key(), it.value());
        m_store.selectedSupportGroups.insert(it.key(), it.value());
        m_store.supportPieces.insert(it.key(), pieces.value(it.key()));
    }
    resetAllSupportAttribute();
    emit sig_supportChanged();
    m_store.requestDraw();
}

void TrelSupportManager::internalRemoveSupportGroupsList(TrelSupportGroupMap groups,
                                                         TrelSupportListMap)
{
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        m_store.detachGroup(it.value());
        m_store.supportGroups.remove(it.key());
        m_store.supportPieces.remove(it.key());
        m_store.selectedSupportGroups.remove(it.key());
        m_store.selectedSupports.remove(it.key());
    }
    emit sig_supportChanged();
    m_store.requestDraw();
}

// --- generation -----------------------------------------------------------------------

void TrelSupportManager::onAddSupportsToInstance(TrelModelInstance *instance, spTrelGroup supports,
                                                 spSupportInstanceList instList)
{
    if (!instance || !supports)
        return;
    m_store.generatedGroups.insert(instance, supports);
    m_store.generatedPieces.insert(instance, instList ? instList : spSupportInstanceList::create());
    onUpdateSupportColorByOperateMode(m_store.currentOperationMode);
}

void TrelSupportManager::onGenerateSupportCommand()
{
    // A run that produced nothing is no undo step.
    bool anyPiece = false;
    for (const spSupportInstanceList &list : std::as_const(m_store.generatedPieces))
        anyPiece = anyPiece || (list && !list->isEmpty());
    if (!anyPiece)
        return;
    if (!m_store.undoRedoStack || !m_store.supportContainerNode) {
        qWarning("TrelSupportManager: no undo stack or container node; the generated supports "
                 "are not attached.");
        return;
    }
    m_store.undoRedoStack->push(new AddSupportGroupsCommand(this, m_store.generatedGroups, m_store.generatedPieces));
}

void TrelSupportManager::dropPendingGeneration()
{
    m_store.generatedGroups.clear();
    m_store.generatedPieces.clear();
}

void TrelSupportManager::onGenerateSupportFinish()
{
    dropPendingGeneration();
    for (TrelUIDelegate *delegate : std::as_const(m_store.uiDelegates))
        if (delegate)
            delegate->onFinishGenerateSupport();
}

void TrelSupportManager::onCancelSupportTask()
{
    dropPendingGeneration();
    for (TrelUIDelegate *delegate : std::as_const(m_store.uiDelegates))
        if (delegate)
            delegate->onCancelGenerateSupport();
    m_store.requestDraw();
}

void TrelSupportManager::onGenerateSupportFailed()
{
    onCancelSupportTask();
}

// --- queries --------------------------------------------------------------------------

QSharedPointer<TrelSupportList>
TrelSupportManager::getSupportsByInstance(TrelModelInstance *instance) const
{
    const QSharedPointer<TrelSupportList> list = m_store.supportPieces.value(instance);
    return list ? list : QSharedPointer<TrelSupportList>::create();
}

bool TrelSupportManager::checkInstanceSupports(TrelModelInstance *instance) const
{
    const QSharedPointer<TrelSupportList> list = m_store.supportPieces.value(instance);
    return list && !list->isEmpty();
}

QList<TrelExportMesh> TrelSupportManager::supportMeshesOf(const TrelModelInstance *instance) const
{
    QList<TrelExportMesh> meshes;
    const QSharedPointer<TrelSupportList> list
        = m_store.supportPieces.value(const_cast<TrelModelInstance *>(instance));
    if (!list)
        return meshes;
    for (const QSharedPointer<TrelSupportInstance> &piece : std::as_const(*list)) {
        const QSharedPointer<TrelSupportData> mesh = piece ? piece->meshChild() : nullptr;
        if (!mesh || mesh->isEmpty())
            continue;
        TrelExportMesh out;
        out.vertices = *mesh->getVertexArray();
        out.indices = *mesh->getIndexArray();
        piece->computeLocalToWorldMatrix(out.placement);
        meshes.append(out);
    }
    return meshes;
}

#include "moc_TrelSupportManager.cpp"
