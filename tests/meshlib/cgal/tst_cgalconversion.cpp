/*
 * Tests the passage of indexed triangle lists into a CGAL surface mesh and back. Most tests hand
 * vertex and index lists to TrelModelDataToOffInternal, check the surface or the outcome, then
 * read it back with offToModelData and compare counts, positions or indices. Two tests remove a
 * face through CGAL first, so that dead elements lie among the live ones, and two send a mesh
 * through trelMappedSurfaceMesh. The tests share no state: each builds its own meshes, and the
 * _data slots supply rows whose column names and types must match the QFETCH lines of their
 * partner.
 */
#include "CgalTestMeshes.h"
#include "TrelTestMain.h"

#include "meshlib/TrelMeshConversion.h"
#include "meshlib/cgal/TrelCgalTypes.h"
#include "scene/TrelModelData.h"

#include <CGAL/boost/graph/Euler_operations.h>

#include <QVector2D>

#include <array>

namespace {

using Triangles = QList<std::array<unsigned, 3>>;

// Flattens the triples into one index list, three entries per triangle in the given order. Indices
// are not checked against the vertex count.
TrelModelData makeMeshValue(const QList<QVector3D> &vertices, const Triangles &triangles)
{
    TrelModelData mesh;
    auto v = QSharedPointer<QList<QVector3D>>::create(vertices);
    auto i = QSharedPointer<QList<unsigned int>>::create();
    for (const auto &t : triangles)
        *i << t[0] << t[1] << t[2];
    mesh.setVertexArray(v);
    mesh.setIndiceArray(i);
    return mesh;
}

using CgalTestMeshes::tetraFaces;
using CgalTestMeshes::tetraPoints;

// Face k of b equals face k of a up to a rotation of its corners, compared by position.
bool sameFaces(const QList<QVector3D> &av, const Triangles &a, const TrelModelData &b)
{
    // Both arrays are dereferenced unchecked, so the model must have been filled before the call.
    const QList<unsigned int> &bi = *b.getIndexArray();
    const QList<QVector3D> &bv = *b.getVertexArray();
    // This size check keeps bi[k * 3 + ...] in range in the loop below.
    if (bi.size() != a.size() * 3)
        return false;
    for (qsizetype k = 0; k < a.size(); ++k) {
        bool any = false;
        // With r = 1, corners 0, 1, 2 of a are held against corners 1, 2, 0 of b. A triangle of
        // distinct corners with reversed winding matches under no rotation, so a flipped face is
        // caught.
        for (int r = 0; r < 3; ++r) {
            bool all = true;
            for (int c = 0; c < 3; ++c)
                all = all && av[a[k][c]] == bv[bi[k * 3 + (c + r) % 3]];
            any = any || all;
        }
        if (!any)
            return false;
    }
    return true;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data beforehand to build the
// table for the slot it is named after.
class tst_CgalConversion : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void tetrahedronRoundTrip();
    void matrixIsApplied_data();
    void matrixIsApplied();
    void invalidSoupLeavesTheOutputEmpty_data();
    void invalidSoupLeavesTheOutputEmpty();
    void garbageIsCompacted();
    void mappedCopyWritesLiveElementsOnly();
    void mappedCopyKeepsPolygonsOfMoreCorners();
};

void tst_CgalConversion::conversion_data()
{
    QTest::addColumn<QList<QVector3D>>("vertices");
    QTest::addColumn<QList<unsigned int>>("indices");
    QTest::addColumn<int>("vertexCount");
    QTest::addColumn<int>("faceCount");

    // The index column holds a flat list, because conversion() passes it straight to
    // setIndiceArray.
    const auto flat = [](const Triangles &t) {
        QList<unsigned int> out;
        for (const auto &f : t)
            out << f[0] << f[1] << f[2];
        return out;
    };
    QTest::newRow("tetrahedron") << tetraPoints << flat(tetraFaces) << 4 << 4;

    // A cube as 36 separate corners.
    QList<QVector3D> cubeCorners;
    QList<unsigned int> cubeIndices;
    const QVector3D c[8]
        = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int quads[6][4]
        = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto &q : quads) {
        // Splits the quad along its diagonal q[0]-q[2] and keeps its winding: {0, 3, 2, 1} gives
        // the triangles 0 3 2 and 0 2 1.
        for (int k : {q[0], q[1], q[2], q[0], q[2], q[3]}) {
            // The index is taken before the corner is appended, so it names the corner about to be
            // added and no two triangles share one.
            cubeIndices << unsigned(cubeCorners.size());
            cubeCorners << c[k];
        }
    }
    // Six quads of two triangles make 36 corners; merging equal positions must bring them down to
    // 8 vertices and keep 12 faces.
    QTest::newRow("cube of 36 separate corners") << cubeCorners << cubeIndices << 8 << 12;

    QList<QVector3D> extra = tetraPoints;
    extra << QVector3D(5, 5, 5);
    Triangles dirty = tetraFaces;
    // The triangle 0 0 1 has no area and the second one repeats a face. Both must vanish, as must
    // the fifth vertex, which no triangle uses, leaving the plain tetrahedron's 4 and 4.
    dirty << std::array<unsigned, 3>{{0, 0, 1}} << tetraFaces[2];
    QTest::newRow("two equal corners, a repeated triangle, an unused vertex")
        << extra << flat(dirty) << 4 << 4;
}

void tst_CgalConversion::conversion()
{
    QFETCH(QList<QVector3D>, vertices);
    QFETCH(QList<unsigned int>, indices);
    QFETCH(int, vertexCount);
    QFETCH(int, faceCount);

    TrelModelData mesh;
    mesh.setVertexArray(QSharedPointer<QList<QVector3D>>::create(vertices));
    mesh.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    TrelSurfaceMesh surface;
    QVERIFY(TrelModelDataToOffInternal(mesh, surface, QMatrix4x4()).ok());
    QCOMPARE(int(surface.numberOfVertices()), vertexCount);
    QCOMPARE(int(surface.numberOfFaces()), faceCount);
    // Closed means that no edge has a face on one side only. Had the cube's equal corners stayed
    // separate, its 12 triangles would be loose and this would fail.
    QVERIFY(CGAL::is_closed(surface.data().mesh));

    TrelModelData back;
    offToModelData(surface, back);
    QCOMPARE(int(back.getVertexArray()->size()), vertexCount);
    QCOMPARE(int(back.getIndexArray()->size()), faceCount * 3);
}

void tst_CgalConversion::tetrahedronRoundTrip()
{
    TrelModelData mesh = makeMeshValue(tetraPoints, tetraFaces);
    TrelSurfaceMesh surface;
    QVERIFY(TrelModelDataToOffInternal(mesh, surface, QMatrix4x4()).ok());

    TrelModelData back;
    // Lists that were there are refilled, not kept.
    back.setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(5, QVector2D(1, 1)));
    offToModelData(surface, back);
    QCOMPARE(back.getVertexArray()->size(), 4);
    QCOMPARE(back.getIndexArray()->size(), 12);
    // Faces are compared pairwise by index, so this also requires the round trip to keep the order
    // of the faces.
    QVERIFY(sameFaces(tetraPoints, tetraFaces, back));
    // One entry per index is expected, 12 for four triangles, all zero. The five (1, 1) entries
    // set above would show up here if they survived.
    QCOMPARE(back.getPickedFaceArray()->size(), 12);
    for (const QVector2D &p : *back.getPickedFaceArray())
        QCOMPARE(p, QVector2D(0, 0));
}

void tst_CgalConversion::matrixIsApplied_data()
{
    QTest::addColumn<QMatrix4x4>("matrix");
    QTest::addColumn<QVector3D>("corner");

    QMatrix4x4 move;
    move.translate(10, -2, 3);
    // Corner (1, 0, 0) of the tetrahedron plus (10, -2, 3) gives (11, -2, 3).
    QTest::newRow("translation") << move << QVector3D(11, -2, 3);
    // Last row (0, 0, 0, 2): every point halved.
    QMatrix4x4 w(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2);
    // (1, 0, 0, 1) maps to (1, 0, 0, 2), and dividing by w gives 0.5. Code that ignored the last
    // row would leave the corner at 1.
    QTest::newRow("w = 2 divides") << w << QVector3D(0.5f, 0, 0);
}

void tst_CgalConversion::matrixIsApplied()
{
    QFETCH(QMatrix4x4, matrix);
    QFETCH(QVector3D, corner);
    TrelModelData mesh = makeMeshValue(tetraPoints, tetraFaces);
    TrelSurfaceMesh surface;
    QVERIFY(TrelModelDataToOffInternal(mesh, surface, matrix).ok());
    TrelModelData back;
    offToModelData(surface, back);
    // Looks for the corner anywhere in the list, so the order of vertices does not matter here.
    QVERIFY(back.getVertexArray()->contains(corner));
}

void tst_CgalConversion::invalidSoupLeavesTheOutputEmpty_data()
{
    QTest::addColumn<QList<QVector3D>>("vertices");
    QTest::addColumn<QList<unsigned int>>("indices");
    QTest::addColumn<QString>("message");

    // Edge 0-1 belongs to all three triangles, while an edge of a surface mesh can border two
    // faces at most. The first and third also run along it in the same direction.
    QTest::newRow("three triangles on one edge")
        << QList<QVector3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}
        << QList<unsigned int>{0, 1, 2, 1, 0, 3, 0, 1, 4} << trelCgalInvalidSoup().message;
    // The tetrahedron has four vertices, so index 9 points past the end of the list.
    QTest::newRow("index out of range")
        << tetraPoints << QList<unsigned int>{0, 1, 9} << trelCgalInvalidInput().message;
    QTest::newRow("point not finite")
        << QList<QVector3D>{{0, 0, 0}, {1, 0, 0}, {0, float(qInf()), 0}}
        << QList<unsigned int>{0, 1, 2} << trelCgalInvalidInput().message;
}

void tst_CgalConversion::invalidSoupLeavesTheOutputEmpty()
{
    QFETCH(QList<QVector3D>, vertices);
    QFETCH(QList<unsigned int>, indices);
    QFETCH(QString, message);

    // The output held a mesh before: it must not survive the failure.
    TrelSurfaceMesh surface;
    // Fills the surface first; otherwise the isEmpty check at the end would hold even if a failing
    // conversion never touched its output.
    QVERIFY(
        TrelModelDataToOffInternal(makeMeshValue(tetraPoints, tetraFaces), surface, QMatrix4x4())
            .ok());
    TrelModelData mesh;
    mesh.setVertexArray(QSharedPointer<QList<QVector3D>>::create(vertices));
    mesh.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    // ignoreMessage also makes the test fail when the warning does not arrive, so it is registered
    // for the invalid soup row only.
    if (message == trelCgalInvalidSoup().message)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("valid polygon mesh"));
    const TrelOutcome outcome = TrelModelDataToOffInternal(mesh, surface, QMatrix4x4());
    QVERIFY(outcome.failed());
    QCOMPARE(outcome.message, message);
    QVERIFY(surface.isEmpty());
    // Guards against a match between two empty messages in the comparison above.
    QVERIFY(!outcome.message.isEmpty());
}

void tst_CgalConversion::garbageIsCompacted()
{
    // Two separate triangles; the first is removed and left as garbage.
    TrelModelData mesh
        = makeMeshValue({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
                        {{{0, 1, 2}}, {{3, 4, 5}}});
    TrelSurfaceMesh surface;
    QVERIFY(TrelModelDataToOffInternal(mesh, surface, QMatrix4x4()).ok());
    // A reference, so the removal below changes the mesh inside surface and not a copy.
    TrelCgal::Mesh &m = surface.data().mesh;
    QCOMPARE(m.number_of_faces(), TrelCgal::Mesh::size_type(2));
    // Removing the face also removes the vertices that no other face uses. CGAL only marks them as
    // removed; their slots stay in storage until garbage is collected.
    CGAL::Euler::remove_face(m.halfedge(*m.faces().begin()), m);
    QVERIFY(m.has_garbage());
    QCOMPARE(surface.numberOfVertices(), std::size_t(3));

    TrelModelData back;
    offToModelData(surface, back);
    QCOMPARE(back.getVertexArray()->size(), 3);
    // The first live vertex sits in slot 3 of the storage and must come out at position 0.
    QCOMPARE(back.getVertexArray()->at(0), QVector3D(5, 0, 0));
    // Sorted because the corner at which a face starts is not part of the check. What counts is
    // that the indices are renumbered to 0, 1, 2 and are not the storage slots 3, 4, 5.
    QList<unsigned int> sorted = *back.getIndexArray();
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, (QList<unsigned int>{0, 1, 2}));
}

void tst_CgalConversion::mappedCopyWritesLiveElementsOnly()
{
    TrelModelData mesh
        = makeMeshValue({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
                        {{{0, 1, 2}}, {{3, 4, 5}}});
    TrelSurfaceMesh surface;
    QVERIFY(TrelModelDataToOffInternal(mesh, surface, QMatrix4x4()).ok());
    TrelCgal::Mesh &m = surface.data().mesh;
    CGAL::Euler::remove_face(m.halfedge(*m.faces().begin()), m);
    QVERIFY(m.has_garbage());

    QMatrix4x4 matrix;
    matrix.translate(0, 0, 2);
    TrelSurfaceMesh mapped;
    QVERIFY(trelMappedSurfaceMesh(surface, matrix, mapped).ok());
    QVERIFY(!mapped.data().mesh.has_garbage());
    TrelModelData back;
    offToModelData(mapped, back);
    QCOMPARE(back.getVertexArray()->size(), 3);
    // The first live vertex (5, 0, 0), raised by 2 in z.
    QCOMPARE(back.getVertexArray()->at(0), QVector3D(5, 0, 2));
    QCOMPARE(back.getIndexArray()->size(), 3);
}

// The mesh is built directly in CGAL, since the index lists used elsewhere can describe triangles
// only.
void tst_CgalConversion::mappedCopyKeepsPolygonsOfMoreCorners()
{
    // A quad beside a triangle: the copy keeps each face's corners, whatever their number.
    TrelCgal::Mesh m;
    std::vector<TrelCgal::Mesh::Vertex_index> v;
    for (const auto &p :
         {TrelCgal::Point(0, 0, 0), TrelCgal::Point(1, 0, 0), TrelCgal::Point(1, 1, 0),
          TrelCgal::Point(0, 1, 0), TrelCgal::Point(2, 0, 0)})
        v.push_back(m.add_vertex(p));
    // add_face returns null_face when the face does not fit. The quad runs from v[1] to v[2], so
    // the triangle must run from v[2] to v[1], as its closing edge does.
    QVERIFY(m.add_face(v[0], v[1], v[2], v[3]) != TrelCgal::Mesh::null_face());
    QVERIFY(m.add_face(v[1], v[4], v[2]) != TrelCgal::Mesh::null_face());
    TrelSurfaceMesh surface;
    surface.data().mesh = std::move(m);

    QMatrix4x4 matrix;
    matrix.translate(0, 0, 3);
    TrelSurfaceMesh mapped;
    QVERIFY(trelMappedSurfaceMesh(surface, matrix, mapped).ok());
    const TrelCgal::Mesh &out = mapped.data().mesh;
    QCOMPARE(out.number_of_faces(), TrelCgal::Mesh::size_type(2));
    QList<unsigned> degrees;
    for (const auto f : out.faces())
        degrees << unsigned(out.degree(f));
    // Sorting makes the check independent of face order. A quad split into triangles would give
    // three faces of degree 3 instead.
    std::sort(degrees.begin(), degrees.end());
    QCOMPARE(degrees, (QList<unsigned>{3, 4}));
    for (const auto vertex : out.vertices())
        QCOMPARE(out.point(vertex).z(), 3.0);
}

TREL_TEST_GUILESS_MAIN(tst_CgalConversion)
#include "tst_cgalconversion.moc"
