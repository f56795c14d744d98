/*
 * Turns a time into a point between stored control points, keeps the clock of a path callback, and
 * collects transform matrices for a visitor. The three parts share no state.
 */
#include "view/TrelAnimationPath.h"

#include "scenegraph/TrelTransform.h"

#include <cmath>

bool TrelAnimationPath::getInterpolatedControlPoint(double time, ControlPoint &point) const
{
    if (m_points.isEmpty())
        return false;
    const double t0 = m_points.firstKey(), t1 = m_points.lastKey();
    const double span = t1 - t0;
    if (span > 0) {
        if (m_loopMode == SWING) {
            // SWING runs there and back in two spans: 1.5 spans after t0 gives u = 0.75, folded to
            // 0.25, which is half a span after t0.
            double u = (time - t0) / (2.0 * span);
            u -= std::floor(u);
            if (u > 0.5)
                u = 1.0 - u;
            time = t0 + 2.0 * u * span;
        } else if (m_loopMode == LOOP) {
            const double u = (time - t0) / span;
            time = t0 + span * (u - std::floor(u));
        }
    }
    if (time <= t0) {
        point = m_points.first();
        return true;
    }
    if (time > t1) {
        point = m_points.last();
        return true;
    }
    // Time now lies after t0 and no later than t1, so a point before it exists and the two keys
    // differ.
    auto after = m_points.lowerBound(time);
    auto before = std::prev(after);
    const double ratio = (time - before.key()) / (after.key() - before.key());
    const float r = float(ratio);
    point.position = before->position * (1 - r) + after->position * r;
    point.scale = before->scale * (1 - r) + after->scale * r;
    point.rotation = QQuaternion::slerp(before->rotation, after->rotation, r);
    return true;
}

void AnimationPathCallback::operator()(TrelNode *node, TrelNodeVistor *visitor)
{
    traverse(node, visitor);
}

void AnimationPathCallback::setTime(double time)
{
    if (m_pause)
        return;
    // The maximum stands for no start yet; reset restores it, so the next call that is not paused
    // sets a new start.
    if (m_firstTime == std::numeric_limits<double>::max())
        m_firstTime = time;
    m_latestTime = time;
}

void TransfromVisitor::apply(TrelTransform &node)
{
    if (m_mode == 1)
        node.computeLocalToWorldMatrix(matrix);
    else
        node.computeWorldToLocalMatrix(matrix);
}
