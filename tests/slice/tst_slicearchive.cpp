/*
 * Writes small job zips into a temporary folder, some with altered size fields, and checks what
 * TrelParseTcode makes of them. The free helpers supply both the archive's entries and the values
 * expected back, so a round trip is compared with the very function that filled the archive. A
 * test writes its archive, attaches ParseSpies or a QSignalSpy where signals matter, calls
 * parseTaskOnly, and then reads the getters or extracts the files. Layer images take another path,
 * a static call that needs no reader object.
 */
#include "ParseTcodeTestSupport.h"
#include "TrelTestMain.h"

#include "scene/TrelConstants.h"
#include "scene/TrelDirectory.h"
#include "slice/SliceInfo.h"
#include "slice/TrelGcodeWriter.h"
#include "slice/TrelJobXml.h"
#include "slice/TrelParseTcode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace {

using Entries = QList<QPair<QString, QByteArray>>;

QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Draws a white block in the top left corner, 10 rows high and 4 * layer columns wide: 4 columns
// for layer 1, 8 for layer 2. Layers thus differ, and a mixed-up entry cannot compare equal. The
// width of 32 allows layers up to 8.
QImage archiveLayerImage(int layer)
{
    QImage image(32, 20, QImage::Format_Grayscale8);
    image.fill(0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 4 * layer; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
}

// Stores the entries in list order, which the entry order test relies on.
bool writeZip(const QString &path, const Entries &entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    // An entry has to be closed before the next one is opened, since a zip being written takes one
    // open entry at a time.
    for (const auto &entry : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)))
            return false;
        file.write(entry.second);
        file.close();
    }
    // Closing writes the central directory, so the error code is read only afterwards.
    zip.close();
    return zip.getZipError() == 0;
}

// Overwrites four bytes in place, lowest first: 0xFFFFFFF0 becomes F0 FF FF FF. The array must
// already reach to at + 4.
void putLittleEndian(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Rewrites what the central directory declares for one entry; readers trust it.
bool forgeSizes(const QString &path, const QString &name, qint64 compressed, qint64 uncompressed)
{
    // Only central headers are patched. The local header in front of the data keeps the true
    // sizes, so the two then disagree.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    const QByteArray signature("PK\x01\x02", 4);
    // Counted from the signature, a central header holds the compressed size at 20, the
    // uncompressed size at 24, the name length at 28 and the name itself at 46. A header with
    // another name is skipped by searching on behind its signature.
    for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
        const int nameLength = uchar(bytes[at + 28]) | (uchar(bytes[at + 29]) << 8);
        if (bytes.mid(at + 46, nameLength) != name.toUtf8())
            continue;
        // A negative argument leaves that field as it is, so one size can be changed alone.
        if (compressed >= 0)
            putLittleEndian(bytes, at + 20, quint32(compressed));
        if (uncompressed >= 0)
            putLittleEndian(bytes, at + 24, quint32(uncompressed));
        // The fields are replaced byte for byte, so the length and every offset stored in the zip
        // stay valid.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return file.write(bytes) == bytes.size();
    }
    return false;
}

// The slice settings the package's task and G-code are written with.
SliceParameter crownSlice()
{
    // The bottom values differ from the normal ones, so a reader that mixes them up is noticed:
    // 25000 against 2100 for the exposure, 7 against 5 for the height.
    SliceParameter slice;
    slice.thickness = 0.025;
    slice.exposure = 2100;
    slice.exposure_bottom = 25000;
    slice.bottom_layers = 1;
    slice.height = 5.0f;
    slice.height_bottom = 7.0f;
    slice.speed = 900.0f;
    slice.speed_bottom = 300.0f;
    return slice;
}

QString taskXml()
{
    SliceInfo info;
    info.layerCount = 2;
    info.printTime = 987;
    // Price and weight are expected back as products of this volume: 3.5 * 2 = 7 and 3.5 * 1.2 =
    // 4.2.
    info.volume = 3.5f;
    TrelPrinterProperty printer;
    printer.printerType.type = QStringLiteral("CREST 2 PLUS");
    printer.printerType.width = 32;
    printer.printerType.height = 20;
    printer.printerType.z = 150;
    printer.printerType.pixel_size = 47.25f;
    Profile profile;
    profile.name = QStringLiteral("Crown");
    profile.visiable = true;
    profile.slice = crownSlice();
    profile.resin.price = 2.0f;
    profile.resin.density = 1.2f;
    return TrelJobXml::build(info, printer, profile);
}

// Called once to fill the archive and again for the comparison, so the writer has to give the same
// text for the same input.
QByteArray gcodeText()
{
    Profile profile;
    profile.slice = crownSlice();
    profile.slice.led_power = 100;
    return TrelGcodeWriter::build(2, profile, QStringLiteral("CREST 2 PLUS")).value.toUtf8();
}

// The job file stands before the G-code because extraction picks it up only in that order. Images
// are named by layer number, counted from 1.
Entries fullArchive()
{
    return {{QStringLiteral("task.xml"), taskXml().toUtf8()},
            {QStringLiteral("lcd.gcode"), gcodeText()},
            {QStringLiteral("1.png"), pngOf(archiveLayerImage(1))},
            {QStringLiteral("2.png"), pngOf(archiveLayerImage(2))}};
}

} // namespace

// The temporary folder lives as long as the test object, so archives of earlier tests are still
// there when a later one runs. A test that reuses a name writes the file anew first.
class tst_SliceArchive : public QObject
{
    Q_OBJECT
private slots:
    void archiveReadsBack();
    void unpackFolderIsPerReadAndRemoved();
    void entryOrderAndMissingEntries();
    void brokenArchives_data();
    void brokenArchives();
    void forgedImageEntry();
    void cancelWhileReadingTask();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void tst_SliceArchive::archiveReadsBack()
{
    const QString archive = path(QStringLiteral("job.zip"));
    QVERIFY(writeZip(archive, fullArchive()));

    TrelParseTcode reader;
    // Attached before the parse, because the signals are counted right after the call without an
    // event loop in between.
    ParseSpies spies(reader);
    reader.parseTaskOnly(archive);
    QCOMPARE(spies.failed.count(), 0);
    QCOMPARE(spies.finished.count(), 1);
    QCOMPARE(spies.finished.at(0).at(0).toString(), archive);

    const TrelParseTcode::JobInfo job = reader.getJobInfo();
    QCOMPARE(job.layers, 2);
    QCOMPARE(job.time, 987);
    QCOMPARE(job.volume, 3.5f);
    QCOMPARE(job.price, 7.0f);
    QCOMPARE(job.weight, 4.2f);
    const TrelPrinterProperty printer = reader.getPrinterProperty();
    QCOMPARE(printer.printerType.type, QStringLiteral("CREST 2 PLUS"));
    QCOMPARE(printer.printerType.pixel_size, 47.25f);
    QCOMPARE(printer.profiles.size(), 1);
    QCOMPARE(printer.profiles.first().name, QStringLiteral("Crown"));
    QCOMPARE(printer.profiles.first().slice.thickness, 0.025);
    QCOMPARE(printer.profiles.first().slice.exposure_bottom, 25000);

    QVERIFY(reader.extractFileNameFromTcode());
    QFile gcode(reader.getGcodeFilePath());
    QVERIFY(gcode.open(QIODevice::ReadOnly));
    const QByteArray text = gcode.readAll();
    QCOMPARE(text, gcodeText());
    QVERIFY(reader.parseGcode(QString::fromUtf8(text)));
    // The two-layer G-code with one bottom layer gives a single record, and it carries the bottom
    // values: exposure 25000 becomes 25, the lift is 7.
    QCOMPARE(reader.getLayerInfos()->size(), 1);
    QCOMPARE(reader.getLayerInfos()->first().exposure, 25.0f);
    QCOMPARE(reader.getLayerInfos()->first().liftDistance, 7);
    QCOMPARE(reader.getLayerInfos()->first().thickness, 0.025f);

    for (int layer = 1; layer <= 2; ++layer) {
        QImage image;
        const TrelOutcome read = TrelParseTcode::readArchiveLayerImage(archive, layer, &image);
        QVERIFY2(read.ok(), qPrintable(read.message));
        // Converted first because the decoder may choose another pixel format, and image
        // comparison takes the format into account.
        QCOMPARE(image.convertToFormat(QImage::Format_Grayscale8), archiveLayerImage(layer));
    }
    QImage none;
    const TrelOutcome missing = TrelParseTcode::readArchiveLayerImage(archive, 3, &none);
    QVERIFY(!missing.ok());
    QVERIFY(missing.message.contains(QStringLiteral("3.png")));
}

void tst_SliceArchive::unpackFolderIsPerReadAndRemoved()
{
    const QString archive = path(QStringLiteral("job.zip"));
    QVERIFY(writeZip(archive, fullArchive()));
    const QString root
        = CROSS_OS_GetDirectoryFromLocationTag(QLatin1String(Trel::LocationTag::Create));
    QString first;
    {
        TrelParseTcode reader;
        reader.parseTaskOnly(archive);
        first = reader.getUnzipDir();
        QVERIFY(first.startsWith(root + QStringLiteral("/tmp")));
        QVERIFY(QFile::exists(first + QStringLiteral("/task.xml")));
        // Puts some time between the two reads, whose folder names must differ.
        QTest::qWait(2);
        QVERIFY(reader.extractFileNameFromTcode());
        // Extraction unpacks into a folder of its own and removes the one left by the parse, so a
        // path from getUnzipDir is stale after the next read.
        QVERIFY(reader.getUnzipDir() != first);
        QVERIFY(!QDir(first).exists());
        // Kept outside the block, so that the folder can be looked up once the reader's destructor
        // has run.
        first = reader.getUnzipDir();
        QVERIFY(QDir(first).exists());
    }
    QVERIFY(!QDir(first).exists());
}

void tst_SliceArchive::entryOrderAndMissingEntries()
{
    // One reader goes through all the archives here, so anything left over from an earlier one
    // would show.
    TrelParseTcode reader;
    QSignalSpy finished(&reader, &TrelParseTcode::taskFinished);

    // Values of the archive read before never carry over to one without a job file.
    const QString full = path(QStringLiteral("full.zip"));
    QVERIFY(writeZip(full, fullArchive()));
    reader.parseTaskOnly(full);
    const QString bare = path(QStringLiteral("bare.zip"));
    QVERIFY(writeZip(bare, {{QStringLiteral("1.png"), pngOf(archiveLayerImage(1))}}));
    reader.parseTaskOnly(bare);
    // An archive without a job file still counts as finished, with the job and printer values back
    // at their defaults. Extraction, in contrast, returns false for it, as it holds no G-code.
    QCOMPARE(finished.count(), 2);
    QCOMPARE(reader.getJobInfo().time, 0);
    QVERIFY(reader.getPrinterProperty().profiles.isEmpty());
    QVERIFY(reader.getPrinterProperty().printerType.type.isEmpty());
    QVERIFY(!reader.extractFileNameFromTcode());

    // "task.xml" is taken only when it comes before "lcd.gcode".
    const QString reversed = path(QStringLiteral("reversed.zip"));
    QVERIFY(writeZip(reversed, {{QStringLiteral("lcd.gcode"), gcodeText()},
                                {QStringLiteral("task.xml"), taskXml().toUtf8()}}));
    reader.parseTaskOnly(reversed);
    QVERIFY(reader.extractFileNameFromTcode());
    QVERIFY(!reader.getGcodeFilePath().isEmpty());
    QVERIFY(reader.getTaskFilePath().isEmpty());

    // With the archive gone extraction fails, so it depends on the file itself and not on what an
    // earlier read left behind.
    QVERIFY(QFile::remove(reversed));
    QVERIFY(!reader.extractFileNameFromTcode());
}

// A row with no entries writes the raw bytes as the archive. A size of -1 leaves that field alone,
// and "extracts" is what extraction must return after the parse has failed.
void tst_SliceArchive::brokenArchives_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<qint64>("compressed");
    QTest::addColumn<qint64>("uncompressed");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("extracts");

    const QByteArray xml = taskXml().toUtf8();
    const Entries good = fullArchive();
    QTest::newRow("not a zip archive") << Entries() << QByteArray("PK\x03\x04 nothing else")
                                       << qint64(-1) << qint64(-1) << "1001" << false;
    QTest::newRow("empty file") << Entries() << QByteArray() << qint64(-1) << qint64(-1) << "1001"
                                << false;
    // The zip itself is whole and only the XML is cut short, so parsing fails while extraction
    // still works.
    QTest::newRow("task.xml not XML")
        << Entries{{QStringLiteral("task.xml"), QByteArray("<Print><Job>")},
                   {QStringLiteral("lcd.gcode"), gcodeText()}}
        << QByteArray() << qint64(-1) << qint64(-1) << "3004" << true;
    // The value lies 16 below 4 GiB and so fits the 32-bit field. 0xFFFFFFFF is avoided, since it
    // marks a zip64 entry.
    QTest::newRow("task.xml declares 4 GiB")
        << good << QByteArray() << qint64(-1) << qint64(0xFFFFFFF0) << "3004" << false;
    QTest::newRow("task.xml declares more than it holds")
        << good << QByteArray() << qint64(-1) << qint64(xml.size() + 100) << "3004" << false;
    QTest::newRow("task.xml declares less than it holds")
        << good << QByteArray() << qint64(-1) << qint64(xml.size() - 10) << "3004" << false;
    QTest::newRow("task.xml compressed size beyond the archive")
        << good << QByteArray() << qint64(0x7FFFFFFF) << qint64(-1) << "3004" << false;
}

void tst_SliceArchive::brokenArchives()
{
    QFETCH(Entries, entries);
    QFETCH(QByteArray, raw);
    QFETCH(qint64, compressed);
    QFETCH(qint64, uncompressed);
    QFETCH(QString, code);
    QFETCH(bool, extracts);

    const QString archive = path(QStringLiteral("broken.zip"));
    QFile::remove(archive);
    if (entries.isEmpty()) {
        // The file is local to this branch, so its destructor flushes and closes it before the
        // reader opens the path.
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(raw);
    } else {
        QVERIFY(writeZip(archive, entries));
        if (compressed >= 0 || uncompressed >= 0)
            QVERIFY(forgeSizes(archive, QStringLiteral("task.xml"), compressed, uncompressed));
    }

    TrelParseTcode reader;
    ParseSpies spies(reader);
    reader.parseTaskOnly(archive);
    QCOMPARE(spies.finished.count(), 0);
    QCOMPARE(spies.failed.count(), 1);
    QCOMPARE(spies.failed.at(0).at(0).toString(), code);
    // An archive that cannot be opened is named by its file, a bad entry by the entry name; either
    // one satisfies the check.
    QVERIFY2(reader.errorString().contains(QStringLiteral("broken.zip"))
                 || reader.errorString().contains(QStringLiteral("task.xml")),
             qPrintable(reader.errorString()));
    QCOMPARE(reader.extractFileNameFromTcode(), extracts);
}

void tst_SliceArchive::forgedImageEntry()
{
    const QString archive = path(QStringLiteral("image.zip"));
    QVERIFY(writeZip(archive, fullArchive()));
    QVERIFY(forgeSizes(archive, QStringLiteral("1.png"), -1, 0xFFFFFF00));
    // Starts out null and must still be null after the failed read, so no half-decoded picture
    // reaches the caller.
    QImage image;
    const TrelOutcome broken = TrelParseTcode::readArchiveLayerImage(archive, 1, &image);
    QVERIFY(!broken.ok());
    QVERIFY(image.isNull());
    QVERIFY2(broken.message.contains(QStringLiteral("1.png")), qPrintable(broken.message));
    // The other entries are untouched.
    QVERIFY(TrelParseTcode::readArchiveLayerImage(archive, 2, &image).ok());
    QCOMPARE(image.convertToFormat(QImage::Format_Grayscale8), archiveLayerImage(2));
}

void tst_SliceArchive::cancelWhileReadingTask()
{
    const QString archive = path(QStringLiteral("job.zip"));
    QVERIFY(writeZip(archive, fullArchive()));
    TrelParseTcode reader;
    // Installed before the parse so that the cancel arrives in the middle of it. The outcome is
    // then one canceled signal and neither of the other two.
    cancelAtPrinterType(reader);
    ParseSpies spies(reader);
    reader.parseTaskOnly(archive);
    QCOMPARE(spies.canceled.count(), 1);
    QCOMPARE(spies.finished.count() + spies.failed.count(), 0);
}

TREL_TEST_GUILESS_MAIN(tst_SliceArchive)
#include "tst_slicearchive.moc"
