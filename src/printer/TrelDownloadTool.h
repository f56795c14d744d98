#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkReply;
class QSaveFile;

// Fetches one file over HTTP(S) into a folder, on the GUI thread.
//
// The body is written to a temporary file beside the target, which replaces the
// copy already there only once the reply has ended well: status 200 (for
// http and https), no more than maximumSize() bytes and, when a body check is
// set, a body that the check takes. On any failure the old copy stays as it
// was, so a printer file fetched on an earlier run is not lost to an outage, a
// captive portal or a file the store would refuse to read.
//
// Redirects are followed up to MaximumRedirects, and only to the same scheme,
// host and port, so that no network on the way can hand in a file of its own.
class TrelDownloadTool : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 DefaultMaximumSize = 32 * 1024 * 1024;
    static constexpr int MaximumRedirects = 5;
    // A reply that stays silent this long fails.
    static constexpr int TransferTimeoutMs = 60000;

    // Stores the texts; starts nothing. An empty folder becomes the application
    // folder + "/tmp" when the download starts.
    TrelDownloadTool(const QString &address, const QString &targetFolder,
                     QObject *parent = nullptr);
    ~TrelDownloadTool() override;

    // The printer file on the maker's storage: the deployment's storage address
    // (settings key Trel::SettingsKey::PrinterStorageAddress) with the file's
    // path; empty while the address is not set.
    static QString printerFileAddress();
    // A tool for that file into the settings folder that takes only a printer
    // file (root "Devices"). Not started.
    static TrelDownloadTool *createPrinterFileTool(QObject *parent = nullptr);

    // Why a whole body cannot be the file (empty when it can); the second
    // argument names the source in the message.
    using BodyCheck = std::function<QString(const QByteArray &body, const QString &source)>;
    // The printer store's own check of a downloaded printer file.
    static QString printerFileProblem(const QByteArray &body, const QString &source);

    // Checks a body must pass; none (the default) takes any body.
    void setBodyCheck(BodyCheck check) { m_bodyCheck = std::move(check); }
    void setMaximumSize(qint64 bytes) { m_maximumSize = bytes; }
    qint64 maximumSize() const { return m_maximumSize; }

    // Checks the address, prepares the folder and the file and starts the
    // request. Failures go to the debug output and errorString().
    void startDownload();
    // Stops the request in flight; no signal follows and the old copy stays.
    void cancelDownload();

    bool isRunning() const { return !m_reply.isNull(); }
    // Why the last download failed; empty while running and after a success.
    QString errorString() const { return m_error; }
    // Folder + "/" + file name of the last started download.
    QString filePath() const { return m_filePath; }

    // Why a redirect from one address to another is not followed; empty when
    // it may be: only to http or https with the scheme, host and port of from.
    static QString redirectRefusal(const QUrl &from, const QUrl &to);

signals:
    // progress is bytesRead / totalBytes within 0..1, or -1 while the size is unknown.
    void sigProgress(qint64 bytesRead, qint64 totalBytes, double progress);
    // The file is complete and in place.
    void sigDownloadFinished();

private slots:
    void httpFinished();
    void httpReadyRead();
    void networkReplyProgress(qint64 bytesRead, qint64 totalBytes);

private:
    void startRequest(const QUrl &address);
    std::unique_ptr<QSaveFile> openFileForWrite(const QString &path);
    void followRedirect(const QUrl &target);
    // Ends the download as failed: the reply is aborted and the temporary file dropped.
    void fail(const QString &reason);
    // Writes what the reply has to the temporary file, within the size cap.
    void takeData(QNetworkReply *reply);
    void resetBody();
    void releaseReply();

    QString m_address;
    QString m_targetFolder;
    QString m_defaultFileName = QStringLiteral("tmp");
    QString m_filePath;
    QUrl m_currentUrl;
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    bool m_aborted = false;
    bool m_failed = false;
    QString m_error;

    BodyCheck m_bodyCheck;
    qint64 m_maximumSize = DefaultMaximumSize;
    qint64 m_received = 0;
    int m_redirects = 0;
    // The body so far, for the check at its end; never more than the size cap.
    QByteArray m_body;
};
