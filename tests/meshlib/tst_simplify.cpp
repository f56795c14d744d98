/*
 * Runs mesh simplification on small shapes whose result can be foreseen and checks what must
 * survive it: outline, area, facing, closedness and valid indices. Most tests call simplify_mesh,
 * which changes the set in place, and then inspect that set. Two tests also build a
 * SimplifiableMesh and call update_mesh(0) before they read border flags or collapse costs, to
 * check the decisions behind the result.
 */
#include "TrelTestMain.h"

#include "MeshlibSets.h"

#include "meshlib/SimplifyMesh.h"
#include "meshlib/TriangleMesh.h"

#include <QTest>

#include <limits>

using namespace MeshlibTest;
using Slic3r::SimplifyMesh::implementation::SimplifiableMesh;

namespace {

// Takes the z part of each face's cross product. The negated test also fails a face without area,
// where z is 0, and one with a NaN corner, which a plain "z <= 0" would let through.
bool facesUp(const indexed_triangle_set &its)
{
    for (const stl_triangle_vertex_indices &t : its.indices) {
        const stl_vertex n = (its.vertices[size_t(t[1])] - its.vertices[size_t(t[0])])
                                 .cross(its.vertices[size_t(t[2])] - its.vertices[size_t(t[0])]);
        if (!(n.z() > 0))
            return false;
    }
    return true;
}

} // namespace

class tst_Simplify : public QObject
{
    Q_OBJECT

private slots:
    void flatSquareKeepsBorderAndArea();
    void borderToInnerEdgeNeverCollapses();
    void flatBorderCollapseTakesTheMidpoint();
    void closedShapeStaysClosed();
    void setWithoutFacesUnchanged();
    void nonFiniteCornersEnd();
};

void tst_Simplify::flatSquareKeepsBorderAndArea()
{
    indexed_triangle_set its = flatSquare(16);
    const size_t before = its.indices.size();
    Slic3r::simplify_mesh(its);
    QVERIFY2(its.indices.size() * 4 < before, qPrintable(QString::number(its.indices.size())));
    QVERIFY(std::abs(area(its) - 1.0) < 1e-5);
    QVERIFY(facesUp(its));
    // The box is compared exactly, without a tolerance: the square's extreme corners have to
    // survive as they were, not merely close by.
    Slic3r::BoundingBox3f box(its.vertices.empty() ? std::vector<Slic3r::Vec3f>{}
                                                   : std::vector<Slic3r::Vec3f>(
                                                       its.vertices.begin(), its.vertices.end()));
    QCOMPARE(box.min, Slic3r::Vec3f(0, 0, 0));
    QCOMPARE(box.max, Slic3r::Vec3f(1, 1, 0));
    // The border keeps its line: no vertex moved off the square's outline or out of it.
    size_t inner = 0;
    for (const stl_vertex &v : its.vertices) {
        QVERIFY(v.x() >= 0 && v.x() <= 1 && v.y() >= 0 && v.y() <= 1 && v.z() == 0);
        // Adds 1 for a vertex strictly inside the square, as the bool converts to 0 or 1.
        inner += v.x() > 0 && v.x() < 1 && v.y() > 0 && v.y() < 1;
    }
    // A 16 by 16 grid has 15 * 15 = 225 inner vertices. Fewer than a tenth may remain, so 22 pass
    // and 23 fail.
    QVERIFY2(inner * 10 < 15 * 15, qPrintable(QString::number(inner)));
    for (const stl_triangle_vertex_indices &t : its.indices)
        for (int k = 0; k < 3; ++k)
            QVERIFY(t[k] >= 0 && size_t(t[k]) < its.vertices.size());
}

void tst_Simplify::borderToInnerEdgeNeverCollapses()
{
    // A flat hexagon fan: every edge joins the inner centre to the border or runs along it.
    indexed_triangle_set fan;
    fan.vertices.emplace_back(0.f, 0.f, 0.f);
    for (int k = 0; k < 6; ++k)
        fan.vertices.emplace_back(float(std::cos(k * M_PI / 3)), float(std::sin(k * M_PI / 3)),
                                  0.f);
    // Vertex 0 is the centre and 1 to 6 the rim. The modulo closes the fan: the last face, k = 5,
    // is 0, 6, 1.
    for (int k = 0; k < 6; ++k)
        fan.indices.emplace_back(0, 1 + k, 1 + (k + 1) % 6);
    SimplifiableMesh<indexed_triangle_set> probe(&fan);
    probe.update_mesh(0);
    QVERIFY(!probe.vertex_info()[0].border);
    for (size_t v = 1; v < 7; ++v)
        QVERIFY(probe.vertex_info()[v].border);

    Slic3r::simplify_mesh(fan);
    QVERIFY(!fan.indices.empty());
    // Had the centre been merged with a rim vertex, it would have moved or some face would no
    // longer use index 0.
    QCOMPARE(fan.vertices[0], stl_vertex(0, 0, 0));
    for (const stl_triangle_vertex_indices &t : fan.indices)
        QVERIFY(t[0] == 0 || t[1] == 0 || t[2] == 0);
    QVERIFY(facesUp(fan));
}

void tst_Simplify::flatBorderCollapseTakesTheMidpoint()
{
    indexed_triangle_set its = flatSquare(4);
    SimplifiableMesh<indexed_triangle_set> mesh(&its);
    mesh.update_mesh(0);
    // Vertices 1 and 2 lie inside the straight bottom border: all three candidates cost
    // nothing and the midpoint wins.
    stl_vertex point;
    double error = mesh.calculate_error(1, 2, point);
    QVERIFY(std::abs(error) < 1e-12);
    // Four cells per unit side put the two vertices at x = 0.25 and 0.5, so the midpoint is 0.375,
    // which a float holds exactly.
    QCOMPARE(point, stl_vertex(0.375f, 0, 0));
    // With the corner, only the corner itself costs nothing.
    error = mesh.calculate_error(0, 1, point);
    QVERIFY(std::abs(error) < 1e-12);
    QCOMPARE(point, stl_vertex(0, 0, 0));
    // The same edge asked for from its other end has to give the same point, so the choice can't
    // depend on the order of the arguments.
    QVERIFY(mesh.calculate_error(1, 0, point) < 1e-12);
    QCOMPARE(point, stl_vertex(0, 0, 0));
}

void tst_Simplify::closedShapeStaysClosed()
{
    // Nothing flat to lose: a cube and an octahedron keep every face.
    indexed_triangle_set octahedron = Slic3r::its_make_sphere(1, M_PI / 2);
    Slic3r::TriangleMesh mesh(unitCube());
    // The indexed set is used only after this succeeds, since simplification works on faces that
    // share vertices by index.
    QVERIFY(mesh.require_shared_vertices());
    Slic3r::simplify_mesh(mesh.its);
    QCOMPARE(mesh.its.indices.size(), size_t(12));
    QVERIFY(std::abs(Slic3r::its_volume(mesh.its) - 1.f) < 1e-6f);
    Slic3r::simplify_mesh(octahedron);
    QCOMPARE(octahedron.indices.size(), size_t(8));
}

void tst_Simplify::setWithoutFacesUnchanged()
{
    indexed_triangle_set its;
    // No face refers to these two points, yet they must not be dropped as unused.
    its.vertices = {stl_vertex(1, 2, 3), stl_vertex(4, 5, 6)};
    Slic3r::simplify_mesh(its);
    QCOMPARE(its.vertices.size(), size_t(2));
    QVERIFY(its.indices.empty());
    indexed_triangle_set empty;
    Slic3r::simplify_mesh(empty);
    QVERIFY(empty.vertices.empty());
}

void tst_Simplify::nonFiniteCornersEnd()
{
    indexed_triangle_set its = flatSquare(8);
    // NaN compares false with everything, so a cost made from it can upset any ordering of
    // collapses. The test asks only that the call returns and leaves indices within the vertex
    // list; the shape itself is not judged.
    its.vertices[10] = stl_vertex(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    its.vertices[20].z() = std::numeric_limits<float>::infinity();
    Slic3r::simplify_mesh(its);
    for (const stl_triangle_vertex_indices &t : its.indices)
        for (int k = 0; k < 3; ++k)
            QVERIFY(t[k] >= 0 && size_t(t[k]) < its.vertices.size());
}

TREL_TEST_GUILESS_MAIN(tst_Simplify)
#include "tst_simplify.moc"
