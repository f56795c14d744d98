// The slice upload against hostile and broken FTP peers on 127.0.0.1: every step
// ends under its own deadline, however the bytes arrive, the package stays on
// disk, a cancel ends a dripping upload, and only slice packages are deleted.

#include "network/TrelPrinterFtp.h"
#include "network/TrelSendLocalSlices.h"

#include "TrelFtpTestServers.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using TrelTest::ScriptedFtpPeer;
using TrelTest::ScriptedFtpServer;

// Bounds of the runs here: short, so that a row that waited for a default
// time-out instead of its deadline shows.
TrelFtpTimeouts hostileTimeouts()
{
    TrelFtpTimeouts timeouts;
    timeouts.connectMs = 1000;
    timeouts.commandMs = 1000;
    timeouts.transferMs = 1500;
    timeouts.quitMs = 500;
    // At this rate the 64 MiB package comes to 62.5 ms, so time granted for a package's size adds
    // next to nothing to the bounds the tests check.
    timeouts.uploadBytesPerSecond = 1024 * 1024 * 1024;
    return timeouts;
}

// A script never outlives this, whatever the client does.
constexpr int kScriptLimitMs = 12000;

bool peerAlive(QTcpSocket *socket)
{
    // A wait of 0 ms lets the socket take in pending data or a disconnect, since no event loop
    // runs in these loops. What arrives is thrown away, commands included, so call this only where
    // the script has no further use for them.
    socket->waitForReadyRead(0);
    socket->readAll();
    return socket->state() == QAbstractSocket::ConnectedState;
}

// Sends the bytes over and over (or once, a byte at a time, with pauses) until the
// client leaves or the script limit passes.
void sendForever(ScriptedFtpPeer &peer, const QByteArray &bytes, int pauseMs = 2)
{
    QElapsedTimer timer;
    timer.start();
    // The client's leaving is checked before each write, so the loop ends soon after the client
    // gives up; the time limit ends it for a client that does not.
    while (timer.elapsed() < kScriptLimitMs && peerAlive(peer.socket())) {
        peer.socket()->write(bytes);
        // Pushes the bytes out, which would otherwise wait for an event loop, and holds the loop
        // for 100 ms at most when the client has stopped reading.
        peer.socket()->waitForBytesWritten(100);
        QThread::msleep(pauseMs);
    }
}

void drip(ScriptedFtpPeer &peer, const QByteArray &bytes, int everyMs)
{
    QElapsedTimer timer;
    timer.start();
    for (const char c : bytes) {
        if (timer.elapsed() > kScriptLimitMs || !peerAlive(peer.socket()))
            return;
        peer.socket()->write(&c, 1);
        peer.socket()->waitForBytesWritten(100);
        // The pause is cut into 50 ms pieces, eight for a pause of 400 ms, so that a client that
        // leaves is noticed within one piece and not after the whole pause.
        for (int waited = 0; waited < everyMs && peerAlive(peer.socket()); waited += 50)
            QThread::msleep(50);
    }
}

// What a step of the exchange does instead of answering as a server should.
enum class Fault {
    // With None the script behaves as a working server and goes on reading commands after the
    // upload. With another fault that gets as far as STOR, it ends there.
    None,
    EndlessGreeting,
    EndlessReplyAfterLogin,
    EndlessLine,
    DrippingGreeting,
    DataNeverRead,
    NoFinalReply,
    ResetMidUpload,
    WrongReplyCodes,
    PassiveElsewhere,
    DrippingDataRead,
};

// Shared by reference between the test and the script, so it has to outlive the server. The fault
// and the listing are set before the server starts and only read after that.
struct Script
{
    Fault fault = Fault::None;
    QByteArray listing; // the root's NLST listing
    // Atomic because the script sets it while the test's own thread is blocked waiting for the
    // upload.
    std::atomic<bool> connectedElsewhere{false};
};

void acceptUpload(ScriptedFtpPeer &peer, Script &script)
{
    QTcpSocket *data = peer.acceptData();
    if (!data) {
        peer.send("425 no data connection\r\n");
        return;
    }
    // Owns the data socket from here on, so each return below also closes the data connection.
    std::unique_ptr<QTcpSocket> guard(data);
    switch (script.fault) {
    // The data connection stays open and unread, so the client's writes stall once the buffers are
    // full. Only the control connection is watched, to learn when the client has given up.
    case Fault::DataNeverRead: {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kScriptLimitMs && peerAlive(peer.socket()))
            QThread::msleep(20);
        return;
    }
    case Fault::DrippingDataRead: {
        QElapsedTimer timer;
        timer.start();
        char byte;
        // One byte is asked for per turn of about 200 ms, so the connection is slow but not dead.
        // A time-out that starts again at each sign of progress would not end such an upload.
        while (timer.elapsed() < kScriptLimitMs && peerAlive(peer.socket())) {
            data->waitForReadyRead(0);
            data->read(&byte, 1);
            QThread::msleep(200);
        }
        return;
    }
    case Fault::ResetMidUpload:
        // Waits for the first data so that the cut falls into the upload. Both connections are
        // then dropped, which leaves the client without a final reply and without an answer to
        // QUIT.
        data->waitForReadyRead(2000);
        data->read(1000);
        data->abort();
        peer.socket()->abort();
        return;
    default:
        break;
    }
    // The data is read before any final reply goes out. In the NoFinalReply case the whole package
    // has thus been taken, and what gets tested is the wait for the 226 alone.
    ScriptedFtpPeer::readToEnd(data, 3000);
    if (script.fault == Fault::NoFinalReply) {
        peer.stayQuiet(kScriptLimitMs);
        return;
    }
    peer.send("226 stored\r\n");
}

void runScript(ScriptedFtpPeer &peer, Script &script)
{
    // These cases take the place of the greeting and end the script. Faults that act later get a
    // normal greeting and enter the command loop below.
    switch (script.fault) {
    case Fault::EndlessGreeting:
        sendForever(peer, "220-welcome, and more welcome\r\n");
        return;
    case Fault::EndlessLine:
        // A valid start of a closing line, but its line end does not come, so a client that reads
        // up to the LF has only its deadline to stop it.
        peer.send("220 ");
        sendForever(peer, QByteArray(512, 'x'));
        return;
    // The greeting is 21 bytes long, so at 400 ms each it takes about 8.4 s, against a connect
    // deadline of 1 s.
    case Fault::DrippingGreeting:
        // Each byte well within a single wait, the whole far past the step's deadline.
        drip(peer, "220 REVID_SN1 ready\r\n", 400);
        return;
    default:
        peer.send("220 REVID_SN1_Lab ready\r\n");
    }
    for (;;) {
        const QByteArray command = peer.readCommand(kScriptLimitMs);
        if (command.isEmpty())
            return;
        // The whole first word is compared, in upper case, so the client's letter case does not
        // matter.
        const QByteArray verb = command.split(' ').value(0).toUpper();
        if (verb == "USER") {
            if (script.fault == Fault::WrongReplyCodes) {
                // A preliminary reply where a password request or a welcome belongs.
                peer.send("150 odd\r\n");
                // Every further command gets the same 150, so the client is not helped along by a
                // proper answer later.
                peer.answerAll("150 odd\r\n");
                return;
            }
            peer.send("331 password\r\n");
        } else if (verb == "PASS") {
            peer.send("230 in\r\n");
            // The sign-in succeeds first. The command after it is then answered with "200-" lines
            // only, a multi-line reply whose closing "200 " line does not come.
            if (script.fault == Fault::EndlessReplyAfterLogin) {
                peer.readCommand(3000);
                sendForever(peer, "200-still talking\r\n");
                return;
            }
        } else if (verb == "TYPE") {
            peer.send("200 type\r\n");
        } else if (verb == "PASV") {
            if (script.fault == Fault::PassiveElsewhere) {
                // Names another host, which listens; the client must not go there.
                auto elsewhere = std::make_shared<QTcpServer>();
                elsewhere->listen(QHostAddress(QStringLiteral("127.0.0.2")), 0);
                const quint16 port = elsewhere->serverPort();
                // The port is split into high and low byte as the reply format demands: 50000
                // becomes 195,80.
                peer.send("227 Entering Passive Mode (127,0,0,2," + QByteArray::number(port >> 8)
                          + ',' + QByteArray::number(port & 0xff) + ")\r\n");
                // The next command is read first, then the listener is asked. A connection made in
                // the meantime waits in the listener's queue, so it is still found.
                const QByteArray next = peer.readCommand(3000);
                if (elsewhere->waitForNewConnection(1500))
                    script.connectedElsewhere = true;
                peer.send("425 no\r\n");
                if (next.isEmpty())
                    return;
                // Goes back to reading commands, so that the client's QUIT still gets its answer.
                continue;
            }
            peer.send(peer.listenData());
        } else if (verb == "NLST") {
            peer.send("150 listing\r\n");
            // Unlike the upload script of the control tests, the 150 goes out before the accept. A
            // client that connected earlier is waiting in the listener's queue, so both orders
            // work.
            if (QTcpSocket *data = peer.acceptData()) {
                data->write(script.listing);
                data->waitForBytesWritten(2000);
                data->disconnectFromHost();
                // disconnectFromHost() may already have finished, and waiting on an unconnected
                // socket would only fail with a warning.
                if (data->state() != QAbstractSocket::UnconnectedState)
                    data->waitForDisconnected(1000);
                delete data;
            }
            peer.send("226 listed\r\n");
        } else if (verb == "DELE") {
            peer.send("250 deleted\r\n");
        } else if (verb == "STOR") {
            peer.send("150 go\r\n");
            acceptUpload(peer, script);
            // After a faulty upload the script has nothing more to say, so the client's QUIT goes
            // unanswered and has to end under its own deadline.
            if (script.fault != Fault::None)
                return;
        } else if (verb == "QUIT") {
            peer.send("221 bye\r\n");
            return;
        } else {
            peer.send("502 no\r\n");
        }
    }
}

// The result of one upload() run. If the server could not start, it keeps these defaults, and a
// test that expects one finish or a message then fails.
struct Outcome
{
    QStringList messages; // "level|text"
    int finished = 0;
    // Counted from the worker's start, or from the cancel in a run that is cancelled.
    qint64 elapsedMs = 0;
};

} // namespace

// Most of the work is in upload(), which runs one worker against one script and returns what it
// reported. The test that destroys the worker sets up its own run, because upload() keeps its
// worker until the run is over.
class tst_FtpHostile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void everyStepEndsUnderItsDeadline_data();
    void everyStepEndsUnderItsDeadline();
    void cancelEndsADrippingUpload();
    void destroyingTheWorkerCancelsFirst();
    void onlyPackagesAreDeleted();
    void deadlinesAreSettings();

private:
    // Runs one upload against the script; cancelAfterMs >= 0 cancels once the
    // upload's data flows plus that long.
    Outcome upload(Script &script, const QString &type, qint64 bytes, ScriptedFtpServer **server,
                   const TrelFtpTimeouts &timeouts = hostileTimeouts(), int cancelAfterMs = -1);
    QString m_package;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_FtpHostile::init()
{
    // Qt Test calls init() before each test function and each data row. The assignment deletes the
    // previous directory, so each run starts without a package left from the last one.
    m_dir = std::make_unique<QTemporaryDir>();
    m_package = m_dir->filePath(QStringLiteral("case.tslr"));
}

Outcome tst_FtpHostile::upload(Script &script, const QString &type, qint64 bytes,
                               ScriptedFtpServer **server, const TrelFtpTimeouts &timeouts,
                               int cancelAfterMs)
{
    TrelTest::writeFile(m_package, QByteArray(bytes, 'p'));
    // Allocated on the heap and handed to the caller, who owns it, so that the received commands
    // can still be read after this returns. The pointer is set before begin(), so the caller can
    // free the server on the early return too.
    auto *scripted
        = new ScriptedFtpServer([&script](ScriptedFtpPeer &peer) { runScript(peer, script); });
    *server = scripted;
    const quint16 port = scripted->begin();
    Outcome outcome;
    if (port == 0)
        return outcome;
    TrelSendLocalSlices worker;
    worker.setHostIP(QStringLiteral("127.0.0.1"));
    worker.setPort(port);
    worker.setUserNameAndPwd(QStringLiteral("pftp"), QStringLiteral("secret"));
    worker.setTimeouts(timeouts);
    worker.printerTypeName = type;
    worker.printerDisplayName = QStringLiteral("Lab");
    worker.setFileName(m_package);
    // Guards the outcome, which the slots below change on the thread that emits the signals.
    QMutex mutex;
    // Direct, because this thread blocks in wait() without an event loop: a queued call would not
    // be delivered before the outcome is returned.
    connect(
        &worker, &TrelSendLocalSlices::sendFinished, this,
        [&] {
            QMutexLocker lock(&mutex);
            ++outcome.finished;
        },
        Qt::DirectConnection);
    connect(
        &worker, &TrelSendLocalSlices::SendToMessage, this,
        [&](int level, const QString &, const QString &text) {
            QMutexLocker lock(&mutex);
            outcome.messages.append(QString::number(level) + QLatin1Char('|') + text);
        },
        Qt::DirectConnection);
    QElapsedTimer timer;
    timer.start();
    worker.start();
    if (cancelAfterMs >= 0) {
        // Cancelling earlier would test another step. The loop waits up to 5 s for STOR to arrive,
        // and the pause after it lets data flow.
        while (!scripted->received().contains("STOR /case.tslr") && timer.elapsed() < 5000)
            QThread::msleep(10);
        QThread::msleep(cancelAfterMs);
        // Restarted just before the cancel, so that the elapsed time leaves out connecting and
        // signing in.
        timer.restart();
        worker.cancel();
    }
    // Only a stop for a run that hangs; the tests check much tighter bounds on the elapsed time.
    worker.wait(30000);
    outcome.elapsedMs = timer.elapsed();
    return outcome;
}

void tst_FtpHostile::everyStepEndsUnderItsDeadline_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("withinMs");
    QTest::addColumn<QString>("message");
    // Level 1 marks a failure and 0 a success. "Lab" is the display name that upload() sets, and
    // the texts are compared whole, line break included.
    const QString connectFailed = QStringLiteral(
        "1|Failed to connect the printer:Lab.\nPlease check Network and try again.");
    const QString loginFailed = QStringLiteral(
        "1|Failed to log in the printer:Lab.\nPlease check Network and try again.");
    const QString sendFailed = QStringLiteral(
        "1|Failed to send slice to your printer:Lab.\nPlease check network and try again.");
    // Deadline of the failing step, plus QUIT's and a margin for a loaded machine.
    QTest::newRow("endless greeting")
        << int(Fault::EndlessGreeting) << 1000 + 1500 << connectFailed;
    // 1000 ms for the connect deadline and 1500 ms of margin: the greeting has to be complete
    // within the time allowed for connecting.
    QTest::newRow("endless line") << int(Fault::EndlessLine) << 1000 + 1500 << connectFailed;
    QTest::newRow("one byte every 400 ms")
        << int(Fault::DrippingGreeting) << 1000 + 1500 << connectFailed;
    // Here the transfer deadline of 1500 ms counts, then 500 ms for QUIT and 1500 ms of margin,
    // 3.5 s in all.
    QTest::newRow("endless reply after login")
        << int(Fault::EndlessReplyAfterLogin) << 1500 + 500 + 1500 << sendFailed;
    QTest::newRow("data connection never read")
        << int(Fault::DataNeverRead) << 1500 + 500 + 1500 << sendFailed;
    QTest::newRow("no final reply") << int(Fault::NoFinalReply) << 1500 + 500 + 1500 << sendFailed;
    QTest::newRow("connection reset mid-upload")
        << int(Fault::ResetMidUpload) << 1500 + 500 + 1500 << sendFailed;
    // The server answers at once, only with the wrong code. The client has to treat the 150 as a
    // failed login and must not wait for a further reply.
    QTest::newRow("wrong reply codes") << int(Fault::WrongReplyCodes) << 1000 + 1500 << loginFailed;
    QTest::newRow("passive reply naming another address")
        << int(Fault::PassiveElsewhere) << 1500 + 500 + 1500 << sendFailed;
}

void tst_FtpHostile::everyStepEndsUnderItsDeadline()
{
    QFETCH(int, fault);
    QFETCH(int, withinMs);
    QFETCH(QString, message);
    Script script;
    script.fault = Fault(fault);
    ScriptedFtpServer *raw = nullptr;
    // Larger than the loopback's buffers, so that a peer that never reads holds the writes.
    const qint64 bytes = script.fault == Fault::DataNeverRead ? 64 * 1024 * 1024 : 300 * 1024;
    const Outcome outcome = upload(script, QStringLiteral("KOVA D"), bytes, &raw);
    // Declared after the script, so the server is destroyed first and its reference to the script
    // stays valid until then.
    std::unique_ptr<ScriptedFtpServer> server(raw);
    QCOMPARE(outcome.finished, 1);
    // Exactly one message, that of the step that failed: a later step must not add a second one.
    QCOMPARE(outcome.messages, QStringList{message});
    QVERIFY2(outcome.elapsedMs < withinMs, qPrintable(QString::number(outcome.elapsedMs)));
    // The size is unchanged, so a failed upload has neither deleted nor cut the local package.
    QCOMPARE(QFileInfo(m_package).size(), bytes);
    // Only the row with the foreign passive address can set this; for the others it holds by
    // itself.
    QVERIFY(!script.connectedElsewhere);
}

void tst_FtpHostile::cancelEndsADrippingUpload()
{
    Script script;
    script.fault = Fault::DrippingDataRead;
    ScriptedFtpServer *raw = nullptr;
    // Long deadlines: only the cancel can end this run soon.
    TrelFtpTimeouts patient = hostileTimeouts();
    patient.transferMs = 60000;
    const Outcome outcome
        = upload(script, QStringLiteral("KOVA D"), 64 * 1024 * 1024, &raw, patient, 300);
    std::unique_ptr<ScriptedFtpServer> server(raw);
    // Far below the 60 s transfer deadline and the script's limit of 12 s, so neither of them can
    // have ended the run.
    QVERIFY2(outcome.elapsedMs < 2000, qPrintable(QString::number(outcome.elapsedMs)));
    // A cancelled run still reports its end once, so that whoever waits for the signal is
    // released.
    QCOMPARE(outcome.finished, 1);
    QVERIFY(outcome.messages.isEmpty()); // a cancel reports no failure
}

void tst_FtpHostile::destroyingTheWorkerCancelsFirst()
{
    Script script;
    script.fault = Fault::DrippingDataRead;
    TrelTest::writeFile(m_package, QByteArray(64 * 1024 * 1024, 'p'));
    ScriptedFtpServer server([&script](ScriptedFtpPeer &peer) { runScript(peer, script); });
    const quint16 port = server.begin();
    QVERIFY(port > 0);
    // Held by a pointer so that the test can choose the moment of destruction, in the middle of
    // the upload.
    auto worker = std::make_unique<TrelSendLocalSlices>();
    // No time-outs are set in this test, so the short bounds of the other runs do not apply and
    // cannot be what ends the upload in time.
    worker->setHostIP(QStringLiteral("127.0.0.1"));
    worker->setPort(port);
    worker->printerTypeName = QStringLiteral("KOVA D");
    worker->setFileName(m_package);
    worker->start();
    // Waits until the server has seen STOR, so that the worker is destroyed while it is uploading
    // and not while it connects.
    QTRY_VERIFY_WITH_TIMEOUT(server.received().contains("STOR /case.tslr"), 5000);
    QElapsedTimer timer;
    timer.start();
    // Neither cancel() nor wait() is called before this: the destructor has to end the running
    // upload by itself.
    worker.reset();
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

void tst_FtpHostile::onlyPackagesAreDeleted()
{
    Script script;
    // Of these eight entries only a.tslr and B.TSLR are plain names with the package suffix, in
    // either letter case. The others have another ending, no ending, a path in front, or nothing
    // before the suffix.
    script.listing = "report.pdf\r\nPrinted\r\n/Printed/old.tslr\r\nsub/inner.tslr\r\n"
                     "a.tslr\r\nB.TSLR\r\n.tslr\r\nnotes.tslr.txt\r\n";
    ScriptedFtpServer *raw = nullptr;
    // The type differs from the one in the other runs; the DELE lines expected below show that a
    // run for it clears packages from the printer.
    const Outcome outcome = upload(script, QStringLiteral("CREST 2 PLUS"), 1000, &raw);
    std::unique_ptr<ScriptedFtpServer> server(raw);
    QCOMPARE(outcome.messages, QStringList{QStringLiteral(
                                   "0|Slice has been sent to your printer:Lab successfully.")});
    QList<QByteArray> deleted;
    for (const QByteArray &line : server->received()) {
        // "DELE " is 5 characters long, so mid(5) leaves the name just as the client sent it.
        if (line.startsWith("DELE "))
            deleted.append(line.mid(5));
    }
    // The order counts as well: the names are deleted in the order in which the listing gives
    // them.
    QCOMPARE(deleted, (QList<QByteArray>{"a.tslr", "B.TSLR"}));
}

void tst_FtpHostile::deadlinesAreSettings()
{
    QSettings settings;
    // Read before anything is stored, so these are the built-in defaults, in milliseconds.
    const TrelFtpTimeouts defaults = TrelFtpTimeouts::fromSettings();
    QCOMPARE(defaults.connectMs, 5000);
    QCOMPARE(defaults.commandMs, 30000);
    QCOMPARE(defaults.transferMs, 30000);
    QCOMPARE(defaults.quitMs, 2000);
    settings.setValue(QLatin1String(TrelPrinterFtpKey::ConnectMs), 700);
    // Stored as text, as a settings file would hold it. It reads as a number, but a negative time
    // is no usable deadline.
    settings.setValue(QLatin1String(TrelPrinterFtpKey::QuitMs), QStringLiteral("-5"));
    const TrelFtpTimeouts read = TrelFtpTimeouts::fromSettings();
    QCOMPARE(read.connectMs, 700);
    QCOMPARE(read.quitMs, 2000); // a bad value keeps the default
    // Removed again, because settings persist: left in place, the 700 would fail the check of the
    // defaults in the next run.
    settings.remove(QLatin1String(TrelPrinterFtpKey::ConnectMs));
    settings.remove(QLatin1String(TrelPrinterFtpKey::QuitMs));
}

TREL_TEST_GUILESS_MAIN(tst_FtpHostile)

#include "tst_ftphostile.moc"
