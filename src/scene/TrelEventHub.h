#pragma once

#include <QObject>
#include <QSharedPointer>

class QCloseEvent;
class QKeyEvent;

// Process-wide relay through which the main window re-broadcasts its key presses
// and its close event to widgets deep inside. GUI thread only.
class TrelEventHub : public QObject
{
    Q_OBJECT
public:
    explicit TrelEventHub(QObject *parent = nullptr);

    // Created on the first call, which is not guarded against two threads at once.
    static TrelEventHub *getInstance();

    void dispatchKeyEvent(QKeyEvent *event);
    void dispatchCloseEvent(QCloseEvent *event);

signals:
    void keyPressed(QKeyEvent *event);
    void closed(QCloseEvent *event);

private:
    static QSharedPointer<TrelEventHub> s_pInstance;
};
