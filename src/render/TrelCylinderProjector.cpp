/*
 * Turns mouse positions into points on a plane chosen from the view direction, and pairs of such
 * points into a rotation. project() stores the plane, the touching line and the kind of view;
 * getRotation() reads them, so it has to follow the project() call for the current point.
 */
#include "render/TrelCylinderProjector.h"

#include "render/TrelSpherePlaneProjector.h"

#include <QtMath>

#include <cmath>

void TrelCylinderProjector::setCylinderAxis(TrelCylinderAxis axis)
{
    switch (axis) {
    case TrelCylinderAxes::X_AXIS:
        m_axis = QVector3D(1, 0, 0);
        break;
    case TrelCylinderAxes::Y_AXIS:
        m_axis = QVector3D(0, 1, 0);
        break;
    case TrelCylinderAxes::Z_AXIS:
        m_axis = QVector3D(0, 0, 1);
        break;
    default:
        break;
    }
}

QVector4D TrelCylinderProjector::computeIntersectionPlane(const QVector3D &dir,
                                                          const QVector3D &axis,
                                                          const TrelCylinder &cylinder)
{
    // With dir and n of unit length, the squared length of their cross product is the squared sine
    // of the angle between them, so dir must arrive normalized for the 0.1 limit to hold.
    const QVector3D n = axis.normalized();
    const QVector3D c = QVector3D::crossProduct(dir, n);
    if (c.lengthSquared() < 0.1f) {
        m_alongAxis = false;
        return QVector4D(n, -QVector3D::dotProduct(n, cylinder.center));
    }
    // w is the reversed view direction without its part along the axis. For dir (0, 0, -1), axis
    // x, radius 2 and the centre at the origin, c is (0, -1, 0), w is (0, 0, 1) and the plane is
    // (0, 0, 1, -2).
    const QVector3D w = QVector3D::crossProduct(c, n).normalized();
    const QVector3D q = cylinder.center + w * cylinder.radius;
    m_alongAxis = true;
    m_lineStart = q;
    m_lineEnd = q + n;
    return QVector4D(w, -QVector3D::dotProduct(w, q));
}

bool TrelCylinderProjector::project(const QPoint &point, QVector3D &out)
{
    QVector3D nearPoint, farPoint;
    // Without a view line, out and the stored plane keep their earlier values.
    if (!viewLine(point, nearPoint, farPoint))
        return true;
    const QVector3D dir = (farPoint - nearPoint).normalized();
    m_plane = computeIntersectionPlane(dir, m_axis, m_cylinder);
    getPlaneLineIntersection(m_plane, nearPoint, farPoint, out);
    return true;
}

bool TrelCylinderProjector::computeClosestPointOnLine(const QVector3D &a, const QVector3D &b,
                                                      const QVector3D &p, QVector3D &out)
{
    const QVector3D d = b - a;
    const float length2 = d.lengthSquared();
    if (length2 < 1e-6f)
        return false;
    // The factor is not clamped, so the foot may lie beyond a or b: for a = (0, 0, 0), b = (0, 0,
    // 2), p = (1, 0, 3) it is 6 / 4 = 1.5, giving (0, 0, 3).
    out = a + d * (QVector3D::dotProduct(p - a, d) / length2);
    return true;
}

bool TrelCylinderProjector::getPlaneLineIntersection(const QVector4D &plane, const QVector3D &p1,
                                                     const QVector3D &p2, QVector3D &out)
{
    return TrelSpherePlaneProjector::getPlaneLineIntersection(plane, p1, p2, out);
}

QQuaternion TrelCylinderProjector::getRotation(const QVector3D &p1, const QVector3D &p2) const
{
    if (m_alongAxis) {
        QVector3D k1, k2;
        if (!computeClosestPointOnLine(m_lineStart, m_lineEnd, p1, k1)
            || !computeClosestPointOnLine(m_lineStart, m_lineEnd, p2, k2))
            k1 = k2 = QVector3D(0, 0, 0);
        // Subtracting the feet on the touching line removes movement along the axis. In the plane
        // above, moving 4 along y gives the axis (-4, 0, 0) and -20 * 4 / 2 = -40 degrees, which
        // is +40 about x. No sideways movement gives angle 0, the identity.
        const QVector3D across = (p2 - k2) - (p1 - k1);
        const QVector3D axis = QVector3D::crossProduct(m_plane.toVector3D(), across);
        return QQuaternion::fromAxisAndAngle(axis, -20.0f * across.length() / m_cylinder.radius);
    }
    const QVector3D a = p1 - m_cylinder.center, b = p2 - m_cylinder.center;
    const double la = std::sqrt(double(a.lengthSquared())),
                 lb = std::sqrt(double(b.lengthSquared()));
    if (la == 0.0 || lb == 0.0)
        return QQuaternion();
    const double cosine = double(QVector3D::dotProduct(a, b)) / (la * lb);
    // Rounding can push the cosine of nearly parallel vectors just past 1, where acos gives NaN;
    // written this way round, the test also catches a NaN cosine.
    if (!(cosine <= 1.0 && cosine >= -1.0))
        return QQuaternion();
    return QQuaternion::fromAxisAndAngle(QVector3D::crossProduct(a, b),
                                         float(std::acos(cosine) * 180.0 / M_PI));
}
