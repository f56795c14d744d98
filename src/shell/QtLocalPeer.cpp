#include "shell/QtLocalPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <QTimer>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

const char QtLocalPeer::ack[] = "ack";

QtLocalPeer::QtLocalPeer(QObject *parent, const QString &appId)
    : QObject(parent)
    , m_id(appId)
{
    QString prefixSource = m_id;
    if (m_id.isEmpty()) {
        m_id = QCoreApplication::applicationFilePath();
        prefixSource = m_id.mid(m_id.lastIndexOf(QLatin1Char('/')) + 1);
    }
    m_socketName = socketNameFor(m_id, prefixSource, uint(::getuid()));
    m_folder = channelFolder();

    m_server = new QLocalServer(this);
    // Only this user may hand the instance paths to open.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);

    if (m_folder.isEmpty()) {
        m_lockError = QStringLiteral("no private folder for the channel");
        return;
    }
    m_lockFile.setFileName(lockFilePath());
    if (!m_lockFile.open(QIODevice::ReadWrite, QFile::ReadOwner | QFile::WriteOwner)) {
        m_lockError = m_lockFile.fileName() + QStringLiteral(": ") + m_lockFile.errorString();
        qWarning("QtLocalPeer: cannot open the lock file %s", qPrintable(m_lockError));
    }
}

QtLocalPeer::~QtLocalPeer() = default;

QString QtLocalPeer::socketNameFor(const QString &id, const QString &prefixSource, uint uid)
{
    static const QRegularExpression notLetter(QStringLiteral("[^a-zA-Z]"));
    QString prefix = prefixSource;
    prefix.remove(notLetter);
    prefix.truncate(6);
    const quint16 crc = qChecksum(id.toUtf8(), Qt::ChecksumIso3309);
    return QStringLiteral("qtsingleapp-") + prefix + QLatin1Char('-') + QString::number(crc, 16)
           + QLatin1Char('-') + QString::number(uid, 16);
}

namespace {

// A folder only this user can enter: a real folder (no link), owned by us, with no
// rights for group or others.
bool isPrivateFolder(const QString &path)
{
    struct stat info;
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

} // namespace

QString QtLocalPeer::channelFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (isPrivateFolder(runtime))
        return QDir(runtime).absolutePath();
    // Never a shared folder: another user who made the files there first would take
    // the channel over. A folder of our own in it, or no channel at all.
    const QString own = QDir(QDir::tempPath()).absolutePath() + QStringLiteral("/trel-dental-")
                        + QString::number(::getuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    if (isPrivateFolder(own))
        return own;
    qWarning("QtLocalPeer: no private folder for the single-instance channel; running "
             "without it");
    return QString();
}

QString QtLocalPeer::serverPath() const
{
    return QDir::cleanPath(m_folder) + QLatin1Char('/') + m_socketName;
}

QString QtLocalPeer::lockFilePath() const
{
    return m_folder + QLatin1Char('/') + m_socketName + QStringLiteral("-lockfile");
}

void QtLocalPeer::setReceiveTimeout(int messageWaitMs)
{
    m_messageWaitMs = messageWaitMs;
}

void QtLocalPeer::closeChannel()
{
    m_closed = true;
    // Connections not yet read are dropped: their senders get no answer and start on
    // their own.
    m_server->close();
    if (m_lockFile.isLocked())
        m_lockFile.unlock();
}

bool QtLocalPeer::isClient()
{
    if (m_closed)
        return false;
    if (m_folder.isEmpty())
        return false; // no channel: this process runs on its own
    if (m_lockFile.isLocked())
        return false;
    // A lock file that cannot be used says nothing about another instance: this
    // process goes on as the running one, without the guarantee.
    if (m_lockFile.isOpen() && !m_lockFile.lock(QtLP_Private::QtLockedFile::WriteLock, false))
        return true;

    if (m_server->isListening())
        return false;
    bool listening = m_server->listen(serverPath());
    if (!listening && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Left by an instance that ended without cleaning up; we hold the lock now.
        QFile::remove(serverPath());
        listening = m_server->listen(serverPath());
    }
    if (!listening)
        qWarning("QtSingleCoreApplication: listen on local socket failed, %s",
                 qPrintable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, &QtLocalPeer::receiveConnection,
            Qt::UniqueConnection);
    return false;
}

bool QtLocalPeer::sendMessage(const QString &message, int timeout)
{
    if (!isClient())
        return false;

    QLocalSocket socket;
    bool connected = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        socket.connectToServer(serverPath());
        connected = socket.waitForConnected(timeout / 2);
        if (connected || attempt == 1)
            break;
        QThread::msleep(250);
    }
    if (!connected)
        return false;

    const QByteArray text = message.toUtf8();
    uchar length[4];
    qToBigEndian(quint32(text.size()), length);
    QByteArray frame(reinterpret_cast<const char *>(length), 4);
    frame += text;
    socket.write(frame);
    if (!socket.waitForBytesWritten(timeout))
        return false;
    if (!socket.waitForReadyRead(timeout))
        return false;
    return socket.read(3) == QByteArray(ack);
}

bool QtLocalPeer::takeMessage(QLocalSocket *socket, QString *message, bool *refused) const
{
    *refused = false;
    if (socket->bytesAvailable() < 4)
        return false;
    uchar lengthBytes[4];
    if (socket->peek(reinterpret_cast<char *>(lengthBytes), 4) != 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(lengthBytes);
    if (length > MaxMessageBytes) {
        qWarning("QtLocalPeer: message of %u bytes refused", length);
        *refused = true;
        return false;
    }
    if (socket->bytesAvailable() < qint64(length) + 4)
        return false;
    socket->skip(4);
    *message = QString::fromUtf8(socket->read(length));
    return true;
}

void QtLocalPeer::receiveConnection()
{
    // Read as the bytes arrive, never waiting on the GUI thread: one deadline for the
    // whole message, past which the connection is dropped.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] {
            // A frame that ends early would open a cut path: drop it.
            qWarning("QtLocalPeer: incomplete message dropped (%lld bytes in time)",
                     socket->bytesAvailable());
            socket->abort();
            socket->deleteLater();
        });
        const auto consume = [this, socket, deadline] {
            if (!deadline->isActive())
                return;
            QString message;
            bool refused = false;
            if (!takeMessage(socket, &message, &refused)) {
                if (refused) {
                    deadline->stop();
                    socket->abort();
                    socket->deleteLater();
                }
                return;
            }
            deadline->stop();
            socket->write(ack, 3);
            socket->flush();
            socket->disconnectFromServer(); // after the answer has gone out
            emit messageReceived(message);
        };
        connect(socket, &QLocalSocket::readyRead, this, consume);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        deadline->start(m_messageWaitMs);
        consume();
    }
}

#include "moc_QtLocalPeer.cpp"
