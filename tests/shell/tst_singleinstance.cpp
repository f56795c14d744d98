/*
 * Checks how starts of one program find each other: the first listens on a local socket paired
 * with a lock file, and later ones hand their arguments over and exit. The process cases run the
 * program TREL_PEER_HELPER inside a Session, whose folders and environment decide where the
 * channel lies, and judge by the lines it prints, such as "running", "message:", "closed" and
 * "sent ok". The name, lock and frame cases use QtLocalPeer inside the test process instead. A
 * first instance has to print "running" before a later start is made, or the two would race for
 * the channel.
 */
#include "TrelTestMain.h"

#include "shell/QtLocalPeer.h"
#include "shell/QtLockedFile.h"
#include "shell/QtSingleApplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// One user's session: its own runtime and temporary folders, shared by the processes
// started in it.
class Session
{
public:
    Session()
    {
        QDir(m_root.path()).mkpath(QStringLiteral("runtime"));
        QDir(m_root.path()).mkpath(QStringLiteral("tmp"));
        // Owner-only access (0700), which the XDG rules demand of a runtime folder.
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString runtime() const { return m_root.path() + QStringLiteral("/runtime"); }
    QString tmp() const { return m_root.path() + QStringLiteral("/tmp"); }

    // Starts without a per-user runtime folder from now on.
    void dropRuntimeFolder() { m_withRuntime = false; }

    // Returns without waiting, so a caller must wait for the start, the output or the end itself.
    // The process belongs to the caller, and destroying a QProcess kills a program that still
    // runs.
    std::unique_ptr<QProcess> start(const QStringList &arguments = {}) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable is removed, not just left alone, because the environment is copied from the
        // test's own, where a real runtime folder may be set.
        if (m_withRuntime)
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        else
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        // QDir::tempPath() reads TMPDIR on Unix, so temporary files of the started process land in
        // this session's folder.
        env.insert(QStringLiteral("TMPDIR"), tmp());
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(TREL_PEER_HELPER), arguments);
        return process;
    }

    // Starts a first instance and waits until it listens.
    std::unique_ptr<QProcess> startRunning() const
    {
        auto process = start();
        if (!process->waitForStarted(5000))
            return nullptr;
        // Lines already buffered are taken before waiting, since waitForReadyRead() reports new
        // data alone and would sit out its five seconds on a line that has arrived. The limit
        // applies to each wait, not to the whole loop. A process that ends or falls silent yields
        // null, and its QProcess goes with it.
        while (process->canReadLine() || process->waitForReadyRead(5000)) {
            if (process->readLine().trimmed() == "running")
                return process;
        }
        return nullptr;
    }

    // A later start: its whole output once it has ended, and its exit code.
    QByteArray runLater(const QStringList &arguments, int *exitCode) const
    {
        // A crash is reported as -1. The tests preset their variable to -2, so neither value can
        // be taken for a clean exit with 0.
        auto process = start(arguments);
        process->waitForFinished(20000);
        *exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        return process->readAllStandardOutput();
    }

private:
    QTemporaryDir m_root;
    bool m_withRuntime = true;
};

// Collects what the running instance printed about received messages. It first lets settleMs pass,
// then reads until 50 ms bring nothing new. Reading consumes the output: a second call sees later
// messages only, and lines of another kind are dropped.
QList<QByteArray> messagesOf(QProcess *running, int settleMs)
{
    QList<QByteArray> messages;
    QTest::qWait(settleMs);
    while (running->canReadLine() || running->waitForReadyRead(50)) {
        // "message:" is 8 bytes long and the last byte is the line end, so "message:a.stl?b.stl\n"
        // becomes "a.stl?b.stl".
        const QByteArray line = running->readLine();
        if (line.startsWith("message:"))
            messages.append(line.mid(8).chopped(1));
    }
    return messages;
}

// Accepts a null pointer or a process that has already ended. The wait after the kill reaps the
// process before the session's folders are removed. The pointer itself stays set.
void stop(std::unique_ptr<QProcess> &process)
{
    if (process && process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
    }
}

// Builds a frame as it travels over the socket: a four-byte big-endian length, then the text. The
// length is a separate argument so that a test can announce more than it sends: frameOf(100, "/x")
// gives 00 00 00 64 followed by two bytes.
QByteArray frameOf(quint32 length, const QByteArray &text)
{
    uchar prefix[4];
    qToBigEndian(length, prefix);
    // The size is passed explicitly because the prefix usually holds zero bytes, at which a plain
    // C string would end.
    return QByteArray(reinterpret_cast<const char *>(prefix), 4) + text;
}

} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void socketNames_data();
    void socketNames();
    void secondStartHandsOver();
    void startWhileClosingRunsOnItsOwn();
    void secondStartWithoutArgumentsSendsNothing();
    void staleSocketDoesNotBlock();
    void channelFilesAreUserOnly();
    void unopenableLockFileIsAnError();
    void frames_data();
    void frames();
    void sharedFolderTakenByAnotherUser();
    void silentPeerDoesNotDelayTheNextStart();
};

void tst_SingleInstance::socketNames_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("prefixSource");
    QTest::addColumn<uint>("uid");
    QTest::addColumn<QString>("prefix");

    // The prefix keeps letters alone and at most six of them: "3D-Print" loses its digit and
    // hyphen and leaves "DPrint". The user id is written in hex, so 1000 appears as 3e8.
    QTest::newRow("executable 3D-Print") << "/opt/trel/3D-Print"
                                         << "3D-Print" << 1000u << "DPrint";
    // Without a letter the prefix is empty and two hyphens meet in the name. User id 0 also covers
    // the shortest hex form, "0".
    QTest::newRow("no letters") << "/opt/trel/3000"
                                << "3000" << 0u << "";
    QTest::newRow("long name cut to six") << "/usr/bin/TrelDental"
                                          << "TrelDental" << 0x3e8u << "TrelDe";
    QTest::newRow("given id") << "my-app"
                              << "my-app" << 7u << "myapp";
}

void tst_SingleInstance::socketNames()
{
    QFETCH(QString, id);
    QFETCH(QString, prefixSource);
    QFETCH(uint, uid);
    QFETCH(QString, prefix);

    // The checksum covers the whole id, while the readable prefix comes from prefixSource. Two
    // programs with the same file name in different folders therefore share a prefix but normally
    // differ in the checksum.
    const quint16 crc = qChecksum(id.toUtf8(), Qt::ChecksumIso3309);
    const QString expected = QStringLiteral("qtsingleapp-%1-%2-%3")
                                 .arg(prefix, QString::number(crc, 16), QString::number(uid, 16));
    const QString name = QtLocalPeer::socketNameFor(id, prefixSource, uid);
    QCOMPARE(name, expected);
    // Lower-case hex without leading zeros.
    const QStringList parts = name.split(QLatin1Char('-'));
    // The prefix has no hyphen of its own, so the split gives four parts even when the prefix is
    // empty, because split() keeps empty parts.
    QCOMPARE(parts.size(), 4);
    for (const QString &hex : {parts[2], parts[3]}) {
        QCOMPARE(hex, hex.toLower());
        QVERIFY(hex == QLatin1String("0") || !hex.startsWith(QLatin1Char('0')));
    }
    if (prefix.isEmpty())
        QVERIFY(name.startsWith(QLatin1String("qtsingleapp--")));
}

void tst_SingleInstance::secondStartHandsOver()
{
    Session session;
    auto running = session.startRunning();
    QVERIFY(running);

    int exitCode = -2;
    const QByteArray out
        = session.runLater({QStringLiteral("a.stl"), QStringLiteral("b.stl")}, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(out.trimmed(), QByteArray("sent ok"));
    // Both arguments arrive as one message, joined by a question mark in the order they were
    // given.
    QCOMPARE(messagesOf(running.get(), 200), QList<QByteArray>{"a.stl?b.stl"});
    stop(running);
}

// A process that is closing lets the channel go first: a start meanwhile becomes the running
// instance itself at once, rather than handing its files to a process that drops them.
void tst_SingleInstance::startWhileClosingRunsOnItsOwn()
{
    Session session;
    auto closing = session.startRunning();
    QVERIFY(closing);
    int exitCode = -2;
    // The argument travels as an ordinary message. The running helper answers it by giving up its
    // channel and printing "closed", while its process may live on for a while.
    QCOMPARE(session.runLater({QStringLiteral("close-channel")}, &exitCode).trimmed(),
             QByteArray("sent ok"));
    bool closed = false;
    // Other lines, such as the report of the message itself, are skipped. The loop gives up when
    // nothing arrives for five seconds.
    while (!closed && (closing->canReadLine() || closing->waitForReadyRead(5000)))
        closed = closing->readLine().trimmed() == "closed";
    QVERIFY(closed);
    QElapsedTimer clock;
    clock.start();
    auto next = session.startRunning();
    QVERIFY(next);
    // The two-second limit tells a start that takes the channel at once from one that first waits
    // for the old process to go.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // The new instance holds the channel: a third start hands its files to it.
    QCOMPARE(session.runLater({QStringLiteral("c.stl")}, &exitCode).trimmed(),
             QByteArray("sent ok"));
    QCOMPARE(messagesOf(next.get(), 200), QList<QByteArray>{"c.stl"});
    // The old process has to end by itself; it is not killed here.
    QVERIFY(closing->waitForFinished(5000));
    stop(next);
}

void tst_SingleInstance::secondStartWithoutArgumentsSendsNothing()
{
    Session session;
    auto running = session.startRunning();
    QVERIFY(running);

    int exitCode = -2;
    QCOMPARE(session.runLater({}, &exitCode).trimmed(), QByteArray("nothing sent"));
    QCOMPARE(exitCode, 0);
    // Waits a little longer than the other cases, since a missing message can be shown only by
    // giving it time to arrive.
    QVERIFY(messagesOf(running.get(), 300).isEmpty());
    stop(running);
}

void tst_SingleInstance::staleSocketDoesNotBlock()
{
    Session session;
    auto first = session.startRunning();
    QVERIFY(first);
    // A killed process cannot tidy up, so its socket and lock file stay on disk. The system
    // releases the lock itself when the process dies, and that is how the next start can tell the
    // files are stale.
    first->kill();
    QVERIFY(first->waitForFinished(5000));
    // QDir lists sockets under System and regular files under Files, so both flags are needed to
    // see the pair.
    const QStringList left
        = QDir(session.runtime())
              .entryList({QStringLiteral("qtsingleapp-*")}, QDir::System | QDir::Files);
    QVERIFY2(left.size() == 2, qPrintable(left.join(QLatin1Char(' ')))); // socket and lock file

    auto next = session.startRunning();
    QVERIFY2(next, "the next start did not become the running instance");
    int exitCode = -2;
    QCOMPARE(session.runLater({QStringLiteral("c.stl")}, &exitCode).trimmed(),
             QByteArray("sent ok"));
    QCOMPARE(exitCode, 0);
    QCOMPARE(messagesOf(next.get(), 200), QList<QByteArray>{"c.stl"});
    stop(next);
}

void tst_SingleInstance::channelFilesAreUserOnly()
{
    Session session;
    auto running = session.startRunning();
    QVERIFY(running);
    const QDir runtime(session.runtime());
    // The name pattern also fits the lock file. Leaving out QDir::Files is what limits this list
    // to the socket.
    const QStringList socket = runtime.entryList({QStringLiteral("qtsingleapp-*")}, QDir::System);
    const QStringList lock
        = runtime.entryList({QStringLiteral("qtsingleapp-*-lockfile")}, QDir::Files);
    QCOMPARE(socket.size(), 1);
    QCOMPARE(lock.size(), 1);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(runtime.filePath(lock.first())).constData(), &info), 0);
    // The lock file must be exactly 0600. For the socket further down, only the group and other
    // bits are checked, so the owner's bits may differ.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    QCOMPARE(::stat(QFile::encodeName(runtime.filePath(socket.first())).constData(), &info), 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    QCOMPARE(info.st_mode & 0077, mode_t(0));
    // Nothing in the shared temporary folder.
    QVERIFY(QDir(session.tmp())
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                .isEmpty());
    stop(running);
}

void tst_SingleInstance::unopenableLockFileIsAnError()
{
    const QString id = QStringLiteral("unopenable-lock");
    {
        // Made just to learn the path of the lock file. The block ends its life before the folder
        // is put there, or rather before the peer under test is built on the same id.
        QtLocalPeer probe(nullptr, id);
        // A folder in the lock file's place cannot be opened as a file.
        QFile::remove(probe.lockFilePath());
        QVERIFY(QDir().mkpath(probe.lockFilePath()));
    }
    QtLocalPeer peer(nullptr, id);
    QVERIFY(!peer.lockError().isEmpty());
    QVERIFY2(!peer.isClient(), "a broken lock file must not pass for another instance");
    // The path lies outside any Session, so the folder is removed by hand; left behind, it would
    // break later peers with this id.
    QDir(peer.lockFilePath()).removeRecursively();
}

void tst_SingleInstance::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("closeAfterWrite");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<QString>("message");

    // A length of zero is a complete frame: it is delivered as an empty message and acknowledged.
    QTest::newRow("empty message") << frameOf(0, {}) << false << true << QString();
    // The length counts bytes, not characters: the five letters take six bytes in UTF-8.
    QTest::newRow("utf-8 text") << frameOf(6, "z\xc3\xa4hne") << false << true
                                << QStringLiteral("z\u00e4hne");
    QTest::newRow("4 GiB announced")
        << frameOf(0xffffffffu, "a.stl") << false << false << QString();
    // One byte over the limit must be refused on the announced length, as the text that follows is
    // a single byte.
    QTest::newRow("just above the cap")
        << frameOf(QtLocalPeer::MaxMessageBytes + 1, "a") << false << false << QString();
    // 100 bytes are announced and 9 are sent, so the receiver has to give up by its timeout. In
    // the next row the sender hangs up instead.
    QTest::newRow("ends early, stays open")
        << frameOf(100, "/models/a") << false << false << QString();
    QTest::newRow("ends early, closes") << frameOf(100, "/models/a") << true << false << QString();
    // Two of the four prefix bytes, so no length can be worked out yet.
    QTest::newRow("two length bytes") << QByteArray("\0\0", 2) << false << false << QString();
    QTest::newRow("silent peer") << QByteArray() << false << false << QString();
}

void tst_SingleInstance::frames()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, closeAfterWrite);
    QFETCH(bool, delivered);
    QFETCH(QString, message);

    QtLocalPeer peer(nullptr, QStringLiteral("frames-test"));
    // Kept well below the 1500 ms that the event loop runs further down, so that giving up on a
    // peer happens inside that time.
    peer.setReceiveTimeout(600);
    // The peer has to be the listening side here; as a client it would receive nothing.
    QVERIFY(!peer.isClient());
    QSignalSpy received(&peer, &QtLocalPeer::messageReceived);

    QByteArray answer;
    const QString path = peer.serverPath();
    // The sender blocks in its waits, so it gets its own thread while this one runs the event loop
    // the receiver needs. The socket is created inside the thread because a QObject belongs to the
    // thread that makes it.
    std::thread client([&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(2000))
            return;
        socket.write(frame);
        socket.waitForBytesWritten(2000);
        if (closeAfterWrite) {
            socket.disconnectFromServer();
            return;
        }
        if (socket.waitForReadyRead(3000))
            answer = socket.readAll();
        if (socket.state() == QLocalSocket::ConnectedState)
            socket.waitForDisconnected(2000);
    });
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(1500);
    // The join must come before answer is read: it ends the other thread's writes, so the variable
    // needs no lock.
    client.join();
    // Bounded: the receiver gave up on a silent or short peer within its own waits.
    QVERIFY(clock.elapsed() < 6000);

    QCOMPARE(received.size(), delivered ? 1 : 0);
    if (delivered) {
        QCOMPARE(received.first().first().toString(), message);
        QCOMPARE(answer, QByteArray("ack"));
    } else {
        QVERIFY(answer.isEmpty());
    }
}

void tst_SingleInstance::sharedFolderTakenByAnotherUser()
{
    // Changing a folder's owner takes root rights, so other users skip the case.
    if (::getuid() != 0)
        QSKIP("only root can make folders of another owner");
    Session session;
    session.dropRuntimeFolder();
    // Another user made every folder the channel could fall back to, open to all,
    // with a lock file in it.
    const QByteArray user = qgetenv("USER").isEmpty() ? QByteArray("root") : qgetenv("USER");
    // Under USER=root the first two names are equal. That does no harm, since creating an existing
    // folder succeeds and the rest is simply repeated.
    const QStringList takenNames{QStringLiteral("runtime-") + QString::fromLocal8Bit(user),
                                 QStringLiteral("runtime-root"),
                                 QStringLiteral("trel-dental-") + QString::number(::getuid())};
    for (const QString &name : takenNames) {
        const QString folder = session.tmp() + QLatin1Char('/') + name;
        QVERIFY(QDir().mkpath(folder));
        QFile lock(folder + QStringLiteral("/taken-lockfile"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    }
    // And the shared folder itself holds a taken channel: a held lock and a listener.
    const QString name = QtLocalPeer::socketNameFor(
        QStringLiteral(TREL_PEER_HELPER), QFileInfo(QStringLiteral(TREL_PEER_HELPER)).fileName(),
        uint(::getuid()));
    QtLP_Private::QtLockedFile takenLock(session.tmp() + QLatin1Char('/') + name
                                         + QStringLiteral("-lockfile"));
    QVERIFY(takenLock.open(QIODevice::ReadWrite));
    // With false the call does not block: it fails at once if the lock cannot be had.
    QVERIFY(takenLock.lock(QtLP_Private::QtLockedFile::WriteLock, false));
    QLocalServer taker;
    QVERIFY(taker.listen(session.tmp() + QLatin1Char('/') + name));

    // Each start opens its own window and hands nothing to anybody.
    for (int i = 0; i < 2; ++i) {
        auto process = session.start({QStringLiteral("a.stl")});
        QVERIFY(process->waitForStarted(5000));
        // Output is gathered piece by piece, because one read may end in the middle of a word.
        QByteArray output;
        while (!output.contains("running") && process->waitForReadyRead(5000))
            output += process->readAllStandardOutput();
        QVERIFY2(output.contains("running"), output.constData());
        QVERIFY(!output.contains("sent"));
        stop(process);
    }
    // No event loop ran during the starts, so a connection could still sit in the system's queue.
    // The short wait picks it up, and the first check alone would miss it.
    QVERIFY(!taker.hasPendingConnections() && !taker.waitForNewConnection(100));
}

void tst_SingleInstance::silentPeerDoesNotDelayTheNextStart()
{
    Session session;
    auto running = session.startRunning();
    QVERIFY(running);
    const QStringList sockets
        = QDir(session.runtime()).entryList({QStringLiteral("qtsingleapp-*")}, QDir::System);
    QString socketPath;
    for (const QString &name : sockets) {
        if (!name.endsWith(QLatin1String("-lockfile")))
            socketPath = session.runtime() + QLatin1Char('/') + name;
    }
    QVERIFY(!socketPath.isEmpty());
    // One peer says nothing, another drips half a frame.
    QLocalSocket silent;
    silent.connectToServer(socketPath);
    QVERIFY(silent.waitForConnected(2000));
    QLocalSocket dripping;
    dripping.connectToServer(socketPath);
    QVERIFY(dripping.waitForConnected(2000));
    // The first three bytes of the frame are zeros from the length prefix, so the receiver does
    // not even learn the length. Both sockets stay open until the test ends.
    dripping.write(frameOf(100, "/x").left(3));
    dripping.waitForBytesWritten(1000);

    QElapsedTimer clock;
    clock.start();
    int exitCode = -2;
    QCOMPARE(session.runLater({QStringLiteral("d.stl")}, &exitCode).trimmed(),
             QByteArray("sent ok"));
    // The new start must be served while the two idle peers are still connected, not after they
    // have been waited out one by one.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(messagesOf(running.get(), 200), QList<QByteArray>{"d.stl"});
    stop(running);
}

TREL_TEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
