#pragma once

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QWidget;

// The form of the printer settings dialog, built in code: the widgets by their
// object names, the style and the form's own texts.
class Ui_TrelPrinterNetEditForm
{
public:
    QLabel *ProfileSettings = nullptr;
    QPushButton *btn_close = nullptr;
    QListWidget *listWidget_machines = nullptr;
    QPushButton *btn_RefreshFtpList = nullptr;
    QPushButton *btn_DeleteSelectedMachine = nullptr;
    QLabel *lab_LocalFileName = nullptr;
    QTreeWidget *fileList = nullptr;
    QPushButton *btn_RefreshFtpFileList = nullptr;
    QPushButton *btnDelFtpFile = nullptr;
    QLineEdit *le_ftpMachinesIP = nullptr;
    QPushButton *btn_NewFtpMachine = nullptr;
    QLabel *label = nullptr;
    QComboBox *comboBox_MachineType = nullptr;
    QLabel *lb_ConnectStatus = nullptr;
    QLabel *lab_ftpMachinesIP = nullptr;
    QPushButton *btn_NewPrinter = nullptr;
    QLabel *label_sn = nullptr;
    QLabel *label_wifi_pic = nullptr;
    QTreeWidget *Unprinted = nullptr;
    QTreeWidget *Printed = nullptr;
    QLabel *Unprinted_text = nullptr;
    QLabel *Printed_text = nullptr;
    QLabel *le_MachineName = nullptr;
    QLabel *le_sn = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
