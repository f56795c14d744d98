/*
 * Unprojects window points through a cached inverse, which setMVPWMatrix marks stale.
 */
#include "render/TrelProjector.h"

TrelProjector::~TrelProjector() = default;

bool TrelProjector::viewLine(const QPoint &point, QVector3D &nearPoint, QVector3D &farPoint)
{
    // Before any setMVPWMatrix both matrices are identity, so the point maps to itself.
    if (m_inverseStale) {
        m_inverse = m_matrix.inverted(&m_invertible);
        m_inverseStale = false;
    }
    if (!m_invertible)
        return false;
    nearPoint = m_inverse.map(QVector3D(float(point.x()), float(point.y()), 0.0f));
    farPoint = m_inverse.map(QVector3D(float(point.x()), float(point.y()), 1.0f));
    return true;
}
