#include "SlcFixture.h"
#include "TrelScriptedDialogs.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "slice/TrelExportSlice.h"
#include "slice/TrelParseTcode.h"
#include "slice/TrelReadSLC.h"
#include "slice/TrelSliceExportHelper.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <cmath>
#include <limits>

using SlcFixture::SlcWriter;

namespace {

SlcWriter squaresFile(int layers)
{
    SlcWriter w;
    w.table({{0.0f, 0.05f}});
    for (int i = 0; i < layers; ++i) {
        w.layer(0.05f * float(i), 1);
        w.square(-2.0, -2.0, 4.0, false);
    }
    w.end();
    return w;
}

bool read(TrelReadSLC &reader, QByteArray data)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return reader.readDevice(buffer);
}

} // namespace

class tst_ReadSLC : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyLayersAreDropped();
    void lowestEntryGivesTheThickness();
    void holeIsSubtractedFromTheVolume();
    void outlineMeshPerLayer();
    void headerSearchStopsAt2048();
    void progressStaysWithinFivePercent();
    void cancelKeepsTheLayersRead();
    void brokenFilesFail_data();
    void brokenFilesFail();
    void refusedWithTheReason_data();
    void refusedWithTheReason();
    void crossingWorkIsBounded_data();
    void crossingWorkIsBounded();
    void touchingBoundariesAreDrawn();
    void cancelReachesALargeLayer();
    void exactlyOneEndSignal();
    void suffixRepair_data();
    void suffixRepair();
    void conversionReadsBack();
    void conversionWarnsOfAThicknessMismatch();
    void conversionWithoutLayersWarns();

private:
    QTemporaryDir m_dir;
};

void tst_ReadSLC::init()
{
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

void tst_ReadSLC::cleanup()
{
    Singleton<TrelPrinterTypeMgr>::resetForTest();
}

void tst_ReadSLC::emptyLayersAreDropped()
{
    SlcWriter w;
    w.table({{0.0f, 0.05f}});
    w.layer(0.0f, 3);
    w.square(0, 0, 1, false);
    w.square(2, 0, 1, false);
    w.square(4, 0, 1, false);
    w.layer(0.05f, 0);
    w.layer(0.1f, 2);
    w.square(0, 0, 1, false);
    w.square(2, 0, 1, false);
    w.end();
    TrelReadSLC reader;
    QVERIFY(read(reader, w.data()));
    const SliceInfo info = reader.getSliceInfo();
    QCOMPARE(info.layerCount, 2);
    QCOMPARE(info.layers.size(), 2);
    QCOMPARE(info.layers.at(0).size(), 3);
    QCOMPARE(info.layers.at(1).size(), 2);
    QCOMPARE(reader.getLayerMeshes().at(0)->at(0).z(), 0.05f);
    QCOMPARE(reader.getLayerMeshes().at(1)->at(0).z(), 0.1f);
    QCOMPARE(info.printHeight, 0.1f);
}

void tst_ReadSLC::lowestEntryGivesTheThickness()
{
    SlcWriter w;
    w.table({{5.0f, 0.1f}, {0.0f, 0.05f}});
    for (float z : {0.0f, 6.0f}) {
        w.layer(z, 1);
        w.square(0, 0, 1, false);
    }
    w.end();
    TrelReadSLC reader;
    QVERIFY(read(reader, w.data()));
    QCOMPARE(reader.getThickness(), double(0.05f));
    QCOMPARE(reader.getSuitableThickness(6.0f), 0.05f);
    QCOMPARE(reader.getSuitableThickness(-1.0f), 0.05f);
}

void tst_ReadSLC::holeIsSubtractedFromTheVolume()
{
    SlcWriter w;
    w.table({{0.0f, 0.05f}});
    w.layer(0.0f, 2);
    w.square(0, 0, 10, false);
    w.square(3, 3, 4, true);
    w.end();
    TrelReadSLC reader;
    QVERIFY(read(reader, w.data()));
    QVERIFY(qAbs(reader.volumeMm3() - 84.0 * double(0.05f)) < 1e-6);
    // Shown in millilitres, as slicing gives it.
    QVERIFY(qAbs(double(reader.getSliceInfo().volume) - 84.0 * 0.05 / 1000.0) < 1e-7);
}

void tst_ReadSLC::outlineMeshPerLayer()
{
    SlcWriter w;
    w.table({{0.0f, 0.05f}});
    w.layer(0.0f, 2);
    w.square(0, 0, 10, false);
    w.square(3, 3, 4, true);
    w.end();
    TrelReadSLC reader;
    QVERIFY(read(reader, w.data()));
    QCOMPARE(reader.getLayerMeshes().size(), 1);
    const auto mesh = reader.getLayerMeshes().at(0);
    const auto triangles = reader.getLayerTriangles().at(0);
    QVERIFY(triangles->size() % 3 == 0 && !triangles->isEmpty());
    double area = 0.0;
    for (qsizetype i = 0; i < triangles->size(); i += 3) {
        const QVector3D a = mesh->at(triangles->at(i)), b = mesh->at(triangles->at(i + 1)),
                        c = mesh->at(triangles->at(i + 2));
        area += 0.5 * std::abs(double(QVector3D::crossProduct(b - a, c - a).z()));
    }
    QVERIFY(qAbs(area - 84.0) < 1e-3); // the hole stays open
}

void tst_ReadSLC::headerSearchStopsAt2048()
{
    // No terminator: the table is read 256 bytes after the first 2048.
    SlcWriter w(QByteArray(2048, 'h'));
    w.table({{0.0f, 0.05f}});
    w.layer(0.0f, 1);
    w.square(0, 0, 1, false);
    w.end();
    TrelReadSLC reader;
    QVERIFY(read(reader, w.data()));
    QCOMPARE(reader.getSliceInfo().layerCount, 1);

    // A terminator past 2048 bytes is not looked for.
    SlcWriter late(QByteArray(2100, 'h') + QByteArray("\r\n\x1a", 3));
    late.table({{0.0f, 0.05f}});
    late.layer(0.0f, 1);
    late.square(0, 0, 1, false);
    late.end();
    TrelReadSLC other;
    QVERIFY(!read(other, late.data()));
}

void tst_ReadSLC::progressStaysWithinFivePercent()
{
    const QString path = squaresFile(300).save(m_dir.filePath(QStringLiteral("progress.slc")));
    TrelReadSLC reader;
    QSignalSpy progress(&reader, &TrelReadSLC::fileConvertProgress);
    reader.execute(path);
    QVERIFY(progress.size() > 10);
    float last = 0.0f;
    for (const auto &args : progress) {
        const float f = args.at(0).toFloat();
        QVERIFY(f <= 0.05f);
        QVERIFY(f > last);
        last = f;
    }
}

void tst_ReadSLC::cancelKeepsTheLayersRead()
{
    const QString path = squaresFile(300).save(m_dir.filePath(QStringLiteral("cancel.slc")));
    TrelReadSLC reader;
    QSignalSpy finished(&reader, &TrelReadSLC::taskFinished);
    QSignalSpy canceled(&reader, &TrelReadSLC::taskCanceled);
    int seen = 0;
    connect(&reader, &TrelReadSLC::fileConvertProgress, this, [&] {
        if (++seen == 3)
            reader.cancel();
    });
    reader.execute(path);
    QCOMPARE(canceled.size(), 1);
    QCOMPARE(finished.size(), 0);
    const SliceInfo info = reader.getSliceInfo();
    QVERIFY(info.layers.size() > 0 && info.layers.size() < 300);
    QCOMPARE(info.layerCount, 0);
    QCOMPARE(info.volume, 0.0f);
    QCOMPARE(info.printHeight, 0.0f);

    // A new read starts afresh.
    disconnect(&reader, &TrelReadSLC::fileConvertProgress, this, nullptr);
    reader.execute(path);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(reader.getSliceInfo().layerCount, 300);
}

void tst_ReadSLC::brokenFilesFail_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray whole = squaresFile(3).data();
    QTest::newRow("no end marker") << whole.left(whole.size() - 8);
    QTest::newRow("cut inside a boundary") << whole.left(whole.size() - 20);
    QTest::newRow("header only") << whole.left(23 + 100);

    SlcWriter hugeBoundaries;
    hugeBoundaries.table({{0.0f, 0.05f}});
    hugeBoundaries.layer(0.0f, 0xFFFFFFF0u);
    hugeBoundaries.square(0, 0, 1, false);
    QTest::newRow("boundary count past the end") << hugeBoundaries.data();

    SlcWriter hugeVertices;
    hugeVertices.table({{0.0f, 0.05f}});
    hugeVertices.layer(0.0f, 1);
    hugeVertices.u32(0x7FFFFFFFu);
    hugeVertices.u32(0);
    hugeVertices.f32(1.0f);
    QTest::newRow("vertex count past the end") << hugeVertices.data();

    SlcWriter noTable;
    noTable.table({});
    noTable.layer(0.0f, 1);
    noTable.square(0, 0, 1, false);
    noTable.end();
    QTest::newRow("empty sampling table") << noTable.data();

    SlcWriter zeroThickness;
    zeroThickness.table({{0.0f, 0.0f}});
    zeroThickness.end();
    QTest::newRow("zero thickness") << zeroThickness.data();
}

void tst_ReadSLC::brokenFilesFail()
{
    QFETCH(QByteArray, data);
    TrelReadSLC reader;
    QVERIFY(!read(reader, data));
    QVERIFY(!reader.errorString().isEmpty());
    QCOMPARE(reader.getSliceInfo().layerCount, 0);
}

void tst_ReadSLC::refusedWithTheReason_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");
    const double nan = std::numeric_limits<double>::quiet_NaN();

    SlcWriter nanPoint;
    nanPoint.table({{0.0f, 0.05f}});
    nanPoint.layer(0.0f, 2);
    nanPoint.boundary({{0, 0}, {nan, 0}, {1, 1}});
    nanPoint.square(0, 0, 2, false);
    nanPoint.end();
    QTest::newRow("point no number") << nanPoint.data() << QStringLiteral("layer 1 at byte");

    SlcWriter farPoint;
    farPoint.table({{0.0f, 0.05f}});
    farPoint.layer(0.0f, 1);
    farPoint.boundary({{0, 0}, {1e30, 0}, {1, 1e30}});
    farPoint.end();
    QTest::newRow("point beyond reach")
        << farPoint.data() << QStringLiteral("is no number within 1000 mm");

    const auto layers = [](const QList<float> &levels) {
        SlcWriter w;
        w.table({{0.0f, 0.05f}});
        for (const float z : levels) {
            w.layer(z, 1);
            w.square(0, 0, 1, false);
        }
        w.end();
        return w.data();
    };
    QTest::newRow("layers out of order")
        << layers({0.0f, 0.1f, 0.05f}) << QStringLiteral("layer 3 at byte");
    QTest::newRow("layer repeated")
        << layers({0.0f, 0.05f, 0.05f}) << QStringLiteral("does not rise above");
    QTest::newRow("level no number") << layers({0.0f, std::numeric_limits<float>::quiet_NaN()})
                                     << QStringLiteral("its Z level nan is no number");
    QTest::newRow("level infinite") << layers({std::numeric_limits<float>::infinity()})
                                    << QStringLiteral("its Z level inf is no number");

    SlcWriter thick;
    thick.table({{0.0f, 1e38f}});
    thick.layer(0.0f, 1);
    thick.square(0, 0, 1, false);
    thick.end();
    QTest::newRow("thickness past a height") << thick.data() << QStringLiteral("at most 10 mm");

    SlcWriter empty;
    empty.table({{0.0f, 0.05f}});
    for (int k = 0; k <= 100000; ++k)
        empty.layer(0.001f * float(k), 0);
    empty.end();
    QTest::newRow("100,001 empty layers")
        << empty.data() << QStringLiteral("more than 100000 layers");

    for (const int points : {1001, 4001}) {
        SlcWriter star;
        star.table({{0.0f, 0.05f}});
        star.layer(0.0f, 1);
        QList<QPointF> corners;
        for (int k = 0; k < points; ++k) {
            const double a = k * 2 * M_PI * (points / 2 - 1) / points;
            corners << QPointF(100 * std::cos(a), 100 * std::sin(a));
        }
        star.boundary(corners);
        star.end();
        QTest::addRow("self-crossing star of %d points", points)
            << star.data() << QStringLiteral("layer 1 at byte 296: its boundaries cross");
    }
}

// Refused at once, with the place and the reason, and nothing of the file kept.
void tst_ReadSLC::refusedWithTheReason()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    TrelReadSLC reader;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!read(reader, data));
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(reader.errorString().contains(reason), qPrintable(reader.errorString()));
    QVERIFY(reader.getSliceInfo().layers.isEmpty());
    QVERIFY(reader.getLayerMeshes().isEmpty());
}

void tst_ReadSLC::crossingWorkIsBounded_data()
{
    QTest::addColumn<int>("layers");
    QTest::addColumn<bool>("readable");
    QTest::newRow("three crossing layers") << 3 << true;
    QTest::newRow("400 layers just under the crossing limit") << 400 << false;
}

// A star of 140 points steps 69 corners at a time: 9520 crossings, just under what one
// layer may have. Many such layers are refused on their sum, not drawn for minutes.
void tst_ReadSLC::crossingWorkIsBounded()
{
    QFETCH(int, layers);
    QFETCH(bool, readable);
    QList<QPointF> star;
    for (int k = 0; k < 140; ++k) {
        const double a = k * 2 * M_PI * 69 / 140;
        star << QPointF(50 * std::cos(a), 50 * std::sin(a));
    }
    SlcWriter w;
    w.table({{0.0f, 0.05f}});
    for (int i = 0; i < layers; ++i) {
        w.layer(0.05f * float(i), 1);
        w.boundary(star);
    }
    w.end();
    TrelReadSLC reader;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(read(reader, w.data()), readable);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    if (readable) {
        QCOMPARE(reader.getLayerMeshes().size(), layers);
    } else {
        QVERIFY2(reader.errorString().contains(QStringLiteral("times in all")),
                 qPrintable(reader.errorString()));
        QVERIFY(reader.getLayerMeshes().isEmpty());
    }
}

// Boundaries that touch are drawn by the general tessellator while they are few.
void tst_ReadSLC::touchingBoundariesAreDrawn()
{
    SlcWriter w;
    w.table({{0.0f, 0.05f}});
    w.layer(0.0f, 2);
    w.square(0, 0, 1, false);
    w.square(1, 0, 1, false); // shares an edge with the first
    w.end();
    TrelReadSLC reader;
    QVERIFY2(read(reader, w.data()), qPrintable(reader.errorString()));
    QVERIFY(!reader.getLayerTriangles().at(0)->isEmpty());
}

// A layer of a million points is read and filled in about a second; a cancel
// from another thread ends it at once, inside the layer.
void tst_ReadSLC::cancelReachesALargeLayer()
{
    SlcWriter w;
    w.table({{0.0f, 0.05f}});
    const int n = 1000000;
    for (const float z : {0.0f, 0.05f}) {
        w.layer(z, 1);
        QList<QPointF> circle;
        circle.reserve(n);
        for (int k = 0; k < n; ++k)
            circle << QPointF(100 * std::cos(k * 2 * M_PI / n), 100 * std::sin(k * 2 * M_PI / n));
        w.boundary(circle);
    }
    w.end();
    const QString path = w.save(m_dir.filePath(QStringLiteral("large.slc")));
    QThread thread;
    auto *reader = new TrelReadSLC();
    reader->moveToThread(&thread);
    connect(&thread, &QThread::finished, reader, &QObject::deleteLater);
    // Recorded on this thread: the reader emits on its own.
    TrelTest::QueuedSpy canceled(reader, &TrelReadSLC::taskCanceled);
    TrelTest::QueuedSpy finished(reader, &TrelReadSLC::taskFinished);
    thread.start();
    QMetaObject::invokeMethod(reader, "execute", Qt::QueuedConnection, Q_ARG(QString, path));
    QThread::msleep(100);
    QElapsedTimer timer;
    timer.start();
    reader->cancel();
    QVERIFY(canceled.wait(5000) || !canceled.isEmpty());
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(finished.size(), 0);
    thread.quit();
    thread.wait();
}

void tst_ReadSLC::exactlyOneEndSignal()
{
    TrelReadSLC reader;
    QSignalSpy finished(&reader, &TrelReadSLC::taskFinished);
    QSignalSpy failed(&reader, &TrelReadSLC::taskFailed);
    QSignalSpy canceled(&reader, &TrelReadSLC::taskCanceled);
    reader.execute(m_dir.filePath(QStringLiteral("missing.slc")));
    QCOMPARE(failed.size(), 1);
    reader.execute(squaresFile(2).save(m_dir.filePath(QStringLiteral("two.slc"))));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(canceled.size(), 0);
    QCOMPARE(reader.getSliceInfo().sliceName, m_dir.filePath(QStringLiteral("two.slc")));
}

void tst_ReadSLC::suffixRepair_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("repaired");
    QTest::newRow("upper case") << QStringLiteral("part.TSLR") << QStringLiteral("part.tslr");
    QTest::newRow("none") << QStringLiteral("part") << QStringLiteral("part.tslr");
    QTest::newRow("right") << QStringLiteral("part.tslr") << QStringLiteral("part.tslr");
}

void tst_ReadSLC::suffixRepair()
{
    QFETCH(QString, name);
    QFETCH(QString, repaired);
    TrelReadSLC reader;
    QString mode = QStringLiteral("checkSliceSuffix");
    reader.getSaveSilceFileNameSuffix(mode, name);
    QCOMPARE(name, repaired);
}

void tst_ReadSLC::conversionReadsBack()
{
    TrelScriptedDialogs dialogs;
    TrelReadSLC reader;
    QSignalSpy finished(&reader, &TrelReadSLC::taskFinished);
    reader.execute(squaresFile(3).save(m_dir.filePath(QStringLiteral("part.slc"))));
    QCOMPARE(finished.size(), 1);

    connect(&reader, &TrelReadSLC::savePreviewImage, this, [] {
        QImage preview(16, 12, QImage::Format_RGB32);
        preview.fill(Qt::darkCyan);
        TrelSliceExportHelper::GetInstance()->SetImage(QStringLiteral("preview.png"), preview);
    });
    QSignalSpy exported(&reader, &TrelReadSLC::exportSuccessful);
    dialogs.saveFileNames.enqueue(m_dir.filePath(QStringLiteral("part.TSLR")));
    Profile profile;
    profile.name = QStringLiteral("Converted");
    profile.slice.thickness = double(0.05f);
    profile.slice.exposure = 2000;
    profile.slice.speed = 1500;
    profile.slice.speed_bottom = 200;
    profile.slice.offset_x = profile.slice.offset_y = profile.slice.offset_z = 1.0f;
    reader.setProfile(profile);
    QCOMPARE(dialogs.fileDialogCount, 1);
    QVERIFY(dialogs.messages.isEmpty()); // same thickness: no warning
    QTRY_COMPARE_WITH_TIMEOUT(exported.size(), 1, 30000);
    const QString saved = m_dir.filePath(QStringLiteral("part.tslr"));
    QCOMPARE(exported.at(0).at(0).toString(), saved);
    QCOMPARE(QSettings().value(QStringLiteral("FILESAVEPATH/filePath")).toString(),
             m_dir.path() + QLatin1Char('/'));

    TrelParseTcode package;
    QSignalSpy read(&package, &TrelParseTcode::taskFinished);
    package.executeParse(saved);
    QCOMPARE(read.size(), 1);
    QCOMPARE(package.getJobInfo().layers, 3);
    QCOMPARE(package.getLayerOffsets().size(), 3);
    QCOMPARE(package.getPrinterProperty().profiles.value(0).name, QStringLiteral("Converted"));

    // The next proposal starts in the folder saved to.
    dialogs.saveFileNames.enqueue(QString());
    reader.saveAsTcode();
    QCOMPARE(dialogs.fileDialogCount, 2);
}

void tst_ReadSLC::conversionWarnsOfAThicknessMismatch()
{
    TrelScriptedDialogs dialogs;
    TrelReadSLC reader;
    reader.execute(squaresFile(2).save(m_dir.filePath(QStringLiteral("thick.slc"))));
    QCOMPARE(reader.getSliceInfo().layerCount, 2);
    QSignalSpy started(&reader, &TrelReadSLC::startExportSlice);
    dialogs.saveFileNames.enqueue(m_dir.filePath(QStringLiteral("thick.tslr")));
    dialogs.messageAnswers.enqueue(TrelMessageCancel);
    Profile profile;
    profile.slice.thickness = 0.1;
    reader.setProfile(profile);
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.messages.at(0).text.contains(QStringLiteral("0.050")));
    QVERIFY(dialogs.messages.at(0).text.contains(QStringLiteral("0.100")));
    QCOMPARE(started.size(), 0);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("thick.tslr"))));
}

void tst_ReadSLC::conversionWithoutLayersWarns()
{
    TrelScriptedDialogs dialogs;
    TrelReadSLC reader;
    reader.setProfile(Profile());
    QCOMPARE(dialogs.fileDialogCount, 0);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.at(0).title, QStringLiteral("No Slice"));
    QCOMPARE(dialogs.messages.at(0).text, QStringLiteral("Slice not found!"));
}

TREL_TEST_GUI_MAIN(tst_ReadSLC)
#include "tst_readslc.moc"
