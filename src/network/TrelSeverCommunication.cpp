#include "network/TrelSeverCommunication.h"

#include "network/TrelNetworkLog.h"
#include "network/TrelWebService.h"

#include <QAtomicInt>
#include <QDebug>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QUrl>

namespace {

QAtomicInt g_severTimeoutMs(TrelWebService::DefaultTimeoutMs);

QNetworkRequest severRequest(const QString &url, bool json)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    if (json)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

QVariantMap severMap(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    qCDebug(lcTrelNetwork) << document.isObject();
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object().toVariantMap();
}

} // namespace

int TrelSeverCommunication::timeoutMs()
{
    return g_severTimeoutMs.loadRelaxed();
}

void TrelSeverCommunication::setTimeoutMs(int ms)
{
    g_severTimeoutMs.storeRelaxed(ms);
}

QPixmap TrelSeverCommunication::GetPixmap(const QString &url)
{
    QPixmap pixmap;
    pixmap.loadFromData(GetDataArray(url));
    return pixmap;
}

QByteArray TrelSeverCommunication::PostDataArray(const QString &url, const QJsonObject &object)
{
    return TrelWebService::waitForBody(severRequest(url, true), true,
                                       QJsonDocument(object).toJson(QJsonDocument::Compact),
                                       timeoutMs());
}

QByteArray TrelSeverCommunication::GetDataArray(const QString &url)
{
    return TrelWebService::waitForBody(severRequest(url, false), false, QByteArray(), timeoutMs());
}

QVariantMap TrelSeverCommunication::PostDataMap(const QString &url, const QJsonObject &object)
{
    const QByteArray body = PostDataArray(url, object);
    qCDebug(lcTrelNetwork) << "download" << body;
    return severMap(body);
}

QVariantMap TrelSeverCommunication::GetDataMap(const QString &url)
{
    return severMap(GetDataArray(url));
}

#include "moc_TrelSeverCommunication.cpp"
