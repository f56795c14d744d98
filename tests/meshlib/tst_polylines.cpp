/*
 * Checks polyline simplification, clipping, resampling, extents, splitting and intersection on
 * small integer coordinates whose results can be worked out by hand. Slots ending in _data fill a
 * table, and Qt Test then runs the slot of the same name once per row, fetching the columns by
 * name; a column's name and type must therefore agree in both. Two helpers convert between flat
 * coordinate lists and points, so that rows stay short and a mismatch is reported as plain
 * numbers. Several expected values pin down how a fraction is turned into a whole coordinate,
 * which differs between operations.
 */
#include "TrelTestMain.h"

#include "meshlib/Polyline.h"

#include <QRandomGenerator>
#include <QTest>

#include <stdexcept>

using Slic3r::Line;
using Slic3r::MultiPoint;
using Slic3r::Point;
using Slic3r::Point3;
using Slic3r::Points;
using Slic3r::Polyline;
using Slic3r::Polyline3;
using Slic3r::Polylines;

namespace {

// Table rows carry points as flat coordinate lists: x0, y0, x1, y1, ...
Points polylinePoints(const QList<int> &xy)
{
    Points points;
    // Testing i + 1 keeps the pair in range: a coordinate left without a partner is dropped, and
    // an empty list gives no points.
    for (qsizetype i = 0; i + 1 < xy.size(); i += 2)
        points.emplace_back(xy[i], xy[i + 1]);
    return points;
}

QList<int> polylineCoords(const Points &points)
{
    QList<int> xy;
    for (const Point &p : points)
        xy << p.x() << p.y();
    return xy;
}

// Whether `part` is `whole` with some points left out, in order.
bool isOrderedSubset(const Points &part, const Points &whole)
{
    // Walks both lists once, matching each point to its next occurrence. Moving past a match means
    // that a repeated point needs its own partner: A, A is not a subset of A, B.
    size_t j = 0;
    for (const Point &p : part) {
        while (j < whole.size() && whole[j] != p)
            ++j;
        if (j == whole.size())
            return false;
        ++j;
    }
    return true;
}

} // namespace

class tst_Polylines : public QObject
{
    Q_OBJECT

private slots:
    void douglasPeucker_data();
    void douglasPeucker();
    void visvalingamKeepsOrderAndEnds_data();
    void visvalingamKeepsOrderAndEnds();
    void clipping_data();
    void clipping();
    void equallySpaced_data();
    void equallySpaced();
    void duplicatesAndTranslation();
    void extents();
    void failures();
    void splitExtendStraight();
    void containsOrIn_data();
    void containsOrIn();
    void intersectionsAndBoundary();
    void thickAndThreeDimensional();
};

void tst_Polylines::douglasPeucker_data()
{
    QTest::addColumn<QList<int>>("input");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("empty") << QList<int>{} << 0.0 << QList<int>{};
    QTest::newRow("one point") << QList<int>{3, 4} << 1.0 << QList<int>{3, 4};
    QTest::newRow("collinear in order, zero tolerance")
        << QList<int>{0, 0, 1, 0, 2, 0, 7, 0, 9, 0} << 0.0 << QList<int>{0, 0, 9, 0};
    QTest::newRow("point off the segment stays at zero tolerance")
        << QList<int>{0, 0, 5, 1, 10, 0} << 0.0 << QList<int>{0, 0, 5, 1, 10, 0};
    // (10,0) is collinear but lies beyond the chord (0,0)-(5,0): it is not on the kept
    // segment, so it stays.
    QTest::newRow("collinear turning back stays")
        << QList<int>{0, 0, 10, 0, 5, 0} << 0.0 << QList<int>{0, 0, 10, 0, 5, 0};
    // (5,1) is 1 away from the chord, within the tolerance of 2, so only the ends remain.
    QTest::newRow("within tolerance")
        << QList<int>{0, 0, 5, 1, 10, 0} << 2.0 << QList<int>{0, 0, 10, 0};
    // The peak is kept first and splits the chord. (2,0) is then measured against (0,0)-(5,10) and
    // lies about 1.79 away, more than 1, although it sits on the original chord.
    QTest::newRow("peak and its shoulders stay")
        << QList<int>{0, 0, 2, 0, 5, 10, 8, 0, 10, 0} << 1.0
        << QList<int>{0, 0, 2, 0, 5, 10, 8, 0, 10, 0};
    // After the split at (5,10), the shoulders (2,3) and (8,3) are each about 0.45 from their new
    // chords and drop out.
    QTest::newRow("nested split") << QList<int>{0, 0, 2, 3, 5, 10, 8, 3, 10, 0} << 2.0
                                  << QList<int>{0, 0, 5, 10, 10, 0};
}

void tst_Polylines::douglasPeucker()
{
    QFETCH(QList<int>, input);
    QFETCH(double, tolerance);
    QFETCH(QList<int>, expected);
    QCOMPARE(polylineCoords(MultiPoint::_douglas_peucker(polylinePoints(input), tolerance)),
             expected);
}

void tst_Polylines::visvalingamKeepsOrderAndEnds_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("tolerance");
    // With two points there is nothing between the ends to remove, whatever the tolerance.
    QTest::newRow("two points") << 2 << 1e12;
    QTest::newRow("few, huge tolerance") << 5 << 1e30;
    QTest::newRow("many, moderate tolerance") << 200 << 1e5;
    QTest::newRow("many, zero tolerance") << 200 << 0.0;
}

void tst_Polylines::visvalingamKeepsOrderAndEnds()
{
    QFETCH(int, count);
    QFETCH(double, tolerance);
    // Seeding from the count makes each row repeatable while giving the rows different zigzags.
    QRandomGenerator random(uint(count) * 7919u + 5u);
    for (int round = 0; round < 20; ++round) {
        Points input;
        for (int i = 0; i < count; ++i)
            input.emplace_back(i * 1000, random.bounded(-2000, 2000));
        const Points result = MultiPoint::visivalingam(input, tolerance);
        QVERIFY(result.size() >= 2);
        QCOMPARE(result.front(), input.front());
        QCOMPARE(result.back(), input.back());
        QVERIFY(isOrderedSubset(result, input));
        // Triangles among five such points stay far below 1e20, so only the ends can survive the
        // huge tolerance.
        if (tolerance > 1e20)
            QCOMPARE(result.size(), size_t(2));
    }
    // A collinear point has no area and leaves first; the bump stays.
    const Points bump = polylinePoints({0, 0, 5, 0, 10, 0, 15, 50, 20, 0});
    QCOMPARE(polylineCoords(MultiPoint::visivalingam(bump, 0.0)),
             (QList<int>{0, 0, 10, 0, 15, 50, 20, 0}));
    // (10,0) and (15,50) each span an area of 250. Whichever leaves first, the other is left with
    // at most 500, still under 1000, so both go.
    QCOMPARE(polylineCoords(MultiPoint::visivalingam(bump, 1000.0)), (QList<int>{0, 0, 20, 0}));
    // (2,0) leaves last with no area of its own, but its entry is the 5 removed before
    // it, so at a tolerance of 4 it stays with (1,5).
    const Points runningMax = polylinePoints({0, 0, 1, 5, 2, 0, 100, 0, 101, 1, 102, 0});
    QCOMPARE(polylineCoords(MultiPoint::visivalingam(runningMax, 4.0)),
             (QList<int>{0, 0, 1, 5, 2, 0, 102, 0}));
}

void tst_Polylines::clipping_data()
{
    QTest::addColumn<QList<int>>("input");
    QTest::addColumn<bool>("fromStart");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QList<int>>("expected");

    // The segments are 10 and 20 long, 30 in total; the distances below are chosen around those
    // lengths.
    const QList<int> three{0, 0, 10, 0, 10, 20};
    QTest::newRow("end past the length empties") << three << false << 31.0 << QList<int>{};
    QTest::newRow("end exactly the length leaves the start")
        << three << false << 30.0 << QList<int>{0, 0};
    QTest::newRow("end inside the last segment")
        << three << false << 5.0 << QList<int>{0, 0, 10, 0, 10, 15};
    QTest::newRow("end onto a vertex") << three << false << 20.0 << QList<int>{0, 0, 10, 0};
    // 20 of the 25 use up the last segment, and the remaining 5 shorten the first from (10,0) to
    // (5,0).
    QTest::newRow("end across a vertex") << three << false << 25.0 << QList<int>{0, 0, 5, 0};
    QTest::newRow("start by the first segment")
        << three << true << 10.0 << QList<int>{10, 0, 10, 20};
    // The cut falls between two vertices, so the first point moves to the cut and the later
    // vertices stay.
    QTest::newRow("start inside the first segment")
        << three << true << 4.0 << QList<int>{4, 0, 10, 0, 10, 20};
    QTest::newRow("start past the length") << three << true << 100.0 << QList<int>{};
    QTest::newRow("zero leaves it") << three << true << 0.0 << three;
}

void tst_Polylines::clipping()
{
    QFETCH(QList<int>, input);
    QFETCH(bool, fromStart);
    QFETCH(double, distance);
    QFETCH(QList<int>, expected);
    Polyline polyline(polylinePoints(input));
    if (fromStart)
        polyline.clip_start(distance);
    else
        polyline.clip_end(distance);
    QCOMPARE(polylineCoords(polyline.points), expected);
}

void tst_Polylines::equallySpaced_data()
{
    QTest::addColumn<QList<int>>("input");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<QList<int>>("expected");

    // Points fall at 0, 10 and 20. The remaining 5 is too short for another step, and the end
    // point is not added for its own sake.
    QTest::newRow("10 over 25") << QList<int>{0, 0, 25, 0} << 10.0
                                << QList<int>{0, 0, 10, 0, 20, 0};
    QTest::newRow("end on a multiple")
        << QList<int>{0, 0, 20, 0} << 10.0 << QList<int>{0, 0, 10, 0, 20, 0};
    // Distance is measured along the path and carries over the corner: the second step spends 2 up
    // to (6,0) and 2 beyond it, landing on (6,2).
    QTest::newRow("round a corner")
        << QList<int>{0, 0, 6, 0, 6, 10} << 4.0 << QList<int>{0, 0, 4, 0, 6, 2, 6, 6, 6, 10};
    QTest::newRow("spacing longer than the polyline")
        << QList<int>{0, 0, 5, 0} << 10.0 << QList<int>{0, 0};
    // A step that is zero, negative or NaN would never reach the end, so these rows expect the
    // start point alone.
    QTest::newRow("zero spacing gives the start")
        << QList<int>{0, 0, 5, 0} << 0.0 << QList<int>{0, 0};
    QTest::newRow("negative spacing gives the start")
        << QList<int>{0, 0, 5, 0} << -1.0 << QList<int>{0, 0};
    QTest::newRow("NaN spacing gives the start")
        << QList<int>{0, 0, 5, 0} << std::numeric_limits<double>::quiet_NaN() << QList<int>{0, 0};
    QTest::newRow("no points") << QList<int>{} << 1.0 << QList<int>{};
}

void tst_Polylines::equallySpaced()
{
    QFETCH(QList<int>, input);
    QFETCH(double, spacing);
    QFETCH(QList<int>, expected);
    QCOMPARE(polylineCoords(Polyline(polylinePoints(input)).equally_spaced_points(spacing)),
             expected);
}

void tst_Polylines::duplicatesAndTranslation()
{
    // Only neighbouring repeats count. The last (0,0) equals the first point but doesn't follow it
    // directly, so it stays. The return value tells whether anything was removed.
    Polyline polyline(polylinePoints({0, 0, 0, 0, 1, 1, 1, 1, 0, 0}));
    QVERIFY(polyline.has_duplicate_points());
    QVERIFY(polyline.remove_duplicate_points());
    QCOMPARE(polylineCoords(polyline.points), (QList<int>{0, 0, 1, 1, 0, 0}));
    QVERIFY(!polyline.has_duplicate_points());
    QVERIFY(!polyline.remove_duplicate_points());

    // z takes part in the comparison, so (1,1,5) and (1,1,6) are different points.
    Polyline3 line3(Slic3r::Points3{Point3(1, 1, 5), Point3(1, 1, 5), Point3(1, 1, 6)});
    QVERIFY(line3.remove_duplicate_points());
    QCOMPARE(line3.points.size(), size_t(2));

    Polyline moved(polylinePoints({1, 1, 3, 5}));
    // The shift itself becomes whole before it is added, with halves going to the even number: 0.5
    // gives 0 and 1.5 gives 2, so (1,1) moves to (1,3).
    moved.translate(0.5, 1.5);
    QCOMPARE(polylineCoords(moved.points), (QList<int>{1, 3, 3, 7}));
    // In three dimensions the fraction is dropped instead: the same 1.5 moves y only from 1 to 2.
    // z keeps its value.
    line3.translate(0.5, 1.5);
    QCOMPARE(line3.points.front(), Point3(1, 2, 5));

    Polyline scaled(polylinePoints({3, -3, 7, 9}));
    // Scaled coordinates are cut towards zero: 1.5 becomes 1, -1.5 becomes -1 and 4.5 becomes 4.
    scaled.scale(0.5);
    QCOMPARE(polylineCoords(scaled.points), (QList<int>{1, -1, 3, 4}));
    Polyline turned(polylinePoints({3, 1}));
    turned.rotate(0.0, 1.0); // a quarter turn
    QCOMPARE(polylineCoords(turned.points), (QList<int>{-1, 3}));
    QCOMPARE(polyline.find_point(Point(1, 1)), 1);
    QCOMPARE(polyline.find_point(Point(2, 2)), -1);
}

void tst_Polylines::extents()
{
    const Polyline single(polylinePoints({5, 7}));
    // One point gives a defined box of zero size here, whereas the polyline's own bounding_box
    // treats it as undefined.
    const Slic3r::BoundingBox rotated = get_extents_rotated(single, 1.0);
    QVERIFY(rotated.defined);
    QCOMPARE(rotated.size(), Point(0, 0));
    QVERIFY(!single.bounding_box().defined);
    QVERIFY(!get_extents_rotated(Points{}, 1.0).defined);

    const Polyline square(polylinePoints({0, 0, 10, 0, 10, 10}));
    // A quarter turn takes (10,0) to (0,10) and (10,10) to (-10,10), so the box reaches to the
    // left of the origin.
    const Slic3r::BoundingBox half = get_extents_rotated(square, M_PI / 2);
    QCOMPARE(half.min, Point(-10, 0));
    QCOMPARE(half.max, Point(0, 10));

    // A flat polyline's own box is undefined and does not widen the list's box.
    const Polylines list{square, Polyline(polylinePoints({50, 0, 60, 0})),
                         Polyline(polylinePoints({-5, -5, 20, 30}))};
    const Slic3r::BoundingBox all = get_extents(list);
    QCOMPARE(all.min, Point(-5, -5));
    // If the flat polyline counted, the maximum x would be 60 instead of 20.
    QCOMPARE(all.max, Point(20, 30));
    QVERIFY(!get_extents(Polylines{}).defined);

    // The empty and the one-point polyline go. The second square stays, since repeats in the list
    // are not degenerate.
    Polylines withDegenerate{square, Polyline(polylinePoints({1, 1})), Polyline(), square};
    QVERIFY(remove_degenerate(withDegenerate));
    QCOMPARE(withDegenerate.size(), size_t(2));
    QVERIFY(!remove_degenerate(withDegenerate));
    QCOMPARE(leftmost_point(list), Point(-5, -5));
    // Two points tie at x = 1, and the tie goes to (1,5) rather than (1,9).
    QCOMPARE(Polyline(polylinePoints({3, 0, 1, 5, 1, 9})).leftmost_point(), Point(1, 5));
}

void tst_Polylines::failures()
{
    const Polyline three(polylinePoints({0, 0, 1, 1, 2, 0}));
    // A line has two ends, so converting three points must throw. Reaching QFAIL means that it
    // didn't; the exact message is compared too, so rewording it breaks this test.
    try {
        const Line line = three;
        Q_UNUSED(line);
        QFAIL("no exception");
    } catch (const std::invalid_argument &e) {
        QCOMPARE(QString::fromLatin1(e.what()),
                 QStringLiteral("Can't convert polyline with more than two points to a line"));
    }
    const Line two = Polyline(polylinePoints({0, 0, 4, 4}));
    QCOMPARE(two.b, Point(4, 4));
    try {
        leftmost_point(Polylines{});
        QFAIL("no exception");
    } catch (const std::invalid_argument &e) {
        QCOMPARE(QString::fromLatin1(e.what()),
                 QStringLiteral("leftmost_point() called on empty PolylineCollection"));
    }
}

void tst_Polylines::splitExtendStraight()
{
    const Polyline bent(polylinePoints({0, 0, 10, 0, 10, 10}));
    Polyline p1, p2;
    // The segment nearest to (12,4) is the vertical one. Both halves get the given point itself,
    // not its projection (10,4), so the two pieces meet off the original path.
    bent.split_at(Point(12, 4), &p1, &p2);
    QCOMPARE(polylineCoords(p1.points), (QList<int>{0, 0, 10, 0, 12, 4}));
    QCOMPARE(polylineCoords(p2.points), (QList<int>{12, 4, 10, 10}));
    bent.split_at(Point(4, -1), &p1, &p2);
    QCOMPARE(polylineCoords(p1.points), (QList<int>{0, 0, 4, -1}));
    QCOMPARE(polylineCoords(p2.points), (QList<int>{4, -1, 10, 0, 10, 10}));
    // With no segment to split, both halves hold just the given point, and the polyline's own
    // (3,3) appears in neither.
    Polyline(polylinePoints({3, 3})).split_at(Point(1, 1), &p1, &p2);
    QCOMPARE(polylineCoords(p1.points), (QList<int>{1, 1}));
    QCOMPARE(polylineCoords(p2.points), (QList<int>{1, 1}));

    Polyline extended(polylinePoints({0, 0, 10, 0, 10, 10}));
    // The ends move along their own segments and are cut towards zero: y = 15.5 becomes 15 and x =
    // -2.9 becomes -2.
    extended.extend_end(5.5);
    extended.extend_start(2.9);
    QCOMPARE(polylineCoords(extended.points), (QList<int>{-2, 0, 10, 0, 10, 15}));

    QVERIFY(Polyline(polylinePoints({0, 0, 10, 10, 20, 20})).is_straight());
    // Turning back along the same line still counts as straight, unlike the simplification above,
    // which keeps such a turning point.
    QVERIFY(Polyline(polylinePoints({0, 0, 20, 20, 10, 10})).is_straight());
    QVERIFY(!bent.is_straight());
}

void tst_Polylines::containsOrIn_data()
{
    QTest::addColumn<QList<int>>("self");
    QTest::addColumn<QList<int>>("other");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");

    // Flags start false; the procedure sets and clears them as it walks.
    QTest::newRow("same polyline")
        << QList<int>{0, 0, 1, 0} << QList<int>{0, 0, 1, 0} << true << true;
    // The first flag tells whether this polyline lies in the other, the second whether the other
    // lies in this one. A prefix is contained but doesn't contain.
    QTest::newRow("prefix of the other")
        << QList<int>{0, 0, 1, 0} << QList<int>{0, 0, 1, 0, 2, 0} << true << false;
    QTest::newRow("disjoint") << QList<int>{5, 5, 6, 6} << QList<int>{0, 0, 1, 0} << false << false;
    QTest::newRow("other empty") << QList<int>{0, 0} << QList<int>{} << false << false;
    QTest::newRow("self empty") << QList<int>{} << QList<int>{0, 0} << false << false;
}

void tst_Polylines::containsOrIn()
{
    QFETCH(QList<int>, self);
    QFETCH(QList<int>, other);
    QFETCH(bool, first);
    QFETCH(bool, second);
    bool f = false, s = false;
    Polyline(polylinePoints(self)).containsOrIn(Polyline(polylinePoints(other)), f, s);
    QCOMPARE(f, first);
    QCOMPARE(s, second);
}

void tst_Polylines::intersectionsAndBoundary()
{
    const Polyline zigzag(polylinePoints({0, 0, 10, 10, 20, 0, 30, 10}));
    Point hit;
    QVERIFY(zigzag.intersection(Line(Point(25, 0), Point(25, 20)), &hit));
    QCOMPARE(hit, Point(25, 5));
    // This line crosses the zigzag at x = 5, 15 and 25. first_intersection picks the hit nearest
    // the line's start at (30,5), so 25; intersection below takes the first one along the
    // polyline, so 5.
    QVERIFY(zigzag.first_intersection(Line(Point(30, 5), Point(-1, 5)), &hit));
    QCOMPARE(hit, Point(25, 5));
    QVERIFY(zigzag.intersection(Line(Point(30, 5), Point(-1, 5)), &hit));
    QCOMPARE(hit, Point(5, 5));
    QVERIFY(!zigzag.intersection(Line(Point(0, 50), Point(30, 50)), &hit));

    QVERIFY(zigzag.has_boundary_point(Point(5, 5)));
    // A point near the polyline counts as on it. The closest point to (5,105) is (10,10), about 95
    // units away, which is accepted; from (5,205) it is about 195, which is not.
    QVERIFY(zigzag.has_boundary_point(Point(5, 5 + 100)));
    QVERIFY(!zigzag.has_boundary_point(Point(5, 5 + 200)));
    QVERIFY(!Polyline().has_boundary_point(Point(0, 0)));
    QCOMPARE(zigzag.length(), 3 * std::sqrt(200.0));
}

void tst_Polylines::thickAndThreeDimensional()
{
    Slic3r::ThickPolyline thick;
    thick.points = polylinePoints({0, 0, 10, 0, 10, 10});
    // Widths come in pairs, one pair per segment, so three points need four values. The second
    // line therefore takes the third and fourth, 3 and 4.
    thick.width = {1, 2, 3, 4};
    const Slic3r::ThickLines lines = thick.thicklines();
    QCOMPARE(lines.size(), size_t(2));
    QCOMPARE(lines[1].a, Point(10, 0));
    QCOMPARE(lines[1].a_width, 3.0);
    QCOMPARE(lines[1].b_width, 4.0);
    QVERIFY(Slic3r::ThickPolyline().thicklines().empty());

    const Polyline3 path(Slic3r::Points3{Point3(0, 0, 0), Point3(3, 4, 0), Point3(3, 4, 12)});
    QCOMPARE(path.lines().size(), size_t(2));
    // The 3-4-5 step in the plane and the rise of 12 add up to 17.
    QCOMPARE(path.length(), 17.0);
    QVERIFY(path.bounding_box().defined);
    QCOMPARE(path.bounding_box().max, Point3(3, 4, 12));
    // Without any extent in z the box is undefined, even though x and y do spread.
    const Polyline3 flat(Slic3r::Points3{Point3(0, 0, 0), Point3(3, 4, 0)});
    QVERIFY(!flat.bounding_box().defined);
    QVERIFY(!Polyline3().bounding_box().defined);
}

TREL_TEST_GUILESS_MAIN(tst_Polylines)
#include "tst_polylines.moc"
