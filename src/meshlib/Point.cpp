/*
 * Does planar geometry on integer points, such as rotation, nearest-point search, projection and
 * orientation, and applies transforms to lists of 3-D points. The searches and projections compare
 * squared distances in double and so need no square root, while the orientation predicates form
 * their products in 128 bits and return just the sign. Point lists and lists of pointers share one
 * search template, and projecting onto a list reuses the projection onto a single segment.
 */
#include "meshlib/Point.h"

#include "meshlib/Line.h"

#include <QtGlobal>

#include <cmath>
#include <limits>
#include <ostream>

namespace Slic3r {

// The offsets from center are saved in dx and dy first, because x() is overwritten before y() is
// computed.
void Point::rotate(double angle, const Point &center)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double dx = double(x()) - double(center.x()), dy = double(y()) - double(center.y());
    x() = coord_t(std::round(c * dx + double(center.x()) - s * dy));
    y() = coord_t(std::round(s * dx + c * dy + double(center.y())));
}

namespace {

// A tie goes to the later index, since only a greater distance is skipped: from (0, 0), the points
// (3, 0) and (0, 3) both have d = 9, and index 1 is returned. Zero points give -1.
template<typename Get>
int nearestIndex(const Point &from, size_t count, Get get)
{
    double best = -1;
    int bestIndex = -1;
    for (size_t i = 0; i < count; ++i) {
        const Point &p = get(i);
        const double dx = double(p.x() - from.x());
        const double dx2 = dx * dx;
        if (bestIndex != -1 && dx2 > best)
            continue;
        const double dy = double(p.y() - from.y());
        const double d = dx2 + dy * dy;
        if (bestIndex != -1 && d > best)
            continue;
        bestIndex = int(i);
        // On the integer grid this holds only for a coinciding point, so the search ends at the
        // first of them.
        if (d < EPSILON)
            break;
        best = d;
    }
    return bestIndex;
}

double distanceSquared(const Point &a, const Point &b)
{
    const double dx = double(a.x() - b.x()), dy = double(a.y() - b.y());
    return dx * dx + dy * dy;
}

} // namespace

int Point::nearest_point_index(const Points &points) const
{
    return nearestIndex(*this, points.size(), [&](size_t i) -> const Point & { return points[i]; });
}

int Point::nearest_point_index(const PointConstPtrs &points) const
{
    return nearestIndex(*this, points.size(),
                        [&](size_t i) -> const Point & { return *points[i]; });
}

int Point::nearest_point_index(const PointPtrs &points) const
{
    return nearestIndex(*this, points.size(),
                        [&](size_t i) -> const Point & { return *points[i]; });
}

// With no points it returns false and leaves *point unwritten.
bool Point::nearest_point(const Points &points, Point *point) const
{
    const int index = nearest_point_index(points);
    if (index == -1)
        return false;
    *point = points[size_t(index)];
    return true;
}

double Point::ccw(const Point &p1, const Point &p2) const
{
    return double(p2.x() - p1.x()) * double(y() - p1.y())
           - double(p2.y() - p1.y()) * double(x() - p1.x());
}

double Point::ccw(const Line &line) const
{
    return ccw(line.a, line.b);
}

// atan2 gets x before y, so angles run clockwise from the y axis, and the first minus the second
// is the counter-clockwise turn from p1 to p2. With this point at (0, 0), p1 (1, 0) and p2 (0, 1)
// that is pi / 2 - 0.
double Point::ccw_angle(const Point &p1, const Point &p2) const
{
    const double angle = std::atan2(double(p1.x() - x()), double(p1.y() - y()))
                         - std::atan2(double(p2.x() - x()), double(p2.y() - y()));
    return angle <= 0 ? angle + 2 * M_PI : angle;
}

Point Point::projection_onto(const Line &line) const
{
    // A segment without length would divide by zero below.
    if (line.a == line.b)
        return line.a;
    const double lx = double(line.b.x() - line.a.x()), ly = double(line.b.y() - line.a.y());
    // theta is 0 at b and 1 at a. For a (0, 0), b (8, 0) and the point (2, 3) it is 6 * 8 / 64 =
    // 0.75, which gives x = 8 * 0.25 = 2.
    const double theta
        = (double(line.b.x() - x()) * lx + double(line.b.y() - y()) * ly) / (lx * lx + ly * ly);
    if (theta >= 0.0 && theta <= 1.0)
        return Point(double(line.a.x()) * theta + double(line.b.x()) * (1. - theta),
                     double(line.a.y()) * theta + double(line.b.y()) * (1. - theta));
    return distanceSquared(*this, line.a) < distanceSquared(*this, line.b) ? line.a : line.b;
}

// A list of one point returns that point, and an empty one returns this point. Of equally near
// segments the first wins.
Point Point::projection_onto(const Points &points) const
{
    if (points.empty())
        return *this;
    Point best = points.front();
    double bestDistance = distanceSquared(*this, best);
    for (size_t i = 1; i < points.size(); ++i) {
        const Point candidate = projection_onto(Line(points[i - 1], points[i]));
        const double d = distanceSquared(*this, candidate);
        if (d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

namespace {

int sign(__int128 value)
{
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

} // namespace

// The differences are taken in 64 bits before they widen, so they must fit in int64_t; those of
// 32-bit Points always do.
int int128::orient(const Vec2i64 &p1, const Vec2i64 &p2, const Vec2i64 &p3)
{
    const __int128 ux = p2.x() - p1.x(), uy = p2.y() - p1.y();
    const __int128 vx = p3.x() - p1.x(), vy = p3.y() - p1.y();
    return sign(ux * vy - uy * vx);
}

int int128::orient(const Point &p1, const Point &p2, const Point &p3)
{
    return orient(Vec2i64(p1.cast<int64_t>()), Vec2i64(p2.cast<int64_t>()),
                  Vec2i64(p3.cast<int64_t>()));
}

int int128::cross(const Vec2i64 &a, const Vec2i64 &b)
{
    return sign(__int128(a.x()) * b.y() - __int128(a.y()) * b.x());
}

int Int128::sign_determinant_2x2_filtered(int64_t a11, int64_t a12, int64_t a21, int64_t a22)
{
    // The high halves give a quick estimate with a known error bound; the exact value
    // decides, and the estimate only cross-checks it.
    auto high = [](int64_t a) { return int64_t(uint64_t(a) - 2147483648ull) >> 32; };
    const int64_t h11 = high(a11), h12 = high(a12), h21 = high(a21), h22 = high(a22);
    const int64_t det = h22 * h11 - h21 * h12;
    const int64_t err = 2 * (std::abs(h11) + std::abs(h12) + std::abs(h21) + std::abs(h22)) + 1;
    const int exact = sign(__int128(a11) * a22 - __int128(a12) * a21);
    // For a11 = a22 = 2^36 and zeros elsewhere the high halves are 15 and -1, so det = 225 - 1 =
    // 224 exceeds err = 65 and the signs must agree.
    Q_ASSERT(std::abs(det) <= err || exact == (det > 0 ? 1 : -1));
    (void)err;
    return exact;
}

std::vector<Vec3f> transform(const std::vector<Vec3f> &points, const Transform3f &t)
{
    std::vector<Vec3f> out;
    out.reserve(points.size());
    for (const Vec3f &p : points)
        out.emplace_back(t * p);
    return out;
}

std::vector<Vec3d> transform(const std::vector<Vec3d> &points, const Transform3d &t)
{
    std::vector<Vec3d> out;
    out.reserve(points.size());
    for (const Vec3d &p : points)
        out.emplace_back(t * p);
    return out;
}

std::ostream &operator<<(std::ostream &stream, const Vec2d &v)
{
    return stream << v.x() << "," << v.y();
}

} // namespace Slic3r
