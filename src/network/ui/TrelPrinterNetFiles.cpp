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

bool openSession(ftplib &ftp, const QString &ip, int port, const QString &user,
                 const QString &password, const TrelFtpTimeouts &timeouts)
{
    ftp.SetConnectTimeout(timeouts.connectMs);
    ftp.SetTimeout(timeouts.transferMs);
    ftp.SetCallbackLogFunction(trelFtpLog);
    ftp.Connect(printerFtpHost(ip, port).constData());
    return ftp.Login(user.toLocal8Bit().constData(), password.toLocal8Bit().constData());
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
    qCDebug(lcPrinterFtp, "listing the printer %s at %s, serial %s", qUtf8Printable(m_alias),
            qUtf8Printable(m_ip), qUtf8Printable(m_sn));
    setStatus(m_texts->connecting);
    ftplib ftp;
    setStatus(m_texts->loggingIn);
    if (!openSession(ftp, m_ip, m_ftpPort, m_ftpUser, m_ftpPassword, m_timeouts)) {
        ftp.Quit();
        setStatus(m_texts->loginFailed);
        return;
    }
    const QString printedPath = settingsFile("/Ftpfilelist.txt");
    const QString allPath = settingsFile("/FtpfilelistUnprinted.txt");
    const bool printedListed = ftp.Nlst(printedPath.toLatin1().constData(), "/Printed/");
    const bool printedCut = ftp.ListingTruncated();
    const bool rootListed = ftp.Nlst(allPath.toLatin1().constData(), "/");
    const bool rootCut = ftp.ListingTruncated();
    ftp.Quit();
    if (!printedListed && !rootListed && !printedCut && !rootCut) {
        setStatus(m_texts->listFailed);
        return;
    }

    // The printed listing is appended to the root listing, as the file has it.
    QByteArray printed;
    bool cut = printedCut || rootCut;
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
    ftplib ftp;
    if (!openSession(ftp, m_ip, m_ftpPort, m_ftpUser, m_ftpPassword, m_timeouts)) {
        setStatus(m_texts->loginFailed);
        ftp.Quit();
        return;
    }
    QByteArray path;
    // Only an entry as the listing gave it: never a line end, a further path or "..".
    const bool deleted
        = toFtpArgument(name, path) && isListedPackage(path) && ftp.Delete(path.constData()) == 1;
    if (!deleted)
        setStatus(m_texts->deleteFailed);
    ftp.Quit();
    on_btn_RefreshFtpFileList_clicked();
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
