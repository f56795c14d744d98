#pragma once

#include "network/TrelPrinterFtp.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class TrelDefaltProgressHandler;

// Sends a slice package to a printer's FTP root on a thread of its own: connect,
// sign in, clear the old packages of printers outside the KOVA series, store the
// package in image mode with progress in steps of about 1 %. Every run ends with
// exactly one sendFinished followed by one outcome message; a refused deletion
// adds a warning of its own before them. Inputs are set on the GUI thread before
// start(); starting again while a run goes on does nothing. cancel() ends a run
// within a fraction of a second from any thread; a cancelled run ends with
// sendFinished alone. The destructor cancels before it waits.
class TrelSendLocalSlices : public QThread
{
    Q_OBJECT
public:
    explicit TrelSendLocalSlices(QObject *parent = nullptr);
    ~TrelSendLocalSlices() override;

    void setHostIP(const QString &ip) { hostIP = ip; }
    // Also clears an earlier cancel: each upload is set up through here.
    void setFileName(const QString &name)
    {
        fileName = name;
        m_cancel = false;
    }
    void setUserNameAndPwd(const QString &user, const QString &pwd);
    void setPort(int value) { port = value; }
    void setTimeouts(const TrelFtpTimeouts &timeouts) { m_timeouts = timeouts; }
    void retranslateText();
    void cancel() { m_cancel = true; }
    bool isCanceled() const { return m_cancel; }

    TrelDefaltProgressHandler *progressHandler() const { return m_progressHandler.get(); }

    // Progress callback of the FTP client; arg is the worker. Never stops the upload.
    static int callback(int64_t xfered, void *arg);

    QString printerTypeName;
    QString printerDisplayName;

signals:
    void SendToMessage(int level, const QString &dlgTitle, const QString &msg);
    void sendFinished();

public slots:
    void replyFinished() {}

protected:
    void run() override;

private:
    void mymethod(int64_t bytes);
    // Deletes the listed root packages; false when the listing failed.
    bool clearOldPackages(class ftplib &ftp);
    void finish(int level, const QString &title, const QString &msg);

    QString userName;
    QString password;
    QString hostIP;
    int port = TrelPrinterAccount::DefaultPort;
    QString fileName;
    qint64 fileSize = 0;
    TrelFtpTimeouts m_timeouts;
    std::atomic<bool> m_cancel{false};
    std::unique_ptr<TrelDefaltProgressHandler> m_progressHandler;

    QString m_warningTitle;
    QString m_infoTitle;
    QString m_packageMissing;
    QString m_connectFailed;
    QString m_loginFailed;
    QString m_loginRefused;
    QString m_listFailed;
    QString m_deleteFailed;
    QString m_uploadFailed;
    QString m_uploadSucceeded;
    QString m_progressCaption;
};
