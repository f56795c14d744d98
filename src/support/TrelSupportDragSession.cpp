// Edit drags of support ends: the grab of a pressed piece, the moves over the model and off
// it, and the release that records the drag (or deletes a support dropped beyond the tray).

#include "support/TrelSupportDragSession.h"

#include "support/TrelSupportChainShape.h"

#include "scene/TrelSupportCommands.h"
#include "scene/TrelSupportInternalOperations.h"
#include "scenegraph/TrelFinite.h"
#include "support/TrelSupportEndShape.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportListener.h"
#include "support/TrelSupportLook.h"
#include "support/TrelSupportStore.h"
#include "support/TrelSupportTreeData.h"

#include <QSet>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using PiecePtr = QSharedPointer<TrelSupportInstance>;

// Turns the grab, moves and release of one support end into at most one undo step. The grab saves
// the support's nodes and puts the moving pieces into the store's tempSelection. A move reads the
// first piece there to tell the kind of end, then reshapes or hides it. The release compares the
// support with the saved state and records the drag, takes it back or deletes the support, after
// which finish() empties the shared selection. In a chain, preNodes lead up towards the touch on
// the model and nextNode leads down towards the foot or lower touch.
constexpr float halfPi = 1.57079632675f;
constexpr float dragThirtyDegrees = 0.5235987755833333f;
// Chains are a handful of nodes long; a walk this long has met a damaged, looping chain.
constexpr int longestWalk = 64;

// Gives the next node up, or null at the top and for a null node, so calls can be nested without
// checks between them.
TreePtr before(const TreePtr &node)
{
    return node && !node->preNodes.isEmpty() ? node->preNodes.first() : TreePtr();
}

// Gives the next node down. The link is weak, so the result is also null when that node no longer
// exists; the strong links are the preNodes, which means a lower node keeps the ones above it
// alive.
TreePtr after(const TreePtr &node)
{
    return node ? node->nextNode.toStrongRef() : TreePtr();
}

bool isType(const TreePtr &node, Tree::SupportDataType type)
{
    return node && node->type == type;
}

TreePtr topOf(TreePtr node)
{
    for (int k = 0; k < longestWalk && before(node); ++k)
        node = before(node);
    return node;
}

TreePtr bottomOf(TreePtr node)
{
    for (int k = 0; k < longestWalk && after(node); ++k)
        node = after(node);
    return node;
}

// normal lifted to 30 degrees above the horizontal when it points up by less.
QVector3D liftedToThirty(const QVector3D &normal)
{
    const QVector3D up(0.0f, 0.0f, 1.0f);
    const QVector3D n = normal.normalized();
    // Angle of the normal above the horizontal: 0 for a vertical wall, halfPi for a surface facing
    // straight up. The clamp is needed because rounding can bring the dot product of two unit
    // vectors just past 1, where acos gives NaN.
    const float a = halfPi - std::acos(std::clamp(QVector3D::dotProduct(n, up), -1.0f, 1.0f));
    // Normals that are level, point down or already rise by 30 degrees pass unchanged. Written as
    // a negation, the test also returns when a is NaN.
    if (!(a > 0.0f && a < dragThirtyDegrees))
        return normal;
    // The axis is horizontal and square to the normal, so a positive turn tips the normal towards
    // up without changing its compass direction. A normal at 10 degrees is turned by 30 - 10 = 20
    // degrees and ends at 30.
    const QVector3D axis = QVector3D::crossProduct(n, up).normalized();
    return QQuaternion::fromAxisAndAngle(axis, (dragThirtyDegrees - a) * 180.0f / 3.1415926535f)
        .rotatedVector(normal);
}

// The grab table: the nodes that move with the grabbed one (in the order the moves read
// them), the node whose shape is recorded, and the body whose struts the drag takes out.
// False for a chain too short for the grabbed end: nothing is grabbed then.
bool grabbedNodes(const TreePtr &node, QList<TreePtr> &moving, TreePtr &reference, TreePtr &body)
{
    // The first entry of moving must be a node whose type names the end, because the moves choose
    // their action by it. SUPPORT_LITTLE has no case, so a little support is grabbed by its
    // touches and not by its shaft.
    switch (node->type) {
    case Tree::SUPPORT_TOUCH: {
        const TreePtr next = after(node);
        if (isType(next, Tree::SUPPORT_LITTLE)) {
            moving = {node, next};
        } else if (isType(next, Tree::SUPPORT_HEAD)) {
            moving = {node, next};
            if (const TreePtr joint = after(next)) {
                moving.append(joint);
                body = after(joint);
            }
        } else {
            return false;
        }
        reference = next;
        return true;
    }
    case Tree::SUPPORT_HEAD: {
        const TreePtr touch = before(node);
        if (!touch)
            return false;
        moving = {touch, node};
        if (const TreePtr joint = after(node)) {
            moving.append(joint);
            body = after(joint);
        }
        reference = node;
        return true;
    }
    case Tree::SUPPORT_JOINT: {
        const TreePtr head = before(node);
        const TreePtr touch = before(head);
        if (!isType(head, Tree::SUPPORT_HEAD) || !touch)
            return false;
        moving = {touch, head, node};
        reference = head;
        body = after(node);
        return true;
    }
    case Tree::SUPPORT_FOOT:
        body = before(node);
        if (!isType(body, Tree::SUPPORT_BODY))
            return false;
        moving = {node};
        reference = node;
        return true;
    case Tree::SUPPORT_LOWER_JOINT: {
        const TreePtr head = after(node);
        const TreePtr touch = after(head);
        body = before(node);
        if (!isType(head, Tree::SUPPORT_LOWER_HEAD) || !touch || !isType(body, Tree::SUPPORT_BODY))
            return false;
        moving = {head, node, touch};
        reference = head;
        return true;
    }
    case Tree::SUPPORT_LOWER_HEAD: {
        const TreePtr joint = before(node);
        const TreePtr touch = after(node);
        body = before(joint);
        if (!isType(joint, Tree::SUPPORT_LOWER_JOINT) || !touch
            || !isType(body, Tree::SUPPORT_BODY))
            return false;
        moving = {joint, node, touch};
        reference = node;
        return true;
    }
    case Tree::SUPPORT_INTERNAL_TOUCH: {
        const TreePtr head = before(node);
        // For a little support this is the node above the little one, its upper touch, and not a
        // joint. Its presence also proves that head is not null, which the type checks below rely
        // on.
        const TreePtr joint = before(head);
        if (!joint)
            return false;
        moving = {node, head, joint};
        reference = head;
        if (head->type == Tree::SUPPORT_LITTLE)
            return true;
        body = before(joint);
        return head->type == Tree::SUPPORT_LOWER_HEAD && joint->type == Tree::SUPPORT_LOWER_JOINT
               && isType(body, Tree::SUPPORT_BODY);
    }
    default:
        return false;
    }
}

} // namespace

// The grabbed support as the grab found it: the recorded end, every node of the support
// with its shape and links, and the pieces it had in the scene, so that a drag can be
// taken back whole.
struct TrelSupportDragSession::Grab
{
    // One node's shape and links at the grab. The strong pointer keeps a node alive that the drag
    // unlinks, so restoreDragGrab can link it in again.
    struct NodeState
    {
        TreePtr node;
        QVector3D startPoint, endPoint, direction;
        float startRadius = 0.0f, endRadius = 0.0f, length = 0.0f;
        QList<TreePtr> preNodes;
        QWeakPointer<Tree> nextNode;
    };

    TrelModelInstance *instance = nullptr;
    int type = 0;
    QVector3D startPoint, direction, endPoint;
    float upRadius = 0.0f, downRadius = 0.0f;
    QList<NodeState> nodes;
    TrelSupportList pieces;
    // The foot under a dragged upper end's body, with the body's end above it.
    TreePtr foot;
    QVector3D footStartPoint, footEndPoint, bodyEndPoint;
    // Shift at the last move of an upper end.
    bool shiftUsed = false;
    // Where and how the end was last placed; the view's last pick may name a place the drag
    // refused or ignored (another model's surface).
    bool placed = false;
    QVector3D lastPoint, lastNormal;

    // Called once a move was accepted, so a refused or ignored move leaves the previous place
    // standing and the release uses that.
    void place(const QVector3D &point, const QVector3D &normal)
    {
        placed = true;
        lastPoint = point;
        lastNormal = normal;
    }
};

using DragGrab = TrelSupportDragSession::Grab;

TrelSupportDragSession::TrelSupportDragSession(TrelSupportStore &store, TrelSupportLook &look,
                                               TrelSupportListener &listener,
                                               TrelSupportInternalOperations &operations,
                                               TrelSupportEndShape &endShape)
    : m_store(store)
    , m_look(look)
    , m_listener(listener)
    , m_operations(operations)
    , m_endShape(endShape)
{}

TrelSupportDragSession::~TrelSupportDragSession() = default;

bool TrelSupportDragSession::grabs(const TrelSupportInstance *piece)
{
    const TreePtr node = piece ? piece->treeRelation() : TreePtr();
    return node && node->type != Tree::SUPPORT_BODY && node->type != Tree::SUPPORT_CONNECTION
           && node->type != Tree::SUPPORT_BASE;
}

// --- grab -------------------------------------------------------------------------------

void TrelSupportDragSession::grab(TrelSupportInstance *piece)
{
    const TreePtr node = piece->treeRelation();
    TrelModelInstance *instance = piece->instance();
    // A support standing on no model moves only by its foot.
    if (!instance && node->type != Tree::SUPPORT_FOOT)
        return;
    QList<TreePtr> moving;
    TreePtr reference, body;
    if (!grabbedNodes(node, moving, reference, body))
        return;
    auto list = QSharedPointer<TrelSupportList>::create();
    // All moving pieces must still exist. The check comes before any member or the store is
    // changed, so giving up here leaves no half-made grab.
    for (const TreePtr &n : std::as_const(moving)) {
        const PiecePtr p = n->supportInstance.toStrongRef();
        if (!p)
            return;
        list->append(p);
    }

    auto grab = QSharedPointer<DragGrab>::create();
    grab->instance = instance;
    grab->type = reference->type;
    grab->startPoint = reference->startPoint;
    grab->direction = reference->direction;
    grab->endPoint = reference->endPoint;
    grab->upRadius = reference->startRadius;
    grab->downRadius = reference->endRadius;
    // The list the support is shown from. Only pieces found in it go into grab->pieces, so taking
    // the drag back does not bring up pieces that were not in the scene before.
    const QSharedPointer<TrelSupportList> scene
        = instance ? m_store.supportPieces.value(instance) : m_store.detachedSupports;
    QSet<const Tree *> seen;
    // Starts at the lowest node and follows all preNodes, so branches above a shared lower part
    // are saved too. seen keeps a node from being saved twice and ends the walk in a looping
    // chain.
    QList<TreePtr> stack{bottomOf(node)};
    while (!stack.isEmpty()) {
        const TreePtr n = stack.takeLast();
        if (!n || seen.contains(n.data()))
            continue;
        seen.insert(n.data());
        grab->nodes.append({n, n->startPoint, n->endPoint, n->direction, n->startRadius,
                            n->endRadius, n->length, n->preNodes, n->nextNode});
        const PiecePtr p = n->supportInstance.toStrongRef();
        if (p && scene && scene->contains(p))
            grab->pieces.append(p);
        for (qsizetype k = n->preNodes.size() - 1; k >= 0; --k)
            stack.append(n->preNodes.at(k));
    }
    const TreePtr foot = after(body);
    if (reference->type == Tree::SUPPORT_HEAD && isType(foot, Tree::SUPPORT_FOOT) && !after(foot)) {
        grab->foot = foot;
        grab->footStartPoint = foot->startPoint;
        grab->footEndPoint = foot->endPoint;
        grab->bodyEndPoint = body->endPoint;
    }

    if (body && !body->connections.isEmpty()) {
        if (const PiecePtr bodyPiece = body->supportInstance.toStrongRef()) {
            auto struts = QSharedPointer<TrelSupportList>::create();
            for (const TreePtr &strut : std::as_const(body->connections))
                if (const PiecePtr p = strut ? strut->supportInstance.toStrongRef() : PiecePtr())
                    struts->append(p);
            m_connections.insert(bodyPiece, struts);
        }
    }
    m_store.tempSelection.insert(instance, list);
    // A copy, because fileDragPiece appends to the list in tempSelection. The two lists are
    // compared at the release to see whether the end gained pieces.
    m_startPieces.insert(instance, QSharedPointer<TrelSupportList>::create(*list));
    m_grab = grab;
    m_look.changeSelectedAttribute(list);
}

// --- moves ------------------------------------------------------------------------------

bool TrelSupportDragSession::moveOverModel(TrelModelInstance *model, QVector3D point,
                                           QVector3D &normal)
{
    // Set before any check, so even a refused or ignored move counts as one; releaseNormal then
    // decides by comparing the support with the grab.
    m_moved = true;
    // An end follows only the surface of its own model.
    const auto it = m_store.tempSelection.constFind(model);
    const QSharedPointer<DragGrab> grab = m_grab;
    // Another model's surface is ignored, not refused, hence true. No place is noted, so the end
    // keeps its last one.
    if (!grab || it == m_store.tempSelection.cend())
        return true;
    if (!it.value() || it.value()->isEmpty() || !trelIsFinite(point) || !trelIsFinite(normal)
        || normal.isNull())
        return false;
    // The current type is read here, not grab->type, since the end may have become another kind
    // earlier in the drag.
    const TreePtr node = it.value()->first()->treeRelation();
    if (!node)
        return false;
    switch (node->type) {
    case Tree::SUPPORT_TOUCH:
    case Tree::SUPPORT_HEAD:
    case Tree::SUPPORT_JOINT: {
        const QVector3D down(0.0f, 0.0f, -1.0f);
        const QVector3D n = normal.normalized();
        // Measured from straight down, because an upper end needs a surface that faces downwards:
        // 0 is a vertical wall and halfPi a flat underside. A normal tilted 10 degrees up gives
        // about -10 degrees and is refused; the 1e-5 margin lets a vertical wall through despite
        // rounding.
        const float a = halfPi - std::acos(std::clamp(QVector3D::dotProduct(n, down), -1.0f, 1.0f));
        if (a < 0.0f && std::abs(a) > 1e-5f)
            return false;
        // A normal 10 degrees below the horizontal is turned 20 degrees further down, to 30. The
        // caller's normal is changed in place, so it matches what the grab notes. In this range n
        // is never parallel to down, so the axis has a direction.
        if (a < dragThirtyDegrees) {
            const QVector3D axis = QVector3D::crossProduct(n, down).normalized();
            normal = QQuaternion::fromAxisAndAngle(axis,
                                                   (dragThirtyDegrees - a) * 180.0f / 3.1415926535f)
                         .rotatedVector(normal);
        }
        grab->shiftUsed = m_endShape.shiftKeyPressed();
        m_endShape.editOnUpdateTouchPosOnModel(topOf(node).data(), point, normal);
        grab->place(point, normal);
        return true;
    }
    case Tree::SUPPORT_LOWER_JOINT:
    case Tree::SUPPORT_LOWER_HEAD:
    case Tree::SUPPORT_INTERNAL_TOUCH:
        normal = liftedToThirty(normal);
        // Takes the lowest node of the chain, whichever node of the lower end comes first in the
        // list.
        m_endShape.editOnUpdateIntTouchPosOnModel(bottomOf(node).data(), point, normal);
        grab->place(point, normal);
        return true;
    case Tree::SUPPORT_FOOT:
        normal = liftedToThirty(normal);
        m_endShape.editOnUpdateFootToIntTouchOnModel(node.data(), point, normal);
        grab->place(point, normal);
        return true;
    default:
        return true;
    }
}

void TrelSupportDragSession::moveOverTray(QVector3D point, bool onTray)
{
    m_moved = true;
    const QSharedPointer<DragGrab> grab = m_grab;
    if (!grab || m_store.tempSelection.isEmpty() || !trelIsFinite(point))
        return;
    const QSharedPointer<TrelSupportList> list = m_store.tempSelection.first();
    if (!list || list->isEmpty())
        return;
    const PiecePtr first = list->first();
    const TreePtr node = first->treeRelation();
    if (!node)
        return;
    TrelModelInstance *instance = first->instance();
    // Beyond the tray the end is taken out once, however often the cursor moves there.
    const bool keep = !m_hiddenEndPieces || m_hiddenEndPieces->isEmpty();
    TreePtr body;
    switch (node->type) {
    case Tree::SUPPORT_LOWER_JOINT:
    case Tree::SUPPORT_LOWER_HEAD:
    case Tree::SUPPORT_INTERNAL_TOUCH: {
        if (onTray) {
            m_endShape.editOnUpdateIntTouchToFoot(node.data(), point);
            grab->place(point, QVector3D(0.0f, 0.0f, 1.0f));
            return;
        }
        // The list may begin with the joint, the head or the touch, so walk down to the touch and
        // take the other nodes from there.
        TreePtr touch = node;
        for (int k = 0; k < longestWalk && touch && touch->type != Tree::SUPPORT_INTERNAL_TOUCH;
             ++k)
            touch = after(touch);
        const TreePtr head = before(touch);
        const TreePtr joint = before(head);
        body = before(joint);
        // A little support's end has no lower head to hide: it stays where it was.
        if (!isType(touch, Tree::SUPPORT_INTERNAL_TOUCH) || !isType(head, Tree::SUPPORT_LOWER_HEAD)
            || !isType(joint, Tree::SUPPORT_LOWER_JOINT) || !isType(body, Tree::SUPPORT_BODY))
            return;
        // The pieces leave the scene but stay in tempSelection, so the next move still finds the
        // end there.
        for (const TreePtr &n : {touch, head, joint})
            hideDragPiece(instance, n->supportInstance.toStrongRef(), keep);
        break;
    }
    case Tree::SUPPORT_FOOT:
        if (onTray) {
            m_endShape.editOnUpdateFootPosOnPlate(node.data(), point);
            grab->place(point, QVector3D(0.0f, 0.0f, 1.0f));
            return;
        }
        body = before(node);
        // A body standing on the tray without a head keeps its foot.
        if (!body || body->preNodes.isEmpty())
            return;
        hideDragPiece(instance, first, keep);
        break;
    default:
        return;
    }
    // The body hangs from its joint to the cursor.
    body->endPoint = point;
    TrelChainShape::reshapeBody(*body);
    m_store.requestDraw();
}

// --- release ----------------------------------------------------------------------------

void TrelSupportDragSession::releaseAdvanced(QVector3D position, QVector3D normal, bool overModel,
                                             QVector3D trayPoint)
{
    if (m_store.tempSelection.isEmpty())
        return;
    // Has to come first, since both branches end in finish(), which clears tempSelection.
    m_look.resetSelectedAttribute(m_store.tempSelection);
    if (m_moved) {
        releaseNormal(position, normal, overModel, trayPoint);
    } else {
        // A plain press leaves the struts as they were, each put back under its own instance. The
        // loop works on a copy, so it does not depend on m_connections staying unchanged
        // meanwhile.
        const TrelSupportConnectionMap connections = m_connections;
        for (const QSharedPointer<TrelSupportList> &struts : std::as_const(connections))
            if (struts)
                for (const PiecePtr &strut : std::as_const(*struts))
                    if (strut)
                        m_store.putBack(strut->instance(), strut);
        finish();
    }
    m_moved = false;
}

void TrelSupportDragSession::releaseNormal(const QVector3D &position, const QVector3D &normal,
                                           bool overModel, const QVector3D &trayPoint)
{
    m_hiddenEndPieces.reset();
    const QSharedPointer<DragGrab> grab = m_grab;
    const QSharedPointer<TrelSupportList> list = m_store.tempSelection.isEmpty()
                                                     ? QSharedPointer<TrelSupportList>()
                                                     : m_store.tempSelection.first();
    // A press without a move records nothing.
    if (!grab || !list || list->isEmpty() || !m_moved) {
        finish();
        return;
    }
    if (!m_store.undoRedoStack) {
        qWarning("TrelSupportManager: no undo stack; the drag is taken back.");
        // Must run before finish(), which drops the grab it reads.
        restoreDragGrab();
        finish();
        return;
    }

    // A drag that came back to where it began, or was refused all along, leaves nothing to
    // undo.
    if (!dragChangedAnything()) {
        finish();
        return;
    }

    // A noted place wins over the cursor position. The position then serves only to tell where the
    // release happened.
    QVector3D last = grab->placed ? grab->lastPoint : position;
    const QVector3D lastNormal = grab->placed ? grab->lastNormal : normal;
    // A release off the model at height 0 is recorded as usual. At another height, say z = 5, the
    // pieces decide: with an upper touch or a foot whose body has no head the support is kept,
    // otherwise it is deleted.
    if (!overModel && std::abs(position.z()) > 1.1920929e-7f) {
        TreePtr touch, standingFoot;
        for (const PiecePtr &p : std::as_const(*list)) {
            const TreePtr n = p ? p->treeRelation() : TreePtr();
            if (isType(n, Tree::SUPPORT_TOUCH) && !touch)
                touch = n;
            if (isType(n, Tree::SUPPORT_FOOT) && before(n) && before(n)->preNodes.isEmpty())
                standingFoot = n;
        }
        if (touch) {
            // An upper end stays where it last was on the model.
            last = touch->startPoint;
        } else if (standingFoot) {
            last = trayPoint;
        } else {
            deleteDraggedSupport();
            finish();
            return;
        }
    }
    // A release that names no place takes the drag back.
    if (!trelIsFinite(last) || !trelIsFinite(lastNormal) || lastNormal.isNull()) {
        restoreDragGrab();
        finish();
        return;
    }

    EditDragCommandInfo info;
    info.setType(grab->type);
    info.setStartPoint(grab->startPoint);
    info.setEndPoint(grab->endPoint);
    info.setUpRadius(grab->upRadius);
    info.setDownRadius(grab->downRadius);
    info.setLastPosition(last);
    info.setLastNormal(lastNormal);
    info.setInstanceSupportMap(m_store.tempSelection);
    bool keptKind = false;
    TreePtr little;
    // Looks whether the end is still of the recorded kind. If a foot has become a lower end, no
    // node in the list has type SUPPORT_FOOT, keptKind stays false and the command gets the pieces
    // from before the drag.
    for (const PiecePtr &p : std::as_const(*list)) {
        const TreePtr n = p ? p->treeRelation() : TreePtr();
        keptKind = keptKind || (n && n->type == grab->type);
        if (isType(n, Tree::SUPPORT_LITTLE))
            little = n;
    }
    info.setInstanceFirstSelectSupportMap(keptKind ? m_store.tempSelection : m_startPieces);
    info.setOneSupportConnectionMap(m_connections);
    info.setAnotherSupportConnectionMap(m_otherConnections);
    info.setShiftKeyPressed(grab->shiftUsed);
    if (grab->foot) {
        info.setFootStartPoint(grab->footStartPoint);
        info.setFootEndPoint(grab->footEndPoint);
        info.setBodyEndPoint(grab->bodyEndPoint);
    }
    // Unlike the foot values, these are the little support's ends as the drag left them.
    if (little) {
        info.setLittleStartPoint(little->startPoint);
        info.setLittleEndPoint(little->endPoint);
    }
    // push() runs the command at once and takes ownership of it, so tempSelection and the
    // connection maps must still be filled; finish() comes after.
    m_store.undoRedoStack->push(new EditDragSupportCommand(&m_operations, info));
    finish();
}

// Whatever still needs the grab or the selection has to run before this. A second call changes
// nothing.
void TrelSupportDragSession::finish()
{
    // What a dropped session would read: nothing of this drag.
    m_connections.clear();
    m_otherConnections.clear();
    m_startPieces.clear();
    m_hiddenEndPieces.reset();
    m_grab.reset();
    m_moved = false;
    m_finished = true;
    m_store.tempSelection.clear();
}

bool TrelSupportDragSession::dragChangedAnything() const
{
    const QSharedPointer<DragGrab> grab = m_grab;
    if (!grab)
        return false;
    // Exact comparison, without tolerance: an end moved from x = 10 to 12 and back is unchanged
    // only if it is exactly 10 again. Links are compared too, so a relinked chain counts as
    // changed even with equal coordinates.
    for (const DragGrab::NodeState &s : std::as_const(grab->nodes)) {
        const Tree &n = *s.node;
        if (n.startPoint != s.startPoint || n.endPoint != s.endPoint || n.direction != s.direction
            || n.length != s.length || n.preNodes != s.preNodes || n.nextNode != s.nextNode)
            return true;
    }
    const QSharedPointer<TrelSupportList> now = m_store.tempSelection.value(grab->instance);
    const QSharedPointer<TrelSupportList> start = m_startPieces.value(grab->instance);
    return !now || !start || *now != *start;
}

// Works in a fixed order: new pieces out, all nodes reset, old pieces in, then the shapes
// refreshed. It keeps m_grab, so the caller still has to call finish().
void TrelSupportDragSession::restoreDragGrab()
{
    const QSharedPointer<DragGrab> grab = m_grab;
    if (!grab)
        return;
    QSet<const TrelSupportInstance *> grabbed;
    for (const PiecePtr &p : std::as_const(grab->pieces))
        grabbed.insert(p.data());
    // Pieces made within the drag go again.
    if (const QSharedPointer<TrelSupportList> list = m_store.tempSelection.value(grab->instance))
        for (const PiecePtr &p : std::as_const(*list))
            if (p && !grabbed.contains(p.data()))
                m_store.takeOut(grab->instance, p);
    // All nodes get their shape and links back before the first refreshPiece below, so no piece is
    // refreshed from a half-restored chain.
    for (const DragGrab::NodeState &s : std::as_const(grab->nodes)) {
        Tree &n = *s.node;
        n.startPoint = s.startPoint;
        n.endPoint = s.endPoint;
        n.direction = s.direction;
        n.startRadius = s.startRadius;
        n.endRadius = s.endRadius;
        n.length = s.length;
        n.preNodes = s.preNodes;
        n.nextNode = s.nextNode;
    }
    for (const PiecePtr &p : std::as_const(grab->pieces))
        m_store.putBack(grab->instance, p);
    for (const DragGrab::NodeState &s : std::as_const(grab->nodes))
        TrelChainShape::refreshPiece(*s.node);
    if (const QSharedPointer<TrelSupportList> start = m_startPieces.value(grab->instance))
        m_store.tempSelection.insert(grab->instance,
                                     QSharedPointer<TrelSupportList>::create(*start));
    m_listener.supportsChanged();
    m_store.requestDraw();
}

// Needs a non-null undo stack, which releaseNormal has checked before. A support with no pieces in
// the scene at the grab is left as it is.
void TrelSupportDragSession::deleteDraggedSupport()
{
    const QSharedPointer<DragGrab> grab = m_grab;
    if (!grab || grab->pieces.isEmpty())
        return;
    // The whole support goes as the grab found it, its hidden end included, so that the
    // undo puts back what stood there before the drag.
    restoreDragGrab();
    TrelSupportListMap selection;
    selection.insert(grab->instance, QSharedPointer<TrelSupportList>::create(grab->pieces));
    m_store.undoRedoStack->push(
        new DeleteSupportInstanceCommand(&m_operations, trelSupportDeletionOf(selection)));
}

// --- the pieces of a running drag -------------------------------------------------------

void TrelSupportDragSession::fileDragPiece(TrelModelInstance *instance, const PiecePtr &piece)
{
    if (!piece)
        return;
    // Only a running drag moves its pieces; a band selection's copy is left alone.
    if (!m_grab)
        return;
    const auto it = m_store.tempSelection.constFind(instance);
    if (it != m_store.tempSelection.cend() && it.value() && !it.value()->contains(piece))
        it.value()->append(piece);
}

void TrelSupportDragSession::hideDragPiece(TrelModelInstance *instance, const PiecePtr &piece,
                                           bool keep)
{
    if (!piece)
        return;
    m_store.takeOut(instance, piece);
    if (!keep)
        return;
    QSharedPointer<TrelSupportList> &hidden = m_hiddenEndPieces;
    if (!hidden)
        hidden = QSharedPointer<TrelSupportList>::create();
    hidden->append(piece);
}

void TrelSupportDragSession::removeConnection()
{
    // Turns the map round: if body A is dragged and strut s joins it to body B, {A: {s}} gives {B:
    // {s}}. m_otherConnections is not cleared first, so a second call in the same drag would list
    // the struts twice.
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        const Tree *dragged = it.key() ? it.key()->treeRelation().data() : nullptr;
        if (!dragged || !it.value())
            continue;
        for (const PiecePtr &strut : std::as_const(*it.value())) {
            const TreePtr strutNode = strut ? strut->treeRelation() : TreePtr();
            if (!strutNode || strutNode->connectedBodies.size() != 2)
                continue;
            const Tree *first = strutNode->connectedBodies.at(0);
            const Tree *other = first == dragged ? strutNode->connectedBodies.at(1) : first;
            const PiecePtr otherPiece = other ? other->supportInstance.toStrongRef() : PiecePtr();
            if (!otherPiece)
                continue;
            QSharedPointer<TrelSupportList> &list = m_otherConnections[otherPiece];
            if (!list)
                list = QSharedPointer<TrelSupportList>::create();
            list->append(strut);
        }
    }
}
