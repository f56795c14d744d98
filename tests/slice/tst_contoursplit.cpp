/*
 * Checks how TrelLayerFilter mends the contours of a layer: joining open pieces whose ends lie
 * close together, cutting a contour where it comes back near its start, and dropping remains. The
 * integer, floating-point and polyline repairs are tested separately because their results and
 * flags differ. The integer and floating-point repairs read joinTolerance from the filter object
 * and may double it, so a test that calls one twice has to set the tolerance again when it
 * matters.
 */
#include "TrelTestMain.h"

#include "meshlib/Polyline.h"
#include "slice/TrelLayerFilter.h"
#include "slice/TrelPolygonArea.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

Slic3r::Polyline splitPolyline(std::initializer_list<Slic3r::Point> points)
{
    return Slic3r::Polyline(points);
}

QPolygon splitIntPoly(std::initializer_list<QPoint> points)
{
    return QPolygon(QList<QPoint>(points));
}

// A regular 64-gon of radius 10 mm, counter-clockwise, first point not repeated.
QPolygonF splitGon64()
{
    // Neighbouring points are 2 * 10 * sin(pi/64), about 0.98 mm, apart. floatRepairRejoinsArcs
    // picks its tolerances around the square of that length.
    QPolygonF gon;
    for (int k = 0; k < 64; ++k) {
        const double a = 2.0 * M_PI * k / 64.0;
        gon << QPointF(10.0 * std::cos(a), 10.0 * std::sin(a));
    }
    return gon;
}

// Wraps the polygon in a painter path, which is the form ComputePolygonArea takes.
float splitArea(const QPolygonF &polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    return ComputePolygonArea(path);
}

} // namespace

class tst_ContourSplit : public QObject
{
    Q_OBJECT

private slots:
    void splitting_data();
    void splitting();
    void polylineRepair();
    void intRepair_data();
    void intRepair();
    void floatRepairRejoinsArcs();
    void floatRepairJoinsOverlappingPieces();
    void repairAlwaysEnds();
};

void tst_ContourSplit::intRepair_data()
{
    QTest::addColumn<QList<QPolygon>>("input");
    QTest::addColumn<float>("tolerance");
    QTest::addColumn<QList<QPolygon>>("expected");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<float>("toleranceAfter");

    const QPolygon square = splitIntPoly(
        {QPoint(0, 0), QPoint(1000, 0), QPoint(1000, 1000), QPoint(0, 1000), QPoint(0, 0)});
    // One open piece has no partner to join, so it stays and the tolerance is left alone.
    const QPolygon piece = splitIntPoly({QPoint(5000, 0), QPoint(9000, 0)});
    QTest::newRow("closed and one open piece stay")
        << QList<QPolygon>{square, piece} << 1.0f << QList<QPolygon>{square, piece} << false
        << 1.0f;
    // A ends 20 units before B's start, and B 20 units before A's start.
    const QPolygon a = splitIntPoly({QPoint(0, 0), QPoint(10000, 0), QPoint(10000, 10000)});
    // The joined contour is a + b, from (0, 0) to (0, 20): one contour, with its ends still 20
    // units apart.
    const QPolygon b = splitIntPoly({QPoint(10000, 10020), QPoint(0, 10020), QPoint(0, 20)});
    QTest::newRow("gaps of 20 join at tolerance 1")
        << QList<QPolygon>{a, b} << 1.0f << QList<QPolygon>{a + b} << true << 2.0f;
    // The flag is true and the tolerance doubles even though nothing was joined, so the flag does
    // not mean that the contours differ from the input.
    QTest::newRow("gaps of 20 stay apart at tolerance 0.1")
        << QList<QPolygon>{a, b} << 0.1f << QList<QPolygon>{a, b} << true << 0.2f;
    // The end (30, 20) lies about 36 units from the start. With three points the contour is
    // dropped; with four it is kept as it is, without a closing point being added.
    const QPolygon three = splitIntPoly({QPoint(0, 0), QPoint(1000, 0), QPoint(30, 20)});
    const QPolygon four
        = splitIntPoly({QPoint(0, 0), QPoint(1000, 0), QPoint(1000, 1000), QPoint(30, 20)});
    QTest::newRow("ends 50 apart: 3 points go, 4 are closed")
        << QList<QPolygon>{three, square, four} << 1.0f << QList<QPolygon>{square, four} << false
        << 1.0f;
    QTest::newRow("a single contour")
        << QList<QPolygon>{a} << 1.0f << QList<QPolygon>{a} << false << 1.0f;
    QTest::newRow("empty") << QList<QPolygon>{} << 1.0f << QList<QPolygon>{} << false << 1.0f;
}

// The tolerance is compared as well because the repair changes the filter: it doubles when the
// flag comes back true and stays when it is false.
void tst_ContourSplit::intRepair()
{
    QFETCH(QList<QPolygon>, input);
    QFETCH(float, tolerance);
    TrelLayerFilter filter;
    filter.joinTolerance = tolerance;
    // Starts true so that the rows expecting false prove the call wrote it.
    bool changed = true;
    QTEST(filter.repairPolygonIntList(input, changed), "expected");
    QTEST(changed, "changed");
    QTEST(filter.joinTolerance, "toleranceAfter");
}

void tst_ContourSplit::floatRepairRejoinsArcs()
{
    const QPolygonF gon = splitGon64();
    // Points 0-20, 21-42 and 43-63: the arcs share no point, so each gap is one edge of the
    // polygon.
    const QList<QPolygonF> arcs{gon.mid(0, 21), gon.mid(21, 22), gon.mid(43)};
    TrelLayerFilter filter;
    // The squared edge, about 0.96, is just below 1, so the pieces join in order and give back the
    // 64 points.
    filter.joinTolerance = 1.0f;
    bool changed = true;
    const QList<QPolygonF> out = filter.repairPolygonList(arcs, changed);
    QCOMPARE(out.size(), 1);
    QCOMPARE(out.first(), gon);
    QVERIFY(std::abs(splitArea(out.first()) - splitArea(gon)) <= 1e-9f);
    QVERIFY(changed);
    // The joined polygon does not repeat its first point, so it still counts as open by one edge
    // and the tolerance has doubled.
    QCOMPARE(filter.joinTolerance, 2.0f);

    // Apart at a tolerance below the squared edge length (about 0.96 mm²).
    filter.joinTolerance = 0.25f;
    QCOMPARE(filter.repairPolygonList(arcs, changed), arcs);
}

void tst_ContourSplit::floatRepairJoinsOverlappingPieces()
{
    // The two halves of a 10 mm square share their end points exactly, so no gap has to be
    // bridged.
    const QPolygonF a({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)});
    const QPolygonF b({QPointF(10, 10), QPointF(0, 10), QPointF(0, 0)});
    const QPolygonF closed({QPointF(20, 20), QPointF(30, 20), QPointF(30, 30), QPointF(20, 20)});
    TrelLayerFilter filter;
    bool changed = true;
    const QList<QPolygonF> out = filter.repairPolygonList(
        {a, QPolygonF({a[1], QPointF(10, 5), a[2]}), b, closed}, changed);
    // The middle piece runs on from a's last edge, so it joins a; b then closes both.
    const QPolygonF loop({QPointF(0, 0), QPointF(10, 0), QPointF(10, 5), QPointF(10, 10),
                          QPointF(0, 10), QPointF(0, 0)});
    // The closed contour comes first although it was passed last. The loop has six points where
    // its pieces had nine, since the shared ones are merged, and the flag is false once the loop
    // is closed.
    QCOMPARE(out, (QList<QPolygonF>{closed, loop}));
    QVERIFY(!changed);
}

void tst_ContourSplit::repairAlwaysEnds()
{
    // The third piece ends where both others start: a fork that ends its chain.
    const QPolygon p0 = splitIntPoly({QPoint(0, 0), QPoint(0, 5000)});
    // The end of p2 at (0, 5) is 5 units from the start of p0 and 5 from the start of p1, so both
    // fit equally well.
    const QPolygon p1 = splitIntPoly({QPoint(0, 10), QPoint(-5000, 0)});
    const QPolygon p2 = splitIntPoly({QPoint(9000, 9000), QPoint(0, 5)});
    TrelLayerFilter filter;
    filter.joinTolerance = 1.0f;
    bool changed = true;
    qsizetype points = 0;
    for (const QPolygon &c : filter.repairPolygonIntList({p0, p1, p2}, changed))
        points += c.size();
    // Two points from each of three pieces: however the fork is resolved, no point may be lost or
    // used twice.
    QCOMPARE(points, qsizetype(6));

    // A distance computed from these values is NaN or infinite, and comparisons with NaN are
    // false. The loop must not wait for such a comparison to hold; the result itself matters only
    // by its size.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QPolygonF bad1({QPointF(nan, 0), QPointF(1, nan)});
    const QPolygonF bad2({QPointF(inf, 0), QPointF(1, -inf)});
    const QList<QPolygonF> out
        = filter.repairPolygonList({bad1, bad2, QPolygonF{QPointF(1, 1)}}, changed);
    QVERIFY(out.size() <= 2);
}

void tst_ContourSplit::splitting_data()
{
    QTest::addColumn<QList<QPolygon>>("input");
    QTest::addColumn<QList<QPolygon>>("expected");

    const QPolygon square(
        {QPoint(0, 0), QPoint(20000, 0), QPoint(20000, 20000), QPoint(0, 20000), QPoint(0, 0)});
    QTest::newRow("closed square stays") << QList<QPolygon>{square} << QList<QPolygon>{square};
    // The fourth point (0, 500) comes back within 500 units of the start, so the contour is cut
    // there. That point and the tail to (-20000, 500) are dropped, leaving three points.
    const QPolygon hook({QPoint(0, 0), QPoint(20000, 0), QPoint(20000, 20000), QPoint(0, 500),
                         QPoint(-20000, 500)});
    QTest::newRow("hook: the loop alone")
        << QList<QPolygon>{hook}
        << QList<QPolygon>{QPolygon({QPoint(0, 0), QPoint(20000, 0), QPoint(20000, 20000)})};
    QTest::newRow("cut contours go after the others")
        << QList<QPolygon>{hook, square}
        << QList<QPolygon>{square,
                           QPolygon({QPoint(0, 0), QPoint(20000, 0), QPoint(20000, 20000)})};
    // The same shape, but it comes back only to within 5000 units, which is too far to count as a
    // return.
    const QPolygon far({QPoint(0, 0), QPoint(20000, 0), QPoint(20000, 20000), QPoint(0, 5000),
                        QPoint(-20000, 5000)});
    QTest::newRow("no near return stays") << QList<QPolygon>{far} << QList<QPolygon>{far};
    const QPolygon three({QPoint(0, 0), QPoint(20000, 0), QPoint(40000, 0)});
    QTest::newRow("three points stay") << QList<QPolygon>{three} << QList<QPolygon>{three};
    QTest::newRow("empty") << QList<QPolygon>{} << QList<QPolygon>{};
}

void tst_ContourSplit::splitting()
{
    QFETCH(QList<QPolygon>, input);
    QFETCH(QList<QPolygon>, expected);
    QCOMPARE(TrelLayerFilter::splitPolygonIntList(input), expected);
}

// This overload is called without a filter object, so no tolerance plays a part.
void tst_ContourSplit::polylineRepair()
{
    using Slic3r::Point;
    const Slic3r::Polyline closed
        = splitPolyline({Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 0)});
    const Slic3r::Polyline openA = splitPolyline({Point(20, 0), Point(30, 0)});
    const Slic3r::Polyline openB = splitPolyline({Point(40, 0), Point(50, 0)});
    const Slic3r::Polyline openC = splitPolyline({Point(60, 0), Point(70, 5)});

    bool changed = true;
    // With three open lines beside a closed one, the open ones are dropped and the flag is set.
    std::vector<Slic3r::Polyline> out
        = TrelLayerFilter::repairPolygonList({openA, closed, openB, openC}, changed);
    QCOMPARE(out.size(), size_t(1));
    QCOMPARE(out.front().points, closed.points);
    QVERIFY(changed);

    // A single open line is kept and placed after the closed one, while the line of one point is
    // dropped.
    out = TrelLayerFilter::repairPolygonList({openA, splitPolyline({Point(1, 1)}), closed},
                                             changed);
    QVERIFY(!changed);
    QCOMPARE(out.size(), size_t(2));
    QCOMPARE(out[0].points, closed.points);
    QCOMPARE(out[1].points, openA.points);

    // A lone line comes back with the flag true, whereas the integer repair reports false for a
    // single contour.
    changed = true;
    out = TrelLayerFilter::repairPolygonList({openA}, changed);
    QVERIFY(changed);
    QCOMPARE(out.size(), size_t(1));
}

TREL_TEST_GUILESS_MAIN(tst_ContourSplit)
#include "tst_contoursplit.moc"
