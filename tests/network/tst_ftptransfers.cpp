// The FTP client's transfers against a real pyftpdlib server on 127.0.0.1.

#include "network/ftplib.h"

#include "TrelFtpTestServers.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The size is also the seed, so a given size yields the same bytes in every run and a failure can
// be repeated. Values cover 0 to 255, including CR and LF, which a transfer in text mode could
// change. Size 0 gives an empty array.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// Encodes a path for the const char * parameters of ftplib. The callers use constData() on the
// returned temporary inside the call itself, since the pointer is valid only until that full
// expression ends.
QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

// State of one progress test, handed to ftplib as an untyped pointer. The tests declare it before
// the ftplib object, so it outlives every transfer that may call back.
struct Counter
{
    int calls = 0;
    int64_t last = 0;
    // -1 means do not stop: calls is at least 1 when the two are compared, so they cannot be
    // equal.
    int stopAfter = -1; // stop at this call
};

// Returning 0 asks ftplib to stop the transfer, 1 lets it go on. With stopAfter = 3, calls one and
// two return 1 and the third returns 0.
int countCalls(int64_t xfered, void *arg)
{
    auto *counter = static_cast<Counter *>(arg);
    ++counter->calls;
    counter->last = xfered;
    return counter->calls == counter->stopAfter ? 0 : 1;
}

} // namespace

// init() and cleanup() run around every test function and every data row, so each one gets a new
// server root and a new local folder. Fixed names such as /stored.bin therefore cannot meet files
// of an earlier row.
class tst_FtpTransfers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listings();
    void imageRoundTrip_data();
    void imageRoundTrip();
    void restartOffsets();
    void progressCallbacks_data();
    void progressCallbacks();
    void stoppedUploadFails();
    void directoryCommands();
    void rawRead();
    void fxpBetweenServers_data();
    void fxpBetweenServers();

private:
    bool connectAndLogin(ftplib &ftp, const TrelTest::PyFtpServer &server);

    // Held by pointer so that init() can build a new server for each test and cleanup() can end it
    // before the next.
    std::unique_ptr<TrelTest::PyFtpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_local;
};

void tst_FtpTransfers::initTestCase()
{
    if (TrelTest::PyFtpServer::python().isEmpty())
        QFAIL("Debian's python3 with python3-pyftpdlib is needed");
}

void tst_FtpTransfers::init()
{
    m_server = std::make_unique<TrelTest::PyFtpServer>();
    // If this fails, Qt Test does not run the test function, so the tests can use m_server without
    // checking it.
    QVERIFY(m_server->start());
    m_local = std::make_unique<QTemporaryDir>();
}

void tst_FtpTransfers::cleanup()
{
    m_server.reset();
    m_local.reset();
}

// Logs in with the account the server was started with. Login() is reached only when Connect()
// succeeded, and the temporary byte arrays live until the whole return expression is done.
bool tst_FtpTransfers::connectAndLogin(ftplib &ftp, const TrelTest::PyFtpServer &server)
{
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    return ftp.Connect(host.constData())
           && ftp.Login(server.options().user.toUtf8().constData(),
                        server.options().password.toUtf8().constData());
}

void tst_FtpTransfers::listings()
{
    TrelTest::writeFile(m_server->path("a.tslr"), "aaa");
    TrelTest::writeFile(m_server->path("b.tslr"), "bbbb");
    QDir(m_server->root()).mkdir(QStringLiteral("Printed"));
    ftplib ftp;
    QVERIFY(connectAndLogin(ftp, *m_server));
    const QString names = m_local->filePath("names.txt");
    QCOMPARE(ftp.Nlst(local(names).constData(), "/"), 1);
    // The folder comes first because "P" sorts before the lower-case letters. The stored lines end
    // in LF alone although FTP sends CR LF, so the client has to convert them.
    QCOMPARE(TrelTest::readAll(names), QByteArray("Printed\na.tslr\nb.tslr\n"));
    const QString longList = m_local->filePath("long.txt");
    QVERIFY2(ftp.Dir(local(longList).constData(), "/"), ftp.GetResponse());
    const QByteArray listed = TrelTest::readAll(longList);
    // One line for each of the three entries: no "total" line and no entries for "." and "..".
    QCOMPARE(listed.count('\n'), 3);
    QVERIFY(listed.contains(" a.tslr\n") && listed.contains(" b.tslr\n"));
    QVERIFY(!listed.contains('\r'));
    QCOMPARE(ftp.ListingTruncated(), false);
    // A refused listing must leave the session usable, which the Quit() after it confirms.
    QCOMPARE(ftp.Nlst(local(names).constData(), "/missing"), 0);
    QCOMPARE(ftp.Quit(), 1);
}

void tst_FtpTransfers::imageRoundTrip_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty file") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("one block") << 2048;
    // 307207 bytes are 150 blocks of 2048 plus 7 bytes, so the transfer ends on a short block,
    // unlike the row before it.
    QTest::newRow("300 KB with CR LF bytes") << 300 * 1024 + 7;
}

void tst_FtpTransfers::imageRoundTrip()
{
    QFETCH(int, size);
    const QByteArray bytes = randomBytes(size);
    const QString up = m_local->filePath("up.bin");
    TrelTest::writeFile(up, bytes);
    ftplib ftp;
    QVERIFY(connectAndLogin(ftp, *m_server));
    QCOMPARE(ftp.Put(local(up).constData(), "/stored.bin", ftplib::image), 1);
    // Matters for the empty row: when no bytes are expected, the file's existence is what shows
    // that the upload reached the server.
    QVERIFY(QFile::exists(m_server->path("stored.bin")));
    QCOMPARE(TrelTest::readAll(m_server->path("stored.bin")), bytes);
    // Starts at -1 so that a Size() which left the value alone could not match the 0 of the empty
    // row.
    int64_t remoteSize = -1;
    QCOMPARE(ftp.Size("/stored.bin", &remoteSize, ftplib::image), 1);
    // QCOMPARE wants the same type on both sides, and int64_t and qint64 can be different types of
    // equal width.
    QCOMPARE(qint64(remoteSize), qint64(size));
    const QString down = m_local->filePath("down.bin");
    QCOMPARE(ftp.Get(local(down).constData(), "/stored.bin", ftplib::image), 1);
    QCOMPARE(TrelTest::readAll(down), bytes);
}

void tst_FtpTransfers::restartOffsets()
{
    const QByteArray bytes = randomBytes(100000);
    TrelTest::writeFile(m_server->path("whole.bin"), bytes);
    ftplib ftp;
    QVERIFY(connectAndLogin(ftp, *m_server));

    // Download resumes after the part already here.
    const QString down = m_local->filePath("down.bin");
    // The local file holds the first 30000 bytes. Get() has to keep them and add the remaining
    // 70000; a truncated file or a wrong start position would break the comparison, as the content
    // is random.
    TrelTest::writeFile(down, bytes.left(30000));
    QCOMPARE(ftp.Get(local(down).constData(), "/whole.bin", ftplib::image, 30000), 1);
    QCOMPARE(TrelTest::readAll(down), bytes);

    // Upload resumes after the part the server already has.
    const QString up = m_local->filePath("up.bin");
    TrelTest::writeFile(up, bytes);
    TrelTest::writeFile(m_server->path("part.bin"), bytes.left(40000));
    // The offset applies to both ends: reading starts at byte 40000 of the local file, and the
    // 60000 bytes sent must follow what part.bin already has.
    QCOMPARE(ftp.Put(local(up).constData(), "/part.bin", ftplib::image, 40000), 1);
    QCOMPARE(TrelTest::readAll(m_server->path("part.bin")), bytes);

    // The offset does not stick to later transfers.
    QCOMPARE(ftp.Get(local(down).constData(), "/whole.bin", ftplib::image), 1);
    QCOMPARE(TrelTest::readAll(down), bytes);
}

void tst_FtpTransfers::progressCallbacks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<int>("minCalls");
    QTest::addColumn<int>("maxCalls");
    QTest::newRow("interval 0: none") << 500000 << qint64(0) << 0 << 0;
    // The interval is 104857 bytes, which is no multiple of 2048. If calls come at block ends, it
    // rounds up to 52 blocks or 106496 bytes, giving about 98 calls, so the row allows a range.
    QTest::newRow("10 MB at 1 %: about 100")
        << 10 * 1024 * 1024 << qint64(10 * 1024 * 1024 / 100) << 95 << 105;
    // 204 bytes are less than one block, so every block triggers a call: 20480 / 2048 = 10.
    QTest::newRow("small file: every block") << 20480 << qint64(204) << 10 << 10;
}

void tst_FtpTransfers::progressCallbacks()
{
    QFETCH(int, size);
    QFETCH(qint64, interval);
    QFETCH(int, minCalls);
    QFETCH(int, maxCalls);
    const QString up = m_local->filePath("up.bin");
    TrelTest::writeFile(up, QByteArray(size, 'p'));
    Counter counter;
    ftplib ftp;
    // The callback is set up before connecting; the server does not take part in it. countCalls()
    // gets &counter back as its arg.
    ftp.SetCallbackArg(&counter);
    ftp.SetCallbackXferFunction(countCalls);
    ftp.SetCallbackBytes(interval);
    QVERIFY(connectAndLogin(ftp, *m_server));
    QCOMPARE(ftp.Put(local(up).constData(), "/p.bin", ftplib::image), 1);
    QVERIFY2(counter.calls >= minCalls && counter.calls <= maxCalls,
             qPrintable(QString::number(counter.calls)));
    // Progress may not run past the file size. Equality is not asked for, because the last call
    // can come before the last block.
    QVERIFY(counter.last <= size);
}

void tst_FtpTransfers::stoppedUploadFails()
{
    const QString up = m_local->filePath("up.bin");
    TrelTest::writeFile(up, QByteArray(1024 * 1024, 's'));
    Counter counter;
    counter.stopAfter = 3;
    ftplib ftp;
    ftp.SetCallbackArg(&counter);
    ftp.SetCallbackXferFunction(countCalls);
    ftp.SetCallbackBytes(10000);
    QVERIFY(connectAndLogin(ftp, *m_server));
    QCOMPARE(ftp.Put(local(up).constData(), "/s.bin", ftplib::image), 0);
    // Exactly three: after the callback has returned 0, it must not be called again.
    QCOMPARE(counter.calls, 3);
    // The server keeps the part it received. Three intervals of 10000 bytes are far below the full
    // 1048576.
    QVERIFY(QFileInfo(m_server->path("s.bin")).size() < 1024 * 1024);
    // The control connection is still in step.
    ftp.SetCallbackBytes(0);
    // Interval 0 switches the callback off. A server reply left unread after the stopped upload
    // would be taken as the answer to this one and make it fail.
    QCOMPARE(ftp.Put(local(up).constData(), "/t.bin", ftplib::image), 1);
}

void tst_FtpTransfers::directoryCommands()
{
    ftplib ftp;
    QVERIFY(connectAndLogin(ftp, *m_server));
    char buffer[256];
    QCOMPARE(ftp.SysType(buffer, sizeof buffer), 1);
    // The server's reply has more text after the system name; only the first word is to be
    // returned.
    QCOMPARE(QByteArray(buffer), QByteArray("UNIX"));
    QCOMPARE(ftp.Mkdir("/Printed"), 1);
    QCOMPARE(ftp.Chdir("/Printed"), 1);
    QCOMPARE(ftp.Pwd(buffer, sizeof buffer), 1);
    // The server sends the path in quotes, and Pwd() has to remove them.
    QCOMPARE(QByteArray(buffer), QByteArray("/Printed"));
    // Leaves /Printed, so the session does not stand in the folder that Rmdir() removes further
    // down.
    QCOMPARE(ftp.Cdup(), 1);
    TrelTest::writeFile(m_server->path("old.tslr"), "x");
    QCOMPARE(ftp.ModDate("/old.tslr", buffer, sizeof buffer), 1);
    // trimmed() makes the count hold whether or not the text ends in a line break.
    QCOMPARE(QByteArray(buffer).trimmed().size(), 14); // YYYYMMDDHHMMSS
    QCOMPARE(ftp.Rename("/old.tslr", "/Printed/old.tslr"), 1);
    QVERIFY(QFile::exists(m_server->path("Printed/old.tslr")));
    QCOMPARE(ftp.Delete("/Printed/old.tslr"), 1);
    // The same call again: the file is gone, so the server's refusal must come back as 0. The
    // folder is now empty, as Rmdir() needs.
    QCOMPARE(ftp.Delete("/Printed/old.tslr"), 0);
    QCOMPARE(ftp.Rmdir("/Printed"), 1);
    QCOMPARE(ftp.Site("CHMOD 755 /nothing"), 0);
    QCOMPARE(ftp.Raw("NOOP"), 1);
}

void tst_FtpTransfers::rawRead()
{
    const QByteArray bytes = randomBytes(5000);
    TrelTest::writeFile(m_server->path("raw.bin"), bytes);
    ftplib ftp;
    QVERIFY(connectAndLogin(ftp, *m_server));
    // Gives direct access to the data connection. The handle has to go back through RawClose(),
    // which completes the transfer, before the session is used for another command.
    ftphandle *data = ftp.RawOpen("/raw.bin", ftplib::download, ftplib::image);
    QVERIFY(data);
    QByteArray got;
    // Smaller than the 5000 bytes of the file, so at least five reads are needed and the pieces
    // must join without a gap.
    char buffer[1000];
    int n;
    // The loop ends on 0 as well as on a negative result; the checks of RawClose() and of the
    // collected bytes below tell a full read from a broken one.
    while ((n = ftp.RawRead(buffer, sizeof buffer, data)) > 0)
        got.append(buffer, n);
    QCOMPARE(ftp.RawClose(data), 1);
    QCOMPARE(got, bytes);
    QCOMPARE(ftp.RawOpen("/missing.bin", ftplib::download, ftplib::image), nullptr);
    // A null path is refused with a message of the client's own, which GetResponse() returns in
    // place of a server reply.
    QCOMPARE(ftp.RawOpen(nullptr, ftplib::download, ftplib::image), nullptr);
    QCOMPARE(QByteArray(ftp.GetResponse()),
             QByteArray("Missing path argument for file transfer\n"));
}

void tst_FtpTransfers::fxpBetweenServers_data()
{
    // The enum travels as int, a type Qt Test already knows, and is cast back to fxpmethod at the
    // call.
    QTest::addColumn<int>("method");
    // Only with the source passive: with the destination passive the source sends as
    // soon as it has RETR, and pyftpdlib drops a data connection that arrives (and
    // may end) before its STOR.
    QTest::newRow("source passive") << int(ftplib::sourcePassive);
}

void tst_FtpTransfers::fxpBetweenServers()
{
    QFETCH(int, method);
    // The second server is local to this test and declared before the two clients, so it is still
    // there when they are destroyed.
    TrelTest::PyFtpServer other;
    QVERIFY(other.start());
    const QByteArray bytes = randomBytes(200000);
    TrelTest::writeFile(m_server->path("src.bin"), bytes);
    ftplib source;
    ftplib destination;
    QVERIFY(connectAndLogin(source, *m_server));
    QVERIFY(connectAndLogin(destination, other));
    source.SetTimeout(3000);
    destination.SetTimeout(3000);
    // Both control connections are driven from here while the data flows from one server to the
    // other. Either side can be the one that fails, so the message shows both last responses.
    QVERIFY2(ftplib::Fxp(&source, &destination, "/src.bin", "/dst.bin", ftplib::image,
                         ftplib::fxpmethod(method))
                 == 1,
             qPrintable(QString::fromUtf8(source.GetResponse()) + QLatin1Char('|')
                        + QString::fromUtf8(destination.GetResponse())));
    QCOMPARE(TrelTest::readAll(other.path("dst.bin")), bytes);
    // Runs on the same two sessions, so the transfer before it must have left both of them in
    // step.
    QCOMPARE(ftplib::Fxp(&source, &destination, "/missing.bin", "/dst2.bin", ftplib::image,
                         ftplib::fxpmethod(method)),
             0);
}

TREL_TEST_GUILESS_MAIN(tst_FtpTransfers)
#include "tst_ftptransfers.moc"
