#pragma once

#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;
class TrelModelInstanceManager;

class Ui_RepairModel
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label = nullptr;
    QHBoxLayout *holeLayout = nullptr;
    QCheckBox *checkBox = nullptr;
    QDoubleSpinBox *holeDiam = nullptr;
    QPushButton *btn_invert = nullptr;
    QPushButton *_apply = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The repair panel: "Repair Model" asks the mesh tools to repair the selected models
// (optionally only holes up to a size), "Invert Model" turns their meshes inside out at
// once. Repair is offered only while a selected model needs it.
class TrelRepairModelWnd : public TrelFrameWidget, public TrelUIDelegate
{
    Q_OBJECT

public:
    explicit TrelRepairModelWnd(QWidget *parent = nullptr);
    ~TrelRepairModelWnd() override;

    int getType() override { return 15; }
    void onHaveModel() override;
    void onNotHaveModel() override;
    void onSelectedModel(const NotifySelectModelArgs &args) override;
    void onDeselectedModel() override;

    void retranslateUi();
    // Enables the buttons from the selection.
    void refreshbutton();

    // The scene whose selection the panel follows; the process-wide manager unless set.
    void setInstanceManager(TrelModelInstanceManager *manager) { m_manager = manager; }
    const Ui_RepairModel &form() const { return *m_ui; }

signals:
    // Declared for the half-edge repair worker; the panel never sends it.
    void sigRepairModel();
    void sigCGALRepairModel(double holeSize, int state);
    void finishRepairModel(bool done);
    void updateWorldView();

public slots:
    void applybtn_clicked();
    void onRepairModel_Finished();

private slots:
    void on_checkBox_clicked(bool checked);
    void on_btn_invert_clicked();
    void on__apply_clicked();

protected:
    // The panel opens on a selection it may not have seen change: the buttons follow it.
    void showEvent(QShowEvent *event) override;

private:
    TrelModelInstanceManager *manager() const;

    std::unique_ptr<Ui_RepairModel> m_ui;
    TrelModelInstanceManager *m_manager = nullptr;
};
