/*
 * Implements open polylines: breakdown into segments, shortening and lengthening at either end,
 * even sampling, splitting, and extents of whole lists. Clipping the start reverses the points,
 * clips the end and reverses back, so the walk along the segments is written once. Lengths are
 * computed in double, and a new point is cut back to the integer grid when it is stored. The thick
 * and 3-D variants add their own breakdown into segments.
 */
#include "meshlib/Polyline.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Slic3r {

Polyline::operator Line() const
{
    if (points.size() > 2)
        throw std::invalid_argument("Can't convert polyline with more than two points to a line");
    if (points.empty())
        return Line();
    return Line(points.front(), points.back());
}

Lines Polyline::lines() const
{
    Lines lines;
    // Without this test size() - 1 would wrap around for an empty polyline.
    if (points.size() >= 2) {
        lines.reserve(points.size() - 1);
        for (size_t i = 1; i < points.size(); ++i)
            lines.emplace_back(points[i - 1], points[i]);
    }
    return lines;
}

// Needs at least one point. Of equal x the first wins, and the reference leads into points, so it
// lasts only until that list changes.
const Point &Polyline::leftmost_point() const
{
    const Point *leftmost = &points.front();
    for (const Point &p : points)
        if (p.x() < leftmost->x())
            leftmost = &p;
    return *leftmost;
}

void Polyline::reverse()
{
    std::reverse(points.begin(), points.end());
}

// Drops points from the back until the rest of distance falls inside a segment. Clipping 8 from
// (0, 0), (10, 0), (10, 5) drops (10, 5), leaving 3, then drops (10, 0) and adds (7, 0). A
// positive distance needs at least one point.
void Polyline::clip_end(double distance)
{
    while (distance > 0) {
        const Vec2d removed = points.back().cast<double>();
        points.pop_back();
        if (points.empty())
            break;
        const Vec2d v = points.back().cast<double>() - removed;
        const double length2 = v.squaredNorm();
        // Strictly greater, so a clip that ends on a vertex keeps that vertex and adds no
        // duplicate.
        if (length2 > distance * distance) {
            points.emplace_back(removed + v * (distance / std::sqrt(length2)));
            return;
        }
        distance -= std::sqrt(length2);
    }
}

void Polyline::clip_start(double distance)
{
    reverse();
    clip_end(distance);
    // One point or none has no order to restore.
    if (points.size() >= 2)
        reverse();
}

namespace {

// Moves `end` outward along the direction from `inner`, the offset truncated toward zero.
void extendPoint(Point &end, const Point &inner, double distance)
{
    Vec2d direction = (end - inner).cast<double>();
    const double length = direction.norm();
    // Coinciding points leave a zero direction, so end stays where it is.
    if (length > 0)
        direction /= length;
    end += Point(direction * distance);
}

} // namespace

void Polyline::extend_end(double distance)
{
    if (points.size() >= 2)
        extendPoint(points.back(), points[points.size() - 2], distance);
}

void Polyline::extend_start(double distance)
{
    if (points.size() >= 2)
        extendPoint(points.front(), points[1], distance);
}

Points Polyline::equally_spaced_points(double distance) const
{
    Points result;
    if (points.empty())
        return result;
    result.push_back(points.front());
    // Also stops a NaN spacing, which would never advance.
    if (!(distance > 0))
        return result;
    // Length from the last output point to the end of the current segment. For one segment of 10
    // and a spacing of 4 it goes 10, 6, 2: points are placed at 4 and 8, and 2 carries over to the
    // next segment.
    double travelled = 0;
    for (size_t k = 1; k < points.size(); ++k) {
        const Vec2d start = points[k - 1].cast<double>();
        const Vec2d v = points[k].cast<double>() - start;
        const double segment = v.norm();
        travelled += segment;
        if (distance > travelled)
            continue;
        if (distance == travelled) {
            result.push_back(points[k]);
            travelled = 0;
            continue;
        }
        const double position = segment - (travelled - distance);
        result.emplace_back(start + v * (position / segment));
        // The negative start cancels the part of the segment already passed, and --k makes the
        // loop take the same segment again.
        travelled = -position;
        --k;
    }
    return result;
}

// The joint is the given point itself, not its projection: splitting (0, 0), (10, 0) at (5, 3)
// gives (0, 0), (5, 3) and (5, 3), (10, 0). point must not refer into p1 or p2, which are cleared
// before it is copied into them.
void Polyline::split_at(const Point &point, Polyline *p1, Polyline *p2) const
{
    if (points.empty())
        return;
    const Lines segments = lines();
    Point best = points.front();
    double bestDistance = (best - point).cast<double>().squaredNorm();
    size_t bestIndex = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const Point projection = point.projection_onto(segments[i]);
        const double d = (projection - point).cast<double>().squaredNorm();
        if (d < bestDistance) {
            best = projection;
            bestDistance = d;
            bestIndex = i;
        }
    }
    p1->points.clear();
    for (size_t i = 0; i < segments.size() && i <= bestIndex; ++i)
        if (segments[i].a != best)
            p1->points.push_back(segments[i].a);
    p1->points.push_back(point);
    p2->points.clear();
    p2->points.push_back(point);
    for (size_t i = bestIndex; i < segments.size(); ++i)
        p2->points.push_back(segments[i].b);
}

// Compares the segments with the direction from the first point to the last, so it needs at least
// one point.
bool Polyline::is_straight() const
{
    const double direction = Line(points.front(), points.back()).direction();
    for (const Line &line : lines())
        if (!line.parallel_to(direction))
            return false;
    return true;
}

// A match moves on in both polylines within one sweep of other. For the points B, C against A, B,
// C, the miss on A clears first_flag, then B and C match and first_flag ends true, while
// second_flag keeps the caller's value.
void Polyline::containsOrIn(const Polyline &other, bool &first_flag, bool &second_flag) const
{
    if (points.empty())
        return;
    size_t cursor = 0;
    int pass = 0;
    bool firstPassMatch = false;
    bool secondMark = false;
    const size_t otherCount = other.points.size();
    while (cursor < points.size()) {
        for (size_t j = 0; j < otherCount; ++j) {
            if (points[cursor] == other.points[j]) {
                if (pass == 0)
                    firstPassMatch = true;
                if (j == 0) {
                    second_flag = true;
                    secondMark = true;
                }
                ++cursor;
                if (cursor >= points.size()) {
                    if (j < otherCount - 1)
                        second_flag = false;
                    if (firstPassMatch)
                        first_flag = true;
                    return;
                }
            } else {
                first_flag = false;
                if (secondMark)
                    second_flag = false;
            }
        }
        ++cursor;
        ++pass;
    }
}

BoundingBox get_extents(const Polyline &polyline)
{
    return polyline.bounding_box();
}

BoundingBox get_extents(const Polylines &polylines)
{
    BoundingBox box;
    if (polylines.empty())
        return box;
    box = polylines.front().bounding_box();
    for (size_t i = 1; i < polylines.size(); ++i)
        box.merge(polylines[i].points);
    return box;
}

const Point &leftmost_point(const Polylines &polylines)
{
    if (polylines.empty())
        throw std::invalid_argument("leftmost_point() called on empty PolylineCollection");
    const Point *leftmost = nullptr;
    for (const Polyline &polyline : polylines)
        for (const Point &p : polyline.points)
            if (leftmost == nullptr || p.x() < leftmost->x())
                leftmost = &p;
    // Reached when the list holds polylines but none of them has a point.
    if (leftmost == nullptr)
        throw std::invalid_argument("leftmost_point() called on empty PolylineCollection");
    return *leftmost;
}

bool remove_degenerate(Polylines &polylines)
{
    const size_t before = polylines.size();
    polylines.erase(std::remove_if(polylines.begin(), polylines.end(),
                                   [](const Polyline &p) { return p.points.size() < 2; }),
                    polylines.end());
    return polylines.size() != before;
}

// width needs two entries for each segment: three points need four, and the second segment reads
// width[2] and width[3].
ThickLines ThickPolyline::thicklines() const
{
    ThickLines lines;
    for (size_t i = 1; i < points.size(); ++i)
        lines.emplace_back(points[i - 1], points[i], width[2 * (i - 1)], width[2 * (i - 1) + 1]);
    return lines;
}

Lines3 Polyline3::lines() const
{
    Lines3 lines;
    for (size_t i = 1; i < points.size(); ++i)
        lines.emplace_back(points[i - 1], points[i]);
    return lines;
}

} // namespace Slic3r
