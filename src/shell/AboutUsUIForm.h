#pragma once

#include <QCoreApplication>

class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The About box's form; the theme and the box's slots find its widgets by object name.
class Ui_AboutTrelDialog
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *m_pWidgetupAboutus = nullptr;
    QPushButton *m_pBtnAboutusClose = nullptr;
    QLabel *title_label = nullptr;
    QWidget *widget_2 = nullptr;
    QLabel *m_pAboutusLogo = nullptr;
    QWidget *m_pWidgetCompanyInfo = nullptr;
    QLabel *label = nullptr;
    QLabel *m_pLabelSoftVersion = nullptr;
    QLabel *m_pAboutusRight = nullptr;
    QLabel *m_pAboutusContactus = nullptr;
    QWidget *m_pwidgetAboutUIUnder = nullptr;
    QPushButton *About_OK = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};
