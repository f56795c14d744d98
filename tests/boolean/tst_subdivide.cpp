/*
 * Tests how a triangle is cut into pieces, from the plane triangulation up to a whole pair of
 * crossing meshes. The first tests call triangulateConstrained directly on points and segments;
 * the next ones place points on a single triangle by hand and call its subdivision steps; the last
 * runs the full sequence of finding, resolving and committing intersections. The checks rest on
 * counts, winding, area and volume, so they do not depend on which of several valid triangulations
 * comes out.
 */
#include "BoolTestSupport.h"
#include "IsctTestSupport.h"
#include "TrelTestMain.h"
#include "boolean/Triangulate2d.h"

#include <algorithm>

using namespace trelbool;
using namespace KernelTest;

namespace {

// Positive when the corners run counter-clockwise: (0,0), (1,0), (1,1) gives (1 * 1 - 0 * 1) / 2 =
// 0.5.
double signedArea(const PlaneProblem &p, const std::array<unsigned, 3> &t)
{
    const auto &a = p.points[t[0]], &b = p.points[t[1]], &c = p.points[t[2]];
    return ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
}

// A problem on one triangle by hand: corners and intersection points at the
// given positions, with the problem's own records.
struct HandProblem
{
    // The problem is given the address of this mesh, so the mesh is declared first and destroyed
    // last, and it must be filled before the problem is made.
    Mesh mesh;
    std::unique_ptr<IsctProblem> iprob;
    TriangleProblem *P = nullptr;

    explicit HandProblem(const std::vector<Vec3d> &corners)
    {
        CorkRawMesh raw;
        for (const Vec3d &c : corners)
            raw.vertices.push_back(CorkVertex{c});
        raw.triangles.push_back(tri(0, 1, 2));
        mesh = Mesh(raw);
        iprob = std::make_unique<IsctProblem>(&mesh);
        P = iprob->getTprob(topoTri(*iprob, 0));
    }

    // Sets the position directly instead of computing it from crossing geometry, and lists the
    // point with the triangle so that subdivision takes it in. Edges through the point are linked
    // by the caller.
    IsctVertType *point(Vec3d at, bool onBoundary)
    {
        IsctVertType *v = iprob->newIsctVert(iprob->newGluePt());
        v->coord = at;
        v->on_boundary = onBoundary;
        P->isct_points.push_back(v);
        return v;
    }
};

} // namespace

class tst_Subdivide : public QObject
{
    Q_OBJECT
    WorkDir m_workDir;
private slots:
    void triangulateSquare();
    void triangulateDropsOutside();
    void triangulateFailures_data();
    void triangulateFailures();
    void segmentSplitInOrder_data();
    void segmentSplitInOrder();
    void projectionKeepsWinding_data();
    void projectionKeepsWinding();
    void cutTrianglesShareSideEdges();
};

void tst_Subdivide::triangulateSquare()
{
    PlaneProblem p;
    p.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The square's corners lie on one circle, so either diagonal would do. The constraint 0-2
    // settles it, and both triangles must therefore contain corners 0 and 2.
    p.segments = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}};
    const auto tris = triangulateConstrained(p);
    QCOMPARE(tris.size(), size_t(2));
    for (const auto &t : tris) {
        QVERIFY(signedArea(p, t) > 0); // counter-clockwise
        QVERIFY(std::count(t.begin(), t.end(), 0u) == 1 && std::count(t.begin(), t.end(), 2u) == 1);
    }
}

void tst_Subdivide::triangulateDropsOutside()
{
    // An L-shaped chain: the hull's notch lies outside and is removed.
    PlaneProblem p;
    p.points = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0.5, 0.5}};
    p.segments = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}};
    const auto tris = triangulateConstrained(p);
    double area = 0;
    for (const auto &t : tris)
        area += signedArea(p, t);
    // Six points on the outline and one inside give 6 + 2 * 1 - 2 = 6 triangles, whichever
    // diagonals are chosen. Keeping the notch (2,1), (1,1), (1,2) would add a seventh and raise
    // the area from 3 to 3.5.
    QCOMPARE(tris.size(), size_t(6 + 2 * 1 - 2));
    QVERIFY(std::abs(area - 3.0) < 1e-12);
}

void tst_Subdivide::triangulateFailures_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("crossing constraints") << 0;
    QTest::newRow("two points in one place") << 1;
    QTest::newRow("all points on a line") << 2;
}

void tst_Subdivide::triangulateFailures()
{
    QFETCH(int, which);
    PlaneProblem p;
    // The crossing diagonals meet at (0.5, 0.5), where no point is given. In the second case
    // points 1 and 3 coincide although no segment uses point 3. The third has no segments at all,
    // only points that span no area.
    if (which == 0) {
        p.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        p.segments = {{0, 2}, {1, 3}};
    } else if (which == 1) {
        p.points = {{0, 0}, {1, 0}, {0, 1}, {1, 0}};
        p.segments = {{0, 1}, {1, 2}, {2, 0}};
    } else {
        p.points = {{0, 0}, {1, 1}, {2, 2}};
    }
    QVERIFY_THROWS_EXCEPTION(TriangulationFailure, triangulateConstrained(p));
}

void tst_Subdivide::segmentSplitInOrder_data()
{
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<int>("axis");
    QTest::newRow("along x") << false << 0;
    QTest::newRow("along x, reversed") << true << 0;
    QTest::newRow("along y") << false << 1;
    QTest::newRow("along y, reversed") << true << 1;
}

void tst_Subdivide::segmentSplitInOrder()
{
    QFETCH(bool, reversed);
    QFETCH(int, axis);
    // A crossing segment across the triangle with three points on it, found
    // out of order.
    HandProblem h({{-4, -4, 0}, {4, -4, 0}, {0, 4, 0}});
    // Maps t to a place inside the triangle. In the second form y changes ten times as fast as x,
    // so ordering by x alone would work on a much smaller spread; t is recovered later as y + 0.5.
    auto along = [&](double t) { return axis == 0 ? Vec3d(t, -1, 0) : Vec3d(0.1 * t, t - 0.5, 0); };
    IsctVertType *first = h.point(along(reversed ? 2 : -2), false);
    IsctVertType *last = h.point(along(reversed ? -2 : 2), false);
    // Only the first end is passed in; the far end and its link back to the segment are set by
    // hand.
    IsctEdgeType *seg = h.iprob->newIsctEdge(first, topoTri(*h.iprob, 0));
    seg->ends[1] = last;
    last->edges.push_back(seg);
    IsctVertType *mid[3]
        = {h.point(along(0.5), false), h.point(along(-1), false), h.point(along(1.5), false)};
    // Each point is linked both ways, as the segment's interior and as an edge of the point, and
    // both links have to be undone when the segment is replaced.
    for (IsctVertType *m : mid) {
        seg->interior.push_back(m);
        m->edges.push_back(seg);
    }
    ShortVec<GenericEdgeType *, 8> pieces;
    h.P->subdivideEdge(h.iprob.get(), seg, pieces);
    // Three interior points make four pieces. From -2 to 2 their ends come at -1, 0.5, 1.5 and 2;
    // reversed, they come at 1.5, 0.5, -1 and -2.
    QCOMPARE(pieces.size(), 4u);
    GenericVertType *at = first;
    // Starts beyond the first end, so the first comparison holds for a correct order in either
    // direction.
    double previous = reversed ? 3 : -3;
    for (GenericEdgeType *e : pieces) {
        QCOMPARE(e->ends[0], at);
        QVERIFY(dynamic_cast<SplitEdgeType *>(e));
        QVERIFY(!e->on_boundary);
        const double t = axis == 0 ? e->ends[1]->coord.x : e->ends[1]->coord.y + 0.5;
        QVERIFY(reversed ? t < previous : t > previous);
        previous = t;
        at = e->ends[1];
    }
    QCOMPARE(at, static_cast<GenericVertType *>(last));
    QCOMPARE(h.iprob->isct_edges.size(), 0u); // the segment went back to its pool
    // An end keeps one edge, its own piece, and an interior point has the two pieces that meet
    // there. A leftover link to the old segment would make either count one too high.
    QCOMPARE(first->edges.size(), 1u);
    QCOMPARE(mid[1]->edges.size(), 2u);
}

void tst_Subdivide::projectionKeepsWinding_data()
{
    QTest::addColumn<Vec3d>("normal");
    // The rows vary which component of the normal is largest and its sign. Seen along a negative
    // axis the same triangle turns the other way, so dropping a coordinate without regard to sign
    // would flip the pieces.
    QTest::newRow("+x") << Vec3d(1, 0.2, -0.3);
    QTest::newRow("-x") << Vec3d(-1, 0.2, -0.3);
    QTest::newRow("+y") << Vec3d(0.1, 1, 0.4);
    QTest::newRow("-z") << Vec3d(0.3, -0.2, -1);
    QTest::newRow("tie x, y goes to x") << Vec3d(-1, -1, 0.5);
}

void tst_Subdivide::projectionKeepsWinding()
{
    QFETCH(Vec3d, normal);
    // A triangle facing normal, with one point inside: the three pieces face
    // the same way as their parent, whichever axis is projected away.
    Vec3d u = cross(normal, Vec3d(0.31, 0.47, 0.83));
    // The helper vector is not parallel to any of the normals in the table; if it were, the cross
    // product would be zero and this division would fail.
    u = u / len(u);
    const Vec3d w = cross(normal / len(normal), u);
    // u, w and the normal form a right-handed set, so a, b, c run counter-clockwise as seen from
    // the normal's tip. The u and w parts cancel in the sum, which puts the centroid at the
    // origin.
    const Vec3d a = u * 3.0, b = (u * -1.5) + w * 2.6, c = (u * -1.5) - w * 2.6;
    HandProblem h({a, b, c});
    h.point((a + b + c) / 3.0, false);
    h.P->subdivide(h.iprob.get());
    QCOMPARE(h.P->pieces.size(), 3u);
    const Vec3d n = cross(b - a, c - a);
    // Checks the setup itself before the pieces are measured against n.
    QVERIFY(dot(n, normal) > 0);
    for (GenericTriType *piece : h.P->pieces) {
        const Vec3d &p0 = piece->corners[0]->coord, &p1 = piece->corners[1]->coord,
                    &p2 = piece->corners[2]->coord;
        QVERIFY(dot(cross(p1 - p0, p2 - p0), n) > 0);
    }
    for (OrigEdgeType *side : h.P->orig_sides)
        QVERIFY(side == nullptr); // handed over to the segment list
}

void tst_Subdivide::cutTrianglesShareSideEdges()
{
    // Triangles of A on shared sides, cut by B: after resolving, the pieces
    // on both sides of a side use the same new edges, so each surface is
    // still closed on its own and keeps its volume.
    Motion turn;
    turn.axis = Vec3d(0.4, 0.1, 0.9);
    turn.angle = 0.25;
    turn.shift = Vec3d(0.9, 0.55, 0.6);
    Mesh a = box({0, 0, 0}, {1, 1, 1});
    Mesh b = moved(box({-0.3, -0.3, -0.3}, {0.3, 0.3, 0.3}), turn);
    // Marks the triangles of b, so that the two surfaces can be told apart again after they are
    // merged and cut.
    for (Mesh::Tri &t : b.tris)
        t.data.boolLabel = 1;
    Mesh m = merged(a, b);
    IsctProblem p(&m);
    p.findIntersections();
    p.resolveAllIntersections(); // every crossing and split segment found its edge
    // Two boxes of 12 triangles make 24, so a larger number proves that something was cut.
    QVERIFY(p.tris.size() > 24);
    p.commit();
    Mesh shellA, shellB;
    for (int op = 0; op < 2; ++op) {
        Mesh &shell = op == 0 ? shellA : shellB;
        // The whole vertex list is copied, so the triangles taken over can keep their vertex
        // numbers.
        shell.verts = m.verts;
        for (const Mesh::Tri &t : m.tris)
            if ((t.data.boolLabel & 1) == op)
                shell.tris.push_back(t);
        QVERIFY(shell.isClosed());
    }
    QVERIFY(std::abs(volume(shellA) - 1.0) < 1e-9);
    // The second box has sides of 0.6, and 0.6 cubed is 0.216.
    QVERIFY(std::abs(volume(shellB) - 0.216) < 1e-6);
}

TREL_TEST_GUILESS_MAIN(tst_Subdivide)
#include "tst_subdivide.moc"
