#pragma once

#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

class IRotateModifyObserver;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

// Turns the selection about a world axis by relative entries: a committed value turns by its
// difference to the field's last one, and finishing the edit puts all fields back to 0.
// "Align Bottom Plane" enters face alignment (mode 9) and returns to rotation (mode 3).
class TrelRotation : public TrelFrameWidget, public TrelUIDelegate
{
    Q_OBJECT
public:
    explicit TrelRotation(QWidget *parent = nullptr);
    ~TrelRotation() override;

    void setModel(IRotateModifyObserver *observer) { m_observer = observer; }
    int getType() override { return 3; }
    void retranslateUi();

    void onHaveModel() override { setEnabled(true); }
    void onNotHaveModel() override { setEnabled(false); }
    void onSelectedModel(const NotifySelectModelArgs &args) override;
    void onDeselectedModel() override;
    void onRotatedModel() override {}

    QDoubleSpinBox *field(int axis) const { return m_fields[axis]; }
    QPushButton *selectFaceButton() const { return m_selectFace; }
    QPushButton *resetButton() const { return m_reset; }

signals:
    void changeOperationMode(int mode);
    void onlychangeOperationMode(int mode);

public slots:
    void onXLineEditChanged(double value);
    void onYLineEditChanged(double value);
    void onZLineEditChanged(double value);
    void onLineEditClear();
    void onResetBtnClicked();
    void onSelectFaceBtnClicked(bool checked);
    void onOperationModeChanged(int mode);

private:
    void rotate(int axis, double value);

    IRotateModifyObserver *m_observer = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_labels[3] = {nullptr, nullptr, nullptr};
    QDoubleSpinBox *m_fields[3] = {nullptr, nullptr, nullptr};
    float m_lastValues[3] = {0.0f, 0.0f, 0.0f};
    QPushButton *m_selectFace = nullptr;
    QPushButton *m_reset = nullptr;
};
