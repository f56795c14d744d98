#include "network/ui/TrelPrinterNet.h"

#include "network/ui/TrelPrinterNetForm.h"
#include "network/ui/TrelPrinterNetTexts.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/Singleton.h"
#include "scene/TrelConstants.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QThread>
#include <QTreeWidget>

TrelPrinterNet::TrelPrinterNet(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_TrelPrinterNetEditForm>())
    , m_texts(std::make_unique<Texts>())
{
    const TrelPrinterAccount account = TrelPrinterAccount::fromSettings();
    m_ftpUser = account.user;
    m_ftpPassword = account.password;
    m_ftpPort = account.port;
    ui->setupUi(this);
    connectForm();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    setWindowModality(Qt::ApplicationModal);
    Singleton<TrelPrinterPropertyManager>::getInstance();
    initWidget();
}

TrelPrinterNet::~TrelPrinterNet()
{
    if (!m_exchange)
        return;
    // Every wait of the client is cut short by the flag; its outcome is not shown.
    m_stopExchange = true;
    m_exchange->disconnect(this);
    m_exchange->wait();
    delete m_exchange;
}

bool TrelPrinterNet::runExchange(Exchange work)
{
    if (m_exchange)
        return false;
    m_stopExchange = false;
    auto done = std::make_shared<std::function<void()>>();
    m_exchange = QThread::create(
        [work = std::move(work), done, stop = &m_stopExchange] { *done = work(*stop); });
    connect(m_exchange, &QThread::finished, this, [this, done] {
        QThread *thread = m_exchange;
        m_exchange = nullptr;
        thread->wait();
        delete thread;
        // May start the next exchange (a deletion refreshes the lists).
        if (*done)
            (*done)();
    });
    m_exchange->start();
    return true;
}

void TrelPrinterNet::connectForm()
{
    // The handlers keep their designer-style names; the connections are made here, as
    // the form has no buttons for on_pushButton_clicked and on_editAndConnect_clicked.
    connect(ui->btn_close, &QPushButton::clicked, this, &TrelPrinterNet::on_btn_close_clicked);
    connect(ui->listWidget_machines, &QListWidget::itemClicked, this,
            &TrelPrinterNet::on_listWidget_machines_itemClicked);
    connect(ui->listWidget_machines, &QListWidget::itemDoubleClicked, this,
            &TrelPrinterNet::on_listWidget_machines_itemDoubleClicked);
    connect(ui->listWidget_machines, &QListWidget::currentTextChanged, this,
            &TrelPrinterNet::on_listWidget_machines_currentTextChanged);
    connect(ui->btnDelFtpFile, &QPushButton::clicked, this,
            &TrelPrinterNet::on_btnDelFtpFile_clicked);
    connect(ui->btn_NewFtpMachine, &QPushButton::pressed, this,
            &TrelPrinterNet::on_btn_NewFtpMachine_pressed);
    connect(ui->btn_NewFtpMachine, &QPushButton::clicked, this,
            &TrelPrinterNet::on_btn_NewFtpMachine_clicked);
    connect(ui->btn_DeleteSelectedMachine, &QPushButton::clicked, this,
            &TrelPrinterNet::on_btn_DeleteSelectedMachine_clicked);
    connect(ui->btn_RefreshFtpList, &QPushButton::clicked, this,
            &TrelPrinterNet::on_btn_RefreshFtpList_clicked);
    connect(ui->btn_RefreshFtpFileList, &QPushButton::pressed, this,
            &TrelPrinterNet::on_btn_RefreshFtpFileList_pressed);
    connect(ui->btn_RefreshFtpFileList, &QPushButton::clicked, this,
            &TrelPrinterNet::on_btn_RefreshFtpFileList_clicked);
    connect(ui->btn_NewPrinter, &QPushButton::clicked, this,
            &TrelPrinterNet::on_btn_NewPrinter_clicked);
    connect(ui->Unprinted, &QTreeWidget::itemClicked, this,
            &TrelPrinterNet::on_Unprinted_itemClicked);
    connect(ui->Printed, &QTreeWidget::itemClicked, this, &TrelPrinterNet::on_Printed_itemClicked);
}

void TrelPrinterNet::initWidget()
{
    for (QTreeWidget *tree : {ui->fileList, ui->Unprinted, ui->Printed}) {
        tree->clear();
        tree->setVisible(true);
        tree->setHeaderHidden(true);
    }
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui->btn_RefreshFtpFileList, ui->btnDelFtpFile,
                                          ui->lab_LocalFileName, ui->btn_NewFtpMachine})
        w->setVisible(true);
    ui->listWidget_machines->setSortingEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->Unprinted_text, ui->Printed_text, ui->btn_DeleteSelectedMachine,
             ui->btn_NewPrinter, ui->listWidget_machines, ui->btn_RefreshFtpList})
        w->setVisible(false);
    const QString octet = QStringLiteral("(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])");
    const QString pattern = QLatin1Char('^') + octet + QStringLiteral("\\.") + octet
                            + QStringLiteral("\\.") + octet + QStringLiteral("\\.") + octet
                            + QLatin1Char('$');
    ui->le_ftpMachinesIP->setValidator(
        new QRegularExpressionValidator(QRegularExpression(pattern), ui->le_ftpMachinesIP));
    retranslateText();
}

void TrelPrinterNet::retranslateText()
{
    m_texts->load();
    ui->retranslateUi(this);
}

void TrelPrinterNet::setStatus(const QString &text)
{
    ui->lb_ConnectStatus->setText(text);
}

void TrelPrinterNet::setLinkIcon(bool linked, const QString &tooltip)
{
    ui->label_wifi_pic->setPixmap(QPixmap(linked ? QStringLiteral(":/image/wifi_link_yes.png")
                                                 : QStringLiteral(":/image/wifi_link_no.png")));
    ui->label_wifi_pic->setToolTip(tooltip);
}

void TrelPrinterNet::on_btn_close_clicked()
{
    ui->le_MachineName->clear();
    ui->le_sn->clear();
    ui->lb_ConnectStatus->clear();
    ui->le_ftpMachinesIP->clear();
    close();
}

void TrelPrinterNet::setPrinterType(QString type)
{
    // The connection touch of the original observes nothing and is left out.
    mPrinterType = type;
}

void TrelPrinterNet::clearFileList()
{
    ui->fileList->clear();
}

void TrelPrinterNet::SetUIStatus(QString status)
{
    for (QTreeWidget *tree : {ui->fileList, ui->Unprinted, ui->Printed})
        tree->clear();
    ui->Unprinted_text->hide();
    ui->Printed_text->hide();
    if (status == QLatin1String(PrinterTag::PROFILE_VIRTUAL_PRINTERS)) {
        ui->btn_DeleteSelectedMachine->setEnabled(false);
        ui->btn_RefreshFtpFileList->setEnabled(false);
        ui->btnDelFtpFile->setEnabled(false);
        return;
    }
    if (!status.isEmpty()) {
        for (QWidget *w : std::initializer_list<QWidget *>{
                 ui->label_wifi_pic, ui->lab_LocalFileName, ui->fileList, ui->Unprinted,
                 ui->Printed, ui->btn_RefreshFtpFileList, ui->btnDelFtpFile, ui->le_MachineName,
                 ui->le_sn, ui->le_ftpMachinesIP})
            w->show();
        ui->btn_RefreshFtpFileList->setEnabled(true);
        ui->btnDelFtpFile->setEnabled(true);
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{
                 ui->lab_LocalFileName, ui->fileList, ui->Unprinted, ui->Printed,
                 ui->Unprinted_text, ui->Printed_text, ui->btn_RefreshFtpFileList,
                 ui->btnDelFtpFile, ui->label_wifi_pic})
            w->hide();
        ui->le_MachineName->clear();
        ui->le_sn->clear();
        ui->le_ftpMachinesIP->clear();
    }
    ui->le_ftpMachinesIP->setEnabled(true);
    ui->btn_NewFtpMachine->show();
}

void TrelPrinterNet::setAlias(const QString &alias)
{
    m_alias = alias;
    ui->le_MachineName->setText(alias);
}

void TrelPrinterNet::setSN(const QString &sn)
{
    m_sn = sn;
    ui->le_sn->setText(sn);
}

void TrelPrinterNet::setIP(const QString &ip)
{
    m_ip = ip;
    ui->le_ftpMachinesIP->setText(ip);
}

void TrelPrinterNet::setPrinterConnectionStatus(const QString &status)
{
    const bool linked = status == QLatin1String("Y");
    setLinkIcon(linked, linked ? m_texts->connected : m_texts->notConnected);
}

bool TrelPrinterNet::isPrinterConnected(QString name)
{
    const QList<QListWidgetItem *> rows
        = ui->listWidget_machines->findItems(name, Qt::MatchExactly);
    if (!rows.isEmpty())
        ui->listWidget_machines->setCurrentItem(rows.first());
    m_ftpIPAddress = ui->le_ftpMachinesIP->text().simplified();
    setLinkIcon(false, QStringLiteral("test"));
    return false;
}

bool TrelPrinterNet::isConnected(QString)
{
    return false;
}

void TrelPrinterNet::updatePrinterList()
{
    m_printerList.clear();
    TrelPrinterPropertyManager *store = Singleton<TrelPrinterPropertyManager>::getInstance();
    store->ReadUserPrinters();
    m_printerList.append(store->getPrinterListPropertyFromUserMemory(mPrinterType));
}

void TrelPrinterNet::on_pushButton_clicked()
{
    emit RefreshPrinterFtpFileList();
}

void TrelPrinterNet::on_listWidget_machines_currentTextChanged(const QString &currentText)
{
    QListWidget *list = ui->listWidget_machines;
    const bool virtualPrinter = currentText == QLatin1String(PrinterTag::PROFILE_VIRTUAL_PRINTERS);
    if (list->count() > 0 && !list->currentItem() && !virtualPrinter)
        return;
    const bool usable = list->count() > 0 && !virtualPrinter;
    ui->btn_DeleteSelectedMachine->setEnabled(usable);
    ui->btn_RefreshFtpFileList->setEnabled(usable);
    ui->btnDelFtpFile->setEnabled(usable);
    ui->lab_LocalFileName->setVisible(usable);
    ui->fileList->setVisible(usable);
}

void TrelPrinterNet::on_btn_NewPrinter_clicked()
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->fileList, ui->Unprinted, ui->Printed, ui->Unprinted_text, ui->Printed_text,
             ui->btn_RefreshFtpFileList, ui->btnDelFtpFile, ui->lab_LocalFileName})
        w->hide();
    ui->btn_NewFtpMachine->show();
    ui->le_MachineName->clear();
    ui->le_MachineName->setEnabled(false);
    ui->le_sn->clear();
    ui->le_sn->setEnabled(false);
    ui->le_ftpMachinesIP->clear();
    ui->le_ftpMachinesIP->setEnabled(true);
    ui->lb_ConnectStatus->clear();
}

void TrelPrinterNet::on_editAndConnect_clicked()
{
    ui->le_ftpMachinesIP->setEnabled(true);
    ui->btn_NewFtpMachine->show();
}

void TrelPrinterNet::showEvent(QShowEvent *event)
{
    // A top-level of its own: without this it opens at the screen's corner, away from the
    // window it belongs to. A position the user dragged it to is kept.
    if (!m_placed) {
        const QWidget *over = QApplication::activeWindow();
        const QRect area = over && over != this
                               ? over->frameGeometry()
                               : (screen() ? screen()->availableGeometry() : QRect());
        if (!area.isEmpty()) {
            QRect frame = frameGeometry();
            frame.moveCenter(area.center());
            move(frame.topLeft());
        }
        m_placed = true;
    }
    QWidget::showEvent(event);
}

void TrelPrinterNet::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - pos();
        event->accept();
        ui->listWidget_machines->clearFocus();
    }
    QWidget::mousePressEvent(event);
}

void TrelPrinterNet::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && event->buttons() == Qt::LeftButton) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
    }
    QWidget::mouseMoveEvent(event);
}

void TrelPrinterNet::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

#include "moc_TrelPrinterNet.cpp"
