#pragma once

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class TrelMachineComboBox;

// The form of the right-hand panel, built in code. Object names are part of its
// interface: the application style sheet addresses them, and the panel's on_ slots
// connect to them by name.
class Ui_RightTools
{
public:
    QVBoxLayout *verticalLayout_2 = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QLabel *modellist = nullptr;
    QPushButton *pushButton_modellist = nullptr;
    QWidget *widget_modelList = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QListWidget *listWidget = nullptr;
    QPushButton *pushButton_printers = nullptr;
    QWidget *widget_printers = nullptr;
    QLabel *label = nullptr;
    QComboBox *comboBox_deviceType = nullptr;
    QLabel *label_Printers = nullptr;
    TrelMachineComboBox *comboBox_printers = nullptr;
    QPushButton *pushButton_editmachine = nullptr;
    QPushButton *pushButton_profiles = nullptr;
    QWidget *widget_profiles = nullptr;
    QLabel *label_3 = nullptr;
    QComboBox *comboBox_company = nullptr;
    QPushButton *pushButton_company_edit = nullptr;
    QLabel *label_2 = nullptr;
    QComboBox *comboBox_profile = nullptr;
    QPushButton *pushButton_profile_edit = nullptr;
    QPushButton *pushButton_slice = nullptr;
    QPushButton *pushButton_saveSlice = nullptr;
    QPushButton *pushButton_send_slice = nullptr;
    QPushButton *pushButton_return = nullptr;
    QLabel *label_rlt = nullptr;

    // Builds the widgets on form, resizes it to 280 x 450 and connects form's on_
    // slots by name.
    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
