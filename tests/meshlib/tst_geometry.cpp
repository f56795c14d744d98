/*
 * Checks integer and floating-point boxes, points and lines against results worked out by hand,
 * and the exact orientation predicates against GMP. Expected values pin the rounding as well as
 * the geometry, so a switch between truncating and rounding shows up here. Table-driven tests take
 * their rows from the data slot of the same name; the others state inputs and results in place.
 * The orientation test uses both helpers: gmpSign supplies the true sign, and doubleSign proves
 * that the chosen numbers are hard enough to matter.
 */
#include "TrelTestMain.h"

#include "meshlib/BoundingBox.h"
#include "meshlib/Line.h"

#include <QRandomGenerator>
#include <QTest>

#include <gmpxx.h>

#include <climits>
#include <cmath>
#include <sstream>

using Slic3r::BoundingBox;
using Slic3r::BoundingBoxf;
using Slic3r::BoundingBoxf3;
using Slic3r::Line;
using Slic3r::Point;
using Slic3r::Points;
using Slic3r::Vec2d;
using Slic3r::Vec3d;

// Lets Point serve as a column type: addColumn and QFETCH pass values through Qt's metatype
// system.
Q_DECLARE_METATYPE(Point)

namespace {

// Exact sign (-1, 0 or 1) of a11 * a22 - a12 * a21, the reference for the 128-bit code. The values
// enter GMP as decimal strings, so the width of long on the platform plays no part.
int gmpSign(int64_t a11, int64_t a12, int64_t a21, int64_t a22)
{
    const mpz_class det = mpz_class(std::to_string(a11)) * mpz_class(std::to_string(a22))
                          - mpz_class(std::to_string(a12)) * mpz_class(std::to_string(a21));
    return sgn(det);
}

// The same determinant in doubles, which carry 53 bits. Just below 2^62 neighbouring doubles are
// 512 apart, so with b = INT32_MAX the exact b * b - (b - 1) * (b + 1) = 1 comes out as 0.
int doubleSign(int64_t a11, int64_t a12, int64_t a21, int64_t a22)
{
    const double det = double(a11) * double(a22) - double(a12) * double(a21);
    return det > 0 ? 1 : det < 0 ? -1 : 0;
}

} // namespace

class tst_Geometry : public QObject
{
    Q_OBJECT

private slots:
    void boxes_data();
    void boxes();
    void boxTransformed();
    void nearestPoint();
    void pointOperations();
    void lineDirections();
    void intersections_data();
    void intersections();
    void clipWithBox_data();
    void clipWithBox();
    void distancesAndProjections();
    void exactOrientationAgreesWithGmp();
};

void tst_Geometry::boxes_data()
{
    QTest::addColumn<BoundingBox>("box");
    QTest::addColumn<bool>("defined");
    QTest::addColumn<Point>("min");
    QTest::addColumn<Point>("max");

    QTest::newRow("empty list") << BoundingBox(Points{}) << false << Point(0, 0) << Point(0, 0);
    // A box built from a list needs extent on both axes to count as defined. The bounds are filled
    // in all the same.
    QTest::newRow("one point is not defined")
        << BoundingBox(Points{Point(3, 4)}) << false << Point(3, 4) << Point(3, 4);
    {
        // Merging a single point follows another rule than the list constructor: the box becomes
        // defined although its size is zero.
        BoundingBox box;
        box.merge(Point(3, 4));
        QTest::newRow("point merged into an empty box")
            << box << true << Point(3, 4) << Point(3, 4);
    }
    // Here x has no extent while y runs from 0 to 9, so the box is undefined but still reports
    // both ends.
    QTest::newRow("points on an axis line")
        << BoundingBox(Points{Point(0, 0), Point(0, 5), Point(0, 9)}) << false << Point(0, 0)
        << Point(0, 9);
    {
        // A list that is flat on one axis is ignored as a whole: (0, 0) and (0, 9) lie outside the
        // box and still don't stretch it.
        BoundingBox box(Points{Point(1, 1), Point(2, 2)});
        box.merge(Points{Point(0, 0), Point(0, 5), Point(0, 9)});
        QTest::newRow("merging degenerate points changes nothing")
            << box << true << Point(1, 1) << Point(2, 2);
    }
    {
        // The same flat list leaves an empty box at its zero corners, so max is (0, 0) and not the
        // (0, 9) that the constructor reports.
        BoundingBox box;
        box.merge(Points{Point(0, 0), Point(0, 5), Point(0, 9)});
        QTest::newRow("degenerate points into an empty box")
            << box << false << Point(0, 0) << Point(0, 0);
    }
    {
        // Halves go to the even neighbour. This row rules out rounding 2.5 up to 3, and the next
        // one rules out cutting 3.5 down to 3.
        BoundingBox box(Points{Point(0, 0), Point(10, 10)});
        box.offset(2.5);
        QTest::newRow("offset 2.5 moves by 2") << box << true << Point(-2, -2) << Point(12, 12);
    }
    {
        BoundingBox box(Points{Point(0, 0), Point(10, 10)});
        box.offset(3.5);
        QTest::newRow("offset 3.5 moves by 4") << box << true << Point(-4, -4) << Point(14, 14);
    }
    {
        // The centre is -3 / 2 = -1.5 on both axes and becomes -1, where rounding down would give
        // -2. Wrapping it in a box of size 1 lets the centre be read as min in the common table.
        BoundingBox box(Points{Point(-3, -3), Point(0, 0)});
        QTest::newRow("centre truncates")
            << BoundingBox(Points{box.center(), box.center() + Point(1, 1)}) << true
            << Point(-1, -1) << Point(0, 0);
    }
    {
        // Halving gives (-1.5, 2.5) and (1.5, 3.5). Dropping the fractions yields (-1, 2) and (1,
        // 3), so a negative minimum moves inwards.
        BoundingBox box(Points{Point(-3, 5), Point(3, 7)});
        box.scale(0.5);
        QTest::newRow("scale truncates toward zero") << box << true << Point(-1, 2) << Point(1, 3);
    }
    {
        BoundingBox box(Points{Point(0, 0), Point(1, 1)});
        box.merge(BoundingBox(Points{Point(5, 5), Point(6, 8)}));
        box.merge(BoundingBox());
        QTest::newRow("merged boxes") << box << true << Point(0, 0) << Point(6, 8);
    }
    {
        // The empty box has to take over the other's bounds. If its own zero corner took part, min
        // would be (0, 0).
        BoundingBox box;
        box.merge(BoundingBox(Points{Point(5, 5), Point(6, 8)}));
        QTest::newRow("box into an empty box") << box << true << Point(5, 5) << Point(6, 8);
    }
}

// The corners are compared for undefined boxes too, so what those report is also fixed by the
// table.
void tst_Geometry::boxes()
{
    QFETCH(BoundingBox, box);
    QFETCH(bool, defined);
    QFETCH(Point, min);
    QFETCH(Point, max);
    QCOMPARE(box.defined, defined);
    QCOMPARE(box.min, min);
    QCOMPARE(box.max, max);
}

void tst_Geometry::boxTransformed()
{
    BoundingBoxf3 unit(std::vector<Vec3d>{Vec3d(0, 0, 0), Vec3d(1, 1, 1)});
    QVERIFY(unit.defined);
    Slic3r::Transform3d rotation = Slic3r::Transform3d::Identity();
    rotation.rotate(Eigen::AngleAxisd(M_PI / 4, Eigen::Vector3d::UnitZ()));
    // Turned by 45 degrees, corner (1, 0) goes to about (0.707, 0.707), (0, 1) to (-0.707, 0.707)
    // and (1, 1) to (0, 1.414). The new bounds must come from all the corners: min and max alone
    // would both land on x = 0.
    const BoundingBoxf3 box = unit.transformed(rotation);
    QVERIFY(box.defined);
    QVERIFY(std::abs(box.min.x() + std::sqrt(0.5)) < 1e-12);
    QVERIFY(std::abs(box.max.x() - std::sqrt(0.5)) < 1e-12);
    QVERIFY(std::abs(box.max.y() - std::sqrt(2.0)) < 1e-12);
    QCOMPARE(box.min.z(), 0.0);
    QVERIFY(std::abs(box.max_size() - std::sqrt(2.0)) < 1e-12);
    QVERIFY(std::abs(unit.radius() - std::sqrt(3.0) / 2) < 1e-12);
    QCOMPARE(unit.center(), Vec3d(0.5, 0.5, 0.5));
    // A flat box maps to an undefined one.
    const BoundingBoxf3 flat(std::vector<Vec3d>{Vec3d(0, 0, 0), Vec3d(1, 1, 0)});
    QVERIFY(!flat.transformed(rotation).defined);
    // The radius is half the diagonal: a 3 by 4 box has diagonal 5.
    BoundingBoxf boxf(std::vector<Vec2d>{Vec2d(0, 0), Vec2d(3, 4)});
    QCOMPARE(boxf.radius(), 2.5);
}

void tst_Geometry::nearestPoint()
{
    const Point origin(0, 0);
    // Both points are 10 away, and on such a tie the later one is expected.
    QCOMPARE(origin.nearest_point_index(Points{Point(10, 0), Point(-10, 0)}), 1);
    QCOMPARE(origin.nearest_point_index(Points{}), -1);
    // An exact hit differs from a tie: of two points that coincide with the origin, the first is
    // expected.
    QCOMPARE(origin.nearest_point_index(Points{Point(5, 5), Point(0, 0), Point(0, 0)}), 1);
    QCOMPARE(origin.nearest_point_index(Points{Point(5, 5), Point(-1, 2), Point(3, 0)}), 1);
    Point a(1, 1), b(2, 2);
    // The index refers to the order of the pointer list, so a, the nearer point, is 1 here and 0
    // in the next call.
    QCOMPARE(origin.nearest_point_index(Slic3r::PointConstPtrs{&b, &a}), 1);
    QCOMPARE(origin.nearest_point_index(Slic3r::PointPtrs{&a, &b}), 0);
    Point out(7, 7);
    // With no points the call reports false and must leave the output as it was.
    QVERIFY(!origin.nearest_point(Points{}, &out));
    QCOMPARE(out, Point(7, 7));
    QVERIFY(origin.nearest_point(Points{Point(4, 4), Point(1, 0)}, &out));
    QCOMPARE(out, Point(1, 0));
}

void tst_Geometry::pointOperations()
{
    // The cosine of M_PI / 2 is a tiny non-zero number in doubles, so the rotated coordinates have
    // to be rounded to reach exactly (0, 10).
    Point p(10, 0);
    p.rotate(M_PI / 2, Point(0, 0));
    QCOMPARE(p, Point(0, 10));
    Point q(3, 3);
    q.rotate(M_PI, Point(1, 1));
    QCOMPARE(q, Point(-1, -1));
    // The sign tells the side: positive when the point lies left of the direction from the first
    // argument to the second, negative on the right, and exactly 0 on the line, even beyond its
    // end.
    QVERIFY(Point(0, 1).ccw(Point(0, 0), Point(1, 0)) > 0);
    QVERIFY(Point(0, -1).ccw(Line(Point(0, 0), Point(1, 0))) < 0);
    QCOMPARE(Point(2, 0).ccw(Point(0, 0), Point(1, 0)), 0.0);
    const double angle = Point(0, 0).ccw_angle(Point(1, 0), Point(0, 1));
    QVERIFY(angle > 0 && angle <= 2 * M_PI);
    // The angle's range excludes 0 and includes the full turn, so two equal directions give 2 *
    // pi.
    QCOMPARE(Point(0, 0).ccw_angle(Point(1, 0), Point(1, 0)), 2 * M_PI);
    QCOMPARE(Point(Slic3r::scale_(1.5), 0).x(), 1500000);
    std::ostringstream text;
    // The qualified call picks the library's own operator, which writes a comma without a space.
    Slic3r::operator<<(text, Vec2d(1.5, -2));
    QCOMPARE(QByteArray::fromStdString(text.str()), QByteArray("1.5,-2"));
}

void tst_Geometry::lineDirections()
{
    // direction() ignores which way the line runs: headings of pi and 0 both give 0, and up and
    // down both give pi / 2. orientation() keeps the sense, so down is 3 * pi / 2.
    QCOMPARE(Line(Point(10, 0), Point(0, 0)).direction(), 0.0);
    QCOMPARE(Line(Point(0, 0), Point(0, 10)).direction(), M_PI / 2);
    QCOMPARE(Line(Point(0, 0), Point(0, -10)).direction(), M_PI / 2);
    QCOMPARE(Line(Point(0, 0), Point(0, -10)).orientation(), 3 * M_PI / 2);
    QVERIFY(Line(Point(10, 0), Point(0, 0)).parallel_to(0));
    QVERIFY(Line(Point(0, 0), Point(10, 0)).parallel_to(M_PI));
    // An angle of 0.0002 already lies outside the tolerance, while a difference of pi counts as
    // parallel.
    QVERIFY(!Line(Point(0, 0), Point(10, 0)).parallel_to(0.0002));
    QVERIFY(Slic3r::Geometry::directions_parallel(0, M_PI, 0));
    QVERIFY(!Slic3r::Geometry::directions_parallel(0, 0.0002, 0));
}

// One table serves two calls: "segments" is the answer within the ends, "lines" the answer with
// both lines extended. A hit by either one must give the same point.
void tst_Geometry::intersections_data()
{
    QTest::addColumn<Line>("first");
    QTest::addColumn<Line>("second");
    QTest::addColumn<bool>("segments");
    QTest::addColumn<bool>("lines");
    QTest::addColumn<Point>("point");
    QTest::newRow("crossing") << Line(Point(0, 0), Point(10, 0)) << Line(Point(5, -5), Point(5, 5))
                              << true << true << Point(5, 0);
    QTest::newRow("touching at an end")
        << Line(Point(0, 0), Point(10, 0)) << Line(Point(10, 0), Point(10, 5)) << true << true
        << Point(10, 0);
    // Only here do the two answers differ: x = 20 lies past the first segment's end at 10.
    QTest::newRow("apart, lines cross")
        << Line(Point(0, 0), Point(10, 0)) << Line(Point(20, -5), Point(20, 5)) << false << true
        << Point(20, 0);
    // The segments share everything from x = 5 to 10, but no single crossing point exists, so both
    // calls answer false.
    QTest::newRow("overlapping parallels never intersect")
        << Line(Point(0, 0), Point(10, 0)) << Line(Point(5, 0), Point(15, 0)) << false << false
        << Point();
    QTest::newRow("cross product below tolerance")
        << Line(Point(0, 0), Point(100000, 0)) << Line(Point(0, 1), Point(100000000, 1)) << false
        << false << Point();
    QTest::newRow("truncated point")
        << Line(Point(0, 0), Point(3, 3)) << Line(Point(0, 2), Point(2, 0)) << true << true
        << Point(1, 1);
}

void tst_Geometry::intersections()
{
    QFETCH(Line, first);
    QFETCH(Line, second);
    QFETCH(bool, segments);
    QFETCH(bool, lines);
    QFETCH(Point, point);
    // No row expects (-7, -7), so finding it afterwards proves that a miss wrote nothing. It is
    // set again before the second call because a hit in the first overwrites it.
    Point out(-7, -7);
    QCOMPARE(first.intersection(second, &out), segments);
    QCOMPARE(out, segments ? point : Point(-7, -7));
    out = Point(-7, -7);
    QCOMPARE(first.intersection_infinite(second, &out), lines);
    QCOMPARE(out, lines ? point : Point(-7, -7));
}

void tst_Geometry::clipWithBox_data()
{
    QTest::addColumn<Line>("line");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<Line>("clipped");
    QTest::newRow("through the box")
        << Line(Point(-10, 5), Point(20, 5)) << true << Line(Point(0, 5), Point(10, 5));
    QTest::newRow("inside") << Line(Point(2, 2), Point(8, 3)) << true
                            << Line(Point(2, 2), Point(8, 3));
    QTest::newRow("outside") << Line(Point(-10, -5), Point(20, -5)) << false << Line();
    // With no extent in x, this line can't be clipped by dividing by its x difference. It misses
    // the box by one unit.
    QTest::newRow("vertical outside") << Line(Point(11, 0), Point(11, 10)) << false << Line();
    QTest::newRow("diagonal corner to corner")
        << Line(Point(-5, -5), Point(15, 15)) << true << Line(Point(0, 0), Point(10, 10));
    // Only the end outside is moved; the one inside stays and the line keeps its direction.
    QTest::newRow("ending inside")
        << Line(Point(5, 5), Point(5, 25)) << true << Line(Point(5, 5), Point(5, 10));
}

void tst_Geometry::clipWithBox()
{
    QFETCH(Line, line);
    QFETCH(bool, inside);
    QFETCH(Line, clipped);
    const BoundingBox box(Points{Point(0, 0), Point(10, 10)});
    // clip_with_bbox changes the line it is called on. After a miss its ends are left unchecked,
    // so callers shouldn't rely on them.
    Line l = line;
    QCOMPARE(l.clip_with_bbox(box), inside);
    if (inside) {
        QCOMPARE(l.a, clipped.a);
        QCOMPARE(l.b, clipped.b);
    }
}

void tst_Geometry::distancesAndProjections()
{
    QCOMPARE(Line::distance_to_squared(Point(5, 5), Point(0, 0), Point(10, 0)), 25.0);
    // Beyond an end, the distance is to that end: offsets (-3, 4) and (3, 4) both give 9 + 16 =
    // 25. A line of zero length is treated as its single point.
    QCOMPARE(Line::distance_to_squared(Point(-3, 4), Point(0, 0), Point(10, 0)), 25.0);
    QCOMPARE(Line::distance_to_squared(Point(13, 4), Point(0, 0), Point(10, 0)), 25.0);
    QCOMPARE(Line::distance_to_squared(Point(3, 4), Point(0, 0), Point(0, 0)), 25.0);
    // This one measures to the endless line, so x = 50 is no farther away than x = 5.
    QCOMPARE(Line(Point(0, 0), Point(10, 0)).perp_distance_to(Point(50, 3)), 3.0);
    QCOMPARE(Line(Point(0, 0), Point(0, 0)).perp_distance_to(Point(3, 4)), 5.0);
    QCOMPARE(Point(5, 5).projection_onto(Line(Point(0, 0), Point(10, 0))), Point(5, 0));
    QCOMPARE(Point(-5, 5).projection_onto(Line(Point(0, 0), Point(10, 0))), Point(0, 0));
    QCOMPARE(Point(5, 0).projection_onto(Line(Point(0, 0), Point(10, 0))), Point(5, 0));
    QCOMPARE(Point(5, 5).projection_onto(Line(Point(2, 2), Point(2, 2))), Point(2, 2));
    // The nearest segment wins: the first offers (9, 0) at distance 5, the second (10, 5) at
    // distance 1. A list of one point has no segment and gives that point.
    QCOMPARE(Point(9, 5).projection_onto(Points{Point(0, 0), Point(10, 0), Point(10, 10)}),
             Point(10, 5));
    QCOMPARE(Point(9, 5).projection_onto(Points{Point(1, 1)}), Point(1, 1));
    const Slic3r::Linef3 line(Vec3d(0, 0, 0), Vec3d(2, 4, 8));
    // The plane is z = 2, reached at 2 / 8 = 0.25 of the line.
    QCOMPARE(line.intersect_plane(2), Vec3d(0.5, 1, 2));
    QCOMPARE(Slic3r::get_extents(
                 Slic3r::Lines{Line(Point(0, 3), Point(4, 1)), Line(Point(-2, 0), Point(1, 1))})
                 .max,
             Point(4, 3));
}

void tst_Geometry::exactOrientationAgreesWithGmp()
{
    using Slic3r::Int128;
    // Held in 64 bits so that big + 1 and big * big don't overflow.
    const int64_t big = INT32_MAX, small = INT32_MIN;
    // Products near 2^62 whose difference is tiny: doubles lose it.
    struct Case
    {
        int64_t a11, a12, a21, a22;
    };
    // With b = big, the first two rows differ by 1. The fourth and fifth have products beyond 64
    // bits, and differences of b + 2 and b.
    std::vector<Case> cases = {{big, big - 1, big + 1, big},
                               {big, big + 1, big - 1, big},
                               {small, small + 1, small - 1, small},
                               {big * 3, big * 2 + 1, big * 3 - 2, big * 2},
                               {big * big, big, big * big - 1, big},
                               {0, 0, 0, 0},
                               {small, big, big, small},
                               {1, 2, 2, 4}};
    // Guards the table itself: if doubles got every case right, it would no longer test exactness.
    bool doublesWrong = false;
    for (const Case &c : cases) {
        const int expected = gmpSign(c.a11, c.a12, c.a21, c.a22);
        QCOMPARE(Int128::sign_determinant_2x2_filtered(c.a11, c.a12, c.a21, c.a22), expected);
        doublesWrong = doublesWrong || doubleSign(c.a11, c.a12, c.a21, c.a22) != expected;
    }
    QVERIFY2(doublesWrong, "the extreme cases should defeat doubles");

    // A fixed seed repeats the same points on each run, so a failure can be reproduced.
    QRandomGenerator random(51);
    const Point extremes[] = {Point(INT32_MAX, INT32_MAX), Point(INT32_MIN, INT32_MIN),
                              Point(INT32_MAX, INT32_MIN), Point(INT32_MIN + 1, INT32_MAX - 1)};
    for (int i = 0; i < 20000; ++i) {
        // About one value in four lies within 2 of INT32_MAX; the others spread over the whole
        // 32-bit range, negatives included.
        auto coordinate = [&random] {
            return random.bounded(4) == 0 ? INT32_MAX - int(random.bounded(3))
                                          : int(random.generate());
        };
        const Point p1 = i < 4 ? extremes[i] : Point(coordinate(), coordinate());
        const Point p2(coordinate(), coordinate());
        // Nearly collinear third points are the hard ones.
        Point p3 = i % 2 ? Point(coordinate(), coordinate())
                         : Point(int(((int64_t(p1.x()) + p2.x()) / 2)),
                                 int(((int64_t(p1.y()) + p2.y()) / 2) + (i % 3) - 1));
        // Coordinates are widened before subtracting, as INT32_MAX - INT32_MIN = 4294967295
        // doesn't fit in 32 bits. Products of two such differences approach 2^64, which is too
        // much for int64_t as well.
        const int64_t ux = int64_t(p2.x()) - p1.x(), uy = int64_t(p2.y()) - p1.y();
        const int64_t vx = int64_t(p3.x()) - p1.x(), vy = int64_t(p3.y()) - p1.y();
        const int expected = gmpSign(ux, uy, vx, vy);
        QCOMPARE(Slic3r::int128::orient(p1, p2, p3), expected);
        QCOMPARE(Slic3r::int128::cross(Slic3r::Vec2i64(ux, uy), Slic3r::Vec2i64(vx, vy)), expected);
        QCOMPARE(Int128::sign_determinant_2x2_filtered(ux, uy, vx, vy), expected);
    }
}

TREL_TEST_GUILESS_MAIN(tst_Geometry)
#include "tst_geometry.moc"
