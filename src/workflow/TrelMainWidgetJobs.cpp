#include "workflow/TrelMainWidget.h"

#include "arrange/TrelModelLayout.h"
#include "arrange/ui/TrelDentalWin.h"
#include "modelio/TrelSTLExport.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelDirectory.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "settings/TrelPrintSetting.h"
#include "slice/ui/TrelSliceView.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelMessageBox.h"

#include "widgets/TrelProgressBar.h"
#include "workflow/RightTools.h"
#include "workflow/TrelJobRules.h"
#include "workflow/TrelOneClickPrintWidget.h"
#include "workflow/TrelWorkFlowWidget.h"
#include <utility>

#include <QDebug>
#include <QKeyEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPushButton>
#include <QSurfaceFormat>

// Job callbacks, progress, the quick print chain, hot keys and STL export.

void TrelMainWidget::setProgress(const QString &caption, int percent)
{
    if (m_progressBar)
        m_progressBar->setInfo(caption, percent);
}

namespace {

// A tool button by its member, or else by its object name among root's children.
QPushButton *memberOrNamed(const QObject *root, QPushButton *member, const char *objectName)
{
    if (member)
        return member;
    return root->findChild<QPushButton *>(QString::fromLatin1(objectName));
}

// The quick print panel's ready state.
void setQuickPrintDone(TrelOneClickPrintWidget *panel, bool done)
{
    if (panel)
        panel->setOnePrintDone(done);
}

} // namespace

// --- support generation ----------------------------------------------------------------

void TrelMainWidget::onContextConstructed()
{
    if (!m_jobs.createSupports || !worldView)
        return;
    // The worker's inputs are written directly; a second start would change them mid-run.
    if (supportRunActive) {
        qWarning("support generation is running; a second start is refused");
        return;
    }
    updateUIBeforeLoading();
    TrelModelInstanceManager *instances = getModelInstanceManager();
    instances->removeSupportGroupsFromSelectedInstances();

    QSharedPointer<QOpenGLContext> context
        = TrelCreateSupports::shareContext(worldView->context(), &m_jobs.workerThread);
    QSharedPointer<QOffscreenSurface> surface
        = TrelCreateSupports::makeSurface(QSurfaceFormat::defaultFormat());

    QList<QSharedPointer<TrelModelInstance>> selected;
    for (const auto &entry : instances->getAllInstanceEntryList())
        if (entry && entry->selected && entry->instance)
            selected.append(entry->instance);
    m_jobs.createSupports->setInstances(selected);
    m_jobs.createSupports->setContext(context);
    m_jobs.createSupports->setOffscreenSurface(surface);
    if (printSetting)
        m_jobs.createSupports->setSupportModelType(printSetting->m_ModelTypeName);

    supportRunModels.clear();
    for (const auto &instance : selected)
        supportRunModels.append(instance);
    supportRunActive = true;
    emit getSupportManager()->sig_startGenerateSupport();
}

void TrelMainWidget::endSupportRun(int percent)
{
    supportRunActive = false;
    // The tools come back in every case: the chain may have disabled them for slicing.
    updateUIAfterLoading();
    setProgress(QString(), percent);
    if (worldView)
        worldView->setLeftButtonEnabled(true);
}

void TrelMainWidget::onCancelGenerateSupport()
{
    endSupportRun(100);
    // A cancelled stage ends the chain, whoever cancelled it; otherwise a later Generate
    // would go on to slicing.
    if (onePrintMode) {
        onePrintMode = false;
        setQuickPrintDone(quickPrintPanel, true);
    }
}

void TrelMainWidget::onFinishGenerateSupport()
{
    endSupportRun(100);
    if (!onePrintMode) {
        warnIfNoSupportsWereMade();
        return;
    }

    // The quick print goes on to slicing.
    if (!printSetting) {
        qInfo("quick print: no Settings page, so no profile to slice with");
        updateUIAfterSlicing(false);
        return;
    }
    updateUIBeforeSlicing();
    const Profile profile = printSetting->mCurrentProfile;
    emit rightTools->slicingModel(profile);
}

void TrelMainWidget::warnIfNoSupportsWereMade()
{
    const QList<QWeakPointer<TrelModelInstance>> models = std::exchange(supportRunModels, {});
    bool anyModel = false;
    for (const auto &weak : models) {
        const QSharedPointer<TrelModelInstance> instance = weak.toStrongRef();
        if (!instance)
            continue;
        if (getSupportManager()->checkInstanceSupports(instance.data()))
            return;
        anyModel = true;
    }
    if (!anyModel)
        return;
    // A run that ends without a support looks like a Generate that did nothing: say why.
    const float lift = TrelSupportParam::Instance()->modelLiftHeight();
    const QString text
        = lift < 0.01f
              ? tr("No supports were made: the selected models lie on the tray (lift height "
                   "%1 mm). Set a lift height above 0 mm to raise them, then generate again.")
                    .arg(double(lift), 0, 'f', 2)
              : tr("No supports were made: at a lift height of %1 mm the selected models have "
                   "no surface that needs support.")
                    .arg(double(lift), 0, 'f', 2);
    TrelMessageBox::warning(this, boxPosition(), m_texts.strWarning, text, m_texts.strOK);
}

void TrelMainWidget::createSupportFail()
{
    endSupportRun(0);
    onePrintMode = false;
    setQuickPrintDone(quickPrintPanel, true);
}

void TrelMainWidget::onSupportGenerationFailed(const QString &message)
{
    createSupportFail();
    TrelMessageBox::error(nullptr, QPoint(), m_texts.strError, message, m_texts.strOK);
}

// --- arrangement and the quick print chain ----------------------------------------------

void TrelMainWidget::startAutoArrange()
{
    // The run works on copies of the models taken now, on this thread.
    if (m_jobs.modelLayout)
        m_jobs.modelLayout->takeScene();
    emit autoArrange(onePrintMode ? 1 : 0);
}

void TrelMainWidget::procRedirectedProgress(int percent)
{
    if (percent < 0 || percent > 100)
        return;
    setProgress(tr("Auto Arrange"), percent);
    if (percent != 100)
        return;
    setProgress(QString(), 100);
    if (worldView)
        worldView->update();
    if (onePrintMode)
        startQuickPrintSupports();
    else if (dentalWin)
        dentalWin->SetArrangeDone(true);
}

void TrelMainWidget::procLayoutInstances()
{
    if (m_jobs.modelLayout && m_jobs.modelLayout->cancelRequested()) {
        cancelProcLayout();
        return;
    }
    if (m_jobs.modelLayout) {
        QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>> postures
            = m_jobs.modelLayout->getInstancePostureMaps();
        getModelInstanceManager()->updateArrange(postures);
    }
    procRedirectedProgress(100);
}

void TrelMainWidget::cancelProcLayout()
{
    setProgress(QString(), 100);
    // The arranger may give up on its own: the chain ends here too.
    onePrintMode = false;
    setQuickPrintDone(quickPrintPanel, true);
}

void TrelMainWidget::startQuickPrintSupports()
{
    TrelSupportParam *params = TrelSupportParam::Instance();
    params->setSupportBodyRadius(1.0f, true);
    params->setCurrentTouchHeadRate(1.0f, true);
    params->setSupportTouchPointRadius(0.5f, true);
    params->setSupportHeadLength(3.0f, true);
    params->setModelLiftHeight(5.0f);
    params->setFootHeight(1.0f, true);
    if (supportPanel)
        supportPanel->onModelHeightChanged(5.0f);
    onContextConstructed();
}

void TrelMainWidget::oneClickPrintStart()
{
    onePrintMode = true;
    getModelInstanceManager()->selectAllInstances();
    if (m_jobs.modelLayout)
        m_jobs.modelLayout->takeScene();
    emit autoArrange(1);
}

// --- slicing -----------------------------------------------------------------------------

void TrelMainWidget::updateUIBeforeSlicing()
{
    if (supportPanel)
        emit supportPanel->generalViewBtnEnable(false);
    if (QPushButton *open = memberOrNamed(this, m_buttons.topToolOpen, "TopToolOpen"))
        open->setEnabled(false);
    disableUndoRedoBtn();
    btnsetEnabled(false);
    if (QPushButton *create = memberOrNamed(this, m_buttons.topToolNew, "TopToolNew"))
        create->setEnabled(false);
    if (sliceView)
        sliceView->hide();
    if (worldView)
        worldView->show();
    if (workFlowWidget)
        workFlowWidget->show();
}

void TrelMainWidget::updateUIAfterSlicing(bool ok)
{
    // Without a preview the view stays, so that the window never goes blank.
    if (ok && sliceView) {
        sliceView->setSliceInstances(getModelInstanceManager()->getAllInstance());
        sliceView->setSliceSupports(getSupportManager()->getAllSupports());
        showSliceView();
        if (!onePrintMode)
            qDebug("updateUIAfterSlicing");
    } else {
        if (sliceView)
            sliceView->hide();
        if (worldView)
            worldView->show();
        if (workFlowWidget)
            workFlowWidget->show();
    }
    if (supportPanel)
        emit supportPanel->generalViewBtnEnable(true);
    if (QPushButton *open = memberOrNamed(this, m_buttons.topToolOpen, "TopToolOpen"))
        open->setEnabled(true);
    enableUndoRedoBtn();
    if (worldView)
        worldView->setLeftButtonEnabled(true);
    btnsetEnabled(true);
    if (QPushButton *create = memberOrNamed(this, m_buttons.topToolNew, "TopToolNew"))
        create->setEnabled(true);
    setQuickPrintDone(quickPrintPanel, true);
    onePrintMode = false;
}

void TrelMainWidget::loadSliceFinished(SliceInfo info)
{
    if (rightTools)
        rightTools->setTcodeTaskInfo(info);
    if (!sliceView)
        return;
    showSliceView();
}

void TrelMainWidget::showSliceView()
{
    // The 3D view goes first: shown beside the preview for a moment, the layout would
    // squeeze it to zero width, and the window would compose a released frame of it
    // (black) once it came back.
    if (worldView)
        worldView->hide();
    if (workFlowWidget)
        workFlowWidget->hide();
    sliceView->show();
    sliceView->setCurrentPrinterCombox();
}

QQuaternion TrelMainWidget::getDentalModelRotate() const
{
    return QQuaternion();
}

void TrelMainWidget::rotMatrixToQuternion(QQuaternion &q, QMatrix4x4 &m)
{
    q = TrelJobRules::rotationToQuaternion(m);
}

// --- keys ----------------------------------------------------------------------------------

namespace {

// A full click: the button toggles and emits its signals.
void clickIfEnabled(QPushButton *button)
{
    if (button && button->isEnabled())
        button->click();
}

// The tool letter's toggle: the click signal first, then the new check state.
void toggleIfEnabled(QPushButton *button)
{
    if (!button || !button->isEnabled())
        return;
    const bool checked = button->isChecked();
    emit button->clicked(!checked);
    button->setChecked(!checked);
}

} // namespace

void TrelMainWidget::onHotKeyPressed(QKeyEvent *event)
{
    if (!event || !isVisible())
        return;
    using TrelJobRules::HotKey;
    TrelModelInstanceManager *instances = getModelInstanceManager();
    // The three buttons whose click is the action; before the tool bar exists, the action.
    auto emitClicked = [this](QPushButton *member, const char *name, auto fallback) {
        if (QPushButton *button = memberOrNamed(this, member, name))
            emit button->clicked(false);
        else
            fallback();
    };
    auto viaRightPanel = [this](void (RightTools::*action)()) {
        if (rightTools)
            (rightTools->*action)();
    };

    // A tool letter's button, by member or, before the tool bar exists, by object name.
    auto toolKeyButton = [this](HotKey tool) {
        static const struct
        {
            HotKey key;
            QPushButton *TrelToolBarButtons::*member;
            const char *name;
        } tools[] = {
            {HotKey::MoveTool, &TrelToolBarButtons::leftToolMove, "LeftToolMove"},
            {HotKey::QuickPrintTool, &TrelToolBarButtons::leftToolOnePrint, "LeftToolOnePrint"},
            {HotKey::RotateTool, &TrelToolBarButtons::leftToolRot, "LeftToolRot"},
            {HotKey::SizeTool, &TrelToolBarButtons::leftToolSize, "LeftToolSize"},
            {HotKey::SupportTool, &TrelToolBarButtons::leftToolSupport, "LeftToolSupport"},
        };
        for (const auto &row : tools)
            if (row.key == tool)
                return memberOrNamed(this, m_buttons.*row.member, row.name);
        return static_cast<QPushButton *>(nullptr);
    };

    const HotKey key = TrelJobRules::hotKeyFor(event->key(), event->modifiers());
    switch (key) {
    case HotKey::None:
        break;
    case HotKey::SelectAll:
        instances->selectAllInstances();
        break;
    case HotKey::LeftView:
        onClickedLeftView();
        break;
    case HotKey::RightView:
        onClickedRightView();
        break;
    case HotKey::TopView:
        onClickedTopView();
        break;
    case HotKey::HomeView:
        onClickedHome();
        break;
    case HotKey::FrontView:
        onClickedFrontView();
        break;
    case HotKey::DeselectAll:
        instances->deselectAllInstances();
        break;
    case HotKey::Copy:
        viaRightPanel(&RightTools::procInstancesCopy);
        break;
    case HotKey::MirrorX:
        viaRightPanel(&RightTools::procInstancesMirror_x);
        break;
    case HotKey::MirrorY:
        viaRightPanel(&RightTools::procInstancesMirror_y);
        break;
    case HotKey::MirrorZ:
        viaRightPanel(&RightTools::procInstancesMirror_z);
        break;
    case HotKey::SaveAs:
        emitClicked(m_buttons.topToolSaveAs, "TopToolSaveAs", [this] { sceneSaveAs(); });
        break;
    case HotKey::NewProject:
        emitClicked(m_buttons.topToolNew, "TopToolNew", [this] { sceneCreate(); });
        break;
    case HotKey::CancelAll:
        cancelAllStuff();
        break;
    case HotKey::Save:
        sceneSave();
        break;
    case HotKey::Open:
        onOpenButtonClicked();
        break;
    case HotKey::Redo:
        on_redobtn_clicked();
        break;
    case HotKey::Undo:
        on_undobtn_clicked();
        break;
    case HotKey::ExportStl:
        emitClicked(m_buttons.topToolExportSTL, "TopToolExportSTL", [this] { exportSTL(); });
        break;
    case HotKey::MoveTool:
    case HotKey::RotateTool:
        clickIfEnabled(toolKeyButton(key));
        break;
    case HotKey::QuickPrintTool:
    case HotKey::SizeTool:
    case HotKey::SupportTool:
        toggleIfEnabled(toolKeyButton(key));
        break;
    case HotKey::Delete:
        if (operationMode == TrelOperationMode::SupportEdit
            || operationMode == TrelOperationMode::Text || operationMode == TrelOperationMode::Idle)
            break;
        if (operationMode == TrelOperationMode::Trimming) {
            if (worldView)
                worldView->deleteSelectModelTrangleFace();
            break;
        }
        removeSelectedModels();
        break;
    }
}

void TrelMainWidget::removeSelectedModels()
{
    TrelModelInstanceManager *instances = getModelInstanceManager();
    // A generation running on the worker must not go on working on a model that left.
    if (supportRunActive && m_jobs.createSupports) {
        for (TrelModelInstance *instance : instances->getSelectedInstance())
            m_jobs.createSupports->dropInstance(instance);
    }
    instances->removeSelectedInstanceEntryList();
}

void TrelMainWidget::onDeleteKeyPressed()
{
    TrelModelInstanceManager *instances = getModelInstanceManager();
    switch (operationMode) {
    case TrelOperationMode::Text:
    case TrelOperationMode::Idle:
        return;
    case TrelOperationMode::SupportEdit:
        getSupportManager()->onDeletedSelectedSupportInstance();
        return;
    case TrelOperationMode::ScanToModel:
        if (worldView && worldView->deleteEdgeTriangles())
            worldView->deleteSelectModelTrangleFace();
        else
            removeSelectedModels();
        return;
    default:
        removeSelectedModels();
        if (rightTools)
            emit rightTools->slicingBtnEnabled(instances->hasInstance());
        return;
    }
}

// --- STL export ----------------------------------------------------------------------------

void TrelMainWidget::exportSTL()
{
    TrelModelInstanceManager *instances = getModelInstanceManager();
    if (!m_jobs.stlExport || !instances->hasSelectedInstance() || !instances->hasInstance())
        return;
    if (m_jobs.stlExport->isRunning())
        return;
    const QString chosen = TrelDialogs::getSaveFileName(
        nullptr, m_texts.strExportSTL, trelDialogStartFolder(), QStringLiteral("STL Files(*.stl)"));
    if (chosen.isEmpty())
        return;
    // The file dialog adds no suffix here; a file without one would not open as a model.
    const QString target = TrelJobRules::stlTargetName(chosen);
    updateUIBeforeLoading();
    m_jobs.stlExport->setModelInstanceManager(instances);
    m_jobs.stlExport->setSupportManager(getSupportManager());
    m_jobs.stlExport->setFileName(target);
    m_jobs.stlExport->start(QThread::InheritPriority);
}

void TrelMainWidget::writeSTLFileFinished()
{
    updateUIAfterWriting();
    setProgress(QString(), 100);
}

void TrelMainWidget::writeSTLFileFailed(const QString &message)
{
    updateUIAfterWriting();
    setProgress(QString(), 0);
    TrelMessageBox::error(nullptr, QPoint(), m_texts.strError, message, m_texts.strOK);
}
