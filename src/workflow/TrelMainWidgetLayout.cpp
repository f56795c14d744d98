#include "workflow/TrelMainWidget.h"

#include "labels/ui/TrelFontWidget.h"
#include "meshfix/ui/TrelHollowUI.h"
#include "meshfix/ui/TrelRepairModelWnd.h"
#include "meshfix/ui/deletemodeltrangleWidget.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelProgressHandler.h"
#include "settings/TrelPrintSetting.h"
#include "slice/ui/TrelSliceView.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelDissectionSlider.h"
#include "view/TrelPositionWin.h"
#include "view/TrelRotation.h"
#include "view/TrelSizeSetWin.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelButtonGroup.h"
#include "widgets/TrelProgressBar.h"
#include "widgets/workFlowInfoWnd.h"
#include "workflow/RightTools.h"
#include "workflow/TrelCopyUI.h"
#include "workflow/TrelFrameRules.h"
#include "workflow/TrelOneClickPrintWidget.h"
#include "workflow/TrelWorkFlowWidget.h"
#include "workflow/printerSettingInfoWidget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QUndoStack>
#include <QVBoxLayout>

// Tool bars, the frame's layout and the small slots behind the fixed controls.

namespace {

const char *const kBlueButtonStyle
    = "QPushButton{background-color:#00A3E0;color:white;font: bold 16px \"Calibri\";"
      "border-radius: 4px;border: 0px groove gray;border-style: outset;}"
      "QPushButton:hover{background-color:#5CCEF9;}"
      "QPushButton:checked{background-color:#0096CF; border-style: inset;color: #A6A6A6;}"
      "QPushButton:pressed{background-color:rgb(55, 200, 255); border-style: inset;color: #595959;}"
      "QPushButton:disabled{background-color:gray;}";

QPushButton *makeButton(const TrelFrameRules::ToolButton &spec, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(spec.name));
    button->setEnabled(spec.enabled);
    button->setCheckable(spec.checkable);
    button->setChecked(false);
    button->setFixedSize(65, 65);
    // Laid into a step bar later, or never shown.
    button->hide();
    return button;
}

} // namespace

QPushButton *TrelMainWidget::toolButton(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    return findChild<QPushButton *>(name);
}

QList<QPushButton *> TrelMainWidget::toolButtons(const QList<QString> &names) const
{
    QList<QPushButton *> buttons;
    for (const QString &name : names)
        if (QPushButton *button = toolButton(name))
            buttons.append(button);
    return buttons;
}

void TrelMainWidget::InitTopTools()
{
    // Handlers made by anything below connect to the bar that exists when they are made.
    InitProbar();

    QPushButton *TrelMainWidget::*const members[] = {&TrelMainWidget::topToolRedo,
                                                     &TrelMainWidget::topToolUndo,
                                                     &TrelMainWidget::topToolCopy,
                                                     &TrelMainWidget::topToolRepair,
                                                     &TrelMainWidget::topToolOpen,
                                                     &TrelMainWidget::topToolSave,
                                                     &TrelMainWidget::topToolSaveAs,
                                                     &TrelMainWidget::topToolNew,
                                                     &TrelMainWidget::topToolExportSTL,
                                                     &TrelMainWidget::leftToolDentalsort,
                                                     &TrelMainWidget::leftToolText3d,
                                                     &TrelMainWidget::leftToolScanDentalReapair,
                                                     &TrelMainWidget::leftToolInlayGeneration,
                                                     &TrelMainWidget::toolEditor,
                                                     &TrelMainWidget::halvoBtn,
                                                     &TrelMainWidget::developTool,
                                                     &TrelMainWidget::leftToolBool,
                                                     &TrelMainWidget::leftToolSplit,
                                                     &TrelMainWidget::leftToolHollow,
                                                     &TrelMainWidget::sliceBtn,
                                                     &TrelMainWidget::deleteTrangleFaceBtn};
    topToolGroup = new TrelButtonGroup(this);
    const QList<TrelFrameRules::ToolButton> &specs = TrelFrameRules::topToolButtons();
    for (int i = 0; i < specs.size(); ++i) {
        QPushButton *button = makeButton(specs[i], this);
        this->*members[i] = button;
        if (specs[i].group == 1)
            topToolGroup->addButton(button, specs[i].id);
    }

    connect(topToolRedo, &QPushButton::clicked, this, [this] {
        undoStack->redo();
        emit rightTools->slicingBtnEnabled(getModelInstanceManager()->hasInstance());
    });
    connect(topToolUndo, &QPushButton::clicked, this, [this] {
        undoStack->undo();
        emit rightTools->slicingBtnEnabled(getModelInstanceManager()->hasInstance());
    });
    connect(topToolOpen, &QPushButton::clicked, this, &TrelMainWidget::onOpenButtonClicked);
    connect(topToolSave, &QPushButton::clicked, this, &TrelMainWidget::sceneSave);
    connect(topToolSaveAs, &QPushButton::clicked, this, &TrelMainWidget::sceneSaveAs);
    connect(topToolNew, &QPushButton::clicked, this, [this] { sceneCreate(false); });
    connect(topToolExportSTL, &QPushButton::clicked, this, &TrelMainWidget::exportSTL);
    connect(this, &TrelMainWidget::hasSelectedInstance, topToolExportSTL,
            [this](bool hasSelected, bool) { topToolExportSTL->setEnabled(hasSelected); });

    // The view selector over the right edge of the view.
    viewerSelector = new QWidget(worldView);
    viewerSelector->setObjectName(QStringLiteral("ViewerSelector"));
    viewerSelector->setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
    viewerSelectorAnim = new QPropertyAnimation(viewerSelector, "pos", this);
    struct ViewButton
    {
        QPushButton *TrelMainWidget::*member;
        const char *name;
        QPoint pos;
        void (TrelMainWidget::*slot)();
    };
    const ViewButton viewButtons[] = {
        {&TrelMainWidget::leftViewBtn, "LeftViewBtn", {0, 21}, &TrelMainWidget::onClickedLeftView},
        {&TrelMainWidget::rightViewBtn,
         "RightViewBtn",
         {42, 21},
         &TrelMainWidget::onClickedRightView},
        {&TrelMainWidget::topViewBtn, "TopViewBtn", {21, 0}, &TrelMainWidget::onClickedTopView},
        {&TrelMainWidget::homeViewBtn, "HomeViewBtn", {21, 21}, &TrelMainWidget::onClickedHome},
        {&TrelMainWidget::frontViewBtn,
         "FrontViewBtn",
         {21, 42},
         &TrelMainWidget::onClickedFrontView},
    };
    for (const ViewButton &view : viewButtons) {
        auto *button = new QPushButton(viewerSelector);
        button->setObjectName(QString::fromLatin1(view.name));
        button->setFixedSize(20, 20);
        button->move(view.pos);
        connect(button, &QPushButton::clicked, this, view.slot);
        this->*view.member = button;
    }
    rightToolSwitch = new QPushButton(viewerSelector);
    rightToolSwitch->setObjectName(QStringLiteral("rightToolSwitch"));
    rightToolSwitch->setCheckable(true);
    rightToolSwitch->setFixedSize(13, 80);
    rightToolSwitch->setStyleSheet(QStringLiteral("QPushButton{background-color:transparent;}"));
    connect(rightToolSwitch, &QPushButton::clicked, this, &TrelMainWidget::onRightBtnClicked);

    dissectionSlider = new TrelDissectionSlider(viewerSelector);
    dissectionSlider->installEventFilter(worldView);
    sliderLabel = new QLabel(worldView);
    sliderLabel->setObjectName(QStringLiteral("clipLabel"));
    sliderLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;}"));
    sliderLabel->hide();

    // Step and window buttons.
    auto plain = [](QWidget *parent, const char *name) {
        auto *button = new QPushButton(parent);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    nextState = plain(worldView, "nextState");
    nextState->setText(QStringLiteral("NEXT"));
    preState = plain(worldView, "preState");
    preState->setText(QStringLiteral("BACK"));
    lastState = plain(worldView, "lastState");
    lastState->setText(QStringLiteral("One Click Print"));
    lastState->hide();
    nextPrinterSetting = plain(this, "nextPrinterSetting");
    nextPrinterSetting->setText(QStringLiteral("NEXT"));
    nextPrinterSetting->setFixedSize(115, 34);
    nextPrinterSetting->setStyleSheet(QString::fromLatin1(kBlueButtonStyle));
    workflowInfo = plain(worldView, "workflowInfo");
    softhelp = plain(worldView, "softhelp");
    softhelp->setToolTip(QStringLiteral("soft help"));
    softhelp->setFixedSize(30, 30);
    softhelp->hide();
    softhelp->raise();
    setsoftware = plain(worldView, "setsoftware");
    setsoftware->setToolTip(QStringLiteral("software set"));
    setsoftware->setFixedSize(30, 30);
    setsoftware->hide();
    printSettingInfo = plain(worldView, "PrintSettingInfo");
    printSettingInfo->setCheckable(true);
    printSettingInfo->setFixedSize(80, 13);
    printSettingInfo->setStyleSheet(QStringLiteral("background-color:transparent;"));

    connect(topToolGroup, &TrelButtonGroup::buttonToggled, this, &TrelMainWidget::onToolBtnToggled);
    connect(undoStack, &QUndoStack::canRedoChanged, this, &TrelMainWidget::changeRedoStatus);
    connect(undoStack, &QUndoStack::canUndoChanged, this, &TrelMainWidget::changeUndoStatus);
    connect(dissectionSlider, &TrelDissectionSlider::lowerValueChanged, worldView,
            &TrelWorldView::onSliderDownPlaneChanged);
    connect(dissectionSlider, &TrelDissectionSlider::lowerValueChanged, this,
            &TrelMainWidget::onSliderDownPlaneChanged);
    connect(dissectionSlider, &TrelDissectionSlider::upperValueChanged, worldView,
            &TrelWorldView::onSliderUpPlaneChanged);
    connect(dissectionSlider, &TrelDissectionSlider::upperValueChanged, this,
            &TrelMainWidget::onSliderUpPlaneChanged);
    connect(dissectionSlider, &TrelDissectionSlider::lostFocus, this,
            &TrelMainWidget::onSliderLostFocus);
    connect(rightTools, &RightTools::updateThickness, dissectionSlider,
            &TrelDissectionSlider::setThickness);
    connect(rightTools, &RightTools::updateThickness, worldView, &TrelWorldView::setThickness);
    // The manager is process-wide; the slider must leave it before it goes.
    TrelModelInstanceManager *instances = getModelInstanceManager();
    OnBoundingBoxChangedListener *listener = dissectionSlider;
    instances->registerSelectedBoundingBoxChangedListener(listener);
    connect(dissectionSlider, &QObject::destroyed, instances, [instances, listener] {
        instances->unregisterSelectedBoundingBoxChangedListener(listener);
    });
    connect(worldView, &TrelWorldView::sig_defaultOperateState, this,
            &TrelMainWidget::resetDefaultState);

    viewerSelector->setGeometry(worldView->width() - rightTools->width() - 83, 13, 83,
                                rightTools->height() + 100);
    dissectionSlider->setGeometry(16, 80, 20, 300);
    printSettingInfo->move(worldView->width() - 725, worldView->height() - 75);
    printSettingInfo->show();
}

void TrelMainWidget::InitLeftTools()
{
    QPushButton *TrelMainWidget::*const members[]
        = {&TrelMainWidget::leftToolOnePrint, &TrelMainWidget::leftToolMove,
           &TrelMainWidget::leftToolRot,      &TrelMainWidget::leftToolSize,
           &TrelMainWidget::leftToolSupport,  &TrelMainWidget::leftToolLogin};
    leftToolGroup = new TrelButtonGroup(this);
    const QList<TrelFrameRules::ToolButton> &specs = TrelFrameRules::leftToolButtons();
    for (int i = 0; i < specs.size(); ++i) {
        QPushButton *button = makeButton(specs[i], this);
        this->*members[i] = button;
        if (specs[i].group == 2)
            leftToolGroup->addButton(button, specs[i].id);
    }
    leftToolLogin->setFixedSize(50, 50);
    leftToolLogin->setCursor(Qt::PointingHandCursor);
    loginAction = new QAction(this);

    connect(leftToolGroup, &TrelButtonGroup::buttonToggled, this,
            &TrelMainWidget::onToolBtnToggled);
    connect(this, &TrelMainWidget::buttonToggledDefult, this, &TrelMainWidget::onToolBtnToggled);
}

void TrelMainWidget::makeViewPanels()
{
    // The move, turn and size panels, unless the frame made them.
    TrelModelInstanceManager *instances = getModelInstanceManager();
    auto follow = [this, instances](QWidget *panel, TrelUIDelegate *delegate,
                                    QPropertyAnimation *&animation) {
        panel->hide();
        animation = new QPropertyAnimation(panel, "pos", this);
        instances->registerUIDelegate(delegate);
        connect(panel, &QObject::destroyed, instances,
                [instances, delegate] { instances->unregisterUIDelegate(delegate); });
    };
    if (!positionWin) {
        positionWin = new TrelPositionWin(worldView);
        positionWin->setModel(instances);
        follow(positionWin, positionWin, positionAnim);
    }
    if (!rotationWin) {
        rotationWin = new TrelRotation(worldView);
        rotationWin->setModel(instances);
        follow(rotationWin, rotationWin, rotationAnim);
        connect(rotationWin, &TrelRotation::changeOperationMode, this,
                &TrelMainWidget::onChangeOperationMode);
        connect(rotationWin, &TrelRotation::onlychangeOperationMode, this,
                &TrelMainWidget::onlyChangeOperationMode);
        connect(this, &TrelMainWidget::operationModeChanged, rotationWin,
                &TrelRotation::onOperationModeChanged);
    }
    if (!sizeSetWin) {
        sizeSetWin = new TrelSizeSetWin(worldView);
        sizeSetWin->setModel(instances);
        follow(sizeSetWin, sizeSetWin, sizeAnim);
    }
}

void TrelMainWidget::makeQuickPrintPanel()
{
    if (quickPrintPanel)
        return;
    quickPrintPanel = new TrelOneClickPrintWidget(worldView);
    quickPrintAnim = new QPropertyAnimation(quickPrintPanel, "pos", this);
    quickPrintPanel->hide();
    connect(quickPrintPanel, &TrelOneClickPrintWidget::reloadLanguage, this,
            &TrelMainWidget::reloadLanguage);
    connect(quickPrintPanel, &TrelOneClickPrintWidget::OkBtnClicked, this,
            &TrelMainWidget::oneClickPrintStart);
    TrelModelInstanceManager *instances = getModelInstanceManager();
    TrelUIDelegate *delegate = quickPrintPanel;
    instances->registerUIDelegate(delegate);
    connect(quickPrintPanel, &QObject::destroyed, instances,
            [instances, delegate] { instances->unregisterUIDelegate(delegate); });
}

void TrelMainWidget::InitToolsWidgets()
{
    makeViewPanels();
    makeQuickPrintPanel();
    const int h = window() ? window()->height() : height();
    const int w = window() ? window()->width() : width();
    struct Bar
    {
        QWidget *bar;
        int height;
        QList<QPushButton *> buttons;
        QList<QPushButton *> centred;
    };
    const QList<Bar> bars{
        {openFileWidget, 260, {topToolOpen, topToolSave, topToolSaveAs, topToolExportSTL}, {}},
        {designToolWidget, 325, {}, {}},
        {scanToModelToolWidget,
         455,
         {deleteTrangleFaceBtn, leftToolScanDentalReapair, leftToolHollow, leftToolBool,
          leftToolSplit, leftToolText3d, topToolRepair},
         {leftToolHollow, leftToolBool, leftToolSplit}},
        {layoutToolWidget, 260, {leftToolRot, leftToolMove, leftToolDentalsort, topToolCopy}, {}},
        {supportToolWidget, 65, {leftToolSupport}, {leftToolSupport}},
        {sliceToolWidget, 65, {sliceBtn}, {sliceBtn}},
    };
    for (const Bar &bar : bars) {
        if (!bar.bar)
            continue;
        bar.bar->setFixedSize(65, bar.height);
        bar.bar->move(10, (h - bar.height) / 2);
        auto *layout = new QVBoxLayout(bar.bar);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        for (QPushButton *button : bar.buttons) {
            const bool centred = bar.centred.contains(button);
            layout->addWidget(button, 0, centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
            button->show();
        }
    }
    leftToolOnePrint->hide();
    leftToolSize->hide();

    nextState->setFixedSize(115, 34);
    nextState->move(176, h - 40);
    nextState->show();
    preState->setFixedSize(115, 34);
    preState->move(42, h - 40);
    preState->show();
    lastState->setFixedSize(115, 34);
    lastState->move(130, h - 80);
    lastState->hide();
    workflowInfo->setFixedSize(30, 30);
    workflowInfo->move(15, 40);
    workflowInfo->hide();
    nextState->setStyleSheet(QString::fromLatin1(kBlueButtonStyle));
    preState->setStyleSheet(QString::fromLatin1(kBlueButtonStyle));

    if (printerInfoWidget)
        printerInfoWidget->move(w - 710, h - 100);
    if (workFlowInfoPanel)
        workFlowInfoPanel->move(50, 40);
    if (workFlowWidget)
        workFlowWidget->move(w - workFlowWidget->width(), 30);

    connect(nextState, &QPushButton::clicked, this, &TrelMainWidget::onClickedNextState);
    connect(preState, &QPushButton::clicked, this, &TrelMainWidget::onClickedPreState);
    connect(lastState, &QPushButton::clicked, this, &TrelMainWidget::onClickedLastState);
    connect(workflowInfo, &QPushButton::clicked, this, [] { /* the tips stay closed */ });
    connect(softhelp, &QPushButton::clicked, this, &TrelMainWidget::onHelpWndshow);
    connect(setsoftware, &QPushButton::clicked, this, &TrelMainWidget::onSoftWareSetWndshow);
    connect(printSettingInfo, &QPushButton::clicked, this,
            &TrelMainWidget::onPrintSettingInfoWndshow);
    connect(nextPrinterSetting, &QPushButton::clicked, this, &TrelMainWidget::onPrinterSettingNext);
}

void TrelMainWidget::onPrinterSettingNext()
{
    if (printSetting)
        workFlowType = printSetting->getModelType();
    changeToNextState();
    nextPrinterSetting->hide();
    onSetWorkFlowType(workFlowType);
    if (workFlowWidget)
        workFlowWidget->setWorkFlowTypeAllEnable(true);
    if (printSetting)
        printSetting->upDatePrinterSettingInfo();
}

void TrelMainWidget::InitToolsTabWidgets() {}

void TrelMainWidget::InitLayout()
{
    if (layout())
        return;
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(worldView);
    if (sliceView)
        box->addWidget(sliceView);
}

void TrelMainWidget::InitRightMenu()
{
    rightMenu = new QMenu(this);
    rightMenu->setObjectName(QStringLiteral("rightMenu"));
    auto add = [this](const char *text) {
        auto *action = new QAction(QString::fromLatin1(text), this);
        action->setIconVisibleInMenu(false);
        rightMenu->addAction(action);
        return action;
    };
    QAction *toPlatform = add("To Platform");
    QAction *centred = add("Centered");
    QAction *copy = add("Copy");
    QAction *remove = add("Delete");
    // The panel's list operations, or the same model-list codes until the panel has them.
    auto viaPanel = [this](QAction *action, const char *slot, int code) {
        if (rightTools && rightTools->metaObject()->indexOfSlot(slot) >= 0) {
            const QByteArray name = QByteArray(slot).left(QByteArray(slot).indexOf('('));
            connect(action, &QAction::triggered, rightTools,
                    [this, name] { QMetaObject::invokeMethod(rightTools, name.constData()); });
        } else {
            connect(action, &QAction::triggered, this, [this, code] {
                procOpereteModelInstances(getModelInstanceManager()->getSelectedInstance(), code);
            });
        }
    };
    viaPanel(toPlatform, "procInstancesToPlatform()", 7);
    viaPanel(centred, "procInstancesCentered()", 8);
    connect(copy, &QAction::triggered, rightTools, &RightTools::procInstancesCopy);
    connect(remove, &QAction::triggered, this, &TrelMainWidget::deleteCurSelectModel);
}

void TrelMainWidget::InitProbar()
{
    if (m_progressBar)
        return;
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("cancel_job"));
    cancel->setFixedSize(15, 15);
    cancel->raise();
    auto *bar = new TrelProgressBar(this);
    bar->setFixedSize(400, 50);
    bar->raise();
    bar->setCancelButton(cancel);
    bar->setInfo(QString(), 0);
    connect(bar, &TrelProgressBar::sig_cancelJob, this, &TrelMainWidget::cancelAllStuff);
    m_progressBar = bar;
    probar_wid = bar;
    probar_btn = cancel;
}

void TrelMainWidget::retranslateUi(const QString &scope)
{
    if (scope == QLatin1String("Position") || scope == QLatin1String("OneQuickPrint"))
        return;
    if (copyUI)
        copyUI->retranslateUi();
    if (hollowUI)
        hollowUI->retranslateUi();
    if (repairModelWnd)
        repairModelWnd->retranslateUi();
    if (triangleWidget)
        triangleWidget->retranslateUi();
    // Queued: the worker's thread takes the new captions between two jobs.
    if (meshWorker)
        QMetaObject::invokeMethod(meshWorker, "retranslateUi", Qt::QueuedConnection);
    strToolWarning = tr("Warning");
    strDigHoleFailed = tr("Failed to dig holes. Please try another position.");
    strSplitFailed = tr("Split Failed. Please try another position.");
    strLabelFailed = tr("Label Failed. Please try another position.");
    strRepairFailed = tr("Repair Failed. Please try another position.");
    strHollowFailed = tr("Hollow Failed. Only one model can be hollowed out at a time!");
    strOK = tr("OK");
}

void TrelMainWidget::onMainWinSizeChanged(int height)
{
    // The side panels fit themselves to the window's height; the rows below their band
    // (NEXT and BACK) are not theirs to take.
    auto roomFor = [this, height](QWidget *panel) {
        QWidget *parent = panel->parentWidget();
        return parent ? height - std::max(0, parent->height() - panelBand(panel).bottom) : height;
    };
    if (supportPanel) {
        // Fitted where it stands, placed by its new height, fitted to that place.
        emit supportPanel->mainWidgetSizeChanged(roomFor(supportPanel));
        placePanel(supportPanel);
        emit supportPanel->mainWidgetSizeChanged(roomFor(supportPanel));
    }
    if (positionWin)
        positionWin->onMainWidgetSizeChanged(roomFor(positionWin));
    if (rightTools)
        rightTools->onMainWidgetSizeChanged(height);
}

void TrelMainWidget::onSliderLostFocus()
{
    if (sliderLabel)
        sliderLabel->hide();
    if (sliceView)
        sliceView->hideLayNumLabel();
}

void TrelMainWidget::showClipLabel(bool lowerHandle, int value)
{
    if (!dissectionSlider || !sliderLabel || !viewerSelector)
        return;
    const TrelFrameRules::ClipLabel label = TrelFrameRules::clipLabel(
        lowerHandle, value, dissectionSlider->getThickness(), dissectionSlider->maximum(),
        viewerSelector->pos(), dissectionSlider->geometry());
    if (!label.placed)
        return;
    sliderLabel->setText(label.text);
    sliderLabel->setGeometry(label.rect);
    sliderLabel->show();
    sliderLabel->raise();
}

void TrelMainWidget::onSliderDownPlaneChanged(int value)
{
    showClipLabel(true, value);
}

void TrelMainWidget::onSliderUpPlaneChanged(int value)
{
    showClipLabel(false, value);
}

void TrelMainWidget::onClickedHome()
{
    worldView->BottomView();
}

void TrelMainWidget::onClickedLeftView()
{
    worldView->LeftView();
}

void TrelMainWidget::onClickedRightView()
{
    worldView->RightView();
}

void TrelMainWidget::onClickedTopView()
{
    worldView->TopView();
}

void TrelMainWidget::onClickedFrontView()
{
    worldView->FrontView();
}

void TrelMainWidget::onClickedNextState()
{
    btnSetDown(false, TrelOperationMode::Default);
    changeToNextState();
}

void TrelMainWidget::onClickedPreState()
{
    btnSetDown(false, TrelOperationMode::Default);
    changeToPreState();
}

void TrelMainWidget::onClickedLastState()
{
    changeToLastState();
}

void TrelMainWidget::onRightBtnClicked(bool checked)
{
    if (sliderLabel)
        sliderLabel->hide();
    if (sliceView)
        sliceView->hideLayNumLabel();
    emit m_rightButtonClicked(checked);
    if (!rightTools || !viewerSelector || !rightToolsAnim || !viewerSelectorAnim)
        return;
    const TrelFrameRules::RightPanelSlide slide = TrelFrameRules::slideRightPanel(
        checked, worldView->width(), rightTools->width(), rightTools->y(), viewerSelector->pos());
    // A slide back must show the panel before it moves in.
    if (!checked)
        rightTools->show();
    rightToolsAnim->stop();
    viewerSelectorAnim->stop();
    rightToolsAnim->setStartValue(slide.panel.from);
    rightToolsAnim->setEndValue(slide.panel.to);
    rightToolsAnim->setEasingCurve(checked ? QEasingCurve::InSine : QEasingCurve::OutSine);
    rightToolsAnim->setDuration(200);
    viewerSelectorAnim->setStartValue(slide.selector.from);
    viewerSelectorAnim->setEndValue(slide.selector.to);
    viewerSelectorAnim->setEasingCurve(QEasingCurve::InSine);
    viewerSelectorAnim->setDuration(200);
    rightToolsAnim->start();
    viewerSelectorAnim->start();
}

void TrelMainWidget::onHelpWndshow()
{
    emit sig_showHelpWnd();
}

void TrelMainWidget::onSoftWareSetWndshow()
{
    emit sig_showSofeWareSetWnd();
}

void TrelMainWidget::onPrintSettingInfoWndshow()
{
    if (!printerInfoWidget || !printSettingInfo || !printerInfoAnim || !printerInfoBtnAnim)
        return;
    const TrelFrameRules::InfoSlide slide = TrelFrameRules::slideInfo(
        printerInfoWidget->pos(), printSettingInfo->x(), worldView->height());
    printSettingInfo->setChecked(slide.checked);
    printerInfoAnim->stop();
    printerInfoBtnAnim->stop();
    for (QPropertyAnimation *animation : {printerInfoAnim, printerInfoBtnAnim}) {
        animation->setEasingCurve(QEasingCurve::InSine);
        animation->setDuration(200);
    }
    printerInfoAnim->setStartValue(slide.panel.from);
    printerInfoAnim->setEndValue(slide.panel.to);
    printerInfoBtnAnim->setStartValue(slide.handle.from);
    printerInfoBtnAnim->setEndValue(slide.handle.to);
    printerInfoAnim->start();
    printerInfoBtnAnim->start();
}

void TrelMainWidget::disableUndoRedoBtn()
{
    if (topToolUndo)
        topToolUndo->setEnabled(false);
    if (topToolRedo)
        topToolRedo->setEnabled(false);
}

void TrelMainWidget::enableUndoRedoBtn()
{
    if (topToolRedo)
        topToolRedo->setEnabled(undoStack->canRedo());
    if (topToolUndo)
        topToolUndo->setEnabled(undoStack->canUndo());
}

void TrelMainWidget::changeRedoStatus(bool status)
{
    if (topToolRedo)
        topToolRedo->setEnabled(status);
}

void TrelMainWidget::changeUndoStatus(bool status)
{
    if (topToolUndo)
        topToolUndo->setEnabled(status);
}

void TrelMainWidget::on_redobtn_clicked()
{
    undoStack->redo();
}

void TrelMainWidget::on_undobtn_clicked()
{
    undoStack->undo();
}

void TrelMainWidget::deleteCurSelectModel()
{
    onDeleteKeyPressed();
}

void TrelMainWidget::resetDefaultState()
{
    onChangeOperationMode(TrelOperationMode::Default);
    for (QPushButton *button : toolButtons(TrelFrameRules::defaultResetButtons())) {
        const bool blocked = button->blockSignals(true);
        button->setChecked(false);
        button->blockSignals(blocked);
    }
}

void TrelMainWidget::updateUIForDefaultMode()
{
    for (QWidget *panel : std::initializer_list<QWidget *>{positionWin, rotationWin, sizeSetWin})
        if (panel)
            panel->hide();
    if (quickPrintPanel) {
        quickPrintPanel->hide();
        quickPrintPanel->repaint();
    }
    for (QWidget *panel : std::initializer_list<QWidget *>{supportPanel, fontWidget, hollowUI,
                                                           copyUI, repairModelWnd, triangleWidget})
        if (panel)
            panel->hide();
    // The later tools' panels (arrangement, drilling, split, inlay, editor, external tool,
    // scan to model, developer) are not built here; there is nothing of theirs to reset yet.
}

void TrelMainWidget::on_Rightbtn_clicked(QPoint point)
{
    if (!rightMenu || !getModelInstanceManager()->hasSelectedInstance())
        return;
    rightMenu->setGeometry(QRect(point, QSize(50, 20)));
    rightMenu->exec(point);
}

void TrelMainWidget::onLoginBtnClicked()
{
    // The sign-in window and the account dialog come with the account services; until
    // then the button stays hidden and a click has nothing to open.
    if (!loginWindow && !userInfoDlg)
        return;
    if (userInfoDlg)
        userInfoDlg->show();
    else
        loginWindow->show();
}

TrelFrameRules::FrameInput TrelMainWidget::frameInput() const
{
    TrelFrameRules::FrameInput in;
    in.width = width();
    in.height = height();
    in.viewWidth = worldView ? worldView->width() : 0;
    in.progressWidth = m_progressBar ? m_progressBar->width() : 0;
    in.rightPanelWidth = rightTools ? rightTools->width() : 0;
    in.rightPanelAway = rightToolSwitch && rightToolSwitch->isChecked();
    for (QWidget *strip : frameStrips())
        in.stripHeights.append(strip->height());
    in.infoWidth = printerInfoWidget ? printerInfoWidget->width() : 0;
    in.infoHandleWidth = printSettingInfo ? printSettingInfo->width() : 0;
    in.infoHidden = !printerInfoWidget || printerInfoWidget->isHidden();
    in.stepBarWidth = workFlowWidget ? workFlowWidget->width() : 0;
    in.settingsWidth = printSetting ? printSetting->width() : 0;
    return in;
}

QList<QWidget *> TrelMainWidget::frameStrips() const
{
    QList<QWidget *> strips;
    for (QWidget *strip : {openFileWidget, designToolWidget, scanToModelToolWidget,
                           layoutToolWidget, supportToolWidget, sliceToolWidget})
        if (strip)
            strips.append(strip);
    return strips;
}

QList<QWidget *> TrelMainWidget::framePanels() const
{
    // The panels that exist, in the layout's order; later waves add theirs here.
    QList<QWidget *> panels;
    for (QWidget *panel : std::initializer_list<QWidget *>{
             positionWin, rotationWin, sizeSetWin, supportPanel, quickPrintPanel, hollowUI, copyUI,
             repairModelWnd, triangleWidget, fontWidget})
        if (panel)
            panels.append(panel);
    return panels;
}

void TrelMainWidget::resizeEvent(QResizeEvent *event)
{
    const TrelFrameRules::FramePlacement place = TrelFrameRules::placeFrame(frameInput());
    if (place.progressPlaced && m_progressBar) {
        m_progressBar->move(place.progress);
        if (QPushButton *cancel = m_progressBar->cancelButton())
            cancel->move(place.progressCancel);
    }
    if (place.viewPlaced) {
        if (rightTools)
            rightTools->move(place.rightPanel);
        if (viewerSelector)
            viewerSelector->setGeometry(place.selector);
        if (dissectionSlider)
            dissectionSlider->setGeometry(place.slider);
        if (rightToolSwitch) {
            rightToolSwitch->move(place.rightSwitch);
            rightToolSwitch->raise();
        }
        const QList<QWidget *> strips = frameStrips();
        for (int i = 0; i < strips.size(); ++i)
            strips[i]->move(place.strips[i]);
        if (nextState)
            nextState->move(place.nextState);
        if (preState)
            preState->move(place.preState);
        if (nextPrinterSetting)
            nextPrinterSetting->move(place.nextPrinterSetting);
        if (printerInfoWidget && printSettingInfo) {
            printSettingInfo->move(place.infoHandle);
            printerInfoWidget->move(place.info);
        }
        if (workFlowInfoPanel)
            workFlowInfoPanel->move(place.tips);
        if (workFlowWidget)
            workFlowWidget->move(place.stepBar);
        // After the bars, which the panels keep clear of.
        for (QWidget *panel : framePanels())
            placePanel(panel);
    }
    if (printSetting)
        printSetting->move(place.settings);
    QWidget::resizeEvent(event);
}

void TrelMainWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
}
