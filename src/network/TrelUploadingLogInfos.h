#pragma once

#include <QHash>
#include <QJsonObject>
#include <QNetworkReply>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// Sends print logs to the maker's print-log service and asks it for stored ones; each
// request ends in exactly one outcome.
class TrelUploadingLogInfos : public QObject
{
    Q_OBJECT
public:
    enum Outcome { TimedOut = 1, Answered = 2, Failed = 3 };

    explicit TrelUploadingLogInfos(QObject *parent = nullptr);
    ~TrelUploadingLogInfos() override;

    int postPrintLogInfo(QJsonObject &object);
    int searchLogInfos(QJsonObject &object);

    // By default the settings' print-log address; https unless on a loopback host.
    void setBaseUrl(const QString &address) { m_baseAddress = address; }
    void setTimeoutMs(int ms) { m_timeOut = ms; }
    int pendingCount() const { return int(m_pending.size()); }

signals:
    void sendCommunicateResult(int result);
    void sendSearchResult(const QJsonObject &data);

private slots:
    void onFinished();
    void onReplyError(QNetworkReply::NetworkError error);

private:
    enum Kind { Save = 1, List = 3 };
    void startRequest(const char *path, const QJsonObject &object, Kind kind);

    qint32 m_timeOut;
    QNetworkAccessManager *m_manager;
    QHash<QNetworkReply *, int> m_pending;
    QString m_baseAddress;
};
