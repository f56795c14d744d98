// Support editing: selecting whole supports, deleting them and putting them back, and the
// struts that edit drags and tilted heads take away.

#include "support/TrelSupportEditing.h"

#include "support/TrelSupportStore.h"

#include "render/TrelSceneNode.h"
#include "scene/TrelSupportCommands.h"
#include "scene/TrelSupportInternalOperations.h"
#include "scene/TrelUIDelegate.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportListener.h"
#include "support/TrelSupportLook.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportTreeData.h"

#include <QSet>
#include <QUndoStack>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using PiecePtr = QSharedPointer<TrelSupportInstance>;

// Down while the node below carries only this chain: the last node above a merge, or the
// end of the chain. Links that loop (a damaged project) end the walk.
TreePtr wholeSupportBottom(TreePtr node)
{
    // The set holds the nodes already passed. Meeting one again ends the loop, and the node
    // returned is then one on the ring, since a ring has no bottom.
    QSet<const Tree *> seen;
    while (node && !seen.contains(node.data())) {
        seen.insert(node.data());
        const TreePtr below = node->nextNode.toStrongRef();
        // Only the node below is tested, not the one the walk starts from. With bodies A and B
        // both resting on M, a walk from A stops at A because M has two nodes above it, while a
        // walk from M goes on down and the pieces later collected from there include both
        // branches.
        if (!below || below->preNodes.size() != 1)
            break;
        node = below;
    }
    return node;
}

// Depth first upwards, each node before the nodes above it, in the order of preNodes.
void collectUpwards(const TreePtr &start, TrelSupportList &out, QSet<const Tree *> &seen)
{
    // An explicit stack takes the place of recursion, so a long chain cannot exhaust the call
    // stack. The seen set belongs to the caller: a set shared by several calls keeps a node from
    // being collected twice across all of them.
    QList<TreePtr> stack{start};
    while (!stack.isEmpty()) {
        const TreePtr node = stack.takeLast();
        if (!node || seen.contains(node.data()))
            continue;
        seen.insert(node.data());
        // A node whose piece is gone adds nothing to the list, but the walk still climbs through
        // it to the nodes above.
        if (const PiecePtr piece = node->supportInstance.toStrongRef())
            out.append(piece);
        // Pushed in reverse because the stack gives back the last one first. For preNodes [a, b],
        // b goes in before a, so a and the whole branch above it come out before b.
        for (qsizetype k = node->preNodes.size() - 1; k >= 0; --k)
            stack.append(node->preNodes.at(k));
    }
}

bool holds(const TrelSupportList &list, const TrelSupportInstance *piece)
{
    for (const PiecePtr &p : list)
        if (p.data() == piece)
            return true;
    return false;
}

// Flattens the selection to bare piece addresses, without the model keys or the order. endBand
// compares two selections this way, so lists that were rebuilt with the same pieces count as
// equal.
QSet<const TrelSupportInstance *> piecesOf(const TrelSupportListMap &selection)
{
    QSet<const TrelSupportInstance *> out;
    for (const QSharedPointer<TrelSupportList> &list : selection)
        if (list)
            for (const PiecePtr &p : std::as_const(*list))
                out.insert(p.data());
    return out;
}

void appendOnce(TrelSupportConnectionMap &map, const PiecePtr &key, const PiecePtr &piece)
{
    // The reference matters: operator[] makes a null entry for a new key, and the list created
    // below is stored in the map through it.
    QSharedPointer<TrelSupportList> &list = map[key];
    if (!list)
        list = QSharedPointer<TrelSupportList>::create();
    if (!list->contains(piece))
        list->append(piece);
}

// Every strut of a body map with the body's and the strut's chain nodes; records without
// nodes are passed over.
template<typename Visit>
void forEachStrut(const TrelSupportConnectionMap &map, Visit visit)
{
    // The map is walked in place, so a visitor may change the chain nodes and the scene but must
    // not add to or remove from the map it is called for.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const TreePtr body = it.key() ? it.key()->treeRelation() : TreePtr();
        if (!body || !it.value())
            continue;
        for (const PiecePtr &strut : std::as_const(*it.value()))
            if (const TreePtr strutNode = strut ? strut->treeRelation() : TreePtr())
                visit(*it.key(), body, strut, strutNode);
    }
}

// A strut is linked from both sides: the body holds its node by shared pointer, the strut names
// the body by bare pointer. Both sides must change together. The contains checks make a second
// call harmless, which is needed because one strut can be recorded under both of its bodies.
void relinkStrut(const TreePtr &body, const TreePtr &strutNode)
{
    if (!body->connections.contains(strutNode))
        body->connections.append(strutNode);
    if (!strutNode->connectedBodies.contains(body.data()))
        strutNode->connectedBodies.append(body.data());
}

// The counterpart of relinkStrut. The bare pointer to the body has to go as well, since it does
// not keep the body alive. Unlinking a pair that is not linked changes nothing.
void unlinkStrut(const TreePtr &body, const TreePtr &strutNode)
{
    body->connections.removeAll(strutNode);
    strutNode->connectedBodies.removeAll(body.data());
}

} // namespace

TrelSupportEditing::TrelSupportEditing(TrelSupportStore &store, TrelSupportLook &look,
                                       TrelSupportListener &listener,
                                       TrelSupportInternalOperations &operations)
    : m_store(store)
    , m_look(look)
    , m_listener(listener)
    , m_operations(operations)
{}

TrelSupportEditing::~TrelSupportEditing() = default;

// --- walks ------------------------------------------------------------------------------

void TrelSupportEditing::findAllPresSupport(QSharedPointer<TrelSupportTreeData> &node,
                                            TrelSupportList &out) const
{
    QSet<const Tree *> seen;
    collectUpwards(node, out, seen);
}

void TrelSupportEditing::findAllNextAndPresSupports(QSharedPointer<TrelSupportTreeData> &node,
                                                    TrelSupportList &out) const
{
    TreePtr bottom = node;
    // Unlike wholeSupportBottom, this walk goes on past merges to the very end of the chain. With
    // A and B resting on M, a start at A gives M and both branches, where wholeSupportOf gives
    // only A and what stands on it.
    QSet<const Tree *> passed;
    while (bottom && !passed.contains(bottom.data())) {
        passed.insert(bottom.data());
        const TreePtr below = bottom->nextNode.toStrongRef();
        if (!below)
            break;
        bottom = below;
    }
    findAllPresSupport(bottom, out);
}

// The list returned is never null. It is empty for a null piece or one without a chain node, so
// callers test isEmpty alone.
QSharedPointer<TrelSupportList> TrelSupportEditing::wholeSupportOf(TrelSupportInstance *piece) const
{
    auto pieces = QSharedPointer<TrelSupportList>::create();
    if (piece) {
        TreePtr bottom = wholeSupportBottom(piece->treeRelation());
        if (bottom)
            findAllPresSupport(bottom, *pieces);
    }
    return pieces;
}

// --- click selection --------------------------------------------------------------------

void TrelSupportEditing::selectWhole(TrelSupportInstance *piece)
{
    if (!piece || !piece->treeRelation())
        return;
    TrelModelInstance *instance = piece->instance();
    // A click on a piece that is already selected ends here, so it neither replaces a larger
    // selection nor adds an undo step.
    const QSharedPointer<TrelSupportList> current = m_store.selectedSupports.value(instance);
    if (current && holds(*current, piece))
        return;
    const QSharedPointer<TrelSupportList> pieces = wholeSupportOf(piece);
    if (pieces->isEmpty())
        return;
    if (!m_store.undoRedoStack) {
        qWarning("TrelSupportManager: no undo stack; the support is not selected.");
        return;
    }
    SupportInstanceSelectedInfo info;
    // The old side records the selection of all models, while the new side has one entry, the
    // clicked support under its own model. The store is not touched here; QUndoStack::push runs
    // the command's redo at once, and that makes the change.
    info.oldSelectInfo = m_store.selectedSupports;
    info.newSelectInfo.insert(instance, pieces);
    m_store.undoRedoStack->push(new SelectSupportInstanceCommand(&m_operations, info));
}

bool TrelSupportEditing::isSelected(const TrelSupportInstance *piece) const
{
    if (!piece)
        return false;
    for (const QSharedPointer<TrelSupportList> &list : m_store.selectedSupports)
        if (list && holds(*list, piece))
            return true;
    return false;
}

void TrelSupportEditing::onInternalSelectedSupport(TrelModelInstance *instance,
                                                   QSharedPointer<TrelSupportList> &pieces)
{
    // Only this model's entry is replaced; entries of other models stay. The old look is reset
    // while the store still holds the old list. A null list leaves the model with no entry, which
    // amounts to deselecting it.
    if (m_store.selectedSupports.contains(instance)) {
        m_look.resetSelectedAttribute(instance);
        m_store.selectedSupports.remove(instance);
    }
    if (pieces) {
        m_store.selectedSupports.insert(instance, pieces);
        m_look.changeSelectedAttribute(pieces);
        notifySelected(pieces);
    }
    m_store.requestDraw();
}

void TrelSupportEditing::notifySelected(const QSharedPointer<TrelSupportList> &pieces)
{
    // Minus one marks a size not found yet; real sizes are above zero.
    float touchRadius = -1.0f, headLength = -1.0f, bodyRadius = -1.0f, rate = -1.0f;
    float headRadius = -1.0f;
    // The walk stops once the touch, head and body sizes are all known. Until then a later piece
    // overwrites an earlier one of its type: in a list that runs lower body, upper body, head,
    // touch, the upper body's radius is the one reported.
    for (const PiecePtr &piece : std::as_const(*pieces)) {
        const TreePtr node = piece ? piece->treeRelation() : TreePtr();
        if (!node)
            continue;
        if (node->type == Tree::SUPPORT_TOUCH) {
            touchRadius = node->startRadius;
        } else if (node->type == Tree::SUPPORT_HEAD) {
            headLength = node->length;
            headRadius = node->startRadius;
        } else if (node->type == Tree::SUPPORT_BODY) {
            bodyRadius = node->startRadius;
        } else if (node->type == Tree::SUPPORT_LITTLE) {
            // A little support has no sizes of its own to show: the current ones stand.
            const TrelSupportParam *param = TrelSupportParam::Instance();
            touchRadius = param->supportTouchPointRadius();
            headLength = param->supportHeadLength();
            bodyRadius = param->supportBodyRadius();
            rate = param->currentTouchHeadRate();
            break;
        }
        if (touchRadius > 0.0f && headLength > 0.0f && bodyRadius > 0.0f)
            break;
    }
    // An incomplete set of sizes is not reported. Written as a negated test, it also turns away
    // NaN, which fails every comparison.
    if (!(touchRadius > 0.0f && headLength > 0.0f && bodyRadius > 0.0f))
        return;
    // The rate is still unset unless a little support supplied it. It is the head's start radius
    // over the touch radius: 0.6 over 0.3 gives 2. The division is sound because the touch radius
    // was just found to be above zero.
    if (rate < 0.0f)
        rate = headRadius / touchRadius;
    m_listener.selectedSizes(touchRadius, headLength, bodyRadius, rate);
}

void TrelSupportEditing::onInternalResetAndClearSelectedSupport()
{
    // Puts the same state set on each selected piece directly and empties the selection. Nothing
    // goes on the undo stack here, nor in deselect, so a caller that needs the step undone has to
    // record it.
    for (const QSharedPointer<TrelSupportList> &list : std::as_const(m_store.selectedSupports))
        if (list)
            for (const PiecePtr &piece : std::as_const(*list))
                if (piece)
                    piece->setStateSet(m_look.editUnselectStateSet());
    m_store.selectedSupports.clear();
    m_store.requestDraw();
}

void TrelSupportEditing::deselect()
{
    for (auto it = m_store.selectedSupports.cbegin(); it != m_store.selectedSupports.cend(); ++it)
        m_look.resetSelectedAttribute(it.value());
    m_store.selectedSupports.clear();
    m_store.requestDraw();
}

// --- box selection ----------------------------------------------------------------------

void TrelSupportEditing::beginBand()
{
    // The looks stay until the band moves: a press released without a drag must not leave
    // a selection that looks unselected.
    m_store.tempSelection = m_store.selectedSupports;
    // From here until endBand, tempSelection is the old side of the undo step. bandOver changes
    // selectedSupports directly and must leave tempSelection alone.
    m_boxSelecting = true;
}

void TrelSupportEditing::bandOver(const QList<TrelSupportInstance *> &pieces)
{
    // With nothing under the band and nothing selected there is nothing to redraw. An empty band
    // over an existing selection does go on, and clears it.
    if (pieces.isEmpty() && m_store.selectedSupports.isEmpty())
        return;
    TrelSupportListMap selection;
    // One set serves all pieces under the band. If a foot and a head of the same support are both
    // hit, the second leads to a bottom already seen and is skipped. If a branch was collected
    // first and the trunk below it comes later, the trunk's walk passes over that branch.
    QSet<const Tree *> seen;
    for (TrelSupportInstance *piece : pieces) {
        if (!piece)
            continue;
        const TreePtr bottom = wholeSupportBottom(piece->treeRelation());
        if (!bottom || seen.contains(bottom.data()))
            continue;
        QSharedPointer<TrelSupportList> &list = selection[piece->instance()];
        if (!list)
            list = QSharedPointer<TrelSupportList>::create();
        collectUpwards(bottom, *list, seen);
    }
    // The selection is built anew from the pieces passed in, so a support the band has left drops
    // out again. The change is applied without an undo step; endBand records the whole gesture as
    // one.
    onInternalBoxSeleteSupport(selection);
}

void TrelSupportEditing::endBand()
{
    if (!m_boxSelecting)
        return;
    // Cleared before the checks below, so that the band is over even when nothing is recorded, and
    // a second call does nothing.
    m_boxSelecting = false;
    // A band that changed nothing would only take a place in the short history.
    if (piecesOf(m_store.tempSelection) == piecesOf(m_store.selectedSupports))
        return;
    if (!m_store.undoRedoStack) {
        qWarning("TrelSupportManager: no undo stack; the band selection is not recorded.");
        return;
    }
    m_store.undoRedoStack->push(
        new BoxSelectedCommand(&m_operations, m_store.tempSelection, m_store.selectedSupports));
}

void TrelSupportEditing::onInternalBoxSeleteSupport(TrelSupportListMap selection)
{
    // The old looks are reset before the map is replaced, because afterwards the pieces that drop
    // out could no longer be reached from it. A piece in both selections is reset and then marked
    // again.
    for (auto it = m_store.selectedSupports.cbegin(); it != m_store.selectedSupports.cend(); ++it)
        m_look.resetSelectedAttribute(it.value());
    m_store.selectedSupports = selection;
    for (const QSharedPointer<TrelSupportList> &list : std::as_const(m_store.selectedSupports))
        m_look.changeSelectedAttribute(list);
    m_store.requestDraw();
}

// --- deleting ---------------------------------------------------------------------------

void TrelSupportEditing::onDeletedSelectedSupportInstance()
{
    // Pieces a deletion already took out stay selected; they are passed over.
    const TrelSupportListMap selection = m_store.liveSelection();
    if (selection.isEmpty()) {
        // A Delete that finds nothing is worth a line: the key did reach support editing.
        qDebug("deleting supports: no support is selected");
        return;
    }
    if (!m_store.undoRedoStack) {
        qWarning("TrelSupportManager: no undo stack; the supports are not deleted.");
        return;
    }
    // The record is worked out before the push, while the chain and strut links are still whole.
    // The push then runs the deletion, which cuts those links.
    m_store.undoRedoStack->push(
        new DeleteSupportInstanceCommand(&m_operations, trelSupportDeletionOf(selection)));
}

// Only reads the links and changes nothing. For a strut S between bodies A and B with A alone
// selected, removedBodies gets A with [S] and stayingBodies gets B with [S]. With both selected, S
// is listed under each in removedBodies, and their entries in stayingBodies are dropped at the
// end. Lists and nodes in the selection must not be null.
DeleteSupportInfo trelSupportDeletionOf(const TrelSupportListMap &selection)
{
    TrelSupportConnectionMap removedBodies;
    TrelSupportConnectionMap stayingBodies;
    DeleteSupportInfo::TreeLinkMap links;
    for (auto it = selection.cbegin(); it != selection.cend(); ++it) {
        // The set answers whether a node goes too; the list keeps the nodes alive and in order for
        // the second loop. Both start afresh for each model.
        QSet<const Tree *> handled;
        QList<TreePtr> handledNodes;
        for (const PiecePtr &piece : std::as_const(*it.value())) {
            const TreePtr node = piece->treeRelation();
            if (handled.contains(node.data()))
                continue;
            handled.insert(node.data());
            handledNodes.append(node);
            if (node->type == Tree::SUPPORT_CONNECTION) {
                // A strut deleted alone: its bodies are recorded, so that the undo links it
                // to them again.
                for (const Tree *body : std::as_const(node->connectedBodies))
                    if (const PiecePtr bodyPiece
                        = body ? body->supportInstance.toStrongRef() : PiecePtr())
                        appendOnce(stayingBodies, bodyPiece, piece);
            } else if (node->type == Tree::SUPPORT_BODY) {
                // The list goes into the record even when it stays empty, as the body's key is
                // what later takes it out of stayingBodies.
                auto struts = QSharedPointer<TrelSupportList>::create();
                for (const TreePtr &strut : std::as_const(node->connections)) {
                    const PiecePtr strutPiece
                        = strut ? strut->supportInstance.toStrongRef() : PiecePtr();
                    if (!strutPiece)
                        continue;
                    struts->append(strutPiece);
                    // A strut with a single end has no other body to record.
                    if (strut->connectedBodies.size() < 2)
                        continue;
                    // The order of the two ends is not fixed, so this body may be at either place.
                    // The other end is the one that does not lead back to this piece.
                    const Tree *first = strut->connectedBodies.at(0);
                    const bool firstIsThis = first && first->supportInstance.toStrongRef() == piece;
                    const Tree *other = firstIsThis ? strut->connectedBodies.at(1) : first;
                    const PiecePtr otherPiece
                        = other ? other->supportInstance.toStrongRef() : PiecePtr();
                    if (otherPiece && otherPiece != piece)
                        appendOnce(stayingBodies, otherPiece, strutPiece);
                }
                removedBodies.insert(piece, struts);
            }
        }
        // Runs after the loop above because it needs the full set of deleted nodes. Only links
        // that leave the set are kept. For a whole chain that is its bottom node with null below;
        // for branch A deleted from above a merge M it is A with M. Links between two deleted
        // nodes are never cut and need no record.
        for (const TreePtr &node : std::as_const(handledNodes)) {
            const TreePtr below = node->nextNode.toStrongRef();
            if (!below || !handled.contains(below.data()))
                links.insert(node, below);
        }
    }
    // A body that goes itself needs no relinking.
    for (auto it = removedBodies.cbegin(); it != removedBodies.cend(); ++it)
        stayingBodies.remove(it.key());

    DeleteSupportInfo info;
    info.setSelectedSupInfo(selection);
    info.setSupportConnMap(removedBodies);
    info.setAnotherSupportConnMap(stayingBodies);
    info.setPreNextTreeData(links);
    return info;
}

void TrelSupportEditing::onInternalEditKeyDeleteSupports(const DeleteSupportInfo &info)
{
    // Pieces are taken out first, then struts, then the chain links are cut. Every step works from
    // the record and not from the current selection, so a redo removes the same pieces whatever is
    // selected by then.
    const TrelSupportListMap selection = info.selectedSupInfo();
    for (auto it = selection.cbegin(); it != selection.cend(); ++it)
        if (it.value())
            for (const PiecePtr &piece : std::as_const(*it.value()))
                m_store.takeOut(it.key(), piece);

    // Struts of deleted bodies go with them, though they need not be in the selection. Each is
    // looked for under its body's model.
    forEachStrut(info.getSupportConnMap(),
                 [&](const TrelSupportInstance &bodyPiece, const TreePtr &body,
                     const PiecePtr &strut, const TreePtr &strutNode) {
                     unlinkStrut(body, strutNode);
                     m_store.takeOut(bodyPiece.instance(), strut);
                 });
    forEachStrut(info.getAnotherSupportConnMap(),
                 [&](const TrelSupportInstance &, const TreePtr &body, const PiecePtr &strut,
                     const TreePtr &strutNode) {
                     unlinkStrut(body, strutNode);
                     // Here the strut's other body stays. The strut itself is taken out by the
                     // steps above; this only catches one that is still listed among the detached
                     // supports. The scene node is touched only if the strut was in that list.
                     if (m_store.detachedSupports->removeOne(strut) && m_store.supportContainerNode)
                         m_store.supportContainerNode->removeChild(strut);
                 });

    const DeleteSupportInfo::TreeLinkMap links = info.getPreNextTreeData();
    // Only the lower node forgets the upper one; the deleted node keeps its nextNode. The count in
    // preNodes steers later selection: when one of two branches on M goes, it falls from 2 to 1,
    // and wholeSupportBottom then walks from the remaining branch on through M.
    for (auto it = links.cbegin(); it != links.cend(); ++it)
        if (it.key() && it.value())
            it.value()->preNodes.removeOne(it.key());

    m_listener.supportsChanged();
    m_store.requestDraw();
}

void TrelSupportEditing::onInternalEditKeyAddSupports(const DeleteSupportInfo &info)
{
    const TrelSupportListMap selection = info.selectedSupInfo();
    for (auto it = selection.cbegin(); it != selection.cend(); ++it)
        if (it.value())
            for (const PiecePtr &piece : std::as_const(*it.value()))
                m_store.putBack(it.key(), piece);
    // A separate list, because struts are appended to it below. Adding them to a list of the
    // selection would change the record itself, which is shared and used again by the next redo.
    auto restored = QSharedPointer<TrelSupportList>::create();
    for (const QSharedPointer<TrelSupportList> &pieces : selection)
        if (pieces)
            *restored += *pieces;

    forEachStrut(info.getSupportConnMap(),
                 [&](const TrelSupportInstance &bodyPiece, const TreePtr &body,
                     const PiecePtr &strut, const TreePtr &strutNode) {
                     relinkStrut(body, strutNode);
                     m_store.putBack(bodyPiece.instance(), strut);
                     restored->append(strut);
                 });
    // Called once all pieces and struts are back, so that the struts, which may not have been
    // selected, get their look together with the rest.
    m_look.showAsTheRest(restored);
    // The struts at staying bodies come back with their own records; only the links here.
    forEachStrut(info.getAnotherSupportConnMap(),
                 [&](const TrelSupportInstance &, const TreePtr &body, const PiecePtr &,
                     const TreePtr &strutNode) { relinkStrut(body, strutNode); });

    const DeleteSupportInfo::TreeLinkMap links = info.getPreNextTreeData();
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        if (!it.key())
            continue;
        // A null value is assigned too: it marks a node that had nothing below it. The contains
        // check below keeps a node from being entered twice, which would make its lower neighbour
        // look like a merge.
        it.key()->nextNode = it.value();
        if (it.value() && !it.value()->preNodes.contains(it.key()))
            it.value()->preNodes.append(it.key());
    }

    m_listener.supportsChanged();
    m_store.requestDraw();
}

// --- struts of edit drags and tilted heads ------------------------------------------------

void TrelSupportEditing::deleteSupportConnectionWhenBeginDrag(TrelSupportConnectionMap &one,
                                                              TrelSupportConnectionMap &another)
{
    // The first map holds struts that leave the scene; the second holds bodies at which only the
    // links are cut. Neither map is changed, so the same two can be handed to
    // recoverSupportConnectionWhenEndDrag to undo this.
    forEachStrut(one, [&](const TrelSupportInstance &, const TreePtr &body, const PiecePtr &strut,
                          const TreePtr &strutNode) {
        unlinkStrut(body, strutNode);
        // A strut of a support without a model hangs under the container node.
        m_store.takeOut(strut->instance(), strut);
    });
    forEachStrut(another, [&](const TrelSupportInstance &, const TreePtr &body, const PiecePtr &,
                              const TreePtr &strutNode) { unlinkStrut(body, strutNode); });
    m_store.requestDraw();
}

void TrelSupportEditing::recoverSupportConnectionWhenEndDrag(TrelSupportConnectionMap &one,
                                                             TrelSupportConnectionMap &another)
{
    // Links first, then the piece, under the model of the body it was recorded with. relinkStrut
    // adds only what is absent, so a strut listed under both of its bodies ends up linked once to
    // each.
    forEachStrut(one, [&](const TrelSupportInstance &bodyPiece, const TreePtr &body,
                          const PiecePtr &strut, const TreePtr &strutNode) {
        relinkStrut(body, strutNode);
        m_store.putBack(bodyPiece.instance(), strut);
    });
    // The pieces came back with the dragged bodies' records; only the links here.
    forEachStrut(another, [&](const TrelSupportInstance &, const TreePtr &body, const PiecePtr &,
                              const TreePtr &strutNode) { relinkStrut(body, strutNode); });
    m_store.requestDraw();
}

void TrelSupportEditing::onRemoveBodySupportConntions(QSharedPointer<TrelSupportTreeData> body)
{
    if (!body)
        return;
    const PiecePtr bodyPiece = body->supportInstance.toStrongRef();
    if (!bodyPiece)
        return;
    // A copy, since the loop removes entries from body->connections. It also holds the strut nodes
    // by shared pointer, so that a node stays alive after both bodies have let go of it.
    const QList<TreePtr> struts = body->connections;
    for (const TreePtr &strutNode : struts) {
        if (!strutNode)
            continue;
        m_store.takeOut(bodyPiece->instance(), strutNode->supportInstance.toStrongRef());
        // Copied for the same reason: connectedBodies is emptied below while its former entries
        // are still needed. For a strut between A and B with A passed in, B drops the strut, then
        // A does, and the strut ends with no bodies. No record is made here, so a caller that
        // wants the struts back must note them beforehand.
        const QList<Tree *> ends = strutNode->connectedBodies;
        for (Tree *end : ends)
            if (end && end != body.data())
                end->connections.removeAll(strutNode);
        body->connections.removeAll(strutNode);
        strutNode->connectedBodies.removeAll(body.data());
        for (Tree *end : ends)
            strutNode->connectedBodies.removeAll(end);
    }
    if (!struts.isEmpty())
        m_store.requestDraw();
}
