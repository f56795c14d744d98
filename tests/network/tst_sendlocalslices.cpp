// The slice upload worker against pyftpdlib on 127.0.0.1 and silent peers.

#include "network/TrelPrinterFtp.h"
#include "network/TrelSendLocalSlices.h"
#include "scenegraph/TrelProgressHandler.h"

#include "TrelFtpTestServers.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMutex>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

// Guards g_log: the worker logs from its own thread while takeLog runs in the test's thread.
QMutex g_logMutex;
QStringList g_log;

void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&g_logMutex);
    g_log.append(text);
}

// Hands over the collected lines and leaves the list empty, so each call returns only what was
// logged since the last one.
QStringList takeLog()
{
    QMutexLocker lock(&g_logMutex);
    return std::exchange(g_log, {});
}

// Sent commands of the protocol log, in order ("> DELE a.tslr").
QStringList sentCommands(const QStringList &log)
{
    QStringList commands;
    for (const QString &line : log) {
        // Only lines marked "> " are commands; replies and other messages are skipped.
        if (line.startsWith(QLatin1String("> ")))
            commands.append(line.mid(2).trimmed());
    }
    return commands;
}

// One run of the worker: its signals in order, as "finished" and "level|title|text".
struct Run
{
    // Filled under a lock while the worker runs; the tests read it after the worker has ended.
    QStringList events;
    QStringList commands; // sent commands of the protocol log, in order
    // Atomic because the signal handler raises it in the thread that emits, not in the test's
    // thread.
    std::atomic<int> percentUpdates{0};
};

} // namespace

// Most tests follow one path: start a server, plant files in its root, configure a worker, give it
// a package from the temporary directory and pass it to runWorker. The checks then compare the
// signals in order, the FTP commands sent and the files left on the server. The command checks
// depend on the message handler and the debug category that initTestCase sets.
class tst_SendLocalSlices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void missingPackage();
    void keepsOldPackagesOfKova_data();
    void keepsOldPackagesOfKova();
    void clearsOtherPrinters();
    void emptyRootSendsNoDelete();
    void refusedDeleteKeepsLaterNames();
    void progressSteps_data();
    void progressSteps();
    void refusedLogin();
    void silentPrinterFailsAndWorkerRestarts();

private:
    void configure(TrelSendLocalSlices &worker, const TrelTest::PyFtpServer &server,
                   const QString &type);
    QString package(const QString &name, const QByteArray &bytes);
    void runWorker(TrelSendLocalSlices &worker, Run &run);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SendLocalSlices::initTestCase()
{
    // The sent commands are read from the debug output of this category; with it off,
    // Run::commands would stay empty.
    QLoggingCategory::setFilterRules(QStringLiteral("trel.network.ftp.debug=true"));
    // From here on Qt messages land in g_log, and collect passes none of them on to the console.
    qInstallMessageHandler(collect);
}

void tst_SendLocalSlices::init()
{
    // Replacing the pointer also deletes the previous test's directory with its packages, so no
    // test finds files of another.
    m_dir = std::make_unique<QTemporaryDir>();
    // Drops lines logged between tests, which would otherwise count as commands of the next run.
    takeLog();
}

// Points the worker at the server with the account that server accepts. The type name matters:
// with "KOVA" and "KOVA D" the worker leaves old packages alone, with "CREST 2 PLUS" it deletes
// them before the upload. The file name and the timeouts are left to the caller.
void tst_SendLocalSlices::configure(TrelSendLocalSlices &worker,
                                    const TrelTest::PyFtpServer &server, const QString &type)
{
    worker.setHostIP(QStringLiteral("127.0.0.1"));
    worker.setPort(server.port());
    worker.setUserNameAndPwd(server.options().user, server.options().password);
    worker.printerTypeName = type;
    worker.printerDisplayName = QStringLiteral("Lab printer");
}

// Writes a package into this test's directory and returns its full path. The worker stores it on
// the printer under the bare file name, so "case 1.tslr" ends up in the server's root.
QString tst_SendLocalSlices::package(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    TrelTest::writeFile(path, bytes);
    return path;
}

// Runs the worker once, from start to end, and fills run. It can be called again with the same
// worker and a new Run, since the connections are removed at the end.
void tst_SendLocalSlices::runWorker(TrelSendLocalSlices &worker, Run &run)
{
    QMutex mutex;
    auto add = [&](const QString &event) {
        QMutexLocker lock(&mutex);
        run.events.append(event);
    };
    // All three connections are direct: this thread blocks in wait() below and runs no event loop,
    // so queued calls would not have been delivered by the time the events are compared. The
    // handlers therefore run in the emitting thread, which is why add() takes a lock.
    QMetaObject::Connection a = connect(
        &worker, &TrelSendLocalSlices::sendFinished, this, [&] { add(QStringLiteral("finished")); },
        Qt::DirectConnection);
    QMetaObject::Connection b = connect(
        &worker, &TrelSendLocalSlices::SendToMessage, this,
        [&](int level, const QString &title, const QString &msg) {
            add(QString::number(level) + QLatin1Char('|') + title + QLatin1Char('|') + msg);
        },
        Qt::DirectConnection);
    QMetaObject::Connection c = connect(
        worker.progressHandler(), &TrelDefaltProgressHandler::percentUpdate, this,
        [&] { ++run.percentUpdates; }, Qt::DirectConnection);
    worker.start();
    QVERIFY(worker.wait(60000));
    disconnect(a);
    disconnect(b);
    disconnect(c);
    // The password never shows in a message or in the debug output.
    const QStringList log = takeLog();
    // Taken after the worker has ended, so the list holds the whole session up to its last
    // command.
    run.commands = sentCommands(log);
    // Checked on every run, over both the messages to the user and the whole log.
    const QString joined = run.events.join(QLatin1Char('\n')) + log.join(QLatin1Char('\n'));
    QVERIFY(!joined.contains(QStringLiteral("Test4Secret")));
}

void tst_SendLocalSlices::missingPackage()
{
    // A real listener on a port the system picks: a worker that tried to connect would succeed and
    // be noticed, where a closed port would hide the attempt.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    TrelSendLocalSlices worker;
    worker.setHostIP(QStringLiteral("127.0.0.1"));
    worker.setPort(listener.serverPort());
    const QString missing = m_dir->filePath(QStringLiteral("gone.tslr"));
    worker.setFileName(missing);
    Run run;
    runWorker(worker, run);
    // "finished" comes before the message, here and in the other runs that end with one; the order
    // is part of the comparison.
    QCOMPARE(run.events,
             (QStringList{QStringLiteral("finished"),
                          QStringLiteral("1|Warning|Slice File: %1.is not exit.Please slice first.")
                              .arg(missing)}));
    // No event loop ran here during the worker's run, so a connection made then would still be
    // pending and be reported at once.
    QVERIFY(!listener.waitForNewConnection(100)); // no connection was made
}

void tst_SendLocalSlices::keepsOldPackagesOfKova_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("KOVA") << "KOVA";
    QTest::newRow("KOVA D") << "KOVA D";
}

void tst_SendLocalSlices::keepsOldPackagesOfKova()
{
    QFETCH(QString, type);
    TrelTest::PyFtpServer server;
    QVERIFY(server.start());
    // The witness: it must be unchanged after the upload.
    TrelTest::writeFile(server.path("old.tslr"), "old");
    TrelSendLocalSlices worker;
    configure(worker, server, type);
    const QByteArray bytes(300000, 'k');
    worker.setFileName(package(QStringLiteral("case 1.tslr"), bytes));
    Run run;
    runWorker(worker, run);
    QCOMPARE(
        run.events,
        (QStringList{QStringLiteral("finished"),
                     QStringLiteral(
                         "0|Info|Slice has been sent to your printer:Lab printer successfully.")}));
    QCOMPARE(TrelTest::readAll(server.path("old.tslr")), QByteArray("old"));
    // For these types the worker does not even ask for the listing, let alone delete. The upload
    // itself is checked last, byte for byte, under a name with a space in it.
    QVERIFY(!run.commands.contains(QStringLiteral("NLST /")));
    QVERIFY(run.commands.filter(QStringLiteral("DELE")).isEmpty());
    QCOMPARE(TrelTest::readAll(server.path("case 1.tslr")), bytes);
}

void tst_SendLocalSlices::clearsOtherPrinters()
{
    TrelTest::PyFtpServer::Options options;
    options.printerListing = true; // the root lists the folder as "/Printed"
    TrelTest::PyFtpServer server(options);
    QVERIFY(server.start());
    TrelTest::writeFile(server.path("a.tslr"), "a");
    TrelTest::writeFile(server.path("b.tslr"), "b");
    QDir(server.root()).mkdir(QStringLiteral("Printed"));
    TrelTest::writeFile(server.path("Printed/done.tslr"), "d");
    // Has the same name as the package to be sent, so the worker first deletes it with the others
    // and then stores the new one.
    TrelTest::writeFile(server.path("new.tslr"), "replaced");
    TrelSendLocalSlices worker;
    configure(worker, server, QStringLiteral("CREST 2 PLUS"));
    const QByteArray bytes(70000, 'n');
    worker.setFileName(package(QStringLiteral("new.tslr"), bytes));
    Run run;
    runWorker(worker, run);
    QCOMPARE(run.events.size(), 2);
    QVERIFY(run.events.at(1).startsWith(QLatin1String("0|Info|")));
    // Cuts off the sign-in and the commands that prepare the listing, so only the steps from the
    // listing on are compared.
    const QStringList tail = run.commands.mid(run.commands.indexOf(QStringLiteral("NLST /")));
    // One DELE for each package the listing names, in order and all before STOR, and none for the
    // folder "/Printed". The PASV belongs to the upload, as FTP opens a new data connection for
    // each transfer.
    QCOMPARE(tail, (QStringList{QStringLiteral("NLST /"), QStringLiteral("DELE a.tslr"),
                                QStringLiteral("DELE b.tslr"), QStringLiteral("DELE new.tslr"),
                                QStringLiteral("TYPE I"), QStringLiteral("PASV"),
                                QStringLiteral("STOR /new.tslr"), QStringLiteral("QUIT")}));
    QVERIFY(run.commands.contains(QStringLiteral("PASS ****")));
    QVERIFY(!QFile::exists(server.path("a.tslr")));
    QVERIFY(!QFile::exists(server.path("b.tslr")));
    QVERIFY(QFile::exists(server.path("Printed/done.tslr")));
    QCOMPARE(TrelTest::readAll(server.path("new.tslr")), bytes);
}

void tst_SendLocalSlices::emptyRootSendsNoDelete()
{
    TrelTest::PyFtpServer server;
    QVERIFY(server.start());
    TrelSendLocalSlices worker;
    configure(worker, server, QStringLiteral("CREST 2 PLUS"));
    worker.setFileName(package(QStringLiteral("only.tslr"), "x"));
    Run run;
    runWorker(worker, run);
    QCOMPARE(run.events.size(), 2);
    QVERIFY(run.events.at(1).startsWith(QLatin1String("0|")));
    // The listing is requested but comes back empty. It must not turn into a DELE with an empty
    // name, and the upload has to go on as usual.
    QVERIFY(run.commands.contains(QStringLiteral("NLST /")));
    QVERIFY(run.commands.filter(QStringLiteral("DELE")).isEmpty());
    QCOMPARE(TrelTest::readAll(server.path("only.tslr")), QByteArray("x"));
}

void tst_SendLocalSlices::refusedDeleteKeepsLaterNames()
{
    TrelTest::PyFtpServer::Options options;
    // The server turns down this one name, the middle of the three planted below.
    options.refuseDelete = QStringList{QStringLiteral("b.tslr")};
    TrelTest::PyFtpServer server(options);
    QVERIFY(server.start());
    for (const char *name : {"a.tslr", "b.tslr", "c.tslr"})
        TrelTest::writeFile(server.path(QLatin1String(name)), name);
    TrelSendLocalSlices worker;
    configure(worker, server, QStringLiteral("CREST 2 PLUS"));
    worker.setFileName(package(QStringLiteral("up.tslr"), "payload"));
    Run run;
    runWorker(worker, run);
    // The warning comes before "finished" because it is raised during the clean-up, ahead of the
    // upload. The refusal does not stop the upload, so the run still ends with the success
    // message.
    QCOMPARE(
        run.events,
        (QStringList{QStringLiteral("1|Warning|Failed to delete slice file [ b.tslr ]"),
                     QStringLiteral("finished"),
                     QStringLiteral(
                         "0|Info|Slice has been sent to your printer:Lab printer successfully.")}));
    QVERIFY(!QFile::exists(server.path("a.tslr")));
    QVERIFY(QFile::exists(server.path("b.tslr")));
    // The clean-up stops at the first refusal: a.tslr is gone, b.tslr was refused, and c.tslr
    // stays although the server would have let it go.
    QVERIFY(QFile::exists(server.path("c.tslr")));
    QCOMPARE(TrelTest::readAll(server.path("up.tslr")), QByteArray("payload"));
}

void tst_SendLocalSlices::progressSteps_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("minUpdates");
    QTest::addColumn<int>("maxUpdates");
    QTest::newRow("50 bytes: none") << 50 << 0 << 0;
    // About one update for each percent: 10 MB are 10485760 bytes, so a step is some 104858 bytes.
    // The range of 95 to 105 leaves room for how the data is split into blocks.
    QTest::newRow("10 MB: about 100") << 10 * 1024 * 1024 << 95 << 105;
}

void tst_SendLocalSlices::progressSteps()
{
    QFETCH(int, size);
    QFETCH(int, minUpdates);
    QFETCH(int, maxUpdates);
    TrelTest::PyFtpServer server;
    QVERIFY(server.start());
    TrelSendLocalSlices worker;
    configure(worker, server, QStringLiteral("KOVA"));
    worker.setFileName(package(QStringLiteral("big.tslr"), QByteArray(size, 'b')));
    Run run;
    runWorker(worker, run);
    QVERIFY2(run.percentUpdates >= minUpdates && run.percentUpdates <= maxUpdates,
             qPrintable(QString::number(run.percentUpdates)));
    // Also covers the 50-byte row, where no update at all must still mean a complete file.
    QCOMPARE(QFileInfo(server.path("big.tslr")).size(), qint64(size));
}

void tst_SendLocalSlices::refusedLogin()
{
    TrelTest::PyFtpServer server;
    QVERIFY(server.start());
    TrelSendLocalSlices worker;
    configure(worker, server, QStringLiteral("KOVA"));
    // Has to follow configure, which sets the account that the server would accept.
    worker.setUserNameAndPwd(QStringLiteral("pftp"), QStringLiteral("wrong"));
    worker.setFileName(package(QStringLiteral("x.tslr"), "x"));
    Run run;
    runWorker(worker, run);
    // A refused sign-in has its own text, apart from the connection failure that a silent printer
    // gives, so the user knows to check the account and not the network.
    QCOMPARE(run.events,
             (QStringList{QStringLiteral("finished"),
                          QStringLiteral("1|Warning|The printer Lab printer did not accept "
                                         "the sign-in: the user name or password of the printer "
                                         "account is wrong.\nCheck the printer account in the "
                                         "settings and try again.")}));
    QVERIFY(!QFile::exists(server.path("x.tslr")));
}

void tst_SendLocalSlices::silentPrinterFailsAndWorkerRestarts()
{
    // The peer takes the connection but sends nothing for 5000 ms, not even the greeting an FTP
    // client waits for.
    TrelTest::ScriptedFtpServer silent(
        [](TrelTest::ScriptedFtpPeer &peer) { peer.stayQuiet(5000); });
    QVERIFY(silent.begin());
    TrelSendLocalSlices worker;
    worker.setHostIP(QStringLiteral("127.0.0.1"));
    worker.setPort(silent.port());
    TrelFtpTimeouts timeouts;
    // Far below the 5000 ms of silence, so it is the worker that gives up and not the peer.
    timeouts.connectMs = 300;
    timeouts.transferMs = 1000;
    worker.setTimeouts(timeouts);
    worker.printerDisplayName = QStringLiteral("Lab printer");
    worker.setFileName(package(QStringLiteral("x.tslr"), "x"));
    Run first;
    QElapsedTimer timer;
    timer.start();
    runWorker(worker, first);
    // Under 3000 ms the run can only have ended through the worker's own timeouts.
    QVERIFY(timer.elapsed() < 3000);
    QCOMPARE(first.events,
             (QStringList{QStringLiteral("finished"),
                          QStringLiteral("1|Warning|Failed to connect the printer:Lab "
                                         "printer.\nPlease check Network and try again.")}));

    TrelTest::PyFtpServer server;
    QVERIFY(server.start());
    // The same worker object gets a new address, account and type but keeps its file name and
    // short timeouts. Nothing of the failed first run may hinder the second.
    configure(worker, server, QStringLiteral("KOVA"));
    Run second;
    runWorker(worker, second);
    QCOMPARE(second.events.size(), 2);
    QVERIFY(second.events.at(1).startsWith(QLatin1String("0|")));
}

TREL_TEST_GUILESS_MAIN(tst_SendLocalSlices)
#include "tst_sendlocalslices.moc"
