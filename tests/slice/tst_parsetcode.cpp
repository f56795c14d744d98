/*
 * Reads slice packages with TrelParseTcode and checks what comes out: job values, printer and
 * profile, layer timing, previews, offsets of the full images, and error codes. Helpers at the top
 * assemble a package in memory from a header, job XML, G-code and image records, and writeFile
 * puts it into a temporary folder for executeParse. The outcome arrives as a finished, failed or
 * canceled signal, so spies must be attached before the read starts. One test reads a package made
 * by the real exporter, and others call the XML and G-code parsers directly. The printer type
 * manager is shared by the tests and is reset around each of them.
 */
#include "ParseTcodeTestSupport.h"
#include "SlicePackageBytes.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"

#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scenegraph/TrelProgressHandler.h"
#include "slice/SliceInfo.h"
#include "slice/TrelExportSlice.h"
#include "slice/TrelGcodeWriter.h"
#include "slice/TrelJobXml.h"
#include "slice/TrelParseTcode.h"
#include "slice/TrelPngEncoder.h"
#include "slice/TrelSliceExportHelper.h"
#include "slice/TrelSlicePackage.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <zlib.h>

#include <algorithm>
#include <functional>

using namespace TrelSlicePackage;

namespace {

// Width and height differ so that a swap of the two shows up in the image sizes.
constexpr int ScreenWidth = 40;
constexpr int ScreenHeight = 30;

// One picture in a package. The id holds the layer number above its low 8 bits, so 256 is layer 1,
// 512 is layer 2 and 513 is a further sub-image of layer 2. Id 0 marks the package's own preview.
struct Record
{
    quint32 id = 0;
    QByteArray png;
};

using SliceTest::bigEndian;

// Assembles a package from the format's own pieces; the counts can be forged.
QByteArray package(const QString &jobXml, const QString &gcode, const QList<Record> &records,
                   qint64 forgedImageCount = -1)
{
    // Job text and G-code are stored scrambled, each with its own key. The header gives their
    // lengths in units of two stored bytes, token included, hence the halving. Image records
    // follow unscrambled, and the order header, job, G-code, records, trailer is fixed.
    const QByteArray job = textSection(JobToken, jobXml, JobKey);
    const QByteArray gc = textSection(GcodeToken, gcode, GcodeKey);
    // The default -1 stands for the true number of records; 0 is already a forged count.
    const quint32 count
        = forgedImageCount >= 0 ? quint32(forgedImageCount) : quint32(records.size());
    QByteArray out
        = headerSection(quint32(job.size() / 2), quint32(gc.size() / 2), count) + job + gc;
    for (const Record &record : records)
        out += imageRecordHeader(record.id, quint32(record.png.size())) + record.png;
    return out + tokenBytes(TrailerToken);
}

// A layer image of the test screen with its top-left quarter lit, plus a
// layer-specific stripe so that the layers differ.
QImage layerImage(int layer)
{
    QImage image(ScreenWidth, ScreenHeight, QImage::Format_Grayscale8);
    image.fill(0);
    for (int y = 0; y < ScreenHeight / 2; ++y)
        for (int x = 0; x < ScreenWidth / 2; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    // The stripe grows upwards in the last column by layer % 15 pixels and does not meet the lit
    // quarter. The quarter has 20 x 15 = 300 pixels, so layer 3 has 303 lit. Layers 15 apart look
    // alike.
    for (int y = 0; y < layer % (ScreenHeight / 2); ++y)
        image.setPixel(ScreenWidth - 1, ScreenHeight - 1 - y, qRgb(255, 255, 255));
    return image;
}

QByteArray encodePng(const QImage &image)
{
    // The stride is passed separately because QImage pads its rows to a multiple of four bytes, so
    // it can exceed the width.
    const std::vector<unsigned char> png
        = TrelPngEncoder::encodeGray8(image.constBits(), image.width(), image.height(),
                                      int(image.bytesPerLine()))
              .value;
    return QByteArray(reinterpret_cast<const char *>(png.data()), qsizetype(png.size()));
}

int litPixels(const QImage &image)
{
    // Grey with one byte per pixel makes the count independent of the format a decoder returned.
    // The inner loop stops at the width, which leaves out padding bytes, and partly lit edge
    // pixels count like full ones.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int lit = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            lit += row[x] > 0 ? 1 : 0;
    }
    return lit;
}

TrelPrinterProperty packagePrinter(const QString &type)
{
    TrelPrinterProperty printer;
    printer.printerType.type = type;
    printer.printerType.width = ScreenWidth;
    printer.printerType.height = ScreenHeight;
    printer.printerType.z = 180;
    printer.printerType.pixel_size = 50.0f;
    // With this flag the exporter stores layer pictures with width and height exchanged, 30 x 40
    // here.
    printer.printerType.rotation = true;
    return printer;
}

Profile packageProfile()
{
    Profile profile;
    // Accented and Chinese characters in the name check that the text encoding survives the round
    // trip.
    profile.name = QStringLiteral("Model Résine 牙模");
    profile.visiable = true;
    SliceParameter &s = profile.slice;
    s.thickness = 0.05;
    // With one bottom layer and no transition layers, layer 1 uses the bottom values and layer 2
    // already the normal ones. Each bottom value differs from its normal partner, for example
    // 30000 against 2500 for the exposure, so a read that mixes them up fails.
    s.bottom_layers = 1;
    s.transition_layers = 0;
    s.exposure = 2500;
    s.exposure_bottom = 30000;
    s.cooldown = 500;
    s.cooldown_bottom = 1500;
    s.speed = 1500.0f;
    s.speed_bottom = 600.0f;
    s.height = 6.0f;
    s.height_bottom = 8.0f;
    s.anti_aliasing_level = 2;
    s.anti_aliasing_grey_level = 3;
    // These two go together: the reader keeps a blur of 1 or more with check_blur 1, but sets both
    // to 0 when either is unusable.
    s.blur = 2;
    s.check_blur = 1;
    s.shrink_in = 0.05;
    s.shrink_out = -0.1;
    s.shrink_in_bottom = 0.2;
    s.shrink_out_bottom = 0.3;
    s.offset_x = 1.003f;
    s.offset_y = 0.998f;
    s.offset_z = 1.0f;
    s.led_power = 80;
    profile.resin.price = 0.2f;
    profile.resin.density = 1.1f;
    return profile;
}

SliceInfo testSlice(int layers)
{
    SliceInfo info;
    info.layerCount = layers;
    info.printTime = 4321;
    info.volume = 12.5f;
    // The layers have no outlines, because tests that use this slice draw their pictures
    // themselves. The list still needs as many entries as layerCount says.
    for (int i = 0; i < layers; ++i)
        info.layers.append(QList<QPolygonF>());
    return info;
}

// A whole package as the export writes it: job XML, G-code, preview and layers.
QByteArray writtenPackage(const QString &printerType, int layers, QList<QImage> *images = nullptr)
{
    const Profile profile = packageProfile();
    const QString xml = TrelJobXml::build(testSlice(layers), packagePrinter(printerType), profile);
    const QString gcode = TrelGcodeWriter::build(layers, profile, printerType).value;
    QList<Record> records;
    QImage preview(64, 48, QImage::Format_RGB32);
    preview.fill(Qt::blue);
    QByteArray previewPng;
    QBuffer buffer(&previewPng);
    buffer.open(QIODevice::WriteOnly);
    preview.save(&buffer, "PNG");
    // The preview goes first under id 0 and is in colour, unlike the layer pictures. The reader
    // must step over it without counting it as a layer.
    records.append({0, previewPng});
    for (int layer = 1; layer <= layers; ++layer) {
        const QImage image = layerImage(layer);
        // Keeps the picture as it was before encoding, so that a test can compare the decoded
        // layer pixel by pixel.
        if (images)
            images->append(image);
        records.append({quint32(layer) * 256, encodePng(image)});
    }
    return package(xml, gcode, records);
}

QString jobXml(const QString &body)
{
    return QStringLiteral("<Print>") + body + QStringLiteral("</Print>");
}

// G-code that drives layers layers: each but the first ends with its image command.
QString layerCommands(int layers)
{
    return QStringLiteral("G21;") + QStringLiteral("M6054;").repeated(std::max(layers - 1, 0));
}

// Stands in for the main window's progress bar, which jobs reach by its slots.
class CaptionProgressBar : public QObject
{
    Q_OBJECT
public:
    QList<int> percents;
    QStringList captions;
    // Called after the values are recorded and from inside the running read, which lets a test
    // cancel the reader at a chosen percentage.
    std::function<void(int)> onPercent;
public slots:
    void setInfo(const QString &caption, int percent)
    {
        captions.append(caption);
        percents.append(percent);
        if (onPercent)
            onPercent(percent);
    }
    void setCloseBtnshow(bool) {}
};

// Being a QObject that lives on the test's thread, it receives signals from a reader on another
// thread through the event loop. The thread noted in the slot therefore shows where the signal was
// delivered, not where it was emitted.
class ThreadRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList types;
    QList<QThread *> threads;
public slots:
    void onPrinterType(const QString &type)
    {
        types.append(type);
        threads.append(QThread::currentThread());
    }
};

// Peak resident memory of the process so far, in MB.
qint64 parsePeakMegabytes()
{
    // Where this file does not exist the result is 0 both before and after a read, so the memory
    // check passes without measuring anything.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // VmHWM is given in kB and is a high-water mark: it does not fall when memory is freed.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return 0;
}

} // namespace

class tst_ParseTcode : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // Qt Test runs the slots in the order of their declaration. Placed behind a test that needs
    // much memory, this one would start from a higher peak, and its own growth could go unnoticed.
    void longGcodeIsReadInBoundedMemory();

    void writtenPackageReadsBack();
    void exportedPackageReadsBack();
    void readsOnItsThreadAndHandsTypeToGui();
    void brokenPackages_data();
    void brokenPackages();
    void forgedPictureSizeGivesNullImage();
    void recordSelection();
    void previewScaleAndMirror_data();
    void previewScaleAndMirror();
    void earlierPackageDoesNotCarryOver();
    void readOnlyPackageOpens();
    void cancelDuringJobSection();
    void cancelDuringImageRecords();

    void jobValues_data();
    void jobValues();
    void jobValuesRefused_data();
    void jobValuesRefused();
    void profileRules();
    void gcodeLayers();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
};

void tst_ParseTcode::init()
{
    // Type changes queued by earlier reads must not reach this test.
    QCoreApplication::processEvents();
    // The reset has to come after the event loop has run. The other way round, a type change still
    // in the queue would be applied to the fresh manager.
    Singleton<TrelPrinterTypeMgr>::resetForTest();
}

void tst_ParseTcode::cleanup()
{
    Singleton<TrelPrinterTypeMgr>::resetForTest();
}

QString tst_ParseTcode::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // An earlier test may have left a file of this name read-only, which would make the open fail.
    // For a new file the call has no effect and its result is ignored.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The QVERIFY macros return without a value and cannot be used in a function that returns a
    // path, so a failed write ends the whole run.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// 32 MB of G-code, written out in pieces: read in one pass without holding its text.
void tst_ParseTcode::longGcodeIsReadInBoundedMemory()
{
    // One group is 40 characters and describes one layer. Repeated 25000 times it makes a piece of
    // 1,000,000 characters, and 32 pieces give 800,000 layers.
    const QByteArray piece = QByteArray("G0 Z1.5 F60;G0 Z0.05 F60;G4 P2000;M6054;").repeated(25000);
    const int pieces = 32;
    const QString path = m_dir.filePath(QStringLiteral("long.tslr"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray job = textSection(JobToken, jobXml(QString()), JobKey);
        // The length is worked out from the plain text, one unit per character plus the token,
        // since the section as a whole is never in memory. It must match what is written below, or
        // the reader would look for the records at the wrong place.
        const qint64 units = TokenSize + qint64(piece.size()) * pieces;
        file.write(headerSection(quint32(job.size() / 2), quint32(units), 0) + job);
        file.write(scramble(tokenBytes(GcodeToken), GcodeKey));
        // One scrambled piece is written again and again, so the reader has to treat separately
        // scrambled pieces as one continuous text.
        const QByteArray stored = scramble(piece, GcodeKey);
        for (int k = 0; k < pieces; ++k)
            file.write(stored);
        file.write(tokenBytes(TrailerToken));
    }
    // Taken after the file is written, so that the buffers used for writing are already part of
    // the base value.
    const qint64 before = parsePeakMegabytes();
    TrelParseTcode reader;
    ParseSpies spies(reader);
    reader.executeParse(path);
    QCOMPARE(spies.finished.count(), 1);
    QCOMPARE(reader.getLayerInfos()->size(), qsizetype(25000) * pieces);
    // As a QString the text alone would need 2 x 32,000,000 bytes, about 61 MB, and the 800,000
    // layer entries come on top of that. The limit therefore leaves room for the entries but not
    // for the text as well.
    QVERIFY2(parsePeakMegabytes() - before < 64,
             qPrintable(QStringLiteral("%1 MB").arg(parsePeakMegabytes() - before)));
    // Frees the disk space for the remaining tests instead of waiting for the temporary folder to
    // go.
    QFile::remove(path);
}

void tst_ParseTcode::writtenPackageReadsBack()
{
    QList<QImage> originals;
    const QString path = writeFile(QStringLiteral("job.tslr"),
                                   writtenPackage(QStringLiteral("CREST 2 PLUS"), 3, &originals));
    TrelParseTcode reader;
    ParseSpies spies(reader);
    reader.executeParse(path);
    QCOMPARE(spies.failed.count(), 0);
    QCOMPARE(spies.finished.count(), 1);
    QCOMPARE(spies.finished.at(0).at(0).toString(), path);

    const TrelParseTcode::JobInfo job = reader.getJobInfo();
    QCOMPARE(job.layers, 3);
    QCOMPARE(job.time, 4321);
    QCOMPARE(job.volume, 12.5f);
    // Price and weight come from the volume: 12.5 x 0.2 = 2.5 and 12.5 x 1.1 = 13.75.
    QCOMPARE(job.price, 2.5f);
    QCOMPARE(job.weight, 13.75f);
    QCOMPARE(job.previewImage, QStringLiteral("preview.png"));

    const TrelPrinterProperty printer = reader.getPrinterProperty();
    QCOMPARE(printer.printerType.type, QStringLiteral("CREST 2 PLUS"));
    QCOMPARE(printer.printerType.width, ScreenWidth);
    QCOMPARE(printer.printerType.height, ScreenHeight);
    QCOMPARE(printer.printerType.z, 180);
    QCOMPARE(printer.printerType.pixel_size, 50.0f);
    QVERIFY(printer.printerType.rotation);
    QCOMPARE(printer.profiles.size(), 1);
    const Profile written = packageProfile();
    const Profile &read = printer.profiles.first();
    QCOMPARE(read.name, written.name);
    QVERIFY(read.visiable);
    QCOMPARE(read.slice.thickness, written.slice.thickness);
    QCOMPARE(read.slice.bottom_layers, written.slice.bottom_layers);
    QCOMPARE(read.slice.exposure, written.slice.exposure);
    QCOMPARE(read.slice.exposure_bottom, written.slice.exposure_bottom);
    QCOMPARE(read.slice.cooldown, written.slice.cooldown);
    QCOMPARE(read.slice.cooldown_bottom, written.slice.cooldown_bottom);
    QCOMPARE(read.slice.speed, written.slice.speed);
    QCOMPARE(read.slice.speed_bottom, written.slice.speed_bottom);
    QCOMPARE(read.slice.height, written.slice.height);
    QCOMPARE(read.slice.height_bottom, written.slice.height_bottom);
    QCOMPARE(read.slice.anti_aliasing_level, 2);
    QCOMPARE(read.slice.anti_aliasing_grey_level, 3);
    QCOMPARE(read.slice.blur, 2);
    QCOMPARE(read.slice.check_blur, 1);
    QCOMPARE(read.slice.shrink_in, 0.05);
    QCOMPARE(read.slice.shrink_out, -0.1);
    QCOMPARE(read.slice.shrink_in_bottom, 0.2);
    QCOMPARE(read.slice.shrink_out_bottom, 0.3);
    QCOMPARE(read.slice.offset_x, 1.003f);
    QCOMPARE(read.slice.offset_y, 0.998f);
    QCOMPARE(read.slice.led_power, 80);

    // The G-code names each layer's move once the next layer's image is shown.
    const QList<TrelParseTcode::LayerInfo> layers = *reader.getLayerInfos();
    QCOMPARE(layers.size(), 2);
    // Entry 0 holds the bottom values of the profile in other units: 30000 ms become 30 s, 1500 ms
    // become 1.5 s, and speed 600 comes out as 60. Entry 1 holds the normal ones, with speed 1500
    // as 150.
    QCOMPARE(layers.at(0).exposure, 30.0f);
    QCOMPARE(layers.at(0).lightOffWait, 1.5f);
    QCOMPARE(layers.at(0).liftDistance, 8);
    QCOMPARE(layers.at(0).liftSpeed, 60);
    QCOMPARE(layers.at(0).thickness, 0.05f);
    QCOMPARE(layers.at(1).exposure, 2.5f);
    QCOMPARE(layers.at(1).lightOffWait, 0.5f);
    QCOMPARE(layers.at(1).liftDistance, 6);
    QCOMPARE(layers.at(1).liftSpeed, 150);
    QCOMPARE(layers.at(1).thickness, 0.05f);

    // Previews skip the package's own preview picture; offsets lead to full images.
    QCOMPARE(reader.getImages().size(), 3);
    const QMap<int, qint64> offsets = reader.getLayerOffsets();
    QCOMPARE(offsets.keys(), (QList<int>{1, 2, 3}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    for (int layer = 1; layer <= 3; ++layer) {
        QImage full;
        // The offset is that of the whole record, so readLayerImage works on a file the test
        // opened itself, without the reader's state.
        const TrelOutcome read = TrelParseTcode::readLayerImage(file, offsets.value(layer), &full);
        QVERIFY2(read.ok(), qPrintable(read.message));
        QCOMPARE(full.convertToFormat(QImage::Format_Grayscale8), originals.at(layer - 1));
        // 300 pixels of the quarter plus the layer's stripe, which proves that the offset led to
        // the right layer.
        QCOMPARE(litPixels(full), 300 + layer);
    }

    reader.reset();
    QVERIFY(reader.getImages().isEmpty());
    QVERIFY(reader.getLayerOffsets().isEmpty());
}

void tst_ParseTcode::exportedPackageReadsBack()
{
    // Squares of growing size, in tray millimetres, rendered by the export itself.
    SliceInfo info = testSlice(0);
    info.layerCount = 3;
    for (int layer = 1; layer <= 3; ++layer) {
        const double half = 0.2 * layer;
        info.layers.append(
            {QPolygonF({QPointF(-half, -half), QPointF(half, -half), QPointF(half, half),
                        QPointF(-half, half), QPointF(-half, -half)})});
    }
    Profile profile = packageProfile();
    // Blur and anti-aliasing are off so that the lit area depends on the size of the squares
    // alone.
    profile.slice.blur = 0;
    profile.slice.check_blur = 0;
    profile.slice.anti_aliasing_level = 0;
    const TrelPrinterProperty printer = packagePrinter(QStringLiteral("CREST 2 PLUS"));

    TrelExportSlice exporter;
    exporter.setSliceInfo(info);
    exporter.setPrinter(printer);
    exporter.setProfile(profile);
    // QTransform applies the scale first and the translation second. The corner at -0.2 of layer 1
    // thus lands at 20 - 2 = 18, and the squares are about 4, 8 and 12 pixels wide around the
    // middle of the screen.
    exporter.setTransform(
        QTransform::fromTranslate(ScreenWidth / 2.0, ScreenHeight / 2.0).scale(10, 10));
    // The exporter asks for the preview by this signal, and the handler has to leave the picture
    // with the export helper under the name that the job refers to. It becomes the fourth image
    // record checked below.
    connect(&exporter, &TrelExportSlice::savePreviewImage, &exporter, [] {
        QImage preview(16, 12, QImage::Format_RGB32);
        preview.fill(Qt::darkCyan);
        TrelSliceExportHelper::GetInstance()->SetImage(QStringLiteral("preview.png"), preview);
    });
    QSignalSpy exported(&exporter, &TrelExportSlice::exportSuccessful);
    const QString path = m_dir.filePath(QStringLiteral("exported.tslr"));
    exporter.startExport(path);
    // The export finishes after startExport has returned, so the event loop must run until the
    // signal arrives or 20 seconds are over.
    QTRY_COMPARE_WITH_TIMEOUT(exported.count(), 1, 20000);

    TrelParseTcode reader;
    QSignalSpy finished(&reader, &TrelParseTcode::taskFinished);
    reader.executeParse(path);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(reader.getJobInfo().layers, 3);
    QCOMPARE(reader.getJobInfo().time, info.printTime);
    QCOMPARE(reader.getJobInfo().volume, info.volume);
    const Profile read = reader.getPrinterProperty().profiles.value(0);
    QCOMPARE(read.name, profile.name);
    QCOMPARE(read.slice.exposure_bottom, profile.slice.exposure_bottom);
    QCOMPARE(read.slice.shrink_out, profile.slice.shrink_out);
    QCOMPARE(reader.getPrinterProperty().printerType.type, printer.printerType.type);

    // The G-code section is the writer's text: it times the layers alike.
    TrelParseTcode direct;
    // A second reader gets the generated text straight from the writer. Its layer entries are the
    // reference for those that went through scrambling and the file.
    direct.parseGcode(TrelGcodeWriter::build(3, profile, printer.printerType.type).value);
    QCOMPARE(reader.getLayerInfos()->size(), direct.getLayerInfos()->size());
    for (int i = 0; i < direct.getLayerInfos()->size(); ++i) {
        QCOMPARE(reader.getLayerInfos()->at(i).exposure, direct.getLayerInfos()->at(i).exposure);
        QCOMPARE(reader.getLayerInfos()->at(i).liftDistance,
                 direct.getLayerInfos()->at(i).liftDistance);
    }

    // Each layer's full image is the PNG that the writer stored for it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    Content content;
    const TrelOutcome decoded = decodeSlicePackage(file, path, &content);
    QVERIFY2(decoded.ok(), qPrintable(decoded.message));
    QCOMPARE(content.images.size(), 4);
    QCOMPARE(reader.getImages().size(), 3);
    int previousLit = 0;
    for (const Content::Image &record : content.images) {
        if (record.id == 0)
            continue;
        // The decoder and the reader find the records independently, so equal offsets confirm both
        // ways of walking through the file.
        QCOMPARE(reader.getLayerOffsets().value(int(record.id >> 8)), record.offset);
        QImage full;
        const TrelOutcome read = TrelParseTcode::readLayerImage(file, record.offset, &full);
        QVERIFY2(read.ok(), qPrintable(read.message));
        QCOMPARE(full, QImage::fromData(record.png, "PNG"));
        // The test printer has its rotation flag set, so width and height trade places.
        QCOMPARE(full.size(), QSize(ScreenHeight, ScreenWidth));
        const int lit = litPixels(full);
        // The squares grow with the layer number, so a strictly rising count rules out blank,
        // repeated or exchanged layers.
        QVERIFY2(lit > previousLit, qPrintable(QString::number(lit)));
        previousLit = lit;
    }
}

void tst_ParseTcode::readsOnItsThreadAndHandsTypeToGui()
{
    const QString path
        = writeFile(QStringLiteral("kova.tslr"), writtenPackage(QStringLiteral("KOVA D"), 2));
    QThread thread;
    // Created without a parent, because an object with a parent cannot be moved to another thread.
    // The connection to finished deletes it when its thread ends.
    auto *reader = new TrelParseTcode();
    reader->moveToThread(&thread);
    connect(&thread, &QThread::finished, reader, &QObject::deleteLater);
    ThreadRecorder recorder;
    connect(reader, &TrelParseTcode::printerTypeFound, &recorder, &ThreadRecorder::onPrinterType);
    // Recorded on this thread: the reader emits on its own.
    TrelTest::QueuedSpy finished(reader, &TrelParseTcode::taskFinished);
    thread.start(QThread::InheritPriority);
    // Queued by name, so the read runs on the reader's thread once that thread's event loop gets
    // to it. A direct call would parse on the test's thread.
    QMetaObject::invokeMethod(reader, "executeParse", Qt::QueuedConnection, Q_ARG(QString, path));

    QTRY_COMPARE(finished.count(), 1);
    QTRY_COMPARE(recorder.types, QStringList{QStringLiteral("KOVA D")});
    QCOMPARE(recorder.threads.first(), QThread::currentThread());
    // The reader's own queued hand-over made the package's built-in type current.
    QTRY_COMPARE(TrelPrinterTypeMgr::getInstance()->getPrinterType(), QStringLiteral("KOVA D"));

    // The thread must have stopped before the QThread object leaves scope, since destroying a
    // running QThread aborts the program.
    thread.quit();
    QVERIFY(thread.wait(5000));
}

void tst_ParseTcode::brokenPackages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("imagesKept");

    const QByteArray good = writtenPackage(QStringLiteral("CREST 2 PLUS"), 2);
    const QString xml = jobXml(QStringLiteral("<Job><layers>2</layers></Job>"));
    const QByteArray job = textSection(JobToken, xml, JobKey);
    const QByteArray gcode = textSection(GcodeToken, QStringLiteral("G21;"), GcodeKey);
    const quint32 jobUnits = quint32(job.size() / 2);
    const quint32 gcodeUnits = quint32(gcode.size() / 2);
    const QByteArray png = encodePng(layerImage(1));
    const QByteArray oneRecord = imageRecordHeader(256, quint32(png.size())) + png;

    // The first digit of a code names the stage: 2 header, 3 job section, 4 G-code, 5 image
    // records; 1 is opening the file. Within a stage, 1 stands for missing bytes or an impossible
    // length and 2 for a wrong token.
    QTest::newRow("empty file") << QByteArray() << "2001" << 0;
    QTest::newRow("header cut at 63 bytes") << good.left(63) << "2001" << 0;
    QByteArray badHeader = good;
    badHeader[0] = char(badHeader[0] ^ 0x02);
    QTest::newRow("header token wrong") << badHeader << "2002" << 0;
    // As a signed 32-bit number 0xFFFFFFF0 is -16, which must be refused before it is used as a
    // length.
    QTest::newRow("job size negative")
        << headerSection(0xFFFFFFF0u, gcodeUnits, 0) + job + gcode << "3001" << 0;
    QTest::newRow("job size 2^31-1 in a small file")
        << headerSection(0x7FFFFFFFu, gcodeUnits, 0) + job + gcode << "3001" << 0;
    QTest::newRow("job section cut")
        << headerSection(jobUnits, gcodeUnits, 0) + job.left(20) << "3001" << 0;
    // Two units are four stored bytes, too few to hold the token, so this counts as a token error
    // and not as a cut section.
    QTest::newRow("job section of 2 units") << headerSection(2, gcodeUnits, 0) + job << "3002" << 0;
    // The key is right and the token wrong, so unscrambling works and the token comparison itself
    // has to refuse the section.
    QTest::newRow("job token wrong")
        << headerSection(jobUnits, gcodeUnits, 0) + textSection(GcodeToken, xml, JobKey) + gcode
        << "3002" << 0;
    const QByteArray notXml = textSection(JobToken, QStringLiteral("<Print><Job>"), JobKey);
    QTest::newRow("job text not XML")
        << headerSection(quint32(notXml.size() / 2), gcodeUnits, 0) + notXml + gcode << "3003" << 0;
    QTest::newRow("G-code size negative")
        << headerSection(jobUnits, 0x80000000u, 0) + job + gcode << "4001" << 0;
    // 0x40000000 units of two bytes are 2^31 bytes. Computed in signed 32 bits that product would
    // turn negative, so the size check needs wider arithmetic.
    QTest::newRow("G-code size 2^30 in a small file")
        << headerSection(jobUnits, 0x40000000u, 0) + job + gcode << "4001" << 0;
    QTest::newRow("G-code token wrong")
        << headerSection(jobUnits, gcodeUnits, 0) + job
               + textSection(JobToken, QStringLiteral("G21;"), GcodeKey)
        << "4002" << 0;
    const QByteArray head = headerSection(jobUnits, gcodeUnits, 2) + job + gcode;
    // The header promises two records and the second breaks off after 7 bytes. The first one was
    // complete, and its preview is kept although the read fails.
    QTest::newRow("record head cut") << head + oneRecord + oneRecord.left(7) << "5001" << 1;
    // The count alone must not decide how much is reserved or read: the one real record is taken,
    // and the next fails because the file ends.
    QTest::newRow("image count 2^31-1")
        << headerSection(jobUnits, gcodeUnits, 0x7FFFFFFFu) + job + gcode + oneRecord << "5001"
        << 1;
    QByteArray badToken = oneRecord;
    badToken[0] = char(0x1B);
    QTest::newRow("record token wrong") << head + oneRecord + badToken << "5002" << 1;
    QTest::newRow("PNG cut") << head + oneRecord + oneRecord.left(oneRecord.size() - 1) << "5003"
                             << 1;
    // The id 512 makes this a plausible record of layer 2, so nothing but the length can be the
    // cause of the failure.
    QTest::newRow("PNG length 2^31-1")
        << head + oneRecord + tokenBytes(ImageToken) + bigEndian(512) + bigEndian(0x7FFFFFFFu) + png
        << "5003" << 1;
    QTest::newRow("PNG length negative")
        << head + oneRecord + tokenBytes(ImageToken) + bigEndian(512) + bigEndian(0xFFFFFFFFu) + png
        << "5003" << 1;
}

void tst_ParseTcode::brokenPackages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, code);
    QFETCH(int, imagesKept);

    const QString path = writeFile(QStringLiteral("broken.tslr"), bytes);
    TrelParseTcode reader;
    ParseSpies spies(reader);
    reader.executeParse(path);
    QCOMPARE(spies.finished.count(), 0);
    QCOMPARE(spies.canceled.count(), 0);
    QCOMPARE(spies.failed.count(), 1);
    QCOMPARE(spies.failed.at(0).at(0).toString(), code);
    QVERIFY2(reader.errorString().contains(QStringLiteral("broken.tslr at byte ")),
             qPrintable(reader.errorString()));
    QCOMPARE(reader.getImages().size(), imagesKept);

    // A missing file fails at the first stage.
    reader.executeParse(m_dir.filePath(QStringLiteral("missing.tslr")));
    QCOMPARE(spies.failed.count(), 2);
    QCOMPARE(spies.failed.at(1).at(0).toString(), QStringLiteral("1001"));
    QVERIFY(reader.getImages().isEmpty());
}

void tst_ParseTcode::forgedPictureSizeGivesNullImage()
{
    // A valid PNG whose header claims 100000 x 100000 pixels: decoding it would
    // need 10 GB, so the record gives a null preview instead.
    QByteArray png = encodePng(layerImage(1));
    // The offset points at the chunk type. Width follows at +4 and height at +8, both big-endian,
    // and the chunk has 13 data bytes. Its checksum covers type and data, 4 + 13 = 17 bytes, and
    // so is stored at +17.
    const int ihdr = png.indexOf("IHDR");
    QVERIFY(ihdr > 0);
    png.replace(ihdr + 4, 4, bigEndian(100000));
    png.replace(ihdr + 8, 4, bigEndian(100000));
    // Without a matching checksum a decoder could reject the picture as damaged, and the size
    // limit would not be tested.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(png.constData() + ihdr), 17);
    png.replace(ihdr + 17, 4, bigEndian(quint32(crc)));

    const QString xml
        = TrelJobXml::build(testSlice(2), packagePrinter(QStringLiteral("KOVA")), packageProfile());
    const QString path
        = writeFile(QStringLiteral("forged.tslr"),
                    package(xml, layerCommands(2), {{256, png}, {512, encodePng(layerImage(2))}}));
    TrelParseTcode reader;
    QSignalSpy finished(&reader, &TrelParseTcode::taskFinished);
    reader.executeParse(path);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(reader.getImages().size(), 2);
    // The null picture holds the place of layer 1, so that layer 2 stays at index 1. With two
    // layers the preview scale is 0.3, which turns 40 x 30 into 12 x 9.
    QVERIFY(reader.getImages().at(0).isNull());
    QCOMPARE(reader.getImages().at(1).size(), QSize(12, 9));
}

void tst_ParseTcode::recordSelection()
{
    const QByteArray png = encodePng(layerImage(1));
    const QString xml = jobXml(QStringLiteral("<Job><layers>2</layers></Job>"));
    // The mix covers the preview, an id of 2^24, two sub-images of layer 2 and a record without
    // picture data.
    const QList<Record> records{{0, png},   {256, png}, {0x01000000u, png},
                                {512, png}, {513, png}, {768, QByteArray()}};
    const QByteArray bytes = package(xml, layerCommands(2), records);
    const QString path = writeFile(QStringLiteral("records.tslr"), bytes);

    TrelParseTcode reader;
    QSignalSpy finished(&reader, &TrelParseTcode::taskFinished);
    reader.executeParse(path);
    QCOMPARE(finished.count(), 1);
    // Preview (id 0) and an id above 24 bits are read past but not shown; both
    // sub-images of layer 2 are; an empty PNG still takes its place.
    QCOMPARE(reader.getImages().size(), 4);
    QVERIFY(reader.getImages().at(3).isNull());
    const QMap<int, qint64> offsets = reader.getLayerOffsets();
    QCOMPARE(offsets.keys(), (QList<int>{1, 2, 3}));
    const qint64 recordSize = ImageRecordHeaderSize + png.size();
    const qint64 first = bytes.indexOf(imageRecordHeader(0, quint32(png.size())));
    QCOMPARE(offsets.value(1), first + recordSize);
    // Records 3 and 4, counted from 0, are 512 and 513, both of layer 2. The offset is that of
    // record 4, so with several sub-images the last one read decides where the layer's full image
    // is found.
    QCOMPARE(offsets.value(2), first + 4 * recordSize);
    for (qint64 offset : offsets)
        QCOMPARE(bytes.mid(offset, 4), tokenBytes(ImageToken));
}

void tst_ParseTcode::previewScaleAndMirror_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("currentType");
    QTest::addColumn<QSize>("previewSize");
    QTest::addColumn<QPoint>("litCorner");

    const QString device = QStringLiteral("<Device type=\"%1\" width=\"400\" height=\"300\"/>");
    // The scale follows the job's layer count: 600 layers give 0.15, so 400 x 300 becomes 60 x 45.
    // For a KOVA the picture is turned by half a circle, which moves the lit top-left quarter to
    // the bottom right, at (59, 44).
    QTest::newRow("600 layers, KOVA package: 0.15, turned")
        << device.arg(QStringLiteral("KOVA")) + QStringLiteral("<Job><layers>600</layers></Job>")
        << QString() << QSize(60, 45) << QPoint(59, 44);
    // KOVA is the current type here, but the package names another one, and the package wins: the
    // picture is flipped top to bottom and the lit quarter ends at the bottom left.
    QTest::newRow("5001 layers, other type: 0.05, flipped")
        << device.arg(QStringLiteral("CREST 2 PLUS"))
               + QStringLiteral("<Job><layers>5001</layers></Job>")
        << QStringLiteral("KOVA") << QSize(20, 15) << QPoint(0, 14);
    QTest::newRow("no layer count: 0.3") << device.arg(QStringLiteral("CREST 2 PLUS")) << QString()
                                         << QSize(120, 90) << QPoint(0, 89);
    // Without a Device element the package has no type of its own, so the current KOVA decides and
    // the result equals that of the first row.
    QTest::newRow("no Device: current type decides")
        << QStringLiteral("<Job><layers>600</layers></Job>") << QStringLiteral("KOVA")
        << QSize(60, 45) << QPoint(59, 44);
}

void tst_ParseTcode::previewScaleAndMirror()
{
    QFETCH(QString, job);
    QFETCH(QString, currentType);
    QFETCH(QSize, previewSize);
    QFETCH(QPoint, litCorner);

    if (!currentType.isEmpty()) {
        TrelPrinterTypeMgr::getInstance()->updatePrinterType(currentType);
        QCOMPARE(TrelPrinterTypeMgr::getInstance()->getPrinterType(), currentType);
    }
    // Top-left quarter lit.
    QImage image(400, 300, QImage::Format_Grayscale8);
    image.fill(0);
    // One byte per pixel, so 200 bytes light the left half of a row.
    for (int y = 0; y < 150; ++y)
        memset(image.scanLine(y), 255, 200);
    // The job's layers are all in the package, the later ones with empty pictures.
    QList<Record> records{{256, encodePng(image)}};
    // The row's own XML supplies the layer count, which keeps records and G-code in step with it.
    // A row without a count gets a single layer.
    const QRegularExpressionMatch count
        = QRegularExpression(QStringLiteral("<layers>(\\d+)</layers>")).match(job);
    const int layers = count.hasMatch() ? count.captured(1).toInt() : 1;
    for (int layer = 2; layer <= layers; ++layer)
        records.append({quint32(layer) << 8, QByteArray()});
    const QString path = writeFile(QStringLiteral("scale.tslr"),
                                   package(jobXml(job), layerCommands(layers), records));
    TrelParseTcode reader;
    QSignalSpy finished(&reader, &TrelParseTcode::taskFinished);
    reader.executeParse(path);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(reader.getImages().size(), layers);
    const QImage preview = reader.getImages().first().convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(preview.size(), previewSize);
    QCOMPARE(qGray(preview.pixel(litCorner)), 255);
    // The corner diagonally across must be dark. Together with the lit one this tells a turn from
    // a flip and rules out a picture that is lit all over.
    const QPoint opposite(previewSize.width() - 1 - litCorner.x(),
                          previewSize.height() - 1 - litCorner.y());
    QCOMPARE(qGray(preview.pixel(opposite)), 0);
}

void tst_ParseTcode::earlierPackageDoesNotCarryOver()
{
    const QString first
        = writeFile(QStringLiteral("a.tslr"), writtenPackage(QStringLiteral("CREST 2 PLUS"), 2));
    // A valid package with nothing in it: no Job, no Device, no Profile, empty G-code and no
    // records. Whatever the reader reports after this read other than zero or empty must come from
    // the first one.
    const QString second = writeFile(QStringLiteral("b.tslr"),
                                     package(jobXml(QStringLiteral("<Other/>")), QString(), {}));
    TrelParseTcode reader;
    QSignalSpy finished(&reader, &TrelParseTcode::taskFinished);
    reader.executeParse(first);
    QCOMPARE(reader.getJobInfo().time, 4321);
    reader.executeParse(second);
    QCOMPARE(finished.count(), 2);
    const TrelParseTcode::JobInfo job = reader.getJobInfo();
    QCOMPARE(job.layers, 0);
    QCOMPARE(job.time, 0);
    QCOMPARE(job.volume, 0.0f);
    QVERIFY(job.previewImage.isEmpty());
    QVERIFY(reader.getPrinterProperty().printerType.type.isEmpty());
    QCOMPARE(reader.getPrinterProperty().printerType.width, 0);
    QVERIFY(reader.getPrinterProperty().profiles.isEmpty());
    QVERIFY(reader.getImages().isEmpty());
    QVERIFY(reader.getLayerInfos()->isEmpty());
}

void tst_ParseTcode::readOnlyPackageOpens()
{
    const QString path
        = writeFile(QStringLiteral("locked.tslr"), writtenPackage(QStringLiteral("KOVA"), 1));
    // Taking away the write permission makes a reader that asks for read and write access fail at
    // opening. The bytes are compared afterwards as well, so the read must leave the file as it
    // was.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    TrelParseTcode reader;
    QSignalSpy finished(&reader, &TrelParseTcode::taskFinished);
    reader.executeParse(path);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(reader.getImages().size(), 1);
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void tst_ParseTcode::cancelDuringJobSection()
{
    const QString path
        = writeFile(QStringLiteral("cancel.tslr"), writtenPackage(QStringLiteral("KOVA"), 2));
    TrelParseTcode reader;
    // The Device element is the first child; a cancel there stops before the next one.
    cancelAtPrinterType(reader);
    ParseSpies spies(reader);
    reader.executeParse(path);
    QCOMPARE(spies.canceled.count(), 1);
    QCOMPARE(spies.finished.count() + spies.failed.count(), 0);
    // The Profile element comes after Device, so an empty list shows that parsing stopped between
    // the two.
    QVERIFY(reader.getPrinterProperty().profiles.isEmpty());

    // A cancel left over from that read does not stop the next one.
    disconnect(&reader, &TrelParseTcode::printerTypeFound, &reader, nullptr);
    reader.executeParse(path);
    QCOMPARE(spies.finished.count(), 1);

    // executeParse starts with a fresh state, but parseGcode called directly honours a pending
    // cancel and reports it by throwing WorkStatus. Direct callers have to be ready for that.
    reader.cancel();
    QVERIFY_THROWS_EXCEPTION(TrelParseTcode::WorkStatus, reader.parseGcode(QStringLiteral("G21;")));
}

void tst_ParseTcode::cancelDuringImageRecords()
{
    const QString path
        = writeFile(QStringLiteral("images.tslr"), writtenPackage(QStringLiteral("KOVA"), 300));
    CaptionProgressBar bar;
    // The bar is in place just while the reader is constructed, and the reader keeps using it
    // afterwards. Clearing the global at once keeps the bar, a local object, out of reach of
    // readers made later.
    probar_wid = &bar;
    TrelParseTcode reader;
    probar_wid = nullptr;
    // Runs in the middle of the read on the same thread, so the cancel takes effect at a
    // repeatable point and not by timing.
    bar.onPercent = [&reader](int percent) {
        if (percent >= 4)
            reader.cancel();
    };
    QSignalSpy finished(&reader, &TrelParseTcode::taskFinished);
    QSignalSpy canceled(&reader, &TrelParseTcode::taskCanceled);
    reader.executeParse(path);
    // A cancel while the layer images are decoded ends the read as cancelled,
    // not as a finished read of part of the layers.
    QCOMPARE(canceled.count(), 1);
    QCOMPARE(finished.count(), 0);
    QVERIFY(reader.getImages().size() < 300);

    // The callback has to go before the second read, or it would cancel that one too at 4 percent.
    bar.onPercent = nullptr;
    bar.percents.clear();
    reader.executeParse(path);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(reader.getImages().size(), 300);
    QVERIFY(bar.percents.size() > 50);
    // Progress must not jump back between the stages, and the read ends at 80 percent or less.
    QVERIFY(std::is_sorted(bar.percents.cbegin(), bar.percents.cend()));
    QCOMPARE(bar.percents.first(), 1);
    QVERIFY(bar.percents.last() <= 80);
    QCOMPARE(bar.captions.first(), QStringLiteral("Loading Slice File"));
}

void tst_ParseTcode::jobValues_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<int>("layers");
    QTest::addColumn<int>("time");
    QTest::addColumn<float>("volume");
    QTest::addColumn<QString>("name");

    // The volume tag is spelled volumn in the XML. The reader looks for that spelling, so
    // correcting it on one side would lose the value.
    QTest::newRow("all children") << QStringLiteral(
        "<Job><name>Upper arch</name><layers>120</layers><time>3600</time>"
        "<volumn>4.250</volumn><thickness>0.050</thickness></Job>")
                                  << 120 << 3600 << 4.25f << QStringLiteral("Upper arch");
    // A count must be a whole number that fits 32 bits. Here 12.5 is not cut to 12, and the value
    // stays 0.
    QTest::newRow("layers not whole")
        << QStringLiteral("<Job><layers>12.5</layers></Job>") << 0 << 0 << 0.0f << QString();
    QTest::newRow("layers beyond 32 bits")
        << QStringLiteral("<Job><layers>99999999999</layers><time>x</time></Job>") << 0 << 0 << 0.0f
        << QString();
    // The elements are merged child by child: the time 7 comes from the second one, while the 5
    // layers of the first remain because the second does not mention them.
    QTest::newRow("second Job element wins")
        << QStringLiteral("<Job><layers>5</layers></Job><Job><time>7</time></Job>") << 5 << 7
        << 0.0f << QString();
    QTest::newRow("Job nested deeper is not read")
        << QStringLiteral("<Wrap><Job><layers>5</layers></Job></Wrap>") << 0 << 0 << 0.0f
        << QString();
}

void tst_ParseTcode::jobValues()
{
    QFETCH(QString, job);
    QFETCH(int, layers);
    QFETCH(int, time);
    QFETCH(float, volume);
    QFETCH(QString, name);

    TrelParseTcode reader;
    // Any root tag is accepted.
    QVERIFY(reader.parseTaskByContent(QStringLiteral("<Anything>") + job
                                      + QStringLiteral("</Anything>")));
    QCOMPARE(reader.getJobInfo().layers, layers);
    QCOMPARE(reader.getJobInfo().time, time);
    QCOMPARE(reader.getJobInfo().volume, volume);
    QCOMPARE(reader.getJobInfo().name, name);
}

void tst_ParseTcode::jobValuesRefused_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("says");
    // The messages are compared with their numbers, since they have to tell the user which value
    // is wrong and what is allowed. The rows about the time give a valid count of 2, so that the
    // layer check does not fail first.
    QTest::newRow("negative layers") << QStringLiteral("<Job><layers>-2</layers></Job>")
                                     << QStringLiteral("layer count -2 is outside 0 to 2");
    QTest::newRow("more layers than held") << QStringLiteral("<Job><layers>9</layers></Job>")
                                           << QStringLiteral("layer count 9 is outside 0 to 2");
    QTest::newRow("time beyond any number")
        << QStringLiteral("<Job><layers>2</layers><time>1e300</time></Job>")
        << QStringLiteral("time \"1e300\" is not a whole number of seconds");
    QTest::newRow("time not a number")
        << QStringLiteral("<Job><layers>2</layers><time>inf</time></Job>")
        << QStringLiteral("time \"inf\" is not a whole number");
    QTest::newRow("negative time")
        << QStringLiteral("<Job><layers>2</layers><time>-5</time></Job>")
        << QStringLiteral("time -5 s is negative; 0 s or more is allowed");
}

void tst_ParseTcode::jobValuesRefused()
{
    QFETCH(QString, job);
    QFETCH(QString, says);
    const QByteArray png = encodePng(layerImage(1));
    // Three records, but the preview with id 0 is no layer, which is why the allowed range in the
    // messages ends at 2.
    const QByteArray bytes
        = package(jobXml(job), layerCommands(2), {{0, png}, {256, png}, {512, png}});
    TrelParseTcode reader;
    ParseSpies spies(reader);
    reader.executeParse(writeFile(QStringLiteral("values.tslr"), bytes));
    QCOMPARE(spies.finished.count(), 0);
    QCOMPARE(spies.failed.count(), 1);
    QCOMPARE(spies.failed.at(0).at(0).toString(), QStringLiteral("3005"));
    QVERIFY2(reader.errorString().contains(says), qPrintable(reader.errorString()));
}

void tst_ParseTcode::profileRules()
{
    struct Case
    {
        const char *slice;
        int transition, blur, checkBlur;
        double shrinkIn, shrinkOut;
    };
    // Transition layers above the limit become 50, and so does a negative number, while 12.9 is
    // cut to 12. Blur and its switch stand or fall together: 0.5 is cut to 0 and thereby switches
    // check_blur off. The shrink values are a pair too: 3 and -3 are still accepted, but 3.5 or a
    // text sets both to 0. Exposure 1e30 and the text nan read as 0.
    const Case cases[] = {
        {"transition_layers=\"80\"", 50, 0, 0, 0, 0},
        {"transition_layers=\"-3\"", 50, 0, 0, 0, 0},
        {"transition_layers=\"12.9\"", 12, 0, 0, 0, 0},
        {"check_blur=\"2\" blur=\"3\"", 0, 0, 0, 0, 0},
        {"check_blur=\"1\" blur=\"0.5\"", 0, 0, 0, 0, 0},
        {"check_blur=\"1\" blur=\"2\"", 0, 2, 1, 0, 0},
        {"shrink_in=\"0.05\" shrink_out=\"3.5\"", 0, 0, 0, 0, 0},
        {"shrink_in=\"-3\" shrink_out=\"3\"", 0, 0, 0, -3, 3},
        {"shrink_in=\"0.1\" shrink_out=\"abc\"", 0, 0, 0, 0, 0},
        {"exposure=\"1e30\" transition_layers=\"nan\"", 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        TrelParseTcode reader;
        QVERIFY(reader.parseTaskByContent(
            jobXml(QStringLiteral("<Profile><Slice %1/></Profile>").arg(QLatin1String(c.slice)))));
        const SliceParameter s = reader.getPrinterProperty().profiles.value(0).slice;
        QVERIFY2(s.transition_layers == c.transition, c.slice);
        QVERIFY2(s.blur == c.blur && s.check_blur == c.checkBlur, c.slice);
        QVERIFY2(s.shrink_in == c.shrinkIn && s.shrink_out == c.shrinkOut, c.slice);
        QVERIFY2(s.exposure == 0, c.slice);
    }
    // A whole number written as a decimal or with an exponent reads as itself.
    for (const char *power : {"100.0", "1e2", "100"}) {
        TrelParseTcode reader;
        QVERIFY(reader.parseTaskByContent(
            jobXml(QStringLiteral("<Profile><Slice led_power=\"%1\"/></Profile>")
                       .arg(QLatin1String(power)))));
        // Profile attributes accept these spellings because they are read as decimals first and
        // turned into whole numbers afterwards.
        QVERIFY2(reader.getPrinterProperty().profiles.value(0).slice.led_power == 100, power);
    }

    // Delivers the type changes queued so far, so that typeBefore is settled and a later
    // difference could stem from NOPE alone.
    QCoreApplication::processEvents();
    const QString typeBefore = TrelPrinterTypeMgr::getInstance()->getPrinterType();
    TrelParseTcode reader;
    QVERIFY(reader.parseTaskByContent(
        jobXml(QStringLiteral("<Device type=\"NOPE\" width=\"10\" rotation=\"TRUE\"/>"
                              "<Profile name=\"first\"/>"
                              "<Profile name=\"second\" visiable=\"yes\"><Resin density=\"1.2\" "
                              "price=\"0.3\" currency=\"EUR\"/>"
                              "<Slice thickness=\"0.1\"/><Slice exposure=\"900\"/></Profile>"))));
    // A type that is not built in is kept in the record but never made current.
    QCoreApplication::processEvents();
    QCOMPARE(TrelPrinterTypeMgr::getInstance()->getPrinterType(), typeBefore);
    const TrelPrinterProperty printer = reader.getPrinterProperty();
    QCOMPARE(printer.printerType.type, QStringLiteral("NOPE"));
    QCOMPARE(printer.printerType.width, 10);
    // The upper-case TRUE is not recognised and reads as false.
    QVERIFY(!printer.printerType.rotation);
    // A later Profile element replaces the earlier one, so a package yields a single profile.
    QCOMPARE(printer.profiles.size(), 1);
    const Profile p = printer.profiles.first();
    QCOMPARE(p.name, QStringLiteral("second"));
    QVERIFY(!p.visiable);
    QCOMPARE(p.resin.density, 1.2f);
    QCOMPARE(p.resin.currency, QStringLiteral("EUR"));
    // A second Slice child replaces all values of the first.
    QCOMPARE(p.slice.thickness, 0.0);
    QCOMPARE(p.slice.exposure, 900);

    QVERIFY(reader.parseTaskByContent(jobXml(QStringLiteral("<Profile/>"))));
    // Without the attribute a profile is visible, whereas yes and 0 both hide it.
    QVERIFY(reader.getPrinterProperty().profiles.first().visiable);
    QVERIFY(reader.parseTaskByContent(jobXml(QStringLiteral("<Profile visiable=\"0\"/>"))));
    QVERIFY(!reader.getPrinterProperty().profiles.first().visiable);
    // Broken XML is reported by the return value, not by an exception.
    QVERIFY(!reader.parseTaskByContent(QStringLiteral("<Print><Profile></Print>")));
}

void tst_ParseTcode::gcodeLayers()
{
    TrelParseTcode reader;
    QVERIFY(reader.parseGcode(QString()));
    QVERIFY(reader.getLayerInfos()->isEmpty());

    // An image command closes the layer whose commands came before it. The first has none before
    // it, so four commands give three layers. Within a layer the light state decides what a G4
    // pause means: after M106 S0 the 500 ms are waiting time, and after M106 S255 the 8000 ms are
    // exposure.
    QVERIFY(reader.parseGcode(QStringLiteral(
        "M6054 \"1.png\";M106 S0;G4 P500;G0 Z5.0 F150;G0 Z0.05 F150;M106 S255;G4 P8000;"
        "M6054 \"2.png\";G0 Z5 F1;G0 Z5.1 F200;G0 Z0.1 F300;M106 S100 X;G4 P9000;"
        "M6054 \"3.png\";G0 Z5;G01 Z7.1 F40;G0 Z2.1 F50;M6054 \"4.png\";")));
    const QList<TrelParseTcode::LayerInfo> layers = *reader.getLayerInfos();
    QCOMPARE(layers.size(), 3);
    QCOMPARE(layers.at(0).lightOffWait, 0.5f);
    QCOMPARE(layers.at(0).exposure, 8.0f);
    // The lift runs from 5.0 down to 0.05, which is 4.95, and is cut to 4 instead of being
    // rounded.
    QCOMPARE(layers.at(0).liftDistance, 4);
    QCOMPARE(layers.at(0).liftSpeed, 150);
    QCOMPARE(layers.at(0).thickness, 0.05f);
    // A third move replaces the second height; M106 with three parts keeps the light on.
    QCOMPARE(layers.at(1).liftDistance, 4);
    QCOMPARE(layers.at(1).liftSpeed, 300);
    QCOMPARE(layers.at(1).exposure, 9.0f);
    // Thickness is the difference between the resting heights of this layer and the one before it,
    // here 0.1 and 0.05; the first layer counts from 0.
    QCOMPARE(layers.at(1).thickness, 0.1f - 0.05f);
    // "G0 Z5" has two parts and is skipped; G01 counts as a move.
    QCOMPARE(layers.at(2).liftDistance, 5);
    QCOMPARE(layers.at(2).liftSpeed, 50);
    QCOMPARE(layers.at(2).thickness, 2.1f - 0.1f);
}

TREL_TEST_GUILESS_MAIN(tst_ParseTcode)
#include "tst_parsetcode.moc"
