#pragma once

#include <QJsonObject>
#include <QString>
#include <QThread>
#include <QUrl>

// Asks the maker's firmware-version service for a printer's current firmware version
// and compares it with the printer's own, once per run.
class TrelFirmwareUpdate : public QThread
{
    Q_OBJECT
public:
    explicit TrelFirmwareUpdate(QObject *parent = nullptr);
    ~TrelFirmwareUpdate() override;

    void setDeviceId(const QString &id);
    void setFirmwareVersion(const QString &version);
    // By default the settings' firmware service address; https unless on a loopback host.
    void setServiceUrl(const QUrl &url) { m_url = url; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // Of the last run: whether the service was asked, and whether its version was the same.
    bool requestSent() const { return m_requestSent; }
    bool sameVersion() const { return m_sameVersion; }

protected:
    void run() override;

private:
    QJsonObject m_request;
    QString m_firmwareVersion;
    QUrl m_url;
    int m_timeoutMs;
    bool m_requestSent = false;
    bool m_sameVersion = false;
};
