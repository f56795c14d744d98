// Supports drawn with the mouse: the three starts, Esc, the moves over the tray and the
// lower ends a drawing gets on the tray and on a model.

#include "support/TrelSupportDrawSession.h"

#include "support/TrelSupportChainShape.h"

#include "render/TrelPlaneProjector.h"
#include "render/TrelSceneNode.h"
#include "scene/TrelSupportCommands.h"
#include "scene/TrelSupportInternalOperations.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportApply.h"
#include "support/TrelSupportDrawSteps.h"
#include "support/TrelSupportEndShape.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportListener.h"
#include "support/TrelSupportLook.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportStore.h"
#include "support/TrelSupportTreeData.h"

#include <QDebug>
#include <QUndoStack>
#include <QVector4D>

#include <algorithm>
#include <cmath>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using PiecePtr = QSharedPointer<TrelSupportInstance>;
using PieceList = QSharedPointer<TrelSupportList>;
using namespace TrelDrawSteps;

// The last child of a kept drawing's step: the commands of its landings relink and
// re-shape what each of them saw, so after they replay, the drawing is put back as it was
// released.
class DrawnChainShape : public QUndoCommand
{
public:
    // The nodes' links and geometry are copied here, so this command has to be built after the
    // last landing has run and while the drawing still has its released shape. Passing the parent
    // to QUndoCommand appends it behind the children already there, which puts it last when they
    // are replayed in order.
    DrawnChainShape(const PieceList &pieces, QUndoCommand *parent)
        : QUndoCommand(parent)
    {
        if (!pieces)
            return;
        for (const PiecePtr &p : std::as_const(*pieces)) {
            // Two pieces may name the same tree node, and a piece may be null or have no node. The
            // search through m_shapes records a repeated node once, so redo() doesn't write it
            // twice.
            const TreePtr node = p ? p->treeRelation() : TreePtr();
            if (!node || std::any_of(m_shapes.cbegin(), m_shapes.cend(), [&](const Shape &s) {
                    return s.node == node;
                }))
                continue;
            m_shapes.append({node, node->nextNode.toStrongRef(), node->startPoint, node->endPoint,
                             node->direction, node->length});
        }
    }
    // Both directions of a link are put back together: the node first leaves the preNodes of
    // whatever it hangs on now, then points at the recorded next node, which gets it into its own
    // preNodes unless it is there already. Skipping the removal would leave the node listed above
    // two nodes at once.
    void redo() override
    {
        for (const Shape &s : std::as_const(m_shapes)) {
            const TreePtr now = s.node->nextNode.toStrongRef();
            if (now != s.next) {
                if (now)
                    now->preNodes.removeAll(s.node);
                s.node->nextNode = s.next;
            }
            if (s.next && !s.next->preNodes.contains(s.node))
                s.next->preNodes.append(s.node);
            s.node->startPoint = s.start;
            s.node->endPoint = s.end;
            s.node->direction = s.direction;
            s.node->length = s.length;
        }
    }
    // Empty on purpose: this command holds a single state, the released one, and has no earlier
    // state to write back.
    void undo() override {}

private:
    // The tree links downwards through a weak pointer, so both handles here are strong. They keep
    // the node and its recorded neighbour alive for as long as the command exists, even when their
    // pieces are out of the scene.
    struct Shape
    {
        TreePtr node;
        TreePtr next;
        QVector3D start, end, direction;
        float length;
    };
    QList<Shape> m_shapes;
};

// Builds the foot for a support that comes down at t, from just above the foot height to z = 0.
// With a foot height of 2 and t = (10, 5, 0) it runs from (10, 5, 2.001) to (10, 5, 0), pointing
// straight down. The callers end their body at footHeight + t.z, so the extra 0.001 puts the
// foot's top slightly above the body's end. Linking the two is left to the caller.
TreePtr footUnder(const QVector3D &t, float startRadius)
{
    const TrelSupportParam *param = TrelSupportParam::Instance();
    const float f = param->footHeight();
    auto foot = drawNode(Tree::SUPPORT_FOOT,
                         QVector3D(t.x(), t.y(), float(double(f) + 0.001) + t.z()), startRadius);
    foot->endPoint = QVector3D(t.x(), t.y(), 0.0f);
    foot->endRadius = startRadius;
    foot->direction = (foot->endPoint - foot->startPoint).normalized();
    foot->length = drawDistance(foot->startPoint, foot->endPoint);
    foot->baseStyle = param->baseStyle();
    // A point base has no outline of its own and takes the shape set for the supports; the other
    // base styles use SHAPE_IN_BASE.
    foot->shape = foot->baseStyle == TrelSupportParam::BASE_POINT ? param->supportShape()
                                                                  : TrelSupportParam::SHAPE_IN_BASE;
    return foot;
}

// The shared handle of a node only known by address: its piece holds it.
TreePtr sharedOf(const Tree *node, const PieceList &drawn)
{
    // A QSharedPointer made from the bare address would be a second, independent owner, so an
    // existing handle is looked up instead: first through the node's own piece, then among the
    // drawn pieces. An empty result means that no handle was found, and the callers then return
    // before changing anything.
    if (!node)
        return {};
    if (const PiecePtr piece = node->supportInstance.toStrongRef())
        if (piece->treeRelation().data() == node)
            return piece->treeRelation();
    if (drawn)
        for (const PiecePtr &p : std::as_const(*drawn))
            if (p && p->treeRelation().data() == node)
                return p->treeRelation();
    return {};
}

} // namespace

// The state owns the step until keepDrawStep() hands it to the undo stack and clears the pointer.
// A drawing that ends in another way deletes its step here or in clearDrawing(), and QUndoCommand
// deletes its children along with it.
TrelSupportDrawState::~TrelSupportDrawState()
{
    delete step;
}

TrelSupportDrawSession::TrelSupportDrawSession(TrelSupportStore &store, TrelSupportLook &look,
                                               TrelSupportListener &listener,
                                               TrelSupportInternalOperations &operations,
                                               TrelSupportApply &pieceMaker,
                                               TrelSupportEndShape &endShape, bool generating)
    : m_store(store)
    , m_look(look)
    , m_listener(listener)
    , m_operations(operations)
    , m_pieceMaker(pieceMaker)
    , m_endShape(endShape)
    , m_generating(generating)
{}

TrelSupportDrawSession::~TrelSupportDrawSession() = default;

// --- the drawing state --------------------------------------------------------------------

PieceList TrelSupportDrawSession::currentDrawnList() const
{
    // Returns the shared list itself and not a copy, so pieces appended or removed through it
    // change the drawing. The order of the tests matches onDraging_GenSup_OnTray(), and the result
    // is null when nothing is being drawn.
    if (!drawing().fromModel.isEmpty())
        return drawing().fromModel.first();
    if (drawing().fromTray)
        return drawing().fromTray;
    return drawing().fromSupport;
}

// Compares addresses. The moves use it to keep the pieces being drawn from becoming their own snap
// target, since the mouse can well be over them. Without a drawing or a piece the answer is false.
bool TrelSupportDrawSession::isDrawnPiece(const TrelSupportInstance *piece) const
{
    const PieceList drawn = currentDrawnList();
    if (!drawn || !piece)
        return false;
    return std::any_of(drawn->cbegin(), drawn->cend(),
                       [&](const PiecePtr &p) { return p.data() == piece; });
}

void TrelSupportDrawSession::showDrawn(const PieceList &pieces)
{
    if (!pieces)
        return;
    if (m_store.supportContainerNode)
        for (const PiecePtr &p : std::as_const(*pieces))
            if (p)
                m_store.supportContainerNode->addChild(p);
    m_look.resetSelectedAttribute(pieces);
}

// The step is made on first need, by the first landing. Later landings get the same one as their
// parent, which gathers the whole drawing into one entry of the undo stack.
QUndoCommand *TrelSupportDrawSession::drawStep()
{
    TrelSupportDrawState &session = draw();
    if (!session.step)
        session.step = new DrawnSupportStepCommand;
    return session.step;
}

// The command was given the step as its parent when it was built, so it is already owned and
// ordered there. It must run just once and must not be pushed by itself, or the stack and the step
// would both own it.
void TrelSupportDrawSession::runInDrawStep(QUndoCommand *command)
{
    command->redo();
}

// Has to come before clearDrawing(), which deletes the step and empties the list read here. The
// state lets go of its pointer first, because from the push on the stack is the owner.
void TrelSupportDrawSession::keepDrawStep()
{
    DrawnSupportStepCommand *step = drawing().step;
    m_state.step = nullptr;
    // A drawing without a single landing has no children and would give the user an undo entry
    // that does nothing. Such a step is deleted, as is any step when there is no undo stack.
    if (step && step->childCount() > 0 && m_store.undoRedoStack) {
        new DrawnChainShape(currentDrawnList(), step);
        step->holdPieces(currentDrawnList());
        m_store.undoRedoStack->push(step);
    } else {
        delete step;
    }
}

// Reads the list from the drawing state, so it has to run before clearDrawing() drops that list.
void TrelSupportDrawSession::dropDrawnPieces()
{
    if (const PieceList drawn = currentDrawnList())
        for (const PiecePtr &p : std::as_const(*drawn))
            m_store.takeOutOfModel(p);
}

void TrelSupportDrawSession::clearDrawing()
{
    // The snapped piece may go with the drawing; nothing may read it after. What is left
    // reads as no drawing, and the manager drops the session after the call.
    delete m_state.step;
    m_state.step = nullptr;
    m_state.fromModel.clear();
    m_state.fromTray.reset();
    m_state.fromSupport.reset();
    m_state.startNode.reset();
    m_state.magnetic = nullptr;
    m_state.adopted.clear();
    m_cleared = true;
}

// Unwinds in the reverse order of building: the landings' commands, then the supports taken in,
// then the drawn pieces, and the state last, since the earlier stages read it. The start methods
// call this too, so a new drawing replaces one still held.
void TrelSupportDrawSession::discardDrawing()
{
    // Noted before anything is taken down, because by the end the state is empty either way.
    // Listeners and the view hear of the discard only if there was something to discard.
    const bool any = currentDrawnList() || drawing().step;
    m_generating = false;
    if (DrawnSupportStepCommand *step = drawing().step) {
        // What the landings ran is taken back, so no Redo brings the drawing back.
        step->undo();
        delete step;
        m_state.step = nullptr;
    }
    // An empty handle spares no adoption: adoptInto() refuses null nodes, so no entry can equal
    // it.
    revertAdoptions({});
    dropDrawnPieces();
    clearDrawing();
    if (any) {
        m_listener.supportsChanged();
        m_store.requestDraw();
    }
}

void TrelSupportDrawSession::cancel()
{
    discardDrawing();
}

// --- starts -------------------------------------------------------------------------------

void TrelSupportDrawSession::startFromModel(TrelModelInstance *model, QVector3D point,
                                            QVector3D normal)
{
    qDebug("onDragingStart_GenSup_fromModel");
    m_store.tempSelection.remove(model);
    // normalized() gives a null vector for a normal of no length, which the next test turns away.
    // The tests stand before discardDrawing(), so a refused start leaves the drawing under way as
    // it is.
    const QVector3D n = normal.normalized();
    if (!model || !drawFinite(point) || !drawFinite(normal) || n.isNull())
        return;
    const QVector3D down(0.0f, 0.0f, -1.0f);
    // A clearly negative elevation refuses the start, while rounding noise around zero is let
    // through: -0.01 returns, -0.000005 goes on.
    const float m = elevation(n, down);
    if (m < 0.0f && std::abs(m) > 0.00001f)
        return;
    discardDrawing();
    // Below the thirty limit the direction comes from raisedToThirty(); from the limit upwards the
    // surface normal is used unchanged. The result is normalized because the end points below are
    // found by scaling it with a length.
    const QVector3D d = (m < drawThirty ? raisedToThirty(normal, n, down, m) : normal).normalized();

    const TrelSupportParam *param = TrelSupportParam::Instance();
    const float bodyR = param->supportBodyRadius();
    const float touchR = param->supportTouchPointRadius();
    const float headLen = param->supportHeadLength();
    QList<TreePtr> nodes;
    // A little support is one node, 0.5 long, without touch point, head, joint or foot. This is
    // why the moves handle it apart and why it never goes through trimToBody().
    if (param->generateLittleSupport()) {
        auto little = drawNode(Tree::SUPPORT_LITTLE, point, bodyR);
        little->endPoint = point + 0.5f * d;
        little->endRadius = bodyR;
        little->direction = d;
        little->length = 0.5f;
        little->shape = param->supportShape();
        nodes = {little};
    } else {
        // The chain runs touch, head, joint, body, from the model outwards. With a point at (0, 0,
        // 20), d = (0, 0, -1), a head length of 3 and a body radius of 0.5, the head ends at z =
        // 17 and the body reaches down to z = 16.5. The head's direction is -d, so it points back
        // at the model although its end lies away from it.
        auto touch = drawNode(Tree::SUPPORT_TOUCH, point, touchR);
        auto head = drawNode(Tree::SUPPORT_HEAD, point, touchR * param->currentTouchHeadRate());
        head->endPoint = point + headLen * d;
        head->endRadius = bodyR;
        head->direction = -d;
        head->length = headLen;
        auto joint = drawNode(Tree::SUPPORT_JOINT, head->endPoint, bodyR);
        auto body = drawNode(Tree::SUPPORT_BODY, head->endPoint, bodyR);
        // Only a stub one body radius long, so that there is something to show at once. The first
        // move over the tray gives the body its real end.
        body->endPoint = head->endPoint - QVector3D(0.0f, 0.0f, bodyR);
        body->endRadius = bodyR;
        body->direction = QVector3D(0.0f, 0.0f, -1.0f);
        body->length = bodyR;
        body->shape = param->supportShape();
        drawLink(touch, head);
        drawLink(head, joint);
        drawLink(joint, body);
        nodes = {touch, head, joint, body};
    }
    auto group = QSharedPointer<TrelGroup>::create();
    const PieceList pieces = m_pieceMaker.makePieces(model, group, nodes);
    // discardDrawing() has emptied the map, so this is its one entry. The other methods count on
    // that when they take first() and firstKey().
    draw().fromModel.insert(model, pieces);
    showDrawn(pieces);
    m_generating = true;
    m_store.requestDraw();
}

void TrelSupportDrawSession::startFromTray(QVector3D point, TrelSupportInstance *)
{
    qDebug("onDragingStart_GenSup_fromTray");
    if (!drawFinite(point))
        return;
    discardDrawing();
    const TrelSupportParam *param = TrelSupportParam::Instance();
    const float bodyR = param->supportBodyRadius();
    const float f = param->footHeight();
    // Only x and y of the point are used. The body stands upright from z = 3 down to the foot
    // height, and the later moves change just the height of its top, so the support stays where
    // the drawing began.
    auto body = drawNode(Tree::SUPPORT_BODY, QVector3D(point.x(), point.y(), 3.0f), bodyR);
    body->endPoint = QVector3D(point.x(), point.y(), f);
    body->endRadius = bodyR;
    body->direction = (body->endPoint - body->startPoint).normalized();
    body->length = 3.0f;
    body->shape = param->supportShape();
    auto foot = footUnder(QVector3D(point.x(), point.y(), 0.0f), bodyR);
    drawLink(body, foot);
    QList<TreePtr> nodes{body, foot};
    auto group = QSharedPointer<TrelGroup>::create();
    draw().fromTray = m_pieceMaker.makePieces(group, nodes);
    showDrawn(drawing().fromTray);
    // If no pieces were built the moves stay switched off, as drawOverTrayFromTray() would find no
    // body to stretch.
    m_generating = !drawing().fromTray->isEmpty();
    m_store.requestDraw();
}

void TrelSupportDrawSession::startFromSupport(TrelSupportInstance *piece, QVector3D point)
{
    qDebug("onDragingStart_GenSup_fromSupport");
    const TreePtr s = piece ? piece->treeRelation() : TreePtr();
    if (!s || !drawFinite(point))
        return;
    // Comes before startNode is set, because clearDrawing() resets that field. The node itself is
    // held by s in the meantime.
    discardDrawing();
    m_store.tempSelection.remove(piece->instance());
    // Below, b is the point on the node's axis as far from its start as the hit is. With a start
    // at (0, 0, 10), a direction of (0, 0, -1) and a hit at (3, 0, 6), the distance is 5 and b is
    // (0, 0, 5).
    draw().startNode = s;
    // The distance itself: scaling it by the length and back fails for a zero length.
    const QVector3D b = s->startPoint + s->direction * drawDistance(s->startPoint, point);

    const TrelSupportParam *param = TrelSupportParam::Instance();
    const float bodyR = param->supportBodyRadius();
    // The branch leaves from b when the pressed piece is the one the node itself names. If another
    // piece merely refers to the node, the branch leaves from the node's start. A little support
    // takes b in both cases.
    const bool onPressed = s->supportInstance.toStrongRef().data() == piece;
    auto n = drawNode(Tree::SUPPORT_BODY, onPressed ? b : s->startPoint, bodyR);
    // A short stub leaning slightly off the vertical. Multiplied by the length of 0.5 it ends
    // (0.05, 0.05, 0.5) from its start, until the first move reshapes it.
    n->direction = QVector3D(0.1f, 0.1f, 1.0f);
    n->length = 0.5f;
    n->endRadius = bodyR;
    if (param->generateLittleSupport()) {
        n->type = Tree::SUPPORT_LITTLE;
        n->startPoint = b;
    }
    n->endPoint = n->startPoint + n->direction * n->length;
    n->shape = param->supportShape();
    QList<TreePtr> nodes{n};
    auto group = QSharedPointer<TrelGroup>::create();
    draw().fromSupport = m_pieceMaker.makePieces(group, nodes);
    // The branch belongs to the model of the support it grows from, or to none if that support
    // stands free. drawOverTrayBranch() reads the model back from the lowest piece.
    for (const PiecePtr &p : std::as_const(*drawing().fromSupport))
        if (p)
            p->setInstance(piece->instance());
    showDrawn(drawing().fromSupport);
    m_generating = !drawing().fromSupport->isEmpty();
    m_store.requestDraw();
}

// With the flag off, onDraging_GenSup_OnTray() returns at once, so dragging out a selection
// creates or moves no support.
void TrelSupportDrawSession::startSelectFromTray()
{
    qDebug("onDragingStart_Select_fromTray");
    m_generating = false;
}

// --- projection ---------------------------------------------------------------------------

QVector3D TrelSupportDrawSession::computeLineAndPlaneIntersection(QVector3D point)
{
    // The plane goes through the given point and faces the viewer. The mouse position is projected
    // onto it with m_matrix and m_screenPosition, so both have to be set for the current view
    // before the call.
    const QVector3D f = m_store.facingScreenNormal();
    TrelPlaneProjector projector(QVector4D(f, -QVector3D::dotProduct(f, point)));
    projector.setMVPWMatrix(m_matrix);
    QVector3D r;
    projector.project(m_screenPosition, r);
    const float a = m_store.supportContainerNode ? m_store.supportContainerNode->getAngle() : 0.0f;
    // Looking straight down the sine is 0: the height stays finite, scaled as at 0.999.
    const float s = std::sin(std::acos(std::min(std::abs(a), 0.999f)));
    // The angle value is used as a cosine. At 0.6 the sine is 0.8, and a height of 4 becomes 5,
    // which makes up for the foreshortening of a tilted view. Without a container node the cosine
    // is 0, the sine 1, and the height is kept.
    r.setZ(r.z() / s);
    return r;
}

// --- shared steps over the tray -----------------------------------------------------------

void TrelSupportDrawSession::removeDrawnPiece(const PieceList &drawn, TrelModelInstance *model,
                                              const TreePtr &node)
{
    // The strong handle keeps the piece alive until it has left the drawn list, its model or the
    // detached supports, and the scene. The tree links are not touched, so the caller has to cut
    // them.
    const PiecePtr piece = node ? node->supportInstance.toStrongRef() : PiecePtr();
    if (!piece)
        return;
    if (drawn)
        drawn->removeAll(piece);
    if (model)
        m_store.leaveModel(model, piece);
    else
        m_store.detachedSupports->removeAll(piece);
    if (m_store.supportContainerNode)
        m_store.supportContainerNode->removeChild(piece);
}

void TrelSupportDrawSession::followLittle(TrelSupportTreeData &little, const QVector3D &target)
{
    TrelChainShape::placeLittleSupport(little, little.startPoint, target);
    // The far end is stored in the next node as well, if the little support has one, so both have
    // to move together.
    if (const TreePtr end = little.nextNode.toStrongRef())
        end->endPoint = target;
}

// Takes off whatever stands below the body, a foot or the joint, head and touch point of a landing
// on a model, and returns the bare body with its downward link cut. A lowest node that is already
// a body comes back with nothing removed. The body keeps its old end point, so the caller must set
// a new one and reshape it.
TreePtr TrelSupportDrawSession::trimToBody(const PieceList &drawn, TrelModelInstance *model,
                                           const TreePtr &lowest)
{
    TreePtr body = lowest;
    if (lowest->type == Tree::SUPPORT_INTERNAL_TOUCH) {
        // Going up from the touch point through preNodes gives the head, the joint and then the
        // body. The handles are collected before any removal, and a chain without a joint is left
        // whole.
        const TreePtr head = firstBefore(*lowest);
        const TreePtr joint = head ? firstBefore(*head) : TreePtr();
        if (!joint)
            return {};
        removeDrawnPiece(drawn, model, lowest);
        removeDrawnPiece(drawn, model, head);
        removeDrawnPiece(drawn, model, joint);
        body = firstBefore(*joint);
    } else if (lowest->type == Tree::SUPPORT_FOOT) {
        removeDrawnPiece(drawn, model, lowest);
        body = firstBefore(*lowest);
    }
    if (!body || body->type != Tree::SUPPORT_BODY)
        return {};
    body->nextNode.clear();
    return body;
}

// True means that the move is finished; false means that the point lies on the tray and the caller
// must give the support a foot there. In the false case nothing has been changed.
bool TrelSupportDrawSession::followWithoutFoot(const PieceList &drawn, TrelModelInstance *model,
                                               const TreePtr &lowest, const QVector3D &trayPoint,
                                               bool onTrayPlane, bool little)
{
    if (little) {
        followLittle(*lowest, trayPoint);
        return true;
    }
    if (onTrayPlane)
        return false;
    // Off the tray: no foot, the body pointing at the point and stopping a radius short.
    if (const TreePtr body = trimToBody(drawn, model, lowest)) {
        body->direction = (trayPoint - body->startPoint).normalized();
        // For a body starting at (0, 0, 20) with a radius of 0.5 and a point at (0, 0, 5), the
        // distance is 15, the reach 14.5 and the end z = 5.5. A point closer than the radius gives
        // a reach of 0 instead of a body turned back on itself.
        const float reach
            = std::max(0.0f, drawDistance(trayPoint, body->startPoint) - body->startRadius);
        body->endPoint = body->startPoint + body->direction * reach;
        TrelChainShape::reshapeBody(*body);
    }
    // Also returned when no body was found, since off the tray the caller must not go on to build
    // a foot.
    return true;
}

// --- moves over the tray ------------------------------------------------------------------

void TrelSupportDrawSession::onDraging_GenSup_OnTray(QVector3D trayPoint, bool onTrayPlane,
                                                     TrelSupportInstance *hovered,
                                                     QVector3D hoveredPoint)
{
    qDebug("onDraging_GenSup_OnTray");
    if (!m_generating || !drawFinite(trayPoint))
        return;
    // A piece whose node is gone, or a hit that is no point, is no candidate.
    if (hovered && (!hovered->treeRelation() || !drawFinite(hoveredPoint)))
        hovered = nullptr;
    if (!drawing().fromModel.isEmpty())
        drawOverTrayFromModel(trayPoint, onTrayPlane, hovered, hoveredPoint);
    else if (drawing().fromTray)
        drawOverTrayFromTray();
    else if (drawing().fromSupport)
        drawOverTrayBranch(trayPoint, onTrayPlane, hovered, hoveredPoint);
    m_store.requestDraw();
}

void TrelSupportDrawSession::drawOverTrayFromModel(QVector3D trayPoint, bool onTrayPlane,
                                                   TrelSupportInstance *hovered,
                                                   QVector3D hoveredPoint)
{
    TrelModelInstance *k = drawing().fromModel.firstKey();
    const PieceList drawn = drawing().fromModel.first();
    const bool little = TrelSupportParam::Instance()->generateLittleSupport();
    const TreePtr l = lowestOf(drawn, little);
    if (!l)
        return;
    const PiecePtr lowestPiece = l->supportInstance.toStrongRef();
    // The lowest piece may not name a model yet, for instance a foot built without one. The map's
    // key then stands in for it.
    TrelModelInstance *m = lowestPiece && lowestPiece->instance() ? lowestPiece->instance() : k;
    draw().magnetic = hovered && !isDrawnPiece(hovered) ? hovered : nullptr;

    if (drawing().magnetic) {
        const TreePtr n = drawing().magnetic->treeRelation();
        QVector3D p = snapPoint(*n, hoveredPoint);
        if (little) {
            followLittle(*l, p);
            return;
        }
        if (n->type == Tree::SUPPORT_BODY) {
            // The junction is not allowed below the foot height: with a foot height of 2, a snap
            // at z = 0.8 is raised to 2.
            p.setZ(std::max(p.z(), TrelSupportParam::Instance()->footHeight()));
            TrelModelInstance *owner = drawing().magnetic->instance();
            // A support of another model is no target. The drawing keeps the shape it had, and no
            // piece changes its model.
            if (owner && owner != k)
                return;
            const TreePtr body = trimToBody(drawn, m, l);
            if (!body)
                return;
            body->endPoint = p;
            // A free-standing support joins the drawing's model as soon as it is snapped to, and
            // is remembered so that it can be given back. On the next move over it instance() is
            // set, so it isn't taken in a second time.
            if (!owner)
                adoptInto(m, n, true);
            TrelChainShape::reshapeBody(*body);
            return;
        }
    }
    // A hovered piece that is not a body ends up here too, and the drawing then simply follows the
    // tray point.
    if (followWithoutFoot(drawn, m, l, trayPoint, onTrayPlane, little))
        return;
    // Reached only with the point on the tray. A landing on a model is exchanged for a foot, an
    // existing foot is moved, and a bare body gets a new foot, so each later move finds a foot to
    // shift.
    switch (l->type) {
    case Tree::SUPPORT_INTERNAL_TOUCH:
        onUpdateChangeIntTouchToFoot_draggingGen(l.data(), trayPoint);
        break;
    case Tree::SUPPORT_FOOT:
        m_endShape.editOnUpdateFootPosOnPlate(l.data(), trayPoint);
        break;
    case Tree::SUPPORT_BODY:
        onAddFootOnModel_draggingGen(l.data(), trayPoint);
        break;
    default:
        break;
    }
}

void TrelSupportDrawSession::drawOverTrayFromTray()
{
    TreePtr body;
    // The node with nothing before it is the top of the chain, here the body. The foot has the
    // body in its preNodes.
    for (const PiecePtr &p : std::as_const(*drawing().fromTray))
        if (p && p->treeRelation() && p->treeRelation()->preNodes.isEmpty()) {
            body = p->treeRelation();
            break;
        }
    if (!body)
        return;
    const QVector3D q
        = computeLineAndPlaneIntersection(QVector3D(body->endPoint.x(), body->endPoint.y(), 0.0f));
    if (!drawFinite(q))
        return;
    const float f = TrelSupportParam::Instance()->footHeight();
    // The top must stay above the foot. With a foot height of 2, a mouse height of 7 is taken as
    // it is, while 1.2 gives 2.5, so a short body remains.
    const float h = q.z() > f ? q.z() : f + 0.5f;
    body->startPoint = QVector3D(body->endPoint.x(), body->endPoint.y(), h);
    TrelChainShape::reshapeBody(*body);
}

void TrelSupportDrawSession::drawOverTrayBranch(QVector3D trayPoint, bool onTrayPlane,
                                                TrelSupportInstance *hovered,
                                                QVector3D hoveredPoint)
{
    const PieceList drawn = drawing().fromSupport;
    const bool little = TrelSupportParam::Instance()->generateLittleSupport();
    const TreePtr l = lowestOf(drawn, little);
    if (!l)
        return;
    const PiecePtr lowestPiece = l->supportInstance.toStrongRef();
    TrelModelInstance *m = lowestPiece ? lowestPiece->instance() : nullptr;
    draw().magnetic = hovered && !isDrawnPiece(hovered) ? hovered : nullptr;

    // The support the branch starts from is no target, or the branch would end where it began. A
    // hovered piece without a node was dropped by onDraging_GenSup_OnTray(), so the node can be
    // read here. Unlike a drawing from a model, this one takes in no support when it snaps.
    if (drawing().magnetic && drawing().magnetic->treeRelation() != drawing().startNode) {
        const QVector3D p = snapPoint(*drawing().magnetic->treeRelation(), hoveredPoint);
        if (little) {
            followLittle(*l, p);
        } else if (l->type == Tree::SUPPORT_FOOT) {
            // The body is fetched before its foot is removed. It then ends directly on the hovered
            // support, as a strut between two supports.
            const TreePtr body = firstBefore(*l);
            removeDrawnPiece(drawn, m, l);
            if (body) {
                body->nextNode.clear();
                body->endPoint = p;
                TrelChainShape::reshapeBody(*body);
            }
        } else if (l->type == Tree::SUPPORT_BODY) {
            l->endPoint = p;
            TrelChainShape::reshapeBody(*l);
        }
        return;
    }
    if (followWithoutFoot(drawn, m, l, trayPoint, onTrayPlane, little))
        return;
    if (l->type == Tree::SUPPORT_FOOT) {
        m_endShape.editOnUpdateFootPosOnPlate(l.data(), trayPoint);
    } else if (l->type == Tree::SUPPORT_INTERNAL_TOUCH) {
        // Without a model the lower section is none of a model's pieces to take back.
        const TreePtr body = m ? trimToBody(drawn, m, l) : TreePtr();
        if (!body)
            return;
        // trimToBody() cut the body's downward link only. The start node's entry goes here, before
        // the attach command in footUnderBranch() is handed both nodes to join again.
        if (drawing().startNode)
            drawing().startNode->preNodes.removeAll(body);
        footUnderBranch(body, m, trayPoint);
    } else if (l->type == Tree::SUPPORT_BODY) {
        footUnderBranch(l, m, trayPoint);
    }
}

// Ends the body at the foot height above the point, puts a new foot under it and runs the attach
// command that ties the branch to its start node. With a foot height of 2 and a point at z = 0 the
// body ends at z = 2.
void TrelSupportDrawSession::footUnderBranch(const TreePtr &body, TrelModelInstance *model,
                                             const QVector3D &trayPoint)
{
    const float f = TrelSupportParam::Instance()->footHeight();
    body->endPoint = QVector3D(trayPoint.x(), trayPoint.y(), f + trayPoint.z());
    TrelChainShape::reshapeBody(*body);
    const TreePtr foot = footUnder(trayPoint, body->startRadius);
    drawLink(body, foot);
    QList<TreePtr> nodes{foot};
    auto group = QSharedPointer<TrelGroup>::create();
    const PieceList built = m_pieceMaker.makePieces(group, nodes);
    for (const PiecePtr &p : std::as_const(*built))
        if (p) {
            // makePieces() is called without a model, so the foot is assigned to one here. It
            // joins the drawn list before the command's info is filled, because the command works
            // on that list.
            p->setInstance(model);
            drawing().fromSupport->append(p);
        }

    CustomDragAttachSupportCommandInfo info;
    info.setDragingSupportTree(body);
    info.setDragingModelInstance(model);
    info.setAttachSupportTree(drawing().startNode);
    const PiecePtr start
        = drawing().startNode ? drawing().startNode->supportInstance.toStrongRef() : PiecePtr();
    info.setNextSupportAttachModelInstance(start ? start->instance() : nullptr);
    info.setSpSupportList(drawing().fromSupport);
    info.setDragingNextTree(foot);
    runInDrawStep(new CustomDragAttachSupportCommand(&m_operations, info, drawStep()));
}

// --- lower ends of a support drawn from a model -------------------------------------------

void TrelSupportDrawSession::onAddFootOnModel_draggingGen(TrelSupportTreeData *body,
                                                          QVector3D trayPoint)
{
    if (!body || !drawFinite(trayPoint) || drawing().fromModel.isEmpty())
        return;
    const PieceList drawn = drawing().fromModel.first();
    // Linking needs a shared handle, while the caller passes a bare address. A node that can't be
    // matched to a piece stops the method before the body is changed.
    const TreePtr shared = sharedOf(body, drawn);
    if (!shared)
        return;
    const float f = TrelSupportParam::Instance()->footHeight();
    const TreePtr foot = footUnder(trayPoint, body->startRadius);
    body->endPoint = QVector3D(trayPoint.x(), trayPoint.y(), f + trayPoint.z());
    // Direction and length follow the new end, as every other re-shape does.
    TrelChainShape::reshapeBody(*body);
    drawLink(shared, foot);
    QList<TreePtr> nodes{foot};
    auto group = QSharedPointer<TrelGroup>::create();
    const PieceList built = m_pieceMaker.makePieces(group, nodes);
    // This is the list held in the fromModel map, so the command that is given the map below also
    // covers the new foot.
    drawn->append(*built);
    runInDrawStep(
        new CustomDragSingleSupportCommand(&m_operations, drawing().fromModel, drawStep()));
}

void TrelSupportDrawSession::onUpdateChangeIntTouchToFoot_draggingGen(TrelSupportTreeData *node,
                                                                      QVector3D trayPoint)
{
    if (!node || drawing().fromModel.isEmpty())
        return;
    TreePtr body = firstBefore(*node);
    // The body is searched for upwards, at most eight nodes, so a damaged chain that loops can't
    // hang the move.
    for (int guard = 0; body && body->type != Tree::SUPPORT_BODY && guard < 8; ++guard)
        body = firstBefore(*body);
    TrelModelInstance *k = drawing().fromModel.firstKey();
    const PieceList drawn = drawing().fromModel.first();
    if (!body || body->type != Tree::SUPPORT_BODY || !k)
        return;
    // The downward links are weak, so the three nodes are taken into strong handles before their
    // pieces leave. The node passed in by address is normally among them and has to outlive the
    // removals.
    const TreePtr joint = body->nextNode.toStrongRef();
    const TreePtr head = joint ? joint->nextNode.toStrongRef() : TreePtr();
    const TreePtr touch = head ? head->nextNode.toStrongRef() : TreePtr();
    for (const TreePtr &n : {joint, head, touch})
        removeDrawnPiece(drawn, k, n);
    if (joint)
        joint->preNodes.removeAll(body);
    body->nextNode.clear();
    onAddFootOnModel_draggingGen(body.data(), trayPoint);
}

// Exchanges a foot for a landing on a model. The foot's piece must already belong to a model;
// otherwise the method returns with everything unchanged.
void TrelSupportDrawSession::onUpdateFootPositionOnModel_dragging(TrelSupportTreeData *foot,
                                                                  QVector3D point, QVector3D normal)
{
    if (!foot || drawing().fromModel.isEmpty())
        return;
    const TreePtr body = firstBefore(*foot);
    const PiecePtr footPiece = foot->supportInstance.toStrongRef();
    TrelModelInstance *m = footPiece ? footPiece->instance() : nullptr;
    if (!body || !m)
        return;
    const PieceList drawn = drawing().fromModel.first();
    drawn->removeAll(footPiece);
    m_store.leaveModel(m, footPiece);
    if (m_store.supportContainerNode)
        m_store.supportContainerNode->removeChild(footPiece);
    // The link is cut on both sides, so that the body has a free lower end for the new joint and
    // the old foot no longer counts the body as its predecessor.
    foot->preNodes.removeAll(body);
    body->nextNode.clear();
    onAddInternalTouchPointOnModel(body.data(), point, normal);
}

void TrelSupportDrawSession::onAddInternalTouchPointOnModel(TrelSupportTreeData *body,
                                                            QVector3D point, QVector3D normal)
{
    const QVector3D n = normal.normalized();
    if (!body || drawing().fromModel.isEmpty() || !drawFinite(point) || !drawFinite(normal)
        || n.isNull())
        return;
    TrelModelInstance *k = drawing().fromModel.firstKey();
    const PieceList drawn = drawing().fromModel.first();
    const TreePtr shared = sharedOf(body, drawn);
    if (!shared)
        return;
    // With a landing at (0, 0, 10), d = (0, 0, 1) and a head length of 3, the body ends at z = 13
    // and the lower head spans z = 10 to 13, its direction pointing back down to the surface.
    const QVector3D d = landingDirection(normal);
    for (const PiecePtr &p : std::as_const(*drawn))
        if (p)
            p->setInstance(k);

    const TrelSupportParam *param = TrelSupportParam::Instance();
    const float touchR = param->supportTouchPointRadius();
    const float headLen = param->supportHeadLength();
    // The body comes down to the head's end, so the head keeps its length and direction.
    body->endPoint = point + headLen * d;
    TrelChainShape::reshapeBody(*body);
    auto lowerHead
        = drawNode(Tree::SUPPORT_LOWER_HEAD, point, touchR * param->currentTouchHeadRate());
    lowerHead->endPoint = body->endPoint;
    lowerHead->endRadius = body->endRadius;
    lowerHead->length = headLen;
    lowerHead->direction = -d;
    auto touch = drawNode(Tree::SUPPORT_INTERNAL_TOUCH, point, touchR);
    auto joint = drawNode(Tree::SUPPORT_LOWER_JOINT, body->endPoint, body->startRadius);
    // The order body, joint, lower head, touch point is a rule that trimToBody() and
    // onUpdateChangeIntTouchToFoot_draggingGen() depend on when they walk this end and take it off
    // again.
    drawLink(shared, joint);
    drawLink(joint, lowerHead);
    drawLink(lowerHead, touch);
    QList<TreePtr> nodes{lowerHead, touch, joint};
    auto group = QSharedPointer<TrelGroup>::create();
    drawn->append(*m_pieceMaker.makePieces(group, nodes));
    runInDrawStep(
        new CustomDragSingleSupportCommand(&m_operations, drawing().fromModel, drawStep()));
}

void TrelSupportDrawSession::onAddTouchPointOnModel(TreePtr node, QVector3D point, QVector3D normal)
{
    if (!node || drawing().fromModel.isEmpty() || !drawFinite(point) || !drawFinite(normal))
        return;
    TrelModelInstance *k = drawing().fromModel.firstKey();
    const PieceList drawn = drawing().fromModel.first();
    for (const PiecePtr &p : std::as_const(*drawn))
        if (p)
            p->setInstance(k);
    const TrelSupportParam *param = TrelSupportParam::Instance();
    const float touchR = param->supportTouchPointRadius();
    auto head = drawNode(Tree::SUPPORT_HEAD, point, touchR * param->currentTouchHeadRate());
    head->endPoint = node->endPoint;
    head->endRadius = node->endRadius;
    head->length = param->supportHeadLength();
    head->direction = -normal.normalized();
    auto touch = drawNode(Tree::SUPPORT_TOUCH, point, node->startRadius);
    auto joint = drawNode(Tree::SUPPORT_JOINT, node->endPoint, node->startRadius);
    drawLink(touch, head);
    drawLink(head, joint);
    // The links to the given node are set by hand: its preNodes are replaced, not added to, so the
    // new joint becomes its sole predecessor and earlier ones are dropped.
    joint->nextNode = node;
    node->preNodes = {joint};
    QList<TreePtr> nodes{head, touch, joint};
    auto group = QSharedPointer<TrelGroup>::create();
    drawn->append(*m_pieceMaker.makePieces(group, nodes));
    runInDrawStep(
        new CustomDragSingleSupportCommand(&m_operations, drawing().fromModel, drawStep()));
}

// --- supports taken in while snapping ------------------------------------------------------

void TrelSupportDrawSession::adoptInto(TrelModelInstance *model, const TreePtr &node, bool remember)
{
    // Moves a node's piece and that of the node directly below it into the model, for instance a
    // body with its foot. Nodes further along or above are not touched.
    if (!model || !node)
        return;
    const TreePtr below = node->nextNode.toStrongRef();
    for (const TreePtr &n : {node, below}) {
        const PiecePtr piece = n ? n->supportInstance.toStrongRef() : PiecePtr();
        if (!piece)
            continue;
        piece->setInstance(model);
        m_store.putInto(model, piece);
    }
    // Without this entry revertAdoptions() can't undo the move, so a caller that passes false
    // makes it final.
    if (remember)
        draw().adopted.append({node, model});
}

// Gives the remembered supports back to the tray, except the one whose node is kept because the
// drawing really ended on it.
void TrelSupportDrawSession::revertAdoptions(const TreePtr &kept)
{
    for (const auto &adopted : std::as_const(drawing().adopted)) {
        if (adopted.first == kept)
            continue;
        const TreePtr below = adopted.first->nextNode.toStrongRef();
        for (const TreePtr &n : {adopted.first, below}) {
            const PiecePtr piece = n ? n->supportInstance.toStrongRef() : PiecePtr();
            // A piece that has since gone to a different model, or to none, is no longer this
            // drawing's to move.
            if (!piece || piece->instance() != adopted.second)
                continue;
            m_store.leaveModel(adopted.second, piece);
            piece->setInstance(nullptr);
            m_store.putBack(nullptr, piece);
        }
        // The last piece leaving a model would otherwise leave an empty list behind under that
        // model.
        if (const PieceList list = m_store.supportPieces.value(adopted.second);
            list && list->isEmpty())
            m_store.dropEmptyEntry(adopted.second);
    }
    // The kept support is forgotten as well, so a later discard leaves it with the model.
    m_state.adopted.clear();
}
