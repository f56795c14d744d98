/*
 * Finds where the view line under a widget point meets a plane given as a normal and an offset,
 * with normal dot p + w = 0 on it. Each project() gets two points of the line from viewLine() and
 * hands them to a static intersection; these differ in which hits they accept and in what they
 * return for a miss.
 */
#include "render/TrelPlaneProjector.h"

#include <cmath>

namespace {

// Compared with normal dot (p2 - p1), neither normalised, so the distance between the points
// matters: with the normal (0, 0, 1) they must differ by more than 50 in z.
constexpr double kMinimumDenominator = 50.0;

double dotD(const QVector3D &a, const QVector3D &b)
{
    return double(a.x()) * double(b.x()) + double(a.y()) * double(b.y())
           + double(a.z()) * double(b.z());
}

QVector3D nearestToOrigin(const QVector3D &p1, const QVector3D &d)
{
    const double dd = dotD(d, d);
    if (dd == 0.0)
        return p1;
    const double t = dotD(d, p1) / dd;
    return QVector3D(float(p1.x() - d.x() * t), float(p1.y() - d.y() * t),
                     float(p1.z() - d.z() * t));
}

// q is normal dot d and must not be zero. For the plane z = 0, p1 (0, 0, 100) and d (0, 0, -200),
// t is 100 / -200 = -0.5 and the point's z is 100 - 100 = 0.
QVector3D planePoint(const QVector4D &plane, const QVector3D &p1, const QVector3D &d, double q)
{
    const float numerator = QVector3D::dotProduct(plane.toVector3D(), p1) + plane.w();
    const double t = double(numerator) / q;
    return QVector3D(float(p1.x() - d.x() * t), float(p1.y() - d.y() * t),
                     float(p1.z() - d.z() * t));
}

} // namespace

// Succeeds only for a line running against the normal, with q below -50; otherwise out is the
// line's point nearest the origin.
bool TrelPlaneProjector::getPlaneLineIntersection(const QVector4D &plane, const QVector3D &p1,
                                                  const QVector3D &p2, QVector3D &out)
{
    const QVector3D d = p2 - p1;
    const double q = dotD(plane.toVector3D(), d);
    if (q <= 0.0 && std::abs(q) > kMinimumDenominator) {
        out = planePoint(plane, p1, d, q);
        return true;
    }
    out = nearestToOrigin(p1, d);
    return false;
}

bool TrelPlaneProjector::getPlaneLineIntersection(const QVector4D &plane, const QVector3D &p1,
                                                  const QVector3D &p2, QVector3D &out,
                                                  QVector3D &closest)
{
    const QVector3D d = p2 - p1;
    const double q = dotD(plane.toVector3D(), d);
    closest = nearestToOrigin(p1, d);
    // A parallel line has no plane point; the nearest point stands in for it too.
    out = q != 0.0 ? planePoint(plane, p1, d, q) : closest;
    return d.z() <= 0.0f && std::abs(q) > kMinimumDenominator;
}

// False covers two cases: without a view line out is untouched, without an accepted hit it holds
// the nearest point.
bool TrelPlaneProjector::project(const QPoint &point, QVector3D &out)
{
    QVector3D nearPoint, farPoint;
    if (!viewLine(point, nearPoint, farPoint))
        return false;
    return getPlaneLineIntersection(m_plane, nearPoint, farPoint, out);
}

bool TrelPlaneProjector::project(const QPoint &point, QVector3D &out, QVector3D &closest)
{
    QVector3D nearPoint, farPoint;
    if (!viewLine(point, nearPoint, farPoint))
        return false;
    return getPlaneLineIntersection(m_plane, nearPoint, farPoint, out, closest);
}

QVector3D TrelPlaneProjector::project(const QPoint &point)
{
    QVector3D nearPoint, farPoint;
    if (!viewLine(point, nearPoint, farPoint))
        return QVector3D(0, 0, 0);
    return intersect(m_plane, nearPoint, farPoint);
}

QVector3D TrelPlaneProjector::intersect(const QVector4D &plane, const QVector3D &p1,
                                        const QVector3D &p2)
{
    const QVector3D d = p2 - p1;
    const float q = QVector3D::dotProduct(plane.toVector3D(), d);
    if (q == 0.0f)
        return QVector3D(0, 0, 0);
    const float t = -(QVector3D::dotProduct(plane.toVector3D(), p1) + plane.w()) / q;
    return p1 + d * t;
}

// True only when the hit lies between the points: seen from it they are then in opposite
// directions, with a dot product near -1, while a hit beyond either gives about 1. out is written
// unless the line is parallel.
bool TrelPlaneProjector::intersect(const QVector4D &plane, const QVector3D &p1, const QVector3D &p2,
                                   QVector3D &out)
{
    const QVector3D d = p2 - p1;
    const float q = QVector3D::dotProduct(plane.toVector3D(), d);
    if (q == 0.0f)
        return false;
    const float t = -(QVector3D::dotProduct(plane.toVector3D(), p1) + plane.w()) / q;
    out = p1 + d * t;
    const QVector3D u = (out - p1).normalized(), v = (out - p2).normalized();
    return QVector3D::dotProduct(u, v) <= -0.99f;
}

// Solves p = a + u(c - a) + v(b - a). With a (0, 0, 0), b (4, 0, 0) and c (0, 4, 0), the point (1,
// 1, 0) gives 0.25 for both and is inside; (3, 3, 0) gives 0.75 for both, sum 1.5, and is outside.
bool TrelPlaneProjector::pointIsInTri(const QVector3D &p, const QVector3D &a, const QVector3D &b,
                                      const QVector3D &c)
{
    const QVector3D e0 = c - a, e1 = b - a, e2 = p - a;
    const float d00 = QVector3D::dotProduct(e0, e0), d01 = QVector3D::dotProduct(e0, e1);
    const float d11 = QVector3D::dotProduct(e1, e1), d02 = QVector3D::dotProduct(e0, e2);
    const float d12 = QVector3D::dotProduct(e1, e2);
    const float inv = 1.0f / (d00 * d11 - d01 * d01);
    const float u = (d11 * d02 - d01 * d12) * inv, v = (d00 * d12 - d01 * d02) * inv;
    // Written as negations so that NaN, which a triangle without area can give, is rejected.
    if (!(u >= 0.0f && u <= 1.0f) || !(v >= 0.0f && v <= 1.0f))
        return false;
    return u + v <= 1.0f;
}
