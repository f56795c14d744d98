#pragma once

#include "shell/QtLockedFile.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One end of the single-instance channel. The first process of a user and executable
// takes the lock file and listens on a user-only local socket; a later one finds the
// lock taken and sends its message: a big-endian 32-bit length, the UTF-8 text, answered
// with "ack". Both files live in the per-user runtime folder, or in a private folder
// of this user where there is none; without either there is no channel. Messages
// are read as their bytes arrive, under one deadline for the whole message.
class QtLocalPeer : public QObject
{
    Q_OBJECT
public:
    // Refused above this: a frame of twenty long paths is a few kilobytes.
    static constexpr quint32 MaxMessageBytes = 1024 * 1024;
    static const char ack[];

    // An empty id stands for the executable's path.
    explicit QtLocalPeer(QObject *parent = nullptr, const QString &appId = QString());
    ~QtLocalPeer() override;

    // True when another process is the running instance. The first false answer makes
    // this process the running one: it holds the lock and listens from then on.
    bool isClient();
    bool sendMessage(const QString &message, int timeout);
    // For a process that is closing: it stops listening and lets the lock go, so that a
    // start meanwhile runs on its own rather than handing its files to a process that
    // will not open them. Not undone; isClient() answers false from then on.
    void closeChannel();

    QString applicationId() const { return m_id; }
    // "qtsingleapp-" + up to six letters of the name + "-" + CRC-16 + "-" + uid.
    QString socketName() const { return m_socketName; }
    // The socket's path and the lock file's path.
    QString serverPath() const;
    QString lockFilePath() const;
    // Why the lock file could not be opened; empty when it was.
    QString lockError() const { return m_lockError; }

    // The socket name of an id: prefixSource gives the letters (the executable's file name
    // when the id is empty), id the checksum.
    static QString socketNameFor(const QString &id, const QString &prefixSource, uint uid);
    // The folder of the socket and the lock file: the per-user runtime folder when it is
    // private (a folder of ours, no rights for others), else "trel-dental-<uid>" made
    // 0700 in the temporary folder and checked the same way; empty when neither is.
    static QString channelFolder();

    // How long a connection may take to deliver its whole message; tests shorten it.
    void setReceiveTimeout(int messageWaitMs);

signals:
    void messageReceived(const QString &message);

public slots:
    void receiveConnection();

private:
    // The whole message when it has arrived; refused for an announced length past the cap.
    bool takeMessage(QLocalSocket *socket, QString *message, bool *refused) const;

    QString m_id;
    QString m_socketName;
    QString m_folder;
    QString m_lockError;
    QLocalServer *m_server = nullptr;
    QtLP_Private::QtLockedFile m_lockFile;
    int m_messageWaitMs = 5000;
    bool m_closed = false;
};
