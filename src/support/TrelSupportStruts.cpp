// Struts made in editing: the partner of a new body and the zig-zag between the two.

#include "support/TrelSupportStruts.h"

#include "support/TrelCreateSupportStrategy.h"
#include "support/TrelSupportClickProbe.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportStore.h"
#include "support/TrelSupportTreeData.h"

#include <QVector2D>

#include <cmath>
#include <limits>
#include <utility>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;

// An unblocked strut climbs by the bodies' distance and a blocked one by half a millimetre,
// so real bodies need far fewer; this only ends a walk along bodies that would not let it
// climb.
constexpr int maxStrutSteps = 1000;

// Height is ignored: (0, 0, 5) and (3, 4, 20) are 5 apart.
float horizontalDistance(const QVector3D &a, const QVector3D &b)
{
    return QVector2D(a.x() - b.x(), a.y() - b.y()).length();
}

// True only for a body directly followed by a foot. The link to the next node is weak, so a node
// already gone gives false.
bool standsOnTray(const Tree &node)
{
    if (node.type != Tree::SUPPORT_BODY)
        return false;
    const TreePtr below = node.nextNode.toStrongRef();
    return below && below->type == Tree::SUPPORT_FOOT;
}

} // namespace

TrelSupportStruts::TrelSupportStruts(TrelSupportStore &store, TrelSupportClickProbe &clickProbe)
    : m_store(store)
    , m_clickProbe(clickProbe)
{}

TrelSupportStruts::~TrelSupportStruts() = default;

void TrelSupportStruts::calcIsInersectByTwoPts(TrelModelInstance *instance, QVector3D a,
                                               QVector3D b, float width, bool &hit,
                                               TrelConflictVisitor::OBSERVATION_MODE mode)
{
    // Set first so that every path leaves a defined result; without a probe or a model the segment
    // counts as free. A probe set in m_segmentProbe takes precedence and is asked even for a null
    // model.
    hit = false;
    if (m_segmentProbe) {
        hit = m_segmentProbe->conflicts(a, b, width, mode);
        return;
    }
    if (!instance)
        return;
    // Drawn with the context the caller made current.
    TrelGLSegmentProbe probe(instance, m_clickProbe.meshOf(instance), nullptr);
    hit = probe.conflicts(a, b, width, mode);
}

QList<TreePtr> TrelSupportStruts::generateSupportsConn(TrelModelInstance *instance, TreePtr body)
{
    QList<TreePtr> out;
    const QSharedPointer<TrelSupportList> pieces = m_store.supportPieces.value(instance);
    if (!instance || !body || !pieces)
        return out;
    const double spacing = TrelSupportParam::Instance()->supportPointSpace();
    float best = std::numeric_limits<float>::max();
    Tree *chosen = nullptr;
    for (const QSharedPointer<TrelSupportInstance> &piece : std::as_const(*pieces)) {
        const TreePtr candidate = piece ? piece->treeRelation() : TreePtr();
        if (!candidate || candidate == body || !standsOnTray(*candidate))
            continue;
        const double r = candidate->startRadius;
        const float d1 = (body->startPoint - candidate->startPoint).length();
        const float d2 = (body->endPoint - candidate->endPoint).length();
        // Both ends must lie more than two candidate radii and less than five point spacings away:
        // with radius 0.5 and spacing 3, between 1 and 15. best keeps the start distance alone,
        // but both distances must be below it, so after a candidate at 4 and 4, one at 3 and 5 is
        // passed over.
        if (d1 > 2.0 * r && d2 > 2.0 * r && d1 < best && d2 < best && d1 < 5.0 * spacing
            && d2 < 5.0 * spacing) {
            chosen = candidate.data();
            best = d1;
        }
    }
    if (!chosen)
        return out;
    const float h = horizontalDistance(body->startPoint, chosen->startPoint);
    // Directions run from a body's start down to its end, so subtracting moves up. With upright
    // bodies 4 apart and ends level, p lies 0.5 and q 4.5 above the ends: a strut at 45 degrees.
    QVector3D p = chosen->endPoint - 0.5f * chosen->direction;
    QVector3D q = body->endPoint - (0.5f + h) * body->direction;
    generateSupportConnection(instance, p, q, chosen, body.data(), out);
    return out;
}

// The order of the bodies matters: the first strut starts low on first and rises to second.
void TrelSupportStruts::generateSupportConnection(TrelModelInstance *instance, Tree *first,
                                                  Tree *second, QList<TreePtr> &out)
{
    if (!first || !second)
        return;
    const float h = horizontalDistance(second->startPoint, first->startPoint);
    QVector3D p = first->endPoint - 0.5f * first->direction;
    QVector3D q = second->endPoint - (0.5f + h) * second->direction;
    generateSupportConnection(instance, p, q, first, second, out);
}

// Walks up the two bodies, adding a strut wherever the way is free. p and q are changed in place
// and hold the last tried position on return.
void TrelSupportStruts::generateSupportConnection(TrelModelInstance *instance, QVector3D &p,
                                                  QVector3D &q, Tree *first, Tree *second,
                                                  QList<TreePtr> &out)
{
    if (!first || !second)
        return;
    const TrelSupportParam *param = TrelSupportParam::Instance();
    const float radius = param->supportBodyRadius();
    const TrelSupportParam::SupportShape shape = param->supportShape();
    // A NaN distance would pass a plain "too small" test, and the height test in the loop would
    // then never stop the walk, hence the check for a finite value.
    const float h = horizontalDistance(first->startPoint, second->startPoint);
    // Bodies nearly one above the other would get struts that do not climb (or climb by a
    // hair's breadth) and that lie inside the bodies themselves.
    if (!std::isfinite(h) || h < 2.0f * first->startRadius)
        return;
    Tree *a = first;
    Tree *b = second;
    for (int step = 0; step < maxStrutSteps; ++step) {
        // Ends the walk once either point reaches its body's start height. A direction pointing up
        // is refused because the steps below would then lead downwards.
        if (p.z() >= a->startPoint.z() || q.z() >= b->startPoint.z() || a->direction.z() > 0.0f
            || b->direction.z() > 0.0f)
            return;
        bool hit = false;
        calcIsInersectByTwoPts(instance, p, q, 2.4f * a->startRadius, hit,
                               TrelConflictVisitor::ORTHOGRAPHIC);
        QVector3D nextP, nextQ;
        if (hit) {
            // Blocked: try again from just above q, on the other body. With h = 4, p at 0.5 and q
            // at 4.5, the next try runs from 5 to 9.5.
            nextP = q - 0.5f * b->direction;
            nextQ = p - (2.0f * h + 1.0f) * a->direction;
        } else {
            out.append(TrelCreateSupportStrategy::makeConnection(p, q, a, b, radius, shape));
            // Free: leave a gap of h on the second body and rise again. From 0.5 and 4.5 with h =
            // 4, the next strut runs from 8.5 back to 12.5 on the first body.
            nextP = q - h * b->direction;
            nextQ = p - 3.0f * h * a->direction;
        }
        // Both new points are computed from the old pair before either is overwritten. The new p
        // lies on b, so the bodies swap to keep p on a and q on b.
        p = nextP;
        q = nextQ;
        std::swap(a, b);
    }
}
