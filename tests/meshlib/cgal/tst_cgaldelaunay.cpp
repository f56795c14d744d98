/*
 * Checks the project's float Delaunay triangulation against CGAL's on random points. For each seed
 * the test draws a point set, triangulates it with CGAL and lets wellSpread decide whether the
 * result is clear-cut enough to compare; the first accepted set then goes to the project's code.
 * Both results are reduced to sets of undirected edges keyed by coordinates, so neither vertex
 * numbering nor edge order matters.
 */
#include "TrelTestMain.h"

#include "meshlib/TrelDelaunay.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <QRandomGenerator>

#include <set>
#include <utility>

namespace {

using K = CGAL::Epick;
using Dt = CGAL::Delaunay_triangulation_2<K>;
using V = trel::delaunay::Vector2<float>;
using Key = std::pair<std::pair<float, float>, std::pair<float, float>>;

// Puts the lexicographically smaller end first, so (2, 0)-(1, 5) and (1, 5)-(2, 0) both give the
// key (1, 5)-(2, 0). Coordinates are compared exactly.
Key undirected(float ax, float ay, float bx, float by)
{
    auto a = std::make_pair(ax, ay), b = std::make_pair(bx, by);
    return a < b ? Key(a, b) : Key(b, a);
}

// No edge of the triangulation is close to flipping (each vertex opposite an edge lies
// clearly outside the circle of the face across it), and no thin triangle along the hull
// has a circle reaching out to the super-triangle's corners.
bool wellSpread(const Dt &dt, double extent)
{
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f) {
        const auto centre = CGAL::circumcenter(f->vertex(0)->point(), f->vertex(1)->point(),
                                               f->vertex(2)->point());
        // Squared form of radius > 2 * extent: with an extent of 50, a circle of radius above 100
        // rejects the set.
        if (CGAL::squared_distance(centre, f->vertex(0)->point()) > 4.0 * extent * extent)
            return false;
    }
    for (auto e = dt.finite_edges_begin(); e != dt.finite_edges_end(); ++e) {
        const auto face = e->first;
        // A CGAL edge is a face plus the index of the vertex opposite it; neighbor() with that
        // index gives the face across the edge.
        const auto other = face->neighbor(e->second);
        // A hull edge has an infinite face on one side, hence no opposite point to measure.
        if (dt.is_infinite(face) || dt.is_infinite(other))
            continue;
        const auto centre = CGAL::circumcenter(face->vertex(0)->point(), face->vertex(1)->point(),
                                               face->vertex(2)->point());
        const double r = std::sqrt(CGAL::squared_distance(centre, face->vertex(0)->point()));
        const auto opposite = other->vertex(other->index(face))->point();
        const double d = std::sqrt(CGAL::squared_distance(centre, opposite));
        // The margin is relative to the circle: at r = 20 the opposite point must lie at least
        // 0.002 outside.
        if (d - r < 1e-4 * r)
            return false;
    }
    return true;
}

} // namespace

class tst_CgalDelaunay : public QObject
{
    Q_OBJECT

private slots:
    void edgesEqualCgals_data();
    void edgesEqualCgals();
};

void tst_CgalDelaunay::edgesEqualCgals_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("extent");
    QTest::newRow("200 points in a disc of 50 mm") << 200 << 50.0;
    QTest::newRow("400 points in a disc of 120 mm") << 400 << 120.0;
}

void tst_CgalDelaunay::edgesEqualCgals()
{
    QFETCH(int, count);
    QFETCH(double, extent);

    std::vector<V> points;
    Dt dt;
    // Each seed always yields the same points, so a run is repeatable. Seeds 1 to 199 are tried
    // before the test gives up.
    for (quint32 seed = 1;; ++seed) {
        QVERIFY2(seed < 200, "no well-spread point set found");
        QRandomGenerator rng(seed);
        points.clear();
        std::vector<K::Point_2> cgalPoints;
        // Inside a disc: the hull bends everywhere, so no thin triangle lies along it.
        while (int(points.size()) < count) {
            const double u = rng.bounded(2.0) - 1.0, v = rng.bounded(2.0) - 1.0;
            if (u * u + v * v > 1.0)
                continue;
            // Rounded to float before either list gets the point, so both triangulations see
            // identical coordinates.
            const float x = float(extent * u), y = float(extent * v);
            points.emplace_back(x, y);
            cgalPoints.emplace_back(x, y);
        }
        // insert() adds to what is already there, so points of a rejected seed must go first.
        dt.clear();
        dt.insert(cgalPoints.begin(), cgalPoints.end());
        if (wellSpread(dt, extent))
            break;
    }

    std::set<Key> expected;
    for (auto e = dt.finite_edges_begin(); e != dt.finite_edges_end(); ++e) {
        // The ends of the edge are the two vertices of the face other than the one at index
        // e->second.
        const auto a = e->first->vertex(Dt::cw(e->second))->point();
        const auto b = e->first->vertex(Dt::ccw(e->second))->point();
        // The coordinates began as floats, so narrowing them back loses nothing and the keys can
        // match exactly.
        expected.insert(undirected(float(a.x()), float(a.y()), float(b.x()), float(b.y())));
    }

    trel::delaunay::Delaunay<float> d;
    d.triangulate(points);
    std::set<Key> actual;
    for (const auto &e : d.getEdges())
        actual.insert(undirected(e.first.x, e.first.y, e.second.x, e.second.y));

    // Comparing sizes first makes a mismatch report both edge counts; the next line compares the
    // edges themselves.
    QCOMPARE(actual.size(), expected.size());
    QVERIFY(actual == expected);
}

TREL_TEST_GUILESS_MAIN(tst_CgalDelaunay)
#include "tst_cgaldelaunay.moc"
