/*
 * Two application objects, one for programs with windows and one without, put a thin front on a
 * QtLocalPeer that each creates in its constructor. Calls about the instance check, the
 * identifier, the lock and the message channel go straight to that peer, and its incoming messages
 * are emitted again as the application's own signal. The windowed kind can also raise a chosen
 * window when a message arrives.
 */
#include "shell/QtSingleApplication.h"

#include "shell/QtLocalPeer.h"

#include <QWidget>

QtSingleApplication::QtSingleApplication(int &argc, char **argv, bool)
    : QApplication(argc, argv)
{
    initPeer(QString());
}

QtSingleApplication::QtSingleApplication(const QString &id, int &argc, char **argv)
    : QApplication(argc, argv)
{
    initPeer(id);
}

void QtSingleApplication::initPeer(const QString &id)
{
    // Both constructors end here, so m_peer is set before a caller can reach the forwarding
    // methods, which use it without a null check.
    m_peer = new QtLocalPeer(this, id);
    connect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::messageReceived);
}

bool QtSingleApplication::isRunning()
{
    return m_peer->isClient();
}

void QtSingleApplication::closeChannel()
{
    m_peer->closeChannel();
}

QString QtSingleApplication::id() const
{
    return m_peer->applicationId();
}

QString QtSingleApplication::lockError() const
{
    return m_peer->lockError();
}

bool QtSingleApplication::sendMessage(const QString &message, int timeout)
{
    return m_peer->sendMessage(message, timeout);
}

void QtSingleApplication::setActivationWindow(QWidget *window, bool activateOnMessage)
{
    m_activationWindow = window;
    // Only the raising of the window is switched here; messageReceived is still emitted either
    // way. The unique connection keeps repeated calls from raising the window several times per
    // message.
    if (activateOnMessage)
        connect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::activateWindow,
                Qt::UniqueConnection);
    else
        disconnect(m_peer, &QtLocalPeer::messageReceived, this,
                   &QtSingleApplication::activateWindow);
}

QWidget *QtSingleApplication::activationWindow() const
{
    return m_activationWindow;
}

void QtSingleApplication::activateWindow()
{
    // The QPointer turns null when the window is destroyed, so a late message ends here.
    if (!m_activationWindow)
        return;
    // Only the minimised bit is cleared: a window both minimised (1) and maximised (2) goes from 3
    // to 2 and comes back maximised.
    m_activationWindow->setWindowState(m_activationWindow->windowState() & ~Qt::WindowMinimized);
    m_activationWindow->raise();
    m_activationWindow->activateWindow();
}

QtSingleCoreApplication::QtSingleCoreApplication(int &argc, char **argv)
    : QtSingleCoreApplication(QString(), argc, argv)
{}

QtSingleCoreApplication::QtSingleCoreApplication(const QString &id, int &argc, char **argv)
    : QCoreApplication(argc, argv)
{
    m_peer = new QtLocalPeer(this, id);
    connect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleCoreApplication::messageReceived);
}

bool QtSingleCoreApplication::isRunning()
{
    return m_peer->isClient();
}

void QtSingleCoreApplication::closeChannel()
{
    m_peer->closeChannel();
}

QString QtSingleCoreApplication::id() const
{
    return m_peer->applicationId();
}

QString QtSingleCoreApplication::lockError() const
{
    return m_peer->lockError();
}

bool QtSingleCoreApplication::sendMessage(const QString &message, int timeout)
{
    return m_peer->sendMessage(message, timeout);
}

#include "moc_QtSingleApplication.cpp"
