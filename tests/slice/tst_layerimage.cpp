#include "SliceTestShapes.h"
#include "TrelTestMain.h"

#include "slice/TrelLayerRasterizer.h"
#include "slice/TrelPngEncoder.h"

#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using SliceTest::rect;

QPolygonF reversed(QPolygonF p)
{
    std::reverse(p.begin(), p.end());
    return p;
}

template<typename Pixels>
int count(const Pixels &pixels, unsigned char value)
{
    return int(std::count(pixels.begin(), pixels.end(), value));
}

std::vector<unsigned char> bytesOf(const TrelBigBuffer<unsigned char> &pixels)
{
    return std::vector<unsigned char>(pixels.begin(), pixels.end());
}

TrelLayerRasterizer::Settings plain(int w, int h)
{
    TrelLayerRasterizer::Settings s;
    s.width = w;
    s.height = h;
    return s;
}

// The settings of the rows that vary the rendering: edges, blur and a mirror of the whole width.
TrelLayerRasterizer::Settings varied(int w, int h, bool antiAliasing, int blur, bool mirror)
{
    TrelLayerRasterizer::Settings s = plain(w, h);
    s.antiAliasing = antiAliasing;
    s.blur = blur;
    s.mirror = mirror;
    s.mirrorWidth = w;
    return s;
}

// The rows of the tests that hold for thresholded, unblurred layers with scanlines alone:
// the settings, and whether the layers are such (the column `only`).
void addThresholdedScanlineRows(const char *only)
{
    QTest::addColumn<bool>("antiAliasing");
    QTest::addColumn<int>("blur");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<bool>("scanlines");
    QTest::addColumn<bool>(only);
    QTest::newRow("thresholded") << false << 0 << false << true << true;
    QTest::newRow("thresholded, blur 1 (no radius)") << false << 1 << false << true << true;
    QTest::newRow("mirrored") << false << 0 << true << true << true;
    QTest::newRow("rows without filter bytes") << false << 0 << false << false << false;
    QTest::newRow("anti-aliased") << true << 0 << false << true << false;
    QTest::newRow("blurred") << false << 4 << false << true << false;
}

// Inflates the PNG's IDAT chunks back to the raw scanlines (filter byte + row).
QByteArray rawScanlines(const std::vector<unsigned char> &png, int width, int height)
{
    QByteArray idat;
    size_t pos = 8;
    while (pos + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.data() + pos);
        const QByteArray type(reinterpret_cast<const char *>(png.data() + pos + 4), 4);
        if (type == "IDAT")
            idat.append(reinterpret_cast<const char *>(png.data() + pos + 8), int(length));
        pos += 12 + length;
    }
    QByteArray withSize(4, '\0');
    qToBigEndian<quint32>(quint32((width + 1) * height), withSize.data());
    return qUncompress(withSize + idat);
}

} // namespace

class tst_LayerImage : public QObject
{
    Q_OBJECT
private slots:
    void squareLightsItsPixels_data();
    void squareLightsItsPixels();
    void verticesSnapToPixelCorners();
    void halfCoverageThreshold();
    void antiAliasingFollowsGammaTable();
    void nonZeroUnionAndHoles();
    void blurRadiusIsHalfTheValue();
    void mirrorSubtractsFromTheFirstSize();
    void farAwayAndBrokenPointsAreHarmless();
    void pngIsGrey8WithoutFilters_data();
    void pngIsGrey8WithoutFilters();
    void pngFailureGivesNoBytes();
    void scanlinesHoldTheSameImage_data();
    void scanlinesHoldTheSameImage();
    void reusedImageEqualsAFreshOne_data();
    void reusedImageEqualsAFreshOne();
    void knownChecksumIsTheImages_data();
    void knownChecksumIsTheImages();
    void crowdedRowsEqualTheirShapesAlone_data();
    void crowdedRowsEqualTheirShapesAlone();
    void runsAloneGiveThePaintedImagesPng_data();
    void runsAloneGiveThePaintedImagesPng();
};

void tst_LayerImage::squareLightsItsPixels_data()
{
    QTest::addColumn<bool>("antiAliasing");
    QTest::newRow("anti-aliasing off") << false;
    QTest::newRow("anti-aliasing on") << true;
}

void tst_LayerImage::squareLightsItsPixels()
{
    QFETCH(bool, antiAliasing);
    // 10 mm square at 0.1 mm pixels, centred on a 200 x 120 screen, y up.
    TrelLayerRasterizer::Settings s = plain(200, 120);
    s.transform = QTransform(10, 0, 0, -10, 100, 60);
    s.antiAliasing = antiAliasing;
    s.greyLevel = 4;
    TrelLayerRasterizer r(s);
    r.render({rect(-5, -5, 5, 5)});
    QCOMPARE(count(r.pixels(), 255), 100 * 100);
    QCOMPARE(count(r.pixels(), 0), 200 * 120 - 100 * 100);
    QCOMPARE(r.pixels()[10 * 200 + 50], 255); // corner pixel (50, 10)
    QCOMPARE(r.pixels()[110 * 200 + 150], 0); // just outside the opposite corner

    // An empty layer is all black.
    r.render({});
    QCOMPARE(count(r.pixels(), 0), 200 * 120);
}

void tst_LayerImage::verticesSnapToPixelCorners()
{
    TrelLayerRasterizer r(plain(40, 20));
    // 10.7 -> 10 and -0.7 -> 0: the rectangle covers x 0..10 and y 2..5.
    r.render({rect(-0.7, 2.9, 10.7, 5.2)});
    QCOMPARE(count(r.pixels(), 255), 10 * 3);
    QCOMPARE(r.pixels()[2 * 40 + 0], 255);
    QCOMPARE(r.pixels()[2 * 40 + 10], 0);
}

void tst_LayerImage::halfCoverageThreshold()
{
    // A triangle cut along pixel diagonals covers the diagonal pixels by exactly
    // half: 128 of 255, which anti-aliasing off lights.
    TrelLayerRasterizer r(plain(8, 8));
    r.render({QPolygonF({{0, 0}, {8, 0}, {0, 8}})});
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const unsigned char expected = (x + y <= 7) ? 255 : 0;
            QCOMPARE(r.pixels()[y * 8 + x], expected);
        }
    }
    const std::vector<unsigned char> table = r.gammaTable();
    QCOMPARE(table[127], 0);
    QCOMPARE(table[128], 255);
}

void tst_LayerImage::antiAliasingFollowsGammaTable()
{
    for (int grey : {0, 8}) {
        TrelLayerRasterizer::Settings s = plain(8, 8);
        s.antiAliasing = true;
        s.greyLevel = grey;
        TrelLayerRasterizer r(s);
        const double g = (9 - grey) / 10.0;
        const std::vector<unsigned char> table = r.gammaTable();
        for (int c : {0, 1, 64, 128, 200, 255})
            QCOMPARE(int(table[size_t(c)]), int(std::trunc(std::pow(c / 255.0, g) * 255 + 0.5)));

        r.render({QPolygonF({{0, 0}, {8, 0}, {0, 8}})});
        QCOMPARE(r.pixels()[0], 255);                // fully covered
        QCOMPARE(r.pixels()[3 * 8 + 4], table[128]); // on the diagonal
        QCOMPARE(r.pixels()[7 * 8 + 7], 0);
    }
    // Grey levels beyond 8 would light the background; they act as 8.
    TrelLayerRasterizer::Settings s = plain(8, 8);
    s.antiAliasing = true;
    s.greyLevel = 12;
    TrelLayerRasterizer r(s);
    QCOMPARE(r.gammaTable()[0], 0);
    r.render({rect(2, 2, 4, 4)});
    QCOMPARE(count(r.pixels(), 255), 4);
    QCOMPARE(count(r.pixels(), 0), 60);
}

void tst_LayerImage::nonZeroUnionAndHoles()
{
    TrelLayerRasterizer r(plain(40, 40));
    // Two overlapping squares of the same winding: their union.
    r.render({rect(0, 0, 20, 20), rect(10, 10, 30, 30)});
    QCOMPARE(count(r.pixels(), 255), 400 + 400 - 100);

    // A hole is cut only when it winds the other way.
    r.render({rect(0, 0, 30, 30), reversed(rect(10, 10, 20, 20))});
    QCOMPARE(count(r.pixels(), 255), 900 - 100);
    r.render({rect(0, 0, 30, 30), rect(10, 10, 20, 20)});
    QCOMPARE(count(r.pixels(), 255), 900);
}

void tst_LayerImage::blurRadiusIsHalfTheValue()
{
    TrelLayerRasterizer::Settings s = plain(40, 40);
    TrelLayerRasterizer sharp(s);
    sharp.render({rect(10, 10, 30, 30)});
    s.blur = 1;
    TrelLayerRasterizer blur1(s);
    blur1.render({rect(10, 10, 30, 30)});
    QVERIFY(bytesOf(blur1.pixels()) == bytesOf(sharp.pixels()));

    s.blur = 2;
    TrelLayerRasterizer blur2(s);
    blur2.render({rect(10, 10, 30, 30)});
    QVERIFY(bytesOf(blur2.pixels()) != bytesOf(sharp.pixels()));
    // Radius 1 softens only the pixels next to the edge.
    QCOMPARE(blur2.pixels()[20 * 40 + 20], 255);
    QVERIFY(blur2.pixels()[20 * 40 + 9] > 0 && blur2.pixels()[20 * 40 + 9] < 255);
    QCOMPARE(blur2.pixels()[20 * 40 + 7], 0);
}

void tst_LayerImage::mirrorSubtractsFromTheFirstSize()
{
    // Rotation swaps the image to 24 x 40 (B x A), but the mirror still uses A = 40.
    TrelLayerRasterizer::Settings s = plain(24, 40);
    s.mirror = true;
    s.mirrorWidth = 40;
    TrelLayerRasterizer r(s);
    r.render({rect(30, 0, 36, 2)});
    // x 30..36 becomes 4..10.
    QCOMPARE(count(r.pixels(), 255), 6 * 2);
    QCOMPARE(r.pixels()[4], 255);
    QCOMPARE(r.pixels()[9], 255);
    QCOMPARE(r.pixels()[10], 0);
}

void tst_LayerImage::farAwayAndBrokenPointsAreHarmless()
{
    TrelLayerRasterizer r(plain(20, 20));
    const double nan = std::nan("");
    r.render({rect(-1e12, -1e12, 1e12, 1e12), QPolygonF({{nan, 1}, {5, nan}})});
    QCOMPARE(count(r.pixels(), 255), 400);
}

void tst_LayerImage::pngIsGrey8WithoutFilters_data()
{
    QTest::addColumn<bool>("antiAliasing");
    QTest::newRow("anti-aliasing off") << false;
    QTest::newRow("anti-aliasing on") << true;
}

void tst_LayerImage::pngIsGrey8WithoutFilters()
{
    QFETCH(bool, antiAliasing);
    TrelLayerRasterizer::Settings s = plain(97, 31);
    s.antiAliasing = antiAliasing;
    TrelLayerRasterizer r(s);
    r.render({QPolygonF({{3, 2}, {90, 7}, {40, 29}})});

    const TrelPngEncoder::Png encoded = TrelPngEncoder::encodeGray8(r.pixels().data(), 97, 31, 97);
    QVERIFY2(!encoded.value.empty(), qPrintable(encoded.message));
    const std::vector<unsigned char> &png = encoded.value;
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(png.data()), 8),
             QByteArray("\x89PNG\r\n\x1a\n"));
    // IHDR: width, height, depth 8, colour type 0, no interlace.
    QCOMPARE(qFromBigEndian<quint32>(png.data() + 16), 97u);
    QCOMPARE(qFromBigEndian<quint32>(png.data() + 20), 31u);
    QCOMPARE(int(png[24]), 8);
    QCOMPARE(int(png[25]), 0);
    QCOMPARE(int(png[28]), 0);

    const QByteArray raw = rawScanlines(png, 97, 31);
    QCOMPARE(raw.size(), 98 * 31);
    for (int row = 0; row < 31; ++row) {
        QCOMPARE(int(raw.at(row * 98)), 0);
        QVERIFY(
            std::equal(r.pixels().begin() + row * 97, r.pixels().begin() + (row + 1) * 97,
                       reinterpret_cast<const unsigned char *>(raw.constData()) + row * 98 + 1));
    }

    std::vector<unsigned char> decoded;
    int w = 0, h = 0;
    QVERIFY(TrelPngEncoder::decodeGray8(png.data(), png.size(), &decoded, &w, &h).ok());
    QCOMPARE(w, 97);
    QCOMPARE(h, 31);
    QVERIFY(decoded == bytesOf(r.pixels()));
    const QImage viaQt = QImage::fromData(png.data(), int(png.size()));
    QCOMPARE(viaQt.format(), QImage::Format_Grayscale8);
}

void tst_LayerImage::pngFailureGivesNoBytes()
{
    const unsigned char pixel = 0;
    const TrelPngEncoder::Png noWidth = TrelPngEncoder::encodeGray8(&pixel, 0, 10, 0);
    QVERIFY(noWidth.value.empty());
    QVERIFY(!noWidth.message.isEmpty());
    const TrelPngEncoder::Png noPixels = TrelPngEncoder::encodeGray8(nullptr, 10, 10, 10);
    QVERIFY(noPixels.value.empty());
    QVERIFY(!noPixels.message.isEmpty());
    QVERIFY(!TrelPngEncoder::decodeGray8(&pixel, 1, nullptr, nullptr, nullptr).ok());
}

void tst_LayerImage::scanlinesHoldTheSameImage_data()
{
    QTest::addColumn<bool>("antiAliasing");
    QTest::addColumn<int>("blur");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<bool>("twoLevel");
    QTest::newRow("thresholded") << false << 0 << false << true;
    QTest::newRow("thresholded, blur 1 (no radius)") << false << 1 << false << true;
    QTest::newRow("anti-aliased") << true << 0 << false << false;
    QTest::newRow("blurred") << false << 4 << false << false;
    QTest::newRow("mirrored") << false << 0 << true << true;
}

// Rendering into PNG scanlines changes the layout only: every row the same pixels, its
// filter byte left 0 by the renderer and the blur, also where the layer touches the image
// edges, and the same PNG bytes.
void tst_LayerImage::scanlinesHoldTheSameImage()
{
    QFETCH(bool, antiAliasing);
    QFETCH(int, blur);
    QFETCH(bool, mirror);
    QFETCH(bool, twoLevel);
    const int w = 97, h = 31;
    TrelLayerRasterizer::Settings s = varied(w, h, antiAliasing, blur, mirror);
    TrelLayerRasterizer rows(s);
    s.scanlines = true;
    TrelLayerRasterizer scanlines(s);
    QCOMPARE(rows.stride(), size_t(w));
    QCOMPARE(scanlines.stride(), size_t(w + 1));
    QCOMPARE(scanlines.twoLevel(), twoLevel);
    QCOMPARE(scanlines.pixels().size(), size_t(w + 1) * size_t(h));

    // A layer over the whole image and beyond, then a smaller one: what the first lit
    // must be dark again.
    const QList<QList<QPolygonF>> layers{
        {rect(-5, -5, 102, 36), reversed(rect(20, 5, 60, 25))},
        {QPolygonF({{3, 2}, {90, 7}, {40, 29}})},
    };
    for (const QList<QPolygonF> &layer : layers) {
        rows.render(layer);
        scanlines.render(layer);
        for (int y = 0; y < h; ++y) {
            const unsigned char *scanline = scanlines.pixels().data() + size_t(y) * (w + 1);
            QCOMPARE(int(scanline[0]), 0);
            QVERIFY2(std::equal(scanline + 1, scanline + 1 + w,
                                rows.pixels().begin() + size_t(y) * size_t(w)),
                     qPrintable(QStringLiteral("row %1").arg(y)));
        }
        const TrelPngEncoder::Png png = TrelPngEncoder::encodeScanlines(scanlines.pixels().data(),
                                                                        w, h, scanlines.twoLevel());
        QVERIFY2(!png.value.empty(), qPrintable(png.message));
        QVERIFY(png.value == TrelPngEncoder::encodeGray8(rows.pixels().data(), w, h, w).value);
    }
}

void tst_LayerImage::reusedImageEqualsAFreshOne_data()
{
    QTest::addColumn<bool>("antiAliasing");
    QTest::addColumn<int>("blur");
    QTest::addColumn<bool>("scanlines");
    QTest::newRow("thresholded") << false << 0 << false;
    QTest::newRow("thresholded scanlines") << false << 0 << true;
    QTest::newRow("anti-aliased") << true << 0 << true;
    QTest::newRow("blurred, radius 3") << false << 6 << true;
}

// One rasteriser renders layer after layer: whatever an earlier layer lit, also rows that
// only its blur reached, is dark in the next image, as in one rendered alone.
void tst_LayerImage::reusedImageEqualsAFreshOne()
{
    QFETCH(bool, antiAliasing);
    QFETCH(int, blur);
    QFETCH(bool, scanlines);
    TrelLayerRasterizer::Settings s = plain(60, 50);
    s.antiAliasing = antiAliasing;
    s.blur = blur;
    s.scanlines = scanlines;
    const QList<QList<QPolygonF>> layers{
        {rect(-5, -5, 70, 60)},
        {rect(10, 2, 20, 6)},
        {},
        {QPolygonF({{3.5, 48.2}, {55.1, 44.7}, {30.3, 40.1}})},
        {rect(20, 20, 21, 21)},
        {rect(40, 0, 41, 50), rect(0, 30, 60, 31)},
        {rect(200, 200, 300, 300)},
        // Two shapes on the same rows, then one in the gap between them, then one reaching
        // past the right edge: an image that clears only what the last one lit.
        {rect(2, 10, 12, 30), rect(45, 10, 58, 30)},
        {rect(20, 12, 40, 28)},
        {rect(50, 5, 80, 15), QPolygonF({{-9.5, 40.5}, {5.5, 33.2}, {4.1, 47.9}})},
        {rect(30, 4, 31, 5)},
        // The same layer again, then one whose edges move by a pixel or two on every side,
        // of two shapes that meet: the pixels in which they differ, and only those, change.
        {rect(30, 4, 31, 5)},
        {rect(5, 8, 30, 40), rect(30, 8, 50, 40)},
        {rect(6, 7, 31, 42), rect(31, 9, 49, 38)},
    };
    TrelLayerRasterizer reused(s);
    for (int k = 0; k < layers.size(); ++k) {
        reused.render(layers.at(k));
        TrelLayerRasterizer fresh(s);
        fresh.render(layers.at(k));
        QVERIFY2(bytesOf(reused.pixels()) == bytesOf(fresh.pixels()),
                 qPrintable(QStringLiteral("layer %1").arg(k)));
    }
}

void tst_LayerImage::knownChecksumIsTheImages_data()
{
    addThresholdedScanlineRows("known");
}

// The checksum that the rasteriser derives from its spans is the one of the bytes it wrote,
// layer after layer (each clearing what the last one lit), with sums far past the modulus;
// the PNG made with it is the one made by reading the image. Only images whose lit pixels
// are all white have one.
void tst_LayerImage::knownChecksumIsTheImages()
{
    QFETCH(bool, antiAliasing);
    QFETCH(int, blur);
    QFETCH(bool, mirror);
    QFETCH(bool, scanlines);
    QFETCH(bool, known);
    const int w = 301, h = 203;
    TrelLayerRasterizer::Settings s = varied(w, h, antiAliasing, blur, mirror);
    s.scanlines = scanlines;
    TrelLayerRasterizer rasterizer(s);
    const QList<QList<QPolygonF>> layers{
        {},
        {rect(-50, -50, 400, 300)},
        {rect(10.4, 2.7, 290.2, 6.1), reversed(rect(100, 3, 120, 5))},
        {QPolygonF({{3.5, 200.2}, {295.1, 144.7}, {30.3, 40.1}, {250, 10}})},
        {rect(280, 100, 320, 120), QPolygonF({{-9.5, 40.5}, {5.5, 33.2}, {4.1, 47.9}})},
        {rect(500, 500, 600, 600)},
        {rect(2, 10, 120, 190), rect(100, 50, 290, 60), rect(150, 150, 151, 151)},
    };
    for (int k = 0; k < layers.size(); ++k) {
        rasterizer.render(layers.at(k));
        const std::optional<uint32_t> checksum = rasterizer.scanlinesAdler32();
        QCOMPARE(checksum.has_value(), known);
        if (!known)
            continue;
        const TrelBigBuffer<unsigned char> &pixels = rasterizer.pixels();
        const uint32_t read
            = uint32_t(adler32(adler32(0L, nullptr, 0), pixels.data(), uInt(pixels.size())));
        QVERIFY2(*checksum == read, qPrintable(QStringLiteral("layer %1").arg(k)));
        const TrelPngEncoder::Png given
            = TrelPngEncoder::encodeScanlines(pixels.data(), w, h, true, checksum);
        QVERIFY2(!given.value.empty(), qPrintable(given.message));
        QVERIFY(given.value == TrelPngEncoder::encodeScanlines(pixels.data(), w, h, true).value);
    }
}

void tst_LayerImage::crowdedRowsEqualTheirShapesAlone_data()
{
    QTest::addColumn<int>("teeth");
    QTest::addColumn<bool>("antiAliasing");
    QTest::newRow("a few, edges smoothed") << 3 << true;
    QTest::newRow("hundreds of cells a row, edges smoothed") << 120 << true;
    QTest::newRow("over a thousand cells a row, edges smoothed") << 330 << true;
    QTest::newRow("over a thousand cells a row, thresholded") << 330 << false;
}

void tst_LayerImage::crowdedRowsEqualTheirShapesAlone()
{
    // A comb of slanted teeth that share no pixel, listed out of order: every row holds the
    // cells of all of them, which the rasteriser sorts by x. Drawn at once, the comb must
    // light each pixel as its own tooth drawn alone does.
    QFETCH(int, teeth);
    QFETCH(bool, antiAliasing);
    const int w = 4 * teeth + 4, h = 24;
    TrelLayerRasterizer::Settings s = varied(w, h, antiAliasing, 0, false);
    std::vector<QPolygonF> comb;
    for (int k = 0; k < teeth; ++k) {
        const double x = 4.0 * k;
        comb.push_back(QPolygonF({{x, 1}, {x + 2, 1}, {x + 1 + (k % 2), h - 1.0}}));
    }
    std::vector<unsigned char> alone(size_t(w) * size_t(h), 0);
    TrelLayerRasterizer one(s);
    for (const QPolygonF &tooth : comb) {
        one.render({tooth});
        const TrelBigBuffer<unsigned char> &pixels = one.pixels();
        for (size_t i = 0; i < alone.size(); ++i)
            alone[i] = std::max(alone[i], pixels[i]);
    }
    std::mt19937 order(5);
    std::shuffle(comb.begin(), comb.end(), order);
    TrelLayerRasterizer all(s);
    all.render(QList<QPolygonF>(comb.begin(), comb.end()));
    QCOMPARE(bytesOf(all.pixels()), alone);
    // Each tooth lights about its 22 square pixels, smoothed ones partly.
    QVERIFY(int(alone.size()) - count(alone, 0) >= 20 * teeth);
    const int partly = int(alone.size()) - count(alone, 0) - count(alone, 255);
    QCOMPARE(partly > 0, antiAliasing);
}

void tst_LayerImage::runsAloneGiveThePaintedImagesPng_data()
{
    addThresholdedScanlineRows("alone");
}

void tst_LayerImage::runsAloneGiveThePaintedImagesPng()
{
    // One object over many layers, as an image thread uses it: with only the runs found, the
    // PNG made from them is the painted image's, layer after layer; where the runs cannot
    // stand for the image, it is painted as before.
    QFETCH(bool, antiAliasing);
    QFETCH(int, blur);
    QFETCH(bool, mirror);
    QFETCH(bool, scanlines);
    QFETCH(bool, alone);
    const int w = 301, h = 203;
    TrelLayerRasterizer::Settings s = varied(w, h, antiAliasing, blur, mirror);
    s.scanlines = scanlines;
    TrelLayerRasterizer painted(s);
    s.runsOnly = true;
    TrelLayerRasterizer runs(s);
    QCOMPARE(runs.runsAlone(), alone);
    QCOMPARE(runs.pixels().size() == 0, alone);
    const QList<QList<QPolygonF>> layers{
        {rect(10.4, 2.7, 290.2, 6.1), reversed(rect(100, 3, 120, 5))},
        {},
        {rect(-50, -50, 400, 300)},
        {QPolygonF({{3.5, 200.2}, {295.1, 144.7}, {30.3, 40.1}, {250, 10}})},
        {rect(280, 100, 320, 120), QPolygonF({{-9.5, 40.5}, {5.5, 33.2}, {4.1, 47.9}})},
        {rect(500, 500, 600, 600)},
        {rect(2, 10, 120, 190), rect(100, 50, 290, 60), rect(150, 150, 151, 151)},
        {rect(2, 10, 120, 190), rect(100, 50, 290, 60), rect(150, 150, 151, 151)},
    };
    for (int k = 0; k < layers.size(); ++k) {
        const QString layer = QStringLiteral("layer %1").arg(k);
        painted.render(layers.at(k));
        runs.render(layers.at(k));
        if (!alone) {
            QVERIFY2(bytesOf(runs.pixels()) == bytesOf(painted.pixels()), qPrintable(layer));
            continue;
        }
        const std::optional<uint32_t> adler = runs.scanlinesAdler32();
        QVERIFY(adler.has_value());
        QCOMPARE(*adler, *painted.scanlinesAdler32());
        const TrelPngEncoder::Png made = TrelPngEncoder::encodeRuns(runs.litRuns(), w, h, *adler);
        QVERIFY2(made.ok(), qPrintable(made.message));
        const TrelPngEncoder::Png read
            = TrelPngEncoder::encodeScanlines(painted.pixels().data(), w, h, true);
        QVERIFY2(made.value == read.value, qPrintable(layer));
    }
}

TREL_TEST_GUILESS_MAIN(tst_LayerImage)
#include "tst_layerimage.moc"
