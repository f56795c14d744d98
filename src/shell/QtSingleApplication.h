#pragma once

#include <QApplication>
#include <QPointer>

class QtLocalPeer;

// The application object of a program that runs once per user and executable: a later
// start finds the running one (isRunning) and hands it a message (sendMessage), which
// the running one emits as messageReceived and answers by raising its window.
class QtSingleApplication : public QApplication
{
    Q_OBJECT
public:
    // Qt 6 has no application without a GUI here; the flag is kept for the callers.
    QtSingleApplication(int &argc, char **argv, bool guiEnabled = true);
    QtSingleApplication(const QString &id, int &argc, char **argv);

    bool isRunning();
    QString id() const;
    // Why the lock file could not be used; empty when it could.
    QString lockError() const;
    // The process is closing: a later start becomes the running instance (QtLocalPeer).
    void closeChannel();

    void setActivationWindow(QWidget *window, bool activateOnMessage = true);
    QWidget *activationWindow() const;

public slots:
    bool sendMessage(const QString &message, int timeout = 5000);
    void activateWindow();

signals:
    void messageReceived(const QString &message);

private:
    void initPeer(const QString &id);

    QtLocalPeer *m_peer = nullptr;
    QPointer<QWidget> m_activationWindow;
};

// The same channel for a program without windows.
class QtSingleCoreApplication : public QCoreApplication
{
    Q_OBJECT
public:
    QtSingleCoreApplication(int &argc, char **argv);
    QtSingleCoreApplication(const QString &id, int &argc, char **argv);

    bool isRunning();
    QString id() const;
    QString lockError() const;
    void closeChannel();
    QtLocalPeer *peer() const { return m_peer; }

public slots:
    bool sendMessage(const QString &message, int timeout = 5000);

signals:
    void messageReceived(const QString &message);

private:
    QtLocalPeer *m_peer = nullptr;
};
