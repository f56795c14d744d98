#pragma once

#include "meshtools/TrelBoolOperationHelper.h"
#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QHideEvent;
class QLabel;
class QPushButton;
class TrelModelInstance;

class Ui_TrelDigHoleWidget
{
public:
    QLabel *label_4 = nullptr;
    QLabel *label = nullptr;
    QComboBox *_shapeComb = nullptr;
    QLabel *label_2 = nullptr;
    QDoubleSpinBox *_sizeSpin = nullptr;
    QLabel *label_3 = nullptr;
    QDoubleSpinBox *_depthSpin = nullptr;
    QCheckBox *_saveHoleCheckBox = nullptr;
    QPushButton *pushButton_3 = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QPushButton *pushButton = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The drilling tool's panel: the cutter's shape, size and depth, "Keep subtracted parts",
// and Apply, Clear All and Remove Last. It only emits; the drilling helper and the central
// widget act.
class TrelDigHoleWidget : public TrelFrameWidget,
                          public TrelUIDelegate,
                          public TrelDigHoleDepthSource
{
    Q_OBJECT

public:
    explicit TrelDigHoleWidget(QWidget *parent = nullptr);
    ~TrelDigHoleWidget() override;

    int getType() override { return 11; }
    double getSize() const { return m_size; }
    float getDepth() const override { return float(m_depth); }
    const Ui_TrelDigHoleWidget &form() const { return *m_ui; }
    void retranslateUi();

    void onHaveModel() override;
    void onNotHaveModel() override;
    void onSelectedModel(const NotifySelectModelArgs &args) override;
    void onDeselectedModel() override;
    void onRotatedModel() override {}

signals:
    void sig_size_changed(double size);
    void sig_depth_changed(double depth);
    void sig_shape_changed(int shape);
    void sig_save_changed(bool keep);
    void hideModel();
    void digHole(TrelModelInstance *instance);
    void clearHoleMark();
    void removeLastHoleMark();

public slots:
    void on_updateButtonState();

private slots:
    void on__sizeSpin_valueChanged(double value);
    void on__depthSpin_valueChanged(double value);
    void on__shapeComb_activated(int index);
    void on__saveHoleCheckBox_stateChanged(int state);
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void setInputsEnabled(bool enabled);

    std::unique_ptr<Ui_TrelDigHoleWidget> m_ui;
    double m_size = 3.0;
    double m_depth = 4.0;
};

// The panel's five connections to the helper (its parameters and the cutter's hiding), made
// on the GUI thread with the panel as their context, and the mark buttons' updates.
void setBoolOperationView(TrelBoolOperationHelper *helper, TrelDigHoleWidget *panel);
