#include "CrowdedMeshes.h"
#include "TrelTestMain.h"

#include "meshlib/TrelMeshFinish.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelHalfEdgeBuilder.h"

#include <QElapsedTimer>
#include <QSharedPointer>
#include <QTest>

#include <sys/resource.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

// A torus of rows by cols vertices (rows round the tube), turned outwards: closed,
// manifold and free of crossings.
QSharedPointer<TrelModelData> torus(int rows, int cols)
{
    QList<QVector3D> points;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            const double u = 2 * M_PI * c / cols, v = 2 * M_PI * r / rows;
            const double ring = 10 + 3 * std::cos(v);
            points.append(QVector3D(float(ring * std::cos(u)), float(ring * std::sin(u)),
                                    float(3 * std::sin(v))));
        }
    QList<unsigned int> indices;
    const auto at = [rows](int c, int r) { return unsigned(c * rows + r); };
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            const int c1 = (c + 1) % cols, r1 = (r + 1) % rows;
            indices << at(c, r) << at(c1, r) << at(c1, r1) << at(c, r) << at(c1, r1) << at(c, r1);
        }
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(points));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    return mesh;
}

double volumeOf(const TrelModelData &mesh)
{
    const QList<QVector3D> &p = *mesh.getVertexArray();
    const QList<unsigned int> &i = *mesh.getIndexArray();
    double volume = 0;
    for (qsizetype k = 0; k + 2 < i.size(); k += 3)
        volume += double(QVector3D::dotProduct(p[i[k]],
                                               QVector3D::crossProduct(p[i[k + 1]], p[i[k + 2]])))
                  / 6;
    return volume;
}

QSharedPointer<TrelModelData> crowded(const QString &kind, int count)
{
    return kind == QLatin1String("tetrahedra") ? CrowdedMeshes::tetrahedraCluster(count)
                                               : CrowdedMeshes::spikeBallOf(count);
}

// The process's peak resident size so far, in MB.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

class tst_MeshFinish : public QObject
{
    Q_OBJECT

private slots:
    void closedResultHandsOnTheBuildersPartners_data();
    void closedResultHandsOnTheBuildersPartners();
    void crowdedMeshIsLeftWithinTheBounds_data();
    void crowdedMeshIsLeftWithinTheBounds();
    void cancelIsAnsweredInTheCrossingSearch_data();
    void cancelIsAnsweredInTheCrossingSearch();
    void countKeepsAtMostItsBound();
    void nonFiniteCoordinateIsRefused_data();
    void nonFiniteCoordinateIsRefused();
};

void tst_MeshFinish::closedResultHandsOnTheBuildersPartners_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("holes");
    QTest::addColumn<int>("turned");
    QTest::addColumn<int>("triangles");
    QTest::addRow("closed, left as it is") << 12 << 20 << 0 << 0 << 480;
    QTest::addRow("holes filled, in one block") << 12 << 20 << 3 << 0 << 480;
    // Over 32,768 triangles: the partners are paired in blocks side by side.
    QTest::addRow("holes filled and a triangle turned back, in blocks")
        << 60 << 300 << 5 << 1 << 36000;
}

// The stage's table, kept through its rounds, gives a closed result's half-edge partners
// exactly as the half-edge builder pairs the written triangles.
void tst_MeshFinish::closedResultHandsOnTheBuildersPartners()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, holes);
    QFETCH(int, turned);
    QFETCH(int, triangles);
    const auto mesh = torus(rows, cols);
    QList<unsigned int> &indices = *mesh->getIndexArray();
    if (volumeOf(*mesh) < 0)
        for (qsizetype k = 0; k < indices.size(); k += 3)
            std::swap(indices[k + 1], indices[k + 2]);
    // Quads taken out far apart, each a hole of four edges.
    const qsizetype n = indices.size() / 3;
    for (int h = holes; h > 0; --h)
        indices.remove(3 * (n * h / (holes + 1) / 2 * 2), 6);
    for (int t = 0; t < turned; ++t)
        std::swap(indices[3 * 7 + 1], indices[3 * 7 + 2]);
    std::vector<std::uint32_t> mirrors;
    TrelMeshFinishOptions options;
    options.mirrors = &mirrors;
    const TrelMeshFinishResult result = trelFinishRepair(*mesh, options);
    QVERIFY(!result.refused);
    QCOMPARE(result.addedTriangles, 2 * holes);
    QCOMPARE(result.turnedTriangles, turned);
    QCOMPARE(result.selfIntersections, 0);
    QCOMPARE(indices.size(), 3 * triangles);
    std::vector<HalfEdge> halfEdges;
    QVERIFY(TrelHalfEdgeBuilder::build(indices, halfEdges, nullptr));
    QCOMPARE(mirrors.size(), halfEdges.size());
    for (std::size_t h = 0; h < halfEdges.size(); ++h)
        QCOMPARE(qint32(mirrors[h]), halfEdges[h].mirror);
}

void crowdedRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    for (const int count : {1000, 10000, 20000})
        QTest::addRow("%d tetrahedra on one spot", count) << QStringLiteral("tetrahedra") << count;
    for (const int count : {10000, 40000, 100000})
        QTest::addRow("spike ball of %d triangles", count) << QStringLiteral("spikes") << count;
}

void tst_MeshFinish::crowdedMeshIsLeftWithinTheBounds_data()
{
    crowdedRows();
}

// Closed meshes on which the pairs of meeting boxes grow with the square of the triangles:
// the stage stops at its bounds within seconds and a bounded memory, and leaves the mesh as
// it was with a message, however many the triangles.
void tst_MeshFinish::crowdedMeshIsLeftWithinTheBounds()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    const auto mesh = crowded(kind, count);
    const QList<unsigned int> before = *mesh->getIndexArray();
    const double peakBefore = peakMegabytes();
    QElapsedTimer clock;
    clock.start();
    TrelMeshFinishResult result;
    try {
        result = trelFinishRepair(*mesh);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(peakMegabytes() - peakBefore < 2048);
    QVERIFY(!result.cancelled);
    if (kind == QLatin1String("tetrahedra")) {
        QVERIFY(result.beyondBounds);
        QVERIFY(!trelFinishLeftMessage(result).isEmpty());
        QVERIFY(result.selfIntersections > 0);
    }
    // Left as it was either way: a spike ball small enough to be searched has no crossing.
    QVERIFY(!result.changed());
    QCOMPARE(*mesh->getIndexArray(), before);
}

void tst_MeshFinish::cancelIsAnsweredInTheCrossingSearch_data()
{
    crowdedRows();
}

// With its test bound lifted the search would run for minutes: a cancel ends it within a
// second, the mesh as it was.
void tst_MeshFinish::cancelIsAnsweredInTheCrossingSearch()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    const auto mesh = crowded(kind, count);
    const QList<unsigned int> before = *mesh->getIndexArray();
    std::atomic<bool> cancel{false};
    TrelMeshFinishOptions options;
    options.cancel = &cancel;
    options.baseTests = std::numeric_limits<std::uint64_t>::max() / 2;
    options.testsPerTriangle = 0;
    options.maxCrossingPairs = 1000;
    TrelMeshFinishResult result;
    QElapsedTimer sinceCancel;
    std::atomic<qint64> answeredAfter{-1};
    std::thread job([&] {
        result = trelFinishRepair(*mesh, options);
        answeredAfter = sinceCancel.isValid() ? sinceCancel.elapsed() : 0;
    });
    QTest::qSleep(300);
    sinceCancel.start();
    cancel = true;
    job.join();
    QVERIFY2(answeredAfter.load() < 1000, qPrintable(QString::number(answeredAfter.load())));
    // A small mesh may be done before the cancel; one that was still searching says so.
    QVERIFY(result.cancelled || !result.changed());
    QCOMPARE(*mesh->getIndexArray(), before);
}

// The count a caller asks with a bound keeps no more pairs than that and says it went past.
void tst_MeshFinish::countKeepsAtMostItsBound()
{
    const auto mesh = CrowdedMeshes::tetrahedraCluster(200);
    const TrelMeshFinishResult all = trelCountCrossings(*mesh, 1 << 20);
    QVERIFY(!all.beyondBounds);
    QVERIFY(all.selfIntersections > 100);
    const TrelMeshFinishResult few = trelCountCrossings(*mesh, 10);
    QVERIFY(few.beyondBounds);
    QVERIFY(few.crossingsBeyondKept);
    QCOMPARE(few.selfIntersections, all.selfIntersections);
    QVERIFY(few.selfIntersectionPlaces.size() <= 10);
    const TrelMeshFinishResult clean = trelCountCrossings(*torus(12, 20), 1);
    QVERIFY(!clean.beyondBounds);
    QCOMPARE(clean.selfIntersections, 0);
}

void tst_MeshFinish::nonFiniteCoordinateIsRefused_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("used"); // by a triangle, or a loose vertex
    QTest::addRow("NaN in a triangle") << std::numeric_limits<float>::quiet_NaN() << true;
    QTest::addRow("infinity in a triangle") << std::numeric_limits<float>::infinity() << true;
    QTest::addRow("NaN in a loose vertex") << std::numeric_limits<float>::quiet_NaN() << false;
}

// A coordinate that is no number is refused before any search reads it, the mesh as it was.
void tst_MeshFinish::nonFiniteCoordinateIsRefused()
{
    QFETCH(float, value);
    QFETCH(bool, used);
    const auto mesh = torus(12, 20);
    QList<unsigned int> &indices = *mesh->getIndexArray();
    indices.remove(0, 6); // a hole for the stage to fill
    QList<QVector3D> &points = *mesh->getVertexArray();
    if (used)
        points[points.size() / 2].setY(value);
    else
        points << QVector3D(value, 0, 0);
    const QList<unsigned int> before = indices;
    TrelMeshFinishOptions options;
    options.around = {QVector3D(value, value, value), points[0]};
    const TrelMeshFinishResult result = trelFinishRepair(*mesh, options);
    QVERIFY(result.nonFinite);
    QVERIFY(!result.changed());
    QVERIFY(!trelFinishLeftMessage(result).isEmpty());
    QCOMPARE(indices, before);
}

TREL_TEST_GUILESS_MAIN(tst_MeshFinish)
#include "tst_meshfinish.moc"
