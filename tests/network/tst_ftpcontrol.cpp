// The FTP client's control connection against a scripted server: replies,
// sign-in, argument checks, passive replies, ASCII conversion, active mode and
// the bounded waits.

#include "network/ftplib.h"

#include "TrelFtpTestServers.h"
#include "TrelTestMain.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using TrelTest::ScriptedFtpPeer;
using TrelTest::ScriptedFtpServer;

namespace {

// One complete reply: in FTP a space after the code ends a reply, while "220-" would open a
// multi-line one. Scripts about later steps send it first, so that Connect() has its answer and
// can return 1.
const QByteArray kGreeting = "220 test server\r\n";

// Greets, then answers each command from the table (by verb) until QUIT.
ScriptedFtpServer::Script replies(QList<QPair<QByteArray, QByteArray>> table)
{
    // The table is captured by value because the script runs after replies() has returned; a
    // reference to the parameter would dangle by then.
    return [table](ScriptedFtpPeer &peer) {
        peer.send(kGreeting);
        for (;;) {
            // An empty command is taken as the end of the conversation. Without the return the
            // loop would go on answering commands that do not exist.
            const QByteArray command = peer.readCommand();
            if (command.isEmpty())
                return;
            // QUIT is handled before the table is searched, so a row cannot override it, and even
            // a test with an empty table can end with a Quit() that succeeds.
            if (command == "QUIT") {
                peer.send("221 bye\r\n");
                return;
            }
            // A command the test did not foresee gets a refusal instead of silence, so the client
            // fails at once and does not sit out a time-out.
            QByteArray reply = "502 not scripted\r\n";
            for (const auto &row : table) {
                // The match is by prefix and the first row wins. The row "N" thus answers NOOP as
                // well as a long run of N's, and a row whose verb begins another row's verb has to
                // come after it.
                if (command.startsWith(row.first)) {
                    reply = row.second;
                    break;
                }
            }
            peer.send(reply);
        }
    };
}

QString response(const ftplib &ftp)
{
    // Reply texts end in a bare LF here although the server sends CR LF, so expected strings end
    // in "\n".
    return QString::fromUtf8(ftp.GetResponse());
}

// Greets and answers TYPE and PASV, takes the transfer command and its data
// connection, and sends the preliminary reply: the data socket, or null.
QTcpSocket *startTransfer(ScriptedFtpPeer &peer, const QByteArray &preliminary)
{
    // The commands are taken by position and not checked by verb: the replies fit only a client
    // that sends TYPE, PASV and the transfer command in that order, without signing in first.
    peer.send(kGreeting);
    peer.readCommand(); // TYPE
    peer.send("200 type\r\n");
    peer.readCommand(); // PASV
    // listenData() opens the listener and returns the 227 reply, so the port is open before the
    // client learns of it.
    peer.send(peer.listenData());
    peer.readCommand(); // the transfer command
    // The data connection is accepted before the preliminary reply goes out, so the client has to
    // connect without waiting for the 150. The reply is sent even when this is null, so callers
    // check the pointer.
    QTcpSocket *data = peer.acceptData();
    peer.send(preliminary);
    return data;
}

QByteArray writeTemp(QTemporaryDir &dir, const QByteArray &bytes)
{
    // The name is fixed: a second call with the same directory would overwrite the first file.
    const QString path = dir.filePath(QStringLiteral("upload.bin"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // The QFile's destructor flushes and closes the file as this returns, so the bytes are
    // complete before the client opens it. Callers pass constData() of the returned temporary,
    // which lives until the end of the full expression and so through the whole Put() call.
    return QFile::encodeName(path);
}

} // namespace

// Tests that need a server start their own, together with a fresh ftplib, so no connection state
// passes from one to the next. The callbacks' globals are reset by the tests that use them. A slot
// ending in _data supplies the rows for the slot of the same name, which Qt Test then runs once
// per row.
class tst_FtpControl : public QObject
{
    Q_OBJECT

private slots:
    void multiLineGreeting();
    void connectionClosedInsideReply();
    void silentServerFailsConnect();
    void idleCallbackEndsTheWait();
    void loginWithoutPassword();
    void overLongCredentialsSendNothing_data();
    void overLongCredentialsSendNothing();
    void refusedArgumentsSendNothing_data();
    void refusedArgumentsSendNothing();
    void overLongReplyKeepsSync();
    void wrongDigitFails();
    void sizeReplies_data();
    void sizeReplies();
    void quitTwice();
    void passwordMaskedInLog();
    void passiveReplyParser_data();
    void passiveReplyParser();
    void passiveAddressCorrected_data();
    void passiveAddressCorrected();
    void asciiUploadConvertsLineEnds_data();
    void asciiUploadConvertsLineEnds();
    void activeModeTimesOut();
    void cutDataConnectionFailsUpload();
    void stalledDownloadTimesOut();
};

void tst_FtpControl::multiLineGreeting()
{
    ScriptedFtpServer server([](ScriptedFtpPeer &peer) {
        // All three lines go out in one send. The client has to read past both "220-" lines and
        // stop at the one with a space after the code.
        peer.send(
            "220-Welcome to the printer\r\n220-second line\r\n220 REVID_A1B2C3_Lab ready\r\n");
        peer.answerAll("200 ok\r\n");
    });
    QVERIFY(server.begin());
    ftplib ftp;
    QCOMPARE(ftp.Connect(server.host().constData()), 1);
    // Of a multi-line reply only the last line is kept as the response.
    QCOMPARE(response(ftp), QStringLiteral("220 REVID_A1B2C3_Lab ready\n"));
    QCOMPARE(ftp.Raw("NOOP"), 1); // nothing of the greeting was left behind
    QCOMPARE(ftp.Quit(), 1);
}

void tst_FtpControl::connectionClosedInsideReply()
{
    // The reply is opened with "220-" and the script then ends, so the closing "220 " line does
    // not come.
    ScriptedFtpServer server([](ScriptedFtpPeer &peer) { peer.send("220-first line only\r\n"); });
    QVERIFY(server.begin());
    ftplib ftp;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(ftp.Connect(server.host().constData()), 0);
    // Returning 0 is not enough: Connect() has to give up within 3 s, which a long wait for the
    // missing line would exceed.
    QVERIFY(timer.elapsed() < 3000);
}

void tst_FtpControl::silentServerFailsConnect()
{
    // The server accepts the connection and says nothing, so the 300 ms connect time-out has to
    // cover the wait for the greeting too. The silence outlasts the 2 s bound below, so a client
    // that returns only once the server goes away fails the test.
    ScriptedFtpServer server([](ScriptedFtpPeer &peer) { peer.stayQuiet(3000); });
    QVERIFY(server.begin());
    ftplib ftp;
    ftp.SetConnectTimeout(300);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(ftp.Connect(server.host().constData()), 0);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(response(ftp), QString()); // nothing was received
}

namespace {
// The callback is a plain function without captured state, so the count lives in a global, which
// the test sets to 0 before it connects.
int g_idleCalls = 0;
int idleTwice(void *)
{
    // The count is raised before the comparison: calls one and two see 1 and 2 and return 1, which
    // means keep waiting; call three sees 3 and returns 0, which ends the wait.
    return ++g_idleCalls < 3 ? 1 : 0;
}
} // namespace

void tst_FtpControl::idleCallbackEndsTheWait()
{
    ScriptedFtpServer server([](ScriptedFtpPeer &peer) {
        peer.send(kGreeting);
        peer.stayQuiet(3000); // no reply to anything
    });
    QVERIFY(server.begin());
    g_idleCalls = 0;
    ftplib ftp;
    ftp.SetCallbackIdleFunction(idleTwice);
    ftp.SetCallbackIdletime(100);
    // The greeting comes at once, so connecting should use up no idle call. One spent here would
    // leave only two for Raw(), about 200 ms, which is under the lower bound below.
    QVERIFY(ftp.Connect(server.host().constData()));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(ftp.Raw("NOOP"), 0);
    QCOMPARE(g_idleCalls, 3); // asked after each idle time until it said stop
    // Three idle times of 100 ms make about 300 ms; 250 leaves room for timer rounding. The upper
    // bound stays well under the server's 3 s of silence, so the callback must be what ended the
    // wait.
    QVERIFY2(timer.elapsed() >= 250 && timer.elapsed() < 1500,
             qPrintable(QString::number(timer.elapsed())));
}

void tst_FtpControl::loginWithoutPassword()
{
    ScriptedFtpServer server(replies({{"USER", "230 no password needed\r\n"}}));
    QVERIFY(server.begin());
    ftplib ftp;
    QVERIFY(ftp.Connect(server.host().constData()));
    // A 230 in answer to USER already completes the sign-in. Login() returns 1 and must not send
    // PASS, which the list of received commands confirms.
    QCOMPARE(ftp.Login("pftp", "secret"), 1);
    // Quit() has to come before wait(): the script loops until it reads QUIT or an empty command.
    ftp.Quit();
    server.wait();
    QCOMPARE(server.received(), (QList<QByteArray>{"USER pftp", "QUIT"}));
}

void tst_FtpControl::overLongCredentialsSendNothing_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("result");
    // The two user rows sit on either side of the limit: 57 characters pass, 58 are refused.
    QTest::newRow("57-character user is accepted") << QByteArray(57, 'u') << QByteArray("pw") << 1;
    QTest::newRow("58-character user") << QByteArray(58, 'u') << QByteArray("pw") << 0;
    // The user name is acceptable here, and still nothing but QUIT may arrive. Both lengths
    // therefore have to be checked before USER goes out, not each one just before its own command.
    QTest::newRow("58-character password") << QByteArray("pftp") << QByteArray(58, 'p') << 0;
}

void tst_FtpControl::overLongCredentialsSendNothing()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    QFETCH(int, result);
    ScriptedFtpServer server(
        replies({{"USER", "331 password please\r\n"}, {"PASS", "230 in\r\n"}}));
    QVERIFY(server.begin());
    ftplib ftp;
    QVERIFY(ftp.Connect(server.host().constData()));
    QCOMPARE(ftp.Login(user.constData(), password.constData()), result);
    ftp.Quit();
    server.wait();
    // After a refusal the list holds QUIT alone: the check is made locally, and the connection
    // stays usable for the next command.
    const QList<QByteArray> expected
        = result ? QList<QByteArray>{"USER " + user, "PASS " + password, "QUIT"}
                 : QList<QByteArray>{"QUIT"};
    QCOMPARE(server.received(), expected);
}

void tst_FtpControl::refusedArgumentsSendNothing_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<int>("result");
    // A command line holds at most 253 characters before its CR LF.
    QTest::newRow("DELE 248") << QByteArray("DELE") << QByteArray(248, 'a') << 1;
    // "DELE " takes 5 characters, so 248 more make exactly 253 and pass, while 249 make 254 and
    // are refused.
    QTest::newRow("DELE 249") << QByteArray("DELE") << QByteArray(249, 'a') << 0;
    // "MKD " is one character shorter, so the limit for its argument moves up by one: 4 + 249 =
    // 253.
    QTest::newRow("MKD 249") << QByteArray("MKD") << QByteArray(249, 'a') << 1;
    QTest::newRow("MKD 250") << QByteArray("MKD") << QByteArray(250, 'a') << 0;
    QTest::newRow("SITE 250") << QByteArray("SITE") << QByteArray(250, 'a') << 0;
    // A raw command has no verb added to it, so its own length counts in full: 254 is one too
    // many.
    QTest::newRow("raw command of 254") << QByteArray("RAW") << QByteArray(254, 'N') << 0;
    // Sent as it stands, this argument would end the DELE line early and turn its rest into a
    // second command, "DELE b".
    QTest::newRow("DELE with CR LF") << QByteArray("DELE") << QByteArray("a\r\nDELE b") << 0;
    QTest::newRow("DELE with LF") << QByteArray("DELE") << QByteArray("a\nRMD x") << 0;
    // Far below the length limit, so only the line feed can be the reason for the refusal.
    QTest::newRow("raw command with LF") << QByteArray("RAW") << QByteArray("NOOP\nQUIT") << 0;
}

void tst_FtpControl::refusedArgumentsSendNothing()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, argument);
    QFETCH(int, result);
    // The verbs under test all have a success reply, and "N" covers the raw commands. A command
    // that was sent although it should be refused would therefore return 1 and show up in the
    // result.
    ScriptedFtpServer server(replies({{"DELE", "250 deleted\r\n"},
                                      {"MKD", "257 made\r\n"},
                                      {"SITE", "200 ok\r\n"},
                                      {"N", "200 ok\r\n"}}));
    QVERIFY(server.begin());
    ftplib ftp;
    QVERIFY(ftp.Connect(server.host().constData()));
    int got = -1;
    // "RAW" is no FTP verb but a label of the rows; it falls through to the last branch, where the
    // argument is the whole command line.
    if (command == "DELE")
        got = ftp.Delete(argument.constData());
    else if (command == "MKD")
        got = ftp.Mkdir(argument.constData());
    else if (command == "SITE")
        got = ftp.Site(argument.constData());
    else
        got = ftp.Raw(argument.constData());
    QCOMPARE(got, result);
    ftp.Quit();
    server.wait();
    // An accepted command leaves itself and QUIT, a refused one QUIT alone. An argument split at
    // its line end would raise the count further.
    QCOMPARE(server.received().size(), result ? 2 : 1);
    QCOMPARE(server.received().constLast(), QByteArray("QUIT"));
}

void tst_FtpControl::overLongReplyKeepsSync()
{
    // The tail past 255 characters looks like a success: it must not answer the next command.
    const QByteArray longReply = "500 " + QByteArray(251, 'x') + "200 tail that must not count\r\n";
    // "500 " and 251 x's make 255 characters, so the tail "200 tail..." begins at character 256,
    // where a reader that stops at 255 would take it for a new reply.
    ScriptedFtpServer server([longReply](ScriptedFtpPeer &peer) {
        peer.send(kGreeting);
        peer.readCommand();
        peer.send(longReply);
        peer.readCommand();
        peer.send("550 second command refused\r\n");
        peer.answerAll("200 ok\r\n");
    });
    QVERIFY(server.begin());
    ftplib ftp;
    QVERIFY(ftp.Connect(server.host().constData()));
    QCOMPARE(ftp.Raw("NOOP"), 0);
    // The over-long reply leaves no text at all, not even its first 255 characters.
    QCOMPARE(response(ftp), QString());
    // If the tail were still waiting to be read, this command would take its 200 and return 1. The
    // 550 shows that the whole line was dropped.
    QCOMPARE(ftp.Raw("NOOP"), 0);
    QCOMPARE(response(ftp), QStringLiteral("550 second command refused\n"));
    // The third command gets the third reply, so commands and replies are still in step after the
    // over-long line.
    QCOMPARE(ftp.Raw("NOOP"), 1);
}

void tst_FtpControl::wrongDigitFails()
{
    // 530 is neither of the answers to USER that let a sign-in go on in these tests, 331 and 230.
    ScriptedFtpServer server(replies({{"USER", "530 not allowed\r\n"}}));
    QVERIFY(server.begin());
    ftplib ftp;
    QVERIFY(ftp.Connect(server.host().constData()));
    QCOMPARE(ftp.Login("pftp", "pw"), 0);
    QCOMPARE(response(ftp), QStringLiteral("530 not allowed\n"));
    // Both getters give the server's refusal after a failed login, so a caller can show the
    // reason.
    QCOMPARE(QString::fromUtf8(ftp.LastResponse()), QStringLiteral("530 not allowed\n"));
}

void tst_FtpControl::sizeReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<qint64>("size");
    QTest::newRow("plain") << QByteArray("213 1234\r\n") << 1 << qint64(1234);
    // This does not fit 32 bits: cut to 32, 5000000000 would come out as 705032704.
    QTest::newRow("over 2 GiB") << QByteArray("213 5000000000\r\n") << 1 << qint64(5000000000LL);
    // The code 213 says success, so it is the number itself that has to be refused.
    QTest::newRow("negative") << QByteArray("213 -5\r\n") << 0 << qint64(-1);
    // Above 9223372036854775807, the largest 64-bit signed value. The call has to fail and not
    // hand out a clamped number.
    QTest::newRow("overflow") << QByteArray("213 99999999999999999999999\r\n") << 0 << qint64(-1);
    QTest::newRow("not a number") << QByteArray("213 big\r\n") << 0 << qint64(-1);
    QTest::newRow("refused") << QByteArray("550 no such file\r\n") << 0 << qint64(-1);
}

void tst_FtpControl::sizeReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(qint64, size);
    // TYPE is scripted because Size() is given a transfer type; without the row a TYPE command
    // would get the 502.
    ScriptedFtpServer server(replies({{"TYPE", "200 type set\r\n"}, {"SIZE", reply}}));
    QVERIFY(server.begin());
    ftplib ftp;
    QVERIFY(ftp.Connect(server.host().constData()));
    // The failing rows expect this same -1 afterwards, so Size() must not leave a 0 or a half-read
    // number behind.
    int64_t got = -1;
    QCOMPARE(ftp.Size("/a.tslr", &got, ftplib::image), result);
    QCOMPARE(qint64(got), size);
}

void tst_FtpControl::quitTwice()
{
    ScriptedFtpServer server(replies({}));
    QVERIFY(server.begin());
    ftplib ftp;
    QVERIFY(ftp.Connect(server.host().constData()));
    QCOMPARE(ftp.Quit(), 1);
    // The first Quit() ended the connection, so the second has no server to ask. It returns 0 and
    // sets a text of the client's own, which is compared letter for letter.
    QCOMPARE(ftp.Quit(), 0);
    QCOMPARE(response(ftp), QStringLiteral("error: no anwser from server\n"));
    QCOMPARE(ftp.Raw("NOOP"), 0);
    server.wait();
    // A single QUIT: neither the second Quit() nor the NOOP reached the server.
    QCOMPARE(server.received(), QList<QByteArray>{"QUIT"});
}

namespace {
QByteArray g_ftpCallbackLog;
void recordLog(const char *text, void *, bool)
{
    // The pieces are joined in the order they come, with nothing between them, so the test
    // searches the text and does not compare whole entries.
    g_ftpCallbackLog += text;
}
} // namespace

void tst_FtpControl::passwordMaskedInLog()
{
    ScriptedFtpServer server(
        replies({{"USER", "331 password please\r\n"}, {"PASS", "230 in\r\n"}}));
    QVERIFY(server.begin());
    g_ftpCallbackLog.clear();
    ftplib ftp;
    // Set before Connect(), so that the whole sign-in passes through the log.
    ftp.SetCallbackLogFunction(recordLog);
    QVERIFY(ftp.Connect(server.host().constData()));
    QCOMPARE(ftp.Login("pftp", "Sup3rSecret"), 1);
    ftp.Quit();
    QVERIFY(g_ftpCallbackLog.contains("USER pftp"));
    // USER and the replies must appear unchanged, so that only the password is masked. The last
    // check then looks for the password anywhere in the log, not just in the PASS line.
    QVERIFY(g_ftpCallbackLog.contains("PASS ****"));
    QVERIFY(g_ftpCallbackLog.contains("230 in"));
    QVERIFY(!g_ftpCallbackLog.contains("Sup3rSecret"));
}

void tst_FtpControl::passiveReplyParser_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("port");
    // The first four numbers are the address bytes, c0 a8 01 14 in hex. The last two are the port,
    // high byte first: 195 * 256 + 80 = 50000.
    QTest::newRow("printer reply") << QByteArray("227 Entering Passive Mode (192,168,1,20,195,80)")
                                   << 1 << QByteArray("\xc0\xa8\x01\x14", 4) << 50000;
    // The six numbers are the same valid ones as above; only the parenthesis that marks their
    // start is gone.
    QTest::newRow("no parenthesis")
        << QByteArray("227 Entering Passive Mode 192,168,1,20,195,80") << 0 << QByteArray() << 0;
    QTest::newRow("five numbers") << QByteArray("227 (192,168,1,20,195)") << 0 << QByteArray() << 0;
    // 256 does not fit an address byte; stored unchecked in an unsigned char it would become 0 and
    // give a wrong but plausible address.
    QTest::newRow("number over 255")
        << QByteArray("227 (192,168,1,256,195,80)") << 0 << QByteArray() << 0;
    QTest::newRow("letters") << QByteArray("227 (a,168,1,2,195,80)") << 0 << QByteArray() << 0;
}

void tst_FtpControl::passiveReplyParser()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QByteArray, address);
    QFETCH(int, port);
    unsigned char a[4] = {};
    int p = 0;
    QCOMPARE(ftplib::ParsePassiveReply(reply.constData(), a, &p), result);
    // After a refusal the address and port are not compared; those columns only fill the row.
    if (result) {
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(a), 4), address);
        QCOMPARE(p, port);
    }
}

void tst_FtpControl::passiveAddressCorrected_data()
{
    QTest::addColumn<bool>("correction");
    QTest::addColumn<int>("result");
    QTest::newRow("correction on (default)") << true << 1;
    QTest::newRow("correction off") << false << 0;
}

void tst_FtpControl::passiveAddressCorrected()
{
    QFETCH(bool, correction);
    QFETCH(int, result);
    // The data listener is on 127.0.0.1 but the reply names 127.0.0.2.
    ScriptedFtpServer server([](ScriptedFtpPeer &peer) {
        peer.send(kGreeting);
        peer.readCommand(); // TYPE
        peer.send("200 type\r\n");
        peer.readCommand(); // PASV
        peer.send(peer.listenData(QHostAddress::LocalHost, "127,0,0,2"));
        peer.readCommand(); // NLST
        // Longer than the client's 1000 ms connect time-out, so the script is still waiting while
        // the client's attempt runs out.
        QTcpSocket *data = peer.acceptData(1500);
        if (!data) {
            peer.send("425 no data connection\r\n");
            peer.answerAll("200 ok\r\n");
            return;
        }
        peer.send("150 here it comes\r\n");
        data->write("a.tslr\r\n");
        data->waitForBytesWritten(1000);
        // In a stream-mode transfer, closing the data connection marks the end of the listing; the
        // 226 follows it.
        data->disconnectFromHost();
        peer.send("226 done\r\n");
        peer.answerAll("200 ok\r\n");
    });
    QVERIFY(server.begin());
    QTemporaryDir dir;
    ftplib ftp;
    ftp.SetConnectTimeout(1000);
    // Only the "off" row calls the setter, so the other row also pins down that correction is the
    // default.
    if (!correction)
        ftp.SetPassiveAddressCorrection(false);
    QVERIFY(ftp.Connect(server.host().constData()));
    QCOMPARE(ftp.Nlst(QFile::encodeName(dir.filePath("list.txt")).constData(), "/"), result);
}

void tst_FtpControl::asciiUploadConvertsLineEnds_data()
{
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<QByteArray>("sent");
    // The last line has no line end, and the upload must not add one.
    QTest::newRow("LF becomes CR LF") << QByteArray("a\nb") << QByteArray("a\r\nb");
    // A CR that is already there must not be doubled: CR CR LF would be wrong.
    QTest::newRow("CR LF stays") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
}

void tst_FtpControl::asciiUploadConvertsLineEnds()
{
    QFETCH(QByteArray, local);
    QFETCH(QByteArray, sent);
    // The script fills this through a reference, so it is declared before the server and outlives
    // it. It is read only after server.wait().
    QByteArray received;
    ScriptedFtpServer server([&received](ScriptedFtpPeer &peer) {
        QTcpSocket *data = startTransfer(peer, "150 go ahead\r\n");
        received = data ? ScriptedFtpPeer::readToEnd(data) : QByteArray();
        peer.send("226 stored\r\n");
        peer.answerAll("200 ok\r\n");
    });
    QVERIFY(server.begin());
    QTemporaryDir dir;
    ftplib ftp;
    QVERIFY(ftp.Connect(server.host().constData()));
    QCOMPARE(ftp.Put(writeTemp(dir, local).constData(), "/text.txt", ftplib::ascii), 1);
    ftp.Quit();
    server.wait();
    QCOMPARE(received, sent);
    // There is no sign-in in this test, so TYPE is the first command the server sees.
    QCOMPARE(server.received().at(0), QByteArray("TYPE A"));
}

void tst_FtpControl::activeModeTimesOut()
{
    // The script agrees to PORT and STOR but makes no connection to the port it was given.
    ScriptedFtpServer server(replies({{"TYPE", "200 type\r\n"},
                                      {"PORT", "200 port ok\r\n"},
                                      {"STOR", "150 connecting (never)\r\n"}}));
    QVERIFY(server.begin());
    QTemporaryDir dir;
    ftplib ftp;
    ftp.SetConnmode(ftplib::active);
    QVERIFY(ftp.Connect(server.host().constData()));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(ftp.Put(writeTemp(dir, "payload").constData(), "/a.tslr", ftplib::image), 0);
    const qint64 elapsed = timer.elapsed();
    // No time-out is set in this test, so these bounds check the client's own wait for the
    // incoming connection: about a second at least, and under three.
    QVERIFY2(elapsed >= 900 && elapsed < 3000, qPrintable(QString::number(elapsed)));
    QCOMPARE(response(ftp), QStringLiteral("timed out waiting for connection"));
    // TYPE is entry 0, so PORT is entry 1. Only the address is compared, because the last two
    // numbers carry a port that varies from run to run.
    QVERIFY(server.received().at(1).startsWith("PORT 127,0,0,1,"));
}

void tst_FtpControl::cutDataConnectionFailsUpload()
{
    // The server drops the data connection early but still claims success.
    ScriptedFtpServer server([](ScriptedFtpPeer &peer) {
        QTcpSocket *data = startTransfer(peer, "150 go ahead\r\n");
        if (data) {
            // Waits until the upload is under way, takes at most 4096 bytes and then drops the
            // connection at once with abort().
            data->waitForReadyRead(2000);
            data->read(4096);
            data->abort();
        }
        peer.send("226 transfer complete\r\n");
        peer.answerAll("200 ok\r\n");
    });
    QVERIFY(server.begin());
    QTemporaryDir dir;
    ftplib ftp;
    ftp.SetTimeout(3000);
    QVERIFY(ftp.Connect(server.host().constData()));
    // 16 MiB is meant to exceed what the connection's buffers take in. A small file could be
    // written completely before the abort, and the client would have no failed write to report.
    QCOMPARE(ftp.Put(writeTemp(dir, QByteArray(16 * 1024 * 1024, 'x')).constData(), "/a.tslr",
                     ftplib::image),
             0);
}

void tst_FtpControl::stalledDownloadTimesOut()
{
    ScriptedFtpServer server([](ScriptedFtpPeer &peer) {
        // The data socket is not closed after its 100 bytes, so the client sees no end of file and
        // only its 400 ms time-out can end the download.
        QTcpSocket *data = startTransfer(peer, "150 sending\r\n");
        if (data) {
            data->write(QByteArray(100, 'y'));
            data->waitForBytesWritten(1000);
        }
        peer.stayQuiet(3000); // neither more data nor a final reply
    });
    QVERIFY(server.begin());
    QTemporaryDir dir;
    ftplib ftp;
    ftp.SetTimeout(400);
    QVERIFY(ftp.Connect(server.host().constData()));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(
        ftp.Get(QFile::encodeName(dir.filePath("down.bin")).constData(), "/a.tslr", ftplib::image),
        0);
    // Below the server's 3 s of silence, so a client that ends only because the server left is too
    // late.
    QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
}

TREL_TEST_GUILESS_MAIN(tst_FtpControl)
#include "tst_ftpcontrol.moc"
