#pragma once

#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

// A sphere for the line test of TrelGeometryUtils.
struct TrelSphere
{
    QVector3D center;
    float radius = 0.0f;
};

// Line, plane, triangle and sphere tests shared by picking, support generation and support
// editing. Stateless. Outputs are written only where a function says so.
class TrelGeometryUtils
{
public:
    // Where the line through p1 and p2 meets the plane a x + b y + c z + d = 0. False, and out
    // untouched, when the line is parallel within 0.001 of the unnormalised n . (p2 - p1).
    static bool getPlaneLineIntersection(const QVector4D &plane, const QVector3D &p1,
                                         const QVector3D &p2, QVector3D &out);
    // The same for the plane through point with the (unnormalised) normal.
    static bool getPlaneLineIntersection(const QVector3D &point, const QVector3D &normal,
                                         const QVector3D &p1, const QVector3D &p2, QVector3D &out);
    // The plane of triangle a, b, c; with inside the point must also lie in the triangle
    // (edges included), though out is written either way once the line meets the plane.
    static bool getPlaneLineIntersection(const QVector3D &a, const QVector3D &b, const QVector3D &c,
                                         const QVector3D &p1, const QVector3D &p2, QVector3D &out,
                                         bool inside);
    // As the triangle form, with the inside test of IsInsideTriangle2D on x and y.
    static bool getPlaneLineIntersection1(const QVector3D &a, const QVector3D &b,
                                          const QVector3D &c, const QVector3D &p1,
                                          const QVector3D &p2, QVector3D &out, bool inside);
    // Barycentric test; edges and corners are inside, a degenerate triangle is not.
    static bool isPointinTriangle(const QVector3D &a, const QVector3D &b, const QVector3D &c,
                                  const QVector3D &p);
    // Three same-side tests.
    static bool isPointinTriangle1(const QVector3D &a, const QVector3D &b, const QVector3D &c,
                                   const QVector3D &p);
    // c and p on the same side of the line a-b, or p on it.
    static bool isSameSide(const QVector3D &a, const QVector3D &b, const QVector3D &c,
                           const QVector3D &p);
    // p inside the triangle enlarged by 10 % about its centroid, for either winding.
    static bool IsInsideTriangle2D(const QVector2D &a, const QVector2D &b, const QVector2D &c,
                                   const QVector2D &p);
    // Both points where the line p1 -> p2 meets the sphere, the nearer along the line first;
    // false, outputs untouched, when it misses.
    static bool getSphereLineIntersection(const TrelSphere &sphere, const QVector3D &p1,
                                          const QVector3D &p2, QVector3D &out1, QVector3D &out2);
};
