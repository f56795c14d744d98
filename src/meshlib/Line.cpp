/*
 * Works out crossings, distances, directions and box clipping for integer segments, calculating in
 * double, with small helpers for 3-D lines and extents. Both intersection methods use one solver
 * that gives the positions along the two lines; they differ in whether those positions must lie
 * between 0 and 1. Coordinate differences are mostly taken before the conversion to double, so
 * they must fit the coordinate type.
 */
#include "meshlib/Line.h"

#include "meshlib/BoundingBox.h"

#include <algorithm>
#include <cmath>

namespace Slic3r {

namespace {

// Positive when b lies counter-clockwise of a, zero when the two are parallel or one has no
// length.
double cross2(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// The position t along this segment where it meets the other's line; false when parallel.
bool crossing(const Line &self, const Line &other, double &t, double &u)
{
    const double dx = double(self.b.x() - self.a.x()), dy = double(self.b.y() - self.a.y());
    const double ox = double(other.b.x() - other.a.x()), oy = double(other.b.y() - other.a.y());
    const double denom = cross2(dx, dy, ox, oy);
    // A zero-length line ends here too. t and u stay unset, so callers may read them only after a
    // true result.
    if (std::abs(denom) < EPSILON)
        return false;
    const double acx = double(self.a.x() - other.a.x()), acy = double(self.a.y() - other.a.y());
    // Crossing the equation of the two lines with one direction removes that line's unknown. For
    // (0,0)-(10,0) and (4,-2)-(4,6), denom is 80, u = 20 / 80 = 0.25 and t = 32 / 80 = 0.4, which
    // is the point (4,0).
    u = cross2(dx, dy, acx, acy) / denom;
    t = cross2(ox, oy, acx, acy) / denom;
    return true;
}

Point along(const Line &line, double t)
{
    return Point(double(line.a.x()) + t * double(line.b.x() - line.a.x()),
                 double(line.a.y()) + t * double(line.b.y() - line.a.y()));
}

} // namespace

bool Line::intersection(const Line &other, Point *out) const
{
    double t, u;
    // Segments that just touch at an end count as crossing, since 0 and 1 are accepted.
    if (!crossing(*this, other, t, u) || u < 0 || u > 1 || t < 0 || t > 1)
        return false;
    *out = along(*this, t);
    return true;
}

bool Line::intersection_infinite(const Line &other, Point *out) const
{
    double t, u;
    if (!crossing(*this, other, t, u))
        return false;
    *out = along(*this, t);
    return true;
}

// Projects p onto the segment, falling back to the nearer end when t leaves 0 to 1. For p = (3,4)
// and the segment (0,0)-(10,0), t is 0.3 and the result 16.
double Line::distance_to_squared(const Point &p, const Point &a, const Point &b)
{
    const Vec2d v = (b - a).cast<double>();
    const Vec2d pa = (p - a).cast<double>();
    const double l2 = v.squaredNorm();
    if (l2 == 0.0)
        return pa.squaredNorm();
    const double t = pa.dot(v) / l2;
    if (t < 0.0)
        return pa.squaredNorm();
    if (t > 1.0)
        return (p - b).cast<double>().squaredNorm();
    return (pa - t * v).squaredNorm();
}

double Line::perp_distance_to(const Point &p) const
{
    const Vec2d v = (b - a).cast<double>();
    const Vec2d pa = (p - a).cast<double>();
    if (a == b)
        return pa.norm();
    // The area of the parallelogram spanned by the line and pa, divided by its base, is the
    // height.
    return std::abs(cross2(v.x(), v.y(), pa.x(), pa.y())) / v.norm();
}

double Line::orientation() const
{
    const double angle = std::atan2(double(b.y() - a.y()), double(b.x() - a.x()));
    return angle < 0 ? angle + 2 * M_PI : angle;
}

// Opposite directions give the same value: (1,1) yields pi / 4, and (-1,-1) yields -3 pi / 4 + pi,
// again pi / 4.
double Line::direction() const
{
    const double angle = std::atan2(double(b.y() - a.y()), double(b.x() - a.x()));
    if (std::abs(angle - M_PI) < EPSILON)
        return 0;
    return angle < 0 ? angle + M_PI : angle;
}

bool Line::parallel_to(double angle) const
{
    return Geometry::directions_parallel(direction(), angle, 0);
}

// Narrows the range t0 to t1 of the segment side by side. For (-5,5)-(15,5) and a box from 0 to
// 10, the left side raises t0 to 0.25 and the right side lowers t1 to 0.75, leaving (0,5)-(10,5).
// On false the segment is unchanged.
bool Line::clip_with_bbox(const BoundingBox &bbox)
{
    const double dx = double(b.x() - a.x()), dy = double(b.y() - a.y());
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {double(a.x() - bbox.min.x()), double(bbox.max.x() - a.x()),
                         double(a.y() - bbox.min.y()), double(bbox.max.y() - a.y())};
    double t0 = 0.0, t1 = 1.0;
    for (int side = 0; side < 4; ++side) {
        // The segment runs parallel to this side, so it is either wholly outside it or not limited
        // by it.
        if (p[side] == 0) {
            if (q[side] < 0)
                return false;
            continue;
        }
        const double r = q[side] / p[side];
        if (p[side] < 0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
    }
    // The copy is needed because a is overwritten before b is computed.
    const Line original = *this;
    a = along(original, t0);
    b = along(original, t1);
    return true;
}

Vec3d Linef3::intersect_plane(double z) const
{
    // t is not limited to 0 to 1, so the point may lie beyond either end.
    const double t = (z - a.z()) / (b.z() - a.z());
    return Vec3d(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()), z);
}

Linef3 transform(const Linef3 &line, const Transform3d &t)
{
    return Linef3(t * line.a, t * line.b);
}

BoundingBox get_extents(const Lines &lines)
{
    BoundingBox box;
    for (const Line &line : lines) {
        box.merge(line.a);
        box.merge(line.b);
    }
    return box;
}

// Opposite directions, pi apart, count as parallel. Reduce both angles to 0 to pi first, since a
// difference of 2 pi is not recognised.
bool Geometry::directions_parallel(double angle1, double angle2, double max_diff)
{
    const double diff = std::abs(angle1 - angle2);
    const double tolerance = max_diff + EPSILON;
    return diff < tolerance || std::abs(diff - M_PI) < tolerance;
}

} // namespace Slic3r
