// Edit drags of support ends: the chain re-shaped when one end moves, and an end switched
// between the tray and the model.

#include "support/TrelSupportEndShape.h"

#include "support/TrelSupportStore.h"

#include "support/TrelSupportChainShape.h"

#include "render/TrelSceneNode.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportChangeVistors.h"
#include "support/TrelSupportDrawSteps.h"
#include "support/TrelSupportEditing.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportListener.h"
#include "support/TrelSupportLook.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportPieceBuilder.h"
#include "support/TrelSupportPieces.h"
#include "support/TrelSupportTreeData.h"

#include <algorithm>
#include <cmath>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using PiecePtr = QSharedPointer<TrelSupportInstance>;
using namespace TrelDrawSteps;

// Promotes the weak link; null means that the chain ends here or that the next node is gone.
TreePtr nodeAfter(const Tree &node)
{
    return node.nextNode.toStrongRef();
}

// 0.001 mm below z, in double precision: a body ends just inside the top of its foot.
float justBelow(float z)
{
    return float(double(z) - 0.001);
}

// A little support has a touch at its top and an end at its bottom, so the little node may lie on
// either side of the node asked about.
bool isLittleEnd(const Tree &node)
{
    const TreePtr before = firstBefore(node);
    const TreePtr after = nodeAfter(node);
    return (before && before->type == Tree::SUPPORT_LITTLE)
           || (after && after->type == Tree::SUPPORT_LITTLE);
}

// Shows a node's new geometry on its piece. The link to the piece is weak, and when the piece is
// gone nothing is visited while the node keeps its new values.
template<typename Visitor>
void visitPieceOf(const Tree &node, Visitor &&visitor)
{
    if (const PiecePtr piece = node.supportInstance.toStrongRef())
        piece->accept(visitor);
}

void placeTouchPiece(const Tree &touch)
{
    const PiecePtr piece = touch.supportInstance.toStrongRef();
    if (!piece)
        return;
    // The ends of a little support are moved as a whole by setPosition; other touch points go
    // through the visitor.
    if (isLittleEnd(touch)) {
        piece->setPosition(touch.startPoint);
        return;
    }
    TrelTouchPointPositionChangedVistor visitor(touch.startPoint);
    piece->accept(visitor);
}

void placeFootPiece(const Tree &foot)
{
    TrelFootPositionChangedVistor visitor(foot.startPoint, foot.endPoint);
    visitPieceOf(foot, visitor);
}

void placeJointPiece(const Tree &joint)
{
    TrelJointPositionChangedVistor visitor(joint.startPoint);
    visitPieceOf(joint, visitor);
}

} // namespace

// The collaborators are kept as references, so each of them has to outlive this object.
TrelSupportEndShape::TrelSupportEndShape(TrelSupportStore &store, TrelSupportLook &look,
                                         TrelSupportListener &listener, TrelSupportEditing &editing,
                                         TrelSupportEndDrag &drag)
    : m_store(store)
    , m_look(look)
    , m_listener(listener)
    , m_editing(editing)
    , m_drag(drag)
{}

TrelSupportEndShape::~TrelSupportEndShape() = default;

// --- pieces -----------------------------------------------------------------------------

void TrelChainShape::reshapeBody(TrelSupportTreeData &body)
{
    // Direction and length are derived from the two end points, so callers set those first. From z
    // 10 down to z 1 the direction is (0, 0, -1) and the length 9; two equal points leave a null
    // direction. The start radius serves the whole body.
    body.direction = (body.endPoint - body.startPoint).normalized();
    body.length = drawDistance(body.startPoint, body.endPoint);
    TrelBodyPositionChangedVistor visitor(body.startRadius, body.startPoint, body.endPoint);
    visitPieceOf(body, visitor);
}

void TrelChainShape::refreshPiece(TrelSupportTreeData &node)
{
    // Brings the piece of a node in line with the points the node holds now, choosing the way by
    // type. Callers change the node first and refresh afterwards; a type not listed leaves its
    // piece as it is.
    switch (node.type) {
    case Tree::SUPPORT_TOUCH:
    case Tree::SUPPORT_INTERNAL_TOUCH:
        placeTouchPiece(node);
        break;
    case Tree::SUPPORT_HEAD:
    case Tree::SUPPORT_LOWER_HEAD:
        TrelChainShape::rebuildHead(node);
        break;
    case Tree::SUPPORT_JOINT:
    case Tree::SUPPORT_LOWER_JOINT:
        placeJointPiece(node);
        break;
    case Tree::SUPPORT_BODY:
    case Tree::SUPPORT_LITTLE: {
        // Only the piece is updated here; the node's direction and length stay as they were. Code
        // that has moved an end point calls reshapeBody instead.
        TrelBodyPositionChangedVistor visitor(node.startRadius, node.startPoint, node.endPoint);
        visitPieceOf(node, visitor);
        break;
    }
    case Tree::SUPPORT_FOOT:
        placeFootPiece(node);
        break;
    default:
        break;
    }
}

void TrelSupportEndShape::fileDragPiece(TrelModelInstance *instance, const PiecePtr &piece)
{
    // The store takes the piece back before the drag files it. Each end piece that returns during
    // a drag comes through here, so that both of them know about it.
    m_store.putBack(instance, piece);
    m_drag.fileDragPiece(instance, piece);
}

// Callers pass keep as true only while no end piece has been put aside yet, which makes the first
// switch of a drag differ from the later ones.
void TrelSupportEndShape::hideDragPiece(TrelModelInstance *instance, const PiecePtr &piece,
                                        bool keep)
{
    m_drag.hideDragPiece(instance, piece, keep);
}

// --- the upper end ----------------------------------------------------------------------

void TrelSupportEndShape::editOnUpdateTouchPosOnModel(TrelSupportTreeData *touch, QVector3D &point,
                                                      QVector3D &normal)
{
    // A live drag uses the current state of Shift, while redo calls placeTouch with the recorded
    // one and undo with false.
    TrelChainShape::placeTouch(touch, point, normal, m_shiftKeyPressed);
}

// Works down the chain from the touch: head, joint, body and, with Shift, the foot. Both
// references are results as well: on return they hold the point and normal applied to an upper
// head, which can differ from those passed in. A touch without a next node is left alone.
void TrelChainShape::placeTouch(TrelSupportTreeData *touch, QVector3D &point, QVector3D &normal,
                                bool shift)
{
    if (!touch)
        return;
    const TreePtr next = nodeAfter(*touch);
    if (!next)
        return;
    if (next->type == Tree::SUPPORT_LITTLE) {
        // A little support has no head, so the normal plays no part here. Only its top moves and
        // its bottom stays, which changes its length and slant.
        if (!drawFinite(point))
            return;
        touch->startPoint = point;
        placeTouchPiece(*touch);
        next->startPoint = point;
        TrelChainShape::reshapeBody(*next);
        return;
    }
    if (next->type != Tree::SUPPORT_HEAD)
        return;
    Tree &head = *next;

    const QVector3D down(0.0f, 0.0f, -1.0f);
    const QVector3D n = normal.normalized();
    // Measured against straight down, so a negative value means a face looking up. The small
    // tolerance lets a nearly level face such as -0.000005 through to the raising branch instead
    // of refusing it.
    const float a = elevation(n, down);
    // An upward face cannot hold a touch point; a point or normal that is no direction is
    // refused the same way: the support's current place and axis are applied again.
    if (!drawFinite(point) || !drawFinite(normal) || n.isNull()
        || (a < 0.0f && std::abs(a) > 1e-5f)) {
        // Writing through the references tells the caller that the support stayed put. The sign is
        // turned because a head's direction is the opposite of its normal.
        point = touch->startPoint;
        normal = -head.direction;
    } else if (a < drawThirty) {
        // A face flatter than the thirty-degree limit still takes the touch point, but with a
        // steeper normal, and the caller gets that normal back.
        normal = raisedToThirty(normal, n, down, a);
    }

    touch->startPoint = point;
    placeTouchPiece(*touch);
    // Normalized again because both branches above may have replaced the normal. The direction
    // points from the joint up to the touch.
    head.direction = -normal.normalized();

    const TreePtr joint = nodeAfter(head);
    if (!joint) {
        // A head alone goes straight down to the tray.
        head.direction = QVector3D(0.0f, 0.0f, 1.0f);
        // The height of the point becomes the length, since this head has to reach z 0: a point at
        // z 12 gives a length of 12. This replaces the direction set just above.
        head.length = point.z();
        head.startPoint = point;
        head.endPoint = QVector3D(point.x(), point.y(), 0.0f);
        TrelChainShape::rebuildHead(head);
        return;
    }
    head.startPoint = point;
    // The length is kept, so the joint follows the touch rigidly. With the point at z 10,
    // direction (0, 0, 1) and length 3, the head ends at z 7.
    head.endPoint = point - head.length * head.direction;
    TrelChainShape::rebuildHead(head);
    joint->startPoint = head.endPoint;
    placeJointPiece(*joint);

    const TreePtr body = nodeAfter(*joint);
    if (!body)
        return;
    // Body, joint and head share this one point, which keeps them joined without a gap.
    body->startPoint = head.endPoint;
    const TreePtr foot = nodeAfter(*body);
    // Shift works only when a foot ends the chain. In other cases the lower end stays where it is
    // and the body slants towards it.
    if (shift && foot && foot->type == Tree::SUPPORT_FOOT && !nodeAfter(*foot)) {
        // The foot goes under the new top and the body stands straight on it.
        foot->startPoint.setX(body->startPoint.x());
        foot->startPoint.setY(body->startPoint.y());
        foot->endPoint.setX(body->startPoint.x());
        foot->endPoint.setY(body->startPoint.y());
        // Uses the foot's new position, so it comes after the foot has moved; x and y equal those
        // of the body's top, which makes the body vertical.
        body->endPoint = QVector3D(body->startPoint.x(), body->startPoint.y(),
                                   justBelow(foot->startPoint.z()));
        placeFootPiece(*foot);
    }
    // Has to come last, when both ends of the body are final.
    TrelChainShape::reshapeBody(*body);
}

void TrelChainShape::placeLittleSupport(TrelSupportTreeData &little, const QVector3D &top,
                                        const QVector3D &bottom)
{
    // Sets the little support first and then pulls its two ends along, each of them only if it is
    // linked. Both points are taken as given, without the checks for finite values that the drag
    // methods make.
    little.startPoint = top;
    little.endPoint = bottom;
    TrelChainShape::reshapeBody(little);
    if (const TreePtr touch = firstBefore(little)) {
        touch->startPoint = top;
        placeTouchPiece(*touch);
    }
    if (const TreePtr end = nodeAfter(little)) {
        end->startPoint = bottom;
        placeTouchPiece(*end);
    }
}

// --- the lower end on a model -----------------------------------------------------------

void TrelSupportEndShape::editOnUpdateIntTouchPosOnModel(TrelSupportTreeData *touch,
                                                         QVector3D point, QVector3D normal)
{
    // A refused point returns before any change and without telling the listener, so the support
    // keeps its last good place.
    if (!touch || !drawFinite(point) || !drawFinite(normal))
        return;
    const TreePtr before = firstBefore(*touch);
    if (!before)
        return;
    if (before->type == Tree::SUPPORT_LITTLE) {
        // A little support's end follows the point; it has no head to turn.
        touch->startPoint = point;
        placeTouchPiece(*touch);
        before->endPoint = point;
        TrelChainShape::reshapeBody(*before);
    } else {
        Tree &head = *before;
        // Lower head, joint and body must all be there, and the normal must be a real direction,
        // before anything is written; otherwise the lower end would move while the body stayed
        // behind.
        const TreePtr joint = head.type == Tree::SUPPORT_LOWER_HEAD ? firstBefore(head) : TreePtr();
        const TreePtr body = joint ? firstBefore(*joint) : TreePtr();
        if (!body || normal.normalized().isNull())
            return;
        // The head is set along this direction and not along the raw normal, so the two can
        // differ.
        const QVector3D n = landingDirection(normal);

        // A lower end that was out of the scene beyond the tray comes back with it.
        TrelModelInstance *instance = nullptr;
        // Without a piece or a model there is nowhere to file the nodes, and the lambda then does
        // nothing; the nodes are still moved.
        if (const PiecePtr piece = touch->supportInstance.toStrongRef())
            instance = piece->instance();
        const auto file = [&](const Tree &node) {
            if (instance)
                fileDragPiece(instance, node.supportInstance.toStrongRef());
        };
        touch->startPoint = point;
        placeTouchPiece(*touch);
        file(*touch);
        head.direction = -n;
        head.startPoint = point;
        // With the point at z 5, n as (0, 0, 1) and a length of 3, the head ends at z 8, where the
        // joint and the end of the body go too. The stored direction is the opposite, from joint
        // to touch.
        head.endPoint = point + head.length * n;
        TrelChainShape::rebuildHead(head);
        file(head);
        joint->startPoint = head.endPoint;
        placeJointPiece(*joint);
        file(*joint);
        body->endPoint = head.endPoint;
        TrelChainShape::reshapeBody(*body);
    }
    // Reached by little supports and whole lower ends alike, once the complete chain has its new
    // shape.
    m_listener.supportsChanged();
    m_store.requestDraw();
}

// --- the foot on the tray ---------------------------------------------------------------

void TrelSupportEndShape::editOnUpdateFootPosOnPlate(TrelSupportTreeData *foot, QVector3D point)
{
    if (!foot || !drawFinite(point))
        return;
    const TreePtr body = firstBefore(*foot);
    if (!body)
        return;
    // Only x and y are taken from the point; its z is ignored and the foot keeps its own height.
    foot->startPoint.setX(point.x());
    foot->startPoint.setY(point.y());
    foot->endPoint.setX(point.x());
    foot->endPoint.setY(point.y());
    // A body standing alone and straight moves along; one hanging from a joint keeps its top.
    if (body->preNodes.isEmpty() && body->startPoint.x() == body->endPoint.x()
        && body->startPoint.y() == body->endPoint.y()) {
        // The test above compares exactly and runs before the body's end is rewritten. A body
        // standing at (2, 2) whose foot goes to (5, 5) moves there whole; one with its top at (2,
        // 2) and its bottom at (2, 3) keeps its top and leans.
        body->startPoint.setX(point.x());
        body->startPoint.setY(point.y());
    }
    body->endPoint
        = QVector3D(foot->startPoint.x(), foot->startPoint.y(), justBelow(foot->startPoint.z()));
    placeFootPiece(*foot);
    TrelChainShape::reshapeBody(*body);
    // A foot taken out beyond the tray comes back; one on no model goes back among the
    // detached supports, which alone show it.
    if (const PiecePtr piece = foot->supportInstance.toStrongRef())
        fileDragPiece(piece->instance(), piece);
}

// --- switching the end ------------------------------------------------------------------

void TrelSupportEndShape::editOnUpdateFootToIntTouchOnModel(TrelSupportTreeData *foot,
                                                            QVector3D point, QVector3D normal)
{
    if (!foot || !drawFinite(point) || !drawFinite(normal) || normal.isNull())
        return;
    const TreePtr body = firstBefore(*foot);
    const PiecePtr footPiece = foot->supportInstance.toStrongRef();
    TrelModelInstance *instance = footPiece ? footPiece->instance() : nullptr;
    // These are looked up for the model of the foot's piece and checked together before anything
    // is hidden or relinked, so a missing one leaves the support as it was.
    const QSharedPointer<TrelSupportList> sel = m_store.tempSelection.value(instance);
    const QSharedPointer<TrelGroup> group = m_store.supportGroups.value(instance);
    const QSharedPointer<TrelSupportList> pieces = m_store.supportPieces.value(instance);
    if (!body || !instance || !sel || !group || !pieces)
        return;

    // Read before the foot is hidden, so that it tells whether an earlier switch of this drag has
    // already put an end aside.
    const bool wasEmpty = !m_drag.hiddenEndPieces() || m_drag.hiddenEndPieces()->isEmpty();
    hideDragPiece(instance, footPiece, wasEmpty);
    sel->removeAll(footPiece);

    const QSharedPointer<TrelSupportList> hidden = m_drag.hiddenEndPieces();
    TreePtr returned;
    // The count tells the two starts of a drag apart: three pieces are a lower joint, head and
    // touch from a drag that began on the model, while one that began on the tray has its single
    // foot here.
    if (hidden && hidden->size() == 3) {
        for (const PiecePtr &p : std::as_const(*hidden)) {
            const TreePtr n = p ? p->treeRelation() : TreePtr();
            if (n && n->type == Tree::SUPPORT_LOWER_JOINT)
                returned = n;
        }
    }
    if (returned) {
        // The lower end the support had at the grab comes back under the cursor.
        body->nextNode = returned;
        returned->preNodes = {body};
        TreePtr touch;
        for (const PiecePtr &p : std::as_const(*hidden)) {
            fileDragPiece(instance, p);
            if (p->treeRelation()->type == Tree::SUPPORT_INTERNAL_TOUCH)
                touch = p->treeRelation();
        }
        if (touch)
            editOnUpdateIntTouchPosOnModel(touch.data(), point, normal);
    } else {
        const TrelSupportParam *param = TrelSupportParam::Instance();
        const float touchR = param->supportTouchPointRadius();
        const float bodyR = param->supportBodyRadius();
        const float headLen = param->supportHeadLength();
        auto touch = TreePtr::create();
        touch->type = Tree::SUPPORT_INTERNAL_TOUCH;
        touch->startPoint = point;
        touch->startRadius = touchR;
        auto head = TreePtr::create();
        head->type = Tree::SUPPORT_LOWER_HEAD;
        // The head points against the normal, so subtracting along it moves away from the model: a
        // point at z 5, an upward normal and a length of 3 put the joint at z 8.
        head->direction = -normal.normalized();
        head->length = headLen;
        head->startPoint = point;
        head->endPoint = point - headLen * head->direction;
        // The head tapers from a share of the touch radius at the model to the body's radius at
        // the joint, where it has to meet the body.
        head->startRadius = touchR * param->currentTouchHeadRate();
        head->endRadius = bodyR;
        auto joint = TreePtr::create();
        joint->type = Tree::SUPPORT_LOWER_JOINT;
        joint->startPoint = head->endPoint;
        joint->startRadius = bodyR;
        // The new chain runs body, joint, head, touch and is linked in both directions before any
        // piece is built. The links downwards are weak, so these local pointers keep the new nodes
        // alive meanwhile.
        body->nextNode = joint;
        joint->preNodes.append(body);
        joint->nextNode = head;
        head->preNodes.append(joint);
        head->nextNode = touch;
        touch->preNodes.append(head);

        TrelGeneralSupportFactory1 factory;
        TrelSupportPieceBuilder builder(factory, instance, group, pieces);
        for (const TreePtr &n : {head, touch, joint}) {
            builder.build(n);
            // Only a node that really received a piece enters the selection of the drag, which
            // takes the place of the foot removed above.
            if (const PiecePtr p = n->supportInstance.toStrongRef())
                sel->append(p);
        }
        // The body now ends at the joint instead of in the foot; the reshaping after the branches
        // relies on this point.
        body->endPoint = joint->startPoint;
    }
    TrelChainShape::reshapeBody(*body);
    // The selection now holds other pieces than before, so its look is applied anew.
    m_look.changeSelectedAttribute(sel);
}

void TrelSupportEndShape::editOnUpdateIntTouchToFoot(TrelSupportTreeData *node, QVector3D point)
{
    if (!node || !drawFinite(point))
        return;
    // The node may be any part of the lower end: from the touch the climb passes head and joint to
    // reach the body. It is cut off after eight further steps, and the type is checked again below
    // in case no body was found.
    TreePtr body = firstBefore(*node);
    for (int guard = 0; body && body->type != Tree::SUPPORT_BODY && guard < 8; ++guard)
        body = firstBefore(*body);
    const PiecePtr piece = node->supportInstance.toStrongRef();
    TrelModelInstance *instance = piece ? piece->instance() : nullptr;
    const QSharedPointer<TrelSupportList> sel = m_store.tempSelection.value(instance);
    const QSharedPointer<TrelGroup> group = m_store.supportGroups.value(instance);
    const QSharedPointer<TrelSupportList> pieces = m_store.supportPieces.value(instance);
    if (!body || body->type != Tree::SUPPORT_BODY || !instance || !sel || !group || !pieces)
        return;
    // Goes down again from the body, so that all three pieces are found whichever of them was
    // passed in.
    const TreePtr joint = nodeAfter(*body);
    const TreePtr head = joint ? nodeAfter(*joint) : TreePtr();
    const TreePtr touch = head ? nodeAfter(*head) : TreePtr();
    if (!touch || joint->type != Tree::SUPPORT_LOWER_JOINT)
        return;

    // One value for all three pieces. Asked again inside the loop, the answer could change once
    // the first piece had been put aside.
    const bool wasEmpty = !m_drag.hiddenEndPieces() || m_drag.hiddenEndPieces()->isEmpty();
    for (const TreePtr &n : {joint, head, touch}) {
        const PiecePtr p = n->supportInstance.toStrongRef();
        hideDragPiece(instance, p, wasEmpty);
        sel->removeAll(p);
    }

    const QSharedPointer<TrelSupportList> hidden = m_drag.hiddenEndPieces();
    // Exactly one hidden piece that proves to be a foot means the drag began on the tray; any
    // other content leads to a new foot.
    const PiecePtr oldFoot = hidden && hidden->size() == 1 ? hidden->first() : PiecePtr();
    const TreePtr oldFootNode = oldFoot ? oldFoot->treeRelation() : TreePtr();
    if (oldFootNode && oldFootNode->type == Tree::SUPPORT_FOOT) {
        // The foot of the grab comes back under the cursor.
        fileDragPiece(instance, oldFoot);
        // The foot has to be linked before it is placed, since editOnUpdateFootPosOnPlate finds
        // the body through the foot's preNodes.
        oldFootNode->preNodes = {body};
        body->nextNode = oldFootNode;
        editOnUpdateFootPosOnPlate(oldFootNode.data(), point);
    } else {
        const TrelSupportParam *param = TrelSupportParam::Instance();
        // The extra 0.001 makes up for the overlap: for a point at z 0 and a foot height of 2 the
        // top lies at 2.001, and justBelow brings the end of the body to 2.
        const float rise = float(double(param->footHeight()) + 0.001);
        auto foot = TreePtr::create();
        foot->type = Tree::SUPPORT_FOOT;
        foot->startPoint = QVector3D(point.x(), point.y(), float(double(point.z()) + rise));
        foot->endPoint = point;
        foot->direction = (foot->endPoint - foot->startPoint).normalized();
        // Both radii come from the body and not from the current parameters, so the new foot fits
        // a support made with other settings.
        foot->startRadius = body->startRadius;
        foot->endRadius = body->startRadius;
        foot->length = drawDistance(foot->startPoint, foot->endPoint);
        foot->baseStyle = param->baseStyle();
        // The shape chosen for supports applies only to the point style; the other base styles use
        // SHAPE_IN_BASE.
        foot->shape = foot->baseStyle == TrelSupportParam::BASE_POINT
                          ? param->supportShape()
                          : TrelSupportParam::SHAPE_IN_BASE;
        body->endPoint = QVector3D(foot->startPoint.x(), foot->startPoint.y(),
                                   justBelow(foot->startPoint.z()));
        body->nextNode = foot;
        foot->preNodes.append(body);
        TrelChainShape::reshapeBody(*body);
        TrelGeneralSupportFactory1 factory;
        TrelSupportPieceBuilder builder(factory, instance, group, pieces);
        builder.build(foot);
        // The foot enters the selection in place of the three lower pieces, so that the look
        // applied below covers it.
        if (const PiecePtr p = foot->supportInstance.toStrongRef())
            sel->append(p);
    }
    m_look.changeSelectedAttribute(sel);
    // Needed for both branches, since placing a foot doesn't tell the listener or ask for a redraw
    // by itself.
    m_listener.supportsChanged();
    m_store.requestDraw();
}
