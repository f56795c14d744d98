// One step of the slice preview's slider at 3840 x 2400, the page repainted: the contour mode
// of a sliced scene (four dental arch outlines of 3,000 points and 600 support sections a
// layer: the 3D layer filled and the 2D picture drawn from the polygons) against the picture
// mode of a package of that size (its PNG read and shown), both in the same run, each the
// median of its steps.
// A digest of every contour picture shown lets two builds be compared.
//
//   bench_slicepreview PACKAGE.tslr   (bench_sliceread --sample 20 PACKAGE.tslr writes one)
//
// Run under a display: xvfb-run -a -s "-screen 0 1280x1024x24" with LIBGL_ALWAYS_SOFTWARE=1.

#include "printer/TrelPrinterTypeMgr.h"
#include "slice/SliceInfo.h"
#include "slice/ui/TrelSlice2DView.h"
#include "slice/ui/TrelSliceView.h"
#include "slice/ui/TrelSliceViewForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A horseshoe of outer and inner edge as one closed outline round (cx, cy), wavy like a
// scanned arch, points along both edges.
QPolygonF archOutline(double cx, double cy, double scale, int points, double phase)
{
    QPolygonF outline;
    const int half = points / 2;
    for (int k = 0; k < half; ++k) {
        const double t = M_PI * (0.05 + 0.9 * k / (half - 1));
        const double r = scale * (1.0 + 0.02 * std::sin(37 * t + phase));
        outline << QPointF(cx + r * 26 * std::cos(t), cy + r * 30 * std::sin(t) - 10);
    }
    for (int k = half - 1; k >= 0; --k) {
        const double t = M_PI * (0.05 + 0.9 * k / (half - 1));
        const double r = scale * (0.7 + 0.02 * std::sin(41 * t + phase));
        outline << QPointF(cx + r * 26 * std::cos(t), cy + r * 30 * std::sin(t) - 10);
    }
    outline << outline.first();
    return outline;
}

SliceInfo archSlices(int layers)
{
    constexpr int supports = 600;
    SliceInfo info;
    info.sliceName = QStringLiteral("scene");
    info.layerCount = layers;
    info.printHeight = 0.05f * float(layers);
    for (int layer = 0; layer < layers; ++layer) {
        QList<QPolygonF> polygons;
        const double scale = 1.0 - 0.004 * layer;
        for (int a = 0; a < 4; ++a)
            polygons << archOutline(a % 2 ? 35 : -35, a < 2 ? 30 : -35, scale, 3000,
                                    0.3 * layer + a);
        // The supports' sections: 600 circles of 24 points, 0.4 mm across.
        for (int s = 0; s < supports; ++s) {
            const double cx = -70 + 140.0 * ((s * 37) % supports) / supports;
            const double cy = -40 + 80.0 * ((s * 91) % supports) / supports;
            QPolygonF circle;
            for (int k = 0; k <= 24; ++k)
                circle << QPointF(cx + 0.2 * std::cos(2 * M_PI * k / 24),
                                  cy + 0.2 * std::sin(2 * M_PI * k / 24));
            polygons << circle;
        }
        info.layers << polygons;
    }
    return info;
}

quint64 digestOf(const QImage &image)
{
    quint64 hash = 1469598103934665603ull;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const qsizetype bytes = qsizetype(rgb.width()) * 4;
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar *row = rgb.constScanLine(y);
        for (qsizetype x = 0; x < bytes; ++x)
            hash = (hash ^ row[x]) * 1099511628211ull;
    }
    return hash;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The slider moved through the layers, the page repainted after each step; milliseconds.
std::vector<double> steps(TrelSliceView &page, int from, int to, quint64 *digest)
{
    std::vector<double> times;
    QSlider *slider = page.form()->verticalSlider;
    for (int k = from; k <= to; ++k) {
        QElapsedTimer timer;
        timer.start();
        slider->setValue(k);
        page.repaint();
        QApplication::processEvents();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (digest)
            *digest = *digest * 31 + digestOf(page.view2D()->image());
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_slicepreview PACKAGE.tslr\n");
        return 2;
    }
    constexpr int layers = 20;

    // 3840 x 2400, as the package.
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    TrelSliceView contours;
    contours.resize(958, 757);
    contours.show();
    if (!QTest::qWaitForWindowExposed(&contours))
        return 1;
    contours.updateInfo(QString(), 0.05f, ReviewSlicedScene);
    contours.onSliceWorkFinished(archSlices(layers));
    quint64 digest = 0;
    const double contourStep = median(steps(contours, 2, layers, &digest));
    const QSize size = contours.view2D()->image().size();
    contours.hide();

    TrelSliceView pictures;
    pictures.resize(958, 757);
    pictures.show();
    if (!QTest::qWaitForWindowExposed(&pictures))
        return 1;
    QSignalSpy loaded(&pictures, &TrelSliceView::loadSliceFinished);
    pictures.setReviewLayerMode(ReviewPackageImages);
    pictures.setSliceFileName(QString::fromLocal8Bit(argv[1]));
    pictures.vectorOrRasterCreate3DLayer();
    if (!QTest::qWaitFor([&loaded] { return loaded.size() == 1; }, 60000)) {
        std::fprintf(stderr, "the package did not load\n");
        return 1;
    }
    const int packageLayers = pictures.form()->verticalSlider->maximum();
    const double pictureStep = median(steps(pictures, 2, std::min(layers, packageLayers), nullptr));
    const QSize pictureSize = pictures.view2D()->image().size();

    std::printf("contour step %.1f ms (%d x %d, digest %016llx), picture step %.1f ms "
                "(%d x %d): contour / picture %.2f (aim: contour step <= 150 ms)\n",
                contourStep, size.width(), size.height(), (unsigned long long)digest, pictureStep,
                pictureSize.width(), pictureSize.height(),
                pictureStep > 0 ? contourStep / pictureStep : 0.0);
    return 0;
}
