#pragma once

#include "meshtools/TrelModeSpliteHelper.h"
#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

#include <QVector3D>

#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QHideEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class TrelModelInstanceManager;

class Ui_TrelSpliteView
{
public:
    QLabel *label_8 = nullptr;
    QRadioButton *radioButton = nullptr;
    QRadioButton *radioButton_2 = nullptr;
    QWidget *layoutWidget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *label = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *label_6 = nullptr;
    QLabel *label_3 = nullptr;
    QDoubleSpinBox *doubleSpinBox_pos_x = nullptr;
    QDoubleSpinBox *doubleSpinBox_pos_y = nullptr;
    QDoubleSpinBox *doubleSpinBox_pos_z = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_4 = nullptr;
    QDoubleSpinBox *doubleSpinBox_x_axis = nullptr;
    QDoubleSpinBox *doubleSpinBox_y_axis = nullptr;
    QDoubleSpinBox *doubleSpinBox_z_axis = nullptr;
    QLabel *label_7 = nullptr;
    QPushButton *_splitBtn = nullptr;
    QCheckBox *_bottom = nullptr;
    QCheckBox *_top = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The split tool's panel: how the plane is given ("Three Points" or "Plane"), its position
// and turn, and "Cut". It only emits; the split helper, the view and the central widget act.
class TrelSpliteView : public TrelFrameWidget, public TrelUIDelegate, public TrelSpliteDepthRange
{
    Q_OBJECT

public:
    explicit TrelSpliteView(QWidget *parent = nullptr);
    ~TrelSpliteView() override;

    int getType() override { return 12; }
    // The scene whose selection "Plane" looks at; the process-wide one when not set.
    void setInstanceManager(TrelModelInstanceManager *manager) { m_manager = manager; }

    void retranslateUi();
    void initparamer();
    void setDepthRange(float lowest, float highest) override;
    bool GetTopSelect() const;
    bool GetBottomSelect() const;
    float GetDepthValue() const;
    const Ui_TrelSpliteView &form() const { return *m_ui; }
    // The models a typed plane applies to: the selection, in "Plane" only.
    QList<TrelModelInstance *> typedPlaneModels() const;

    void onHaveModel() override {}
    void onNotHaveModel() override {}
    void onSelectedModel(const NotifySelectModelArgs &args) override;
    void onDeselectedModel() override;
    void onRotatedModel() override {}

signals:
    void sig_topCheckBox_StateChanged(bool checked);
    void sig_bottomCheckBox_StateChanged(bool checked);
    void sig_depth_valueChanged(float depth);
    void sig_x_valueChanged(float x);
    void sig_y_valueChanged(float y);
    void sig_spliteBtn_clicked();
    void sig_attitu_valueChanged(int axis, float angle);
    void sig_spliteView_hide();
    void sig_spliteView_reset();
    void hidePlane();
    void sig_init();
    void canSpliteModel(bool can);
    void clipPlaneSet(bool threePoints);

public slots:
    void onSetPlanePos(double value);
    void onSetPlanePos2(QVector3D point);
    void onSpliteBtnDisable();
    void onSpliteBtnEnable(bool picked);
    void onSetClipPlane(bool unused);

private slots:
    void on__top_stateChanged(int state);
    void on__bottom_stateChanged(int state);
    void on_doubleSpinBox_pos_x_valueChanged(double value);
    void on_doubleSpinBox_pos_y_valueChanged(double value);
    void on_doubleSpinBox_pos_z_valueChanged(double value);
    void on_doubleSpinBox_x_axis_valueChanged(double value);
    void on_doubleSpinBox_y_axis_valueChanged(double value);
    void on_doubleSpinBox_z_axis_valueChanged(double value);
    void on__splitBtn_clicked();
    void on_radioButton_clicked();
    void on_radioButton_2_clicked();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void setSpinBoxesEnabled(bool enabled);
    void setAllValues(double value);

    std::unique_ptr<Ui_TrelSpliteView> m_ui;
    TrelModelInstanceManager *m_manager = nullptr;
    bool m_threePoints = false;
    bool m_pointsPicked = false;
};

// The panel's signals to the helper (its ten connections) and the helper's information
// box, shown on the GUI thread over the panel.
void trelConnectSpliteView(TrelModeSpliteHelper *helper, TrelSpliteView *view);
