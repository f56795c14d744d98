#include "TrelTestMain.h"

#include "MeshlibSets.h"

#include "meshfix/Hollowing.h"

#include "scene/TrelModelData.h"

#include <QMatrix4x4>
#include <QSet>
#include <QTest>

#include <atomic>
#include <cmath>

using namespace MeshlibTest;
using namespace Slic3r;

namespace {

indexed_triangle_set cube(float size)
{
    indexed_triangle_set its = unitCube();
    for (stl_vertex &v : its.vertices)
        v *= size;
    return its;
}

sla::HollowingConfig workerConfig(double wall)
{
    sla::HollowingConfig config;
    config.wall_thickness = wall;
    config.quality = 0.1;
    config.closing_offset = 0.1;
    config.enabled = true;
    return config;
}

TriangleMesh repairedCube(float size)
{
    TriangleMesh mesh(cube(size));
    mesh.require_shared_vertices();
    return mesh;
}

} // namespace

class tst_Hollowing : public QObject
{
    Q_OBJECT

private slots:
    void parameters();
    void cubeShell();
    void tooThinToHollow();
    void controllerStopsAndReports();
    void cancelStops_data();
    void cancelStops();
    void surfaceBandGivesTheSameWall_data();
    void surfaceBandGivesTheSameWall();
    void distanceToTheInnerWall();
    void booleans();
    void trimInsideTriangles();
};

void tst_Hollowing::parameters()
{
    const sla::HollowingParameters p = sla::hollowing_parameters(workerConfig(2));
    QCOMPARE(p.voxel_scale, 3.95);
    QVERIFY(std::abs(p.offset - 7.9) < 1e-12);
    QVERIFY(std::abs(p.closing_distance - 0.395) < 1e-12);
    QCOMPARE(p.band_out, 0.79f);
    QCOMPARE(p.band_in, 9.1245f);
    QVERIFY(std::abs(p.redistance_iso + 8.295) < 1e-12);
    QVERIFY(std::abs(p.extraction_iso - 0.395) < 1e-12);
    // The surface band stays under two voxels and reaches a voxel past the closing distance.
    QVERIFY(p.surface_band > 1.395f && p.surface_band < 2.f);
}

void tst_Hollowing::cubeShell()
{
    TriangleMesh mesh = repairedCube(20);
    QVERIFY(sla::hollow_mesh(mesh, workerConfig(2), 1));
    QVERIFY(mesh.is_repaired);
    const indexed_triangle_set &inner = mesh.its;
    QVERIFY(inner.indices.size() > 12);
    // Two millimetres inside within a voxel (1 / 3.95 mm).
    const float voxel = 1.f / 3.95f;
    for (const stl_vertex &v : inner.vertices) {
        const float depth = std::min({v.x(), v.y(), v.z(), 20 - v.x(), 20 - v.y(), 20 - v.z()});
        QVERIFY2(std::abs(depth - 2.f) < voxel, qPrintable(QString::number(depth)));
    }
    // The inner wall faces the cavity, so as a closed surface it encloses negative volume.
    const float volume = its_volume(inner);
    QVERIFY(volume < 0);
    const float layer = 6 * 16 * 16 * voxel;
    QVERIFY2(std::abs(-volume - 16.f * 16.f * 16.f) < layer, qPrintable(QString::number(volume)));
    QVERIFY(std::abs((8000.f + volume) - (8000.f - 4096.f)) < layer);

    // Written back: the model's own triangles, then the inner ones.
    TrelModelData source, target;
    const indexed_triangle_set outer = cube(20);
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    for (const stl_vertex &v : outer.vertices)
        vertices->append(QVector3D(v.x(), v.y(), v.z()));
    for (const stl_triangle_vertex_indices &t : outer.indices)
        for (int k = 0; k < 3; ++k)
            indices->append(unsigned(t[k]));
    source.setVertexArray(vertices);
    source.setIndiceArray(indices);
    source.setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(8));
    QVERIFY(mesh.WriteStlDataToTrelModelData(source, target, QMatrix4x4()));
    QCOMPARE(target.getIndexArray()->size(), 36 + 3 * int(mesh.facets_count()));
    QCOMPARE(target.getIndexArray()->mid(0, 36), *indices);
    // The inner wall is welded: one vertex per distinct position.
    QSet<QPair<float, QPair<float, float>>> positions;
    for (const stl_vertex &v : inner.vertices)
        positions.insert(qMakePair(v.x(), qMakePair(v.y(), v.z())));
    QCOMPARE(target.getVertexArray()->size(), 8 + positions.size());
    QCOMPARE(target.getPickedFaceArray()->size(), target.getVertexArray()->size());
}

void tst_Hollowing::tooThinToHollow()
{
    TriangleMesh mesh = repairedCube(3);
    const std::vector<stl_facet> before = mesh.stl.facet_start;
    QVERIFY(!sla::hollow_mesh(mesh, workerConfig(2), 1));
    QCOMPARE(mesh.facets_count(), size_t(12));
    QCOMPARE(mesh.stl.facet_start[5].vertex[1], before[5].vertex[1]);
    TriangleMesh empty;
    QVERIFY(!sla::hollow_mesh(empty, workerConfig(2), 1));
}

void tst_Hollowing::controllerStopsAndReports()
{
    const TriangleMesh mesh = repairedCube(10);
    QList<unsigned> reports;
    sla::JobController ctl;
    ctl.statuscb = [&reports](unsigned value, const std::string &text) {
        QCOMPARE(QByteArray::fromStdString(text), QByteArray("Hollowing"));
        reports << value;
    };
    QVERIFY(sla::generate_interior(mesh, workerConfig(1), ctl));
    QCOMPARE(reports, (QList<unsigned>{0, 30, 70, 100}));
    int checks = 0;
    ctl.stopcondition = [&checks] { return ++checks == 2; };
    QVERIFY(!sla::generate_interior(mesh, workerConfig(1), ctl));
    QCOMPARE(checks, 2);
}

void tst_Hollowing::cancelStops_data()
{
    QTest::addColumn<int>("cancelAt");
    QTest::addColumn<QList<unsigned>>("reports");
    QTest::newRow("before the start") << -1 << QList<unsigned>{};
    QTest::newRow("after the voxelising") << 30 << QList<unsigned>{0, 30};
    QTest::newRow("after the redistance") << 70 << QList<unsigned>{0, 30, 70};
}

void tst_Hollowing::cancelStops()
{
    QFETCH(int, cancelAt);
    QFETCH(QList<unsigned>, reports);
    std::atomic<bool> cancel{cancelAt < 0};
    QList<unsigned> seen;
    sla::JobController ctl;
    ctl.cancel = &cancel;
    ctl.statuscb = [&](unsigned value, const std::string &) {
        seen << value;
        if (int(value) == cancelAt)
            cancel = true;
    };
    QVERIFY(!sla::generate_interior(repairedCube(10), workerConfig(1), ctl));
    QCOMPARE(seen, reports);
    // The worker's form leaves the mesh as it was.
    seen.clear();
    cancel = cancelAt < 0;
    TriangleMesh mesh = repairedCube(10);
    QVERIFY(!sla::hollow_mesh(mesh, workerConfig(1), ctl));
    QCOMPARE(seen, reports);
    QCOMPARE(mesh.facets_count(), size_t(12));
}

void tst_Hollowing::surfaceBandGivesTheSameWall_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("wall");
    QTest::addColumn<double>("closing");
    QTest::newRow("cube") << 0 << 2.0 << 0.1;
    QTest::newRow("sphere") << 1 << 1.5 << 0.1;
    QTest::newRow("two cubes apart") << 2 << 2.0 << 0.1;
    QTest::newRow("turned cube") << 3 << 2.0 << 0.1;
    // 0.49 voxel: the narrow band at the edge of where it holds every value read.
    QTest::newRow("sphere, closing just under half a voxel") << 1 << 1.5 << 0.125;
    // 0.79 voxel: the band is expanded.
    QTest::newRow("cube, wide closing") << 0 << 2.0 << 0.2;
}

void tst_Hollowing::surfaceBandGivesTheSameWall()
{
    // The worker's hollow redistances only the band its surface needs; the wall is the
    // one of the full interior, whose grid answers distance queries.
    QFETCH(int, shape);
    QFETCH(double, wall);
    QFETCH(double, closing);
    indexed_triangle_set its = shape == 1 ? its_make_sphere(8, M_PI / 40) : cube(12);
    if (shape == 2) {
        indexed_triangle_set other = cube(12);
        for (stl_vertex &v : other.vertices)
            v.x() += 20;
        its = appended(its, other);
    }
    if (shape == 3) {
        const Eigen::Matrix3f turn = (Eigen::AngleAxisf(0.5f, Eigen::Vector3f::UnitZ())
                                      * Eigen::AngleAxisf(0.3f, Eigen::Vector3f::UnitX()))
                                         .toRotationMatrix();
        for (stl_vertex &v : its.vertices)
            v = turn * v;
    }
    sla::HollowingConfig config = workerConfig(wall);
    config.closing_offset = closing;
    TriangleMesh source(its);
    source.require_shared_vertices();
    TriangleMesh narrow = source, full = source;
    QVERIFY(sla::hollow_mesh(narrow, config, sla::JobController()));
    const sla::InteriorPtr interior = sla::generate_interior(full, config);
    QVERIFY(interior);
    QVERIFY(sla::hollow_mesh(full, *interior, 0));
    QCOMPARE(narrow.its.indices.size(), full.its.indices.size());
    QCOMPARE(narrow.its.vertices.size(), full.its.vertices.size());
    for (size_t k = 0; k < narrow.its.vertices.size(); ++k)
        QVERIFY2((narrow.its.vertices[k] - full.its.vertices[k]).norm() < 1e-5f,
                 qPrintable(QString::number(k)));
    QVERIFY(its_volume(narrow.its) < 0);
}

void tst_Hollowing::distanceToTheInnerWall()
{
    const sla::InteriorPtr interior = sla::generate_interior(repairedCube(20), workerConfig(2));
    QVERIFY(interior);
    QCOMPARE(interior->voxel_scale, 3.95);
    QVERIFY(its_volume(interior->mesh) < 0);
    QCOMPARE(interior->band_in, double(9.1245f));
    // One millimetre deep in the material, a millimetre from the inner wall.
    QVERIFY(std::abs(sla::get_distance(Vec3f(1, 10, 10), *interior) - 1.0) < 0.3);
    QVERIFY(std::abs(sla::get_distance(Vec3f(3, 10, 10), *interior) + 1.0) < 0.3);
    sla::Interior none;
    QVERIFY(std::isnan(sla::get_distance_raw(Vec3f(0, 0, 0), none)));
}

void tst_Hollowing::booleans()
{
    const TriangleMesh a = repairedCube(10);
    TriangleMesh b(cube(10));
    b.translate(5, 0, 0);
    b.require_shared_vertices();
    auto volumeOf = [&](int op) {
        TriangleMesh result;
        sla::boolen_mesh(result, a, b, op);
        return its_volume(result.its);
    };
    QVERIFY(std::abs(volumeOf(2) - 1000.f) < 60.f);
    QVERIFY(std::abs(volumeOf(0) - 1500.f) < 90.f);
    QVERIFY(std::abs(volumeOf(1) - 500.f) < 60.f);
    QVERIFY(std::abs(volumeOf(3) - 500.f) < 60.f);
}

void tst_Hollowing::trimInsideTriangles()
{
    const sla::InteriorPtr interior = sla::generate_interior(repairedCube(20), workerConfig(2));
    QVERIFY(interior);
    // A small closed shape inside the cavity disappears; one in the wall stays. (Faces lying
    // flat on the mesh box never count as overlapping it, so neither shape touches its sides.)
    indexed_triangle_set inside = tetrahedronSet();
    for (stl_vertex &v : inside.vertices)
        v = v * 2.f + stl_vertex(9, 9, 9);
    indexed_triangle_set wall = tetrahedronSet();
    for (stl_vertex &v : wall.vertices)
        v = v * 0.5f + stl_vertex(0.5f, 5, 5);
    TriangleMesh mesh(appended(wall, inside));
    mesh.require_shared_vertices();
    sla::remove_inside_triangles(mesh, *interior, std::vector<bool>(3, true));
    QCOMPARE(mesh.its.indices.size(), size_t(4));
    QVERIFY(mesh.stl.stats.max.x() < 2.f);

    TriangleMesh masked(appended(wall, inside));
    masked.require_shared_vertices();
    std::vector<bool> keep(8, true);
    sla::remove_inside_triangles(masked, *interior, keep);
    QCOMPARE(masked.its.indices.size(), size_t(8));
}

TREL_TEST_GUILESS_MAIN(tst_Hollowing)
#include "tst_hollowing.moc"
