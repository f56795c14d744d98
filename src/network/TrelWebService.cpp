#include "network/TrelWebService.h"

#include "network/TrelNetworkLog.h"
#include "printer/TrelDownloadTool.h"

#include <QDebug>
#include <QDesktopServices>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTimer>

namespace TrelWebService {

QUrl serviceUrl(const QString &address, const char *path)
{
    QString base = address.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return QUrl();
    return QUrl(base + QLatin1String(path), QUrl::TolerantMode);
}

QUrl serviceUrl(const char *settingsKey, const char *path)
{
    return serviceUrl(QSettings().value(QLatin1String(settingsKey)).toString(), path);
}

bool isSecureOrLoopback(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

bool isHttpsPage(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
           && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool openHttpsPage(const QUrl &url)
{
    if (!isHttpsPage(url))
        return false;
    return QDesktopServices::openUrl(url);
}

void keepToOrigin(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
}

void guardRedirects(QNetworkReply *reply, const QUrl &origin)
{
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, origin](const QUrl &to) {
        const QString refusal = TrelDownloadTool::redirectRefusal(origin, origin.resolved(to));
        if (refusal.isEmpty()) {
            emit reply->redirectAllowed();
            return;
        }
        qCDebug(lcTrelNetwork).noquote() << refusal;
        reply->abort();
    });
}

void limitBody(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply](qint64 received, qint64) {
                         if (received > MaxBodyBytes)
                             reply->abort();
                     });
}

QByteArray readBody(QNetworkReply *reply, bool *ok)
{
    const QByteArray body = reply->read(MaxBodyBytes);
    const bool complete = reply->bytesAvailable() == 0;
    if (ok)
        *ok = complete;
    return body;
}

QByteArray waitForBody(const QNetworkRequest &request, bool post, const QByteArray &body,
                       int timeoutMs, const std::function<bool()> &cancelled)
{
    QNetworkAccessManager manager;
    QEventLoop loop;
    QNetworkRequest guarded(request);
    keepToOrigin(guarded);
    QNetworkReply *reply = post ? manager.post(guarded, body) : manager.get(guarded);
    guardRedirects(reply, request.url());
    limitBody(reply);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    QTimer poll;
    if (cancelled) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &cancelled] {
            if (cancelled())
                loop.quit();
        });
        poll.start(100);
    }
    if (!reply->isFinished())
        loop.exec();
    QByteArray result;
    if (!reply->isFinished()) {
        reply->disconnect(&loop);
        reply->abort();
        qCDebug(lcTrelNetwork) << "request timed out" << request.url().path();
    } else if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcTrelNetwork) << "request failed" << reply->errorString();
    } else {
        bool complete = false;
        result = readBody(reply, &complete);
        if (!complete) {
            qCDebug(lcTrelNetwork) << "answer too long" << request.url().path();
            result.clear();
        }
    }
    delete reply;
    return result;
}

} // namespace TrelWebService
