/*
 * Shortens a drag step per axis so that a box starting inside the rectangle ends inside it.
 */
#include "scene/TrelPlaneConstraint.h"

void TrelPlaneConstraint::constrain(const QVector2D &boxMax, const QVector2D &boxMin,
                                    QVector2D &offset) const
{
    if (m_max.x() < m_min.x() || m_max.y() < m_min.y())
        return;
    if (boxMax.x() > m_max.x() || boxMax.y() > m_max.y() || boxMin.x() < m_min.x()
        || boxMin.y() < m_min.y())
        return;
    const QVector2D in = offset;
    for (int axis = 0; axis < 2; ++axis) {
        // With a limit of 100 and a box edge at 95, a step of 8 becomes 5.
        if (boxMax[axis] + in[axis] > m_max[axis])
            offset[axis] = m_max[axis] - boxMax[axis];
        if (boxMin[axis] + in[axis] < m_min[axis])
            offset[axis] = m_min[axis] - boxMin[axis];
    }
}
