#include "MeshlibSets.h"

#include "meshfix/OpenVDBUtils.h"
#include "meshlib/TriangleMesh.h"

#include <openvdb/tools/VolumeToMesh.h>

#include "TrelTestMain.h"

#include <QTest>

using namespace MeshlibTest;
using namespace Slic3r;

namespace {

indexed_triangle_set cube(float size, float dx = 0)
{
    indexed_triangle_set its = unitCube();
    for (stl_vertex &v : its.vertices)
        v = v * size + stl_vertex(dx, 0, 0);
    return its;
}

const openvdb::math::Transform &identity()
{
    static const openvdb::math::Transform::Ptr transform
        = openvdb::math::Transform::createLinearTransform(1.0);
    return *transform;
}

} // namespace

class tst_VoxelGrid : public QObject
{
    Q_OBJECT

private slots:
    void twoPartsOneGrid();
    void invertedOnlyConvertedWhole();
    void scaleMetadata();
    void quadsBecomeTwoTriangles();
    void unknownBooleanChangesNothing();
};

void tst_VoxelGrid::twoPartsOneGrid()
{
    const indexed_triangle_set two = appended(cube(10), cube(10, 20));
    openvdb::FloatGrid::Ptr grid = mesh_to_grid(two, identity(), 2.f, 3.f, 3.f);
    QVERIFY(grid);
    QCOMPARE(grid->metaValue<float>("voxel_scale"), 2.f);
    const indexed_triangle_set surface = grid_to_mesh(*grid, 0.0, 0.0);
    const std::vector<indexed_triangle_set> parts = its_split(surface);
    QCOMPARE(parts.size(), size_t(2));
    for (const indexed_triangle_set &part : parts)
        QVERIFY2(std::abs(std::abs(its_volume(part)) - 1000.f) < 40.f,
                 qPrintable(QString::number(its_volume(part))));
}

void tst_VoxelGrid::invertedOnlyConvertedWhole()
{
    indexed_triangle_set inverted = cube(10);
    for (stl_triangle_vertex_indices &t : inverted.indices)
        std::swap(t[1], t[2]);
    QVERIFY(its_volume(inverted) < 0);
    openvdb::FloatGrid::Ptr grid = mesh_to_grid(inverted, identity(), 1.f, 3.f, 3.f);
    QVERIFY(grid);
    QVERIFY(grid->activeVoxelCount() > 0);
    QCOMPARE(grid->metaValue<float>("voxel_scale"), 1.f);
}

void tst_VoxelGrid::scaleMetadata()
{
    openvdb::FloatGrid::Ptr grid = mesh_to_grid(cube(10), identity(), 2.f, 3.f, 3.f);
    openvdb::FloatGrid::Ptr rebuilt = redistance_grid(*grid, -1.0, 3.0, 3.0);
    QCOMPARE(rebuilt->metaValue<float>("voxel_scale"), 2.f);
    // One voxel (half a millimetre) inside.
    BoundingBoxf3 inner(std::vector<Vec3d>{});
    for (const stl_vertex &v : grid_to_mesh(*rebuilt, 0.0, 0.0).vertices)
        inner.merge(Vec3d(v.cast<double>()));
    QVERIFY(std::abs(inner.min.x() - 0.5) < 0.1 && std::abs(inner.max.x() - 9.5) < 0.1);

    grid->removeMeta("voxel_scale");
    BoundingBoxf3 raw(std::vector<Vec3d>{});
    for (const stl_vertex &v : grid_to_mesh(*grid, 0.0, 0.0).vertices)
        raw.merge(Vec3d(v.cast<double>()));
    QVERIFY(std::abs(raw.max.x() - 20.0) < 0.1);
    grid->insertMeta("voxel_scale", openvdb::StringMetadata("two"));
    QVERIFY(std::abs(grid_to_mesh(*grid, 0.0, 0.0).vertices.front().norm()
                     - grid_to_mesh(*rebuilt, -1.0, 0.0).vertices.front().norm() * 2)
            < 40);
}

void tst_VoxelGrid::quadsBecomeTwoTriangles()
{
    openvdb::FloatGrid::Ptr grid = mesh_to_grid(cube(5), identity(), 1.f, 3.f, 3.f);
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    std::vector<openvdb::Vec4I> quads;
    openvdb::tools::volumeToMesh(*grid, points, triangles, quads, 0.0, 0.0, true);
    QVERIFY(!quads.empty());
    const indexed_triangle_set its = grid_to_mesh(*grid, 0.0, 0.0);
    QCOMPARE(its.indices.size(), triangles.size() + 2 * quads.size());
    QCOMPARE(its.vertices.size(), points.size());
    const openvdb::Vec4I &q = quads.front();
    const stl_triangle_vertex_indices &first = its.indices[triangles.size()];
    const stl_triangle_vertex_indices &second = its.indices[triangles.size() + 1];
    QCOMPARE(first, stl_triangle_vertex_indices(int(q[0]), int(q[1]), int(q[2])));
    QCOMPARE(second, stl_triangle_vertex_indices(int(q[2]), int(q[3]), int(q[0])));
}

void tst_VoxelGrid::unknownBooleanChangesNothing()
{
    openvdb::FloatGrid::Ptr a = mesh_to_grid(cube(10), identity(), 1.f, 3.f, 3.f);
    openvdb::FloatGrid::Ptr b = mesh_to_grid(cube(10, 5), identity(), 1.f, 3.f, 3.f);
    const openvdb::Index64 countA = a->activeVoxelCount(), countB = b->activeVoxelCount();
    boolen_grid(a, b, 2);
    QCOMPARE(a->activeVoxelCount(), countA);
    QCOMPARE(b->activeVoxelCount(), countB);
    boolen_grid(a, b, 0);
    QVERIFY(a->activeVoxelCount() > countA);
}

TREL_TEST_GUILESS_MAIN(tst_VoxelGrid)
#include "tst_voxelgrid.moc"
