/*
 * Builds slice packages in memory, takes them apart again and compares the parts with expected
 * values, so the layout is pinned without a file on disk. Whole packages come from tinyPackage:
 * the decoder runs on good ones for their contents and on damaged copies for the error text, while
 * the smaller tests look at scrambling, sections and image ids by themselves. The tests share no
 * state and need no particular order.
 */
#include "SlicePackageBytes.h"
#include "TrelTestMain.h"

#include "slice/TrelSlicePackage.h"

#include <QBuffer>
#include <QByteArray>

using namespace TrelSlicePackage;

namespace {

using SliceTest::bigEndian;

// The text sections are built before the header because the header carries their sizes. The
// finished bytes run header, job, G-code, image records, trailer.
QByteArray tinyPackage(const QString &job, const QString &gcode,
                       const QList<QPair<quint32, QByteArray>> &images)
{
    const QByteArray jobSection = textSection(JobToken, job, JobKey);
    const QByteArray gcodeSection = textSection(GcodeToken, gcode, GcodeKey);
    // A text section stores two bytes per unit, and the header counts units with the 4-byte token
    // included: "<Print/>" gives 4 + 8 = 12 units in 24 bytes.
    QByteArray out = headerSection(quint32(jobSection.size() / 2), quint32(gcodeSection.size() / 2),
                                   quint32(images.size()));
    out += jobSection + gcodeSection;
    // Image records are not scrambled: a 12-byte head of token, id and length is followed by the
    // image bytes as they are.
    for (const auto &image : images)
        out += imageRecordHeader(image.first, quint32(image.second.size())) + image.second;
    out += tokenBytes(TrailerToken);
    return out;
}

} // namespace

// QTest runs a slot once per row of the slot that has the same name plus _data, so the two names
// must change together.
class tst_SlicePackage : public QObject
{
    Q_OBJECT
private slots:
    void scramblingRoundTripsEveryByte();
    void headerLayout();
    void imageIds_data();
    void imageIds();
    void textSectionsKeepAnyScript();
    void walksRecordsInOrder();
    void brokenPackages_data();
    void brokenPackages();
};

void tst_SlicePackage::scramblingRoundTripsEveryByte()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    for (const ScrambleKey key : {HeaderKey, JobKey, GcodeKey}) {
        const QByteArray units = scramble(all, key);
        QCOMPARE(units.size(), 512);
        QCOMPARE(unscramble(units, key), all);
    }
    // w = (int8(b) XOR k) * 2 + d, low 16 bits little-endian: 0xFF is read as -1.
    const QByteArray ff = scramble(QByteArray(1, char(0xFF)), ScrambleKey{0x35, -75});
    // Worked through: -1 XOR 0x35 is -54, doubled -108, minus 75 gives -183, whose low 16 bits are
    // 0xFF49. The stored bytes are therefore 0x49, then 0xFF.
    const quint32 w = quint32(((-1) ^ 0x35) * 2 - 75) & 0xFFFF;
    QCOMPARE(quint8(ff.at(0)), quint8(w & 0xFF));
    QCOMPARE(quint8(ff.at(1)), quint8(w >> 8));
}

// Pins the 32 plain header bytes, stored as 64: token, the number 10, job units, G-code units and
// image count, 4 bytes each, then 12 zero bytes. The numbers are big-endian.
void tst_SlicePackage::headerLayout()
{
    const QByteArray header = headerSection(1004, 37, 4);
    QCOMPARE(header.size(), HeaderSectionSize);
    const QByteArray plain = unscramble(header, HeaderKey);
    QCOMPARE(plain.size(), HeaderContentSize);
    QCOMPARE(plain.left(4), QByteArray::fromHex("0AFFFFFF"));
    QCOMPARE(plain.mid(4, 4), bigEndian(10));
    QCOMPARE(plain.mid(8, 4), bigEndian(1004));
    QCOMPARE(plain.mid(12, 4), bigEndian(37));
    QCOMPARE(plain.mid(16, 4), bigEndian(4));
    QCOMPARE(plain.mid(20), QByteArray(12, '\0'));
    QCOMPARE(tokenBytes(TrailerToken), QByteArray::fromHex("0DFFFFFF"));
    QCOMPARE(imageRecordHeader(256, 70), QByteArray::fromHex("1AFFFFFF0000010000000046"));
}

// An id holds the layer number above the low 8 bits and the sub-image number in them: "12.3" gives
// 0x0C03, and 257 keeps just its low byte, 1. Names that are not one or two numbers, or whose
// number overflows, give 0, the id of the preview. 16777217 is 2^24 + 1, so after the shift it has
// the same id as layer 1.
void tst_SlicePackage::imageIds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("id");
    QTest::newRow("preview") << "preview.png" << QByteArray::fromHex("00000000");
    QTest::newRow("layer 1") << "1" << QByteArray::fromHex("00000100");
    QTest::newRow("layer 70000") << "70000" << QByteArray::fromHex("01117000");
    QTest::newRow("sub-image") << "12.3" << QByteArray::fromHex("00000C03");
    QTest::newRow("sub-image low 8 bits") << "2.257" << QByteArray::fromHex("00000201");
    QTest::newRow("three pieces") << "1.2.3" << QByteArray::fromHex("00000000");
    QTest::newRow("too large for int32") << "99999999999" << QByteArray::fromHex("00000000");
    QTest::newRow("2^24 loses its high bits") << "16777217" << QByteArray::fromHex("00000100");
}

void tst_SlicePackage::imageIds()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, id);
    QCOMPARE(bigEndian(imageIdFromName(name)), id);
}

void tst_SlicePackage::textSectionsKeepAnyScript()
{
    // The job section of a 1000-character ASCII text holds 1004 units.
    QCOMPARE(textSection(JobToken, QString(1000, QLatin1Char('x')), JobKey).size(), 2008);

    const QString text = QStringLiteral("name=\"Résine 中文 Смола\"");
    const QByteArray section = textSection(JobToken, text, JobKey);
    // The size follows the UTF-8 bytes, not the characters: this text has 22 characters but 32
    // bytes, so the section takes 2 * (4 + 32) = 72 bytes.
    QCOMPARE(section.size(), 2 * (4 + text.toUtf8().size()));
    const QByteArray plain = unscramble(section, JobKey);
    QCOMPARE(plain.left(4), QByteArray::fromHex("0BFFFFFF"));
    QCOMPARE(QString::fromUtf8(plain.mid(4)), text);
}

void tst_SlicePackage::walksRecordsInOrder()
{
    const QString job = QStringLiteral("<Print name=\"Zahnkranz ä\"/>");
    const QString gcode = QStringLiteral("G21;G90;");
    // Record lengths make the later records start at odd offsets, and the first
    // PNG holds the image token's bytes.
    const QByteArray fakePng = QByteArray::fromHex("1AFFFFFF") + "abc";
    // The token bytes inside the first image must not be taken for a new record; the decoder has
    // to step by the stored length instead of searching for tokens.
    const QByteArray bytes = tinyPackage(job, gcode, {{0, fakePng}, {256, "x"}, {512, "yz"}});

    Content content;
    const TrelOutcome decoded = decodeSlicePackage(bytes, &content);
    QVERIFY2(decoded.ok(), qPrintable(decoded.message));
    QCOMPARE(content.version, FormatVersion);
    QCOMPARE(content.jobText, job);
    QCOMPARE(content.gcodeText, gcode);
    QCOMPARE(content.imageCount, 3u);
    QCOMPARE(content.images.size(), 3);
    QCOMPARE(content.images.at(0).id, 0u);
    QCOMPARE(content.images.at(0).png, fakePng);
    QCOMPARE(content.images.at(1).id, 256u);
    QCOMPARE(content.images.at(2).png, QByteArray("yz"));
    // The unit counts already include the tokens. Here the job has 32 units and the G-code 12, so
    // the first record starts at 64 + 64 + 24 = 152.
    const qint64 firstRecord = 64 + 2 * qint64(content.jobUnits) + 2 * qint64(content.gcodeUnits);
    QCOMPARE(content.images.at(0).offset, firstRecord);
    // An offset points at the record's token, not at its image data: the second record starts at
    // 152 + 12 + 7 = 171.
    QCOMPARE(content.images.at(1).offset, firstRecord + 12 + fakePng.size());

    // Without images the trailer follows the G-code section directly.
    const QByteArray empty = tinyPackage(job, gcode, {});
    // The same Content is passed in again, so this decode must also get rid of the three images
    // left from the one before.
    QVERIFY(decodeSlicePackage(empty, &content).ok());
    QCOMPARE(content.images.size(), 0);
    QCOMPARE(empty.size(), int(firstRecord + 4));
}

void tst_SlicePackage::brokenPackages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // The rows damage copies of this one package. Its job section starts at byte 64, the G-code at
    // 88 and the records at 104; changing either text moves these positions and the unit counts in
    // the replaced headers.
    const QByteArray good = tinyPackage(QStringLiteral("<Print/>"), QStringLiteral("G21;"),
                                        {{0, "png0"}, {256, "png1"}});
    const int jobAt = 64;
    const int gcodeAt = jobAt + 2 * (4 + 8);
    const int recordsAt = gcodeAt + 2 * (4 + 4);

    QByteArray hugeJob = good;
    // Twice this unit count no longer fits a signed 32-bit number, so the size check has to hold
    // for a wrapped product too.
    hugeJob.replace(0, 64, headerSection(0x7FFFFFFF, 8, 2));
    QByteArray hugeImage = good;
    // The length is the last of the three 4-byte fields in a record head, hence the offset of 8.
    hugeImage.replace(recordsAt + 8, 4, bigEndian(0xFFFFFFF0));
    QByteArray badImageToken = good;
    badImageToken[recordsAt] = 0x1B;
    QByteArray moreImages = good;
    // The sizes stay right and just the image count is raised from 2 to 3, so the decoder meets
    // the trailer where it expects a third record.
    moreImages.replace(0, 64, headerSection(12, 8, 3));

    QTest::newRow("header truncated") << good.left(40) << "header is truncated";
    QTest::newRow("not a package") << QByteArray(200, 'x') << "header token is missing";
    QTest::newRow("job size beyond the file") << hugeJob << QStringLiteral("at byte %1").arg(jobAt);
    QTest::newRow("job token wrong") << QByteArray(good).replace(jobAt, 2, QByteArray(2, '\0'))
                                     << QStringLiteral("job token is missing");
    // Cuts the file 6 bytes into the G-code section; the error must name the section's start, byte
    // 88, not the end of the data.
    QTest::newRow("G-code truncated")
        << good.left(gcodeAt + 6) << QStringLiteral("at byte %1").arg(gcodeAt);
    QTest::newRow("image length beyond the file") << hugeImage << QStringLiteral("claims");
    QTest::newRow("image token wrong")
        << badImageToken << QStringLiteral("at byte %1").arg(recordsAt);
    QTest::newRow("more images than records") << moreImages << QStringLiteral("image record 3");
    QTest::newRow("trailer missing") << good.left(good.size() - 4) << "trailer token is missing";
    QTest::newRow("bytes after trailer") << good + "x"
                                         << "unexpected bytes";
}

// Goes through the overload that reads from a device and takes a name, which the error must begin
// with. The rows give a fragment of the message, so the rest of the wording may change.
void tst_SlicePackage::brokenPackages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    Content content;
    const TrelOutcome decoded = decodeSlicePackage(buffer, QStringLiteral("job.tslr"), &content);
    QVERIFY(!decoded.ok());
    const QString error = decoded.message;
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.startsWith(QLatin1String("job.tslr at byte ")), qPrintable(error));
}

TREL_TEST_GUILESS_MAIN(tst_SlicePackage)
#include "tst_slicepackage.moc"
