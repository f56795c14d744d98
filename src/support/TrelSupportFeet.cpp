/*
 * Finishes the support chains at their lower ends and turns the finished chains into pieces. Each
 * body that still has nothing below it is probed downwards and then gets a foot on the tray, gets
 * a lower head on the model, or is dropped with what it carries. Dropped nodes are first queued in
 * m_removedTreeDataList and leave m_treeDataList in a sweep, so the tree has to be completed
 * before pieces are generated from it. Touch points that lose their support are recorded with a
 * reason, which feeds the count, the positions and the log line.
 */
#include "support/TrelCreateSupportStrategy.h"

#include "scenegraph/TrelGeometryUtils.h"
#include "support/TrelSupportPieceBuilder.h"
#include "support/TrelSupportTreeData.h"

#include <QMap>
#include <QQuaternion>
#include <QSet>

#include <algorithm>

namespace {

using Node = QSharedPointer<TrelSupportTreeData>;

// Joins two nodes in both directions. The link down is a weak reference, so it does not keep the
// lower node alive; the link up replaces any earlier ones, so this suits a lower node with a
// single node above it.
void link(const Node &upper, const Node &lower)
{
    upper->nextNode = lower;
    lower->preNodes = {upper};
}

// Keeps end, direction and length in step; setting endPoint alone would leave the other two stale.
// If end equals the start, the direction becomes the null vector and the length 0.
void setFootEnd(TrelSupportTreeData &node, const QVector3D &end)
{
    node.endPoint = end;
    node.direction = (end - node.startPoint).normalized();
    node.length = (node.startPoint - end).length();
}

// Takes every listed node out of list once per entry.
void sweep(TrelCreateSupportStrategy::TreeDataList &list,
           TrelCreateSupportStrategy::TreeDataList &removed)
{
    if (removed.isEmpty())
        return;
    // Counts entries per node address. A node queued once but listed twice loses its first entry
    // and keeps the second; a node queued more often than it is listed just leaves a count unused.
    QHash<TrelSupportTreeData *, int> pending;
    for (const Node &node : std::as_const(removed))
        ++pending[node.data()];
    // Copying the survivors keeps their order and takes one pass, instead of shifting the list for
    // every node removed.
    TrelCreateSupportStrategy::TreeDataList kept;
    kept.reserve(list.size());
    for (const Node &node : std::as_const(list)) {
        auto it = pending.find(node.data());
        if (it != pending.end() && it.value() > 0) {
            --it.value();
            continue;
        }
        kept.append(node);
    }
    list = kept;
    removed.clear();
}

} // namespace

// Gives the point where the foot stands on the tray. If the tilted line yields no intersection,
// the foot goes straight below the point.
void TrelCreateSupportStrategy::rotateSupport(QVector3D point, QVector3D &out, float angle) const
{
    if (!tiltedTrayPoint(m_modelBounds, point, out, angle))
        out = QVector3D(point.x(), point.y(), 0.0f);
}

bool TrelCreateSupportStrategy::tiltedTrayPoint(const TrelBoundingBoxf &bounds,
                                                const QVector3D &point, QVector3D &out, float angle)
{
    // Without valid bounds, outward is measured from the origin.
    const QVector3D c = bounds.valid() ? bounds.center() : QVector3D();
    const QVector3D u = QVector3D(point.x() - c.x(), point.y() - c.y(), 0.0f).normalized();
    // The unit vector in the tray's plane that points from the model's centre to the point, so a
    // tilted foot leans away from the model.
    QVector3D v(0.0f, 0.0f, -1.0f);
    // Right above the centre there is no outward side; such a foot stands straight.
    if (!u.isNull() && angle > 0.0f && angle <= 89.0f)
        v = QQuaternion::fromAxisAndAngle(QVector3D(u.y(), -u.x(), 0.0f), angle).rotatedVector(v);
    // Turning straight down about the axis (u.y, -u.x, 0) swings it towards u. With the centre at
    // x 0, y 0, an angle of 45 and a point (10, 0, 20), the line meets the plane z = 0 at (30, 0,
    // 0). The limit of 89 degrees keeps the line from running parallel to the tray.
    return TrelGeometryUtils::getPlaneLineIntersection(QVector4D(0, 0, 1, 0), point,
                                                       point + 1000.0f * v, out);
}

// Appends what lies above node, but not node itself. A node reached by two links is appended
// twice, which sweep copes with because it counts entries.
void TrelCreateSupportStrategy::removeInvalidSupport(TreeDataList &list, const Node &node)
{
    // Bounded even for links that loop: each node is followed up once.
    QSet<TrelSupportTreeData *> seen;
    QList<Node> stack{node};
    while (!stack.isEmpty()) {
        const Node current = stack.takeLast();
        if (!current || seen.contains(current.data()))
            continue;
        seen.insert(current.data());
        for (const Node &above : std::as_const(current->preNodes)) {
            list.append(above);
            stack.append(above);
        }
    }
}

// Only queues the nodes. The list must not shrink here, since the foot generation calls this while
// it walks that list by index.
void TrelCreateSupportStrategy::removeInvalidSupport(const Node &node)
{
    removeInvalidSupport(m_removedTreeDataList, node);
    m_removedTreeDataList.append(node);
}

void TrelCreateSupportStrategy::generateSupportFootTreeData()
{
    const float t = m_params.supportTouchPointRadius;
    const float h = m_params.supportHeadLength;
    const float r = m_params.supportBodyRadius;
    const float k = m_params.currentTouchHeadRate;
    const float tilt = m_params.tiltAngle;
    const float footTop = m_params.footHeight + 0.001f;
    const TrelSupportParam::SupportShape shape = m_params.supportShape;
    const TrelSupportParam::BaseStyle baseStyle = m_params.baseStyle;
    const bool internal = m_params.internalSupport;

    // Clears out what is already queued, so that no foot is made for a dropped chain.
    sweep(m_treeDataList, m_removedTreeDataList);
    // The size is read afresh on each turn, so nodes appended below are visited too; they are not
    // bodies, so they only get their mark reset. The node is copied out of the list because
    // appending may move the list's storage.
    for (qsizetype i = 0; i < m_treeDataList.size(); ++i) {
        const Node body = m_treeDataList[i];
        body->marked = false;
        if (body->type != TrelSupportTreeData::SUPPORT_BODY || !body->nextNode.isNull()) {
            throwIfCanceled();
            continue;
        }
        const QVector3D s = body->startPoint;
        // A provisional end straight below, which gives the probe its vertical direction.
        setFootEnd(*body, QVector3D(s.x(), s.y(), footTop));
        bool invalid = false, intersect = false;
        // Starts out as the tray point below s: with a unit direction straight down, s.z() is the
        // distance to the tray.
        QVector3D hit = s + body->direction * s.z(), hitNormal;
        getIntersection(s, body->direction, 2.4f * body->startRadius, s.z(), 0.0f, invalid,
                        intersect, hit, hitNormal);
        if (invalid) {
            reportUnsupported(body, Unsupported::WayDownInside);
            removeInvalidSupport(body);
            continue;
        }
        // A hit no higher than the touch radius is treated as if the way were free: with t = 0.2,
        // a hit at z = 0.15 still leads to a foot.
        if (intersect && hit.z() > t) {
            // A lower end needs a surface that does not face down, leave to stand on the model,
            // and room for the head. With s at z = 10 and h = 3, the hit may lie at z = 7 at most,
            // so that even a head standing upright ends no higher than s.
            if (hitNormal.z() >= 0.0f && internal && hit.z() <= s.z() - h) {
                auto touch = Node::create();
                touch->type = TrelSupportTreeData::SUPPORT_INTERNAL_TOUCH;
                touch->startPoint = hit;
                touch->startRadius = t;
                touch->shape = shape;
                auto head = Node::create();
                head->type = TrelSupportTreeData::SUPPORT_LOWER_HEAD;
                // Points from the joint into the surface, against the normal, so the end computed
                // from it lies h away from the surface on its outer side.
                head->direction = (-hitNormal).normalized();
                head->startPoint = hit;
                head->endPoint = hit - head->direction * h;
                head->startRadius = t * k;
                head->endRadius = r;
                head->length = h;
                head->shape = shape;
                auto joint = Node::create();
                joint->type = TrelSupportTreeData::SUPPORT_LOWER_JOINT;
                joint->startPoint = head->endPoint;
                joint->startRadius = r;
                joint->shape = shape;
                // Aims the body at the joint instead of straight down; it slants whenever the
                // surface normal is not vertical.
                setFootEnd(*body, head->endPoint);
                link(body, joint);
                link(joint, head);
                link(head, touch);
                // The list has to hold these nodes: the weak links down would not keep the touch
                // node alive after this block.
                m_treeDataList << head << touch << joint;
            } else {
                reportUnsupported(body, Unsupported::WayDownMeetsModel);
                removeInvalidSupport(body);
            }
            continue;
        }
        QVector3D out;
        rotateSupport(s, out, tilt);
        // The body stops at the foot's height, above the tilted tray point, and the foot below it
        // runs straight down.
        setFootEnd(*body, QVector3D(out.x(), out.y(), footTop));
        auto foot = Node::create();
        foot->type = TrelSupportTreeData::SUPPORT_FOOT;
        // Starts slightly above the body's end so that the two overlap. With a foot height of 1,
        // the body ends at z = 1.001 and the foot begins at 1.002.
        foot->startPoint = body->endPoint + QVector3D(0.0f, 0.0f, 0.001f);
        foot->startRadius = foot->endRadius = r;
        setFootEnd(*foot, QVector3D(out.x(), out.y(), 0.0f));
        foot->baseStyle = baseStyle;
        foot->shape
            = baseStyle == TrelSupportParam::BASE_POINT ? shape : TrelSupportParam::SHAPE_IN_BASE;
        link(body, foot);
        m_treeDataList << foot;
        throwIfCanceled();
    }
    sweep(m_treeDataList, m_removedTreeDataList);
    logUnsupported();
}

// One blocked body may carry several touch points, so each touch node above it is recorded, once
// even if several paths lead to it.
void TrelCreateSupportStrategy::reportUnsupported(const Node &node, Unsupported reason)
{
    TreeDataList above;
    removeInvalidSupport(above, node);
    QSet<TrelSupportTreeData *> seen;
    for (const Node &n : std::as_const(above)) {
        if (n->type == TrelSupportTreeData::SUPPORT_TOUCH && !seen.contains(n.data())) {
            seen.insert(n.data());
            m_unsupported.append({n->startPoint, reason});
        }
    }
}

QString TrelCreateSupportStrategy::unsupportedText(Unsupported reason)
{
    switch (reason) {
    case Unsupported::NoDirection:
        return tr("no usable surface direction");
    case Unsupported::StartsInside:
        return tr("the head would start inside the model (an inner shell, or a face turned "
                  "inside out)");
    case Unsupported::HeadMeetsModel:
        return tr("the head would run into the model");
    case Unsupported::OnTheTray:
        return tr("on the tray");
    case Unsupported::NotFacingDown:
        return tr("the surface does not face downwards");
    case Unsupported::WayDownInside:
        return tr("the way down meets a face seen from behind (turned inside out, or inside an "
                  "open part)");
    case Unsupported::WayDownMeetsModel:
        return tr("the way down meets the model where no support may stand");
    }
    // Reached only for a value outside the enumeration. The switch has no default, so compilers
    // can warn when a new reason lacks its text.
    return QString();
}

// Points on the tray are left out, by the same test as in unsupportedPositions, so the count and
// the number of positions agree. The log line does count them: of 5 entries with 2 on the tray,
// this returns 3 and the log says 5.
int TrelCreateSupportStrategy::unsupportedCount() const
{
    return int(
        std::count_if(m_unsupported.cbegin(), m_unsupported.cend(), [](const UnsupportedPoint &u) {
            return u.reason != Unsupported::OnTheTray;
        }));
}

QList<QVector3D> TrelCreateSupportStrategy::unsupportedPositions() const
{
    QList<QVector3D> points;
    for (const UnsupportedPoint &u : m_unsupported)
        if (u.reason != Unsupported::OnTheTray)
            points.append(u.point);
    return points;
}

void TrelCreateSupportStrategy::logUnsupported() const
{
    if (m_unsupported.isEmpty())
        return;
    // An ordered map, so the reasons are logged in the order of their enumeration values.
    QMap<int, int> counts;
    for (const UnsupportedPoint &u : m_unsupported)
        ++counts[int(u.reason)];
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts
            << QStringLiteral("%1 %2").arg(it.value()).arg(unsupportedText(Unsupported(it.key())));
    qInfo().noquote() << QStringLiteral("Support generation: %1 of %2 sampled points without a "
                                        "support: %3")
                             .arg(m_unsupported.size())
                             .arg(m_touchPoints.size())
                             .arg(parts.join(QStringLiteral("; ")));
}

void TrelCreateSupportStrategy::strategyGenerateSupport(Node node, TrelSupportFactory *factory)
{
    if (!node || !factory)
        return;
    TrelSupportPieceBuilder builder(*factory, m_currentModel, m_supportContainer,
                                    m_supportInstanceList);
    builder.build(node);
}

void TrelCreateSupportStrategy::generateSupportBase(TrelSupportFactory *factory,
                                                    bool useCurrentParameters)
{
    if (!factory)
        return;
    // The base comes either from the current parameters or from what the tree itself has stored.
    // If the tree has no stored base, none is built.
    TrelSupportPieceBuilder::BaseSettings settings;
    if (useCurrentParameters) {
        settings.style = m_params.baseStyle;
        settings.radius = m_params.supportBodyRadius;
        // The same height at which the foot generation ends the bodies; change both together.
        settings.height = m_params.footHeight + 0.001f;
    } else if (!TrelSupportPieceBuilder::storedBase(m_treeDataList, settings)) {
        return;
    }
    TrelSupportPieceBuilder builder(*factory, m_currentModel, m_supportContainer,
                                    m_supportInstanceList);
    builder.buildBase(m_treeDataList, settings);
}

// The flag affects only the base; the other pieces are built from the nodes' own values. The base
// comes last, and a cancelled run throws before it is started.
void TrelCreateSupportStrategy::GenerateSupportsFromTreeData(TrelSupportFactory *factory,
                                                             bool useCurrentParameters)
{
    if (!factory)
        return;
    TrelSupportPieceBuilder builder(*factory, m_currentModel, m_supportContainer,
                                    m_supportInstanceList);
    for (const Node &node : std::as_const(m_treeDataList)) {
        builder.build(node);
        throwIfCanceled();
    }
    generateSupportBase(factory, useCurrentParameters);
}
