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

TrelViewTools::TrelViewTools(TrelMainWidget *widget, const Parts &parts)
    : QObject(widget)
    , m_widget(widget)
    , m_parts(parts)
{}

void TrelViewTools::onSliderLostFocus()
{
    if (m_parts.sliderLabel)
        m_parts.sliderLabel->hide();
    if (m_parts.sliceView)
        m_parts.sliceView->hideLayNumLabel();
}

void TrelViewTools::onSliderDownPlaneChanged(int value)
{
    showClipLabel(m_parts.dissectionSlider, m_parts.sliderLabel, m_parts.viewerSelector, true,
                  value);
}

void TrelViewTools::onSliderUpPlaneChanged(int value)
{
    showClipLabel(m_parts.dissectionSlider, m_parts.sliderLabel, m_parts.viewerSelector, false,
                  value);
}

void TrelViewTools::onClickedHome()
{
    m_parts.worldView->BottomView();
}

void TrelViewTools::onClickedLeftView()
{
    m_parts.worldView->LeftView();
}

void TrelViewTools::onClickedRightView()
{
    m_parts.worldView->RightView();
}

void TrelViewTools::onClickedTopView()
{
    m_parts.worldView->TopView();
}

void TrelViewTools::onClickedFrontView()
{
    m_parts.worldView->FrontView();
}

void TrelViewTools::onRightBtnClicked(bool checked)
{
    const TrelSlideAnimations &slides = m_parts.slides;
    if (m_parts.sliderLabel)
        m_parts.sliderLabel->hide();
    if (m_parts.sliceView)
        m_parts.sliceView->hideLayNumLabel();
    emit m_widget->m_rightButtonClicked(checked);
    if (!m_parts.rightTools || !m_parts.viewerSelector || !slides.rightToolsAnim
        || !slides.viewerSelectorAnim)
        return;
    const TrelFrameRules::RightPanelSlide slide = TrelFrameRules::slideRightPanel(
        checked, m_parts.worldView->width(), m_parts.rightTools->width(), m_parts.rightTools->y(),
        m_parts.viewerSelector->pos());
    // A slide back must show the panel before it moves in.
    if (!checked)
        m_parts.rightTools->show();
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
    const TrelSlideAnimations &slides = m_parts.slides;
    if (!m_parts.printerInfoWidget || !m_parts.printSettingInfo || !slides.printerInfoAnim
        || !slides.printerInfoBtnAnim)
        return;
    const TrelFrameRules::InfoSlide slide
        = TrelFrameRules::slideInfo(m_parts.printerInfoWidget->pos(), m_parts.printSettingInfo->x(),
                                    m_parts.worldView->height());
    m_parts.printSettingInfo->setChecked(slide.checked);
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
    if (!m_parts.rightMenu || !m_widget->getModelInstanceManager()->hasSelectedInstance())
        return;
    m_parts.rightMenu->setGeometry(QRect(point, QSize(50, 20)));
    m_parts.rightMenu->exec(point);
}

#include "moc_TrelViewTools.cpp"
