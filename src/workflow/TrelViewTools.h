#pragma once

#include <QObject>
#include <QPoint>

class QLabel;
class QMenu;
class QPushButton;
class QWidget;
class RightTools;
class TrelDissectionSlider;
class TrelMainWidget;
class TrelSliceView;
class TrelWorldView;
class printerSettingInfoWidget;
struct TrelSlideAnimations;

// The controls laid over the 3D view: the view selector's five buttons, the clip slider and
// its label, the right-hand panel's switch, the printer strip's handle, the help and
// settings buttons and the view's right-click menu. The central
// widget owns it and wires its slots; the shell's View menu reaches them through
// TrelMainWidget::viewTools().
class TrelViewTools : public QObject
{
    Q_OBJECT

public:
    // The frame's parts these controls move, as the widget's own members: each pointer is
    // read when it is needed, since the widget makes the parts after this object.
    struct Parts
    {
        TrelWorldView *const &worldView;
        TrelSliceView *const &sliceView;
        RightTools *const &rightTools;
        QWidget *const &viewerSelector;
        TrelDissectionSlider *const &dissectionSlider;
        QLabel *const &sliderLabel;
        QMenu *const &rightMenu;
        printerSettingInfoWidget *const &printerInfoWidget;
        QPushButton *const &printSettingInfo;
        const TrelSlideAnimations &slides;
    };

    TrelViewTools(TrelMainWidget *widget, const Parts &parts);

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
    TrelMainWidget *const m_widget;
    const Parts m_parts;
};
