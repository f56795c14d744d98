#pragma once

#include "support/TrelSupportParam.h"
#include "widgets/TrelWidget.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

class Ui_EditSupportUI
{
public:
    QLabel *label_mode = nullptr;
    QComboBox *m_mode = nullptr;
    QLabel *label_Diameter = nullptr;
    QDoubleSpinBox *m_Diameter = nullptr;
    QLabel *label_HeadLength = nullptr;
    QDoubleSpinBox *m_HeadLength = nullptr;
    QLabel *label_TouchPointSize = nullptr;
    QDoubleSpinBox *m_TouchPointSize = nullptr;
    QCheckBox *m_pCBLittleSupport = nullptr;
    QHBoxLayout *buttonRow = nullptr;
    QPushButton *m_pBtnDeleteAllSupports = nullptr;
    QPushButton *m_pBtnApplyEditSupport = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The edit page: the sizes of new and selected supports, shown as diameters where the
// parameters hold radii. Every change goes straight into TrelSupportParam (without
// notification) and out through the page's signals; the touch-point diameter may not
// exceed the body diameter and the head length may not be shorter than it.
class TrelEditSupportUI : public TrelFrameWidget, public TrelSupportParam::TrelSupportParamDelegate
{
    Q_OBJECT
public:
    explicit TrelEditSupportUI(QWidget *parent = nullptr);
    ~TrelEditSupportUI() override;

    int getType() override { return 6; }
    void supportParamValueChanged() override;

    // Run on every change of the mode's text (connected to currentTextChanged).
    void on_m_mode_currentIndexChanged(const QString &text);

    Ui_EditSupportUI *form() const { return m_ui.get(); }

signals:
    void sig_ChangeEditMode(QString mode);
    void sig_EditFinished();
    void sig_removeAllSupport();
    void sig_editedParam();
    void sig_startEditTouchPoint();
    void sig_touchPointSupportChanging(float touchPointSize);
    void sig_endEditTouchPoint();
    void sig_startEditSupportHeadLength();
    void sig_supportHeadLengthChanging(float length);
    void sig_endEditSupportHeadLength();
    void sig_startEditSupportBodyRadius();
    void sig_supportBodyRadiusChanging(float radius);
    void sig_endEditSupportBodyRadius();
    void sig_editTouchHeadRate(float touchRadius, float headRate);
    void sig_editCustomerGenetateChange();

public slots:
    void updateUIParam();
    void retranslateUi();
    void connectSigSlot();
    void disconnectSigSlot();
    void on_m_Diameter_valueChanged(double diameter);
    void on_m_TouchPointSize_valueChanged(double size);
    void on_m_HeadLength_valueChanged(double length);
    void on_m_Diameter_editingFinished();
    void on_m_TouchPointSize_editingFinished();
    void on_m_HeadLength_editingFinished();
    void on_m_pBtnApplyEditSupport_clicked();
    void on_m_pBtnDeleteAllSupports_clicked();
    void on_m_pCBLittleSupport_clicked(bool checked);

protected:
    void mousePressEvent(QMouseEvent *) override {}
    void mouseMoveEvent(QMouseEvent *) override {}
    void mouseReleaseEvent(QMouseEvent *) override {}

private:
    std::unique_ptr<Ui_EditSupportUI> m_ui;
};
