#pragma once

// Integer planar points (units of 0.000001 mm), the exact orientation predicates and the
// vector types of the mesh library. Everything lives in namespace Slic3r; callers name it,
// as Point and Line clash with the scene's types.

#include <Eigen/Core>
#include <Eigen/Geometry>

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace Slic3r {

using coord_t = int32_t;
using coordf_t = double;

using Vec2i = Eigen::Matrix<int, 2, 1, Eigen::DontAlign>;
using Vec2i64 = Eigen::Matrix<int64_t, 2, 1, Eigen::DontAlign>;
using Vec2f = Eigen::Matrix<float, 2, 1, Eigen::DontAlign>;
using Vec2d = Eigen::Matrix<double, 2, 1, Eigen::DontAlign>;
using Vec3i = Eigen::Matrix<int, 3, 1, Eigen::DontAlign>;
using Vec3f = Eigen::Matrix<float, 3, 1, Eigen::DontAlign>;
using Vec3d = Eigen::Matrix<double, 3, 1, Eigen::DontAlign>;
using Transform3f = Eigen::Transform<float, 3, Eigen::Affine, Eigen::DontAlign>;
using Transform3d = Eigen::Transform<double, 3, Eigen::Affine, Eigen::DontAlign>;

// Length and integer coordinates: a length d is d / SCALING_FACTOR truncated toward zero.
constexpr double SCALING_FACTOR = 0.000001;
constexpr double EPSILON = 0.0001;
constexpr double SCALED_EPSILON = EPSILON / SCALING_FACTOR;

inline coord_t scale_(double length)
{
    return coord_t(length / SCALING_FACTOR);
}
inline double unscale(coord_t value)
{
    return double(value) * SCALING_FACTOR;
}

class Line;
class Point;
using Points = std::vector<Point>;
using PointPtrs = std::vector<Point *>;
using PointConstPtrs = std::vector<const Point *>;

class Point : public Vec2i
{
public:
    Point()
        : Vec2i(0, 0)
    {}
    Point(coord_t x, coord_t y)
        : Vec2i(x, y)
    {}
    // Doubles are truncated toward zero, as every conversion to the integer grid.
    Point(double x, double y)
        : Vec2i(coord_t(x), coord_t(y))
    {}
    template<typename Derived>
    Point(const Eigen::MatrixBase<Derived> &other)
        : Vec2i(other.template cast<coord_t>())
    {}
    template<typename Derived>
    Point &operator=(const Eigen::MatrixBase<Derived> &other)
    {
        Vec2i::operator=(other.template cast<coord_t>());
        return *this;
    }

    // Counter-clockwise by angle (radians) about center, rounded half away from zero.
    void rotate(double angle, const Point &center);

    int nearest_point_index(const Points &points) const;
    int nearest_point_index(const PointConstPtrs &points) const;
    int nearest_point_index(const PointPtrs &points) const;
    bool nearest_point(const Points &points, Point *point) const;

    // Positive when p1, p2 and this point turn counter-clockwise.
    double ccw(const Point &p1, const Point &p2) const;
    double ccw(const Line &line) const;
    // The angle p1-this-p2 in (0, 2 pi].
    double ccw_angle(const Point &p1, const Point &p2) const;

    Point projection_onto(const Line &line) const;
    // Nearest point over the segments of a point list; the list must not be empty.
    Point projection_onto(const Points &points) const;
};

namespace int128 {
// Exact sign (-1, 0, +1) of (p2 - p1) x (p3 - p1); +1 counter-clockwise.
int orient(const Vec2i64 &p1, const Vec2i64 &p2, const Vec2i64 &p3);
int orient(const Point &p1, const Point &p2, const Point &p3);
// Exact sign of a.x * b.y - a.y * b.x.
int cross(const Vec2i64 &a, const Vec2i64 &b);
} // namespace int128

class Int128
{
public:
    // Exact sign of a11 * a22 - a12 * a21.
    static int sign_determinant_2x2_filtered(int64_t a11, int64_t a12, int64_t a21, int64_t a22);
};

std::vector<Vec3f> transform(const std::vector<Vec3f> &points, const Transform3f &t);
std::vector<Vec3d> transform(const std::vector<Vec3d> &points, const Transform3d &t);

std::ostream &operator<<(std::ostream &stream, const Vec2d &v);

} // namespace Slic3r
