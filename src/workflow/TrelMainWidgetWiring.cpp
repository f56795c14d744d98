#include "workflow/TrelMainWidget.h"

#include "arrange/TrelDantalModlePosSeting.h"
#include "arrange/TrelModelLayout.h"
#include "arrange/ui/TrelDentalWin.h"
#include "dental/ui/DentalEditor.h"
#include "dental/ui/TrelScanDentalModelReapairForm.h"
#include "meshfix/TrelHollow.h"
#include "meshfix/ui/deletemodeltrangleWidget.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "modelio/TrelDB.h"
#include "modelio/TrelSTLExport.h"
#include "modelio/TrelSceneExporter.h"
#include "modelio/TrelSceneInfoManager.h"
#include "scene/Singleton.h"
#include "scene/TrelEventHub.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"
#include "settings/TrelPrintSetting.h"
#include "slice/TrelSliceWoker.h"
#include "slice/ui/TrelSliceView.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportManager.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelWorldView.h"
#include "workflow/RightTools.h"
#include "workflow/TrelFrameRules.h"
#include "workflow/TrelJobRules.h"
#include "workflow/TrelLayoutUIDelegate.h"
#include "workflow/TrelOneClickPrintWidget.h"
#include "workflow/TrelWorkFlowWidget.h"
#include "workflow/printerSettingInfoWidget.h"

#include <QDebug>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QUndoStack>

// Every connection of init goes through here, so that a failed connect is seen and the
// rows made can be listed.
void TrelMainWidget::wire(int line, const QMetaObject::Connection &connection)
{
    const bool made = bool(connection);
    if (!made)
        qWarning("TrelMainWidget: connection %d could not be made", line);
    m_wiring.add({line, made});
}

void TrelMainWidget::wireFrame(char group, int row, const QMetaObject::Connection &connection)
{
    const bool made = bool(connection);
    if (!made)
        qWarning("TrelMainWidget: the frame's connection %c%d could not be made", group, row);
    m_wiring.add({row, made, group});
}

void TrelMainWidget::skipFrameRow(char group, int row)
{
    m_wiring.add({row, false, group});
}

void TrelMainWidget::skipRow(int line)
{
    m_wiring.add({line, false});
}

void TrelMainWidget::wireSurfaceTools()
{
    wireFrame('J', 1,
              connect(triangleWidget, &deletemodeltrangleWidget::selectFaceType, worldView,
                      &TrelWorldView::onSelectTrangleFaceType));
    wireFrame('J', 2,
              connect(triangleWidget, &deletemodeltrangleWidget::deleteSelectTrangleFace, worldView,
                      &TrelWorldView::onDeleteSelectTrangleFace));
    wireFrame('J', 3,
              connect(triangleWidget, &deletemodeltrangleWidget::sig_setBrushDimas, worldView,
                      &TrelWorldView::OnSetSelectAreaDiam));
    wireFrame('M', 10,
              connect(worldView, &TrelWorldView::refreshNeedRepair, rightTools,
                      &RightTools::refresh_NeedRetopo));
}

void TrelMainWidget::wireEditorTools()
{
    wireFrame('J', 4,
              connect(dentalEditor, &DentalEditor::levelModelInTriangle, worldView,
                      &TrelWorldView::OnLevelModelInTriangle));
    wireFrame('J', 5,
              connect(dentalEditor, &DentalEditor::sig_RepairModel, worldView,
                      &TrelWorldView::OnRepairModelWithHole));
    wireFrame('J', 6,
              connect(dentalEditor, &DentalEditor::sig_radioButton_click, worldView,
                      &TrelWorldView::OnSetIfSelectFace));
    wireFrame('J', 7,
              connect(dentalEditor, &DentalEditor::sig_ChangeSelectAreaDiam, worldView,
                      &TrelWorldView::OnSetSelectAreaDiam));
}

void TrelMainWidget::wireAnimationsAndView()
{
    wire(1, connect(
                m_slides.rightToolsAnim, &QPropertyAnimation::finished, this,
                [this] {
                    if (m_buttons.rightToolSwitch && m_buttons.rightToolSwitch->isChecked())
                        rightTools->hide();
                    else
                        rightTools->show();
                },
                Qt::DirectConnection));
    wire(2, connect(worldView, &TrelWorldView::hasSelectedInstance, this,
                    &TrelMainWidget::hasSelectedInstance));
    wire(3, connect(worldView, &TrelWorldView::errorAboutOpenGL, this,
                    &TrelMainWidget::promptErrorAboutOpengl));
    wire(4, connect(this, &TrelMainWidget::operationModeChanged, worldView,
                    &TrelWorldView::onOperationModeChanged));
    wire(5, connect(worldView, &TrelWorldView::rightBtnClicked, this,
                    &TrelMainWidget::on_Rightbtn_clicked));
}

void TrelMainWidget::wirePanels()
{
    wire(7, connect(rightTools, &RightTools::sigSetDefaultOperateMode, this,
                    &TrelMainWidget::onChangeOperationMode));
    wire(8, connect(sliceView, &TrelSliceView::loadSliceFinished, this,
                    [this](const Profile &profile) {
                        rightTools->setProfileInfo(profile);
                        sliceView->setShowProfileInfo(profile);
                    }));
    wire(9, connect(sliceView, &TrelSliceView::saveSlice, rightTools,
                    &RightTools::on_pushButton_saveSlice_clicked));
    wire(10, connect(sliceView, &TrelSliceView::sendSlice, rightTools,
                     &RightTools::on_pushButton_send_slice_clicked));
    wire(11, connect(sliceView, &TrelSliceView::backToWorldWiew, rightTools,
                     &RightTools::on_pushButton_return_clicked));
    wire(12, connect(sliceView, &TrelSliceView::loadTcodeFinished, this,
                     &TrelMainWidget::loadSliceFinished));
    wire(13, connect(sliceView, &TrelSliceView::loadSLCFinished, this,
                     [this](float thickness, float layerCount) {
                         showSliceView();
                         rightTools->setSLCInfo(thickness, layerCount);
                         emit rightTools->sliceRLTVisible(true);
                     }));
    wire(14, connect(printSetting, &TrelPrintSetting::sig_workFlowType, workFlowWidget,
                     &TrelWorkFlowWidget::setWorkFlowType));
    wire(15, connect(printSetting, &TrelPrintSetting::sig_workFlowType, dentalWin,
                     &TrelDentalWin::onSetModelType));
    wire(16, connect(printSetting, &TrelPrintSetting::sig_workFlowType, this,
                     [this](int type) { workFlowType = type; }));
    wire(17, connect(printSetting, &TrelPrintSetting::sig_proFileChange, rightTools,
                     &RightTools::onSetProfile));
    wire(18, connect(printSetting, &TrelPrintSetting::sig_pinterChange, rightTools,
                     &RightTools::onSetCurrentPrinterProperty));
    wire(19, connect(printSetting, &TrelPrintSetting::sig_proFileChange, sliceView,
                     &TrelSliceView::onSetProfile));
    wire(20, connect(printSetting, &TrelPrintSetting::sig_pinterChange, sliceView,
                     &TrelSliceView::onSetCurrentPrinter));
    wire(21, connect(sliceView, &TrelSliceView::sig_changePrinter, rightTools,
                     &RightTools::onSetCurrentPrinterProperty));
    wire(22, connect(printSetting, &TrelPrintSetting::sig_upDatePrinterSettingInfo, this,
                     &TrelMainWidget::onUpdatePrinterSettingInfo));
    wire(23, connect(printSetting, &TrelPrintSetting::sig_currentPrinterList, sliceView,
                     &TrelSliceView::onSetCurrentPrinterList));
    // By name: the panel's relay and the view's slot meet only here.
    wire(24, connect(rightTools, SIGNAL(savePreviewImage(QString)), worldView,
                     SLOT(savePerspectivImage(QString))));
    wire(25, connect(rightTools, &RightTools::updateUI_beforeSlicing, this,
                     &TrelMainWidget::updateRightUIBeforeOperating));
    wire(26, connect(rightTools, &RightTools::updateInfo_afterSlicing, sliceView,
                     &TrelSliceView::updateInfo));
    layoutUIDelegate = QSharedPointer<TrelLayoutUIDelegate>::create(this);
    getModelInstanceManager()->registerUIDelegate(layoutUIDelegate.data());
    getSupportManager()->addUIDelegate(layoutUIDelegate.data());
    wire(27, connect(rightTools, &RightTools::updateUI_afterSlicing, this,
                     &TrelMainWidget::updateUIAfterSlicing));
    wire(28, connect(rightTools, &RightTools::updateUI_beforeExportSlice, this,
                     &TrelMainWidget::updateRightUIBeforeOperating));
    wire(29, connect(rightTools, &RightTools::updateUI_afterExportSlice, this,
                     &TrelMainWidget::updateRightUIAfterOperating));
    wire(30, connect(rightTools, &RightTools::updateUIAfterSendSlice, this,
                     &TrelMainWidget::updateUIAfterSendSlice));
    wire(31, connect(rightTools, &RightTools::updateUI_back, this, &TrelMainWidget::updateUI_Back));
    wire(32, connect(sliceView, &TrelSliceView::savePreviewImage, worldView,
                     &TrelWorldView::savePerspectivImage));
    wire(33, connect(sliceView, &TrelSliceView::sig_sendTaskName, rightTools,
                     &RightTools::onSliceNameSave));
    wire(34, connect(
                 sliceView, &TrelSliceView::sig_changeToSetting, this,
                 [this] {
                     workFlowWidget->on_mPrinterParambtn_clicked();
                     workFlowWidget->show();
                 },
                 Qt::DirectConnection));
}

void TrelMainWidget::wireServices()
{
    wire(35, connect(TrelEventHub::getInstance(), &TrelEventHub::keyPressed, this,
                     &TrelMainWidget::onHotKeyPressed));
    TrelSceneInfoManager *sceneInfo = Singleton<TrelSceneInfoManager>::getInstance();
    wire(36,
         connect(sceneInfo, &TrelSceneInfoManager::saveScene, this, &TrelMainWidget::onSaveScene));
    sceneInfo->setModelInstanceManager(getModelInstanceManager());
}

void TrelMainWidget::wireLoader()
{
    wire(37, connect(&m_jobs.workerThread, &QThread::finished, m_jobs.modelLoader,
                     &QObject::deleteLater));
    wire(38, connect(this, &TrelMainWidget::readModelFiles, m_jobs.modelLoader,
                     &TrelModelLoader::loadModels));
    wire(39, connect(this, &TrelMainWidget::readSceneFile, m_jobs.modelLoader,
                     &TrelModelLoader::loadScene));
    wire(40, connect(this, &TrelMainWidget::readModelFiles, this,
                     &TrelMainWidget::onSetWorkFlowStateDisable));
    wire(41, connect(this, &TrelMainWidget::readSceneFile, this,
                     &TrelMainWidget::onSetWorkFlowStateDisable));
    wire(42, connect(m_jobs.modelLoader, &TrelModelLoader::loadSceneFinished, this, [this] {
             emit loadFileType(LoadedProject);
             onSetWorkFlowStateEnable();
         }));
    wire(43, connect(m_jobs.modelLoader, &TrelModelLoader::loadModelFinished, this, [this] {
             emit loadFileType(LoadedModels);
             onSetWorkFlowStateEnable();
         }));
    wire(44, connect(m_jobs.modelLoader, &TrelModelLoader::loadModelFinished, this,
                     &TrelMainWidget::onLoadingModelFinished));
    wire(45, connect(m_jobs.modelLoader, &TrelModelLoader::loadSceneFinished, this,
                     &TrelMainWidget::onLoadSceneFinished));
    wire(46, connect(m_jobs.modelLoader, &TrelModelLoader::taskCanceled, this,
                     &TrelMainWidget::onLoadingCanceled));
    wire(47, connect(m_jobs.modelLoader, &TrelModelLoader::loadedFailed, this,
                     &TrelMainWidget::onLoadingFailed));
    wire(48, connect(m_jobs.modelLoader, &TrelModelLoader::BoolOperateModelFinished, this,
                     &TrelMainWidget::onBoolOperateLoadingModelFinished));
    if (m_jobs.splitHelper)
        wire(49, connect(m_jobs.splitHelper, &TrelModeSpliteHelper::BoolOperateModelFinished, this,
                         &TrelMainWidget::onBoolOperateLoadingModelFinished));
    else
        skipRow(49);
    if (m_jobs.holeHelper)
        wire(50, connect(m_jobs.holeHelper, &TrelBoolOperationHelper::BoolOperateModelFinished,
                         this, &TrelMainWidget::onBoolOperateLoadingModelFinished));
    else
        skipRow(50);
    if (m_jobs.meshWorker)
        wire(51, connect(m_jobs.meshWorker, &TrelModelDataToOffFormat::BoolOperateModelFinished,
                         this, &TrelMainWidget::onBoolOperateLoadingModelFinished));
    else
        skipRow(51);
    if (m_jobs.hollowWorker)
        wire(52, connect(m_jobs.hollowWorker, &trelHollow::BoolOperateModelFinished, this,
                         &TrelMainWidget::onHollowResult));
    else
        skipRow(52);
}

void TrelMainWidget::wireStlExport()
{
    wire(53, connect(m_jobs.stlExport, &TrelSTLExport::writeFileFinished, this,
                     &TrelMainWidget::writeSTLFileFinished));
    wire(54, connect(m_jobs.stlExport, &TrelSTLExport::writeFileCanceled, this,
                     &TrelMainWidget::writeSTLFileFinished));
    // Beside 53 and 54, not one of the numbered rows: a target that cannot be written
    // would otherwise leave the tools disabled without a word.
    connect(m_jobs.stlExport, &TrelSTLExport::writeFileFailed, this,
            &TrelMainWidget::writeSTLFileFailed);
}

void TrelMainWidget::wireSupportGeneration()
{
    TrelSupportManager *supports = getSupportManager();
    if (supportPanel)
        wire(55, connect(supportPanel, &TrelSupportUIContainer::sig_startGenerateSupport, this,
                         &TrelMainWidget::onContextConstructed));
    else
        skipRow(55);
    wire(56, connect(supports, &TrelSupportManager::sig_startGenerateSupport, m_jobs.createSupports,
                     &TrelCreateSupports::createSupport));
    wire(57, connect(supports, &TrelSupportManager::sig_startGenerateSupport, this,
                     &TrelMainWidget::onSetWorkFlowStateDisable));
    wire(58, connect(m_jobs.createSupports, &TrelCreateSupports::sig_addInstanceSupport, supports,
                     &TrelSupportManager::onAddSupportsToInstance));
    wire(59, connect(m_jobs.createSupports, &TrelCreateSupports::sig_generateCommand, supports,
                     &TrelSupportManager::onGenerateSupportCommand));
    wire(60, connect(m_jobs.createSupports, &TrelCreateSupports::sig_generateFinish, supports,
                     &TrelSupportManager::onGenerateSupportFinish));
    wire(61, connect(m_jobs.createSupports, &TrelCreateSupports::sig_cancelSupportTask, supports,
                     &TrelSupportManager::onCancelSupportTask));
    // Not numbered rows either: a run that failed in the worker drops its pending supports
    // like a cancel, then ends the job and tells the user.
    connect(m_jobs.createSupports, &TrelCreateSupports::sig_generateFailed, supports,
            &TrelSupportManager::onGenerateSupportFailed);
    connect(m_jobs.createSupports, &TrelCreateSupports::sig_generateFailed, this,
            &TrelMainWidget::onSupportGenerationFailed);
    if (supportPanel)
        wire(62, connect(supportPanel, &TrelSupportUIContainer::sig_startGenerateSupport,
                         rightTools, [this] { emit rightTools->slicingBtnEnabled(false); }));
    else
        skipRow(62);
    wire(63, connect(m_jobs.createSupports, &TrelCreateSupports::sig_generateFinish, rightTools,
                     [this] { emit rightTools->slicingBtnEnabled(true); }));
    if (supportPanel)
        wire(64, connect(m_jobs.createSupports, &TrelCreateSupports::sig_generateFinish,
                         supportPanel, [this] { emit supportPanel->generalViewBtnEnable(true); }));
    else
        skipRow(64);
}

void TrelMainWidget::wireProjectWriter()
{
    wire(65, connect(&m_jobs.workerThread, &QThread::finished, m_jobs.sceneExporter,
                     &QObject::deleteLater));
    wire(66, connect(this, &TrelMainWidget::writeSceneFile, m_jobs.sceneExporter,
                     &TrelSceneExporter::onWriteSceneFile));
    wire(67, connect(m_jobs.sceneExporter, &TrelSceneExporter::writeFileFinished, this,
                     &TrelMainWidget::writeSceneFinished));
    wire(68, connect(this, &TrelMainWidget::prepareSceneFile, m_jobs.sceneExporter,
                     &TrelSceneExporter::onPrepareSceneFile));
    wire(69, connect(m_jobs.sceneExporter, &TrelSceneExporter::prepareSceneFileFinished, this,
                     &TrelMainWidget::onPrepareSceneFileFinished));
    // The print target the Settings page hands over before every save.
    wire(70, connect(printSetting, &TrelPrintSetting::updateProfile, m_jobs.sceneExporter,
                     &TrelSceneExporter::setProfile));
    wire(71, connect(printSetting, &TrelPrintSetting::updatePrinterProperty, m_jobs.sceneExporter,
                     &TrelSceneExporter::setPrinterProperty));
    wire(72, connect(printSetting, &TrelPrintSetting::updateModelTypeName, m_jobs.sceneExporter,
                     &TrelSceneExporter::setModelTypeName));
    wire(73, connect(printSetting, &TrelPrintSetting::updateManufacturer, m_jobs.sceneExporter,
                     &TrelSceneExporter::setManufacturer));
}

void TrelMainWidget::wireSlicer()
{
    wire(74, connect(&m_jobs.workerThread, &QThread::finished, m_jobs.sliceWorker,
                     &QObject::deleteLater));
    // Directly, ahead of the queued job: a cancel or shutdown after the request stops it.
    connect(rightTools, &RightTools::slicingModel, m_jobs.sliceWorker,
            &TrelSliceWoker::jobRequested, Qt::DirectConnection);
    wire(75, connect(rightTools, &RightTools::slicingModel, m_jobs.sliceWorker,
                     &TrelSliceWoker::onSlicingModel));
    wire(76, connect(rightTools, &RightTools::slicingModel, this,
                     &TrelMainWidget::onSetWorkFlowStateDisable));
    wire(77, connect(m_jobs.sliceWorker, &TrelSliceWoker::sliceWorkFinished, rightTools,
                     &RightTools::onSliceWorkFinished));
    wire(78, connect(m_jobs.sliceWorker, &TrelSliceWoker::sliceWorkFinished, sliceView,
                     &TrelSliceView::onSliceWorkFinished));
    wire(79, connect(m_jobs.sliceWorker, &TrelSliceWoker::sliceWorkFailed, rightTools,
                     &RightTools::onSliceWorkFailed));
    wire(80, connect(m_jobs.sliceWorker, &TrelSliceWoker::sliceWorkFinished, this, [this] {
             if (m_buttons.sliceBtn)
                 m_buttons.sliceBtn->setChecked(false);
             onSetWorkFlowStateEnable();
         }));
    wire(81, connect(m_jobs.sliceWorker, &TrelSliceWoker::sliceWorkFinished, rightTools, [this] {
             emit rightTools->saveSliceBtnEnabled(true);
             emit rightTools->sendSliceBtnEnabled(true);
             emit rightTools->returnBtnEnabled(true);
             emit rightTools->sliceRLTVisible(true);
             emit rightTools->slicingBtnEnabled(true);
         }));
}

void TrelMainWidget::wireArranger()
{
    wire(82, connect(&m_jobs.workerThread, &QThread::finished, m_jobs.modelLayout,
                     &QObject::deleteLater));
    // Directly, so that the cancel reaches a run that is already going.
    if (quickPrintPanel)
        wire(83,
             connect(quickPrintPanel, &TrelOneClickPrintWidget::CancelLayout, m_jobs.modelLayout,
                     &TrelModelLayout::cancelAutoArrange, Qt::DirectConnection));
    else
        skipRow(83);
    wire(84, connect(m_jobs.modelLayout, &TrelModelLayout::emitRedirectedProgress, this,
                     &TrelMainWidget::procRedirectedProgress));
    wire(85, connect(m_jobs.modelLayout, &TrelModelLayout::emitStartLayoutInstances, this,
                     &TrelMainWidget::procLayoutInstances));
    wire(86, connect(m_jobs.modelLayout, &TrelModelLayout::cancelTask, this,
                     &TrelMainWidget::cancelProcLayout));
    wire(87, connect(this, &TrelMainWidget::autoArrange, m_jobs.modelLayout,
                     &TrelModelLayout::startAutoArrange));
    wire(88, connect(dentalWin, &TrelDentalWin::cancelLayout, m_jobs.modelLayout,
                     &TrelModelLayout::cancelAutoArrange, Qt::QueuedConnection));
    wire(89, connect(dentalWin, &TrelDentalWin::postModelSpaceValue, m_jobs.modelLayout,
                     &TrelModelLayout::setModelSpance, Qt::QueuedConnection));
}

void TrelMainWidget::wireAfterStart()
{
    if (m_buttons.leftToolLogin)
        wire(90, connect(m_buttons.leftToolLogin, &QPushButton::clicked, this,
                         &TrelMainWidget::onLoginBtnClicked));
    else
        skipRow(90);
    wire(91, connect(undoStack, &QUndoStack::canRedoChanged, this,
                     &TrelMainWidget::undo_redoStatusChanged));
    wire(92, connect(undoStack, &QUndoStack::canUndoChanged, this,
                     &TrelMainWidget::undo_redoStatusChanged));
    // Every outcome frees the steps; only a written project completes the printer data.
    wire(93, connect(m_jobs.sceneExporter, &TrelSceneExporter::writeFileFinished, this,
                     [this](const TrelDB::TrelSceneWriteResult &result) {
                         if (result.isWritten())
                             rightTools->setUpdatPrinterInfoFinished(true);
                         onSetWorkFlowStateEnable();
                     }));
    wire(94, connect(m_jobs.modelLoader, &TrelModelLoader::loadSceneFinished, this,
                     [this](const TrelModelLoader::SceneInfo &info) {
                         updatePrinterFileInfo(info, true);
                         onSetWorkFlowStateEnable();
                     }));
    wire(95, connect(this, &TrelMainWidget::loadSceneFileFinished, rightTools,
                     [this](const QString &printerType, const QString &profileName) {
                         rightTools->onLoadSceneOrTcodeUpdateViewShowInfo(printerType, profileName,
                                                                          true);
                     }));
    wire(96, connect(this, &TrelMainWidget::loadTcodeFileFinished, rightTools,
                     [this](const QString &printerType, const QString &profileName) {
                         rightTools->onLoadSceneOrTcodeUpdateViewShowInfo(printerType, profileName,
                                                                          false);
                     }));
    wire(97, connect(rightTools, &RightTools::saveSLCAsTcode, this,
                     [this](const Profile &profile) { sliceView->setProfile(profile); }));
    wire(98,
         connect(sliceView, &TrelSliceView::exportSuccessful, this, [this](const QString &path) {
             rightTools->exportSliceSuccessful(path);
             rightTools->setCurrentLoadedFileMode(
                 ReviewLayerMode(TrelJobRules::loadedFileModeAfterExport(
                     sliceView->getLoadedFileKind(), rightTools->currentLoadedFileMode())));
         }));
    wire(99, connect(workFlowWidget, &TrelWorkFlowWidget::sig_workFlowState, this,
                     &TrelMainWidget::onWorkFlowChangeState));
    wire(100, connect(this, &TrelMainWidget::sig_workFlowWidgetSet, workFlowWidget,
                      &TrelWorkFlowWidget::setWorkFlowButtonState));
    wire(101,
         connect(this, &TrelMainWidget::clearPoint, worldView, &TrelWorldView::onClipPlaneSet));
    wire(102, connect(printSetting, &TrelPrintSetting::sig_PrinterInfo, this,
                      &TrelMainWidget::updatePrinterInfo));
    wire(103, connect(printSetting, &TrelPrintSetting::sig_profileState, this,
                      &TrelMainWidget::onPrintSettingState));
    if (supportPanel)
        wire(104, connect(this, &TrelMainWidget::sig_PrinterInfo, supportPanel,
                          &TrelSupportUIContainer::updatePrinterInfo));
    else
        skipRow(104);
    wire(105, connect(this, &TrelMainWidget::sig_SyncPrinterInfo, printSetting,
                      &TrelPrintSetting::syncPrinterInfo));
    if (scanDentalForm)
        wire(106, connect(worldView, &TrelWorldView::sig_ActivatePlaneAdjustbtn, scanDentalForm,
                          &TrelScanDentalModelReapairForm::onActivatePlaneAdjustbtn));
    else
        skipRow(106);
    wire(107, connect(printSetting, &TrelPrintSetting::sig_miniPlatForm, this,
                      [this](int mini) { applySmallTray(mini != 0); }));
}
