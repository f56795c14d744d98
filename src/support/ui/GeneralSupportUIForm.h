#pragma once

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// The general supports page's form: controls at fixed positions. The object names are
// part of the page's interface (its slots connect by name).
class Ui_GeneralSupportUI
{
public:
    QPushButton *m_pBtnDeleteAllSupport = nullptr;
    QPushButton *m_pBtnGenerateSupport = nullptr;
    QLabel *label_6 = nullptr;
    QDoubleSpinBox *m_ModelHeight = nullptr;
    QPushButton *m_pBtnEditSupport = nullptr;
    QPushButton *m_pBtnSettingsSupport = nullptr;
    QGroupBox *groupBox_Strength = nullptr;
    QPushButton *Strength_L = nullptr;
    QPushButton *Strength_M = nullptr;
    QPushButton *Strength_H = nullptr;
    QGroupBox *groupBox_Density = nullptr;
    QPushButton *Density_L = nullptr;
    QPushButton *Density_M = nullptr;
    QPushButton *Density_H = nullptr;
    QGroupBox *groupBox_Raft = nullptr;
    QPushButton *Raft_Point = nullptr;
    QPushButton *Raft_Linear = nullptr;
    QPushButton *Raft_Full = nullptr;
    QPushButton *m_pBtnApplyEditSupport = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
