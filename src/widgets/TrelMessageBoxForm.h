#pragma once

#include <QCoreApplication>

class QCheckBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The message box's form. Its object names are part of the box's interface: the theme
// addresses them and the box's slots connect to the buttons by name.
class Ui_TrelMessageBox
{
    Q_DECLARE_TR_FUNCTIONS(TrelMessageBox)
public:
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *m_pBoxWidgetUp = nullptr;
    QLabel *m_pMessageboxLabelTitle = nullptr;
    QPushButton *m_pMessageboxBtnClose = nullptr;
    QWidget *m_pBoxWidgetMiddle = nullptr;
    QLabel *m_pMessageboxLabelImg = nullptr;
    QLabel *m_pMessageboxLabelText = nullptr;
    QWidget *m_pCBWidget = nullptr;
    QCheckBox *m_pCheckbox = nullptr;
    QCheckBox *m_pCBDontShow = nullptr;
    QWidget *m_pBoxWidgetDown = nullptr;
    QPushButton *m_pMessageboxBtnCancel = nullptr;
    QPushButton *m_pMessageboxBtnNo = nullptr;
    QPushButton *m_pMessageboxBtnYes = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};
