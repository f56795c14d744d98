#pragma once

// A small HTTP/1.1 server inside the test process, on 127.0.0.1 only. Each
// path answers with a scripted reply; the connection is closed after it.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

struct HttpReply
{
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Without a length the body ends when the connection closes.
    bool sendLength = true;
    // A length other than the body's; -1 for the body's own.
    qint64 announcedLength = -1;
    // Only this many body bytes are sent, then the connection is held open; -1 for all.
    qint64 stallAfter = -1;
    // After a stall, the rest follows this much later; -1 for never.
    int resumeAfterMs = -1;

    static HttpReply ok(const QByteArray &body)
    {
        HttpReply reply;
        reply.body = body;
        return reply;
    }
    static HttpReply redirect(const QByteArray &location, int status = 302)
    {
        HttpReply reply;
        reply.status = status;
        reply.reason = "Found";
        if (!location.isEmpty())
            reply.headers.append({"Location", location});
        return reply;
    }
};
Q_DECLARE_METATYPE(HttpReply)

struct HttpRequest
{
    QByteArray method;
    QString path;
    // Names in lower case, in the order sent.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const
    {
        for (const auto &header : headers) {
            if (header.first == name)
                return header.second;
        }
        return QByteArray();
    }
};

class TrelLoopbackHttpServer
{
public:
    TrelLoopbackHttpServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    ~TrelLoopbackHttpServer() { stop(); }

    bool isListening() const { return m_server.isListening(); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    QByteArray urlBytes(const QString &path) const { return url(path).toLatin1(); }

    void route(const QString &path, const HttpReply &reply) { m_routes.insert(path, reply); }
    void clear()
    {
        m_routes.clear();
        requests.clear();
        received.clear();
    }

    void stop()
    {
        m_server.close();
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
            if (socket) {
                socket->abort();
                socket->deleteLater();
            }
        }
        m_sockets.clear();
    }

    // The paths asked for, in order.
    QStringList requests;
    // The requests in full (method, path, headers, body), in order.
    QList<HttpRequest> received;

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            m_sockets.append(socket);
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // A request with a body is answered once the whole body has come.
        HttpRequest request;
        const QList<QByteArray> headLines = buffer.left(end).split('\n');
        for (qsizetype i = 1; i < headLines.size(); ++i) {
            const QByteArray line = headLines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append(
                    {line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        }
        const qint64 length = request.header("content-length").toLongLong();
        if (buffer.size() - (end + 4) < length)
            return;
        request.body = buffer.mid(end + 4, length);
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_buffers.remove(socket);
        const QString path
            = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
        requests.append(path);
        request.method = requestLine.value(0);
        request.path = path;
        received.append(request);

        HttpReply reply;
        if (m_routes.contains(path)) {
            reply = m_routes.value(path);
        } else {
            reply.status = 404;
            reply.reason = "Not Found";
            reply.body = "<html><body>not found</body></html>";
        }

        // Without a length only the close ends the body; otherwise the connection stays.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason
                          + (reply.sendLength ? "\r\n" : "\r\nConnection: close\r\n");
        for (const auto &header : std::as_const(reply.headers))
            head += header.first + ": " + header.second + "\r\n";
        if (reply.sendLength)
            head += "Content-Length: "
                    + QByteArray::number(reply.announcedLength >= 0 ? reply.announcedLength
                                                                    : reply.body.size())
                    + "\r\n";
        head += "\r\n";
        socket->write(head);
        if (reply.stallAfter >= 0) {
            socket->write(reply.body.left(reply.stallAfter));
            if (reply.resumeAfterMs >= 0) {
                const QByteArray rest = reply.body.mid(reply.stallAfter);
                QTimer::singleShot(reply.resumeAfterMs, socket, [socket, rest] {
                    socket->write(rest);
                    socket->disconnectFromHost();
                });
            }
            return;
        }
        socket->write(reply.body);
        if (!reply.sendLength || reply.announcedLength >= 0)
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, HttpReply> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_sockets;
};
