/*
 * Finds the first hit of the view line with a sphere, or, when the line misses, its hit with a
 * plane through the sphere's centre at right angles to that line.
 */
#include "render/TrelSpherePlaneProjector.h"

#include <cmath>

namespace {

double sphereDotD(const QVector3D &a, const QVector3D &b)
{
    return double(a.x()) * double(b.x()) + double(a.y()) * double(b.y())
           + double(a.z()) * double(b.z());
}

} // namespace

bool TrelSpherePlaneProjector::project(const QPoint &point, QVector3D &out)
{
    QVector3D nearPoint, farPoint;
    // Without a view line out keeps the caller's value, though the result is still true.
    if (!viewLine(point, nearPoint, farPoint))
        return true;
    const QVector3D u = (farPoint - nearPoint).normalized();
    const QVector3D m = nearPoint - m_sphere.center;
    // u has length 1, so the quadratic has leading coefficient 1. Centre 0, radius 1, nearPoint
    // (0, 0, 5), u (0, 0, -1): b = -10, c = 24, discriminant 4, t = 4, out = (0, 0, 1).
    const double b = 2.0 * sphereDotD(m, u);
    const double c = sphereDotD(m, m) - double(m_sphere.radius) * double(m_sphere.radius);
    const double discriminant = b * b - 4.0 * c;
    if (discriminant >= 0.0) {
        const double t = (-b - double(std::sqrt(float(discriminant)))) / 2.0;
        out = nearPoint + u * float(t);
        return true;
    }
    getPlaneLineIntersection(getOrientedEyePlane(u, m_sphere.center), nearPoint, farPoint, out);
    return true;
}

bool TrelSpherePlaneProjector::getSphereLineIntersection(const TrelSphere &sphere,
                                                         const QVector3D &p1, const QVector3D &p2,
                                                         QVector3D &out1, QVector3D &out2)
{
    return TrelGeometryUtils::getSphereLineIntersection(sphere, p1, p2, out1, out2);
}

bool TrelSpherePlaneProjector::getPlaneLineIntersection(const QVector4D &plane, const QVector3D &p1,
                                                        const QVector3D &p2, QVector3D &out)
{
    const QVector3D d = p2 - p1;
    const double q = sphereDotD(plane.toVector3D(), d);
    if (q == 0.0)
        return false;
    const double t = sphereDotD(plane.toVector3D(), p1) + double(plane.w());
    // The plane value along the line is t + s q, zero at s = -t / q; s is not limited to the
    // stretch between p1 and p2.
    out = p1 - d * float(t / q);
    return true;
}
