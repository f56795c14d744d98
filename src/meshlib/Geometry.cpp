/*
 * Computes planar hulls, circle centres and part layouts, and converts between affine matrices and
 * their translation, angle, scale and mirror components. One rotation order, z times y times x,
 * runs through assembling, extracting and comparing angles, so a change to it in one place has to
 * be made in all of them. Transformation builds on these helpers: its setters store a normalised
 * component and mark the cache dirty, get_matrix assembles the matrix on demand, and
 * set_from_transform goes the other way, from matrix to components. Products and inverses are
 * taken on matrices and then split into components again.
 */
#include "meshlib/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Slic3r {
namespace Geometry {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

// The casts drop the fraction, so points closer together than one integer unit can become the same
// point in the turn test.
Point toIntegerPoint(const Vec3d &p)
{
    return Point(coord_t(p.x() / SCALING_FACTOR), coord_t(p.y() / SCALING_FACTOR));
}

// Positive when the candidate turns counter-clockwise after a and b.
double hullTurn(const Vec3d &candidate, const Vec3d &a, const Vec3d &b)
{
    return toIntegerPoint(candidate).ccw(toIntegerPoint(a), toIntegerPoint(b));
}

// Must multiply in the same order as assemble_transform, or angle differences would not match the
// matrices built there.
Eigen::Quaterniond rotationOf(const Vec3d &rot)
{
    return Eigen::AngleAxisd(rot.z(), Eigen::Vector3d::UnitZ())
           * Eigen::AngleAxisd(rot.y(), Eigen::Vector3d::UnitY())
           * Eigen::AngleAxisd(rot.x(), Eigen::Vector3d::UnitX());
}

// Takes the matrix by value because it rescales the columns. extract_euler_angles reads the
// entries as sines and cosines, which holds only for unit columns.
Vec3d normalisedColumnsAngles(Matrix3d m)
{
    for (int c = 0; c < 3; ++c) {
        const double l2 = m.col(c).squaredNorm();
        // A zero column is left as it is, since dividing by its length would fill it with NaN.
        if (l2 > 0)
            m.col(c) /= std::sqrt(l2);
    }
    return extract_euler_angles(m);
}

} // namespace

bool sort_pointfs(const Vec3d &a, const Vec3d &b)
{
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
}

Pointf3s convex_hull(Pointf3s points)
{
    // NaN breaks the ordering the sort relies on, so such points take no part.
    points.erase(std::remove_if(
                     points.begin(), points.end(),
                     [](const Vec3d &p) { return !std::isfinite(p.x()) || !std::isfinite(p.y()); }),
                 points.end());
    std::sort(points.begin(), points.end(), sort_pointfs);
    // A hull needs three points. The sort has put equal (x, y) pairs side by side, which is what
    // std::unique needs to drop them.
    if (points.size() < 3) {
        points.erase(std::unique(points.begin(), points.end(),
                                 [](const Vec3d &a, const Vec3d &b) {
                                     return a.x() == b.x() && a.y() == b.y();
                                 }),
                     points.end());
        return points;
    }
    Pointf3s hull;
    hull.reserve(points.size() + 1);
    // First pass, left to right, builds the lower chain. A point that does not turn
    // counter-clockwise removes the last one, and a turn of zero counts too, which is how
    // collinear points drop out. For the unit square, (0,1) is pushed and then removed by (1,0),
    // leaving (0,0), (1,0), (1,1).
    for (const Vec3d &p : points) {
        while (hull.size() >= 2 && hullTurn(p, hull[hull.size() - 2], hull.back()) <= 0)
            hull.pop_back();
        hull.push_back(p);
    }
    // Marks the finished lower chain: the second pass may only remove points it has added itself.
    // With three points in the chain t is 4, so the first point of the way back is pushed
    // untested.
    const size_t t = hull.size() + 1;
    // Second pass, right to left, for the upper chain. It starts at the last point but one,
    // because the last is already at the back of the hull, and i-- > 0 lets the unsigned index
    // reach 0 without wrapping.
    for (size_t i = points.size() - 1; i-- > 0;) {
        const Vec3d &p = points[i];
        while (hull.size() >= t && hullTurn(p, hull[hull.size() - 2], hull.back()) <= 0)
            hull.pop_back();
        hull.push_back(p);
    }
    // The second pass ends on the first sorted point, which also opens the hull, so the closing
    // copy is removed.
    if (hull.size() > 1 && hull.front() == hull.back())
        hull.pop_back();
    return hull;
}

double rad2deg_dir(double angle)
{
    // Angles below pi are negated before the quarter turn is added: 0 gives 90 and pi/2 gives 0.
    // Between pi/2 and pi the sum is negative and gains a half turn, so 3 pi/4 becomes -pi/4 and
    // then 135.
    angle = angle < M_PI ? -angle : angle;
    angle += M_PI / 2.0;
    if (angle < 0)
        angle += M_PI;
    return angle * 180.0 / M_PI;
}

Vec2d circle_taubin_newton(const Vec2ds::const_iterator &begin, const Vec2ds::const_iterator &end,
                           size_t max_iter)
{
    const Vec2d invalid(std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::quiet_NaN());
    const size_t n = size_t(end - begin);
    if (n == 0)
        return invalid;
    // The fit works relative to the centroid, which makes the first moments vanish and keeps the
    // sums small; the centroid is added back at the end.
    Vec2d centroid = Vec2d::Zero();
    for (auto it = begin; it != end; ++it)
        centroid += *it;
    centroid /= double(n);

    double Mxx = 0, Myy = 0, Mxy = 0, Mxz = 0, Myz = 0, Mzz = 0;
    for (auto it = begin; it != end; ++it) {
        const double X = it->x() - centroid.x(), Y = it->y() - centroid.y();
        const double Z = X * X + Y * Y;
        Mxy += X * Y;
        Mxx += X * X;
        Myy += Y * Y;
        Mxz += X * Z;
        Myz += Y * Z;
        Mzz += Z * Z;
    }
    const double N = double(n);
    Mxx /= N;
    Myy /= N;
    Mxy /= N;
    Mxz /= N;
    Myz /= N;
    Mzz /= N;

    // Coefficients of the cubic whose root the loop looks for. They come from the averaged
    // moments, so the division by N above has to be done first.
    const double Mz = Mxx + Myy;
    const double Cov_xy = Mxx * Myy - Mxy * Mxy;
    const double Var_z = Mzz - Mz * Mz;
    const double A3 = 4.0 * Mz;
    const double A2 = -3.0 * Mz * Mz - Mzz;
    const double A1 = Var_z * Mz + 4.0 * Cov_xy * Mz - Mxz * Mxz - Myz * Myz;
    const double A0 = Mxz * Mxz * Myy + Myz * Myz * Mxx - 2.0 * Mxz * Myz * Mxy - Var_z * Cov_xy;

    // Newton's method from x = 0. The huge y_old lets the first step pass the divergence test.
    double x = 0, y_old = 1e20;
    for (size_t iter = 0; iter < max_iter; ++iter) {
        const double y = ((A3 * x + A2) * x + A1) * x + A0;
        // A residual larger than the previous one means the iteration is moving away from the
        // root, so the fit is given up.
        if (std::abs(y) > std::abs(y_old))
            return invalid;
        const double x_new = x - y / (A1 + x * (2.0 * A2 + 3.0 * A3 * x));
        // Stops once the relative step is below 1e-12. If max_iter runs out first, the last x is
        // used as it stands.
        if (std::abs((x_new - x) / x_new) < 1e-12)
            break;
        x = std::max(0.0, x_new);
        y_old = y;
    }
    // For (4,4), (2,4), (3,5), (3,3) the centroid is (3,4) and Mxz and Myz are 0, so the offset is
    // 0 and the centre is (3,4).
    const double DET = x * x - x * Mz + Cov_xy;
    const Vec2d centre((Mxz * (Myy - x) - Myz * Mxy) / (2.0 * DET),
                       (Myz * (Mxx - x) - Mxz * Mxy) / (2.0 * DET));
    // Collinear points leave no circle: the determinant vanishes and the centre runs off.
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()))
        return invalid;
    return centre + centroid;
}

Vec2d circle_taubin_newton(const Vec2ds &input, size_t max_iter)
{
    return circle_taubin_newton(input.cbegin(), input.cend(), max_iter);
}

Point circle_taubin_newton(const Points::const_iterator &begin, const Points::const_iterator &end,
                           size_t max_iter, bool *ok)
{
    Vec2ds points;
    points.reserve(size_t(end - begin));
    // Fits in unscaled coordinates and divides by the same factor at the end, so the result is
    // back in the units of the input.
    for (auto it = begin; it != end; ++it)
        points.push_back(it->cast<double>() * SCALING_FACTOR);
    const Vec2d centre = circle_taubin_newton(points.cbegin(), points.cend(), max_iter);
    const bool valid = std::isfinite(centre.x()) && std::isfinite(centre.y());
    if (ok != nullptr)
        *ok = valid;
    // A NaN must not reach the integer cast. Since (0, 0) can also be a real centre, only ok tells
    // the two apart.
    if (!valid)
        return Point(0, 0);
    return Point(coord_t(centre.x() / SCALING_FACTOR), coord_t(centre.y() / SCALING_FACTOR));
}

Point circle_taubin_newton(const Points &input, size_t max_iter, bool *ok)
{
    return circle_taubin_newton(input.cbegin(), input.cend(), max_iter, ok);
}

bool arrange(size_t num_parts, const Vec2d &part_size, coordf_t spacing,
             const BoundingBoxf *bed_bounding_box, Vec2ds &positions)
{
    positions.clear();
    // Each cell carries one spacing, although the last column and row need none after them. That
    // is why spacing is added to the area before dividing: parts of 20 with spacing 5 in a width
    // of 95 give 100 / 25 = 4 columns.
    const Vec2d cell_size(part_size.x() + spacing, part_size.y() + spacing);
    const bool haveBed = bed_bounding_box != nullptr && bed_bounding_box->defined;
    const Vec2d area = haveBed ? bed_bounding_box->size() : Vec2d(cell_size * double(num_parts));

    const double columnsD = std::floor((area.x() + spacing) / cell_size.x());
    const double rowsD = std::floor((area.y() + spacing) / cell_size.y());
    // Also refuses NaN sizes and cells too small to count.
    if (!(columnsD >= 0 && rowsD >= 0 && columnsD * rowsD >= double(num_parts))
        || columnsD * rowsD > 1e7)
        return false;
    const size_t columns = size_t(columnsD), rows = size_t(rowsD);

    Vec2d blockMin(0, 0);
    Vec2d blockMax(cell_size.x() * double(columns), cell_size.y() * double(rows));
    // Half the unused space on each side. It can be negative, as the block still counts the last
    // spacing: a width of 95 with a block of 100 shifts by -2.5.
    const Vec2d shift = (area - (blockMax - blockMin)) / 2.0;
    blockMin += shift;
    blockMax += shift;

    struct ArrangeItem
    {
        Vec2d pos;
        size_t index_x;
        size_t index_y;
        coordf_t dist;
    };
    struct ArrangeItemIndex
    {
        coordf_t index;
        ArrangeItem item;
    };
    std::vector<ArrangeItemIndex> cells;
    cells.reserve(columns * rows);
    const Vec2d step((blockMax.x() - blockMin.x()) / double(columns),
                     (blockMax.y() - blockMin.y()) / double(rows));
    for (size_t i = 0; i < columns; ++i) {
        for (size_t j = 0; j < rows; ++j) {
            ArrangeItem c;
            c.pos = Vec2d((double(i) + 0.5) * step.x(), (double(j) + 0.5) * step.y()) + blockMin;
            c.index_x = i;
            c.index_y = j;
            const double dx = area.x() / 2 - c.pos.x(), dy = area.y() / 2 - c.pos.y();
            // The sort key is the squared distance from the middle of the area, less a small
            // amount that grows with the distance from column columns / 2, an integer division. Of
            // two cells equally far from the middle, the one further out in columns therefore
            // comes first.
            c.dist = dx * dx + dy * dy - std::abs(double(columns / 2) - (double(i) + 0.5));
            // Binary insertion: before an equal key it meets, else at the first larger.
            size_t lo = 0, hi = cells.size(), at = cells.size();
            bool placed = false;
            while (lo < hi) {
                const size_t mid = (lo + hi) / 2;
                if (cells[mid].index == c.dist) {
                    at = mid;
                    placed = true;
                    break;
                }
                if (c.dist < cells[mid].index)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            if (!placed)
                at = lo;
            // Inserting at the found place keeps the list ascending by key, which both the search
            // for the next cell and the choice of the first num_parts cells depend on.
            cells.insert(cells.begin() + std::ptrdiff_t(at), ArrangeItemIndex{c.dist, c});
        }
    }

    // Smallest column and row among the cells in use. Positions are counted from them, so used
    // columns 1 and 2 with a cell width of 25 give x = 0 and 25, to which the bed's min is added
    // if there is a bed.
    size_t cellMinX = std::numeric_limits<size_t>::max();
    size_t cellMinY = std::numeric_limits<size_t>::max();
    for (size_t k = 0; k < num_parts; ++k) {
        cellMinX = std::min(cellMinX, cells[k].item.index_x);
        cellMinY = std::min(cellMinY, cells[k].item.index_y);
    }
    for (size_t k = 0; k < num_parts; ++k) {
        const ArrangeItem &c = cells[k].item;
        Vec2d pos(double(c.index_x - cellMinX) * cell_size.x(),
                  double(c.index_y - cellMinY) * cell_size.y());
        if (haveBed)
            pos += bed_bounding_box->min;
        positions.push_back(pos);
    }
    return true;
}

void assemble_transform(Transform3d &transform, const Vec3d &translation, const Vec3d &rotation,
                        const Vec3d &scale, const Vec3d &mirror)
{
    // Each Eigen call multiplies on the right, so a point meets the operations in reverse: scale
    // and mirror first, then x, y and z rotation, translation last. Reordering the calls would
    // change the result.
    transform = Transform3d::Identity();
    transform.translate(translation);
    transform.rotate(Eigen::AngleAxisd(rotation.z(), Eigen::Vector3d::UnitZ()));
    transform.rotate(Eigen::AngleAxisd(rotation.y(), Eigen::Vector3d::UnitY()));
    transform.rotate(Eigen::AngleAxisd(rotation.x(), Eigen::Vector3d::UnitX()));
    transform.scale(scale.cwiseProduct(mirror));
}

Transform3d assemble_transform(const Vec3d &translation, const Vec3d &rotation, const Vec3d &scale,
                               const Vec3d &mirror)
{
    Transform3d transform;
    assemble_transform(transform, translation, rotation, scale, mirror);
    return transform;
}

Vec3d extract_euler_angles(const Matrix3d &R)
{
    // R(2, 0) is -sin(y). Near y = +90 or -90 degrees cos(y) vanishes and x and z turn about the
    // same line, so only their combination can be read. It is put into x, and z is set to 0.
    if (std::abs(std::abs(R(2, 0)) - 1.0) < 1e-4) {
        if (R(2, 0) < 0)
            return Vec3d(std::atan2(R(0, 1), R(0, 2)), M_PI / 2.0, 0.0);
        return Vec3d(std::atan2(-R(0, 1), -R(0, 2)), -M_PI / 2.0, 0.0);
    }
    // Dividing by cos(y) restores the signs that atan2 needs when the cosine is negative.
    auto candidate = [&](double y) {
        const double c = std::cos(y);
        return Vec3d(std::atan2(R(2, 1) / c, R(2, 2) / c), y, std::atan2(R(1, 0) / c, R(0, 0) / c));
    };
    // Two angle sets describe the same rotation, one with y and one with pi - y. The set holding
    // the smallest single angle wins, and on a near tie the one with the smaller norm. A turn of
    // 30 degrees about z gives (0, 0, 30) against half turns in x and y with z at -150, so the
    // first is returned.
    const Vec3d angles1 = candidate(-std::asin(R(2, 0)));
    const Vec3d angles2 = candidate(M_PI + std::asin(R(2, 0)));
    const double min1 = angles1.cwiseAbs().minCoeff();
    const double min2 = angles2.cwiseAbs().minCoeff();
    if (min2 > min1)
        return angles1;
    if (std::abs(min1 - min2) < 1e-4 && angles2.norm() >= angles1.norm())
        return angles1;
    return angles2;
}

Vec3d extract_euler_angles(const Transform3d &transform)
{
    return normalisedColumnsAngles(transform.matrix().block<3, 3>(0, 0));
}

Eigen::Quaterniond rotation_xyz_diff(const Vec3d &rot_xyz_from, const Vec3d &rot_xyz_to)
{
    // Undoes the starting orientation first and then applies the target one, the right-hand factor
    // acting first.
    return rotationOf(rot_xyz_to) * rotationOf(rot_xyz_from).inverse();
}

double rotation_diff_z(const Vec3d &rot_xyz_from, const Vec3d &rot_xyz_to)
{
    const Eigen::AngleAxisd angle_axis(rotation_xyz_diff(rot_xyz_from, rot_xyz_to));
    const Eigen::Vector3d axis = angle_axis.axis();
    const double angle = angle_axis.angle();
    // A tiny angle is let through whatever its axis, because the axis of a near-zero rotation
    // carries no meaning.
    if (std::abs(angle) > 1e-8 && (std::abs(axis.x()) >= 1e-8 || std::abs(axis.y()) >= 1e-8))
        return std::numeric_limits<double>::quiet_NaN();
    // The axis may point down with a positive angle: a turn of -30 degrees comes as 30 about -z,
    // and the sign is put back here.
    return axis.z() < 0 ? -angle : angle;
}

// Compares the request with the parts left out of the cached matrix; one difference is enough for
// a rebuild.
bool Transformation::Flags::needs_update(bool translate, bool rotate, bool scale, bool mirror) const
{
    return dont_translate != translate || dont_rotate != rotate || dont_scale != scale
           || dont_mirror != mirror;
}

void Transformation::Flags::set(bool translate, bool rotate, bool scale, bool mirror)
{
    dont_translate = translate;
    dont_rotate = rotate;
    dont_scale = scale;
    dont_mirror = mirror;
}

Transformation::Transformation()
{
    reset();
}

// The delegated constructor has to run first, because the setters compare new values with the
// members, which must be initialised by then.
Transformation::Transformation(const Transform3d &transform)
    : Transformation()
{
    set_from_transform(transform);
}

void Transformation::set_offset(const Vec3d &offset)
{
    for (int i = 0; i < 3; ++i)
        set_offset(Axis(i), offset(i));
}

// The dirty mark is set only on a real change, so writing the same value again keeps the cached
// matrix.
void Transformation::set_offset(Axis axis, double offset)
{
    if (m_offset(axis) != offset) {
        m_offset(axis) = offset;
        m_dirty = true;
    }
}

void Transformation::set_rotation(const Vec3d &rotation)
{
    for (int i = 0; i < 3; ++i)
        set_rotation(Axis(i), rotation(i));
}

void Transformation::set_rotation(Axis axis, double rotation)
{
    // fmod keeps huge angles from looping; infinities become NaN.
    rotation = std::fmod(rotation, kTwoPi);
    // fmod keeps the sign of its input, so negative angles gain a full turn: -pi/2 becomes 3 pi/2.
    if (rotation < 0)
        rotation += kTwoPi;
    if (std::abs(std::abs(rotation) - kTwoPi) < 1e-4)
        rotation = 0;
    // Written as a negated equality; since NaN equals nothing, a NaN angle is stored and marks the
    // matrix dirty.
    if (!(m_rotation(axis) == rotation)) {
        m_rotation(axis) = rotation;
        m_dirty = true;
    }
}

void Transformation::set_scaling_factor(const Vec3d &scaling_factor)
{
    for (int i = 0; i < 3; ++i)
        set_scaling_factor(Axis(i), scaling_factor(i));
}

void Transformation::set_scaling_factor(Axis axis, double scaling_factor)
{
    // The sign is dropped here; a reflection has to go through set_mirror.
    if (m_scaling_factor(axis) != std::abs(scaling_factor)) {
        m_scaling_factor(axis) = std::abs(scaling_factor);
        m_dirty = true;
    }
}

void Transformation::set_mirror(const Vec3d &mirror)
{
    for (int i = 0; i < 3; ++i)
        set_mirror(Axis(i), mirror(i));
}

void Transformation::set_mirror(Axis axis, double mirror)
{
    const double sign = mirror == 0.0 ? 1.0 : mirror / std::abs(mirror);
    if (m_mirror(axis) != sign) {
        m_mirror(axis) = sign;
        m_dirty = true;
    }
}

void Transformation::set_from_transform(const Transform3d &transform)
{
    set_offset(Vec3d(transform.translation()));
    Matrix3d m3x3 = transform.matrix().block<3, 3>(0, 0);
    Vec3d mirror(1.0, 1.0, 1.0);
    // A negative determinant means a reflection. It is booked on x whichever axis was flipped, and
    // negating column 0 leaves a proper rotation. For diag(1, -1, 1) that gives mirror x = -1 and
    // a half turn about z, which multiply back to the same matrix. Two flipped axes have a
    // positive determinant and are taken as a rotation.
    if (m3x3.determinant() < 0) {
        mirror.x() = -1.0;
        m3x3.col(0) *= -1.0;
    }
    set_mirror(mirror);
    const Vec3d scale(m3x3.col(0).norm(), m3x3.col(1).norm(), m3x3.col(2).norm());
    set_scaling_factor(scale);
    set_rotation(normalisedColumnsAngles(m3x3));
    // Also rebuilds when the cache was last made with a part left out. The matrix is assembled
    // from the components and not copied from the input, so shear in the input is not kept.
    if (m_dirty || m_flags.dont_translate || m_flags.dont_rotate || m_flags.dont_scale
        || m_flags.dont_mirror) {
        assemble_transform(m_matrix, m_offset, m_rotation, m_scaling_factor, m_mirror);
        m_flags.set(false, false, false, false);
        m_dirty = false;
    }
}

// The flags can stay as they are: with neutral components the identity is the right matrix
// whatever is left out.
void Transformation::reset()
{
    m_offset = Vec3d::Zero();
    m_rotation = Vec3d::Zero();
    m_scaling_factor = Vec3d::Ones();
    m_mirror = Vec3d::Ones();
    m_matrix = Transform3d::Identity();
    m_dirty = false;
}

const Transform3d &Transformation::get_matrix(bool dont_translate, bool dont_rotate,
                                              bool dont_scale, bool dont_mirror) const
{
    // Writes the cache although the method is const. The returned reference is to that cache, so a
    // later call with other arguments changes what it shows; copy the matrix to keep it.
    if (m_dirty || m_flags.needs_update(dont_translate, dont_rotate, dont_scale, dont_mirror)) {
        assemble_transform(m_matrix, dont_translate ? Vec3d::Zero() : m_offset,
                           dont_rotate ? Vec3d::Zero() : m_rotation,
                           dont_scale ? Vec3d::Ones() : m_scaling_factor,
                           dont_mirror ? Vec3d::Ones() : m_mirror);
        m_flags.set(dont_translate, dont_rotate, dont_scale, dont_mirror);
        m_dirty = false;
    }
    return m_matrix;
}

Transformation Transformation::operator*(const Transformation &other) const
{
    const Transform3d left = get_matrix();
    // The product is split into components again. Uneven scale combined with rotation can produce
    // shear, which the components cannot hold.
    return Transformation(left * other.get_matrix());
}

Transformation Transformation::volume_to_bed_transformation(const Transformation &instance,
                                                            const BoundingBoxf3 &bbox)
{
    Transformation out;
    const Vec3d &scale = instance.get_scaling_factor();
    // With equal scales the inverse is again a rotation with one common scale, perhaps mirrored,
    // so the components can hold it.
    if (std::abs(scale.x() - scale.y()) < 1e-8 && std::abs(scale.x() - scale.z()) < 1e-8) {
        out.set_from_transform(
            instance.get_matrix(true, false, false, false).inverse(Eigen::Affine));
        return out;
    }
    const Vec3d &rotation = instance.get_rotation();
    // Measures the distance to the nearest multiple of 90 degrees from both sides: 1.5705 leaves a
    // remainder just below pi/2, and pi/2 - r is about 0.0003, so it counts.
    auto nearQuarter = [](double a) {
        const double r = std::fmod(std::abs(a), M_PI / 2.0);
        return std::min(r, M_PI / 2.0 - r) < 0.001;
    };
    if (nearQuarter(rotation.x()) && nearQuarter(rotation.y()) && nearQuarter(rotation.z())) {
        const Eigen::Matrix3d rx
            = Eigen::AngleAxisd(rotation.x(), Eigen::Vector3d::UnitX()).toRotationMatrix();
        const Eigen::Matrix3d ry
            = Eigen::AngleAxisd(rotation.y(), Eigen::Vector3d::UnitY()).toRotationMatrix();
        const Eigen::Matrix3d rz
            = Eigen::AngleAxisd(rotation.z(), Eigen::Vector3d::UnitZ()).toRotationMatrix();
        const Eigen::Matrix3d R = rz * ry * rx;
        const Eigen::Matrix3d Rinv = rx.transpose() * ry.transpose() * rz.transpose();
        const Eigen::Matrix3d D
            = Eigen::Vector3d(scale.cwiseProduct(instance.get_mirror())).asDiagonal();
        // Quarter turns only swap axes, so R * D * Rinv stays practically diagonal and its inverse
        // can be expressed as one scale per axis. With scale (2, 1, 1) and a quarter turn about z
        // it is diag(1, 2, 1), and M is diag(1, 0.5, 1).
        const Eigen::Matrix3d M = (R * D * Rinv).inverse();
        Eigen::Vector3d pq = Eigen::Vector3d::Zero(), pp = Eigen::Vector3d::Zero();
        for (int corner = 0; corner < 8; ++corner) {
            const Eigen::Vector3d p((corner & 4) ? bbox.max.x() : bbox.min.x(),
                                    (corner & 2) ? bbox.max.y() : bbox.min.y(),
                                    (corner & 1) ? bbox.max.z() : bbox.min.z());
            const Eigen::Vector3d q = M * p;
            pq += p.cwiseProduct(q);
            pp += p.cwiseProduct(p);
        }
        // Least-squares scale per axis over the eight corners, sum of p * q over sum of p * p. The
        // box must have a non-zero coordinate on every axis, or the divisor is 0. The sign of s
        // goes to the mirror, its size to the scaling factor.
        const Eigen::Vector3d s = pq.cwiseQuotient(pp);
        out.set_rotation(extract_euler_angles(Matrix3d(Rinv)));
        out.set_scaling_factor(Vec3d(s.cwiseAbs()));
        out.set_mirror(Vec3d(s.x() > 0 ? 1. : -1., s.y() > 0 ? 1. : -1., s.z() > 0 ? 1. : -1.));
        return out;
    }
    // Uneven scale with an oblique rotation has an inverse that needs shear, so only the
    // reciprocal scales are set, 2 giving 0.5, while rotation and mirror stay neutral. The scales
    // must not be 0.
    out.set_scaling_factor(Vec3d(1.0 / scale.x(), 1.0 / scale.y(), 1.0 / scale.z()));
    return out;
}

} // namespace Geometry
} // namespace Slic3r
