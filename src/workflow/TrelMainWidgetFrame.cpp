#include "workflow/TrelMainWidget.h"

#include "arrange/TrelDantalModlePosSeting.h"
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
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelMeshToolEntries.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "meshtools/ui/TrelBoolDiffDialog.h"
#include "meshtools/ui/TrelDigHoleWidget.h"
#include "meshtools/ui/TrelSpliteView.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "slice/ui/TrelSliceView.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportManager.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelMessageBox.h"
#include "workflow/RightTools.h"
#include "workflow/TrelCopyUI.h"
#include "workflow/TrelWorkFlowWidget.h"

#include <QDebug>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QThread>
#include <QUndoStack>

// The tool panels and tool workers of the frame, and the handlers of the tool results.

namespace {

void checked(const QMetaObject::Connection &connection, const char *what)
{
    if (!connection)
        qWarning("TrelMainWidget: the frame's connection %s could not be made", what);
}

} // namespace

void TrelMainWidget::InitFrame()
{
    TrelModelInstanceManager *instances = getModelInstanceManager();
    TrelSupportManager *supports = getSupportManager();
    makeSlidePanels();
    makeViewPanels();

    // The repair of defective models of a load runs on the main worker thread.
    m_jobs.modelRepair = new TrelModelRepair;
    m_jobs.modelRepair->setInstanceManager(instances);
    m_jobs.modelRepair->moveToThread(&m_jobs.workerThread);
    wireFrame('G', 9,
              connect(&m_jobs.workerThread, &QThread::finished, m_jobs.modelRepair,
                      &QObject::deleteLater));
    wireFrame(
        'G', 5,
        connect(this, &TrelMainWidget::repair, m_jobs.modelRepair, &TrelModelRepair::CGALrepair));
    wireFrame('G', 6,
              connect(this, &TrelMainWidget::setModelInstance, m_jobs.modelRepair,
                      &TrelModelRepair::setModelInstance));
    wireFrame('G', 7,
              connect(m_jobs.modelRepair, &TrelModelRepair::cancelRepairTask, this,
                      &TrelMainWidget::repairFailed));
    wireFrame('G', 8,
              connect(m_jobs.modelRepair, &TrelModelRepair::repairFinished, this,
                      &TrelMainWidget::repairFinished));

    wireFrame('M', 4,
              connect(supportPanel, &TrelSupportUIContainer::updateWidgetSize, this,
                      &TrelMainWidget::updateWidgetsSize));
    wireFrame('M', 5,
              connect(supportPanel, &TrelSupportUIContainer::changeOperationMode, this,
                      &TrelMainWidget::onChangeOperationMode));
    emit updateWidgetsSize();
    supportPanel->setModelInstanceObserver(instances);
    supportPanel->setSupportInstanceObserver(supports);
    instances->registerUIDelegate(supportPanel);
    supports->addUIDelegate(supportPanel);

    // The model list follows the scene, and the scene the list's requests.
    instances->setModelManagerWid(rightTools);
    wireFrame('M', 6,
              connect(rightTools, &RightTools::opereteModelInstances, this,
                      &TrelMainWidget::procOpereteModelInstances));
    wireFrame('M', 7,
              connect(rightTools, &RightTools::selectOrNotSelectModelItem, this,
                      &TrelMainWidget::procSelectOrNotSelectInstance));
    wireFrame('M', 8,
              connect(m_jobs.modelRepair, &TrelModelRepair::repairFinish1, rightTools,
                      &RightTools::refresh_NeedRetopo));

    instances->registerUIDelegate(copyUI);
    wireFrame('M', 1, connect(copyUI, &TrelCopyUI::sendCopyModelNumber, this, [this](int count) {
                  for (int i = 0; i < count; ++i)
                      rightTools->procInstancesCopy();
                  rightTools->setUIListWidgetCurrentRow(0);
              }));

    // The tool threads are appended in the order they start: text, mesh processing,
    // drilling, split, hollow.
    makeTextTool();
    // A tool request locks the window until its job's end unlocks it.
    wireFrame(
        'L', 3,
        connect(this, &TrelMainWidget::setUIstate, this, &TrelMainWidget::updateUIWhenBoolOperate));
    wireFrame(
        'L', 4,
        connect(this, &TrelMainWidget::endUIset, this, &TrelMainWidget::updateUIAfterBoolOperate));
    makeMeshWorker();
    makeMeshPanels();
    wireSurfaceTools();

    // The dental arrangement engine; it gets its context when the view has one. Its jobs
    // hand their poses back here, where they become one undo step.
    m_jobs.dentalArranger = new TrelDantalModlePosSeting;
    m_jobs.dentalArranger->setModel(instances);
    m_jobs.dentalArranger->moveToThread(&m_jobs.workerThread);
    checked(connect(&m_jobs.workerThread, &QThread::finished, m_jobs.dentalArranger,
                    &QObject::deleteLater),
            "finished/deleteLater of the arrangement engine");
    // A click into the view in mode 12 asks for a fresh context.
    wireFrame('B', 9,
              connect(worldView, &TrelWorldView::sig_OpenglContext, this,
                      &TrelMainWidget::onArragementCobtextConstruced));
    checked(connect(m_jobs.dentalArranger, &TrelDantalModlePosSeting::sig_posturesReady, this,
                    &TrelMainWidget::onDentalPosturesReady, Qt::QueuedConnection),
            "sig_posturesReady/onDentalPosturesReady");
    makeDentalPanel();
    makeInlayAndEditorPanels();
    wireEditorTools();
    makeDeveloperPanels();
    makeQuickPrintPanel();
    // Registered once already: the managers keep one entry, so each is told once.
    instances->registerUIDelegate(digHoleWidget);
    instances->registerUIDelegate(spliteView);

    for (QThread *thread : std::as_const(m_jobs.toolThreads))
        thread->start(QThread::InheritPriority);
}

void TrelMainWidget::makeMeshWorker()
{
    TrelModelInstanceManager *instances = getModelInstanceManager();
    instances->setMeshToolHooks(TrelMeshToolEntries::instance());

    // The worker's thread comes second, after the text worker's.
    m_jobs.meshWorker = new TrelModelDataToOffFormat;
    m_jobs.meshWorker->setModelInstanceManager(instances);
    auto *thread = new QThread(this);
    m_jobs.toolThreads.append(thread);
    m_jobs.meshWorker->moveToThread(thread);
    m_jobs.meshWorker->worldView = worldView;
    // Gone with its thread, so that it never outlives the thread it was moved to.
    connect(thread, &QThread::finished, m_jobs.meshWorker, &QObject::deleteLater);

    wireFrame('D', 3,
              connect(this, &TrelMainWidget::scanDentalModelForReapair, m_jobs.meshWorker,
                      &TrelModelDataToOffFormat::repairScanModelAndFairHole));
    wireFrame('D', 4,
              connect(this, &TrelMainWidget::scanDentalModelListForReapair, m_jobs.meshWorker,
                      &TrelModelDataToOffFormat::repairScanModelListAndFairHole));
    wireFrame('D', 5,
              connect(m_jobs.meshWorker, &TrelModelDataToOffFormat::reapairScanDentalModelFinsh,
                      this, &TrelMainWidget::onReapairScanDentalModelFinsh));
    wireFrame('D', 6,
              connect(m_jobs.meshWorker, &TrelModelDataToOffFormat::cannotReapairScanDentalModel,
                      this, &TrelMainWidget::onCannotReapairScanDentalModel));
    wireFrame('D', 9,
              connect(m_jobs.meshWorker,
                      &TrelModelDataToOffFormat::unionReapairScanDentalModelFinsh, this,
                      [this](TrelModelInstance *instance, QList<bool> steps, float a, float b,
                             QList<QVector3D> points) {
                          onUnionReapairScanDentalModelFinsh(instance, steps, a, b, points);
                      }));
    wireFrame('K', 3,
              connect(m_jobs.meshWorker, &TrelModelDataToOffFormat::sig_DeleteSelectInstances, this,
                      [this](const QList<TrelModelInstance *> &replaced) {
                          getModelInstanceManager()->removeinstanceList(replaced);
                      }));
    wireFrame('M', 9,
              connect(m_jobs.meshWorker, &TrelModelDataToOffFormat::repairFinish1, rightTools,
                      &RightTools::refresh_NeedRetopo));
    // A result and the models it replaces arrive together and make one undo step.
    connect(m_jobs.meshWorker, &TrelModelDataToOffFormat::BoolOperateModelReplacing, this,
            &TrelMainWidget::onBoolOperateReplacingModelFinished);
    connect(m_jobs.meshWorker, &TrelModelDataToOffFormat::taskCanceled, this,
            &TrelMainWidget::onLoadingCanceled);
    // Nothing starts the worker's quit timer, so this never runs; kept as the worker
    // announces it.
    connect(m_jobs.meshWorker, &TrelModelDataToOffFormat::quitWorkThread, this, [this] {
        m_jobs.workerThread.quit();
        qDebug() << "ssssssssssss111111111111";
    });
}

void TrelMainWidget::onBoolOperateReplacingModelFinished(TrelModelLoader::ModelInfo info,
                                                         QList<TrelModelInstance *> replaced)
{
    replaceModels(info, replaced, false);
}

void TrelMainWidget::onHollowResult(TrelModelLoader::ModelInfo info)
{
    flushHollowResult();
    m_hollowResult = info;
    m_hollowResultWaiting = true;
}

void TrelMainWidget::flushHollowResult()
{
    if (!m_hollowResultWaiting)
        return;
    m_hollowResultWaiting = false;
    const TrelModelLoader::ModelInfo info = m_hollowResult;
    m_hollowResult = {};
    onBoolOperateLoadingModelFinished(info, true);
}

void TrelMainWidget::onSplitReplacing(TrelModelLoader::ModelInfo info,
                                      QList<TrelModelInstance *> replaced)
{
    replaceModels(info, replaced, true);
}

void TrelMainWidget::replaceModels(const TrelModelLoader::ModelInfo &info,
                                   const QList<TrelModelInstance *> &replaced, bool withSupports)
{
    TrelModelInstanceManager *manager = getModelInstanceManager();
    QList<TrelModelInstance *> present;
    for (TrelModelInstance *instance : std::as_const(replaced))
        if (manager->getEntryByInstance(instance))
            present << instance;
    manager->beginBoolOperation();
    if (withSupports && !present.isEmpty())
        manager->removeSupportGroupsFromFixInstances(present);
    onBoolOperateLoadingModelFinished(info, true);
    if (!present.isEmpty())
        manager->removeinstanceList(present);
    manager->endBoolOperation();
}

void TrelMainWidget::makeMeshPanels()
{
    TrelModelInstanceManager *instances = getModelInstanceManager();

    repairModelWnd->setInstanceManager(instances);
    instances->registerUIDelegate(repairModelWnd);
    if (m_jobs.meshWorker) {
        wireFrame('G', 1,
                  connect(repairModelWnd, &TrelRepairModelWnd::sigCGALRepairModel,
                          m_jobs.meshWorker, &TrelModelDataToOffFormat::repairModel));
        wireFrame('G', 2,
                  connect(m_jobs.meshWorker, &TrelModelDataToOffFormat::repairFinish,
                          repairModelWnd, &TrelRepairModelWnd::onRepairModel_Finished));
        wireFrame('L', 6,
                  connect(repairModelWnd, &TrelRepairModelWnd::sigCGALRepairModel, this,
                          &TrelMainWidget::onSetWorkFlowStateDisable));
    }
    wireFrame('G', 3,
              connect(repairModelWnd, &TrelRepairModelWnd::finishRepairModel, this,
                      &TrelMainWidget::updateUIAfterBoolOperate));
    wireFrame('G', 4,
              connect(repairModelWnd, &TrelRepairModelWnd::updateWorldView, this,
                      &TrelMainWidget::updateWorldView));

    // The A-B dialog; the developer panel that opens it and takes its updatUI comes later.
    if (m_jobs.meshWorker)
        wireFrame('I', 2,
                  connect(boolDiffDialog, &TrelBoolDiffDialog::sigDiffModel, m_jobs.meshWorker,
                          &TrelModelDataToOffFormat::diffTwoModel));
    checked(connect(boolDiffDialog, &TrelBoolDiffDialog::sigRigidRegistMode, this,
                    &TrelMainWidget::onsigRigidRegistMode),
            "sigRigidRegistMode/onsigRigidRegistMode");

    // Its requests reach the view's trimming tools (wireSurfaceTools).
    triangleWidget->setObjectName(QStringLiteral("ModelTrangleSeltctWidget"));
    instances->registerUIDelegate(triangleWidget);

    makeDrillingTool(instances);

    // The split tool: its panel, and the process-wide helper (made by the view) on a tool
    // thread of its own, after the drilling one and before the hollowing one.
    spliteView->setInstanceManager(instances);
    instances->registerUIDelegate(spliteView);
    TrelModeSpliteHelper *splitHelper = TrelModeSpliteHelper::GetInstance();
    splitHelper->setModelInstanceManager(instances);
    trelConnectSpliteView(splitHelper, spliteView);
    auto *splitThread = new QThread(this);
    m_jobs.toolThreads.append(splitThread);
    splitHelper->moveToThread(splitThread);
    splitHelper->setWorldView(worldView);
    m_jobs.splitHelper = splitHelper;
    wireFrame('F', 1,
              connect(spliteView, &TrelSpliteView::sig_init, splitHelper,
                      &TrelModeSpliteHelper::slot_init));
    wireFrame('F', 5,
              connect(worldView, &TrelWorldView::setPlanePos2, spliteView,
                      &TrelSpliteView::onSetPlanePos2));
    wireFrame('F', 7,
              connect(worldView, &TrelWorldView::clipBtnEnable, spliteView,
                      &TrelSpliteView::onSpliteBtnEnable));
    wireFrame('F', 8,
              connect(splitHelper, &TrelModeSpliteHelper::spliteFinish, this,
                      &TrelMainWidget::onSpliteFinish));
    wireFrame('F', 9,
              connect(splitHelper, &TrelModeSpliteHelper::cannotSplit, this,
                      &TrelMainWidget::onCannotsplit));
    wireFrame('F', 2,
              connect(spliteView, &TrelSpliteView::clipPlaneSet, worldView,
                      &TrelWorldView::onClipPlaneSet));
    wireFrame('F', 3,
              connect(spliteView, &TrelSpliteView::canSpliteModel, worldView,
                      &TrelWorldView::onSpliteModle));
    // The cut runs on the helper's thread with the plane the view placed.
    wireFrame('F', 4,
              connect(worldView, &TrelWorldView::BoolSplite1, splitHelper,
                      &TrelModeSpliteHelper::Splite));
    wireFrame('F', 6,
              connect(worldView, &TrelWorldView::setSpliteBntDisable, spliteView,
                      &TrelSpliteView::onSpliteBtnDisable));
    wireFrame(
        'F', 10,
        connect(this, &TrelMainWidget::canSpliteModel, worldView, &TrelWorldView::onSpliteModle));
    wireFrame('L', 8,
              connect(worldView, &TrelWorldView::BoolSplite1, this,
                      &TrelMainWidget::onSetWorkFlowStateDisable));
    wireFrame('D', 12,
              connect(this, &TrelMainWidget::unionSplite, splitHelper,
                      [splitHelper](TrelModelInstance *instance, QList<bool> steps, float a,
                                    float b, QList<QVector3D> points) {
                          splitHelper->UnionSplite(instance, steps, a, b, points);
                      }));
    // The parts and the models they stand in for, with those models' supports, are one
    // undo step.
    wireFrame('K', 2,
              connect(splitHelper, &TrelModeSpliteHelper::BoolOperateModelReplacing, this,
                      &TrelMainWidget::onSplitReplacing));

    // Shown by mode 13 once the tool panels are placed; until then only the view's plane
    // buttons reach it.
    instances->registerUIDelegate(scanDentalForm);
    wireFrame('D', 18,
              connect(worldView, &TrelWorldView::setPlanePos, scanDentalForm,
                      &TrelScanDentalModelReapairForm::onSetPlanePos));
    wireFrame('D', 19,
              connect(worldView, &TrelWorldView::haveReferencePlane, scanDentalForm,
                      &TrelScanDentalModelReapairForm::onHaveReferencePlane));
    wireFrame('D', 28,
              connect(scanDentalForm, &TrelScanDentalModelReapairForm::deleteEdgeTrangleFace,
                      worldView, &TrelWorldView::onDeleteEdgeTrangleFace));
    wireFrame('D', 1,
              connect(worldView, &TrelWorldView::scanDentalModelReapair, this,
                      &TrelMainWidget::onSelectScanModelForReapair));
    wireFrame('D', 2,
              connect(worldView, &TrelWorldView::scanDentalModelListReapair, this,
                      &TrelMainWidget::onSelectScanModelListForReapair));
    wireFrame('D', 7,
              connect(this, &TrelMainWidget::canReclickReapairScanDentalModel, worldView,
                      &TrelWorldView::onCanReclickReapairScanDentalModel));
    wireFrame('D', 8,
              connect(worldView, &TrelWorldView::unionScanRepairHollowSpiliteDigHole,
                      m_jobs.meshWorker,
                      &TrelModelDataToOffFormat::repairScanModelHollowSpliteDighole));
    wireFrame('D', 17,
              connect(worldView, &TrelWorldView::setScanDentalBntDisable, scanDentalForm,
                      &TrelScanDentalModelReapairForm::onScanDentalBtnDisable));
    wireFrame('D', 20,
              connect(worldView, &TrelWorldView::setPlaneNormalAndPoint, scanDentalForm,
                      &TrelScanDentalModelReapairForm::onSetPlaneNormalAndPoint));
    wireFrame('D', 21,
              connect(scanDentalForm, &TrelScanDentalModelReapairForm::reapairScanModel, worldView,
                      &TrelWorldView::onWigetButtonClickRepairScan));
    wireFrame('D', 22,
              connect(scanDentalForm, &TrelScanDentalModelReapairForm::setPlanePosition, worldView,
                      &TrelWorldView::onChangeHelperPlanePosiztion));
    wireFrame('D', 23,
              connect(scanDentalForm, &TrelScanDentalModelReapairForm::setBaseHight, worldView,
                      &TrelWorldView::onSetBaseHeight));
    wireFrame('D', 24,
              connect(scanDentalForm, &TrelScanDentalModelReapairForm::setAllValue, worldView,
                      &TrelWorldView::onSetAllValue));
    wireFrame('D', 25,
              connect(scanDentalForm, &TrelScanDentalModelReapairForm::referencePlaneSet, worldView,
                      &TrelWorldView::onReferencePlaneSet));
    wireFrame('D', 26,
              connect(scanDentalForm, &TrelScanDentalModelReapairForm::adjustReferencePlane,
                      worldView, &TrelWorldView::onAdjustReferencePlane));
    wireFrame('D', 27,
              connect(scanDentalForm, &TrelScanDentalModelReapairForm::AffirmAdjustReferencePlane,
                      worldView, &TrelWorldView::onAffirmAdjustReferencePlane));
    wireFrame('D', 29,
              connect(this, &TrelMainWidget::referencePlaneAdjust, worldView,
                      &TrelWorldView::onReferencePlaneSet));
    wireFrame('L', 10,
              connect(this, &TrelMainWidget::scanDentalModelForReapair, this,
                      &TrelMainWidget::onSetWorkFlowStateDisable));

    instances->registerUIDelegate(hollowUI);
    // The widget's own worker, gone with its thread, so that no worker outlives the
    // thread it was moved to.
    trelHollow::registerMetaTypes();
    auto *hollow = new trelHollow;
    hollow->setInstanceManager(instances);
    auto *hollowThread = new QThread(this);
    m_jobs.toolThreads.append(hollowThread);
    hollow->moveToThread(hollowThread);
    m_jobs.hollowWorker = hollow;
    checked(connect(hollowThread, &QThread::finished, hollow, &QObject::deleteLater),
            "finished/deleteLater of the hollowing worker");
    wireFrame('H', 1, connect(hollowUI, &TrelHollowUI::sigHollow, this, &TrelMainWidget::onHollow));
    wireFrame('L', 7,
              connect(hollowUI, &TrelHollowUI::sigHollow, this,
                      &TrelMainWidget::onSetWorkFlowStateDisable));
    // Directly, ahead of the queued start: a cancel from the request on reaches it.
    checked(connect(this, &TrelMainWidget::Hollow, hollow, &trelHollow::hollowRequested,
                    Qt::DirectConnection),
            "Hollow/hollowRequested");
    wireFrame('H', 2, connect(this, &TrelMainWidget::Hollow, hollow, &trelHollow::start_hollow));
    wireFrame('H', 3,
              connect(hollow, &trelHollow::sig_hollowFinished, hollowUI,
                      &TrelHollowUI::on_hollow_finished));
    wireFrame(
        'H', 4,
        connect(hollow, &trelHollow::sig_hollowFailed, this, &TrelMainWidget::onHollowErrText));
    // A model the worker refused is named with its reason, not left without a word.
    checked(connect(hollow, &trelHollow::sig_hollowError, this,
                    [this](const QString &reason) {
                        // A shell that replaces nothing is still the user's result.
                        flushHollowResult();
                        TrelMessageBox::warning(this, boxPosition(), m_texts.strToolWarning, reason,
                                                m_texts.strOK);
                    }),
            "sig_hollowError");
    wireFrame('H', 5,
              connect(hollowUI, &TrelHollowUI::finishHollow, this,
                      &TrelMainWidget::updateUIAfterBoolOperate));
    // The shell comes first and waits for the source it replaces: both are one undo step.
    wireFrame('K', 5,
              connect(hollow, &trelHollow::sig_DeleteSelectInstances, this,
                      [this](const QList<TrelModelInstance *> &replaced) {
                          if (!m_hollowResultWaiting) {
                              getModelInstanceManager()->removeinstanceList(replaced);
                              return;
                          }
                          m_hollowResultWaiting = false;
                          replaceModels(m_hollowResult, replaced, false);
                          m_hollowResult = {};
                      }));
    // The chain's drilling after the hollow, its split steps, and its split after the
    // drilling.
    wireFrame('D', 10,
              connect(this, &TrelMainWidget::unionHollow, hollow, &trelHollow::unionHollow));
    TrelBoolOperationHelper *holeHelper = m_jobs.holeHelper;
    if (holeHelper)
        wireFrame('D', 13,
                  connect(hollow, &trelHollow::sig_unionDighole, holeHelper,
                          &TrelBoolOperationHelper::unionDigHole));
    wireFrame('D', 14,
              connect(hollow, &trelHollow::sig_unionSplite, splitHelper,
                      &TrelModeSpliteHelper::UnionSplite));
    wireFrame('D', 15,
              connect(hollow, &trelHollow::sig_Splite, splitHelper,
                      &TrelModeSpliteHelper::spliteFixHeight));
    if (holeHelper) {
        wireFrame('D', 16,
                  connect(holeHelper, &TrelBoolOperationHelper::sig_unionSplite, splitHelper,
                          &TrelModeSpliteHelper::UnionSplite));
        checked(connect(splitHelper, &TrelModeSpliteHelper::sig_unionDigHole, holeHelper,
                        &TrelBoolOperationHelper::unionDigHole),
                "sig_unionDigHole/unionDigHole");
    }
}

void TrelMainWidget::releaseFramePanels()
{
    if (supportPanel) {
        getModelInstanceManager()->unregisterUIDelegate(supportPanel);
        getSupportManager()->removeUIDelegate(supportPanel);
    }
    for (TrelUIDelegate *panel : std::initializer_list<TrelUIDelegate *>{
             copyUI, hollowUI, repairModelWnd, triangleWidget, spliteView, digHoleWidget,
             dentalEditor, scanDentalForm, halvoPanel, developToolWnd})
        if (panel)
            getModelInstanceManager()->unregisterUIDelegate(panel);
    getModelInstanceManager()->setModelManagerWid(nullptr);
    getModelInstanceManager()->setMeshToolHooks(nullptr);
}

void TrelMainWidget::makeDentalPanel()
{
    // Not registered: the managers never notify it; the central widget tells it what it needs.
    TrelDantalModlePosSeting *engine = m_jobs.dentalArranger;
    wireFrame('B', 1, connect(dentalWin, SIGNAL(autoArrange()), this, SLOT(startAutoArrange())));
    wireFrame('B', 2,
              connect(engine, &TrelDantalModlePosSeting::sig_finishArrangment, dentalWin,
                      &TrelDentalWin::finishArranment));
    // The handlers park the scene's copies for the engine: they are made before the engine's
    // own rows, so that the copies are there before its queued job can start.
    auto startDentalJob = [this] {
        workFlowWidget->setWorkFlowTypeAllEnable(false);
        handOverDentalSnapshot();
    };
    wireFrame('B', 4,
              connect(dentalWin, &TrelDentalWin::sig_RotateModelByModelType, this, startDentalJob));
    wireFrame('B', 3,
              connect(dentalWin, &TrelDentalWin::sig_RotateModelByModelType, engine,
                      &TrelDantalModlePosSeting::rotateModelByModelType, Qt::QueuedConnection));
    wireFrame(
        'B', 6,
        connect(dentalWin, &TrelDentalWin::sig_AutoArrangementCtypeModel, this, startDentalJob));
    wireFrame('B', 5,
              connect(dentalWin, &TrelDentalWin::sig_AutoArrangementCtypeModel, engine,
                      &TrelDantalModlePosSeting::DentalModleLayoutType, Qt::QueuedConnection));
    auto endDentalJob = [this] {
        if (worldView)
            worldView->update();
        workFlowWidget->setWorkFlowTypeAllEnable(true);
    };
    wireFrame('B', 7,
              connect(engine, &TrelDantalModlePosSeting::sig_finishRotateModel, dentalWin,
                      &TrelDentalWin::onFinishRotateModel));
    wireFrame(
        'B', 8,
        connect(engine, &TrelDantalModlePosSeting::sig_finishRotateModel, this, endDentalJob));
    wireFrame('B', 10, connect(dentalWin, &TrelDentalWin::updateMianView, this, endDentalJob));
}

void TrelMainWidget::makeInlayAndEditorPanels()
{
    // The inlay panel is not registered; the editor is, and reacts to nothing. The editor's
    // rows wait for the view's brush slots.
    if (m_jobs.meshWorker)
        wireFrame('I', 1,
                  connect(inlayGeneration, &InlayGeneration::sigDiffModel, m_jobs.meshWorker,
                          &TrelModelDataToOffFormat::diffTwoModel));
    checked(connect(inlayGeneration, &InlayGeneration::sigRigidRegistMode, this,
                    &TrelMainWidget::onsigRigidRegistMode),
            "inlay sigRigidRegistMode/onsigRigidRegistMode");
    getModelInstanceManager()->registerUIDelegate(dentalEditor);
}

void TrelMainWidget::onArragementCobtextConstruced()
{
    if (!m_jobs.dentalArranger || !worldView || !worldView->context())
        return;
    QSharedPointer<QOpenGLContext> context
        = TrelCreateSupports::shareContext(worldView->context(), &m_jobs.workerThread);
    if (!context) {
        qWarning("TrelMainWidget: no shared context for the dental arrangement");
        return;
    }
    m_jobs.dentalArranger->setContext(context);
    m_jobs.dentalArranger->setOffscreenSurface(
        TrelCreateSupports::makeSurface(QSurfaceFormat::defaultFormat()));
}

void TrelMainWidget::handOverDentalSnapshot()
{
    if (m_jobs.dentalArranger)
        m_jobs.dentalArranger->handOverSnapshot(
            TrelDentalSnapshot::take(*getModelInstanceManager()));
}

void TrelMainWidget::onDentalPosturesReady(
    const QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>> &postures)
{
    TrelModelInstanceManager *instances = getModelInstanceManager();
    TrelSupportManager *supports = getSupportManager();
    bool anySupports = false;
    for (TrelModelInstance *instance : instances->getAllInstances())
        anySupports = anySupports || (supports && supports->checkInstanceSupports(instance));
    // Nothing to remove and nothing turned: no empty undo step.
    if (!anySupports && postures.isEmpty())
        return;
    QUndoStack *stack = instances->getUndoRedoStack();
    if (stack)
        stack->beginMacro(tr("Auto Arrange"));
    instances->removeSupportGroupsFromAllInstances();
    QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>> poses = postures;
    instances->updateArrange(poses);
    if (stack)
        stack->endMacro();
    instances->updateAllBoundingBox();
}

void TrelMainWidget::updateUIWhenBoolOperate()
{
    btnsetEnabled(false);
    if (worldView)
        worldView->show();
    if (sliceView)
        sliceView->hide();
    if (workFlowWidget)
        workFlowWidget->setWorkFlowTypeAllEnable(false);
}

void TrelMainWidget::updateUIAfterBoolOperate(bool ok)
{
    if (!ok)
        return;
    if (m_buttons.topToolOpen)
        m_buttons.topToolOpen->setEnabled(true);
    enableUndoRedoBtn();
    if (worldView)
        worldView->setLeftButtonEnabled(true);
    btnsetEnabled(true);
    emit buttonToggledDefult(TrelOperationMode::Default, true);
    btnSetDown(false, TrelOperationMode::Default);
    if (worldView)
        worldView->update();
    update();
    onSetWorkFlowStateEnable();
}

void TrelMainWidget::warnToolFailed(const QString &text)
{
    // Modal: the queued finish of the same job still arrives while the box waits.
    TrelMessageBox::warning(window(), boxPosition(), m_texts.strToolWarning, text, m_texts.strOK);
}

void TrelMainWidget::updateWorldView()
{
    if (worldView)
        worldView->update();
}

void TrelMainWidget::onHollow(double wallThickness, bool closedBase)
{
    emit Hollow(wallThickness, closedBase);
    emit operationModeChanged(TrelOperationMode::Hollow);
    emit setUIstate();
}

void TrelMainWidget::onHollowErrText()
{
    warnToolFailed(m_texts.strHollowFailed);
}

void TrelMainWidget::onaddlabelfailed()
{
    warnToolFailed(m_texts.strLabelFailed);
}

void TrelMainWidget::onSelectScanModelForReapair(TrelModelInstance *instance, float cutHeight,
                                                 float baseHeight, QVector3D normal,
                                                 QVector3D point)
{
    emit scanDentalModelForReapair(instance, cutHeight, baseHeight, normal, point);
    emit setUIstate();
    if (worldView)
        worldView->clearGumLinePoint();
}

void TrelMainWidget::onSelectScanModelListForReapair(QList<TrelModelInstance *> instances,
                                                     float cutHeight, float baseHeight,
                                                     QVector3D normal, QVector3D point)
{
    emit scanDentalModelListForReapair(instances, cutHeight, baseHeight, normal, point);
    emit setUIstate();
}

void TrelMainWidget::onReapairScanDentalModelFinsh(bool canReclick)
{
    // The window comes back whatever the view may do next.
    emit canReclickReapairScanDentalModel(canReclick);
    emit endUIset(true);
}

void TrelMainWidget::onCannotReapairScanDentalModel()
{
    warnToolFailed(m_texts.strRepairFailed);
}

void TrelMainWidget::onUnionReapairScanDentalModelFinsh(TrelModelInstance *instance,
                                                        QList<bool> steps, float wallThickness,
                                                        float holeDiameter,
                                                        QList<QVector3D> &points)
{
    // Exactly one next step; with none the chain ends here and the window comes back.
    if (steps.value(0))
        emit unionHollow(instance, steps, wallThickness, holeDiameter, points);
    else if (steps.value(1))
        emit UnionDigHole(instance, steps, wallThickness, holeDiameter, points);
    else if (steps.value(2))
        emit unionSplite(instance, steps, wallThickness, holeDiameter, points);
    else {
        emit canReclickReapairScanDentalModel(true);
        emit endUIset(true);
    }
    if (worldView)
        worldView->clearGumLinePoint();
}

void TrelMainWidget::makeDrillingTool(TrelModelInstanceManager *instances)
{
    // The drilling tool: its panel, and the process-wide helper (made by the view) on a tool
    // thread of its own. The marks and the cutter are the view's and the panel's, so every
    // call into the helper that changes them is made here, on the GUI thread.
    instances->registerUIDelegate(digHoleWidget);
    TrelBoolOperationHelper *holeHelper = TrelBoolOperationHelper::GetInstance();
    holeHelper->setModelInstanceManager(instances);
    setBoolOperationView(holeHelper, digHoleWidget);
    auto *holeThread = new QThread(this);
    m_jobs.toolThreads.append(holeThread);
    holeHelper->moveToThread(holeThread);
    holeHelper->setWorldView(worldView);
    m_jobs.holeHelper = holeHelper;
    // The scan chain's drilling step, when drilling comes first after the base.
    wireFrame('D', 11,
              connect(this, &TrelMainWidget::UnionDigHole, holeHelper,
                      &TrelBoolOperationHelper::unionDigHole));
    wireFrame('E', 1,
              connect(worldView, &TrelWorldView::labelDigHolePos, digHoleWidget,
                      [holeHelper](TrelModelInstance *instance) {
                          holeHelper->onLabelDigHolePos(instance);
                      }));
    // The view's drill request takes the cutter and the model's world copy here, on the
    // GUI thread, as Apply does through row 3.
    // The bar goes off at once; the job itself starts after it.
    wireFrame('L', 9,
              connect(worldView, &TrelWorldView::BoolDigHole, this,
                      &TrelMainWidget::onSetWorkFlowStateDisable));
    wireFrame(
        'E', 2,
        connect(worldView, &TrelWorldView::BoolDigHole, digHoleWidget,
                [holeHelper](TrelModelInstance *instance) { holeHelper->digHole(instance); }));
    wireFrame('L', 5,
              connect(worldView, &TrelWorldView::setUIstate, this,
                      &TrelMainWidget::updateUIWhenBoolOperate));
    wireFrame('E', 3,
              connect(digHoleWidget, &TrelDigHoleWidget::digHole, digHoleWidget,
                      [holeHelper](TrelModelInstance *instance) {
                          holeHelper->digHoleWithUnionModel(instance);
                      }));
    wireFrame('E', 4,
              connect(digHoleWidget, &TrelDigHoleWidget::clearHoleMark, this, [this, holeHelper] {
                  holeHelper->removeAllChildren();
                  updateWorldView();
              }));
    wireFrame(
        'E', 5,
        connect(digHoleWidget, &TrelDigHoleWidget::removeLastHoleMark, this, [this, holeHelper] {
            holeHelper->removeLastChildren();
            updateWorldView();
        }));
    wireFrame('E', 6,
              connect(holeHelper, &TrelBoolOperationHelper::sig_startDigHole, this,
                      &TrelMainWidget::updateUIWhenBoolOperate));
    // Row 7, the mark buttons' updates, is made with the panel (setBoolOperationView).
    wireFrame('E', 8,
              connect(holeHelper, &TrelBoolOperationHelper::digHoleFinish, this,
                      &TrelMainWidget::onDigHoleFinish));
    wireFrame('E', 9,
              connect(holeHelper, &TrelBoolOperationHelper::cannotDigHole, this,
                      &TrelMainWidget::onCannotDigHole));
    wireFrame(
        'E', 10,
        connect(this, &TrelMainWidget::canDigHoleModel, worldView, &TrelWorldView::onDigHoleModle));
    // The drilled model and its plugs stand in for the source as one undo step.
    wireFrame('K', 1,
              connect(holeHelper, &TrelBoolOperationHelper::BoolOperateModelReplacing, this,
                      &TrelMainWidget::onBoolOperateReplacingModelFinished));
}

void TrelMainWidget::onDigHoleFinish(bool ok)
{
    // The view's re-arming clears the selection and the models are selected again: two
    // selection steps that, after a run which already selected its result, change
    // nothing. Kept apart they would stand between the user and the drilling's own undo.
    TrelModelInstanceManager *manager = getModelInstanceManager();
    const QList<TrelModelInstance *> before = manager->getSelectedInstance();
    QUndoStack *stack = undoRedoStack();
    if (stack)
        stack->beginMacro(QString());
    emit canDigHoleModel(ok);
    emit endUIset(ok);
    manager->selectAllInstances();
    if (!stack)
        return;
    stack->endMacro();
    const int top = stack->index() - 1;
    if (top >= 0 && manager->getSelectedInstance() == before) {
        // Undone, an obsolete command leaves the history.
        const_cast<QUndoCommand *>(stack->command(top))->setObsolete(true);
        stack->undo();
    }
}

void TrelMainWidget::onCannotDigHole()
{
    warnToolFailed(m_texts.strDigHoleFailed);
}

void TrelMainWidget::onSpliteFinish(bool ok)
{
    emit canSpliteModel(ok);
    emit endUIset(ok);
}

void TrelMainWidget::onCannotsplit()
{
    warnToolFailed(m_texts.strSplitFailed);
}
