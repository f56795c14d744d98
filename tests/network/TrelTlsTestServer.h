/*
 * Construction makes the certificates, loads them into the TLS configuration and starts listening,
 * so a failure on the way leaves the server not listening. From then on the event loop drives it:
 * a new connection is hooked up to read(), which gathers bytes per socket until a request is
 * complete, records it and schedules the reply. The public fields are read when a request
 * completes, so a test sets them beforehand and looks at the recorded requests afterwards. A
 * client has to use clientConfiguration(), or the private authority is unknown to it.
 */
#pragma once

// An HTTPS server inside the test process, on 127.0.0.1 only, with a certificate of a
// private authority that the test makes with openssl. It records each request's headers
// and body and answers each with the scripted reply, after an optional delay.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace TrelTest {

// Runs on the thread that made it, without one of its own: while a test blocks that thread without
// an event loop, nothing is accepted or answered.
class TlsTestServer
{
public:
    struct Request
    {
        // The request line and headers, without the blank line that ends them.
        QByteArray head;
        QByteArray body;
        QByteArray header(const QByteArray &name) const
        {
            for (const QByteArray &line : head.split('\n')) {
                const int colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                    return line.mid(colon + 1).trimmed();
            }
            return QByteArray();
        }
    };

    int status = 200;
    QByteArray body;
    // Postpones only the write; the reply is already composed by then, so changing status or body
    // during the delay affects later requests only.
    int delayMs = 0;
    // Paths answered with "307 Temporary Redirect" to the given address instead.
    QHash<QByteArray, QByteArray> redirects;
    // In order of completion; an entry appears before its reply is sent.
    QList<Request> requests;

    TlsTestServer()
    {
        if (!makeCertificates())
            return;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(m_serverCertificate);
        configuration.setPrivateKey(m_serverKey);
        // Concerns the client's certificate only: the server asks for none. The client still
        // checks the server's.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(configuration);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server,
                         [this] { accept(); });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    ~TlsTestServer() { stop(); }

    bool isListening() const { return m_server.isListening(); }
    QString url(const QString &path) const
    {
        // The path goes in last, so a percent escape in it, such as %20, isn't taken for a place
        // marker.
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // The client side: the system's authorities and the test's own.
    QSslConfiguration clientConfiguration() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(m_caCertificate);
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        return configuration;
    }
    // What openssl wrote to its error output when a command failed. Other failures leave it empty,
    // so isListening() is the test for success.
    QString error() const { return m_error; }

    void stop()
    {
        m_server.close();
        // Sockets belong to the server object and may be gone already, hence the guarded pointers.
        // A second call finds the list empty and does nothing more.
        for (const QPointer<QSslSocket> &socket : std::as_const(m_sockets))
            if (socket)
                socket->abort();
        m_sockets.clear();
    }

private:
    bool run(const QStringList &arguments)
    {
        QProcess openssl;
        openssl.setWorkingDirectory(m_dir.path());
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
            m_error = QString::fromLocal8Bit(openssl.readAllStandardError());
            return false;
        }
        return true;
    }

    // The order matters: the authority's key and certificate must exist before they can sign the
    // server's request, and the extension file before the signing reads it.
    bool makeCertificates()
    {
        // With -nodes the keys are written unencrypted, so QSslKey can load them without a
        // passphrase.
        const QStringList ec
            = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
        if (!extensions.open(QIODevice::WriteOnly))
            return false;
        // The IP entry matches the address that url() puts in front of the client, which verifies
        // the peer's name.
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
        extensions.close();
        if (!run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                 + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                               QStringLiteral("-out"), QStringLiteral("ca.pem"),
                               QStringLiteral("-days"), QStringLiteral("2"),
                               QStringLiteral("-subj"), QStringLiteral("/CN=Trel Test CA")}))
            return false;
        if (!run(QStringList{QStringLiteral("req")} + ec
                 + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                               QStringLiteral("-out"), QStringLiteral("server.csr"),
                               QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}))
            return false;
        if (!run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                  QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                  QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                  QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                  QStringLiteral("server.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                  QStringLiteral("-extfile"), QStringLiteral("server.ext")}))
            return false;
        // An unreadable file gives empty bytes, hence a null certificate or key, which the final
        // check turns into failure.
        auto read = [this](const QString &name) {
            QFile file(m_dir.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        m_caCertificate = QSslCertificate(read(QStringLiteral("ca.pem")));
        m_serverCertificate = QSslCertificate(read(QStringLiteral("server.pem")));
        m_serverKey = QSslKey(read(QStringLiteral("server.key")), QSsl::Ec);
        return !m_caCertificate.isNull() && !m_serverCertificate.isNull() && !m_serverKey.isNull();
    }

    void accept()
    {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *next = m_server.nextPendingConnection()) {
            auto *socket = qobject_cast<QSslSocket *>(next);
            m_sockets.append(socket);
            QObject::connect(socket, &QIODevice::readyRead, socket,
                             [this, socket] { read(socket); });
        }
    }

    // Called for each arriving piece; returns early until the headers and the whole body are
    // there. The connection stays open after a reply, and a later request on it starts with a
    // fresh buffer.
    void read(QSslSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        request.head = buffer.left(end);
        // Without the header this is 0, and the request is complete at the blank line. With a head
        // of 120 bytes and a length of 10, it takes 120 + 4 + 10 = 134 bytes.
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        // Ends the life of what buffer refers to, so head and body are copied out first.
        m_buffers.remove(socket);
        requests.append(request);
        // The second word of the request line, query included: "GET /a?b=1 HTTP/1.1" gives
        // "/a?b=1", which must equal a key in redirects exactly.
        const QByteArray path = request.head.left(request.head.indexOf('\r')).split(' ').value(1);
        QByteArray answer;
        if (redirects.contains(path))
            answer = "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + redirects.value(path)
                     + "\r\nContent-Length: 0\r\n\r\n";
        else
            answer = "HTTP/1.1 " + QByteArray::number(status)
                     + " Answer\r\nContent-Type: application/json\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QPointer<QSslSocket> guard(socket);
        // The socket as context cancels the reply if the client's connection object is destroyed
        // during the delay.
        QTimer::singleShot(delayMs, socket, [guard, answer] {
            if (guard)
                guard->write(answer);
        });
    }

    QTemporaryDir m_dir;
    QString m_error;
    QSslCertificate m_caCertificate;
    QSslCertificate m_serverCertificate;
    QSslKey m_serverKey;
    QSslServer m_server;
    QList<QPointer<QSslSocket>> m_sockets;
    // Bytes of requests still incomplete, by connection.
    QHash<QSslSocket *, QByteArray> m_buffers;
};

} // namespace TrelTest
