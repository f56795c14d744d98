#pragma once

#include <QByteArray>
#include <QObject>

// Process-wide relay of the native window-system events the main window receives
// (XCB events on Linux). The result pointer is Qt 6's qintptr of nativeEvent.
class TrelNativeEventManager : public QObject
{
    Q_OBJECT
public:
    explicit TrelNativeEventManager(QObject *parent = nullptr);

    // Created on the first call and kept to the end of the process.
    static TrelNativeEventManager *getInstance();

    void updateNativeEvent(const QByteArray &eventType, void *message, qintptr *result);

signals:
    void execNativeEvent(const QByteArray &eventType, void *message, qintptr *result);

private:
    static TrelNativeEventManager *s_pInst;
};
