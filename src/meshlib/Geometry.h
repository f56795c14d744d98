#pragma once

// Convex hull in XY, circle fit, grid arrangement, angle helpers and affine transforms
// assembled from translation, Euler angles, scale and mirror, with the Transformation
// that keeps those components beside a cached matrix. Angles are radians.

#include "meshlib/BoundingBox.h"
#include "meshlib/Line.h"
#include "meshlib/Point.h"

#include <Eigen/Geometry>

#include <vector>

namespace Slic3r {

using Vec2ds = std::vector<Vec2d>;
using Pointf3s = std::vector<Vec3d>;
using Matrix3d = Eigen::Matrix<double, 3, 3, Eigen::DontAlign>;

namespace Geometry {

enum Axis { X = 0, Y, Z, NUM_AXES };

// Counter-clockwise from the smallest (x, y), collinear points dropped, z kept; the
// orientation tests run on the points converted to integer units. Points with a
// non-finite x or y are left out; with fewer than three points left the result is those
// points sorted by sort_pointfs with repeated (x, y) removed.
Pointf3s convex_hull(Pointf3s points);
// x first, then y; z is ignored.
bool sort_pointfs(const Vec3d &a, const Vec3d &b);

// A direction angle turned into degrees clockwise from +y.
double rad2deg_dir(double angle);

template<typename T>
T linint(T value, T oldmin, T oldmax, T newmin, T newmax)
{
    return (value - oldmin) * (newmax - newmin) / (oldmax - oldmin) + newmin;
}

// Taubin's fit with Newton iterations. A diverging iteration, collinear points and an
// empty range give (NaN, NaN); for integer points the centre then is undefined too, so
// that form reports it through `ok` when given.
Vec2d circle_taubin_newton(const Vec2ds::const_iterator &begin, const Vec2ds::const_iterator &end,
                           size_t max_iter = 20);
Vec2d circle_taubin_newton(const Vec2ds &input, size_t max_iter = 20);
Point circle_taubin_newton(const Points::const_iterator &begin, const Points::const_iterator &end,
                           size_t max_iter = 20, bool *ok = nullptr);
Point circle_taubin_newton(const Points &input, size_t max_iter = 20, bool *ok = nullptr);

// Places num_parts equal rectangles on a grid of cells part_size + spacing, centred in the
// box (or in a square area of num_parts cells without one); false when they do not fit.
bool arrange(size_t num_parts, const Vec2d &part_size, coordf_t spacing,
             const BoundingBoxf *bed_bounding_box, Vec2ds &positions);

// translate(translation) * Rz * Ry * Rx * diag(scale * mirror).
void assemble_transform(Transform3d &transform, const Vec3d &translation = Vec3d::Zero(),
                        const Vec3d &rotation = Vec3d::Zero(), const Vec3d &scale = Vec3d::Ones(),
                        const Vec3d &mirror = Vec3d::Ones());
Transform3d assemble_transform(const Vec3d &translation = Vec3d::Zero(),
                               const Vec3d &rotation = Vec3d::Zero(),
                               const Vec3d &scale = Vec3d::Ones(),
                               const Vec3d &mirror = Vec3d::Ones());

// The Euler angles (x, y, z) of R = Rz(z) * Ry(y) * Rx(x).
Vec3d extract_euler_angles(const Matrix3d &rotation_matrix);
// Normalises the columns of the linear part first.
Vec3d extract_euler_angles(const Transform3d &transform);

// The rotation turning orientation `from` into orientation `to`.
Eigen::Quaterniond rotation_xyz_diff(const Vec3d &rot_xyz_from, const Vec3d &rot_xyz_to);
// The angle of that rotation about +z; NaN when it is not a rotation about z.
double rotation_diff_z(const Vec3d &rot_xyz_from, const Vec3d &rot_xyz_to);

class Transformation
{
public:
    struct Flags
    {
        bool dont_translate = true;
        bool dont_rotate = true;
        bool dont_scale = true;
        bool dont_mirror = true;

        bool needs_update(bool translate, bool rotate, bool scale, bool mirror) const;
        void set(bool translate, bool rotate, bool scale, bool mirror);
    };

    Transformation();
    explicit Transformation(const Transform3d &transform);

    const Vec3d &get_offset() const { return m_offset; }
    double get_offset(Axis axis) const { return m_offset(axis); }
    void set_offset(const Vec3d &offset);
    void set_offset(Axis axis, double offset);

    const Vec3d &get_rotation() const { return m_rotation; }
    double get_rotation(Axis axis) const { return m_rotation(axis); }
    // Kept in [0, 2 pi); within 0.0001 of 2 pi counts as 0. A non-finite angle is NaN.
    void set_rotation(const Vec3d &rotation);
    void set_rotation(Axis axis, double rotation);

    const Vec3d &get_scaling_factor() const { return m_scaling_factor; }
    double get_scaling_factor(Axis axis) const { return m_scaling_factor(axis); }
    // Stored as absolute values.
    void set_scaling_factor(const Vec3d &scaling_factor);
    void set_scaling_factor(Axis axis, double scaling_factor);

    const Vec3d &get_mirror() const { return m_mirror; }
    double get_mirror(Axis axis) const { return m_mirror(axis); }
    // 0 becomes +1, anything else its sign.
    void set_mirror(const Vec3d &mirror);
    void set_mirror(Axis axis, double mirror);

    void set_from_transform(const Transform3d &transform);
    void reset();

    // The cached matrix, rebuilt when a component changed or the request differs.
    const Transform3d &get_matrix(bool dont_translate = false, bool dont_rotate = false,
                                  bool dont_scale = false, bool dont_mirror = false) const;

    Transformation operator*(const Transformation &other) const;

    // A volume's own frame that cancels the instance's rotation and scaling; `box` is the
    // volume's box.
    static Transformation
    volume_to_bed_transformation(const Transformation &instance_transformation,
                                 const BoundingBoxf3 &bbox);

private:
    Vec3d m_offset;
    Vec3d m_rotation;
    Vec3d m_scaling_factor;
    Vec3d m_mirror;
    mutable Transform3d m_matrix;
    mutable Flags m_flags;
    mutable bool m_dirty;
};

} // namespace Geometry
} // namespace Slic3r
