/*
 * Runs the geometry helpers and the TrelSegment constructor over small inputs whose results can be
 * worked out by hand. Most checks come in pairs: a _data slot fills a table, and Qt Test then
 * calls the slot of the same name once per row, which fetches the columns by name and compares. A
 * column's name and type must therefore agree between the two slots of a pair. The tests share no
 * state, so rows can be added or reordered freely.
 */
#include "TrelTestMain.h"
#include "scenegraph/TrelGeometryPredicates.h"
#include "scenegraph/TrelSegment.h"

#include <cmath>

class tst_Predicates : public QObject
{
    Q_OBJECT
private slots:
    void tolerances_data();
    void tolerances();
    void pointLineCompare_data();
    void pointLineCompare();
    void segmentIntersection_data();
    void segmentIntersection();
    void segmentsAffiliated_data();
    void segmentsAffiliated();
    void distances();
    void vectorHelpers();
    void segmentNormal_data();
    void segmentNormal();
};

void tst_Predicates::tolerances_data()
{
    QTest::addColumn<QVector2D>("a");
    QTest::addColumn<QVector2D>("b");
    QTest::addColumn<float>("tolerance");
    QTest::addColumn<bool>("isZero"); // IsZero of b.x - a.x
    QTest::addColumn<bool>("pointsShare");

    // The difference 0.001f - 0 is exactly the tolerance, so this row fixes the comparison as
    // "less than or equal".
    QTest::newRow("bound included")
        << QVector2D(0, 0) << QVector2D(0.001f, 0) << 0.001f << true << true;
    QTest::newRow("negative value")
        << QVector2D(0.001f, 0) << QVector2D(0, 0) << 0.001f << true << true;
    QTest::newRow("x beyond") << QVector2D(0, 0) << QVector2D(0.002f, 0) << 0.001f << false
                              << false;
    // The x values are equal, so IsZero holds, while the y gap of 0.002 exceeds 0.001. This row
    // shows that PointsShare looks at both axes.
    QTest::newRow("y beyond") << QVector2D(0, 0) << QVector2D(0, 0.002f) << 0.001f << true << false;
    // A strict comparison would fail here, because 0 < 0 is false.
    QTest::newRow("zero tolerance, equal")
        << QVector2D(1, 1) << QVector2D(1, 1) << 0.0f << true << true;
}

void tst_Predicates::tolerances()
{
    QFETCH(QVector2D, a);
    QFETCH(QVector2D, b);
    QFETCH(float, tolerance);
    QFETCH(bool, isZero);
    QFETCH(bool, pointsShare);
    QCOMPARE(IsZero(b.x() - a.x(), tolerance), isZero);
    QCOMPARE(PointsShare(a, b, tolerance), pointsShare);
}

// The expected values follow direction.y * (point.x - origin.x) - direction.x * (point.y -
// origin.y), rounded down to an int. Points to the left of the direction come out negative and
// points to the right positive.
void tst_Predicates::pointLineCompare_data()
{
    QTest::addColumn<QVector2D>("origin");
    QTest::addColumn<QVector2D>("direction");
    QTest::addColumn<QVector2D>("point");
    QTest::addColumn<int>("expected");

    // The product is -0.5, which rounds down to -1, whereas +0.5 in the next row becomes 0. A
    // point slightly to the right is therefore reported like one on the line.
    QTest::newRow("left") << QVector2D(0, 0) << QVector2D(1, 0) << QVector2D(0, 0.5f) << -1;
    QTest::newRow("slightly right")
        << QVector2D(0, 0) << QVector2D(1, 0) << QVector2D(0, -0.5f) << 0;
    QTest::newRow("right") << QVector2D(0, 0) << QVector2D(1, 0) << QVector2D(0, -2) << 2;
    QTest::newRow("on the line") << QVector2D(1, 1) << QVector2D(0, 1) << QVector2D(1, 5) << 0;
    // The direction is not normalised: 2 * (4 - 1) gives 6, twice the real distance of 3.
    QTest::newRow("shifted origin") << QVector2D(1, 1) << QVector2D(0, 2) << QVector2D(4, 1) << 6;
    QTest::newRow("nan is neutral") << QVector2D(0, 0) << QVector2D(NAN, 0) << QVector2D(0, 1) << 0;
    // The product is about -1e60, far outside the int range, and is limited to -INT_MAX rather
    // than INT_MIN.
    QTest::newRow("huge is clamped")
        << QVector2D(0, 0) << QVector2D(1e30f, 0) << QVector2D(0, 1e30f) << -INT_MAX;
}

void tst_Predicates::pointLineCompare()
{
    QFETCH(QVector2D, origin);
    QFETCH(QVector2D, direction);
    QFETCH(QVector2D, point);
    QFETCH(int, expected);
    QCOMPARE(PointLineCompare(origin, direction, point), expected);
}

void tst_Predicates::segmentIntersection_data()
{
    QTest::addColumn<QVector2D>("p1");
    QTest::addColumn<QVector2D>("p2");
    QTest::addColumn<QVector2D>("p3");
    QTest::addColumn<QVector2D>("p4");
    QTest::addColumn<bool>("intersects");
    QTest::addColumn<QVector2D>("hit");

    QTest::newRow("crossing diagonals") << QVector2D(0, 0) << QVector2D(2, 2) << QVector2D(0, 2)
                                        << QVector2D(2, 0) << true << QVector2D(1, 1);
    QTest::newRow("parallel") << QVector2D(0, 0) << QVector2D(1, 0) << QVector2D(0, 1)
                              << QVector2D(1, 1) << false << QVector2D();
    // End points belong to the segments, so a shared corner counts as a hit.
    QTest::newRow("touch at end point") << QVector2D(0, 0) << QVector2D(1, 0) << QVector2D(1, 0)
                                        << QVector2D(1, 1) << true << QVector2D(1, 0);
    // The lines meet at (2, 0), but the first segment stops at x = 1.
    QTest::newRow("lines cross beyond the segments")
        << QVector2D(0, 0) << QVector2D(1, 0) << QVector2D(2, -1) << QVector2D(2, 1) << false
        << QVector2D();
    // The lines meet at (0, 2). That x lies within both segments, so only the y range of the first
    // one, 0 to 1, rules the point out.
    QTest::newRow("crossing outside y range only")
        << QVector2D(0, 0) << QVector2D(0, 1) << QVector2D(-1, 2) << QVector2D(1, 2) << false
        << QVector2D();
    QTest::newRow("collinear overlap counts as parallel")
        << QVector2D(0, 0) << QVector2D(2, 0) << QVector2D(1, 0) << QVector2D(3, 0) << false
        << QVector2D();
}

void tst_Predicates::segmentIntersection()
{
    QFETCH(QVector2D, p1);
    QFETCH(QVector2D, p2);
    QFETCH(QVector2D, p3);
    QFETCH(QVector2D, p4);
    QFETCH(bool, intersects);
    QFETCH(QVector2D, hit);

    // A marker value that none of the rows produce, used to show that the output parameter is left
    // alone when there is no hit.
    const QVector2D untouched(-99, -99);
    QVector2D out = untouched;
    QCOMPARE(SegmentIntersection(out, p1, p2, p3, p4), intersects);
    if (intersects) {
        QCOMPARE(out, hit);
    } else {
        QCOMPARE(out, untouched);
    }
}

// Two segments are affiliated when an end of one lies near an end of the other. The first four
// rows cover the four pairings of start and end.
void tst_Predicates::segmentsAffiliated_data()
{
    QTest::addColumn<QVector2D>("tStart");
    QTest::addColumn<QVector2D>("tEnd");
    QTest::addColumn<float>("tolerance");
    QTest::addColumn<bool>("expected");
    // s runs from (0, 0) to (1, 0).
    QTest::newRow("start near s end") << QVector2D(1.0f, 0.05f) << QVector2D(5, 5) << 0.1f << true;
    QTest::newRow("start near s start") << QVector2D(0.05f, 0) << QVector2D(5, 5) << 0.1f << true;
    QTest::newRow("end near s end") << QVector2D(5, 5) << QVector2D(1, 0.05f) << 0.1f << true;
    QTest::newRow("end near s start") << QVector2D(5, 5) << QVector2D(0, -0.05f) << 0.1f << true;
    // The ends (1, 0) and (1, 0.5) are exactly 0.5 apart and do not count, so this limit is
    // exclusive, unlike the one in tolerances().
    QTest::newRow("exactly the tolerance apart")
        << QVector2D(1, 0.5f) << QVector2D(5, 5) << 0.5f << false;
    QTest::newRow("far apart") << QVector2D(3, 3) << QVector2D(5, 5) << 0.1f << false;
}

void tst_Predicates::segmentsAffiliated()
{
    QFETCH(QVector2D, tStart);
    QFETCH(QVector2D, tEnd);
    QFETCH(float, tolerance);
    QFETCH(bool, expected);
    TrelSegment s(QVector2D(0, 0), QVector2D(1, 0));
    TrelSegment t(tStart, tEnd);
    QCOMPARE(SegmentsAffiliated(&s, &t, tolerance), expected);
    // A null first segment gives false instead of being dereferenced.
    QVERIFY(!SegmentsAffiliated(nullptr, &t, tolerance));
}

void tst_Predicates::distances()
{
    QCOMPARE(Distance2D(QVector2D(1, 1), QVector2D(4, 5)), 5.0f);
    QCOMPARE(Distance3D(QVector3D(1, 2, 3), QVector3D(3, 5, 9)), 7.0f);
    // Summing in double keeps values whose squares overflow a float.
    QCOMPARE(Distance2D(QVector2D(0, 0), QVector2D(3e20f, 4e20f)), 5e20f);
    // The square of 3e20 is 9e40, while a float ends near 3.4e38.
    QCOMPARE(Distance3D(QVector3D(0, 0, 0), QVector3D(0, 3e20f, 4e20f)), 5e20f);
}

void tst_Predicates::vectorHelpers()
{
    // The largest component is taken by absolute value, so -3 wins over 2.
    QCOMPARE(VectorMaxComponentLength(QVector3D(-3, 2, 1)), 3.0f);
    QCOMPARE(VectorMaxComponentLength(QVector3D(0, 0, -0.5f)), 0.5f);
    QVERIFY(VectorComponentsEqual(QVector3D(2, 2, 2)));
    // A difference of 0.0001 is already enough to make the components unequal.
    QVERIFY(!VectorComponentsEqual(QVector3D(2, 2, 2.0001f)));
    QCOMPARE(MinAngleBetweenVectors(QVector3D(1, 0, 0), QVector3D(0, 1, 0)), float(M_PI / 2));
    // The inputs have length 2, so the result must not depend on their length.
    QCOMPARE(MinAngleBetweenVectors(QVector3D(2, 0, 0), QVector3D(2, 0, 0)), 0.0f);
    QCOMPARE(MinAngleBetweenVectors(QVector3D(2, 0, 0), QVector3D(-2, 0, 0)), float(M_PI));
}

// The normal is the direction turned a quarter turn counterclockwise, (dx, dy) to (-dy, dx), and
// then scaled to length 1. For example, (4, 0) turns into (0, 4) and ends as (0, 1).
void tst_Predicates::segmentNormal_data()
{
    QTest::addColumn<QVector2D>("start");
    QTest::addColumn<QVector2D>("end");
    QTest::addColumn<QVector2D>("normal");
    QTest::newRow("along x points up") << QVector2D(0, 0) << QVector2D(4, 0) << QVector2D(0, 1);
    // The segment runs down by 3, so (0, -3) turns into (3, 0); left of a downward path is +x.
    QTest::newRow("along y points left") << QVector2D(1, 1) << QVector2D(1, -2) << QVector2D(1, 0);
    QTest::newRow("zero length stays zero")
        << QVector2D(2, 2) << QVector2D(2, 2) << QVector2D(0, 0);
    // Below some length between 1e-7 and 1e-4 the turned vector is kept unscaled, which also
    // covers the zero-length row without a division by zero.
    QTest::newRow("tiny segment keeps its vector")
        << QVector2D(0, 0) << QVector2D(1e-7f, 0) << QVector2D(0, 1e-7f);
    QTest::newRow("short segment is normalised")
        << QVector2D(0, 0) << QVector2D(1e-4f, 0) << QVector2D(0, 1);
}

void tst_Predicates::segmentNormal()
{
    QFETCH(QVector2D, start);
    QFETCH(QVector2D, end);
    QFETCH(QVector2D, normal);
    const TrelSegment segment(start, end);
    QCOMPARE(segment.normal, normal);
    QVERIFY(!segment.leading && !segment.trailing && !segment.loop && !segment.marked);
    const TrelSegment empty;
    QCOMPARE(empty.normal, QVector2D());
    // The default segment starts at x = 0 and the comparison is strict, so the rows that start at
    // x = 0 must give false.
    QVERIFY(TrelSegment::lessthanX(&empty, &segment) == (0.0f < start.x()));
}

TREL_TEST_GUI_MAIN(tst_Predicates)
#include "tst_predicates.moc"
