/*
 * Checks how TriangleMesh takes in scene meshes and indexed sets, repairs them, changes them and
 * writes them out. The tests start from small solids whose counts, box and volume are known, and
 * compare two views of one mesh: facets, neighbours and statistics in stl, and indexed vertices in
 * its. A newly built mesh has three vertices per facet in its; require_shared_vertices() or
 * repair(true) welds them, so a test that counts real corners repairs first. Bad input has to show
 * as an empty mesh or a false result, never as a half-repaired one.
 */
#include "TrelTestMain.h"

#include "MeshlibSets.h"

#include "meshlib/SimplifyMesh.h"
#include "meshlib/TriangleMesh.h"

#include "scene/TrelModelData.h"

#include <QMatrix4x4>
#include <QTest>

using namespace MeshlibTest;
using Slic3r::TriangleMesh;

namespace {

// A scene mesh of the set with three vertices per triangle, indexed 0, 1, 2, ...
void fillSceneMesh(TrelModelData &model, const indexed_triangle_set &its)
{
    // A corner shared by several triangles is written once for each of them, so a tetrahedron
    // gives 12 vertices and the indices 0 to 11. All three arrays end up equally long, which
    // hollowingWriteBack() relies on.
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    auto picked = QSharedPointer<QList<QVector2D>>::create();
    for (const stl_triangle_vertex_indices &t : its.indices) {
        for (int k = 0; k < 3; ++k) {
            const stl_vertex &v = its.vertices[size_t(t[k])];
            indices->append(unsigned(vertices->size()));
            vertices->append(QVector3D(v.x(), v.y(), v.z()));
            picked->append(QVector2D(0, 0));
        }
    }
    model.setVertexArray(vertices);
    model.setIndiceArray(indices);
    model.setPickedFaceArray(picked);
}

} // namespace

// Qt Test runs the private slots one after another in the order declared. Each builds its own
// meshes, so none depends on what another left behind.
class tst_TriangleMesh : public QObject
{
    Q_OBJECT

private slots:
    void fromSceneMesh();
    void sceneMeshRoundTrip();
    void repairWithoutFacets();
    void repairThatWouldEmptyTheMesh();
    void cornerOutsideTheVertices();
    void hollowingWriteBack();
    void translate();
    void mergeAndBox();
    void otherConstructorsAndWriters();
};

void tst_TriangleMesh::fromSceneMesh()
{
    TrelModelData model;
    fillSceneMesh(model, tetrahedronSet());
    model.getIndexArray()->append(0); // a trailing incomplete triple
    QMatrix4x4 shift;
    shift.translate(0, 0, 2);
    TriangleMesh mesh(model, shift);
    // The 13 indices hold four whole triples; the leftover one must not start a fifth facet.
    QCOMPARE(mesh.facets_count(), size_t(4));
    QCOMPARE(int(mesh.stl.stats.type), int(in_memory));
    QCOMPARE(mesh.stl.stats.shortest_edge_extent, 0.f);
    // The volume stays at -1 until a repair works it out; further down it has become 1/6.
    QCOMPARE(mesh.stl.stats.volume, -1.f);
    // The matrix is applied to the points, so the tip at z = 1 arrives at z = 3, while the normal
    // of the bottom face keeps its direction.
    QCOMPARE(mesh.stl.facet_start[1].vertex[2], stl_vertex(0, 0, 3));
    QCOMPARE(mesh.stl.facet_start[0].normal, stl_vertex(0, 0, -1));
    QCOMPARE(mesh.stl.stats.min, stl_vertex(0, 0, 2));
    QCOMPARE(mesh.its.indices.size(), size_t(4));
    QCOMPARE(mesh.its.vertices.size(), size_t(12));
    QVERIFY(!mesh.is_repaired);

    QVERIFY(mesh.require_shared_vertices());
    QVERIFY(mesh.is_repaired);
    // Welding brings the 12 separate corners down to the 4 real ones and must not lose a facet on
    // the way.
    QCOMPARE(mesh.its.vertices.size(), size_t(4));
    QCOMPARE(mesh.its.indices.size(), size_t(4));
    QVERIFY(std::abs(mesh.stl.stats.volume - 1.f / 6.f) < 1e-6f);
    QVERIFY(mesh.last_error().empty());
    // Once repaired, repair only does the shared-vertex step.
    QVERIFY(mesh.repair(true));
    QCOMPARE(mesh.its.vertices.size(), size_t(4));
}

void tst_TriangleMesh::sceneMeshRoundTrip()
{
    // A scene mesh of two tetrahedra, one with a reversed face and one face missing a
    // hair's breadth: repaired, measured, split, merged, simplified and written back.
    indexed_triangle_set input = appended(tetrahedronSet(), tetrahedronSet(3));
    // Facets 0 to 3 come from the first set, so number 5 lies in the second. Swapping two of its
    // corners turns its winding round, and repair has to count exactly one reversed facet.
    std::swap(input.indices[5][1], input.indices[5][2]);
    TrelModelData model;
    fillSceneMesh(model, input);
    (*model.getVertexArray())[0] += QVector3D(1e-5f, 0, 0);
    TriangleMesh mesh(model, QMatrix4x4());
    QVERIFY(mesh.repair(true));
    QCOMPARE(mesh.stl.stats.number_of_parts, 2);
    QCOMPARE(mesh.stl.stats.facets_reversed, 1);
    // The corner moved by 1e-5 belongs to one triangle alone, as nothing is shared yet. Two edges
    // of that triangle no longer meet their neighbours exactly, and two edges with two sides each
    // make the four.
    QCOMPARE(mesh.stl.stats.edges_fixed, 4);
    QCOMPARE(mesh.its.vertices.size(), size_t(8));
    // Each tetrahedron holds 1/6. A face still wound the wrong way would spoil the sum, so this
    // also checks the reversal.
    QVERIFY(std::abs(Slic3r::its_volume(mesh.its) - 2.f / 6.f) < 1e-5f);

    std::vector<indexed_triangle_set> parts = Slic3r::its_split(mesh.its);
    QCOMPARE(parts.size(), size_t(2));
    TriangleMesh first(parts[0]), second(parts[1]);
    first.merge(second);
    QCOMPARE(first.facets_count(), size_t(8));
    // merge() throws the welded vertices away, and simplify_mesh() works on its, so they have to
    // be built again in between.
    QVERIFY(first.require_shared_vertices());
    Slic3r::simplify_mesh(first.its);
    // A tetrahedron cannot lose a face and stay a closed solid, so all eight must survive.
    QCOMPARE(first.its.indices.size(), size_t(8));

    TrelModelData written;
    QVERIFY(first.WriteObjDataToTrelModelData(written));
    QCOMPARE(written.getVertexArray()->size(), 8);
    QCOMPARE(written.getIndexArray()->size(), 24);
}

void tst_TriangleMesh::repairWithoutFacets()
{
    TriangleMesh empty;
    // Having no facets counts as a failed repair, not as a trivial success, and the caller can
    // read why from last_error().
    QVERIFY(!empty.repair(true));
    QVERIFY(!empty.is_repaired);
    QVERIFY(empty.its.vertices.empty());
    QVERIFY(!empty.require_shared_vertices());
    QVERIFY(!empty.last_error().empty());
}

void tst_TriangleMesh::repairThatWouldEmptyTheMesh()
{
    // Every facet degenerate: the exact check would remove them all.
    indexed_triangle_set flat;
    flat.vertices = {stl_vertex(0, 0, 0), stl_vertex(1, 0, 0), stl_vertex(0, 1, 0)};
    // Each triple names one vertex twice, so both facets have no area.
    flat.indices = {stl_triangle_vertex_indices(0, 0, 1), stl_triangle_vertex_indices(2, 1, 1)};
    TriangleMesh mesh(flat);
    // Repair works on the mesh in place, so the facets are copied first to have something to
    // compare with.
    const std::vector<stl_facet> before = mesh.stl.facet_start;
    QVERIFY(!mesh.repair(true));
    QVERIFY(!mesh.is_repaired);
    QVERIFY(!mesh.last_error().empty());
    // A refused repair has to leave the mesh as it was: both facets, one neighbour record for
    // each, and nothing counted as removed.
    QCOMPARE(mesh.facets_count(), size_t(2));
    QCOMPARE(mesh.stl.facet_start.size(), size_t(2));
    QCOMPARE(mesh.stl.neighbors_start.size(), size_t(2));
    QCOMPARE(mesh.stl.facet_start[1].vertex[0], before[1].vertex[0]);
    QCOMPARE(mesh.stl.stats.facets_removed, 0);

    // Facets without any neighbour are removed as unconnected.
    TriangleMesh lone(
        indexed_triangle_set{{stl_triangle_vertex_indices(0, 1, 2)},
                             {stl_vertex(0, 0, 0), stl_vertex(1, 0, 0), stl_vertex(0, 1, 0)}});
    // Its only facet would be removed, so this repair is refused too and the facet stays.
    QVERIFY(!lone.require_shared_vertices());
    QCOMPARE(lone.facets_count(), size_t(1));
    QVERIFY(!lone.is_repaired);
}

void tst_TriangleMesh::cornerOutsideTheVertices()
{
    TrelModelData model;
    fillSceneMesh(model, tetrahedronSet());
    (*model.getIndexArray())[4] = 99;
    TriangleMesh mesh(model, QMatrix4x4());
    // Only 12 vertices exist, so corner 99 names none. One such corner rejects the whole mesh and
    // not just its triangle, and the error is already set by the constructor.
    QVERIFY(mesh.empty());
    QVERIFY(!mesh.last_error().empty());
    QVERIFY(!mesh.repair(true));
    QVERIFY(!mesh.is_repaired);

    indexed_triangle_set bad = tetrahedronSet();
    // Indices in a set are signed, so a test against the vertex count alone would let -3 through.
    bad.indices[2][1] = -3;
    TriangleMesh fromSet(bad);
    QVERIFY(fromSet.empty());
    QVERIFY(!fromSet.last_error().empty());

    TrelModelData none;
    // A scene mesh on which no arrays were set gives an empty mesh as well.
    QVERIFY(TriangleMesh(none, QMatrix4x4()).empty());
}

void tst_TriangleMesh::hollowingWriteBack()
{
    TriangleMesh mesh(unitCube());
    QVERIFY(mesh.require_shared_vertices());
    const int facets = int(mesh.facets_count());
    TrelModelData source, target;
    fillSceneMesh(source, tetrahedronSet());
    // n is 12 and serves as the count of vertices, indices and picked entries alike, because
    // fillSceneMesh() writes one of each per corner.
    const int n = source.getVertexArray()->size();
    QMatrix4x4 toModel;
    toModel.translate(10, 0, 0);
    // The target receives the source's geometry followed by the cube moved by toModel; the source
    // itself must not change.
    QVERIFY(mesh.WriteStlDataToTrelModelData(source, target, toModel));
    // The cube is welded to its eight corners.
    QCOMPARE(target.getVertexArray()->size(), n + 8);
    QCOMPARE(target.getIndexArray()->size(), n + 3 * facets);
    QCOMPARE(target.getPickedFaceArray()->size(), n + 8);
    // The cube's indices have to be raised by n, or they would name the tetrahedron's vertices.
    for (int k = n; k < n + 3 * facets; ++k)
        QVERIFY(target.getIndexArray()->at(k) >= unsigned(n));
    for (int k = n; k < n + 8; ++k)
        QCOMPARE(target.getPickedFaceArray()->at(k), QVector2D(0, 0));
    QCOMPARE(target.getVertexArray()->at(n).x(), mesh.stl.facet_start[0].vertex[0].x() + 10);
    QCOMPARE(source.getVertexArray()->size(), n);

    // Without a separate target the cube is appended to the source itself, and here it is not
    // welded: each facet brings three vertices of its own.
    QVERIFY(mesh.WriteStlDataToTrelModelData(source, QMatrix4x4()));
    QCOMPARE(source.getVertexArray()->size(), n + 3 * facets);
}

void tst_TriangleMesh::translate()
{
    TriangleMesh mesh(unitCube());
    QVERIFY(mesh.require_shared_vertices());
    const TriangleMesh before = mesh;
    mesh.translate(0, 0, 0);
    QCOMPARE(mesh.stl.stats.min, before.stl.stats.min);
    QCOMPARE(mesh.its.vertices, before.its.vertices);
    // The facets, the indexed vertices and the box must all move together, or the two views would
    // describe different places. Normals are directions and stay as they are.
    mesh.translate(Slic3r::Vec3f(1, 0, 0));
    QCOMPARE(mesh.stl.stats.min, stl_vertex(1, 0, 0));
    QCOMPARE(mesh.stl.stats.max, stl_vertex(2, 1, 1));
    for (size_t i = 0; i < mesh.facets_count(); ++i)
        QCOMPARE(mesh.stl.facet_start[i].vertex[2],
                 before.stl.facet_start[i].vertex[2] + stl_vertex(1, 0, 0));
    for (size_t i = 0; i < mesh.its.vertices.size(); ++i)
        QCOMPARE(mesh.its.vertices[i], before.its.vertices[i] + stl_vertex(1, 0, 0));
    QCOMPARE(mesh.stl.facet_start[0].normal, before.stl.facet_start[0].normal);
}

void tst_TriangleMesh::mergeAndBox()
{
    TriangleMesh a(tetrahedronSet()), b(tetrahedronSet(5));
    QVERIFY(a.require_shared_vertices());
    a.merge(b);
    // Only a was repaired, and the added facets have no known neighbours. The merged mesh
    // therefore counts as unrepaired, and its welded vertices are dropped rather than left
    // describing half of it.
    QVERIFY(!a.is_repaired);
    QVERIFY(a.its.vertices.empty());
    QCOMPARE(a.facets_count(), size_t(8));
    QCOMPARE(a.stl.stats.original_number_of_facets, 8);
    QCOMPARE(a.stl.neighbors_start[6].adjacent[0], -1);
    // Facet 7 is the last one of b, whose corner at x = 1 was shifted by 5.
    QCOMPARE(a.stl.facet_start[7].vertex[0], stl_vertex(6, 0, 0));
    const Slic3r::BoundingBoxf3 box = a.bounding_box();
    QVERIFY(box.defined);
    QCOMPARE(box.max, Slic3r::Vec3d(6, 1, 1));
    QVERIFY(a.repair(true));
    QCOMPARE(a.stl.stats.number_of_parts, 2);
    QCOMPARE(a.its.vertices.size(), size_t(8));
}

void tst_TriangleMesh::otherConstructorsAndWriters()
{
    const std::vector<Slic3r::Vec3d> points = {Slic3r::Vec3d(0, 0, 0), Slic3r::Vec3d(1, 0, 0),
                                               Slic3r::Vec3d(0, 1, 0), Slic3r::Vec3d(0, 0, 1)};
    TriangleMesh mesh(points, tetrahedronSet().indices);
    QCOMPARE(mesh.facets_count(), size_t(4));
    // This constructor does not weld either, although the points passed in were shared: four
    // facets give 12 vertices.
    QCOMPARE(mesh.its.vertices.size(), size_t(12));
    QVERIFY(mesh.require_shared_vertices());
    QTemporaryDir dir;
    const QByteArray obj = dir.filePath("m.obj").toLocal8Bit(),
                     stl = dir.filePath("m.stl").toLocal8Bit();
    QVERIFY(mesh.WriteOBJFile(obj.constData()));
    QVERIFY(mesh.WriteSTLFile(stl.constData()));
    QFile file(dir.filePath("m.obj"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The newline in the pattern counts only lines that start with a face record, one for each
    // facet.
    QCOMPARE(file.readAll().count("\nf "), 4);
    // The folder does not exist, so the file cannot be opened and the writer has to report it.
    QVERIFY(!mesh.WriteOBJFile(dir.filePath("none/m.obj").toLocal8Bit().constData()));
}

TREL_TEST_GUILESS_MAIN(tst_TriangleMesh)
#include "tst_trianglemesh.moc"
