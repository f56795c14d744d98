#include "workflow/TrelMainWidget.h"

#include "arrange/TrelArrangeWorkers.h"
#include "arrange/TrelModelLayout.h"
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
#include "workflow/TrelLayoutUIDelegate.h"
#include "workflow/TrelWorkFlowWidget.h"
#include "workflow/printerSettingInfoWidget.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QUndoStack>

TrelMainWidget::TrelMainWidget(QWidget *parent)
    : QWidget(parent, Qt::WindowFlags())
{}

TrelMainWidget::~TrelMainWidget()
{
    shutDown();
}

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

QWidget *TrelMainWidget::printerStrip() const
{
    return printerInfoWidget;
}

bool TrelMainWidget::usesSmallTray(const QString &indication)
{
    return indication == QLatin1String("Permanent C&B")
           || indication == QLatin1String("Temporary C&B");
}

void TrelMainWidget::applySmallTray(bool on)
{
    if (worldView) {
        worldView->setShowLittleTrayLine(false);
        worldView->onSetMiniTray(on ? 1 : 0);
    }
    // Only stores a flag of the worker, also while a job runs in its thread.
    if (sliceWorker)
        sliceWorker->onSetMiniTray(on);
    if (sliceView && sliceView->viewer3D())
        sliceView->viewer3D()->setMiniTray(on);
}

void TrelMainWidget::init()
{
    // 1-4: the stored indication, the look, the texts, the undo stack.
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("PrinterSetting"));
        if (!settings.contains(QStringLiteral("ModelType")))
            workFlowType = 100;
    }
    setStyleSheet(QStringLiteral("background-color: rgb(26, 26, 26);"));
    retranslateText();
    undoStack = TrelModelInstanceManager::createUndoStack(this);
    setAcceptDrops(true);

    // 5-9: the view, the right-hand panel, both managers on the one undo stack.
    worldView = new TrelWorldView(this);
    worldView->setObjectName(QStringLiteral("mainView"));
    rightTools = new RightTools(worldView);
    rightTools->setFixedHeight(455);
    rightToolsAnim = new QPropertyAnimation(rightTools, "pos", this);
    getModelInstanceManager()->setUndoRedoStack(undoStack);
    getSupportManager()->setUndoRedoStack(undoStack);
    wireAnimationsAndView();

    // 10-16: tool bars, step containers, frame, layout.
    InitTopTools();
    InitLeftTools();
    createToolWidgets();
    InitFrame();
    InitToolsWidgets();
    InitProbar();
    sliceView = new TrelSliceView(this);
    InitLayout();
    // The layout step holds the view and the preview side by side.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()); box && box->indexOf(sliceView) < 0)
        box->addWidget(sliceView);
    printerInfoAnim = new QPropertyAnimation(printerInfoWidget, "pos", this);
    if (printSettingInfo)
        printerInfoBtnAnim = new QPropertyAnimation(printSettingInfo, "pos", this);
    wire(6, connect(
                printerInfoAnim, &QPropertyAnimation::finished, this,
                [this] { placePrinterStripAfterSlide(); }, Qt::DirectConnection));

    // 17-18: the Settings step first, then no indication chosen.
    changeState(WorkFlowSetting);
    if (nextPrinterSetting)
        nextPrinterSetting->show();
    workFlowType = 0;
    workFlowWidget->setWorkFlowType(0);
    workFlowWidget->setWorkFlowTypeEnable(1);
    workFlowWidget->setWorkFlowButtonState(1);
    worldView->setShowLittleTrayLine(false);
    worldView->onSetMiniTray(0);
    // The dental arrangement panel's showLayoutType waits for that panel.

    // 19-22: panels (the delegate in between), meta-types, mode 0, services.
    wirePanels();
    registerEarlyMetaTypes();
    onChangeOperationMode(TrelOperationMode::Default);
    wireServices();

    // 23-29: the job workers on the main worker thread.
    modelLoader = new TrelModelLoader;
    modelLoader->moveToThread(&workerThread);
    TrelModelLoader::registerMetaTypes();
    wireLoader();

    stlExport = new TrelSTLExport;
    wireStlExport();

    createSupports = new TrelCreateSupports;
    createSupports->setSupportModelType(printSetting->m_ModelTypeName);
    createSupports->moveToThread(&workerThread);
    wireSupportGeneration();

    sceneExporter = new TrelSceneExporter;
    sceneExporter->moveToThread(&workerThread);
    TrelDB::registerMetaTypes();
    qRegisterMetaType<Profile>("Profile");
    qRegisterMetaType<TrelPrinterProperty>("TrelPrinterProperty");
    wireProjectWriter();

    rightTools->init();
    sliceView->updateViewByPrinterType();
    sliceView->hide();

    sliceWorker = new TrelSliceWoker;
    m_sliceSupportSource = std::make_unique<TrelSupportSliceSource>(getSupportManager());
    sliceWorker->setModelInstanceManager(getModelInstanceManager());
    sliceWorker->setSupportManager(m_sliceSupportSource.get());
    getModelInstanceManager()->registerSliceNameListener(sliceWorker);
    sliceWorker->moveToThread(&workerThread);
    InitRightMenu();
    qRegisterMetaType<SliceInfo>("SliceInfo");
    wireSlicer();

    modelLayout = new TrelModelLayout;
    modelLayout->setModelInstanceManager(getModelInstanceManager());
    modelLayout->moveToThread(&workerThread);
    wireArranger();

    // 30-32: texts, the thread, the rows that need it running.
    retranslateUi(QStringLiteral("ALL"));
    workerThread.start(QThread::InheritPriority);
    wireAfterStart();

    // 33-38: the Settings page's choice reaches the panel, the strip and the tray.
    if (workFlowWidget)
        workFlowWidget->setWorkFlowType(workFlowType);
    rightTools->onSetCurrentPrinterProperty(printSetting->m_currentPrinterProperty);
    rightTools->setProfile(printSetting->mCurrentProfile);
    const QString indication = printSetting->m_ModelTypeName;
    if (printerInfoWidget)
        printerInfoWidget->setmPrintSettingsInfo(
            {printSetting->m_currentPrinterProperty.printerType.type,
             printSetting->m_currentPrinterProperty.alias, indication,
             QString::number(double(printSetting->mCurrentProfile.slice.thickness), 'g', 2)});
    printSetting->setDefultPrinters();
    if (printSettingInfo)
        printSettingInfo->setFixedSize(80, 13);
    applySmallTray(usesSmallTray(indication));
}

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

void TrelMainWidget::retranslateText()
{
    strSaveQuestion = tr("Would you like to save current project?");
    strSave = tr("Save");
    strSaveAs = tr("Save as");
    strExportSTL = tr("Export STL");
    strWarning = tr("Warning");
    strOK = tr("OK");
    strUnknownPrinter = tr("Unknown Printer:");
    strError = tr("Error");
    strMultipleSlc = tr("Cannot open multiple SLC files at the same time.");
    strMultipleTslr = tr("Cannot open multiple TSLR files at the same time.");
    strMultipleProject = tr("Cannot open multiple Project files at the same time.");
    strInformation = tr("Information");
    strIsError = tr(" is error!");
    strDefectiveModel = tr("Defective Model");
    strRepair = tr("Repair");
    strIgnore = tr("Ignore");
    strTooBig
        = tr("The model is too big, would you like to shrink it to fit in the printing area?");
    strYes = tr("Yes");
    strNo = tr("No");
    strInInches = tr("The model appears very small and maybe it is in inches.Would you like to "
                     "scale it form inches to millimeters?");
    strNewProject = tr("New Project");
    strIsDefective = tr(" is defective, repair with built-in auto-repair?");
    strFileError = tr("File Error");
    strFileCorrupt = tr("File is corrupt and cannot be opened.");
    strBusy = tr("TREL Dental is busy, try again later.");
    strNotFullyRepaired = tr("The model could not be fully repaired. Please check slice layers "
                             "before printing. ");
    strOpen = tr("Open");
    strOpenGLError = tr("OpenGL Error");
    strOpenGLTooLow = tr("Your OpenGL version is too low to display the graph. OpenGL 2.1 or "
                         "higher is required. Please upgrade graphical drivers.");
    strKeepCoordinates = tr("Keep Original Coordinates");
    strOlderProject = tr("This project file was generated by an older version. You need to select "
                         "printer, implication and material in the Settings.");
}

void TrelMainWidget::promptErrorAboutOpengl()
{
    TrelMessageBox::error(nullptr, QPoint(), strOpenGLError, strOpenGLTooLow, strOK);
}

void TrelMainWidget::undo_redoStatusChanged(bool status)
{
    if (status && rightTools && rightTools->getUpdatPrinterInfoFinished())
        emit modelChanged(QStringLiteral("modelChanged"), true);
}

void TrelMainWidget::onHaveModel()
{
    btnsetEnabled(true);
    if (topToolNew)
        topToolNew->setEnabled(true);
    if (rightTools)
        emit rightTools->slicingBtnEnabled(true);
}

void TrelMainWidget::onNotHaveModel()
{
    if (topToolOpen)
        topToolOpen->setEnabled(true);
    btnsetEnabled(false);
    if (rightTools)
        emit rightTools->slicingBtnEnabled(false);
}

void TrelMainWidget::shutDown()
{
    // Every flag first, so that no job waits for another's wait; then the threads.
    cancelJobFlags();
    // The mesh worker's cancel is only recorded; its calls to this thread end here.
    if (meshWorker)
        meshWorker->endSceneCalls();

    TrelModelInstanceManager *instances = getModelInstanceManager();
    if (sliceWorker)
        instances->unRegisterSliceNameListener(sliceWorker);
    workerThread.quit();
    workerThread.wait();
    // The loader, writer, slicer, arranger and repair worker went with the thread.
    modelLoader = nullptr;
    sceneExporter = nullptr;
    sliceWorker = nullptr;
    modelLayout = nullptr;
    modelRepair = nullptr;
    if (stlExport) {
        stlExport->quit();
        stlExport->wait();
        delete stlExport;
        stlExport = nullptr;
    }
    // The tool workers ask this thread for the scene only by calls they give up once
    // cancelled, so their threads end without this one serving them.
    for (QThread *thread : std::as_const(toolThreads)) {
        thread->quit();
        thread->wait();
    }
    meshWorker = nullptr; // went with its thread

    releaseFramePanels();
    if (layoutUIDelegate) {
        instances->unregisterUIDelegate(layoutUIDelegate.data());
        getSupportManager()->removeUIDelegate(layoutUIDelegate.data());
    }
    if (undoStack) {
        instances->setUndoRedoStack(nullptr);
        getSupportManager()->setUndoRedoStack(nullptr);
    }
    if (m_progressBar && probar_wid == m_progressBar)
        probar_wid = nullptr;
}

// Here rather than among the other moc files: the repair records' pointer declaration
// must come before any other use of the instance pointer's meta-type.
#include "moc_TrelMainWidget.cpp"
