/*
 * Declares the panel that shows and edits the size of the selection. Scene notifications enter
 * through the TrelUIDelegate overrides and refresh the fields; the slots turn user input into
 * calls on the observer given to setModel. Until an observer is set, the slots send nothing.
 */
#pragma once

#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

class IScaleModifyObserver;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The selection's extents, overall scale and length unit. Extents arrive in millimetres and
// are shown in the fields' unit; scaling from here is always uniform. A selection of mixed
// or unknown units shows scale 1 with the fields off.
class TrelSizeSetWin : public TrelFrameWidget, public TrelUIDelegate
{
    Q_OBJECT
public:
    explicit TrelSizeSetWin(QWidget *parent = nullptr);
    ~TrelSizeSetWin() override;

    // Keeps a plain pointer and takes no ownership: the observer must outlive the panel or be
    // replaced with null, which the slots check for.
    void setModel(IScaleModifyObserver *observer) { m_observer = observer; }
    int getType() override { return 4; }
    void retranslateUi();

    // Switches the whole panel, independently of the per-field enabling done on selection and
    // deselection.
    void onHaveModel() override { setEnabled(true); }
    void onNotHaveModel() override { setEnabled(false); }
    void onSelectedModel(const NotifySelectModelArgs &args) override;
    void onDeselectedModel() override;
    void onScaledModel(const NotifyScaleArgs &args) override;
    void updateSizeWithoutNotify(const QVector3D &size);

    // The axis is 0, 1 or 2 for x, y, z and is not checked.
    QDoubleSpinBox *field(int axis) const { return m_fields[axis]; }
    QDoubleSpinBox *scaleField() const { return m_scale; }
    QPushButton *resetButton() const { return m_reset; }
    QRadioButton *millimetreButton() const { return m_mm; }
    QRadioButton *inchButton() const { return m_in; }
    QRadioButton *mixedButton() const { return m_mixed; }

public slots:
    void onFinishEditX(double value);
    void onFinishEditY(double value);
    void onFinishEditZ(double value);
    void onFinishEditScale(double value);
    void onResetBtnClicked();
    void push_unitmm();
    void push_unitin();

private:
    float displayFactor() const;
    void editExtent(int axis, double value);
    void setUnitSuffix(const QString &unit);

    IScaleModifyObserver *m_observer = nullptr;
    // The widgets below are created in the constructor as children of the panel, so Qt deletes
    // them with it.
    QLabel *m_title = nullptr;
    QLabel *m_labels[3] = {nullptr, nullptr, nullptr};
    QDoubleSpinBox *m_fields[3] = {nullptr, nullptr, nullptr};
    QLabel *m_scaleLabel = nullptr;
    QDoubleSpinBox *m_scale = nullptr;
    QPushButton *m_reset = nullptr;
    QLabel *m_unitsLabel = nullptr;
    QRadioButton *m_mm = nullptr;
    QRadioButton *m_in = nullptr;
    QRadioButton *m_mixed = nullptr;
};
