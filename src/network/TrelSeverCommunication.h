#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QVariantMap>

// Blocking requests to a web service: each waits in a local event loop, at most
// timeoutMs(), so the caller's thread keeps handling its events meanwhile.
class TrelSeverCommunication : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static QPixmap GetPixmap(const QString &url);
    static QByteArray PostDataArray(const QString &url, const QJsonObject &object);
    static QByteArray GetDataArray(const QString &url);
    static QVariantMap PostDataMap(const QString &url, const QJsonObject &object);
    static QVariantMap GetDataMap(const QString &url);

    // The longest wait of every call; a silent server would otherwise hold the thread.
    static int timeoutMs();
    static void setTimeoutMs(int ms);
};
