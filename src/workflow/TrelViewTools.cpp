#include "workflow/TrelViewTools.h"

#include "scene/TrelModelInstanceManager.h"
#include "slice/ui/TrelSliceView.h"
#include "view/TrelDissectionSlider.h"
#include "view/TrelWorldView.h"
#include "workflow/RightTools.h"
#include "workflow/TrelFrame.h"
#include "workflow/TrelFrameRules.h"
#include "workflow/TrelSlideAnimations.h"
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

TrelViewTools::TrelViewTools(TrelFrame &frame)
    : QObject(frame.frameWidget())
    , m_frame(frame)
{}

void TrelViewTools::onSliderLostFocus()
{
    if (m_frame.clipLabel())
        m_frame.clipLabel()->hide();
    if (m_frame.slicePreview())
        m_frame.slicePreview()->hideLayNumLabel();
}

void TrelViewTools::onSliderDownPlaneChanged(int value)
{
    showClipLabel(m_frame.clipSlider(), m_frame.clipLabel(), m_frame.viewSelector(), true, value);
}

void TrelViewTools::onSliderUpPlaneChanged(int value)
{
    showClipLabel(m_frame.clipSlider(), m_frame.clipLabel(), m_frame.viewSelector(), false, value);
}

void TrelViewTools::onClickedHome()
{
    m_frame.view()->BottomView();
}

void TrelViewTools::onClickedLeftView()
{
    m_frame.view()->LeftView();
}

void TrelViewTools::onClickedRightView()
{
    m_frame.view()->RightView();
}

void TrelViewTools::onClickedTopView()
{
    m_frame.view()->TopView();
}

void TrelViewTools::onClickedFrontView()
{
    m_frame.view()->FrontView();
}

void TrelViewTools::onRightBtnClicked(bool checked)
{
    const TrelSlideAnimations &slides = m_frame.slides();
    if (m_frame.clipLabel())
        m_frame.clipLabel()->hide();
    if (m_frame.slicePreview())
        m_frame.slicePreview()->hideLayNumLabel();
    m_frame.announceRightPanel(checked);
    if (!m_frame.rightPanel() || !m_frame.viewSelector() || !slides.rightToolsAnim
        || !slides.viewerSelectorAnim)
        return;
    const TrelFrameRules::RightPanelSlide slide = TrelFrameRules::slideRightPanel(
        checked, m_frame.view()->width(), m_frame.rightPanel()->width(), m_frame.rightPanel()->y(),
        m_frame.viewSelector()->pos());
    // A slide back must show the panel before it moves in.
    if (!checked)
        m_frame.rightPanel()->show();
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
    const TrelSlideAnimations &slides = m_frame.slides();
    if (!m_frame.printerStrip() || !m_frame.printerStripHandle() || !slides.printerInfoAnim
        || !slides.printerInfoBtnAnim)
        return;
    const TrelFrameRules::InfoSlide slide = TrelFrameRules::slideInfo(
        m_frame.printerStrip()->pos(), m_frame.printerStripHandle()->x(), m_frame.view()->height());
    m_frame.printerStripHandle()->setChecked(slide.checked);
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
    m_frame.askForHelp();
}

void TrelViewTools::onSoftWareSetWndshow()
{
    m_frame.askForSoftwareSettings();
}

void TrelViewTools::on_Rightbtn_clicked(QPoint point)
{
    if (!m_frame.contextMenu() || !m_frame.getModelInstanceManager()->hasSelectedInstance())
        return;
    m_frame.contextMenu()->setGeometry(QRect(point, QSize(50, 20)));
    m_frame.contextMenu()->exec(point);
}

#include "moc_TrelViewTools.cpp"
