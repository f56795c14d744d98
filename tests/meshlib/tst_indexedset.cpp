/*
 * Checks the operations on indexed triangle sets: merging and dropping vertices, volume,
 * vertex-to-face and neighbour indexes, splitting and sphere building. Small meshes are compared
 * index by index, because renumbering must keep each triangle on the same points. Larger or
 * irregular ones are checked by their properties, such as indexes in range or a parallel result
 * equal to the sequential one. Neighbour links and splitting share one rule: triangles are
 * connected through edges, not through single vertices.
 */
#include "TrelTestMain.h"

#include "MeshlibSets.h"

#include "meshlib/TriangleMesh.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>

using namespace MeshlibTest;
using Slic3r::Vec3i;

class tst_IndexedSet : public QObject
{
    Q_OBJECT

private slots:
    void mergeVertices();
    void mergeVerticesWithNaN();
    void compactifyVertices();
    void volume();
    void vertexFaceIndex();
    void neighborsIndex();
    void parallelIndexEqualsSequential_data();
    void parallelIndexEqualsSequential();
    void split();
    void sphere();
};

void tst_IndexedSet::mergeVertices()
{
    indexed_triangle_set its;
    const stl_vertex a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(1, 1, 0);
    // Vertices 3 and 5 repeat 1 and 2. Once they are gone d moves from 4 to 3, so triangle (3, 4,
    // 5) becomes (1, 3, 2). The call returns the number removed.
    its.vertices = {a, b, c, b, d, c};
    its.indices = {Vec3i(0, 1, 2), Vec3i(3, 4, 5)};
    QCOMPARE(Slic3r::its_merge_vertices(its), 2);
    QCOMPARE(its.vertices.size(), size_t(4));
    QCOMPARE(its.indices[1], Vec3i(1, 3, 2));
    QCOMPARE(its.vertices[3], d);

    // A point three times maps to its lowest number; triangles stay even when degenerate.
    indexed_triangle_set triple;
    // Here a stands at 1, 3 and 5, so all three become 1 and d moves from 4 to 3. Triangle (1, 3,
    // 5) collapses to (1, 1, 1) and is kept, so triangle numbers stay valid.
    triple.vertices = {b, a, c, a, d, a};
    triple.indices = {Vec3i(1, 3, 5), Vec3i(0, 2, 4), Vec3i(5, 4, 3)};
    QCOMPARE(Slic3r::its_merge_vertices(triple, false), 2);
    QCOMPARE(triple.vertices.size(), size_t(4));
    QCOMPARE(triple.indices[0], Vec3i(1, 1, 1));
    QCOMPARE(triple.indices[1], Vec3i(0, 2, 3));
    QCOMPARE(triple.indices[2], Vec3i(1, 3, 1));

    indexed_triangle_set distinct = unitCube();
    QCOMPARE(Slic3r::its_merge_vertices(distinct), 0);
    QCOMPARE(distinct.vertices.size(), size_t(8));
}

// NaN is unequal to everything, itself included, and upsets an ordering by coordinates. The test
// therefore doesn't fix which vertices merge, only that the count is right and the indexes stay in
// range.
void tst_IndexedSet::mergeVerticesWithNaN()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    indexed_triangle_set its;
    // A vertex is free of NaN when i divides by 3 but not by 7. That holds for 57 vertices on at
    // most ten positions (i % 5 by i % 2), so there are real duplicates to remove.
    for (int i = 0; i < 200; ++i)
        its.vertices.emplace_back(i % 3 ? nan : float(i % 5), float(i % 2), i % 7 ? 0.f : nan);
    for (int i = 0; i + 2 < 200; i += 3)
        its.indices.emplace_back(i, i + 1, i + 2);
    const int removed = Slic3r::its_merge_vertices(its);
    QVERIFY(removed > 0);
    QCOMPARE(its.vertices.size(), size_t(200 - removed));
    for (const Vec3i &t : its.indices)
        for (int k = 0; k < 3; ++k)
            QVERIFY(t[k] >= 0 && size_t(t[k]) < its.vertices.size());
}

void tst_IndexedSet::compactifyVertices()
{
    indexed_triangle_set its;
    // No triangle uses vertex 2. Dropping it moves 3 to 2 and 4 to 3, so (1, 4, 3) becomes (1, 3,
    // 2). A second call finds nothing left to drop.
    its.vertices = {stl_vertex(0, 0, 0), stl_vertex(1, 0, 0), stl_vertex(5, 5, 5),
                    stl_vertex(0, 1, 0), stl_vertex(1, 1, 0)};
    its.indices = {Vec3i(0, 1, 3), Vec3i(1, 4, 3)};
    QCOMPARE(Slic3r::its_compactify_vertices(its), 1);
    QCOMPARE(its.vertices.size(), size_t(4));
    QCOMPARE(its.indices[0], Vec3i(0, 1, 2));
    QCOMPARE(its.indices[1], Vec3i(1, 3, 2));
    QCOMPARE(its.vertices[2], stl_vertex(0, 1, 0));
    QCOMPARE(Slic3r::its_compactify_vertices(its), 0);
}

void tst_IndexedSet::volume()
{
    indexed_triangle_set cube = unitCube();
    QVERIFY(std::abs(Slic3r::its_volume(cube) - 1.f) < 1e-6f);
    // Swapping two corners reverses the winding of each triangle, which flips the sign of the
    // volume.
    for (Vec3i &t : cube.indices)
        std::swap(t[1], t[2]);
    QVERIFY(std::abs(Slic3r::its_volume(cube) + 1.f) < 1e-6f);
    QCOMPARE(Slic3r::its_volume(indexed_triangle_set()), 0.f);
    QVERIFY(std::abs(Slic3r::its_volume(tetrahedronSet(3)) - 1.f / 6.f) < 1e-6f);
}

void tst_IndexedSet::vertexFaceIndex()
{
    indexed_triangle_set its = tetrahedronSet();
    // Face 4 names vertex 2 twice and is listed twice for it. The vertices then have 3, 3, 5 and 4
    // entries.
    its.indices.emplace_back(2, 2, 3);
    Slic3r::VertexFaceIndex index;
    index.create(its);
    QCOMPARE(index.size(), size_t(4));
    // Running totals: the faces of vertex v lie from offsets[v] up to offsets[v + 1], hence one
    // entry more than there are vertices.
    QCOMPARE(index.offsets, (std::vector<size_t>{0, 3, 6, 11, 15}));
    QCOMPARE(std::vector<size_t>(index.begin(2), index.end(2)),
             (std::vector<size_t>{0, 2, 3, 4, 4}));
    QCOMPARE(std::vector<size_t>(index.begin(3), index.end(3)), (std::vector<size_t>{1, 2, 3, 4}));
}

void tst_IndexedSet::neighborsIndex()
{
    const std::vector<Vec3i> index = Slic3r::its_create_neighbors_index(tetrahedronSet());
    QCOMPARE(index.size(), size_t(4));
    // Triangle 0 = (0, 2, 1): edge 0-2 is run 2-0 by triangle 2, edge 2-1 by 3, edge 1-0 by 1.
    QCOMPARE(index[0], Vec3i(2, 3, 1));
    for (size_t i = 0; i < index.size(); ++i)
        for (int j = 0; j < 3; ++j)
            QVERIFY(index[i][j] >= 0 && index[i][j] != int(i));
    // A reversed triangle has no neighbour over its edges.
    indexed_triangle_set flipped = tetrahedronSet();
    // Neighbours must run a shared edge in opposite directions. Once triangle 3 is turned, its
    // edges run the same way as those of the triangles around it, so none of them link.
    std::swap(flipped.indices[3][1], flipped.indices[3][2]);
    QCOMPARE(Slic3r::its_create_neighbors_index(flipped)[3], Vec3i(-1, -1, -1));
    QVERIFY(Slic3r::its_create_neighbors_index(indexed_triangle_set()).empty());
}

void tst_IndexedSet::parallelIndexEqualsSequential_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("manifold sphere") << 0;
    QTest::newRow("five triangles on one edge") << 1;
    QTest::newRow("random soup on few vertices") << 2;
}

void tst_IndexedSet::parallelIndexEqualsSequential()
{
    QFETCH(int, kind);
    indexed_triangle_set its;
    if (kind == 0) {
        its = Slic3r::its_make_sphere(1, 0.05);
    } else if (kind == 1) {
        its.vertices = {stl_vertex(0, 0, 0), stl_vertex(0, 0, 1)};
        // All five pages share edge 0-1. Even pages run it from 1 to 0 and odd ones from 0 to 1,
        // which makes three against two and leaves one without a partner.
        for (int page = 0; page < 5; ++page) {
            its.vertices.emplace_back(std::cos(page), std::sin(page), 0.5f);
            its.indices.emplace_back(page % 2 ? 0 : 1, page % 2 ? 1 : 0, 2 + page);
        }
    } else {
        // 20000 triangles on 30 vertices crowd their 60000 sides onto at most 435 edges, and
        // corners may repeat. The fixed seed keeps the mesh the same on each run.
        QRandomGenerator random(21);
        for (int i = 0; i < 30; ++i)
            its.vertices.emplace_back(float(i), float(i * i % 7), 0.f);
        for (int i = 0; i < 20000; ++i) {
            const int a = int(random.bounded(30)), b = int(random.bounded(30)),
                      c = int(random.bounded(30));
            its.indices.emplace_back(a, b, c);
        }
    }
    const std::vector<Vec3i> sequential = Slic3r::its_create_neighbors_index(its);
    // Repeated because a result that depends on thread timing may come out right once by chance.
    for (int run = 0; run < 5; ++run)
        QVERIFY(Slic3r::its_create_neighbors_index_par(its) == sequential);
    if (kind == 0) {
        for (const Vec3i &n : sequential)
            QVERIFY(n.minCoeff() >= 0);
    }
    if (kind == 1) {
        // The first pair of opposite runs links; later triangles on the edge take the rest.
        QCOMPARE(sequential[0][0], 1);
        QCOMPARE(sequential[1][0], 0);
        QCOMPARE(sequential[2][0], 3);
        QCOMPARE(sequential[3][0], 2);
        QCOMPARE(sequential[4][0], -1);
    }
}

void tst_IndexedSet::split()
{
    const indexed_triangle_set two = appended(tetrahedronSet(), tetrahedronSet(5));
    std::vector<indexed_triangle_set> parts = Slic3r::its_split(two);
    QCOMPARE(parts.size(), size_t(2));
    for (const indexed_triangle_set &part : parts) {
        QCOMPARE(part.indices.size(), size_t(4));
        QCOMPARE(part.vertices.size(), size_t(4));
        QVERIFY(std::abs(Slic3r::its_volume(part) - 1.f / 6.f) < 1e-6f);
    }
    // Parts follow the order of their first triangles, and each has its own vertices numbered from
    // 0.
    QCOMPARE(parts[0].vertices[size_t(parts[0].indices[0][0])], two.vertices[0]);
    QCOMPARE(parts[1].vertices[0].x(), 5.f);

    // Triangles that touch only at one vertex are parts of their own.
    indexed_triangle_set fan;
    fan.vertices = {stl_vertex(0, 0, 0), stl_vertex(1, 0, 0), stl_vertex(0, 1, 0),
                    stl_vertex(-1, 0, 0), stl_vertex(0, -1, 0)};
    // Both triangles use vertex 0 but share no edge. Each part gets its own copy of it, and (0, 3,
    // 4) becomes (0, 1, 2).
    fan.indices = {Vec3i(0, 1, 2), Vec3i(0, 3, 4)};
    parts = Slic3r::its_split(fan);
    QCOMPARE(parts.size(), size_t(2));
    QCOMPARE(parts[1].indices[0], Vec3i(0, 1, 2));
    QCOMPARE(parts[1].vertices[1], stl_vertex(-1, 0, 0));
    QVERIFY(Slic3r::its_split(indexed_triangle_set()).empty());
}

void tst_IndexedSet::sphere()
{
    // A step of pi / 2 leaves two poles and a ring of four: an octahedron with volume 4 / 3. The
    // poles are the first and last vertices.
    const indexed_triangle_set coarse = Slic3r::its_make_sphere(1, M_PI / 2);
    QCOMPARE(coarse.vertices.size(), size_t(6));
    QCOMPARE(coarse.indices.size(), size_t(8));
    QVERIFY((coarse.vertices.front() - stl_vertex(0, 0, 1)).norm() < 1e-6f);
    QVERIFY((coarse.vertices.back() - stl_vertex(0, 0, -1)).norm() < 1e-6f);
    QVERIFY(std::abs(Slic3r::its_volume(coarse) - 4.f / 3.f) < 1e-5f);
    const indexed_triangle_set fine = Slic3r::its_make_sphere(2, 0.1);
    QVERIFY(std::abs(Slic3r::its_volume(fine) - float(4. / 3. * M_PI * 8)) < 0.5f);
    // A single part means that no seam or pole is left unconnected.
    QCOMPARE(Slic3r::its_split(fine).size(), size_t(1));
    // A step of 0 has to give an empty set, as it can't divide the circle.
    QVERIFY(Slic3r::its_make_sphere(1, 0).indices.empty());

    const Slic3r::TriangleMesh mesh = Slic3r::make_sphere(1, M_PI / 2);
    QVERIFY(mesh.is_repaired);
    QCOMPARE(mesh.its.vertices.size(), size_t(6));
}

TREL_TEST_GUILESS_MAIN(tst_IndexedSet)
#include "tst_indexedset.moc"
