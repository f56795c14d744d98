/*
 * Builds the account service's addresses and request bodies and posts them with a bounded wait and
 * a bounded reply. Addresses come from the settings and turn into an empty URL when unusable,
 * which the address check then refuses before anything is sent; redirects pass the same check. The
 * wait limit and the optional TLS configuration are process-wide and are read by each post.
 * Posting runs a nested event loop, so other code of the program can run before it returns.
 */
#include "network/TrelAccountService.h"

#include "printer/TrelDownloadTool.h"
#include "scene/TrelConstants.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QSslConfiguration>
#include <QTimer>

#include <optional>

namespace TrelAccount {
namespace {

// Returns a reference, so the getter and the setter share one value that is initialized on first
// use.
int &waitSetting()
{
    static int ms = DefaultWaitMs;
    return ms;
}

// Empty means that requests keep Qt's default TLS configuration.
std::optional<QSslConfiguration> &sslSetting()
{
    static std::optional<QSslConfiguration> configuration;
    return configuration;
}

// Compares literal addresses only and looks no name up: "localhost" is no address to QHostAddress
// and so does not count as loopback.
bool isLoopbackHost(const QString &host)
{
    const QHostAddress address(host);
    return address == QHostAddress(QHostAddress::LocalHost)
           || address == QHostAddress(QHostAddress::LocalHostIPv6);
}

} // namespace

int waitMs()
{
    return waitSetting();
}

void setWaitMs(int ms)
{
    // Zero or a negative wait restores the default instead of giving up at once.
    waitSetting() = ms > 0 ? ms : DefaultWaitMs;
}

void setSslConfiguration(const QSslConfiguration *configuration)
{
    if (configuration)
        sslSetting() = *configuration;
    else
        sslSetting().reset();
}

// Strips all trailing slashes of the address, so one ending in "//" joined with "/login" has a
// single slash between them. The path must bring its own leading slash. Anything but http or https
// with a host gives an empty URL.
QUrl joinedUrl(const QString &hostAddress, const QString &pathAndQuery)
{
    QString address = hostAddress.trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    if (address.isEmpty())
        return QUrl();
    const QUrl url(address + pathAndQuery, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

QUrl deploymentUrl(const char *settingsKey, const QString &pathAndQuery)
{
    // A missing setting reads as an empty string and ends as an empty URL.
    return joinedUrl(QSettings().value(QLatin1String(settingsKey)).toString(), pathAndQuery);
}

QUrl serviceUrl(const QString &path)
{
    return deploymentUrl(Trel::SettingsKey::AccountServiceAddress, path);
}

QUrl creationUrl(const QString &pathAndQuery)
{
    return deploymentUrl(Trel::SettingsKey::AccountCreationAddress, pathAndQuery);
}

QUrl webPageUrl(const QString &path)
{
    return deploymentUrl(Trel::SettingsKey::WebHostAddress, path);
}

// An empty result means the address may be used. Plain http passes only for a loopback address,
// where the data does not leave the machine.
QString addressRefusal(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("No account service address is set.");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return QString();
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host()))
        return QString();
    // User info, path and query are cut off, so no account data carried in them gets into the
    // message.
    return QStringLiteral("Refused to send account data to %1: only https is allowed.")
        .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery));
}

// Base64 is pure ASCII, so the step through Latin-1 loses nothing.
QByteArray signInBody(const QString &email, const QString &password)
{
    QJsonObject object;
    object.insert(QStringLiteral("email"), QString::fromLatin1(email.toLocal8Bit().toBase64()));
    object.insert(QStringLiteral("password"),
                  QString::fromLatin1(password.toLocal8Bit().toBase64()));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Base64 can hold '+', '/' and '=', all with a meaning in forms. The email "a" becomes "YQ==" and
// is sent as "YQ%3D%3D".
QByteArray formBody(const QString &email, const QString &password)
{
    // A raw '+' in a form reads as a space on the server's side.
    return "email=" + email.toLocal8Bit().toBase64().toPercentEncoding()
           + "&password=" + password.toLocal8Bit().toBase64().toPercentEncoding();
}

// Appends the salt in decimal before hashing: phrase "ab" with salt 12 hashes "ab12". The result
// is 40 lowercase hex digits.
QString creationToken(const QByteArray &phrase, int salt)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(phrase + QByteArray::number(salt)),
                                 QCryptographicHash::Sha1)
            .toHex());
}

Exchange post(QNetworkAccessManager &manager, const QUrl &url, const QByteArray &contentType,
              const QByteArray &body)
{
    Exchange exchange;
    exchange.errorString = addressRefusal(url);
    if (!exchange.errorString.isEmpty())
        return exchange;

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // With this policy the reply waits at each redirect until redirectAllowed is emitted, which
    // gives the handler below its say before the next request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    if (sslSetting())
        request.setSslConfiguration(*sslSetting());

    // A guarded pointer, because the manager may be destroyed during the nested loop and take the
    // reply along.
    QPointer<QNetworkReply> reply = manager.post(request, body);
    bool tooLarge = false;
    QString refusal;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl &target) {
        const QUrl next = url.resolved(target);
        refusal = TrelDownloadTool::redirectRefusal(url, next);
        if (refusal.isEmpty())
            refusal = addressRefusal(next);
        if (refusal.isEmpty())
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    // Runs on headers and on data: a declared length stops the transfer early, and the byte count
    // catches replies that declare none.
    auto guardSize = [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply->bytesAvailable() > MaximumReplySize
            || (length.isValid() && length.toLongLong() > MaximumReplySize)) {
            tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, guardSize);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, guardSize);
    // One byte above the limit, so that an oversized reply can be noticed at all while the buffer
    // stays bounded.
    reply->setReadBufferSize(MaximumReplySize + 1);

    timer.start(waitMs());
    if (!reply->isFinished())
        loop.exec();

    if (!reply) {
        exchange.outcome = Exchange::ConnectionFailed;
        return exchange;
    }
    // The handlers refer to local variables and must not run again, not even through the abort
    // below.
    reply->disconnect();
    // Tested first, since aborting also finishes the reply and would otherwise look like a network
    // failure.
    if (tooLarge) {
        exchange.outcome = Exchange::TooLarge;
        exchange.errorString
            = QStringLiteral("The reply is larger than %1 bytes.").arg(MaximumReplySize);
    } else if (!reply->isFinished()) {
        // A reply after the wait must not act on a window that has given up.
        reply->abort();
        exchange.outcome = Exchange::TimedOut;
        exchange.errorString = QStringLiteral("No reply within %1 ms.").arg(waitMs());
    } else if (!refusal.isEmpty()) {
        exchange.outcome = Exchange::ConnectionFailed;
        exchange.errorString = refusal;
    } else {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        exchange.status = status.toInt();
        exchange.errorString = reply->errorString();
        // No status means that no HTTP answer came. Any status, even 404 or 500, counts as
        // answered and is left to the caller to judge.
        if (!status.isValid()) {
            exchange.outcome = Exchange::ConnectionFailed;
        } else {
            exchange.outcome = Exchange::Answered;
            exchange.body = reply->read(MaximumReplySize);
        }
    }
    reply->deleteLater();
    return exchange;
}

} // namespace TrelAccount
