/*
 * Exercises the segment slicer on small hand-made chains and then on whole meshes. Segments are
 * added to a slice, sorted and linked to their neighbours; a loop is then seeded from a segment,
 * grown along the trailing links and turned into a polygon. Loops work on segments held in the
 * slice's list, so cleaning up, sealing or splitting a loop shows in its own list, in the slice's
 * list, or in both. The mesh test runs that path over the cuts of a torus and a hollow cube and
 * compares the signed areas with the contours TrelSliceJob extracts at the same height.
 */
#include "SliceTestMeshes.h"
#include "SliceTestScene.h"
#include "SliceTestShapes.h"
#include "TrelTestMain.h"
#include "slice/TrelSegmentSlicer.h"
#include "slice/TrelSliceJob.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using TrelSegmentSlicer::TrelSlice;
using TrelSegmentSlicer::TrelTriangle3D;

namespace {

using SegmentEnds = std::pair<QVector2D, QVector2D>;

// Adds the segments to the slice in the given order, then sorts and links them.
void segmentsLinked(TrelSlice &slice, const QList<SegmentEnds> &ends)
{
    // Linking comes after sorting, and sorting reorders segmentList, so a test that indexes the
    // list afterwards gets the sorted position, not the order in which the segments were passed
    // in.
    for (const SegmentEnds &e : ends)
        slice.AddSegment(new TrelSegment(e.first, e.second));
    slice.SortSegmentsByX();
    slice.ConnectSegmentNeighbors();
}

// Turns n points into n - 1 segments, or n when closed, since the last point is then joined back
// to the first. The four corners of the square give four closed sides, or three with the side from
// (0, 1) to (0, 0) left out. A closed chain needs at least one point, because first() and last()
// are not valid on an empty list.
QList<SegmentEnds> segmentChain(const QList<QVector2D> &points, bool closed)
{
    QList<SegmentEnds> ends;
    for (qsizetype k = 0; k + 1 < points.size(); ++k)
        ends.append({points[k], points[k + 1]});
    if (closed)
        ends.append({points.last(), points.first()});
    return ends;
}

const QList<QVector2D> kSegmentSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Every attached segment ends where its trailing one starts, round the loop.
bool segmentLoopClosed(const TrelLoop &loop)
{
    // Both link directions are checked, as a one-way link would still let a forward walk succeed.
    // QVector2D compares exactly here, so ends that are merely close count as a break.
    for (const TrelSegment *s : loop.segments)
        if (s->trailing == nullptr || s->trailing->leading != s || s->end != s->trailing->start
            || s->loop != &loop)
            return false;
    // The loop above passes trivially when there are no segments, so an emptied loop is turned
    // down here.
    return !loop.segments.isEmpty();
}

// Builds a closed torus around the z axis, with `around` steps along the ring and `tube` steps
// round its cross-section. Vertex (i, j) is stored at i * tube + j. The faces are wound so that
// their normals point out of the material, which the driver below needs to orient its segments.
SliceTest::Mesh segmentTorus(float major, float minor, float centreZ, int around, int tube)
{
    SliceTest::Mesh mesh;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            const double u = 2.0 * M_PI * i / around;
            const double v = 2.0 * M_PI * j / tube;
            const double ring = major + minor * std::cos(v);
            mesh.vertices << QVector3D(float(ring * std::cos(u)), float(ring * std::sin(u)),
                                       float(centreZ + minor * std::sin(v)));
        }
    // The modulo closes the surface without duplicate vertices: with 48 by 24 steps, the corner
    // (48, 24) of the last quad wraps to vertex 0 instead of running past the 1152 stored ones.
    const auto at = [&](int i, int j) { return uint32_t((i % around) * tube + (j % tube)); };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j)
            mesh.indices << at(i, j) << at(i + 1, j) << at(i + 1, j + 1) << at(i, j)
                         << at(i + 1, j + 1) << at(i, j + 1);
    return mesh;
}

// A 20 mm cube with a 10 mm cavity: the inner cube wound inwards.
SliceTest::Mesh segmentHollowCube()
{
    SliceTest::Mesh mesh = SliceTest::box({-10, -10, 0}, {10, 10, 20});
    SliceTest::Mesh cavity = SliceTest::box({-5, -5, 5}, {5, 5, 15});
    // Swapping two corners of a triangle reverses its winding, so the cavity's normals point into
    // the empty space and its outline comes out clockwise, with a negative area.
    for (qsizetype k = 0; k + 2 < cavity.indices.size(); k += 3)
        std::swap(cavity.indices[k + 1], cavity.indices[k + 2]);
    mesh.append(cavity);
    return mesh;
}

// The test's driver of the segment slicer: every triangle crossing the plane gives
// one segment running with the material on its left; the slice links them, grows a
// loop from every segment not yet in one and forms the loops' outlines.
QList<double> segmentDriverAreas(const SliceTest::Mesh &mesh, float z)
{
    TrelSlice slice(z, 0);
    for (qsizetype t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const QVector3D v[3] = {mesh.vertices[mesh.indices[t]], mesh.vertices[mesh.indices[t + 1]],
                                mesh.vertices[mesh.indices[t + 2]]};
        QList<QVector2D> hits;
        for (int e = 0; e < 3; ++e) {
            const QVector3D &a = v[e];
            const QVector3D &b = v[(e + 1) % 3];
            // The product is negative only when the ends lie strictly on opposite sides of the
            // plane. An edge that touches the plane with one end, or lies in it, gives no hit.
            if ((a.z() - z) * (b.z() - z) >= 0.0f)
                continue;
            // Position of the crossing along the edge, worked out in double. It cannot divide by
            // zero, since the test above has shown that the two heights differ.
            const double f = (double(z) - a.z()) / (double(b.z()) - a.z());
            hits << QVector2D(float(a.x() + f * (b.x() - a.x())),
                              float(a.y() + f * (b.y() - a.y())));
        }
        // A triangle the plane misses has no hits, and one with a corner exactly on the plane has
        // at most one. Both are dropped, so the plane has to miss the mesh vertices for the
        // outlines to close.
        if (hits.size() != 2)
            continue;
        const QVector3D n = QVector3D::crossProduct(v[1] - v[0], v[2] - v[0]);
        const QVector2D run = hits[1] - hits[0];
        // (-n.y, n.x) is the outward normal turned a quarter left, the direction that keeps the
        // material on the left. For a wall facing +x the normal is (1, 0), so the segment must run
        // towards +y; a negative dot product means it runs the other way and its ends are swapped.
        if (run.x() * -n.y() + run.y() * n.x() < 0.0f)
            std::swap(hits[0], hits[1]);
        slice.AddSegment(new TrelSegment(hits[0], hits[1]));
    }
    slice.SortSegmentsByX();
    slice.ConnectSegmentNeighbors();
    for (TrelSegment *s : std::as_const(slice.segmentList)) {
        // Growing a loop claims its segments, so this skips those already taken. Without it an
        // outline would be started again from each of its sides.
        if (s->loop != nullptr)
            continue;
        slice.loopList.emplace_back(s, &slice);
        slice.loopList.back().Grow();
    }
    QList<double> areas;
    for (TrelLoop &loop : slice.loopList) {
        loop.formPolygon();
        QPolygonF outline;
        for (const QVector2D &p : std::as_const(loop.polygon))
            outline << p.toPointF();
        areas << SliceTest::signedArea(outline);
    }
    // Loops turn up in the order of the sorted segments, which says nothing about the job's
    // contour order. Sorting by signed area puts holes first and makes the two lists comparable by
    // index.
    std::sort(areas.begin(), areas.end());
    return areas;
}

} // namespace

class tst_SegmentSlicer : public QObject
{
    Q_OBJECT

private slots:
    void squareLinksInAnyOrder_data();
    void squareLinksInAnyOrder();
    void threeSidesAreSealed();
    void joinWindow_data();
    void joinWindow();
    void growStopsAtOtherChains();
    void simplifyDropsTinySegments();
    void doubleBackMerges();
    void nudgeMovesSharedEnds();
    void figureEightSplits();
    void intersectionAndPointOrder();
    void formPolygonOnOpenChain();
    void hostileSegmentsEnd();
    void triangles();
    void driverMatchesContourExtraction_data();
    void driverMatchesContourExtraction();
};

void tst_SegmentSlicer::driverMatchesContourExtraction_data()
{
    QTest::addColumn<bool>("torus");
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("loops");
    // Both shapes must give one outer outline and one inner one. For the nested cubes a cut
    // through the cavity gives 20 x 20 = 400 and 10 x 10 = 100 square millimetres, so the sorted
    // areas are about -100 and 400.
    QTest::newRow("torus") << true << 100 << 2;
    QTest::newRow("nested cubes") << false << 200 << 2;
}

void tst_SegmentSlicer::driverMatchesContourExtraction()
{
    QFETCH(bool, torus);
    const SliceTest::Mesh mesh = torus ? segmentTorus(10, 3, 5, 48, 24) : segmentHollowCube();
    QFETCH(int, layer);
    QFETCH(int, loops);
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job);
    TrelSliceScene scene;
    scene.modelItems << SliceTest::meshItem(mesh);
    job.updateSliceHeight(25.0f);
    // The job reports trouble by throwing a WorkStatus. Catching it here turns it into an ordinary
    // test failure that names the code.
    try {
        job.spawnPreprocessLayers(scene, nullptr);
    } catch (const TrelSliceJob::WorkStatus &status) {
        QFAIL(qPrintable(QStringLiteral("the cut failed with %1").arg(status.code)));
    }
    // The driver cuts at the height the job itself used for this layer, so a difference in area
    // comes from the linking and not from a different plane.
    const std::vector<float> planes = job.layerPlanes();
    QList<double> expected;
    for (const QPolygonF &contour : TrelSliceJob::toPolygons(job.modelLayers.first().at(layer)))
        expected << SliceTest::signedArea(contour);
    std::sort(expected.begin(), expected.end());

    const QList<double> areas = segmentDriverAreas(mesh, planes[size_t(layer)]);
    // Both counts are checked before the comparison loop, because QCOMPARE leaves the function
    // when it fails and the indexing below relies on the sizes.
    QCOMPARE(areas.size(), loops);
    QCOMPARE(expected.size(), loops);
    for (int k = 0; k < loops; ++k)
        QVERIFY2(std::abs(areas[k] - expected[k]) < 1e-6,
                 qPrintable(QStringLiteral("%1 against %2")
                                .arg(areas[k], 0, 'g', 12)
                                .arg(expected[k], 0, 'g', 12)));
}

void tst_SegmentSlicer::squareLinksInAnyOrder_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("seed");
    QTest::newRow("in order") << QList<int>{0, 1, 2, 3} << 0;
    QTest::newRow("reversed") << QList<int>{3, 2, 1, 0} << 2;
    QTest::newRow("shuffled") << QList<int>{2, 0, 3, 1} << 3;
}

void tst_SegmentSlicer::squareLinksInAnyOrder()
{
    QFETCH(QList<int>, order);
    QFETCH(int, seed);
    const QList<SegmentEnds> sides = segmentChain(kSegmentSquare, true);
    QList<SegmentEnds> shuffled;
    for (int k : order)
        shuffled.append(sides[k]);
    TrelSlice slice(0.5, 3);
    segmentsLinked(slice, shuffled);
    // The seed is an index into the sorted list, so the rows start the loop from different places.
    // Whatever the start, growing has to come back round after four segments.
    TrelLoop loop(slice.segmentList[seed], &slice);
    QCOMPARE(loop.Grow(), 4);
    QVERIFY(loop.complete);
    // The four sides already meet, so no closing segment may be added; the slice still holding
    // four segments confirms it.
    QVERIFY(!loop.sealed);
    QVERIFY(segmentLoopClosed(loop));
    QCOMPARE(slice.segmentList.size(), 4);
    loop.formPolygon();
    QCOMPARE(loop.polygon.size(), 4);
}

void tst_SegmentSlicer::threeSidesAreSealed()
{
    TrelSlice slice(0.5, 0);
    segmentsLinked(slice, segmentChain(kSegmentSquare, false));
    // The index refers to the sorted list. Whichever side of the chain the loop is seeded with, it
    // has to move back to the head, the segment starting at (0, 0); otherwise growing forward
    // would miss the part before the seed.
    TrelSegment *middle = slice.segmentList[1];
    TrelLoop loop(middle, &slice);
    QCOMPARE(loop.origin->start, QVector2D(0, 0));
    // Three sides grow to four: the open chain is sealed with a new segment from its last end (0,
    // 1) to its first start (0, 0). That segment is also added to the slice's list.
    QCOMPARE(loop.Grow(), 4);
    QVERIFY(loop.complete);
    QVERIFY(loop.sealed);
    QCOMPARE(slice.segmentList.size(), 4);
    QCOMPARE(loop.segments.last()->start, QVector2D(0, 1));
    QCOMPARE(loop.segments.last()->end, QVector2D(0, 0));
    QVERIFY(segmentLoopClosed(loop));
    // Destroy empties the loop and clears the back pointer in its segments, which frees them to be
    // claimed by another loop.
    loop.Destroy();
    QVERIFY(loop.segments.isEmpty());
    QVERIFY(slice.segmentList.first()->loop == nullptr);
}

void tst_SegmentSlicer::joinWindow_data()
{
    QTest::addColumn<float>("gap");
    QTest::addColumn<bool>("joined");
    QTest::newRow("0.02 joins") << 0.02f << true;
    QTest::newRow("0.05 stays apart") << 0.05f << false;
}

void tst_SegmentSlicer::joinWindow()
{
    QFETCH(float, gap);
    QFETCH(bool, joined);
    TrelSlice slice(0, 0);
    // The second segment starts `gap` away from the end of the first. When they join, the end of
    // the first is moved onto that start, so 0.02 turns (1, 0) into (1.02, 0); at 0.05 the first
    // segment keeps both its end and its missing neighbour.
    segmentsLinked(slice, {{{0, 0}, {1, 0}}, {{1 + gap, 0}, {2, 1}}});
    TrelSegment *first = slice.segmentList[0];
    QCOMPARE(first->trailing != nullptr, joined);
    QCOMPARE(first->end, joined ? QVector2D(1 + gap, 0) : QVector2D(1, 0));
}

void tst_SegmentSlicer::hostileSegmentsEnd()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A good square is mixed with segments that have NaN or infinite coordinates or no length. NaN
    // compares false with everything, so sorting, linking and loop walking must not depend on such
    // comparisons in order to end.
    QList<SegmentEnds> ends = segmentChain(kSegmentSquare, true);
    ends.append({{nan, 0}, {1, nan}});
    ends.append({{inf, 1}, {2, -inf}});
    ends.append({{5, 5}, {5, 5}});
    ends.append({{nan, nan}, {nan, nan}});
    TrelSlice slice(0, 0);
    segmentsLinked(slice, ends);
    QVector2D crossing;
    for (const TrelSegment *a : std::as_const(slice.segmentList))
        for (const TrelSegment *b : std::as_const(slice.segmentList))
            if (a != b && TrelSlice::TestIntersection(crossing, a, b))
                QVERIFY(std::isfinite(crossing.x()) && std::isfinite(crossing.y()));
    // Every operation on every loop returns; the square still closes.
    for (qsizetype k = 0; k < slice.segmentList.size(); ++k) {
        TrelSegment *s = slice.segmentList[k];
        if (s->loop != nullptr)
            continue;
        slice.loopList.emplace_back(s, &slice);
        TrelLoop &loop = slice.loopList.back();
        loop.Grow();
        loop.Simplify();
        loop.NudgeSharedPoints();
        loop.CorrectDoubleBacks();
        loop.AttemptSplitUp(&slice);
        loop.formPolygon();
        // An outline takes at most one point from each attached segment, so a larger polygon would
        // mean points were added twice.
        QVERIFY(loop.polygon.size() <= loop.segments.size());
    }
    const auto square = std::find_if(slice.loopList.begin(), slice.loopList.end(),
                                     [](const TrelLoop &l) { return l.complete; });
    QVERIFY(square != slice.loopList.end());
    QCOMPARE(square->segments.size(), 4);
    QVERIFY(segmentLoopClosed(*square));

    // A chain running out to a NaN point, sealed back to its start, crosses nothing.
    TrelSlice open(0, 0);
    segmentsLinked(open, segmentChain({{0, 1}, {0, 0}, {1, 0}, {1, 1}, {nan, 1}}, false));
    TrelLoop chain(open.segmentList.first(), &open);
    // Five points make four segments, and the fifth is the seal from the NaN end back to (0, 1). A
    // split would raise the slice's count, so the count staying at five shows that no false
    // crossing was cut.
    QCOMPARE(chain.Grow(), 5);
    QVERIFY(chain.sealed);
    QVERIFY(!chain.AttemptSplitUp(&open));
    QCOMPARE(open.segmentList.size(), 5);
}

void tst_SegmentSlicer::growStopsAtOtherChains()
{
    TrelSlice slice(0, 0);
    segmentsLinked(slice, segmentChain({{0, 0}, {1, 0}, {2, 1}, {3, 3}}, false));
    TrelSegment *a = slice.segmentList[0];
    TrelSegment *b = slice.segmentList[1];
    TrelSegment *c = slice.segmentList[2];
    c->trailing = b; // runs back into its own middle
    TrelLoop loop(a, &slice);
    // ignoreMessage has to come before the call that logs. It also fails the test if the message
    // does not appear, so it checks that growing noticed the crossover.
    QTest::ignoreMessage(QtDebugMsg, "Loop Crossover at 3 segments, Check Neighbor code!");
    // Growth takes a, b and c, then finds that the next segment is b, already in this loop but not
    // its origin. It has to stop there, or it would go round b and c without end.
    QCOMPARE(loop.Grow(), 3);
    QVERIFY(!loop.complete);

    TrelSlice other(0, 0);
    segmentsLinked(other, segmentChain({{0, 0}, {1, 0}, {2, 1}}, false));
    TrelLoop owner(other.segmentList[1], &other);
    // Clearing the list drops what the constructor attached, so that the owner holds just the
    // second segment. The other loop then starts at the first segment and runs into a neighbour
    // that belongs to someone else.
    owner.segments.clear();
    owner.AttachSegment(other.segmentList[1]);
    TrelLoop second(other.segmentList[0], &other);
    QTest::ignoreMessage(QtDebugMsg, "De-Rail Detected at 1 segments, Check Neighbor code!");
    QCOMPARE(second.Grow(), 1);
    QVERIFY(!second.complete);
}

void tst_SegmentSlicer::simplifyDropsTinySegments()
{
    TrelSlice slice(0, 0);
    // The side from (1, 0) to (1, 0.0005) is the tiny one. Simplify takes it out of the loop and
    // joins its neighbours, yet the slice still lists all five segments: leaving a loop does not
    // remove a segment from the slice.
    segmentsLinked(slice, segmentChain({{0, 0}, {1, 0}, {1, 0.0005f}, {1, 1}, {0, 1}}, true));
    TrelLoop loop(slice.segmentList[0], &slice);
    QCOMPARE(loop.Grow(), 5);
    loop.Simplify();
    QCOMPARE(loop.numSegments, 4);
    QCOMPARE(loop.segments.size(), 4);
    QVERIFY(segmentLoopClosed(loop));
    QCOMPARE(slice.segmentList.size(), 5);

    TrelSlice small(0, 0);
    segmentsLinked(small, segmentChain({{0, 0}, {1, 0}, {1, 0.0005f}}, true));
    TrelLoop triangle(small.segmentList[0], &small);
    QCOMPARE(triangle.Grow(), 3);
    // Three sides are the least a loop can have. The 0.0005 side stays, and dropping the smallest
    // segment is refused, because two segments enclose nothing.
    triangle.Simplify();
    QCOMPARE(triangle.numSegments, 3);
    QVERIFY(!triangle.ThrowoutSmallestSegment());

    // The smallest segment of the square goes, the others close up round it.
    TrelSlice again(0, 0);
    segmentsLinked(again, segmentChain({{0, 0}, {1, 0}, {1, 0.1f}, {1, 1}, {0, 1}}, true));
    TrelLoop five(again.segmentList[0], &again);
    five.Grow();
    QVERIFY(five.ThrowoutSmallestSegment());
    QCOMPARE(five.numSegments, 4);
    QVERIFY(segmentLoopClosed(five));
}

void tst_SegmentSlicer::doubleBackMerges()
{
    TrelSlice slice(0, 0);
    // The outline runs out to (1, 0) and straight back to (0.5, 0). Those two segments are
    // replaced by one from (0, 0) to (0.5, 0), which takes five sides to four; the second call
    // finds nothing left to merge.
    segmentsLinked(slice, segmentChain({{0, 0}, {1, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}}, true));
    TrelLoop loop(slice.segmentList[0], &slice);
    QCOMPARE(loop.Grow(), 5);
    QCOMPARE(loop.CorrectDoubleBacks(), 1);
    QCOMPARE(loop.numSegments, 4);
    const TrelSegment *merged = loop.segments.first();
    QCOMPARE(merged->start, QVector2D(0, 0));
    QCOMPARE(merged->end, QVector2D(0.5f, 0));
    QVERIFY(segmentLoopClosed(loop));
    QCOMPARE(loop.CorrectDoubleBacks(), 0);
}

void tst_SegmentSlicer::nudgeMovesSharedEnds()
{
    // Two unrelated corners meet at (1, 1): the first is moved off by 0.002.
    TrelSlice slice(0, 0);
    segmentsLinked(slice, segmentChain({{0, 0}, {1, 1}, {2, 0}, {2, 2}, {1, 1}, {0, 2}}, true));
    TrelLoop loop(slice.segmentList[0], &slice);
    QCOMPARE(loop.Grow(), 6);
    QVERIFY(loop.NudgeSharedPoints() >= 1);
    QVERIFY(segmentLoopClosed(loop));
    // The first and fourth segments of the loop both end at (1, 1) before the nudge. Moving an end
    // must also move the start of the segment after it, which the closed loop check above
    // confirms.
    QVERIFY(loop.segments[0]->end != loop.segments[3]->end);
    const float moved = (loop.segments[0]->end - QVector2D(1, 1)).length();
    QVERIFY(moved > 0.0019f && moved < 0.0021f);
}

void tst_SegmentSlicer::figureEightSplits()
{
    TrelSlice slice(0, 0);
    // The diagonals (0, 0) to (2, 2) and (2, 0) to (0, 2) cross at (1, 1). Cutting both there
    // turns four segments into six, and relinking them gives two triangles: (0, 0), (1, 1), (0, 2)
    // and (1, 1), (2, 2), (2, 0).
    segmentsLinked(slice, segmentChain({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, true));
    slice.loopList.emplace_back(slice.segmentList[0], &slice);
    TrelLoop &loop = slice.loopList.front();
    QCOMPARE(loop.Grow(), 4);
    QVERIFY(loop.AttemptSplitUp(&slice));
    QCOMPARE(slice.segmentList.size(), 6);
    QCOMPARE(slice.loopList.size(), size_t(2));
    for (const TrelLoop &lobe : slice.loopList) {
        QCOMPARE(lobe.numSegments, 3);
        QVERIFY(segmentLoopClosed(lobe));
        const bool throughCrossing
            = std::any_of(lobe.segments.cbegin(), lobe.segments.cend(),
                          [](const TrelSegment *s) { return s->start == QVector2D(1, 1); });
        QVERIFY(throughCrossing);
    }
    // Neither lobe crosses itself any more, so a further call must report that nothing was split;
    // a caller that repeats until false can then stop.
    QVERIFY(!slice.loopList.front().AttemptSplitUp(&slice));
    QVERIFY(!slice.loopList.back().AttemptSplitUp(&slice));
}

void tst_SegmentSlicer::intersectionAndPointOrder()
{
    QVector2D hit;
    const TrelSegment a({0, 0}, {1, 0});
    const TrelSegment touching({1, 0}, {1, 1});
    // Neighbours in a chain share an end point. If that counted as a crossing, a plain corner
    // would look like a place to split the loop.
    QVERIFY(!TrelSlice::TestIntersection(hit, &a, &touching));
    const TrelSegment crossing({0.5f, -1}, {0.5f, 1});
    QVERIFY(TrelSlice::TestIntersection(hit, &a, &crossing));
    QCOMPARE(hit, QVector2D(0.5f, 0));

    TrelSegment formed({0, 0}, {2, 1});
    QVERIFY(!TrelSlice::CorrectPointOrder(&formed));
    TrelSegment flipped({0, 0}, {2, 1});
    // A new segment has a normal that agrees with its direction. Reversing the normal makes the
    // two disagree, and the correction swaps the end points rather than the normal, so the start
    // becomes (2, 1).
    flipped.normal = -flipped.normal;
    QVERIFY(TrelSlice::CorrectPointOrder(&flipped));
    QCOMPARE(flipped.start, QVector2D(2, 1));
}

void tst_SegmentSlicer::formPolygonOnOpenChain()
{
    TrelSlice slice(0, 0);
    segmentsLinked(slice, segmentChain({{0, 0}, {1, 0}, {2, 1}}, false));
    TrelLoop loop(slice.segmentList[0], &slice);
    loop.AttachSegment(slice.segmentList[1]);
    loop.formPolygon();
    // The outline is made of segment starts. On an open chain the last end, here (2, 1), is
    // therefore left out.
    QCOMPARE(loop.polygon, (QList<QVector2D>{{0, 0}, {1, 0}}));
    loop.triangles = {{0, 0}, {1, 0}, {0, 1}};
    loop.formTriStrip();
    QVERIFY(loop.triangles.isEmpty());
}

void tst_SegmentSlicer::triangles()
{
    TrelTriangle3D t;
    QVERIFY(t.IsBad());
    // With vertex 0 left as constructed, the edges are (2, 0, 0) and (0, 3, 0). Their cross
    // product is (0, 0, 6), which becomes (0, 0, 1) once normalised.
    t.vertex[1] = QVector3D(2, 0, 0);
    t.vertex[2] = QVector3D(0, 3, 0);
    QVERIFY(!t.IsBad());
    t.UpdateNormalFromGeom();
    QCOMPARE(t.normal, QVector3D(0, 0, 1));
    QVERIFY(!t.IsOverLap(&t));
    const TrelSegmentSlicer::TrelVerticalTriContainer holder;
    QVERIFY(holder.triangle == nullptr);
}

TREL_TEST_GUILESS_MAIN(tst_SegmentSlicer)
#include "tst_segmentslicer.moc"
