// What a slicing job and its export put into a package, held fixed: the decoded layer
// images and the G-code of small scenes against stored digests
// (tests/data/slice/golden). Speed work on the slicing path must leave them alone.
//
// TREL_WRITE_SLICE_GOLDEN=1 rewrites the digests after a deliberate change of output;
// TREL_WRITE_SLICE_SEEDS=<dir> keeps the packages there (seeds of the package fuzz target).

#include "SliceTestScene.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include "slice/TrelExportSlice.h"
#include "slice/TrelPngEncoder.h"
#include "slice/TrelSliceExportHelper.h"
#include "slice/TrelSliceJob.h"
#include "slice/TrelSlicePackage.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMatrix4x4>
#include <QSignalSpy>
#include <QTemporaryDir>

using SliceTest::Mesh;
using SliceTest::meshItem;

namespace {

// A 40 x 24 mm screen of 250 um pixels.
TrelPrinterProperty goldenPrinter()
{
    TrelPrinterProperty printer;
    printer.printerType.type = QStringLiteral("CREST 5.5");
    printer.printerType.width = 160;
    printer.printerType.height = 96;
    printer.printerType.z = 50;
    printer.printerType.pixel_size = 250.0f;
    return printer;
}

// Every correction of the layer path on: compensation with bottom and transition
// layers, scaling, anti-aliasing with a grey level, and blur.
Profile goldenProfile()
{
    Profile p;
    p.name = QStringLiteral("golden");
    SliceParameter &s = p.slice;
    s.thickness = 0.1;
    s.bottom_layers = 3;
    s.transition_layers = 4;
    s.shrink_in = 0.05;
    s.shrink_out = 0.08;
    s.shrink_in_bottom = 0.2;
    s.shrink_out_bottom = 0.15;
    s.offset_x = 1.01f;
    s.offset_y = 0.99f;
    s.offset_z = 1.0f;
    s.exposure = 2000;
    s.exposure_bottom = 20000;
    s.cooldown = 500;
    s.cooldown_bottom = 1000;
    s.speed = 1500;
    s.speed_bottom = 300;
    s.height = 6;
    s.height_bottom = 8;
    s.anti_aliasing_level = 2;
    s.anti_aliasing_grey_level = 4;
    s.blur = 2;
    return p;
}

// Tray millimetres to the pixels of the test screen, y down.
QTransform toPixels()
{
    return QTransform(4, 0, 0, -4, 80, 48);
}

// A sphere, a tube with its hole, a tilted double pyramid leaning off the tray's edge,
// and a support column.
TrelSliceScene trayScene()
{
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::sphere({-9, 2, 0}, 5.5f, 24, 16))
                     << meshItem(SliceTest::tube({6, -2}, 9, 4, 4.2f))
                     << meshItem(SliceTest::octahedron({16, 7, 0}, 6, 2.5f, 0.7f));
    scene.supportItems << meshItem(SliceTest::box({-1, 6, 0}, {1, 8, 3.3f}));
    return scene;
}

// The tube and the pyramid mirrored in x: their triangles run the other way on the tray.
TrelSliceScene mirroredScene()
{
    QMatrix4x4 mirror;
    mirror.scale(-1, 1, 1);
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::tube({6, -2}, 9, 4, 4.2f), mirror)
                     << meshItem(SliceTest::octahedron({10, 3, 0}, 6, 2.5f, 0.7f), mirror);
    return scene;
}

TrelSliceScene sceneNamed(const QString &name)
{
    return name == QLatin1String("mirrored") ? mirroredScene() : trayScene();
}

float topOfModelsAndSupports(const TrelSliceScene &scene)
{
    float top = 0.0f;
    for (const QList<TrelSliceMeshItem> *items : {&scene.modelItems, &scene.supportItems})
        for (const TrelSliceMeshItem &i : *items)
            for (const QVector3D &v : std::as_const(*i.worldVertices))
                top = std::max(top, v.z());
    return top;
}

QString goldenPath(const QString &name)
{
    return QStringLiteral(TREL_TEST_DATA_DIR "/slice/golden/%1.txt").arg(name);
}

} // namespace

class tst_SliceOutput : public QObject
{
    Q_OBJECT
private slots:
    void packageMatchesStoredDigests_data();
    void packageMatchesStoredDigests();

private:
    QTemporaryDir m_dir;
};

void tst_SliceOutput::packageMatchesStoredDigests_data()
{
    QTest::addColumn<QString>("scene");
    QTest::newRow("tray of three models and a support") << QStringLiteral("tray");
    QTest::newRow("mirrored models") << QStringLiteral("mirrored");
}

void tst_SliceOutput::packageMatchesStoredDigests()
{
    QFETCH(QString, scene);
    TrelScriptedDialogs dialogs;
    TrelSliceExportHelper::GetInstance()->ClearImages();

    TrelSliceJob job;
    job.printer = goldenPrinter();
    job.profile = goldenProfile();
    TrelSliceScene input = sceneNamed(scene);
    job.updateSliceHeight(topOfModelsAndSupports(input));
    SliceInfo info;
    job.run(std::move(input), info, nullptr);
    QVERIFY(info.layerCount > 11);

    TrelExportSlice exporter;
    exporter.setSliceInfo(info);
    exporter.setPrinter(job.printer);
    exporter.setProfile(job.profile);
    exporter.setTransform(toPixels());
    QSignalSpy success(&exporter, &TrelExportSlice::exportSuccessful);
    QSignalSpy failed(&exporter, &TrelExportSlice::exportFailed);
    const QString path = m_dir.filePath(scene + QStringLiteral(".tslr"));
    exporter.startExport(path);
    QTRY_VERIFY_WITH_TIMEOUT(!success.isEmpty() || !failed.isEmpty(), 20000);
    QCOMPARE(success.size(), 1);
    const QString seeds = qEnvironmentVariable("TREL_WRITE_SLICE_SEEDS");
    if (!seeds.isEmpty())
        QFile::copy(path, seeds + QLatin1Char('/') + scene + QStringLiteral(".tslr"));

    TrelSlicePackage::Content content;
    const TrelOutcome decoded
        = TrelSlicePackage::decodeSlicePackage(TrelTest::readAll(path), &content);
    QVERIFY2(decoded.ok(), qPrintable(decoded.message));
    QCOMPARE(content.images.size(), info.layerCount);

    // One line per layer with the digest of its decoded pixels, then the G-code's.
    QStringList lines;
    lines << QStringLiteral("layers %1 volume %2 time %3")
                 .arg(info.layerCount)
                 .arg(double(info.volume), 0, 'f', 4)
                 .arg(info.printTime);
    for (const TrelSlicePackage::Content::Image &image : std::as_const(content.images)) {
        std::vector<unsigned char> pixels;
        int w = 0, h = 0;
        QVERIFY(TrelPngEncoder::decodeGray8(reinterpret_cast<const uchar *>(image.png.constData()),
                                            size_t(image.png.size()), &pixels, &w, &h)
                    .ok());
        QCOMPARE(w, 160);
        QCOMPARE(h, 96);
        lines << QStringLiteral("%1 %2")
                     .arg(image.id >> 8)
                     .arg(QString::fromLatin1(
                         QCryptographicHash::hash(
                             QByteArrayView(reinterpret_cast<const char *>(pixels.data()),
                                            qsizetype(pixels.size())),
                             QCryptographicHash::Sha1)
                             .toHex()));
    }
    lines << QStringLiteral("gcode %1")
                 .arg(QString::fromLatin1(
                     QCryptographicHash::hash(content.gcodeText.toUtf8(), QCryptographicHash::Sha1)
                         .toHex()));
    const QString actual = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');

    QFile golden(goldenPath(scene));
    if (qEnvironmentVariableIsSet("TREL_WRITE_SLICE_GOLDEN")) {
        QVERIFY(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(actual.toUtf8());
        return;
    }
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(golden.fileName()));
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.size() + 1, expected.size());
    for (qsizetype k = 0; k < lines.size(); ++k)
        QCOMPARE(lines.at(k), expected.at(k));
}

TREL_TEST_GUI_MAIN(tst_SliceOutput)
#include "tst_sliceoutput.moc"
