#include "RepairTestMeshes.h"
#include "TrelTestMain.h"

#include "meshfix/TrelHalfEdgeRepair.h"
#include "meshfix/TrelModelRepair.h"

#include <QElapsedTimer>
#include <QSet>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

using namespace RepairTest;

namespace {

// A fan of four triangles about the origin whose last spoke ends gap away from the first
// one's rim corner: the open spokes P5 -> O and O -> P1 face each other across the slit.
QSharedPointer<TrelModelData> slitFan(float gap)
{
    const QList<QVector3D> v{{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {gap, 1, 0}};
    return makeMesh(v, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}});
}

// A flat fan with an open rim of the given number of edges.
QSharedPointer<TrelModelData> openDisk(int rim)
{
    QList<QVector3D> v{{0, 0, 0}};
    QList<Triangle> t;
    for (int k = 0; k < rim; ++k) {
        const double a = 2.0 * M_PI * k / rim;
        v.append(QVector3D(float(10 * std::cos(a)), float(10 * std::sin(a)), 0));
    }
    for (int k = 0; k < rim; ++k)
        t.append({0, unsigned(1 + k), unsigned(1 + (k + 1) % rim)});
    return makeMesh(v, t);
}

// A flat strip of columns quads wide, two quads high, slit along its middle from the left
// end to the last column: the slit's upper side lies gap above its lower side. The strip
// climbs slowly, so that the slit's corners lie at all heights within a search cell. Its
// open edges (the slit's and the rim's) form one list longer than a short one.
QSharedPointer<TrelModelData> slitStrip(int columns, float gap)
{
    QList<QVector3D> v;
    const auto point
        = [](int x, float y) { return QVector3D(float(x), 0.31f + 0.0137f * float(x) + y, 0); };
    const auto row = [&](int count, float y) {
        QList<unsigned> at;
        for (int x = 0; x < count; ++x) {
            at.append(unsigned(v.size()));
            v.append(point(x, y));
        }
        return at;
    };
    const int last = columns - 1; // the column that is not slit
    const QList<unsigned> bottom = row(columns + 1, -1), top = row(columns + 1, 1);
    const QList<unsigned> lower = row(last, 0), upper = row(last, gap);
    const QList<unsigned> joined{unsigned(v.size()), unsigned(v.size() + 1)};
    v.append(point(last, 0));
    v.append(point(columns, 0));
    const auto middle
        = [&](const QList<unsigned> &side, int x) { return x < last ? side[x] : joined[x - last]; };
    QList<Triangle> t;
    const auto quads = [&t](const auto &low, const auto &high, int count) {
        for (int x = 0; x < count; ++x) {
            t.append({low(x), low(x + 1), high(x + 1)});
            t.append({low(x), high(x + 1), high(x)});
        }
    };
    quads([&](int x) { return bottom[x]; }, [&](int x) { return middle(lower, x); }, columns);
    quads([&](int x) { return middle(upper, x); }, [&](int x) { return top[x]; }, columns);
    return makeMesh(v, t);
}

// Two closed tetrahedra on one shared edge (0-1): four triangles meet there.
QSharedPointer<TrelModelData> tetraPairOnAnEdge()
{
    const QList<QVector3D> v{{0, 0, 0},       {1, 0, 0},     {0.5f, 1, 0},
                             {0.5f, 0.5f, 1}, {0.5f, -1, 0}, {0.5f, -0.5f, -1}};
    return makeMesh(
        v,
        {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}, {0, 1, 4}, {0, 5, 1}, {1, 5, 4}, {4, 5, 0}});
}

// The cube with its top face (z = 1) taken off.
QSharedPointer<TrelModelData> openBox()
{
    auto box = cube();
    QList<Triangle> faces = trianglesOf(*box);
    faces.removeAt(3);
    faces.removeAt(2);
    return makeMesh(*box->getVertexArray(), faces);
}

// The cube with one bottom triangle turned the other way.
QSharedPointer<TrelModelData> cubeWithATurnedTriangle()
{
    auto box = cube();
    QList<Triangle> faces = trianglesOf(*box);
    faces[0] = {faces[0][0], faces[0][2], faces[0][1]};
    return makeMesh(*box->getVertexArray(), faces);
}

} // namespace

class tst_HalfEdgeRepair : public QObject
{
    Q_OBJECT

private slots:
    void closedMeshKeepsItsTriangles();
    void duplicates_data();
    void duplicates();
    void flippedTriangleIsDroppedAndItsHoleFilled();
    void singleOpenHalfEdgeMakesNoList();
    void weldTolerance_data();
    void weldTolerance();
    void longListsWeldAsShortOnes_data();
    void longListsWeldAsShortOnes();
    void threeEdgeHoleGetsOneTriangle();
    void equalSumsKeepTheSmallestSplit();
    void chaining_data();
    void chaining();
    void refineLeavesAFairTriangleAlone();
    void holeSizeCap_data();
    void holeSizeCap();
    void whatIsLeftOpen_data();
    void whatIsLeftOpen();
    void unreadableMeshIsLeftAlone_data();
    void unreadableMeshIsLeftAlone();
    void staleHalfEdgesAreRebuilt();
    void sharedHalfEdgesAreReadNotWritten_data();
    void sharedHalfEdgesAreReadNotWritten();
    void splitOfASharedTriangleTakesOwnHalfEdges();
};

void tst_HalfEdgeRepair::closedMeshKeepsItsTriangles()
{
    const auto mesh = cube();
    const QList<unsigned int> before = *mesh->getIndexArray();
    TrelHalfEdgeRepair repair;
    const TrelHalfEdgeRepair::Outcome outcome = repair.run(*mesh);
    QVERIFY(outcome.ok());
    QVERIFY(!outcome.open);
    QCOMPARE(*mesh->getIndexArray(), before);
    QVERIFY(arraysInStep(*mesh));
}

void tst_HalfEdgeRepair::duplicates_data()
{
    QTest::addColumn<QList<Triangle>>("triangles");
    QTest::addColumn<QList<Triangle>>("expected");
    // The later copy goes; the one left is open all round and gets its reverse as a cap.
    QTest::newRow("same turn") << QList<Triangle>{{0, 1, 2}, {1, 2, 0}}
                               << QList<Triangle>{{0, 1, 2}, {0, 2, 1}};
    // Not duplicates: the two already close each other.
    QTest::newRow("opposite turn")
        << QList<Triangle>{{0, 1, 2}, {0, 2, 1}} << QList<Triangle>{{0, 1, 2}, {0, 2, 1}};
}

void tst_HalfEdgeRepair::duplicates()
{
    QFETCH(QList<Triangle>, triangles);
    QFETCH(QList<Triangle>, expected);
    const auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, triangles);
    TrelHalfEdgeRepair repair;
    const TrelHalfEdgeRepair::Outcome outcome = repair.run(*mesh);
    QVERIFY(outcome.ok());
    // Closed, but a triangle and its reverse bound nothing: the report names them as
    // crossing, and the model keeps its mark.
    QCOMPARE(outcome.left.openEdges, 0);
    QVERIFY(outcome.left.selfIntersections > 0);
    QVERIFY(outcome.open);
    QList<Triangle> got;
    for (const Triangle &t : trianglesOf(*mesh))
        got.append(rotated(t));
    QCOMPARE(got, expected);
    QVERIFY(closedByIndex(*mesh));
}

void tst_HalfEdgeRepair::flippedTriangleIsDroppedAndItsHoleFilled()
{
    QList<Triangle> faces = tetraFaces();
    faces.last() = {1, 3, 2}; // all three edges run the way the neighbours' do
    const auto mesh = makeMesh(tetraPoints(), faces);
    TrelHalfEdgeRepair repair;
    const TrelHalfEdgeRepair::Outcome outcome = repair.run(*mesh);
    QVERIFY(outcome.ok());
    QVERIFY(!outcome.open);
    std::multiset<Triangle> expected;
    for (const Triangle &t : tetraFaces())
        expected.insert(rotated(t));
    QCOMPARE(triangleSet(*mesh), expected);
    QVERIFY(arraysInStep(*mesh));
}

void tst_HalfEdgeRepair::singleOpenHalfEdgeMakesNoList()
{
    const auto mesh = cube();
    TrelHalfEdgeRepair repair;
    QVERIFY(repair.setMesh(*mesh));
    // One half-edge loses its partner; the partner still points back, so the part holds.
    (*mesh->getHalfEdgeArray())[0].mirror = -1;
    repair.SplitMesh2Parts();
    QCOMPARE(repair.parts.size(), 1);
    repair.RemoveDoubleTri();
    repair.FixFlippedTri();
    repair.CheckNoPair();
    QVERIFY(repair.openEdges.isEmpty());
    repair.identifyHoles();
    QVERIFY(repair.holes.isEmpty());
}

void tst_HalfEdgeRepair::weldTolerance_data()
{
    QTest::addColumn<float>("gap");
    QTest::addColumn<bool>("firstRound");
    QTest::addColumn<bool>("welded");
    QTest::newRow("inside the first round") << 0.5e-5f << true << true;
    QTest::newRow("equal to the first round's tolerance") << 1e-5f << false << true;
    QTest::newRow("beyond the last round") << 7e-5f << false << false;
}

void tst_HalfEdgeRepair::weldTolerance()
{
    QFETCH(float, gap);
    QFETCH(bool, firstRound);
    QFETCH(bool, welded);
    {
        const auto mesh = slitFan(gap);
        TrelHalfEdgeRepair repair;
        QVERIFY(repair.setMesh(*mesh));
        // Half-edge 9 runs P5 -> O, half-edge 1 runs O -> P1.
        QCOMPARE(repair.RepaireNearby(9, 1, 1e-5f), firstRound);
        if (!firstRound)
            QCOMPARE(repair.RepaireNearby(9, 1, 2e-5f), gap < 2e-5f);
    }
    const auto mesh = slitFan(gap);
    TrelHalfEdgeRepair repair;
    QVERIFY(repair.run(*mesh).ok());
    const QList<unsigned int> &indices = *mesh->getIndexArray();
    // P1 and P5 form a set of two; the first one named (P1) is its root.
    QCOMPARE(indices.contains(5), !welded);
    QCOMPARE(mesh->getVertexArray()->size(), 6); // a welded-away vertex stays in the array
    if (welded) {
        QCOMPARE(indices.mid(9, 3), (QList<unsigned int>{0, 4, 1}));
        QVERIFY(closedByIndex(*mesh));
    }
}

void tst_HalfEdgeRepair::longListsWeldAsShortOnes_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<float>("gap");
    QTest::addColumn<bool>("welded");
    QTest::newRow("in the first round") << 24 << 0.5e-5f << true;
    QTest::newRow("in the fifth round") << 24 << 4.5e-5f << true;
    QTest::newRow("beyond the last round") << 24 << 7e-5f << false;
    // Searched in blocks side by side.
    QTest::newRow("thousands of edges") << 1100 << 2.5e-5f << true;
}

// Open edges of a long list are searched by place rather than in turn: every side of a
// long slit within the rounds' tolerance still finds its partner, and none beyond it.
void tst_HalfEdgeRepair::longListsWeldAsShortOnes()
{
    QFETCH(int, columns);
    QFETCH(float, gap);
    QFETCH(bool, welded);
    const auto mesh = slitStrip(columns, gap);
    TrelHalfEdgeRepair repair;
    QVERIFY(repair.setMesh(*mesh));
    repair.SplitMesh2Parts();
    QCOMPARE(repair.parts.size(), 1);
    repair.RemoveDoubleTri();
    repair.FixFlippedTri();
    repair.CheckNoPair();
    QCOMPARE(repair.openEdges.size(), 1);
    const qsizetype slit = 2 * (columns - 1), rim = 2 * columns + 4;
    QCOMPARE(repair.openEdges.first().size(), slit + rim);
    repair.CheckNearby();
    QCOMPARE(repair.openEdges.first().size(), welded ? rim : slit + rim);
    // Each of the slit's upper corners became the lower one beneath it.
    const QList<unsigned int> &indices = *mesh->getIndexArray();
    const qsizetype used = QSet<unsigned int>(indices.cbegin(), indices.cend()).size();
    QCOMPARE(used, mesh->getVertexArray()->size() - (welded ? columns - 1 : 0));
}

void tst_HalfEdgeRepair::threeEdgeHoleGetsOneTriangle()
{
    const auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    TrelHalfEdgeRepair repair;
    QVERIFY(repair.setMesh(*mesh));
    repair.SplitMesh2Parts();
    repair.RemoveDoubleTri();
    repair.FixFlippedTri();
    repair.CheckNoPair();
    repair.identifyHoles();
    QCOMPARE(repair.holes.size(), 1);
    const QList<unsigned int> hole = repair.holes.first();
    QCOMPARE(hole.size(), 3);
    const std::vector<HalfEdge> &he = *mesh->getHalfEdgeArray();
    repair.trianglulateHoles();
    const QList<unsigned int> &indices = *mesh->getIndexArray();
    QCOMPARE(indices.size(), 6);
    QCOMPARE(indices.mid(3),
             (QList<unsigned int>{he[hole[0]].vertex, he[hole[1]].vertex, he[hole[2]].vertex}));
    QCOMPARE(rotated({indices[3], indices[4], indices[5]}), (Triangle{0, 2, 1}));
}

void tst_HalfEdgeRepair::equalSumsKeepTheSmallestSplit()
{
    // Collinear corners: every split has the same total (zero), so the first one wins.
    const QList<QVector3D> v{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 5, 0}};
    const auto mesh = makeMesh(v, {{0, 1, 4}, {2, 3, 4}});
    TrelHalfEdgeRepair repair;
    QVERIFY(repair.setMesh(*mesh));
    // Half-edges 0, 1, 3, 4 end at corners 0, 1, 2, 3.
    repair.holes = {{0, 1, 3, 4}};
    repair.trianglulateHoles();
    QCOMPARE(mesh->getIndexArray()->mid(6), (QList<unsigned int>{0, 1, 3, 1, 2, 3}));
    QCOMPARE(mesh->getNormalArray()->size(), mesh->getIndexArray()->size());
}

void tst_HalfEdgeRepair::chaining_data()
{
    QTest::addColumn<float>("gap");
    QTest::addColumn<int>("holes");
    QTest::newRow("within the epsilon") << 1.1e-7f << 1;
    QTest::newRow("1.2e-7 apart") << 1.2e-7f << 2;
}

void tst_HalfEdgeRepair::chaining()
{
    QFETCH(float, gap);
    QFETCH(int, holes);
    // Half-edge 1 ends at the origin; half-edge 4 starts gap away from it.
    const QList<QVector3D> v{{0, 1, 0}, {0, 0, 0}, {-1, 0, 0}, {gap, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const auto mesh = makeMesh(v, {{0, 1, 2}, {3, 4, 5}});
    TrelHalfEdgeRepair repair;
    QVERIFY(repair.setMesh(*mesh));
    QCOMPARE(repair.isAdjacent(1, 4, TrelHalfEdgeRepair::chainTolerance), holes == 1);
    repair.openEdges = {{1, 4}};
    repair.identifyHoles();
    QCOMPARE(repair.holes.size(), holes);
    if (holes == 1)
        QCOMPARE(repair.holes.first(), (QList<unsigned int>{4, 1}));
}

void tst_HalfEdgeRepair::refineLeavesAFairTriangleAlone()
{
    const float h = std::sqrt(3.0f) / 2;
    const auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0.5f, h, 0}}, {{0, 1, 2}});
    const QList<QVector3D> vertices = *mesh->getVertexArray();
    const QList<unsigned int> indices = *mesh->getIndexArray();
    const size_t halfEdges = mesh->getHalfEdgeArray()->size();
    TrelHalfEdgeRepair repair;
    QVERIFY(repair.setMesh(*mesh));
    QVERIFY(!repair.refine(0, 1, 2));
    QCOMPARE(*mesh->getVertexArray(), vertices);
    QCOMPARE(*mesh->getIndexArray(), indices);
    QCOMPARE(mesh->getHalfEdgeArray()->size(), halfEdges);
}

void tst_HalfEdgeRepair::holeSizeCap_data()
{
    QTest::addColumn<int>("rim");
    QTest::addColumn<bool>("filled");
    QTest::newRow("under the cap") << 300 << true;
    QTest::newRow("an open scan's rim") << 6000 << false;
}

void tst_HalfEdgeRepair::holeSizeCap()
{
    QFETCH(int, rim);
    QFETCH(bool, filled);
    const auto mesh = openDisk(rim);
    TrelHalfEdgeRepair repair(1000);
    QElapsedTimer clock;
    clock.start();
    const TrelHalfEdgeRepair::Outcome outcome = repair.run(*mesh);
    QVERIFY(outcome.ok());
    // A flat disc capped flat crosses itself (reported), so only the rim is asked about.
    QCOMPARE(outcome.left.openEdges == 0, filled);
    QCOMPARE(outcome.holesLeftOpen, filled ? 0 : 1);
    QCOMPARE(mesh->getIndexArray()->size() / 3, filled ? 2 * rim - 2 : rim);
    QVERIFY2(clock.elapsed() < 20000 * TrelTest::sanitizerSlowdown,
             "a capped hole must not take the cubic filling");
}

void tst_HalfEdgeRepair::whatIsLeftOpen_data()
{
    QTest::addColumn<QSharedPointer<TrelModelData>>("mesh");
    QTest::addColumn<int>("holes");
    QTest::addColumn<int>("openEdges");
    QTest::addColumn<int>("nonManifold");
    QTest::addColumn<int>("beyondCap");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("open box it closes") << openBox() << 0 << 0 << 0 << 0 << QStringList();
    QTest::newRow("turned triangle it replaces")
        << cubeWithATurnedTriangle() << 0 << 0 << 0 << 0 << QStringList();
    QTest::newRow("hole beyond the cap")
        << openDisk(1200) << 1 << 1200 << 0 << 1
        << QStringList{"1 hole(s)", "1200 open edge(s)", "at (0.00, 0.00, 0.00)",
                       "longer than 1000 edges", "in 1 of 1 part(s)"};
    QTest::newRow("non-manifold edge")
        << tetraPairOnAnEdge() << 0 << 0 << 1 << 0 << QStringList{"1 non-manifold edge(s)"};
}

void tst_HalfEdgeRepair::whatIsLeftOpen()
{
    QFETCH(QSharedPointer<TrelModelData>, mesh);
    QFETCH(int, holes);
    QFETCH(int, openEdges);
    QFETCH(int, nonManifold);
    QFETCH(int, beyondCap);
    QFETCH(QStringList, named);
    TrelHalfEdgeRepair repair(1000);
    const TrelHalfEdgeRepair::Outcome outcome = repair.run(*mesh);
    QVERIFY(outcome.ok());
    const TrelMeshOpenings &left = outcome.left;
    QCOMPARE(left.holes, holes);
    QCOMPARE(left.openEdges, openEdges);
    QCOMPARE(left.nonManifoldEdges, nonManifold);
    QCOMPARE(left.misorientedEdges, 0);
    QCOMPARE(outcome.holesLeftOpen, beyondCap);
    QCOMPARE(outcome.open, !named.isEmpty());
    QCOMPARE(left.clean(), named.isEmpty());
    // Whatever the repair's own topology says, the triangles agree with the census.
    QCOMPARE(closedByIndex(*mesh), named.isEmpty());
    const QString text = TrelModelRepair::leftOpenText(left, outcome.holesLeftOpen);
    for (const QString &part : named)
        QVERIFY2(text.contains(part), qPrintable(text));
    if (nonManifold > 0)
        QVERIFY2(!text.contains(QStringLiteral("hole")), qPrintable(text));
}

void tst_HalfEdgeRepair::unreadableMeshIsLeftAlone_data()
{
    QTest::addColumn<QList<unsigned int>>("indices");
    QTest::addColumn<float>("x");
    QTest::newRow("index out of range") << QList<unsigned int>{0, 1, 7} << 0.0f;
    QTest::newRow("count not a multiple of three") << QList<unsigned int>{0, 1, 2, 0} << 0.0f;
    QTest::newRow("not a number") << QList<unsigned int>{0, 1, 2}
                                  << std::numeric_limits<float>::quiet_NaN();
}

void tst_HalfEdgeRepair::unreadableMeshIsLeftAlone()
{
    QFETCH(QList<unsigned int>, indices);
    QFETCH(float, x);
    TrelModelData mesh;
    mesh.setVertexArray(QSharedPointer<QList<QVector3D>>::create(
        QList<QVector3D>{{x, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    mesh.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    TrelHalfEdgeRepair repair;
    const TrelHalfEdgeRepair::Outcome outcome = repair.run(mesh);
    QVERIFY(!outcome.ok());
    QVERIFY(!outcome.message.isEmpty());
    QCOMPARE(*mesh.getIndexArray(), indices);
    QVERIFY(!mesh.getHalfEdgeArray());
}

void tst_HalfEdgeRepair::staleHalfEdgesAreRebuilt()
{
    const auto mesh = cube();
    const QList<unsigned int> before = *mesh->getIndexArray();
    // Half-edges of another mesh, and a degenerate triangle the loader would have dropped.
    mesh->setHalfEdgeArray(QSharedPointer<std::vector<HalfEdge>>::create(5));
    mesh->getIndexArray()->append({0, 0, 1});
    TrelHalfEdgeRepair repair;
    const TrelHalfEdgeRepair::Outcome outcome = repair.run(*mesh);
    QVERIFY(outcome.ok());
    QVERIFY(!outcome.open);
    QCOMPARE(*mesh->getIndexArray(), before);
    QVERIFY(arraysInStep(*mesh));
}

void tst_HalfEdgeRepair::sharedHalfEdgesAreReadNotWritten_data()
{
    QTest::addColumn<QSharedPointer<TrelModelData>>("mesh");
    QList<Triangle> twice = trianglesOf(*cube());
    twice.append(twice[5]);
    QList<Triangle> flipped = tetraFaces();
    flipped.last() = {1, 3, 2};
    QTest::newRow("open edges welded, the rest filled") << slitFan(0.5e-5f);
    QTest::newRow("a triangle twice") << makeMesh(*cube()->getVertexArray(), twice);
    QTest::newRow("a flipped triangle") << makeMesh(tetraPoints(), flipped);
    QTest::newRow("a hole filled") << openBox();
    QTest::newRow("a non-manifold edge") << tetraPairOnAnEdge();
    QTest::newRow("a long slit welded") << slitStrip(24, 2.5e-5f);
}

// A copy of a mesh that shares its lists but has no half-edges, repaired through a share of
// the mesh's own, goes step by step where the mesh repaired itself goes, and the shared
// half-edges stay as they were.
void tst_HalfEdgeRepair::sharedHalfEdgesAreReadNotWritten()
{
    QFETCH(QSharedPointer<TrelModelData>, mesh);
    const TrelModelData &original = *mesh;
    const std::vector<HalfEdge> before = *original.getHalfEdgeArray();
    const auto copyOf = [&original](bool withHalfEdges) {
        auto copy = QSharedPointer<TrelModelData>::create();
        copy->setVertexArray(QSharedPointer<QList<QVector3D>>::create(*original.getVertexArray()));
        copy->setIndiceArray(
            QSharedPointer<QList<unsigned int>>::create(*original.getIndexArray()));
        copy->setNormalArray(QSharedPointer<QList<QVector3D>>::create(*original.getNormalArray()));
        copy->setPickedFaceArray(
            QSharedPointer<QList<QVector2D>>::create(*original.getPickedFaceArray()));
        copy->setOverlapTriangle(QSharedPointer<QMultiMap<unsigned int, unsigned int>>::create(
            *original.getOverlapTriangle()));
        if (withHalfEdges)
            copy->setHalfEdgeArray(
                QSharedPointer<std::vector<HalfEdge>>::create(*original.getHalfEdgeArray()));
        return copy;
    };
    const auto own = copyOf(true), bare = copyOf(false);
    TrelHalfEdgeRepair itself, sharing;
    QVERIFY(itself.setMesh(*own));
    sharing.sharedHalfEdges = original.shareHalfEdgeArray();
    QVERIFY(sharing.setMesh(*bare));
    QVERIFY(!bare->getHalfEdgeArray());
    const auto same = [&](const char *after) {
        QVERIFY2(itself.parts.halfEdges == sharing.parts.halfEdges, after);
        QVERIFY2(itself.parts.ends == sharing.parts.ends, after);
        QVERIFY2(itself.removal == sharing.removal, after);
        QVERIFY2(itself.openEdges == sharing.openEdges, after);
        QVERIFY2(itself.holes == sharing.holes, after);
        QVERIFY2(*own->getIndexArray() == *bare->getIndexArray(), after);
        QVERIFY2(itself.halfEdgeCount() == sharing.halfEdgeCount(), after);
        for (unsigned h = 0; h < itself.halfEdgeCount(); ++h) {
            const HalfEdge a = itself.halfEdge(h), b = sharing.halfEdge(h);
            QVERIFY2(a.vertex == b.vertex && a.mirror == b.mirror && a.next == b.next, after);
        }
    };
    // Both repairs step by step, compared after each group of steps.
    const std::vector<std::pair<const char *, std::function<void(TrelHalfEdgeRepair &)>>> steps{
        {"parts", [](TrelHalfEdgeRepair &r) { r.SplitMesh2Parts(); }},
        {"duplicate and flipped triangles",
         [](TrelHalfEdgeRepair &r) {
             r.RemoveDoubleTri();
             r.FixFlippedTri();
         }},
        {"open edges", [](TrelHalfEdgeRepair &r) { r.CheckNoPair(); }},
        {"welds", [](TrelHalfEdgeRepair &r) { r.CheckNearby(); }},
        {"holes",
         [](TrelHalfEdgeRepair &r) {
             r.dropTriangles();
             r.identifyHoles();
         }},
        {"fills", [](TrelHalfEdgeRepair &r) { r.trianglulateHoles(); }},
    };
    for (const auto &[after, run] : steps) {
        run(itself);
        run(sharing);
        same(after);
        if (QTest::currentTestFailed())
            return;
    }

    // The whole run, as the Repair command asks for it.
    const auto repaired = [&](bool withHalfEdges) {
        const auto copy = copyOf(withHalfEdges);
        TrelHalfEdgeRepair repair;
        repair.keepCornerArrays = false;
        repair.buildHalfEdges = false;
        if (!withHalfEdges)
            repair.sharedHalfEdges = original.shareHalfEdgeArray();
        const TrelHalfEdgeRepair::Outcome outcome = repair.run(*copy);
        return std::make_tuple(outcome.ok(), outcome.open, *copy->getIndexArray(), repair.origins,
                               repair.mirrors);
    };
    QVERIFY(repaired(true) == repaired(false));

    const std::vector<HalfEdge> &after = *original.getHalfEdgeArray();
    QCOMPARE(after.size(), before.size());
    for (size_t h = 0; h < before.size(); ++h) {
        QCOMPARE(after[h].vertex, before[h].vertex);
        QCOMPARE(after[h].mirror, before[h].mirror);
        QCOMPARE(after[h].next, before[h].next);
        QCOMPARE(after[h].visited, before[h].visited);
    }
}

// A centroid split changes which half-edge follows which, which the repair does not keep
// beside shared half-edges: the mesh takes its own, as it would have repaired them itself.
void tst_HalfEdgeRepair::splitOfASharedTriangleTakesOwnHalfEdges()
{
    const auto mesh = makeMesh({{0, 0, 0}, {10, 0, 0}, {5, 0.1f, 0}}, {{0, 1, 2}});
    const std::vector<HalfEdge> before = *std::as_const(*mesh).getHalfEdgeArray();
    auto own = QSharedPointer<TrelModelData>::create();
    auto bare = QSharedPointer<TrelModelData>::create();
    for (const auto &copy : {own, bare}) {
        copy->setVertexArray(QSharedPointer<QList<QVector3D>>::create(*mesh->getVertexArray()));
        copy->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(*mesh->getIndexArray()));
        copy->setNormalArray(QSharedPointer<QList<QVector3D>>::create(*mesh->getNormalArray()));
    }
    own->setHalfEdgeArray(QSharedPointer<std::vector<HalfEdge>>::create(before));
    TrelHalfEdgeRepair itself, sharing;
    QVERIFY(itself.setMesh(*own));
    sharing.sharedHalfEdges = std::as_const(*mesh).shareHalfEdgeArray();
    QVERIFY(sharing.setMesh(*bare));
    QVERIFY(itself.refine(0, 1, 2));
    QVERIFY(sharing.refine(0, 1, 2));
    QCOMPARE(*bare->getIndexArray(), *own->getIndexArray());
    QCOMPARE(*bare->getVertexArray(), *own->getVertexArray());
    QVERIFY(bare->getHalfEdgeArray());
    const std::vector<HalfEdge> &got = *std::as_const(*bare).getHalfEdgeArray();
    const std::vector<HalfEdge> &want = *std::as_const(*own).getHalfEdgeArray();
    QCOMPARE(got.size(), want.size());
    for (size_t h = 0; h < want.size(); ++h) {
        QCOMPARE(got[h].vertex, want[h].vertex);
        QCOMPARE(got[h].mirror, want[h].mirror);
        QCOMPARE(got[h].next, want[h].next);
    }
    const std::vector<HalfEdge> &after = *std::as_const(*mesh).getHalfEdgeArray();
    for (size_t h = 0; h < before.size(); ++h)
        QCOMPARE(after[h].next, before[h].next);
}

TREL_TEST_GUILESS_MAIN(tst_HalfEdgeRepair)
#include "tst_halfedgerepair.moc"
