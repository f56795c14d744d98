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
    : m_detachedSupports(QSharedPointer<TrelSupportList>::create())
    , m_editSelectedTransparentStateSet(QSharedPointer<TrelStateSet>::create())
    , m_editUnselectTransparentStateSet(QSharedPointer<TrelStateSet>::create())
    , m_editSelectedStateSet(QSharedPointer<TrelStateSet>::create())
    , m_editUnselectStateSet(QSharedPointer<TrelStateSet>::create())
    , m_editUnselectOverrideStateSet(QSharedPointer<TrelStateSet>::create())
    , m_generalSelectedStateSet(QSharedPointer<TrelStateSet>::create())
    , m_generalUnselectStateSet(QSharedPointer<TrelStateSet>::create())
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
    m_supportContainerNode = node;
}

void TrelSupportManager::addUIDelegate(TrelUIDelegate *delegate)
{
    m_uiDelegates.append(delegate);
}

void TrelSupportManager::removeUIDelegate(TrelUIDelegate *delegate)
{
    m_uiDelegates.removeAll(delegate);
}

void TrelSupportManager::setCurrentOperationMode(int mode)
{
    // The view's own mode 0 is the move mode here.
    m_currentOperationMode = mode == TrelOperationMode::Default ? TrelOperationMode::Move : mode;
    onUpdateSupportColorByOperateMode(m_currentOperationMode);
}

QVector3D TrelSupportManager::getFacingScreenNormal() const
{
    return m_supportContainerNode ? m_supportContainerNode->getFacingScreenNormal() : QVector3D();
}

void TrelSupportManager::requestDraw()
{
    if (m_requestDrawCallBack)
        m_requestDrawCallBack->requestDraw();
}

namespace {

bool isChildOf(const TrelGroup &parent, const TrelNode *node)
{
    for (const QSharedPointer<TrelNode> &child : parent.getChildren())
        if (child.data() == node)
            return true;
    return false;
}

} // namespace

bool TrelSupportManager::attachGroup(const QSharedPointer<TrelGroup> &group)
{
    if (!m_supportContainerNode) {
        qWarning("TrelSupportManager: no container node; the supports are not attached.");
        return false;
    }
    if (group && !isChildOf(*m_supportContainerNode, group.data()))
        m_supportContainerNode->addChild(group);
    return true;
}

void TrelSupportManager::detachGroup(const QSharedPointer<TrelGroup> &group)
{
    if (m_supportContainerNode && group && isChildOf(*m_supportContainerNode, group.data()))
        m_supportContainerNode->removeChild(group);
}

void TrelSupportManager::releaseSupports()
{
    // A drawing under way goes with the rest, unrecorded.
    m_generatingSupportByMouse = false;
    dropDrawnPieces();
    m_draw.reset();
    for (const QSharedPointer<TrelGroup> &group : std::as_const(m_supportGroups))
        detachGroup(group);
    m_generatedGroups.clear();
    m_generatedPieces.clear();
    m_supportGroups.clear();
    m_selectedSupportGroups.clear();
    m_supportPieces.clear();
    m_selectedSupports.clear();
    m_detachedSupports = QSharedPointer<TrelSupportList>::create();
}

// --- the instance manager's delegate ------------------------------------------------

void TrelSupportManager::onSelectedChanged(QList<TrelModelInstance *> instances)
{
    m_selectedSupportGroups.clear();
    for (TrelModelInstance *instance : std::as_const(instances)) {
        const auto it = m_supportGroups.constFind(instance);
        if (it != m_supportGroups.cend())
            m_selectedSupportGroups.insert(instance, it.value());
    }
    onUpdateSupportColorByOperateMode(m_currentOperationMode);
}

void TrelSupportManager::onSelectedBeginScale(TrelModelInstance *) {}

void TrelSupportManager::onAddSupportToTheInstance(TrelModelInstance *instance,
                                                   QSharedPointer<TrelGroup> &group,
                                                   QSharedPointer<TrelSupportList> &pieces)
{
    if (!instance || !group || m_supportGroups.contains(instance))
        return;
    if (!attachGroup(group))
        return;
    m_supportGroups.insert(instance, group);
    if (!m_supportPieces.contains(instance))
        m_supportPieces.insert(instance,
                               pieces ? pieces : QSharedPointer<TrelSupportList>::create());
}

void TrelSupportManager::onRemoveSupportFromInstance(TrelModelInstance *instance)
{
    const auto it = m_supportGroups.find(instance);
    if (it == m_supportGroups.end())
        return;
    detachGroup(it.value());
    m_supportGroups.erase(it);
    m_supportPieces.remove(instance);
    m_selectedSupports.remove(instance);
    m_selectedSupportGroups.remove(instance);
}

void TrelSupportManager::onRemoveSupportsFromInstance(QList<TrelModelInstance *> instances)
{
    TrelSupportGroupMap groups;
    TrelSupportListMap pieces;
    for (TrelModelInstance *instance : std::as_const(instances)) {
        const auto it = m_supportGroups.constFind(instance);
        if (it == m_supportGroups.cend())
            continue;
        groups.insert(instance, it.value());
        pieces.insert(instance, m_supportPieces.value(instance));
    }
    if (groups.isEmpty())
        return;
    if (!m_undoRedoStack) {
        qWarning("TrelSupportManager: no undo stack; the supports are not removed.");
        return;
    }
    m_undoRedoStack->push(new RemoveSupportGroupsCommand(this, groups, pieces));
}

void TrelSupportManager::onRemoveSupportsDetached()
{
    // An empty step would push a real one off the short history.
    if (!m_detachedSupports || m_detachedSupports->isEmpty())
        return;
    if (!m_undoRedoStack) {
        qWarning("TrelSupportManager: no undo stack; the detached supports are not removed.");
        return;
    }
    // The command holds its own copy of the list, so later changes of the live list do
    // not reach its undo.
    DeleteSupportInfo info;
    TrelSupportListMap detached;
    detached.insert(nullptr, QSharedPointer<TrelSupportList>::create(*m_detachedSupports));
    info.setSelectedSupInfo(detached);
    m_undoRedoStack->push(new DeleteSupportInstanceCommand(this, info));
}

void TrelSupportManager::onGetInstanceSupportInfo(TrelModelInstance *instance,
                                                  QSharedPointer<TrelGroup> &group,
                                                  QSharedPointer<TrelSupportList> &pieces)
{
    const auto g = m_supportGroups.constFind(instance);
    const auto p = m_supportPieces.constFind(instance);
    if (g == m_supportGroups.cend() || p == m_supportPieces.cend())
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
    return unionOfGroups(m_selectedSupportGroups);
}

TrelBoundingBoxf TrelSupportManager::onGetAllBoundingBox()
{
    return unionOfGroups(m_supportGroups);
}

// --- undo callbacks -------------------------------------------------------------------

void TrelSupportManager::internalAddSupportByInstance(TrelSupportGroupMap groups,
                                                      TrelSupportListMap pieces)
{
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (!attachGroup(it.value()))
            break;
        // A group the model had before leaves the scene: one group per model.
        const QSharedPointer<TrelGroup> previous = m_supportGroups.value(it.key());
        if (previous && previous != it.value())
            detachGroup(previous);
        m_supportGroups.insert(it.key(), it.value());
        m_selectedSupportGroups.insert(it.key(), it.value());
        m_supportPieces.insert(it.key(), pieces.value(it.key()));
    }
    resetAllSupportAttribute();
    emit sig_supportChanged();
    requestDraw();
}

void TrelSupportManager::internalRemoveSupportGroupsList(TrelSupportGroupMap groups,
                                                         TrelSupportListMap)
{
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        detachGroup(it.value());
        m_supportGroups.remove(it.key());
        m_supportPieces.remove(it.key());
        m_selectedSupportGroups.remove(it.key());
        m_selectedSupports.remove(it.key());
    }
    emit sig_supportChanged();
    requestDraw();
}

// --- generation -----------------------------------------------------------------------

void TrelSupportManager::onAddSupportsToInstance(TrelModelInstance *instance, spTrelGroup supports,
                                                 spSupportInstanceList instList)
{
    if (!instance || !supports)
        return;
    m_generatedGroups.insert(instance, supports);
    m_generatedPieces.insert(instance, instList ? instList : spSupportInstanceList::create());
    onUpdateSupportColorByOperateMode(m_currentOperationMode);
}

void TrelSupportManager::onGenerateSupportCommand()
{
    // A run that produced nothing is no undo step.
    bool anyPiece = false;
    for (const spSupportInstanceList &list : std::as_const(m_generatedPieces))
        anyPiece = anyPiece || (list && !list->isEmpty());
    if (!anyPiece)
        return;
    if (!m_undoRedoStack || !m_supportContainerNode) {
        qWarning("TrelSupportManager: no undo stack or container node; the generated supports "
                 "are not attached.");
        return;
    }
    m_undoRedoStack->push(new AddSupportGroupsCommand(this, m_generatedGroups, m_generatedPieces));
}

void TrelSupportManager::dropPendingGeneration()
{
    m_generatedGroups.clear();
    m_generatedPieces.clear();
}

void TrelSupportManager::onGenerateSupportFinish()
{
    dropPendingGeneration();
    for (TrelUIDelegate *delegate : std::as_const(m_uiDelegates))
        if (delegate)
            delegate->onFinishGenerateSupport();
}

void TrelSupportManager::onCancelSupportTask()
{
    dropPendingGeneration();
    for (TrelUIDelegate *delegate : std::as_const(m_uiDelegates))
        if (delegate)
            delegate->onCancelGenerateSupport();
    requestDraw();
}

void TrelSupportManager::onGenerateSupportFailed()
{
    onCancelSupportTask();
}

// --- queries --------------------------------------------------------------------------

QSharedPointer<TrelSupportList>
TrelSupportManager::getSupportsByInstance(TrelModelInstance *instance) const
{
    const QSharedPointer<TrelSupportList> list = m_supportPieces.value(instance);
    return list ? list : QSharedPointer<TrelSupportList>::create();
}

bool TrelSupportManager::checkInstanceSupports(TrelModelInstance *instance) const
{
    const QSharedPointer<TrelSupportList> list = m_supportPieces.value(instance);
    return list && !list->isEmpty();
}

QList<TrelExportMesh> TrelSupportManager::supportMeshesOf(const TrelModelInstance *instance) const
{
    QList<TrelExportMesh> meshes;
    const QSharedPointer<TrelSupportList> list
        = m_supportPieces.value(const_cast<TrelModelInstance *>(instance));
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
