/*
 * Tests the hull code on two levels. The half-edge mesh is first checked alone: the layout of the
 * starting tetrahedron and the reuse of freed slots. TrelQuickHull is then run on point clouds,
 * and the vertices it returns are compared with the expected ones as sets, so their order does not
 * matter. The last test walks the finished mesh itself to show that it is closed and convex.
 * Random clouds come from fixed seeds, so a failure can be repeated.
 */
#include "TrelTestMain.h"
#include "scenegraph/TrelQuickHull.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <set>

using Cloud = std::vector<QVector3D>;
// Lets a point cloud be stored in a QVariant, as a test table column requires.
Q_DECLARE_METATYPE(Cloud)

namespace {

// Drops order and duplicates. Coordinates are compared exactly, which works because hull vertices
// are input points and not computed ones.
std::set<std::tuple<float, float, float>> asSet(const Cloud &cloud)
{
    std::set<std::tuple<float, float, float>> result;
    for (const QVector3D &p : cloud)
        result.emplace(p.x(), p.y(), p.z());
    return result;
}

Cloud cubeCorners(float size)
{
    Cloud corners;
    // The three low bits of i select x, y and z: i = 5 (binary 101) gives (size, 0, size).
    for (int i = 0; i < 8; ++i)
        corners.emplace_back((i & 1) ? size : 0.0f, (i & 2) ? size : 0.0f, (i & 4) ? size : 0.0f);
    return corners;
}

// Draws points from the cube -1 to 1, keeps those inside the unit ball and pushes them out to
// radius 10. Dropping the cube's corners keeps the directions evenly spread.
Cloud spherePoints(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    Cloud cloud;
    while (int(cloud.size()) < count) {
        const QVector3D v(float(random.bounded(2.0) - 1.0), float(random.bounded(2.0) - 1.0),
                          float(random.bounded(2.0) - 1.0));
        // Vectors shorter than 0.1 are skipped too, since a direction taken from a nearly zero
        // vector is unreliable.
        if (v.lengthSquared() > 0.01f && v.lengthSquared() <= 1.0f)
            cloud.push_back(v.normalized() * 10.0f);
    }
    return cloud;
}

// Uses the same rejection as spherePoints() but does not normalise, so the points fill the volume.
Cloud ballPoints(int count, float radius, quint32 seed)
{
    QRandomGenerator random(seed);
    Cloud cloud;
    while (int(cloud.size()) < count) {
        const QVector3D v(float(random.bounded(2.0) - 1.0), float(random.bounded(2.0) - 1.0),
                          float(random.bounded(2.0) - 1.0));
        if (v.lengthSquared() <= 1.0f)
            cloud.push_back(v * radius);
    }
    return cloud;
}

Cloud concat(Cloud a, const Cloud &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

class tst_QuickHull : public QObject
{
    Q_OBJECT
private slots:
    void emptyCloud();
    void tetrahedronLayout();
    void builderReusesSlots();
    void extremes();
    void hullVertices_data();
    void hullVertices();
    void hullIsClosedAndConvex_data();
    void hullIsClosedAndConvex();
};

void tst_QuickHull::emptyCloud()
{
    TrelQuickHull hull;
    // A real hull is built first, so the checks below show that an empty cloud clears the previous
    // mesh.
    hull.buildMesh(cubeCorners(1), false);
    QVERIFY(!hull.getMeshBuilder().faces.empty());
    QVERIFY(hull.getConvexHull({}, true).empty());
    QVERIFY(hull.getMeshBuilder().faces.empty());
    QVERIFY(hull.getMeshBuilder().halfEdges.empty());
}

void tst_QuickHull::tetrahedronLayout()
{
    const TrelMeshBuilder mesh(10, 11, 12, 13);
    QCOMPARE(mesh.faces.size(), std::size_t(4));
    QCOMPARE(mesh.halfEdges.size(), std::size_t(12));
    for (unsigned e = 0; e < 12; ++e) {
        const auto &edge = mesh.halfEdges[e];
        QCOMPARE(mesh.halfEdges[edge.opposite].opposite, e);
        // Half-edges are stored in threes per face: 0 to 2 belong to face 0, 3 to 5 to face 1.
        QCOMPARE(edge.face, e / 3);
        QCOMPARE(mesh.halfEdges[mesh.halfEdges[edge.next].next].next, e);
        // Opposite half-edges run between the same two vertices in opposite directions.
        const unsigned start = mesh.halfEdges[mesh.halfEdges[mesh.halfEdges[e].next].next].vertex;
        // A half-edge stores the vertex it ends at. Two steps along next lead to its predecessor
        // in the triangle, whose end is the start of e.
        QCOMPARE(mesh.halfEdges[edge.opposite].vertex, start);
    }
    using Triple = std::array<unsigned, 3>;
    // Each face leaves out one corner: 13, 11, 12 and 10 in turn.
    QCOMPARE(mesh.getVertexIndicesOfFace(mesh.faces[0]), (Triple{11, 12, 10}));
    QCOMPARE(mesh.getVertexIndicesOfFace(mesh.faces[1]), (Triple{12, 13, 10}));
    QCOMPARE(mesh.getVertexIndicesOfFace(mesh.faces[2]), (Triple{10, 13, 11}));
    QCOMPARE(mesh.getVertexIndicesOfFace(mesh.faces[3]), (Triple{11, 13, 12}));
}

void tst_QuickHull::builderReusesSlots()
{
    TrelMeshBuilder mesh(0, 1, 2, 3);
    mesh.faces[2].outsidePoints
        = std::make_unique<std::vector<unsigned>>(std::vector<unsigned>{7, 8});
    mesh.faces[2].farthestDistance = 5.0f;
    // Disabling a face hands its outside points to the caller, so they can be given to new faces.
    const auto taken = mesh.disableFace(2);
    QVERIFY(taken && taken->size() == 2);
    QVERIFY(!mesh.faces[2].outsidePoints);
    QCOMPARE(mesh.faces[2].halfEdge, TrelMeshBuilder::Disabled);
    // The freed slot 2 is used before the array grows; the next face gets the new index 4.
    QCOMPARE(mesh.addFace(), 2u);
    // The reused face must not keep the distance of 5 from its former use.
    QCOMPARE(mesh.faces[2].farthestDistance, 0.0f);
    QCOMPARE(mesh.addFace(), 4u);

    mesh.disableHalfEdge(5);
    QCOMPARE(mesh.halfEdges[5].vertex, TrelMeshBuilder::Disabled);
    QCOMPARE(mesh.addHalfEdge(), 5u);
    QCOMPARE(mesh.addHalfEdge(), 12u);
}

void tst_QuickHull::extremes()
{
    TrelQuickHull hull;
    // Ties keep the first point; a new maximum is not tested against the minimum.
    hull.buildMesh({{0, 0, 0}, {2, -1, 5}, {2, 3, -4}, {-1, 3, 5}}, false);
    using Six = std::array<std::uint32_t, 6>;
    // The order is max x, min x, max y, min y, max z, min z, as indexes into the cloud. Points 1
    // and 2 share x = 2, and the first of them, 1, is reported.
    QCOMPARE(hull.getExtremeValues(), (Six{1, 3, 2, 1, 1, 2}));
    // The scale is the largest absolute coordinate among the extremes: z = 5 outweighs z = -4.
    QCOMPARE(hull.getScale(hull.getExtremeValues()), 5.0f);

    hull.buildMesh({{4, 5, 6}}, false);
    QCOMPARE(hull.getExtremeValues(), (Six{0, 0, 0, 0, 0, 0}));
}

void tst_QuickHull::hullVertices_data()
{
    QTest::addColumn<Cloud>("cloud");
    QTest::addColumn<Cloud>("expected");

    const Cloud cube = cubeCorners(2);
    QTest::newRow("cube with inner points")
        << concat(cube, {{1, 1, 1}, {0.5f, 1.5f, 0.2f}, {1.9f, 0.1f, 1.0f}}) << cube;
    QTest::newRow("inner points first") << concat({{1, 1, 1}, {0.3f, 0.3f, 0.3f}}, cube) << cube;
    // These points lie on the hull's surface but are not corners, so they must not become
    // vertices.
    QTest::newRow("points in the planes of the faces")
        << concat(cube, {{1, 1, 2}, {1, 0, 1}, {2, 1, 1}, {0, 1, 0}, {1, 2, 2}}) << cube;
    QTest::newRow("duplicate corners") << concat(cube, cube) << cube;

    const Cloud tetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    QTest::newRow("tetrahedron") << tetra << tetra;

    // This row and the next ones up to "three points" span no volume, so no real tetrahedron can
    // be formed from them.
    QTest::newRow("single point") << Cloud{{1, 2, 3}} << Cloud{{1, 2, 3}};
    QTest::newRow("all equal") << Cloud{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}} << Cloud{{1, 2, 3}};
    // Only the two ends of the line remain.
    QTest::newRow("collinear") << Cloud{{1, 1, 1}, {3, 3, 3}, {0, 0, 0}, {2, 2, 2}}
                               << Cloud{{0, 0, 0}, {3, 3, 3}};
    // The centre (1, 1, 5) and the edge point (1, 0, 5) drop out.
    QTest::newRow("coplanar square with centre and edge point")
        << Cloud{{0, 0, 5}, {2, 0, 5}, {1, 1, 5}, {2, 2, 5}, {0, 2, 5}, {1, 0, 5}}
        << Cloud{{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}};
    QTest::newRow("three points") << Cloud{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}
                                  << Cloud{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

    // A grid of 216 points with many coplanar and collinear ones, of which just the eight corners
    // may remain.
    Cloud grid;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            for (int z = 0; z < 6; ++z)
                grid.emplace_back(float(x), float(y), float(z));
    QTest::newRow("grid") << grid << cubeCorners(5);

    // No point of a sphere lies between others, so the 300 outer points must all be returned and
    // the inner ball must vanish.
    const Cloud sphere = spherePoints(300, 7);
    QTest::newRow("sphere with inner ball") << concat(ballPoints(500, 9.0f, 11), sphere) << sphere;
}

void tst_QuickHull::hullVertices()
{
    QFETCH(Cloud, cloud);
    QFETCH(Cloud, expected);

    TrelQuickHull hull;
    const Cloud result = hull.buildMesh(cloud, false);
    QCOMPARE(asSet(result), asSet(expected));
    // Every vertex once.
    QCOMPARE(result.size(), asSet(result).size());
}

void tst_QuickHull::hullIsClosedAndConvex_data()
{
    QTest::addColumn<Cloud>("cloud");
    QTest::newRow("ball") << ballPoints(2000, 5.0f, 3);
    QTest::newRow("sphere") << spherePoints(500, 5);
    QTest::newRow("grid") << [] {
        Cloud grid;
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
                for (int z = 0; z < 6; ++z)
                    grid.emplace_back(float(x), float(y), float(z));
        return grid;
    }();
}

void tst_QuickHull::hullIsClosedAndConvex()
{
    QFETCH(Cloud, cloud);

    TrelQuickHull hull;
    const Cloud result = hull.buildMesh(cloud, false);
    const TrelMeshBuilder &mesh = hull.getMeshBuilder();

    // Counted for the check at the end. A triangle has 3 edges, each shared by 2 faces, so E = 3F
    // / 2, and V - E + F = 2 gives F = 2V - 4. A cube with 8 corners has 12 triangles.
    int liveFaces = 0;
    std::set<unsigned> vertices;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const auto &face = mesh.faces[f];
        // Faces removed during the build stay in the array as disabled slots and are not part of
        // the hull.
        if (face.halfEdge == TrelMeshBuilder::Disabled)
            continue;
        ++liveFaces;
        unsigned he = face.halfEdge;
        for (int k = 0; k < 3; ++k) {
            const auto &edge = mesh.halfEdges[he];
            QCOMPARE(edge.face, unsigned(f));
            QVERIFY(edge.vertex != TrelMeshBuilder::Disabled);
            QCOMPARE(mesh.halfEdges[edge.opposite].opposite, he);
            // A live face next to a disabled one would mean a hole in the surface.
            QVERIFY(mesh.faces[mesh.halfEdges[edge.opposite].face].halfEdge
                    != TrelMeshBuilder::Disabled);
            vertices.insert(edge.vertex);
            he = edge.next;
        }
        // Three steps along next must lead back to the start, so the face is a triangle.
        QCOMPARE(he, face.halfEdge);
        // No input point lies clearly outside a face.
        const float scale = face.normal.length() * 20.0f;
        // The normal is not of unit length, so the plane value grows with it; the tolerance is
        // multiplied by that length to match.
        for (const QVector3D &p : cloud)
            QVERIFY(QVector3D::dotProduct(face.normal, p) + face.offset <= 1e-5f * scale);
    }
    // A closed triangulated sphere: F = 2V - 4.
    QCOMPARE(liveFaces, 2 * int(vertices.size()) - 4);
    QCOMPARE(result.size(), vertices.size());
}

TREL_TEST_GUILESS_MAIN(tst_QuickHull)
#include "tst_quickhull.moc"
