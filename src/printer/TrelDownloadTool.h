#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QXmlStreamReader>

#include <memory>

class QNetworkReply;
class QSaveFile;

// Fetches one file over HTTP(S) into a folder, on the GUI thread.
//
// The body is written to a temporary file beside the target, which replaces the
// copy already there only once the reply has ended well: status 200 (for
// http and https), no more than maximumSize() bytes and, when an expected root
// element is set, well-formed XML with that root. On any failure the old copy
// stays as it was, so a printer file fetched on an earlier run is not lost to
// an outage or a captive portal.
//
// Redirects are followed up to MaximumRedirects, to http and https only, and
// never from https to http, so that no network on the way can hand in a file
// of its own.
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

    // Root tag the body must have; empty (the default) takes any body.
    void setExpectedRootElement(const QString &tag) { m_expectedRoot = tag; }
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
    // it may be.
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
    // Feeds the XML check; false once the body cannot be the expected file.
    bool checkBody(const QByteArray &chunk);
    // Whether the whole body was the expected file.
    bool bodyComplete();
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

    QString m_expectedRoot;
    qint64 m_maximumSize = DefaultMaximumSize;
    qint64 m_received = 0;
    int m_redirects = 0;
    QXmlStreamReader m_xml;
    bool m_rootSeen = false;
    bool m_rootClosed = false;
    int m_depth = 0;
    QString m_bodyError;
};
