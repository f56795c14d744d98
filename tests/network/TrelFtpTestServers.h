#pragma once

// FTP servers for the network tests, all on 127.0.0.1: pyftpdlib started as a
// child process, and a scripted server on a thread of its own for what a real
// server won't do.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include "TrelTestProcess.h"

#include <atomic>
#include <functional>
#include <memory>

namespace TrelTest {

inline QString ftpTestScript()
{
    return QStringLiteral(TREL_TEST_DATA_DIR "/network/printer_ftpd.py");
}

// pyftpdlib with one user and a temporary root; stopped by its pid when destroyed.
class PyFtpServer
{
public:
    struct Options
    {
        QString banner = QStringLiteral("pyftpdlib ready");
        QString user = QStringLiteral("pftp");
        QString password = QStringLiteral("Test4Secret");
        bool printerListing = false;
        QStringList refuseDelete;
    };

    PyFtpServer()
        : PyFtpServer(Options())
    {}
    explicit PyFtpServer(const Options &options)
        : m_options(options)
    {}
    ~PyFtpServer() { stop(); }
    PyFtpServer(const PyFtpServer &) = delete;
    PyFtpServer &operator=(const PyFtpServer &) = delete;

    // Debian's own interpreter, which sees python3-pyftpdlib (not a user's pyenv one).
    static QString python()
    {
        return QStandardPaths::findExecutable(QStringLiteral("python3"),
                                              {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    }

    bool start()
    {
        if (!m_root.isValid() || python().isEmpty())
            return false;
        QStringList args{ftpTestScript(),    QStringLiteral("--root"),
                         m_root.path(),      QStringLiteral("--user"),
                         m_options.user,     QStringLiteral("--password"),
                         m_options.password, QStringLiteral("--banner"),
                         m_options.banner};
        if (m_options.printerListing)
            args << QStringLiteral("--printer-listing");
        if (!m_options.refuseDelete.isEmpty())
            args << QStringLiteral("--refuse") << m_options.refuseDelete.join(QLatin1Char(','));
        m_process.setProgram(python());
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer timer;
        timer.start();
        QByteArray out;
        while (timer.elapsed() < 10000 && !out.contains('\n')) {
            m_process.waitForReadyRead(200);
            out += m_process.readAllStandardOutput();
        }
        if (!out.startsWith("PORT "))
            return false;
        m_port = out.mid(5).trimmed().toInt();
        return m_port > 0;
    }

    void stop() { stopProcess(m_process); }

    int port() const { return m_port; }
    QString root() const { return m_root.path(); }
    QString path(const QString &name) const { return QDir(m_root.path()).filePath(name); }
    const Options &options() const { return m_options; }

private:
    Options m_options;
    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
};

class ScriptedFtpServer;

// The server's side of one control connection, used inside a script.
class ScriptedFtpPeer
{
public:
    ScriptedFtpPeer(QTcpSocket *socket, ScriptedFtpServer *server)
        : m_socket(socket)
        , m_server(server)
    {}

    void send(const QByteArray &bytes)
    {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        m_socket->write(bytes);
        m_socket->waitForBytesWritten(2000);
    }

    // The next command line without its CR LF; empty when none came in time.
    QByteArray readCommand(int timeoutMs = 5000);

    // Answers every command with the same reply until QUIT or the end of the connection.
    void answerAll(const QByteArray &reply)
    {
        for (;;) {
            const QByteArray command = readCommand();
            if (command.isEmpty())
                return;
            if (command == "QUIT") {
                send("221 bye\r\n");
                return;
            }
            send(reply);
        }
    }

    // Stays on the line without a word until the client leaves or the time passes.
    void stayQuiet(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms && m_socket->state() == QAbstractSocket::ConnectedState) {
            m_socket->waitForReadyRead(50);
            m_socket->readAll();
        }
    }

    // A data listener on address; the PASV reply that names it (with host as named).
    QByteArray listenData(const QHostAddress &address = QHostAddress::LocalHost,
                          const QByteArray &namedHost = "127,0,0,1")
    {
        m_data = std::make_unique<QTcpServer>();
        m_data->listen(address, 0);
        const quint16 port = m_data->serverPort();
        return "227 Entering Passive Mode (" + namedHost + ',' + QByteArray::number(port >> 8) + ','
               + QByteArray::number(port & 0xff) + ")\r\n";
    }

    QTcpSocket *acceptData(int timeoutMs = 3000)
    {
        if (!m_data || !m_data->waitForNewConnection(timeoutMs))
            return nullptr;
        return m_data->nextPendingConnection();
    }

    // Reads a data connection to its end.
    static QByteArray readToEnd(QTcpSocket *data, int timeoutMs = 5000)
    {
        QByteArray bytes;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (!data->waitForReadyRead(100) && data->state() != QAbstractSocket::ConnectedState)
                break;
            bytes += data->readAll();
        }
        bytes += data->readAll();
        return bytes;
    }

    QTcpSocket *socket() const { return m_socket; }

private:
    QTcpSocket *m_socket;
    ScriptedFtpServer *m_server;
    std::unique_ptr<QTcpServer> m_data;
    QByteArray m_pending;
};

// Accepts one control connection on 127.0.0.1 and runs the script on it, on a
// thread of its own, because the client blocks its caller.
class ScriptedFtpServer : public QThread
{
public:
    using Script = std::function<void(ScriptedFtpPeer &)>;

    explicit ScriptedFtpServer(Script script)
        : m_script(std::move(script))
    {}
    ~ScriptedFtpServer() override { wait(); }

    // Starts listening; the port once the server is ready, 0 on failure.
    quint16 begin()
    {
        start();
        QElapsedTimer timer;
        timer.start();
        while (m_port == 0 && !m_failed && timer.elapsed() < 5000)
            QThread::msleep(2);
        return m_port;
    }

    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(m_port.load()); }
    quint16 port() const { return m_port; }

    // Every command line the server received, in order.
    QList<QByteArray> received() const
    {
        QMutexLocker lock(&m_mutex);
        return m_received;
    }
    void record(const QByteArray &line)
    {
        QMutexLocker lock(&m_mutex);
        m_received.append(line);
    }
    bool connected() const { return m_connected; }

protected:
    void run() override
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            m_failed = true;
            return;
        }
        m_port = server.serverPort();
        if (!server.waitForNewConnection(10000))
            return;
        m_connected = true;
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        ScriptedFtpPeer peer(socket.get(), this);
        m_script(peer);
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->waitForBytesWritten(1000);
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(1000);
    }

private:
    Script m_script;
    std::atomic<quint16> m_port{0};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_connected{false};
    mutable QMutex m_mutex;
    QList<QByteArray> m_received;
};

inline QByteArray ScriptedFtpPeer::readCommand(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!m_pending.contains('\n') && timer.elapsed() < timeoutMs) {
        if (!m_socket->bytesAvailable() && !m_socket->waitForReadyRead(50)
            && m_socket->state() != QAbstractSocket::ConnectedState)
            break;
        m_pending += m_socket->readAll();
    }
    const qsizetype lf = m_pending.indexOf('\n');
    if (lf < 0)
        return QByteArray();
    QByteArray line = m_pending.left(lf);
    m_pending.remove(0, lf + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    m_server->record(line);
    return line;
}

} // namespace TrelTest
