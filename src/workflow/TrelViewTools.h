#pragma once

#include <QObject>
#include <QPoint>

class TrelFrame;

// The controls laid over the 3D view: the view selector's five buttons, the clip slider and
// its label, the right-hand panel's switch, the printer strip's handle, the help and
// settings buttons and the view's right-click menu. The central
// widget owns it and wires its slots; the shell's View menu reaches them through
// TrelMainWidget::viewTools().
class TrelViewTools : public QObject
{
    Q_OBJECT

public:
    // The frame's parts these controls move are asked of the frame as they are needed.
    explicit TrelViewTools(TrelFrame &frame);

public slots:
    void onSliderLostFocus();
    void onSliderDownPlaneChanged(int value);
    void onSliderUpPlaneChanged(int value);
    void onClickedHome();
    void onClickedLeftView();
    void onClickedRightView();
    void onClickedTopView();
    void onClickedFrontView();
    // The right-hand panel slides out (checked) or back, the view selector with it.
    void onRightBtnClicked(bool checked);
    void onPrintSettingInfoWndshow();
    void onHelpWndshow();
    void onSoftWareSetWndshow();
    // The view's right click: the model menu at point, while a model is selected.
    void on_Rightbtn_clicked(QPoint point);

private:
    TrelFrame &m_frame;
};
