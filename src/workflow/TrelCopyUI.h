#pragma once

#include "widgets/TrelSelectionPanel.h"

#include <memory>

class QFormLayout;
class QLabel;
class QPushButton;
class QSpinBox;

class Ui_TrelCopyUI
{
public:
    QWidget *layoutWidget = nullptr;
    QFormLayout *formLayout = nullptr;
    QLabel *label = nullptr;
    QLabel *lb_CopyNum = nullptr;
    QSpinBox *spinBox = nullptr;
    QPushButton *btn_Copy = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The copy panel of operation mode 15: a number of copies from 1 to 10 and one button.
// Enabled while the scene holds models; the number and the button only while one is
// selected.
class TrelCopyUI : public TrelSelectionPanel
{
    Q_OBJECT

public:
    explicit TrelCopyUI(QWidget *parent = nullptr);
    ~TrelCopyUI() override;

    int getType() override { return 10; }

    void retranslateUi();

    const Ui_TrelCopyUI &form() const { return *m_ui; }

signals:
    void sendCopyModelNumber(int count);

public slots:
    void on_btn_Copy_clicked();

private:
    std::unique_ptr<Ui_TrelCopyUI> m_ui;
};
