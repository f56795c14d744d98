#include "network/ui/TrelPrinterNetForm.h"

#include "widgets/TrelThemeColors.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

namespace {

const char kStyle[] = R"(
QWidget#TrelPrinterNetEditForm { background-color: )" TREL_PANEL_COLOR
                      R"(; color: )" TREL_TEXT_COLOR R"(; border: none; }
QLabel { color: )" TREL_TEXT_COLOR R"(; }
QLabel#ProfileSettings { font: bold 22px "Calibri"; color: )" TREL_BRAND_COLOR
                      R"(; background-color: )" TREL_HEADER_COLOR R"(; margin: 10px; }
QLabel#Unprinted_text, QLabel#Printed_text, QLabel#lab_LocalFileName {
    font: bold 16px "Calibri"; color: white; background-color: #333333; }
QPushButton { background-color: )" TREL_BRAND_COLOR
                      R"(; color: white; font: bold 16px "Calibri"; border: none; }
QPushButton:hover { background-color: )" TREL_BRAND_HOVER_COLOR R"(; }
QPushButton:pressed { background-color: )" TREL_BRAND_PRESSED_COLOR R"(; }
QPushButton:disabled { background-color: #595959; color: )" TREL_TEXT_COLOR R"(; }
QPushButton#btn_close { background: transparent; border-image: url(:/image/msb_close.png); }
QPushButton#btn_close:hover { border-image: url(:/image/msb_close_hover.png); }
QTreeWidget, QListWidget { background-color: #1A1A1A; color: )" TREL_TEXT_COLOR R"(; border: none; }
QLineEdit { background-color: #1A1A1A; color: white; border: 1px solid #595959; }
)";

QPushButton *button(QWidget *form, const char *name, const QRect &geometry)
{
    auto *b = new QPushButton(form);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QLabel *makeLabel(QWidget *form, const char *name, const QRect &geometry)
{
    auto *l = new QLabel(form);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    // Texts from the network land in labels: never read them as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QTreeWidget *tree(QWidget *form, const char *name, const QRect &geometry)
{
    auto *t = new QTreeWidget(form);
    t->setObjectName(QLatin1String(name));
    t->setGeometry(geometry);
    t->setColumnCount(1);
    t->setHeaderHidden(true);
    t->setRootIsDecorated(false);
    return t;
}

} // namespace

void Ui_TrelPrinterNetEditForm::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("TrelPrinterNetEditForm"));
    form->resize(730, 625);
    form->setFixedSize(730, 625);
    form->setAttribute(Qt::WA_StyledBackground, true);
    form->setStyleSheet(QLatin1String(kStyle));

    ProfileSettings = makeLabel(form, "ProfileSettings", QRect(0, 0, 730, 56));
    btn_close = button(form, "btn_close", QRect(700, 20, 16, 16));
    btn_close->setFlat(true);

    listWidget_machines = new QListWidget(form);
    listWidget_machines->setObjectName(QStringLiteral("listWidget_machines"));
    listWidget_machines->setGeometry(QRect(40, 250, 650, 300));
    listWidget_machines->setSortingEnabled(false);
    listWidget_machines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listWidget_machines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listWidget_machines->setCursor(Qt::PointingHandCursor);
    btn_RefreshFtpList = button(form, "btn_RefreshFtpList", QRect(40, 565, 140, 36));
    btn_DeleteSelectedMachine = button(form, "btn_DeleteSelectedMachine", QRect(200, 565, 140, 36));

    lab_LocalFileName = makeLabel(form, "lab_LocalFileName", QRect(40, 220, 650, 26));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(12);
    lab_LocalFileName->setFont(arial);
    fileList = tree(form, "fileList", QRect(40, 250, 650, 300));
    btn_RefreshFtpFileList = button(form, "btn_RefreshFtpFileList", QRect(40, 565, 200, 36));
    btnDelFtpFile = button(form, "btnDelFtpFile", QRect(490, 565, 200, 36));

    le_ftpMachinesIP = new QLineEdit(form);
    le_ftpMachinesIP->setObjectName(QStringLiteral("le_ftpMachinesIP"));
    le_ftpMachinesIP->setGeometry(QRect(160, 140, 250, 30));
    QFont field = le_ftpMachinesIP->font();
    field.setPointSize(12);
    le_ftpMachinesIP->setFont(field);
    btn_NewFtpMachine = button(form, "btn_NewFtpMachine", QRect(430, 140, 120, 30));

    label = makeLabel(form, "label", QRect(40, 70, 110, 30));
    comboBox_MachineType = new QComboBox(form);
    comboBox_MachineType->setObjectName(QStringLiteral("comboBox_MachineType"));
    comboBox_MachineType->setGeometry(QRect(-1000, -1000, 120, 30)); // outside the visible area
    comboBox_MachineType->addItem(QString());
    comboBox_MachineType->addItem(QString());

    lb_ConnectStatus = makeLabel(form, "lb_ConnectStatus", QRect(40, 176, 650, 40));
    QFont status(QStringLiteral("Calibri"));
    status.setPointSize(11);
    lb_ConnectStatus->setFont(status);
    lb_ConnectStatus->setWordWrap(true);
    lb_ConnectStatus->setStyleSheet(QStringLiteral("color: " TREL_TEXT_COLOR ";"));
    lab_ftpMachinesIP = makeLabel(form, "lab_ftpMachinesIP", QRect(40, 140, 110, 30));
    btn_NewPrinter = button(form, "btn_NewPrinter", QRect(360, 565, 110, 36));
    label_sn = makeLabel(form, "label_sn", QRect(40, 105, 110, 30));
    label_wifi_pic = makeLabel(form, "label_wifi_pic", QRect(566, 142, 25, 25));
    label_wifi_pic->setScaledContents(true);

    Unprinted = tree(form, "Unprinted", QRect(40, 250, 320, 300));
    Printed = tree(form, "Printed", QRect(370, 250, 320, 300));
    Unprinted_text = makeLabel(form, "Unprinted_text", QRect(40, 220, 320, 26));
    Unprinted_text->setAlignment(Qt::AlignCenter);
    Printed_text = makeLabel(form, "Printed_text", QRect(370, 220, 320, 26));
    Printed_text->setAlignment(Qt::AlignCenter);
    le_MachineName = makeLabel(form, "le_MachineName", QRect(160, 70, 400, 30));
    le_sn = makeLabel(form, "le_sn", QRect(160, 105, 400, 30));

    retranslateUi(form);
}

void Ui_TrelPrinterNetEditForm::retranslateUi(QWidget *form)
{
    auto tr = [](const char *text) {
        return QCoreApplication::translate("TrelPrinterNetEditForm", text);
    };
    form->setWindowTitle(tr("Printer Settings"));
    ProfileSettings->setText(tr("Printer Settings"));
    btn_RefreshFtpList->setText(tr("Refresh"));
    btn_DeleteSelectedMachine->setText(tr("Delete"));
    lab_LocalFileName->setText(tr("Slice List"));
    btn_RefreshFtpFileList->setText(tr("Refresh Slice List"));
    btnDelFtpFile->setText(tr("Delete Slice"));
    btn_NewFtpMachine->setText(tr("Connect"));
    label->setText(tr("Alias:"));
    comboBox_MachineType->setItemText(0, tr("KOVA"));
    comboBox_MachineType->setItemText(1, tr("CREST_2_PLUS"));
    lab_ftpMachinesIP->setText(tr("IP Address:"));
    btn_NewPrinter->setText(tr("New"));
    label_sn->setText(tr("SN:"));
    Unprinted_text->setText(tr("Unprinted"));
    Printed_text->setText(tr("Printed"));
}
