/*
 * Runs TrelExportSlice from slice polygons to a finished package, then decodes the file and checks
 * its records, pixels, G-code and job XML. The helper setUp hands over slices, printer, profile
 * and transform; runExport starts the export and serves events until an end signal arrives.
 * Rendered images pass through the TrelSliceExportHelper singleton, so init empties it before each
 * test, and several cases check that it is empty after success, failure or cancel. Messages go to
 * scripted dialogs, which record them for the tests to count.
 */
#include "SliceTestMeshes.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include "scene/TrelDirectory.h"
#include "scenegraph/TrelProgressHandler.h"
#include "slice/TrelExportSlice.h"
#include "slice/TrelGcodeWriter.h"
#include "slice/TrelPngEncoder.h"
#include "slice/TrelSliceExportHelper.h"
#include "slice/TrelSliceJob.h"
#include "slice/TrelSlicePackage.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <thread>

namespace {

// A closed contour centred on the origin: five points, the last equal to the first.
QPolygonF square(double half)
{
    return QPolygonF({{-half, -half}, {half, -half}, {half, half}, {-half, half}, {-half, -half}});
}

// A 10 mm cube as slicing returns it: the same centred square on every layer.
SliceInfo cubeSlices(int layers)
{
    // The figures are chosen to be recognisable in the job XML: 24 layers give a print time of
    // 624, and volume 1.0 times the profile's density 1.1 gives the weight 1.100.
    SliceInfo info;
    info.sliceName = QStringLiteral("Würfel");
    info.layerCount = layers;
    info.printTime = 600 + layers;
    info.volume = 1.0f;
    info.printHeight = float(layers) * 0.1f;
    for (int k = 0; k < layers; ++k)
        info.layers.append(QList<QPolygonF>{square(5)});
    return info;
}

// Pixels of 100 µm make the default 200 x 120 screen 20 x 12 mm, so a 10 mm square fits with a
// margin on each side.
TrelPrinterProperty testPrinter(const QString &type = QStringLiteral("CREST 5.5"), int width = 200,
                                int height = 120)
{
    TrelPrinterProperty printer;
    printer.printerType.type = type;
    printer.printerType.width = width;
    printer.printerType.height = height;
    printer.printerType.z = 50;
    printer.printerType.pixel_size = 100.0f;
    return printer;
}

Profile testProfile()
{
    Profile p;
    // Latin, Chinese and Cyrillic letters together, so a step that loses one script shows up when
    // the name is read back from the job XML.
    p.name = QStringLiteral("Modèle 牙模 Модель");
    p.modelType = QStringLiteral("Scan to Model");
    p.slice.thickness = 0.1;
    p.slice.bottom_layers = 2;
    p.slice.transition_layers = 2;
    p.slice.exposure = 2000;
    p.slice.exposure_bottom = 20000;
    p.slice.cooldown = 500;
    p.slice.cooldown_bottom = 1000;
    p.slice.speed = 1500;
    p.slice.speed_bottom = 300;
    // Added to the layer's own height for the lift: layer 24 at 2.400 rises to 8.400.
    p.slice.height = 6;
    p.slice.height_bottom = 8;
    p.slice.led_power = 100;
    p.resin.price = 0.2f;
    p.resin.density = 1.1f;
    return p;
}

// Millimetres around the tray centre to pixels of the 200 x 120 test screen at 0.1 mm.
const QTransform kTransform(10, 0, 0, -10, 100, 60);

QImage previewPicture()
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// Counts the white pixels of a layer image. Returns -1 when the PNG cannot be decoded and -2 when
// a pixel is neither black nor white, so comparing with an expected count also proves that the
// edges are sharp.
int litPixels(const QByteArray &png, int *width, int *height)
{
    std::vector<unsigned char> pixels;
    if (!TrelPngEncoder::decodeGray8(reinterpret_cast<const uchar *>(png.constData()),
                                     size_t(png.size()), &pixels, width, height)
             .ok())
        return -1;
    int lit = 0;
    for (unsigned char p : pixels) {
        if (p == 255)
            ++lit;
        else if (p != 0)
            return -2;
    }
    return lit;
}

// None stands for a run without exactly one end signal: either none came in time or several did.
enum class Outcome { Success, Failed, Canceled, None };

// Runs one export to its end signal (or a few seconds of silence).
Outcome runExport(TrelExportSlice &exporter, const QString &path, int timeoutMs = 20000)
{
    // The spies are attached before the start because an export can fail inside startExport, as
    // oneExportAtATime shows.
    QSignalSpy success(&exporter, &TrelExportSlice::exportSuccessful);
    QSignalSpy failed(&exporter, &TrelExportSlice::exportFailed);
    QSignalSpy canceled(&exporter, &TrelExportSlice::exportSliceCanceled);
    exporter.startExport(path);
    QElapsedTimer timer;
    timer.start();
    // qWait serves the event loop, which the exporter needs for the signals its workers queue to
    // this thread.
    while (success.isEmpty() && failed.isEmpty() && canceled.isEmpty()
           && timer.elapsed() < timeoutMs)
        QTest::qWait(5);
    // Counts all three kinds together, so a run that reports both success and failure does not
    // pass as either.
    const int ends = int(success.size() + failed.size() + canceled.size());
    if (ends != 1)
        return Outcome::None;
    return !success.isEmpty()  ? Outcome::Success
           : !failed.isEmpty() ? Outcome::Failed
                               : Outcome::Canceled;
}

// The L-shaped prism's top view, 30 x 40 mm with its 10 mm short leg towards +x (towards
// -x when mirrored), its corner at (-20, -15) before mirroring.
bool insideChiralL(double x, double y, bool mirrored)
{
    // Mirroring the point instead of the shape lets one pair of rectangles serve both cases. The
    // legs overlap in a 10 x 10 mm corner, so the area is 400 + 300 - 100 = 600 mm².
    const double xm = mirrored ? -x : x;
    const bool longLeg = xm >= -20 && xm <= -10 && y >= -15 && y <= 25;
    const bool shortLeg = xm >= -20 && xm <= 10 && y >= -15 && y <= -5;
    return longLeg || shortLeg;
}

} // namespace

// Stands in for the main window's progress bar.
class FakeProgressBar : public QObject
{
    Q_OBJECT
public:
    // Kept in order of arrival, so that cubePackage can check that progress never falls.
    QList<int> percents;
public slots:
    void setInfo(const QString &, int percent) { percents.append(percent); }
    void setCloseBtnshow(bool) {}
};

class tst_ExportSlice : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cubePackage();
    void streamedPackageEqualsOneWrittenAtTheEnd();
    void slicedCubeLightsTheSameSquareOnEveryLayer();
    void workerSplitAndRecords_data();
    void workerSplitAndRecords();
    void screenGeometry_data();
    void screenGeometry();
    void unwritableTargetFailsWithMessage();
    void fullDiskKeepsEarlierPackage();
    void failedImageIsNeverPacked();
    void unreadableGcodeFailsBeforeRendering();
    void cancelledImagesNeverReachTheNextPackage();
    void oneExportAtATime();
    void layersKeepTheModelsHandedness_data();
    void layersKeepTheModelsHandedness();

private:
    // previewMs delays the preview, which lets a test have it finish after the layer images.
    void setUp(TrelExportSlice &exporter, const SliceInfo &info, const TrelPrinterProperty &printer,
               bool preview = true, int previewMs = 0);
    // One folder serves the whole class, so files of earlier tests are still there. A test that
    // checks that a file is absent needs a name no earlier test has written.
    QTemporaryDir m_dir;
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
};

// Runs before each test and each data row. The image store outlives the exporters, so images left
// by a failed test would otherwise end up in the next one.
void tst_ExportSlice::init()
{
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
    TrelSliceExportHelper::GetInstance()->ClearImages();
}

void tst_ExportSlice::cleanup()
{
    m_dialogs.reset();
    // cubePackage points this at a progress bar on its own stack, which is gone by now; a later
    // export must not reach it.
    probar_wid = nullptr;
}

// Gives the exporter everything a run needs. The preview handler is connected to the exporter
// itself and stays for its lifetime, so a later call with preview false does not remove it. Tests
// that need another profile or transform set it after this call, which would overwrite it.
void tst_ExportSlice::setUp(TrelExportSlice &exporter, const SliceInfo &info,
                            const TrelPrinterProperty &printer, bool preview, int previewMs)
{
    exporter.setSliceInfo(info);
    exporter.setPrinter(printer);
    exporter.setProfile(testProfile());
    exporter.setTransform(kTransform);
    if (preview) {
        // A view that takes its time draws without letting the event loop run.
        connect(&exporter, &TrelExportSlice::savePreviewImage, &exporter,
                [previewMs](const QString &) {
                    // Sleeping here blocks the test's thread, so signals queued by the workers
                    // wait until the preview is stored.
                    std::this_thread::sleep_for(std::chrono::milliseconds(previewMs));
                    TrelSliceExportHelper::GetInstance()->SetImage(QStringLiteral("preview.png"),
                                                                   previewPicture());
                });
    }
}

void tst_ExportSlice::cubePackage()
{
    FakeProgressBar bar;
    // Set before the export starts, so that the bar sees the progress from the beginning.
    probar_wid = &bar;
    TrelExportSlice exporter;
    const SliceInfo info = cubeSlices(24);
    setUp(exporter, info, testPrinter());
    QSignalSpy written(&exporter, &TrelExportSlice::compressFinished);
    const QString path = m_dir.filePath(QStringLiteral("cube.tslr"));
    QCOMPARE(runExport(exporter, path), Outcome::Success);
    QCOMPARE(written.size(), 1);
    // A successful export shows no message.
    QVERIFY(m_dialogs->messages.isEmpty());

    const QByteArray bytes = TrelTest::readAll(path);
    TrelSlicePackage::Content content;
    const TrelOutcome decoded = TrelSlicePackage::decodeSlicePackage(bytes, &content);
    QVERIFY2(decoded.ok(), qPrintable(decoded.message));

    // Header, then job and G-code sections, then the records, then the trailer.
    QCOMPARE(bytes.left(64),
             TrelSlicePackage::headerSection(content.jobUnits, content.gcodeUnits, 25));
    // The header counts both text sections in units of two bytes, hence the factor 2 in each
    // length and offset after the 64-byte header.
    QCOMPARE(bytes.mid(64, 2 * int(content.jobUnits)), exporter.jobSection());
    QCOMPARE(bytes.mid(64 + 2 * int(content.jobUnits), 2 * int(content.gcodeUnits)),
             exporter.gcodeSection());
    QCOMPARE(bytes.right(4), QByteArray::fromHex("0DFFFFFF"));
    // Header, two sections and trailer; each image then adds 12 bytes of record data to its PNG.
    // An exact total shows that nothing lies between the parts.
    qint64 expectedSize = 64 + 2 * qint64(content.jobUnits) + 2 * qint64(content.gcodeUnits) + 4;
    for (const auto &image : content.images)
        expectedSize += 12 + image.png.size();
    QCOMPARE(qint64(bytes.size()), expectedSize);

    // Preview id 0 first, then layer k as k x 256, each layer the 100 x 100 pixel square.
    QCOMPARE(content.imageCount, 25u);
    QCOMPARE(content.images.size(), 25);
    // The preview's red shows that record 0 is the picture, not a layer.
    QCOMPARE(QImage::fromData(content.images.at(0).png).pixelColor(3, 3), QColor(Qt::red));
    QCOMPARE(content.images.at(0).id, 0u);
    // Index 0 is the preview, so index k is layer k; layer 3, for example, has id 768.
    for (int k = 1; k <= 24; ++k) {
        QCOMPARE(content.images.at(k).id, quint32(k * 256));
        int w = 0, h = 0;
        // 10 mm at 0.1 mm a pixel gives 100 pixels a side.
        QCOMPARE(litPixels(content.images.at(k).png, &w, &h), 100 * 100);
        QCOMPARE(w, 200);
        QCOMPARE(h, 120);
    }

    // The G-code with its placeholders filled.
    QCOMPARE(content.gcodeText,
             TrelGcodeWriter::build(24, testProfile(), QStringLiteral("CREST 5.5")).value);
    QVERIFY(content.gcodeText.startsWith(
        QLatin1String("G21;G90;M106 S0;G28 Z0;M6054 \"1.png\";G4 P1000;M106 S300;")));
    // Layer 24 lies at 24 * 0.1 = 2.4 mm; the lift adds the profile's height of 6 to reach 8.4 and
    // then comes back down.
    QVERIFY(content.gcodeText.contains(
        QLatin1String("M6054 \"24.png\";G0 Z8.400 F150;G0 Z2.400 F150;G4 P500;")));
    QVERIFY(content.gcodeText.endsWith(QLatin1String(";M106 S0;G1 Z500 F10;M18;")));

    // The job XML with printer, profile (any script) and job figures.
    QDomDocument doc;
    QVERIFY(doc.setContent(content.jobText));
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.firstChildElement(QStringLiteral("Device")).attribute(QStringLiteral("type")),
             QStringLiteral("CREST 5.5"));
    QCOMPARE(root.firstChildElement(QStringLiteral("Device")).attribute(QStringLiteral("width")),
             QStringLiteral("200"));
    const QDomElement profile = root.firstChildElement(QStringLiteral("Profile"));
    QCOMPARE(profile.attribute(QStringLiteral("name")), testProfile().name);
    QCOMPARE(profile.firstChildElement(QStringLiteral("Slice"))
                 .attribute(QStringLiteral("exposure_bottom")),
             QStringLiteral("20000"));
    // The job figures follow from cubeSlices and the profile: 600 + 24 for the time, 1.0 * 1.1 for
    // the weight.
    const QDomElement job = root.firstChildElement(QStringLiteral("Job"));
    QCOMPARE(job.firstChildElement(QStringLiteral("layers")).text(), QStringLiteral("24"));
    QCOMPARE(job.firstChildElement(QStringLiteral("time")).text(), QStringLiteral("624"));
    QCOMPARE(job.firstChildElement(QStringLiteral("weight")).text(), QStringLiteral("1.100"));

    // The store is drained; progress only rises and ends at 100.
    QVERIFY(TrelSliceExportHelper::GetInstance()->_exportData._allImageData.isEmpty());
    QVERIFY(!bar.percents.isEmpty());
    QCOMPARE(bar.percents.last(), 100);
    // Equal neighbours pass; only a step back fails.
    QVERIFY(std::is_sorted(bar.percents.begin(), bar.percents.end()));
    // At least one value well inside the range, so a bar that jumps from start to end fails.
    QVERIFY(std::any_of(bar.percents.begin(), bar.percents.end(),
                        [](int p) { return p > 3 && p < 97; }));

    // The work folder is only named for the preview request; nothing is left behind.
    const QDir create(CROSS_OS_GetDirectoryFromLocationTag(QStringLiteral("CREATE_DIR")));
    // A leftover folder starting with "tmp" would mean the export wrote its images to disk and did
    // not tidy up.
    QVERIFY(create.entryList({QStringLiteral("tmp*")}, QDir::Dirs).isEmpty());
}

// The package goes out while the images are rendered: byte for byte the one the packer
// writes from a full store at the end, whatever order the images were stored in.
void tst_ExportSlice::streamedPackageEqualsOneWrittenAtTheEnd()
{
    // The exporter stays in use after its run, because the second packing needs the same slices
    // and the job and G-code sections that belong to them.
    TrelExportSlice exporter;
    setUp(exporter, cubeSlices(40), testPrinter());
    const QString path = m_dir.filePath(QStringLiteral("streamed.tslr"));
    QCOMPARE(runExport(exporter, path), Outcome::Success);
    const QByteArray streamed = TrelTest::readAll(path);
    TrelSlicePackage::Content content;
    QVERIFY(TrelSlicePackage::decodeSlicePackage(streamed, &content).ok());
    QCOMPARE(content.images.size(), 41);

    TrelSliceExportHelper *store = TrelSliceExportHelper::GetInstance();
    // The store has to be empty first, or images left from the run would mix with those put back
    // below.
    QVERIFY(store->_exportData._allImageData.isEmpty());
    // The odd records first, then the even ones, each from the top down.
    for (const int parity : {1, 0}) {
        // With 41 records this stores 39, 37 ... 1 and then 40, 38 ... 0, so the preview goes in
        // last although it has to be written first.
        for (int k = int(content.images.size()) - 1; k >= 0; --k) {
            if (k % 2 != parity)
                continue;
            const auto &image = content.images.at(k);
            std::vector<unsigned char> png(image.png.cbegin(), image.png.cend());
            // The preview's finished PNG bytes go straight into the list; handing over a QImage
            // would have it encoded again. For a layer, the id divided by 256 gives back its
            // number.
            if (image.id == 0)
                store->_exportData._allImageData.append({QStringLiteral("preview.png"), png});
            else
                store->SetImage(int(image.id / 256), std::move(png));
        }
    }
    QCOMPARE(store->_exportData._allImageData.size(), 41);
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    // Written to memory, so the comparison is between bytes alone and involves no target file.
    QVERIFY(exporter.writePackage(device, nullptr));
    QCOMPARE(device.data(), streamed);
}

void tst_ExportSlice::slicedCubeLightsTheSameSquareOnEveryLayer()
{
    // The slicing job cuts a 10 mm cube standing centred on the tray at 0.1 mm.
    TrelSliceJob job;
    job.printer = testPrinter();
    job.profile = testProfile();
    job.profile.slice.offset_x = job.profile.slice.offset_y = job.profile.slice.offset_z = 1.0f;
    // Centred in x and y with its base at z 0, so its slices should match the hand-made square of
    // cubeSlices.
    const SliceTest::Mesh mesh = SliceTest::cube({-5, -5, 0}, 10);
    TrelSliceScene scene;
    scene.modelItems << TrelSliceMeshItem::fromTriangles(mesh.vertices, mesh.indices);
    // The job needs the model's height before run, as the number of layers follows from it: 10 /
    // 0.1 = 100.
    job.updateSliceHeight(10.0f);
    SliceInfo info;
    job.run(scene, info, nullptr);
    QCOMPARE(info.layerCount, 100);

    TrelExportSlice exporter;
    setUp(exporter, info, testPrinter());
    // After setUp, so that the G-code is built from the same profile the job was sliced with.
    exporter.setProfile(job.profile);
    const QString path = m_dir.filePath(QStringLiteral("sliced-cube.tslr"));
    QCOMPARE(runExport(exporter, path), Outcome::Success);

    TrelSlicePackage::Content content;
    const TrelOutcome decoded
        = TrelSlicePackage::decodeSlicePackage(TrelTest::readAll(path), &content);
    QVERIFY2(decoded.ok(), qPrintable(decoded.message));
    QCOMPARE(content.images.size(), 101);
    for (int k = 1; k <= 100; ++k) {
        int w = 0, h = 0;
        // Shifting by 8 bits is the same as multiplying by 256.
        QCOMPARE(content.images.at(k).id, quint32(k) << 8);
        QCOMPARE(litPixels(content.images.at(k).png, &w, &h), 100 * 100);
    }
    // The last layer lies at 100 * 0.1 = 10 mm, and the lift of 6 takes it to 16.
    QVERIFY(content.gcodeText.contains(
        QLatin1String("M6054 \"100.png\";G0 Z16.000 F150;G0 Z10.000 F150;")));
}

// The rows cover the ends of the range, a run without layers and one without a preview, and both
// sides of the step from 10 to 11 layers, where the number of workers changes.
void tst_ExportSlice::workerSplitAndRecords_data()
{
    QTest::addColumn<int>("layers");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<int>("previewMs");
    QTest::newRow("no layers, preview only") << 0 << true << 0;
    QTest::newRow("no layers, no preview") << 0 << false << 0;
    QTest::newRow("3 layers without preview") << 3 << false << 0;
    QTest::newRow("10 layers, one worker") << 10 << true << 0;
    QTest::newRow("11 layers, a worker per core") << 11 << true << 0;
    QTest::newRow("100 layers") << 100 << true << 0;
    // The preview is drawn while the images are rendered: one done after them still counts.
    QTest::newRow("11 layers, the preview done last") << 11 << true << 400;
}

// The pixels do not matter here, only that each layer gives exactly one record, in order, however
// the work was divided.
void tst_ExportSlice::workerSplitAndRecords()
{
    QFETCH(int, layers);
    QFETCH(bool, preview);
    QFETCH(int, previewMs);
    TrelExportSlice exporter;
    setUp(exporter, cubeSlices(layers), testPrinter(), preview, previewMs);
    const QString path = m_dir.filePath(QStringLiteral("split.tslr"));
    QCOMPARE(runExport(exporter, path), Outcome::Success);

    TrelSlicePackage::Content content;
    const TrelOutcome decoded
        = TrelSlicePackage::decodeSlicePackage(TrelTest::readAll(path), &content);
    QVERIFY2(decoded.ok(), qPrintable(decoded.message));
    QCOMPARE(int(content.imageCount), layers + (preview ? 1 : 0));
    // Comparing the whole list catches a missing, doubled or misplaced record, which the count
    // alone could miss.
    QList<quint32> ids;
    for (const auto &image : content.images)
        ids.append(image.id);
    QList<quint32> expected;
    if (preview)
        expected.append(0);
    for (int k = 1; k <= layers; ++k)
        expected.append(quint32(k) * 256);
    QCOMPARE(ids, expected);
    // The preview is not counted as a layer here, even when it is in the package.
    QCOMPARE(exporter.imageTimes().layers.load(), layers);
}

void tst_ExportSlice::screenGeometry_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("rotation");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("litColumn");
    QTest::addColumn<int>("darkColumn");

    // The square sits at x 150..170 px on the 200 px screen (layer x 5..7 mm).
    QTest::newRow("plain") << "CREST 5.5" << false << 200 << 120 << 160 << 40;
    // Mirroring turns column x into 199 - x, so the lit range from 150 to 170 moves to about 29 to
    // 49, and columns 40 and 160 change places.
    QTest::newRow("KOVA mirrors left to right") << "KOVA" << false << 200 << 120 << 40 << 160;
    // A column of -1 skips the pixel check and leaves only the size to be tested.
    QTest::newRow("rotation swaps the size") << "CREST 5.5" << true << 120 << 200 << -1 << -1;
    // The printer is still set up as 200 x 120, so the size of the image can only come from the
    // type.
    QTest::newRow("KOVA D has its own screen") << "KOVA D" << false << 5760 << 3600 << -1 << -1;
}

void tst_ExportSlice::screenGeometry()
{
    QFETCH(QString, type);
    QFETCH(bool, rotation);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, litColumn);
    QFETCH(int, darkColumn);

    SliceInfo info;
    info.layerCount = 1;
    // A 2 mm square to the right of the centre. Being off centre, it shows a left-to-right mirror
    // that a centred shape would hide.
    info.layers.append(QList<QPolygonF>{QPolygonF({{5, -1}, {7, -1}, {7, 1}, {5, 1}, {5, -1}})});
    TrelPrinterProperty printer = testPrinter(type);
    printer.printerType.rotation = rotation;
    TrelExportSlice exporter;
    // Without a preview the only record is the layer, so it is found at index 0.
    setUp(exporter, info, printer, false);
    const QString path = m_dir.filePath(QStringLiteral("geometry.tslr"));
    QCOMPARE(runExport(exporter, path), Outcome::Success);

    TrelSlicePackage::Content content;
    QVERIFY(TrelSlicePackage::decodeSlicePackage(TrelTest::readAll(path), &content).ok());
    QCOMPARE(content.images.size(), 1);
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    const QByteArray &png = content.images.at(0).png;
    QVERIFY(TrelPngEncoder::decodeGray8(reinterpret_cast<const uchar *>(png.constData()),
                                        size_t(png.size()), &pixels, &w, &h)
                .ok());
    QCOMPARE(w, width);
    QCOMPARE(h, height);
    if (litColumn >= 0) {
        // Row 60 is the middle of the 120-pixel screen, where y is 0 and the square is lit.
        QCOMPARE(int(pixels[size_t(60 * w + litColumn)]), 255);
        QCOMPARE(int(pixels[size_t(60 * w + darkColumn)]), 0);
    }
    if (type == QLatin1String("KOVA D")) {
        // Fixed origin (2880, 1885) and 34.4 um pixels: x 5 mm lies at pixel 3025.
        QCOMPARE(int(pixels[size_t(1885 * w + 3030)]), 255);
        QCOMPARE(int(pixels[size_t(1885 * w + 3020)]), 0);
    }
}

void tst_ExportSlice::unwritableTargetFailsWithMessage()
{
    // A path below a plain file cannot be created whatever rights the test runs with, unlike a
    // folder made read-only.
    QFile blocker(m_dir.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = blocker.fileName() + QStringLiteral("/job.tslr");

    TrelExportSlice exporter;
    setUp(exporter, cubeSlices(3), testPrinter());
    QSignalSpy success(&exporter, &TrelExportSlice::exportSuccessful);
    QCOMPARE(runExport(exporter, path), Outcome::Failed);
    QCOMPARE(success.size(), 0);
    // One failure gives one message, whose text ends in the target path.
    QCOMPARE(m_dialogs->messages.size(), 1);
    const TrelMessageRequest &box = m_dialogs->messages.first();
    QCOMPARE(box.kind, TrelMessageRequest::Error);
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.text, QStringLiteral("An error occurred while writing the file:") + path);
    QVERIFY(!exporter.errorString().isEmpty());
    // A failed export empties the store too, so its images cannot slip into a later package.
    QVERIFY(TrelSliceExportHelper::GetInstance()->_exportData._allImageData.isEmpty());
}

void tst_ExportSlice::fullDiskKeepsEarlierPackage()
{
    // A folder of its own, so that the listing at the end shows exactly what the export left
    // behind.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.tslr"));
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier package");
    }
    TrelExportSlice exporter;
    // Enough layers that the package outgrows the limit whatever the images compress to.
    setUp(exporter, cubeSlices(300), testPrinter());

    Outcome outcome = Outcome::None;
    {
        // Holds only inside this block, so the checks afterwards run without the limit. Each of
        // the 300 records needs 12 bytes plus at least 45 for a PNG's signature, header and end
        // chunk, over 17,000 in all against a limit of 6000.
        const TrelTest::FileSizeLimit limit(6000);
        QVERIFY(limit.isActive());
        outcome = runExport(exporter, path);
    }

    QCOMPARE(outcome, Outcome::Failed);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(
        m_dialogs->messages.first().informativeText.contains(QLatin1String("disk may be full")),
        qPrintable(m_dialogs->messages.first().informativeText));
    // The old package must survive byte for byte, so the new one may not be written over it before
    // it is complete.
    QCOMPARE(TrelTest::readAll(path), QByteArray("an earlier package"));
    // No half-written temporary file may stay beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.tslr")});
}

void tst_ExportSlice::failedImageIsNeverPacked()
{
    // A screen without pixels gives no PNG for any layer.
    TrelExportSlice exporter;
    // The width of 0 comes from the printer, so the slices themselves are valid and the failure
    // arises while rendering.
    setUp(exporter, cubeSlices(4), testPrinter(QStringLiteral("CREST 5.5"), 0, 120));
    const QString path = m_dir.filePath(QStringLiteral("broken.tslr"));
    QCOMPARE(runExport(exporter, path), Outcome::Failed);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(m_dialogs->messages.size(), 1);
    // The message names the layer, so the user learns where the export stopped.
    QVERIFY2(m_dialogs->messages.first().informativeText.contains(QLatin1String("Layer 1")),
             qPrintable(m_dialogs->messages.first().informativeText));
    QVERIFY(TrelSliceExportHelper::GetInstance()->_exportData._allImageData.isEmpty());

    // A store that lacks a layer, or holds an empty one, is refused by the packer.
    TrelExportSlice packer;
    packer.setSliceInfo(cubeSlices(2));
    // Any bytes do for layer 1, since the packer does not decode them here; the refusal has to
    // come from the empty layer 2.
    TrelSliceExportHelper::GetInstance()->SetImage(1, std::vector<unsigned char>{1, 2, 3});
    TrelSliceExportHelper::GetInstance()->SetImage(2, std::vector<unsigned char>{});
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    QVERIFY(!packer.writePackage(device, nullptr));
    // The search is case-sensitive: "Layer 2" is the message for an empty image, and "layer 2"
    // further down the one for an image that is not there.
    QVERIFY2(packer.errorString().contains(QLatin1String("Layer 2")),
             qPrintable(packer.errorString()));
    // Cleared so that layer 2 is now absent rather than empty.
    TrelSliceExportHelper::GetInstance()->ClearImages();
    TrelSliceExportHelper::GetInstance()->SetImage(1, std::vector<unsigned char>{1, 2, 3});
    QVERIFY(!packer.writePackage(device, nullptr));
    QVERIFY2(packer.errorString().contains(QLatin1String("layer 2")),
             qPrintable(packer.errorString()));
}

void tst_ExportSlice::unreadableGcodeFailsBeforeRendering()
{
    TrelExportSlice exporter;
    setUp(exporter, cubeSlices(3), testPrinter());
    Profile profile = testProfile();
    // Only this value is changed, so the failure can be traced to it; it has to be set after
    // setUp, which installs the valid profile.
    profile.slice.height_bottom = -3;
    exporter.setProfile(profile);
    const QString path = m_dir.filePath(QStringLiteral("gcode.tslr"));
    QCOMPARE(runExport(exporter, path), Outcome::Failed);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(m_dialogs->messages.size(), 1);
    // The value is refused before any expression is made of it.
    QVERIFY2(
        m_dialogs->messages.first().informativeText.contains(QLatin1String("height_bottom -3")),
        qPrintable(m_dialogs->messages.first().informativeText));
    // A refusal before rendering must also leave the exporter ready for another start.
    QVERIFY(!exporter.isRunning());
}

void tst_ExportSlice::cancelledImagesNeverReachTheNextPackage()
{
    // The cancel comes while the export runs, whatever the cores: the test's thread sleeps
    // rather than serving events, so the workers' ends stay queued behind the cancel. On a
    // few cores the workers are still rendering; on many (2000 layers in well under 50 ms)
    // they have all ended, and their queued ends must not pack the package.
    TrelExportSlice exporter;
    setUp(exporter, cubeSlices(2000), testPrinter(QStringLiteral("CREST 8.9"), 2000, 2000));
    QSignalSpy success(&exporter, &TrelExportSlice::exportSuccessful);
    QSignalSpy failed(&exporter, &TrelExportSlice::exportFailed);
    const QString path = m_dir.filePath(QStringLiteral("cancelled.tslr"));
    exporter.startExport(path);
    QVERIFY(exporter.isRunning());
    // Unlike qWait, msleep does not serve events.
    QThread::msleep(50);
    exporter.cancel();
    // cancel takes effect at once, without a turn of the event loop.
    QVERIFY(!exporter.isRunning());
    // Now the queued signals of the workers are delivered, and they must neither pack nor report
    // anything.
    QTest::qWait(100);
    QCOMPARE(success.size(), 0);
    QCOMPARE(failed.size(), 0);
    QVERIFY(!QFile::exists(path));
    QVERIFY(TrelSliceExportHelper::GetInstance()->_exportData._allImageData.isEmpty());

    // Something else left images behind as well: the next export packs only its own.
    TrelSliceExportHelper::GetInstance()->SetImage(7, std::vector<unsigned char>{1, 2, 3});
    setUp(exporter, cubeSlices(3), testPrinter(), false);
    QCOMPARE(runExport(exporter, path), Outcome::Success);
    TrelSlicePackage::Content content;
    QVERIFY(TrelSlicePackage::decodeSlicePackage(TrelTest::readAll(path), &content).ok());
    // Three layers and a preview: the handler connected by the first setUp is still in place
    // although this one asked for none.
    QCOMPARE(content.imageCount, 4u);
    QCOMPARE(content.images.last().id, 3u * 256);
}

void tst_ExportSlice::oneExportAtATime()
{
    TrelExportSlice first;
    // Large images keep the first export busy while the second one tries to start.
    setUp(first, cubeSlices(40), testPrinter(QStringLiteral("CREST 8.9"), 1500, 1500));
    TrelExportSlice second;
    setUp(second, cubeSlices(2), testPrinter(), false);
    QSignalSpy firstDone(&first, &TrelExportSlice::exportSuccessful);
    QSignalSpy secondFailed(&second, &TrelExportSlice::exportFailed);

    first.startExport(m_dir.filePath(QStringLiteral("first.tslr")));
    second.startExport(m_dir.filePath(QStringLiteral("second.tslr")));
    // Checked without serving events, so the refusal has to come from within startExport.
    QCOMPARE(secondFailed.size(), 1);
    QCOMPARE(m_dialogs->messages.size(), 1);
    // The refused start must not disturb the running export, which still has to finish.
    QTRY_COMPARE_WITH_TIMEOUT(firstDone.size(), 1, 20000);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("second.tslr"))));

    TrelSlicePackage::Content content;
    QVERIFY(TrelSlicePackage::decodeSlicePackage(
                TrelTest::readAll(m_dir.filePath(QStringLiteral("first.tslr"))), &content)
                .ok());
    // 40 layers and the preview, with nothing from the second exporter.
    QCOMPARE(content.imageCount, 41u);

    // Afterwards the second may run.
    QCOMPARE(runExport(second, m_dir.filePath(QStringLiteral("second.tslr"))), Outcome::Success);
}

// Both kinds of screen are tested with the model as it is and mirrored, so a flip that cancels out
// in one case shows in the other.
void tst_ExportSlice::layersKeepTheModelsHandedness_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("CREST 2 PLUS") << "CREST 2 PLUS" << false;
    QTest::newRow("KOVA") << "KOVA" << false;
    QTest::newRow("CREST 2 PLUS, model mirrored in x") << "CREST 2 PLUS" << true;
    QTest::newRow("KOVA, model mirrored in x") << "KOVA" << true;
}

void tst_ExportSlice::layersKeepTheModelsHandedness()
{
    QFETCH(QString, type);
    QFETCH(bool, mirrored);
    // A 100 x 80 mm screen of 0.1 mm pixels.
    constexpr int width = 1000;
    constexpr int height = 800;
    const TrelPrinterProperty printer = testPrinter(type, width, height);

    // Two boxes that meet at x = -10 form the L. It looks different from its mirror image, so a
    // flipped layer cannot pass.
    SliceTest::Mesh mesh = SliceTest::box({-20, -15, 0}, {-10, 25, 5});
    mesh.append(SliceTest::box({-10, -15, 0}, {10, -5, 5}));
    QMatrix4x4 toTray;
    if (mirrored)
        toTray.scale(-1, 1, 1);
    TrelSliceJob job;
    job.printer = printer;
    job.profile = testProfile();
    job.profile.slice.offset_x = job.profile.slice.offset_y = job.profile.slice.offset_z = 1.0f;
    TrelSliceScene scene;
    scene.modelItems << TrelSliceMeshItem::fromTriangles(mesh.vertices, mesh.indices, toTray);
    job.updateSliceHeight(5.0f);
    SliceInfo info;
    job.run(scene, info, nullptr);
    // 5 mm at 0.1 mm a layer.
    QCOMPARE(info.layerCount, 50);

    // Tray millimetres to pixels as the application maps them, read off the job's own filter.
    const QList<QPolygonF> frame = job.layerFilter.transformToScreen(
        {QPolygonF({QPointF(0, 0), QPointF(1, 0), QPointF(0, 1)})});
    QCOMPARE(frame.size(), 1);
    // Three points are enough to recover the mapping: the first gives the offset, and the steps to
    // the other two show where 1 mm in x and 1 mm in y lead.
    const QPointF origin = frame.first().at(0);
    const QPointF ex = frame.first().at(1) - origin;
    const QPointF ey = frame.first().at(2) - origin;
    const QTransform toScreen(ex.x(), ex.y(), ey.x(), ey.y(), origin.x(), origin.y());
    // 10 pixels a millimetre with the origin at (500, 400). Unlike kTransform, y is not turned
    // round here.
    QCOMPARE(toScreen, QTransform(10, 0, 0, 10, width / 2.0, height / 2.0));

    TrelExportSlice exporter;
    setUp(exporter, info, printer);
    exporter.setProfile(job.profile);
    // Replaces the transform from setUp, which is made for the small screen.
    exporter.setTransform(toScreen);
    const QString path = m_dir.filePath(QStringLiteral("chiral.tslr"));
    QCOMPARE(runExport(exporter, path), Outcome::Success);
    TrelSlicePackage::Content content;
    const TrelOutcome decoded
        = TrelSlicePackage::decodeSlicePackage(TrelTest::readAll(path), &content);
    QVERIFY2(decoded.ok(), qPrintable(decoded.message));
    QCOMPARE(content.images.size(), 51);

    const bool kova = type.startsWith(QLatin1String("KOVA"));
    // The first, a middle and the last layer. The preview holds index 0, so the index is the layer
    // number.
    for (int layer : {1, 25, 50}) {
        std::vector<unsigned char> pixels;
        int w = 0, h = 0;
        const QByteArray &png = content.images.at(layer).png;
        QVERIFY(TrelPngEncoder::decodeGray8(reinterpret_cast<const uchar *>(png.constData()),
                                            size_t(png.size()), &pixels, &w, &h)
                    .ok());
        QCOMPARE(w, width);
        QCOMPARE(h, height);
        int wrong = 0;
        int lit = 0;
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                // The screen column this picture column shows: KOVA pictures run right to left.
                const int column = kova ? w - 1 - px : px;
                // Adding 0.5 takes the pixel's centre. For column 500 and row 400 that is (0.05,
                // 0.05) mm on the tray.
                const QPointF tray = toScreen.inverted().map(QPointF(column + 0.5, py + 0.5));
                const bool inside = insideChiralL(tray.x(), tray.y(), mirrored);
                // Gray values on the outline are split at the middle; only clearly inside or
                // outside pixels are held to the exact answer.
                const bool shown = pixels[size_t(py * w + px)] > 127;
                lit += shown ? 1 : 0;
                // Pixels on the outline may go either way.
                bool clear = true;
                // Looks one pixel, 0.1 mm, to each side. If a neighbour gives a different answer
                // the pixel touches the outline and is not judged.
                for (const QPointF &d :
                     {QPointF(0.1, 0), QPointF(-0.1, 0), QPointF(0, 0.1), QPointF(0, -0.1)})
                    clear
                        = clear
                          && insideChiralL(tray.x() + d.x(), tray.y() + d.y(), mirrored) == inside;
                if (clear && inside != shown)
                    ++wrong;
            }
        // One pixel on the wrong side is enough to fail, so even a shift by two columns is caught.
        QCOMPARE(wrong, 0);
        // 600 mm² of 0.01 mm² pixels, give or take the outline.
        QVERIFY2(std::abs(lit - 60000) < 1500, qPrintable(QString::number(lit)));
    }
}

TREL_TEST_GUI_MAIN(tst_ExportSlice)
#include "tst_exportslice.moc"
