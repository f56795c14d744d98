/*
 * Checks the way from triangle mesh to OpenVDB distance grid and back, and then the hollowing
 * built on it. A mesh in millimetres is multiplied by a voxel scale and turned into a grid whose
 * voxels have size 1. The scale travels with the grid as the float entry "voxel_scale", and
 * grid_to_mesh uses it to return to millimetres. The last test rebuilds a hollowing wall step by
 * step with plain OpenVDB calls and uses it as the yardstick for hollow_mesh.
 */
#include "MeshlibSets.h"

#include "meshfix/Hollowing.h"
#include "meshfix/OpenVDBUtils.h"
#include "meshlib/TriangleMesh.h"

#include <openvdb/tools/Interpolation.h>
#include <openvdb/tools/LevelSetRebuild.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

#include <cmath>
#include <map>

#include "TrelTestMain.h"

#include <QTest>

using namespace MeshlibTest;
using namespace Slic3r;

namespace {

// The size is applied before the shift, so dx is in final units: cube(10, 20) spans 20 to 30 in x
// and 0 to 10 in y and z.
indexed_triangle_set cube(float size, float dx = 0)
{
    indexed_triangle_set its = unitCube();
    for (stl_vertex &v : its.vertices)
        v = v * size + stl_vertex(dx, 0, 0);
    return its;
}

// Voxel size 1 makes index and world coordinates the same, so the scale passed to mesh_to_grid
// alone sets the resolution. The static pointer keeps the transform alive, so the returned
// reference stays valid between calls.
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
    void interruptedConversionStops();
    void shellWithinAVoxelOfTheRebuiltOne_data();
    void shellWithinAVoxelOfTheRebuiltOne();
};

void tst_VoxelGrid::twoPartsOneGrid()
{
    // The gap between the cubes is 10 mm, which is 20 voxels at scale 2. Bands of 3 voxels on each
    // side cannot meet, so the surfaces stay separate.
    const indexed_triangle_set two = appended(cube(10), cube(10, 20));
    openvdb::FloatGrid::Ptr grid = mesh_to_grid(two, identity(), 2.f, 3.f, 3.f);
    QVERIFY(grid);
    QCOMPARE(grid->metaValue<float>("voxel_scale"), 2.f);
    const indexed_triangle_set surface = grid_to_mesh(*grid, 0.0, 0.0);
    const std::vector<indexed_triangle_set> parts = its_split(surface);
    QCOMPARE(parts.size(), size_t(2));
    // The sign of a volume follows the winding, which is not the subject here, so only its size is
    // compared: 1000 cubic millimetres for a 10 mm cube, with 4 percent allowed for voxel
    // rounding.
    for (const indexed_triangle_set &part : parts)
        QVERIFY2(std::abs(std::abs(its_volume(part)) - 1000.f) < 40.f,
                 qPrintable(QString::number(its_volume(part))));
}

void tst_VoxelGrid::invertedOnlyConvertedWhole()
{
    // Swapping two corners of each triangle reverses its winding, which turns the signed volume
    // negative while the shape stays the same.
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
    // The rebuild makes a new grid, so the scale has to be carried over. Without it the next
    // grid_to_mesh would return voxel units.
    QCOMPARE(rebuilt->metaValue<float>("voxel_scale"), 2.f);
    // One voxel (half a millimetre) inside.
    BoundingBoxf3 inner(std::vector<Vec3d>{});
    for (const stl_vertex &v : grid_to_mesh(*rebuilt, 0.0, 0.0).vertices)
        inner.merge(Vec3d(v.cast<double>()));
    QVERIFY(std::abs(inner.min.x() - 0.5) < 0.1 && std::abs(inner.max.x() - 9.5) < 0.1);

    // Without the entry the coordinates stay in voxels, so the far side of the 10 mm cube lies at
    // 10 * 2 = 20.
    grid->removeMeta("voxel_scale");
    BoundingBoxf3 raw(std::vector<Vec3d>{});
    for (const stl_vertex &v : grid_to_mesh(*grid, 0.0, 0.0).vertices)
        raw.merge(Vec3d(v.cast<double>()));
    QVERIFY(std::abs(raw.max.x() - 20.0) < 0.1);
    // Now the name is right but the type is not. The conversion still has to return a mesh, and
    // front() needs it to have at least one vertex.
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
    // Isovalue and adaptivity match the grid_to_mesh call below, so the two results can be
    // compared index by index.
    openvdb::tools::volumeToMesh(*grid, points, triangles, quads, 0.0, 0.0, true);
    QVERIFY(!quads.empty());
    const indexed_triangle_set its = grid_to_mesh(*grid, 0.0, 0.0);
    QCOMPARE(its.indices.size(), triangles.size() + 2 * quads.size());
    QCOMPARE(its.vertices.size(), points.size());
    const openvdb::Vec4I &q = quads.front();
    // Plain triangles come first and the split quads follow in order, so quad k takes the places
    // triangles.size() + 2k and the one after it. A quad (a, b, c, d) becomes (a, b, c) and (c, d,
    // a): both halves share the diagonal a-c and keep the quad's winding.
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
    // 2 names no operation and has to leave both grids alone. The counts taken above are compared
    // before the real operation below changes a.
    boolen_grid(a, b, 2);
    QCOMPARE(a->activeVoxelCount(), countA);
    QCOMPARE(b->activeVoxelCount(), countB);
    // The cubes overlap, spanning 0 to 10 and 5 to 15 in x. Joined they reach from 0 to 15, so a
    // gains surface and with it active voxels.
    boolen_grid(a, b, 0);
    QVERIFY(a->activeVoxelCount() > countA);
}

void tst_VoxelGrid::interruptedConversionStops()
{
    // Reports a cancel at every poll, so the work should end at the first place that asks.
    struct Always : openvdb::util::NullInterrupter
    {
        bool wasInterrupted(int) override { return true; }
    } always;
    // At scale 4 the cube is 80 voxels wide, and the band of 12 voxels gives the full run many
    // active voxels. That leaves a clear distance to a run that was cut short.
    const openvdb::FloatGrid::Ptr whole = mesh_to_grid(cube(20), identity(), 4.f, 2.f, 12.f);
    const openvdb::FloatGrid::Ptr stopped
        = mesh_to_grid(cube(20), identity(), 4.f, 2.f, 12.f, 0, &always);
    QVERIFY(stopped);
    QVERIFY(stopped->activeVoxelCount() < whole->activeVoxelCount() / 4);
    // A cancelled rebuild may return either no grid or a fragment, so both are accepted. A
    // cancelled conversion above must still return a grid.
    const openvdb::FloatGrid::Ptr rebuilt = redistance_grid(*whole, -8.0, 2.0, 2.0, &always);
    QVERIFY(!rebuilt || rebuilt->activeVoxelCount() < whole->activeVoxelCount() / 4);
}

// Qt Test runs a slot ending in _data before the slot of the same name, once to fill the table.
// Column names and types must match the QFETCH lines.
void tst_VoxelGrid::shellWithinAVoxelOfTheRebuiltOne_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("wall");
    QTest::newRow("cube, 2 mm") << 0 << 2.0;
    QTest::newRow("turned cube, 3 mm") << 1 << 3.0;
    QTest::newRow("sphere, 1.5 mm") << 2 << 1.5;
}

void tst_VoxelGrid::shellWithinAVoxelOfTheRebuiltOne()
{
    // A model of one part is no longer rebuilt as a level set before the wall is
    // offset, and the offset grid holds only the band its surface needs. The inner wall
    // stays within a voxel of the one those steps gave, closed, and the shell's volume
    // within half a percent.
    QFETCH(int, shape);
    QFETCH(double, wall);
    indexed_triangle_set its = shape == 2 ? its_make_sphere(9, M_PI / 60) : cube(16);
    // The turn, 0.3 rad about x and then 0.5 rad about z, takes the faces off the grid axes, where
    // voxel rounding differs from the upright cube.
    if (shape == 1) {
        const Eigen::Matrix3f turn = (Eigen::AngleAxisf(0.5f, Eigen::Vector3f::UnitZ())
                                      * Eigen::AngleAxisf(0.3f, Eigen::Vector3f::UnitX()))
                                         .toRotationMatrix();
        for (stl_vertex &v : its.vertices)
            v = turn * v;
    }
    TriangleMesh mesh(its);
    mesh.require_shared_vertices();
    sla::HollowingConfig config;
    config.wall_thickness = wall;
    config.quality = 0.1;
    config.closing_offset = 0.1;
    // Taken from the same config that hollow_mesh gets below, so both walls use one voxel scale
    // and one set of bands.
    const sla::HollowingParameters p = sla::hollowing_parameters(config);

    // The earlier steps: voxelised, rebuilt at the surface, offset with the wide band.
    openvdb::util::NullInterrupter none;
    const openvdb::FloatGrid::Ptr raw = openvdb::tools::meshToVolume<openvdb::FloatGrid>(
        none, TriangleMeshDataAdapter(mesh.its, float(p.voxel_scale)), identity(), p.band_out,
        p.band_in, 0, nullptr);
    const openvdb::FloatGrid::Ptr surface
        = openvdb::tools::levelSetRebuild(*raw, 0.f, p.band_out, p.band_in);
    const openvdb::FloatGrid::Ptr earlier
        = openvdb::tools::levelSetRebuild(*surface, float(p.redistance_iso), p.band_in, p.band_in);
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    std::vector<openvdb::Vec4I> quads;
    openvdb::tools::volumeToMesh(*earlier, points, triangles, quads, p.extraction_iso, 0.0, true);
    indexed_triangle_set earlierWall;
    for (const openvdb::Vec3s &q : points)
        earlierWall.vertices.emplace_back(q.x(), q.y(), q.z());
    for (const openvdb::Vec3I &t : triangles)
        earlierWall.indices.emplace_back(int(t[0]), int(t[1]), int(t[2]));
    for (const openvdb::Vec4I &q : quads) {
        earlierWall.indices.emplace_back(int(q[0]), int(q[1]), int(q[2]));
        earlierWall.indices.emplace_back(int(q[2]), int(q[3]), int(q[0]));
    }
    // The earlier wall stays in voxel units, so its volume is divided by the cube of the scale: at
    // scale 4, 64 voxels make one cubic millimetre.
    const double voxels = std::pow(p.voxel_scale, 3);
    // The cavity wall is wound so that its signed volume is negative; the minus makes the cavity
    // positive.
    const double earlierCavity = -double(its_volume(earlierWall)) / voxels;

    // hollow_mesh changes its argument, and the outer volume is still needed from the untouched
    // mesh.
    TriangleMesh shell = mesh;
    QVERIFY(sla::hollow_mesh(shell, config, sla::JobController()));
    const indexed_triangle_set &inner = shell.its;
    // Closed: every edge has its partner running the other way.
    std::map<std::pair<int, int>, int> edges;
    // The key is ordered, so 4 to 7 and 7 to 4 are separate entries. A count of 2 would mean two
    // triangles running along an edge the same way.
    for (const stl_triangle_vertex_indices &t : inner.indices)
        for (int e = 0; e < 3; ++e)
            ++edges[{t[e], t[(e + 1) % 3]}];
    for (const auto &[edge, uses] : edges) {
        QCOMPARE(uses, 1);
        QVERIFY(edges.count({edge.second, edge.first}) == 1);
    }
    openvdb::tools::GridSampler<openvdb::FloatGrid, openvdb::tools::BoxSampler> sampler(*earlier);
    double worst = 0;
    for (const stl_vertex &v : inner.vertices) {
        const stl_vertex s = v * float(p.voxel_scale);
        // The grid holds signed distances in voxels, so the sampled value minus the extraction
        // level tells how far the vertex lies from the earlier wall. The vertex has to be scaled
        // to voxels first.
        worst
            = std::max(worst, std::abs(double(sampler.isSample(openvdb::Vec3R(s.x(), s.y(), s.z())))
                                       - p.extraction_iso));
    }
    QVERIFY2(worst < 1.0, qPrintable(QStringLiteral("%1 voxels").arg(worst)));
    const double outer = double(its_volume(mesh.its));
    const double cavity = -double(its_volume(inner));
    // The change is measured against the shell, not the cavity. For an ideal 16 mm cube with a 2
    // mm wall the shell is 4096 - 1728 = 2368 cubic millimetres, so half a percent is about 11.8.
    const double change
        = std::abs((outer - cavity) - (outer - earlierCavity)) / (outer - earlierCavity);
    QVERIFY2(change < 0.005, qPrintable(QStringLiteral("%1 %").arg(100 * change)));
}

TREL_TEST_GUILESS_MAIN(tst_VoxelGrid)
#include "tst_voxelgrid.moc"
