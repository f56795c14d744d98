#pragma once

#include <QObject>
#include <QString>

// The update check's interface as the main window uses it. No checker is built yet: the
// window holds none, so no check runs.
class TrelSoftUpdate : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setLanguage(const QString &language) = 0;
    virtual void checkUpdate() = 0;
    // Stops the checker's thread and waits for a check in progress.
    virtual void stopAndWait() = 0;

signals:
    void updateApp(QString version, QString url);
    void updateAppWithReleaseNote(QString version, QString url, QString note, QString size);
};
