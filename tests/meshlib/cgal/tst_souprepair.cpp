#include "CgalTestMeshes.h"
#include "MeshArrays.h"
#include "TrelTestMain.h"

#include "meshlib/TrelMeshFinish.h"
#include "meshlib/TrelSoupRepair.h"
#include "meshlib/cgal/TrelSoupCheck.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelGenNormalFunctor.h"

#include <CGAL/Polygon_mesh_processing/border.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/boost/graph/helpers.h>

#include <QElapsedTimer>
#include <QSet>
#include <QVector2D>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace {

using Triangle = std::array<unsigned, 3>;

QSharedPointer<TrelModelData> makeMesh(const QList<QVector3D> &vertices,
                                       const QList<Triangle> &triangles)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    for (const Triangle &t : triangles)
        *indices << t[0] << t[1] << t[2];
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(vertices));
    mesh->setIndiceArray(indices);
    return mesh;
}

using CgalTestMeshes::tetraFaces;
using CgalTestMeshes::tetraPoints;

namespace {

// A hollowed shell: the outer surface and, inside it, a smaller one facing inwards.
void hollowShell(QList<QVector3D> &points, QList<Triangle> &faces)
{
    for (const float size : {6.0f, 2.0f})
        for (const QVector3D &p : tetraPoints)
            points << p * size + QVector3D(1, 1, 1) * (size < 3 ? 1.0f : 0.0f);
    for (const Triangle &t : tetraFaces) {
        faces << t;
        faces << Triangle{t[0] + 4, t[2] + 4, t[1] + 4};
    }
}

} // namespace

// Closed by a fresh topology pass of the result, and every array in step with it.
bool closedAndInStep(TrelModelData &mesh)
{
    const qsizetype corners = mesh.getIndexArray()->size();
    const bool inStep = mesh.getNormalArray()->size() == corners
                        && mesh.getColorArray()->size() == corners
                        && mesh.getPickedFaceArray()->size() == corners
                        && qsizetype(mesh.getHalfEdgeArray()->size()) == corners
                        && qsizetype(mesh.getFaceArray()->size()) * 3 == corners;
    TrelModelData probe;
    probe.setVertexArray(QSharedPointer<QList<QVector3D>>::create(*mesh.getVertexArray()));
    probe.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(*mesh.getIndexArray()));
    return inStep && TrelMeshPreparation::topology(probe);
}

// A fan with an open rim of the given number of edges, waving up and down by wave.
QSharedPointer<TrelModelData> openDisk(int rim, float wave)
{
    QList<QVector3D> v{{0, 0, 0}};
    QList<Triangle> t;
    for (int k = 0; k < rim; ++k) {
        const double a = 2.0 * M_PI * k / rim;
        v.append(QVector3D(float(10 * std::cos(a)), float(10 * std::sin(a)),
                           float(wave * std::sin(8 * a))));
        t.append({0, unsigned(1 + k), unsigned(1 + (k + 1) % rim)});
    }
    return makeMesh(v, t);
}

// What CGAL's own steps make of a soup: its repair of polygons of any size, its
// orientation and its surface mesh, written back without the derived arrays; whether
// that mesh is closed goes to closedMesh.
// CGAL's repair and orientation of the soup, and the surface mesh of all of it.
TrelCgal::Mesh cgalOrientedMesh(const QList<QVector3D> &points, const QList<Triangle> &triangles)
{
    std::vector<TrelCgal::Point> soupPoints;
    for (const QVector3D &p : points)
        soupPoints.emplace_back(double(p.x()), double(p.y()), double(p.z()));
    std::vector<std::vector<std::size_t>> polygons;
    for (const Triangle &t : triangles)
        polygons.push_back({t[0], t[1], t[2]});
    namespace PMP = CGAL::Polygon_mesh_processing;
    PMP::repair_polygon_soup(soupPoints, polygons);
    PMP::orient_polygon_soup(soupPoints, polygons);
    TrelCgal::Mesh built;
    PMP::polygon_soup_to_polygon_mesh(soupPoints, polygons, built);
    return built;
}

TrelModelData cgalRepaired(const QList<QVector3D> &points, const QList<Triangle> &triangles,
                           bool *closedMesh = nullptr)
{
    TrelCgal::Mesh built = cgalOrientedMesh(points, triangles);
    if (closedMesh)
        *closedMesh = CGAL::is_closed(built);
    TrelModelData repaired;
    TrelCgal::meshToModelData(built, repaired);
    return repaired;
}

// A torus of along x around quads, each two triangles, outward; the triangle of quad
// (i, j) and half h is number 2 (i * around + j) + h.
void torus(int along, int around, QList<QVector3D> &points, QList<Triangle> &triangles)
{
    const auto at = [&](int i, int j) { return unsigned((i % along) * around + (j % around)); };
    for (int i = 0; i < along; ++i)
        for (int j = 0; j < around; ++j) {
            const double u = 2.0 * M_PI * i / along, v = 2.0 * M_PI * j / around;
            const double ring = 10.0 + 4.0 * std::cos(v);
            points << QVector3D(float(ring * std::cos(u)), float(ring * std::sin(u)),
                                float(4.0 * std::sin(v)));
        }
    for (int i = 0; i < along; ++i)
        for (int j = 0; j < around; ++j) {
            triangles << Triangle{at(i, j), at(i + 1, j), at(i + 1, j + 1)};
            triangles << Triangle{at(i, j), at(i + 1, j + 1), at(i, j + 1)};
        }
}

// CGAL's own steps on the whole soup: its repair and orientation, the surface mesh of
// all of it, every boundary cycle triangulated and refined in the order CGAL lists them
// (past maxCubic edges without the cubic search), written back.
TrelModelData cgalFilled(const QList<QVector3D> &points, const QList<Triangle> &triangles,
                         int maxCubic)
{
    TrelCgal::Mesh built = cgalOrientedMesh(points, triangles);
    namespace PMP = CGAL::Polygon_mesh_processing;
    std::vector<TrelCgal::Mesh::Halfedge_index> cycles;
    PMP::extract_boundary_cycles(built, std::back_inserter(cycles));
    for (const auto h : cycles) {
        if (!built.is_border(h))
            continue;
        int length = 0;
        auto at = h;
        do {
            ++length;
            at = built.next(at);
        } while (at != h);
        std::vector<TrelCgal::Mesh::Face_index> faces;
        std::vector<TrelCgal::Mesh::Vertex_index> vertices;
        PMP::triangulate_and_refine_hole(
            built, h, std::back_inserter(faces), std::back_inserter(vertices),
            CGAL::parameters::do_not_use_cubic_algorithm(length > maxCubic));
    }
    TrelModelData filled;
    TrelCgal::meshToModelData(built, filled);
    return filled;
}

// As the placement of a new model prepares it.
TrelMeshPreparation::Prepared placementPrepares(TrelModelData &mesh)
{
    TrelMeshPreparation::Options options;
    options.weld = false;
    TrelMeshPreparation::Passes passes;
    return TrelMeshPreparation::prepare(mesh, options, passes);
}

} // namespace

class tst_SoupRepair : public QObject
{
    Q_OBJECT

private slots:
    void repairs_data();
    void repairs();
    void cleanSoupComesOutAsCgalLeavesIt_data();
    void cleanSoupComesOutAsCgalLeavesIt();
    void preparedNextGivesTheSameModel_data();
    void preparedNextGivesTheSameModel();
    void cancelLeavesTheMeshAsItWas_data();
    void cancelLeavesTheMeshAsItWas();
    void unreadableSoupIsLeftAlone_data();
    void unreadableSoupIsLeftAlone();
    void longBoundaryStaysBounded_data();
    void longBoundaryStaysBounded();
    void soupCheckAgreesWithCgal_data();
    void soupCheckAgreesWithCgal();
    void repairAgreesWithCgalsPolygonRepair_data();
    void repairAgreesWithCgalsPolygonRepair();
    void finishClosesBesideATurnedTriangle_data();
    void finishClosesBesideATurnedTriangle();
    void holesAreFilledAsOnTheWholeMesh_data();
    void holesAreFilledAsOnTheWholeMesh();
    void finishKeepsCornerListsInStep_data();
    void finishKeepsCornerListsInStep();
};

void tst_SoupRepair::repairs_data()
{
    QTest::addColumn<QList<QVector3D>>("points");
    QTest::addColumn<QList<Triangle>>("triangles");
    QTest::addColumn<int>("minTriangles");

    QTest::newRow("closed") << tetraPoints << tetraFaces << 4;
    QList<Triangle> open = tetraFaces;
    open.removeLast();
    QTest::newRow("one triangular hole") << tetraPoints << open << 4;
    QList<Triangle> flipped = tetraFaces;
    flipped.last() = {1, 3, 2};
    QTest::newRow("one face turned") << tetraPoints << flipped << 4;
    QList<Triangle> doubled = tetraFaces;
    doubled.append(tetraFaces.first());
    QTest::newRow("one face twice") << tetraPoints << doubled << 4;
    QList<QVector3D> split = tetraPoints;
    split.append(tetraPoints[1]); // the same corner twice, as in a soup
    QTest::newRow("corner written twice")
        << split << QList<Triangle>{{0, 2, 1}, {0, 4, 3}, {0, 3, 2}, {1, 2, 3}} << 4;
    QTest::newRow("no triangles") << QList<QVector3D>{} << QList<Triangle>{} << 0;
}

void tst_SoupRepair::repairs()
{
    QFETCH(QList<QVector3D>, points);
    QFETCH(QList<Triangle>, triangles);
    QFETCH(int, minTriangles);
    const auto mesh = makeMesh(points, triangles);
    int reports = 0;
    TrelSoupRepairOptions options;
    options.progress = [&reports](float) { ++reports; };
    const TrelSoupRepairResult result = trelRepairSoup(*mesh, options);
    QVERIFY(result.ok());
    QVERIFY(result.closed);
    QVERIFY(reports >= 5);
    QVERIFY(mesh->getIndexArray()->size() / 3 >= minTriangles);
    if (minTriangles > 0)
        QVERIFY(closedAndInStep(*mesh));
    // The points keep their coordinates; recentring is the caller's.
    for (const QVector3D &p : *mesh->getVertexArray())
        QVERIFY(points.contains(p));
    QVERIFY(!mesh->getBuffersCreated());
}

void tst_SoupRepair::cleanSoupComesOutAsCgalLeavesIt_data()
{
    QTest::addColumn<QList<QVector3D>>("points");
    QTest::addColumn<QList<Triangle>>("triangles");
    QTest::addColumn<bool>("closed");

    QList<QVector3D> shell;
    QList<Triangle> shellFaces;
    hollowShell(shell, shellFaces);
    QTest::newRow("closed") << tetraPoints << tetraFaces << true;
    QTest::newRow("a shell") << shell << shellFaces << true;
    QList<Triangle> open = tetraFaces;
    open.removeLast();
    QTest::newRow("clean but open") << tetraPoints << open << true;
    QList<Triangle> turned = shellFaces;
    turned[3] = {turned[3][0], turned[3][2], turned[3][1]};
    QTest::newRow("a shell with a face turned") << shell << turned << true;
}

void tst_SoupRepair::cleanSoupComesOutAsCgalLeavesIt()
{
    // What the repair gives is what CGAL's own steps give, also where it takes a welded
    // manifold soup as it stands: the same vertices, triangles and unpicked marks, and
    // every derived array rebuilt.
    QFETCH(QList<QVector3D>, points);
    QFETCH(QList<Triangle>, triangles);
    QFETCH(bool, closed);
    bool closedByCgal = false;
    TrelModelData expected = cgalRepaired(points, triangles, &closedByCgal);

    const auto mesh = makeMesh(points, triangles);
    mesh->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(3, QVector2D(1, 1)));
    const TrelSoupRepairResult result = trelRepairSoup(*mesh);
    QVERIFY(result.ok());
    QCOMPARE(result.closed, closed);
    QVERIFY(closedAndInStep(*mesh));
    if (closedByCgal) {
        QCOMPARE(*mesh->getVertexArray(), *expected.getVertexArray());
        QCOMPARE(*mesh->getIndexArray(), *expected.getIndexArray());
        QCOMPARE(*mesh->getPickedFaceArray(), *expected.getPickedFaceArray());
    } else {
        // The hole is filled past what CGAL's soup steps leave.
        QVERIFY(mesh->getIndexArray()->size() > expected.getIndexArray()->size());
    }
}

void tst_SoupRepair::preparedNextGivesTheSameModel_data()
{
    QTest::addColumn<QList<QVector3D>>("points");
    QTest::addColumn<QList<Triangle>>("triangles");
    QTest::addColumn<bool>("leftAsItStands");

    QList<QVector3D> shell;
    QList<Triangle> shellFaces;
    hollowShell(shell, shellFaces);
    QList<Triangle> open = tetraFaces;
    open.removeLast();
    QList<Triangle> turned = shellFaces;
    turned[3] = {turned[3][0], turned[3][2], turned[3][1]};
    // Two apart, one of them open: clean, yet not closed.
    QList<QVector3D> pair = tetraPoints;
    for (const QVector3D &p : tetraPoints)
        pair << p + QVector3D(10, 0, 0);
    QList<Triangle> pairFaces = tetraFaces;
    for (const Triangle &t : open)
        pairFaces << Triangle{t[0] + 4, t[1] + 4, t[2] + 4};
    const auto lifted = [](QList<QVector3D> points) {
        // Off the origin, so that the placement's recentring moves every point.
        for (QVector3D &p : points)
            p += QVector3D(3.25f, -7.5f, 11.0f);
        return points;
    };

    QTest::newRow("closed") << lifted(tetraPoints) << tetraFaces << true;
    QTest::newRow("a shell") << lifted(shell) << shellFaces << true;
    QTest::newRow("clean but open") << tetraPoints << open << false;
    QTest::newRow("two parts, one open") << pair << pairFaces << false;
    QTest::newRow("a shell with a face turned") << shell << turned << false;
    QTest::newRow("no triangles") << QList<QVector3D>{} << QList<Triangle>{} << true;
}

void tst_SoupRepair::preparedNextGivesTheSameModel()
{
    // A caller that prepares the mesh next gets the model it would get had the repair
    // built every array itself: only the arrays the preparation rebuilds are skipped.
    QFETCH(QList<QVector3D>, points);
    QFETCH(QList<Triangle>, triangles);
    QFETCH(bool, leftAsItStands);
    const auto built = makeMesh(points, triangles);
    const TrelSoupRepairResult builtResult = trelRepairSoup(*built);

    const auto skipped = makeMesh(points, triangles);
    const QList<QVector3D> *vertices = skipped->getVertexArray();
    const QList<unsigned int> *indices = skipped->getIndexArray();
    TrelSoupRepairOptions options;
    options.preparedNext = true;
    const TrelSoupRepairResult skippedResult = trelRepairSoup(*skipped, options);
    QCOMPARE(skippedResult.status, builtResult.status);
    QCOMPARE(skippedResult.closed, builtResult.closed);
    QCOMPARE(skippedResult.holes, builtResult.holes);
    QCOMPARE(skippedResult.left.triangles, builtResult.left.triangles);
    QCOMPARE(skippedResult.left.parts, builtResult.left.parts);
    QCOMPARE(skippedResult.left.clean(), builtResult.left.clean());
    if (leftAsItStands) {
        QVERIFY(skippedResult.closed);
        QCOMPARE(skipped->getVertexArray(), vertices);
        QCOMPARE(skipped->getIndexArray(), indices);
        QVERIFY(!skipped->getHalfEdgeArray());
        QVERIFY(!skipped->getNormalArray());
        QVERIFY(!skipped->getPickedFaceArray());
    } else {
        QVERIFY(skipped->getHalfEdgeArray());
    }

    const TrelMeshPreparation::Prepared a = placementPrepares(*built);
    const TrelMeshPreparation::Prepared b = placementPrepares(*skipped);
    QVERIFY(a.ok());
    QVERIFY(b.ok());
    QCOMPARE(b.closed, a.closed);
    MeshlibTest::compareEveryArray(*skipped, *built);
}

void tst_SoupRepair::cancelLeavesTheMeshAsItWas_data()
{
    QTest::addColumn<QList<Triangle>>("triangles");
    QTest::addColumn<float>("cancelAt");
    QList<Triangle> open = tetraFaces;
    open.removeLast();
    QList<Triangle> turned = tetraFaces;
    turned.last() = {1, 3, 2};
    QTest::newRow("clean with a hole, before the surface mesh") << open << 0.5f;
    QTest::newRow("clean with a hole, before the filling") << open << 0.7f;
    QTest::newRow("a face turned, before the surface mesh") << turned << 0.5f;
}

void tst_SoupRepair::cancelLeavesTheMeshAsItWas()
{
    // A cancel before the write-back leaves every array as it was, the picked marks too: a
    // clean soup with a hole goes to the filling without its arrays rebuilt first.
    QFETCH(QList<Triangle>, triangles);
    QFETCH(float, cancelAt);
    const auto mesh = makeMesh(tetraPoints, triangles);
    const QList<QVector2D> marks(3 * triangles.size(), QVector2D(1, 1));
    mesh->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(marks));
    const QList<unsigned int> indices = *mesh->getIndexArray();
    std::atomic<bool> cancel{false};
    TrelSoupRepairOptions options;
    options.cancel = &cancel;
    options.progress = [&cancel, cancelAt](float done) {
        if (done >= cancelAt)
            cancel = true;
    };
    const TrelSoupRepairResult result = trelRepairSoup(*mesh, options);
    QVERIFY(result.cancelled());
    QCOMPARE(*mesh->getVertexArray(), tetraPoints);
    QCOMPARE(*mesh->getIndexArray(), indices);
    QCOMPARE(*mesh->getPickedFaceArray(), marks);
    QVERIFY(!mesh->getHalfEdgeArray());
    QVERIFY(!mesh->getNormalArray());
}

void tst_SoupRepair::unreadableSoupIsLeftAlone_data()
{
    QTest::addColumn<QList<unsigned int>>("indices");
    QTest::addColumn<float>("x");
    QTest::newRow("index out of range") << QList<unsigned int>{0, 1, 2, 0, 1, 9} << 0.0f;
    QTest::newRow("count not a multiple of three") << QList<unsigned int>{0, 1, 2, 3} << 0.0f;
    QTest::newRow("not a number") << QList<unsigned int>{0, 2, 1, 0, 1, 3}
                                  << std::numeric_limits<float>::quiet_NaN();
}

void tst_SoupRepair::unreadableSoupIsLeftAlone()
{
    QFETCH(QList<unsigned int>, indices);
    QFETCH(float, x);
    QList<QVector3D> points = tetraPoints;
    points[0].setX(x);
    const auto mesh = makeMesh(points, {});
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    const TrelSoupRepairResult result = trelRepairSoup(*mesh);
    QVERIFY(result.failed());
    QCOMPARE(result.message, trelCgalInvalidInput().message);
    QVERIFY(!result.closed);
    QVERIFY(!result.message.isEmpty());
    QCOMPARE(*mesh->getIndexArray(), indices);
    QVERIFY(!mesh->getHalfEdgeArray());
    QVERIFY(!repairModelData(*mesh));
}

void tst_SoupRepair::longBoundaryStaysBounded_data()
{
    QTest::addColumn<float>("wave");
    QTest::newRow("flat rim") << 0.0f;
    QTest::newRow("wavy rim") << 1.0f;
}

void tst_SoupRepair::longBoundaryStaysBounded()
{
    QFETCH(float, wave);
    // An open scan's rim: thousands of edges, past the cubic search's limit.
    const auto mesh = openDisk(3000, wave);
    QElapsedTimer clock;
    clock.start();
    const TrelSoupRepairResult result = trelRepairSoup(*mesh);
    QVERIFY(result.ok());
    QCOMPARE(result.holes, 1);
    QCOMPARE(result.closed, result.holesLeftOpen == 0);
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    qInfo() << "rim of 3000 edges:" << clock.elapsed() << "ms, closed" << result.closed;
}

using SoupPolygons = std::vector<std::vector<std::size_t>>;

void tst_SoupRepair::soupCheckAgreesWithCgal_data()
{
    QTest::addColumn<SoupPolygons>("polygons");
    QTest::addColumn<bool>("mesh");
    const SoupPolygons tetra{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    const auto shifted = [](SoupPolygons soup, std::size_t by) {
        for (auto &polygon : soup)
            for (std::size_t &v : polygon)
                v += by;
        return soup;
    };
    const auto joined = [](SoupPolygons a, const SoupPolygons &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    SoupPolygons turned = tetra;
    std::swap(turned[3][1], turned[3][2]);
    // A fan of four triangles around vertex 0, its rim 1-2-3-4 open.
    const SoupPolygons fan{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}};
    // Two fans meeting only at vertex 0.
    const SoupPolygons bowTie{{0, 1, 2}, {0, 2, 3}, {0, 4, 5}, {0, 5, 6}};

    QTest::newRow("empty") << SoupPolygons{} << true;
    QTest::newRow("closed tetrahedron") << tetra << true;
    QTest::newRow("open tetrahedron") << SoupPolygons(tetra.begin(), tetra.end() - 1) << true;
    QTest::newRow("a face turned") << turned << false;
    QTest::newRow("a face twice") << joined(tetra, {{1, 2, 3}}) << false;
    QTest::newRow("a face twice, turned") << joined(tetra, {{1, 3, 2}}) << false;
    QTest::newRow("a corner twice") << SoupPolygons{{0, 1, 0}} << false;
    QTest::newRow("a corner twice in a quad") << SoupPolygons{{0, 1, 2, 1}} << false;
    QTest::newRow("two corners") << SoupPolygons{{0, 1}} << false;
    QTest::newRow("open fan") << fan << true;
    QTest::newRow("closed fan") << joined(fan, {{0, 5, 1}}) << true;
    QTest::newRow("fans at one vertex") << bowTie << false;
    QTest::newRow("tetrahedra at one vertex") << joined(tetra, shifted(tetra, 3)) << false;
    QTest::newRow("two tetrahedra apart") << joined(tetra, shifted(tetra, 4)) << true;
    QTest::newRow("isolated points") << shifted(tetra, 10) << true;
    QTest::newRow("quads of a cube") << SoupPolygons{{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                     {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}
                                     << true;
}

void tst_SoupRepair::soupCheckAgreesWithCgal()
{
    QFETCH(SoupPolygons, polygons);
    QFETCH(bool, mesh);
    QCOMPARE(CGAL::Polygon_mesh_processing::is_polygon_soup_a_polygon_mesh(polygons), mesh);
    QCOMPARE(trelSoupIsPolygonMesh(polygons), mesh);
}

void tst_SoupRepair::repairAgreesWithCgalsPolygonRepair_data()
{
    QTest::addColumn<QList<QVector3D>>("points");
    QTest::addColumn<QList<Triangle>>("triangles");
    // Soups that the repair closes without filling a hole, so that its result is the mesh
    // of the repaired soup alone.
    QList<QVector3D> twice = tetraPoints;
    twice.append(tetraPoints[1]);
    QTest::newRow("a corner written twice, one triangle collapsing")
        << twice << QList<Triangle>{{0, 2, 1}, {0, 4, 3}, {1, 4, 2}, {0, 3, 2}, {1, 2, 3}};
    QList<QVector3D> signedZero = tetraPoints;
    signedZero.append({-0.0f, 0, 0}); // equal to the first corner as coordinates compare
    QTest::newRow("a corner written once more with -0")
        << signedZero << QList<Triangle>{{0, 2, 1}, {4, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    QTest::newRow("a face twice, turned")
        << tetraPoints << (tetraFaces + QList<Triangle>{{1, 3, 2}});
    QTest::newRow("a face twice") << tetraPoints << (tetraFaces + QList<Triangle>{{2, 3, 1}});
    QList<Triangle> turned = tetraFaces;
    turned[1] = {0, 3, 1};
    QTest::newRow("a face turned") << tetraPoints << turned;
    QList<Triangle> firstTurned = tetraFaces;
    firstTurned[0] = {1, 2, 0};
    QTest::newRow("the first face turned") << tetraPoints << firstTurned;
    // A second tetrahedron through the first one's corner 0, one of its faces turned: the
    // turn is mended and corner 0 is split into one point per tetrahedron.
    QList<QVector3D> pinched = tetraPoints;
    pinched << QVector3D(-1, 0, 0) << QVector3D(0, -1, 0) << QVector3D(0, 0, -1);
    QList<Triangle> twoTetra = tetraFaces;
    twoTetra << Triangle{0, 4, 5} << Triangle{0, 6, 4} << Triangle{0, 6, 5} << Triangle{4, 5, 6};
    QTest::newRow("two tetrahedra at one corner, a face turned") << pinched << twoTetra;
    QList<QVector3D> isolated = tetraPoints;
    isolated.prepend({5, 5, 5});
    QList<Triangle> after;
    for (const Triangle &t : tetraFaces)
        after.append({t[0] + 1, t[1] + 1, t[2] + 1});
    QTest::newRow("an isolated point first") << isolated << after;
}

void tst_SoupRepair::repairAgreesWithCgalsPolygonRepair()
{
    QFETCH(QList<QVector3D>, points);
    QFETCH(QList<Triangle>, triangles);
    TrelModelData expected = cgalRepaired(points, triangles);
    // CGAL keeps the turn of each part's first face; the repair then turns a closed part
    // that faces inwards out.
    {
        QList<unsigned int> &i = *expected.getIndexArray();
        const QList<QVector3D> &p = *expected.getVertexArray();
        double volume = 0;
        for (qsizetype k = 0; k + 2 < i.size(); k += 3)
            volume += double(
                QVector3D::dotProduct(p[i[k]], QVector3D::crossProduct(p[i[k + 1]], p[i[k + 2]])));
        if (volume < 0)
            for (qsizetype k = 0; k + 2 < i.size(); k += 3)
                std::swap(i[k + 1], i[k + 2]);
    }
    TrelMeshPreparation::rebuildArrays(expected);

    const auto mesh = makeMesh(points, triangles);
    const TrelSoupRepairResult result = trelRepairSoup(*mesh);
    QVERIFY(result.ok());
    QVERIFY(result.closed);
    QCOMPARE(result.holes, 0);
    QCOMPARE(*mesh->getVertexArray(), *expected.getVertexArray());
    QCOMPARE(*mesh->getIndexArray(), *expected.getIndexArray());
}

void tst_SoupRepair::holesAreFilledAsOnTheWholeMesh_data()
{
    QTest::addColumn<QList<int>>("gone");    // triangles taken out
    QTest::addColumn<QList<int>>("flipped"); // triangles turned
    QTest::addColumn<int>("maxCubic");
    constexpr int around = 12;
    // The six triangles around the vertex of quad (i, j).
    const auto fan = [](int i, int j) {
        const auto q = [](int a, int b) { return 2 * (a * around + b); };
        return QList<int>{q(i, j),         q(i, j) + 1,         q(i - 1, j),
                          q(i - 1, j - 1), q(i - 1, j - 1) + 1, q(i, j - 1) + 1};
    };
    QTest::newRow("one triangle") << QList<int>{101} << QList<int>{} << 1000;
    QTest::newRow("a vertex's fan") << fan(5, 5) << QList<int>{} << 1000;
    // Holes close by: vertices between them meet the triangles at both rims in fans apart.
    for (const int apart : {2, 3, 4})
        QTest::addRow("two fans %d apart", apart)
            << (fan(5, 5) + fan(5 + apart, 5 + apart / 2)) << QList<int>{} << 1000;
    QList<int> strip;
    for (int i = 3; i < 11; ++i)
        strip << 2 * (i * around + 2) << 2 * (i * around + 2) + 1;
    QTest::newRow("a strip, past the cubic search") << strip << QList<int>{} << 6;
    // Wide enough for the refinement to add vertices, which it spaces by the edges at the rim.
    QList<int> block;
    for (int i = 14; i < 18; ++i)
        for (int j = 6; j < 10; ++j)
            block << 2 * (i * around + j) << 2 * (i * around + j) + 1;
    QTest::newRow("a block of quads") << block << QList<int>{} << 1000;
    QTest::newRow("a block of quads, past the cubic search") << block << QList<int>{} << 6;
    QTest::newRow("turned triangles and three holes")
        << (fan(4, 3) + fan(12, 8) + QList<int>{300}) << QList<int>{40, 41, 200, 333} << 1000;
}

void tst_SoupRepair::holesAreFilledAsOnTheWholeMesh()
{
    // The filling works near the holes only; what it gives is what filling the surface mesh
    // of the whole soup gives, to the vertex and the triangle order.
    QFETCH(QList<int>, gone);
    QFETCH(QList<int>, flipped);
    QFETCH(int, maxCubic);
    QList<QVector3D> points;
    QList<Triangle> all;
    torus(24, 12, points, all);
    for (const int t : flipped)
        std::swap(all[t][1], all[t][2]);
    QList<Triangle> triangles;
    for (int t = 0; t < int(all.size()); ++t)
        if (!gone.contains(t))
            triangles << all[t];
    const TrelModelData expected = cgalFilled(points, triangles, maxCubic);

    const auto mesh = makeMesh(points, triangles);
    TrelSoupRepairOptions options;
    options.maxCubicHoleEdges = maxCubic;
    options.welded = true;
    const TrelSoupRepairResult result = trelRepairSoup(*mesh, options);
    QVERIFY(result.ok());
    QVERIFY(result.holes > 0);
    if (gone.size() > 20) {
        QSet<unsigned> used;
        for (const Triangle &t : std::as_const(triangles))
            used << t[0] << t[1] << t[2];
        QVERIFY(mesh->getVertexArray()->size() > used.size()); // refined
    }
    QCOMPARE(result.holesLeftOpen, 0);
    // The last stage finds nothing to mend here, so the filling's result is what is left.
    QVERIFY(!result.finish.changed());
    QVERIFY(result.closed);
    QVERIFY(result.left.clean());
    QVERIFY(closedAndInStep(*mesh));
    QCOMPARE(*mesh->getVertexArray(), *expected.getVertexArray());
    QCOMPARE(*mesh->getIndexArray(), *expected.getIndexArray());
}

TREL_TEST_GUILESS_MAIN(tst_SoupRepair)
void tst_SoupRepair::finishClosesBesideATurnedTriangle_data()
{
    QTest::addColumn<Triangle>("turned");

    // A unit box without its lid, one front triangle wound against the rest: the stage turns
    // it and, with nothing cut, closes the lid from the same round's table. The triangle's
    // rim edge sits on each of its sides in turn; turning moves the first and last.
    QTest::newRow("rim on the turned triangle's first side") << Triangle{4, 5, 0};
    QTest::newRow("rim on the turned triangle's middle side") << Triangle{0, 4, 5};
    QTest::newRow("rim on the turned triangle's last side") << Triangle{5, 0, 4};
}

void tst_SoupRepair::finishClosesBesideATurnedTriangle()
{
    QFETCH(Triangle, turned);
    const QList<QVector3D> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const QList<Triangle> box{{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, turned,    {1, 2, 6},
                              {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    const auto mesh = makeMesh(points, box);
    const TrelMeshFinishResult result = trelFinishRepair(*mesh);
    QCOMPARE(result.turnedTriangles, 1);
    QCOMPARE(result.removedTriangles, 0);
    QCOMPARE(result.addedTriangles, 2);
    // Closed and wound alike: every side runs once, against another side once.
    const QList<unsigned int> &indices = *mesh->getIndexArray();
    QCOMPARE(indices.size(), 12 * 3);
    std::map<std::pair<unsigned, unsigned>, int> sides;
    for (qsizetype t = 0; t < indices.size(); t += 3)
        for (int k = 0; k < 3; ++k)
            ++sides[{indices[t + k], indices[t + (k + 1) % 3]}];
    for (const auto &[side, count] : sides) {
        QCOMPARE(count, 1);
        QCOMPARE(sides.count({side.second, side.first}), std::size_t(1));
    }
}

void tst_SoupRepair::finishKeepsCornerListsInStep_data()
{
    QTest::addColumn<QList<int>>("finsOn"); // triangles whose first side gets a fin
    QTest::addColumn<QList<int>>("turned"); // triangles wound against the rest
    QTest::addColumn<int>("looseAt");       // where a loose triangle goes (-1: none)
    QTest::newRow("turned only") << QList<int>{} << QList<int>{7, 300, 301} << -1;
    QTest::newRow("cut at the start") << QList<int>{0} << QList<int>{} << 2;
    QTest::newRow("cut in several places, turned between")
        << QList<int>{60, 400} << QList<int>{200, 500} << 250;
    QTest::newRow("cut at the end") << QList<int>{} << QList<int>{100} << 1000;
}

// The last stage moves the triangles it keeps down over those it cuts out, in their order,
// with their normals, picked marks and origins; a turned triangle takes the normal of its
// new turn and a new origin, and the triangles it adds come last, unpicked.
void tst_SoupRepair::finishKeepsCornerListsInStep()
{
    QFETCH(QList<int>, finsOn);
    QFETCH(QList<int>, turned);
    QFETCH(int, looseAt);
    QList<QVector3D> points;
    QList<Triangle> triangles;
    torus(24, 12, points, triangles);
    for (const int t : turned)
        std::swap(triangles[t][1], triangles[t][2]);
    // Each fin makes its edge one of three triangles, all of which the stage cuts out.
    for (const int t : finsOn) {
        points << QVector3D(0, 0, 30 + float(points.size()));
        triangles.insert(t + 1,
                         Triangle{triangles[t][1], triangles[t][0], unsigned(points.size() - 1)});
    }
    if (looseAt >= 0) {
        points << QVector3D(50, 0, 0) << QVector3D(51, 0, 0) << QVector3D(50, 1, 0);
        const unsigned first = unsigned(points.size() - 3);
        triangles.insert(std::min<qsizetype>(looseAt, triangles.size()),
                         Triangle{first, first + 1, first + 2});
    }
    const auto mesh = makeMesh(points, triangles);
    const qsizetype given = triangles.size();
    TrelMeshPreparation::normals(*mesh);
    auto picked = QSharedPointer<QList<QVector2D>>::create();
    for (qsizetype t = 0; t < given; ++t)
        *picked << QVector2D(float(t), 1) << QVector2D(float(t), 2) << QVector2D(float(t), 3);
    mesh->setPickedFaceArray(picked);
    const QList<QVector3D> normalsBefore = *mesh->getNormalArray();
    const QList<QVector2D> pickedBefore = *picked;
    std::vector<std::uint32_t> origins(static_cast<std::size_t>(given));
    std::iota(origins.begin(), origins.end(), 0u);
    TrelMeshFinishOptions options;
    options.origins = &origins;
    const TrelMeshFinishResult result = trelFinishRepair(*mesh, options);
    QVERIFY(!result.refused);
    QCOMPARE(result.turnedTriangles, turned.size());
    QCOMPARE(result.removedTriangles > 0, !finsOn.isEmpty() || looseAt >= 0);

    const QList<unsigned int> &indices = *mesh->getIndexArray();
    const QList<QVector3D> &normals = *mesh->getNormalArray();
    const QList<QVector2D> &marks = *mesh->getPickedFaceArray();
    const qsizetype corners = indices.size();
    QCOMPARE(corners, 3 * (given - result.removedTriangles + result.addedTriangles));
    QCOMPARE(normals.size(), corners);
    QCOMPARE(marks.size(), corners);
    QCOMPARE(qsizetype(origins.size()), corners / 3);
    const qsizetype added = result.addedTriangles;
    std::uint32_t previous = 0;
    bool first = true;
    for (qsizetype t = 0; t < corners / 3; ++t) {
        const std::uint32_t from = origins[std::size_t(t)];
        const QVector3D *at = mesh->getVertexArray()->constData();
        if (from == TrelMeshFinishOptions::originNew) {
            const QVector3D n = trelTriangleNormal(at[indices[3 * t]], at[indices[3 * t + 1]],
                                                   at[indices[3 * t + 2]]);
            for (int k = 0; k < 3; ++k)
                QCOMPARE(normals[3 * t + k], n);
            if (t >= corners / 3 - added)
                for (int k = 0; k < 3; ++k)
                    QCOMPARE(marks[3 * t + k], QVector2D());
            continue;
        }
        QVERIFY(t < corners / 3 - added);
        QVERIFY(first || from > previous);
        first = false;
        previous = from;
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(indices[3 * t + k], triangles[from][std::size_t(k)]);
            QCOMPARE(normals[3 * t + k], normalsBefore[3 * qsizetype(from) + k]);
            QCOMPARE(marks[3 * t + k], pickedBefore[3 * qsizetype(from) + k]);
        }
    }
}

#include "tst_souprepair.moc"
