#include "network/TrelFirmwareUpdate.h"

#include "network/TrelNetworkLog.h"
#include "network/TrelWebService.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSettings>

TrelFirmwareUpdate::TrelFirmwareUpdate(QObject *parent)
    : QThread(parent)
    , m_url(QSettings().value(QLatin1String(TrelWebService::FirmwareServiceAddress)).toString())
    , m_timeoutMs(TrelWebService::DefaultTimeoutMs)
{}

TrelFirmwareUpdate::~TrelFirmwareUpdate()
{
    requestInterruption();
    wait();
}

void TrelFirmwareUpdate::setDeviceId(const QString &id)
{
    m_request.insert(QStringLiteral("pid"), id);
}

void TrelFirmwareUpdate::setFirmwareVersion(const QString &version)
{
    m_firmwareVersion = version;
}

void TrelFirmwareUpdate::run()
{
    m_requestSent = false;
    m_sameVersion = false;
    if (m_firmwareVersion.isEmpty())
        return;
    // A printer's serial number is not sent in the clear to a remote host.
    if (!TrelWebService::isSecureOrLoopback(m_url)) {
        qCDebug(lcTrelNetwork) << "firmware service address missing or not https";
        return;
    }
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    m_requestSent = true;
    const QByteArray body = TrelWebService::waitForBody(
        request, true, QJsonDocument(m_request).toJson(QJsonDocument::Compact), m_timeoutMs,
        [this] { return isInterruptionRequested(); });
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return;
    qCDebug(lcTrelNetwork) << document.isObject();
    if (!document.isObject())
        return;
    m_sameVersion = document.object()
                        .value(QStringLiteral("fmVersion"))
                        .toString()
                        .compare(m_firmwareVersion, Qt::CaseInsensitive)
                    == 0;
}

#include "moc_TrelFirmwareUpdate.cpp"
