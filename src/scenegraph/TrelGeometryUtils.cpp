/*
 * Intersects lines with planes, triangles and spheres, and tests points against triangles. The
 * plane overloads all end in one helper that works on ax + by + cz + d = 0, and the triangle forms
 * build their plane from the corners and can then ask whether the hit lies inside. The two points
 * of a line set its position and direction but do not bound it, so a hit beyond them counts. Hits
 * come back through out parameters, to be used only when the call returns true.
 */
#include "scenegraph/TrelGeometryUtils.h"

#include <cmath>

namespace {

// The unit normal as QVector3D::normalized() makes it, lengths in double.
QVector3D triangleNormal(const QVector3D &a, const QVector3D &b, const QVector3D &c)
{
    // Corners in one line give a zero normal, hence a zero denominator in the plane test, which
    // then reports no hit.
    return QVector3D::crossProduct(b - a, c - a).normalized();
}

bool intersectPlane(double a, double b, double c, float d, const QVector3D &p1, const QVector3D &p2,
                    QVector3D &out)
{
    const double dx = double(p2.x() - p1.x());
    const double dy = double(p2.y() - p1.y());
    const double dz = double(p2.z() - p1.z());
    // The change in the plane's value from p1 to p2. It shrinks with the angle to the plane and
    // also with the distance between the points, so the limit below applies to both; its negated
    // form refuses a NaN too.
    const double denominator = a * dx + b * dy + c * dz;
    if (!(std::fabs(denominator) >= 0.001))
        return false;
    const float numerator = float(a) * p1.x() + float(b) * p1.y() + float(c) * p1.z() + d;
    // The plane's value at p1 over its change, hence the minus signs below. For the plane z = 2,
    // written (0, 0, 1, -2), and a line from z = 0 to z = 4, t is -2 / 4 = -0.5 and the hit is at
    // 0 + 4 × 0.5 = 2.
    const double t = double(numerator) / denominator;
    out = QVector3D(float(double(p1.x()) - dx * t), float(double(p1.y()) - dy * t),
                    float(double(p1.z()) - dz * t));
    return true;
}

} // namespace

bool TrelGeometryUtils::getPlaneLineIntersection(const QVector4D &plane, const QVector3D &p1,
                                                 const QVector3D &p2, QVector3D &out)
{
    return intersectPlane(plane.x(), plane.y(), plane.z(), plane.w(), p1, p2, out);
}

bool TrelGeometryUtils::getPlaneLineIntersection(const QVector3D &point, const QVector3D &normal,
                                                 const QVector3D &p1, const QVector3D &p2,
                                                 QVector3D &out)
{
    // Chosen so that the plane's value is zero at the given point.
    const float d = -QVector3D::dotProduct(normal, point);
    return intersectPlane(normal.x(), normal.y(), normal.z(), d, p1, p2, out);
}

bool TrelGeometryUtils::getPlaneLineIntersection(const QVector3D &a, const QVector3D &b,
                                                 const QVector3D &c, const QVector3D &p1,
                                                 const QVector3D &p2, QVector3D &out, bool inside)
{
    if (!getPlaneLineIntersection(a, triangleNormal(a, b, c), p1, p2, out))
        return false;
    // The hit is already written to out when this test turns it down.
    return !inside || isPointinTriangle(a, b, c, out);
}

bool TrelGeometryUtils::getPlaneLineIntersection1(const QVector3D &a, const QVector3D &b,
                                                  const QVector3D &c, const QVector3D &p1,
                                                  const QVector3D &p2, QVector3D &out, bool inside)
{
    if (!getPlaneLineIntersection(a, triangleNormal(a, b, c), p1, p2, out))
        return false;
    // Drops z and tests the hit as seen along the z axis, against a slightly enlarged triangle.
    return !inside
           || IsInsideTriangle2D(a.toVector2D(), b.toVector2D(), c.toVector2D(), out.toVector2D());
}

bool TrelGeometryUtils::isPointinTriangle(const QVector3D &a, const QVector3D &b,
                                          const QVector3D &c, const QVector3D &p)
{
    const QVector3D ac = c - a;
    const QVector3D ab = b - a;
    const QVector3D ap = p - a;
    const float d00 = QVector3D::dotProduct(ac, ac);
    const float d01 = QVector3D::dotProduct(ac, ab);
    const float d02 = QVector3D::dotProduct(ac, ap);
    const float d11 = QVector3D::dotProduct(ab, ab);
    const float d12 = QVector3D::dotProduct(ab, ap);
    // Solves p = a + u × ac + v × ab. For a = (0,0,0), b = (4,0,0), c = (0,4,0), the point (1,1,0)
    // gives u = v = 0.25 and is inside; (3,3,0) gives 0.75 each, and the sum of 1.5 puts it
    // outside. Height above the plane does not change u or v, so p should already lie in it.
    const float inv = 1.0f / (d00 * d11 - d01 * d01);
    const float u = (d11 * d02 - d01 * d12) * inv;
    const float v = (d00 * d12 - d01 * d02) * inv;
    // Written so that a NaN (degenerate triangle) fails every test.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return false;
    return u + v <= 1.0f;
}

bool TrelGeometryUtils::isPointinTriangle1(const QVector3D &a, const QVector3D &b,
                                           const QVector3D &c, const QVector3D &p)
{
    // Each edge is tested with the opposite corner as the reference for inside, so the winding
    // does not matter.
    return isSameSide(a, b, c, p) && isSameSide(b, c, a, p) && isSameSide(c, a, b, p);
}

bool TrelGeometryUtils::isSameSide(const QVector3D &a, const QVector3D &b, const QVector3D &c,
                                   const QVector3D &p)
{
    const QVector3D ab = b - a;
    const QVector3D v1 = QVector3D::crossProduct(ab, c - a);
    const QVector3D v2 = QVector3D::crossProduct(ab, p - a);
    // For points in the triangle's plane both products lie along its normal, and their signs agree
    // on the same side. A point on the edge gives 0 and passes.
    return QVector3D::dotProduct(v1, v2) >= 0.0f;
}

bool TrelGeometryUtils::IsInsideTriangle2D(const QVector2D &a, const QVector2D &b,
                                           const QVector2D &c, const QVector2D &p)
{
    // Pushes each corner a tenth further from the centroid, so points just past an edge still
    // count. For (0,0), (3,0), (0,3) the centroid is (1,1) and the first corner moves to
    // (-0.1,-0.1).
    const QVector2D m = (a + b + c) / 3.0f;
    const QVector2D a1 = a + 0.1f * (a - m);
    const QVector2D b1 = b + 0.1f * (b - m);
    const QVector2D c1 = c + 0.1f * (c - m);
    auto cross = [](const QVector2D &u, const QVector2D &v) {
        return double(u.x() * v.y() - u.y() * v.x());
    };
    const double e1 = cross(b1 - a1, p - a1);
    const double e2 = cross(c1 - b1, p - b1);
    const double e3 = cross(a1 - c1, p - c1);
    // Compared with cross products, so it is an area and not a distance. All three must share a
    // sign, and accepting either sign allows both windings.
    const double tolerance = 1e-5;
    return (e1 >= -tolerance && e2 >= -tolerance && e3 >= -tolerance)
           || (e1 <= tolerance && e2 <= tolerance && e3 <= tolerance);
}

bool TrelGeometryUtils::getSphereLineIntersection(const TrelSphere &sphere, const QVector3D &p1,
                                                  const QVector3D &p2, QVector3D &out1,
                                                  QVector3D &out2)
{
    // A unit direction makes the leading coefficient of the quadratic in t equal to 1, so it drops
    // out of the formulas below.
    const QVector3D u = (p2 - p1).normalized();
    const QVector3D m = p1 - sphere.center;
    const double b = 2.0 * double(QVector3D::dotProduct(m, u));
    const double c
        = double(QVector3D::dotProduct(m, m)) - double(sphere.radius) * double(sphere.radius);
    // For radius 1 at the origin and a line from (-3,0,0) towards (0,0,0), b = -6 and c = 8 give
    // 4, so t is 2 and 4 and the hits are (-1,0,0) and (1,0,0). A tangent gives 0 and the same
    // point twice.
    const double discriminant = b * b - 4.0 * c;
    if (!(discriminant >= 0.0))
        return false;
    const double q = double(std::sqrt(float(discriminant)));
    const float t1 = float((-b - q) / 2.0);
    const float t2 = float((-b + q) / 2.0);
    // out1 comes first in the direction from p1 to p2; a negative t puts a hit behind p1.
    out1 = p1 + t1 * u;
    out2 = p1 + t2 * u;
    return true;
}
