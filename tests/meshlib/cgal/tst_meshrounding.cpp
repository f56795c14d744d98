#include "CgalTestMeshes.h"
#include "TrelTestMain.h"

#include "meshlib/TrelMeshOperations.h"
#include "meshlib/cgal/TrelCgalTypes.h"

#include <CGAL/boost/graph/Euler_operations.h>

#include <array>
#include <cmath>
#include <vector>

// The steps that bring a boolean's result into the scene's floats: rounding the points,
// collapsing the edges rounding shrank to nothing, and the self-intersection test limited to
// a box.

namespace {

using TrelCgal::Mesh;
using TrelCgal::Point;

// A tetrahedron of the given corners, faces outward when the corners run as the unit one's.
void addTetra(Mesh &m, const std::array<Point, 4> &corners)
{
    std::array<Mesh::Vertex_index, 4> v;
    for (std::size_t k = 0; k < 4; ++k)
        v[k] = m.add_vertex(corners[k]);
    for (const auto &f : CgalTestMeshes::tetraFaces)
        m.add_face(v[f[0]], v[f[1]], v[f[2]]);
}

std::array<Point, 4> unitTetra(double scale, double dx, double dy, double dz)
{
    std::array<Point, 4> corners;
    for (std::size_t k = 0; k < 4; ++k) {
        const QVector3D &p = CgalTestMeshes::tetraPoints.at(qsizetype(k));
        corners[k] = Point(scale * p.x() + dx, scale * p.y() + dy, scale * p.z() + dz);
    }
    return corners;
}

} // namespace

class tst_MeshRounding : public QObject
{
    Q_OBJECT

private slots:
    void pointsBecomeFloats_data();
    void pointsBecomeFloats();
    void zeroEdgesCollapse();
    void selfIntersectionWithinABox_data();
    void selfIntersectionWithinABox();
};

void tst_MeshRounding::pointsBecomeFloats_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    // The first is a point a union made on a wall of a test model, which an -O3 build once
    // left unrounded.
    QTest::newRow("between two floats")
        << 7.2769013507523628 << 0.76483383233273661 << 0.99499999999999999;
    QTest::newRow("negative") << -34.46834567891 << -28.92231234567 << -1e-9;
    QTest::newRow("already floats") << 0.5 << -2.25 << 1024.0;
    QTest::newRow("far out") << 123456.789012 << -98765.4321098 << 3.0e-5;
}

void tst_MeshRounding::pointsBecomeFloats()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    TrelSurfaceMesh mesh;
    Mesh &m = mesh.data().mesh;
    std::array<Point, 4> corners = unitTetra(1, 0, 0, 0);
    corners[1] = Point(x, y, z);
    addTetra(m, corners);
    trelRoundPointsToFloat(mesh);
    for (const Mesh::Vertex_index v : m.vertices()) {
        const Point &p = m.point(v);
        for (int d = 0; d < 3; ++d)
            QCOMPARE(p[d], double(float(p[d])));
    }
    const Point &moved = m.point(Mesh::Vertex_index(1));
    QCOMPARE(moved.x(), double(float(x)));
    QCOMPARE(moved.y(), double(float(y)));
    QCOMPARE(moved.z(), double(float(z)));
}

void tst_MeshRounding::zeroEdgesCollapse()
{
    // A unit tetrahedron with its edge 0-1 split at a point a hair off corner 0 (as a union
    // makes one next to a vertex), which rounding puts onto the corner.
    TrelSurfaceMesh mesh;
    Mesh &m = mesh.data().mesh;
    addTetra(m, unitTetra(1, 5, 5, 5));
    Mesh::Halfedge_index h = m.halfedge(Mesh::Vertex_index(0), Mesh::Vertex_index(1));
    QVERIFY(h != Mesh::null_halfedge());
    const Mesh::Halfedge_index split = CGAL::Euler::split_edge(h, m);
    m.point(m.target(split)) = Point(5 + 1e-9, 5, 5);
    CGAL::Euler::split_face(split, m.next(m.next(split)), m);
    const Mesh::Halfedge_index opposite = m.opposite(split);
    CGAL::Euler::split_face(m.prev(opposite), m.next(opposite), m);
    QCOMPARE(m.number_of_faces(), std::size_t(6));
    QVERIFY(trelIsClosed(mesh));

    trelRoundPointsToFloat(mesh);
    QVERIFY(trelDoesSelfIntersect(mesh)); // two triangles flattened
    QVERIFY(trelCollapseZeroLengthEdges(mesh));
    QCOMPARE(m.number_of_vertices(), std::size_t(4));
    QCOMPARE(m.number_of_faces(), std::size_t(4));
    QVERIFY(trelIsClosed(mesh));
    QVERIFY(trelBoundsVolume(mesh));
    QVERIFY(std::abs(trelVolume(mesh) - 1.0 / 6) < 1e-12);
    QVERIFY(trelCollapseZeroLengthEdges(mesh)); // nothing left to do
}

void tst_MeshRounding::selfIntersectionWithinABox_data()
{
    QTest::addColumn<double>("lowX");
    QTest::addColumn<double>("highX");
    QTest::addColumn<bool>("crossing");
    // Two tetrahedra crossing near x = 0.3 and a third one alone at x = 10.
    QTest::newRow("box round the crossing") << -1.0 << 2.0 << true;
    QTest::newRow("box round the lone one") << 9.5 << 12.0 << false;
    QTest::newRow("box round nothing") << 4.0 << 5.0 << false;
}

void tst_MeshRounding::selfIntersectionWithinABox()
{
    QFETCH(double, lowX);
    QFETCH(double, highX);
    QFETCH(bool, crossing);
    TrelSurfaceMesh mesh;
    Mesh &m = mesh.data().mesh;
    addTetra(m, unitTetra(1, 0, 0, 0));
    addTetra(m, unitTetra(1, 0.3, 0.2, 0.1));
    addTetra(m, unitTetra(1, 10, 0, 0));
    QVERIFY(trelDoesSelfIntersect(mesh));
    const TrelBox3 box{lowX, -1, -1, highX, 2, 2};
    QCOMPARE(trelDoesSelfIntersectWithin(mesh, box), crossing);

    const TrelBox3 all = trelBoundsOf(mesh);
    QCOMPARE(all[0], 0.0);
    QCOMPARE(all[3], 11.0);
    QCOMPARE(all[5], 1.1);
}

TREL_TEST_GUILESS_MAIN(tst_MeshRounding)
#include "tst_meshrounding.moc"
