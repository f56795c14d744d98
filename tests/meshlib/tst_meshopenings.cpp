#include "TrelTestMain.h"

#include "meshlib/TrelMeshOpenings.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"

#include <QSharedPointer>
#include <QTest>

namespace {

using OpeningsIndices = QList<unsigned int>;

// Two tetrahedra (0-3 and 5-8), a loose vertex 4 above the first, and a square of two
// triangles' corners (9-12) well above both.
QList<QVector3D> openingsPoints()
{
    return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},  {0, 0, 1},  {1, 1, 1},  {5, 0, 0},  {6, 0, 0},
            {5, 1, 0}, {5, 0, 1}, {0, 0, 10}, {1, 0, 10}, {1, 1, 10}, {0, 1, 10}, {0, 0, 20}};
}

// The outward faces of the tetrahedron on corners base .. base + 3.
OpeningsIndices tetraFacesFrom(unsigned base)
{
    return {base, base + 2, base + 1, base,     base + 1, base + 3,
            base, base + 3, base + 2, base + 1, base + 2, base + 3};
}

const OpeningsIndices openingsSquare{9, 10, 11, 9, 11, 12};

TrelMeshOpenings censusOf(const OpeningsIndices &indices)
{
    TrelModelData mesh;
    mesh.setVertexArray(QSharedPointer<QList<QVector3D>>::create(openingsPoints()));
    mesh.setIndiceArray(QSharedPointer<OpeningsIndices>::create(indices));
    return trelFindOpenings(mesh);
}

} // namespace

class tst_MeshOpenings : public QObject
{
    Q_OBJECT

private slots:
    void census_data();
    void census();
    void holesLongestFirstWithTheirCentres();
    void pairedCensusOfManyParts_data();
    void pairedCensusOfManyParts();
};

void tst_MeshOpenings::census_data()
{
    QTest::addColumn<OpeningsIndices>("indices");
    // triangles, open edges, holes, non-manifold, wrongly turned, parts, parts with defects
    QTest::addColumn<QList<int>>("counts");

    const OpeningsIndices closed = tetraFacesFrom(0);
    const OpeningsIndices open = closed.mid(0, 9);
    OpeningsIndices flipped = closed;
    std::swap(flipped[10], flipped[11]);

    QTest::newRow("closed") << closed << QList<int>{4, 0, 0, 0, 0, 1, 0};
    QTest::newRow("one face missing") << open << QList<int>{3, 3, 1, 0, 0, 1, 1};
    QTest::newRow("one face turned") << flipped << QList<int>{4, 0, 0, 0, 3, 1, 1};
    QTest::newRow("a fin on an edge")
        << closed + OpeningsIndices{1, 2, 4} << QList<int>{5, 2, 1, 1, 0, 1, 1};
    // The collapsed triangle's one real edge is a third and fourth use of edge 0-1.
    QTest::newRow("collapsed corner")
        << closed + OpeningsIndices{0, 0, 1} << QList<int>{5, 0, 0, 1, 0, 1, 1};
    QTest::newRow("corner past the vertices skipped")
        << closed + OpeningsIndices{0, 1, 99} << QList<int>{4, 0, 0, 0, 0, 1, 0};
    QTest::newRow("trailing corners skipped")
        << closed + OpeningsIndices{0, 1} << QList<int>{4, 0, 0, 0, 0, 1, 0};
    QTest::newRow("two closed parts")
        << closed + tetraFacesFrom(5) << QList<int>{8, 0, 0, 0, 0, 2, 0};
    QTest::newRow("two parts, one open")
        << open + tetraFacesFrom(5) << QList<int>{7, 3, 1, 0, 0, 2, 1};
    QTest::newRow("two open parts") << open + openingsSquare << QList<int>{5, 7, 2, 0, 0, 2, 2};
    QTest::newRow("no triangles") << OpeningsIndices{} << QList<int>{0, 0, 0, 0, 0, 0, 0};
}

void tst_MeshOpenings::census()
{
    QFETCH(OpeningsIndices, indices);
    QFETCH(QList<int>, counts);
    const TrelMeshOpenings left = censusOf(indices);
    const QList<int> got{left.triangles,        left.openEdges,        left.holes,
                         left.nonManifoldEdges, left.misorientedEdges, left.parts,
                         left.partsWithDefects};
    QCOMPARE(got, counts);
    QCOMPARE(left.clean(), counts[1] == 0 && counts[3] == 0 && counts[4] == 0);
    QCOMPARE(left.holeCentres.size(), left.holes);

    // Where every half-edge built from the list has a partner, the census without an edge
    // table counts the same (a collapsed corner, which makes no half-edge, included).
    TrelModelData mesh;
    mesh.setVertexArray(QSharedPointer<QList<QVector3D>>::create(openingsPoints()));
    mesh.setIndiceArray(QSharedPointer<OpeningsIndices>::create(indices));
    TrelMeshPreparation::topology(mesh);
    if (TrelMeshPreparation::hasOpenEdge(mesh))
        return;
    const TrelMeshOpenings paired = trelFindOpeningsOfPaired(mesh);
    QCOMPARE((QList<int>{paired.triangles, paired.openEdges, paired.holes, paired.nonManifoldEdges,
                         paired.misorientedEdges, paired.parts, paired.partsWithDefects}),
             counts);
}

void tst_MeshOpenings::holesLongestFirstWithTheirCentres()
{
    const TrelMeshOpenings left = censusOf(tetraFacesFrom(0).mid(0, 9) + openingsSquare);
    QCOMPARE(left.holeEdges, (QList<int>{4, 3}));
    QCOMPARE(left.holeCentres.size(), 2);
    QCOMPARE(left.holeCentres[0], QVector3D(0.5f, 0.5f, 10.0f));
    const QVector3D third = left.holeCentres[1] - QVector3D(1, 1, 1) / 3.0f;
    QVERIFY(third.length() < 1e-6f);
    QVERIFY2(left.describe().contains(QStringLiteral("2 hole(s) (7 open edge(s))")),
             qPrintable(left.describe()));
}

void tst_MeshOpenings::pairedCensusOfManyParts_data()
{
    QTest::addColumn<int>("joinEvery"); // tetrahedra k and k + spread share a corner when k %
                                        // joinEvery == 0 (0: never)
    QTest::addColumn<bool>("collapsedLast");
    QTest::addColumn<int>("parts");
    // 40,000 tetrahedra: 160,000 triangles, the joins reaching across the list.
    QTest::newRow("apart") << 0 << false << 40000;
    QTest::newRow("pairs pinched at a corner") << 1 << false << 20000;
    QTest::newRow("some pinched") << 7 << false << 40000 - 2858;
    QTest::newRow("a collapsed triangle last") << 7 << true << 40000 - 2858;
}

// Many closed parts, some joined only at a corner (one part for the census, two for the
// triangles' edges), spread so that the joins meet in different stretches of the list:
// the census without an edge table counts what the whole census counts.
void tst_MeshOpenings::pairedCensusOfManyParts()
{
    QFETCH(int, joinEvery);
    QFETCH(bool, collapsedLast);
    QFETCH(int, parts);
    constexpr unsigned tetrahedra = 40000;
    constexpr unsigned spread = tetrahedra / 2;
    QList<QVector3D> points;
    OpeningsIndices indices;
    // Tetrahedron k's first corner is that of tetrahedron k - spread when they are joined.
    QList<unsigned> firstCorner(tetrahedra);
    for (unsigned k = 0; k < tetrahedra; ++k) {
        const float x = float(k % 200) * 3, y = float(k / 200) * 3;
        const bool joined = joinEvery > 0 && k >= spread && (k - spread) % unsigned(joinEvery) == 0;
        unsigned corners[4];
        corners[0] = joined ? firstCorner[k - spread] : unsigned(points.size());
        if (!joined)
            points << QVector3D(x, y, 0);
        for (int c = 1; c < 4; ++c) {
            corners[c] = unsigned(points.size());
            points << QVector3D(x + (c == 1), y + (c == 2), float(c == 3) + (joined ? 100 : 0));
        }
        firstCorner[k] = corners[0];
        const unsigned faces[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
        for (const unsigned f : faces)
            indices << corners[f];
    }
    if (collapsedLast)
        indices << 0 << 0 << 1;
    TrelModelData mesh;
    mesh.setVertexArray(QSharedPointer<QList<QVector3D>>::create(points));
    mesh.setIndiceArray(QSharedPointer<OpeningsIndices>::create(indices));
    const TrelMeshOpenings whole = trelFindOpenings(mesh);
    const TrelMeshOpenings paired = trelFindOpeningsOfPaired(mesh);
    const auto counts = [](const TrelMeshOpenings &o) {
        return QList<int>{o.triangles,        o.openEdges, o.holes,           o.nonManifoldEdges,
                          o.misorientedEdges, o.parts,     o.partsWithDefects};
    };
    QCOMPARE(counts(paired), counts(whole));
    QCOMPARE(whole.parts, parts);
    QCOMPARE(whole.triangles, int(4 * tetrahedra) + (collapsedLast ? 1 : 0));
    QCOMPARE(whole.clean(), !collapsedLast);
}

TREL_TEST_GUILESS_MAIN(tst_MeshOpenings)
#include "tst_meshopenings.moc"
