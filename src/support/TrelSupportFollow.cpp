// Supports that follow their model: moves, turns about the vertical axis, mirrors in x and
// y, and copies for a duplicated model.

#include "support/TrelSupportFollow.h"

#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportChangeVistors.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportPieces.h"
#include "support/TrelSupportStore.h"
#include "support/TrelSupportTreeData.h"

#include <QHash>

#include <limits>

using FollowNode = TrelSupportTreeData;

namespace {

// The centre of the bounding box, not the mean: x values 0, 1 and 10 give 5. An empty list gives
// the zero vector, because the two starting limits cancel each other out.
QVector3D boxCentre(const QList<QVector3D> &points)
{
    QVector3D low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::max());
    QVector3D high = -low;
    for (const QVector3D &p : points) {
        low = QVector3D(qMin(low.x(), p.x()), qMin(low.y(), p.y()), qMin(low.z(), p.z()));
        high = QVector3D(qMax(high.x(), p.x()), qMax(high.y(), p.y()), qMax(high.z(), p.z()));
    }
    return (low + high) * 0.5f;
}

// m only shifts: its linear part is the identity. The z part may be anything, since a base
// stays on the tray whatever the heights of its points.
bool onlyShifts(const QMatrix4x4 &m)
{
    // Checks the first three columns including the bottom row; the last column is the shift, of
    // which only the corner element must be 1. The exact comparison works because translating an
    // identity matrix leaves these elements untouched. Even a tiny turn fails it and leads to a
    // rebuild.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (m(r, c) != (r == c ? 1.0f : 0.0f))
                return false;
    return m(3, 3) == 1.0f;
}

// Shifts a base with its model instead of building it again: the plate of shifted points is
// the old plate shifted, up to the rounding of the builder's 0.01 mm grid (the builder reads
// only the points' x and y, and its mesh is centred on the piece, which sits at the centre
// of the points). Only a mesh built from exactly the node's points and sizes is shifted;
// anything else is built anew. So is a turn: the builder rounds the corners of every grown
// bar to its 0.01 mm grid in the tray's axes, so a bar's width, and the plate's area, follow
// its direction (a dozen feet joined by the same bars give plates 0.6 % apart at 0, 20, 37
// and 90 degrees; a plate turned as a whole stays within 20 um of a rebuild but not within
// its area). The Triangular and Full plates also grow their skirt along the rim's box in the
// tray's axes, and the tree of bars may break ties between equal lengths differently, since
// they follow the order in which the triangulation lists its edges.
bool shiftBuiltBase(TrelSupportBase &base, FollowNode &node, const QMatrix4x4 &m,
                    const QList<QVector3D> &moved)
{
    // All checks come before the first change, so a refusal leaves piece and node as they were and
    // the caller can still rebuild from them. The sizes are compared exactly, since any difference
    // means the mesh was not built from this node.
    const QSharedPointer<TrelSupportData> data = base.getData();
    if (!data || data->isEmpty() || !onlyShifts(m) || node.baseStyle != base.getBaseType()
        || node.length != base.getThickness() || node.startRadius != base.getRadius()
        || moved.size() != node.points.size() || base.getPoints() != node.points)
        return false;
    // The mesh data stays the same; the new points only move the matrix, which therefore has to be
    // recalculated after they are set. The node gets the same points, or the next move would fail
    // the comparison above and rebuild the base.
    base.setPoints(moved);
    base.calculateMatrix();
    node.points = moved;
    return true;
}

} // namespace

TrelSupportFollow::TrelSupportFollow(TrelSupportStore &store)
    : m_store(store)
{}

TrelSupportFollow::~TrelSupportFollow() = default;

// The delta is the step since the last call, not the total of a drag, because it is added to where
// the pieces already are. A model without a group or a piece list is passed over.
void TrelSupportFollow::onSelectedMoving(TrelModelInstance *instance, QVector3D delta)
{
    if (!m_store.supportGroups.contains(instance))
        return;
    const QSharedPointer<TrelSupportList> pieces = m_store.supportPieces.value(instance);
    if (!pieces)
        return;
    for (const QSharedPointer<TrelSupportInstance> &piece : std::as_const(*pieces))
        updateSupportPosition(piece, delta);
}

// The rotation is likewise a step that is applied to the pieces' present places. It turns them
// about the model's position.
void TrelSupportFollow::onSelectedBeginRotate(TrelModelInstance *instance,
                                              const QQuaternion &rotation)
{
    if (!instance || !m_store.supportGroups.contains(instance))
        return;
    const QSharedPointer<TrelSupportList> pieces = m_store.supportPieces.value(instance);
    if (!pieces)
        return;
    // An odd number of mirrored axes turns the world the other way.
    const int mirror = instance->getMirrorFlag();
    // These values have an odd number of bits set: 7 is 4 + 2 + 1, three axes. With 3, 5 or 6 two
    // axes are mirrored, the two reversals cancel out and the rotation is used as given.
    const bool odd = mirror == 1 || mirror == 2 || mirror == 4 || mirror == 7;
    const QQuaternion q = odd ? rotation.inverted() : rotation;
    // The inverse of a zero quaternion is zero: no turn at all.
    if (q.lengthSquared() <= 1e-12f)
        return;
    const QVector3D centre = instance->getPosition();
    for (const QSharedPointer<TrelSupportInstance> &piece : std::as_const(*pieces))
        updateSupportForRotate(piece, q, centre);
}

void TrelSupportFollow::updateSupportPosition(const QSharedPointer<TrelSupportInstance> &piece,
                                              const QVector3D &delta)
{
    QMatrix4x4 m;
    m.translate(delta);
    updateSupport(piece, m);
}

void TrelSupportFollow::updateSupportForRotate(const QSharedPointer<TrelSupportInstance> &piece,
                                               const QQuaternion &rotation, const QVector3D &centre)
{
    QMatrix4x4 m;
    // The matrix applies these steps from last to first: the centre to the origin, the turn, and
    // back again. For a quarter turn about z and a centre of (10, 0, 0), the point (12, 0, 0)
    // becomes (2, 0, 0), then (0, 2, 0), then (10, 2, 0). QMatrix4x4::rotate expects a unit
    // quaternion.
    m.translate(centre);
    m.rotate(rotation);
    m.translate(-centre);
    updateSupport(piece, m);
}

// Applies one step to a piece and to its node together. Later steps, copies and mirrors start from
// the values stored here, so both sides have to be written each time. The node's length and radii
// stay as they are, which holds for shifts and turns but would not for a matrix that scales.
void TrelSupportFollow::updateSupport(const QSharedPointer<TrelSupportInstance> &piece,
                                      const QMatrix4x4 &m)
{
    const QSharedPointer<FollowNode> node = piece ? piece->treeRelation() : nullptr;
    if (!node)
        return;
    switch (node->type) {
    case FollowNode::SUPPORT_TOUCH:
    case FollowNode::SUPPORT_INTERNAL_TOUCH:
    case FollowNode::SUPPORT_JOINT:
    case FollowNode::SUPPORT_LOWER_JOINT: {
        // The place is taken from the piece and then written to the node, so the node follows even
        // if the two had drifted apart.
        const QVector3D p = m.map(piece->getPosition());
        piece->setPosition(p);
        node->startPoint = p;
        break;
    }
    case FollowNode::SUPPORT_HEAD:
    case FollowNode::SUPPORT_LOWER_HEAD:
        // If the piece is not of the class its node type calls for, neither the piece nor the node
        // is changed, so they cannot part ways.
        if (auto *head = dynamic_cast<TrelSupportHead *>(piece.data())) {
            const QVector3D s = m.map(node->startPoint), e = m.map(node->endPoint);
            head->setStartCenter(s);
            head->setEndCenter(e);
            // Needed once both ends are set, because the matrix depends on the pair.
            head->calculateMatrix();
            node->startPoint = s;
            node->endPoint = e;
            // A head's direction runs from its end to its start, towards the model's surface. This
            // is the opposite of a body's direction below, so the two branches cannot share the
            // line.
            node->direction = (s - e).normalized();
        }
        break;
    case FollowNode::SUPPORT_BODY:
    case FollowNode::SUPPORT_CONNECTION:
    case FollowNode::SUPPORT_LITTLE:
        if (auto *body = dynamic_cast<TrelSupportBody *>(piece.data())) {
            const QVector3D s = m.map(node->startPoint), e = m.map(node->endPoint);
            body->setStartPoint(s);
            body->setEndPoint(e);
            body->calcMatrix();
            node->startPoint = s;
            node->endPoint = e;
            node->direction = (e - s).normalized();
        }
        break;
    case FollowNode::SUPPORT_FOOT:
        if (auto *foot = dynamic_cast<TrelSupportFoot *>(piece.data())) {
            const QVector3D s = m.map(node->startPoint), e = m.map(node->endPoint);
            foot->setStartPoint(s);
            foot->setEndPoint(e);
            foot->calcMatrix();
            node->startPoint = s;
            node->endPoint = e;
        }
        break;
    case FollowNode::SUPPORT_BASE: {
        // The base sits at the centre of its points in x and y: the offset only brings the
        // points to the piece's height.
        const QVector3D offset = piece->getPosition() - boxCentre(node->points);
        // The moved points are worked out first because both ways of updating the base need them,
        // and the node's old points must survive until shiftBuiltBase has compared them.
        QList<QVector3D> moved;
        moved.reserve(node->points.size());
        for (const QVector3D &p : std::as_const(node->points))
            moved.append(m.map(p + offset));
        auto *base = dynamic_cast<TrelSupportBase *>(piece.data());
        // The cheap shift is tried first; a turn, an empty mesh or a mismatch between node and
        // piece falls back to a new mesh.
        if (!base || !shiftBuiltBase(*base, *node, m, moved))
            rebuildBase(piece, moved);
        break;
    }
    default:
        break;
    }
}

// Builds a second base from the new points and takes over just its mesh data. The existing piece
// object stays in place, so lists, groups and node links that refer to it remain valid.
void TrelSupportFollow::rebuildBase(const QSharedPointer<TrelSupportInstance> &piece,
                                    const QList<QVector3D> &points)
{
    auto *base = dynamic_cast<TrelSupportBase *>(piece.data());
    const QSharedPointer<FollowNode> node = piece->treeRelation();
    if (!base || !node)
        return;
    node->points = points;
    TrelGeneralSupportFactory1 factory;
    // Style, thickness and radius come from the node, so they are what the base keeps, whatever
    // the current support settings are.
    const QSharedPointer<TrelSupportInstance> rebuilt = factory.createSupportBaseInstance(
        points, QVector3D(0, 0, 0), node->baseStyle, node->length, node->startRadius);
    auto *fresh = dynamic_cast<TrelSupportBase *>(rebuilt.data());
    base->setPoints(points);
    // If the factory returned something other than a base, the piece gets empty data rather than a
    // null pointer.
    base->setData(fresh ? fresh->getData() : QSharedPointer<TrelSupportData>::create());
}

// --- mirroring ------------------------------------------------------------------------

void TrelSupportFollow::onMirrorSupports(TrelModelInstance *,
                                         const QSharedPointer<TrelSupportList> &pieces, int axis,
                                         float plane)
{
    // Here 1 stands for x and 2 for y, while mirrorSupport takes the vector index 0 or 1. Any
    // other axis leaves the supports unchanged.
    if (!pieces || (axis != 1 && axis != 2))
        return;
    for (const QSharedPointer<TrelSupportInstance> &piece : std::as_const(*pieces)) {
        if (!piece)
            continue;
        if (axis == 1)
            updateSupportInstanceByX(piece->treeRelation(), plane);
        else
            updateSupportInstanceByY(piece->treeRelation(), plane);
    }
}

void TrelSupportFollow::updateSupportInstanceByX(const QSharedPointer<TrelSupportTreeData> &node,
                                                 float c)
{
    mirrorSupport(node, c, 0);
}

void TrelSupportFollow::updateSupportInstanceByY(const QSharedPointer<TrelSupportTreeData> &node,
                                                 float c)
{
    mirrorSupport(node, c, 1);
}

void TrelSupportFollow::mirrorSupport(const QSharedPointer<TrelSupportTreeData> &node, float c,
                                      int axis)
{
    // The node knows its piece through a weak reference. If the piece is gone, the node is left
    // unmirrored as well.
    const QSharedPointer<TrelSupportInstance> piece
        = node ? node->supportInstance.toStrongRef() : nullptr;
    if (!piece)
        return;
    // Reflect the coordinate of the axis (0 x, 1 y) in the plane through c; the other stays.
    const auto reflect = [&](QVector3D v) {
        // With the plane at c = 5, a coordinate of 8 becomes 2 * 5 - 8 = 2, and reflecting again
        // gives 8. The vector is passed by value, so the original is not altered.
        v[axis] = 2.0f * c - v[axis];
        return v;
    };
    const QVector3D p = piece->getPosition();
    // Taken before anything is written, because the lambda below overwrites both ends and then
    // needs the old half span.
    const QVector3D half = (node->endPoint - node->startPoint) * 0.5f;
    // Rebuilds both ends around the piece's position in x and y, with the heights taken from the
    // node, and then reflects them. With p.x = 4, half.x = 1 and c = 0, the ends 3 and 5 become -3
    // and -5: start stays start, so the chain's order is kept.
    const auto ends = [&] {
        QVector3D s(p.x() - half.x(), p.y() - half.y(), node->startPoint.z());
        QVector3D e(p.x() + half.x(), p.y() + half.y(), node->endPoint.z());
        node->startPoint = reflect(s);
        node->endPoint = reflect(e);
    };
    switch (node->type) {
    case FollowNode::SUPPORT_TOUCH:
    case FollowNode::SUPPORT_INTERNAL_TOUCH:
    case FollowNode::SUPPORT_JOINT:
    case FollowNode::SUPPORT_LOWER_JOINT: {
        // As in the lambda above, x and y come from the piece and the height from the node.
        node->startPoint = reflect(QVector3D(p.x(), p.y(), node->startPoint.z()));
        const bool touch = node->type == FollowNode::SUPPORT_TOUCH
                           || node->type == FollowNode::SUPPORT_INTERNAL_TOUCH;
        if (touch) {
            TrelTouchPointPositionChangedVistor visitor(node->startPoint);
            piece->accept(visitor);
        } else {
            TrelJointPositionChangedVistor visitor(node->startPoint);
            piece->accept(visitor);
        }
        break;
    }
    case FollowNode::SUPPORT_HEAD:
    case FollowNode::SUPPORT_LOWER_HEAD:
        if (auto *head = dynamic_cast<TrelSupportHead *>(piece.data())) {
            ends();
            // A direction has no place, so mirroring flips the sign of the one component and c
            // plays no part. It must happen once per call; a second flip would undo it.
            node->direction[axis] = -node->direction[axis];
            TrelHeadChangedVistor visitor(node->startPoint, node->endPoint, node->startRadius,
                                          node->endRadius);
            piece->accept(visitor);
            head->setStartCenter(node->startPoint);
            head->setEndCenter(node->endPoint);
            // The visitor may or may not supply a new mesh. Without one the old mesh stays, and
            // the matrix has to be brought up to date with the new centres.
            if (visitor.newSupportData())
                head->setData(visitor.newSupportData());
            else
                head->calculateMatrix();
        }
        break;
    case FollowNode::SUPPORT_BODY:
    case FollowNode::SUPPORT_CONNECTION:
    case FollowNode::SUPPORT_LITTLE: {
        // The node is changed first because the visitor is built from its new ends.
        ends();
        node->direction[axis] = -node->direction[axis];
        TrelBodyPositionChangedVistor visitor(node->startRadius, node->startPoint, node->endPoint);
        piece->accept(visitor);
        break;
    }
    case FollowNode::SUPPORT_FOOT: {
        ends();
        TrelFootPositionChangedVistor visitor(node->startPoint, node->endPoint);
        piece->accept(visitor);
        break;
    }
    case FollowNode::SUPPORT_BASE: {
        // A base without points keeps them (and its mesh).
        if (node->points.isEmpty())
            break;
        QList<QVector3D> mirrored;
        mirrored.reserve(node->points.size());
        for (const QVector3D &q : std::as_const(node->points))
            mirrored.append(reflect(q));
        auto *base = dynamic_cast<TrelSupportBase *>(piece.data());
        // A base that has a mesh needs a new one, since a reflection is no mere shift. A base
        // without one only gets its points mirrored, so no mesh appears where there was none.
        if (base && base->getData() && !base->getData()->isEmpty())
            rebuildBase(piece, mirrored);
        else
            node->points = mirrored;
        break;
    }
    default:
        break;
    }
}

// --- copies for a duplicated model ----------------------------------------------------

void TrelSupportFollow::onCopySupportsToInstance(TrelModelInstance *copy,
                                                 const QSharedPointer<TrelSupportList> &pieces,
                                                 const QVector3D &offset,
                                                 const QSharedPointer<TrelGroup> &group,
                                                 const QSharedPointer<TrelSupportList> &copies)
{
    // Works in two passes: first the pieces and their nodes are copied, then the links between the
    // nodes. New pieces are added to whatever copies already holds. A null group is allowed and
    // just means that the pieces are not added to a scene group.
    if (!pieces || !copies)
        return;
    TrelGeneralSupportFactory1 factory;
    // Both maps lead from an original's address to its copy, and the second pass uses them to
    // translate links.
    QHash<const TrelSupportInstance *, QSharedPointer<TrelSupportInstance>> pieceCopy;
    QHash<const FollowNode *, QSharedPointer<FollowNode>> nodeCopy;
    QList<QPair<QSharedPointer<TrelSupportInstance>, QSharedPointer<TrelSupportInstance>>> made;

    for (const QSharedPointer<TrelSupportInstance> &p : std::as_const(*pieces)) {
        // A piece without a node is not copied, since its type is known only from the node.
        const QSharedPointer<FollowNode> node = p ? p->treeRelation() : nullptr;
        if (!node)
            continue;
        QSharedPointer<TrelSupportInstance> piece;
        switch (node->type) {
        case FollowNode::SUPPORT_TOUCH:
        case FollowNode::SUPPORT_INTERNAL_TOUCH:
            // For this and the other shapes up to the foot, the geometry is read from the piece
            // itself; the base below is built from its node instead.
            if (auto *t = dynamic_cast<TrelTouchSupportInstance *>(p.data()))
                piece = factory.createSupportTouchPointInstance(t->getCenter() + offset,
                                                                t->getRadius());
            break;
        case FollowNode::SUPPORT_HEAD:
        case FollowNode::SUPPORT_LOWER_HEAD:
            if (auto *h = dynamic_cast<TrelSupportHead *>(p.data()))
                piece = factory.createSupportHeadInstance(h->getStartCenter() + offset,
                                                          h->getEndCenter() + offset,
                                                          h->getStartRadius(), h->getEndRadius());
            break;
        case FollowNode::SUPPORT_JOINT:
        case FollowNode::SUPPORT_LOWER_JOINT:
            if (auto *j = dynamic_cast<TrelSupportJoint *>(p.data()))
                piece
                    = factory.createSupportJointInstance(j->getPosition() + offset, j->getRadius());
            break;
        case FollowNode::SUPPORT_BODY:
        case FollowNode::SUPPORT_CONNECTION:
        case FollowNode::SUPPORT_LITTLE:
            // All three types become plain body pieces. What tells them apart is the node type,
            // which the twin takes over further down.
            if (auto *b = dynamic_cast<TrelSupportBody *>(p.data()))
                piece = factory.createSupportBodyInstance(b->shape(), b->startPoint() + offset,
                                                          b->endPoint() + offset, b->radius());
            break;
        case FollowNode::SUPPORT_FOOT:
            if (auto *f = dynamic_cast<TrelSupportFoot *>(p.data()))
                piece = factory.createSupportFootInstance(f->shape(), f->startPoint() + offset,
                                                          f->endPoint() + offset, f->radius());
            break;
        case FollowNode::SUPPORT_BASE: {
            QList<QVector3D> points;
            for (const QVector3D &q : std::as_const(node->points))
                points.append(q + offset);
            // The mesh is built anew from the shifted points, with the node's length as thickness
            // and its startRadius as radius.
            piece = factory.createSupportBaseInstance(points, QVector3D(0, 0, 0), node->baseStyle,
                                                      node->length, node->startRadius);
            break;
        }
        default:
            break;
        }
        // No copy was made when the node type is not handled or the piece is of another class.
        // Leaving it out here also keeps it out of the maps, so links to it come out empty.
        if (!piece)
            continue;
        piece->setInstance(copy);
        piece->setIndex(p->index());
        piece->setInEdit(p->isInEdit());
        copies->append(piece);
        pieceCopy.insert(p.data(), piece);
        if (group)
            group->addChild(piece);

        // Several pieces may share one node. The first of them creates the twin and the others
        // find it, so their copies share a node in the same way.
        QSharedPointer<FollowNode> twin = nodeCopy.value(node.data());
        if (!twin) {
            twin = QSharedPointer<FollowNode>::create();
            twin->startPoint = node->startPoint + offset;
            twin->startRadius = node->startRadius;
            twin->endPoint = node->endPoint + offset;
            twin->endRadius = node->endRadius;
            // A shift leaves direction, length and radii alone; only the points take the offset.
            twin->direction = node->direction;
            twin->length = node->length;
            twin->marked = node->marked;
            twin->type = node->type;
            twin->shape = node->shape;
            twin->baseStyle = node->baseStyle;
            for (const QVector3D &q : std::as_const(node->points))
                twin->points.append(q + offset);
            nodeCopy.insert(node.data(), twin);
        }
        piece->setTreeRelation(twin);
        made.append({p, piece});
    }

    // Links between the copies; a link to something not copied stays empty.
    QSet<const FollowNode *> linked;
    // This has to wait until all twins exist, because a node may link to one that comes later in
    // the list, such as a body to its foot.
    for (const auto &pair : std::as_const(made)) {
        const QSharedPointer<FollowNode> node = pair.first->treeRelation();
        // A node shared by several pieces is handled once; a second time would append its links
        // again and double them.
        if (linked.contains(node.data()))
            continue;
        linked.insert(node.data());
        const QSharedPointer<FollowNode> twin = nodeCopy.value(node.data());
        // An uncopied neighbour adds a null entry instead of being skipped, so the twin's list has
        // the same length and order as the original's.
        for (const QSharedPointer<FollowNode> &pre : std::as_const(node->preNodes))
            twin->preNodes.append(nodeCopy.value(pre.data()));
        for (const QSharedPointer<FollowNode> &conn : std::as_const(node->connections))
            twin->connections.append(nodeCopy.value(conn.data()));
        // These are plain pointers that own nothing, so the twin they point to has to be kept
        // alive by other references.
        for (const FollowNode *body : std::as_const(node->connectedBodies))
            twin->connectedBodies.append(nodeCopy.value(body).data());
        const QSharedPointer<FollowNode> next = node->nextNode.toStrongRef();
        twin->nextNode = next ? nodeCopy.value(next.data()) : QSharedPointer<FollowNode>();
        // The owner is looked up instead of using the copy in this pair, because a node shared by
        // several pieces names just one of them, and it need not be this one.
        const QSharedPointer<TrelSupportInstance> owner = node->supportInstance.toStrongRef();
        twin->supportInstance
            = owner ? pieceCopy.value(owner.data()) : QSharedPointer<TrelSupportInstance>();
    }
}
