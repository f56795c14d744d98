#pragma once

#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

class IMoveModifyObserver;
class QDoubleSpinBox;
class QLabel;
class QScrollArea;
class QPushButton;

// Where the selection stands: the centre of its box in x and y and its lowest point, typed
// in or taken to the tray or the tray centre. Values from the scene are shown without
// echo, so they never come back as moves.
class TrelPositionWin : public TrelFrameWidget, public TrelUIDelegate
{
    Q_OBJECT
public:
    explicit TrelPositionWin(QWidget *parent = nullptr);
    ~TrelPositionWin() override;

    void setModel(IMoveModifyObserver *observer) { m_observer = observer; }
    int getType() override { return 2; }
    void retranslateUi();

    void onHaveModel() override { setEnabled(true); }
    void onNotHaveModel() override { setEnabled(false); }
    void onSelectedModel(const NotifySelectModelArgs &args) override;
    void onDeselectedModel() override;
    void onMovedModel(const QVector3D &position) override;
    void updatePositionWithoutNotify(const QVector3D &position);
    // The main window's height; the scroll area fits what is left below the panel.
    void onMainWidgetSizeChanged(int height);

    QDoubleSpinBox *field(int axis) const { return m_fields[axis]; }
    QPushButton *toPlatformButton() const { return m_toPlatform; }
    QPushButton *centeredButton() const { return m_centered; }
    QScrollArea *scrollArea() const { return m_scrollArea; }

public slots:
    void onXLineEditFinished(double value);
    void onYLineEditFinished(double value);
    void onZLineEditFinished(double value);
    void restOnBuildSpace();
    void CenteredSelection();

private:
    void sendMove();
    void setFieldsEnabled(bool enabled);

    IMoveModifyObserver *m_observer = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_labels[3] = {nullptr, nullptr, nullptr};
    QDoubleSpinBox *m_fields[3] = {nullptr, nullptr, nullptr};
    QPushButton *m_toPlatform = nullptr;
    QPushButton *m_centered = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_content = nullptr;
};
