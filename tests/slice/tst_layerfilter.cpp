/*
 * Feeds small hand-made contours to a layer filter and compares the polygons, area and join
 * tolerance it leaves behind. Most cases go through the whole layer pass, which covers joining
 * open pieces, dropping degenerate ones, scaling, compensation and clipping; others call a single
 * step directly. Model contours are in millimetres around the tray centre, and the screen cases
 * use pixels counted from a corner. Each test makes its own filter, because the settings and
 * results live in the object.
 */
#include "SliceTestShapes.h"
#include "TrelTestMain.h"
#include "slice/TrelLayerFilter.h"

#include <cmath>

using SliceTest::rect;
using SliceTest::signedArea;

namespace {

// A filter on a 100 x 100 mm tray (2000 x 2000 pixels of 50 µm).
TrelLayerFilter makeFilter()
{
    // 2000 pixels of 50 µm make 100 mm, and with the origin in the centre the tray reaches from
    // -50 to 50 on both axes.
    TrelLayerFilter filter;
    filter.pixelSize = 50;
    filter.screenWidth = 2000;
    filter.screenHeight = 2000;
    return filter;
}

// Keeps the remaining arguments fixed so that tests vary just the contours, the layer and the
// filter's fields. The filter is taken by reference, since totalArea and joinTolerance are read
// from it afterwards. Layer 10 is the default.
QList<QPolygonF> run(TrelLayerFilter &filter, const QList<QPolygonF> &contours, int layer = 10)
{
    return filter.filterLayer(contours, true, 0.0, 2, 2, 0, QPainterPath(), layer);
}

using SliceTest::poly;

} // namespace

class tst_LayerFilter : public QObject
{
    Q_OBJECT
private slots:
    void emptyLayerAddsNoArea();
    void closedContoursSkipJoining();
    void singleOpenContourStaysAsItIs();
    void joinsCycleOfThreePieces();
    void dropsAmbiguousLinks();
    void joinsGapAtGrownTolerance();
    void joinsPiecesOfHorizontalFaceEdges();
    void dropsDegenerateContours_data();
    void dropsDegenerateContours();
    void scalesAboutTrayCentre();
    void compensationDecision_data();
    void compensationDecision();
    void supportsAreNeverCompensated();
    void clipsToTray_data();
    void clipsToTray();
    void clipKeepsHolesAndUnion();
    void survivesHostileCoordinates();
    void mapsToScreenPixels();
    void clipsToScreen();
};

void tst_LayerFilter::emptyLayerAddsNoArea()
{
    TrelLayerFilter filter = makeFilter();
    QVERIFY(run(filter, {}).isEmpty());
    QCOMPARE(filter.totalArea, 0.0);
}

void tst_LayerFilter::closedContoursSkipJoining()
{
    TrelLayerFilter filter = makeFilter();
    const QList<QPolygonF> in{rect(0, 0, 4, 4), rect(1, 1, 2, 2, true), rect(10, 10, 12, 11)};
    const QList<QPolygonF> out = run(filter, in);
    QCOMPARE(out, in);
    // The reversed square counts as a hole: 16 - 1 + 2 = 17.
    QCOMPARE(filter.totalArea, 16.0 - 1.0 + 2.0);
    // Still at its small value, which shows that no search with growing tolerance took place.
    QCOMPARE(filter.joinTolerance, 1e-5f);
}

void tst_LayerFilter::singleOpenContourStaysAsItIs()
{
    TrelLayerFilter filter = makeFilter();
    // The closing point is left out on purpose, and the output must not gain one.
    const QPolygonF open = poly({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
    QCOMPARE(run(filter, {open}), QList<QPolygonF>{open});
    // Treated as closed from its last point back to the first.
    QCOMPARE(filter.totalArea, 25.0);
}

void tst_LayerFilter::joinsCycleOfThreePieces()
{
    // Each piece ends where the next begins and the third leads back to the first, so the result
    // has to be one closed outline of 4 x 3.
    const QPolygonF a = poly({{0, 0}, {4, 0}});
    const QPolygonF b = poly({{4, 0}, {4, 3}});
    const QPolygonF c = poly({{4, 3}, {0, 3}, {0, 0}});
    TrelLayerFilter filter = makeFilter();
    const QList<QPolygonF> out = run(filter, {a, b, c});
    QCOMPARE(out.size(), 1);
    // C, then A, then B with the joint points kept twice; cleaning then drops the repeats.
    QCOMPARE(out.first(), poly({{4, 3}, {0, 3}, {0, 0}, {4, 0}, {4, 3}}));
    QCOMPARE(filter.totalArea, 12.0);
}

void tst_LayerFilter::dropsAmbiguousLinks()
{
    // S1 and S2 both start where P ends.
    const QPolygonF p = poly({{0, 0}, {5, 0}, {5, 5}});
    const QPolygonF s1 = poly({{5, 5}, {0, 5}, {-3, 8}});
    const QPolygonF s2 = poly({{5, 5}, {2, 9}, {0, 9}});

    TrelLayerFilter filter = makeFilter();
    // With both candidates listed before P nothing is linked, and the three pieces come back in
    // input order.
    QCOMPARE(run(filter, {s1, s2, p}), QList<QPolygonF>({s1, s2, p}));
    // The tolerance was raised past 5 before the search gave up.
    QVERIFY(filter.joinTolerance > 5.0f);

    // Listed first, P takes its first match only.
    const QList<QPolygonF> out = run(filter, {p, s1, s2});
    // The same pieces in another order give another result, so the order of the input is part of
    // the behaviour. The shared point (5, 5) appears once in the joined contour.
    QCOMPARE(out.size(), 2);
    QCOMPARE(out.at(0), poly({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {-3, 8}}));
    QCOMPARE(out.at(1), s2);
}

void tst_LayerFilter::joinsGapAtGrownTolerance()
{
    // The ends meet pairwise 0.05 mm apart (L1).
    const QPolygonF a = poly({{0, 0}, {6, 0}, {6, 6}});
    // Distances as |dx| + |dy|: from (6, 6) to (6.03, 6.02) is 0.03 + 0.02, and from (0.02, 0.03)
    // to (0, 0) is 0.02 + 0.03.
    const QPolygonF b = poly({{6.03, 6.02}, {0, 6}, {0.02, 0.03}});
    TrelLayerFilter filter = makeFilter();
    const QList<QPolygonF> out = run(filter, {a, b});
    QCOMPARE(out.size(), 1);
    // All six points stay, because ends that lie apart are not merged into one.
    QCOMPARE(out.first().size(), 6);
    // The pieces join at a tolerance of 0.1, which covers the gap of 0.05.
    QCOMPARE(filter.joinTolerance, 0.1f);
}

void tst_LayerFilter::joinsPiecesOfHorizontalFaceEdges()
{
    // The two-point pieces a face lying in the plane leaves behind, in any order.
    const QList<QPolygonF> pieces{poly({{1, 0}, {1, 1}}), poly({{0, 0}, {1, 0}}),
                                  poly({{0, 1}, {0, 0}}), poly({{1, 1}, {0, 1}})};
    TrelLayerFilter filter = makeFilter();
    const QList<QPolygonF> out = run(filter, pieces);
    QCOMPARE(out.size(), 1);
    QVERIFY(SliceTest::isClosed(out.first()));
    // The pieces run counter-clockwise round a unit square; a positive area shows that joining
    // kept that direction.
    QCOMPARE(signedArea(out.first()), 1.0);
}

void tst_LayerFilter::dropsDegenerateContours_data()
{
    QTest::addColumn<QPolygonF>("contour");
    QTest::addColumn<bool>("kept");
    // A right triangle with two legs s has the area s * s / 2, so s = sqrt(2e-6) gives 1e-6, and
    // sqrt(2e-4) gives 1e-4. The two rows enclose the limit between dropped and kept.
    const double side1e6 = std::sqrt(2e-6);
    const double side1e4 = std::sqrt(2e-4);
    QTest::newRow("area 1e-6") << poly({{0, 0}, {side1e6, 0}, {0, side1e6}, {0, 0}}) << false;
    QTest::newRow("area 1e-4") << poly({{0, 0}, {side1e4, 0}, {0, side1e4}, {0, 0}}) << true;
    QTest::newRow("two points") << poly({{0, 0}, {3, 3}}) << false;
    QTest::newRow("zero area, collinear") << poly({{0, 0}, {1, 0}, {2, 0}, {0, 0}}) << false;
    QTest::newRow("not finite") << poly({{0, 0}, {qQNaN(), 0}, {1, 1}, {0, 0}}) << false;
    QTest::newRow("infinite") << poly({{0, 0}, {qInf(), 0}, {1, 1}, {0, 0}}) << false;
    // Holes have negative area, so the size limit must not look at the sign.
    QTest::newRow("reversed") << rect(0, 0, 2, 2, true) << true;
}

void tst_LayerFilter::dropsDegenerateContours()
{
    QFETCH(QPolygonF, contour);
    QFETCH(bool, kept);
    TrelLayerFilter filter = makeFilter();
    // Checked on the cleaning step alone and then through the whole layer pass, which has to
    // agree.
    QCOMPARE(filter.filterPolygonList({contour}, 0).size(), kept ? 1 : 0);
    QCOMPARE(run(filter, {contour}).isEmpty(), !kept);
}

void tst_LayerFilter::scalesAboutTrayCentre()
{
    TrelLayerFilter filter = makeFilter();
    // Scaling about the origin stretches both sides alike: -10 becomes -10.1 and 10 becomes 10.1,
    // a width of 20.2, with y untouched.
    filter.scaleTransform = QTransform::fromScale(1.01, 1.0);
    const QList<QPolygonF> out = run(filter, {rect(-10, -5, 10, 5)});
    QCOMPARE(out.size(), 1);
    QCOMPARE(out.first().boundingRect(), QRectF(-10.1, -5, 20.2, 10));
}

// The early range ends at bottom layers plus transition layers, that layer included. With 3 + 2
// the bottom value alone reaches layer 5; with 3 + 0 the normal value alone starts at layer 4.
void tst_LayerFilter::compensationDecision_data()
{
    QTest::addColumn<float>("shrinkOut");
    QTest::addColumn<float>("shrinkOutBottom");
    QTest::addColumn<int>("transitionLayers");
    QTest::addColumn<QList<int>>("compensatedLayers"); // of layers 0 .. 8

    // Bottom 3 layers in every row.
    QTest::newRow("nothing set") << 0.0f << 0.0f << 2 << QList<int>{};
    QTest::newRow("bottom only, early layers")
        << 0.0f << 0.05f << 2 << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("both set") << 0.1f << 0.05f << 2 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("normal only, transition")
        << 0.1f << 0.0f << 2 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("normal only, no transition") << 0.1f << 0.0f << 0 << QList<int>{4, 5, 6, 7, 8};
    QTest::newRow("below 1e-5 counts as zero") << 0.000001f << 0.0f << 0 << QList<int>{};
}

void tst_LayerFilter::compensationDecision()
{
    QFETCH(float, shrinkOut);
    QFETCH(float, shrinkOutBottom);
    QFETCH(int, transitionLayers);
    QFETCH(QList<int>, compensatedLayers);

    TrelLayerFilter filter = makeFilter();
    filter.bottomLayers = 3;
    filter.transitionLayers = transitionLayers;
    filter.shrinkOut = shrinkOut;
    filter.shrinkOutBottom = shrinkOutBottom;
    // 0.005 off the 0.01 mm grid: only a compensated contour is snapped onto it.
    const QPolygonF square = rect(0.005, 0.005, 10.005, 10.005);
    QList<int> compensated;
    for (int layer = 0; layer <= 8; ++layer) {
        const QList<QPolygonF> out = run(filter, {square}, layer);
        QCOMPARE(out.size(), 1);
        // A changed outline is the sign of compensation, so this test reads whether it took place,
        // not by how much.
        if (out.first() != square)
            compensated << layer;
    }
    QCOMPARE(compensated, compensatedLayers);
}

// Both shrink values are large enough to show up, yet on a support pass only scaling and clipping
// may alter the contour.
void tst_LayerFilter::supportsAreNeverCompensated()
{
    TrelLayerFilter filter = makeFilter();
    filter.shrinkOut = filter.shrinkOutBottom = 0.5f;
    filter.supportPass = true;
    filter.scaleTransform = QTransform::fromScale(2.0, 1.0);
    const QList<QPolygonF> out = run(filter, {rect(20, 0, 30, 1)});
    // Scaled to x 40 .. 60, then clipped at the tray edge x = 50.
    QCOMPARE(out.size(), 1);
    // The height of 1 is unchanged; a compensation of 0.5 would have altered it.
    QCOMPARE(out.first().boundingRect(), QRectF(40, 0, 10, 1));
}

void tst_LayerFilter::clipsToTray_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QPolygonF>("contour");
    QTest::addColumn<QRectF>("bounds");

    QTest::newRow("touching the edges")
        << 50 << rect(-50, -50, 50, 50) << QRectF(-50, -50, 100, 100);
    QTest::newRow("crossing the right edge") << 50 << rect(40, 0, 60, 10) << QRectF(40, 0, 10, 10);
    QTest::newRow("outside the tray") << 50 << rect(60, 0, 70, 10) << QRectF();
    // A pixel size of 0 gives a tray without extent, so nothing is left of the contour.
    QTest::newRow("pixel size 0") << 0 << rect(0, 0, 1, 1) << QRectF();
}

void tst_LayerFilter::clipsToTray()
{
    QFETCH(int, pixelSize);
    QFETCH(QPolygonF, contour);
    QFETCH(QRectF, bounds);
    TrelLayerFilter filter = makeFilter();
    filter.pixelSize = pixelSize;
    const QList<QPolygonF> out = filter.scissorToTray({contour});
    // Starts null, so uniting nothing leaves the empty rectangle that the rows outside the tray
    // expect.
    QRectF box;
    for (const QPolygonF &p : out)
        box |= p.boundingRect();
    QCOMPARE(box, bounds);
    // A contour that lies inside the tray has to come back point for point, not merely with the
    // same bounds.
    if (bounds == contour.boundingRect())
        QCOMPARE(out, QList<QPolygonF>{contour});
}

void tst_LayerFilter::clipKeepsHolesAndUnion()
{
    TrelLayerFilter filter = makeFilter();
    // A ring crossing the tray edge at x = 50, and an overlapping second outline.
    const QList<QPolygonF> layer{rect(30, 0, 60, 20), rect(35, 5, 55, 15, true),
                                 rect(40, -5, 45, 25)};
    const QList<QPolygonF> out = run(filter, layer);
    // Clipping keeps outline, hole and bar as separate contours in input order and keeps their
    // directions, which the three signs below check.
    QCOMPARE(out.size(), 3);
    QVERIFY(signedArea(out.at(0)) > 0);
    QVERIFY(signedArea(out.at(1)) < 0);
    QVERIFY(signedArea(out.at(2)) > 0);
    // Filled as the images are, the hole stays open where the bar does not cross it,
    // and the bar and the ring are one region.
    QCOMPARE(SliceTest::filledArea(out), 20.0 * 20.0 - 15.0 * 10.0 + 5.0 * 10.0 + 2 * 5.0 * 5.0);
}

void tst_LayerFilter::survivesHostileCoordinates()
{
    TrelLayerFilter filter = makeFilter();
    filter.shrinkOut = 0.1f;
    // Close to the largest float, so that arithmetic on it can overflow.
    filter.shrinkIn = 3e38f;
    const QList<QPolygonF> huge{poly({{-1e30, -1}, {1e30, -1}, {0, 1e30}, {-1e30, -1}}),
                                rect(-1e200, -1e200, 1e200, 1e200), rect(1, 1, 2, 2, true)};
    const QList<QPolygonF> out = run(filter, huge);
    // Whatever survives has to lie within the tray already, which shows as a second clipping that
    // changes nothing. An empty result is accepted too.
    for (const QPolygonF &p : out)
        QVERIFY(filter.scissorToTray({p}) == QList<QPolygonF>{p});
    QVERIFY(std::isfinite(filter.totalArea));
}

void tst_LayerFilter::mapsToScreenPixels()
{
    TrelLayerFilter filter;
    filter.pixelSize = 50;
    filter.screenWidth = 2560;
    filter.screenHeight = 1440;
    // At 50 µm a millimetre is 20 pixels, and the tray centre falls on the middle of the screen:
    // (1, 1) goes to (1280 + 20, 720 + 20), and (-64, -36) goes to (0, 0).
    const QList<QPolygonF> out
        = filter.transformToScreen({poly({{0, 0}, {1, 1}}), poly({{-64, -36}})});
    QCOMPARE(out, QList<QPolygonF>({poly({{1280, 720}, {1300, 740}}), poly({{0, 0}})}));
    filter.pixelSize = 0;
    // A pixel size of 0 has to give an empty list, not coordinates from a division by zero.
    QVERIFY(filter.transformToScreen({poly({{0, 0}})}).isEmpty());

    // A fractional pitch (KOVA D, 34.4 um) keeps the model's size on the screen.
    filter.pixelSize = 34.4;
    filter.screenWidth = 3890;
    filter.screenHeight = 2200;
    const QList<QPolygonF> pitch = filter.transformToScreen({poly({{0, 0}, {34.4, 0}})});
    // 34.4 mm at 0.0344 mm per pixel is 1000 pixels; a pitch cut to 34 would give about 1012.
    QCOMPARE(pitch.first().at(1).x() - pitch.first().at(0).x(), 1000.0);
    const QList<QPolygonF> tray = filter.scissorToTray({rect(-70, -40, 70, 40)});
    // 3890 * 0.0344 = 133.816 mm, narrower than the 140 mm rectangle, so the tray sets the width.
    // Both sides are cut to float to leave out rounding in the last digits.
    QCOMPARE(float(tray.first().boundingRect().width()), float(3890 * 34.4 * 0.001));
}

void tst_LayerFilter::clipsToScreen()
{
    TrelLayerFilter filter;
    filter.screenWidth = 100;
    filter.screenHeight = 50;
    // Exactly as large as the screen, so it touches all four borders and must still pass
    // unchanged.
    const QList<QPolygonF> inside{rect(0, 0, 100, 50)};
    QCOMPARE(filter.scissorToScreen(inside), inside);
    const QList<QPolygonF> cut = filter.scissorToScreen({rect(90, 10, 120, 20)});
    QCOMPARE(cut.size(), 1);
    // The screen starts at (0, 0), unlike the centred tray, so x from 90 to 120 is cut at 100.
    QCOMPARE(cut.first().boundingRect(), QRectF(90, 10, 10, 10));
    // A screen without size keeps nothing.
    filter.screenWidth = filter.screenHeight = 0;
    QVERIFY(filter.scissorToScreen(inside).isEmpty());
}

TREL_TEST_GUI_MAIN(tst_LayerFilter)
#include "tst_layerfilter.moc"
