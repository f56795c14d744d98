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

// Keeps the supports of all models in one shared store and is the single entry point for adding,
// removing, generating, selecting and reshaping them. Registration, pending generation results and
// queries are handled here; sizes, tilt, bases, struts, selection and replays are passed straight
// to member helpers. A generation run collects its results in two pending maps,
// onGenerateSupportCommand hands them to an undo command, and onGenerateSupportFinish then empties
// the maps, so the calls must come in that order. Dragging and mouse drawing each run in a session
// object that is made on demand and dropped once it reports that it is over.
TrelSupportManager *TrelSupportManager::getInstance()
{
    // A function-local static is built at the first call and destroyed after main returns, which
    // is too late for anything that needs the application object; releaseSupports therefore
    // empties it earlier.
    static TrelSupportManager manager;
    // The connection is made in the initialiser of a static, so it is made once however often
    // getInstance is called. The initialiser does not run again, so the first call has to come
    // when the application object already exists.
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
    // Qt finds the argument types of queued calls by registered name, so both aliases are
    // registered under the spelling used in the signature of onAddSupportsToInstance.
    qRegisterMetaType<spTrelGroup>("spTrelGroup");
    qRegisterMetaType<spSupportInstanceList>("spSupportInstanceList");
    // The shared states must have their colours before the first recolouring attaches them to a
    // group or piece.
    m_look.initStateSet();
}

TrelSupportManager::~TrelSupportManager()
{
    // An unrecorded drawing goes before the pieces it holds, and the sessions before the
    // parts they hold.
    m_draw.reset();
    m_drag.reset();
}

// Until a node is set here, onGenerateSupportCommand warns and pushes nothing.
void TrelSupportManager::setSupportContainerNode(const QSharedPointer<TrelSceneNode> &node)
{
    m_store.supportContainerNode = node;
}

// There is no check for duplicates: a delegate added twice is told of each event twice, and one
// removeUIDelegate call takes out both entries.
void TrelSupportManager::addUIDelegate(TrelUIDelegate *delegate)
{
    m_uiDelegates.append(delegate);
}

void TrelSupportManager::removeUIDelegate(TrelUIDelegate *delegate)
{
    m_uiDelegates.removeAll(delegate);
}

void TrelSupportManager::selectedSizes(float touchRadius, float headLength, float bodyRadius,
                                       float rate)
{
    NotifySelectedSupportArgs args;
    args.touchPointRadius = touchRadius;
    args.headLength = headLength;
    args.bodyRadius = bodyRadius;
    args.touchHeadRate = rate;
    // The loop walks the live list, with std::as_const keeping Qt from detaching it, so a delegate
    // must not add or remove delegates from inside the callback.
    for (TrelUIDelegate *delegate : std::as_const(m_uiDelegates))
        if (delegate)
            delegate->onSelectedOneWholeSupports(args);
}

void TrelSupportManager::setCurrentOperationMode(int mode)
{
    // The view's own mode 0 is the move mode here.
    m_look.setMode(mode == TrelOperationMode::Default ? TrelOperationMode::Move : mode);
    // The mode is read back from the look because it has been translated there; passing the
    // argument on would bring the view's 0 into the colouring, where Move is expected.
    onUpdateSupportColorByOperateMode(m_look.mode());
}

QVector3D TrelSupportManager::getFacingScreenNormal() const
{
    return m_store.facingScreenNormal();
}

// Empties the manager but leaves it usable: the maps are cleared and the detached list is
// replaced. Nothing is pushed on the undo stack, so this is no step the user can take back.
void TrelSupportManager::releaseSupports()
{
    // A drawing under way goes with the rest, unrecorded.
    m_generatingSupportByMouse = false;
    // The session has to stop and give up its drawn pieces while it still exists; resetting the
    // pointer comes after that.
    if (m_draw) {
        m_draw->stopGenerating();
        m_draw->dropDrawnPieces();
    }
    m_draw.reset();
    // The groups leave the scene while the map still names them; once it is cleared there would be
    // no handle here to detach them by.
    for (const QSharedPointer<TrelGroup> &group : std::as_const(m_store.supportGroups))
        m_store.detachGroup(group);
    m_generatedGroups.clear();
    m_generatedPieces.clear();
    m_store.supportGroups.clear();
    m_selectedSupportGroups.clear();
    m_store.supportPieces.clear();
    m_store.selectedSupports.clear();
    // A new list is created instead of clearing the old one, so another holder of the old pointer
    // keeps its contents, and the member is not null afterwards.
    m_store.detachedSupports = QSharedPointer<TrelSupportList>::create();
}

// --- the instance manager's delegate ------------------------------------------------

void TrelSupportManager::onSelectedChanged(QList<TrelModelInstance *> instances)
{
    // The selected groups are rebuilt from nothing at each change, so models that were deselected
    // drop out without being compared. Models without a group are skipped: with three selected
    // models of which one has no supports, the map ends up with two entries.
    m_selectedSupportGroups.clear();
    for (TrelModelInstance *instance : std::as_const(instances)) {
        const auto it = m_store.supportGroups.constFind(instance);
        if (it != m_store.supportGroups.cend())
            m_selectedSupportGroups.insert(instance, it.value());
    }
    // This runs for an empty selection too, so that groups which have just lost their selection
    // are recoloured.
    onUpdateSupportColorByOperateMode(m_look.mode());
}

void TrelSupportManager::onSelectedBeginScale(TrelModelInstance *) {}

void TrelSupportManager::onAddSupportToTheInstance(TrelModelInstance *instance,
                                                   QSharedPointer<TrelGroup> &group,
                                                   QSharedPointer<TrelSupportList> &pieces)
{
    // The first registration wins: a model that already has a group keeps it and the new one is
    // ignored. Replacing a group is the work of internalAddSupportByInstance.
    if (!instance || !group || m_store.supportGroups.contains(instance))
        return;
    // Attaching comes before the maps are touched, so a refused group leaves no entry behind for
    // something that is not in the scene.
    if (!m_store.attachGroup(group))
        return;
    m_store.supportGroups.insert(instance, group);
    // A piece list already filed for the model is kept. A null list is stored as an empty one, so
    // that later readers find a list under the key.
    if (!m_store.supportPieces.contains(instance))
        m_store.supportPieces.insert(instance,
                                     pieces ? pieces : QSharedPointer<TrelSupportList>::create());
}

// Removes at once and records nothing for undo, unlike onRemoveSupportsFromInstance, which goes
// through a command. A model without a group is left as it is.
void TrelSupportManager::onRemoveSupportFromInstance(TrelModelInstance *instance)
{
    const auto it = m_store.supportGroups.find(instance);
    if (it == m_store.supportGroups.end())
        return;
    // The group is detached through the iterator, so this has to come before the erase that makes
    // the iterator invalid.
    m_store.detachGroup(it.value());
    m_store.supportGroups.erase(it);
    m_store.supportPieces.remove(instance);
    m_store.selectedSupports.remove(instance);
    m_selectedSupportGroups.remove(instance);
}

// Changes no map itself: it collects the groups and pieces of those models that have supports and
// hands them to an undo command.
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
    // If none of the models has a group, no command is pushed and the history gets no empty step.
    if (groups.isEmpty())
        return;
    if (!m_store.undoRedoStack) {
        qWarning("TrelSupportManager: no undo stack; the supports are not removed.");
        return;
    }
    // QUndoStack::push takes ownership of the command and calls its redo at once, so the removal
    // takes place within this call.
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
    // The detached pieces are not kept by model, so they are filed under a null key. The list is
    // copied, but the pieces in it are shared with the live list.
    detached.insert(nullptr, QSharedPointer<TrelSupportList>::create(*m_store.detachedSupports));
    info.setSelectedSupInfo(detached);
    m_store.undoRedoStack->push(new DeleteSupportInstanceCommand(this, info));
}

// Both outputs are set or neither is. If the group or the piece list is missing, the caller's
// pointers keep the values they came with, so they should be null beforehand if the caller wants
// to test them.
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

// Null groups and groups whose box is not valid have no say in the result. With no usable group
// the default-constructed box is returned, so callers have to allow for that.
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

// Selected here means the groups of selected models, not the single pieces picked in support
// editing, which are kept in the store's selectedSupports.
TrelBoundingBoxf TrelSupportManager::onGetSelectedBoundingBox()
{
    return unionOfGroups(m_selectedSupportGroups);
}

// Covers the registered groups; results still waiting in m_generatedGroups do not count until a
// command has registered them.
TrelBoundingBoxf TrelSupportManager::onGetAllBoundingBox()
{
    return unionOfGroups(m_store.supportGroups);
}

// --- undo callbacks -------------------------------------------------------------------

void TrelSupportManager::internalAddSupportByInstance(TrelSupportGroupMap groups,
                                                      TrelSupportListMap pieces)
{
    // Unlike onAddSupportToTheInstance, this path replaces what a model had, because an undo or
    // redo must bring back exactly the groups it was given.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (!m_store.attachGroup(it.value()))
            break;
        // A group the model had before leaves the scene: one group per model.
        const QSharedPointer<TrelGroup> previous = m_store.supportGroups.value(it.key());
        // The comparison matters when the same group is added again: if the map already holds
        // group G and G comes in, previous equals it.value(), and detaching it would take out the
        // group attached just above.
        if (previous && previous != it.value())
            m_store.detachGroup(previous);
        m_store.supportGroups.insert(it.key(), it.value());
        // The group joins the selected ones right away, without waiting for onSelectedChanged, so
        // onGetSelectedBoundingBox takes it in from now on.
        m_selectedSupportGroups.insert(it.key(), it.value());
        m_store.supportPieces.insert(it.key(), pieces.value(it.key()));
    }
    // The look reads the store, so the pieces must be registered before this call for it to reach
    // them.
    m_look.resetAllSupportAttribute();
    emit sig_supportChanged();
    m_store.requestDraw();
}

void TrelSupportManager::internalRemoveSupportGroupsList(TrelSupportGroupMap groups,
                                                         TrelSupportListMap)
{
    // The counterpart of internalAddSupportByInstance. The piece lists passed in are not needed,
    // since the pieces are dropped by model key; a key that is already absent from a map is simply
    // passed over.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        m_store.detachGroup(it.value());
        m_store.supportGroups.remove(it.key());
        m_store.supportPieces.remove(it.key());
        m_selectedSupportGroups.remove(it.key());
        // The selection has to go too, or it would keep naming pieces of a group that is no longer
        // in the scene.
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
    // Each model has one pending result: a second one for the same model replaces the first.
    // Nothing enters the history until onGenerateSupportCommand runs.
    m_generatedGroups.insert(instance, supports);
    // A null list becomes an empty one, so both pending maps have the same keys.
    m_generatedPieces.insert(instance, instList ? instList : spSupportInstanceList::create());
    onUpdateSupportColorByOperateMode(m_look.mode());
}

void TrelSupportManager::onGenerateSupportCommand()
{
    // A run that produced nothing is no undo step.
    bool anyPiece = false;
    // A list counts if it is non-null and has at least one piece. With three models whose lists
    // are empty, null and empty, anyPiece stays false and no command is pushed; with one piece in
    // any of them, all pending groups go into a single step.
    for (const spSupportInstanceList &list : std::as_const(m_generatedPieces))
        anyPiece = anyPiece || (list && !list->isEmpty());
    if (!anyPiece)
        return;
    // Both are required before the push, because the command runs its redo immediately and needs a
    // place to attach the groups. On this return the pending maps stay filled until the run is
    // finished or cancelled.
    if (!m_store.undoRedoStack || !m_store.supportContainerNode) {
        qWarning("TrelSupportManager: no undo stack or container node; the generated supports "
                 "are not attached.");
        return;
    }
    // One command carries the whole run, so a single undo covers the supports of all its models.
    m_store.undoRedoStack->push(
        new AddSupportGroupsCommand(this, m_generatedGroups, m_generatedPieces));
}

// Empties just the waiting maps. Groups that a command has already registered are held by the
// store and are not affected.
void TrelSupportManager::dropPendingGeneration()
{
    m_generatedGroups.clear();
    m_generatedPieces.clear();
}

void TrelSupportManager::onGenerateSupportFinish()
{
    // The maps are emptied before the delegates are told, so that results of a new run started
    // from a callback would not be wiped afterwards.
    dropPendingGeneration();
    for (TrelUIDelegate *delegate : std::as_const(m_uiDelegates))
        if (delegate)
            delegate->onFinishGenerateSupport();
}

// Ends a run without a command. As in onGenerateSupportFinish, the pending results go first and
// the delegates hear of it second; the redraw comes last.
void TrelSupportManager::onCancelSupportTask()
{
    dropPendingGeneration();
    for (TrelUIDelegate *delegate : std::as_const(m_uiDelegates))
        if (delegate)
            delegate->onCancelGenerateSupport();
    m_store.requestDraw();
}

// A failure is handled as a cancellation, so delegates receive onCancelGenerateSupport and cannot
// tell the two apart from the call.
void TrelSupportManager::onGenerateSupportFailed()
{
    onCancelSupportTask();
}

// --- queries --------------------------------------------------------------------------

QSharedPointer<TrelSupportList>
TrelSupportManager::getSupportsByInstance(TrelModelInstance *instance) const
{
    // For a model with a stored list the live list is returned, and changes to it reach the store.
    // Otherwise the caller gets a new empty list that is not filed anywhere, so the result is not
    // null but additions to it are lost.
    const QSharedPointer<TrelSupportList> list = m_store.supportPieces.value(instance);
    return list ? list : QSharedPointer<TrelSupportList>::create();
}

bool TrelSupportManager::checkInstanceSupports(TrelModelInstance *instance) const
{
    // Looks at the pieces, not the group: a model whose group is registered with an empty list
    // counts as having no supports.
    const QSharedPointer<TrelSupportList> list = m_store.supportPieces.value(instance);
    return list && !list->isEmpty();
}

QList<TrelExportMesh> TrelSupportManager::supportMeshesOf(const TrelModelInstance *instance) const
{
    QList<TrelExportMesh> meshes;
    // The map is keyed by non-const pointers, so the cast is needed for the lookup alone; the
    // model is not changed through it.
    const QSharedPointer<TrelSupportList> list
        = m_store.supportPieces.value(const_cast<TrelModelInstance *>(instance));
    if (!list)
        return meshes;
    for (const QSharedPointer<TrelSupportInstance> &piece : std::as_const(*list)) {
        const QSharedPointer<TrelSupportData> mesh = piece ? piece->meshChild() : nullptr;
        // Pieces without a mesh are skipped, so the result can be shorter than the piece list and
        // positions in the two do not correspond.
        if (!mesh || mesh->isEmpty())
            continue;
        TrelExportMesh out;
        out.vertices = *mesh->getVertexArray();
        out.indices = *mesh->getIndexArray();
        // The vertices are handed on untransformed, in the piece's own coordinates; whoever uses
        // them must apply this local-to-world matrix to get scene positions.
        piece->computeLocalToWorldMatrix(out.placement);
        meshes.append(out);
    }
    return meshes;
}

#include "moc_TrelSupportManager.cpp"

// --- forwards: the sizes ---------------------------------------------------------------

void TrelSupportManager::onInternalChangedSupportTouchPoint(TrelSupportValueMap values)
{
    m_sizes.onInternalChangedSupportTouchPoint(values);
}

void TrelSupportManager::onInternalChangedHeadLength(TrelSupportValueMap values)
{
    m_sizes.onInternalChangedHeadLength(values);
}

void TrelSupportManager::onInternalChangedSupportBodyRadius(TrelSupportValueMap values)
{
    m_sizes.onInternalChangedSupportBodyRadius(values);
}

void TrelSupportManager::onInternalChangedSupportTouchHeadRate(TrelSupportValueMap values)
{
    m_sizes.onInternalChangedSupportTouchHeadRate(values);
}

// The manager keeps no state for the size edits and checks no order: begin, changing and end reach
// m_sizes just as they arrive, so pairing them is up to the caller.
void TrelSupportManager::beginEditTouchPointSize()
{
    m_sizes.beginEditTouchPointSize();
}

void TrelSupportManager::editTouchPointSizeChanging(float radius)
{
    m_sizes.editTouchPointSizeChanging(radius);
}

void TrelSupportManager::endEditTouchPointSize()
{
    m_sizes.endEditTouchPointSize();
}

void TrelSupportManager::beginEditSupportHeadLength()
{
    m_sizes.beginEditSupportHeadLength();
}

void TrelSupportManager::editSupportHeadLengthChanging(float length)
{
    m_sizes.editSupportHeadLengthChanging(length);
}

void TrelSupportManager::endEditSupportHeadLength()
{
    m_sizes.endEditSupportHeadLength();
}

void TrelSupportManager::beginEditSupportBodyRadius()
{
    m_sizes.beginEditSupportBodyRadius();
}

void TrelSupportManager::editSupportBodyRadiusChanging(float radius)
{
    m_sizes.editSupportBodyRadiusChanging(radius);
}

void TrelSupportManager::endEditSupportBodyRadius()
{
    m_sizes.endEditSupportBodyRadius();
}

// Both floats are passed on in this order. The rate is the second one, which the compiler cannot
// check if a caller swaps them.
void TrelSupportManager::editSupportTouchAndHeadRate(float unused, float rate)
{
    m_sizes.editSupportTouchAndHeadRate(unused, rate);
}

// --- forwards: following the model -----------------------------------------------------

void TrelSupportManager::onSelectedMoving(TrelModelInstance *instance, QVector3D delta)
{
    m_follow.onSelectedMoving(instance, delta);
}

void TrelSupportManager::onSelectedBeginRotate(TrelModelInstance *instance,
                                               const QQuaternion &rotation)
{
    m_follow.onSelectedBeginRotate(instance, rotation);
}

void TrelSupportManager::onMirrorSupports(TrelModelInstance *instance,
                                          const QSharedPointer<TrelSupportList> &pieces, int axis,
                                          float plane)
{
    m_follow.onMirrorSupports(instance, pieces, axis, plane);
}

void TrelSupportManager::onCopySupportsToInstance(TrelModelInstance *copy,
                                                  const QSharedPointer<TrelSupportList> &pieces,
                                                  const QVector3D &offset,
                                                  const QSharedPointer<TrelGroup> &group,
                                                  const QSharedPointer<TrelSupportList> &copies)
{
    // The group and the list of copies are taken by const reference to the shared pointer: their
    // contents can be filled, but the caller's pointers cannot be redirected, so both have to be
    // created before the call.
    m_follow.onCopySupportsToInstance(copy, pieces, offset, group, copies);
}

void TrelSupportManager::updateSupportInstanceByX(const QSharedPointer<TrelSupportTreeData> &node,
                                                  float c)
{
    m_follow.updateSupportInstanceByX(node, c);
}

// --- forwards: the tilt ----------------------------------------------------------------

void TrelSupportManager::onHeadToLeft()
{
    m_tilt.onHeadToLeft();
}

void TrelSupportManager::onHeadToUp()
{
    m_tilt.onHeadToUp();
}

void TrelSupportManager::onHeadToRigth()
{
    m_tilt.onHeadToRigth();
}

void TrelSupportManager::onHeadToDown()
{
    m_tilt.onHeadToDown();
}

// --- forwards: the edit state and the bases --------------------------------------------

void TrelSupportManager::onInternalEditAddSupports(TrelSupportGroupMap groups,
                                                   TrelSupportListMap pieces)
{
    m_apply.onInternalEditAddSupports(groups, pieces);
}

void TrelSupportManager::onInternalEditRemoveSupports(TrelSupportGroupMap groups,
                                                      TrelSupportListMap pieces)
{
    m_apply.onInternalEditRemoveSupports(groups, pieces);
}

// The group and the node list are non-const references, so the caller's own objects may be altered
// by makePieces. The overload below is for pieces without a model.
QSharedPointer<TrelSupportList>
TrelSupportManager::generateSupportInstance(TrelModelInstance *instance,
                                            QSharedPointer<TrelGroup> &group,
                                            QList<QSharedPointer<TrelSupportTreeData>> &nodes)
{
    return m_apply.makePieces(instance, group, nodes);
}

QSharedPointer<TrelSupportList>
TrelSupportManager::generateSupportInstance(QSharedPointer<TrelGroup> &group,
                                            QList<QSharedPointer<TrelSupportTreeData>> &nodes)
{
    return m_apply.makePieces(group, nodes);
}

void TrelSupportManager::startEditSupport()
{
    m_apply.startEditSupport();
}

void TrelSupportManager::applyEditSupport()
{
    m_apply.applyEditSupport();
}

// Ends the support editing through m_apply; the overload with positions is a different operation
// that releases a dragged piece.
void TrelSupportManager::endEditSupport()
{
    m_apply.endEditSupport();
}

void TrelSupportManager::changeEditMode(QString mode)
{
    m_apply.changeEditMode(mode);
}

void TrelSupportManager::editCustomerGenerateChanged()
{
    m_apply.editCustomerGenerateChanged();
}

void TrelSupportManager::generateAllSupportsBase()
{
    m_apply.generateAllSupportsBase();
}

// The rectangle comes back through the two reference arguments.
void TrelSupportManager::getFullTrayRect(QVector3D &minPoint, QVector3D &maxPoint) const
{
    m_apply.getFullTrayRect(minPoint, maxPoint);
}

// --- forwards: the one-click add ---------------------------------------------------------

void TrelSupportManager::onAddSupport(TrelModelInstance *instance, QVector3D &point,
                                      QVector3D &direction, QOpenGLContext *viewContext)
{
    m_adder.onAddSupport(instance, point, direction, viewContext);
}

// --- forwards: the struts --------------------------------------------------------------

QList<QSharedPointer<TrelSupportTreeData>>
TrelSupportManager::generateSupportsConn(TrelModelInstance *instance,
                                         QSharedPointer<TrelSupportTreeData> body)
{
    return m_struts.generateSupportsConn(instance, body);
}

// --- forwards: the drag session --------------------------------------------------------

TrelSupportDragSession &TrelSupportManager::drag()
{
    // The session is made on first use, so each method that calls drag() gets one even if no grab
    // came before. It is given the store, the look and this manager, which is why the destructor
    // drops it explicitly.
    if (!m_drag)
        m_drag = std::make_unique<TrelSupportDragSession>(m_store, m_look, listener(), *this,
                                                          m_endShape);
    return *m_drag;
}

void TrelSupportManager::RunningDrag::fileDragPiece(
    TrelModelInstance *instance, const QSharedPointer<TrelSupportInstance> &piece)
{
    // Asks for the running session and does nothing without one, so filing a piece does not start
    // a session.
    if (TrelSupportDragSession *drag = m_manager.runningDrag())
        drag->fileDragPiece(instance, piece);
}

void TrelSupportManager::RunningDrag::hideDragPiece(
    TrelModelInstance *instance, const QSharedPointer<TrelSupportInstance> &piece, bool keep)
{
    // Goes through drag(), so a session is made here if none is running.
    m_manager.drag().hideDragPiece(instance, piece, keep);
}

// Drops the session whatever its state and clears the temporary selection with it; with that
// selection empty, onEndSelectedSupportCustormerMode returns at once.
void TrelSupportManager::finishDrag()
{
    m_drag.reset();
    m_store.tempSelection.clear();
}

void TrelSupportManager::dropFinishedDrag()
{
    // The session is asked after its own method has returned, so it is not destroyed while its
    // code is still running. An unfinished session stays for further calls, and the temporary
    // selection is not touched here.
    if (m_drag && m_drag->finished())
        m_drag.reset();
}

void TrelSupportManager::onBeginSelectedSupportInEditMode(TrelSupportInstance *piece)
{
    // Grabbing a piece ends drawing by mouse. The flag is cleared here and the live drawing
    // session is stopped as well, since its own value is copied back in dropEndedDrawing.
    m_generatingSupportByMouse = false;
    if (m_draw)
        m_draw->stopGenerating();
    // Tested before finishDrag, so a piece that cannot be grabbed leaves the previous session and
    // the temporary selection alone. Drawing has been stopped by then in either case.
    if (!TrelSupportDragSession::grabs(piece))
        return;
    // The last drag's state goes with its session; this one is made at the grab.
    finishDrag();
    drag().grab(piece);
}

bool TrelSupportManager::modifySelectedSupports_DraggingOnModel(TrelModelInstance *model,
                                                                QVector3D point, QVector3D &normal)
{
    return drag().moveOverModel(model, point, normal);
}

void TrelSupportManager::modifySelectedFootSupports_DraggingOnTray(QVector3D point, bool onTray)
{
    drag().moveOverTray(point, onTray);
}

void TrelSupportManager::onEndSelectedSupportCustormerMode(QVector3D position, QVector3D normal,
                                                           bool overModel, QVector3D trayPoint)
{
    // An empty temporary selection means there is nothing to release; without this test drag()
    // would make a session just for this call.
    if (m_store.tempSelection.isEmpty())
        return;
    drag().releaseAdvanced(position, normal, overModel, trayPoint);
    dropFinishedDrag();
}

void TrelSupportManager::endEditSupport(const QVector3D &position, const QVector3D &normal,
                                        bool overModel, const QVector3D &trayPoint)
{
    // This release does not look at the temporary selection first, so a session is made if none is
    // running.
    drag().releaseNormal(position, normal, overModel, trayPoint);
    dropFinishedDrag();
}

void TrelSupportManager::removeConnection()
{
    // No dropFinishedDrag follows, so the session stays in place after the connection is removed.
    drag().removeConnection();
}

// --- forwards: the draw session --------------------------------------------------------

TrelSupportDrawSession &TrelSupportManager::draw()
{
    // The new session starts from the manager's drawing flag, which dropEndedDrawing saved from
    // the session before it.
    if (!m_draw)
        m_draw = std::make_unique<TrelSupportDrawSession>(
            m_store, m_look, listener(), *this, m_apply, m_endShape, m_generatingSupportByMouse);
    // Set at each access, not just at construction, so a session that lives through many mouse
    // events works with the current matrix and screen position.
    m_draw->setView(m_matrix, m_screenPosition);
    return *m_draw;
}

const TrelSupportDrawState &TrelSupportManager::drawing() const
{
    // A static empty state gives the returned reference something lasting to point to when no
    // drawing exists. With a live session the reference points into it and must not be kept past
    // dropEndedDrawing.
    static const TrelSupportDrawState none;
    return m_draw ? m_draw->state() : none;
}

void TrelSupportManager::dropEndedDrawing()
{
    if (m_draw && m_draw->ended()) {
        // The flag has to be read before the reset or it is lost with the session. If a session
        // ends with the flag true, the next draw() therefore starts with true.
        m_generatingSupportByMouse = m_draw->generatingSupportByMouse();
        m_draw.reset();
    }
}

void TrelSupportManager::onDragingStart_GenSup_fromModel(TrelModelInstance *model, QVector3D point,
                                                         QVector3D normal)
{
    // The drawing calls share this pattern: draw() supplies the session, the event is passed on,
    // and the session is dropped if that event ended it. Leaving out the second step would let the
    // next event reach an ended session.
    draw().startFromModel(model, point, normal);
    dropEndedDrawing();
}

void TrelSupportManager::onDragingStart_GenSup_fromTray(QVector3D point,
                                                        TrelSupportInstance *unused)
{
    draw().startFromTray(point, unused);
    dropEndedDrawing();
}

void TrelSupportManager::onDragingStart_GenSup_fromSupport(TrelSupportInstance *piece,
                                                           QVector3D point)
{
    draw().startFromSupport(piece, point);
    dropEndedDrawing();
}

void TrelSupportManager::onDragingStart_Select_fromTray()
{
    draw().startSelectFromTray();
    dropEndedDrawing();
}

void TrelSupportManager::onCancelDragingGenerateSupport()
{
    // With no drawing under way, draw() makes a session just to receive the cancel.
    draw().cancel();
    dropEndedDrawing();
}

void TrelSupportManager::onDraging_GenSup_OnTray(QVector3D trayPoint, bool onTrayPlane,
                                                 TrelSupportInstance *hovered,
                                                 QVector3D hoveredPoint)
{
    draw().onDraging_GenSup_OnTray(trayPoint, onTrayPlane, hovered, hoveredPoint);
    dropEndedDrawing();
}

void TrelSupportManager::onUpdateFootPositionOnModel_dragging(TrelSupportTreeData *foot,
                                                              QVector3D point, QVector3D normal)
{
    draw().onUpdateFootPositionOnModel_dragging(foot, point, normal);
    dropEndedDrawing();
}

void TrelSupportManager::onDragingEnd_GenSup_OnModel(TrelModelInstance *model)
{
    // The manager does not check that an end call matches the start that came before it; the
    // session decides what the event means and whether it is over.
    draw().onDragingEnd_GenSup_OnModel(model);
    dropEndedDrawing();
}

void TrelSupportManager::onDragingEnd_GenSup_OnTray(QVector3D trayPoint, bool onTrayPlane)
{
    draw().onDragingEnd_GenSup_OnTray(trayPoint, onTrayPlane);
    dropEndedDrawing();
}

void TrelSupportManager::onDragingEnd_GenSup_onSupport(TrelSupportInstance *piece, QVector3D point)
{
    draw().onDragingEnd_GenSup_onSupport(piece, point);
    dropEndedDrawing();
}

void TrelSupportManager::onEndNoDragMouse()
{
    draw().onEndNoDragMouse();
    dropEndedDrawing();
}

void TrelSupportManager::onDraging_GenSup_OnModel(TrelModelInstance *instance, QVector3D point,
                                                  QVector3D normal, TrelSupportInstance *piece,
                                                  QVector3D supportPoint)
{
    draw().onDraging_GenSup_OnModel(instance, point, normal, piece, supportPoint);
    dropEndedDrawing();
}

// --- forwards: selection and deletion --------------------------------------------------

void TrelSupportManager::onInternalSelectedSupport(TrelModelInstance *instance,
                                                   QSharedPointer<TrelSupportList> &pieces)
{
    m_editing.onInternalSelectedSupport(instance, pieces);
}

void TrelSupportManager::onInternalResetAndClearSelectedSupport()
{
    m_editing.onInternalResetAndClearSelectedSupport();
}

void TrelSupportManager::onInternalBoxSeleteSupport(TrelSupportListMap selection)
{
    m_editing.onInternalBoxSeleteSupport(selection);
}

void TrelSupportManager::onInternalEditKeyDeleteSupports(const DeleteSupportInfo &info)
{
    // Deleting and adding back take the same DeleteSupportInfo, the type that
    // onRemoveSupportsDetached fills for its command.
    m_editing.onInternalEditKeyDeleteSupports(info);
}

void TrelSupportManager::onInternalEditKeyAddSupports(const DeleteSupportInfo &info)
{
    m_editing.onInternalEditKeyAddSupports(info);
}

void TrelSupportManager::onSelectedSupport(TrelSupportInstance *piece)
{
    m_editing.selectWhole(piece);
}

bool TrelSupportManager::hasSelectedThisSupport(const TrelSupportInstance *piece) const
{
    return m_editing.isSelected(piece);
}

void TrelSupportManager::beginBoxSelecteSupports()
{
    m_editing.beginBand();
}

void TrelSupportManager::boxSelectingSupports(const QList<TrelSupportInstance *> &pieces)
{
    m_editing.bandOver(pieces);
}

void TrelSupportManager::endBoxSelecteSupports()
{
    m_editing.endBand();
}

void TrelSupportManager::onInternalDeselectSupport()
{
    m_editing.deselect();
}

// The pieces found come back through out; the method is const, and the caller provides the list.
void TrelSupportManager::findAllNextAndPresSupports(QSharedPointer<TrelSupportTreeData> &node,
                                                    TrelSupportList &out) const
{
    m_editing.findAllNextAndPresSupports(node, out);
}

void TrelSupportManager::onDeletedSelectedSupportInstance()
{
    m_editing.onDeletedSelectedSupportInstance();
}

// Both maps are non-const references, and recoverSupportConnectionWhenEndDrag takes the same pair
// of types in the same order, so the two must not be swapped between the calls.
void TrelSupportManager::deleteSupportConnectionWhenBeginDrag(TrelSupportConnectionMap &one,
                                                              TrelSupportConnectionMap &another)
{
    m_editing.deleteSupportConnectionWhenBeginDrag(one, another);
}

void TrelSupportManager::recoverSupportConnectionWhenEndDrag(TrelSupportConnectionMap &one,
                                                             TrelSupportConnectionMap &another)
{
    m_editing.recoverSupportConnectionWhenEndDrag(one, another);
}

void TrelSupportManager::onRemoveBodySupportConntions(QSharedPointer<TrelSupportTreeData> body)
{
    m_editing.onRemoveBodySupportConntions(body);
}

// --- forwards: the drawn supports' replays ---------------------------------------------

void TrelSupportManager::onInternalRedoCustomDragSingle(TrelSupportListMap pieces)
{
    m_drawReplay.onInternalRedoCustomDragSingle(pieces);
}

void TrelSupportManager::onInternalUndoCustomDragSingle(TrelSupportListMap pieces)
{
    m_drawReplay.onInternalUndoCustomDragSingle(pieces);
}

void TrelSupportManager::onInternalRedoCustomDragSingle(QSharedPointer<TrelSupportList> pieces)
{
    // This form takes a plain list without models, while the overload above takes lists keyed by
    // model; the argument type alone decides which replay runs.
    m_drawReplay.onInternalRedoCustomDragSingle(pieces);
}

void TrelSupportManager::onInternalUndoCustomDragSingle(QSharedPointer<TrelSupportList> pieces)
{
    m_drawReplay.onInternalUndoCustomDragSingle(pieces);
}

void TrelSupportManager::onInternalRedoCustomDragAttachSupport(
    const CustomDragAttachSupportCommandInfo &info)
{
    m_drawReplay.onInternalRedoCustomDragAttachSupport(info);
}

void TrelSupportManager::onInternalUndoCustomDragAttachSupport(
    const CustomDragAttachSupportCommandInfo &info)
{
    m_drawReplay.onInternalUndoCustomDragAttachSupport(info);
}

void TrelSupportManager::onInternalRedoCustomDetachModelSupport(
    QSharedPointer<TrelSupportList> pieces)
{
    m_drawReplay.onInternalRedoCustomDetachModelSupport(pieces);
}

void TrelSupportManager::onInternalUndoCustomDetachModelSupport(
    QSharedPointer<TrelSupportList> pieces)
{
    m_drawReplay.onInternalUndoCustomDetachModelSupport(pieces);
}

void TrelSupportManager::onInternalRedoCustomDragConnection(
    const CustomDragConnectionCommandInfo &info)
{
    m_drawReplay.onInternalRedoCustomDragConnection(info);
}

void TrelSupportManager::onInternalUndoCustomDragConnection(
    const CustomDragConnectionCommandInfo &info)
{
    m_drawReplay.onInternalUndoCustomDragConnection(info);
}

// --- forwards: the end re-shaping and the drag replays -----------------------------------

void TrelSupportManager::onInternalRedoRecoverDragSupport(EditDragCommandInfo &info)
{
    // Unlike the infos of the drawn supports' replays, this one is passed as non-const, so a
    // replay can write to the caller's info.
    m_endShape.onInternalRedoRecoverDragSupport(info);
}

void TrelSupportManager::onInternalUndoRecoverDragSupport(EditDragCommandInfo &info)
{
    m_endShape.onInternalUndoRecoverDragSupport(info);
}

// The point and the normal are non-const references, so the caller should expect that its own
// values may have changed after the call.
void TrelSupportManager::editOnUpdateTouchPosOnModel(TrelSupportTreeData *touch, QVector3D &point,
                                                     QVector3D &normal)
{
    m_endShape.editOnUpdateTouchPosOnModel(touch, point, normal);
}
