// The printer's file lists over FTP: packages waiting in "/" and printed ones in
// "/Printed/", and the deletion of one of them.

#include "network/ui/TrelPrinterNet.h"

#include "network/ftplib.h"
#include "network/ui/TrelPrinterNetForm.h"
#include "network/ui/TrelPrinterNetTexts.h"
#include "scene/TrelConstants.h"
#include "scene/TrelDirectory.h"
#include "widgets/TrelMessageBox.h"

#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTreeWidget>

Q_DECLARE_LOGGING_CATEGORY(lcPrinterFtp)

namespace {

const QByteArray kPrintedFolder = "/Printed";
// Far more than a printer's packages take; a longer listing is shown cut.
constexpr qint64 kMaxListingBytes = 256 * 1024;

QString settingsFile(const char *name)
{
    return CROSS_OS_GetDirectoryFromLocationTag(QLatin1String(Trel::LocationTag::Setting))
           + QLatin1String(name);
}

// A listing entry that may be deleted: a plain root name, or a plain name under "/Printed/".
bool isListedPackage(const QByteArray &entry)
{
    if (entry.startsWith(QByteArray(kPrintedFolder + '/')))
        return isPlainRootName(entry.mid(kPrintedFolder.size() + 1));
    return isPlainRootName(entry);
}

// A listing line that gets a row: a package, or a folder entry of the root ("/name").
bool isListedLine(const QByteArray &line)
{
    return isListedPackage(line) || (line.startsWith('/') && isPlainRootName(line.mid(1)));
}

// What an exchange needs of the dialog, copied for its thread.
struct Session
{
    QString ip;
    int port = 0;
    QString user;
    QString password; // never logged or shown
    TrelFtpTimeouts timeouts;
};

// Connects and signs in on the exchange's thread; a failed sign-in ends with QUIT
// unless the dialog stopped the exchange.
// refused: the printer turned the account down, rather than going silent.
bool signIn(ftplib &ftp, const Session &session, const std::atomic<bool> &stop, bool &refused)
{
    ftp.SetStopFlag(&stop);
    ftp.SetConnectTimeout(session.timeouts.connectMs);
    ftp.SetTimeout(session.timeouts.transferMs);
    ftp.SetCallbackLogFunction(trelFtpLog);
    ftp.Connect(printerFtpHost(session.ip, session.port).constData());
    if (ftp.Login(session.user.toLocal8Bit().constData(),
                  session.password.toLocal8Bit().constData()))
        return true;
    refused = isSignInRefused(ftp.LastResponse());
    if (!stop)
        ftp.Quit();
    return false;
}

} // namespace

void TrelPrinterNet::on_btn_RefreshFtpFileList_pressed()
{
    setStatus(m_texts->scanning);
}

void TrelPrinterNet::RefreshPrinterFtpFileListShow()
{
    on_btn_RefreshFtpFileList_clicked();
}

void TrelPrinterNet::addFileRow(QTreeWidget *tree, const QString &text)
{
    auto *row = new QTreeWidgetItem(tree, QStringList{text});
    row->setIcon(0, QIcon(QStringLiteral(":/image/icon_information_open.png")));
}

void TrelPrinterNet::on_btn_RefreshFtpFileList_clicked()
{
    if (m_alias.isEmpty()) {
        setStatus(m_texts->noPrinter);
        return;
    }
    if (isExchangeRunning())
        return;
    qCDebug(lcPrinterFtp, "listing the printer %s at %s, serial %s", qUtf8Printable(m_alias),
            qUtf8Printable(m_ip), qUtf8Printable(m_sn));
    setStatus(m_texts->connecting);
    setStatus(m_texts->loggingIn);
    const QString printedPath = settingsFile("/Ftpfilelist.txt");
    const QString allPath = settingsFile("/FtpfilelistUnprinted.txt");
    const Session session{m_ip, m_ftpPort, m_ftpUser, m_ftpPassword, m_timeouts};
    runExchange([=](const std::atomic<bool> &stop) -> std::function<void()> {
        ftplib ftp;
        bool refused = false;
        if (!signIn(ftp, session, stop, refused))
            return [this, refused] {
                setStatus(refused ? m_texts->loginRefused : m_texts->loginFailed);
            };
        Listing listing;
        listing.printedListed = ftp.Nlst(printedPath.toLatin1().constData(), "/Printed/");
        listing.printedCut = ftp.ListingTruncated();
        listing.rootListed = ftp.Nlst(allPath.toLatin1().constData(), "/");
        listing.rootCut = ftp.ListingTruncated();
        if (!stop)
            ftp.Quit();
        return
            [this, listing, printedPath, allPath] { showListing(listing, printedPath, allPath); };
    });
}

void TrelPrinterNet::showListing(const Listing &listing, const QString &printedPath,
                                 const QString &allPath)
{
    if (!listing.printedListed && !listing.rootListed && !listing.printedCut && !listing.rootCut) {
        setStatus(m_texts->listFailed);
        return;
    }

    // The printed listing is appended to the root listing, as the file has it.
    QByteArray printed;
    bool cut = listing.printedCut || listing.rootCut;
    {
        QFile file(printedPath);
        if (file.open(QIODevice::ReadOnly))
            printed = file.read(kMaxListingBytes + 1);
    }
    if (printed.size() > kMaxListingBytes) {
        cut = true;
        printed.truncate(printed.lastIndexOf('\n', kMaxListingBytes - 1) + 1);
    }
    printed.truncate(printed.indexOf('\0') < 0 ? printed.size() : printed.indexOf('\0'));
    {
        QFile file(allPath);
        if (file.open(QIODevice::Append))
            file.write(printed);
    }
    const bool split = !printed.isEmpty();
    bool readCut = false;
    const QList<QByteArray> lines = readListingLines(allPath, 2 * kMaxListingBytes, &readCut);
    cut = cut || readCut;

    for (QTreeWidget *tree : {ui->fileList, ui->Unprinted, ui->Printed})
        tree->clear();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Unprinted_text, ui->Printed_text,
                                                       ui->Unprinted, ui->Printed})
        w->setVisible(split);
    int rows = 0;
    for (const QByteArray &line : lines) {
        if (line == kPrintedFolder) {
            // The folder entry of the root listing: nothing to delete in split mode.
            if (split)
                continue;
        } else if (!isListedLine(line)) {
            continue; // a line with a line end, NUL, a path or ".." gives no row
        }
        const QString text = QString::fromUtf8(line);
        if (!split)
            addFileRow(ui->fileList, text);
        else if (line.contains(kPrintedFolder))
            addFileRow(ui->Printed, text);
        else
            addFileRow(ui->Unprinted, text);
        ++rows;
    }
    if (!split && !ui->fileList->currentItem() && ui->fileList->topLevelItemCount() > 0) {
        ui->fileList->setCurrentItem(ui->fileList->topLevelItem(0));
        ui->fileList->setEnabled(true);
    }
    if (rows == 0) {
        setStatus(m_texts->noSliceFile);
        ui->btnDelFtpFile->setEnabled(false);
    } else {
        setStatus(cut ? m_texts->listCut : QString());
        ui->btnDelFtpFile->setEnabled(true);
    }
}

void TrelPrinterNet::on_btnDelFtpFile_clicked()
{
    if (TrelMessageBox::choise(this, QPoint(), m_texts->confirm, m_texts->deleteSliceQuestion,
                               m_texts->ok, m_texts->cancel, nullptr)
        != 1)
        return;
    bool deleted = false;
    for (QTreeWidget *tree : {ui->fileList, ui->Unprinted}) {
        if (QTreeWidgetItem *item = tree->currentItem()) {
            deleteFtpFile(item->text(0));
            deleted = true;
        }
    }
    if (!deleted) {
        if (QTreeWidgetItem *item = ui->Printed->currentItem())
            deleteFtpFile(item->text(0));
    }
}

void TrelPrinterNet::deleteFtpFile(const QString &name)
{
    if (isExchangeRunning())
        return;
    QByteArray path;
    // Only an entry as the listing gave it: never a line end, a further path or "..".
    const bool deletable = toFtpArgument(name, path) && isListedPackage(path);
    const Session session{m_ip, m_ftpPort, m_ftpUser, m_ftpPassword, m_timeouts};
    runExchange([=](const std::atomic<bool> &stop) -> std::function<void()> {
        ftplib ftp;
        bool refused = false;
        if (!signIn(ftp, session, stop, refused))
            return [this, refused] {
                setStatus(refused ? m_texts->loginRefused : m_texts->loginFailed);
            };
        const bool deleted = deletable && ftp.Delete(path.constData()) == 1;
        if (!stop)
            ftp.Quit();
        return [this, deleted] {
            if (!deleted)
                setStatus(m_texts->deleteFailed);
            on_btn_RefreshFtpFileList_clicked();
        };
    });
}

void TrelPrinterNet::on_Unprinted_itemClicked(QTreeWidgetItem *, int)
{
    ui->Printed->setCurrentItem(nullptr);
    ui->Printed->clearSelection();
}

void TrelPrinterNet::on_Printed_itemClicked(QTreeWidgetItem *, int)
{
    ui->Unprinted->setCurrentItem(nullptr);
    ui->Unprinted->clearSelection();
}
