#include "KernelTestMeshes.h"
#include "TrelTestMain.h"
#include "boolean/KernelError.h"
#include "boolean/TopoCache.h"

#include <set>
#include <sstream>

using namespace trelbool;
using namespace KernelTest;

Q_DECLARE_METATYPE(trelbool::Mesh *)

namespace {
unsigned liveCount(IterPool<TopoVert> &p)
{
    return p.size();
}

std::set<unsigned> vertRefs(TopoCache &cache)
{
    std::set<unsigned> refs;
    cache.verts.for_each([&](TopoVert *v) { refs.insert(v->ref); });
    return refs;
}

// Checks the cache's invariants: every triangle once in the lists of its
// vertices and edges, every edge once in its two vertices' lists.
bool consistent(TopoCache &cache)
{
    bool ok = true;
    auto countIn = [](const auto &list, const void *x) {
        int n = 0;
        for (auto *p : list)
            n += (p == x);
        return n;
    };
    cache.tris.for_each([&](TopoTri *t) {
        for (int k = 0; k < 3; ++k) {
            ok = ok && t->edges[k] && countIn(t->verts[k]->tris, t) == 1
                 && countIn(t->edges[k]->tris, t) == 1;
            if (t->edges[k])
                ok = ok && t->edges[k]->verts[0] != t->verts[k]
                     && t->edges[k]->verts[1] != t->verts[k];
        }
    });
    cache.edges.for_each([&](TopoEdge *e) {
        ok = ok && !e->tris.empty() && countIn(e->verts[0]->edges, e) == 1
             && countIn(e->verts[1]->edges, e) == 1;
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
        m = makeMesh(three, {tri(0, 1, 2), tri(0, 2, 1)});
        break;
    case 3:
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
    QCOMPARE(ij.triIds.size(), 2u);
    QCOMPARE(ji.triIds.size(), 2u);
    QCOMPARE(ij.triIds[0], ji.triIds[0]);
    QCOMPARE(ij.triIds[1], ji.triIds[1]);
    QCOMPARE(cache.skeleton[0].size(), 3u);
    // An absent entry is appended without triangles.
    QCOMPARE(cache(1, 1).triIds.size(), 0u);
    QCOMPARE(cache.skeleton[1].size(), 4u);
}

void tst_KernelMesh::topoInit()
{
    Mesh m = box({0, 0, 0}, {1, 1, 1});
    TopoCache cache(&m);
    QCOMPARE(cache.verts.size(), 8u);
    QCOMPARE(cache.tris.size(), 12u);
    QCOMPARE(cache.edges.size(), 18u);
    QVERIFY(consistent(cache));
    cache.edges.for_each([&](TopoEdge *e) {
        QVERIFY(e->verts[0]->ref < e->verts[1]->ref); // lower vertex first
        QCOMPARE(e->tris.size(), 2u);
    });
    cache.tris.for_each([&](TopoTri *t) {
        const Mesh::Tri &mt = m.tris[t->ref];
        QCOMPARE(t->verts[0]->ref, mt.a);
        QCOMPARE(t->verts[1]->ref, mt.b);
        QCOMPARE(t->verts[2]->ref, mt.c);
        QVERIFY(t->data == nullptr);
    });
}

void tst_KernelMesh::deleteTriOfSharedEdge()
{
    // Two triangles on the edge (1, 2).
    Mesh m = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {tri(0, 1, 2), tri(1, 3, 2)});
    TopoCache cache(&m);
    QCOMPARE(cache.edges.size(), 5u);
    TopoTri *first = nullptr, *second = nullptr;
    cache.tris.for_each([&](TopoTri *t) { (t->ref == 0 ? first : second) = t; });
    cache.deleteTri(first);
    QVERIFY(consistent(cache));
    QCOMPARE(cache.tris.size(), 1u);
    QCOMPARE(cache.edges.size(), 3u);
    QCOMPARE(vertRefs(cache), (std::set<unsigned>{1, 2, 3}));
    bool sharedKept = false;
    cache.edges.for_each(
        [&](TopoEdge *e) { sharedKept |= e->verts[0]->ref == 1 && e->verts[1]->ref == 2; });
    QVERIFY(sharedKept);
    cache.deleteTri(second);
    QCOMPARE(cache.edges.size(), 0u);
    QCOMPARE(liveCount(cache.verts), 0u);
    QCOMPARE(cache.tris.size(), 0u);
}

void tst_KernelMesh::commitRenumbers()
{
    Mesh m = box({0, 0, 0}, {1, 1, 1});
    m.tris.resize(4);
    for (unsigned i = 0; i < 4; ++i)
        m.tris[i].data.boolLabel = std::uint8_t(i + 10);
    const Mesh::Tri t1 = m.tris[1], t3 = m.tris[3];
    TopoCache cache(&m);
    std::vector<TopoTri *> dead;
    cache.tris.for_each([&](TopoTri *t) {
        if (t->ref == 0 || t->ref == 2)
            dead.push_back(t);
    });
    for (TopoTri *t : dead)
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
    cache.tris.for_each([&](TopoTri *t) { refs.insert(t->ref); });
    QCOMPARE(refs, (std::set<unsigned>{0, 1}));
}

void tst_KernelMesh::commitKeepsUnusedVertexAndAppendsNew()
{
    Mesh m = makeMesh({{0, 0, 0}, {7, 7, 7}, {1, 0, 0}, {0, 1, 0}}, {tri(0, 2, 3)});
    TopoCache cache(&m);
    TopoTri *old = nullptr;
    cache.tris.for_each([&](TopoTri *t) { old = t; });
    // A new vertex and triangle, wired the way the subdivision does it.
    TopoVert *v = cache.newVert();
    QCOMPARE(v->ref, 4u);
    m.verts[v->ref].position = Vec3d(0, 0, 1);
    TopoTri *t = cache.newTri();
    QCOMPARE(t->ref, 1u);
    t->verts[0] = old->verts[0];
    t->verts[1] = old->verts[1];
    t->verts[2] = v;
    for (TopoVert *c : t->verts)
        c->tris.push_back(t);
    t->edges[0] = cache.newEdge(old->verts[1], v);
    t->edges[1] = cache.newEdge(v, old->verts[0]);
    t->edges[2] = old->edges[2];
    for (TopoEdge *e : t->edges)
        e->tris.push_back(t);
    m.tris[t->ref].data.boolLabel = 2;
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
    QCOMPARE(cache.droppedTriangles(), 2u);
    QCOMPARE(cache.tris.size(), 2u);
    QVERIFY(consistent(cache));
    TopoTri *any = nullptr;
    cache.tris.for_each([&](TopoTri *t) { any = t; });
    cache.deleteTri(any); // the oldest, (0, 1, 2); no null edge slot to trip over
    cache.commit();
    QCOMPARE(m.tris.size(), size_t(1));
    QCOMPARE(m.tris[0].b, 2u);
    QCOMPARE(m.tris[0].c, 1u);
}

void tst_KernelMesh::outOfRangeIndexIsKernelError()
{
    Mesh m = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {tri(0, 1, 3)});
    QVERIFY_THROWS_EXCEPTION(KernelError, TopoCache cache(&m));
}

void tst_KernelMesh::dumps()
{
    Mesh m = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {tri(0, 1, 2)});
    TopoCache cache(&m);
    TopoTri *t = nullptr;
    cache.tris.for_each([&](TopoTri *x) { t = x; });
    auto addr = [](const void *p) {
        std::ostringstream s;
        s << p;
        return s.str();
    };
    std::ostringstream tv, te, tt;
    tv << *t->verts[1];
    te << *t->edges[0];
    tt << *t;
    const TopoVert &v = *t->verts[1];
    std::string expectV
        = "ref(1) e(2):" + addr(v.edges[0]) + ";" + addr(v.edges[1]) + "; t(1):" + addr(t) + ";";
    QCOMPARE(tv.str(), expectV);
    const TopoEdge &e = *t->edges[0];
    QCOMPARE(te.str(),
             "v(2):" + addr(e.verts[0]) + "(1);" + addr(e.verts[1]) + "(2); t(1):" + addr(t) + ";");
    QCOMPARE(tt.str(), "ref(0) v(3):" + addr(t->verts[0]) + "(0);" + addr(t->verts[1]) + "(1);"
                           + addr(t->verts[2]) + "(2); e(3):" + addr(t->edges[0]) + ";"
                           + addr(t->edges[1]) + ";" + addr(t->edges[2]) + ";");
}

TREL_TEST_GUILESS_MAIN(tst_KernelMesh)
#include "tst_kernelmesh.moc"
