#pragma once

#include <QWidget>

#include <memory>

class QLabel;

class Ui_workFlowInfoWnd
{
public:
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// A small dark panel with one line of text over the 3D view.
class workFlowInfoWnd : public QWidget
{
    Q_OBJECT
public:
    explicit workFlowInfoWnd(QWidget *parent = nullptr);
    ~workFlowInfoWnd() override;

    Ui_workFlowInfoWnd *form() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui_workFlowInfoWnd> m_ui;
};
