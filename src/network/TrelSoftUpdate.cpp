#include "network/TrelSoftUpdate.h"

#include "network/TrelNetworkLog.h"
#include "network/TrelWebService.h"
#include "scene/TrelConstants.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QSettings>

TrelSoftUpdate::TrelSoftUpdate(QObject *parent)
    : QThread(parent)
    , m_endpoint(
          TrelWebService::serviceUrl(TrelWebService::UpdateServiceAddress, Trel::WebPath::Upgrade))
    , m_tokenPhrase(QSettings().value(QLatin1String(TrelWebService::UpdateTokenPhrase)).toString())
    , m_timeoutMs(TrelWebService::DefaultTimeoutMs)
{}

TrelSoftUpdate::~TrelSoftUpdate()
{
    // A running check gives up its wait within a tenth of a second.
    requestInterruption();
    wait();
}

void TrelSoftUpdate::setLanguage(const QString &language)
{
    if (!isRunning())
        m_language = language;
}

void TrelSoftUpdate::setUpdateInfo(const QString &type, const QString &system,
                                   const QString &version, const QString &region)
{
    if (isRunning())
        return;
    // Each question carries its own five fields only, so a changed language is the one sent.
    m_fields.clear();
    m_fields.addQueryItem(QStringLiteral("type"), type);
    m_fields.addQueryItem(QStringLiteral("system"), system);
    m_fields.addQueryItem(QStringLiteral("version"), version);
    m_fields.addQueryItem(QStringLiteral("region"), region);
    m_fields.addQueryItem(QStringLiteral("language"), m_language);
}

QByteArray TrelSoftUpdate::requestBody() const
{
    // Each pair written out here: QUrlQuery leaves the "=" off an empty region.
    QByteArray body;
    const auto items = m_fields.queryItems(QUrl::FullyDecoded);
    for (const auto &item : items) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    return body;
}

void TrelSoftUpdate::setEndpoint(const QUrl &url)
{
    if (!isRunning())
        m_endpoint = url;
}

void TrelSoftUpdate::setTokenPhrase(const QString &phrase)
{
    if (!isRunning())
        m_tokenPhrase = phrase;
}

void TrelSoftUpdate::setTimeoutMs(int ms)
{
    if (!isRunning())
        m_timeoutMs = ms;
}

void TrelSoftUpdate::setSslConfiguration(const QSslConfiguration &configuration)
{
    if (isRunning())
        return;
    m_ssl = configuration;
    m_hasSsl = true;
}

bool TrelSoftUpdate::hasEndpoint() const
{
    return TrelWebService::isHttpsPage(m_endpoint);
}

QString TrelSoftUpdate::getMd5(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

void TrelSoftUpdate::run()
{
    if (!hasEndpoint()) {
        qCDebug(lcTrelNetwork) << "run"
                               << "no update service address";
        return;
    }
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    // The phrase identifies the deployment only; it never reaches the debug output.
    const QString token = getMd5(getMd5(m_tokenPhrase));
    request.setRawHeader("Authorization", (QStringLiteral("Bearer ") + token).toLocal8Bit());
    if (m_hasSsl)
        request.setSslConfiguration(m_ssl);

    // Errors, the time-out and an over-long answer end in an empty body: no signal.
    const QByteArray body = TrelWebService::waitForBody(
        request, true, requestBody(), m_timeoutMs, [this] { return isInterruptionRequested(); });
    if (body.isEmpty())
        return;
    qCDebug(lcTrelNetwork) << "Response:" << QString::fromUtf8(body);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        qCDebug(lcTrelNetwork) << "run"
                               << "parse json error" << error.errorString();
        return;
    }
    if (document.isNull()) {
        qCDebug(lcTrelNetwork) << "run"
                               << "parse json null";
        return;
    }
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("code")).toInt() != 200) {
        emit updateApp(QString(), QString());
        return;
    }
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    emit updateAppWithReleaseNote(data.value(QStringLiteral("url")).toString(),
                                  data.value(QStringLiteral("title")).toString(),
                                  data.value(QStringLiteral("version")).toString(),
                                  data.value(QStringLiteral("msg")).toString());
}

#include "moc_TrelSoftUpdate.cpp"
