#pragma once

// Integer point lists: the abstract planar list with its transformations, extents and the
// two simplifications, and the 3-D integer counterpart. Coordinates and tolerances are
// those of Point.h.

#include "meshlib/BoundingBox.h"
#include "meshlib/Line.h"
#include "meshlib/Point.h"

#include <vector>

namespace Slic3r {

using Point3 = Vec3i;
using Points3 = std::vector<Point3>;
using BoundingBox3 = BoundingBox3Base<Vec3i>;

class Line3
{
public:
    Line3() = default;
    Line3(const Point3 &a, const Point3 &b)
        : a(a)
        , b(b)
    {}

    double length() const { return (b - a).cast<double>().norm(); }

    Point3 a = Point3::Zero();
    Point3 b = Point3::Zero();
};
using Lines3 = std::vector<Line3>;

class MultiPoint
{
public:
    MultiPoint() = default;
    explicit MultiPoint(const Points &points)
        : points(points)
    {}
    virtual ~MultiPoint() = default;
    MultiPoint(const MultiPoint &) = default;
    MultiPoint(MultiPoint &&) = default;
    MultiPoint &operator=(const MultiPoint &) = default;
    MultiPoint &operator=(MultiPoint &&) = default;

    virtual Point last_point() const = 0;
    virtual Lines lines() const = 0;

    // Products truncated toward zero.
    void scale(double factor);
    void scale(double factor_x, double factor_y);
    // The offsets are rounded to the nearest integer, ties to even.
    void translate(double x, double y);
    void translate(const Point &vector);
    // About the origin; rotated coordinates rounded half away from zero.
    void rotate(double cos_angle, double sin_angle);
    void rotate(double angle, const Point &center);

    const Point &first_point() const { return points.front(); }
    double length() const;
    // Index of the first point equal to p, else -1.
    int find_point(const Point &point) const;
    // Whether p lies within the general tolerance of the list; false for no points.
    bool has_boundary_point(const Point &point) const;
    BoundingBox bounding_box() const;
    // Consecutive repeats only; the first and last point are not compared.
    bool has_duplicate_points() const;
    bool remove_duplicate_points();
    // The first crossing in segment order.
    bool intersection(const Line &line, Point *intersection) const;
    // The crossing nearest to line.a; the earlier segment wins a tie.
    bool first_intersection(const Line &line, Point *intersection) const;

    // Iterative; the first of equal maxima splits. The result keeps both end points.
    static Points _douglas_peucker(const Points &points, double tolerance);
    // Area-based simplification: points leave by smallest effective area (ties by lower
    // index); a point stays when its effective area, the larger of its own and the
    // largest removed before it, exceeds the tolerance. Keeps the order, both ends and
    // so at least two points; fewer than two points come back as they are.
    static Points visivalingam(const Points &points, double tolerance);

    Points points;
};

BoundingBox get_extents(const MultiPoint &multipoint);
// Defined as soon as there is one point; all zero and undefined for none.
BoundingBox get_extents_rotated(const Points &points, double angle);
BoundingBox get_extents_rotated(const MultiPoint &multipoint, double angle);

class MultiPoint3
{
public:
    MultiPoint3() = default;
    explicit MultiPoint3(const Points3 &points)
        : points(points)
    {}
    virtual ~MultiPoint3() = default;
    MultiPoint3(const MultiPoint3 &) = default;
    MultiPoint3(MultiPoint3 &&) = default;
    MultiPoint3 &operator=(const MultiPoint3 &) = default;
    MultiPoint3 &operator=(MultiPoint3 &&) = default;

    virtual Lines3 lines() const = 0;

    // The offsets are truncated toward zero; z is unchanged.
    void translate(double x, double y);
    void translate(const Point &vector);
    double length() const;
    BoundingBox3 bounding_box() const;
    bool remove_duplicate_points();

    Points3 points;
};

} // namespace Slic3r
