// The firmware question and the blocking REST calls against a loopback HTTP server:
// what is sent, how answers are read, and that every wait ends.

#include "network/TrelFirmwareUpdate.h"
#include "network/TrelSeverCommunication.h"

#include "TrelLoopbackHttpServer.h"
#include "TrelTestMain.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTcpServer>
#include <QTest>

namespace {

// Calls start() on the object and keeps processing events until isFinished() turns true or 10
// seconds pass. On a timeout it returns false instead of failing the test, so each caller wraps it
// in QVERIFY. It can be called again on the same object.
bool firmwareRunToEnd(TrelFirmwareUpdate &firmware)
{
    firmware.start();
    return QTest::qWaitFor([&firmware] { return firmware.isFinished(); }, 10000);
}

// Encodes the picture in memory, so the test needs no image file. Width and height differ, which
// exposes swapped dimensions, and PNG is lossless, so pixels can later be compared for exact
// colour.
QByteArray webRequestsPng()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is not
// a test itself: it supplies the rows for the slot of the same name without that ending.
class tst_webrequests : public QObject
{
    Q_OBJECT

private slots:
    void firmwareEmptyVersionSendsNothing();
    void firmwareComparesIgnoringCase_data();
    void firmwareComparesIgnoringCase();
    void firmwareArrayAnswer();
    void firmwareRemotePlainHttpRefused();
    void firmwareSilentServerEnds();
    void maps();
    void pixmaps();
    void arrays();
    void unreachableGivesEmpty();
    void silentServerEnds();
};

// The address and the device id are set and only the version is left out, so the missing version
// alone must stop the request. The run still has to finish, and the silence is confirmed from both
// ends.
void tst_webrequests::firmwareEmptyVersionSendsNothing()
{
    TrelLoopbackHttpServer server;
    TrelFirmwareUpdate firmware;
    firmware.setServiceUrl(QUrl(server.url(QStringLiteral("/fw"))));
    firmware.setDeviceId(QStringLiteral("SN1"));
    QVERIFY(firmwareRunToEnd(firmware));
    QVERIFY(!firmware.requestSent());
    QVERIFY(server.requests.isEmpty());
}

void tst_webrequests::firmwareComparesIgnoringCase_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("same");
    // The local version is v1.2a, so this answer differs in letter case only and counts as the
    // same, while 1.3 does not. The last row is valid JSON without the expected key, which must
    // read as a different version.
    QTest::newRow("case only") << QByteArray(R"({"fmVersion":"V1.2A"})") << true;
    QTest::newRow("other version") << QByteArray(R"({"fmVersion":"v1.3a"})") << false;
    QTest::newRow("missing") << QByteArray(R"({"x":1})") << false;
}

void tst_webrequests::firmwareComparesIgnoringCase()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, same);
    TrelLoopbackHttpServer server;
    server.route(QStringLiteral("/fw"), HttpReply::ok(answer));
    TrelFirmwareUpdate firmware;
    firmware.setServiceUrl(QUrl(server.url(QStringLiteral("/fw"))));
    firmware.setDeviceId(QStringLiteral("SN1"));
    firmware.setFirmwareVersion(QStringLiteral("v1.2a"));
    QVERIFY(firmwareRunToEnd(firmware));
    QVERIFY(firmware.requestSent());
    // Comparing the whole list demands exactly one request, so a repeated question would fail here
    // as well.
    QCOMPARE(server.requests, QStringList{QStringLiteral("/fw")});
    QCOMPARE(firmware.sameVersion(), same);
}

// The object inside the array holds the very version that is set locally, so a negative result
// shows that the array is not searched for it.
void tst_webrequests::firmwareArrayAnswer()
{
    TrelLoopbackHttpServer server;
    server.route(QStringLiteral("/fw"), HttpReply::ok(R"([{"fmVersion":"v1.2a"}])"));
    TrelFirmwareUpdate firmware;
    firmware.setServiceUrl(QUrl(server.url(QStringLiteral("/fw"))));
    firmware.setFirmwareVersion(QStringLiteral("v1.2a"));
    // This must be registered before the run. It also works as an expectation: Qt Test fails the
    // test if the debug message never appears.
    QTest::ignoreMessage(QtDebugMsg, "false");
    QVERIFY(firmwareRunToEnd(firmware));
    QVERIFY(!firmware.sameVersion());
}

void tst_webrequests::firmwareRemotePlainHttpRefused()
{
    TrelFirmwareUpdate firmware;
    firmware.setServiceUrl(QUrl(QStringLiteral("http://firmware.example.com/fw")));
    firmware.setFirmwareVersion(QStringLiteral("v1"));
    QVERIFY(firmwareRunToEnd(firmware));
    QVERIFY(!firmware.requestSent());
    // The same object runs a second time with an empty address. The version stays set, so it
    // cannot be the reason why nothing is sent.
    firmware.setServiceUrl(QUrl());
    QVERIFY(firmwareRunToEnd(firmware));
    QVERIFY(!firmware.requestSent());
}

void tst_webrequests::firmwareSilentServerEnds()
{
    TrelLoopbackHttpServer server;
    HttpReply stalled = HttpReply::ok(R"({"fmVersion":"v1"})");
    // The answer is held back from its start. Its body would match the local version, so a
    // negative comparison shows that none of it was used.
    stalled.stallAfter = 0;
    server.route(QStringLiteral("/fw"), stalled);
    TrelFirmwareUpdate firmware;
    firmware.setServiceUrl(QUrl(server.url(QStringLiteral("/fw"))));
    firmware.setFirmwareVersion(QStringLiteral("v1"));
    firmware.setTimeoutMs(300);
    QVERIFY(firmwareRunToEnd(firmware));
    QVERIFY(!firmware.sameVersion());
}

void tst_webrequests::maps()
{
    TrelLoopbackHttpServer server;
    server.route(QStringLiteral("/array"), HttpReply::ok("[1,2]"));
    server.route(QStringLiteral("/post"), HttpReply::ok(R"({"code":200,"data":{"x":1}})"));
    server.route(QStringLiteral("/text"), HttpReply::ok("not json"));
    QVERIFY(TrelSeverCommunication::GetDataMap(server.url(QStringLiteral("/array"))).isEmpty());
    QVERIFY(TrelSeverCommunication::GetDataMap(server.url(QStringLiteral("/text"))).isEmpty());
    const QVariantMap map = TrelSeverCommunication::PostDataMap(
        server.url(QStringLiteral("/post")), QJsonObject{{QStringLiteral("q"), 1}});
    QCOMPARE(map.value(QStringLiteral("code")).toInt(), 200);
    // The type is checked before the conversion because toMap() on a value of another type quietly
    // gives an empty map.
    QCOMPARE(map.value(QStringLiteral("data")).typeId(), QMetaType::QVariantMap);
    QCOMPARE(map.value(QStringLiteral("data")).toMap().value(QStringLiteral("x")).toInt(), 1);
}

void tst_webrequests::pixmaps()
{
    TrelLoopbackHttpServer server;
    server.route(QStringLiteral("/p.png"), HttpReply::ok(webRequestsPng()));
    server.route(QStringLiteral("/t"), HttpReply::ok("hello"));
    const QPixmap picture = TrelSeverCommunication::GetPixmap(server.url(QStringLiteral("/p.png")));
    QCOMPARE(picture.size(), QSize(4, 3));
    QCOMPARE(picture.toImage().pixelColor(1, 1), QColor(Qt::red));
    QVERIFY(TrelSeverCommunication::GetPixmap(server.url(QStringLiteral("/t"))).isNull());
}

void tst_webrequests::arrays()
{
    TrelLoopbackHttpServer server;
    server.route(QStringLiteral("/a"), HttpReply::ok("raw bytes"));
    QCOMPARE(TrelSeverCommunication::GetDataArray(server.url(QStringLiteral("/a"))),
             QByteArray("raw bytes"));
    QCOMPARE(TrelSeverCommunication::PostDataArray(server.url(QStringLiteral("/a")), {}),
             QByteArray("raw bytes"));
}

void tst_webrequests::unreachableGivesEmpty()
{
    // Port 0 lets the system pick a free port. Closing the listener leaves an address where nobody
    // answers, and the number has to be read first because a closed server reports port 0.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort());
    closed.close();
    QVERIFY(TrelSeverCommunication::GetDataArray(url).isEmpty());
    QVERIFY(TrelSeverCommunication::PostDataMap(url, {}).isEmpty());
    QVERIFY(TrelSeverCommunication::GetPixmap(url).isNull());
}

void tst_webrequests::silentServerEnds()
{
    TrelLoopbackHttpServer server;
    HttpReply stalled = HttpReply::ok("{}");
    stalled.stallAfter = 0;
    server.route(QStringLiteral("/slow"), stalled);
    // This body of 2,097,152 bytes is sent without a stall, yet the caller must get nothing at
    // all, not a shortened part.
    HttpReply huge = HttpReply::ok(QByteArray(2 * 1024 * 1024, 'x'));
    server.route(QStringLiteral("/huge"), huge);
    // The timeout is static and so shared by all calls. It is saved here and put back at the end
    // so that other tests keep their usual wait.
    const int before = TrelSeverCommunication::timeoutMs();
    TrelSeverCommunication::setTimeoutMs(300);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(TrelSeverCommunication::GetDataArray(server.url(QStringLiteral("/slow"))).isEmpty());
    // The limit is far above the 300 ms timeout, so a slow machine does not fail the test while an
    // endless wait still would.
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(TrelSeverCommunication::GetDataArray(server.url(QStringLiteral("/huge"))).isEmpty());
    TrelSeverCommunication::setTimeoutMs(before);
}

TREL_TEST_GUI_MAIN(tst_webrequests)
#include "tst_webrequests.moc"
