#include "network/TrelUploadingLogInfos.h"

#include "network/TrelNetworkLog.h"
#include "network/TrelWebService.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QTimer>

TrelUploadingLogInfos::TrelUploadingLogInfos(QObject *)
    : m_timeOut(3000)
    , m_manager(new QNetworkAccessManager)
    , m_baseAddress(
          QSettings().value(QLatin1String(TrelWebService::PrintLogServiceAddress)).toString())
{}

TrelUploadingLogInfos::~TrelUploadingLogInfos()
{
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        it.key()->disconnect(this);
    m_pending.clear();
    delete m_manager;
}

int TrelUploadingLogInfos::postPrintLogInfo(QJsonObject &object)
{
    startRequest(TrelWebService::PrintLogSavePath, object, Save);
    return 0;
}

int TrelUploadingLogInfos::searchLogInfos(QJsonObject &object)
{
    startRequest(TrelWebService::PrintLogListPath, object, List);
    return 0;
}

void TrelUploadingLogInfos::startRequest(const char *path, const QJsonObject &object, Kind kind)
{
    const QUrl url = TrelWebService::serviceUrl(m_baseAddress, path);
    // Print logs name printers and jobs: never in the clear to a remote host.
    if (!TrelWebService::isSecureOrLoopback(url)) {
        qCDebug(lcTrelNetwork) << "print-log service address missing or not https";
        QTimer::singleShot(0, this, [this] { emit sendCommunicateResult(Failed); });
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    TrelWebService::keepToOrigin(request);
    QNetworkReply *reply
        = m_manager->post(request, QJsonDocument(object).toJson(QJsonDocument::Compact));
    TrelWebService::guardRedirects(reply, url);
    TrelWebService::limitBody(reply);
    m_pending.insert(reply, kind);
    connect(reply, &QNetworkReply::finished, this, &TrelUploadingLogInfos::onFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &TrelUploadingLogInfos::onReplyError);
    QPointer<QNetworkReply> guard(reply);
    QTimer::singleShot(m_timeOut, this, [this, guard] {
        // A reply already gone has ended; a late answer to one still here is then ignored.
        if (guard && m_pending.remove(guard.data()) > 0)
            emit sendCommunicateResult(TimedOut);
    });
}

void TrelUploadingLogInfos::onFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    const auto it = m_pending.constFind(reply);
    if (it == m_pending.cend())
        return;
    const int kind = it.value();
    m_pending.remove(reply);
    bool complete = false;
    const QByteArray body = TrelWebService::readBody(reply, &complete);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (!complete || error.error != QJsonParseError::NoError) {
        emit sendCommunicateResult(Failed);
        return;
    }
    if (kind == List)
        emit sendSearchResult(document.object().value(QStringLiteral("data")).toObject());
    else
        emit sendCommunicateResult(Answered);
}

void TrelUploadingLogInfos::onReplyError(QNetworkReply::NetworkError)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (reply && m_pending.remove(reply) > 0)
        emit sendCommunicateResult(Failed);
}

#include "moc_TrelUploadingLogInfos.cpp"
