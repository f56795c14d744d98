/*
 * Exercises the operations that change a loaded mesh in place: rotation, mirroring, moving,
 * scaling, volume, link checking and the combined repair. Most tests start from a small
 * tetrahedron of volume 1/6, often linked by the exact check first, since the neighbour tests
 * depend on those links. After an operation they compare coordinates as well as the derived
 * statistics, which have to follow the geometry. The repair tests capture standard output and
 * compare the messages, which show the steps that ran and their order.
 */
#include "TrelTestMain.h"

#include "MeshlibTestSupport.h"

#include <QTest>

#include <cmath>

using namespace MeshlibTest;

namespace {

// makeStore leaves the facets unlinked; the exact check joins their edges, which
// stl_verify_neighbors_1 needs to have something to compare.
stl_file linkedTetrahedron()
{
    stl_file stl = makeStore(tetrahedronFacets());
    stl_check_facets_exact(&stl);
    return stl;
}

} // namespace

class tst_StlTransform : public QObject
{
    Q_OBJECT

private slots:
    void rotations_data();
    void rotations();
    void rotationAboutZKeepsSinglePrecisionCosine();
    void mirrorKeepsReversedCountAndVolume_data();
    void mirrorKeepsReversedCountAndVolume();
    void moves();
    void scaling();
    void inwardMeshReversedByVolume();
    void linkCheck();
    void repairWithoutFlagsOnlyMeasures();
    void repairNearbyPasses_data();
    void repairNearbyPasses();
    void repairFixAll();
};

// Positive angles are counter-clockwise seen from the tip of the axis: y goes to z, z to x and x
// to y. The last row covers a point on its own axis.
void tst_StlTransform::rotations_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<stl_vertex>("point");
    QTest::addColumn<stl_vertex>("expected");
    QTest::newRow("y about x") << 0 << stl_vertex(0, 1, 0) << stl_vertex(0, 0, 1);
    QTest::newRow("z about y") << 1 << stl_vertex(0, 0, 1) << stl_vertex(1, 0, 0);
    QTest::newRow("x about z") << 2 << stl_vertex(1, 0, 0) << stl_vertex(0, 1, 0);
    QTest::newRow("z about z stays") << 2 << stl_vertex(0, 0, 1) << stl_vertex(0, 0, 1);
}

// Runs the store and the indexed set through the same rotation, with the axis number picking the
// function from both tables. The set needs only one vertex, so its single triangle repeats index
// 0.
void tst_StlTransform::rotations()
{
    QFETCH(int, axis);
    QFETCH(stl_vertex, point);
    QFETCH(stl_vertex, expected);
    stl_file stl = makeStore(
        {{point, point + stl_vertex(0.5f, 0.25f, 0.125f), point + stl_vertex(-0.25f, 0.5f, 1)}});
    indexed_triangle_set its;
    its.vertices = {point};
    its.indices = {stl_triangle_vertex_indices(0, 0, 0)};
    void (*rotateStore[])(stl_file *, float) = {stl_rotate_x, stl_rotate_y, stl_rotate_z};
    void (*rotateSet[])(indexed_triangle_set &, float) = {its_rotate_x, its_rotate_y, its_rotate_z};
    rotateStore[axis](&stl, 90.f);
    rotateSet[axis](its, 90.f);
    QVERIFY(((stl.facet_start[0].vertex[0] - expected).norm() < 1e-6f));
    QVERIFY(((its.vertices[0] - expected).norm() < 1e-6f));
    // Normals and extents follow.
    QCOMPARE(stl.facet_start[0].normal, stl_facet_normal(stl.facet_start[0]));
    // Fails if the extents are stale: in the first row the old minimum has y = 1, while the turned
    // corner has y = 0.
    QVERIFY((stl.stats.min - stl.facet_start[0].vertex[0]).maxCoeff() <= 0.f);
}

// The cosine has to be taken in double and then narrowed: that leaves about 6.12e-17 in x, where a
// float cosine of a float angle would give about -4.4e-8.
void tst_StlTransform::rotationAboutZKeepsSinglePrecisionCosine()
{
    stl_file stl = makeStore({{stl_vertex(1, 0, 0), stl_vertex(2, 0, 0), stl_vertex(1, 1, 0)}});
    stl_rotate_z(&stl, 90.f);
    const stl_vertex &v = stl.facet_start[0].vertex[0];
    QCOMPARE(v.x(), float(std::cos(M_PI / 2)));
    QVERIFY(v.x() > 6.1e-17f && v.x() < 6.2e-17f);
    QCOMPARE(v.y(), 1.f);
    QCOMPARE(v.z(), 0.f);
    QVERIFY((stl.facet_start[0].normal - stl_vertex(0, 0, 1)).norm() < 1e-6f);
}

void tst_StlTransform::mirrorKeepsReversedCountAndVolume_data()
{
    QTest::addColumn<int>("plane");
    QTest::newRow("xy") << 0;
    QTest::newRow("yz") << 1;
    QTest::newRow("xz") << 2;
}

// A mirror turns facets inside out, so it must also reverse them, yet without adding to
// facets_reversed. The preset 3 shows both: the mirror leaves it alone, and so does the volume
// step, which would reverse and count the facets if they still faced inward.
void tst_StlTransform::mirrorKeepsReversedCountAndVolume()
{
    QFETCH(int, plane);
    stl_file stl = linkedTetrahedron();
    stl.stats.facets_reversed = 3;
    void (*mirror[])(stl_file *) = {stl_mirror_xy, stl_mirror_yz, stl_mirror_xz};
    // The axis that changes sign is the one missing from the plane's name: z for xy, x for yz, y
    // for xz.
    const int axis[] = {2, 0, 1};
    mirror[plane](&stl);
    QCOMPARE(stl.stats.facets_reversed, 3);
    QCOMPARE(stl.stats.min[axis[plane]], -1.f);
    QCOMPARE(stl.stats.max[axis[plane]], 0.f);
    StlProcess::stl_calculate_volume(&stl);
    QVERIFY(std::abs(stl.stats.volume - 1.f / 6.f) < 1e-6f);
    QCOMPARE(stl.stats.facets_reversed, 3);
    StlProcess::stl_verify_neighbors_1(&stl);
    QCOMPARE(stl.stats.backwards_edges, 0);
}

// stl_translate is absolute and puts the minimum corner at the given point, so (2, 3, 4) goes to
// the origin. The relative form adds its offset to what is there.
void tst_StlTransform::moves()
{
    stl_file stl = makeStore(tetrahedronFacets(stl_vertex(2, 3, 4)));
    stl_translate(&stl, 0, 0, 0);
    QCOMPARE(stl.stats.min, stl_vertex(0, 0, 0));
    QCOMPARE(stl.stats.max, stl_vertex(1, 1, 1));
    QCOMPARE(stl.facet_start[3].vertex[2], stl_vertex(0, 0, 1));
    StlProcess::stl_translate_relative(&stl, 1, -1, 0.5f);
    QCOMPARE(stl.stats.min, stl_vertex(1, -1, 0.5f));
    QCOMPARE(stl.stats.max, stl_vertex(2, 0, 1.5f));
    QCOMPARE(stl.facet_start[3].vertex[2], stl_vertex(1, -1, 1.5f));
    QCOMPARE(stl.stats.size, stl_vertex(1, 1, 1));

    // With no facets there is nothing to measure, so the old minimum must survive.
    stl_file empty;
    empty.stats.min = stl_vertex(5, 5, 5);
    StlProcess::stl_get_size(&empty);
    QCOMPARE(empty.stats.min, stl_vertex(5, 5, 5));
}

// Volume scales by the product of the factors: 1/6 * 2 * 3 * 0.5 = 0.5.
void tst_StlTransform::scaling()
{
    stl_file stl = linkedTetrahedron();
    StlProcess::stl_calculate_volume(&stl);
    stl_scale_versor(&stl, stl_vertex(2, 3, 0.5f));
    QCOMPARE(stl.facet_start[3].vertex[1], stl_vertex(0, 3, 0));
    QCOMPARE(stl.stats.max, stl_vertex(2, 3, 0.5f));
    QVERIFY(std::abs(stl.stats.volume - 0.5f) < 1e-6f);
    stl_file unmeasured = linkedTetrahedron();
    stl_scale_versor(&unmeasured, stl_vertex(2, 2, 2));
    // A volume of -1 stands for not measured, so it must not be multiplied; scaling it by 8 would
    // give -8.
    QCOMPARE(unmeasured.stats.volume, -1.f);
}

// A negative volume makes stl_calculate_volume reverse all four facets, count them and store the
// positive value. The normals must then equal those of the outward tetrahedron.
void tst_StlTransform::inwardMeshReversedByVolume()
{
    std::vector<Triangle> inward;
    for (const Triangle &t : tetrahedronFacets())
        inward.push_back(reversed(t));
    stl_file stl = makeStore(inward);
    stl_check_facets_exact(&stl);
    StlProcess::stl_calculate_volume(&stl);
    QVERIFY(std::abs(stl.stats.volume - 1.f / 6.f) < 1e-6f);
    QCOMPARE(stl.stats.facets_reversed, 4);
    for (size_t i = 0; i < 4; ++i)
        QCOMPARE(stl.facet_start[i].normal,
                 stl_facet_normal(makeStore({tetrahedronFacets()[i]}).facet_start[0]));
    StlProcess::stl_verify_neighbors_1(&stl);
    QCOMPARE(stl.stats.backwards_edges, 0);
}

void tst_StlTransform::linkCheck()
{
    stl_file closed = linkedTetrahedron();
    QCOMPARE(captureStdout([&] { StlProcess::stl_verify_neighbors_1(&closed); }), QByteArray());
    QCOMPARE(closed.stats.backwards_edges, 0);

    const stl_vertex a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(1, 1, 0);
    stl_file pair = makeStore({{a, b, c}, {b, d, c}});
    stl_check_facets_exact(&pair);
    // Moves one end of the shared edge after linking, so the link stays while the coordinates no
    // longer match.
    pair.facet_start[1].vertex[2] = stl_vertex(0, 1.5f, 0);
    const QByteArray printed = captureStdout([&] { StlProcess::stl_verify_neighbors_1(&pair); });
    QCOMPARE(printed.count("first facet"), 2);
    QCOMPARE(printed.count("second facet"), 2);
    QVERIFY(printed.startsWith("facet (0)/ first facet\n  vertex 0/0  0.00000000E+00"));
    QVERIFY(printed.contains("facet (1)/ first facet\n"));
    // Two reports, one from each side, with two facets of three vertices: 2 * 2 * 3 = 12.
    QCOMPARE(printed.count("  vertex "), 12);

    // Linked facets of opposite orientation count once from each side.
    stl_file backwards = makeStore({{a, b, c}, reversed({b, d, c})});
    stl_check_facets_exact(&backwards);
    QCOMPARE(captureStdout([&] { StlProcess::stl_verify_neighbors_1(&backwards); }), QByteArray());
    QCOMPARE(backwards.stats.backwards_edges, 2);
}

// A tolerance alone starts no nearby pass: with the exact and nearby checks off, only the volume
// is computed. The facets stay unlinked, with -1 as neighbour.
void tst_StlTransform::repairWithoutFlagsOnlyMeasures()
{
    std::vector<Triangle> triangles = tetrahedronFacets();
    triangles.pop_back();
    stl_file stl = makeStore(triangles);
    stl.stats.shortest_edge_extent = 0.5f;
    const QByteArray printed = captureStdout([&] {
        stl_repair(&stl, false, false, true, 0.5f, false, 0, false, 2, false, false, false, false,
                   false, true);
    });
    QCOMPARE(printed, QByteArray("Calculating volume...\n"));
    QCOMPARE(int(stl.stats.number_of_facets), 3);
    QCOMPARE(stl.stats.connected_edge_count, 0);
    QCOMPARE(stl.neighbors_start[0].adjacent[0], -1);
    QVERIFY(stl.stats.volume >= 0.f);
}

// The second pass is wider by 0.000173, which matches the diagonal of the unit extents, 1.732,
// divided by 10000.
void tst_StlTransform::repairNearbyPasses_data()
{
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("no iterations")
        << 0 << QByteArray("Checking exact...\nCalculating volume...\nVerifying neighbors...\n");
    QTest::newRow("one pass at the shortest edge")
        << 1
        << QByteArray("Checking exact...\nChecking nearby. Tolerance= 0.250000 Iteration=1 of 1... "
                      " Fixed 0 edges.\n"
                      "Calculating volume...\nVerifying neighbors...\n");
    QTest::newRow("two passes, the second raised by the increment")
        << 2
        << QByteArray("Checking exact...\nChecking nearby. Tolerance= 0.250000 Iteration=1 of 2... "
                      " Fixed 0 edges.\n"
                      "Checking nearby. Tolerance= 0.250173 Iteration=2 of 2...  Fixed 0 edges.\n"
                      "Calculating volume...\nVerifying neighbors...\n");
}

void tst_StlTransform::repairNearbyPasses()
{
    QFETCH(int, iterations);
    QFETCH(QByteArray, expected);
    // One face is removed to leave open edges; on a closed mesh the nearby check is skipped, as
    // repairFixAll shows.
    std::vector<Triangle> triangles = tetrahedronFacets();
    triangles.pop_back();
    stl_file stl = makeStore(triangles);
    // As the reader leaves it; the exact check only lowers it to the shortest edge.
    stl.stats.shortest_edge_extent = 0.25f;
    const QByteArray printed = captureStdout([&] {
        stl_repair(&stl, false, false, false, 0, false, 0, true, iterations, false, false, false,
                   false, false, true);
    });
    QCOMPARE(printed, expected);
}

// Passing true as the first flag runs the whole sequence though the single step flags are false.
// The two iterations allowed are not used, since the exact check already connects all edges.
void tst_StlTransform::repairFixAll()
{
    // A closed mesh needs nothing beyond the exact check.
    stl_file stl = makeStore(tetrahedronFacets());
    const QByteArray printed = captureStdout([&] {
        stl_repair(&stl, true, false, false, 0, false, 0, false, 2, false, false, false, false,
                   false, true);
    });
    QCOMPARE(printed,
             QByteArray("Checking exact...\nAll facets connected.  No nearby check necessary.\n"
                        "No unconnected need to be removed.\nNo holes need to be filled.\n"
                        "Checking normal directions...\nChecking normal values...\n"
                        "Calculating volume...\nVerifying neighbors...\n"));
    QCOMPARE(stl.stats.number_of_parts, 1);
    QCOMPARE(stl.stats.facets_with_3_disconnected_edges, 0);
    QVERIFY(std::abs(stl.stats.volume - 1.f / 6.f) < 1e-6f);
}

TREL_TEST_GUILESS_MAIN(tst_StlTransform)
#include "tst_stltransform.moc"
