#pragma once

// Open polylines, polylines with a width at each segment end, and 3-D integer polylines.

#include "meshlib/MultiPoint.h"

#include <vector>

namespace Slic3r {

class Polyline;
using Polylines = std::vector<Polyline>;

class Polyline : public MultiPoint
{
public:
    Polyline() = default;
    explicit Polyline(const Points &points)
        : MultiPoint(points)
    {}
    Polyline(std::initializer_list<Point> points)
        : MultiPoint(Points(points))
    {}

    // From the first to the last point; more than two points throw
    // std::invalid_argument, no points give a degenerate line at the origin.
    operator Line() const;

    Point last_point() const override { return points.back(); }
    Lines lines() const override;

    const Point &leftmost_point() const;
    void reverse();
    // Shortens the polyline along itself from the end; a clip past its length empties it.
    void clip_end(double distance);
    void clip_start(double distance);
    // Fewer than two points are left as they are.
    void extend_end(double distance);
    void extend_start(double distance);
    // Points at every multiple of the spacing from the start; the end only when it falls
    // on a multiple. A spacing that is not positive gives the first point alone, no points
    // give none.
    Points equally_spaced_points(double distance) const;
    // Splits at the segment nearest to the point, which ends p1 and starts p2. A
    // polyline of one point gives p1 = p2 = (point); one of none leaves both untouched.
    void split_at(const Point &point, Polyline *p1, Polyline *p2) const;
    bool is_straight() const;
    void containsOrIn(const Polyline &other, bool &first_flag, bool &second_flag) const;
};

BoundingBox get_extents(const Polyline &polyline);
BoundingBox get_extents(const Polylines &polylines);
// Throws std::invalid_argument for an empty list.
const Point &leftmost_point(const Polylines &polylines);
// Removes the polylines of fewer than two points, keeping the order of the rest.
bool remove_degenerate(Polylines &polylines);

class ThickLine : public Line
{
public:
    ThickLine() = default;
    ThickLine(const Point &a, const Point &b, double width_a, double width_b)
        : Line(a, b)
        , a_width(width_a)
        , b_width(width_b)
    {}

    double a_width = 0;
    double b_width = 0;
};
using ThickLines = std::vector<ThickLine>;

class ThickPolyline : public Polyline
{
public:
    ThickPolyline() = default;

    // One record per segment, with the segment's two widths.
    ThickLines thicklines() const;

    // Two per segment: the width at its start and at its end.
    std::vector<double> width;
};
using ThickPolylines = std::vector<ThickPolyline>;

class Polyline3 : public MultiPoint3
{
public:
    Polyline3() = default;
    explicit Polyline3(const Points3 &points)
        : MultiPoint3(points)
    {}

    Lines3 lines() const override;
};
using Polylines3 = std::vector<Polyline3>;

} // namespace Slic3r
