// Adding printers by address, the search request and removing a listed printer.

#include "network/ui/TrelPrinterNet.h"

#include "network/TrelPrinterTypeName.h"
#include "network/ftplib.h"
#include "network/ui/TrelPrinterNetForm.h"
#include "network/ui/TrelPrinterNetTexts.h"
#include "scene/TrelConstants.h"
#include "widgets/TrelMessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTreeWidget>

Q_DECLARE_LOGGING_CATEGORY(lcPrinterFtp)

void TrelPrinterNet::on_btn_NewFtpMachine_pressed()
{
    setStatus(m_texts->connectingWait);
}

namespace {

// The machine name of a greeting: its second word, "Unknown_Printer" when it has none.
QString machineNameOf(const QString &greeting)
{
    const QStringList parts = greeting.split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts.at(1) : QStringLiteral("Unknown_Printer");
}

} // namespace

void TrelPrinterNet::on_btn_NewFtpMachine_clicked()
{
    if (isExchangeRunning())
        return;
    ui->btn_NewFtpMachine->setEnabled(false);
    m_ftpIPAddress = ui->le_ftpMachinesIP->text().simplified();
    if (!isDottedIPv4(m_ftpIPAddress)) {
        setStatus(m_texts->ipInvalid);
        ui->btn_NewFtpMachine->setEnabled(true);
        return;
    }
    setStatus(m_texts->connecting);
    const QByteArray host = printerFtpHost(m_ftpIPAddress, m_ftpPort);
    const QString netName = TrelPrinterTypeName::getNetNameByRealName(mPrinterType);
    const QByteArray user = m_ftpUser.toLocal8Bit();
    const QByteArray password = m_ftpPassword.toLocal8Bit();
    const TrelFtpTimeouts timeouts = m_timeouts;
    runExchange([=](const std::atomic<bool> &stop) -> std::function<void()> {
        ftplib ftp;
        ftp.SetConnectTimeout(timeouts.connectMs);
        ftp.SetTimeout(timeouts.connectMs);
        ftp.SetStopFlag(&stop);
        ftp.SetCallbackLogFunction(trelFtpLog);
        Greeting greeting;
        greeting.netName = netName;
        // Only the greeting decides: its text is empty when nothing was received.
        ftp.Connect(host.constData());
        greeting.line = QString::fromUtf8(ftp.GetResponse());
        // Signed in only when the greeting names a printer of the dialog's type.
        if (!greeting.line.isEmpty() && machineNameOf(greeting.line).startsWith(netName)) {
            greeting.loggedIn = ftp.Login(user.constData(), password.constData());
            greeting.refused = !greeting.loggedIn && isSignInRefused(ftp.LastResponse());
        }
        if (!stop)
            ftp.Quit();
        return [this, greeting] {
            identifyPrinter(greeting);
            ui->btn_NewFtpMachine->setEnabled(true);
        };
    });
}

void TrelPrinterNet::identifyPrinter(const Greeting &greeting)
{
    const QString &line = greeting.line;
    m_ftpMachineName = line;
    setStatus(m_texts->connectingTo.arg(line));
    if (line.isEmpty()) {
        setStatus(m_texts->connectFailed);
        return;
    }
    m_ftpMachineName = machineNameOf(line);
    const QString &netName = greeting.netName;
    qCDebug(lcPrinterFtp, "greeting %s; type %s, network name %s", qUtf8Printable(line),
            qUtf8Printable(mPrinterType), qUtf8Printable(netName));
    if (!m_ftpMachineName.startsWith(netName)) {
        setStatus(m_texts->typeMismatch);
        return;
    }
    setStatus(m_texts->connectingWait);
    if (!greeting.loggedIn) {
        setStatus(greeting.refused ? m_texts->loginRefused : m_texts->loginFailed);
        return;
    }
    m_ftpMachineName = m_ftpMachineName.simplified();
    const TrelPrinterIdentity identity = splitPrinterIdentity(m_ftpMachineName);
    if (identity.isValid() && identity.netName != netName) {
        setStatus(m_texts->typeMismatch);
        return;
    }
    qCDebug(lcPrinterFtp, "printers listed: %d, serial %s", int(m_printerList.size()),
            qUtf8Printable(identity.serial));
    for (const TrelPrinterProperty &printer : std::as_const(m_printerList)) {
        if (printer.sn == identity.serial) {
            showIdentity(identity);
            emit addPrinterWithPrinterInfo(m_ftpMachineName, m_ftpIPAddress);
            setStatus(m_texts->printerExists + identity.serial);
            setLinkIcon(true, QStringLiteral("test"));
            return;
        }
    }
    TrelPrinterProperty printer;
    printer.printerType.type = identity.typeName;
    printer.ip = m_ftpIPAddress;
    printer.sn = identity.serial;
    printer.alias = identity.alias;
    m_printerList.append(printer);
    auto *row = new QListWidgetItem(QIcon(QStringLiteral(":/image/icon_information_open.png")),
                                    identity.alias.isEmpty() ? QStringLiteral("printer")
                                                             : identity.alias);
    row->setData(Qt::UserRole, m_ftpMachineName);
    row->setTextAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    ui->listWidget_machines->addItem(row);
    showIdentity(identity);
    setStatus(m_texts->printerAdded);
    setLinkIcon(true, QStringLiteral("test"));
    emit addPrinterWithPrinterInfo(m_ftpMachineName, m_ftpIPAddress);
}

void TrelPrinterNet::showIdentity(const TrelPrinterIdentity &identity)
{
    // What the printer said of itself, as the dialog shows a stored printer.
    setAlias(identity.alias);
    setSN(identity.serial);
    setIP(m_ftpIPAddress);
}

void TrelPrinterNet::on_btn_RefreshFtpList_clicked()
{
    ui->btn_RefreshFtpList->setText(m_texts->searching);
    setCursor(Qt::WaitCursor);
    ui->btn_RefreshFtpList->setEnabled(false);
    ui->btn_NewFtpMachine->setEnabled(false);
    ui->btn_DeleteSelectedMachine->setEnabled(false);
    emit searchPrinters();
}

void TrelPrinterNet::on_btn_DeleteSelectedMachine_clicked()
{
    if (TrelMessageBox::choise(this, QPoint(), m_texts->confirm, m_texts->deletePrinterQuestion,
                               m_texts->ok, m_texts->cancel, nullptr)
        != 1)
        return;
    QListWidget *list = ui->listWidget_machines;
    if (list->count() == 0 || !list->currentItem()) {
        QString title = m_texts->warning;
        QString text = m_texts->listEmpty;
        emit SendToMessage(1, title, text);
        return;
    }
    QListWidgetItem *current = list->currentItem();
    if (current->text() == QLatin1String(PrinterTag::PROFILE_VIRTUAL_PRINTERS)) {
        ui->btn_DeleteSelectedMachine->setEnabled(true);
        return;
    }
    ui->btn_DeleteSelectedMachine->setEnabled(false);
    ui->le_ftpMachinesIP->clear();
    ui->le_MachineName->clear();
    ui->le_sn->clear();
    ui->fileList->clear();
    const QStringList parts = current->data(Qt::UserRole).toString().split(QLatin1Char('_'));
    const QString serial = parts.size() >= 2 ? parts.at(1) : QString();
    for (qsizetype i = m_printerList.size() - 1; i >= 0; --i) {
        if (m_printerList.at(i).sn == serial)
            m_printerList.removeAt(i);
    }
    emit deletePrinterBySN(serial);
    const int row = list->row(current);
    delete list->takeItem(row);
    if (list->count() > 0)
        on_listWidget_machines_currentTextChanged(
            list->item(std::min(row, list->count() - 1))->text());
}
