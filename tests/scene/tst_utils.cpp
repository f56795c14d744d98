/*
 * Tests the TrelUtils helpers and two event relays. Pixel, hex and most slice-index cases come
 * from data tables; the slice-index tests write byte patterns to a temporary directory and compare
 * the offsets that the scanners find. The printer-type and hello-flag tests go through QSettings,
 * which outlives a single test, so the order of their steps matters. The relay test connects
 * lambdas to shared instances and checks that the same pointers come out.
 */
#include "TrelTestMain.h"
#include "scene/TrelEventHub.h"
#include "scene/TrelNativeEventManager.h"
#include "scene/TrelUtils.h"

#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>

using Offsets = QList<quint32>;

namespace {

// The QFile closes on return, so the content is flushed before a reader opens the path. The file
// is removed with dir, which must outlive each use of the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

// Flattens an index to its offsets and checks lengths on the way: a nonzero length adds an extra
// 0xBAD, so the comparison fails. Offset 4 with length 7 gives {4, 0xBAD} instead of {4}.
Offsets offsetsOf(const QList<LayerMetaInfo> &index)
{
    Offsets offsets;
    for (const LayerMetaInfo &info : index) {
        offsets.append(info.offset);
        if (info.length != 0)
            offsets.append(0xBADu);
    }
    return offsets;
}

} // namespace

class tst_Utils : public QObject
{
    Q_OBJECT
private slots:
    void pixels_data();
    void pixels();
    void hex_data();
    void hex();
    void printerType();
    void showHelloNeverTurnsBackOn();
    void sliceIndex_data();
    void sliceIndex();
    void sliceIndexAppendsAndFailsOnMissingFile();
    void sliceIndexLargeFile();
    void styleSheet();
    void localAddresses();
    void hubsRelayEvents();
};

void tst_Utils::pixels_data()
{
    QTest::addColumn<uint>("pixel");
    QTest::addColumn<bool>("white");
    QTest::addColumn<bool>("black");
    QTest::addColumn<bool>("background");

    // White and black look at the colour bits alone and ignore alpha. Background means white, or
    // alpha 0 with whatever colour: 0x00FF0000 qualifies, while 0x01808080 with alpha 1 does not.
    QTest::newRow("opaque white") << 0xFFFFFFFFu << true << false << true;
    QTest::newRow("transparent white") << 0x00FFFFFFu << true << false << true;
    QTest::newRow("transparent red") << 0x00FF0000u << false << false << true;
    QTest::newRow("opaque grey") << 0xFF808080u << false << false << false;
    QTest::newRow("half-transparent black") << 0x80000000u << false << true << false;
    QTest::newRow("transparent black") << 0x00000000u << false << true << true;
    QTest::newRow("almost white") << 0xFFFFFFFEu << false << false << false;
    QTest::newRow("barely visible grey") << 0x01808080u << false << false << false;
}

void tst_Utils::pixels()
{
    QFETCH(uint, pixel);
    QFETCH(bool, white);
    QFETCH(bool, black);
    QFETCH(bool, background);
    const unsigned int value = pixel;
    QCOMPARE(TrelUtils::IsWhite(value), white);
    QCOMPARE(TrelUtils::IsBlack(value), black);
    QCOMPARE(TrelUtils::IsBackGround(value), background);
}

void tst_Utils::hex_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    // The width is a minimum, filled with leading zeros, so 4096 keeps its four digits at width 2.
    // A negative value prints as a minus sign and its magnitude.
    QTest::newRow("padded") << 255 << 4 << QStringLiteral("00ff");
    QTest::newRow("never cut") << 4096 << 2 << QStringLiteral("1000");
    QTest::newRow("zero") << 0 << 3 << QStringLiteral("000");
    QTest::newRow("no width") << 0xABC << 0 << QStringLiteral("abc");
    QTest::newRow("negative") << -255 << 2 << QStringLiteral("-ff");
}

void tst_Utils::hex()
{
    QFETCH(int, value);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(TrelUtils::Convert2Hex(value, width), expected);
}

void tst_Utils::printerType()
{
    // Expects the default, so this must run before the process stores another model; the setter
    // below leaves CREST in place for later slots.
    QCOMPARE(TrelUtils::getPrinterTypeName(), QStringLiteral("KOVA"));
    QCOMPARE(TrelUtils::getPrinterTypeValue(), QStringLiteral("KOVA"));
    TrelUtils::setPrinterTypeName(QStringLiteral("CREST"));
    QCOMPARE(TrelUtils::getPrinterTypeName(), QStringLiteral("CREST"));
    QCOMPARE(TrelUtils::getPrinterTypeValue(), QStringLiteral("CREST"));
    QCOMPARE(QSettings().value(QStringLiteral("Device/Model")).toString(), QStringLiteral("CREST"));
}

void tst_Utils::showHelloNeverTurnsBackOn()
{
    const QString key = QStringLiteral("DESKTOP/2.5.1.9_showHello");
    // A false left by an earlier run would stick, as setShowHello(true) can't lift it; without the
    // key the getter returns true.
    QSettings().remove(key);
    QVERIFY(TrelUtils::getShowHello());
    TrelUtils::setShowHello(true);
    QCOMPARE(QSettings().value(key).toBool(), true);
    TrelUtils::setShowHello(false);
    QVERIFY(!TrelUtils::getShowHello());
    TrelUtils::setShowHello(true);
    QVERIFY(!TrelUtils::getShowHello());
    QCOMPARE(QSettings().value(key).toBool(), false);
}

void tst_Utils::sliceIndex_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Offsets>("offsets16");
    QTest::addColumn<Offsets>("offsets32");

    // The scanners look for little-endian words: bytes 1A FF at even offsets for offsets16, 1A FF
    // FF FF at multiples of four for offsets32. The word at 4 reads 1A FF 00 00 here, so the
    // 32-bit list stays empty.
    QByteArray twoPairs(12, '\0');
    twoPairs[4] = '\x1A';
    twoPairs[5] = '\xFF';
    twoPairs[9] = '\x1A'; // odd offset: not seen
    twoPairs[10] = '\xFF';
    QTest::newRow("aligned and odd pair") << twoPairs << Offsets{4} << Offsets{};

    // The explicit length is needed because QByteArray would otherwise stop at the first zero
    // byte. The second marker starts at 6, which is even but not a multiple of four.
    const QByteArray word32("\x1A\xFF\xFF\xFF\x00\x00\x1A\xFF\xFF\xFF\x00\x00", 12);
    QTest::newRow("32-bit marker at 0, off-word at 6") << word32 << Offsets{0, 6} << Offsets{0};

    const QByteArray markers32("\x00\x00\x00\x00\x1A\xFF\xFF\xFF\x1A\xFF\xFF\xFF\x1A\xFF", 14);
    QTest::newRow("trailing partial word") << markers32 << Offsets{4, 8, 12} << Offsets{4, 8};

    QTest::newRow("empty file") << QByteArray() << Offsets{} << Offsets{};
    QTest::newRow("odd length") << QByteArray("\x1A", 1) << Offsets{} << Offsets{};
    QTest::newRow("big-endian pair ignored") << QByteArray("\xFF\x1A", 2) << Offsets{} << Offsets{};
}

void tst_Utils::sliceIndex()
{
    QFETCH(QByteArray, content);
    QFETCH(Offsets, offsets16);
    QFETCH(Offsets, offsets32);

    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("slice.bin"), content);
    auto index = QSharedPointer<QList<LayerMetaInfo>>::create();
    QVERIFY(TrelUtils::genSliceFileIndex(path, index));
    QCOMPARE(offsetsOf(*index), offsets16);
    // Both scanners append, so the first result must go before the second scan.
    index->clear();
    QVERIFY(TrelUtils::genSliceFileIndex2(path, index));
    QCOMPARE(offsetsOf(*index), offsets32);
}

void tst_Utils::sliceIndexAppendsAndFailsOnMissingFile()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("slice.bin"), QByteArray("\x1A\xFF", 2));
    auto index = QSharedPointer<QList<LayerMetaInfo>>::create();
    index->append(LayerMetaInfo{99, 1});
    QVERIFY(TrelUtils::genSliceFileIndex(path, index));
    QCOMPARE(index->size(), 2);
    QCOMPARE(index->at(0).offset, 99u);
    QCOMPARE(index->at(1).offset, 0u);

    // A missing file gives false and leaves the list as it was; an empty file, by contrast, is a
    // success with no entries.
    QVERIFY(!TrelUtils::genSliceFileIndex(dir.filePath(QStringLiteral("missing.bin")), index));
    QVERIFY(!TrelUtils::genSliceFileIndex2(dir.filePath(QStringLiteral("missing.bin")), index));
    QCOMPARE(index->size(), 2);
}

void tst_Utils::sliceIndexLargeFile()
{
    // Markers on both sides of the reader's 1 MiB block boundary keep their offsets.
    QByteArray content(3 * 1024 * 1024, '\0');
    // 1048572 is the last 32-bit word of the first block, 1048576 the first of the second, and
    // 2097160 lies 8 bytes into the third. Offsets counted from each block's start would come out
    // as 0 and 8 for the latter two.
    const quint32 offsets[] = {1024 * 1024 - 4, 1024 * 1024, 2 * 1024 * 1024 + 8};
    for (quint32 offset : offsets) {
        content[offset] = '\x1A';
        content[offset + 1] = '\xFF';
        content[offset + 2] = '\xFF';
        content[offset + 3] = '\xFF';
    }
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("big.bin"), content);
    auto index = QSharedPointer<QList<LayerMetaInfo>>::create();
    QVERIFY(TrelUtils::genSliceFileIndex2(path, index));
    QCOMPARE(offsetsOf(*index), (Offsets{offsets[0], offsets[1], offsets[2]}));
}

void tst_Utils::styleSheet()
{
    QTemporaryDir dir;
    // The ë takes two bytes in UTF-8, so decoding the file as Latin-1 would change the text.
    const QString text = QStringLiteral("QLabel { font-family: \"Zoë\"; }");
    const QString path = writeFile(dir, QStringLiteral("style.qss"), text.toUtf8());
    QCOMPARE(TrelUtils::loadStyleSheet(path), text);
    QVERIFY(TrelUtils::loadStyleSheet(dir.filePath(QStringLiteral("none.qss"))).isEmpty());
}

void tst_Utils::localAddresses()
{
    // The list depends on the machine and may be empty; then the loop checks nothing and
    // getLocalAddress() must return a null address.
    const QList<QHostAddress> addresses = TrelUtils::getLocalAddresses();
    for (const QHostAddress &address : addresses) {
        QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(!address.isLoopback());
        QVERIFY(!address.isNull());
    }
    QCOMPARE(TrelUtils::getLocalAddress(),
             addresses.isEmpty() ? QHostAddress() : addresses.first());
}

void tst_Utils::hubsRelayEvents()
{
    TrelEventHub *hub = TrelEventHub::getInstance();
    QCOMPARE(TrelEventHub::getInstance(), hub);
    QList<QKeyEvent *> keys;
    QList<QCloseEvent *> closes;
    // The events live on the stack and the lists are checked right after dispatch, so the slots
    // must run before the dispatch calls return, as they do over a direct connection.
    connect(hub, &TrelEventHub::keyPressed, this,
            [&keys](QKeyEvent *event) { keys.append(event); });
    connect(hub, &TrelEventHub::closed, this,
            [&closes](QCloseEvent *event) { closes.append(event); });
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCloseEvent close;
    hub->dispatchKeyEvent(&key);
    hub->dispatchCloseEvent(&close);
    QCOMPARE(keys, QList<QKeyEvent *>{&key});
    QCOMPARE(closes, QList<QCloseEvent *>{&close});

    TrelNativeEventManager *native = TrelNativeEventManager::getInstance();
    QCOMPARE(TrelNativeEventManager::getInstance(), native);
    QByteArray seenType;
    void *seenMessage = nullptr;
    qintptr *seenResult = nullptr;
    connect(native, &TrelNativeEventManager::execNativeEvent, this,
            [&](const QByteArray &type, void *message, qintptr *result) {
                seenType = type;
                seenMessage = message;
                seenResult = result;
                *result = 42;
            });
    int message = 0;
    qintptr result = 0;
    native->updateNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), &message, &result);
    QCOMPARE(seenType, QByteArrayLiteral("xcb_generic_event_t"));
    QCOMPARE(seenMessage, static_cast<void *>(&message));
    QCOMPARE(seenResult, &result);
    // The slot wrote 42 through the relayed pointer, so a receiver can set the caller's result.
    QCOMPARE(result, qintptr(42));
}

TREL_TEST_GUI_MAIN(tst_Utils)
#include "tst_utils.moc"
