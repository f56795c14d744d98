#pragma once

#include <QCoreApplication>

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

// The slice preview page's form. Its object names are part of the page's interface: the
// page's slots connect to the widgets by name and the theme addresses them.
class Ui_TrelSliceView
{
    Q_DECLARE_TR_FUNCTIONS(TrelSliceView)
public:
    QHBoxLayout *horizontalLayout = nullptr;
    QHBoxLayout *horizontalLayout_view = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QCheckBox *checkBox_show3D = nullptr;
    QSlider *verticalSlider = nullptr;
    QWidget *sliceInfo_view = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *label_printerName = nullptr;
    QPushButton *pushButton = nullptr;
    QLabel *label_3 = nullptr;
    QLineEdit *lineEdit_taskname = nullptr;
    QPushButton *sliceSaveBtn = nullptr;
    QPushButton *sliceSendBtn = nullptr;
    QPushButton *backMainViewBtn = nullptr;

    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);
};
