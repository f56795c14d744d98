#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkReply;
class QNetworkRequest;

// Rules shared by the requests to the maker's online services: where they go, which
// addresses may be opened in the browser, and how much of an answer is read.
namespace TrelWebService {

// Settings keys of the online services' addresses (scheme and host) and of the update
// service's token phrase: values of the deployment, none built in. Without an address its
// requests are not sent. Beside "Deployment/PrinterStorageAddress" of the printer file.
inline constexpr char UpdateServiceAddress[] = "Deployment/UpdateServiceAddress";
inline constexpr char UpdateTokenPhrase[] = "Deployment/UpdateTokenPhrase";
inline constexpr char CloudHostAddress[] = "Deployment/CloudHostAddress";
inline constexpr char FirmwareServiceAddress[] = "Deployment/FirmwareServiceAddress";
inline constexpr char PrintLogServiceAddress[] = "Deployment/PrintLogServiceAddress";

// Paths on those hosts; the upgrade path is Trel::WebPath::Upgrade.
inline constexpr char PrivateCloudsPath[] = "/privateclouds/";
inline constexpr char PrintLogSavePath[] = "/log/save";
inline constexpr char PrintLogListPath[] = "/log/list";

// The most of an answer's body any service request reads.
inline constexpr qint64 MaxBodyBytes = 1024 * 1024;
// The wait of a request whose own rules name none.
inline constexpr int DefaultTimeoutMs = 10000;

// The address stored under the settings key (scheme and host, trailing slashes dropped)
// followed by path; empty when nothing is stored.
QUrl serviceUrl(const char *settingsKey, const char *path);
QUrl serviceUrl(const QString &address, const char *path);

// https, or plain http to a loopback host (a test or a local relay): the rule for the
// services that carry user or printer data.
bool isSecureOrLoopback(const QUrl &url);
// Only an https address with a host is ever handed to the browser: an address from an
// answer of a server could otherwise start a local program or handler.
bool isHttpsPage(const QUrl &url);
// Opens url in the desktop's browser when isHttpsPage holds; false otherwise.
bool openHttpsPage(const QUrl &url);

// The one redirect rule of every service request: a redirect is followed only to the
// scheme, host and port first asked (TrelDownloadTool::redirectRefusal), so that no token,
// log or serial number is sent on to another origin. keepToOrigin prepares the request;
// guardRedirects, connected before the reply can redirect, lets a redirect pass or aborts.
inline constexpr int MaxRedirects = 5;
void keepToOrigin(QNetworkRequest &request);
void guardRedirects(QNetworkReply *reply, const QUrl &origin);

// Aborts the reply once its body grows past MaxBodyBytes.
void limitBody(QNetworkReply *reply);
// Up to MaxBodyBytes of the finished reply's body; ok is false when there was more.
QByteArray readBody(QNetworkReply *reply, bool *ok = nullptr);

// Sends a GET (empty verb body and post false) or POST on a network manager of its own
// and waits in a local event loop, at most timeoutMs, for the answer's body; an error, a
// time-out (the request is then aborted) or an over-long body give an empty result.
// A stop asked for while waiting (cancelled() true, looked at every 100 ms) ends the wait
// as a time-out does.
QByteArray waitForBody(const QNetworkRequest &request, bool post, const QByteArray &body,
                       int timeoutMs, const std::function<bool()> &cancelled = {});

} // namespace TrelWebService
