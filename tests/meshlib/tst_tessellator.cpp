/*
 * Checks that TrelTessellator fills polygon loops correctly, measured by the area its triangles
 * cover. A test passes a shared vertex list and loops of indices into it; the tessellator leaves
 * primitive sets, which the helpers expand to plain triangles and sum up. The vertex list is also
 * an output, because crossing edges add a point to it. The exact split into triangles is mostly
 * left open, since different splits can cover the same area.
 */
#include "TrelTestMain.h"
#include "meshlib/TrelTessellator.h"

#include <GL/gl.h>

#include <cmath>

namespace {

using Loop = QSharedPointer<QList<uint32_t>>;

Loop loop(std::initializer_list<uint32_t> indices)
{
    return Loop(new QList<uint32_t>(indices));
}

// Expands the primitive sets into index triples, as the users of the tessellator do.
QList<std::array<uint32_t, 3>> triangles(const TrelTessellator &tess)
{
    QList<std::array<uint32_t, 3>> out;
    for (const auto &set : tess.primitiveSets) {
        const QList<uint32_t> &ix = *set.indices;
        // Starting at 2 means that sets with fewer than three indices give nothing. Separate
        // triangles end at i = 2, 5, 8 and so on, while strips and fans complete one at each
        // index.
        for (qsizetype i = 2; i < ix.size(); ++i) {
            if (set.mode == GL_TRIANGLES) {
                if (i % 3 == 2)
                    out.append({ix[i - 2], ix[i - 1], ix[i]});
            } else if (set.mode == GL_TRIANGLE_STRIP) {
                // Every second triangle of a strip is wound the other way; it is not turned here,
                // as coveredArea ignores winding.
                out.append({ix[i - 2], ix[i - 1], ix[i]});
            } else if (set.mode == GL_TRIANGLE_FAN) {
                out.append({ix[0], ix[i - 1], ix[i]});
            }
        }
    }
    return out;
}

// Sums half the absolute cross product in x and y, ignoring z. Overlapping triangles count twice,
// so an overlap shows up as too large an area.
double coveredArea(const TrelTessellator &tess, const QList<QVector3D> &v)
{
    double area = 0.0;
    for (const auto &t : triangles(tess)) {
        const QVector3D a = v[t[0]], b = v[t[1]], c = v[t[2]];
        area += std::abs(
                    double((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x())))
                / 2.0;
    }
    return area;
}

QSharedPointer<QList<QVector3D>> squares()
{
    // Outer 10 x 10 counter-clockwise, inner 4 x 4 in the middle.
    return QSharedPointer<QList<QVector3D>>::create(QList<QVector3D>{{0, 0, 1},
                                                                     {10, 0, 1},
                                                                     {10, 10, 1},
                                                                     {0, 10, 1},
                                                                     {3, 3, 1},
                                                                     {7, 3, 1},
                                                                     {7, 7, 1},
                                                                     {3, 7, 1}});
}

} // namespace

class tst_Tessellator : public QObject
{
    Q_OBJECT
private slots:
    void fillsOneSquareWithItsOwnVertices();
    void fillsRingsByWinding_data();
    void fillsRingsByWinding();
    void addsCombinedVertexAtCrossing();
    void skipsUnusableLoops();
    void secondRunReplacesFirst();
};

// A simple polygon needs no new points, so the list stays at 8 and the indices stay below 4.
void tst_Tessellator::fillsOneSquareWithItsOwnVertices()
{
    auto vertices = squares();
    TrelTessellator tess;
    tess.retessellatePolygons(vertices, {loop({0, 1, 2, 3})});
    QCOMPARE(vertices->size(), 8);
    const auto tris = triangles(tess);
    QCOMPARE(tris.size(), 2);
    for (const auto &t : tris)
        for (uint32_t i : t)
            QVERIFY(i < 4);
    QCOMPARE(coveredArea(tess, *vertices), 100.0);
}

// An opposite inner loop cancels the winding and leaves a hole, 100 - 16 = 84. The same direction
// gives winding 2, which is still filled; an odd-even rule would give 84 in both rows.
void tst_Tessellator::fillsRingsByWinding_data()
{
    QTest::addColumn<bool>("holeReversed");
    QTest::addColumn<double>("area");
    QTest::newRow("hole opposite: ring") << true << 84.0;
    QTest::newRow("hole same way: filled") << false << 100.0;
}

void tst_Tessellator::fillsRingsByWinding()
{
    QFETCH(bool, holeReversed);
    QFETCH(double, area);
    auto vertices = squares();
    TrelTessellator tess;
    tess.retessellatePolygons(
        vertices, {loop({0, 1, 2, 3}), holeReversed ? loop({4, 7, 6, 5}) : loop({4, 5, 6, 7})});
    QCOMPARE(coveredArea(tess, *vertices), area);
}

// The two halves wind in opposite directions and both are filled, 25 + 25 = 50. The crossing is
// appended to the caller's list as index 4, and the triangles have to use it.
void tst_Tessellator::addsCombinedVertexAtCrossing()
{
    // A bow tie crossing at (5, 5).
    auto vertices = QSharedPointer<QList<QVector3D>>::create(
        QList<QVector3D>{{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}});
    TrelTessellator tess;
    tess.retessellatePolygons(vertices, {loop({0, 1, 2, 3})});
    QCOMPARE(vertices->size(), 5);
    QCOMPARE(vertices->last(), QVector3D(5, 5, 0));
    QCOMPARE(coveredArea(tess, *vertices), 50.0);
    bool usesCrossing = false;
    for (const auto &t : triangles(tess))
        usesCrossing = usesCrossing || t[0] == 4 || t[1] == 4 || t[2] == 4;
    QVERIFY(usesCrossing);
}

void tst_Tessellator::skipsUnusableLoops()
{
    auto vertices = squares();
    (*vertices)[7] = QVector3D(NAN, 0, 0);
    TrelTessellator tess;
    // In order: too few points, an index past the eight vertices, a corner that is not a number,
    // and a null loop. None may leave a primitive set behind.
    tess.retessellatePolygons(vertices, {loop({0, 1}), loop({0, 1, 99}), loop({4, 5, 7}), Loop()});
    QVERIFY(tess.primitiveSets.isEmpty());
    tess.retessellatePolygons(QSharedPointer<QList<QVector3D>>(), {loop({0, 1, 2})});
    QVERIFY(tess.primitiveSets.isEmpty());
}

// Results must not pile up between runs: the second gives one triangle of 4 * 4 / 2 = 8, where
// keeping the first would give 108.
void tst_Tessellator::secondRunReplacesFirst()
{
    auto vertices = squares();
    TrelTessellator tess;
    tess.retessellatePolygons(vertices, {loop({0, 1, 2, 3})});
    tess.retessellatePolygons(vertices, {loop({4, 5, 6})});
    const auto tris = triangles(tess);
    QCOMPARE(tris.size(), 1);
    QCOMPARE(coveredArea(tess, *vertices), 8.0);
}

TREL_TEST_GUILESS_MAIN(tst_Tessellator)
#include "tst_tessellator.moc"
