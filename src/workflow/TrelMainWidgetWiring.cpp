/*
 * Connects the parts of the main widget: the view, the right-hand tools, the slice view, the
 * settings page, the step bar and the workers for loading, writing and mesh jobs. Nearly every
 * connection goes through m_wiring under a fixed row number, and a row whose object is missing is
 * noted as skipped, so the numbering keeps its meaning. The parts must exist before their method
 * runs, since most are used unchecked. Where one signal has several slots, the order of the rows
 * is the order in which they are called.
 */
#include "modelio/TrelModelLoader.h"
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

void TrelMainWidget::wireAnimationsAndView()
{
    // Decided when the slide ends, from the switch as it stands then, so a second click during the
    // movement counts. A checked switch hides the tools; without a switch they are shown.
    m_wiring.wire(1,
                  connect(
                      m_slides.rightToolsAnim, &QPropertyAnimation::finished, this,
                      [this] {
                          if (m_buttons.rightToolSwitch && m_buttons.rightToolSwitch->isChecked())
                              rightTools->hide();
                          else
                              rightTools->show();
                      },
                      Qt::DirectConnection));
    m_wiring.wire(2, connect(worldView, &TrelWorldView::hasSelectedInstance, this,
                             &TrelMainWidget::hasSelectedInstance));
    m_wiring.wire(3, connect(worldView, &TrelWorldView::errorAboutOpenGL, this,
                             &TrelMainWidget::promptErrorAboutOpengl));
    // The view learns of a mode here, after onChangeOperationMode has stored it and opened the
    // panel.
    m_wiring.wire(4, connect(this, &TrelMainWidget::operationModeChanged, worldView,
                             &TrelWorldView::onOperationModeChanged));
    m_wiring.wire(5, connect(worldView, &TrelWorldView::rightBtnClicked, m_viewTools,
                             &TrelViewTools::on_Rightbtn_clicked));
}

void TrelMainWidget::wirePanels()
{
    // Goes straight to the mode change and passes by onToolBtnToggled, so the steps made for a
    // button press are not taken.
    m_wiring.wire(7, connect(rightTools, &RightTools::sigSetDefaultOperateMode, this,
                             &TrelMainWidget::onChangeOperationMode));
    // The profile read with the slices goes to both displays, so the right-hand tools and the
    // slice view show the same values.
    m_wiring.wire(8, connect(sliceView, &TrelSliceView::loadSliceFinished, this,
                             [this](const Profile &profile) {
                                 rightTools->setProfileInfo(profile);
                                 sliceView->setShowProfileInfo(profile);
                             }));
    // The slice view's commands use the click handlers of the right-hand tools, in this row and
    // the next two, so saving, sending and going back have one implementation for both places.
    m_wiring.wire(9, connect(sliceView, &TrelSliceView::saveSlice, rightTools,
                             &RightTools::on_pushButton_saveSlice_clicked));
    m_wiring.wire(10, connect(sliceView, &TrelSliceView::sendSlice, rightTools,
                              &RightTools::on_pushButton_send_slice_clicked));
    m_wiring.wire(11, connect(sliceView, &TrelSliceView::backToWorldWiew, rightTools,
                              &RightTools::on_pushButton_return_clicked));
    m_wiring.wire(12, connect(sliceView, &TrelSliceView::loadTcodeFinished, m_printJobs,
                              &TrelPrintJobs::loadSliceFinished));
    // The slice view is brought up first, then the layer data is filled in, and the result area is
    // made visible last, when its values are there.
    m_wiring.wire(13, connect(sliceView, &TrelSliceView::loadSLCFinished, this,
                              [this](float thickness, float layerCount) {
                                  m_printJobs->showSliceView();
                                  rightTools->setSLCInfo(thickness, layerCount);
                                  emit rightTools->sliceRLTVisible(true);
                              }));
    // One change of type has three takers: the step bar, the dental arrangement panel and the
    // frame's own copy in rows 14 to 16. The frame's lambda sets only the member, because the bar
    // already has its own row; a new holder of the type needs one as well.
    m_wiring.wire(14, connect(printSetting, &TrelPrintSetting::sig_workFlowType, workFlowWidget,
                              &TrelWorkFlowWidget::setWorkFlowType));
    m_wiring.wire(15, connect(printSetting, &TrelPrintSetting::sig_workFlowType, dentalWin,
                              &TrelDentalWin::onSetModelType));
    m_wiring.wire(16, connect(printSetting, &TrelPrintSetting::sig_workFlowType, this,
                              [this](int type) { workFlowType = type; }));
    // Profile and printer are kept by the right-hand tools and by the slice view separately. Rows
    // 17 to 20 feed both from the settings page; dropping one would leave the two working with
    // different settings.
    m_wiring.wire(17, connect(printSetting, &TrelPrintSetting::sig_proFileChange, rightTools,
                              &RightTools::onSetProfile));
    m_wiring.wire(18, connect(printSetting, &TrelPrintSetting::sig_pinterChange, rightTools,
                              &RightTools::onSetCurrentPrinterProperty));
    m_wiring.wire(19, connect(printSetting, &TrelPrintSetting::sig_proFileChange, sliceView,
                              &TrelSliceView::onSetProfile));
    m_wiring.wire(20, connect(printSetting, &TrelPrintSetting::sig_pinterChange, sliceView,
                              &TrelSliceView::onSetCurrentPrinter));
    // A printer changed in the slice view itself has to reach the right-hand tools too, through
    // the same slot as a change on the settings page.
    m_wiring.wire(21, connect(sliceView, &TrelSliceView::sig_changePrinter, rightTools,
                              &RightTools::onSetCurrentPrinterProperty));
    m_wiring.wire(22, connect(printSetting, &TrelPrintSetting::sig_upDatePrinterSettingInfo, this,
                              &TrelMainWidget::onUpdatePrinterSettingInfo));
    m_wiring.wire(23, connect(printSetting, &TrelPrintSetting::sig_currentPrinterList, sliceView,
                              &TrelSliceView::onSetCurrentPrinterList));
    // By name: the panel's relay and the view's slot meet only here.
    m_wiring.wire(24, connect(rightTools, SIGNAL(savePreviewImage(QString)), worldView,
                              SLOT(savePerspectivImage(QString))));
    // Slicing and exporting lock the window through the same slot, here and in row 28, but end in
    // different ones: rows 27 and 29. A new job that uses this start needs an ending of its own.
    m_wiring.wire(25, connect(rightTools, &RightTools::updateUI_beforeSlicing, m_printJobs,
                              &TrelPrintJobs::updateRightUIBeforeOperating));
    m_wiring.wire(26, connect(rightTools, &RightTools::updateInfo_afterSlicing, sliceView,
                              &TrelSliceView::updateInfo));
    // Both managers receive a bare pointer, so the shared pointer in the member is what keeps the
    // delegate alive; it must not be reset while they can still call it.
    layoutUIDelegate = QSharedPointer<TrelLayoutUIDelegate>::create(this);
    getModelInstanceManager()->registerUIDelegate(layoutUIDelegate.data());
    getSupportManager()->addUIDelegate(layoutUIDelegate.data());
    m_wiring.wire(27, connect(rightTools, &RightTools::updateUI_afterSlicing, m_printJobs,
                              &TrelPrintJobs::updateUIAfterSlicing));
    m_wiring.wire(28, connect(rightTools, &RightTools::updateUI_beforeExportSlice, m_printJobs,
                              &TrelPrintJobs::updateRightUIBeforeOperating));
    m_wiring.wire(29, connect(rightTools, &RightTools::updateUI_afterExportSlice, m_printJobs,
                              &TrelPrintJobs::updateRightUIAfterOperating));
    m_wiring.wire(30, connect(rightTools, &RightTools::updateUIAfterSendSlice, m_printJobs,
                              &TrelPrintJobs::updateUIAfterSendSlice));
    m_wiring.wire(31, connect(rightTools, &RightTools::updateUI_back, m_printJobs,
                              &TrelPrintJobs::updateUI_Back));
    // The second source for the view's preview picture. Row 24 reaches the same slot by name, so a
    // renamed slot or changed argument is caught by the compiler here, but only at run time there.
    m_wiring.wire(32, connect(sliceView, &TrelSliceView::savePreviewImage, worldView,
                              &TrelWorldView::savePerspectivImage));
    m_wiring.wire(33, connect(sliceView, &TrelSliceView::sig_sendTaskName, rightTools,
                              &RightTools::onSliceNameSave));
    // Uses the bar's own click handler, so going to the settings from the slice view takes the
    // same path as a click on that step. The bar is shown afterwards.
    m_wiring.wire(34, connect(
                          sliceView, &TrelSliceView::sig_changeToSetting, this,
                          [this] {
                              workFlowWidget->on_mPrinterParambtn_clicked();
                              workFlowWidget->show();
                          },
                          Qt::DirectConnection));
}

void TrelMainWidget::wireServices()
{
    // Keys come from the application-wide hub, not from this widget's own events.
    // procOpereteModelInstances calls the same slot directly with a Delete key it makes itself.
    m_wiring.wire(35, connect(TrelEventHub::getInstance(), &TrelEventHub::keyPressed, this,
                              &TrelMainWidget::onHotKeyPressed));
    TrelSceneInfoManager *sceneInfo = Singleton<TrelSceneInfoManager>::getInstance();
    m_wiring.wire(36, connect(sceneInfo, &TrelSceneInfoManager::saveScene, this,
                              &TrelMainWidget::onSaveScene));
    // The shared scene information needs the manager of this frame to reach its models, so it is
    // given here along with the save request's connection.
    sceneInfo->setModelInstanceManager(getModelInstanceManager());
}

// Ties the loader to the frame: requests go out by signal, and finished, cancelled and failed
// loads come back to separate slots. Results of mesh jobs that replace models arrive here as well.
void TrelMainWidget::wireLoader()
{
    // The loader deletes itself once the worker thread has finished, so the frame must not delete
    // it too.
    m_wiring.wire(37, connect(m_jobs.workerThread(), &QThread::finished, m_jobs.modelLoader(),
                              &QObject::deleteLater));
    m_wiring.wire(38, connect(this, &TrelMainWidget::readModelFiles, m_jobs.modelLoader(),
                              &TrelModelLoader::loadModels));
    m_wiring.wire(39, connect(this, &TrelMainWidget::readSceneFile, m_jobs.modelLoader(),
                              &TrelModelLoader::loadScene));
    // The request that starts the loader also locks the step bar, so no caller has to remember to
    // do it.
    m_wiring.wire(40, connect(this, &TrelMainWidget::readModelFiles, this,
                              &TrelMainWidget::onSetWorkFlowStateDisable));
    m_wiring.wire(41, connect(this, &TrelMainWidget::readSceneFile, this,
                              &TrelMainWidget::onSetWorkFlowStateDisable));
    // Connected before row 45, so the kind of file is announced and the steps are freed before
    // onLoadSceneFinished takes over the scene. Row 94 adds the printer data after both.
    m_wiring.wire(42,
                  connect(m_jobs.modelLoader(), &TrelModelLoader::loadSceneFinished, this, [this] {
                      emit loadFileType(LoadedProject);
                      onSetWorkFlowStateEnable();
                  }));
    // The same pair for single models: the kind is announced here, and row 44 then does the work
    // of taking the models in.
    m_wiring.wire(43,
                  connect(m_jobs.modelLoader(), &TrelModelLoader::loadModelFinished, this, [this] {
                      emit loadFileType(LoadedModels);
                      onSetWorkFlowStateEnable();
                  }));
    // The loader of the developer panel ends in this slot too, so it has to cope with models that
    // did not come from a file request of the frame.
    m_wiring.wire(44, connect(m_jobs.modelLoader(), &TrelModelLoader::loadModelFinished, this,
                              &TrelMainWidget::onLoadingModelFinished));
    m_wiring.wire(45, connect(m_jobs.modelLoader(), &TrelModelLoader::loadSceneFinished, this,
                              &TrelMainWidget::onLoadSceneFinished));
    m_wiring.wire(46, connect(m_jobs.modelLoader(), &TrelModelLoader::taskCanceled, this,
                              &TrelMainWidget::onLoadingCanceled));
    m_wiring.wire(47, connect(m_jobs.modelLoader(), &TrelModelLoader::loadedFailed, this,
                              &TrelMainWidget::onLoadingFailed));
    // First of four sources with the same ending: the loader here, then the split helper, the hole
    // helper and the mesh worker. A change to the slot touches them all.
    m_wiring.wire(48, connect(m_jobs.modelLoader(), &TrelModelLoader::BoolOperateModelFinished,
                              this, &TrelMainWidget::onBoolOperateLoadingModelFinished));
    // The helpers may be missing. The row is then marked as skipped, so a gap in the numbers can
    // be told from a forgotten connection.
    if (m_jobs.splitHelper())
        m_wiring.wire(49,
                      connect(m_jobs.splitHelper(), &TrelModeSpliteHelper::BoolOperateModelFinished,
                              this, &TrelMainWidget::onBoolOperateLoadingModelFinished));
    else
        m_wiring.skipRow(49);
    if (m_jobs.holeHelper())
        m_wiring.wire(50, connect(m_jobs.holeHelper(),
                                  &TrelBoolOperationHelper::BoolOperateModelFinished, this,
                                  &TrelMainWidget::onBoolOperateLoadingModelFinished));
    else
        m_wiring.skipRow(50);
    if (m_jobs.meshWorker())
        m_wiring.wire(51, connect(m_jobs.meshWorker(),
                                  &TrelModelDataToOffFormat::BoolOperateModelFinished, this,
                                  &TrelMainWidget::onBoolOperateLoadingModelFinished));
    else
        m_wiring.skipRow(51);
    // Hollowing is the exception: its result goes to the mesh tools and not to the slot shared by
    // the rows above.
    if (m_jobs.hollowWorker())
        m_wiring.wire(52, connect(m_jobs.hollowWorker(), &trelHollow::BoolOperateModelFinished,
                                  m_meshTools, &TrelMeshTools::onHollowResult));
    else
        m_wiring.skipRow(52);
}

// Saving has two requests, prepare and write, and each has its own answer. Both go to the exporter
// by signal, so the caller gets no result back from the emit.
void TrelMainWidget::wireProjectWriter()
{
    // As with the loader, the exporter deletes itself when the worker thread ends.
    m_wiring.wire(65, connect(m_jobs.workerThread(), &QThread::finished, m_jobs.sceneExporter(),
                              &QObject::deleteLater));
    m_wiring.wire(66, connect(this, &TrelMainWidget::writeSceneFile, m_jobs.sceneExporter(),
                              &TrelSceneExporter::onWriteSceneFile));
    m_wiring.wire(67, connect(m_jobs.sceneExporter(), &TrelSceneExporter::writeFileFinished, this,
                              &TrelMainWidget::writeSceneFinished));
    m_wiring.wire(68, connect(this, &TrelMainWidget::prepareSceneFile, m_jobs.sceneExporter(),
                              &TrelSceneExporter::onPrepareSceneFile));
    m_wiring.wire(69, connect(m_jobs.sceneExporter(), &TrelSceneExporter::prepareSceneFileFinished,
                              this, &TrelMainWidget::onPrepareSceneFileFinished));
    // The print target the Settings page hands over before every save.
    m_wiring.wire(70, connect(printSetting, &TrelPrintSetting::updateProfile,
                              m_jobs.sceneExporter(), &TrelSceneExporter::setProfile));
    // Profile, printer, model type and manufacturer arrive as four separate signals. Qt delivers
    // calls from one thread to one receiver in the order they were sent, so values sent before the
    // write request are in place when it runs.
    m_wiring.wire(71, connect(printSetting, &TrelPrintSetting::updatePrinterProperty,
                              m_jobs.sceneExporter(), &TrelSceneExporter::setPrinterProperty));
    m_wiring.wire(72, connect(printSetting, &TrelPrintSetting::updateModelTypeName,
                              m_jobs.sceneExporter(), &TrelSceneExporter::setModelTypeName));
    m_wiring.wire(73, connect(printSetting, &TrelPrintSetting::updateManufacturer,
                              m_jobs.sceneExporter(), &TrelSceneExporter::setManufacturer));
}

void TrelMainWidget::wireAfterStart()
{
    // The login button is optional; without it the row is only marked as skipped.
    if (m_buttons.leftToolLogin)
        m_wiring.wire(90, connect(m_buttons.leftToolLogin, &QPushButton::clicked, this,
                                  &TrelMainWidget::onLoginBtnClicked));
    else
        m_wiring.skipRow(90);
    // Undo and redo report to the same slot, so a change of either one refreshes the state of both
    // buttons.
    m_wiring.wire(91, connect(undoStack, &QUndoStack::canRedoChanged, this,
                              &TrelMainWidget::undo_redoStatusChanged));
    m_wiring.wire(92, connect(undoStack, &QUndoStack::canUndoChanged, this,
                              &TrelMainWidget::undo_redoStatusChanged));
    // Every outcome frees the steps; only a written project completes the printer data.
    m_wiring.wire(93, connect(m_jobs.sceneExporter(), &TrelSceneExporter::writeFileFinished, this,
                              [this](const TrelDB::TrelSceneWriteResult &result) {
                                  // A failed or cancelled write leaves the printer data marked as
                                  // it was, while the steps below are freed in any case.
                                  if (result.isWritten())
                                      rightTools->setUpdatPrinterInfoFinished(true);
                                  onSetWorkFlowStateEnable();
                              }));
    // Third taker of this signal, after rows 42 and 45, so the printer data of the project is read
    // once the scene itself has been taken over.
    m_wiring.wire(94, connect(m_jobs.modelLoader(), &TrelModelLoader::loadSceneFinished, this,
                              [this](const TrelSceneInfo &info) {
                                  updatePrinterFileInfo(info, true);
                                  onSetWorkFlowStateEnable();
                              }));
    // This row and the next call the same method and differ only in the last argument: true for a
    // project, false for a Tcode file. With the right-hand tools as context, the connection ends
    // when they are destroyed.
    m_wiring.wire(95, connect(this, &TrelMainWidget::loadSceneFileFinished, rightTools,
                              [this](const QString &printerType, const QString &profileName) {
                                  rightTools->onLoadSceneOrTcodeUpdateViewShowInfo(
                                      printerType, profileName, true);
                              }));
    m_wiring.wire(96, connect(this, &TrelMainWidget::loadTcodeFileFinished, rightTools,
                              [this](const QString &printerType, const QString &profileName) {
                                  rightTools->onLoadSceneOrTcodeUpdateViewShowInfo(
                                      printerType, profileName, false);
                              }));
    m_wiring.wire(97, connect(rightTools, &RightTools::saveSLCAsTcode, this,
                              [this](const Profile &profile) { sliceView->setProfile(profile); }));
    // The export is reported first, then the file mode is worked out from the kind of file the
    // slice view holds and the mode the tools have at that point. The rule returns a plain value,
    // hence the conversion to ReviewLayerMode.
    m_wiring.wire(
        98, connect(sliceView, &TrelSliceView::exportSuccessful, this, [this](const QString &path) {
            rightTools->exportSliceSuccessful(path);
            rightTools->setCurrentLoadedFileMode(
                ReviewLayerMode(TrelJobRules::loadedFileModeAfterExport(
                    sliceView->getLoadedFileKind(), rightTools->currentLoadedFileMode())));
        }));
    m_wiring.wire(99, connect(workFlowWidget, &TrelWorkFlowWidget::sig_workFlowState, this,
                              &TrelMainWidget::onWorkFlowChangeState));
    // Connected after row 99 on purpose of order: the frame has entered the step before the print
    // jobs hear of it. This connection has no row number of its own.
    connect(workFlowWidget, &TrelWorkFlowWidget::sig_workFlowState, m_printJobs,
            &TrelPrintJobs::workFlowStepShown);
    // Closes the circle between frame and bar: a click comes in through row 99, and every step the
    // frame enters, by whatever way, goes back here so that the bar marks the right button.
    m_wiring.wire(100, connect(this, &TrelMainWidget::sig_workFlowWidgetSet, workFlowWidget,
                               &TrelWorkFlowWidget::setWorkFlowButtonState));
    // hideAllWidget sends this with false on each change of step, which takes the clip plane off
    // in the view.
    m_wiring.wire(
        101, connect(this, &TrelMainWidget::clearPoint, worldView, &TrelWorldView::onClipPlaneSet));
    // First half of a relay: the settings page reports to the frame, which passes the data on to
    // the support panel through row 104, but only in the automatic support mode.
    m_wiring.wire(102, connect(printSetting, &TrelPrintSetting::sig_PrinterInfo, this,
                               &TrelMainWidget::updatePrinterInfo));
    // Decides whether the steps are open at all; incomplete settings lead back to the settings
    // step from wherever the user is.
    m_wiring.wire(103, connect(printSetting, &TrelPrintSetting::sig_profileState, this,
                               &TrelMainWidget::onPrintSettingState));
    if (supportPanel)
        m_wiring.wire(104, connect(this, &TrelMainWidget::sig_PrinterInfo, supportPanel,
                                   &TrelSupportUIContainer::updatePrinterInfo));
    else
        m_wiring.skipRow(104);
    m_wiring.wire(105, connect(this, &TrelMainWidget::sig_SyncPrinterInfo, printSetting,
                               &TrelPrintSetting::syncPrinterInfo));
    // Only this row needs the form, so a frame without it still gets the rows that follow.
    if (scanDentalForm)
        m_wiring.wire(106,
                      connect(worldView, &TrelWorldView::sig_ActivatePlaneAdjustbtn, scanDentalForm,
                              &TrelScanDentalModelReapairForm::onActivatePlaneAdjustbtn));
    else
        m_wiring.skipRow(106);
    // The signal carries a number and any value but 0 means the small tray. onPrintSettingState
    // switches the tray off by the same method when the settings are incomplete.
    m_wiring.wire(107, connect(printSetting, &TrelPrintSetting::sig_miniPlatForm, this,
                               [this](int mini) { applySmallTray(mini != 0); }));
}
