/*
 * Checks Slic3r::chain_polylines on small hand-made inputs with known answers, then on a walk cut
 * into strokes, then on random sets. Larger results are judged by two helpers: isPermutationOf
 * shows that no polyline was lost, doubled or altered, and chainTravel adds up the gaps between
 * consecutive polylines. The random test sets that travel against chainNearestNeighbour, a plain
 * greedy search that serves as the yardstick. The random generators have fixed seeds, so a failure
 * can be repeated.
 */
#include "TrelTestMain.h"

#include "meshlib/PolylineChaining.h"

#include <QRandomGenerator>
#include <QTest>

using Slic3r::Point;
using Slic3r::Points;
using Slic3r::Polyline;
using Slic3r::Polylines;

namespace {

Polyline chainSegment(int x0, int y0, int x1, int y1)
{
    return Polyline{Point(x0, y0), Point(x1, y1)};
}

double chainGap(const Point &a, const Point &b)
{
    // The cast comes before norm(), so squares and root are computed in double. In integer
    // arithmetic the gap from (0,0) to (1,1) could not come out as 1.414.
    return (a - b).cast<double>().norm();
}

// Counts only the way between polylines, from the start to the first one and then from each end to
// the next beginning; the polylines' own lengths are left out because no order changes them. An
// empty order gives 0. Each polyline needs at least one point, since front() and back() are read
// unchecked.
double chainTravel(const Polylines &order, const Point &start)
{
    double total = 0;
    Point at = start;
    for (const Polyline &p : order) {
        total += chainGap(at, p.points.front());
        at = p.points.back();
    }
    return total;
}

// From the start, always the nearest free end of a polyline not yet visited.
Polylines chainNearestNeighbour(const Polylines &input, const Point &start)
{
    Polylines out;
    std::vector<bool> used(input.size(), false);
    Point at = start;
    // Each round places one polyline and scans all inputs for it, so the work grows with the
    // square of their number. Inputs must have points, as both ends are read.
    for (size_t round = 0; round < input.size(); ++round) {
        size_t best = 0;
        bool reversed = false;
        double bestDistance = std::numeric_limits<double>::max();
        for (size_t i = 0; i < input.size(); ++i) {
            if (used[i])
                continue;
            const double front = chainGap(at, input[i].points.front());
            const double back = chainGap(at, input[i].points.back());
            // Both comparisons are strict: on equal distances the earlier polyline wins, and its
            // front wins over its back, so a tie does not turn a polyline round.
            if (front < bestDistance) {
                bestDistance = front;
                best = i;
                reversed = false;
            }
            if (back < bestDistance) {
                bestDistance = back;
                best = i;
                reversed = true;
            }
        }
        used[best] = true;
        out.push_back(input[best]);
        if (reversed)
            out.back().reverse();
        // The copy has already been turned if needed, so its last point is the far end, from which
        // the next round measures.
        at = out.back().points.back();
    }
    return out;
}

// Each output polyline is an input one, possibly reversed, and each input is used once.
bool isPermutationOf(const Polylines &out, const Polylines &input)
{
    if (out.size() != input.size())
        return false;
    // An input is marked once it is matched, so two equal inputs need two equal outputs; without
    // the marks one input could vouch for both.
    std::vector<bool> used(input.size(), false);
    for (const Polyline &p : out) {
        bool found = false;
        for (size_t i = 0; i < input.size() && !found; ++i) {
            if (used[i])
                continue;
            Polyline reversed = input[i];
            reversed.reverse();
            // Points are compared exactly and in sequence. A polyline with the right ends but a
            // changed middle matches neither direction.
            if (input[i].points == p.points || reversed.points == p.points) {
                used[i] = true;
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

} // namespace

class tst_Chaining : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test takes the rows for a test from the slot of the same name with _data added, so the
    // two must be renamed together.
    void twoSegments_data();
    void twoSegments();
    void trivialInputs();
    void turnsAChainAround();
    void rejoinsAShuffledWalk();
    void randomSetsAreCompleteAndShort();
};

void tst_Chaining::twoSegments_data()
{
    QTest::addColumn<QList<int>>("startXY");
    QTest::addColumn<QList<int>>("expected"); // x of each output polyline's first and last point

    QTest::newRow("from the left") << QList<int>{0, 0} << QList<int>{0, 10, 10, 20};
    QTest::newRow("from the right") << QList<int>{20, 0} << QList<int>{20, 10, 10, 0};
    // The start lies on no polyline here. Its nearest end is (20,0), about 480 away, so the result
    // is the same as when starting right on that end.
    QTest::newRow("from far right") << QList<int>{500, 3} << QList<int>{20, 10, 10, 0};
}

void tst_Chaining::twoSegments()
{
    QFETCH(QList<int>, startXY);
    QFETCH(QList<int>, expected);
    const Point start(startXY[0], startXY[1]);
    const Polylines input{chainSegment(0, 0, 10, 0), chainSegment(10, 0, 20, 0)};
    const Polylines out = Slic3r::chain_polylines(input, &start);
    QList<int> xs;
    for (const Polyline &p : out)
        xs << p.points.front().x() << p.points.back().x();
    QCOMPARE(xs, expected);
}

void tst_Chaining::trivialInputs()
{
    QVERIFY(Slic3r::chain_polylines(Polylines{}).empty());
    const Polylines one{chainSegment(0, 0, 10, 0)};
    // (5,7) is equally far from both ends, the root of 74, and the tie must leave the segment as
    // given.
    const Point middle(5, 7);
    QCOMPARE(Slic3r::chain_polylines(one, &middle).front().points, one.front().points);
    // (9,0) is 1 from the right end and 9 from the left one, so the segment must come back
    // reversed.
    const Point right(9, 0);
    QCOMPARE(Slic3r::chain_polylines(one, &right).front().points.front(), Point(10, 0));
    QCOMPARE(Slic3r::chain_polylines(one).front().points, one.front().points);

    // Without a start point the path still holds both, joined at the shared end.
    const Polylines two{chainSegment(10, 0, 20, 0), chainSegment(0, 0, 10, 0)};
    const Polylines out = Slic3r::chain_polylines(two);
    QCOMPARE(out.size(), size_t(2));
    QVERIFY(isPermutationOf(out, two));
    // Only the meeting point is checked, not the direction: without a start, running from 0 to 20
    // or from 20 to 0 is equally good.
    QCOMPARE(out[0].points.back(), out[1].points.front());

    // Polylines without points have no ends to match and go to the back.
    const Polylines withEmpty{Polyline(), chainSegment(0, 0, 1, 0), chainSegment(5, 0, 2, 0)};
    const Point origin(0, 0);
    const Polylines kept = Slic3r::chain_polylines(withEmpty, &origin);
    QCOMPARE(kept.size(), size_t(3));
    QVERIFY(kept.back().points.empty());
    // After (0,0)-(1,0) the other segment is 1 away at (2,0) and 4 away at (5,0), so it is entered
    // at its last point and comes out reversed.
    QCOMPARE(kept[1].points.front(), Point(2, 0));
}

void tst_Chaining::turnsAChainAround()
{
    // B's end and C's start join first. A's end then lies 2 from B's end, which is inside
    // the chain: entering there turns B-C around at a cost of 5 - 1, still far cheaper
    // than the free end at (200,0), so both come reversed.
    const Polylines input{chainSegment(0, 0, 298, 0), chainSegment(200, 0, 300, 0),
                          chainSegment(301, 0, 200, 5)};
    const Point start(0, 0);
    const Polylines out = Slic3r::chain_polylines(input, &start);
    QVERIFY(isPermutationOf(out, input));
    // The gaps are 0 to A, 2 from (298,0) to (300,0) and 5 from (200,0) to (200,5), 7 in all.
    // Keeping B and C as joined would cost 98 to reach (200,0) and then 1, so 99.
    QCOMPARE(out[0].points.back(), Point(298, 0));
    QCOMPARE(out[1].points.front(), Point(300, 0));
    QCOMPARE(out[1].points.back(), Point(200, 0));
    QCOMPARE(out[2].points.front(), Point(200, 5));
    QCOMPARE(out[2].points.back(), Point(301, 0));
}

void tst_Chaining::rejoinsAShuffledWalk()
{
    // A walk cut into 300 touching strokes, shuffled and half of them reversed, comes back
    // as the walk itself: no gap anywhere.
    QRandomGenerator random(99u);
    Polylines walk;
    Point at(0, 0);
    for (int i = 0; i < 300; ++i) {
        // The upper bound of bounded() is exclusive, so 5001 lets a step reach 5000 in either
        // direction.
        const Point next(at.x() + int(random.bounded(-5000, 5001)),
                         at.y() + int(random.bounded(-5000, 5001)));
        walk.push_back(Polyline{at, next});
        at = next;
    }
    Polylines shuffled = walk;
    // Swaps each place with a random one from 0 to i. Stopping at i = 1 also keeps the unsigned
    // counter from wrapping below zero.
    for (size_t i = shuffled.size() - 1; i > 0; --i)
        std::swap(shuffled[i], shuffled[size_t(random.bounded(int(i + 1)))]);
    for (Polyline &p : shuffled)
        if (random.bounded(2) == 0)
            p.reverse();
    const Point start(0, 0);
    const Polylines out = Slic3r::chain_polylines(shuffled, &start);
    QVERIFY(isPermutationOf(out, walk));
    // An exact zero can be asked for: the coordinates are whole numbers, so touching ends give a
    // gap of exactly 0 and the sum gathers no rounding error.
    QCOMPARE(chainTravel(out, start), 0.0);
}

void tst_Chaining::randomSetsAreCompleteAndShort()
{
    QRandomGenerator random(20261218u);
    double greedyTotal = 0;
    double nearestTotal = 0;
    for (int round = 0; round < 60; ++round) {
        // The first ten rounds have 2 to 11 polylines, where special cases are likeliest; later
        // ones have 2 to 500.
        const int count = round < 10 ? 2 + round : int(random.bounded(2, 501));
        const int extent = int(random.bounded(1000, 1000000));
        Polylines input;
        for (int i = 0; i < count; ++i) {
            const int x = int(random.bounded(extent)), y = int(random.bounded(extent));
            // Short strokes, some shared ends, some zero-length ones.
            const int dx = int(random.bounded(-extent / 20, extent / 20 + 1));
            const int dy = int(random.bounded(-extent / 20, extent / 20 + 1));
            if (i > 0 && random.bounded(8) == 0) {
                // Pieces of one contour: a stroke going on from the previous one's end.
                const Point from = input.back().points.back();
                input.push_back(Polyline{from, Point(from.x() + dx, from.y() + dy)});
            } else {
                input.push_back(chainSegment(x, y, x + dx, y + dy));
            }
        }
        const Point start(int(random.bounded(extent)), int(random.bounded(extent)));
        const Polylines out = Slic3r::chain_polylines(input, &start);
        QVERIFY2(isPermutationOf(out, input), qPrintable(QStringLiteral("round %1").arg(round)));
        greedyTotal += chainTravel(out, start);
        nearestTotal += chainTravel(chainNearestNeighbour(input, start), start);
    }
    // The sums over all 60 rounds are compared, not the single rounds, because either method may
    // win on one particular set. Rounds with a large extent weigh more in the sums.
    QVERIFY2(greedyTotal <= nearestTotal,
             qPrintable(QStringLiteral("%1 > %2").arg(greedyTotal).arg(nearestTotal)));
}

TREL_TEST_GUILESS_MAIN(tst_Chaining)
#include "tst_chaining.moc"
