// Measures a slice package export of synthetic layers: rasterising, PNG encoding
// and writing, against the time to PNG-encode the same finished images alone
// (on as many threads as the export's image threads, each taking the next layer).
//
//   bench_slicepkg [--layers N] [--width W] [--height H] [--blur B] [--aa 0|1] [--out FILE]
//                  [--debug]

#include "BenchExportWait.h"

#include "slice/TrelExportSlice.h"
#include "slice/TrelPngEncoder.h"
#include "slice/TrelSliceExportHelper.h"
#include "slice/TrelSlicePackage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtMath>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Converts the kilobytes that Linux reports into MB. The value only grows, so equal readings
// before and after a step mean that the step stayed below an earlier peak, not that it used no
// memory.
double peakRssMb()
{
    struct rusage usage
    {
    };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Returns a closed contour: the loop runs to points inclusive, so 360 points give 361 entries, the
// last falling on the first up to rounding. Negating the angle reverses the winding without
// changing the shape. The count must be above zero, as it divides the angle.
QPolygonF circle(double cx, double cy, double r, int points, bool clockwise)
{
    QPolygonF p;
    p.reserve(points + 1);
    for (int i = 0; i <= points; ++i) {
        const double a = 2 * M_PI * (clockwise ? -i : i) / points;
        p.append(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return p;
}

// A tray of 6 x 4 arch-like rings whose radii drift from layer to layer, about a
// third of the screen lit, 360 points per contour.
QList<QList<QPolygonF>> syntheticLayers(int count, double trayW, double trayH)
{
    QList<QList<QPolygonF>> layers;
    layers.reserve(count);
    for (int k = 0; k < count; ++k) {
        QList<QPolygonF> layer;
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 6; ++col) {
                // Centre of the grid cell, with the origin in the middle of the tray: for a width
                // of 192 mm, column 0 gives 0.5 * 32 - 96 = -80.
                const double cx = (col + 0.5) * trayW / 6 - trayW / 2;
                const double cy = (row + 0.5) * trayH / 4 - trayH / 2;
                // A step of 0.05 per layer changes the radii a little from one layer to the next
                // and repeats after about 126 layers. Row and column shift the phase, so
                // neighbouring rings differ.
                const double phase = 0.05 * k + row + 2 * col;
                // The outer radius stays within 11.5 to 14.5 mm and the inner within 7.5 to 9.5.
                // With its centre moved by 1 mm the hole reaches 10.5 at most, so a wall of at
                // least 1 mm remains. Changes to these numbers should keep that margin.
                const double outer = 13.0 + 1.5 * std::sin(phase);
                const double inner = 8.5 + 1.0 * std::cos(phase);
                layer.append(circle(cx, cy, outer, 360, false));
                // Wound against the outer contour, so the inside is a hole under the non-zero rule
                // as well as the even-odd one.
                layer.append(circle(cx + 1.0, cy, inner, 360, true));
            }
        }
        layers.append(layer);
    }
    return layers;
}

struct EncodeFloor
{
    double wallS = 0;   // slowest of the threads: the floor of the parallel encode
    double serialS = 0; // all layers on one thread
    qint64 bytes = 0;
};

// Decodes each layer's PNG back to pixels and encodes it again, timing the encoding only. The
// decoding runs in the same threads but stays out of the figures.
EncodeFloor encodeAlone(const TrelSlicePackage::Content &content)
{
    // The first image is not counted as a layer, so layer i is found at i + 1: 501 images give 500
    // layers.
    const int layers = int(content.images.size()) - 1;
    // As many threads as the export gives its images, each taking the next layer.
    const int threadCount = TrelExportSlice::workerCount(layers);
    // Each thread adds to its own slot, so the times need no lock; the byte count and the next
    // layer are shared and therefore atomic.
    std::vector<double> perThread(size_t(threadCount), 0.0);
    std::atomic<qint64> bytes{0};
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The thread number is captured by value because the loop goes on changing t. The rest is
        // held by reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            std::vector<unsigned char> pixels;
            int w = 0, h = 0;
            // The atomic increment hands each layer to exactly one thread. A thread stops at its
            // first index past the end, so next finishes above the layer count.
            for (int i = next++; i < layers; i = next++) {
                const QByteArray &png = content.images.at(i + 1).png;
                (void)TrelPngEncoder::decodeGray8(reinterpret_cast<const uchar *>(png.constData()),
                                                  size_t(png.size()), &pixels, &w, &h);
                QElapsedTimer timer;
                timer.start();
                const std::vector<unsigned char> out
                    = TrelPngEncoder::encodeGray8(pixels.data(), w, h, w).value;
                perThread[size_t(t)] += timer.nsecsElapsed() / 1e9;
                bytes += qint64(out.size());
            }
        });
    }
    // The slots may be read only after the joins, when no thread writes to them any more.
    for (std::thread &t : threads)
        t.join();
    EncodeFloor floor;
    for (double s : perThread) {
        // Two threads with 2.0 and 2.5 s give a wall time of 2.5 and a serial time of 4.5. The
        // serial figure is this sum, not a separate run on one thread.
        floor.wallS = std::max(floor.wallS, s);
        floor.serialS += s;
    }
    floor.bytes = bytes;
    return floor;
}

// The fallback serves a missing option or one without a following word. A word that is not a
// number gives 0, as toInt does.
int intArg(const QStringList &args, const char *name, int fallback)
{
    const int at = int(args.indexOf(QLatin1String(name)));
    return (at >= 0 && at + 1 < args.size()) ? args.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int layerCount = intArg(args, "--layers", 500);
    const int width = intArg(args, "--width", 3840);
    const int height = intArg(args, "--height", 2400);
    const int blur = intArg(args, "--blur", 0);
    const bool antiAliasing = intArg(args, "--aa", 1) != 0;
    // Holds the package when no --out is given and is deleted with it at the end of main; a path
    // from --out is left in place.
    QTemporaryDir dir;
    const int outAt = int(args.indexOf(QStringLiteral("--out")));
    const QString path = outAt >= 0 && outAt + 1 < args.size()
                             ? args.at(outAt + 1)
                             : dir.filePath(QStringLiteral("bench.tslr"));

    // Fixes the tray's size from the screen's: 3840 x 2400 pixels make 192 x 120 mm. The layers,
    // the printer's pixel size and the transform all derive from this value and have to agree.
    const double pixelMm = 0.05;
    SliceInfo info;
    info.layers = syntheticLayers(layerCount, width * pixelMm, height * pixelMm);
    info.layerCount = layerCount;

    TrelPrinterProperty printer;
    printer.printerType.type = QStringLiteral("KOVA");
    printer.printerType.width = width;
    printer.printerType.height = height;
    printer.printerType.z = 200;
    printer.printerType.pixel_size = float(pixelMm * 1000);

    Profile profile;
    profile.name = QStringLiteral("bench");
    profile.slice.thickness = 0.05;
    profile.slice.exposure = 2000;
    profile.slice.exposure_bottom = 20000;
    profile.slice.speed = 1500;
    profile.slice.speed_bottom = 300;
    profile.slice.height = 6;
    profile.slice.height_bottom = 8;
    profile.slice.anti_aliasing_level = antiAliasing ? 1 : 0;
    profile.slice.anti_aliasing_grey_level = 4;
    profile.slice.blur = blur;

    TrelExportSlice exporter;
    exporter.setSliceInfo(info);
    exporter.setPrinter(printer);
    exporter.setProfile(profile);
    // Maps millimetres around the tray's centre to pixels, turning y over because picture rows
    // count downwards. At the default size the point (10, 10) lands on x = 200 + 1920 = 2120 and y
    // = -200 + 1200 = 1000.
    exporter.setTransform(QTransform(1 / pixelMm, 0, 0, -1 / pixelMm, width / 2.0, height / 2.0));
    QElapsedTimer wall;
    double previewAtS = 0, renderedAtS = 0, writtenAtS = 0;
    QObject::connect(&exporter, &TrelExportSlice::savePreviewImage, [&](const QString &) {
        QImage preview(800, 500, QImage::Format_RGB32);
        preview.fill(Qt::darkGray);
        TrelSliceExportHelper::GetInstance()->SetImage(QStringLiteral("preview.png"), preview);
        previewAtS = wall.nsecsElapsed() / 1e9;
    });
    QObject::connect(&exporter, &TrelExportSlice::compressFinished, [&](const QString &) {
        writtenAtS = wall.nsecsElapsed() / 1e9;
        // The end of the rendering is not signalled here, so it is worked out backwards by taking
        // the writing and closing times from the finish.
        renderedAtS = writtenAtS - (exporter.lastWriteNs() + exporter.lastCommitNs()) / 1e9;
    });

    // Read after the synthetic layers are built, so their memory is already part of the first
    // figure.
    const double rssBefore = peakRssMb();
    wall.start();
    const bool ok = BenchExportWait::exportAndWait(exporter, path);
    const double exportS = wall.nsecsElapsed() / 1e9;
    const double rssExport = peakRssMb();
    if (!ok) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(exporter.errorString()));
        return 1;
    }

    const TrelImageStageTimes &t = exporter.imageTimes();
    std::printf("layers %d, screen %d x %d, anti-aliasing %s, blur %d, %d image threads\n",
                layerCount, width, height, antiAliasing ? "on" : "off", blur,
                TrelExportSlice::workerCount(layerCount));
    std::printf("export wall time            %8.2f s\n", exportS);
    std::printf("  G-code, job XML, preview  %8.2f s\n", previewAtS);
    std::printf("  layer images (wall)       %8.2f s\n", renderedAtS - previewAtS);
    std::printf("  packing (wall)            %8.2f s\n", writtenAtS - renderedAtS);
    std::printf("  rasterising (all threads) %8.2f s CPU\n", t.rasterNs / 1e9);
    std::printf("  blurring (all threads)    %8.2f s CPU\n", t.blurNs / 1e9);
    std::printf("  PNG encoding (all threads)%8.2f s CPU\n", t.encodeNs / 1e9);
    std::printf("  writing the package       %8.2f s\n", exporter.lastWriteNs() / 1e9);
    std::printf("  closing it (sync, rename) %8.2f s\n", exporter.lastCommitNs() / 1e9);
    std::printf("  package size              %8.1f MB (%lld PNG bytes)\n", QFile(path).size() / 1e6,
                static_cast<long long>(t.pngBytes.load()));
    std::printf("peak RSS before / after export %.0f / %.0f MB\n", rssBefore, rssExport);

    // The floor is measured on the images read back from the finished package, so both sides of
    // the ratio encode the same pixels.
    TrelSlicePackage::Content content;
    QFile file(path);
    // A file that does not open becomes a failure with an empty message, so opening and decoding
    // share one check.
    const TrelOutcome decoded = file.open(QIODevice::ReadOnly)
                                    ? TrelSlicePackage::decodeSlicePackage(file, path, &content)
                                    : TrelOutcome::failure(QString());
    if (!decoded.ok()) {
        std::fprintf(stderr, "cannot read the package back: %s\n", qPrintable(decoded.message));
        return 1;
    }
    const EncodeFloor floor = encodeAlone(content);
    // The ratio sets the whole export, G-code and packing included, against the slowest encoding
    // thread: 6 s over 4 s prints 1.50.
    std::printf("encode alone: %6.2f s on the export's threads (%.2f s on one), %.1f MB"
                "  -> export / floor = %.2f\n",
                floor.wallS, floor.serialS, floor.bytes / 1e6, exportS / floor.wallS);
    return 0;
}
