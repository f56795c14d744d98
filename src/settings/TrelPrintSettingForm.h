/*
 * Keeps the pointers through which the page reaches its widgets: they are null until setupUi() has
 * run, after which the page's tree of Qt parents owns the widgets and this class only refers to
 * them.
 */
#pragma once

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

// The Settings page's form, built in code: five blocks in a scroll area, each
// with a header bar, a caption, its buttons and its tile list at fixed places.
class Ui_TrelPrintSetting
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QScrollArea *scrollAreaPrintSetting = nullptr;
    QWidget *scrollAreaWidgetContents_3 = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;

    QWidget *widget_printer_type = nullptr;
    QLabel *printer_type_line = nullptr;
    QLabel *printer_type_left_blue = nullptr;
    QListWidget *listWidget_printer_type = nullptr;

    QWidget *widget_printers = nullptr;
    // Serves as the header bar of the printer block; the caption and the two buttons declared
    // after it lie on top of it.
    QPushButton *pushButton = nullptr;
    QLabel *printer_left_blue = nullptr;
    QPushButton *pushButton_editmachine = nullptr;
    QPushButton *pushButton_Search_Printer = nullptr;
    QListWidget *listWidget_printer = nullptr;

    QWidget *widget_model_type = nullptr;
    QLabel *label = nullptr;
    QLabel *label_3 = nullptr;
    QListWidget *listWidget_model_type = nullptr;

    QWidget *widget_manufacturer = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QLabel *label_5 = nullptr;
    QPushButton *pushButton_Manufacturer = nullptr;
    QPushButton *pushButton_Import_Manufacturer = nullptr;
    QListWidget *listWidget_Manufacturer = nullptr;

    QWidget *widget_profile = nullptr;
    QPushButton *pushButton_3 = nullptr;
    QLabel *profile_blue = nullptr;
    QPushButton *pushButton_profile_edit = nullptr;
    QPushButton *pushButton_Import_Profile = nullptr;
    QListWidget *listWidget_profile = nullptr;

    // The page becomes the root of the widgets made here. An object name it already has is kept.
    void setupUi(QFrame *page);
    void retranslateUi(QFrame *page);
};
