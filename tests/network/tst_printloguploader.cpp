// The print-log uploader against a loopback HTTP server: one outcome per request,
// whatever ends it first.

#include "network/TrelUploadingLogInfos.h"

#include "TrelLoopbackHttpServer.h"
#include "TrelTestMain.h"

#include <QSignalSpy>

#include <QTcpServer>
#include <QTest>
#include <algorithm>

namespace {

// Reduces each emission to its first argument, the outcome code. In these tests 1 is a time-out, 2
// an answered save and 3 a request that failed, was refused or got an unreadable answer. A search
// that succeeds emits sendSearchResult instead.
QList<int> uploaderOutcomes(const QSignalSpy &spy)
{
    QList<int> outcomes;
    for (const QList<QVariant> &arguments : spy)
        outcomes.append(arguments.first().toInt());
    return outcomes;
}

} // namespace

// Requests return at once and report by signal, so each test waits on a spy. Several then wait a
// little longer, because a second outcome for the same request would only show up late.
class tst_printloguploader : public QObject
{
    Q_OBJECT

private slots:
    void lateAnswerTimesOutOnce();
    void saveAnswered();
    void listAnswers_data();
    void listAnswers();
    void refusedOnce();
    void twoSavesInFlight();
    void remotePlainHttpRefused();
};

void tst_printloguploader::lateAnswerTimesOutOnce()
{
    TrelLoopbackHttpServer server;
    HttpReply late = HttpReply::ok(R"({"code":200})");
    late.stallAfter = 0;
    // The answer is held back until 700 ms, while the uploader gives up at 300 ms, so the time-out
    // always comes first.
    late.resumeAfterMs = 700;
    server.route(QStringLiteral("/log/save"), late);
    TrelUploadingLogInfos uploader;
    uploader.setBaseUrl(server.url(QString()));
    uploader.setTimeoutMs(300);
    QSignalSpy results(&uploader, &TrelUploadingLogInfos::sendCommunicateResult);
    QJsonObject log{{QStringLiteral("exist"), 1}};
    QCOMPARE(uploader.postPrintLogInfo(log), 0);
    // The call's return value of 0 is no outcome; nothing may be emitted before the event loop
    // runs.
    QVERIFY(results.isEmpty());
    QVERIFY(results.wait(3000));
    QCOMPARE(uploaderOutcomes(results), QList<int>{1});
    // Counted from the time-out at about 300 ms, this reaches roughly 1200 ms, well past the
    // answer at 700 ms.
    QTest::qWait(900); // the late answer arrives and is ignored
    QCOMPARE(uploaderOutcomes(results), QList<int>{1});
    QCOMPARE(uploader.pendingCount(), 0);
}

void tst_printloguploader::saveAnswered()
{
    TrelLoopbackHttpServer server;
    // The HTTP reply is a success although its body says 500. The outcome is 2 all the same, as it
    // is for the body with 200 in twoSavesInFlight.
    server.route(QStringLiteral("/log/save"), HttpReply::ok(R"({"code":500})"));
    TrelUploadingLogInfos uploader;
    uploader.setBaseUrl(server.url(QString()));
    QSignalSpy results(&uploader, &TrelUploadingLogInfos::sendCommunicateResult);
    QJsonObject log{{QStringLiteral("exist"), 1}};
    uploader.postPrintLogInfo(log);
    QVERIFY(results.wait(3000));
    QCOMPARE(uploaderOutcomes(results), QList<int>{2});
    QCOMPARE(server.requests, QStringList{QStringLiteral("/log/save")});
}

void tst_printloguploader::listAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QJsonObject>("data");
    // The object under "data" is passed on without its wrapper. If the key is missing, the search
    // still succeeds, with an empty object.
    QTest::newRow("data") << QByteArray(R"({"data":{"n":2}})") << 0
                          << QJsonObject{{QStringLiteral("n"), 2}};
    QTest::newRow("no data") << QByteArray(R"({"code":200})") << 0 << QJsonObject();
    QTest::newRow("not json") << QByteArray("<html/>") << 3 << QJsonObject();
}

void tst_printloguploader::listAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(int, outcome);
    QFETCH(QJsonObject, data);
    TrelLoopbackHttpServer server;
    server.route(QStringLiteral("/log/list"), HttpReply::ok(body));
    TrelUploadingLogInfos uploader;
    uploader.setBaseUrl(server.url(QString()));
    QSignalSpy results(&uploader, &TrelUploadingLogInfos::sendCommunicateResult);
    QSignalSpy found(&uploader, &TrelUploadingLogInfos::sendSearchResult);
    QJsonObject query{{QStringLiteral("sn"), QStringLiteral("SN1")}};
    uploader.searchLogInfos(query);
    // Either signal ends the wait, and the short pause after it gives a wrongly emitted second one
    // time to arrive.
    QVERIFY(QTest::qWaitFor([&] { return results.size() + found.size() > 0; }, 3000));
    QTest::qWait(50);
    if (outcome == 0) {
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().first().toJsonObject(), data);
        QVERIFY(results.isEmpty());
    } else {
        QCOMPARE(uploaderOutcomes(results), QList<int>{outcome});
        QVERIFY(found.isEmpty());
    }
}

void tst_printloguploader::refusedOnce()
{
    // Listening and closing again yields a port number that was free a moment ago, so the
    // connection is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    TrelUploadingLogInfos uploader;
    uploader.setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    uploader.setTimeoutMs(500);
    QSignalSpy results(&uploader, &TrelUploadingLogInfos::sendCommunicateResult);
    QJsonObject log;
    uploader.postPrintLogInfo(log);
    QVERIFY(results.wait(3000));
    // The 500 ms time-out runs out during this wait and must not add an outcome to a request that
    // has already failed.
    QTest::qWait(700); // past the time-out as well
    QCOMPARE(uploaderOutcomes(results), QList<int>{3});
}

void tst_printloguploader::twoSavesInFlight()
{
    TrelLoopbackHttpServer server;
    server.route(QStringLiteral("/log/save"), HttpReply::ok(R"({"code":200})"));
    HttpReply broken = HttpReply::ok("{broken");
    server.route(QStringLiteral("/log/list"), broken);
    TrelUploadingLogInfos uploader;
    uploader.setBaseUrl(server.url(QString()));
    QSignalSpy results(&uploader, &TrelUploadingLogInfos::sendCommunicateResult);
    QJsonObject first{{QStringLiteral("taskId"), QStringLiteral("a")}};
    QJsonObject second{{QStringLiteral("taskId"), QStringLiteral("b")}};
    QJsonObject query;
    uploader.postPrintLogInfo(first);
    uploader.searchLogInfos(query);
    uploader.postPrintLogInfo(second);
    // No reply can be handled before the event loop runs, so all three requests still count as
    // pending.
    QCOMPARE(uploader.pendingCount(), 3);
    QTRY_COMPARE(results.size(), 3);
    QList<int> outcomes = uploaderOutcomes(results);
    // The three replies may finish in any order, so only the set of outcomes is compared: 2 for
    // each save and 3 for the broken list.
    std::sort(outcomes.begin(), outcomes.end());
    QCOMPARE(outcomes, QList<int>({2, 2, 3}));
    QCOMPARE(uploader.pendingCount(), 0);
}

// Plain HTTP is accepted for loopback in the tests above, but a remote host must end in outcome 3
// and leave nothing pending.
void tst_printloguploader::remotePlainHttpRefused()
{
    TrelUploadingLogInfos uploader;
    uploader.setBaseUrl(QStringLiteral("http://logs.example.com"));
    QSignalSpy results(&uploader, &TrelUploadingLogInfos::sendCommunicateResult);
    QJsonObject log;
    uploader.postPrintLogInfo(log);
    // wait() counts only signals that come after it starts, so the refusal has to be emitted after
    // postPrintLogInfo() has returned.
    QVERIFY(results.wait(1000));
    QCOMPARE(uploaderOutcomes(results), QList<int>{3});
    QCOMPARE(uploader.pendingCount(), 0);
}

TREL_TEST_GUILESS_MAIN(tst_printloguploader)
#include "tst_printloguploader.moc"
