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

#include <memory>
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

QString QtLocalPeer::channelFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).absolutePath();
    return QDir(QDir::tempPath()).absolutePath();
}

QString QtLocalPeer::serverPath() const
{
    return QDir::cleanPath(m_folder) + QLatin1Char('/') + m_socketName;
}

QString QtLocalPeer::lockFilePath() const
{
    return m_folder + QLatin1Char('/') + m_socketName + QStringLiteral("-lockfile");
}

void QtLocalPeer::setReceiveTimeouts(int lengthWaitMs, int dataWaitMs)
{
    m_lengthWaitMs = lengthWaitMs;
    m_dataWaitMs = dataWaitMs;
}

bool QtLocalPeer::isClient()
{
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

bool QtLocalPeer::readMessage(QLocalSocket *socket, QString *message) const
{
    // One bounded round for the length, so that a silent peer cannot hold the GUI thread.
    QElapsedTimer clock;
    clock.start();
    while (socket->bytesAvailable() < 4) {
        const qint64 left = m_lengthWaitMs - clock.elapsed();
        if (left <= 0 || !socket->waitForReadyRead(int(left))) {
            if (socket->bytesAvailable() >= 4)
                break;
            return false;
        }
    }
    uchar lengthBytes[4];
    if (socket->read(reinterpret_cast<char *>(lengthBytes), 4) != 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(lengthBytes);
    if (length > MaxMessageBytes) {
        qWarning("QtLocalPeer: message of %u bytes refused", length);
        return false;
    }

    QByteArray text(int(length), Qt::Uninitialized);
    qint64 received = 0;
    while (received < length) {
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(m_dataWaitMs)
            && socket->bytesAvailable() == 0) {
            // A frame that ends early would open a cut path: drop it.
            qWarning("QtLocalPeer: incomplete message dropped (%lld of %u bytes)", received,
                     length);
            return false;
        }
        const qint64 n = socket->read(text.data() + received, length - received);
        if (n < 0) {
            qWarning("QtLocalPeer: Message reception failed %s", qPrintable(socket->errorString()));
            return false;
        }
        received += n;
    }
    *message = QString::fromUtf8(text);
    return true;
}

void QtLocalPeer::receiveConnection()
{
    std::unique_ptr<QLocalSocket> socket(m_server->nextPendingConnection());
    if (!socket)
        return;
    QString message;
    if (!readMessage(socket.get(), &message))
        return;
    socket->write(ack, 3);
    socket->waitForBytesWritten(1000);
    socket->waitForDisconnected(1000);
    socket.reset();
    emit messageReceived(message);
}
