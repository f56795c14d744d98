// The printer search step: DNS-SD answers from a table, greetings from scripted
// peers on 127.0.0.1; records come back on the owner's thread, and the owner's
// thread never waits for a peer.

#include "network/TrelDNSServiceDiscovery.h"
#include "network/TrelDnsSdBackend.h"
#include "network/TrelPrinterSearch.h"

#include "TrelDnsSdTableBackend.h"
#include "TrelFtpTestServers.h"
#include "TrelTestMain.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using TrelTest::ScriptedFtpPeer;
using TrelTest::ScriptedFtpServer;

// Builds a discovery that knows one instance, "printer one". The host is stored with spaces around
// it, while the address is keyed by the bare "p1.local.", so the address is found only if the name
// is trimmed between the two lookups. An empty address leaves that row out: the host then resolves
// but has no address.
TrelDNSServiceDiscovery *oneInstanceAt(const QString &address)
{
    auto backend = std::make_unique<TrelTest::DnsSdTableBackend>();
    backend->instances = {QStringLiteral("printer one")};
    backend->hosts.insert(QStringLiteral("printer one"), QStringLiteral(" p1.local. "));
    if (!address.isEmpty())
        backend->addresses.insert(QStringLiteral("p1.local."), address);
    auto *discovery = new TrelDNSServiceDiscovery(std::move(backend));
    discovery->setWaitMs(200);
    return discovery;
}

enum class Greeting { Identity, Refusing, Silent, Endless, Dripping, TwoWordsUnsafe };

// Plays the printer's side of one connection. The slow branches are capped at 10 s or end with
// their text, so a probe that never hangs up cannot hold the server for good.
void greet(ScriptedFtpPeer &peer, Greeting greeting)
{
    QElapsedTimer timer;
    timer.start();
    // The zero wait lets the socket notice a hang-up without an event loop, and whatever the
    // client sent is thrown away unread. False once the client has gone or 10 s have passed.
    const auto alive = [&] {
        peer.socket()->waitForReadyRead(0);
        peer.socket()->readAll();
        return timer.elapsed() < 10000 && peer.socket()->state() == QAbstractSocket::ConnectedState;
    };
    switch (greeting) {
    case Greeting::Identity:
        peer.send("220 REVID_SN1_Lab ready\r\n");
        peer.answerAll("221 bye\r\n");
        return;
    case Greeting::Refusing:
        peer.send("421 REVID_SN1_Lab busy\r\n");
        return;
    case Greeting::Silent:
        peer.stayQuiet(10000);
        return;
    case Greeting::Endless:
        while (alive()) {
            // In FTP a hyphen after the code means that more lines follow. The closing "220 " line
            // never comes, so a reader that waits for it has to stop by a limit of its own.
            peer.socket()->write("220-REVID_SN1_Lab and more\r\n");
            peer.socket()->waitForBytesWritten(100);
            QThread::msleep(2);
        }
        return;
    case Greeting::Dripping:
        // 25 bytes at 150 ms each take about 3.75 s. Some data arrives all the time, so a time-out
        // that restarts with every read would not fire; only a deadline over the whole greeting
        // ends the probe at 800 ms.
        for (const char c : QByteArray("220 REVID_SN1_Lab ready\r\n")) {
            if (!alive())
                return;
            peer.socket()->write(&c, 1);
            peer.socket()->waitForBytesWritten(100);
            QThread::msleep(150);
        }
        return;
    case Greeting::TwoWordsUnsafe:
        peer.send("220 REVID_SN1_../../etc ready\r\n");
        peer.answerAll("221 bye\r\n");
        return;
    }
}

} // namespace

// Each test pairs a table-driven discovery with a peer or a plain listener on loopback, starts the
// search and lets the event loop deliver the signals to a spy.
class tst_PrinterSearch : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void unresolvedInstances();
    void reachability();
    void destructionStopsAHeldProbe();
};

void tst_PrinterSearch::records_data()
{
    QTest::addColumn<int>("greeting");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("isPrinter");
    QTest::newRow("identity") << int(Greeting::Identity) << "REVID_SN1_Lab" << true;
    QTest::newRow("refusing greeting") << int(Greeting::Refusing) << "" << false;
    QTest::newRow("silent peer") << int(Greeting::Silent) << "" << false;
    QTest::newRow("endless greeting") << int(Greeting::Endless) << "" << false;
    QTest::newRow("dripping greeting") << int(Greeting::Dripping) << "" << false;
    // The one row where token and verdict part ways: the token is reported as sent, but an alias
    // holding "../" keeps the record from counting as a printer.
    QTest::newRow("alias with a path")
        << int(Greeting::TwoWordsUnsafe) << "REVID_SN1_../../etc" << false;
}

void tst_PrinterSearch::records()
{
    QFETCH(int, greeting);
    QFETCH(QString, token);
    QFETCH(bool, isPrinter);
    ScriptedFtpServer server(
        [greeting](ScriptedFtpPeer &peer) { greet(peer, Greeting(greeting)); });
    const quint16 port = server.begin();
    QVERIFY(port > 0);
    TrelPrinterSearch search(oneInstanceAt(QStringLiteral("127.0.0.1")));
    QSignalSpy finished(&search, &TrelPrinterSearch::searchFinished);

    // The owner's thread keeps answering while the probe waits.
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start(10);
    QElapsedTimer elapsed;
    elapsed.start();
    search.search(port, 800);
    // Checked before the event loop runs again, so search() itself must have set the state.
    QVERIFY(search.isSearching());
    QVERIFY(finished.wait(10000));
    // The 2 s of slack still leave the bound at 2.8 s, below the 3.75 s of the dripping greeting
    // and the 10 s of the silent and endless ones. Sitting a peer out therefore fails here.
    QVERIFY2(elapsed.elapsed() < 800 + 2000, qPrintable(QString::number(elapsed.elapsed())));
    // A free thread could tick about 80 times in 800 ms, so five is a lenient floor. Quick
    // greetings are left out because they may finish before five ticks.
    if (greeting == int(Greeting::Silent) || greeting == int(Greeting::Dripping))
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    QVERIFY(!search.isSearching());

    // A value of another type would convert to an empty list, so the size is checked before
    // first() is used.
    const auto found = finished.first().first().value<QList<TrelFoundPrinter>>();
    QCOMPARE(found.size(), 1);
    const TrelFoundPrinter &printer = found.first();
    QCOMPARE(printer.instance, QStringLiteral("printer one"));
    QCOMPARE(printer.hostName, QStringLiteral("p1.local."));
    QCOMPARE(printer.address, QStringLiteral("127.0.0.1"));
    QCOMPARE(printer.token, token);
    QCOMPARE(printer.isPrinter(), isPrinter);
    // "REVID_SN1_Lab" is cut at the underscores: "SN1" is the serial and "Lab" the alias, while
    // the type name is not the literal first part.
    if (isPrinter) {
        QCOMPARE(printer.identity.typeName, QStringLiteral("KOVA D"));
        QCOMPARE(printer.identity.serial, QStringLiteral("SN1"));
        QCOMPARE(printer.identity.alias, QStringLiteral("Lab"));
    }
}

void tst_PrinterSearch::unresolvedInstances()
{
    // A host without an address is never probed; an instance without a host says so.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    auto backend = std::make_unique<TrelTest::DnsSdTableBackend>();
    backend->instances = {QStringLiteral("no host"), QStringLiteral("no address")};
    backend->hosts.insert(QStringLiteral("no address"), QStringLiteral("p2.local."));
    auto *discovery = new TrelDNSServiceDiscovery(std::move(backend));
    TrelPrinterSearch search(discovery);
    QSignalSpy finished(&search, &TrelPrinterSearch::searchFinished);
    search.search(listener.serverPort(), 500);
    QVERIFY(finished.wait(10000));
    const auto found = finished.first().first().value<QList<TrelFoundPrinter>>();
    QCOMPARE(found.size(), 2);
    // Records follow the order of the instance table, so index 0 is "no host" and index 1 "no
    // address".
    QVERIFY(found.at(0).hostName.isEmpty());
    QCOMPARE(found.at(1).hostName, QStringLiteral("p2.local."));
    QVERIFY(found.at(1).address.isEmpty());
    QVERIFY(!found.at(0).isPrinter() && !found.at(1).isPrinter());
    // A connection made during the search would still be queued at the listener and show up here.
    QVERIFY(!listener.waitForNewConnection(100));
}

void tst_PrinterSearch::reachability()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    TrelPrinterSearch search(oneInstanceAt(QString()));
    QSignalSpy answers(&search, &TrelPrinterSearch::reachabilityChecked);
    QElapsedTimer elapsed;
    elapsed.start();
    // An address that never answers, one that is no address, one that listens.
    search.checkReachable({QStringLiteral("10.255.255.1"), QStringLiteral("printer.local"),
                           QStringLiteral("127.0.0.1")},
                          listener.serverPort(), 300);
    // Far less than the 300 ms allowed per check, so the call must return before the first address
    // has been given up.
    QVERIFY(elapsed.elapsed() < 100);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 3, 5000);
    // Answers keep the order of the request, although loopback could reply long before the first
    // address times out.
    QCOMPARE(answers.at(0), (QList<QVariant>{QStringLiteral("10.255.255.1"), false}));
    QCOMPARE(answers.at(1), (QList<QVariant>{QStringLiteral("printer.local"), false}));
    QCOMPARE(answers.at(2), (QList<QVariant>{QStringLiteral("127.0.0.1"), true}));
}

void tst_PrinterSearch::destructionStopsAHeldProbe()
{
    ScriptedFtpServer server([](ScriptedFtpPeer &peer) { peer.stayQuiet(10000); });
    const quint16 port = server.begin();
    QVERIFY(port > 0);
    auto search = std::make_unique<TrelPrinterSearch>(oneInstanceAt(QStringLiteral("127.0.0.1")));
    search->search(port, 60000);
    // Without this wait the reset could come before the probe has reached the peer, and nothing
    // would be held.
    QTRY_VERIFY_WITH_TIMEOUT(server.connected(), 5000);
    QElapsedTimer elapsed;
    elapsed.start();
    // The peer stays quiet for 10 s and the probe may wait 60 s, so finishing within 1 s means the
    // destructor cut the wait short.
    search.reset();
    QVERIFY2(elapsed.elapsed() < 1000, qPrintable(QString::number(elapsed.elapsed())));
}

TREL_TEST_GUILESS_MAIN(tst_PrinterSearch)

#include "tst_printersearch.moc"
