#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The step bar: one checkable button per work-flow step (Settings, File, Edit, Layout,
// Supports, Slice) with arrows between them.
class TrelWorkFlowWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TrelWorkFlowWidget(QWidget *parent = nullptr);

    int workFlowType() const { return m_workFlowType; }
    // The button of a step: 1 Settings, 3 or 4 Edit, 5 Layout, 6 Supports, 7 Slice, else File.
    QPushButton *buttonOfStep(int step) const;
    QList<QPushButton *> buttons() const;

    void setWorkFlowType(int type);
    void setWorkFlowState(int step);
    void setWorkFlowTypeEnable(int step);
    void setWorkFlowTypeAllEnable(bool enabled);
    void retranslateUi();

public slots:
    void setWorkFlowButtonState(int step);
    void on_mPrinterParambtn_clicked();
    void on_mopenFilebtn_clicked();
    void on_mDesign_clicked();
    void on_mModelLayoutbtn_clicked();
    void on_mSupportbtn_clicked();
    void on_mSlicebtn_clicked();

signals:
    void sig_workFlowState(int step);

private:
    void checkOnly(int step);

    int m_workFlowType = 1;
    QPushButton *mPrinterParambtn = nullptr;
    QPushButton *mopenFilebtn = nullptr;
    QPushButton *mDesign = nullptr;
    QPushButton *mModelLayoutbtn = nullptr;
    QPushButton *mSupportbtn = nullptr;
    QPushButton *mSlicebtn = nullptr;
    QLabel *mDesignArrow = nullptr;
};
