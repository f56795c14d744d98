/*
 * Builds the central widget step by step and takes it apart again. The constructor makes only the
 * tool areas; init() then creates the view, the panels and the job workers, starts the worker
 * thread and hands the current printer data to the panels. Later steps use what earlier ones made,
 * often without a null check, so their order matters. Afterwards the model and undo handlers turn
 * news from the scene into button states and the unsaved-changes signal. The destructor calls
 * shutDown(), which ends the jobs before it takes the widget's delegate and undo stack back from
 * the managers.
 */
#include "workflow/TrelMainWidget.h"
#include "modelio/TrelModelLoader.h"

#include "arrange/TrelDantalModlePosSeting.h"
#include "arrange/TrelModelLayout.h"
#include "arrange/ui/TrelDentalWin.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "modelio/TrelDB.h"
#include "modelio/TrelSTLExport.h"
#include "modelio/TrelSceneExporter.h"
#include "modelio/TrelSceneInfoManager.h"
#include "scene/Singleton.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelProgressHandler.h"
#include "settings/TrelPrintSetting.h"
#include "slice/TrelSliceWoker.h"
#include "slice/TrelSupportSliceSource.h"
#include "slice/ui/TrelSlice3DViewer.h"
#include "slice/ui/TrelSliceView.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportManager.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelMessageBox.h"
#include "widgets/TrelProgressBar.h"
#include "widgets/workFlowInfoWnd.h"
#include "workflow/RightTools.h"
#include "workflow/TrelFrameRules.h"
#include "workflow/TrelLayoutUIDelegate.h"
#include "workflow/TrelWorkFlowWidget.h"
#include "workflow/printerSettingInfoWidget.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QUndoStack>

// Each area is handed the widget as its frame and asks it for a part each time it needs one:
// the widget makes its panels and workers after its areas.
TrelMainWidget::TrelMainWidget(QWidget *parent)
    : QWidget(parent, Qt::WindowFlags())
    , m_viewTools(new TrelViewTools(*this))
    , m_supportTools(new TrelSupportTools(*this))
    , m_printJobs(new TrelPrintJobs(*this))
    , m_meshTools(new TrelMeshTools(*this))
    , m_textTools(new TrelTextTools(*this))
    , m_dentalTools(new TrelDentalTools(*this))
{}

TrelMainWidget::~TrelMainWidget()
{
    // Called in the body, while the members and child widgets still exist; the destructor of
    // m_jobs runs only after this body has ended.
    shutDown();
    // The stack, a child, is cleared as the QWidget part goes and would tell this half-gone
    // widget and its buttons that nothing can be undone.
    if (undoStack)
        undoStack->disconnect();
}

namespace {

// Where the printer strip's handle goes when the strip's slide ends.
void placeStripAfterSlide(QWidget *strip, QPushButton *handle, const QWidget *view)
{
    if (!strip || !view)
        return;
    // The strip's y is read now, with the slide over, so its resting place decides whether it
    // counts as shown.
    const TrelFrameRules::StripPlacement placement = TrelFrameRules::placePrinterStrip(
        view->width(), view->height(), strip->width(), strip->y());
    // Only the strip is hidden or shown; the handle is moved in both cases.
    strip->setVisible(placement.shown);
    if (handle)
        handle->move(placement.handleX, placement.handleY);
}

// Adding and removing models changes which buttons their number allows.
class ModelCountFollower final : public QObject, public SceneDirtyListener
{
public:
    // The widget is the QObject parent and deletes the follower, so whoever creates one need not
    // keep the pointer.
    ModelCountFollower(TrelMainWidget *widget, TrelModelInstanceManager *manager)
        : QObject(widget)
        , m_widget(widget)
        , m_manager(manager)
    {
        if (m_manager)
            m_manager->registerSceneDirtyListener(this);
    }
    ~ModelCountFollower() override
    {
        // The listener list holds a plain pointer to this object, so it has to leave before it
        // goes. If the manager went first, the QPointer is null and there is nothing to leave.
        if (m_manager)
            m_manager->unRegisterSceneDirtyListener(this);
    }
    // Carries no count of its own: refreshInlayButton() works the state out afresh, so repeated
    // notices do no harm.
    void sceneDirtied() override { m_widget->refreshInlayButton(); }

private:
    TrelMainWidget *m_widget;
    QPointer<TrelModelInstanceManager> m_manager;
};

} // namespace

// Before init() has made the view, and in a shutDown() without an init(), this falls back to the
// process-wide manager. Once there is a view, its manager is the one used.
TrelModelInstanceManager *TrelMainWidget::getModelInstanceManager() const
{
    return worldView ? worldView->getModelInstanceManager()
                     : TrelModelInstanceManager::getInstance();
}

TrelSupportManager *TrelMainWidget::getSupportManager() const
{
    // The view takes the process-wide manager; so does the widget.
    return TrelSupportManager::getInstance();
}

// Defined here because the header only forward-declares the strip's class, and the conversion to
// QWidget needs the full type.
QWidget *TrelMainWidget::printerStrip() const
{
    return printerInfoWidget;
}

// Tells the view, the slicer and the 3D preview the same tray size, so that what is shown and what
// is sliced agree. A part that is not made yet is skipped and not told later; init() therefore
// calls this at its very end.
void TrelMainWidget::applySmallTray(bool on)
{
    if (worldView) {
        // The line is switched off for both tray sizes; only the next call depends on the
        // argument.
        worldView->setShowLittleTrayLine(false);
        worldView->onSetMiniTray(on ? 1 : 0);
    }
    // Only stores a flag of the worker, also while a job runs in its thread.
    if (m_jobs.sliceWorker())
        m_jobs.sliceWorker()->onSetMiniTray(on);
    if (sliceView && sliceView->viewer3D())
        sliceView->viewer3D()->setMiniTray(on);
}

// Meant to run once per widget: a second run would make every panel, worker and connection again.
void TrelMainWidget::init()
{
    // 1-4: the stored indication, the look, the texts, the undo stack.
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("PrinterSetting"));
        // Inside the group this looks for PrinterSetting/ModelType. The 100 set when the key is
        // absent lasts only through the set-up steps below, until workFlowType is put back to 0.
        if (!settings.contains(QStringLiteral("ModelType")))
            workFlowType = 100;
    }
    setStyleSheet(QStringLiteral("background-color: rgb(26, 26, 26);"));
    // Fills m_texts before any panel or tool bar is made, so those built below can already read
    // it.
    retranslateText();
    undoStack = TrelModelInstanceManager::createUndoStack(this);
    setAcceptDrops(true);

    // 5-9: the view, the right-hand panel, both managers on the one undo stack.
    worldView = new TrelWorldView(this);
    worldView->setObjectName(QStringLiteral("mainView"));
    rightTools = new RightTools(worldView);
    rightTools->setFixedHeight(455);
    m_slides.rightToolsAnim = new QPropertyAnimation(rightTools, "pos", this);
    // With one stack for both managers, undo walks back through model and support edits in the
    // order they were made. shutDown() takes the stack away from both again.
    getModelInstanceManager()->setUndoRedoStack(undoStack);
    getSupportManager()->setUndoRedoStack(undoStack);
    new ModelCountFollower(this, getModelInstanceManager());
    wireAnimationsAndView();

    // 10-16: tool bars, step containers, frame, layout.
    InitTopTools();
    InitLeftTools();
    // Has to come after the view, which is the parent of the strips, and before the lines below
    // that use printSetting, printerInfoWidget and workFlowWidget unchecked.
    createToolWidgets();
    InitFrame();
    InitToolsWidgets();
    InitProbar();
    sliceView = new TrelSliceView(this);
    InitLayout();
    // The layout step holds the view and the preview side by side.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()); box && box->indexOf(sliceView) < 0)
        box->addWidget(sliceView);
    m_slides.printerInfoAnim = new QPropertyAnimation(printerInfoWidget, "pos", this);
    if (m_buttons.printSettingInfo)
        m_slides.printerInfoBtnAnim
            = new QPropertyAnimation(m_buttons.printSettingInfo, "pos", this);
    // The lambda reads the strip, handle and view from the members each time it runs. With the
    // widget as context, the connection ends when the widget does.
    m_wiring.wire(6, connect(
                         m_slides.printerInfoAnim, &QPropertyAnimation::finished, this,
                         [this] {
                             placeStripAfterSlide(printerInfoWidget, m_buttons.printSettingInfo,
                                                  worldView);
                         },
                         Qt::DirectConnection));

    // 17-18: the Settings step first, then no indication chosen.
    changeState(WorkFlowSetting);
    if (m_buttons.nextPrinterSetting)
        m_buttons.nextPrinterSetting->show();
    workFlowType = 0;
    workFlowWidget->setWorkFlowType(0);
    workFlowWidget->setWorkFlowTypeEnable(1);
    workFlowWidget->setWorkFlowButtonState(1);
    // The normal tray for now; applySmallTray() at the end of init() sets the one that fits the
    // indication.
    worldView->setShowLittleTrayLine(false);
    worldView->onSetMiniTray(0);
    dentalWin->showLayoutType(workFlowType);

    // 19-22: panels (the delegate in between), meta-types, mode 0, services.
    wirePanels();
    // Qt can queue an argument to another thread only if its type is registered; otherwise it
    // drops the call with a warning. The types are therefore registered before the threads start.
    TrelJobWorkers::registerQueuedTypes();
    onChangeOperationMode(TrelOperationMode::Default);
    wireServices();

    // 23-29: the job workers on the main worker thread.
    m_jobs.makeModelLoader();
    TrelModelLoader::registerMetaTypes();
    wireLoader();

    // Each worker is made before its wiring call: the wiring takes no worker as argument and has
    // to find it through m_jobs.
    m_jobs.makeStlExport();
    m_printJobs->wireStlExport();

    m_jobs.makeSupportGenerator(printSetting->m_ModelTypeName);
    m_supportTools->wireSupportGeneration();

    m_jobs.makeSceneExporter();
    TrelDB::registerMetaTypes();
    qRegisterMetaType<Profile>("Profile");
    qRegisterMetaType<TrelPrinterProperty>("TrelPrinterProperty");
    wireProjectWriter();

    rightTools->init();
    sliceView->updateViewByPrinterType();
    sliceView->hide();

    m_jobs.makeSlicer(getModelInstanceManager(), m_printJobs->sliceSupportSource());
    InitRightMenu();
    qRegisterMetaType<SliceInfo>("SliceInfo");
    m_printJobs->wireSlicer();

    m_jobs.makeArranger(getModelInstanceManager());
    m_printJobs->wireArranger();

    // 30-32: texts, the thread, the rows that need it running.
    retranslateUi(QStringLiteral("ALL"));
    // Started only now, so that no worker handles an event before the connections above exist.
    m_jobs.startWorkerThread();
    wireAfterStart();

    // 33-38: the Settings page's choice reaches the panel, the strip and the tray.
    if (workFlowWidget)
        workFlowWidget->setWorkFlowType(workFlowType);
    rightTools->onSetCurrentPrinterProperty(printSetting->m_currentPrinterProperty);
    rightTools->setProfile(printSetting->mCurrentProfile);
    // A copy, so the strip and the tray rule at the end use the same indication even if
    // setDefultPrinters() changes the page in between. The strip's last entry is the layer
    // thickness with two significant digits: 0.05 is shown as 0.05, and 0.1 as 0.1.
    const QString indication = printSetting->m_ModelTypeName;
    if (printerInfoWidget)
        printerInfoWidget->setmPrintSettingsInfo(
            {printSetting->m_currentPrinterProperty.printerType.type,
             printSetting->m_currentPrinterProperty.alias, indication,
             QString::number(double(printSetting->mCurrentProfile.slice.thickness), 'g', 2)});
    printSetting->setDefultPrinters();
    if (m_buttons.printSettingInfo)
        m_buttons.printSettingInfo->setFixedSize(80, 13);
    applySmallTray(TrelFrameRules::usesSmallTray(indication));
}

// Needs worldView, the parent of the strips and information panels. The Settings page and the step
// bar are children of the widget itself instead.
void TrelMainWidget::createToolWidgets()
{
    printSetting = new TrelPrintSetting(this);
    printSetting->setWindowFlags(Qt::WindowFlags(0xd800));
    printSetting->setAttribute(Qt::WA_TranslucentBackground);
    auto strip = [this](const char *name) {
        auto *widget = new QWidget(worldView);
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    openFileWidget = strip("openFileWidget");
    openFileWidget->setWindowFlags(Qt::WindowFlags(0xd800));
    openFileWidget->setAttribute(Qt::WA_TranslucentBackground);
    designToolWidget = strip("designToolWidget");
    designToolWidget->setAttribute(Qt::WA_TranslucentBackground);
    scanToModelToolWidget = strip("scanToModelToolWidget");
    layoutToolWidget = strip("layoutToolWidget");
    supportToolWidget = strip("supportToolWidget");
    sliceToolWidget = strip("sliceToolWidget");
    printerInfoWidget = new printerSettingInfoWidget(worldView);
    printerInfoWidget->hide();
    workFlowInfoPanel = new workFlowInfoWnd(worldView);
    workFlowInfoPanel->setObjectName(QStringLiteral("workFlowTipsWidget"));
    workFlowInfoPanel->hide();
    workFlowWidget = new TrelWorkFlowWidget(this);
}

// tr() translates at the moment of the call, so after a language change the stored texts stay in
// the old language until this runs again. The English wording is also the lookup key: changing it
// here loses the translation until the catalogues follow.
void TrelMainWidget::retranslateText()
{
    m_texts.strSaveQuestion = tr("Would you like to save current project?");
    m_texts.strSave = tr("Save");
    m_texts.strSaveAs = tr("Save as");
    m_texts.strExportSTL = tr("Export STL");
    m_texts.strWarning = tr("Warning");
    m_texts.strOK = tr("OK");
    m_texts.strUnknownPrinter = tr("Unknown Printer:");
    m_texts.strError = tr("Error");
    m_texts.strMultipleSlc = tr("Cannot open multiple SLC files at the same time.");
    m_texts.strMultipleTslr = tr("Cannot open multiple TSLR files at the same time.");
    m_texts.strMultipleProject = tr("Cannot open multiple Project files at the same time.");
    m_texts.strInformation = tr("Information");
    m_texts.strIsError = tr(" is error!");
    m_texts.strDefectiveModel = tr("Defective Model");
    m_texts.strRepair = tr("Repair");
    m_texts.strIgnore = tr("Ignore");
    m_texts.strTooBig
        = tr("The model is too big, would you like to shrink it to fit in the printing area?");
    m_texts.strYes = tr("Yes");
    m_texts.strNo = tr("No");
    m_texts.strCancel = tr("Cancel");
    m_texts.strInInches
        = tr("The model appears very small and maybe it is in inches.Would you like to "
             "scale it form inches to millimeters?");
    m_texts.strNewProject = tr("New Project");
    m_texts.strIsDefective = tr(" is defective, repair with built-in auto-repair?");
    m_texts.strFileError = tr("File Error");
    m_texts.strFileCorrupt = tr("File is corrupt and cannot be opened.");
    m_texts.strBusy = tr("TREL Dental is busy, try again later.");
    m_texts.strNotFullyRepaired
        = tr("The model could not be fully repaired. Please check slice layers "
             "before printing. ");
    m_texts.strOpen = tr("Open");
    m_texts.strOpenGLError = tr("OpenGL Error");
    m_texts.strOpenGLTooLow
        = tr("Your OpenGL version is too low to display the graph. OpenGL 2.1 or "
             "higher is required. Please upgrade graphical drivers.");
    m_texts.strKeepCoordinates = tr("Keep Original Coordinates");
    m_texts.strOlderProject
        = tr("This project file was generated by an older version. You need to select "
             "printer, implication and material in the Settings.");
}

// Shows the texts as retranslateText() last stored them, in a box without a parent.
void TrelMainWidget::promptErrorAboutOpengl()
{
    TrelMessageBox::error(nullptr, QPoint(), m_texts.strOpenGLError, m_texts.strOpenGLTooLow,
                          m_texts.strOK);
}

// Emits only when three things hold: the status is true, the right-hand panel has finished
// updating its printer data, and the scene is dirty. A mere selection gives true with a clean
// scene, so nothing is emitted.
void TrelMainWidget::undo_redoStatusChanged(bool status)
{
    // Selections are undo steps too, but only a real change is an unsaved one.
    if (status && rightTools && rightTools->getUpdatPrinterInfoFinished()
        && Singleton<TrelSceneInfoManager>::getInstance()->isDirty())
        emit modelChanged(QStringLiteral("modelChanged"), true);
}

// Reached through the frame interface, from TrelLayoutUIDelegate among others. The slicing button
// belongs to the right-hand panel, so it is switched by emitting that panel's own signal.
void TrelMainWidget::onHaveModel()
{
    btnsetEnabled(true);
    if (m_buttons.topToolNew)
        m_buttons.topToolNew->setEnabled(true);
    if (rightTools)
        emit rightTools->slicingBtnEnabled(true);
}

// Open is enabled explicitly, since with an empty scene the user needs it to get a model back.
void TrelMainWidget::onNotHaveModel()
{
    if (m_buttons.topToolOpen)
        m_buttons.topToolOpen->setEnabled(true);
    btnsetEnabled(false);
    if (rightTools)
        emit rightTools->slicingBtnEnabled(false);
}

// Also works when init() never ran: the delegate, undo stack and progress bar are then null and
// their steps are skipped.
void TrelMainWidget::shutDown()
{
    cancelJobFlags();
    TrelModelInstanceManager *instances = getModelInstanceManager();
    // Comes before the panels, delegate and undo stack are detached, so that jobs do not run on
    // while these are taken away.
    m_jobs.stop(instances);

    releaseFramePanels();
    if (layoutUIDelegate) {
        // Both managers were given a plain pointer, while the delegate itself goes with the
        // widget's shared pointer.
        instances->unregisterUIDelegate(layoutUIDelegate.data());
        getSupportManager()->removeUIDelegate(layoutUIDelegate.data());
    }
    if (undoStack) {
        instances->setUndoRedoStack(nullptr);
        getSupportManager()->setUndoRedoStack(nullptr);
    }
    // Cleared only while it still points to this widget's bar, so that a bar set by someone else
    // stays in place.
    if (m_progressBar && probar_wid == m_progressBar)
        probar_wid = nullptr;
}

// Here rather than among the other moc files: the repair records' pointer declaration
// must come before any other use of the instance pointer's meta-type.
#include "moc_TrelMainWidget.cpp"
