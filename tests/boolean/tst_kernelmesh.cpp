/*
 * Checks Mesh and the TopoCache built on it, which links vertices, edges and triangles so that
 * triangles can be removed and added. The cache tests make a small mesh, build a cache from it,
 * change it through deleteTri() or newTri(), and let consistent() verify the links. Calling
 * commit() then renumbers the mesh, so indices taken earlier may no longer be valid. Within a
 * triangle, edge k lies opposite corner k, and the tests rely on that order when they wire a new
 * triangle or read a dump.
 */
#include "KernelTestMeshes.h"
#include "TrelTestMain.h"
#include "boolean/KernelError.h"
#include "boolean/TopoCache.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

using namespace trelbool;
using namespace KernelTest;

Q_DECLARE_METATYPE(trelbool::Mesh *)

namespace {
std::set<unsigned> vertRefs(TopoCache &cache)
{
    std::set<unsigned> refs;
    cache.verts.for_each([&](std::uint32_t v) { refs.insert(v); });
    return refs;
}

// Checks the cache's invariants: every live triangle once in the lists of its
// live edges, each edge opposite its corner; every vertex counting the live
// triangles at it; every live edge with a triangle and live ends.
bool consistent(TopoCache &cache)
{
    bool ok = true;
    // Counts start at 0 when first looked up, so a live vertex without triangles passes if the
    // cache also counts none there.
    std::map<std::uint32_t, unsigned> atVertex;
    cache.tris.for_each([&](std::uint32_t t) {
        for (unsigned k = 0; k < 3; ++k) {
            const std::uint32_t e = cache.triEdge(t, k), v = cache.triVert(t, k);
            ++atVertex[v];
            ok = ok && cache.vertLive(v) && e != noTopo && cache.edgeLive(e);
            // Stops before e is used to look up ends and triangles, since it may be noTopo. This
            // leaves the lambda for the current triangle only; ok stays false from then on.
            if (!ok)
                return;
            const auto list = cache.edgeTris(e);
            ok = ok && std::count(list.begin(), list.end(), t) == 1;
            ok = ok && cache.edgeVert(e, 0) != v && cache.edgeVert(e, 1) != v;
        }
    });
    cache.verts.for_each([&](std::uint32_t v) { ok = ok && cache.vertTriCount(v) == atVertex[v]; });
    cache.edges.for_each([&](std::uint32_t e) {
        ok = ok && !cache.edgeTris(e).empty() && cache.vertLive(cache.edgeVert(e, 0))
             && cache.vertLive(cache.edgeVert(e, 1));
    });
    return ok;
}
} // namespace

class tst_KernelMesh : public QObject
{
    Q_OBJECT
    WorkDir m_workDir;
private slots:
    void isClosed_data();
    void isClosed();
    void rawRoundTrip();
    void disjointUnion();
    void egraphEntriesBothWays();
    void topoInit();
    void deleteTriOfSharedEdge();
    void commitRenumbers();
    void commitKeepsUnusedVertexAndAppendsNew();
    void repeatedIndexDropped();
    void outOfRangeIndexIsKernelError();
    void dumps();
};

void tst_KernelMesh::isClosed_data()
{
    QTest::addColumn<bool>("closed");
    // Selects the case in isClosed(), so the numbers here and in its switch have to change
    // together.
    QTest::addColumn<int>("which");
    QTest::newRow("one triangle") << false << 0;
    QTest::newRow("tetrahedron") << true << 1;
    QTest::newRow("twice, opposite orientations") << true << 2;
    QTest::newRow("twice, same orientation") << false << 3;
    QTest::newRow("no triangles") << true << 4;
    QTest::newRow("box") << true << 5;
    QTest::newRow("box missing a triangle") << false << 6;
}

void tst_KernelMesh::isClosed()
{
    QFETCH(bool, closed);
    QFETCH(int, which);
    const std::initializer_list<Vec3d> three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Mesh m;
    switch (which) {
    case 0:
        m = makeMesh(three, {tri(0, 1, 2)});
        break;
    case 1:
        m = tetrahedron();
        break;
    case 2:
        // The second triangle runs along 0-2, 2-1 and 1-0, so every edge is used once in each
        // direction and the pair counts as closed.
        m = makeMesh(three, {tri(0, 1, 2), tri(0, 2, 1)});
        break;
    case 3:
        // (1, 2, 0) is (0, 1, 2) rotated, so both run along the edges in the same direction and
        // nothing cancels.
        m = makeMesh(three, {tri(0, 1, 2), tri(1, 2, 0)});
        break;
    case 4:
        m = makeMesh(three, {});
        break;
    case 5:
        m = box({0, 0, 0}, {1, 1, 1});
        break;
    case 6:
        m = box({0, 0, 0}, {1, 1, 1});
        m.tris.pop_back();
        break;
    }
    QCOMPARE(m.isClosed(), closed);
}

void tst_KernelMesh::rawRoundTrip()
{
    Mesh m = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}},
                      {tri(0, 1, 2, 3), tri(2, 1, 3, 1)});
    QCOMPARE(m.tris.size(), size_t(2));
    QCOMPARE(m.tris[1].a, 2u);
    QCOMPARE(int(m.tris[1].data.boolLabel), 1);
    const CorkRawMesh raw = m.raw();
    QCOMPARE(raw.vertices.size(), size_t(4));
    QCOMPARE(raw.triangles[1].c, 3u);
    QCOMPARE(int(raw.triangles[0].boolLabel), 3);
    QCOMPARE(raw.vertices[3].position, Vec3d(5, 5, 5));
}

void tst_KernelMesh::disjointUnion()
{
    Mesh a = tetrahedron();
    Mesh b = makeMesh({{9, 0, 0}, {10, 0, 0}, {9, 1, 0}}, {tri(0, 1, 2, 1)});
    a.disjointUnion(b);
    QCOMPARE(a.verts.size(), size_t(7));
    QCOMPARE(a.tris.size(), size_t(5));
    // The second mesh's indices move up by the four vertices of the tetrahedron: (0, 1, 2) becomes
    // (4, 5, 6).
    QCOMPARE(a.tris[4].a, 4u);
    QCOMPARE(a.tris[4].b, 5u);
    QCOMPARE(a.tris[4].c, 6u);
    QCOMPARE(int(a.tris[4].data.boolLabel), 1);
    QCOMPARE(a.verts[4].position, Vec3d(9, 0, 0));
    QCOMPARE(a.tris[0].b, 2u); // the first mesh is unchanged
    QCOMPARE(b.tris[0].a, 0u);
}

void tst_KernelMesh::egraphEntriesBothWays()
{
    Mesh m = tetrahedron();
    auto cache = m.createEGraphCache<int>();
    auto &ij = cache(0, 1);
    auto &ji = cache(1, 0);
    QVERIFY(&ij != &ji);
    QCOMPARE(ij.otherVertex, 1u);
    QCOMPARE(ji.otherVertex, 0u);
    // An edge of a tetrahedron borders two triangles, and both directions must list the same two
    // in the same order.
    QCOMPARE(ij.triIds.size(), 2u);
    QCOMPARE(ji.triIds.size(), 2u);
    QCOMPARE(ij.triIds[0], ji.triIds[0]);
    QCOMPARE(ij.triIds[1], ji.triIds[1]);
    QCOMPARE(cache.skeleton[0].size(), 3u);
    // An absent entry is appended without triangles.
    QCOMPARE(cache(1, 1).triIds.size(), 0u);
    // Looking up an absent pair changes the cache: vertex 1 had entries for its three neighbours
    // and now has a fourth.
    QCOMPARE(cache.skeleton[1].size(), 4u);
}

void tst_KernelMesh::topoInit()
{
    Mesh m = box({0, 0, 0}, {1, 1, 1});
    TopoCache cache(&m);
    QCOMPARE(cache.verts.size(), 8u);
    QCOMPARE(cache.tris.size(), 12u);
    // 12 triangles have 36 sides, and each edge is shared by two of them, which leaves 18.
    QCOMPARE(cache.edges.size(), 18u);
    QVERIFY(consistent(cache));
    cache.edges.for_each([&](std::uint32_t e) {
        QVERIFY(cache.edgeVert(e, 0) < cache.edgeVert(e, 1)); // lower vertex first
        QCOMPARE(cache.edgeTris(e).size(), 2u);
    });
    cache.tris.for_each([&](std::uint32_t t) {
        const Mesh::Tri &mt = m.tris[t];
        QCOMPARE(cache.triVert(t, 0), mt.a);
        QCOMPARE(cache.triVert(t, 1), mt.b);
        QCOMPARE(cache.triVert(t, 2), mt.c);
    });
}

void tst_KernelMesh::deleteTriOfSharedEdge()
{
    // Two triangles on the edge (1, 2).
    Mesh m = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {tri(0, 1, 2), tri(1, 3, 2)});
    TopoCache cache(&m);
    QCOMPARE(cache.edges.size(), 5u);
    std::uint32_t first = noTopo, second = noTopo;
    cache.tris.for_each([&](std::uint32_t t) { (t == 0 ? first : second) = t; });
    // Takes edges (0, 1) and (0, 2) and vertex 0 with it, since nothing else uses them; (1, 2)
    // stays for the second triangle. That leaves 3 of the 5 edges.
    cache.deleteTri(first);
    QVERIFY(consistent(cache));
    QCOMPARE(cache.tris.size(), 1u);
    QCOMPARE(cache.edges.size(), 3u);
    QCOMPARE(vertRefs(cache), (std::set<unsigned>{1, 2, 3}));
    bool sharedKept = false;
    cache.edges.for_each([&](std::uint32_t e) {
        sharedKept |= cache.edgeVert(e, 0) == 1 && cache.edgeVert(e, 1) == 2;
    });
    QVERIFY(sharedKept);
    cache.deleteTri(second);
    QCOMPARE(cache.edges.size(), 0u);
    QCOMPARE(cache.verts.size(), 0u);
    QCOMPARE(cache.tris.size(), 0u);
}

void tst_KernelMesh::commitRenumbers()
{
    Mesh m = box({0, 0, 0}, {1, 1, 1});
    m.tris.resize(4);
    // Labels 10 to 13 travel with the triangles, so after 0 and 2 are deleted the survivors must
    // show 11 and 13.
    for (unsigned i = 0; i < 4; ++i)
        m.tris[i].data.boolLabel = std::uint8_t(i + 10);
    // Copied before the commit, because renumbering changes the indices in m; the copies still
    // address the vertices of a freshly made box.
    const Mesh::Tri t1 = m.tris[1], t3 = m.tris[3];
    TopoCache cache(&m);
    // The doomed triangles are gathered first, so that none is deleted while for_each() is walking
    // over them.
    std::vector<std::uint32_t> dead;
    cache.tris.for_each([&](std::uint32_t t) {
        if (t == 0 || t == 2)
            dead.push_back(t);
    });
    for (std::uint32_t t : dead)
        cache.deleteTri(t);
    cache.commit();
    QCOMPARE(m.tris.size(), size_t(2));
    QCOMPARE(int(m.tris[0].data.boolLabel), 11);
    QCOMPARE(int(m.tris[1].data.boolLabel), 13);
    // Vertices left without triangles are gone; the triangles keep their corners.
    std::set<unsigned> used;
    for (const Mesh::Tri &t : m.tris)
        used.insert({t.a, t.b, t.c});
    QCOMPARE(m.verts.size(), used.size());
    QCOMPARE(m.verts[m.tris[0].a].position, box({0, 0, 0}, {1, 1, 1}).verts[t1.a].position);
    QCOMPARE(m.verts[m.tris[1].c].position, box({0, 0, 0}, {1, 1, 1}).verts[t3.c].position);
    std::set<unsigned> refs;
    cache.tris.for_each([&](std::uint32_t t) { refs.insert(t); });
    QCOMPARE(refs, (std::set<unsigned>{0, 1}));
    QVERIFY(consistent(cache)); // the cache follows the committed mesh
}

void tst_KernelMesh::commitKeepsUnusedVertexAndAppendsNew()
{
    Mesh m = makeMesh({{0, 0, 0}, {7, 7, 7}, {1, 0, 0}, {0, 1, 0}}, {tri(0, 2, 3)});
    TopoCache cache(&m);
    std::uint32_t old = noTopo;
    cache.tris.for_each([&](std::uint32_t t) { old = t; });
    // A new vertex and triangle, wired the way the subdivision does it.
    const std::uint32_t v = cache.newVert();
    QCOMPARE(v, 4u);
    m.verts[v].position = Vec3d(0, 0, 1);
    const std::uint32_t a = cache.triVert(old, 0), b = cache.triVert(old, 1);
    // Edge k must lie opposite corner k of (a, b, v): (b, v) faces a, (v, a) faces b, and the old
    // triangle's edge (a, b) faces v. A different order would break what consistent() checks.
    const std::uint32_t edges[3]
        = {cache.newEdge(b, v), cache.newEdge(v, a), cache.triEdge(old, 2)};
    const std::uint32_t t = cache.newTri(a, b, v, edges);
    QCOMPARE(t, 1u);
    m.tris[t].data.boolLabel = 2;
    QVERIFY(consistent(cache));
    // Deleted only after the new triangle is in place: edge (0, 2) and its ends then still have a
    // triangle and survive, while vertex 3 loses its last one and goes. The new vertex 4 moves
    // down to 3.
    cache.deleteTri(old);
    cache.commit();
    // Survivors in order, then the new ones; the unused vertex 1 stays.
    QCOMPARE(m.verts.size(), size_t(4));
    QCOMPARE(m.verts[1].position, Vec3d(7, 7, 7));
    QCOMPARE(m.verts[3].position, Vec3d(0, 0, 1));
    QCOMPARE(m.tris.size(), size_t(1));
    QCOMPARE(m.tris[0].a, 0u);
    QCOMPARE(m.tris[0].b, 2u);
    QCOMPARE(m.tris[0].c, 3u);
    QCOMPARE(int(m.tris[0].data.boolLabel), 2);
}

void tst_KernelMesh::repeatedIndexDropped()
{
    Mesh m = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                      {tri(0, 1, 2), tri(0, 0, 1), tri(2, 1, 2), tri(0, 2, 1)});
    TopoCache cache(&m);
    // (0, 0, 1) and (2, 1, 2) repeat an index and are left out of the cache; the two whole
    // triangles remain.
    QCOMPARE(cache.droppedTriangles(), 2u);
    QCOMPARE(cache.tris.size(), 2u);
    QVERIFY(consistent(cache));
    std::uint32_t any = noTopo;
    cache.tris.for_each([&](std::uint32_t t) { any = t; });
    cache.deleteTri(any); // the oldest, (0, 1, 2); no null edge slot to trip over
    cache.commit();
    // Of four triangles two were dropped and one deleted; commit() removes all three from m,
    // leaving (0, 2, 1).
    QCOMPARE(m.tris.size(), size_t(1));
    QCOMPARE(m.tris[0].b, 2u);
    QCOMPARE(m.tris[0].c, 1u);
}

void tst_KernelMesh::outOfRangeIndexIsKernelError()
{
    // Three vertices allow indices 0 to 2, so 3 is just past the end and the constructor must
    // throw.
    Mesh m = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {tri(0, 1, 3)});
    QVERIFY_THROWS_EXCEPTION(KernelError, TopoCache cache(&m));
}

void tst_KernelMesh::dumps()
{
    Mesh m = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {tri(0, 1, 2)});
    TopoCache cache(&m);
    std::uint32_t t = noTopo;
    cache.tris.for_each([&](std::uint32_t x) { t = x; });
    auto number = [](std::uint32_t i) { return std::to_string(i); };
    std::ostringstream tv, te, tt;
    cache.dumpVert(tv, cache.triVert(t, 1));
    cache.dumpEdge(te, cache.triEdge(t, 0));
    cache.dumpTri(tt, t);
    QCOMPARE(tv.str(), std::string("vert(1) t(1)"));
    const std::uint32_t e = cache.triEdge(t, 0);
    // Edge 0 faces corner 0 and so joins vertices 1 and 2. The edge numbers are taken from the
    // cache, so the test does not depend on the order in which edges are created.
    QCOMPARE(te.str(), "edge(" + number(e) + ") v(2):1;2; t(1):0;");
    QCOMPARE(tt.str(), "tri(0) v(3):0;1;2; e(3):" + number(cache.triEdge(t, 0)) + ";"
                           + number(cache.triEdge(t, 1)) + ";" + number(cache.triEdge(t, 2)) + ";");
}

TREL_TEST_GUILESS_MAIN(tst_KernelMesh)
#include "tst_kernelmesh.moc"
