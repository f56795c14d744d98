#include "workflow/TrelMeshTools.h"

#include "dental/ui/DentalEditor.h"
#include "dental/ui/TrelScanDentalModelReapairForm.h"
#include "meshfix/TrelHollow.h"
#include "meshfix/ui/TrelHollowUI.h"
#include "meshfix/ui/TrelRepairModelWnd.h"
#include "meshfix/ui/deletemodeltrangleWidget.h"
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
#include "scene/TrelSceneQueryVisitors.h"
#include "slice/ui/TrelSliceView.h"
#include "support/TrelSupportManager.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelMessageBox.h"
#include "workflow/RightTools.h"
#include "workflow/TrelFrame.h"
#include "workflow/TrelJobWorkers.h"
#include "workflow/TrelMainWidgetTexts.h"
#include "workflow/TrelToolBarButtons.h"
#include "workflow/TrelWiringRecord.h"
#include "workflow/TrelWorkFlowWidget.h"
#include "workflow/TrelWorkflowLog.h"

#include <QDebug>
#include <QFileInfo>
#include <QPushButton>
#include <QThread>
#include <QUndoStack>

TrelMeshTools::TrelMeshTools(TrelFrame &frame)
    : QObject(frame.frameWidget())
    , m_frame(frame)
    , m_wiring(frame.wiringRecord())
{}

void TrelMeshTools::makeMeshTools()
{
    // A tool request locks the window until its job's end unlocks it.
    m_wiring.wireFrame(
        'L', 3,
        connect(this, &TrelMeshTools::setUIstate, this, &TrelMeshTools::updateUIWhenBoolOperate));
    m_wiring.wireFrame(
        'L', 4,
        connect(this, &TrelMeshTools::endUIset, this, &TrelMeshTools::updateUIAfterBoolOperate));
    makeMeshWorker();
    makeMeshPanels();
    wireSurfaceTools();
}

void TrelMeshTools::makeMeshWorker()
{
    TrelWorldView *view = m_frame.view();
    TrelModelInstanceManager *instances = m_frame.getModelInstanceManager();
    instances->setMeshToolHooks(TrelMeshToolEntries::instance());

    // The worker's thread comes second, after the text worker's.
    m_frame.jobWorkers().makeMeshWorker(view, instances, m_frame.frameWidget());

    m_wiring.wireFrame('D', 3,
                       connect(this, &TrelMeshTools::scanDentalModelForReapair,
                               m_frame.jobWorkers().meshWorker(),
                               &TrelModelDataToOffFormat::repairScanModelAndFairHole));
    m_wiring.wireFrame('D', 4,
                       connect(this, &TrelMeshTools::scanDentalModelListForReapair,
                               m_frame.jobWorkers().meshWorker(),
                               &TrelModelDataToOffFormat::repairScanModelListAndFairHole));
    m_wiring.wireFrame('D', 5,
                       connect(m_frame.jobWorkers().meshWorker(),
                               &TrelModelDataToOffFormat::reapairScanDentalModelFinsh, this,
                               &TrelMeshTools::onReapairScanDentalModelFinsh));
    m_wiring.wireFrame('D', 6,
                       connect(m_frame.jobWorkers().meshWorker(),
                               &TrelModelDataToOffFormat::cannotReapairScanDentalModel, this,
                               &TrelMeshTools::onCannotReapairScanDentalModel));
    m_wiring.wireFrame('D', 9,
                       connect(m_frame.jobWorkers().meshWorker(),
                               &TrelModelDataToOffFormat::unionReapairScanDentalModelFinsh, this,
                               [this](TrelModelInstance *instance, QList<bool> steps, float a,
                                      float b, QList<QVector3D> points) {
                                   onUnionReapairScanDentalModelFinsh(instance, steps, a, b,
                                                                      points);
                               }));
    m_wiring.wireFrame('K', 3,
                       connect(m_frame.jobWorkers().meshWorker(),
                               &TrelModelDataToOffFormat::sig_DeleteSelectInstances, this,
                               [this](const QList<TrelModelInstance *> &replaced) {
                                   m_frame.getModelInstanceManager()->removeinstanceList(replaced);
                               }));
    m_wiring.wireFrame('M', 9,
                       connect(m_frame.jobWorkers().meshWorker(),
                               &TrelModelDataToOffFormat::repairFinish1, m_frame.rightPanel(),
                               &RightTools::refresh_NeedRetopo));
    // A repair that could not make a model closed and manifold says what is left; the model
    // keeps its mark.
    connect(m_frame.jobWorkers().meshWorker(), &TrelModelDataToOffFormat::repairLeftDefects, this,
            &TrelMeshTools::warnNotFullyRepaired);
    // A result and the models it replaces arrive together and make one undo step.
    connect(m_frame.jobWorkers().meshWorker(), &TrelModelDataToOffFormat::BoolOperateModelReplacing,
            this, &TrelMeshTools::onBoolOperateReplacingModelFinished);
    connect(m_frame.jobWorkers().meshWorker(), &TrelModelDataToOffFormat::taskCanceled,
            m_frame.frameWidget(), [this] { m_frame.onLoadingCanceled(); });
    // Nothing starts the worker's quit timer, so this never runs; kept as the worker
    // announces it.
    connect(m_frame.jobWorkers().meshWorker(), &TrelModelDataToOffFormat::quitWorkThread, this,
            [this] {
                m_frame.jobWorkers().workerThread()->quit();
                qCDebug(lcTrelWorkflow) << "ssssssssssss111111111111";
            });
}

void TrelMeshTools::onBoolOperateReplacingModelFinished(TrelModelInfo info,
                                                        QList<TrelModelInstance *> replaced)
{
    replaceModels(info, replaced, false);
}

void TrelMeshTools::onEditResultReplacing(TrelModelInfo info, QList<TrelModelInstance *> replaced)
{
    TrelModelInstanceManager *manager = m_frame.getModelInstanceManager();
    if (!info._instanceItems.isEmpty() && info._instanceItems.first()._instance) {
        // The result comes at the height of the model it replaces. The label or the holes
        // leave the underside the supports hold where it was, so the result takes copies
        // of them (the model keeps its own for the undo); without supports it is laid on
        // the tray like any new model.
        TrelInstanceItem &item = info._instanceItems.first();
        TrelModelInstance *source
            = replaced.size() == 1 && manager->getEntryByInstance(replaced.first())
                  ? replaced.first()
                  : nullptr;
        if (!manager->copySupportsTo(source, item._instance.data(), item._supportContainer,
                                     item._supportInstanceList)) {
            TrelFloorInstanceVistor floor;
            item._instance->accept(floor);
        }
    }
    replaceModels(info, replaced, false);
}

void TrelMeshTools::onHollowResult(TrelModelInfo info)
{
    flushHollowResult();
    m_hollowResult = info;
    m_hollowResultWaiting = true;
}

void TrelMeshTools::flushHollowResult()
{
    if (!m_hollowResultWaiting)
        return;
    m_hollowResultWaiting = false;
    const TrelModelInfo info = m_hollowResult;
    m_hollowResult = {};
    m_frame.onBoolOperateLoadingModelFinished(info, true);
}

void TrelMeshTools::onSplitReplacing(TrelModelInfo info, QList<TrelModelInstance *> replaced)
{
    noteSupportsRemoved(replaced);
    replaceModels(info, replaced, true);
    if (!m_chainOpen)
        tellSupportsRemoved();
}

void TrelMeshTools::noteSupportsRemoved(const QList<TrelModelInstance *> &models)
{
    TrelModelInstanceManager *manager = m_frame.getModelInstanceManager();
    for (const auto &[model, name] : supportedOf(models))
        if (manager->getEntryByInstance(model) && !m_supportsRemoved.contains(name))
            m_supportsRemoved << name;
}

QList<QPair<TrelModelInstance *, QString>>
TrelMeshTools::supportedOf(const QList<TrelModelInstance *> &models) const
{
    TrelModelInstanceManager *manager = m_frame.getModelInstanceManager();
    QList<QPair<TrelModelInstance *, QString>> supported;
    for (TrelModelInstance *model : models) {
        if (!model || !TrelSupportManager::getInstance()->checkInstanceSupports(model))
            continue;
        // As the model list shows it: the file's name, or the model's own.
        QString name = QFileInfo(manager->getInstanceNameByInstance(model)).completeBaseName();
        if (name.isEmpty())
            name = model->getName();
        supported.append({model, name});
    }
    return supported;
}

void TrelMeshTools::noteSupportsGone(QList<QPair<TrelModelInstance *, QString>> &supported)
{
    TrelModelInstanceManager *manager = m_frame.getModelInstanceManager();
    for (const auto &[model, name] : std::as_const(supported))
        if ((!manager->getEntryByInstance(model)
             || !TrelSupportManager::getInstance()->checkInstanceSupports(model))
            && !m_supportsRemoved.contains(name))
            m_supportsRemoved << name;
    supported.clear();
}

void TrelMeshTools::tellSupportsRemoved()
{
    if (m_supportsRemoved.isEmpty())
        return;
    const QString names = m_supportsRemoved.join(QStringLiteral(", "));
    m_supportsRemoved.clear();
    TrelMessageBox::info(m_frame.frameWidget(), m_frame.boxPosition(), m_frame.texts().strWarning,
                         tr("The supports of %1 were removed with the mesh they stood on; "
                            "Undo brings them back.")
                             .arg(names),
                         m_frame.texts().strOK);
}

void TrelMeshTools::replaceModels(const TrelModelInfo &info,
                                  const QList<TrelModelInstance *> &replaced, bool withSupports)
{
    TrelModelInstanceManager *manager = m_frame.getModelInstanceManager();
    QList<TrelModelInstance *> present;
    for (TrelModelInstance *instance : std::as_const(replaced))
        if (manager->getEntryByInstance(instance))
            present << instance;
    // Split parts are new models: each gets a free place on the tray by the scene's search,
    // away from the other models and the parts placed before it (the models they replace
    // give their room up). A cut that keeps one part per model (the fixed-height cut of
    // the scan chain) leaves it where the model stood.
    if (withSupports && info._instanceItems.size() > present.size()) {
        QList<QSharedPointer<TrelModelInstance>> occupied;
        for (const QSharedPointer<TrelModelInstance> &other : manager->getAllInstance())
            if (!present.contains(other.data()))
                occupied << other;
        QList<QSharedPointer<TrelModelInstance>> parts;
        for (const TrelInstanceItem &item : info._instanceItems)
            if (item._instance)
                parts << item._instance;
        // As copies are placed: the batch together, and the user told when it has no room.
        manager->locateInstances(parts, occupied);
    }
    manager->beginBoolOperation();
    if (withSupports && !present.isEmpty())
        manager->removeSupportGroupsFromFixInstances(present);
    m_frame.onBoolOperateLoadingModelFinished(info, true);
    if (!present.isEmpty())
        manager->removeinstanceList(present);
    manager->endBoolOperation();
}

void TrelMeshTools::replaceHollowed(TrelModelInfo info, const QList<TrelModelInstance *> &replaced)
{
    TrelModelInstanceManager *manager = m_frame.getModelInstanceManager();
    QStringList dropped;
    // A closed base leaves the outer surface as it was, so the supports still hold it;
    // an open base cuts the bottom they stand on.
    if (replaced.size() == 1 && info._instanceItems.size() == 1
        && info._instanceItems.first()._instance && manager->getEntryByInstance(replaced.first())) {
        TrelInstanceItem &item = info._instanceItems.first();
        TrelModelInstance *source = replaced.first();
        if (m_hollowClosedBase) {
            manager->carrySupportsTo(source, item._instance.data(), item._supportContainer,
                                     item._supportInstanceList);
        } else if (TrelSupportManager::getInstance()->checkInstanceSupports(source)) {
            dropped << QFileInfo(manager->getInstanceNameByInstance(source)).completeBaseName();
        }
    }
    replaceModels(info, replaced, false);
    if (!dropped.isEmpty())
        TrelMessageBox::info(m_frame.frameWidget(), m_frame.boxPosition(),
                             m_frame.texts().strWarning,
                             tr("The open base cut the bottom that the supports stood on; "
                                "the supports of %1 were removed.")
                                 .arg(dropped.join(QStringLiteral(", "))),
                             m_frame.texts().strOK);
}

void TrelMeshTools::makeMeshPanels()
{
    TrelSpliteView *splitPanel = m_frame.toolPanels().spliteView;
    TrelScanDentalModelReapairForm *scanForm = m_frame.toolPanels().scanDentalForm;
    TrelWorldView *view = m_frame.view();
    TrelModelInstanceManager *instances = m_frame.getModelInstanceManager();

    m_frame.toolPanels().repairModelWnd->setInstanceManager(instances);
    instances->registerUIDelegate(m_frame.toolPanels().repairModelWnd);
    if (m_frame.jobWorkers().meshWorker()) {
        m_wiring.wireFrame(
            'G', 1,
            connect(m_frame.toolPanels().repairModelWnd, &TrelRepairModelWnd::sigCGALRepairModel,
                    m_frame.jobWorkers().meshWorker(), &TrelModelDataToOffFormat::repairModel));
        m_wiring.wireFrame('G', 2,
                           connect(m_frame.jobWorkers().meshWorker(),
                                   &TrelModelDataToOffFormat::repairFinish,
                                   m_frame.toolPanels().repairModelWnd,
                                   &TrelRepairModelWnd::onRepairModel_Finished));
        // The repair's write-backs and the supports it drops are one undo step, opened here
        // as the request leaves and closed by the worker's last word on it.
        TrelWiringRecord::checked(
            connect(m_frame.toolPanels().repairModelWnd, &TrelRepairModelWnd::sigCGALRepairModel,
                    this,
                    [this] {
                        if (m_repairEditOpen)
                            return;
                        m_repairEditOpen = true;
                        TrelModelInstanceManager *manager = m_frame.getModelInstanceManager();
                        m_repairSupported = supportedOf(manager->getSelectedInstance());
                        manager->beginModelEdit(manager->getSelectedInstance());
                    }),
            "sigCGALRepairModel/beginModelEdit");
        TrelWiringRecord::checked(connect(m_frame.jobWorkers().meshWorker(),
                                          &TrelModelDataToOffFormat::repairFinish, this,
                                          [this] {
                                              if (!m_repairEditOpen)
                                                  return;
                                              m_repairEditOpen = false;
                                              m_frame.getModelInstanceManager()->endModelEdit();
                                              // Those the repair rebuilt lost their supports; a
                                              // model left as it was keeps them.
                                              noteSupportsGone(m_repairSupported);
                                              tellSupportsRemoved();
                                          }),
                                  "repairFinish/endModelEdit");
        m_wiring.wireFrame('L', 6,
                           connect(m_frame.toolPanels().repairModelWnd,
                                   &TrelRepairModelWnd::sigCGALRepairModel, m_frame.frameWidget(),
                                   [this] { m_frame.onSetWorkFlowStateDisable(); }));
    }
    m_wiring.wireFrame('G', 3,
                       connect(m_frame.toolPanels().repairModelWnd,
                               &TrelRepairModelWnd::finishRepairModel, this,
                               &TrelMeshTools::updateUIAfterBoolOperate));
    m_wiring.wireFrame('G', 4,
                       connect(m_frame.toolPanels().repairModelWnd,
                               &TrelRepairModelWnd::updateWorldView, this,
                               &TrelMeshTools::updateWorldView));

    // The A-B dialog; the developer panel that opens it and takes its updatUI comes later.
    if (m_frame.jobWorkers().meshWorker())
        m_wiring.wireFrame(
            'I', 2,
            connect(m_frame.toolPanels().boolDiffDialog, &TrelBoolDiffDialog::sigDiffModel,
                    m_frame.jobWorkers().meshWorker(), &TrelModelDataToOffFormat::diffTwoModel));
    TrelWiringRecord::checked(connect(m_frame.toolPanels().boolDiffDialog,
                                      &TrelBoolDiffDialog::sigRigidRegistMode, this,
                                      &TrelMeshTools::onsigRigidRegistMode),
                              "sigRigidRegistMode/onsigRigidRegistMode");

    // Its requests reach the view's trimming tools (wireSurfaceTools).
    m_frame.toolPanels().triangleWidget->setObjectName(QStringLiteral("ModelTrangleSeltctWidget"));
    instances->registerUIDelegate(m_frame.toolPanels().triangleWidget);

    makeDrillingTool(instances);

    // The split tool: its panel, and the process-wide helper (made by the view) on a tool
    // thread of its own, after the drilling one and before the hollowing one.
    splitPanel->setInstanceManager(instances);
    instances->registerUIDelegate(splitPanel);
    TrelModeSpliteHelper *splitHelper = TrelModeSpliteHelper::GetInstance();
    splitHelper->setModelInstanceManager(instances);
    trelConnectSpliteView(splitHelper, splitPanel);
    m_frame.jobWorkers().adoptSplitHelper(splitHelper, view, m_frame.frameWidget());
    m_wiring.wireFrame('F', 1,
                       connect(splitPanel, &TrelSpliteView::sig_init, splitHelper,
                               &TrelModeSpliteHelper::slot_init));
    m_wiring.wireFrame(
        'F', 5,
        connect(view, &TrelWorldView::setPlanePos2, splitPanel, &TrelSpliteView::onSetPlanePos2));
    m_wiring.wireFrame('F', 7,
                       connect(view, &TrelWorldView::clipBtnEnable, splitPanel,
                               &TrelSpliteView::onSpliteBtnEnable));
    m_wiring.wireFrame('F', 8,
                       connect(splitHelper, &TrelModeSpliteHelper::spliteFinish, this,
                               &TrelMeshTools::onSpliteFinish));
    m_wiring.wireFrame('F', 9,
                       connect(splitHelper, &TrelModeSpliteHelper::cannotSplit, this,
                               &TrelMeshTools::onCannotsplit));
    // The chain's last step leaves the window locked otherwise.
    TrelWiringRecord::checked(connect(splitHelper, &TrelModeSpliteHelper::addBaseFailed, this,
                                      [this] { m_chainBaseFailed = true; }),
                              "addBaseFailed/chain");
    TrelWiringRecord::checked(connect(splitHelper, &TrelModeSpliteHelper::unionSpliteEnded, this,
                                      [this] {
                                          finishChain();
                                          emit canReclickReapairScanDentalModel(true);
                                          emit endUIset(true);
                                      }),
                              "unionSpliteEnded/endChain");
    m_wiring.wireFrame(
        'F', 2,
        connect(splitPanel, &TrelSpliteView::clipPlaneSet, view, &TrelWorldView::onClipPlaneSet));
    m_wiring.wireFrame(
        'F', 3,
        connect(splitPanel, &TrelSpliteView::canSpliteModel, view, &TrelWorldView::onSpliteModle));
    // The cut runs on the helper's thread with the plane the view placed.
    m_wiring.wireFrame(
        'F', 4,
        connect(view, &TrelWorldView::BoolSplite1, splitHelper, &TrelModeSpliteHelper::Splite));
    m_wiring.wireFrame('F', 6,
                       connect(view, &TrelWorldView::setSpliteBntDisable, splitPanel,
                               &TrelSpliteView::onSpliteBtnDisable));
    m_wiring.wireFrame(
        'F', 10,
        connect(this, &TrelMeshTools::canSpliteModel, view, &TrelWorldView::onSpliteModle));
    m_wiring.wireFrame('L', 8,
                       connect(view, &TrelWorldView::BoolSplite1, m_frame.frameWidget(),
                               [this] { m_frame.onSetWorkFlowStateDisable(); }));
    m_wiring.wireFrame('D', 12,
                       connect(this, &TrelMeshTools::unionSplite, splitHelper,
                               [splitHelper](TrelModelInstance *instance, QList<bool> steps,
                                             float a, float b, QList<QVector3D> points) {
                                   splitHelper->UnionSplite(instance, steps, a, b, points);
                               }));
    // The parts and the models they stand in for, with those models' supports, are one
    // undo step.
    m_wiring.wireFrame('K', 2,
                       connect(splitHelper, &TrelModeSpliteHelper::BoolOperateModelReplacing, this,
                               &TrelMeshTools::onSplitReplacing));

    // Shown by mode 13 once the tool panels are placed; until then only the view's plane
    // buttons reach it.
    instances->registerUIDelegate(scanForm);
    m_wiring.wireFrame('D', 18,
                       connect(view, &TrelWorldView::setPlanePos, scanForm,
                               &TrelScanDentalModelReapairForm::onSetPlanePos));
    m_wiring.wireFrame('D', 19,
                       connect(view, &TrelWorldView::haveReferencePlane, scanForm,
                               &TrelScanDentalModelReapairForm::onHaveReferencePlane));
    m_wiring.wireFrame('D', 28,
                       connect(scanForm, &TrelScanDentalModelReapairForm::deleteEdgeTrangleFace,
                               view, &TrelWorldView::onDeleteEdgeTrangleFace));
    m_wiring.wireFrame('D', 1,
                       connect(view, &TrelWorldView::scanDentalModelReapair, this,
                               &TrelMeshTools::onSelectScanModelForReapair));
    m_wiring.wireFrame('D', 2,
                       connect(view, &TrelWorldView::scanDentalModelListReapair, this,
                               &TrelMeshTools::onSelectScanModelListForReapair));
    m_wiring.wireFrame('D', 7,
                       connect(this, &TrelMeshTools::canReclickReapairScanDentalModel, view,
                               &TrelWorldView::onCanReclickReapairScanDentalModel));
    TrelWiringRecord::checked(connect(view, &TrelWorldView::unionScanRepairHollowSpiliteDigHole,
                                      this, [this] { beginChain(); }),
                              "unionScanRepairHollowSpiliteDigHole/beginChain");
    m_wiring.wireFrame('D', 8,
                       connect(view, &TrelWorldView::unionScanRepairHollowSpiliteDigHole,
                               m_frame.jobWorkers().meshWorker(),
                               &TrelModelDataToOffFormat::repairScanModelHollowSpliteDighole));
    m_wiring.wireFrame('D', 17,
                       connect(view, &TrelWorldView::setScanDentalBntDisable, scanForm,
                               &TrelScanDentalModelReapairForm::onScanDentalBtnDisable));
    m_wiring.wireFrame('D', 20,
                       connect(view, &TrelWorldView::setPlaneNormalAndPoint, scanForm,
                               &TrelScanDentalModelReapairForm::onSetPlaneNormalAndPoint));
    m_wiring.wireFrame('D', 21,
                       connect(scanForm, &TrelScanDentalModelReapairForm::reapairScanModel, view,
                               &TrelWorldView::onWigetButtonClickRepairScan));
    m_wiring.wireFrame('D', 22,
                       connect(scanForm, &TrelScanDentalModelReapairForm::setPlanePosition, view,
                               &TrelWorldView::onChangeHelperPlanePosiztion));
    m_wiring.wireFrame('D', 23,
                       connect(scanForm, &TrelScanDentalModelReapairForm::setBaseHight, view,
                               &TrelWorldView::onSetBaseHeight));
    m_wiring.wireFrame('D', 24,
                       connect(scanForm, &TrelScanDentalModelReapairForm::setAllValue, view,
                               &TrelWorldView::onSetAllValue));
    m_wiring.wireFrame('D', 25,
                       connect(scanForm, &TrelScanDentalModelReapairForm::referencePlaneSet, view,
                               &TrelWorldView::onReferencePlaneSet));
    m_wiring.wireFrame('D', 26,
                       connect(scanForm, &TrelScanDentalModelReapairForm::adjustReferencePlane,
                               view, &TrelWorldView::onAdjustReferencePlane));
    m_wiring.wireFrame('D', 27,
                       connect(scanForm,
                               &TrelScanDentalModelReapairForm::AffirmAdjustReferencePlane, view,
                               &TrelWorldView::onAffirmAdjustReferencePlane));
    m_wiring.wireFrame('D', 29,
                       connect(this, &TrelMeshTools::referencePlaneAdjust, view,
                               &TrelWorldView::onReferencePlaneSet));
    m_wiring.wireFrame('L', 10,
                       connect(this, &TrelMeshTools::scanDentalModelForReapair,
                               m_frame.frameWidget(),
                               [this] { m_frame.onSetWorkFlowStateDisable(); }));

    instances->registerUIDelegate(m_frame.toolPanels().hollowUI);
    // The widget's own worker, gone with its thread, so that no worker outlives the
    // thread it was moved to.
    trelHollow::registerMetaTypes();
    trelHollow *hollow = m_frame.jobWorkers().makeHollowWorker(instances, m_frame.frameWidget());
    m_wiring.wireFrame('H', 1,
                       connect(m_frame.toolPanels().hollowUI, &TrelHollowUI::sigHollow, this,
                               &TrelMeshTools::onHollow));
    m_wiring.wireFrame('L', 7,
                       connect(m_frame.toolPanels().hollowUI, &TrelHollowUI::sigHollow,
                               m_frame.frameWidget(),
                               [this] { m_frame.onSetWorkFlowStateDisable(); }));
    // Directly, ahead of the queued start: a cancel from the request on reaches it.
    TrelWiringRecord::checked(connect(this, &TrelMeshTools::Hollow, hollow,
                                      &trelHollow::hollowRequested, Qt::DirectConnection),
                              "Hollow/hollowRequested");
    m_wiring.wireFrame('H', 2,
                       connect(this, &TrelMeshTools::Hollow, hollow, &trelHollow::start_hollow));
    // A chain whose hollow was cancelled is taken back whole; the panel's hollow has no
    // chain open and only ends the operation.
    TrelWiringRecord::checked(connect(hollow, &trelHollow::sig_hollowFinished, this,
                                      [this] {
                                          const bool chain = m_chainOpen;
                                          finishChain();
                                          // The chain's last step: the scan tool is ready again.
                                          if (chain) {
                                              emit canReclickReapairScanDentalModel(true);
                                              emit endUIset(true);
                                          }
                                      }),
                              "sig_hollowFinished/endChain");
    m_wiring.wireFrame('H', 3,
                       connect(hollow, &trelHollow::sig_hollowFinished,
                               m_frame.toolPanels().hollowUI, &TrelHollowUI::on_hollow_finished));
    m_wiring.wireFrame(
        'H', 4,
        connect(hollow, &trelHollow::sig_hollowFailed, this, &TrelMeshTools::onHollowErrText));
    // A model the worker refused is named with its reason, not left without a word.
    TrelWiringRecord::checked(connect(hollow, &trelHollow::sig_hollowError, this,
                                      [this](const QString &reason) {
                                          // A shell that replaces nothing is still the user's
                                          // result.
                                          flushHollowResult();
                                          TrelMessageBox::warning(m_frame.frameWidget(),
                                                                  m_frame.boxPosition(),
                                                                  m_frame.texts().strToolWarning,
                                                                  reason, m_frame.texts().strOK);
                                      }),
                              "sig_hollowError");
    m_wiring.wireFrame('H', 5,
                       connect(m_frame.toolPanels().hollowUI, &TrelHollowUI::finishHollow, this,
                               &TrelMeshTools::updateUIAfterBoolOperate));
    // The shell comes first and waits for the source it replaces: both are one undo step.
    m_wiring.wireFrame('K', 5,
                       connect(hollow, &trelHollow::sig_DeleteSelectInstances, this,
                               [this](const QList<TrelModelInstance *> &replaced) {
                                   if (!m_hollowResultWaiting) {
                                       m_frame.getModelInstanceManager()->removeinstanceList(
                                           replaced);
                                       return;
                                   }
                                   m_hollowResultWaiting = false;
                                   replaceHollowed(m_hollowResult, replaced);
                                   m_hollowResult = {};
                               }));
    // The chain's drilling after the hollow, its split steps, and its split after the
    // drilling.
    // Directly, ahead of the queued step, as for the panel's hollow: a cancel from the
    // request on stops the chain's hollow.
    TrelWiringRecord::checked(connect(this, &TrelMeshTools::unionHollow, hollow,
                                      &trelHollow::hollowRequested, Qt::DirectConnection),
                              "unionHollow/hollowRequested");
    m_wiring.wireFrame(
        'D', 10, connect(this, &TrelMeshTools::unionHollow, hollow, &trelHollow::unionHollow));
    TrelBoolOperationHelper *holeHelper = m_frame.jobWorkers().holeHelper();
    if (holeHelper)
        m_wiring.wireFrame('D', 13,
                           connect(hollow, &trelHollow::sig_unionDighole, holeHelper,
                                   &TrelBoolOperationHelper::unionDigHole));
    m_wiring.wireFrame('D', 14,
                       connect(hollow, &trelHollow::sig_unionSplite, splitHelper,
                               &TrelModeSpliteHelper::UnionSplite));
    m_wiring.wireFrame('D', 15,
                       connect(hollow, &trelHollow::sig_Splite, splitHelper,
                               &TrelModeSpliteHelper::spliteFixHeight));
    if (holeHelper) {
        m_wiring.wireFrame('D', 16,
                           connect(holeHelper, &TrelBoolOperationHelper::sig_unionSplite,
                                   splitHelper, &TrelModeSpliteHelper::UnionSplite));
        TrelWiringRecord::checked(connect(splitHelper, &TrelModeSpliteHelper::sig_unionDigHole,
                                          holeHelper, &TrelBoolOperationHelper::unionDigHole),
                                  "sig_unionDigHole/unionDigHole");
    }
}

void TrelMeshTools::makeDrillingTool(TrelModelInstanceManager *instances)
{
    TrelDigHoleWidget *drillPanel = m_frame.toolPanels().digHoleWidget;
    TrelWorldView *view = m_frame.view();
    // The drilling tool: its panel, and the process-wide helper (made by the view) on a tool
    // thread of its own. The marks and the cutter are the view's and the panel's, so every
    // call into the helper that changes them is made here, on the GUI thread.
    instances->registerUIDelegate(drillPanel);
    TrelBoolOperationHelper *holeHelper = TrelBoolOperationHelper::GetInstance();
    holeHelper->setModelInstanceManager(instances);
    setBoolOperationView(holeHelper, drillPanel);
    m_frame.jobWorkers().adoptHoleHelper(holeHelper, view, m_frame.frameWidget());
    // The scan chain's drilling step, when drilling comes first after the base.
    m_wiring.wireFrame('D', 11,
                       connect(this, &TrelMeshTools::UnionDigHole, holeHelper,
                               &TrelBoolOperationHelper::unionDigHole));
    m_wiring.wireFrame('E', 1,
                       connect(view, &TrelWorldView::labelDigHolePos, drillPanel,
                               [holeHelper](TrelModelInstance *instance) {
                                   holeHelper->onLabelDigHolePos(instance);
                               }));
    // The view's drill request takes the cutter and the model's world copy here, on the
    // GUI thread, as Apply does through row 3.
    // The bar goes off at once; the job itself starts after it.
    m_wiring.wireFrame('L', 9,
                       connect(view, &TrelWorldView::BoolDigHole, m_frame.frameWidget(),
                               [this] { m_frame.onSetWorkFlowStateDisable(); }));
    m_wiring.wireFrame('E', 2,
                       connect(view, &TrelWorldView::BoolDigHole, drillPanel,
                               [this, holeHelper](TrelModelInstance *instance) {
                                   beginDrillEdit(instance);
                                   holeHelper->digHole(instance);
                               }));
    m_wiring.wireFrame(
        'L', 5,
        connect(view, &TrelWorldView::setUIstate, this, &TrelMeshTools::updateUIWhenBoolOperate));
    m_wiring.wireFrame('E', 3,
                       connect(drillPanel, &TrelDigHoleWidget::digHole, drillPanel,
                               [this, holeHelper](TrelModelInstance *instance) {
                                   beginDrillEdit(instance);
                                   holeHelper->digHoleWithUnionModel(instance);
                               }));
    m_wiring.wireFrame(
        'E', 4, connect(drillPanel, &TrelDigHoleWidget::clearHoleMark, this, [this, holeHelper] {
            holeHelper->removeAllChildren();
            updateWorldView();
        }));
    m_wiring.wireFrame(
        'E', 5,
        connect(drillPanel, &TrelDigHoleWidget::removeLastHoleMark, this, [this, holeHelper] {
            holeHelper->removeLastChildren();
            updateWorldView();
        }));
    m_wiring.wireFrame('E', 6,
                       connect(holeHelper, &TrelBoolOperationHelper::sig_startDigHole, this,
                               &TrelMeshTools::updateUIWhenBoolOperate));
    // Row 7, the mark buttons' updates, is made with the panel (setBoolOperationView).
    m_wiring.wireFrame('E', 8,
                       connect(holeHelper, &TrelBoolOperationHelper::digHoleFinish, this,
                               &TrelMeshTools::onDigHoleFinish));
    m_wiring.wireFrame('E', 9,
                       connect(holeHelper, &TrelBoolOperationHelper::cannotDigHole, this,
                               &TrelMeshTools::onCannotDigHole));
    m_wiring.wireFrame(
        'E', 10,
        connect(this, &TrelMeshTools::canDigHoleModel, view, &TrelWorldView::onDigHoleModle));
    // The drilled model and its plugs stand in for the source as one undo step.
    m_wiring.wireFrame('K', 1,
                       connect(holeHelper, &TrelBoolOperationHelper::BoolOperateModelReplacing,
                               this, &TrelMeshTools::onEditResultReplacing));
}

void TrelMeshTools::wireSurfaceTools()
{
    TrelWorldView *view = m_frame.view();
    m_wiring.wireFrame('J', 1,
                       connect(m_frame.toolPanels().triangleWidget,
                               &deletemodeltrangleWidget::selectFaceType, view,
                               &TrelWorldView::onSelectTrangleFaceType));
    m_wiring.wireFrame('J', 2,
                       connect(m_frame.toolPanels().triangleWidget,
                               &deletemodeltrangleWidget::deleteSelectTrangleFace, view,
                               &TrelWorldView::onDeleteSelectTrangleFace));
    m_wiring.wireFrame('J', 3,
                       connect(m_frame.toolPanels().triangleWidget,
                               &deletemodeltrangleWidget::sig_setBrushDimas, view,
                               &TrelWorldView::OnSetSelectAreaDiam));
    m_wiring.wireFrame('M', 10,
                       connect(view, &TrelWorldView::refreshNeedRepair, m_frame.rightPanel(),
                               &RightTools::refresh_NeedRetopo));
    // The dental editor's fill runs on the view's own worker and says what it left as the
    // repair does.
    connect(view, &TrelWorldView::holeFillLeftDefects, this, &TrelMeshTools::warnNotFullyRepaired);
    // An undo or redo of a tool's edit gives the models their marks back.
    TrelWiringRecord::checked(connect(m_frame.getModelInstanceManager(),
                                      &TrelModelInstanceManager::modelsRestored,
                                      m_frame.rightPanel(), &RightTools::refresh_NeedRetopo),
                              "modelsRestored/refresh_NeedRetopo");
}

void TrelMeshTools::wireEditorTools()
{
    TrelWorldView *view = m_frame.view();
    m_wiring.wireFrame('J', 4,
                       connect(m_frame.toolPanels().dentalEditor,
                               &DentalEditor::levelModelInTriangle, view,
                               &TrelWorldView::OnLevelModelInTriangle));
    m_wiring.wireFrame('J', 5,
                       connect(m_frame.toolPanels().dentalEditor, &DentalEditor::sig_RepairModel,
                               view, &TrelWorldView::OnRepairModelWithHole));
    m_wiring.wireFrame('J', 6,
                       connect(m_frame.toolPanels().dentalEditor,
                               &DentalEditor::sig_radioButton_click, view,
                               &TrelWorldView::OnSetIfSelectFace));
    m_wiring.wireFrame('J', 7,
                       connect(m_frame.toolPanels().dentalEditor,
                               &DentalEditor::sig_ChangeSelectAreaDiam, view,
                               &TrelWorldView::OnSetSelectAreaDiam));
}

void TrelMeshTools::updateUIWhenBoolOperate()
{
    m_frame.btnsetEnabled(false);
    if (m_frame.view())
        m_frame.view()->show();
    if (m_frame.slicePreview())
        m_frame.slicePreview()->hide();
    if (m_frame.stepBar())
        m_frame.stepBar()->setWorkFlowTypeAllEnable(false);
}

void TrelMeshTools::updateUIAfterBoolOperate(bool ok)
{
    if (!ok)
        return;
    if (m_frame.toolBarButtons().topToolOpen)
        m_frame.toolBarButtons().topToolOpen->setEnabled(true);
    m_frame.enableUndoRedoBtn();
    if (m_frame.view())
        m_frame.view()->setLeftButtonEnabled(true);
    m_frame.btnsetEnabled(true);
    m_frame.announceDefaultTool(TrelOperationMode::Default, true);
    m_frame.btnSetDown(false, TrelOperationMode::Default);
    if (m_frame.view())
        m_frame.view()->update();
    m_frame.frameWidget()->update();
    m_frame.onSetWorkFlowStateEnable();
}

void TrelMeshTools::warnNotFullyRepaired(const QStringList &lines)
{
    const TrelMainWidgetTexts &texts = m_frame.texts();
    TrelMessageBox::warning(
        nullptr, QPoint(0, 0), texts.strWarning,
        texts.strNotFullyRepaired + QLatin1Char('\n') + lines.join(QLatin1Char('\n')), texts.strOK);
}

void TrelMeshTools::warnToolFailed(const QString &text)
{
    // Modal: the queued finish of the same job still arrives while the box waits.
    TrelMessageBox::warning(m_frame.frameWidget()->window(), m_frame.boxPosition(),
                            m_frame.texts().strToolWarning, text, m_frame.texts().strOK);
}

void TrelMeshTools::updateWorldView()
{
    if (m_frame.view())
        m_frame.view()->update();
}

void TrelMeshTools::onHollow(double wallThickness, bool closedBase)
{
    setHollowBase(closedBase);
    emit Hollow(wallThickness, closedBase);
    // The panel is shown in the hollow mode, which the view took on as the panel opened.
    // Announced again, it would only draw the same scene once more (a tenth of a second for
    // a dental arch under software GL) while the job shares the cores.
    if (m_frame.currentOperationMode() != TrelOperationMode::Hollow)
        m_frame.announceOperationMode(TrelOperationMode::Hollow);
    emit setUIstate();
}

void TrelMeshTools::onHollowErrText()
{
    warnToolFailed(m_frame.texts().strHollowFailed);
}

void TrelMeshTools::onSelectScanModelForReapair(TrelModelInstance *instance, float cutHeight,
                                                float baseHeight, QVector3D normal, QVector3D point)
{
    emit scanDentalModelForReapair(instance, cutHeight, baseHeight, normal, point);
    emit setUIstate();
    if (m_frame.view())
        m_frame.view()->clearGumLinePoint();
}

void TrelMeshTools::onSelectScanModelListForReapair(QList<TrelModelInstance *> instances,
                                                    float cutHeight, float baseHeight,
                                                    QVector3D normal, QVector3D point)
{
    emit scanDentalModelListForReapair(instances, cutHeight, baseHeight, normal, point);
    emit setUIstate();
}

void TrelMeshTools::beginChain()
{
    if (m_chainOpen)
        return;
    m_chainOpen = true;
    m_chainBaseFailed = false;
    m_chainCancelled = false;
    // Here, ahead of the queued first step: a cancel from the click on reaches every step.
    m_frame.jobWorkers().meshWorker()->clearCancel();
    if (TrelModeSpliteHelper *splitHelper = m_frame.jobWorkers().splitHelper())
        splitHelper->clearCancel();
    m_chainStart = m_frame.undoRedoStack() ? m_frame.undoRedoStack()->index() : 0;
    m_chainSupported = supportedOf(m_frame.getModelInstanceManager()->getSelectedInstance());
    m_frame.getModelInstanceManager()->beginBoolOperation();
}

void TrelMeshTools::endChain()
{
    if (!m_chainOpen)
        return;
    m_chainOpen = false;
    m_frame.getModelInstanceManager()->endBoolOperation();
    noteSupportsGone(m_chainSupported);
    tellSupportsRemoved();
}

void TrelMeshTools::cancelChain()
{
    if (m_chainOpen)
        m_chainCancelled = true;
}

void TrelMeshTools::finishChain()
{
    if (m_chainOpen && (m_chainBaseFailed || m_chainCancelled))
        takeBackChain();
    else
        endChain();
}

void TrelMeshTools::takeBackChain()
{
    const bool wasOpen = m_chainOpen;
    endChain();
    m_chainBaseFailed = false;
    m_chainCancelled = false;
    QUndoStack *stack = m_frame.undoRedoStack();
    if (!wasOpen || !stack || stack->index() != m_chainStart + 1)
        return;
    stack->undo();
    // And dropped from the history: a redo must not bring the half-made model back (an
    // obsolete command is deleted by the redo that reaches it, undone or redone by none).
    const_cast<QUndoCommand *>(stack->command(m_chainStart))->setObsolete(true);
}

void TrelMeshTools::onReapairScanDentalModelFinsh(bool canReclick)
{
    endChain();
    // The window comes back whatever the view may do next.
    emit canReclickReapairScanDentalModel(canReclick);
    emit endUIset(true);
}

void TrelMeshTools::onCannotReapairScanDentalModel()
{
    warnToolFailed(m_frame.texts().strRepairFailed);
}

void TrelMeshTools::onUnionReapairScanDentalModelFinsh(TrelModelInstance *instance,
                                                       QList<bool> steps, float wallThickness,
                                                       float holeDiameter, QList<QVector3D> &points)
{
    // Exactly one next step; with none the chain ends here and the window comes back. A
    // cancel that came meanwhile starts none and takes back what the chain made.
    if (m_chainCancelled) {
        takeBackChain();
        emit canReclickReapairScanDentalModel(true);
        emit endUIset(true);
    } else if (steps.value(0))
        emit unionHollow(instance, steps, wallThickness, holeDiameter, points);
    else if (steps.value(1))
        emit UnionDigHole(instance, steps, wallThickness, holeDiameter, points);
    else if (steps.value(2))
        emit unionSplite(instance, steps, wallThickness, holeDiameter, points);
    else {
        endChain();
        emit canReclickReapairScanDentalModel(true);
        emit endUIset(true);
    }
    if (m_frame.view())
        m_frame.view()->clearGumLinePoint();
}

void TrelMeshTools::beginDrillEdit(TrelModelInstance *instance)
{
    // One drilling, its result, the source it replaces, the source's marks and the
    // selection that follows, is one undo step.
    if (m_drillEditOpen)
        return;
    m_drillEditOpen = true;
    m_frame.getModelInstanceManager()->beginModelEdit({instance});
}

void TrelMeshTools::onDigHoleFinish(bool ok)
{
    struct CloseDrillEdit
    {
        TrelMeshTools *tools;
        ~CloseDrillEdit()
        {
            if (!tools->m_drillEditOpen)
                return;
            tools->m_drillEditOpen = false;
            tools->m_frame.getModelInstanceManager()->endModelEdit();
        }
    } closeDrillEdit{this};
    // A chain cancelled while it drilled is taken back whole, its selection with it.
    if (m_chainOpen && m_chainCancelled && !m_drillEditOpen) {
        takeBackChain();
        emit canDigHoleModel(ok);
        emit endUIset(ok);
        return;
    }
    // First: the selection macro below looks at the history's top step.
    endChain();
    // The view's re-arming clears the selection and the models are selected again: two
    // selection steps that, after a run which already selected its result, change
    // nothing. Kept apart they would stand between the user and the drilling's own undo.
    TrelModelInstanceManager *manager = m_frame.getModelInstanceManager();
    if (m_drillEditOpen) {
        // Inside the drilling's own step the selection goes with the result.
        emit canDigHoleModel(ok);
        emit endUIset(ok);
        manager->selectAllInstances();
        return;
    }
    const QList<TrelModelInstance *> before = manager->getSelectedInstance();
    QUndoStack *stack = m_frame.undoRedoStack();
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

void TrelMeshTools::onCannotDigHole()
{
    warnToolFailed(m_frame.texts().strDigHoleFailed);
}

void TrelMeshTools::onSpliteFinish(bool ok)
{
    endChain();
    emit canSpliteModel(ok);
    emit endUIset(ok);
}

void TrelMeshTools::onCannotsplit()
{
    warnToolFailed(m_frame.texts().strSplitFailed);
}

#include "moc_TrelMeshTools.cpp"
