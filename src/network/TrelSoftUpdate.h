#pragma once

#include <QSslConfiguration>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

// Asks the maker's update service whether a newer version exists, one question per run
// of its thread. The service's address and token phrase come from the deployment's
// settings; without an address no question is sent.
class TrelSoftUpdate : public QThread
{
    Q_OBJECT
public:
    explicit TrelSoftUpdate(QObject *parent = nullptr);
    ~TrelSoftUpdate() override;

    void setLanguage(const QString &language);
    // Replaces the fields of the next question; a check in progress keeps its own.
    void setUpdateInfo(const QString &type, const QString &system, const QString &version,
                       const QString &region);
    // The form body the next run sends.
    QByteArray requestBody() const;

    // The service address; by default the settings' update address with the upgrade path.
    QUrl endpoint() const { return m_endpoint; }
    void setEndpoint(const QUrl &url);
    void setTokenPhrase(const QString &phrase);
    void setTimeoutMs(int ms);
    // For a service whose certificate a private authority signed (tests).
    void setSslConfiguration(const QSslConfiguration &configuration);
    // Whether a question can be sent: an https address is set.
    bool hasEndpoint() const;

    // MD5 of the UTF-8 bytes, as 32 lower-case hexadecimal characters.
    static QString getMd5(const QString &text);

signals:
    // The service knows no newer version: both texts are empty.
    void updateApp(QString url, QString version);
    void updateAppWithReleaseNote(QString url, QString title, QString version, QString msg);

protected:
    void run() override;

private:
    QUrlQuery m_fields;
    QString m_language;
    QUrl m_endpoint;
    QString m_tokenPhrase;
    int m_timeoutMs;
    QSslConfiguration m_ssl;
    bool m_hasSsl = false;
};
