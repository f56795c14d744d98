/*
 * Builds the main widget's fixed controls, then keeps them in place and in step with the scene.
 * The Init methods fill m_buttons, which the later layout, reset and undo code reads, so
 * InitTopTools and InitLeftTools have to run before InitToolsWidgets, which lays those buttons
 * into the step bars. Toggles from both button groups meet in onToolBtnToggled, while undo and
 * redo go through the instance manager. On a resize, frameInput collects the current sizes,
 * TrelFrameRules::placeFrame turns them into positions, and resizeEvent only applies the result.
 */
#include "arrange/TrelDantalModlePosSeting.h"
#include "workflow/TrelMainWidget.h"

#include "arrange/ui/TrelDentalWin.h"
#include "dental/ui/DentalEditor.h"
#include "dental/ui/InlayGeneration.h"
#include "dental/ui/TrelScanDentalModelReapairForm.h"
#include "labels/ui/TrelFontWidget.h"
#include "meshfix/ui/TrelDevelopToolModelWnd.h"
#include "meshfix/ui/TrelHollowUI.h"
#include "meshfix/ui/TrelRepairModelWnd.h"
#include "meshfix/ui/deletemodeltrangleWidget.h"
#include "meshfix/ui/halvoWidget.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "meshtools/ui/TrelBoolDiffDialog.h"
#include "meshtools/ui/TrelDigHoleWidget.h"
#include "meshtools/ui/TrelSpliteView.h"
#include "network/TrelAccount.h"
#include "network/ui/TrelLoginWindow.h"
#include "network/ui/TrelUserInfoDlg.h"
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
#include "widgets/TrelThemeColors.h"
#include "widgets/workFlowInfoWnd.h"
#include "workflow/RightTools.h"
#include "workflow/TrelCopyUI.h"
#include "workflow/TrelFieldUndoRouter.h"
#include "workflow/TrelFrameRules.h"
#include "workflow/TrelOneClickPrintWidget.h"
#include "workflow/TrelViewTools.h"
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

// The colour macros are joined to their neighbours by the preprocessor, so they must stay string
// literals. The order of the rules matters too: Qt lets the later of two equally specific rules
// win, so pressed overrides hover and checked, and disabled overrides them all.
const char *const kBlueButtonStyle
    = "QPushButton{background-color:" TREL_BRAND_COLOR ";color:white;font: bold 16px \"Calibri\";"
      "border-radius: 4px;border: 0px groove gray;border-style: outset;}"
      "QPushButton:hover{background-color:" TREL_BRAND_HOVER_COLOR ";}"
      "QPushButton:checked{background-color:" TREL_BRAND_PRESSED_COLOR
      "; border-style: inset;color: " TREL_TEXT_COLOR ";}"
      "QPushButton:pressed{background-color:rgb(55, 200, 255); border-style: inset;color: #595959;}"
      "QPushButton:disabled{background-color:gray;}";

// Makes one tool button from its table entry. The object name set here is what toolButton searches
// for, so it has to match the names used in the TrelFrameRules lists.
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
    // findChild takes a null name as a match for every child, so without this check an empty name
    // could return some unrelated button.
    if (name.isEmpty())
        return nullptr;
    // The search is recursive, so a button is still found after a step bar's layout has made it a
    // child of that bar, as long as the bar itself sits below this widget.
    return findChild<QPushButton *>(name);
}

// Names without a button are skipped, so the result can be shorter than the input and its indexes
// must not be matched against those of names.
QList<QPushButton *> TrelMainWidget::toolButtons(const QList<QString> &names) const
{
    QList<QPushButton *> buttons;
    for (const QString &name : names)
        if (QPushButton *button = toolButton(name))
            buttons.append(button);
    return buttons;
}

// Needs worldView, rightTools, undoStack, m_viewTools and m_printJobs to exist already, as they
// are used here as parents, as connection ends or for their sizes. The button loop comes before
// the connects, which read the m_buttons fields it fills.
void TrelMainWidget::InitTopTools()
{
    // Handlers made by anything below connect to the bar that exists when they are made.
    InitProbar();

    topToolGroup = new TrelButtonGroup(this);
    for (const TrelFrameRules::ToolButton &spec : TrelFrameRules::topToolButtons()) {
        QPushButton *button = makeButton(spec, this);
        // The table entry carries a pointer to the m_buttons field it belongs to, so a new entry
        // needs its own field there and no extra code in this loop. Buttons of another group are
        // still made and stored, but their toggles do not come through topToolGroup.
        m_buttons.*spec.member = button;
        if (spec.group == 1)
            topToolGroup->addButton(button, spec.id);
    }

    // The slicing button is updated after the redo, since the redo may have added the first
    // instance or removed the last one. The state is read from the manager at that moment, not
    // remembered.
    connect(m_buttons.topToolRedo, &QPushButton::clicked, this, [this] {
        on_redobtn_clicked();
        emit rightTools->slicingBtnEnabled(getModelInstanceManager()->hasInstance());
    });
    connect(m_buttons.topToolUndo, &QPushButton::clicked, this, [this] {
        on_undobtn_clicked();
        emit rightTools->slicingBtnEnabled(getModelInstanceManager()->hasInstance());
    });
    connect(m_buttons.topToolOpen, &QPushButton::clicked, this,
            &TrelMainWidget::onOpenButtonClicked);
    connect(m_buttons.topToolSave, &QPushButton::clicked, this, &TrelMainWidget::sceneSave);
    connect(m_buttons.topToolSaveAs, &QPushButton::clicked, this, &TrelMainWidget::sceneSaveAs);
    // The clicked signal carries a checked flag. The lambda drops it, so sceneCreate gets the
    // fixed false and not the button's state.
    connect(m_buttons.topToolNew, &QPushButton::clicked, this, [this] { sceneCreate(false); });
    connect(m_buttons.topToolExportSTL, &QPushButton::clicked, m_printJobs,
            &TrelPrintJobs::exportSTL);
    // Only the first of the signal's two flags decides whether export is enabled. The button is
    // the context object, so the connection ends when the button is destroyed.
    connect(
        this, &TrelMainWidget::hasSelectedInstance, m_buttons.topToolExportSTL,
        [this](bool hasSelected, bool) { m_buttons.topToolExportSTL->setEnabled(hasSelected); });

    // The view selector over the right edge of the view.
    viewerSelector = new QWidget(worldView);
    viewerSelector->setObjectName(QStringLiteral("ViewerSelector"));
    viewerSelector->setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
    // Animates the selector's pos property. The animation belongs to this widget, not to the
    // selector it moves.
    m_slides.viewerSelectorAnim = new QPropertyAnimation(viewerSelector, "pos", this);
    struct ViewButton
    {
        QPushButton *TrelToolBarButtons::*member;
        const char *name;
        QPoint pos;
        void (TrelViewTools::*slot)();
    };
    // The five buttons form a cross: 20 pixels each on a 21 pixel grid, which leaves a gap of one
    // pixel. Home sits in the middle at (21, 21), with left at x 0, right at x 42, top at y 0 and
    // front at y 42.
    const ViewButton viewButtons[] = {
        {&TrelToolBarButtons::leftViewBtn,
         "LeftViewBtn",
         {0, 21},
         &TrelViewTools::onClickedLeftView},
        {&TrelToolBarButtons::rightViewBtn,
         "RightViewBtn",
         {42, 21},
         &TrelViewTools::onClickedRightView},
        {&TrelToolBarButtons::topViewBtn, "TopViewBtn", {21, 0}, &TrelViewTools::onClickedTopView},
        {&TrelToolBarButtons::homeViewBtn, "HomeViewBtn", {21, 21}, &TrelViewTools::onClickedHome},
        {&TrelToolBarButtons::frontViewBtn,
         "FrontViewBtn",
         {21, 42},
         &TrelViewTools::onClickedFrontView},
    };
    for (const ViewButton &view : viewButtons) {
        auto *button = new QPushButton(viewerSelector);
        button->setObjectName(QString::fromLatin1(view.name));
        button->setFixedSize(20, 20);
        button->move(view.pos);
        connect(button, &QPushButton::clicked, m_viewTools, view.slot);
        m_buttons.*view.member = button;
    }
    m_buttons.rightToolSwitch = new QPushButton(viewerSelector);
    m_buttons.rightToolSwitch->setObjectName(QStringLiteral("rightToolSwitch"));
    // The checked state is more than decoration: frameInput reads it as rightPanelAway, so it
    // decides where the next resize puts the right panel.
    m_buttons.rightToolSwitch->setCheckable(true);
    m_buttons.rightToolSwitch->setFixedSize(13, 80);
    m_buttons.rightToolSwitch->setStyleSheet(
        QStringLiteral("QPushButton{background-color:transparent;}"));
    connect(m_buttons.rightToolSwitch, &QPushButton::clicked, m_viewTools,
            &TrelViewTools::onRightBtnClicked);

    dissectionSlider = new TrelDissectionSlider(viewerSelector);
    // worldView sees the slider's events before the slider does and can consume them.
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
    m_buttons.nextState = plain(worldView, "nextState");
    m_buttons.nextState->setText(QStringLiteral("NEXT"));
    m_buttons.preState = plain(worldView, "preState");
    m_buttons.preState->setText(QStringLiteral("BACK"));
    m_buttons.lastState = plain(worldView, "lastState");
    m_buttons.lastState->setText(QStringLiteral("One Click Print"));
    // Hidden explicitly, so showing worldView does not bring it up; it needs a show() of its own.
    m_buttons.lastState->hide();
    m_buttons.nextPrinterSetting = plain(this, "nextPrinterSetting");
    m_buttons.nextPrinterSetting->setText(QStringLiteral("NEXT"));
    m_buttons.nextPrinterSetting->setFixedSize(115, 34);
    m_buttons.nextPrinterSetting->setStyleSheet(QString::fromLatin1(kBlueButtonStyle));
    m_buttons.workflowInfo = plain(worldView, "workflowInfo");
    m_buttons.softhelp = plain(worldView, "softhelp");
    m_buttons.softhelp->setToolTip(QStringLiteral("soft help"));
    m_buttons.softhelp->setFixedSize(30, 30);
    m_buttons.softhelp->hide();
    m_buttons.softhelp->raise();
    m_buttons.setsoftware = plain(worldView, "setsoftware");
    m_buttons.setsoftware->setToolTip(QStringLiteral("software set"));
    m_buttons.setsoftware->setFixedSize(30, 30);
    m_buttons.setsoftware->hide();
    m_buttons.printSettingInfo = plain(worldView, "PrintSettingInfo");
    m_buttons.printSettingInfo->setCheckable(true);
    m_buttons.printSettingInfo->setFixedSize(80, 13);
    m_buttons.printSettingInfo->setStyleSheet(QStringLiteral("background-color:transparent;"));

    // The left group and buttonToggledDefult are connected to the same slot in InitLeftTools, so a
    // change to onToolBtnToggled affects all three sources.
    connect(topToolGroup, &TrelButtonGroup::buttonToggled, this, &TrelMainWidget::onToolBtnToggled);
    // The stack reports only changes of its state. After the buttons have been disabled by other
    // means, enableUndoRedoBtn is what reads the current state again.
    connect(undoStack, &QUndoStack::canRedoChanged, this, &TrelMainWidget::changeRedoStatus);
    connect(undoStack, &QUndoStack::canUndoChanged, this, &TrelMainWidget::changeUndoStatus);
    // Ctrl+Z and Ctrl+Y in a field that has nothing of its own to take back reach the
    // scene, through the buttons as the menu's entries do.
    new TrelFieldUndoRouter(
        this, undoStack, [this] { emit m_buttons.topToolUndo->clicked(false); },
        [this] { emit m_buttons.topToolRedo->clicked(false); });
    // Each end of the slider drives two receivers, the view and m_viewTools. Both pairs have to
    // stay connected, or one of them keeps an old cutting position.
    connect(dissectionSlider, &TrelDissectionSlider::lowerValueChanged, worldView,
            &TrelWorldView::onSliderDownPlaneChanged);
    connect(dissectionSlider, &TrelDissectionSlider::lowerValueChanged, m_viewTools,
            &TrelViewTools::onSliderDownPlaneChanged);
    connect(dissectionSlider, &TrelDissectionSlider::upperValueChanged, worldView,
            &TrelWorldView::onSliderUpPlaneChanged);
    connect(dissectionSlider, &TrelDissectionSlider::upperValueChanged, m_viewTools,
            &TrelViewTools::onSliderUpPlaneChanged);
    connect(dissectionSlider, &TrelDissectionSlider::lostFocus, m_viewTools,
            &TrelViewTools::onSliderLostFocus);
    // Slider and view both take the thickness from the same signal, so they work with the same
    // value.
    connect(rightTools, &RightTools::updateThickness, dissectionSlider,
            &TrelDissectionSlider::setThickness);
    connect(rightTools, &RightTools::updateThickness, worldView, &TrelWorldView::setThickness);
    // The manager is process-wide; the slider must leave it before it goes.
    TrelModelInstanceManager *instances = getModelInstanceManager();
    // The pointer is converted to the listener type while the slider is whole. When destroyed is
    // emitted the slider's own part is already gone, so the lambda uses this stored address only
    // as a key and must not call through it. With instances as context, the connection also ends
    // if the manager goes first.
    OnBoundingBoxChangedListener *listener = dissectionSlider;
    instances->registerSelectedBoundingBoxChangedListener(listener);
    connect(dissectionSlider, &QObject::destroyed, instances, [instances, listener] {
        instances->unregisterSelectedBoundingBoxChangedListener(listener);
    });
    connect(worldView, &TrelWorldView::sig_defaultOperateState, this,
            &TrelMainWidget::resetDefaultState);

    // Puts the selector's right edge against the left edge of the right panel. With a view 1200
    // wide and a panel 300 wide, x is 1200 - 300 - 83 = 817, and the selector ends at 900, where
    // the panel begins. This is a starting place; resizeEvent sets the geometry again from
    // placeFrame.
    viewerSelector->setGeometry(worldView->width() - rightTools->width() - 83, 13, 83,
                                rightTools->height() + 100);
    dissectionSlider->setGeometry(16, 80, 20, 300);
    m_buttons.printSettingInfo->move(worldView->width() - 725, worldView->height() - 75);
    m_buttons.printSettingInfo->show();
}

// Mirrors the button loop of InitTopTools for the left table, where group 2 marks the buttons that
// join leftToolGroup. The login parts are made here as well and are used later by
// onLoginBtnClicked.
void TrelMainWidget::InitLeftTools()
{
    leftToolGroup = new TrelButtonGroup(this);
    for (const TrelFrameRules::ToolButton &spec : TrelFrameRules::leftToolButtons()) {
        QPushButton *button = makeButton(spec, this);
        m_buttons.*spec.member = button;
        if (spec.group == 2)
            leftToolGroup->addButton(button, spec.id);
    }
    // Overrides the 65 by 65 size that makeButton gave every button.
    m_buttons.leftToolLogin->setFixedSize(50, 50);
    m_buttons.leftToolLogin->setCursor(Qt::PointingHandCursor);
    loginWindow = new TrelLoginWindow(window());
    loginWindow->hide();
    connect(loginWindow, &TrelLoginWindow::loginInSuccessfully, this,
            &TrelMainWidget::onLoginInSuccessfully);
    userInfoDlg = new TrelUserInfoDlg(this);
    userInfoDlg->hide();
    loginAction = new QAction(this);
    // The user data is requested before the dialog is shown. The action serves as the single way
    // in for a signed-in user, and onLoginBtnClicked triggers it.
    connect(loginAction, &QAction::triggered, userInfoDlg, [this] {
        userInfoDlg->getUserInfo();
        userInfoDlg->show();
    });

    connect(leftToolGroup, &TrelButtonGroup::buttonToggled, this,
            &TrelMainWidget::onToolBtnToggled);
    // Lets the widget itself announce a toggle by emitting its own signal, which then takes the
    // same path as a click on a grouped button.
    connect(this, &TrelMainWidget::buttonToggledDefult, this, &TrelMainWidget::onToolBtnToggled);
}

// The three panels must have been created before this runs, since they are used without a check.
void TrelMainWidget::makeViewPanels()
{
    // The move, turn and size panels.
    TrelModelInstanceManager *instances = getModelInstanceManager();
    // Registers a panel with the manager and takes it out again when the panel is destroyed, so
    // the manager keeps no dangling delegate. The panel is passed twice because the delegate
    // pointer has to be converted while the object is still complete; in the destroyed handler it
    // serves only as a key.
    auto follow = [instances](QWidget *panel, TrelUIDelegate *delegate) {
        instances->registerUIDelegate(delegate);
        connect(panel, &QObject::destroyed, instances,
                [instances, delegate] { instances->unregisterUIDelegate(delegate); });
    };
    positionWin->setModel(instances);
    follow(positionWin, positionWin);
    rotationWin->setModel(instances);
    follow(rotationWin, rotationWin);
    // The connection is made first and its handle is passed to wireFrame together with a letter
    // and a number. Numbers 1 and 2 carry mode requests from the panel to this widget; number 3
    // carries mode changes back to the panel.
    m_wiring.wireFrame('A', 1,
                       connect(rotationWin, &TrelRotation::changeOperationMode, this,
                               &TrelMainWidget::onChangeOperationMode));
    m_wiring.wireFrame('A', 2,
                       connect(rotationWin, &TrelRotation::onlychangeOperationMode, this,
                               &TrelMainWidget::onlyChangeOperationMode));
    m_wiring.wireFrame('A', 3,
                       connect(this, &TrelMainWidget::operationModeChanged, rotationWin,
                               &TrelRotation::onOperationModeChanged));
    sizeSetWin->setModel(instances);
    follow(sizeSetWin, sizeSetWin);
}

void TrelMainWidget::makeQuickPrintPanel()
{
    quickPrintPanel->setFixedWidth(335);
    m_wiring.wireFrame('M', 2,
                       connect(quickPrintPanel, &TrelOneClickPrintWidget::reloadLanguage, this,
                               &TrelMainWidget::reloadLanguage));
    // This connection is made by signature text, so a renamed signal or slot still compiles and
    // only fails at run time. The parentheses and argument lists must match the declarations.
    m_wiring.wireFrame(
        'M', 3,
        connect(quickPrintPanel, SIGNAL(OkBtnClicked()), m_printJobs, SLOT(oneClickPrintStart())));
    TrelModelInstanceManager *instances = getModelInstanceManager();
    TrelUIDelegate *delegate = quickPrintPanel;
    // Follows the same rule as the view panels: whatever is registered with the manager leaves it
    // when the widget is destroyed.
    instances->registerUIDelegate(delegate);
    connect(quickPrintPanel, &QObject::destroyed, instances,
            [instances, delegate] { instances->unregisterUIDelegate(delegate); });
}

// Meant to run once, after the buttons exist. A second run would connect every click again, so one
// press of NEXT would advance two steps, and Qt refuses a second layout on a bar that already has
// one.
void TrelMainWidget::InitToolsWidgets()
{
    // Positions are worked out from the top-level window's size, not from this widget's own.
    const int h = window() ? window()->height() : height();
    const int w = window() ? window()->width() : width();
    struct Bar
    {
        QWidget *bar;
        int height;
        QList<QPushButton *> buttons;
        QList<QPushButton *> centred;
    };
    // The heights follow from the 65 pixel buttons: four buttons need 4 * 65 = 260, and a single
    // one needs 65. Adding a button to a bar means raising its height as well, because the bar's
    // size is fixed.
    const QList<Bar> bars{
        {openFileWidget,
         260,
         {m_buttons.topToolOpen, m_buttons.topToolSave, m_buttons.topToolSaveAs,
          m_buttons.topToolExportSTL},
         {}},
        {designToolWidget, 325, {}, {}},
        // The inlay and editor buttons below the repair one: no other bar reaches them.
        {scanToModelToolWidget,
         scanToModelBarHeight,
         {m_buttons.deleteTrangleFaceBtn, m_buttons.leftToolScanDentalReapair,
          m_buttons.leftToolHollow, m_buttons.leftToolBool, m_buttons.leftToolSplit,
          m_buttons.leftToolText3d, m_buttons.topToolRepair, m_buttons.leftToolInlayGeneration,
          m_buttons.toolEditor},
         {m_buttons.leftToolHollow, m_buttons.leftToolBool, m_buttons.leftToolSplit}},
        {layoutToolWidget,
         260,
         {m_buttons.leftToolRot, m_buttons.leftToolMove, m_buttons.leftToolDentalsort,
          m_buttons.topToolCopy},
         {}},
        {supportToolWidget, 65, {m_buttons.leftToolSupport}, {m_buttons.leftToolSupport}},
        {sliceToolWidget, 65, {m_buttons.sliceBtn}, {m_buttons.sliceBtn}},
    };
    for (const Bar &bar : bars) {
        // A bar that was not created is skipped, and its buttons then stay hidden as makeButton
        // left them.
        if (!bar.bar)
            continue;
        bar.bar->setFixedSize(65, bar.height);
        // Centres the bar vertically: in a window 1000 high, a 260 bar gets y = (1000 - 260) / 2 =
        // 370.
        bar.bar->move(10, (h - bar.height) / 2);
        auto *layout = new QVBoxLayout(bar.bar);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        for (QPushButton *button : bar.buttons) {
            const bool centred = bar.centred.contains(button);
            // Adding the button to the layout also makes it a child of the bar, so from here on it
            // moves and hides with the bar.
            layout->addWidget(button, 0, centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
            // Needed because makeButton hid the button explicitly, and showing the bar alone would
            // not undo that.
            button->show();
        }
    }
    m_buttons.leftToolOnePrint->hide();
    m_buttons.leftToolSize->hide();

    m_buttons.nextState->setFixedSize(115, 34);
    // BACK covers x 42 to 157 and NEXT starts at 176, which leaves 19 pixels between them in one
    // row. resizeEvent later moves both to the places placeFrame gives.
    m_buttons.nextState->move(176, h - 40);
    m_buttons.nextState->show();
    m_buttons.preState->setFixedSize(115, 34);
    m_buttons.preState->move(42, h - 40);
    m_buttons.preState->show();
    m_buttons.lastState->setFixedSize(115, 34);
    m_buttons.lastState->move(130, h - 80);
    m_buttons.lastState->hide();
    m_buttons.workflowInfo->setFixedSize(30, 30);
    m_buttons.workflowInfo->move(15, 40);
    m_buttons.workflowInfo->hide();
    m_buttons.nextState->setStyleSheet(QString::fromLatin1(kBlueButtonStyle));
    m_buttons.preState->setStyleSheet(QString::fromLatin1(kBlueButtonStyle));

    if (printerInfoWidget)
        printerInfoWidget->move(w - 710, h - 100);
    if (workFlowInfoPanel)
        workFlowInfoPanel->move(50, 40);
    // Aligned to the right edge by its own width, so the widget needs its final width before this
    // line.
    if (workFlowWidget)
        workFlowWidget->move(w - workFlowWidget->width(), 30);

    connect(m_buttons.nextState, &QPushButton::clicked, this, &TrelMainWidget::onClickedNextState);
    connect(m_buttons.preState, &QPushButton::clicked, this, &TrelMainWidget::onClickedPreState);
    connect(m_buttons.lastState, &QPushButton::clicked, this, &TrelMainWidget::onClickedLastState);
    connect(m_buttons.workflowInfo, &QPushButton::clicked, this, [] { /* the tips stay closed */ });
    connect(m_buttons.softhelp, &QPushButton::clicked, m_viewTools, &TrelViewTools::onHelpWndshow);
    connect(m_buttons.setsoftware, &QPushButton::clicked, m_viewTools,
            &TrelViewTools::onSoftWareSetWndshow);
    connect(m_buttons.printSettingInfo, &QPushButton::clicked, m_viewTools,
            &TrelViewTools::onPrintSettingInfoWndshow);
    connect(m_buttons.nextPrinterSetting, &QPushButton::clicked, this,
            &TrelMainWidget::onPrinterSettingNext);
}

// Leaves the printer settings page and starts the chosen workflow. The type is read before the
// state changes and then handed to this widget and to the arrangement panel, so both work with the
// same value. Without a settings page the previous workFlowType stays in force.
void TrelMainWidget::onPrinterSettingNext()
{
    if (printSetting)
        workFlowType = printSetting->getModelType();
    changeToNextState();
    m_buttons.nextPrinterSetting->hide();
    onSetWorkFlowType(workFlowType);
    // The page restores the remembered indication and announces it while it is built, before
    // the arrangement panel listens; without this the panel would keep offering the choices
    // of "Scan to Model" to a lab that works on aligners.
    if (dentalWin)
        dentalWin->onSetModelType(workFlowType);
    if (workFlowWidget)
        workFlowWidget->setWorkFlowTypeAllEnable(true);
    if (printSetting)
        printSetting->upDatePrinterSettingInfo();
}

void TrelMainWidget::InitToolsTabWidgets() {}

void TrelMainWidget::InitLayout()
{
    // A widget can have only one layout, so a repeated call leaves the first one as it is.
    if (layout())
        return;
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(worldView);
    // Both views share one row without margins. A box layout gives no room to a hidden widget, so
    // when only one of them is shown it takes the full width.
    if (sliceView)
        box->addWidget(sliceView);
}

// rightTools has to exist before the menu is built: the copy action connects to it directly, and
// the choice in viaPanel is made once, here, and not at each click.
void TrelMainWidget::InitRightMenu()
{
    rightMenu = new QMenu(this);
    rightMenu->setObjectName(QStringLiteral("rightMenu"));
    auto add = [this](const char *text) {
        auto *action = new QAction(QString::fromLatin1(text), this);
        // Found again by its source text when the language changes.
        action->setObjectName(QString::fromLatin1(text));
        action->setIconVisibleInMenu(false);
        // QMenu does not take ownership of an added action; the actions belong to this widget.
        rightMenu->addAction(action);
        return action;
    };
    QAction *toPlatform = add("To Platform");
    QAction *centred = add("Centered");
    QAction *copy = add("Copy");
    QAction *remove = add("Delete");
    // The panel's list operations, or the same model-list codes until the panel has them.
    auto viaPanel = [this](QAction *action, const char *slot, int code) {
        // Asks the panel's meta-object whether it has the slot. indexOfSlot compares full
        // signatures, so the text needs its parentheses and no stray spaces.
        if (rightTools && rightTools->metaObject()->indexOfSlot(slot) >= 0) {
            // invokeMethod wants the bare name, so "procInstancesCentered()" is cut at the
            // parenthesis to "procInstancesCentered". The lambda keeps its own copy of that name.
            const QByteArray name = QByteArray(slot).left(QByteArray(slot).indexOf('('));
            connect(action, &QAction::triggered, rightTools,
                    [this, name] { QMetaObject::invokeMethod(rightTools, name.constData()); });
        } else {
            connect(action, &QAction::triggered, this, [this, code] {
                // The selection is read when the action is triggered, so the code applies to what
                // is selected then and not to what was selected when the menu was built.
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
    // A later call keeps the existing bar, so handlers already connected to it stay valid.
    if (m_progressBar)
        return;
    // The cancel button starts as a child of this widget and is handed to the bar by
    // setCancelButton. resizeEvent gives it a position of its own, separate from the bar's.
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
    // m_progressBar and probar_wid point to the same object, so they have to be changed together.
    m_progressBar = bar;
    probar_wid = bar;
    probar_btn = cancel;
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
    // The right panel gets the whole height, without the deduction made for the other two.
    if (rightTools)
        rightTools->onMainWidgetSizeChanged(height);
}

void TrelMainWidget::onClickedNextState()
{
    // The tool buttons are released and the mode goes back to default before the step changes, so
    // no tool of the old step is carried into the next one.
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

void TrelMainWidget::disableUndoRedoBtn()
{
    if (m_buttons.topToolUndo)
        m_buttons.topToolUndo->setEnabled(false);
    if (m_buttons.topToolRedo)
        m_buttons.topToolRedo->setEnabled(false);
}

void TrelMainWidget::enableUndoRedoBtn()
{
    // Asks the stack instead of simply enabling, so a button with nothing to redo or undo stays
    // grey.
    if (m_buttons.topToolRedo)
        m_buttons.topToolRedo->setEnabled(undoStack->canRedo());
    if (m_buttons.topToolUndo)
        m_buttons.topToolUndo->setEnabled(undoStack->canUndo());
}

void TrelMainWidget::changeRedoStatus(bool status)
{
    if (m_buttons.topToolRedo)
        m_buttons.topToolRedo->setEnabled(status);
}

void TrelMainWidget::changeUndoStatus(bool status)
{
    if (m_buttons.topToolUndo)
        m_buttons.topToolUndo->setEnabled(status);
}

// Refused while a tool's edit is open: its write-back has not been recorded yet.
void TrelMainWidget::on_redobtn_clicked()
{
    getModelInstanceManager()->redo();
}

// Reached from a click and also from TrelFieldUndoRouter, which emits the button's clicked signal.
// An emitted signal, unlike click(), does not look at the enabled state, so this can run while the
// button is grey.
void TrelMainWidget::on_undobtn_clicked()
{
    getModelInstanceManager()->undo();
}

// Shares the delete key's handler, so the menu entry and the key do the same thing.
void TrelMainWidget::deleteCurSelectModel()
{
    onDeleteKeyPressed();
}

void TrelMainWidget::resetDefaultState()
{
    onChangeOperationMode(TrelOperationMode::Default);
    for (QPushButton *button : toolButtons(TrelFrameRules::defaultResetButtons())) {
        // The mode has already been changed above, so the button's own toggled signal is held back
        // while it is unchecked. The earlier blocking state is restored, not simply cleared, in
        // case the signals were blocked before.
        const bool blocked = button->blockSignals(true);
        button->setChecked(false);
        button->blockSignals(blocked);
    }
}

// Closes the tool panels when no tool is active. Each pointer is checked, so this can run before
// some panels exist. Several panels need a reset besides being hidden, so a new panel with state
// of its own needs more than an entry in one of the lists.
void TrelMainWidget::updateUIForDefaultMode()
{
    for (QWidget *panel : std::initializer_list<QWidget *>{positionWin, rotationWin, sizeSetWin})
        if (panel)
            panel->hide();
    if (quickPrintPanel) {
        quickPrintPanel->hide();
        quickPrintPanel->repaint();
    }
    if (supportPanel)
        supportPanel->hide();
    if (dentalWin) {
        dentalWin->hide();
        dentalWin->initRotateEditLine();
    }
    for (QWidget *panel : std::initializer_list<QWidget *>{fontWidget, digHoleWidget})
        if (panel)
            panel->hide();
    // Marks left on a model do not outlive the drilling tool. They are scene nodes the GUI
    // thread draws, so they are removed here, not on the drilling thread.
    if (m_jobs.holeHelper())
        m_jobs.holeHelper()->removeAllChildren();
    // The reference plane is reset only if the panel was really showing, so repeated calls do not
    // send the signal again. The dental editor below follows the same rule.
    if (spliteView && spliteView->isVisible()) {
        spliteView->hide();
        emit m_meshTools->referencePlaneAdjust(0);
    }
    for (QWidget *panel :
         std::initializer_list<QWidget *>{hollowUI, copyUI, repairModelWnd, inlayGeneration})
        if (panel)
            panel->hide();
    if (dentalEditor && dentalEditor->isVisible()) {
        dentalEditor->hide();
        dentalEditor->windHideSet();
        emit m_meshTools->referencePlaneAdjust(0);
    }
    if (halvoPanel)
        halvoPanel->hide();
    if (scanDentalForm) {
        scanDentalForm->hide();
        scanDentalForm->confirmAndEditBtnDisable();
    }
    if (triangleWidget)
        triangleWidget->hide();
    // A developer panel slid above its button stays; one at or below it goes with the dialog.
    const int buttonY = m_buttons.developTool ? m_buttons.developTool->y() : 0;
    if (developToolWnd && developToolWnd->y() >= buttonY) {
        developToolWnd->hide();
        if (boolDiffDialog)
            boolDiffDialog->hide();
    }
}

void TrelMainWidget::onLoginBtnClicked()
{
    // An id of -1 stands for nobody signed in and opens the login window; any other id opens the
    // user's information through loginAction.
    if (TrelAccount::User::getInstance()->customer_id() == -1)
        loginWindow->show();
    else
        loginAction->trigger();
}

// Takes a snapshot of the sizes for placeFrame and moves nothing itself. A missing widget counts
// as width 0, so this can be called while the frame is only partly built.
TrelFrameRules::FrameInput TrelMainWidget::frameInput() const
{
    TrelFrameRules::FrameInput in;
    in.width = width();
    in.height = height();
    in.viewWidth = worldView ? worldView->width() : 0;
    in.progressWidth = m_progressBar ? m_progressBar->width() : 0;
    in.rightPanelWidth = rightTools ? rightTools->width() : 0;
    in.rightPanelAway = m_buttons.rightToolSwitch && m_buttons.rightToolSwitch->isChecked();
    // Heights are added in the order of frameStrips, and resizeEvent relies on the same order when
    // it reads the positions back.
    for (QWidget *strip : frameStrips())
        in.stripHeights.append(strip->height());
    in.infoWidth = printerInfoWidget ? printerInfoWidget->width() : 0;
    in.infoHandleWidth = m_buttons.printSettingInfo ? m_buttons.printSettingInfo->width() : 0;
    // isHidden reports only an explicit hide, so the answer does not change just because the main
    // window itself is not shown yet. A missing info widget counts as hidden.
    in.infoHidden = !printerInfoWidget || printerInfoWidget->isHidden();
    in.stepBarWidth = workFlowWidget ? workFlowWidget->width() : 0;
    in.settingsWidth = printSetting ? printSetting->width() : 0;
    return in;
}

// Lists the step bars that exist, in a fixed order. A missing bar is left out and not kept as a
// null entry, so an index is only meaningful together with another list built from this method.
QList<QWidget *> TrelMainWidget::frameStrips() const
{
    QList<QWidget *> strips;
    for (QWidget *strip : {openFileWidget, designToolWidget, scanToModelToolWidget,
                           layoutToolWidget, supportToolWidget, sliceToolWidget})
        if (strip)
            strips.append(strip);
    return strips;
}

// resizeEvent passes each of these to placePanel; a panel missing from the list is not placed
// again there when the window changes size.
QList<QWidget *> TrelMainWidget::framePanels() const
{
    // The panels that exist, in the layout's order; later waves add theirs here.
    QList<QWidget *> panels;
    for (QWidget *panel : std::initializer_list<QWidget *>{
             positionWin, rotationWin, sizeSetWin, supportPanel, quickPrintPanel, hollowUI, copyUI,
             repairModelWnd, triangleWidget, fontWidget, digHoleWidget})
        if (panel)
            panels.append(panel);
    return panels;
}

// Runs whenever the size changes, possibly before all controls have been made, which is why each
// pointer is checked. placeFrame reports through its flags which groups have usable positions; a
// group without its flag stays where it was.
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
        if (m_buttons.rightToolSwitch) {
            m_buttons.rightToolSwitch->move(place.rightSwitch);
            m_buttons.rightToolSwitch->raise();
        }
        const QList<QWidget *> strips = frameStrips();
        // The i-th bar takes the i-th position, because frameInput sent the heights in this same
        // order. No bar may be created or removed between the two calls.
        for (int i = 0; i < strips.size(); ++i)
            strips[i]->move(place.strips[i]);
        if (m_buttons.nextState)
            m_buttons.nextState->move(place.nextState);
        if (m_buttons.preState)
            m_buttons.preState->move(place.preState);
        if (m_buttons.nextPrinterSetting)
            m_buttons.nextPrinterSetting->move(place.nextPrinterSetting);
        // The handle and the info widget move as a pair or not at all, so they cannot drift apart.
        if (printerInfoWidget && m_buttons.printSettingInfo) {
            m_buttons.printSettingInfo->move(place.infoHandle);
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
    // Placed outside the viewPlaced block, so the settings page moves even when the controls
    // around the view do not.
    if (printSetting)
        printSetting->move(place.settings);
    QWidget::resizeEvent(event);
}

void TrelMainWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
}
