/*
 * Checks the geometry helpers (planar hull, circle fit, grid placement, angles) and the
 * Transformation class against worked values and matrices. Qt Test runs the private slots one by
 * one; they share no state, so each builds its own input and can run alone. The transform checks
 * assemble a matrix from known parts, take it apart or invert it, and compare matrices rather than
 * angles where several angle triples describe one rotation. A failing QCOMPARE or QVERIFY leaves
 * its slot at once, so later lines can rely on what earlier ones confirmed.
 */
#include "TrelTestMain.h"

#include "meshlib/Geometry.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

using Slic3r::Pointf3s;
using Slic3r::Transform3d;
using Slic3r::Vec2d;
using Slic3r::Vec2ds;
using Slic3r::Vec3d;
namespace Geometry = Slic3r::Geometry;

namespace {

// Takes the largest absolute difference over the matrix entries, so one tolerance covers the
// rotation and scale part as well as the translation column. A difference equal to the tolerance
// already fails.
bool utilsNear(const Transform3d &a, const Transform3d &b, double tolerance)
{
    return (a.matrix() - b.matrix()).cwiseAbs().maxCoeff() < tolerance;
}

} // namespace

class tst_MeshGeometry : public QObject
{
    Q_OBJECT

private slots:
    void convexHull();
    void circleFit();
    void arrangeGrid();
    void angleHelpers();
    void eulerRoundTrip();
    void transformationSetters();
    void transformationMatrices();
    void volumeToBed();
};

void tst_MeshGeometry::convexHull()
{
    // (5,5) lies inside the square and (5,0) on its bottom edge, so neither is a corner. Only x
    // and y decide the hull; z travels with its point. The corners run counterclockwise from the
    // smallest x, then y.
    const Pointf3s square{Vec3d(10, 10, 3), Vec3d(5, 5, 0),  Vec3d(0, 0, 1),
                          Vec3d(5, 0, 9),   Vec3d(0, 10, 4), Vec3d(10, 0, 2)};
    const Pointf3s hull = Geometry::convex_hull(square);
    const Pointf3s expected{Vec3d(0, 0, 1), Vec3d(10, 0, 2), Vec3d(10, 10, 3), Vec3d(0, 10, 4)};
    QCOMPARE(hull.size(), expected.size());
    for (size_t i = 0; i < hull.size(); ++i)
        QCOMPARE(hull[i], expected[i]);

    // Fewer than three usable points come back sorted without repeats; NaN takes no part.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // (3,0,0) and (3,0,5) share x and y, so they count as one point despite their z, and x = 1
    // sorts ahead of x = 3.
    const Pointf3s few
        = Geometry::convex_hull({Vec3d(3, 0, 0), Vec3d(1, 0, 0), Vec3d(3, 0, 5), Vec3d(nan, 1, 0)});
    QCOMPARE(few.size(), size_t(2));
    QCOMPARE(few[0].x(), 1.0);
    QVERIFY(Geometry::convex_hull({}).empty());
    const Pointf3s withNan
        = Geometry::convex_hull({Vec3d(0, 0, 0), Vec3d(4, 0, 0), Vec3d(0, 4, 0), Vec3d(1, nan, 0)});
    QCOMPARE(withNan.size(), size_t(3));
    // All collinear: only the two ends survive.
    QCOMPARE(Geometry::convex_hull({Vec3d(0, 0, 0), Vec3d(1, 1, 0), Vec3d(2, 2, 0)}).size(),
             size_t(2));
}

void tst_MeshGeometry::circleFit()
{
    Vec2ds onCircle;
    for (int i = 0; i < 7; ++i) {
        // The angles run from 0.3 to 4.5 radians, an arc and not the full circle round (3,-2), so
        // averaging the points would miss the centre.
        const double a = 0.3 + i * 0.7;
        onCircle.emplace_back(3 + 5 * std::cos(a), -2 + 5 * std::sin(a));
    }
    const Vec2d centre = Geometry::circle_taubin_newton(onCircle);
    QVERIFY2((centre - Vec2d(3, -2)).norm() < 1e-9, qPrintable(QString::number(centre.x())));

    Slic3r::Points integer;
    // Dividing by the factor turns 3 into 3000000 units. Whole coordinates move the points
    // slightly off the circle, hence the leeway of 2 units below.
    for (const Vec2d &p : onCircle)
        integer.emplace_back(Vec2d(p / Slic3r::SCALING_FACTOR));
    bool ok = false;
    const Slic3r::Point fitted = Geometry::circle_taubin_newton(integer, 20, &ok);
    QVERIFY(ok);
    QVERIFY(std::abs(fitted.x() - 3000000) <= 2 && std::abs(fitted.y() + 2000000) <= 2);

    const Vec2d line = Geometry::circle_taubin_newton(
        Vec2ds{Vec2d(0, 0), Vec2d(1, 1), Vec2d(2, 2), Vec2d(5, 5)});
    QVERIFY(std::isnan(line.x()) && std::isnan(line.y()));
    QVERIFY(std::isnan(Geometry::circle_taubin_newton(Vec2ds{}).x()));
    // An integer point can't hold NaN, so this overload reports failure through the flag. It is
    // still true from the fit above, which shows that the call itself clears it.
    Geometry::circle_taubin_newton(
        Slic3r::Points{Slic3r::Point(0, 0), Slic3r::Point(5, 5), Slic3r::Point(9, 9)}, 20, &ok);
    QVERIFY(!ok);
}

void tst_MeshGeometry::arrangeGrid()
{
    Vec2ds positions;
    QVERIFY(Geometry::arrange(4, Vec2d(10, 10), 2, nullptr, positions));
    QCOMPARE(positions.size(), size_t(4));
    double minX = 1e9, minY = 1e9;
    for (size_t i = 0; i < positions.size(); ++i) {
        minX = std::min(minX, positions[i].x());
        minY = std::min(minY, positions[i].y());
        // A part of 10 plus a gap of 2 gives a pitch of 12, so the positions fall on multiples of
        // 12.
        QCOMPARE(std::fmod(positions[i].x(), 12.0), 0.0);
        QCOMPARE(std::fmod(positions[i].y(), 12.0), 0.0);
        for (size_t j = 0; j < i; ++j)
            QVERIFY(positions[i] != positions[j]);
    }
    QCOMPARE(minX, 0.0);
    QCOMPARE(minY, 0.0);

    // In a box the cells start at the box's corner; too many parts do not fit.
    const Slic3r::BoundingBoxf bed(Vec2d(100, 50), Vec2d(130, 80));
    QVERIFY(Geometry::arrange(2, Vec2d(10, 10), 2, &bed, positions));
    QCOMPARE(positions.size(), size_t(2));
    for (const Vec2d &p : positions)
        QVERIFY(p.x() >= 100 && p.y() >= 50 && p.x() + 10 <= 130 && p.y() + 10 <= 80);
    QVERIFY(!Geometry::arrange(5, Vec2d(10, 10), 2, &bed, positions));
    // The vector still held two positions from the earlier call, so a refused request has to empty
    // it.
    QVERIFY(positions.empty());
    QVERIFY(Geometry::arrange(0, Vec2d(10, 10), 2, nullptr, positions));
    QVERIFY(positions.empty());
    QVERIFY(!Geometry::arrange(3, Vec2d(std::nan(""), 10), 2, nullptr, positions));
}

void tst_MeshGeometry::angleHelpers()
{
    // The three results equal 90 minus the angle in degrees, brought into the range from 0 to 360:
    // pi gives 90 - 180 = -90, hence 270.
    QCOMPARE(Geometry::rad2deg_dir(0), 90.0);
    QCOMPARE(Geometry::rad2deg_dir(M_PI), 270.0);
    QCOMPARE(Geometry::rad2deg_dir(M_PI / 2), 0.0);
    QCOMPARE(Geometry::linint(5.0, 0.0, 10.0, 100.0, 200.0), 150.0);
    QVERIFY(Geometry::directions_parallel(0, M_PI, 0));
    QVERIFY(!Geometry::directions_parallel(0, 0.0002, 0));

    // The result is signed, second rotation minus first: 1.0 - 0.3 = 0.7, and -0.7 with the
    // arguments swapped.
    QVERIFY(std::abs(Geometry::rotation_diff_z(Vec3d(0, 0, 0.3), Vec3d(0, 0, 1.0)) - 0.7) < 1e-12);
    QVERIFY(std::abs(Geometry::rotation_diff_z(Vec3d(0, 0, 1.0), Vec3d(0, 0, 0.3)) + 0.7) < 1e-12);
    QCOMPARE(Geometry::rotation_diff_z(Vec3d(0, 0, 0.5), Vec3d(0, 0, 0.5)), 0.0);
    // These two differ by a turn about x, which no angle about z can express, so the answer is
    // NaN.
    QVERIFY(std::isnan(Geometry::rotation_diff_z(Vec3d(0, 0, 0), Vec3d(0.4, 0, 0))));
}

void tst_MeshGeometry::eulerRoundTrip()
{
    // The fixed seed repeats the same angles on each run, so the round number in a failure message
    // is enough to reproduce it.
    QRandomGenerator random(42u);
    for (int round = 0; round < 500; ++round) {
        const Vec3d angles(random.bounded(2.0) - 1.0, random.bounded(2.0) - 1.0,
                           random.bounded(2.0) - 1.0);
        const Transform3d t = Geometry::assemble_transform(Vec3d::Zero(), angles);
        const Vec3d back = Geometry::extract_euler_angles(t);
        QVERIFY2((back - angles).norm() < 1e-9, qPrintable(QString::number(round)));

        // Wider angles may come back as the other solution, but describe the same rotation.
        const Vec3d wide(random.bounded(6.0) - 3.0, random.bounded(2.8) - 1.4,
                         random.bounded(6.0) - 3.0);
        // The uneven scale and the offset must not disturb the extracted angles, so both sides of
        // the comparison are rebuilt from angles alone.
        const Transform3d tw = Geometry::assemble_transform(Vec3d(1, 2, 3), wide, Vec3d(2, 3, 4));
        const Vec3d wideBack = Geometry::extract_euler_angles(tw);
        QVERIFY(utilsNear(Geometry::assemble_transform(Vec3d::Zero(), wideBack),
                          Geometry::assemble_transform(Vec3d::Zero(), wide), 1e-9));
    }
    // The gimbal case still gives a matrix of the same rotation.
    const Vec3d gimbal(0.4, M_PI / 2, 0);
    QVERIFY(utilsNear(Geometry::assemble_transform(
                          Vec3d::Zero(), Geometry::extract_euler_angles(
                                             Geometry::assemble_transform(Vec3d::Zero(), gimbal))),
                      Geometry::assemble_transform(Vec3d::Zero(), gimbal), 1e-9));
}

void tst_MeshGeometry::transformationSetters()
{
    Geometry::Transformation t;
    // A tiny negative angle snaps to 0 instead of wrapping to just under a full turn. Other angles
    // wrap into one positive turn, as -pi/2 becomes 1.5 pi and 5 pi becomes pi.
    t.set_rotation(Geometry::Z, -0.00005);
    QCOMPARE(t.get_rotation(Geometry::Z), 0.0);
    t.set_rotation(Geometry::X, -M_PI / 2);
    QCOMPARE(t.get_rotation(Geometry::X), 1.5 * M_PI);
    t.set_rotation(Geometry::Y, 5 * M_PI);
    QVERIFY(std::abs(t.get_rotation(Geometry::Y) - M_PI) < 1e-12);
    t.set_rotation(Geometry::Y, std::numeric_limits<double>::infinity());
    QVERIFY(std::isnan(t.get_rotation(Geometry::Y)));
    // Only the sign of a mirror factor is kept, and 0 counts as positive.
    t.set_mirror(Geometry::X, -3);
    QCOMPARE(t.get_mirror(Geometry::X), -1.0);
    t.set_mirror(Geometry::Y, 0);
    QCOMPARE(t.get_mirror(Geometry::Y), 1.0);
    t.set_scaling_factor(Vec3d(-2, 3, -4));
    QCOMPARE(t.get_scaling_factor(), Vec3d(2, 3, 4));
    // The y rotation is NaN at this point and the x mirror is -1, so the checks pass only if reset
    // overwrites both.
    t.reset();
    QCOMPARE(t.get_rotation(), Vec3d::Zero());
    QCOMPARE(t.get_mirror(), Vec3d::Ones());
}

void tst_MeshGeometry::transformationMatrices()
{
    for (int axis = 0; axis < 3; ++axis) {
        Vec3d mirror = Vec3d::Ones();
        mirror(axis) = -1;
        const Transform3d source = Geometry::assemble_transform(
            Vec3d(1, -2, 3), Vec3d(0.2, 0.3, 0.4), Vec3d(2, 1, 0.5), mirror);
        const Geometry::Transformation t(source);
        // A mirror along y or z equals a mirror along x combined with another rotation. The matrix
        // can't tell which one built it, so the split reports x for each axis while the matrix
        // stays the same.
        QCOMPARE(t.get_mirror(), Vec3d(-1, 1, 1));
        QCOMPARE(t.get_offset(), Vec3d(1, -2, 3));
        QVERIFY(utilsNear(t.get_matrix(), source, 1e-9));
    }

    Geometry::Transformation moved;
    moved.set_offset(Vec3d(5, 6, 7));
    moved.set_rotation(Geometry::Z, M_PI / 2);
    QCOMPARE(Vec3d(moved.get_matrix(true).translation()), Vec3d::Zero());
    QCOMPARE(Vec3d(moved.get_matrix().translation()), Vec3d(5, 6, 7));
    // The matrix has been read already, so this shows that a later setter still reaches the next
    // get_matrix call.
    moved.set_offset(Geometry::X, 8);
    QCOMPARE(moved.get_matrix().translation().x(), 8.0);
    QVERIFY(utilsNear(moved.get_matrix(false, true), Geometry::assemble_transform(Vec3d(8, 6, 7)),
                      1e-12));

    Geometry::Transformation other;
    other.set_scaling_factor(Vec3d(2, 2, 2));
    // The scale here is equal on all axes, so the product has no shear and can be held as offset,
    // rotation, scale and mirror.
    const Transform3d product = moved.get_matrix() * other.get_matrix();
    QVERIFY(utilsNear((moved * other).get_matrix(), product, 1e-9));
}

void tst_MeshGeometry::volumeToBed()
{
    const Slic3r::BoundingBoxf3 box(Vec3d(-1, -2, -3), Vec3d(4, 5, 6));

    // An equal scale commutes with rotation, so the inverse is again a rotation and a scale. The
    // offset of 10 is left out by get_matrix(true).
    Geometry::Transformation uniform;
    uniform.set_offset(Vec3d(10, 0, 0));
    uniform.set_rotation(Vec3d(0.1, 0.2, 0.3));
    uniform.set_scaling_factor(Vec3d(2, 2, 2));
    const Geometry::Transformation a
        = Geometry::Transformation::volume_to_bed_transformation(uniform, box);
    QVERIFY(utilsNear(uniform.get_matrix(true) * a.get_matrix(), Transform3d::Identity(), 1e-9));

    // A quarter turn maps axes onto axes, so even uneven scales and a mirror leave an inverse
    // without shear.
    Geometry::Transformation quarter;
    quarter.set_rotation(Vec3d(0, 0, M_PI / 2));
    quarter.set_scaling_factor(Vec3d(1, 2, 3));
    quarter.set_mirror(Vec3d(1, -1, 1));
    const Geometry::Transformation b
        = Geometry::Transformation::volume_to_bed_transformation(quarter, box);
    QVERIFY(utilsNear(quarter.get_matrix(true) * b.get_matrix(), Transform3d::Identity(), 1e-9));

    // Uneven scales under a slanted rotation have an inverse with shear, which a Transformation
    // can't hold. The result then carries no rotation, and its scale is the reciprocal: 1/2 = 0.5
    // and 1/4 = 0.25.
    Geometry::Transformation skew;
    skew.set_rotation(Vec3d(0.3, 0, 0));
    skew.set_scaling_factor(Vec3d(1, 2, 4));
    const Geometry::Transformation c
        = Geometry::Transformation::volume_to_bed_transformation(skew, box);
    QCOMPARE(c.get_scaling_factor(), Vec3d(1, 0.5, 0.25));
    QCOMPARE(c.get_rotation(), Vec3d::Zero());
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// here as well.
TREL_TEST_GUILESS_MAIN(tst_MeshGeometry)
#include "tst_meshgeometry.moc"
