#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QSslConfiguration;

// How the account windows reach the account service: where it is, which addresses
// may carry a password, the request bodies and the bounded wait for a reply.
namespace TrelAccount {

// The longest wait for a reply, and the most of a reply that is read.
inline constexpr int DefaultWaitMs = 7000;
inline constexpr qint64 MaximumReplySize = 1024 * 1024;

// The wait of every account request; tests shorten it. A value <= 0 restores the default.
int waitMs();
void setWaitMs(int ms);

// Replaces the TLS settings of the requests (a test's own authority); the peer is
// verified either way. Null restores the system's.
void setSslConfiguration(const QSslConfiguration *configuration);

// The address of the deployment setting key followed by path (and query); invalid
// without a setting or for a scheme other than http and https.
QUrl deploymentUrl(const char *settingsKey, const QString &pathAndQuery);
QUrl serviceUrl(const QString &path);
QUrl creationUrl(const QString &pathAndQuery);
QUrl webPageUrl(const QString &path);
// The same for an address given as text.
QUrl joinedUrl(const QString &hostAddress, const QString &pathAndQuery);

// Why a password may not go to url, or empty: only https does, and plain http only
// to this machine (127.0.0.1, ::1).
QString addressRefusal(const QUrl &url);

// {"email":"<b64>","password":"<b64>"}, compact, each the Base64 of the local 8-bit text.
QByteArray signInBody(const QString &email, const QString &password);
// email=<b64>&password=<b64>, the Base64 texts percent-encoded as a form needs.
QByteArray formBody(const QString &email, const QString &password);
// The account-creation request token: hex SHA-1 of the phrase and the salt's digits.
QString creationToken(const QByteArray &phrase, int salt);

struct Exchange
{
    enum Outcome { NotSent, ConnectionFailed, TimedOut, TooLarge, Answered };
    Outcome outcome = NotSent;
    int status = 0;
    QByteArray body;
    QString errorString;
    // An answer with a 2xx status: the only kind a parser gets to judge.
    bool isAnswer() const { return outcome == Answered && status >= 200 && status < 300; }
};

// Posts body to url and waits, in a local event loop, for the reply or waitMs(). A
// reply is never read beyond MaximumReplySize; a late one is dropped; a redirect is
// followed only to the same scheme, host and port.
Exchange post(QNetworkAccessManager &manager, const QUrl &url, const QByteArray &contentType,
              const QByteArray &body);

} // namespace TrelAccount
