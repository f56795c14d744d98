#include "TrelTestMain.h"
#include "TrelTestModels.h"

#include "meshlib/TrelMeshClip.h"
#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelMeshFinish.h"
#include "meshlib/TrelMeshOperations.h"
#include "meshlib/TrelRepairMark.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>

#include <QSharedPointer>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

using ToolMesh = QSharedPointer<TrelModelData>;

ToolMesh toolMeshOf(const QList<QVector3D> &vertices, const QList<unsigned int> &indices)
{
    auto mesh = ToolMesh::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(vertices));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    mesh->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(indices.size()));
    return mesh;
}

ToolMesh toolArch()
{
    const TrelTestModels::MeshArrays a = TrelTestModels::archArrays();
    return toolMeshOf(a.vertices, a.indices);
}

// The arch without the triangles of segments [from, to) of one side, as the trimming
// leaves it.
ToolMesh toolTrimmed(int from, int to, unsigned side)
{
    const TrelTestModels::MeshArrays a = TrelTestModels::archArrays();
    QList<unsigned int> kept;
    for (qsizetype t = 0; t + 2 < a.indices.size(); t += 3) {
        const qsizetype triangle = t / 3, segment = triangle / 8;
        if (segment >= from && segment < to && unsigned(triangle % 8) / 2 == side)
            continue;
        kept << a.indices[t] << a.indices[t + 1] << a.indices[t + 2];
    }
    return toolMeshOf(a.vertices, kept);
}

ToolMesh toolSceneMesh(const TrelSurfaceMesh &mesh)
{
    auto data = ToolMesh::create();
    offToModelData(mesh, *data);
    return data;
}

// The repair panel's way: the soup oriented, then every hole filled.
ToolMesh toolRepaired(const TrelModelData &data, bool fair)
{
    TrelSurfaceMesh mesh;
    if (!trelOrientedSoupMesh(data, mesh).ok())
        return {};
    trelFillAllHoles(mesh, fair);
    if (trelIsClosed(mesh) && trelVolume(mesh) < 0)
        trelReverseOrientation(mesh);
    return toolSceneMesh(mesh);
}

// The split's plane clip at height z, keeping the part below (lower) or above.
ToolMesh toolSplitPart(const TrelModelData &data, float z, bool lower)
{
    TrelSurfaceMesh mesh;
    if (!TrelModelDataToOffInternal(data, mesh).ok())
        return {};
    const double sign = lower ? 1.0 : -1.0;
    if (!trelClipByPlane(mesh, 0, 0, sign, -sign * double(z), true).ok())
        return {};
    return toolSceneMesh(mesh);
}

// The dental editor's bump, ten strokes on the top of the arch's middle.
ToolMesh toolBumped()
{
    ToolMesh mesh = toolArch();
    TrelMeshPreparation::rebuildArrays(*mesh);
    // Triangle 12 * 8 + 4 lies on the top of segment 12; its corners are the region.
    const int corner = 3 * (12 * 8 + 4);
    mesh->setFairingCenter(corner);
    for (int stroke = 0; stroke < 10; ++stroke)
        mesh->surfaceFairingLoop(1, {corner, corner + 1, corner + 2}, {}, 0.9f, 3.0f);
    return mesh;
}

ToolMesh withLump(const ToolMesh &base, const QVector3D &lo, const QVector3D &hi)
{
    QList<QVector3D> v = *base->getVertexArray();
    QList<unsigned int> f = *base->getIndexArray();
    const unsigned first = unsigned(v.size());
    for (int i = 0; i < 8; ++i)
        v << QVector3D(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z());
    for (unsigned i : {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5})
        f << first + i;
    return toolMeshOf(v, f);
}

// CGAL's own answers on the mesh's soup as it stands (no repair): whether it is a polygon
// mesh at all, closed, and free of self-intersections.
struct CgalVerdict
{
    bool polygonMesh = false;
    bool closed = false;
    bool selfIntersects = false;
};

CgalVerdict cgalVerdictOf(const TrelModelData &data)
{
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Point = Kernel::Point_3;
    namespace PMP = CGAL::Polygon_mesh_processing;
    std::vector<Point> points;
    for (const QVector3D &p : *data.getVertexArray())
        points.emplace_back(p.x(), p.y(), p.z());
    std::vector<std::array<std::size_t, 3>> faces;
    const QList<unsigned int> &f = *data.getIndexArray();
    for (qsizetype t = 0; t + 2 < f.size(); t += 3)
        faces.push_back({f[t], f[t + 1], f[t + 2]});
    CgalVerdict verdict;
    if (faces.empty() || !PMP::is_polygon_soup_a_polygon_mesh(faces))
        return verdict;
    CGAL::Surface_mesh<Point> mesh;
    PMP::polygon_soup_to_polygon_mesh(points, faces, mesh);
    verdict.polygonMesh = true;
    verdict.closed = CGAL::is_closed(mesh);
    verdict.selfIntersects = PMP::does_self_intersect(mesh);
    return verdict;
}

} // namespace

// CGAL's count of crossing pairs is `pairs` (any, where -1; told in counted), and so is the
// mark's search.
void countsAsCgal(const QList<QVector3D> &vertices, const QList<unsigned int> &indices, int pairs,
                  int *counted = nullptr)
{
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Point = Kernel::Point_3;
    using Mesh = CGAL::Surface_mesh<Point>;
    namespace PMP = CGAL::Polygon_mesh_processing;
    std::vector<Point> points;
    for (const QVector3D &p : vertices)
        points.emplace_back(p.x(), p.y(), p.z());
    std::vector<std::array<std::size_t, 3>> faces;
    for (qsizetype t = 0; t + 2 < indices.size(); t += 3)
        faces.push_back({indices[t], indices[t + 1], indices[t + 2]});
    Mesh mesh;
    PMP::polygon_soup_to_polygon_mesh(points, faces, mesh);
    std::vector<std::pair<Mesh::Face_index, Mesh::Face_index>> cgal;
    PMP::self_intersections(mesh, std::back_inserter(cgal));
    // -1: whatever CGAL counts.
    if (pairs >= 0)
        QCOMPARE(int(cgal.size()), pairs);
    pairs = int(cgal.size());
    if (counted)
        *counted = pairs;
    const TrelCrossingSearch found = trelFindCrossings(*toolMeshOf(vertices, indices));
    QVERIFY(found.complete);
    QCOMPARE(found.pairs, pairs);
}

// Every tool result on the arch is marked exactly when it is open or non-manifold, by the
// project's census, and CGAL agrees on what it is.
class tst_ToolResultsCgal : public QObject
{
    Q_OBJECT

private slots:
    void markAgreesWithCgal_data();
    void markAgreesWithCgal();
    void crossingsInOnePlaneAsCgalCounts_data();
    void crossingsInOnePlaneAsCgalCounts();
    void crossingsAFloatStepApartAsCgalCounts_data();
    void crossingsAFloatStepApartAsCgalCounts();
    void fansRoundACornerAsCgalCounts_data();
    void fansRoundACornerAsCgalCounts();
    void fansAmongManyAsCgalCounts_data();
    void fansAmongManyAsCgalCounts();
    void crowdedLooseTrianglesAsCgalCounts_data();
    void crowdedLooseTrianglesAsCgalCounts();
};

void tst_ToolResultsCgal::markAgreesWithCgal_data()
{
    QTest::addColumn<std::function<ToolMesh()>>("make");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("selfIntersects");
    const auto repairedArch = [] { return toolRepaired(*toolTrimmed(10, 13, 1), false); };
    QTest::newRow("arch as loaded") << std::function<ToolMesh()>(toolArch) << false << false;
    QTest::newRow("trimmed") << std::function<ToolMesh()>([] { return toolTrimmed(10, 13, 1); })
                             << true << false;
    QTest::newRow("trimmed, repaired") << std::function<ToolMesh()>(repairedArch) << false << false;
    QTest::newRow("trimmed, repaired with fairing")
        << std::function<ToolMesh()>([] { return toolRepaired(*toolTrimmed(4, 9, 2), true); })
        << false << false;
    QTest::newRow("split of the repaired arch, lower part") << std::function<ToolMesh()>(
        [repairedArch] { return toolSplitPart(*repairedArch(), 5, true); })
                                                            << false << false;
    QTest::newRow("split of the repaired arch, upper part") << std::function<ToolMesh()>(
        [repairedArch] { return toolSplitPart(*repairedArch(), 5, false); })
                                                            << false << false;
    QTest::newRow("bump brush") << std::function<ToolMesh()>(toolBumped) << false << false;
    // A second closed body on one edge: closed, but that edge carries four triangles.
    QTest::newRow("non-manifold repair result") << std::function<ToolMesh()>([] {
        ToolMesh arch = toolArch();
        QList<QVector3D> v = *arch->getVertexArray();
        QList<unsigned int> f = *arch->getIndexArray();
        const unsigned p = 50, q = 51, r = unsigned(v.size()), t = r + 1;
        const QVector3D mid = (v[int(p)] + v[int(q)]) / 2;
        v << mid + QVector3D(0, 0, 4) + QVector3D(1, 0, 0)
          << mid + QVector3D(0, 0, 4) - QVector3D(1, 0, 0);
        f << p << r << q << p << q << t << p << t << r << q << r << t;
        return toolMeshOf(v, f);
    }) << true << false;
    // A lump through the wall is neither open nor non-manifold; the mark's crossing search
    // sees the crossing, as CGAL does.
    QTest::newRow("closed, crossing itself") << std::function<ToolMesh()>([] {
        return withLump(toolArch(), QVector3D(-1, 21, 4), QVector3D(1, 25, 6));
    }) << true << true;
}

void tst_ToolResultsCgal::markAgreesWithCgal()
{
    QFETCH(std::function<ToolMesh()>, make);
    QFETCH(bool, marked);
    QFETCH(bool, selfIntersects);
    const ToolMesh mesh = make();
    QVERIFY(mesh);
    const TrelMeshOpenings openings = trelFindOpenings(*mesh);
    const CgalVerdict cgal = cgalVerdictOf(*mesh);
    qInfo().noquote() << QTest::currentDataTag() << "| census clean:" << openings.clean()
                      << "| CGAL polygon mesh:" << cgal.polygonMesh << "is_closed:" << cgal.closed
                      << "does_self_intersect:" << cgal.selfIntersects
                      << "| Needs Repair:" << trelNeedsRepair(openings);
    QCOMPARE(trelNeedsRepair(*mesh), marked);
    // The project's check and CGAL's agree on closed, manifold and free of crossings.
    QCOMPARE(!marked, cgal.polygonMesh && cgal.closed && !cgal.selfIntersects);
    QCOMPARE(cgal.selfIntersects, selfIntersects);
}

// Triangles in one plane are decided in that plane: each way two of them can meet there,
// in a plane the first view shows and in one it shows edge-on, counted as CGAL counts them.
void tst_ToolResultsCgal::crossingsInOnePlaneAsCgalCounts_data()
{
    QTest::addColumn<QList<QVector3D>>("vertices");
    QTest::addColumn<QList<unsigned int>>("indices");
    QTest::addColumn<int>("pairs");
    const QList<QVector3D> fan{{0, 0, 0},  {4, 0, 0}, {0, 4, 0}, {3, 3, 0},
                               {-4, 1, 0}, {2, 1, 0}, {1, 2, 0}, {-1, -4, 0}};
    QTest::newRow("one corner shared, overlapping")
        << fan << QList<unsigned int>{0, 1, 2, 0, 5, 6} << 1;
    QTest::newRow("one corner shared, apart") << fan << QList<unsigned int>{0, 1, 2, 0, 4, 7} << 0;
    QTest::newRow("one edge shared, folded onto each other")
        << fan << QList<unsigned int>{0, 1, 2, 1, 0, 3} << 1;
    QTest::newRow("one edge shared, side by side")
        << fan << QList<unsigned int>{0, 1, 2, 2, 1, 3} << 0;
    const QList<QVector3D> loose{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 0},  {5, 1, 0},
                                 {1, 5, 0}, {2, 2, 0}, {6, 2, 0}, {2, 6, 0},  {6, 6, 0},
                                 {9, 6, 0}, {6, 9, 0}, {2, 0, 0}, {3, -2, 0}, {1, -2, 0}};
    QTest::newRow("nothing shared, overlapping")
        << loose << QList<unsigned int>{0, 1, 2, 3, 4, 5} << 1;
    QTest::newRow("nothing shared, a corner on the other's edge")
        << loose << QList<unsigned int>{0, 1, 2, 12, 13, 14} << 1;
    QTest::newRow("nothing shared, apart") << loose << QList<unsigned int>{0, 1, 2, 9, 10, 11} << 0;
    QList<QVector3D> upright;
    for (const QVector3D &p : loose)
        upright << QVector3D(1.5f, p.x(), p.y());
    QTest::newRow("upright plane, overlapping")
        << upright << QList<unsigned int>{0, 1, 2, 3, 4, 5} << 1;
    QTest::newRow("upright plane, apart")
        << upright << QList<unsigned int>{0, 1, 2, 9, 10, 11} << 0;
}

// Pairs that touch, cross or miss by one step of a float, on a slanted plane far from the
// origin, where the float filters must hand the decision to the exact tests.
void tst_ToolResultsCgal::crossingsAFloatStepApartAsCgalCounts_data()
{
    QTest::addColumn<QList<QVector3D>>("vertices");
    QTest::addColumn<QList<unsigned int>>("indices");
    QTest::addColumn<int>("pairs");
    // The plane z = x + y - 1000 through the first three; (1000.25, 1000.25, 1000.5) lies in
    // the triangle, (1000.5, 1000.5, 1001) on its far edge.
    const QVector3D a0(1000, 1000, 1000), a1(1001, 1000, 1001), a2(1000, 1001, 1001);
    const auto step = [](float v, float to) { return std::nextafter(v, to); };
    const auto corner = [&](float z) {
        return QList<QVector3D>{a0,
                                a1,
                                a2,
                                {1000.25f, 1000.25f, z},
                                {1000.2f, 1000.3f, 1003},
                                {1000.3f, 1000.2f, 1003.5f}};
    };
    const QList<unsigned int> apart{0, 1, 2, 3, 4, 5};
    QTest::newRow("a corner on the other's face") << corner(1000.5f) << apart << 1;
    QTest::newRow("a corner a step above the other's face")
        << corner(step(1000.5f, 2000)) << apart << 0;
    QTest::newRow("a corner a step through the other's face")
        << corner(step(1000.5f, 0)) << apart << 1;
    // Sharing the first corner: the far edge through the far edge of the other, and moved
    // by a step of a float across it.
    const auto farEdge = [&](float shift) {
        return QList<QVector3D>{a0,
                                a1,
                                a2,
                                {1000.625f + shift, 1000.625f + shift, 1001.5f},
                                {1000.375f + shift, 1000.375f + shift, 1000.5f}};
    };
    const float ulp = step(1000.5f, 2000) - 1000.5f;
    const QList<unsigned int> fan{0, 1, 2, 0, 3, 4};
    QTest::newRow("a corner shared, far edges meeting") << farEdge(0) << fan << 1;
    QTest::newRow("a corner shared, far edge moved a step") << farEdge(ulp) << fan << 1;
}

void tst_ToolResultsCgal::crossingsAFloatStepApartAsCgalCounts()
{
    QFETCH(QList<QVector3D>, vertices);
    QFETCH(QList<unsigned int>, indices);
    QFETCH(int, pairs);
    countsAsCgal(vertices, indices, pairs);
}

void tst_ToolResultsCgal::fansRoundACornerAsCgalCounts_data()
{
    QTest::addColumn<QList<QVector3D>>("vertices");
    QTest::addColumn<QList<unsigned int>>("indices");
    QTest::addColumn<int>("pairs");
    // Triangles round the corner at the origin, one to each next point of the rim (the last
    // back to the first), the rim's points at the given angles (degrees) and heights.
    const auto fan = [](const QList<std::pair<float, float>> &rim) {
        QList<QVector3D> vertices{{0, 0, 0}};
        QList<unsigned int> indices;
        for (const auto &[angle, height] : rim) {
            const float a = qDegreesToRadians(angle);
            vertices.append({std::cos(a), std::sin(a), height});
        }
        const unsigned count = unsigned(rim.size());
        for (unsigned k = 0; k < count; ++k)
            indices << 0 << 1 + k << 1 + (k + 1) % count;
        return std::pair{vertices, indices};
    };
    const auto row = [&](const char *name, const QList<std::pair<float, float>> &rim, int pairs) {
        const auto [vertices, indices] = fan(rim);
        QTest::newRow(name) << vertices << indices << pairs;
    };
    row("once round, up and down",
        {{0, 0.3f}, {60, -0.3f}, {120, 0.3f}, {180, -0.3f}, {240, 0.3f}, {300, -0.3f}}, 0);
    // Twice round: the first round's triangles go up and down through the flat second
    // round's, which they share only the corner with.
    row("twice round, through each other",
        {{0, 0.3f},
         {60, -0.3f},
         {120, 0.3f},
         {180, -0.3f},
         {240, 0.3f},
         {300, -0.3f},
         {0, 0},
         {60, 0},
         {120, 0},
         {180, 0},
         {240, 0},
         {300, 0}},
        5);
    // Once round in all, but one triangle turned back over its neighbour's.
    row("once round, one turned back",
        {{0, -0.3f}, {100, 0.3f}, {60, 0.3f}, {160, -0.3f}, {240, 0.3f}, {300, -0.3f}}, 1);
}

void tst_ToolResultsCgal::fansRoundACornerAsCgalCounts()
{
    QFETCH(QList<QVector3D>, vertices);
    QFETCH(QList<unsigned int>, indices);
    QFETCH(int, pairs);
    countsAsCgal(vertices, indices, pairs);
}

void tst_ToolResultsCgal::fansAmongManyAsCgalCounts_data()
{
    fansRoundACornerAsCgalCounts_data();
}

// The same fans among thousands of loose triangles: the first half of a fan's triangles
// after the first loose one, the rest after all the others, and its vertices numbered after
// theirs, so that the search meets a fan's corner in triangles far apart in the list and
// numbered far from the triangles round them.
void tst_ToolResultsCgal::fansAmongManyAsCgalCounts()
{
    QFETCH(QList<QVector3D>, vertices);
    QFETCH(QList<unsigned int>, indices);
    QFETCH(int, pairs);
    constexpr unsigned loose = 5000;
    QList<QVector3D> many;
    QList<unsigned int> manyIndices;
    const auto addLoose = [&](unsigned from, unsigned to) {
        for (unsigned i = from; i < to; ++i)
            manyIndices << 3 * i << 3 * i + 1 << 3 * i + 2;
    };
    for (unsigned i = 0; i < loose; ++i) {
        const QVector3D at(20.0f + 2.0f * float(i % 100), 20.0f + 2.0f * float(i / 100), 0);
        many << at << at + QVector3D(1, 0, 0) << at + QVector3D(0, 1, 0);
    }
    many += vertices;
    const qsizetype half = indices.size() / 6 * 3;
    addLoose(0, 1);
    for (qsizetype k = 0; k < half; ++k)
        manyIndices << 3 * loose + indices[k];
    addLoose(1, loose);
    for (qsizetype k = half; k < indices.size(); ++k)
        manyIndices << 3 * loose + indices[k];
    countsAsCgal(many, manyIndices, pairs);
}

// Loose triangles (no corner shared) crowded in a small box, their corners on a grid of a
// few steps an axis: many pairs whose shadows along an axis touch, overlap or miss by a
// step (corners on the lines of the other's edges, edges along one line) while in space
// they lie above each other, meet or cross. Far from the origin the steps are tenths, which
// floats round (near a line is then not on it, and the filters must leave what they cannot
// tell to the exact tests), or a float's own step; a flat row keeps every corner in one
// plane, a slab row in two.
void tst_ToolResultsCgal::crowdedLooseTrianglesAsCgalCounts_data()
{
    QTest::addColumn<QList<QVector3D>>("vertices");
    QTest::addColumn<QList<unsigned int>>("indices");
    const auto crowd = [](unsigned seed, int triangles, float origin, float step,
                          std::array<int, 3> steps) {
        std::mt19937 random(seed);
        QList<QVector3D> vertices;
        QList<unsigned int> indices;
        while (vertices.size() < 3 * triangles) {
            // Corners within a reach of three steps of a place in the box.
            std::array<int, 3> place, reach;
            for (std::size_t axis = 0; axis < 3; ++axis) {
                reach[axis] = std::min(3, steps[axis]);
                place[axis] = int(random() % unsigned(steps[axis] - reach[axis] + 1));
            }
            std::array<std::array<int, 3>, 3> k;
            for (auto &corner : k)
                for (std::size_t axis = 0; axis < 3; ++axis)
                    corner[axis] = place[axis] + int(random() % unsigned(reach[axis] + 1));
            // No corners on one line: those are pairs with themselves, not with each other.
            const std::array<long, 3> u{k[1][0] - k[0][0], k[1][1] - k[0][1], k[1][2] - k[0][2]},
                v{k[2][0] - k[0][0], k[2][1] - k[0][1], k[2][2] - k[0][2]};
            if (u[1] * v[2] - u[2] * v[1] == 0 && u[2] * v[0] - u[0] * v[2] == 0
                && u[0] * v[1] - u[1] * v[0] == 0)
                continue;
            for (const auto &corner : k) {
                indices << unsigned(vertices.size());
                vertices << QVector3D(origin + step * float(corner[0]),
                                      origin + step * float(corner[1]),
                                      origin + step * float(corner[2]));
            }
        }
        return std::pair{vertices, indices};
    };
    // The step of a float at 1024.
    const float ulp = std::nextafter(1024.0f, 2048.0f) - 1024.0f;
    const auto row = [&](const char *name, unsigned seed, int triangles, float origin, float step,
                         std::array<int, 3> steps) {
        const auto [vertices, indices] = crowd(seed, triangles, origin, step, steps);
        QTest::newRow(name) << vertices << indices;
    };
    row("in space", 1, 80, 0, 1, {6, 6, 6});
    row("in space, tenths far from the origin", 2, 80, 1000, 0.1f, {6, 6, 6});
    row("in one plane", 3, 80, 0, 1, {12, 12, 0});
    row("in one upright plane, tenths far from the origin", 4, 80, 1000, 0.1f, {0, 12, 12});
    row("in a thin slab", 5, 80, 0, 1, {10, 10, 1});
    row("in a thin slab, a float's step apart", 6, 80, 1024, ulp, {10, 1, 10});
}

void tst_ToolResultsCgal::crowdedLooseTrianglesAsCgalCounts()
{
    QFETCH(QList<QVector3D>, vertices);
    QFETCH(QList<unsigned int>, indices);
    int pairs = 0;
    countsAsCgal(vertices, indices, -1, &pairs);
    // Crowded enough to cross, loose enough to leave most pairs apart.
    const int triangles = int(indices.size() / 3);
    QVERIFY(pairs > 0);
    QVERIFY(pairs < triangles * (triangles - 1) / 4);
}

void tst_ToolResultsCgal::crossingsInOnePlaneAsCgalCounts()
{
    QFETCH(QList<QVector3D>, vertices);
    QFETCH(QList<unsigned int>, indices);
    QFETCH(int, pairs);
    countsAsCgal(vertices, indices, pairs);
}

TREL_TEST_GUILESS_MAIN(tst_ToolResultsCgal)
#include "tst_toolresultscgal.moc"
