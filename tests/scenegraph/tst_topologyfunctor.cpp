/*
 * Checks how index triangles become half-edges with mirrors, and that a separate builder gives the
 * same result as the walker. build() runs index lists through the topology functor, while
 * octahedronSoup() and weldArrays() make larger index lists from loose corners. Half-edge 3k + i
 * ends at corner i of the k-th triangle kept, so expected numbers can be worked out by hand. A
 * functor gathers edges over successive draw calls; completeClosedTest() comes after the last of
 * them, and the owner resets the functor before another mesh.
 */
#include "TrelTestMain.h"
#include "scenegraph/TrelHalfEdgeBuilder.h"
#include "scenegraph/TrelTopologyFunctor.h"
#include "scenegraph/TrelUnifyVertFunctor.h"
#include "scenegraph/TriangleFunctor.h"

#include <QSet>

#include <numeric>
#include <random>

namespace {

using Topology = TriangleIndexFunctor<TrelTopologyFunctor>;

struct Built
{
    std::vector<HalfEdge> halfEdges;
    QMultiMap<unsigned, unsigned> overlap;
    bool closed = true;
};

// The functor writes into out through raw pointers and does not outlive this call. closed is taken
// from completeClosedTest(), since an edge that lacks its mirror can be told only once the walk is
// over.
Built build(const QList<unsigned> &indices)
{
    Built out;
    Topology topology;
    topology.halfEdges = &out.halfEdges;
    topology.overlap = &out.overlap;
    topology.drawElements(4, int(indices.size()), indices.constData());
    out.closed = topology.completeClosedTest();
    return out;
}

int unpaired(const std::vector<HalfEdge> &halfEdges)
{
    return int(std::count_if(halfEdges.begin(), halfEdges.end(),
                             [](const HalfEdge &e) { return e.mirror < 0; }));
}

// The start vertex of half-edge h is the end vertex of the one before it.
unsigned startOf(const std::vector<HalfEdge> &halfEdges, size_t h)
{
    // Stays inside the triangle of h: h = 3 reads 3 - 0 + 2 = 5, and h = 4 reads 4 - 1 + 0 = 3.
    // Adding 2 instead of subtracting 1 keeps the unsigned value from wrapping at a first corner.
    return halfEdges[h - h % 3 + (h % 3 + 2) % 3].vertex;
}

// Each of the six edges is run once in each direction, so the winding is consistent. The face
// order matters too: the first nine indices leave out face (0, 3, 2).
const QList<unsigned> tetrahedron{0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};

// A closed soup: the 8 triangles of an octahedron, each subdivided `levels`
// times, as three independent corners per triangle.
QList<QVector3D> octahedronSoup(int levels)
{
    const QVector3D px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1), nz(0, 0, -1);
    QList<QVector3D> soup{pz, px, py, pz, py, nx, pz, nx, ny, pz, ny, px,
                          nz, py, px, nz, nx, py, nz, ny, nx, nz, px, ny};
    for (int level = 0; level < levels; ++level) {
        QList<QVector3D> finer;
        for (int k = 0; k < soup.size(); k += 3) {
            const QVector3D a = soup[k], b = soup[k + 1], c = soup[k + 2];
            // Two faces that share an edge compute its midpoint from the same two corners, in
            // either order, and get the same floats because float addition commutes.
            const QVector3D ab = ((a + b) / 2).normalized(), bc = ((b + c) / 2).normalized(),
                            ca = ((c + a) / 2).normalized();
            // Three corner triangles and one in the middle, with the winding kept. Three levels
            // give 8 * 64 = 512 triangles, or 1536 corners.
            finer << a << ab << ca << ab << b << bc << ca << bc << c << ab << bc << ca;
        }
        soup = finer;
    }
    return soup;
}

struct Mesh
{
    QList<QVector3D> vertices;
    QList<unsigned> indices;
};

Mesh weldArrays(const QList<QVector3D> &soup)
{
    Mesh mesh;
    TriangleFunctor<TrelUnifyVertFunctor> welder;
    // The qualified name is needed because the walker has a member called vertices as well, the
    // pointer to its input array. This one is the list that receives the welded points.
    welder.TrelUnifyVertFunctor::vertices = &mesh.vertices;
    welder.indices = &mesh.indices;
    welder.setVertexArray(unsigned(soup.size()), soup.constData());
    welder.drawArrays(4, 0, int(soup.size()));
    welder.reset();
    return mesh;
}

} // namespace

class tst_TopologyFunctor : public QObject
{
    Q_OBJECT
private slots:
    void closedTetrahedron();
    void missingTriangleOpensTheMesh();
    void sameDirectionEdgeIsAnOverlap();
    void repeatedIndexTriangleGetsNoHalfEdges();
    void overlapListIsOptional();
    void accumulatesOverWalksUntilTheOwnerResets();
    void soupToTopology_data();
    void soupToTopology();
    void builderMatchesTheWalk_data();
    void builderMatchesTheWalk();
    void builderCancels();
};

// Looks at each half-edge from both sides: it and its mirror must point at each other and have
// start and end vertices swapped.
void tst_TopologyFunctor::closedTetrahedron()
{
    const Built out = build(tetrahedron);
    QCOMPARE(out.halfEdges.size(), size_t(12));
    QVERIFY(out.closed);
    QVERIFY(out.overlap.isEmpty());
    for (size_t h = 0; h < out.halfEdges.size(); ++h) {
        const HalfEdge &e = out.halfEdges[h];
        const size_t k = h / 3;
        // Triangle (a, b, c): 3k ends at a, 3k + 1 at b, 3k + 2 at c.
        QCOMPARE(e.vertex, tetrahedron[int(h)]);
        QCOMPARE(e.next, quint32(3 * k + (h + 1) % 3));
        QVERIFY(!e.visited);
        QVERIFY(e.mirror >= 0);
        const HalfEdge &m = out.halfEdges[size_t(e.mirror)];
        QCOMPARE(m.mirror, qint32(h));
        QCOMPARE(m.vertex, startOf(out.halfEdges, h));
        QCOMPARE(startOf(out.halfEdges, size_t(e.mirror)), e.vertex);
    }
}

void tst_TopologyFunctor::missingTriangleOpensTheMesh()
{
    const Built out = build(tetrahedron.mid(0, 9));
    QCOMPARE(out.halfEdges.size(), size_t(9));
    // Without face (0, 3, 2) the edges 0-3, 3-2 and 2-0 have one face each.
    QCOMPARE(unpaired(out.halfEdges), 3);
    QVERIFY(!out.closed);
}

void tst_TopologyFunctor::sameDirectionEdgeIsAnOverlap()
{
    // Both triangles run 0 -> 1: inconsistent winding.
    const Built out = build({0, 1, 2, 0, 1, 3});
    QVERIFY(!out.closed);
    QCOMPARE(out.overlap.size(), 1);
    // Half-edges 1 and 4 both run from vertex 0 to vertex 1. The earlier one is the key and the
    // later one the value, and neither may become the other's mirror.
    QCOMPARE(out.overlap.constBegin().key(), 1u);
    QCOMPARE(out.overlap.constBegin().value(), 4u);
    QCOMPARE(out.halfEdges[1].mirror, -1);
    QCOMPARE(out.halfEdges[4].mirror, -1);

    // A third triangle with the reverse edge pairs with the first one.
    const Built third = build({0, 1, 2, 0, 1, 3, 1, 0, 4});
    QCOMPARE(third.halfEdges[1].mirror, 7);
    QCOMPARE(third.halfEdges[7].mirror, 1);
    QCOMPARE(third.halfEdges[4].mirror, -1);
}

void tst_TopologyFunctor::repeatedIndexTriangleGetsNoHalfEdges()
{
    const Built out = build({5, 5, 7, 0, 2, 1, 0, 1, 3, 7, 7, 7, 1, 2, 3, 0, 3, 2});
    // Six triangles go in, and (5, 5, 7) and (7, 7, 7) drop out, which leaves 4 * 3 half-edges.
    // Had they used up numbers, mirror and next would no longer be valid positions in the vector.
    QCOMPARE(out.halfEdges.size(), size_t(12));
    QVERIFY(out.closed);
    QCOMPARE(out.halfEdges[0].vertex, 0u); // numbered without a gap
}

void tst_TopologyFunctor::overlapListIsOptional()
{
    std::vector<HalfEdge> halfEdges;
    Topology topology;
    topology.halfEdges = &halfEdges;
    const QList<unsigned> indices{0, 1, 2, 0, 1, 3};
    topology.drawElements(4, 6, indices.constData());
    QVERIFY(!topology.closed);
    QCOMPARE(halfEdges.size(), size_t(6));
}

void tst_TopologyFunctor::accumulatesOverWalksUntilTheOwnerResets()
{
    std::vector<HalfEdge> halfEdges;
    Topology topology;
    topology.halfEdges = &halfEdges;
    // Two draw calls feed one mesh. Numbering runs on, so face (0, 3, 2) of the second call is
    // face 3 and holds half-edges 9 to 11.
    topology.drawElements(4, 6, tetrahedron.constData());
    topology.drawElements(4, 6, tetrahedron.constData() + 6);
    QCOMPARE(topology.halfEdgeCount, 12u);
    QCOMPARE(topology.edgeMap.size(), 12);
    // The key is start vertex, then end vertex: 2 -> 0 lies in face 3 and 0 -> 2 in face 0. Both
    // directions have their own entry, hence 12 entries for 6 edges.
    QCOMPARE(topology.edgeMap.find(2, 0), 9);
    QCOMPARE(topology.edgeMap.find(0, 2), 1);
    QVERIFY(!topology.edgeMap.contains(0, 0));
    QVERIFY(topology.completeClosedTest());

    // The owner's reset between meshes.
    topology.halfEdges = nullptr;
    topology.halfEdgeCount = 0;
    topology.closed = true;
    // A map left full would still hold 0 -> 1 as half-edge 4 of the old mesh, the reverse of the
    // new half-edge 0, although the new vector has just three elements.
    topology.edgeMap.clear();
    QVERIFY(topology.edgeMap.isEmpty());

    std::vector<HalfEdge> next;
    topology.halfEdges = &next;
    topology.drawElements(4, 3, tetrahedron.constData());
    QCOMPARE(next.size(), size_t(3));
    QCOMPARE(next[0].mirror, -1);
    QVERIFY(!topology.completeClosedTest());
}

void tst_TopologyFunctor::soupToTopology_data()
{
    QTest::addColumn<QList<QVector3D>>("soup");
    QTest::addColumn<int>("vertexCount");
    QTest::addColumn<int>("triangleCount");
    QTest::addColumn<bool>("closed");

    const QList<QVector3D> sphere = octahedronSoup(3); // 512 triangles
    QTest::newRow("closed sphere") << sphere << 258 << 512 << true;

    QList<QVector3D> withDuplicate = sphere;
    // Corners 5, 4, 3 repeat the second triangle with its winding reversed, so a face counts as a
    // duplicate even when it faces the other way.
    withDuplicate << sphere[5] << sphere[4] << sphere[3];
    QTest::newRow("duplicate face is welded away") << withDuplicate << 258 << 512 << true;

    QList<QVector3D> holed = sphere;
    // Takes out triangle 10. Its corners also belong to neighbouring faces, so the vertex count
    // stays at 258.
    holed.remove(30, 3);
    QTest::newRow("one face missing") << holed << 258 << 511 << false;

    QList<QVector3D> flipped = sphere;
    // Turns triangle 10 over; its edges then run the same way as those of its neighbours and find
    // no mirror.
    std::swap(flipped[31], flipped[32]);
    QTest::newRow("one face flipped") << flipped << 258 << 512 << false;

    // Corners a hair apart, as written by a reader in single precision.
    QList<QVector3D> jittered = sphere;
    // Offsets reach 3e-6 per axis, so two copies of a corner can lie up to 6e-6 apart on one axis
    // and must still be welded.
    for (int k = 0; k < jittered.size(); ++k)
        jittered[k]
            += QVector3D(float(k % 3 - 1), float(k % 5 - 2) / 2, float(k % 7 - 3) / 3) * 3e-6f;
    QTest::newRow("jittered corners") << jittered << 258 << 512 << true;
}

void tst_TopologyFunctor::soupToTopology()
{
    QFETCH(QList<QVector3D>, soup);
    QFETCH(int, vertexCount);
    QFETCH(int, triangleCount);
    QFETCH(bool, closed);

    const Mesh mesh = weldArrays(soup);
    QCOMPARE(mesh.vertices.size(), vertexCount);
    QCOMPARE(mesh.indices.size(), 3 * triangleCount);

    const Built out = build(mesh.indices);
    QCOMPARE(out.halfEdges.size(), size_t(mesh.indices.size()));
    QCOMPARE(out.closed, closed);
    // Each triangle brings three edges and each edge is counted twice: 3 * 512 / 2 = 768, and 258
    // - 768 + 512 = 2.
    if (closed) {
        // Euler: V - E + F = 2 for a sphere, every edge shared by two faces.
        QCOMPARE(vertexCount - 3 * triangleCount / 2 + triangleCount, 2);
        QCOMPARE(unpaired(out.halfEdges), 0);
    }
}

void tst_TopologyFunctor::builderMatchesTheWalk_data()
{
    QTest::addColumn<QList<unsigned>>("indices");
    QTest::addColumn<int>("threads");

    QTest::newRow("empty") << QList<unsigned>() << 0;
    QTest::newRow("closed tetrahedron") << tetrahedron << 0;
    QTest::newRow("open") << tetrahedron.mid(0, 9) << 0;
    QTest::newRow("same direction twice, then the reverse")
        << QList<unsigned>{0, 1, 2, 0, 1, 3, 1, 0, 4, 0, 1, 5} << 0;
    QTest::newRow("repeated vertex and trailing indices")
        << QList<unsigned>{5, 5, 7, 0, 2, 1, 0, 1, 3, 7, 7, 7, 1, 2, 3, 0, 3, 2, 4, 1} << 0;
    QTest::newRow("edge of three faces") << QList<unsigned>{0, 1, 2, 1, 0, 3, 1, 0, 4} << 0;
    QTest::newRow("sparse vertex numbers") << QList<unsigned>{0, 4000000, 9, 9, 4000000, 7} << 0;

    // Many chunks: a closed sphere with a few faces flipped, repeated and removed, in
    // a shuffled order, so that fans and repeats cross chunk borders.
    QList<unsigned> sphere = weldArrays(octahedronSoup(7)).indices; // 131072 triangles
    std::mt19937 random(11);
    QList<int> order(sphere.size() / 3);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    QList<unsigned> mixed;
    for (int k : order) {
        // Damage goes by the face's number k in the intact sphere, so the shuffle does not change
        // which faces are hit. Face 0 is a multiple of all three divisors and is simply dropped.
        // For the others, products such as 997 * 1009 exceed 131072, so no face gets two kinds of
        // damage.
        const unsigned a = sphere[3 * k], b = sphere[3 * k + 1], c = sphere[3 * k + 2];
        if (k % 997 == 0)
            continue;
        if (k % 1009 == 0)
            mixed << a << c << b;
        else
            mixed << a << b << c;
        if (k % 1013 == 0)
            mixed << b << c << a;
    }
    QTest::newRow("closed sphere, many chunks") << sphere << 0;
    QTest::newRow("damaged sphere, shuffled") << mixed << 0;
    QTest::newRow("damaged sphere, one thread") << mixed << 1;
}

void tst_TopologyFunctor::builderMatchesTheWalk()
{
    QFETCH(QList<unsigned>, indices);
    QFETCH(int, threads);

    const Built walk = build(indices);
    Built built;
    TrelHalfEdgeBuilder::Options options;
    options.threads = threads;
    float last = 0.0f;
    bool rising = true;
    // Equal values in a row are allowed, and so is no call at all, since rising starts out true.
    options.progress = [&](float done) {
        rising = rising && done >= last && done <= 1.0f;
        last = done;
    };
    built.closed = TrelHalfEdgeBuilder::build(indices, built.halfEdges, &built.overlap, options);

    QCOMPARE(built.closed, walk.closed);
    QCOMPARE(built.halfEdges.size(), walk.halfEdges.size());
    for (size_t h = 0; h < walk.halfEdges.size(); ++h) {
        const HalfEdge &a = built.halfEdges[h], &b = walk.halfEdges[h];
        // A plain test formats text just for the first difference, which matters with 393216
        // half-edges in the large sphere.
        if (a.vertex != b.vertex || a.mirror != b.mirror || a.next != b.next || a.visited)
            QFAIL(qPrintable(
                QStringLiteral("half-edge %1: (%2, %3, %4) against the walk's (%5, %6, %7)")
                    .arg(h)
                    .arg(a.vertex)
                    .arg(a.mirror)
                    .arg(a.next)
                    .arg(b.vertex)
                    .arg(b.mirror)
                    .arg(b.next)));
    }
    // Same pairs in the same order, also among the values of one key.
    QCOMPARE(QList<unsigned>(built.overlap.keyBegin(), built.overlap.keyEnd()),
             QList<unsigned>(walk.overlap.keyBegin(), walk.overlap.keyEnd()));
    // QMultiMap lists the values of one key newest first, so equal lists mean that the builder
    // inserts them in the same order as the walk.
    QCOMPARE(built.overlap.values(), walk.overlap.values());
    QVERIFY(rising);
}

void tst_TopologyFunctor::builderCancels()
{
    const QList<unsigned> sphere = weldArrays(octahedronSoup(5)).indices;
    std::atomic<bool> cancel{true};
    TrelHalfEdgeBuilder::Options options;
    // The flag is set before the build begins, so the build must end in the exception type of the
    // index walker instead of returning a result.
    options.cancel = &cancel;
    std::vector<HalfEdge> halfEdges;
    bool thrown = false;
    try {
        TrelHalfEdgeBuilder::build(sphere, halfEdges, nullptr, options);
    } catch (PrimitiveIndexFunctor::ProcessStatus) {
        thrown = true;
    }
    QVERIFY(thrown);
}

TREL_TEST_GUILESS_MAIN(tst_TopologyFunctor)
#include "tst_topologyfunctor.moc"
