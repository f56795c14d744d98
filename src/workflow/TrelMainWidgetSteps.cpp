/*
 * Moves the main widget through its work-flow steps and its operation modes. A step change ends
 * support editing, records the step, shows that step's tool strip, closes the panels and returns
 * to the default mode, then tells the step bar and opens the supports tool where it applies. A
 * tool button arrives in onToolBtnToggled, which works out the mode and passes it to
 * onChangeOperationMode, where the panel is opened and the mode announced. Both paths share
 * currentWorkFlow, operationMode and workFlowType, so the order in which they are read and
 * overwritten matters. The rest locks and frees the buttons around loads and writes, cancels jobs
 * and carries out commands on models.
 */
#include "workflow/TrelMainWidget.h"

#include "arrange/TrelDantalModlePosSeting.h"
#include "arrange/TrelModelLayout.h"
#include "arrange/ui/TrelDentalWin.h"
#include "dental/ui/DentalEditor.h"
#include "dental/ui/InlayGeneration.h"
#include "dental/ui/TrelScanDentalModelReapairForm.h"
#include "labels/ui/TrelFontWidget.h"
#include "meshfix/TrelHollow.h"
#include "meshfix/TrelModelRepair.h"
#include "meshfix/ui/TrelDevelopToolModelWnd.h"
#include "meshfix/ui/TrelHollowUI.h"
#include "meshfix/ui/TrelRepairModelWnd.h"
#include "meshfix/ui/deletemodeltrangleWidget.h"
#include "meshfix/ui/halvoWidget.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "meshtools/ui/TrelDigHoleWidget.h"
#include "meshtools/ui/TrelSpliteView.h"
#include "modelio/TrelSTLExport.h"
#include "modelio/TrelSceneExporter.h"
#include "scene/TrelConstants.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelModifyObservers.h"
#include "scene/TrelOperationMode.h"
#include "settings/TrelPrintSetting.h"
#include "slice/TrelSlicePreview.h"
#include "slice/TrelSliceWoker.h"
#include "slice/ui/TrelSliceView.h"
#include "support/TrelCreateSupports.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelPositionWin.h"
#include "view/TrelRotation.h"
#include "view/TrelSizeSetWin.h"
#include "view/TrelWorldView.h"
#include "widgets/workFlowInfoWnd.h"
#include "workflow/RightTools.h"
#include "workflow/TrelCopyUI.h"
#include "workflow/TrelFrameRules.h"
#include "workflow/TrelOneClickPrintWidget.h"
#include "workflow/TrelPrintJobs.h"
#include "workflow/TrelWorkFlowWidget.h"
#include "workflow/TrelWorkflowLog.h"
#include "workflow/printerSettingInfoWidget.h"

#include <QDebug>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QUndoStack>

#include <algorithm>

// Work-flow steps and operation modes.

namespace {

// The panel slid from one place to another, or put there at once when it has no slide.
void slidePanel(QWidget *panel, QPropertyAnimation *slide, QPoint from, QPoint to)
{
    // Without an animation the starting point is dropped and the panel goes straight to its end
    // place.
    if (!slide) {
        panel->move(to);
        return;
    }
    // A slide still running is stopped first, so a quick second call starts again from its own
    // starting point instead of continuing the old movement.
    slide->stop();
    slide->setDuration(300);
    slide->setStartValue(from);
    slide->setEndValue(to);
    slide->start();
}

// Mode 21: the external-tool panel shown under its button.
void showExternalToolPanel(QWidget *panel, const QPushButton *button, QPropertyAnimation *slide,
                           int widgetWidth)
{
    if (!panel)
        return;
    panel->setVisible(true);
    panel->raise();
    const int bx = button ? button->x() : 0;
    const int by = button ? button->y() : 0;
    const int bw = button ? button->width() : 0;
    // The button's middle decides whether the panel is centred or pushed left. In a widget 1000
    // wide with a panel of 300 and a button of 40: a button at 500 gives 560, which fits, so x is
    // 540 - 150 = 390; a button at 980 gives 1040, past the edge, so x is 1000 - 300 = 700.
    const int centre = bx + 40 + bw / 2;
    const int x
        = centre > widgetWidth ? widgetWidth - panel->width() : int(bx + 40 - panel->width() / 2.0);
    // Both ends of the slide are the same point, so the panel is put in place without visible
    // movement, 100 below the button's top.
    const QPoint at(x, by + 100);
    slidePanel(panel, slide, at, at);
}

// Mode 22: the developer panel slid down to its button.
void showDeveloperPanel(QWidget *panel, const QPushButton *button, QPropertyAnimation *slide)
{
    if (!panel)
        return;
    panel->show();
    panel->raise();
    const int bx = button ? button->x() : 0;
    const int by = button ? button->y() : 0;
    const int x = int(bx + 40 - panel->width() / 2.0);
    // The start lies one panel height above the end. With the button at y 120 and a panel 400
    // high, the slide runs from -280 down to 120 while x stays the same.
    const QPoint from(x, by - panel->height());
    slidePanel(panel, slide, from, QPoint(x, by));
}

} // namespace

// Has to run before enterStep: it reads the step and the mode being left, and enterStep overwrites
// both.
void TrelMainWidget::endSupportEditingOnStep()
{
    if (currentWorkFlow == WorkFlowSupport && operationMode == TrelOperationMode::SupportEdit
        && supportPanel)
        supportPanel->onEndEidtSupport();
}

// Has to run after enterStep, which closes the panels and sets the default mode; called earlier,
// the supports tool opened here would be closed again at once. Other steps and an empty scene are
// left alone.
void TrelMainWidget::openSupportsOnStep(int step)
{
    if (step != WorkFlowSupport || !getModelInstanceManager()->hasInstance())
        return;
    if (supportPanel)
        supportPanel->onEndEidtSupport();
    // Only the button's mark depends on the button being there; the mode is entered by the call
    // below in either case.
    if (m_buttons.leftToolSupport)
        m_buttons.leftToolSupport->setChecked(true);
    // As the supports button's own click would: the second set off, mode 5.
    onToolBtnToggled(TrelOperationMode::AutoSupport, true);
}

// The part shared by a jump, a step forward and a step back. The callers end support editing
// before it, and announce the step and open the supports after it.
void TrelMainWidget::enterStep(int step)
{
    currentWorkFlow = step;
    if (m_buttons.nextState) {
        // Slicing is the last step, so there is nothing for the button to lead to.
        m_buttons.nextState->setVisible(step != WorkFlowSlice);
        m_buttons.nextState->setEnabled(true);
    }
    showToolWidget(step);
    // The panels are closed before the default mode is set, so listeners to the mode signal find
    // the old tool's panel already gone.
    hideAllWidget();
    onChangeOperationMode(TrelOperationMode::Default);
    emit toolClicked(TrelOperationMode::Default, false);
}

// Jumps to a given step without passing the ones between. Unlike changeToNextState it leaves
// workFlowType as it was.
void TrelMainWidget::changeState(int step)
{
    endSupportEditingOnStep();
    enterStep(step);
    if (step != 0 && step != WorkFlowSetting && worldView)
        worldView->show();
    emit sig_workFlowWidgetSet(step);
    openSupportsOnStep(step);
}

// Hides what belongs to any step first and then shows what the new one needs, so it does not have
// to know the step being left. A step number without a case ends with the strips hidden and the
// view visible.
void TrelMainWidget::showToolWidget(int step)
{
    if (printSetting)
        printSetting->hide();
    for (QWidget *strip : frameStrips())
        strip->hide();
    if (worldView)
        worldView->show();
    if (m_buttons.nextPrinterSetting)
        m_buttons.nextPrinterSetting->hide();
    // Strips and buttons may be missing; the step then simply goes without them.
    auto show = [](QWidget *widget) {
        if (widget)
            widget->show();
    };
    switch (step) {
    case WorkFlowSetting:
        show(printSetting);
        show(m_buttons.nextPrinterSetting);
        // The order of the two raises counts: the page comes to the front first and the button
        // after it, or the page would cover its own button.
        if (printSetting)
            printSetting->raise();
        if (m_buttons.nextPrinterSetting)
            m_buttons.nextPrinterSetting->raise();
        if (worldView)
            worldView->hide();
        break;
    case WorkFlowFile:
        show(openFileWidget);
        break;
    case WorkFlowDesign:
    case WorkFlowDesignScan:
        // Both design steps use the same strip. The loop below then keeps the face-delete and
        // scan-repair buttons for WorkFlowDesign and hides them in WorkFlowDesignScan.
        if (scanToModelToolWidget) {
            scanToModelToolWidget->setFixedHeight(scanToModelBarHeight);
            scanToModelToolWidget->show();
        }
        for (QPushButton *button :
             {m_buttons.deleteTrangleFaceBtn, m_buttons.leftToolScanDentalReapair})
            if (button)
                button->setVisible(step == WorkFlowDesign);
        break;
    case WorkFlowLayout:
        show(layoutToolWidget);
        break;
    case WorkFlowSupport:
        show(supportToolWidget);
        break;
    case WorkFlowSlice:
        show(sliceToolWidget);
        // The state is read from the scene at the moment of entry: with no model there is nothing
        // to slice.
        if (m_buttons.sliceBtn)
            m_buttons.sliceBtn->setEnabled(getModelInstanceManager()->hasInstance());
        break;
    default:
        break;
    }
}

// TrelFrameRules decides which buttons belong to an id and toolButtons turns that answer into
// widgets. setChecked sends the toggled signal of a button whose state really changes, so this
// call can set other handlers going before it returns.
void TrelMainWidget::btnSetDown(bool checked, int id)
{
    for (QPushButton *button : toolButtons(TrelFrameRules::buttonsSetDown(id)))
        button->setChecked(checked);
}

// The list for the default mode serves as the set of tools that are switched together; the Slice
// case reads the same list to find out whether the window is locked.
void TrelMainWidget::btnsetEnabled(bool enabled)
{
    for (QPushButton *button :
         toolButtons(TrelFrameRules::buttonsSetDown(TrelOperationMode::Default)))
        button->setEnabled(enabled);
    // Must come last, because it reads the enabled state the hollow button has just been given.
    refreshInlayButton();
}

// Call this after the tools are switched or the number of models changes; the button does not
// follow either by itself.
void TrelMainWidget::refreshInlayButton()
{
    if (!m_buttons.leftToolInlayGeneration)
        return;
    // The hollow button switches with every model tool, and is off while a job runs.
    const bool toolsOn = m_buttons.leftToolHollow && m_buttons.leftToolHollow->isEnabled();
    const QList<TrelModelInstance *> all = getModelInstanceManager()->getAllInstances();
    // The text tool's preview letters are no models to subtract.
    const int models = int(std::count_if(all.begin(), all.end(), [](TrelModelInstance *instance) {
        // Preview objects are told apart by name alone. Two models with three preview letters
        // beside them count as 2, not 5.
        const QString &name = instance->getName();
        return name != QLatin1String(Trel::NodeName::Letter)
               && name != QLatin1String(Trel::NodeName::FontModel);
    }));
    m_buttons.leftToolInlayGeneration->setEnabled(TrelFrameRules::inlayEnabled(toolsOn, models));
}

// The type is stored before the test for a move, so it can change even when there is no further
// step. A real move then takes the same path as changeState, without the extra showing of the
// view.
void TrelMainWidget::changeToNextState()
{
    endSupportEditingOnStep();
    const TrelFrameRules::StepMove move = TrelFrameRules::nextStep(currentWorkFlow, workFlowType);
    // The step bar keeps its own type until the caller passes the new one on.
    workFlowType = move.type;
    if (!move.moved)
        return;
    enterStep(move.step);
    emit sig_workFlowWidgetSet(move.step);
    openSupportsOnStep(move.step);
}

// The next button comes back and is enabled before the move is worked out, so this happens on the
// first step too, where the method returns early. The type in the answer is not stored, unlike on
// the way forward.
void TrelMainWidget::changeToPreState()
{
    if (m_buttons.nextState)
        m_buttons.nextState->show();
    endSupportEditingOnStep();
    if (m_buttons.nextState)
        m_buttons.nextState->setEnabled(true);
    if (currentWorkFlow > 0 && worldView)
        worldView->show();
    const TrelFrameRules::StepMove move
        = TrelFrameRules::previousStep(currentWorkFlow, workFlowType);
    if (!move.moved)
        return;
    enterStep(move.step);
    emit sig_workFlowWidgetSet(move.step);
    openSupportsOnStep(move.step);
}

// changeState already closes the panels and sends the mode, tool and step signals; they are sent
// once more here, so listeners must cope with hearing the same state twice.
void TrelMainWidget::changeToLastState()
{
    changeState(WorkFlowSlice);
    hideAllWidget();
    onChangeOperationMode(TrelOperationMode::Default);
    emit toolClicked(TrelOperationMode::Default, false);
    emit sig_workFlowWidgetSet(WorkFlowSlice);
}

// Entry for a click in the step bar. The tool buttons are let go while the old step is still
// current, before changeState replaces it.
void TrelMainWidget::onWorkFlowChangeState(int step)
{
    btnSetDown(false, TrelOperationMode::Default);
    changeState(step);
}

// Keeps the frame's type and the step bar's copy equal. changeToNextState changes the frame's copy
// alone, so its caller has to come through here afterwards.
void TrelMainWidget::onSetWorkFlowType(int type)
{
    workFlowType = type;
    if (workFlowWidget)
        workFlowWidget->setWorkFlowType(type);
}

// Complete printer settings open every step. Incomplete ones send the user back to the settings
// step, with type 0, the small tray off and the other steps barred.
void TrelMainWidget::onPrintSettingState(bool complete)
{
    if (complete) {
        if (workFlowWidget)
            workFlowWidget->setWorkFlowTypeAllEnable(true);
    } else {
        // The bar is limited before the step changes and again below once its type has been reset,
        // so the limit is set after the type switch as well.
        if (workFlowWidget)
            workFlowWidget->setWorkFlowTypeEnable(WorkFlowSetting);
        changeState(WorkFlowSetting);
        if (m_buttons.nextPrinterSetting)
            m_buttons.nextPrinterSetting->show();
        workFlowType = 0;
        if (workFlowWidget) {
            workFlowWidget->setWorkFlowType(0);
            workFlowWidget->setWorkFlowTypeEnable(WorkFlowSetting);
            workFlowWidget->setWorkFlowButtonState(WorkFlowSetting);
        }
        applySmallTray(false);
    }
    // Set last, after the settings page has shown the button, so it is visible in that step but
    // can be pressed only when the settings are complete.
    if (m_buttons.nextPrinterSetting)
        m_buttons.nextPrinterSetting->setEnabled(complete);
}

void TrelMainWidget::onUpdatePrinterSettingInfo()
{
    if (!printSetting || !printerInfoWidget)
        return;
    // The info widget receives an unnamed list, so the order is the contract: printer type, alias,
    // model type, layer thickness as text.
    const TrelPrinterProperty &printer = printSetting->m_currentPrinterProperty;
    const QList<QString> texts{
        printer.printerType.type, printer.alias, printSetting->m_ModelTypeName,
        TrelFrameRules::thicknessText(printSetting->mCurrentProfile.slice.thickness)};
    qCDebug(lcTrelWorkflow) << "SettingSetting" << texts;
    printerInfoWidget->setmPrintSettingsInfo(texts);
}

void TrelMainWidget::updatePrinterInfo(QString printerType, QString serialNumber,
                                       QString manufacturer, QString profileName)
{
    qCDebug(lcTrelWorkflow) << "updatePrinterInfo:" << operationMode;
    // Outside the automatic support mode the change is dropped. Nothing is lost by that, since
    // entering the mode sends the current printer data itself.
    if (operationMode == TrelOperationMode::AutoSupport)
        emit sig_PrinterInfo(printerType, serialNumber, manufacturer, profileName);
}

void TrelMainWidget::setPrintSettingSize(int size)
{
    if (printSetting)
        printSetting->setScreenSize(size);
}

void TrelMainWidget::showPrinterSettingNext(bool show)
{
    if (m_buttons.nextPrinterSetting)
        m_buttons.nextPrinterSetting->setVisible(show);
}

void TrelMainWidget::showPrinterInfoAndworkFlowTips(bool show)
{
    if (workFlowInfoPanel)
        workFlowInfoPanel->setVisible(show);
}

void TrelMainWidget::updateLaguage(QString language)
{
    emit sig_language(language);
}

// Finds the vertical room left to a panel between the bars that stand in its column. Bars and
// panel may have different parents, so the bars are first brought into the coordinates of the
// panel's parent.
TrelFrameRules::Band TrelMainWidget::panelBand(const QWidget *panel) const
{
    const int viewHeight = worldView ? worldView->height() : height();
    QWidget *parent = panel->parentWidget();
    QList<QRect> bars;
    // Only visible bars take up room, and a panel without a parent gets none. Going through global
    // coordinates, a bar at (300, 50) in a parent whose corner is at (100, 40) becomes (200, 10).
    for (const QWidget *bar : std::initializer_list<const QWidget *>{
             workFlowWidget, m_buttons.nextState, m_buttons.preState, m_buttons.lastState,
             printerInfoWidget, m_buttons.printSettingInfo})
        if (bar && parent && bar->isVisible())
            bars.append(QRect(parent->mapFromGlobal(bar->mapToGlobal(QPoint(0, 0))), bar->size()));
    // The column the panel stands in when placed.
    const int left = TrelFrameRules::placedPanel(viewHeight, panel->height()).x();
    return TrelFrameRules::panelBand(viewHeight, left, left + panel->width(), bars);
}

// The place is worked out twice: panelBand asks for it without limits to learn the column, and the
// band found there then settles the final position. The panel's height enters both, so a panel
// that changes its size has to be placed again.
void TrelMainWidget::placePanel(QWidget *panel)
{
    if (panel && worldView)
        panel->move(
            TrelFrameRules::placedPanel(worldView->height(), panel->height(), panelBand(panel)));
}

// Stores the mode first, so whatever a case calls already sees the new one, and announces it last,
// when the panel is in place. The tool cases open their own panel and close no other; that has to
// be done before.
void TrelMainWidget::onChangeOperationMode(int mode)
{
    operationMode = mode;
    // The usual entry of a tool: shown, placed, then raised over its siblings. A missing panel is
    // skipped and the mode is entered all the same.
    auto showPlaced = [this](QWidget *panel) {
        if (!panel)
            return;
        panel->setVisible(true);
        placePanel(panel);
        panel->raise();
    };
    switch (mode) {
    case TrelOperationMode::Default:
        updateUIForDefaultMode();
        break;
    case TrelOperationMode::OneClickPrint:
        if (quickPrintPanel) {
            quickPrintPanel->setVisible(true);
            quickPrintPanel->raise();
            const int buttonY = m_buttons.leftToolOnePrint ? m_buttons.leftToolOnePrint->y() : 0;
            // The end points depend on the panel's width and the button's height in the bar, so
            // they are worked out again on every entry.
            const TrelFrameRules::Slide slide
                = TrelFrameRules::quickPrintSlide(quickPrintPanel->width(), buttonY);
            if (m_slides.quickPrintAnim) {
                m_slides.quickPrintAnim->stop();
                m_slides.quickPrintAnim->setStartValue(slide.from);
                m_slides.quickPrintAnim->setEndValue(slide.to);
                m_slides.quickPrintAnim->setDuration(300);
                m_slides.quickPrintAnim->start();
            } else {
                quickPrintPanel->move(slide.to);
            }
        }
        break;
    case TrelOperationMode::Move:
        showPlaced(positionWin);
        break;
    case TrelOperationMode::Rotate:
        showPlaced(rotationWin);
        break;
    case TrelOperationMode::Scale:
        showPlaced(sizeSetWin);
        break;
    case TrelOperationMode::AutoSupport:
        // The support panel gets the printer before it is shown, because updatePrinterInfo passes
        // on nothing in other modes.
        if (printSetting)
            emit sig_PrinterInfo(printSetting->m_PrinterType, printSetting->m_PrinterSN,
                                 printSetting->m_Manufacturer, printSetting->m_ProfileName);
        showPlaced(supportPanel);
        // This mode is also the way back from support editing, so the tools, New and Open are
        // switched on again here.
        btnsetEnabled(true);
        for (QPushButton *button : {m_buttons.topToolNew, m_buttons.topToolOpen})
            if (button)
                button->setEnabled(true);
        // Back from support editing: undo and redo as the stack allows.
        enableUndoRedoBtn();
        emit updateWidgetsSize();
        break;
    case TrelOperationMode::SupportEdit:
        showPlaced(supportPanel);
        // Undo and redo stay off while supports are edited; the AutoSupport case brings them back.
        disableUndoRedoBtn();
        break;
    case TrelOperationMode::Text:
        // The placement starts from the panel's current values.
        showPlaced(fontWidget);
        if (fontWidget)
            fontWidget->sendFontProperty();
        break;
    case TrelOperationMode::DentalArrangement:
        showPlaced(dentalWin);
        // Both action buttons stay off while there is nothing to arrange.
        if (dentalWin)
            dentalWin->finishArranment(getModelInstanceManager()->hasInstance());
        m_dentalTools->onArragementCobtextConstruced();
        break;
    case TrelOperationMode::Inlay:
        if (inlayGeneration) {
            showPlaced(inlayGeneration);
            // Only the column is fixed here; the height found by placePanel is kept. The model
            // list is refilled on every entry, so it matches the current scene.
            inlayGeneration->move(80, inlayGeneration->y());
            inlayGeneration->flushModelList();
        }
        break;
    case TrelOperationMode::DentalEditor:
        qCDebug(lcTrelWorkflow) << "DENTAL_EDITORDENTAL_EDITORDENTAL_EDITOR";
        showPlaced(dentalEditor);
        break;
    case TrelOperationMode::Hollow:
        showPlaced(hollowUI);
        break;
    case TrelOperationMode::Copy:
        if (copyUI)
            qCDebug(lcTrelWorkflow) << "copy panel height" << copyUI->height();
        showPlaced(copyUI);
        break;
    case TrelOperationMode::Repair:
        showPlaced(repairModelWnd);
        break;
    case TrelOperationMode::HoleDrilling:
        showPlaced(digHoleWidget);
        break;
    case TrelOperationMode::Split:
        // A fresh, horizontal plane on every entry.
        if (spliteView) {
            spliteView->setVisible(true);
            // The values are reset before the reset signal and the placing, and the clip plane is
            // switched on last, so it starts from fresh values.
            spliteView->initparamer();
            emit spliteView->sig_spliteView_reset();
            placePanel(spliteView);
            spliteView->raise();
            spliteView->onSetClipPlane(true);
        }
        emit m_meshTools->canSpliteModel(true);
        break;
    case TrelOperationMode::Trimming:
        // Placed by its height before it is shown.
        if (triangleWidget) {
            placePanel(triangleWidget);
            triangleWidget->setVisible(true);
            triangleWidget->raise();
        }
        break;
    case TrelOperationMode::Slice: {
        // A job that holds the window (a tool's, a load, support generation, slicing)
        // disables the tool buttons; a press of Slice meanwhile starts nothing. An
        // arrangement leaves them on but moves the models when it is done: slicing
        // meanwhile would cut a scene that is about to change.
        const QList<QPushButton *> tools
            = toolButtons(TrelFrameRules::buttonsSetDown(TrelOperationMode::Default));
        // The first button can speak for all, because btnsetEnabled switches the whole list
        // together. During a load it is off, so locked is true; an empty list counts as not
        // locked.
        const bool locked
            = (!tools.isEmpty() && !tools.first()->isEnabled()) || m_printJobs->isArrangeRunning();
        if (rightTools && !locked)
            rightTools->on_pushButton_slice_clicked();
        break;
    }
    case TrelOperationMode::ScanToModel:
        // The view's own reference-plane adjustment comes with its scan tools.
        if (scanDentalForm) {
            scanDentalForm->setVisible(true);
            placePanel(scanDentalForm);
            scanDentalForm->raise();
            scanDentalForm->onSetReferencePlane(true);
        }
        break;
    case TrelOperationMode::Halvo:
        showExternalToolPanel(halvoPanel, m_buttons.halvoBtn, m_slides.halvoAnim, width());
        break;
    case TrelOperationMode::DeveloperTool:
        showDeveloperPanel(developToolWnd, m_buttons.developTool, m_slides.developToolAnim);
        break;
    default:
        // Modes whose panels come later, the face pick (9), none (8) and unknown values
        // are only stored and announced.
        break;
    }
    // Reached by every mode, those without a case included, and the view follows this signal.
    emit operationModeChanged(mode);
}

// For a change of mode that must leave panels and buttons as they are: it stores and announces,
// nothing more.
void TrelMainWidget::onlyChangeOperationMode(int mode)
{
    operationMode = mode;
    emit operationModeChanged(mode);
}

// The panels are listed by hand, so a new row in makeSlidePanels has to be added here too if the
// panel should close with a change of step.
void TrelMainWidget::hideAllWidget()
{
    // The copy panel stays as it is; mode 0 hides it.
    for (QWidget *panel : std::initializer_list<QWidget *>{
             quickPrintPanel, positionWin, rotationWin, sizeSetWin, hollowUI, repairModelWnd,
             supportPanel, triangleWidget, fontWidget, digHoleWidget, spliteView, dentalWin,
             scanDentalForm, inlayGeneration, dentalEditor, halvoPanel, developToolWnd})
        if (panel)
            panel->hide();
    // Reaches the view's clip plane through row 101, so a cut left by a tool does not outlive its
    // panel.
    emit clearPoint(false);
}

// Checking a button enters its mode; releasing one returns to the default mode. toolClicked goes
// out on both ways through the method, with the button's own id even when the mode becomes 0.
void TrelMainWidget::onToolBtnToggled(int id, bool checked)
{
    // The view's frames are held from the press on, before the other buttons' release and
    // the selection of every model ask it for one; a press that starts no job lets go.
    const bool slicePressed = checked && id == TrelOperationMode::Slice && m_printJobs
                              && !m_printJobs->isSliceRunning();
    if (slicePressed)
        m_printJobs->holdViewFrames(true);
    // Lets go of the frames in its destructor, so no return can forget it. It holds no jobs when
    // this was not a Slice press. A slicing started during the call must already count as running
    // when the method ends, or its hold would be dropped.
    struct ReleaseUnlessSlicing
    {
        TrelPrintJobs *jobs;
        ~ReleaseUnlessSlicing()
        {
            if (jobs && !jobs->isSliceRunning())
                jobs->holdViewFrames(false);
        }
    } release{slicePressed ? m_printJobs : nullptr};
    int mode = 0;
    if (checked) {
        // The other buttons are released before the new mode is set; done afterwards, their
        // release would take the window back to the default mode.
        btnSetDown(false, id);
        mode = id;
    } else {
        // Stands before the early return below, so support work is ended even when the window is
        // already in the default mode.
        if ((id == TrelOperationMode::AutoSupport || id == TrelOperationMode::SupportEdit)
            && supportPanel)
            supportPanel->onEndSupport();
        // The group lets go of every other button when one is checked: the first takes
        // the window back to the default mode, the others find it there. Each of them went
        // through the default mode again, and with it cleared the marks of every model,
        // which for a large scene kept the window busy for a quarter of a second a click.
        if (operationMode == TrelOperationMode::Default) {
            // The mode work is skipped, yet listeners still hear of the release.
            emit toolClicked(id, checked);
            return;
        }
    }
    onChangeOperationMode(mode);
    emit toolClicked(id, checked);
}

// Locks opening, undo, the tools, New and the steps while the scene is read or written.
// updateUIAfterLoading is the counterpart and has to follow on whatever way the job ends, or the
// window stays locked.
void TrelMainWidget::updateUIBeforeLoading()
{
    if (m_buttons.topToolOpen)
        m_buttons.topToolOpen->setEnabled(false);
    disableUndoRedoBtn();
    btnsetEnabled(false);
    if (m_buttons.topToolNew)
        m_buttons.topToolNew->setEnabled(false);
    onSetWorkFlowStateDisable();
}

void TrelMainWidget::updateUIAfterLoading()
{
    if (m_buttons.topToolOpen)
        m_buttons.topToolOpen->setEnabled(true);
    enableUndoRedoBtn();
    if (worldView)
        worldView->setLeftButtonEnabled(true);
    // Decided by the scene, not by the outcome of the job. If it ends with no model, opening works
    // again while the tools, New and slicing stay off.
    const bool hasModel = getModelInstanceManager()->hasInstance();
    btnsetEnabled(hasModel);
    if (m_buttons.topToolNew)
        m_buttons.topToolNew->setEnabled(hasModel);
    if (rightTools)
        emit rightTools->slicingBtnEnabled(hasModel);
    onSetWorkFlowStateEnable();
}

void TrelMainWidget::updateUIBeforeWriting()
{
    updateUIBeforeLoading();
}

void TrelMainWidget::updateUIAfterWriting()
{
    updateUIAfterLoading();
}

// The one-click run is ended first. The buttons are given back only when a model is selected, but
// the jobs are told to stop in every case.
void TrelMainWidget::cancelAllStuff()
{
    m_printJobs->setOnePrintMode(false);
    TrelModelInstanceManager *instances = getModelInstanceManager();
    if (instances->hasInstance() && instances->hasSelectedInstance()) {
        if (supportPanel)
            emit supportPanel->generalViewBtnEnable(true);
        if (quickPrintPanel)
            quickPrintPanel->setOnePrintDone(true);
        if (rightTools)
            emit rightTools->slicingBtnEnabled(true);
    }
    cancelJobFlags();
}

// Returns without waiting, so a job may still be running afterwards and its finishing signal can
// still arrive.
void TrelMainWidget::cancelJobFlags()
{
    // Only flags: every job ends on its own thread and reports as usual.
    m_jobs.cancelAll();
    if (meshTools())
        meshTools()->cancelChain();
    if (rightTools)
        rightTools->cancelExport();
    if (sliceView)
        sliceView->cancel();
}

// Carries out a numbered command. Codes 1, 4, 5, 6 and the default use the list passed in; codes
// 2, 3, 7, 8 and 11 ignore it and act through the manager, the selection or the repair panel. A
// code without a case, such as 9, shows the listed models.
void TrelMainWidget::procOpereteModelInstances(QList<TrelModelInstance *> instances, int code)
{
    TrelModelInstanceManager *manager = getModelInstanceManager();
    if (!manager)
        return;
    switch (code) {
    case 1:
        manager->hideInstances(instances);
        break;
    case 2:
        manager->duplicate();
        break;
    case 3: {
        // A made-up Delete key goes through the hot-key handler first, so modes with their own use
        // for Delete are served. The event lives on the stack, so the handler may use it only
        // during the call.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        onHotKeyPressed(&key);
        // In these three modes Delete is not meant for whole models, so the selection is kept.
        if (operationMode != TrelOperationMode::SupportEdit
            && operationMode != TrelOperationMode::Text && operationMode != TrelOperationMode::Idle)
            removeSelectedModels();
        // Asked after the removal: slicing stays possible only if a model is left.
        if (rightTools)
            emit rightTools->slicingBtnEnabled(manager->hasInstance());
        break;
    }
    case 4:
        manager->mirrorInstances(instances, 1);
        break;
    case 5:
        manager->mirrorInstances(instances, 2);
        break;
    case 6:
        manager->mirrorInstances(instances, 4);
        break;
    case 7:
        manager->floor();
        break;
    case 8:
        manager->updateMove(MoveCommand{});
        break;
    case 11:
        if (repairModelWnd)
            emit repairModelWnd->sigCGALRepairModel(1.0, 0);
        break;
    default:
        manager->showInstances(instances);
        break;
    }
}

void TrelMainWidget::procSelectOrNotSelectInstance(QList<TrelModelInstance *> instances, int)
{
    if (TrelModelInstanceManager *manager = getModelInstanceManager())
        manager->selectInstances(instances);
}

// Rows 40 and 41 call this with the same signals that start a read, so the step cannot be changed
// while the scene is being filled. Every ending has to call the enabling counterpart.
void TrelMainWidget::onSetWorkFlowStateDisable()
{
    if (workFlowWidget)
        workFlowWidget->setWorkFlowTypeAllEnable(false);
}

void TrelMainWidget::onSetWorkFlowStateEnable()
{
    if (workFlowWidget)
        workFlowWidget->setWorkFlowTypeAllEnable(true);
}
