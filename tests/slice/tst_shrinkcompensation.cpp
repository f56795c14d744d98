/*
 * Tests how TrelLayerFilter offsets layer contours to make up for shrinkage, and the contour
 * helpers around it. The amount is chosen from the layer number and from whether a contour is an
 * outline or a hole, which its winding tells; the contour is then offset on a 0.01 mm grid and may
 * vanish, split or keep its shape. Dense contours can be thinned out first when a pixel pitch is
 * given. The remaining tests cover the removal of repeated and collinear points and the judging of
 * direction.
 */
#include "SliceTestShapes.h"
#include "TrelTestMain.h"
#include "slice/TrelLayerFilter.h"

#include <QCryptographicHash>

using SliceTest::rect;
using SliceTest::signedArea;

namespace {

using SliceTest::poly;

// A closed circle of the given points, counter-clockwise, with a ripple of the given height.
QPolygonF circle(double radius, int points, double ripple)
{
    QPolygonF p;
    for (int k = 0; k < points; ++k) {
        const double a = 2.0 * M_PI * k / points;
        // Only odd points are raised by the ripple, which makes a fine zigzag that simplification
        // can flatten when it is low enough.
        const double r = radius + ((k % 2) ? ripple : 0.0);
        p << QPointF(r * std::cos(a), r * std::sin(a));
    }
    // The first point is repeated at the end, as the contours here are closed explicitly.
    // Reversing such a list keeps it closed.
    p << p.first();
    return p;
}

} // namespace

class tst_ShrinkCompensation : public QObject
{
    Q_OBJECT
private slots:
    void blendsBottomIntoNormalValue_data();
    void blendsBottomIntoNormalValue();
    void offsetsToExactIntegerOutline_data();
    void offsetsToExactIntegerOutline();
    void holesGrowAndVanish();
    void thinOutlinesVanishOrSplit();
    void leavesTinyContoursAlone();
    void simplifiesDenseContoursToQuarterPixel_data();
    void simplifiesDenseContoursToQuarterPixel();
    void simplifiedOffsetStaysAsItWas_data();
    void simplifiedOffsetStaysAsItWas();
    void snapsDownToGrid();
    void dropsRepeatedPoints_data();
    void dropsRepeatedPoints();
    void dropsCollinearPoints_data();
    void dropsCollinearPoints();
    void judgesDirection_data();
    void judgesDirection();
};

void tst_ShrinkCompensation::blendsBottomIntoNormalValue_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<double>("side");
    // A 10 mm square; 3 bottom layers at 0.3 mm, 2 transition layers, then 0.06 mm.
    QTest::newRow("bottom 0") << 0 << 10.0 - 0.6;
    QTest::newRow("bottom 2") << 2 << 10.0 - 0.6;
    // Two transition layers split the way from 0.3 to 0.06 into three steps of 0.08, so layer 3
    // uses 0.22 and layer 4 uses 0.14. The square loses that on both sides: 0.44 and 0.28.
    QTest::newRow("transition 3") << 3 << 10.0 - 0.44;
    QTest::newRow("transition 4") << 4 << 10.0 - 0.28;
    QTest::newRow("normal 5") << 5 << 10.0 - 0.12;
    QTest::newRow("normal 40") << 40 << 10.0 - 0.12;
}

void tst_ShrinkCompensation::blendsBottomIntoNormalValue()
{
    QFETCH(int, layer);
    QFETCH(double, side);
    TrelLayerFilter filter;
    filter.bottomLayers = 3;
    filter.transitionLayers = 2;
    filter.shrinkOutBottom = 0.3f;
    filter.shrinkOut = 0.06f;
    const QList<QPolygonF> out = filter.corrosionLayerPolygon(rect(0, 0, 10, 10), layer);
    QCOMPARE(out.size(), 1);
    // On the 0.01 mm grid each side moves by the distance truncated to whole units.
    QVERIFY(std::abs(out.first().boundingRect().width() - side) <= 0.02 + 1e-9);
    QVERIFY(signedArea(out.first()) > 0);
}

void tst_ShrinkCompensation::offsetsToExactIntegerOutline_data()
{
    QTest::addColumn<float>("shrinkOut");
    QTest::addColumn<QRectF>("bounds");
    // A positive setting shrinks an outline and a negative one grows it. With 0.1 the edge at -5
    // moves to -4.9 and the width drops from 10 to 9.8.
    QTest::newRow("shrink 0.1") << 0.1f << QRectF(-4.9, -4.9, 9.8, 9.8);
    QTest::newRow("grow 0.25") << -0.25f << QRectF(-5.25, -5.25, 10.5, 10.5);
    QTest::newRow("zero") << 0.0f << QRectF(-5, -5, 10, 10);
}

void tst_ShrinkCompensation::offsetsToExactIntegerOutline()
{
    QFETCH(float, shrinkOut);
    QFETCH(QRectF, bounds);
    TrelLayerFilter filter;
    // Both the bottom and the normal value are set, so the result does not depend on whether layer
    // 20 counts as a bottom layer.
    filter.shrinkOut = filter.shrinkOutBottom = shrinkOut;
    const QList<QPolygonF> out = filter.corrosionLayerPolygon(rect(-5, -5, 5, 5), 20);
    QCOMPARE(out.size(), 1);
    const QPolygonF &square = out.first();
    // Square corners (miter joins), closed, counter-clockwise, every point on the grid.
    QCOMPARE(square.size(), 5);
    QVERIFY(SliceTest::isClosed(square));
    QVERIFY(signedArea(square) > 0);
    QCOMPARE(square.boundingRect(), bounds);
    for (const QPointF &p : square) {
        QCOMPARE(p.x() * 100, std::round(p.x() * 100));
        QCOMPARE(p.y() * 100, std::round(p.y() * 100));
    }
}

void tst_ShrinkCompensation::holesGrowAndVanish()
{
    TrelLayerFilter filter;
    filter.shrinkIn = filter.shrinkInBottom = 0.1f;
    // The call receives only the polygon, so the clockwise winding is what marks it as a hole and
    // selects the inner setting. A positive value widens a hole: 1 to 3 becomes 0.9 to 3.1, a
    // width of 2.2.
    const QList<QPolygonF> grown = filter.corrosionLayerPolygon(rect(1, 1, 3, 3, true), 20);
    QCOMPARE(grown.size(), 1);
    QCOMPARE(grown.first().boundingRect(), QRectF(0.9, 0.9, 2.2, 2.2));
    QVERIFY(signedArea(grown.first()) < 0);
    QVERIFY(SliceTest::isClosed(grown.first()));

    // Moving each side of a 2 mm hole inwards by 1.5 mm leaves nothing, and the result is an empty
    // list rather than an empty polygon.
    filter.shrinkIn = filter.shrinkInBottom = -1.5f;
    QVERIFY(filter.corrosionLayerPolygon(rect(1, 1, 3, 3, true), 20).isEmpty());

    // Through the whole per-layer pipeline the hole stays a hole inside its outline.
    filter.pixelSize = 50;
    filter.screenWidth = filter.screenHeight = 1000;
    filter.shrinkIn = filter.shrinkInBottom = 0.1f;
    filter.shrinkOut = filter.shrinkOutBottom = 0.1f;
    const QList<QPolygonF> layer = filter.filterLayer({rect(0, 0, 4, 4), rect(1, 1, 3, 3, true)},
                                                      true, 0.0, 2, 2, 0, QPainterPath(), 5);
    QCOMPARE(layer.size(), 2);
    QCOMPARE(layer.at(0).boundingRect(), QRectF(0.1, 0.1, 3.8, 3.8));
    QCOMPARE(layer.at(1).boundingRect(), QRectF(0.9, 0.9, 2.2, 2.2));
    QVERIFY(signedArea(layer.at(1)) < 0);
    // The hole is subtracted from the outline: 14.44 - 4.84 = 9.6 square millimetres.
    QVERIFY(std::abs(filter.totalArea - (3.8 * 3.8 - 2.2 * 2.2)) < 1e-5);
}

void tst_ShrinkCompensation::thinOutlinesVanishOrSplit()
{
    TrelLayerFilter filter;
    filter.shrinkOut = filter.shrinkOutBottom = 0.3f;
    // The strip is 0.5 mm high and loses 0.3 mm from above and below, more than it has.
    QVERIFY(filter.corrosionLayerPolygon(rect(0, 0, 10, 0.5), 20).isEmpty());

    // Two 3 mm squares joined by a 0.4 mm neck.
    const QPolygonF dumbbell = poly({{0, 0},
                                     {3, 0},
                                     {3, 1.3},
                                     {6, 1.3},
                                     {6, 0},
                                     {9, 0},
                                     {9, 3},
                                     {6, 3},
                                     {6, 1.7},
                                     {3, 1.7},
                                     {3, 3},
                                     {0, 3},
                                     {0, 0}});
    // The neck is 0.4 mm wide and loses 0.6 mm, so it disappears and the squares come out as
    // separate parts, each closed and still wound as an outline.
    const QList<QPolygonF> parts = filter.corrosionLayerPolygon(dumbbell, 20);
    QCOMPARE(parts.size(), 2);
    for (const QPolygonF &part : parts) {
        QVERIFY(signedArea(part) > 0);
        QVERIFY(SliceTest::isClosed(part));
    }
}

void tst_ShrinkCompensation::leavesTinyContoursAlone()
{
    const QPolygonF two = poly({{0, 0}, {1, 1}});
    QCOMPARE(TrelLayerFilter::corrosion(two, 0.5f, false), QList<QPolygonF>{two});
    // Too few points to enclose an area means the input is returned as it came. Even an empty
    // polygon comes back as a list of one, unlike a contour that the offset has consumed.
    QCOMPARE(TrelLayerFilter::corrosion(QPolygonF(), 0.5f, true), QList<QPolygonF>{QPolygonF()});
}

void tst_ShrinkCompensation::simplifiesDenseContoursToQuarterPixel_data()
{
    QTest::addColumn<QPolygonF>("contour");
    QTest::addColumn<double>("pixelMm");
    QTest::addColumn<bool>("simplified");
    // 4000 points on a 5 mm circle lie 8 um apart, under a 50 um pixel; a ripple of 5 um
    // is below its quarter.
    QTest::newRow("dense scan") << circle(5, 4000, 0.005) << 0.05 << true;
    QTest::newRow("dense scan, grown hole") << circle(5, 4000, 0.005) << -0.05 << true;
    // 600 points on this circle are about 52 um apart, just over the 50 um pixel, so the contour
    // does not count as dense.
    QTest::newRow("points a pixel apart") << circle(5, 600, 0.005) << 0.05 << false;
    // These points are only about 10 um apart, yet the contour is left alone: close spacing is not
    // enough when there are so few points.
    QTest::newRow("short contour") << circle(0.1, 60, 0.0) << 0.05 << false;
    // A pitch of zero switches the simplification off, however dense the contour is.
    QTest::newRow("no pixel pitch") << circle(5, 4000, 0.005) << 0.0 << false;
}

void tst_ShrinkCompensation::simplifiesDenseContoursToQuarterPixel()
{
    QFETCH(QPolygonF, contour);
    QFETCH(double, pixelMm);
    QFETCH(bool, simplified);
    // A negative pitch row offsets the contour turned round, as a hole is.
    const bool hole = pixelMm < 0;
    const double pixel = std::abs(pixelMm);
    QPolygonF input = contour;
    if (hole)
        std::reverse(input.begin(), input.end());
    // Here a positive delta moves the contour away from its centre and a negative one towards it,
    // which is the opposite sign to the shrinkOut setting. The hole grows to 5.02 and the outline
    // shrinks to 4.98.
    const float delta = hole ? 0.02f : -0.02f;
    // The call without a pitch gives the full offset, which serves as the reference. Rows that
    // must not be simplified have to match it exactly.
    const QList<QPolygonF> exact = TrelLayerFilter::corrosion(input, delta, hole);
    const QList<QPolygonF> out = TrelLayerFilter::corrosion(input, delta, hole, pixel);
    QCOMPARE(out.size(), 1);
    QCOMPARE(exact.size(), 1);
    if (!simplified) {
        QCOMPARE(out, exact);
        return;
    }
    QVERIFY2(
        out.first().size() * 4 < exact.first().size(),
        qPrintable(
            QStringLiteral("%1 of %2 points").arg(out.first().size()).arg(exact.first().size())));
    QVERIFY(SliceTest::isClosed(out.first()));
    // Thinning out must not turn the contour round, since the winding is what tells a hole from an
    // outline.
    QCOMPARE(signedArea(out.first()) > 0, signedArea(exact.first()) > 0);
    // Every point within a quarter pixel and a grid step of the exact offset circle.
    const double radius = hole ? 5.02 : 4.98;
    for (const QPointF &p : out.first())
        QVERIFY(std::abs(std::hypot(p.x(), p.y()) - radius) <= pixel / 4 + 0.005 + 0.015);
    // Shifting the whole circumference by a quarter pixel changes the area by about 2 * pi * 5 *
    // 0.0125 = 0.39 square millimetres, which bounds the loss.
    QVERIFY(std::abs(std::abs(signedArea(out.first())) - std::abs(signedArea(exact.first())))
            < 2 * M_PI * 5 * pixel / 4);
}

void tst_ShrinkCompensation::simplifiedOffsetStaysAsItWas_data()
{
    QTest::addColumn<QPolygonF>("contour");
    QTest::addColumn<QByteArray>("digest");
    // Points that fall back behind their neighbours project outside the segment between
    // them; an odd count leaves a point over where the distances are taken in pairs.
    QPolygonF zigzag;
    for (int k = 0; k < 1501; ++k) {
        const double a = 2.0 * M_PI * k / 1501;
        const double back = (k % 3 == 1) ? -0.006 : 0.0;
        const double r = 4.0 + ((k % 7) ? 0.004 : -0.003);
        zigzag << QPointF(r * std::cos(a + back / r), r * std::sin(a + back / r));
    }
    zigzag << zigzag.first();
    QTest::newRow("even count") << circle(5, 4000, 0.005)
                                << QByteArray("02d7f34c11c5edf6b32227f97f59cf77e15f8124");
    QTest::newRow("odd count") << circle(5, 3999, 0.007)
                               << QByteArray("034810f00d5c8e46f93d93f89abcf3d78b6d9e9a");
    // Hooks whose tips lie behind the points they start from, far from the outline.
    QPolygonF hooks;
    for (int k = 0; k < 2000; ++k) {
        const double a = 2.0 * M_PI * k / 2000;
        // Every fortieth step adds a hook of four points, 50 hooks in all. Its tip lies 0.025
        // radians back, about 0.1 mm or eight ordinary points behind, and roughly 0.06 mm outside
        // the circle.
        if (k % 40 == 20) {
            for (const double back : {0.02, 0.06, 0.1, 0.06})
                hooks << QPointF((4.03 + back / 3) * std::cos(a - back / 4),
                                 (4.03 + back / 3) * std::sin(a - back / 4));
        }
        hooks << QPointF(4.0 * std::cos(a), 4.0 * std::sin(a));
    }
    hooks << hooks.first();
    QTest::newRow("hooks") << hooks << QByteArray("a15736bed1f1031af3f0c26631089c8712af1361");
    QTest::newRow("points falling back")
        << zigzag << QByteArray("5874f512468e2e07d2208e3bb5ac19634bd3d4d1");
}

// The simplified offset of dense contours point for point as it was made before its
// distances were taken two at a time: the golden packages hold no contour dense enough.
void tst_ShrinkCompensation::simplifiedOffsetStaysAsItWas()
{
    QFETCH(QPolygonF, contour);
    QFETCH(QByteArray, digest);
    // The digest covers the raw bytes of the coordinates, so a change in the last bit of a single
    // one makes the test fail. One digest spans both directions, outline first and hole second,
    // and this order is part of the expected value.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const bool hole : {false, true}) {
        QPolygonF input = contour;
        if (hole)
            std::reverse(input.begin(), input.end());
        const QList<QPolygonF> out
            = TrelLayerFilter::corrosion(input, hole ? 0.02f : -0.02f, hole, 0.05);
        for (const QPolygonF &polygon : out) {
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(polygon.constData()),
                                        qsizetype(polygon.size() * sizeof(QPointF))));
            // The separator marks where a polygon ends; without it the same points divided
            // differently would give the same digest.
            hash.addData("|");
        }
    }
    QCOMPARE(hash.result().toHex(), digest);
}

void tst_ShrinkCompensation::snapsDownToGrid()
{
    // With a delta of zero the contour still goes through the grid: 0.0149 mm is 1.49 units and
    // comes out as one unit, 0.01 mm.
    const QList<QPolygonF> out = TrelLayerFilter::corrosion(
        poly({{0.0149, 0}, {2, 0}, {2, 2}, {0.0149, 2}, {0.0149, 0}}), 0.0f, false);
    QCOMPARE(out.size(), 1);
    QCOMPARE(out.first().boundingRect().left(), 0.01);
}

void tst_ShrinkCompensation::dropsRepeatedPoints_data()
{
    QTest::addColumn<QPolygonF>("in");
    QTest::addColumn<QPolygonF>("out");
    // Only neighbours are compared and the first of a run is kept, so the closing (0, 0) survives
    // although it equals the start. 1.000001 counts as equal to 1 because the difference is judged
    // relative to the size.
    QTest::newRow("exact and relative repeats")
        << poly({{0, 0}, {0, 0}, {1, 1}, {1.000001, 1}, {0, 0}}) << poly({{0, 0}, {1, 1}, {0, 0}});
    // A relative tolerance shrinks to nothing at zero, so 0 and 0.000001 remain two different
    // points.
    QTest::newRow("zero equals only zero")
        << poly({{1, 0}, {1, 0.000001}}) << poly({{1, 0}, {1, 0.000001}});
    QTest::newRow("empty") << QPolygonF() << QPolygonF();
}

void tst_ShrinkCompensation::dropsRepeatedPoints()
{
    QFETCH(QPolygonF, in);
    QFETCH(QPolygonF, out);
    QCOMPARE(TrelLayerFilter::filterSamePoint(in), out);
}

void tst_ShrinkCompensation::dropsCollinearPoints_data()
{
    QTest::addColumn<QPolygonF>("in");
    QTest::addColumn<QPolygonF>("out");
    QTest::newRow("straight run") << poly({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 0}})
                                  << poly({{0, 0}, {2, 0}, {2, 1}, {0, 0}});
    // The path runs to (2, 0) and turns back to (1, 0). The tip is collinear with its neighbours
    // though not between them, and it is dropped too, which removes the spike.
    QTest::newRow("spike tip") << poly({{0, 0}, {2, 0}, {1, 0}, {1, 1}, {0, 0}})
                               << poly({{0, 0}, {1, 0}, {1, 1}, {0, 0}});
}

void tst_ShrinkCompensation::dropsCollinearPoints()
{
    QFETCH(QPolygonF, in);
    QFETCH(QPolygonF, out);
    QCOMPARE(TrelLayerFilter::filterRedundancePoint(in), out);
}

void tst_ShrinkCompensation::judgesDirection_data()
{
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<double>("direction");
    const QPolygonF square = rect(0, 0, 1, 1);
    QPolygonF reversed = square;
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("counter-clockwise") << square << 1.0;
    QTest::newRow("clockwise") << reversed << -1.0;
    // Without any area there is no direction to find, and the answer falls back to
    // counter-clockwise, as it does for an empty contour.
    QTest::newRow("all points equal") << poly({{2, 2}, {2, 2}, {2, 2}}) << 1.0;
    QTest::newRow("empty") << QPolygonF() << 1.0;
    // At the notch (2, 1) the path turns left although the contour as a whole runs clockwise, so
    // judging by that one corner would give the wrong sign.
    QTest::newRow("concave, clockwise")
        << poly({{0, 0}, {0, 4}, {2, 1}, {4, 4}, {4, 0}, {0, 0}}) << -1.0;
}

void tst_ShrinkCompensation::judgesDirection()
{
    QFETCH(QPolygonF, points);
    QFETCH(double, direction);
    // Starts at a value that no row expects, so a call that leaves it unset fails.
    double judged = 0.0;
    Judge_Direction(points, judged);
    QCOMPARE(judged, direction);
}

TREL_TEST_GUI_MAIN(tst_ShrinkCompensation)
#include "tst_shrinkcompensation.moc"
