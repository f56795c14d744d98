#include "TrelTestMain.h"

#include "meshlib/TrelMeshFinish.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelHalfEdgeBuilder.h"

#include <QSharedPointer>
#include <QTest>

#include <cmath>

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

} // namespace

class tst_MeshFinish : public QObject
{
    Q_OBJECT

private slots:
    void closedResultHandsOnTheBuildersPartners_data();
    void closedResultHandsOnTheBuildersPartners();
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

TREL_TEST_GUILESS_MAIN(tst_MeshFinish)
#include "tst_meshfinish.moc"
