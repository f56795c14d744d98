// The update question against a local HTTPS server whose authority the test makes:
// the form body, the bearer header, the four answers and the silent failures.

#include "network/TrelSoftUpdate.h"

#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "TrelTlsTestServer.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Shared by prepareChecker and the test that works out the expected bearer token.
const QString softUpdatePhrase = QStringLiteral("test-phrase-of-19ch");

// Gives the checker a complete, working setup. Tests that need another timeout or TLS
// configuration override it afterwards, so this call has to come first.
void prepareChecker(TrelSoftUpdate &checker, const TrelTest::TlsTestServer &server,
                    const QString &language)
{
    checker.setEndpoint(QUrl(server.url(QStringLiteral("/v1/upper-software/upgrade"))));
    checker.setTokenPhrase(softUpdatePhrase);
    checker.setSslConfiguration(server.clientConfiguration());
    checker.setTimeoutMs(3000);
    checker.setLanguage(language);
    checker.setUpdateInfo(QStringLiteral("dental_v2"), QStringLiteral("mac"),
                          QStringLiteral("2.5.1.9"), QString());
}

// Returns whether the check ended, not whether it got an answer: failed checks finish too. The
// 10000 ms exceed the timeouts used with it.
bool runToEnd(TrelSoftUpdate &checker)
{
    checker.start();
    return QTest::qWaitFor([&checker] { return checker.isFinished(); }, 10000);
}

} // namespace

// Each test makes its own server and checker, so no answer or request carries over. A check
// reports through one of two signals, updateApp for nothing new and updateAppWithReleaseNote for a
// newer version, or stays silent when it fails; the tests count both.
class tst_softupdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sendsFormAndBearer();
    void laterCheckSendsOnlyItsOwnFields();
    void answers_data();
    void answers();
    void silentFailures_data();
    void silentFailures();
    void noAddressNoQuestion();
    void startWhileRunningDoesNothing();
    void destroyedWhileWaiting();
};

void tst_softupdate::initTestCase()
{
    // If the server cannot start, the run stops here with its error text, since Qt Test skips the
    // tests after a failed initTestCase.
    TrelTest::TlsTestServer probe;
    QVERIFY2(probe.isListening(), qPrintable(probe.error()));
}

void tst_softupdate::sendsFormAndBearer()
{
    TrelTest::TlsTestServer server;
    server.body = R"({"code":404})";
    TrelSoftUpdate checker;
    prepareChecker(checker, server, QStringLiteral("english"));
    QVERIFY(runToEnd(checker));
    QCOMPARE(server.requests.size(), 1);
    const auto &request = server.requests.first();
    QVERIFY(request.head.startsWith("POST /v1/upper-software/upgrade "));
    // The region was given as a null string and is still sent, as "region=" with no value.
    QCOMPARE(request.body,
             QByteArray("type=dental_v2&system=mac&version=2.5.1.9&region=&language=english"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    const QByteArray once
        = QCryptographicHash::hash(softUpdatePhrase.toUtf8(), QCryptographicHash::Md5).toHex();
    // The second MD5 runs over the 32 hex characters of the first, not over its 16 raw bytes. It
    // is worked out here without getMd5, so a mistake there cannot hide itself.
    const QByteArray twice = QCryptographicHash::hash(once, QCryptographicHash::Md5).toHex();
    QCOMPARE(request.header("Authorization"), "Bearer " + twice);
    QCOMPARE(twice.size(), 32);
    // The well-known MD5 of "abc", which also fixes the form: lower-case hex.
    QCOMPARE(TrelSoftUpdate::getMd5(QStringLiteral("abc")),
             QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

void tst_softupdate::laterCheckSendsOnlyItsOwnFields()
{
    TrelTest::TlsTestServer server;
    server.body = R"({"code":404})";
    TrelSoftUpdate checker;
    prepareChecker(checker, server, QStringLiteral("english"));
    QVERIFY(runToEnd(checker));
    checker.setLanguage(QStringLiteral("german"));
    checker.setUpdateInfo(QStringLiteral("dental_v2"), QStringLiteral("mac"),
                          QStringLiteral("2.5.1.9"), QString());
    QVERIFY(runToEnd(checker));
    QCOMPARE(server.requests.size(), 2);
    // The whole body is compared, so fields left over from the first check would show up as
    // repeats in front of the new ones.
    QCOMPARE(server.requests.at(1).body,
             QByteArray("type=dental_v2&system=mac&version=2.5.1.9&region=&language=german"));
}

void tst_softupdate::answers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("note");
    QTest::addColumn<bool>("empty");
    // The note holds the signal's arguments in the order url, title, version, msg.
    QTest::newRow("newer version")
        << QByteArray(R"({"code":200,"data":{"url":"u","title":"t","version":"v","msg":"m"}})")
        << QStringList{"u", "t", "v", "m"} << false;
    // Missing texts arrive as empty strings and do not hold back the announcement.
    QTest::newRow("missing texts") << QByteArray(R"({"code":200,"data":{"url":"u"}})")
                                   << QStringList{"u", "", "", ""} << false;
    QTest::newRow("code 404") << QByteArray(R"({"code":404})") << QStringList() << true;
    // An answer without a code counts as nothing new, just like code 404, and not as a failure.
    QTest::newRow("no code") << QByteArray(R"({"data":{}})") << QStringList() << true;
}

void tst_softupdate::answers()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, note);
    QFETCH(bool, empty);
    TrelTest::TlsTestServer server;
    server.body = body;
    TrelSoftUpdate checker;
    prepareChecker(checker, server, QStringLiteral("english"));
    QSignalSpy none(&checker, &TrelSoftUpdate::updateApp);
    QSignalSpy newer(&checker, &TrelSoftUpdate::updateAppWithReleaseNote);
    QVERIFY(runToEnd(checker));
    // Delivers signals that are still queued for this thread before they are counted.
    QCoreApplication::sendPostedEvents();
    // Exactly one of the two signals comes, and only once.
    QCOMPARE(none.size(), empty ? 1 : 0);
    QCOMPARE(newer.size(), empty ? 0 : 1);
    if (empty) {
        QCOMPARE(none.first().at(0).toString(), QString());
        QCOMPARE(none.first().at(1).toString(), QString());
    } else {
        QStringList got;
        for (const QVariant &value : newer.first())
            got << value.toString();
        QCOMPARE(got, note);
    }
}

void tst_softupdate::silentFailures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<int>("status");
    QTest::newRow("slower than the wait") << QByteArray(R"({"code":404})") << 1500 << true << 200;
    QTest::newRow("not json") << QByteArray("<html>busy</html>") << 0 << true << 200;
    // Here the body is a valid answer; only the server's certificate stands in the way.
    QTest::newRow("unknown authority") << QByteArray(R"({"code":404})") << 0 << false << 200;
    // The body alone would count as nothing new; the HTTP status has to be enough to discard it.
    QTest::newRow("server error") << QByteArray(R"({"code":404})") << 0 << true << 500;
    // 1126400 spaces before "{}" are still valid JSON, which without a limit on the length would
    // count as an answer with no code and raise updateApp.
    QTest::newRow("too long") << QByteArray(1100 * 1024, ' ') + "{}" << 0 << true << 200;
}

void tst_softupdate::silentFailures()
{
    QFETCH(QByteArray, body);
    QFETCH(int, delayMs);
    QFETCH(bool, trusted);
    QFETCH(int, status);
    TrelTest::TlsTestServer server;
    server.body = body;
    server.delayMs = delayMs;
    server.status = status;
    TrelSoftUpdate checker;
    prepareChecker(checker, server, QStringLiteral("english"));
    // Replaces the 3000 ms of prepareChecker, so the 1500 ms delay of the first row is well past
    // the wait.
    checker.setTimeoutMs(400);
    // The default configuration does not know the authority the test made, so the handshake fails.
    if (!trusted)
        checker.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    QSignalSpy none(&checker, &TrelSoftUpdate::updateApp);
    QSignalSpy newer(&checker, &TrelSoftUpdate::updateAppWithReleaseNote);
    QVERIFY(runToEnd(checker));
    QTest::qWait(delayMs); // a late answer finds an aborted request
    QCoreApplication::sendPostedEvents();
    QCOMPARE(none.size() + newer.size(), 0);
}

void tst_softupdate::noAddressNoQuestion()
{
    TrelSoftUpdate checker;
    checker.setEndpoint(QUrl());
    QVERIFY(!checker.hasEndpoint());
    // A complete address, but with http: only https is taken as an endpoint.
    checker.setEndpoint(QUrl(QStringLiteral("http://127.0.0.1:1/v1/upper-software/upgrade")));
    QVERIFY(!checker.hasEndpoint());
    QSignalSpy none(&checker, &TrelSoftUpdate::updateApp);
    // Without an endpoint the check still has to reach its finished state, or a caller waiting for
    // that would hang.
    QVERIFY(runToEnd(checker));
    QCOMPARE(none.size(), 0);
}

void tst_softupdate::startWhileRunningDoesNothing()
{
    TrelTest::TlsTestServer server;
    server.body = R"({"code":404})";
    // Keeps the first check open long enough for the second start to fall into it.
    server.delayMs = 300;
    TrelSoftUpdate checker;
    prepareChecker(checker, server, QStringLiteral("english"));
    QSignalSpy none(&checker, &TrelSoftUpdate::updateApp);
    checker.start();
    QVERIFY(checker.isRunning());
    // These values arrive while the question is under way; neither they nor the second start may
    // change it.
    checker.setLanguage(QStringLiteral("german"));
    checker.setUpdateInfo(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QString());
    checker.start();
    QVERIFY(TrelTest::caught(none, 5000));
    QVERIFY(QTest::qWaitFor([&checker] { return checker.isFinished(); }, 5000));
    QCOMPARE(server.requests.size(), 1);
    // The body is still that of the first start, with english and not german.
    QVERIFY(checker.requestBody().endsWith("language=english"));
}

void tst_softupdate::destroyedWhileWaiting()
{
    TrelTest::TlsTestServer server;
    server.body = R"({"code":404})";
    // Neither the answer after 5000 ms nor the 10000 ms timeout set below can end the wait within
    // the one second allowed at the end.
    server.delayMs = 5000;
    auto checker = std::make_unique<TrelSoftUpdate>();
    prepareChecker(*checker, server, QStringLiteral("english"));
    checker->setTimeoutMs(10000);
    checker->start();
    // Once the server has the request, the checker is surely waiting for an answer and no longer
    // connecting.
    QVERIFY(QTest::qWaitFor([&server] { return !server.requests.isEmpty(); }, 5000));
    QElapsedTimer clock;
    clock.start();
    checker.reset();
    // The destructor has to drop the open request; waiting for the answer would take close to five
    // seconds.
    QVERIFY(clock.elapsed() < 1000);
}

TREL_TEST_GUILESS_MAIN(tst_softupdate)
#include "tst_softupdate.moc"
