// Reads a slice package (".tslr") or a zipped slice archive and prints its layer
// count, job values and the lit-pixel count of every layer, with reading times.
//
//   bench_sliceread FILE
//   bench_sliceread --sample LAYERS OUT.tslr   writes a 3840 x 2400 package to read

#include "printer/TrelPrinterProperty.h"
#include "slice/SliceInfo.h"
#include "slice/TrelGcodeWriter.h"
#include "slice/TrelJobXml.h"
#include "slice/TrelParseTcode.h"
#include "slice/TrelPngEncoder.h"
#include "slice/TrelSlicePackage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The stream is built on the first call and shared by every print here. It buffers, so text may
// reach stdout only when the stream is flushed or destroyed at exit, while the usage message goes
// straight to stderr.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Counts every pixel whose grey value is not zero, so a dim antialiased edge pixel weighs as much
// as a full white one.
qint64 litPixels(const QImage &image)
{
    // The count below needs exactly one byte per pixel, whatever format the decoder returned.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 lit = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        // Zeros are counted and taken from the width: a row of 3840 with 3800 zeros adds 40. The
        // range ends at the width because QImage may pad a scan line beyond it.
        lit += grey.width() - std::count(row, row + grey.width(), uchar(0));
    }
    return lit;
}

void printValues(const TrelParseTcode &reader)
{
    const TrelParseTcode::JobInfo job = reader.getJobInfo();
    const TrelPrinterProperty printer = reader.getPrinterProperty();
    const TrelPrinterProperty::PrinterType &type = printer.printerType;
    out() << "layers: " << job.layers << "\n"
          << "job: time " << job.time << " s, volume " << job.volume << " mL, price " << job.price
          << ", weight " << job.weight << ", preview \"" << job.previewImage << "\"\n"
          << "printer: \"" << type.type << "\" " << type.width << " x " << type.height << " px, "
          << type.pixel_size << " um, z " << type.z << " mm, rotation "
          << (type.rotation ? "true" : "false") << "\n";
    for (const Profile &profile : printer.profiles) {
        const SliceParameter &s = profile.slice;
        out() << "profile: \"" << profile.name << "\" thickness " << s.thickness << " mm, bottom "
              << s.bottom_layers << ", transition " << s.transition_layers << ", exposure "
              << s.exposure << "/" << s.exposure_bottom << " ms, cooldown " << s.cooldown << "/"
              << s.cooldown_bottom << " ms, speed " << s.speed << "/" << s.speed_bottom
              << ", height " << s.height << "/" << s.height_bottom << " mm, led " << s.led_power
              << " %\n";
    }
    out() << "G-code layers timed: " << reader.getLayerInfos()->size() << "\n";
}

// Parses the package for its values first, then opens the file itself and decodes each layer at
// the offset the parse recorded. A parse failure ends with 1, a layer that can't be read is only
// reported.
int readPackage(const QString &path)
{
    TrelParseTcode reader;
    QString failure;
    bool canceled = false;
    // Results of the parse come back through signals. The lambdas write to these locals by
    // reference, so the connections must be made before executeParse and the outcome is checked
    // straight after it.
    QObject::connect(&reader, &TrelParseTcode::taskFailed,
                     [&](const QString &code) { failure = code; });
    QObject::connect(&reader, &TrelParseTcode::taskCanceled, [&] { canceled = true; });

    QElapsedTimer timer;
    timer.start();
    reader.executeParse(path);
    const double readMs = timer.nsecsElapsed() / 1e6;
    if (!failure.isEmpty() || canceled) {
        out() << "read failed: " << failure << " " << reader.errorString() << "\n";
        return 1;
    }
    out() << "file: " << path << " (slice package)\n";
    printValues(reader);
    out() << "previews: " << reader.getImages().size() << ", read in " << readMs << " ms\n";

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    // Keyed by layer number, and QMap iterates in key order, so layers print in ascending order.
    const QMap<int, qint64> offsets = reader.getLayerOffsets();
    timer.restart();
    qint64 decodeNs = 0;
    for (auto it = offsets.cbegin(); it != offsets.cend(); ++it) {
        QImage image;
        QElapsedTimer one;
        one.start();
        const TrelOutcome read = TrelParseTcode::readLayerImage(file, it.value(), &image);
        if (!read.ok()) {
            out() << "layer " << it.key() << ": " << read.message << "\n";
            continue;
        }
        // Stops before litPixels and the printing, so this sum holds reading and decoding alone,
        // while the timer round the loop includes the counting and output too.
        decodeNs += one.nsecsElapsed();
        out() << "layer " << it.key() << ": " << litPixels(image) << " lit px\n";
    }
    const double allMs = timer.nsecsElapsed() / 1e6;
    out() << "full images: " << offsets.size() << " in " << allMs << " ms (read and decode "
          << decodeNs / 1e6 << " ms, "
          << (offsets.isEmpty() ? 0.0 : decodeNs / 1e6 / offsets.size()) << " ms per layer)\n";
    return 0;
}

// Works in steps that depend on each other: the job is parsed, then the G-code file is located,
// then its text is parsed. An archive where no G-code is found still prints its job values.
int readArchive(const QString &path)
{
    TrelParseTcode reader;
    QString failure;
    QObject::connect(&reader, &TrelParseTcode::taskFailed,
                     [&](const QString &code) { failure = code; });
    QElapsedTimer timer;
    timer.start();
    reader.parseTaskOnly(path);
    if (!failure.isEmpty()) {
        out() << "read failed: " << failure << " " << reader.errorString() << "\n";
        return 1;
    }
    if (reader.extractFileNameFromTcode()) {
        QFile gcode(reader.getGcodeFilePath());
        if (gcode.open(QIODevice::ReadOnly))
            reader.parseGcode(QString::fromUtf8(gcode.readAll()));
    }
    const double readMs = timer.nsecsElapsed() / 1e6;
    out() << "file: " << path << " (zipped slice archive)\n";
    printValues(reader);
    out() << "job and G-code read in " << readMs << " ms\n";

    timer.restart();
    int layers = 0;
    // No layer count is used here: layers are probed from 1 until one can't be read. Images 1, 2
    // and 4 would therefore give a count of 2.
    for (int layer = 1;; ++layer) {
        QImage image;
        if (!TrelParseTcode::readArchiveLayerImage(path, layer, &image).ok())
            break;
        ++layers;
        out() << "layer " << layer << ": " << litPixels(image) << " lit px\n";
    }
    out() << "layer images: " << layers << " in " << timer.nsecsElapsed() / 1e6 << " ms\n";
    return 0;
}

// A package as the export would write it: a ring per layer on a 3840 x 2400 screen.
int writeSample(int layers, const QString &path)
{
    constexpr int width = 3840;
    constexpr int height = 2400;
    TrelPrinterProperty printer;
    printer.printerType = {QStringLiteral("KOVA"), width, height, 180, 50.0f, false};
    Profile profile;
    profile.name = QStringLiteral("Sample");
    profile.visiable = true;
    profile.slice.thickness = 0.05;
    profile.slice.bottom_layers = 3;
    profile.slice.exposure = 2500;
    profile.slice.exposure_bottom = 30000;
    profile.slice.cooldown = 500;
    profile.slice.cooldown_bottom = 500;
    profile.slice.speed = 1500.0f;
    profile.slice.speed_bottom = 600.0f;
    profile.slice.height = 6.0f;
    profile.slice.height_bottom = 8.0f;
    profile.slice.led_power = 100;
    SliceInfo info;
    info.layerCount = layers;
    // Made-up job values that grow with the layers: 20 layers give a print time of 180 and a
    // volume of 0.4.
    info.printTime = layers * 9;
    info.volume = layers * 0.02f;
    info.layers.resize(layers);

    using namespace TrelSlicePackage;
    // Both text sections are built before anything is written, because the header in front of them
    // carries their sizes.
    const QByteArray job = textSection(JobToken, TrelJobXml::build(info, printer, profile), JobKey);
    const QByteArray gcode = textSection(
        GcodeToken, TrelGcodeWriter::build(layers, profile, printer.printerType.type).value,
        GcodeKey);
    // QSaveFile writes to a temporary file, so an existing file at the path is replaced only by a
    // successful commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // Text sizes are stored in units of two bytes: a section of 1000 bytes is entered as 500.
    file.write(headerSection(quint32(job.size() / 2), quint32(gcode.size() / 2), quint32(layers)));
    file.write(job);
    file.write(gcode);
    // One buffer serves all layers. It needs no clearing between them, since the loops below set
    // every pixel.
    std::vector<unsigned char> pixels(size_t(width) * height);
    for (int layer = 1; layer <= layers; ++layer) {
        // The outer radius swings between 100 and 500 pixels, well inside the half height of 1200.
        // Layer 1 gets about 310 outside and 186 inside, so a pixel 250 from the centre is lit.
        const double outer = 300.0 + 200.0 * std::sin(layer * 0.05);
        const double inner = outer * 0.6;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double r = std::hypot(x - width / 2.0, y - height / 2.0);
                pixels[size_t(y) * width + x] = (r < outer && r > inner) ? 255 : 0;
            }
        }
        const std::vector<unsigned char> png
            = TrelPngEncoder::encodeGray8(pixels.data(), width, height, width).value;
        // The record header needs the PNG's size, so the image is encoded first. Layer 1 is
        // written with 256, layer 20 with 5120.
        file.write(imageRecordHeader(quint32(layer) * 256, quint32(png.size())));
        file.write(reinterpret_cast<const char *>(png.data()), qint64(png.size()));
    }
    file.write(tokenBytes(TrailerToken));
    // The writes above go unchecked because commit fails if an earlier write did, which then gives
    // exit code 1.
    return file.commit() ? 0 : 1;
}

// Goes by the first four bytes, not the file extension. A file that can't be opened or is shorter
// gives false and so ends up in readPackage, which reports the failure.
bool isZip(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

} // namespace

// Exit codes: 0 when done, 1 when reading or writing failed, 2 for wrong arguments.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--sample"))
        return writeSample(args.at(2).toInt(), args.at(3));
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bench_sliceread FILE | --sample LAYERS OUT.tslr\n");
        return 2;
    }
    const QString path = args.at(1);
    return isZip(path) ? readArchive(path) : readPackage(path);
}
