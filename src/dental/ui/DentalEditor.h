#pragma once

#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

#include <memory>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

class Ui_DentalEditor
{
public:
    QLabel *label_2 = nullptr;
    QDoubleSpinBox *doubleSpinBox = nullptr;
    QLabel *label = nullptr;
    QDoubleSpinBox *editor_num = nullptr;
    QRadioButton *radioButton_2 = nullptr;
    QRadioButton *radioButton = nullptr;
    QPushButton *pushButton = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The dental editor's panel: what the view's round brush does on the selected model,
// either raise a smooth bump ("倒凹", undercut) of the chosen amplitude or only mark
// triangles ("补缝", gap filling) that the button then removes and closes. The brush and
// the mesh work belong to the view and the mesh worker; this panel holds the choices and
// sends them.
class DentalEditor : public TrelFrameWidget, public TrelUIDelegate
{
    Q_OBJECT

public:
    explicit DentalEditor(QWidget *parent = nullptr);
    ~DentalEditor() override;

    int getType() override { return 17; }
    void retranslateUi();
    // Called when the work-flow returns to the default mode; nothing to undo here.
    void windHideSet() {}
    const Ui_DentalEditor &form() const { return *m_ui; }
    // Named for a tool button the form does not have; kept out of the slots so that the
    // by-name connection does not look for it.
    void on_toolButton_clicked();

signals:
    void levelModelInTriangle(float level);
    void sig_radioButton_click(bool markFaces);
    void sig_RepairModel();
    void sig_ChangeSelectAreaDiam(float diameter);

protected:
    // The view starts with its own brush values (an amplitude of 1.0 the box cannot even
    // show), so each time the panel comes up it sends what it shows.
    void showEvent(QShowEvent *event) override;

private slots:
    void on_doubleSpinBox_valueChanged(double value);
    void on_editor_num_valueChanged(double value);
    void on_radioButton_clicked();
    void on_radioButton_2_clicked();
    void on_pushButton_clicked();

private:
    std::unique_ptr<Ui_DentalEditor> m_ui;
};
