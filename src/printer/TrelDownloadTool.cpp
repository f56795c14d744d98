/*
 * Downloads one file as a chain of events: startDownload() opens a QSaveFile and hands over to
 * startRequest(), whose connections feed the body through takeData() and end in httpFinished(),
 * where the temporary file is committed or dropped. Errors met once the request runs go through
 * fail(), which sets m_failed, keeps the first reason and aborts the reply; a cancel sets
 * m_aborted instead. The slots test these flags, because aborting a reply emits its finished
 * signal on the spot. A redirect starts the file and the byte count afresh. The end is signalled
 * on success alone; failures are read from errorString().
 */
#include "printer/TrelDownloadTool.h"

#include "printer/TrelPrinterEntries.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterLog.h"
#include "scene/TrelConstants.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSettings>

namespace {

bool isHttp(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

} // namespace

TrelDownloadTool::TrelDownloadTool(const QString &address, const QString &targetFolder,
                                   QObject *parent)
    : QObject(parent)
    , m_address(address)
    , m_targetFolder(targetFolder)
{}

TrelDownloadTool::~TrelDownloadTool()
{
    // abort() emits finished at once, so the slots are cut off first; otherwise httpFinished()
    // would run on an object being destroyed. The reply is a child of m_manager and goes with it,
    // and a QSaveFile that was not committed drops its temporary file.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QString TrelDownloadTool::printerFileAddress()
{
    QString base = QSettings()
                       .value(QLatin1String(Trel::SettingsKey::PrinterStorageAddress))
                       .toString()
                       .trimmed();
    if (base.isEmpty())
        return QString();
    // Slashes at the end go before the path is appended: "host/a//" becomes "host/a".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1String(Trel::WebPath::PrinterConfigFile);
}

TrelDownloadTool *TrelDownloadTool::createPrinterFileTool(QObject *parent)
{
    // The settings are read here, once, so a later change of the address needs a new tool. With no
    // address set the text is empty, and startDownload() then reports an invalid URL.
    auto *tool
        = new TrelDownloadTool(printerFileAddress(), TrelPrinterFile::settingsDirectory(), parent);
    tool->setBodyCheck(&TrelDownloadTool::printerFileProblem);
    return tool;
}

QString TrelDownloadTool::printerFileProblem(const QByteArray &body, const QString &source)
{
    const TrelPrinterFile::Result usable = TrelPrinterFile::checkDownloadedFile(body, source);
    return usable ? QString() : usable.message;
}

QString TrelDownloadTool::redirectRefusal(const QUrl &from, const QUrl &to)
{
    if (!to.isValid())
        return QStringLiteral("Redirect to an invalid address refused.");
    if (!isHttp(to) && !isHttps(to))
        return QStringLiteral("Redirect to %1 refused: only http and https are followed.")
            .arg(to.toDisplayString());
    // Ports are compared with the scheme's default filled in: under https, "host" and "host:443"
    // are the same, while "host:8443" is refused. A step from http to https is refused as well,
    // since the scheme differs.
    const int defaultPort = isHttps(to) ? 443 : 80;
    if (from.scheme().compare(to.scheme(), Qt::CaseInsensitive) != 0
        || from.host().compare(to.host(), Qt::CaseInsensitive) != 0
        || from.port(isHttps(from) ? 443 : 80) != to.port(defaultPort))
        return QStringLiteral("Redirect to %1 refused: only the same scheme, host and port are "
                              "followed.")
            .arg(to.toDisplayString());
    return QString();
}

void TrelDownloadTool::startDownload()
{
    if (m_reply) {
        // A new start replaces the request in flight.
        releaseReply();
    }
    // Drops what an earlier run left. The flags must be down again, or takeData() would ignore the
    // new body.
    m_file.reset();
    m_error.clear();
    m_failed = false;
    m_aborted = false;

    // fromUserInput() also takes an address without a scheme, such as "host/file", and reads it as
    // http. An empty text gives an invalid URL.
    const QUrl url = QUrl::fromUserInput(m_address);
    if (!url.isValid()) {
        m_error = QStringLiteral("Invalid URL: %1: %2").arg(m_address, url.errorString());
        qCDebug(lcTrelPrinter).noquote() << m_error;
        return;
    }

    // The name may come decoded from "%2F..": only its last part is used.
    QString fileName = TrelPrinterEntries::logoFileName(url.fileName(QUrl::FullyDecoded));
    if (fileName.isEmpty())
        fileName = m_defaultFileName;

    // The folder filled in here is kept for later starts. One that cannot be created shows up
    // below, when openFileForWrite() fails and sets m_error.
    if (m_targetFolder.isEmpty())
        m_targetFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/tmp");
    if (!QFileInfo(m_targetFolder).isDir())
        QDir().mkpath(m_targetFolder);

    m_filePath = m_targetFolder + QLatin1Char('/') + fileName;
    // Opened before the request, so that an unwritable target costs no network traffic; m_reply
    // then stays null and isRunning() is false.
    m_file = openFileForWrite(m_filePath);
    if (!m_file)
        return;
    m_redirects = 0;
    startRequest(url);
}

void TrelDownloadTool::cancelDownload()
{
    // Set before abort(), which runs httpFinished() before it returns; that slot would otherwise
    // report the cancel as a network error.
    m_aborted = true;
    if (m_reply)
        m_reply->abort();
}

std::unique_ptr<QSaveFile> TrelDownloadTool::openFileForWrite(const QString &path)
{
    auto file = std::make_unique<QSaveFile>(path);
    // A folder under the target name is sorted out before open() is tried, so that the message can
    // give this reason in its own words.
    const bool isFolder = QFileInfo(path).isDir();
    if (isFolder || !file->open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Unable to save the file %1: %2.")
                      .arg(QDir::toNativeSeparators(path),
                           isFolder ? QStringLiteral("a folder of that name exists")
                                    : file->errorString());
        qCDebug(lcTrelPrinter).noquote() << m_error;
        return nullptr;
    }
    return file;
}

void TrelDownloadTool::resetBody()
{
    m_received = 0;
    m_body.clear();
}

void TrelDownloadTool::startRequest(const QUrl &address)
{
    // Redirect targets are resolved against this address and the messages name it, so
    // followRedirect() moves it along.
    m_currentUrl = address;
    m_aborted = false;
    resetBody();

    QNetworkRequest request(address);
    // Qt follows only to the same scheme, host and port; followRedirect() checks
    // the same again and counts. (Qt 6.4 sends duplicate requests under the
    // user-verified policy, so that one is not used.)
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    // Above our own count, which ends a loop first and says so.
    request.setMaximumRedirectsAllowed(MaximumRedirects + 1);
    request.setTransferTimeout(TransferTimeoutMs);
    m_reply = m_manager.get(request);

    connect(m_reply, &QNetworkReply::finished, this, &TrelDownloadTool::httpFinished);
    connect(m_reply, &QIODevice::readyRead, this, &TrelDownloadTool::httpReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this,
            &TrelDownloadTool::networkReplyProgress);
    connect(m_reply, &QNetworkReply::redirected, this, &TrelDownloadTool::followRedirect);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!m_reply)
            return;
        // The announced length is known before the body, so an oversized file ends here early. A
        // missing length passes, and takeData() counts the bytes that really arrive.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_maximumSize)
            fail(QStringLiteral("Download failed: %1 announces %2 bytes, more than the %3 allowed.")
                     .arg(m_currentUrl.toDisplayString())
                     .arg(length.toLongLong())
                     .arg(m_maximumSize));
    });

    qCDebug(lcTrelPrinter).noquote() << tr("Downloading %1...").arg(address.toDisplayString());
}

void TrelDownloadTool::followRedirect(const QUrl &target)
{
    if (!m_reply || m_failed)
        return;
    // A relative target such as "/b/file" takes scheme, host and port from the current address, so
    // that the check sees a full URL.
    const QUrl next = m_currentUrl.resolved(target);
    const QString refusal = redirectRefusal(m_currentUrl, next);
    if (!refusal.isEmpty()) {
        fail(refusal);
        return;
    }
    // With a maximum of 5, the fifth redirect is followed and the sixth fails.
    if (++m_redirects > MaximumRedirects) {
        fail(QStringLiteral("Download failed: more than %1 redirects.").arg(MaximumRedirects));
        return;
    }
    // What came before the redirect is not part of the file.
    m_file = openFileForWrite(m_filePath);
    if (!m_file) {
        // openFileForWrite() has already put its reason into m_error; fail() is still needed to
        // raise m_failed and stop the reply.
        fail(m_error);
        return;
    }
    m_currentUrl = next;
    resetBody();
    qCDebug(lcTrelPrinter).noquote()
        << QStringLiteral("Redirected to %1").arg(next.toDisplayString());
}

void TrelDownloadTool::fail(const QString &reason)
{
    if (m_failed)
        return;
    // Raised before the abort() below, which runs httpFinished() at once: that slot sees the flag,
    // releases the reply and leaves m_error alone. When httpFinished() itself calls fail(),
    // m_reply is already null and nothing is aborted.
    m_failed = true;
    m_error = reason;
    qCDebug(lcTrelPrinter).noquote() << reason;
    m_file.reset();
    m_body.clear();
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void TrelDownloadTool::releaseReply()
{
    if (!m_reply)
        return;
    // The member is cleared and the slots are cut before abort(), so that its finished signal
    // cannot enter httpFinished() again. The reply is not deleted directly, because this may run
    // inside one of its own signals.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

void TrelDownloadTool::httpReadyRead()
{
    if (m_reply)
        takeData(m_reply);
}

void TrelDownloadTool::takeData(QNetworkReply *reply)
{
    if (!m_file || m_failed || m_aborted)
        return;
    // The body of an error or a redirect is not the file; the status decides at the end.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without any status, as with a scheme other than http, the data are kept. Under another
    // status they are read and thrown away, so that they do not pile up in the reply.
    if (status.isValid() && status.toInt() != 200) {
        reply->readAll();
        return;
    }
    const QByteArray data = reply->readAll();
    if (data.isEmpty())
        return;
    // Counted before writing, so the file never receives more than the cap: a body of exactly
    // m_maximumSize bytes passes, one byte more fails.
    m_received += data.size();
    if (m_received > m_maximumSize) {
        fail(QStringLiteral("Download failed: %1 is larger than the %2 bytes allowed.")
                 .arg(m_currentUrl.toDisplayString())
                 .arg(m_maximumSize));
        return;
    }
    // A short write and an error (-1) both end the download. The message is built before fail()
    // drops m_file.
    if (m_file->write(data) != data.size()) {
        fail(QStringLiteral("Unable to save the file %1: %2.")
                 .arg(QDir::toNativeSeparators(m_filePath), m_file->errorString()));
        return;
    }
    if (m_bodyCheck)
        m_body += data;
}

void TrelDownloadTool::networkReplyProgress(qint64 bytesRead, qint64 totalBytes)
{
    if (totalBytes > m_maximumSize) {
        fail(QStringLiteral("Download failed: %1 announces %2 bytes, more than the %3 allowed.")
                 .arg(m_currentUrl.toDisplayString())
                 .arg(totalBytes)
                 .arg(m_maximumSize));
        return;
    }
    // No size (-1) or an empty body gives no fraction to report.
    const double progress
        = totalBytes > 0 ? qBound(0.0, double(bytesRead) / double(totalBytes), 1.0) : -1.0;
    emit sigProgress(bytesRead, totalBytes, progress);
    // For 1572864 of 4194304 bytes, progress is 0.375 and the line shows 37.50% and 1MB/4MB, the
    // megabytes being cut to whole numbers.
    const QString line = progress >= 0.0 ? QStringLiteral("%1%    %2MB/%3MB")
                                               .arg(QString::number(progress * 100.0, 'f', 2))
                                               .arg(bytesRead / 1048576)
                                               .arg(totalBytes / 1048576)
                                         : QStringLiteral("%1MB/?").arg(bytesRead / 1048576);
    qCDebug(lcTrelPrinter).noquote() << line;
}

void TrelDownloadTool::httpFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Still alive until the event loop runs again.
    releaseReply();

    // An aborted reply also carries an error, so both flags are looked at before error(); the
    // cancel, or the reason fail() stored, is told instead of Qt's text.
    if (m_aborted) {
        m_file.reset();
        m_error = QStringLiteral("Download cancelled.");
        return;
    }
    if (m_failed) {
        m_file.reset();
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("Download failed: %1.").arg(reply->errorString()));
        return;
    }
    // Data may be left that no readyRead has fetched, and they must be in the file before the
    // checks below. m_reply is null by now, hence the parameter.
    takeData(reply);
    if (m_failed)
        return;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt reports no error for other successful answers such as 204, so the status is tested by
    // itself. Addresses of other schemes have none and skip this.
    if (isHttp(m_currentUrl) || isHttps(m_currentUrl)) {
        if (!status.isValid() || status.toInt() != 200) {
            fail(QStringLiteral("Download failed: %1 answered with status %2 %3.")
                     .arg(m_currentUrl.toDisplayString())
                     .arg(status.toInt())
                     .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
            return;
        }
    }
    // The check sees the whole body at once and must run before commit(), after which the old copy
    // could not be kept. m_body is emptied whatever the answer, to free its memory.
    if (m_bodyCheck) {
        const QString problem = m_bodyCheck(m_body, m_currentUrl.toDisplayString());
        m_body.clear();
        if (!problem.isEmpty()) {
            fail(QStringLiteral("Download failed: not the expected file: %1.").arg(problem));
            return;
        }
    }

    // Read before commit(), which closes the file and renames it over the target.
    const qint64 size = m_file->size();
    if (!m_file->commit()) {
        fail(QStringLiteral("Unable to save the file %1: %2.")
                 .arg(QDir::toNativeSeparators(m_filePath), m_file->errorString()));
        return;
    }
    m_file.reset();
    m_error.clear();
    // By now m_reply is null, errorString() is empty and the file is in place, so a receiver finds
    // the tool at rest.
    emit sigDownloadFinished();
    qCDebug(lcTrelPrinter).noquote()
        << tr("Downloaded %1 bytes to %2 in %3")
               .arg(size)
               .arg(QFileInfo(m_filePath).fileName(), QDir::toNativeSeparators(m_targetFolder));
    qCDebug(lcTrelPrinter) << "Finished";
}

#include "moc_TrelDownloadTool.cpp"
