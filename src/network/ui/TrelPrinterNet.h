#pragma once

#include "network/TrelPrinterFtp.h"
#include "printer/TrelPrinterProperty.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QListWidgetItem;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;
class Ui_TrelPrinterNetEditForm;

// The "Printer Settings" dialog of network printers: a printer is added by its
// address (identified by its FTP greeting and checked against the dialog's printer
// type), and the packages waiting and printed on the chosen printer are listed and
// deleted. Frameless and application-modal; closing only hides it. Every network
// exchange runs on a thread of its own, one at a time, each step bounded by the
// timeouts; its outcome is shown on the GUI thread. The destructor stops an
// exchange under way within a fraction of a second.
class TrelPrinterNet : public QWidget
{
    Q_OBJECT
public:
    explicit TrelPrinterNet(QWidget *parent = nullptr);
    ~TrelPrinterNet() override;

    void setPrinterType(QString type);
    void clearFileList();
    void SetUIStatus(QString status);
    void setAlias(const QString &alias);
    void setSN(const QString &sn);
    void setIP(const QString &ip);
    void setPrinterConnectionStatus(const QString &status);
    bool isPrinterConnected(QString name);
    void retranslateText();
    void updatePrinterList();
    void updatePrinterListUI() {}
    void RefreshPrinterFtpFileListShow();

    void setTimeouts(const TrelFtpTimeouts &timeouts) { m_timeouts = timeouts; }
    // Whether an exchange with a printer is under way; a request made meanwhile is dropped.
    bool isExchangeRunning() const { return m_exchange != nullptr; }
    Ui_TrelPrinterNetEditForm *form() const { return ui.get(); }
    const QList<TrelPrinterProperty> &printerList() const { return m_printerList; }

signals:
    void searchPrinters();
    void editMachineFinished();
    void addPrinterWithPrinterInfo(QString m_ftpMachineName, QString m_ftpIPAddress);
    void deletePrinterBySN(QString strMachines);
    void SendToMessage(int, QString &dlgTitle, QString &msg);
    void SendPrinterFtpFileName(QString fileName);
    void RefreshPrinterFtpFileList();
    void SendRefreshPrinterList();
    void printer_currentTextSet(QString &text);

private slots:
    void on_btn_close_clicked();
    void on_listWidget_machines_itemClicked(QListWidgetItem *) {}
    void on_listWidget_machines_itemDoubleClicked(QListWidgetItem *) {}
    void on_pushButton_clicked();
    void on_btnDelFtpFile_clicked();
    void on_btn_NewFtpMachine_clicked();
    void on_btn_DeleteSelectedMachine_clicked();
    void on_btn_RefreshFtpList_clicked();
    void on_btn_RefreshFtpFileList_clicked();
    void on_btn_NewPrinter_clicked();
    void on_btn_NewFtpMachine_pressed();
    void on_btn_RefreshFtpFileList_pressed();
    void on_listWidget_machines_currentTextChanged(const QString &currentText);
    bool isConnected(QString ip);
    void on_editAndConnect_clicked();
    void on_Unprinted_itemClicked(QTreeWidgetItem *item, int column);
    void on_Printed_itemClicked(QTreeWidgetItem *item, int column);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct Texts;

    void connectForm();
    void initWidget();
    void setStatus(const QString &text);
    void setLinkIcon(bool linked, const QString &tooltip);
    // What "Connect" learnt from the printer: its greeting, and whether it took the sign-in.
    struct Greeting
    {
        QString line;
        // The network name of the dialog's type when the exchange began.
        QString netName;
        bool loggedIn = false;
        // The printer turned the account down, rather than going silent.
        bool refused = false;
    };
    // The work of an exchange runs on its own thread with the stop flag and
    // touches nothing of the dialog; the step it returns runs on the dialog's
    // thread once the work is done.
    using Exchange = std::function<std::function<void()>(const std::atomic<bool> &stop)>;
    // False when another exchange is still under way.
    bool runExchange(Exchange work);
    // Identification steps of "Connect" after the address check, from what the printer said.
    void identifyPrinter(const Greeting &greeting);
    void showIdentity(const struct TrelPrinterIdentity &identity);
    // What the two listings of a refresh gave; the names are in the listing files.
    struct Listing
    {
        bool printedListed = false;
        bool printedCut = false;
        bool rootListed = false;
        bool rootCut = false;
    };
    void showListing(const Listing &listing, const QString &printedPath, const QString &allPath);
    // One deletion pass of the named listing entry, then a refresh.
    void deleteFtpFile(const QString &name);
    void addFileRow(QTreeWidget *tree, const QString &text);

    std::unique_ptr<Ui_TrelPrinterNetEditForm> ui;
    bool m_dragging = false;
    QPoint m_dragOffset;
    // Placed over the active window at its first showing.
    bool m_placed = false;
    QList<TrelPrinterProperty> m_printerList;
    QString mPrinterType;
    std::unique_ptr<Texts> m_texts;
    QString m_sn;
    QString m_alias;
    QString m_ip;
    QString m_ftpUser;
    QString m_ftpPassword; // never logged or shown
    int m_ftpPort = TrelPrinterAccount::DefaultPort;
    QString m_ftpIPAddress;
    QString m_ftpMachineName;
    TrelFtpTimeouts m_timeouts;
    QThread *m_exchange = nullptr;
    std::atomic<bool> m_stopExchange{false};
};
