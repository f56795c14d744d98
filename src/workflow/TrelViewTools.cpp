#include "workflow/TrelViewTools.h"

#include "scene/TrelModelInstanceManager.h"
#include "slice/ui/TrelSliceView.h"
#include "view/TrelDissectionSlider.h"
#include "view/TrelWorldView.h"
#include "workflow/RightTools.h"
#include "workflow/TrelFrameRules.h"
#include "workflow/TrelMainWidget.h"
#include "workflow/printerSettingInfoWidget.h"

#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {

// The clip label beside the slider handle just moved.
void showClipLabel(const TrelDissectionSlider *slider, QLabel *label, const QWidget *selector,
                   bool lowerHandle, int value)
{
    if (!slider || !label || !selector)
        return;
    const TrelFrameRules::ClipLabel placed
        = TrelFrameRules::clipLabel(lowerHandle, value, slider->getThickness(), slider->maximum(),
                                    selector->pos(), slider->geometry());
    if (!placed.placed)
        return;
    label->setText(placed.text);
    label->setGeometry(placed.rect);
    label->show();
    label->raise();
}

} // namespace

TrelViewTools::TrelViewTools(TrelMainWidget *widget)
    : QObject(widget)
    , m_widget(widget)
{}

void TrelViewTools::onSliderLostFocus()
{
    if (m_widget->sliderLabel)
        m_widget->sliderLabel->hide();
    if (m_widget->sliceView)
        m_widget->sliceView->hideLayNumLabel();
}

void TrelViewTools::onSliderDownPlaneChanged(int value)
{
    showClipLabel(m_widget->dissectionSlider, m_widget->sliderLabel, m_widget->viewerSelector, true,
                  value);
}

void TrelViewTools::onSliderUpPlaneChanged(int value)
{
    showClipLabel(m_widget->dissectionSlider, m_widget->sliderLabel, m_widget->viewerSelector,
                  false, value);
}

void TrelViewTools::onClickedHome()
{
    m_widget->worldView->BottomView();
}

void TrelViewTools::onClickedLeftView()
{
    m_widget->worldView->LeftView();
}

void TrelViewTools::onClickedRightView()
{
    m_widget->worldView->RightView();
}

void TrelViewTools::onClickedTopView()
{
    m_widget->worldView->TopView();
}

void TrelViewTools::onClickedFrontView()
{
    m_widget->worldView->FrontView();
}

void TrelViewTools::onRightBtnClicked(bool checked)
{
    TrelSlideAnimations &slides = m_widget->m_slides;
    if (m_widget->sliderLabel)
        m_widget->sliderLabel->hide();
    if (m_widget->sliceView)
        m_widget->sliceView->hideLayNumLabel();
    emit m_widget->m_rightButtonClicked(checked);
    if (!m_widget->rightTools || !m_widget->viewerSelector || !slides.rightToolsAnim
        || !slides.viewerSelectorAnim)
        return;
    const TrelFrameRules::RightPanelSlide slide = TrelFrameRules::slideRightPanel(
        checked, m_widget->worldView->width(), m_widget->rightTools->width(),
        m_widget->rightTools->y(), m_widget->viewerSelector->pos());
    // A slide back must show the panel before it moves in.
    if (!checked)
        m_widget->rightTools->show();
    slides.rightToolsAnim->stop();
    slides.viewerSelectorAnim->stop();
    slides.rightToolsAnim->setStartValue(slide.panel.from);
    slides.rightToolsAnim->setEndValue(slide.panel.to);
    slides.rightToolsAnim->setEasingCurve(checked ? QEasingCurve::InSine : QEasingCurve::OutSine);
    slides.rightToolsAnim->setDuration(200);
    slides.viewerSelectorAnim->setStartValue(slide.selector.from);
    slides.viewerSelectorAnim->setEndValue(slide.selector.to);
    slides.viewerSelectorAnim->setEasingCurve(QEasingCurve::InSine);
    slides.viewerSelectorAnim->setDuration(200);
    slides.rightToolsAnim->start();
    slides.viewerSelectorAnim->start();
}

void TrelViewTools::onPrintSettingInfoWndshow()
{
    TrelSlideAnimations &slides = m_widget->m_slides;
    if (!m_widget->printerInfoWidget || !m_widget->m_buttons.printSettingInfo
        || !slides.printerInfoAnim || !slides.printerInfoBtnAnim)
        return;
    const TrelFrameRules::InfoSlide slide = TrelFrameRules::slideInfo(
        m_widget->printerInfoWidget->pos(), m_widget->m_buttons.printSettingInfo->x(),
        m_widget->worldView->height());
    m_widget->m_buttons.printSettingInfo->setChecked(slide.checked);
    slides.printerInfoAnim->stop();
    slides.printerInfoBtnAnim->stop();
    for (QPropertyAnimation *animation : {slides.printerInfoAnim, slides.printerInfoBtnAnim}) {
        animation->setEasingCurve(QEasingCurve::InSine);
        animation->setDuration(200);
    }
    slides.printerInfoAnim->setStartValue(slide.panel.from);
    slides.printerInfoAnim->setEndValue(slide.panel.to);
    slides.printerInfoBtnAnim->setStartValue(slide.handle.from);
    slides.printerInfoBtnAnim->setEndValue(slide.handle.to);
    slides.printerInfoAnim->start();
    slides.printerInfoBtnAnim->start();
}

void TrelViewTools::onHelpWndshow()
{
    emit m_widget->sig_showHelpWnd();
}

void TrelViewTools::onSoftWareSetWndshow()
{
    emit m_widget->sig_showSofeWareSetWnd();
}

void TrelViewTools::on_Rightbtn_clicked(QPoint point)
{
    if (!m_widget->rightMenu || !m_widget->getModelInstanceManager()->hasSelectedInstance())
        return;
    m_widget->rightMenu->setGeometry(QRect(point, QSize(50, 20)));
    m_widget->rightMenu->exec(point);
}

#include "moc_TrelViewTools.cpp"
