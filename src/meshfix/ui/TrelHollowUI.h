#pragma once

#include "widgets/TrelSelectionPanel.h"

#include <QObject>

#include <memory>

class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QCheckBox;
class QRadioButton;

class Ui_HollowUI
{
public:
    QLabel *label_2 = nullptr;
    QWidget *layoutWidget = nullptr;
    QFormLayout *formLayout = nullptr;
    QLabel *label = nullptr;
    QDoubleSpinBox *_hollowValue = nullptr;
    QRadioButton *radioButton = nullptr;
    QRadioButton *radioButton_2 = nullptr;
    QPushButton *_apply = nullptr;
    QCheckBox *checkBox = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The hollowing panel: a wall thickness and one button. The request goes out once; the
// button stays off until the worker reports the end, then the panel closes.
class TrelHollowUI : public TrelSelectionPanel
{
    Q_OBJECT

public:
    explicit TrelHollowUI(QWidget *parent = nullptr);
    ~TrelHollowUI() override;

    int getType() override { return 14; }

    void retranslateUi();
    void initWidget();

    const Ui_HollowUI &form() const { return *m_ui; }

signals:
    void sigHollow(double thickness, bool keepBottom);
    void finishHollow(bool done);

public slots:
    void applybtn_clicked();
    void on_hollow_finished();

private slots:
    void on_radioButton_clicked();
    void on_radioButton_2_clicked();
    void on_checkBox_stateChanged(int state);

private:
    std::unique_ptr<Ui_HollowUI> m_ui;
    bool m_keepBottomFlag = false;
};
