#pragma once

#include "meshlib/Point.h"

namespace Slic3r {

class BoundingBox;

class Line
{
public:
    Line() = default;
    Line(const Point &a, const Point &b)
        : a(a)
        , b(b)
    {}

    // Segment intersection; false (out untouched) for parallel or missing crossings.
    bool intersection(const Line &other, Point *out) const;
    // Intersection of the infinite lines; false only when parallel.
    bool intersection_infinite(const Line &other, Point *out) const;
    static double distance_to_squared(const Point &p, const Point &a, const Point &b);
    // Distance to the infinite line; for a degenerate line the distance to its start.
    double perp_distance_to(const Point &p) const;
    // atan2 of the direction in [0, 2 pi).
    double orientation() const;
    // The undirected direction in [0, pi); a leftward segment gives 0.
    double direction() const;
    bool parallel_to(double angle) const;
    // Clips the segment in place to the box; false when nothing lies inside.
    bool clip_with_bbox(const BoundingBox &bbox);

    Point a;
    Point b;
};
using Lines = std::vector<Line>;

class Linef3
{
public:
    Linef3()
        : a(Vec3d::Zero())
        , b(Vec3d::Zero())
    {}
    Linef3(const Vec3d &a, const Vec3d &b)
        : a(a)
        , b(b)
    {}

    // The point at height z; the line must not be horizontal.
    Vec3d intersect_plane(double z) const;

    Vec3d a;
    Vec3d b;
};

Linef3 transform(const Linef3 &line, const Transform3d &t);
BoundingBox get_extents(const Lines &lines);

namespace Geometry {
// Whether two angles are parallel within the allowance plus the general tolerance.
bool directions_parallel(double angle1, double angle2, double max_diff = 0);
} // namespace Geometry

} // namespace Slic3r
