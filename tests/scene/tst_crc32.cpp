/*
 * Checks CRC-32 sums over memory and files, plus the ending of a compress worker. FullCRC on a
 * block of memory is pinned to known values first; the piecewise and file sums are then compared
 * with FullCRC, so a wrong FullCRC makes their results meaningless. Output variables start with
 * junk, so a call that reports success without writing its result is caught.
 */
#include "TrelTestMain.h"
#include "scene/TrelCCRC32.h"
#include "scene/TrelCompress.h"

#include <QSignalSpy>
#include <QTemporaryDir>

class tst_Crc32 : public QObject
{
    Q_OBJECT
private slots:
    void reflect_data();
    void reflect();
    void fullCrc_data();
    void fullCrc();
    void partialMatchesFull();
    void fileCrc_data();
    void fileCrc();
    void unreadableFile();
    void compressThreadEndsSilently();
};

void tst_Crc32::reflect_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<int>("bits");
    QTest::addColumn<uint>("expected");
    QTest::newRow("1 over 8") << 1u << 8 << 0x80u;
    QTest::newRow("1 over 1") << 1u << 1 << 1u;
    // Only the low 4 bits of 0x1F0 take part, and they are 0000, so the set bits above them must
    // not leak into the result.
    QTest::newRow("higher bits dropped") << 0x1F0u << 4 << 0u;
    QTest::newRow("zero bits") << 0xFFu << 0 << 0u;
    QTest::newRow("negative bits") << 0xFFu << -3 << 0u;
    QTest::newRow("full word") << 0x00000001u << 32 << 0x80000000u;
    // Counts above 32 act like 32: the two low bits of 3 land in bits 31 and 30, giving
    // 0xC0000000. The test passes the count through a char, so a row value must stay within -128
    // to 127.
    QTest::newRow("beyond a word") << 0x00000003u << 100 << 0xC0000000u;
}

void tst_Crc32::reflect()
{
    QFETCH(uint, value);
    QFETCH(int, bits);
    QFETCH(uint, expected);
    QCOMPARE(TrelCCRC32().Reflect(value, char(bits)), expected);
}

void tst_Crc32::fullCrc_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<uint>("crc");
    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("one zero byte") << QByteArray(1, '\0') << 0xD202EF8Du;
    QTest::newRow("check value") << QByteArray("123456789") << 0xCBF43926u;
    QTest::newRow("fox") << QByteArray("The quick brown fox jumps over the lazy dog")
                         << 0x414FA339u;
}

void tst_Crc32::fullCrc()
{
    QFETCH(QByteArray, data);
    QFETCH(uint, crc);
    const TrelCCRC32 calc;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    QCOMPARE(calc.FullCRC(bytes, static_cast<unsigned long>(data.size())), crc);
    // The pointer overload must overwrite this seed, even for the empty row where the sum is 0.
    unsigned int out = 0x12345678u;
    calc.FullCRC(bytes, static_cast<unsigned long>(data.size()), &out);
    QCOMPARE(out, crc);
}

// PartialCRC neither seeds nor finishes the sum: the caller starts with all bits set and inverts
// at the end. The 31 bytes are split into 15 and 16, so the register has to carry over between
// calls.
void tst_Crc32::partialMatchesFull()
{
    const QByteArray data("resin layers, one after another");
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const unsigned long half = static_cast<unsigned long>(data.size() / 2);
    const TrelCCRC32 calc;
    unsigned int running = 0xFFFFFFFFu;
    calc.PartialCRC(&running, bytes, half);
    calc.PartialCRC(&running, bytes + half, 0); // changes nothing
    calc.PartialCRC(&running, bytes + half, static_cast<unsigned long>(data.size()) - half);
    QCOMPARE(~running, calc.FullCRC(bytes, static_cast<unsigned long>(data.size())));
}

void tst_Crc32::fileCrc_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qulonglong>("bufferSize");
    QTest::newRow("check value, default buffer") << QByteArray("123456789") << 0ull;
    // Nine bytes in blocks of 2 leave a last block of one byte, so a short final read must count
    // only what was read.
    QTest::newRow("blocks of 2") << QByteArray("123456789") << 2ull;
    QTest::newRow("empty file") << QByteArray() << 16ull;
    // The extra 17 bytes keep the size, 3145745, from being a whole number of kilobytes. Without
    // the i >> 9 term the content would repeat every 256 bytes.
    QByteArray large(3 * 1024 * 1024 + 17, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 31 + (i >> 9));
    QTest::newRow("several megabytes") << large << 0ull;
}

void tst_Crc32::fileCrc()
{
    QFETCH(QByteArray, content);
    QFETCH(qulonglong, bufferSize);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the buffered bytes; FileCRC opens the path by itself and could otherwise see
    // a shorter file.
    file.close();

    const TrelCCRC32 calc;
    const unsigned int expected
        = calc.FullCRC(reinterpret_cast<const unsigned char *>(content.constData()),
                       static_cast<unsigned long>(content.size()));
    unsigned int out = 0xDEADBEEFu;
    QVERIFY(calc.FileCRC(path, &out, static_cast<unsigned long>(bufferSize)));
    QCOMPARE(out, expected);
    // Seeded again so that the value left by the previous call cannot pass for a fresh one.
    out = 0xDEADBEEFu;
    QVERIFY(calc.FileCRC(path, &out));
    QCOMPARE(out, expected);
    QCOMPARE(calc.FileCRC(path), expected);
    QCOMPARE(calc.FileCRC(path, static_cast<unsigned long>(bufferSize)), expected);
}

void tst_Crc32::unreadableFile()
{
    const TrelCCRC32 calc;
    const QString missing = QStringLiteral("/nonexistent/trel/none.bin");
    unsigned int out = 0x12345678u;
    QVERIFY(!calc.FileCRC(missing, &out));
    QVERIFY(!calc.FileCRC(missing, &out, 64));
    QCOMPARE(out, 0x12345678u); // left alone
    // This overload has no bool to return, so failure shows as a reserved value in place of the
    // sum.
    QCOMPARE(calc.FileCRC(missing), TrelCCRC32::FileErrorCRC);

    QTemporaryDir dir; // a folder opens but cannot be read as a file
    QVERIFY(!calc.FileCRC(dir.path(), &out));
}

void tst_Crc32::compressThreadEndsSilently()
{
    TrelCompress compress;
    compress.setFilePath(QStringLiteral("/tmp/model.stl"));
    // The spy has to be connected before start(), or an early signal would go uncounted.
    QSignalSpy finished(&compress, &TrelCompress::compressFinished);
    compress.start();
    QVERIFY(compress.wait(5000));
    // Runs events still queued for this thread, so a late delivery would show in the count below.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);

    // Destroying a started worker waits for it instead of aborting.
    auto *other = new TrelCompress;
    other->start();
    delete other;
}

TREL_TEST_GUILESS_MAIN(tst_Crc32)
#include "tst_crc32.moc"
