/*
 * Transforms, measures, searches and simplifies integer point lists. Length and the crossing tests
 * go through the virtual lines(), so they follow whatever segments the derived type supplies.
 * Transformations change the points in place, while the two simplifications are static and return
 * a new list. The planar and 3-D lists share one template for removing repeats.
 */
#include "meshlib/MultiPoint.h"

#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace Slic3r {

namespace {

// Drops every point equal to its predecessor; the first of each run stays.
template<class PointList>
bool removeRepeats(PointList &points)
{
    // Without this exit, the resize below would add a point to an empty list.
    if (points.size() < 2)
        return false;
    size_t kept = 1;
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i] != points[kept - 1])
            points[kept++] = points[i];
    const bool removed = kept < points.size();
    points.resize(kept);
    return removed;
}

} // namespace

void MultiPoint::scale(double factor)
{
    scale(factor, factor);
}

void MultiPoint::scale(double factor_x, double factor_y)
{
    for (Point &p : points) {
        p.x() = coord_t(double(p.x()) * factor_x);
        p.y() = coord_t(double(p.y()) * factor_y);
    }
}

void MultiPoint::translate(double x, double y)
{
    // nearbyint follows the default rounding mode, which rounds ties to even.
    translate(Point(coord_t(std::nearbyint(x)), coord_t(std::nearbyint(y))));
}

void MultiPoint::translate(const Point &vector)
{
    for (Point &p : points)
        p += vector;
}

void MultiPoint::rotate(double cos_angle, double sin_angle)
{
    for (Point &p : points) {
        // Both old coordinates are saved first, because y is computed after x has been
        // overwritten.
        const double x = double(p.x()), y = double(p.y());
        p.x() = coord_t(std::round(cos_angle * x - sin_angle * y));
        p.y() = coord_t(std::round(sin_angle * x + cos_angle * y));
    }
}

void MultiPoint::rotate(double angle, const Point &center)
{
    for (Point &p : points)
        p.rotate(angle, center);
}

double MultiPoint::length() const
{
    double total = 0;
    for (const Line &line : lines())
        total += (line.b - line.a).cast<double>().norm();
    return total;
}

int MultiPoint::find_point(const Point &point) const
{
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i] == point)
            return int(i);
    return -1;
}

bool MultiPoint::has_boundary_point(const Point &point) const
{
    if (points.empty())
        return false;
    const double distance = (point.projection_onto(points) - point).cast<double>().norm();
    return distance < SCALED_EPSILON;
}

BoundingBox MultiPoint::bounding_box() const
{
    return BoundingBox(points);
}

bool MultiPoint::has_duplicate_points() const
{
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i - 1] == points[i])
            return true;
    return false;
}

bool MultiPoint::remove_duplicate_points()
{
    return removeRepeats(points);
}

bool MultiPoint::intersection(const Line &line, Point *intersection) const
{
    for (const Line &segment : lines())
        if (segment.intersection(line, intersection))
            return true;
    return false;
}

bool MultiPoint::first_intersection(const Line &line, Point *intersection) const
{
    bool found = false;
    double best = std::numeric_limits<double>::max();
    for (const Line &segment : lines()) {
        // Crossings go to a local point first, so the caller's output changes only when a nearer
        // one is found.
        Point hit;
        if (!segment.intersection(line, &hit))
            continue;
        // Squared distances order the same way as distances and need no root.
        const double d = (hit - line.a).cast<double>().squaredNorm();
        if (!found || d < best) {
            best = d;
            *intersection = hit;
            found = true;
        }
    }
    return found;
}

// Keeps the farthest point of a range if it lies beyond the tolerance from the chord, then handles
// both halves the same way. The stack holds the range ends still to be reached, and the left half
// goes first, so points come out in order. For (0,0), (5,1), (10,0), the middle has a squared
// distance of 1: tolerance 0.5 keeps it, tolerance 2 drops it.
Points MultiPoint::_douglas_peucker(const Points &points, double tolerance)
{
    Points result;
    if (points.empty())
        return result;
    result.push_back(points.front());
    if (points.size() < 2)
        return result;
    const double tolerance2 = tolerance * tolerance;
    std::vector<size_t> stack{points.size() - 1};
    size_t anchor = 0;
    size_t floater = points.size() - 1;
    while (true) {
        double maxDistance = 0;
        size_t split = 0;
        bool hasSplit = false;
        for (size_t i = anchor + 1; i < floater; ++i) {
            const double d = Line::distance_to_squared(points[i], points[anchor], points[floater]);
            // Starting from 0 with a strict test means that points exactly on the chord never
            // split, even at zero tolerance.
            if (d > maxDistance) {
                maxDistance = d;
                split = i;
                hasSplit = true;
            }
        }
        // A NaN tolerance compares false and keeps every split, which still ends.
        if (!hasSplit || maxDistance <= tolerance2) {
            result.push_back(points[floater]);
            // The range is finished: its end becomes the next anchor, and the previous stack entry
            // the next end.
            anchor = floater;
            stack.pop_back();
            if (stack.empty())
                break;
            floater = stack.back();
        } else {
            floater = split;
            stack.push_back(floater);
        }
    }
    return result;
}

// Removes all interior points in order of triangle area, noting an effective area for each, and
// only then picks those above the tolerance. For (0,0), (1,1), (2,0), (10,0), the areas start at 1
// and 4. Once (1,1) is gone, (2,0) lies on the chord with area 0 but gets effective area 1, so
// tolerance 0.5 keeps both and tolerance 1 drops both.
Points MultiPoint::visivalingam(const Points &points, double tolerance)
{
    if (points.size() < 3)
        return points;
    const size_t n = points.size();
    // A node of a linked list over point indices. area must match the key in the queue, since
    // entries are erased by that value.
    struct VisNode
    {
        size_t pt_idx;
        size_t prev;
        size_t next;
        double area;
    };
    auto area = [&](size_t prev, size_t at, size_t next) {
        const Vec2d a = (points[prev] - points[at]).cast<double>();
        const Vec2d b = (points[next] - points[at]).cast<double>();
        return 0.5 * std::abs(a.x() * b.y() - a.y() * b.x());
    };
    std::vector<VisNode> nodes(n);
    // True while an interior point is still queued. The two ends never are, so their nodes are
    // neither read nor updated.
    std::vector<bool> node_list(n, false);
    // Ordered by (area, point index): the smallest area leaves first, the lower index on
    // a tie.
    std::set<std::pair<double, size_t>> queue;
    for (size_t i = 1; i + 1 < n; ++i) {
        nodes[i] = {i, i - 1, i + 1, area(i - 1, i, i + 1)};
        node_list[i] = true;
        queue.emplace(nodes[i].area, i);
    }
    std::vector<double> effective(n, std::numeric_limits<double>::infinity());
    double maxRemoved = std::numeric_limits<double>::lowest();
    while (!queue.empty()) {
        const size_t i = queue.begin()->second;
        queue.erase(queue.begin());
        const VisNode node = nodes[i];
        // The running maximum keeps a point from ranking below one that was removed before it.
        maxRemoved = std::max(maxRemoved, node.area);
        effective[i] = maxRemoved;
        node_list[i] = false;
        if (node_list[node.prev]) {
            VisNode &p = nodes[node.prev];
            // The old entry has to go before area changes; afterwards its key could no longer be
            // rebuilt, and a stale entry would stay in the queue.
            queue.erase({p.area, p.pt_idx});
            p.next = node.next;
            p.area = area(p.prev, p.pt_idx, p.next);
            queue.emplace(p.area, p.pt_idx);
        }
        if (node_list[node.next]) {
            VisNode &q = nodes[node.next];
            queue.erase({q.area, q.pt_idx});
            q.prev = node.prev;
            q.area = area(q.prev, q.pt_idx, q.next);
            queue.emplace(q.area, q.pt_idx);
        }
    }
    Points result;
    for (size_t i = 0; i < n; ++i)
        if (i == 0 || i + 1 == n || effective[i] > tolerance)
            result.push_back(points[i]);
    return result;
}

BoundingBox get_extents(const MultiPoint &multipoint)
{
    return multipoint.bounding_box();
}

// Bounds the rotated points themselves, which can be tighter than rotating their box. The rounding
// matches rotate with cosine and sine, so the box fits points rotated that way.
BoundingBox get_extents_rotated(const Points &points, double angle)
{
    BoundingBox box;
    const double c = std::cos(angle), s = std::sin(angle);
    for (const Point &p : points) {
        const double x = double(p.x()), y = double(p.y());
        box.merge(Point(coord_t(std::round(c * x - s * y)), coord_t(std::round(s * x + c * y))));
    }
    return box;
}

BoundingBox get_extents_rotated(const MultiPoint &multipoint, double angle)
{
    return get_extents_rotated(multipoint.points, angle);
}

void MultiPoint3::translate(double x, double y)
{
    translate(Point(coord_t(x), coord_t(y)));
}

void MultiPoint3::translate(const Point &vector)
{
    for (Point3 &p : points) {
        p.x() += vector.x();
        p.y() += vector.y();
    }
}

double MultiPoint3::length() const
{
    double total = 0;
    for (const Line3 &line : lines())
        total += line.length();
    return total;
}

BoundingBox3 MultiPoint3::bounding_box() const
{
    return BoundingBox3(points);
}

// All three coordinates are compared, so successive points that differ only in z both stay.
bool MultiPoint3::remove_duplicate_points()
{
    return removeRepeats(points);
}

} // namespace Slic3r
