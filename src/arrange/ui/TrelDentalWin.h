#pragma once

#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TrelTextButton;

// The Layout step's arrangement panel. For scans and orthodontic models it asks the dental
// arrangement engine for a flat, vertical or tilted layout (Apply); for appliances it has
// the engine orient the models and then runs the tray arrangement (Auto Arrange); for the
// rest it only runs the tray arrangement. It only emits: the central widget wires it to
// the engine and the arrangement job.
class TrelDentalWin : public TrelFrameWidget, public TrelUIDelegate
{
    Q_OBJECT

public:
    explicit TrelDentalWin(QWidget *parent = nullptr);

    int getType() override { return 9; }
    void retranslateUi();
    // The grouping of the work-flow types; nothing calls it.
    static int getModelType(int type);
    // What Auto Arrange does, with the given model type in place of the stored one.
    void rotateModelByModelType(int type);

    int layoutType() const { return m_layoutType; }
    int modelType() const { return m_modelType; }
    float tiltAngle() const { return m_titleAngle; }

    QLabel *titleLabel = nullptr;
    QLabel *spacingLabel = nullptr;
    QDoubleSpinBox *spacingSpinBox = nullptr;
    QRadioButton *radioH = nullptr;
    QRadioButton *radioV = nullptr;
    QRadioButton *radioTitleAngle = nullptr;
    QDoubleSpinBox *angleSpinBox = nullptr;
    QRadioButton *radioAutoRotate = nullptr;
    QRadioButton *radioLockRotate = nullptr;
    TrelTextButton *autoArrangeBtn = nullptr;
    QPushButton *hBtn = nullptr;
    QPushButton *vBtn = nullptr;
    QPushButton *standBtn = nullptr;

public slots:
    void onSetModelType(int type);
    void showLayoutType(int type);
    void finishArranment(bool enable);
    void onFinishRotateModel();
    void SetArrangeDone(bool enable);
    void initRotateEditLine();
    void onSetLayoutType(int type);
    void lockRotationCheckBoxClick();
    void onHBtnClick(bool checked);
    void onVBtnClick(bool checked);

signals:
    void autoArrange();
    void postModelSpaceValue(double value);
    void sig_RotateModelByModelType(float angle);
    void sig_AutoArrangementCtypeModel(int ArrangeType, float titleAngle);
    void updateMianView();
    void cancelLayout();
    void ClickBtnDental(int index);
    void reloadLanguage(QString name);

private slots:
    void autoArrangeBtnClick();
    void onStandBtnClicked(bool checked);
    void setModelRotateValue(double value);
    void onRadioH(bool checked);
    void onRadioV(bool checked);
    void onRadioTitleAgle(bool checked);
    void onRadioLockRotate(bool checked);
    void onRadioAutoRotate(bool checked);

private:
    void setRadioGroupState();
    void setDefaultRadioState();
    // Unchecks every radio button but keep; auto-exclusivity alone would not clear a
    // button whose check was set while it was hidden.
    void uncheckOthers(QRadioButton *keep);
    void runAutoArrange(int type);
    // Flat or Vertical chosen: Apply sends the layout type.
    void chooseArchLayout(QRadioButton *radio, int type, bool checked);
    // Lock Orientation or Auto Rotation chosen: Auto Arrange in place of Apply. False when
    // the button was unchecked.
    bool chooseAutoArrange(QRadioButton *radio, bool checked);
    void pickPicture(QPushButton *picked, QPushButton *other, int type, bool checked);

    int m_layoutType = 0;
    int m_modelType = 0;
    float m_titleAngle = 60.0f;
};
