#include "network/TrelSendLocalSlices.h"

#include "network/TrelPrinterTypeName.h"
#include "network/ftplib.h"
#include "scene/TrelConstants.h"
#include "scene/TrelDirectory.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QFile>
#include <QFileInfo>

namespace {
// A root listing longer than this is not a printer's: the clearing stops there.
constexpr qint64 kMaxListingBytes = 1024 * 1024;
} // namespace

TrelSendLocalSlices::TrelSendLocalSlices(QObject *parent)
    : QThread(parent)
    , m_progressHandler(std::make_unique<TrelDefaltProgressHandler>())
{
    const TrelPrinterAccount account = TrelPrinterAccount::fromSettings();
    userName = account.user;
    password = account.password;
    port = account.port;
    m_timeouts = TrelFtpTimeouts::fromSettings();
    m_progressHandler->stage = 1;
    m_progressHandler->stageCount = 1;
    retranslateText();
}

TrelSendLocalSlices::~TrelSendLocalSlices()
{
    cancel();
    wait();
}

void TrelSendLocalSlices::setUserNameAndPwd(const QString &user, const QString &pwd)
{
    userName = user;
    password = pwd;
}

void TrelSendLocalSlices::retranslateText()
{
    m_warningTitle = tr("Warning");
    m_infoTitle = tr("Info");
    m_packageMissing = tr("Slice File: %1.is not exit.Please slice first.");
    m_connectFailed = tr("Failed to connect the printer:%1.\nPlease check Network and try again.");
    m_loginFailed = tr("Failed to log in the printer:%1.\nPlease check Network and try again.");
    m_loginRefused = tr("The printer %1 did not accept the sign-in: the user name or password of "
                        "the printer account is wrong.\nCheck the printer account in the "
                        "settings and try again.");
    m_listFailed = tr("Failed to get remote file list form selected printer.");
    m_deleteFailed = tr("Failed to delete slice file [ %1 ]");
    m_uploadFailed
        = tr("Failed to send slice to your printer:%1.\nPlease check network and try again.");
    m_uploadSucceeded = tr("Slice has been sent to your printer:%1 successfully.");
    m_progressCaption = tr("Sending slice");
}

int TrelSendLocalSlices::callback(int64_t xfered, void *arg)
{
    auto *worker = static_cast<TrelSendLocalSlices *>(arg);
    worker->mymethod(xfered);
    return worker->m_cancel ? 0 : 1;
}

void TrelSendLocalSlices::mymethod(int64_t bytes)
{
    if (fileSize > 0)
        m_progressHandler->updateProgress(float(double(bytes) / double(fileSize)));
}

void TrelSendLocalSlices::finish(int level, const QString &title, const QString &msg)
{
    emit sendFinished();
    // The user asked for the end: no failure to report.
    if (!m_cancel)
        emit SendToMessage(level, title, msg);
}

bool TrelSendLocalSlices::clearOldPackages(ftplib &ftp)
{
    const QString listPath
        = CROSS_OS_GetDirectoryFromLocationTag(QLatin1String(Trel::LocationTag::Setting))
          + QLatin1String("/filelist.txt");
    if (!ftp.Nlst(QFile::encodeName(listPath).constData(), "/"))
        return false;
    for (const QByteArray &name : readListingLines(listPath, kMaxListingBytes)) {
        // Only earlier slice packages of the root: never a document, the "Printed"
        // folder entry, a path or a text that could carry a further command.
        if (!isPrinterPackageName(name))
            continue;
        if (!ftp.Delete(name.constData())) {
            emit SendToMessage(1, m_warningTitle, m_deleteFailed.arg(QString::fromUtf8(name)));
            break;
        }
    }
    return true;
}

void TrelSendLocalSlices::run()
{
    m_progressHandler->info = m_progressCaption;
    const QFileInfo package(fileName);
    if (fileName.isEmpty() || !package.isFile()) {
        finish(1, m_warningTitle, m_packageMissing.arg(fileName));
        return;
    }
    fileSize = package.size();

    ftplib ftp;
    m_timeouts.applyTo(ftp, fileSize);
    ftp.SetStopFlag(&m_cancel);
    ftp.SetCallbackLogFunction(trelFtpLog);
    ftp.SetCallbackArg(this);
    ftp.SetCallbackBytes(int64_t(double(fileSize) * 0.01));
    ftp.SetCallbackXferFunction(callback);

    if (!ftp.Connect(printerFtpHost(hostIP, port).constData())) {
        finish(1, m_warningTitle, m_connectFailed.arg(printerDisplayName));
        return;
    }
    if (!ftp.Login(userName.toLocal8Bit().constData(), password.toLocal8Bit().constData())) {
        finish(1, m_warningTitle,
               (isSignInRefused(ftp.LastResponse()) ? m_loginRefused : m_loginFailed)
                   .arg(printerDisplayName));
        return;
    }
    if (!isKovaSeries(printerTypeName) && !clearOldPackages(ftp)) {
        finish(1, m_warningTitle, m_listFailed);
        return;
    }
    QByteArray remote;
    const bool named = toFtpArgument(QLatin1Char('/') + package.fileName(), remote);
    const bool sent
        = named
          && ftp.Put(QFile::encodeName(fileName).constData(), remote.constData(), ftplib::image, 0);
    if (sent)
        finish(0, m_infoTitle, m_uploadSucceeded.arg(printerDisplayName));
    else
        finish(1, m_warningTitle, m_uploadFailed.arg(printerDisplayName));
    if (!m_cancel)
        ftp.Quit();
}

#include "moc_TrelSendLocalSlices.cpp"
