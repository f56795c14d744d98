/*
 * Grows, moves, compares and prints a box kept as six floats. Growing by a box goes through the
 * point version for both corners, so both follow the same comparisons.
 */
#include "scenegraph/TrelBoundingBoxf.h"

#include <QDebug>

void TrelBoundingBoxf::expandBy(float x, float y, float z)
{
    // Written as comparisons so that a NaN coordinate never enters the box.
    if (x < m_xMin)
        m_xMin = x;
    // Not an else branch: the first point in an empty box must set both ends, so x = 5 gives 5 ..
    // 5.
    if (x > m_xMax)
        m_xMax = x;
    if (y < m_yMin)
        m_yMin = y;
    if (y > m_yMax)
        m_yMax = y;
    if (z < m_zMin)
        m_zMin = z;
    if (z > m_zMax)
        m_zMax = z;
}

void TrelBoundingBoxf::expandBy(const TrelBoundingBoxf &box)
{
    // An empty box's corners are the extreme floats and would stretch this one over the whole
    // range.
    if (!box.valid())
        return;
    expandBy(box.m_xMin, box.m_yMin, box.m_zMin);
    expandBy(box.m_xMax, box.m_yMax, box.m_zMax);
}

void TrelBoundingBoxf::translate(const QVector3D &delta)
{
    m_xMin += delta.x();
    m_yMin += delta.y();
    m_zMin += delta.z();
    m_xMax += delta.x();
    m_yMax += delta.y();
    m_zMax += delta.z();
}

bool TrelBoundingBoxf::operator==(const TrelBoundingBoxf &other) const
{
    // Exact comparison; a box holding a NaN is unequal even to itself.
    return m_xMin == other.m_xMin && m_yMin == other.m_yMin && m_zMin == other.m_zMin
           && m_xMax == other.m_xMax && m_yMax == other.m_yMax && m_zMax == other.m_zMax;
}

QDebug operator<<(QDebug debug, const TrelBoundingBoxf &box)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "TrelBoundingBoxf(" << box.xMin() << ", " << box.yMin() << ", " << box.zMin()
                    << " .. " << box.xMax() << ", " << box.yMax() << ", " << box.zMax() << ")";
    return debug;
}
