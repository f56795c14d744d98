/*
 * Checks the Delaunay triangulation on small point sets whose triangles are known, then against
 * referenceTriangulate on harder ones. The last comparison is the strictest: triangles must agree
 * in number, order, corner order and in the bits of each coordinate, so a change that merely
 * reorders the output fails too. The other tests pin down the rules a caller can lean on, such as
 * three directed edges per triangle, one common turning sense, the tolerant vertex match and the
 * payload carried by a vertex.
 */
#include "TrelTestMain.h"

#include "DelaunayReference.h"
#include "meshlib/TrelDelaunay.h"

#include <QRandomGenerator>

#include <cmath>
#include <cstring>

namespace {

using trel::delaunay::almost_equal;
using trel::delaunay::Delaunay;
using trel::delaunay::Edge;
using trel::delaunay::Vector2;
// Qualified: the STL tests of this folder have a Triangle of their own.
template<typename Vertex>
using DelaunayTriangle = trel::delaunay::Triangle<Vertex>;

using V = Vector2<float>;
using PointList = std::vector<V>;

// Compares the stored bytes instead of using ==, so 0.0 and -0.0 count as different and a NaN
// equals an identical NaN. It is stricter than the tolerant match tested in
// containsVertexIsTolerant.
bool sameBits(const V &a, const V &b)
{
    return std::memcmp(&a.x, &b.x, sizeof(float)) == 0
           && std::memcmp(&a.y, &b.y, sizeof(float)) == 0;
}

// Direction counts: the edge from a to b does not match the one from b to a. The search for the
// shared diagonal in square() depends on this.
bool sameDirectedEdge(const Edge<V> &e, const V &a, const V &b)
{
    return sameBits(e.first, a) && sameBits(e.second, b);
}

// Positive for corners that turn counter-clockwise with y pointing up, negative for clockwise,
// zero when they lie on a line. For (0,0), (4,0), (0,3) it gives 0.5 * (4*3 - 0*0) = 6; with two
// corners swapped it gives -6.
float signedArea(const DelaunayTriangle<V> &t)
{
    return 0.5f
           * ((t.second.x - t.first.x) * (t.third.y - t.first.y)
              - (t.third.x - t.first.x) * (t.second.y - t.first.y));
}

PointList randomPoints(int n, quint32 seed, float extent)
{
    QRandomGenerator rng(seed);
    PointList points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(float(rng.bounded(double(extent))), float(rng.bounded(double(extent))));
    return points;
}

} // namespace

class tst_Delaunay : public QObject
{
    Q_OBJECT

private slots:
    void rightTriangle();
    void square();
    void pointOnCircumcircleCountsInside();
    void trianglesTurnLikeTheSuperTriangle();
    void containsVertexIsTolerant();
    void payloadTravelsWithTheCorners();
    void sameAsThePlainMethod_data();
    void sameAsThePlainMethod();
};

void tst_Delaunay::rightTriangle()
{
    Delaunay<float> d;
    const auto &triangles = d.triangulate({V(0, 0), V(4, 0), V(0, 3)});
    QCOMPARE(triangles.size(), std::size_t(1));
    QCOMPARE(d.getEdges().size(), std::size_t(3));
    const DelaunayTriangle<V> &t = triangles.front();
    // The edges follow the triangle's own corners, first to second, second to third, third to
    // first, whatever order the corners were stored in.
    QVERIFY(sameDirectedEdge(d.getEdges()[0], t.first, t.second));
    QVERIFY(sameDirectedEdge(d.getEdges()[1], t.second, t.third));
    QVERIFY(sameDirectedEdge(d.getEdges()[2], t.third, t.first));
}

void tst_Delaunay::square()
{
    Delaunay<float> d;
    d.triangulate({V(0, 0), V(1, 0), V(1, 1), V(0, 1)});
    QCOMPARE(d.getTriangles().size(), std::size_t(2));
    const auto &edges = d.getEdges();
    // Three edges for each of the two triangles: the shared one is not merged but listed by both,
    // once in each direction, because both triangles turn the same way.
    QCOMPARE(edges.size(), std::size_t(6));
    // Exactly one pair of opposite edges: the shared diagonal.
    int pairs = 0;
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = i + 1; j < edges.size(); ++j)
            if (sameDirectedEdge(edges[j], edges[i].second, edges[i].first)) {
                ++pairs;
                // The diagonal differs by 1 in x and in y, while a side of the square differs in
                // just one of them.
                QVERIFY(std::fabs(edges[i].first.x - edges[i].second.x) == 1.0f);
                QVERIFY(std::fabs(edges[i].first.y - edges[i].second.y) == 1.0f);
            }
    QCOMPARE(pairs, 1);
}

void tst_Delaunay::pointOnCircumcircleCountsInside()
{
    // (1, 1) lies exactly on the circle of the first three points, so that triangle gives
    // way and the diagonal runs from (0, 0) to (1, 1); a strict test would keep (1,0)-(0,1).
    Delaunay<float> d;
    d.triangulate({V(0, 0), V(1, 0), V(0, 1), V(1, 1)});
    bool found = false;
    for (const DelaunayTriangle<V> &t : d.getTriangles()) {
        // Only the diagonal from (0,0) to (1,1) puts both of these points into every triangle.
        QVERIFY(t.containsVertex(V(0, 0)) && t.containsVertex(V(1, 1)));
        found = true;
    }
    // Without this an empty result would pass, as the loop would have nothing to check.
    QVERIFY(found);
}

void tst_Delaunay::trianglesTurnLikeTheSuperTriangle()
{
    for (quint32 seed : {1u, 2u, 3u}) {
        Delaunay<float> d;
        d.triangulate(randomPoints(300, seed, 50.0f));
        // A full triangulation of n points with h of them on the hull has 2n - 2 - h triangles,
        // here 598 - h, so 500 leaves ample room for the hull.
        QVERIFY(d.getTriangles().size() > 500);
        for (const DelaunayTriangle<V> &t : d.getTriangles())
            QVERIFY2(signedArea(t) < 0.0f, "not clockwise");
    }
}

void tst_Delaunay::containsVertexIsTolerant()
{
    const DelaunayTriangle<V> t(V(10.0f, 10.0f), V(20.0f, 10.0f), V(10.0f, 20.0f));
    // The next float above 10 is about 0.000001 away and must still match, while 0.01 away must
    // not.
    QVERIFY(t.containsVertex(V(std::nextafter(10.0f, 11.0f), 10.0f)));
    QVERIFY(!t.containsVertex(V(10.01f, 10.0f)));
    QVERIFY(almost_equal(0.0f, 0.0f));
    // The smallest normal float is about 1.2e-38, so 1e-30 is not below it and the first half has
    // to hold: zero and 1e-30 are different.
    QVERIFY(!almost_equal(0.0f, 1e-30f) || 1e-30f < std::numeric_limits<float>::min());
}

void tst_Delaunay::payloadTravelsWithTheCorners()
{
    using W = Vector2<float, int>;
    Delaunay<float, int> d;
    d.triangulate({W(0, 0, 7), W(4, 0, 8), W(0, 3, 9)});
    QCOMPARE(d.getTriangles().size(), std::size_t(1));
    const auto &t = d.getTriangles().front();
    for (const W &corner : {t.first, t.second, t.third}) {
        // The payload is looked up by position because the test does not fix which corner comes
        // first.
        const int expected = corner.x == 0 && corner.y == 0 ? 7 : corner.x == 4 ? 8 : 9;
        QCOMPARE(corner.data, expected);
    }
}

void tst_Delaunay::sameAsThePlainMethod_data()
{
    QTest::addColumn<QList<QPointF>>("input");
    const auto toList = [](const PointList &points) {
        QList<QPointF> list;
        // A float survives the way through QPointF and back unchanged, which the bitwise
        // comparison needs.
        for (const V &p : points)
            list.append(QPointF(p.x, p.y));
        return list;
    };
    QTest::newRow("random 400") << toList(randomPoints(400, 7, 120.0f));
    // The four corners of each grid cell lie on one circle, so either diagonal would be valid and
    // both methods must settle each tie alike.
    PointList grid;
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 12; ++j)
            grid.emplace_back(float(i) * 2.0f, float(j) * 2.0f);
    QTest::newRow("grid, co-circular quads") << toList(grid);
    PointList clusters = randomPoints(150, 11, 3.0f);
    for (V &p : randomPoints(150, 12, 3.0f))
        clusters.emplace_back(p.x + 90.0f, p.y + 40.0f);
    QTest::newRow("two far clusters") << toList(clusters);
    // No three of these points span an area, so the test asks only for whatever the reference
    // gives.
    PointList line;
    for (int i = 0; i < 40; ++i)
        line.emplace_back(float(i) * 0.5f, 3.0f);
    QTest::newRow("collinear") << toList(line);
    PointList dupes = randomPoints(60, 5, 10.0f);
    dupes.insert(dupes.end(), dupes.begin(), dupes.begin() + 20);
    QTest::newRow("duplicates") << toList(dupes);
    // 64 steps of 0.09817477 add up to about 6.2832, one full turn, so the points are spread
    // evenly on a circle of radius 10 and differ from it only by rounding.
    PointList ring;
    for (int i = 0; i < 64; ++i)
        ring.emplace_back(float(10.0 * std::cos(i * 0.09817477)),
                          float(10.0 * std::sin(i * 0.09817477)));
    QTest::newRow("ring") << toList(ring);
}

void tst_Delaunay::sameAsThePlainMethod()
{
    QFETCH(QList<QPointF>, input);
    PointList points;
    for (const QPointF &p : input)
        points.emplace_back(float(p.x()), float(p.y()));
    const auto expected = referenceTriangulate(points);
    Delaunay<float> d;
    const auto &actual = d.triangulate(points);
    // QCOMPARE leaves the function on a mismatch, so the loop below can index both lists with one
    // counter.
    QCOMPARE(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        QVERIFY(sameBits(actual[i].first, expected[i].first));
        QVERIFY(sameBits(actual[i].second, expected[i].second));
        QVERIFY(sameBits(actual[i].third, expected[i].third));
    }
    QCOMPARE(d.getEdges().size(), actual.size() * 3);
}

TREL_TEST_GUILESS_MAIN(tst_Delaunay)
#include "tst_delaunay.moc"
