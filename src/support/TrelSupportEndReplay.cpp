// Edit drags of support ends: the redo and undo of a recorded drag.

#include "support/TrelSupportEndShape.h"

#include "support/TrelSupportStore.h"

#include "support/TrelSupportChainShape.h"

#include "scene/TrelSupportCommands.h"
#include "support/TrelSupportEditing.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportListener.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportTreeData.h"

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using PiecePtr = QSharedPointer<TrelSupportInstance>;

// Bounds each walk along a chain in this file, so links that formed a ring could not hang a redo
// or undo. A walk that uses up its 64 steps stops at the node it has reached.
constexpr int longestReplayWalk = 64;

// Follows the first node above only; further branches in preNodes are ignored. A null or topmost
// node gives null, so calls can be chained without checks.
TreePtr replayBefore(const TreePtr &node)
{
    return node && !node->preNodes.isEmpty() ? node->preNodes.first() : TreePtr();
}

// nextNode is a weak link, so this gives null at the end of the chain and also when the node below
// has already been released.
TreePtr replayAfter(const TreePtr &node)
{
    return node ? node->nextNode.toStrongRef() : TreePtr();
}

// Both bounds count: 6 and 8 lie within 6 to 8, 5 does not. It serves node types and recorded drag
// kinds alike.
bool between(int type, int low, int high)
{
    return type >= low && type <= high;
}

// The first piece of a recorded list decides which case a replay takes, so the order of that list
// matters. A missing list, an empty one or a null first piece gives null.
TreePtr firstNodeOf(const QSharedPointer<TrelSupportList> &list)
{
    return list && !list->isEmpty() && list->first() ? list->first()->treeRelation() : TreePtr();
}

// The little support of a recorded little-support end: after its touch, before its end.
TreePtr littleOf(const TreePtr &end)
{
    // The upper end has its little support after it and the lower end has it before, so both sides
    // are tried. A null end falls through both tests and gives null.
    const TreePtr next = replayAfter(end);
    if (next && next->type == Tree::SUPPORT_LITTLE)
        return next;
    const TreePtr previous = replayBefore(end);
    return previous && previous->type == Tree::SUPPORT_LITTLE ? previous : TreePtr();
}

// The body a foot stands under or, for a foot without one, the body above the last lower
// joint of the lower end.
TreePtr bodyAboveFoot(const TreePtr &foot, const QSharedPointer<TrelSupportList> &lowerEnd)
{
    // The foot's own link wins; the search through the lower end runs only for a foot with nothing
    // before it. It works on an end already taken out, because the swaps below rewrite preNodes of
    // the added pieces only.
    TreePtr body = replayBefore(foot);
    if (!body && lowerEnd)
        for (const PiecePtr &p : std::as_const(*lowerEnd)) {
            const TreePtr node = p ? p->treeRelation() : TreePtr();
            if (node && node->type == Tree::SUPPORT_LOWER_JOINT && replayBefore(node))
                body = replayBefore(node);
        }
    return body;
}

// What an edit drag's command recorded: the pieces per model after and before the drag,
// the first list of each, the first node after and the kind of drag.
struct RecordedDrag
{
    TrelSupportListMap after;
    TrelSupportListMap before;
    QSharedPointer<TrelSupportList> afterList;
    QSharedPointer<TrelSupportList> beforeList;
    TreePtr first;
    // Kind of the end the drag started from, in the numbering of the node types. Compared with the
    // type of first it tells whether the end changed kind: a foot here with a lower end in first
    // means the foot went onto the model.
    int type;
};

RecordedDrag recordedDragOf(const EditDragCommandInfo &info)
{
    // The braces fill the members in their declared order, and the structured bindings of redo and
    // undo unpack them in that same order, so a member moved or inserted has to be followed in all
    // three places.
    RecordedDrag r{
        info.instanceSupportMap(), info.instanceFirstSelectSupportMap(), {}, {}, {}, info.type()};
    // Only the first model of each map is replayed. An empty map leaves a null list, since first()
    // needs an entry.
    r.afterList = r.after.isEmpty() ? nullptr : r.after.first();
    r.beforeList = r.before.isEmpty() ? nullptr : r.before.first();
    r.first = firstNodeOf(r.afterList);
    return r;
}

} // namespace

void TrelSupportEndShape::onInternalRedoRecoverDragSupport(EditDragCommandInfo &info)
{
    const auto [after, before, afterList, beforeList, n, t] = recordedDragOf(info);
    if (n && between(t, 1, 3)) {
        if (between(n->type, 1, 3)) {
            // The recorded piece may sit below the touch, so the walk climbs until nothing comes
            // before the node; placeTouch then works downwards from there.
            TreePtr touch = n;
            for (int k = 0; k < longestReplayWalk && replayBefore(touch); ++k)
                touch = replayBefore(touch);
            // placeTouch takes both by reference and may replace them, for an upward face or one
            // that is too shallow. The values really applied go back into the record, so the next
            // redo starts from them. Shift is the recorded state, not the key as it is now.
            QVector3D position = info.lastPosition();
            QVector3D normal = info.lastNormal();
            TrelChainShape::placeTouch(touch.data(), position, normal, info.shiftKeyPressed());
            info.setLastPosition(position);
            info.setLastNormal(normal);
        }
    } else if (n && between(t, 5, 8)) {
        if (between(n->type, 6, 8) && between(t, 6, 8)) {
            TreePtr touch = n;
            // Lower ends are replayed from the other side: the walk goes down to the last node,
            // the touch on the model.
            for (int k = 0; k < longestReplayWalk && replayAfter(touch); ++k)
                touch = replayAfter(touch);
            editOnUpdateIntTouchPosOnModel(touch.data(), info.lastPosition(), info.lastNormal());
        } else if (between(n->type, 6, 8) && t == Tree::SUPPORT_FOOT) {
            // The recorded lower head's own length is preferred, as the parameter may differ from
            // what it was during the drag. With the touch at z 10, an upward normal and a length
            // of 3, the joint goes to z 13.
            float h = TrelSupportParam::Instance()->supportHeadLength();
            for (const PiecePtr &p : std::as_const(*afterList)) {
                const TreePtr node = p ? p->treeRelation() : TreePtr();
                if (node && node->type == Tree::SUPPORT_LOWER_HEAD) {
                    h = node->length;
                    break;
                }
            }
            // Redo takes out the pieces from before the drag and puts in those from after it.
            // firstKey() needs an entry, so an empty map passes a null model, which swapEndPieces
            // refuses.
            onFootToInternalTouchPoint(before.isEmpty() ? nullptr : before.firstKey(), beforeList,
                                       afterList, info.lastPosition(),
                                       info.lastPosition() + info.lastNormal().normalized() * h);
        } else if (n->type == Tree::SUPPORT_FOOT && t == Tree::SUPPORT_FOOT) {
            editOnUpdateFootPosOnPlate(n.data(), info.lastPosition());
        } else if (n->type == Tree::SUPPORT_FOOT && between(t, 6, 8)) {
            onInternalTouchPointToFoot(after.firstKey(), beforeList, afterList,
                                       info.lastPosition());
        }
    } else if (t == Tree::SUPPORT_LITTLE) {
        // This case is reached without a check of n, and littleOf copes with null. Both ends are
        // placed, so it doesn't matter which of them was recorded.
        if (const TreePtr little = littleOf(n))
            TrelChainShape::placeLittleSupport(*little, info.littleStartPoint(),
                                               info.littleEndPoint());
    }
    // Local copies, because the strut calls take non-const references. They run for each kind of
    // drag, and before the listener is told, so it sees the ends and struts already settled.
    TrelSupportConnectionMap one = info.oneSupportConnectionMap();
    TrelSupportConnectionMap another = info.anotherSupportConnectionMap();
    m_editing.deleteSupportConnectionWhenBeginDrag(one, another);
    m_listener.supportsChanged();
    m_store.requestDraw();
}

void TrelSupportEndShape::onInternalUndoRecoverDragSupport(EditDragCommandInfo &info)
{
    const auto [after, before, afterList, beforeList, n, t] = recordedDragOf(info);
    // The recorded points run from the touch to the far end of its head, which gives back the
    // normal: from z 10 to z 7 it is (0, 0, -1). Two equal points give a null normal, and the
    // placing methods refuse that.
    const QVector3D s = info.startPoint();
    const QVector3D e = info.endPoint();
    const QVector3D normal = (e - s).normalized();
    if (n && between(t, 1, 3)) {
        if (between(n->type, 1, 3)) {
            TreePtr touch = n;
            for (int k = 0; k < longestReplayWalk && replayBefore(touch); ++k)
                touch = replayBefore(touch);
            QVector3D position = s;
            QVector3D axis = normal;
            // Without Shift: the foot goes back below to its own place.
            TrelChainShape::placeTouch(touch.data(), position, axis, false);
            const TreePtr head = replayAfter(touch);
            // The inner call steps over the joint: the chain runs touch, head, joint, body, foot.
            const TreePtr body = replayAfter(replayAfter(head));
            const TreePtr foot = replayAfter(body);
            if (body && body->type == Tree::SUPPORT_BODY && foot && foot->type == Tree::SUPPORT_FOOT
                && !replayAfter(foot)) {
                // placeTouch without Shift leaves the lower end alone, so a foot that the drag
                // moved has to get its recorded points back here. The body's end is set before
                // reshapeBody, which derives direction and length from it.
                foot->startPoint = info.footStartPoint();
                foot->endPoint = info.footEndPoint();
                body->endPoint = info.bodyEndPoint();
                TrelChainShape::refreshPiece(*foot);
                TrelChainShape::reshapeBody(*body);
            }
        }
    } else if (n
               && (t == Tree::SUPPORT_FOOT || t == Tree::SUPPORT_LOWER_HEAD
                   || t == Tree::SUPPORT_INTERNAL_TOUCH)) {
        if (between(n->type, 6, 8) && t != Tree::SUPPORT_FOOT) {
            TreePtr touch = n;
            for (int k = 0; k < longestReplayWalk && replayAfter(touch); ++k)
                touch = replayAfter(touch);
            editOnUpdateIntTouchPosOnModel(touch.data(), s, normal);
        } else if (between(n->type, 6, 8)) {
            // The mirror of redo: the lists change places, so the pieces from after the drag are
            // taken out and those from before it return.
            onInternalTouchPointToFoot(after.firstKey(), afterList, beforeList, s);
        } else if (n->type == Tree::SUPPORT_FOOT && t == Tree::SUPPORT_FOOT) {
            editOnUpdateFootPosOnPlate(n.data(), s);
        } else if (n->type == Tree::SUPPORT_FOOT) {
            // The recorded end point serves directly as the joint, so no head length is needed
            // here as it is in redo.
            onFootToInternalTouchPoint(after.firstKey(), afterList, beforeList, s, e);
        }
    } else if (t == Tree::SUPPORT_LITTLE) {
        if (const TreePtr little = littleOf(n))
            TrelChainShape::placeLittleSupport(*little, s, e);
    }
    TrelSupportConnectionMap one = info.oneSupportConnectionMap();
    TrelSupportConnectionMap another = info.anotherSupportConnectionMap();
    m_editing.recoverSupportConnectionWhenEndDrag(one, another);
    m_listener.supportsChanged();
    m_store.requestDraw();
}

// --- changes of kind --------------------------------------------------------------------

bool TrelSupportEndShape::swapEndPieces(TrelModelInstance *instance,
                                        const QSharedPointer<TrelSupportList> &removed,
                                        const QSharedPointer<TrelSupportList> &added)
{
    // Everything is checked before the first change, so false means that scene and selection are
    // untouched; callers relink the chain only after true.
    if (!instance || !m_store.supportGroups.value(instance)
        || !m_store.supportPieces.value(instance))
        return false;
    // May be null when nothing of this model is selected; then only the scene changes. Otherwise
    // the selection follows the swap, and the contains test keeps a piece from being listed twice.
    const QSharedPointer<TrelSupportList> selected = m_store.selectedSupports.value(instance);
    if (removed)
        for (const PiecePtr &p : std::as_const(*removed)) {
            m_store.takeOut(instance, p);
            if (selected)
                selected->removeAll(p);
        }
    if (added)
        for (const PiecePtr &p : std::as_const(*added)) {
            m_store.putBack(instance, p);
            if (p && selected && !selected->contains(p))
                selected->append(p);
        }
    return true;
}

void TrelSupportEndShape::onInternalTouchPointToFoot(TrelModelInstance *instance,
                                                     QSharedPointer<TrelSupportList> removed,
                                                     QSharedPointer<TrelSupportList> added,
                                                     QVector3D position)
{
    const TreePtr foot = firstNodeOf(added);
    if (!foot)
        return;
    // The body is looked up before the swap and relinking, while the old links still lead to it.
    const TreePtr body = bodyAboveFoot(foot, removed);
    if (!body)
        return;
    if (!swapEndPieces(instance, removed, added))
        return;
    for (const PiecePtr &p : std::as_const(*added)) {
        const TreePtr node = p ? p->treeRelation() : TreePtr();
        if (node && node->type == Tree::SUPPORT_FOOT) {
            // A body has a single nextNode, so this also cuts it off from the lower joint it ended
            // in.
            body->nextNode = node;
            node->preNodes = {body};
        }
    }
    // Only x and y follow the position; the foot keeps its heights. The body then ends 0.001 below
    // the top of the foot, so a top at z 1 gives a body end at 0.999 and the two overlap.
    foot->startPoint.setX(position.x());
    foot->startPoint.setY(position.y());
    foot->endPoint.setX(position.x());
    foot->endPoint.setY(position.y());
    body->endPoint = QVector3D(foot->startPoint.x(), foot->startPoint.y(),
                               float(double(foot->startPoint.z()) - 0.001));
    TrelChainShape::refreshPiece(*foot);
    TrelChainShape::reshapeBody(*body);
}

void TrelSupportEndShape::onFootToInternalTouchPoint(TrelModelInstance *instance,
                                                     QSharedPointer<TrelSupportList> removed,
                                                     QSharedPointer<TrelSupportList> added,
                                                     QVector3D touchPoint, QVector3D jointPoint)
{
    const TreePtr body = bodyAboveFoot(firstNodeOf(removed), added);
    if (!body)
        return;
    if (!swapEndPieces(instance, removed, added))
        return;
    if (added)
        for (const PiecePtr &p : std::as_const(*added)) {
            const TreePtr node = p ? p->treeRelation() : TreePtr();
            if (node && node->type == Tree::SUPPORT_LOWER_JOINT) {
                body->nextNode = node;
                node->preNodes = {body};
            }
        }
    // The nodes are read through the links just made. All three below the body must exist, or none
    // of them is placed.
    const TreePtr joint = replayAfter(body);
    const TreePtr head = replayAfter(joint);
    const TreePtr touch = replayAfter(head);
    if (!touch)
        return;
    touch->startPoint = touchPoint;
    TrelChainShape::refreshPiece(*touch);
    // A lower head's direction runs from the joint to the touch: with the joint at z 13 and the
    // touch at z 10 it is (0, 0, -1).
    head->direction = (touchPoint - jointPoint).normalized();
    head->startPoint = touchPoint;
    head->endPoint = jointPoint;
    TrelChainShape::refreshPiece(*head);
    joint->startPoint = jointPoint;
    TrelChainShape::refreshPiece(*joint);
    body->endPoint = jointPoint;
    TrelChainShape::reshapeBody(*body);
}
