/*
 * Joins neighbouring support bodies in pairs into a fork: two bodies are turned towards a meeting
 * point below them, and a new upright body carries both from there down to z = 0. makeTree picks
 * the pairs, takes the plane position of the meeting point from InterSectionOfDoubleCone and has
 * canCollision test both arms through isConflict. The marked flag on the nodes, shared by the
 * search and its eligibility test, keeps a body from being handled twice.
 */
#include "support/TrelCreateSupportStrategy.h"

#include "support/TrelSupportTreeData.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

using Node = QSharedPointer<TrelSupportTreeData>;

bool isBody(const Node &node)
{
    return node && node->type == TrelSupportTreeData::SUPPORT_BODY;
}

// A body that hangs from a joint, not yet handled, with no chain below it beyond one node.
bool eligible(const Node &node)
{
    if (!isBody(node) || node->marked)
        return false;
    const Node below = node->nextNode.toStrongRef();
    // One node under the body is accepted, but not one that itself leads on to another.
    if (below && !below->nextNode.isNull())
        return false;
    // A body directly above, or one step further up behind a first link, shows that this body
    // already carries others, so it is not merged again.
    for (int i = 0; i < std::min<qsizetype>(2, node->preNodes.size()); ++i) {
        const Node &above = node->preNodes[i];
        if (isBody(above))
            return false;
        if (above && !above->preNodes.isEmpty() && isBody(above->preNodes.first()))
            return false;
    }
    return true;
}

void redirect(TrelSupportTreeData &body, const QVector3D &m)
{
    body.direction = (m - body.startPoint).normalized();
    // The arm runs 0.3 of its start radius past the meeting point, so that it reaches into the new
    // body instead of just touching it. A radius of 1 gives an overlap of 0.3.
    body.endPoint = m + body.direction * body.startRadius * 0.3f;
    body.length = (m - body.startPoint).length();
}

} // namespace

void TrelCreateSupportStrategy::isConflict(QVector3D a, QVector3D b, float viewWidth, bool &result,
                                           TrelConflictVisitor::OBSERVATION_MODE mode)
{
    TrelSegmentProbe *probe = segmentProbe();
    // The result is written in either case; without a probe no segment counts as a conflict.
    result = probe && probe->conflicts(a, b, viewWidth, mode);
}

// Gives the plane position where two equally steep lines running down from a and b meet. At equal
// heights that is the midpoint: (0, 0, 20) and (6, 0, 20) give d = 10.39, zM = 14.80 and f = 0.5,
// hence (3, 0). With unequal heights it moves towards the lower point.
QVector2D TrelCreateSupportStrategy::InterSectionOfDoubleCone(const QVector3D &a,
                                                              const QVector3D &b)
{
    const double d = double(a.distanceToPoint(b)) * 1.732;
    const double zM = ((double(a.z()) + b.z()) - d) * 0.5;
    // Written as a negation so that NaN ends here too, along with coinciding points, which would
    // divide by zero.
    if (!(d > 0.0))
        return a.toVector2D();
    const double f = (a.z() - zM) / d;
    return QVector2D(float(a.x() + (b.x() - a.x()) * f), float(a.y() + (b.y() - a.y()) * f));
}

// True means that both segments are free of conflicts. Each is tested at 1.2 times its start
// diameter, and the second is not tested once the first has failed.
bool TrelCreateSupportStrategy::canCollision(const TrelSupportTreeData &first,
                                             const TrelSupportTreeData &second)
{
    bool conflict = false;
    isConflict(first.startPoint, first.endPoint, 2.4f * first.startRadius, conflict,
               TrelConflictVisitor::ORTHOGRAPHIC);
    if (conflict)
        return false;
    isConflict(second.startPoint, second.endPoint, 2.4f * second.startRadius, conflict,
               TrelConflictVisitor::ORTHOGRAPHIC);
    return !conflict;
}

void TrelCreateSupportStrategy::makeTree()
{
    const float reach = 2.3f * m_params.supportPointSpace;
    const float r = m_params.supportBodyRadius;
    const float footHeight = m_params.footHeight;
    const TrelSupportParam::SupportShape shape = m_params.supportShape;

    // Bodies on a plane grid of the partner distance: the partner, the nearest body after A
    // within reach, is among the 3 x 3 cells around A.
    const qsizetype initial = m_treeDataList.size();
    QHash<QPair<qint64, qint64>, QList<int>> cells;
    // The grid ignores height, which cannot lose a partner: the distance in space is never shorter
    // than the one in the plane.
    auto cellOf = [reach](const QVector3D &p) {
        return qMakePair(qint64(std::floor(double(p.x()) / reach)),
                         qint64(std::floor(double(p.y()) / reach)));
    };
    for (int i = 0; i < int(initial); ++i) {
        if (isBody(m_treeDataList[i]))
            cells[cellOf(m_treeDataList[i]->startPoint)].append(i);
    }

    QList<int> candidates;
    for (qsizetype i = 0; i < m_treeDataList.size(); ++i) {
        // A copy of the pointer, not a reference, because appending the new body below may move
        // the list's storage.
        const Node a = m_treeDataList[i];
        // Bodies made by this loop lie past the initial size and are neither starting points nor
        // filed in the cells, so a run does not build forks on its own forks.
        if (i >= initial || !eligible(a) || a->startPoint.z() < 5.0f)
            continue;
        a->marked = true;
        const QVector3D as = a->startPoint;
        candidates.clear();
        const auto [cx, cy] = cellOf(as);
        for (qint64 dy = -1; dy <= 1; ++dy)
            for (qint64 dx = -1; dx <= 1; ++dx)
                candidates += cells.value(qMakePair(cx + dx, cy + dy));
        // In list order with a strict comparison, the earliest of equally distant bodies becomes
        // the partner.
        std::sort(candidates.begin(), candidates.end());
        float best = reach;
        Node b;
        for (int j : std::as_const(candidates)) {
            // Earlier bodies have already had their turn as A.
            if (j <= i || !eligible(m_treeDataList[j]))
                continue;
            const float distance = as.distanceToPoint(m_treeDataList[j]->startPoint);
            if (distance < best) {
                best = distance;
                b = m_treeDataList[j];
            }
        }
        if (!b)
            continue;
        b->marked = true;
        const QVector3D bs = b->startPoint;
        const double d = double(as.distanceToPoint(bs)) * 1.732;
        const float zM = float(((double(as.z()) + bs.z()) - d) * 0.5);
        // Leaves room for the new body above the tray end. With a foot height of 1, two bodies 6
        // apart starting at z = 20 meet at 14.8 and pass; starting at 8 they would meet at 2.8 and
        // are left alone.
        if (zM < 3.0f * footHeight)
            continue;
        const QVector2D xy = InterSectionOfDoubleCone(as, bs);
        const QVector3D m(xy.x(), xy.y(), zM);
        redirect(*a, m);
        redirect(*b, m);
        if (!canCollision(*a, *b))
            continue;
        auto c = Node::create();
        c->type = TrelSupportTreeData::SUPPORT_BODY;
        c->startPoint = m;
        c->endPoint = QVector3D(m.x(), m.y(), 0.0f);
        c->startRadius = c->endRadius = r;
        c->shape = shape;
        c->length = (m - c->endPoint).length();
        // The new body owns both arms, while their links down to it are weak, so no cycle of
        // strong pointers arises; the list entry keeps the new body itself alive.
        c->preNodes = {a, b};
        a->nextNode = c;
        b->nextNode = c;
        m_treeDataList.append(c);
        // Checked after the fork is complete, so a cancel never leaves it half linked.
        throwIfCanceled();
    }
}
