/*
 * Declares a page of support settings in two parts: a plain holder of widget pointers and the
 * widget that owns this holder. The widget fills the holder in its constructor, and form() exposes
 * the inputs to code outside. A click on Save leaves the page as sig_SaveFinished.
 */
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The pointers are null until setupUi has run. Afterwards they refer to descendants of the form,
// which deletes them, so they dangle once the form is gone.
class Ui_settingssupportui
{
public:
    QWidget *layoutWidget = nullptr;
    QHBoxLayout *horizontalLayout_Diameter = nullptr;
    QLabel *label_3 = nullptr;
    QDoubleSpinBox *m_Diamete = nullptr;
    QWidget *layoutWidget_2 = nullptr;
    // The names cross: this layout holds the head length row...
    QHBoxLayout *horizontalLayout_TouchPointSize = nullptr;
    QLabel *label_8 = nullptr;
    QDoubleSpinBox *m_HeadLength = nullptr;
    QWidget *layoutWidget_3 = nullptr;
    // ...and this one the touch-point size row.
    QHBoxLayout *horizontalLayout_HeadLength = nullptr;
    QLabel *label_7 = nullptr;
    QDoubleSpinBox *m_TouchPointSize = nullptr;
    QWidget *layoutWidget_4 = nullptr;
    QHBoxLayout *horizontalLayout_HeadType = nullptr;
    QLabel *label_HeadType = nullptr;
    // Filled by initUI; an item's data holds the map key behind its text.
    QComboBox *m_HeadType = nullptr;
    QWidget *layoutWidget_5 = nullptr;
    QHBoxLayout *horizontalLayout_space = nullptr;
    QLabel *label_5 = nullptr;
    QDoubleSpinBox *m_Space = nullptr;
    QWidget *layoutWidget_6 = nullptr;
    QHBoxLayout *horizontalLayout_BaseType = nullptr;
    QLabel *label_BaseType = nullptr;
    // Empty until the widget's retranslateUi slot runs.
    QComboBox *m_BaseType = nullptr;
    QWidget *layoutWidget_7 = nullptr;
    QHBoxLayout *horizontalLayout_BaseThickness = nullptr;
    QLabel *label_BaseThickness = nullptr;
    QDoubleSpinBox *m_BaseThickness = nullptr;
    QWidget *layoutWidget_8 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label_6 = nullptr;
    QDoubleSpinBox *m_ModelHeight = nullptr;
    QWidget *layoutWidget_9 = nullptr;
    QHBoxLayout *horizontalLayout_Internal = nullptr;
    QLabel *label_9 = nullptr;
    QCheckBox *m_pCBInternalSupport = nullptr;
    QWidget *layoutWidget_10 = nullptr;
    QHBoxLayout *horizontalLayout_Connection = nullptr;
    QLabel *label_BaseThickness_2 = nullptr;
    QCheckBox *m_connection = nullptr;
    QWidget *layoutWidget_11 = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    QPushButton *m_pBtnReset = nullptr;
    QPushButton *m_pBtnSaveSupport = nullptr;
    // Not meant for typing: one pixel high, these two draw the separators.
    QLineEdit *lineEdit = nullptr;
    QLineEdit *lineEdit_2 = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The Supports panel's settings page: every support parameter with its own input. It
// neither loads the current parameters nor applies its inputs: Save only reports that
// the user is done, and Reset has no action.
class settingssupportui : public QWidget
{
    Q_OBJECT
public:
    explicit settingssupportui(QWidget *parent = nullptr);
    ~settingssupportui() override;

    // Run by the constructor; another call would append the head types a second time.
    void initUI();
    void retranslateText() {}

    Ui_settingssupportui *form() const { return m_ui.get(); }

signals:
    void sig_SaveFinished();

public slots:
    // Does more than change texts: it also fixes the height at 550 and rebuilds the base type
    // list.
    void retranslateUi();
    // The name makes the connection: connectSlotsByName pairs it with the button
    // m_pBtnSaveSupport.
    void on_m_pBtnSaveSupport_clicked();

private:
    // Frees the pointer holder; the widgets themselves go with this widget as its children.
    std::unique_ptr<Ui_settingssupportui> m_ui;
    QString m_pointName;
    QString m_linearName;
    QString m_fullName;
};
