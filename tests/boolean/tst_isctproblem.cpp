#include "IsctTestSupport.h"
#include "TrelTestMain.h"
#include "boolean/KernelError.h"

#include <QFile>

#include <cmath>
#include <iostream>
#include <limits>
#include <set>
#include <sstream>

using namespace trelbool;
using namespace KernelTest;

namespace {

// T small in z = 0; two triangles s1, s2 on the edge A-B, which pierces T.
Mesh piercedTriangle()
{
    return makeMesh({{-1.1, -0.9, 0},
                     {1.2, -1.05, 0.0},
                     {0.05, 1.3, 0}, // T
                     {0.1, 0.05, -1.03},
                     {-0.07, 0.11, 0.97}, // A, B
                     {5.3, 0.4, 0.21},
                     {-0.2, 5.1, -0.33}}, // C1, C2
                    {tri(0, 1, 2), tri(3, 4, 5), tri(4, 3, 6)});
}

std::string captureStdout(const std::function<void()> &f)
{
    std::ostringstream out;
    std::streambuf *old = std::cout.rdbuf(out.rdbuf());
    f();
    std::cout.rdbuf(old);
    return out.str();
}

} // namespace

class tst_IsctProblem : public QObject
{
    Q_OBJECT
    WorkDir m_workDir;
private slots:
    void quantisation_data();
    void quantisation();
    void nonFiniteRefused_data();
    void nonFiniteRefused();
    void disjointMeshes();
    void noEdges();
    void sharedEdgePiercing();
    void sharedVertexConsolidated();
    void triplePoint_data();
    void triplePoint();
    void sharedEndNeverCrosses();
    void touchingBoxesReachPredicate();
    void inconsistentConsolidateIsKernelError();
    void hasIntersections();
    void hasIntersectionsAcross_data();
    void hasIntersectionsAcross();
};

void tst_IsctProblem::quantisation_data()
{
    QTest::addColumn<double>("largest");
    QTest::addColumn<int>("exponent");
    QTest::newRow("all zero") << 0.0 << 0;
    QTest::newRow("0.75") << 0.75 << 0;
    QTest::newRow("1") << 1.0 << 1;
    QTest::newRow("100") << 100.0 << 7;
    QTest::newRow("-5000") << -5000.0 << 13;
    QTest::newRow("1e-3") << 1e-3 << -9;
}

void tst_IsctProblem::quantisation()
{
    QFETCH(double, largest);
    QFETCH(int, exponent);
    const double third = largest / 3.0;
    Mesh m = makeMesh({{largest, 0, third}, {third, -third, 0}, {0, 0, 0}}, {tri(0, 1, 2)});
    const Mesh original = m;
    IsctProblem p(&m);
    QCOMPARE(p.context().magnify, std::ldexp(1.0, 29 - exponent));
    QCOMPARE(p.context().reshrink, std::ldexp(1.0, exponent - 29));
    for (const Vec3d &q : p.quantizedCoords())
        for (unsigned k = 0; k < 3; ++k) {
            const double grid = q[k] * p.context().magnify;
            QCOMPARE(grid, std::trunc(grid));
            QVERIFY(std::abs(grid) < 536870912.0); // 2^29
        }
    // Truncation toward zero, never to nearest.
    const double step = p.context().reshrink;
    p.verts.for_each([&](std::uint32_t v) {
        const Vec3d &c = m.verts[v].position;
        for (unsigned k = 0; k < 3; ++k) {
            const double q = p.qpos(v)[k];
            QVERIFY(std::abs(q) <= std::abs(c[k]));
            QVERIFY(std::abs(c[k] - q) < step);
        }
    });
    if (largest == 0.0)
        for (const Vec3d &q : p.quantizedCoords())
            QCOMPARE(q, Vec3d(0, 0, 0));
    QCOMPARE(m.verts[0].position, original.verts[0].position);
}

void tst_IsctProblem::nonFiniteRefused_data()
{
    QTest::addColumn<double>("bad");
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
}

void tst_IsctProblem::nonFiniteRefused()
{
    QFETCH(double, bad);
    Mesh m = makeMesh({{0, 0, 0}, {1, bad, 0}, {0, 1, 0}}, {tri(0, 1, 2)});
    QVERIFY_THROWS_EXCEPTION(KernelError, IsctProblem p(&m));
    QFile log(QString::fromStdString(trelbool::errorLogPath()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("not a finite number"));
}

void tst_IsctProblem::disjointMeshes()
{
    Mesh m = merged(box({0, 0, 0}, {1, 1, 1}), box({2, 0, 0}, {3, 1, 1}));
    IsctProblem p(&m);
    p.findIntersections();
    QCOMPARE(p.attempts(), 1);
    QCOMPARE(p.tri_problems.size(), 0u);
    QCOMPARE(p.glue_points.size(), 0u);
}

void tst_IsctProblem::noEdges()
{
    Mesh m = makeMesh({{0, 0, 0}, {1, 0, 0}}, {tri(0, 0, 1)});
    IsctProblem p(&m);
    QCOMPARE(p.edges.size(), 0u);
    p.findIntersections();
    QCOMPARE(p.attempts(), 1);
    QVERIFY(!p.hasIntersections());
    Mesh empty;
    IsctProblem q(&empty);
    q.findIntersections();
    QCOMPARE(q.tri_problems.size(), 0u);
}

void tst_IsctProblem::sharedEdgePiercing()
{
    Mesh m = piercedTriangle();
    IsctProblem p(&m);
    p.findIntersections();
    QCOMPARE(p.attempts(), 1);
    TriangleProblem *T = problemOf(p, 0), *s1 = problemOf(p, 1), *s2 = problemOf(p, 2);
    QVERIFY(T && s1 && s2);

    // T: the edge's point inside, and one segment towards each neighbour.
    QCOMPARE(countPoints(T, false), 1u);
    QCOMPARE(T->isct_segments.size(), 2u);
    std::set<std::uint32_t> others;
    for (IsctEdgeType *s : T->isct_segments) {
        others.insert(s->other_tri);
        QVERIFY(s->ends[0] && s->ends[1]);
    }
    QCOMPARE(others, (std::set<std::uint32_t>{s1->the_tri, s2->the_tri}));

    // The glue point of A-B through T: one copy inside T, one on the side
    // record of A-B in each neighbour.
    IsctVertType *inner = nullptr;
    for (IsctVertType *v : T->isct_points)
        if (!v->on_boundary)
            inner = v;
    GluePointMarker *g = inner->glue;
    QVERIFY(g->is_edge_tri);
    QCOMPARE(g->copies.size(), 3u);
    QCOMPARE(g->tris[0], T->the_tri);
    QCOMPARE(inner->edges.size(), 2u);
    for (TriangleProblem *s : {s1, s2}) {
        IsctVertType *copy = nullptr;
        for (IsctVertType *c : g->copies)
            for (IsctVertType *v : s->isct_points)
                if (v == c)
                    copy = c;
        QVERIFY(copy && copy->on_boundary);
        QCOMPARE(copy->coord, inner->coord);
        OrigEdgeType *side = nullptr;
        for (OrigEdgeType *e : s->orig_sides)
            if (e->mesh_edge == g->edge)
                side = e;
        QVERIFY(side);
        QCOMPARE(side->interior.size(), 1u);
        QCOMPARE(side->interior[0], copy);
        // T's side pierces the neighbour too: the second piercing closed the
        // one segment towards T instead of opening another.
        QCOMPARE(s->isct_segments.size(), 1u);
        QCOMPARE(s->isct_segments[0]->other_tri, T->the_tri);
        QVERIFY(s->isct_segments[0]->ends[1] != nullptr);
        QCOMPARE(countPoints(s, false), 1u);
    }
    // The crossing point lies on A-B at z = 0.
    QVERIFY(std::abs(inner->coord.z) < 1e-8);
}

void tst_IsctProblem::sharedVertexConsolidated()
{
    // T1 and T2 share V; T2's edge pierces T1 at (1, 1, 0).
    Mesh m = makeMesh({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, -1}, {1, 1, 1}},
                      {tri(0, 1, 2), tri(0, 3, 4)});
    IsctProblem p(&m);
    p.findIntersections();
    QCOMPARE(p.attempts(), 1);
    TriangleProblem *t1 = problemOf(p, 0), *t2 = problemOf(p, 1);
    for (TriangleProblem *t : {t1, t2}) {
        QCOMPARE(t->isct_segments.size(), 1u);
        IsctEdgeType *s = t->isct_segments[0];
        QVERIFY(dynamic_cast<IsctVertType *>(s->ends[0]));
        QCOMPARE(s->ends[1], static_cast<GenericVertType *>(t->orig_corners[0]));
        QCOMPARE(t->orig_corners[0]->mesh_vert, 0u);
        QVERIFY(t->orig_corners[0]->edges.size() == 3u); // two sides and the segment
    }
    QCOMPARE(t1->isct_points[0]->coord, Vec3d(1, 1, 0));
}

void tst_IsctProblem::triplePoint_data()
{
    // Fixed seeds, so that a failure can be run again, named with the determinant of the
    // planes' normals: from planes at clear angles down to three that nearly share a line
    // (the last, from a random seed that once failed a fixed bound).
    QTest::addColumn<unsigned>("seed");
    QTest::newRow("seed 2 (0.51)") << 2u;
    QTest::newRow("seed 4 (0.86)") << 4u;
    QTest::newRow("seed 6 (-0.50)") << 6u;
    QTest::newRow("seed 7 (-0.47)") << 7u;
    QTest::newRow("seed 8 (0.58)") << 8u;
    QTest::newRow("seed 9 (-0.14)") << 9u;
    QTest::newRow("seed 10 (0.22)") << 10u;
    QTest::newRow("seed 11 (0.77)") << 11u;
    QTest::newRow("seed 3 (0.090)") << 3u;
    QTest::newRow("seed 5 (-0.041)") << 5u;
    QTest::newRow("seed 1 (0.027)") << 1u;
    QTest::newRow("seed 3989215323 (0.0032)") << 3989215323u;
}

void tst_IsctProblem::triplePoint()
{
    QFETCH(unsigned, seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1, 1), angle(0, 6.283);
    // Three triangles around the origin in random planes through it.
    CorkRawMesh raw;
    Vec3d normals[3];
    for (int i = 0; i < 3; ++i) {
        Vec3d n(u(gen), u(gen), u(gen));
        n = n / len(n);
        normals[i] = n;
        Vec3d a = cross(n, Vec3d(0.3, 0.5, 0.8));
        a = a / len(a);
        const Vec3d b = cross(n, a);
        const double phase = angle(gen);
        for (int k = 0; k < 3; ++k) {
            const double th = phase + k * 2.0944;
            raw.vertices.push_back(CorkVertex{(a * std::cos(th) + b * std::sin(th)) * 5.0});
        }
        raw.triangles.push_back(tri(unsigned(3 * i), unsigned(3 * i + 1), unsigned(3 * i + 2)));
    }
    Mesh m(raw);
    IsctProblem p(&m);
    p.findIntersections();
    const QByteArray where = QByteArray("seed ") + QByteArray::number(seed);
    // The kernel finds the exact meeting point of the quantised triangles: each corner moves
    // by up to a grid step per axis, which moves the planes' meeting point by up to about
    // nine steps over the determinant of the unit normals (the inverse's norm is at most
    // three over it), so planes that nearly share a line meet further from the origin.
    const double det = std::abs(dot(normals[0], cross(normals[1], normals[2])));
    const double bound = std::max(1e-9, 9 * p.context().reshrink / det);
    GluePointMarker *triple = nullptr;
    p.glue_points.for_each([&](GluePointMarker *g) {
        if (!g->is_edge_tri)
            triple = g;
    });
    QVERIFY2(triple, where.constData());
    QCOMPARE(triple->copies.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        TriangleProblem *P = problemOf(p, unsigned(i));
        IsctVertType *copy = nullptr;
        for (IsctVertType *v : P->isct_points)
            if (v->glue == triple)
                copy = v;
        QVERIFY2(copy && !copy->on_boundary, where.constData());
        QVERIFY2(len(copy->coord) < bound, where.constData());
        QCOMPARE(copy->edges.size(), 2u);
        for (IsctEdgeType *s : P->isct_segments) {
            QVERIFY2(s->interior.size() == 1 && s->interior[0] == copy, where.constData());
            QVERIFY(s->ends[0] && s->ends[1]);
        }
        QCOMPARE(P->isct_segments.size(), 2u);
    }
}

void tst_IsctProblem::sharedEndNeverCrosses()
{
    // The edge 0-3 lies in the triangle's plane and runs across it, but it
    // ends at the triangle's vertex 0.
    Mesh m = makeMesh({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 0}, {1, 1, 3}},
                      {tri(0, 1, 2), tri(0, 3, 4)});
    IsctProblem p(&m);
    const std::uint32_t t = topoTri(p, 0);
    std::uint32_t e = noTopo;
    p.edges.for_each([&](std::uint32_t x) {
        if (p.edgeVert(x, 0) == 0 && p.edgeVert(x, 1) == 3)
            e = x;
    });
    QVERIFY(e != noTopo);
    const int calls = p.context().callcount;
    QVERIFY(!p.checkIsct(e, t));
    QCOMPARE(p.context().callcount, calls); // answered before the predicate
    QCOMPARE(p.context().degeneracy_count, 0);
}

void tst_IsctProblem::touchingBoxesReachPredicate()
{
    // The edge's box touches the flat triangle's box only in the face z = 0.
    Mesh m = makeMesh({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 0}, {1.5, 1.2, 2}},
                      {tri(0, 1, 2), tri(3, 4, 4)});
    IsctProblem p(&m);
    const std::uint32_t t = topoTri(p, 0);
    std::uint32_t v3 = noTopo, v4 = noTopo;
    p.verts.for_each([&](std::uint32_t v) {
        if (v == 3)
            v3 = v;
        if (v == 4)
            v4 = v;
    });
    QVERIFY(v3 != noTopo && v4 != noTopo);
    const std::uint32_t e = p.newEdge(v3, v4);
    const int calls = p.context().callcount;
    const bool crossing = p.checkIsct(e, t);
    QCOMPARE(p.context().callcount, calls + 1);
    QVERIFY(crossing); // it ends on the triangle: not empty, and degenerate
    QCOMPARE(p.context().degeneracy_count, 1);
}

void tst_IsctProblem::inconsistentConsolidateIsKernelError()
{
    Mesh m = merged(tetrahedron(), tetrahedron({5, 5, 5}));
    IsctProblem p(&m);
    TriangleProblem *P = p.getTprob(topoTri(p, 0));
    GluePointMarker *g = p.newGluePt();
    IsctVertType *v = p.newIsctVert(g);
    P->isct_points.push_back(v);
    P->isct_segments.push_back(p.newIsctEdge(v, topoTri(p, 5))); // shares no vertex
    std::string dump;
    bool thrown = false;
    dump = captureStdout([&] {
        try {
            P->consolidate(&p);
        } catch (const KernelError &) {
            thrown = true;
        }
    });
    QVERIFY(thrown);
    QVERIFY(dump.find("other tri is ") != std::string::npos);
    QVERIFY(dump.find("degen count:") != std::string::npos);
}

void tst_IsctProblem::hasIntersections()
{
    const std::string line
        = "This self-intersection might be spurious. Degeneracies were detected.";
    {
        Mesh clean = box({0, 0, 0}, {1, 1, 1});
        IsctProblem p(&clean);
        bool found = true;
        QCOMPARE(captureStdout([&] { found = p.hasIntersections(); }), std::string());
        QVERIFY(!found);
    }
    {
        Motion turn;
        turn.axis = Vec3d(0.36, 0.48, 0.8);
        turn.angle = 0.4;
        turn.shift = Vec3d(0.31, 0.22, 0.13);
        Mesh crossing = merged(box({0, 0, 0}, {1, 1, 1}), moved(box({0, 0, 0}, {1, 1, 1}), turn));
        IsctProblem p(&crossing);
        bool found = false;
        QCOMPARE(captureStdout([&] { found = p.hasIntersections(); }), line + "\n");
        QVERIFY(found);
    }
    {
        // Closed, touching itself only where a vertex lies on a face.
        Mesh touch = merged(box({0, 0, 0}, {1, 1, 1}),
                            makeMesh({{0.5, 0.5, 1}, {0.2, 0.3, 2}, {0.8, 0.3, 2}, {0.5, 0.9, 2}},
                                     {tri(0, 1, 3), tri(0, 3, 2), tri(0, 2, 1), tri(1, 2, 3)}));
        IsctProblem p(&touch);
        bool found = false;
        QCOMPARE(captureStdout([&] { found = p.hasIntersections(); }), line + "\n");
        QVERIFY(found);
        QVERIFY(p.context().degeneracy_count > 0);
    }
}

void tst_IsctProblem::hasIntersectionsAcross_data()
{
    // The pierced triangle's corners 0 to 2, the piercing edge's 3 and 4.
    QTest::addColumn<std::vector<std::uint8_t>>("kinds");
    QTest::addColumn<bool>("found");
    const std::uint8_t c = IsctProblem::changedKind;
    QTest::newRow("one operand as it was")
        << std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0} << false;
    QTest::newRow("the other operand as it was")
        << std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1, 1} << false;
    QTest::newRow("two operands") << std::vector<std::uint8_t>{0, 0, 0, 1, 1, 1, 1} << true;
    QTest::newRow("the piercing edge changed")
        << std::vector<std::uint8_t>{0, 0, 0, c, 0, 0, 0} << true;
    QTest::newRow("the pierced triangle changed")
        << std::vector<std::uint8_t>{0, c, 0, 0, 0, 0, 0} << true;
    QTest::newRow("everything changed") << std::vector<std::uint8_t>(7, c) << true;
}

void tst_IsctProblem::hasIntersectionsAcross()
{
    QFETCH(std::vector<std::uint8_t>, kinds);
    QFETCH(bool, found);
    Mesh mesh = piercedTriangle();
    IsctProblem p(&mesh);
    bool crossing = !found;
    captureStdout([&] { crossing = p.hasIntersectionsAcross(kinds); });
    QCOMPARE(crossing, found);
}

TREL_TEST_GUILESS_MAIN(tst_IsctProblem)
#include "tst_isctproblem.moc"
