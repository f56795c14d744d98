#include "render/TrelPlaneProjector.h"

#include <cmath>

bool TrelPlaneProjector::project(const QPoint &point, QVector3D &out)
{
    if (m_inverseDirty) {
        m_inverse = m_matrix.inverted(&m_invertible);
        m_inverseDirty = false;
    }
    if (!m_invertible)
        return false;

    const auto unproject = [this, &point](float depth, QVector3D &p) {
        const QVector4D v = m_inverse * QVector4D(float(point.x()), float(point.y()), depth, 1.0f);
        if (std::fabs(v.w()) < 1e-12f)
            return false;
        p = v.toVector3DAffine();
        return true;
    };
    QVector3D near, far;
    if (!unproject(0.0f, near) || !unproject(1.0f, far))
        return false;

    const QVector3D normal = m_plane.toVector3D();
    const QVector3D direction = far - near;
    const float denominator = QVector3D::dotProduct(normal, direction);
    if (std::fabs(denominator) < 1e-12f)
        return false;
    const float t = -(QVector3D::dotProduct(normal, near) + m_plane.w()) / denominator;
    if (!std::isfinite(t))
        return false;
    out = near + t * direction;
    return true;
}
