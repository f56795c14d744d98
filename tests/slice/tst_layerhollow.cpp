/*
 * Checks how TrelLayerFilter compares, splits, hollows and slots the polygons of one layer. Two
 * tests work on integer Clipper paths, the others on QPolygonF lists in millimetres. Winding
 * carries meaning throughout: an outline has positive area and a hole negative, so expected
 * results can be worked out by hand as sums of signed areas. The tests share only the small
 * helpers at the top and build their own filter, so none depends on another having run.
 */
#include "SliceTestShapes.h"
#include "TrelTestMain.h"
#include "slice/TrelLayerFilter.h"

#include <clipper.hpp>

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Corners run so that ClipperLib::Area is positive; the clockwise variant holds the same points
// reversed, which makes the area negative and the square a hole. Coordinates are passed to Clipper
// unscaled.
ClipperLib::Path hollowSquare(ClipperLib::cInt x0, ClipperLib::cInt y0, ClipperLib::cInt size,
                              bool clockwise = false)
{
    ClipperLib::Path p{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (clockwise)
        std::reverse(p.begin(), p.end());
    return p;
}

// Holes subtract themselves because their signed area is negative, so the sum is the material
// left, provided that outlines do not overlap.
double hollowAreaSum(const QList<QPolygonF> &polygons)
{
    double sum = 0.0;
    for (const QPolygonF &p : polygons)
        sum += SliceTest::signedArea(p);
    return sum;
}

// The one result polygon about 1 mm across: the lattice's cell.
QPolygonF hollowCell(const QList<QPolygonF> &polygons)
{
    // The cell's own 1 x 1 box passes the 1.5 limit, while the 40 and 38 mm squares do not.
    // Without a match the polygon is empty, and the caller's lower bound on the area then fails.
    for (const QPolygonF &p : polygons) {
        const QRectF box = p.boundingRect();
        if (box.width() < 1.5 && box.height() < 1.5)
            return p;
    }
    return QPolygonF();
}

} // namespace

class tst_LayerHollow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with the test of the same name without _data and runs that test once
    // per row.
    void comparesPaths_data();
    void comparesPaths();
    void splitsIntoParts();
    void hollowsIntoShell();
    void latticeShiftsWithHeight();
    void cutsSlots();
    void emptyLayerStaysEmpty();
};

void tst_LayerHollow::comparesPaths_data()
{
    QTest::addColumn<int>("x0");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("expected");
    // The other square starts at (x0, x0), so 5000 moves it diagonally to 5000..6000, clear of the
    // fixed square at 0..1000. Size 0 stands for a path without points.
    QTest::newRow("itself") << 0 << 1000 << 0;
    QTest::newRow("disjoint") << 5000 << 1000 << -1;
    QTest::newRow("larger, one edge shared") << 0 << 2000 << 1;
    QTest::newRow("empty") << 0 << 0 << -1;
}

void tst_LayerHollow::comparesPaths()
{
    QFETCH(int, x0);
    QFETCH(int, size);
    const ClipperLib::Path other = size > 0 ? hollowSquare(x0, x0, size) : ClipperLib::Path();
    QTEST(TrelLayerFilter::comparePaths(hollowSquare(0, 0, 1000), other), "expected");
    // An empty path gives -1 on either side: the row "empty" covers the second argument, this line
    // the first.
    QCOMPARE(TrelLayerFilter::comparePaths(ClipperLib::Path(), hollowSquare(0, 0, 1000)), -1);
}

void tst_LayerHollow::splitsIntoParts()
{
    const TrelLayerFilter filter;
    const ClipperLib::Path outer = hollowSquare(0, 0, 10000);
    const ClipperLib::Path island = hollowSquare(4000, 4000, 2000);
    // Three nested squares: 0..10000, a reversed one at 2000..8000, and an island at 4000..6000
    // inside that hole. The island is a part of its own and comes first; the outer square follows
    // with its hole as second path. The order is part of what is checked. Areas are compared
    // without sign, as a hole's is negative.
    std::vector<PolygonsPart> parts
        = filter.splitIntoParts({outer, hollowSquare(2000, 2000, 6000, true), island}, true);
    QCOMPARE(parts.size(), size_t(2));
    QCOMPARE(parts[0].size(), size_t(1));
    QCOMPARE(std::abs(ClipperLib::Area(parts[0][0])), 2000.0 * 2000.0);
    QCOMPARE(parts[1].size(), size_t(2));
    QCOMPARE(std::abs(ClipperLib::Area(parts[1][0])), 10000.0 * 10000.0);
    QCOMPARE(std::abs(ClipperLib::Area(parts[1][1])), 6000.0 * 6000.0);

    // With the middle square wound like the outer one there is no hole, so both inner squares
    // merge into the outer and one path remains.
    parts = filter.splitIntoParts({outer, hollowSquare(2000, 2000, 6000), island}, true);
    QCOMPARE(parts.size(), size_t(1));
    QCOMPARE(parts[0].size(), size_t(1));
    QCOMPARE(std::abs(ClipperLib::Area(parts[0][0])), 10000.0 * 10000.0);
}

void tst_LayerHollow::hollowsIntoShell()
{
    const TrelLayerFilter filter;
    const QPolygonF square = SliceTest::rect(0, 0, 10, 10);
    // Pattern 0 with an empty cell path leaves a plain shell: the input square, then the inner
    // boundary 1 mm further in, wound the other way. The inner square is 8 x 8, hence -64.
    const QList<QPolygonF> out = filter.hollowPolygonList({square}, 1, 0, 0, QPainterPath());
    QCOMPARE(out.size(), 2);
    QCOMPARE(out[0], square);
    QVERIFY(SliceTest::isClosed(out[1]));
    QCOMPARE(out[1].boundingRect(), QRectF(1, 1, 8, 8));
    QCOMPARE(SliceTest::signedArea(out[1]), -64.0);

    // Two overlapping squares: the union's outline replaces both.
    const QList<QPolygonF> merged = filter.hollowPolygonList(
        {square, SliceTest::rect(5, 5, 15, 15)}, 1, 0, 0, QPainterPath());
    QCOMPARE(merged.size(), 2);
    QCOMPARE(merged[0].boundingRect(), QRectF(0, 0, 15, 15));
    // The union spans 0..15, so its inset spans 1..14. QRectF takes width and height, here 13,
    // whereas SliceTest::rect takes two corners.
    QCOMPARE(merged[1].boundingRect(), QRectF(1, 1, 13, 13));
    QVERIFY(SliceTest::signedArea(merged[1]) < 0.0);
}

// The cell pattern is offset by the layer's height, so the same layer is hollowed at three heights
// and the place of the single cell compared.
void tst_LayerHollow::latticeShiftsWithHeight()
{
    TrelLayerFilter filter;
    QPainterPath cells;
    cells.addPolygon(SliceTest::rect(-0.5, -0.5, 0.5, 0.5));
    const QList<QPolygonF> layer{SliceTest::rect(-20, -20, 20, 20)};
    QPointF centres[3];
    const double heights[3] = {0.0, 10.0, 5.0};
    for (int k = 0; k < 3; ++k) {
        // The height is a field of the filter, not an argument, so it must be set before each
        // call.
        filter.layerZ = heights[k];
        const QList<QPolygonF> out = filter.hollowPolygonList(layer, 1, 21, 0, cells);
        // The square, the inner region less the cell (outline and hole), the inner region.
        QCOMPARE(out.size(), 4);
        const QPolygonF cell = hollowCell(out);
        const double cellArea = std::abs(SliceTest::signedArea(cell));
        QVERIFY(cellArea > 0.98 && cellArea <= 1.0);
        // Entries 1 and 2 are the inner region, 38 x 38 = 1444, and the cell cut from it. Over the
        // whole list the inner region cancels against its reversed copy: 1600 + (1444 - cell) -
        // 1444 = 1600 - cell.
        QVERIFY(std::abs(hollowAreaSum(out.mid(1, 2)) - (38.0 * 38.0 - cellArea)) < 1e-6);
        QVERIFY(std::abs(hollowAreaSum(out) - (1600.0 - cellArea)) < 1e-6);
        centres[k] = cell.boundingRect().center();
    }
    // r = 0.41 for pattern 21: a shift of 0.65 r, on the 0.01 mm grid.
    QVERIFY(std::abs(centres[0].x() - 0.27) < 0.011);
    // Heights 0 and 10 put the cell in the same place, while 5, halfway between, mirrors it in x:
    // about 0.27 against -0.27, with y staying near 0. The tolerance is just over one grid step.
    QCOMPARE(centres[1], centres[0]);
    QVERIFY(std::abs(centres[2].x() + centres[0].x()) < 0.011);
    QVERIFY(std::abs(centres[2].y()) < 0.011);
}

void tst_LayerHollow::cutsSlots()
{
    const QList<QPolygonF> out = TrelLayerFilter::createHoleInPolygonList(
        {SliceTest::rect(-1, -1, 11, 11)}, QRectF(0, 0, 10, 10), 1.0f, 2.0f);
    QPainterPath path;
    // Under the odd-even rule a slot inside the square counts as a gap whichever way it winds.
    path.setFillRule(Qt::OddEvenFill);
    for (const QPolygonF &p : out)
        path.addPolygon(p);
    // Slots are centred on x = 2, 4 and 6. The next list shows solid material between them and
    // also at 8, so no fourth slot is cut near the area's right edge.
    for (double x : {2.0, 4.0, 6.0})
        QVERIFY2(!path.contains(QPointF(x, 5)), qPrintable(QString::number(x)));
    for (double x : {1.0, 3.0, 5.0, 7.0, 8.0, 9.0})
        QVERIFY2(path.contains(QPointF(x, 5)), qPrintable(QString::number(x)));
    // The square is 12 x 12 = 144, and each slot removes 1 x 10, which leaves 114.
    QVERIFY(std::abs(SliceTest::filledArea(out) - (144.0 - 3.0 * 10.0)) < 1e-6);
}

void tst_LayerHollow::emptyLayerStaysEmpty()
{
    // Polygons and areas that cannot be converted give no result, never a hang.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // In turn: NaN coordinates, an infinite one, finite values far too large for integer
    // coordinates, and a single point that encloses nothing.
    const QList<QPolygonF> hostile{
        QPolygonF({QPointF(nan, 0), QPointF(1, nan), QPointF(2, 2), QPointF(nan, 0)}),
        QPolygonF({QPointF(0, 0), QPointF(inf, 0), QPointF(1, 1), QPointF(0, 0)}),
        QPolygonF({QPointF(0, 0), QPointF(1e300, 0), QPointF(0, 1e300), QPointF(0, 0)}),
        QPolygonF({QPointF(3, 3)})};
    TrelLayerFilter hollower;
    QPainterPath cells;
    cells.addPolygon(SliceTest::rect(-0.5, -0.5, 0.5, 0.5));
    // Runs both without and with a lattice. Only finiteness is required of the points, so an empty
    // result passes too.
    for (int pattern : {0, 21})
        for (const QPolygonF &p : hollower.hollowPolygonList(hostile, 1, pattern, 0, cells))
            for (const QPointF &q : p)
                QVERIFY(std::isfinite(q.x()) && std::isfinite(q.y()));
    // A NaN in the area, or an infinite or zero last argument, still leaves the layer as one
    // polygon, so bad slot settings do not lose it.
    QCOMPARE(TrelLayerFilter::createHoleInPolygonList({SliceTest::rect(0, 0, 10, 10)},
                                                      QRectF(0, 0, nan, 10), 1.0f, 2.0f)
                 .size(),
             1);
    QCOMPARE(TrelLayerFilter::createHoleInPolygonList({SliceTest::rect(0, 0, 10, 10)},
                                                      QRectF(0, 0, 10, 10), 1.0f, inf)
                 .size(),
             1);

    const TrelLayerFilter filter;
    QVERIFY(
        TrelLayerFilter::createHoleInPolygonList({}, QRectF(0, 0, 10, 10), 1.0f, 2.0f).isEmpty());
    QVERIFY(filter.hollowPolygonList({}, 1, 0, 0, QPainterPath()).isEmpty());
    QVERIFY(TrelLayerFilter::createHoleInPolygonList({SliceTest::rect(0, 0, 1, 1)},
                                                     QRectF(0, 0, 10, 10), 1.0f, 0.0f)
                .size()
            == 1);
}

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file.
TREL_TEST_GUILESS_MAIN(tst_LayerHollow)
#include "tst_layerhollow.moc"
