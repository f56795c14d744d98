#include "workflow/TrelPrintJobs.h"

#include "arrange/TrelModelLayout.h"
#include "arrange/ui/TrelDentalWin.h"
#include "modelio/TrelSTLExport.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelDirectory.h"
#include "scene/TrelModelInstanceManager.h"
#include "slice/TrelSliceWoker.h"
#include "slice/TrelSupportSliceSource.h"
#include "slice/ui/TrelSlice3DViewer.h"
#include "slice/ui/TrelSliceView.h"
#include "support/TrelSupportManager.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelMessageBox.h"
#include "workflow/RightTools.h"
#include "workflow/TrelFrameRules.h"
#include "workflow/TrelJobRules.h"
#include "workflow/TrelMainWidget.h"
#include "workflow/TrelOneClickPrintWidget.h"
#include "workflow/TrelWorkFlowWidget.h"

#include <QDebug>
#include <QEvent>
#include <QLayout>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace {

// The work-flow bar's last step, where the Slice button is.
constexpr int kSliceStep = 7;

// What the preview shows: 0 the scene sliced here, 1 an SLC file, 2 a slice package.
int sliceSourceKind(const TrelSliceView *view)
{
    if (!view)
        return 0;
    switch (view->getReviewLayerMode()) {
    case ReviewSlicedScene:
        return 0;
    case ReviewSlcContours:
        return 1;
    default:
        return 2;
    }
}

// The quick print panel's ready state.
void setQuickPrintDone(TrelOneClickPrintWidget *panel, bool done)
{
    if (panel)
        panel->setOnePrintDone(done);
}

} // namespace

TrelPrintJobs::TrelPrintJobs(TrelMainWidget *widget, const Parts &parts)
    : QObject(widget)
    , m_widget(widget)
    , m_parts(parts)
    , m_wiring(parts.wiring)
{}

TrelPrintJobs::~TrelPrintJobs() = default;

TrelSupportSliceSource *TrelPrintJobs::sliceSupportSource()
{
    if (!m_sliceSupportSource)
        m_sliceSupportSource
            = std::make_unique<TrelSupportSliceSource>(m_widget->getSupportManager());
    return m_sliceSupportSource.get();
}

void TrelPrintJobs::startAutoArrange()
{
    // The run works on copies of the models taken now, on this thread.
    if (m_parts.jobs.modelLayout())
        m_parts.jobs.modelLayout()->takeScene();
    m_arrangeRunning = true;
    emit autoArrange(onePrintMode ? 1 : 0);
}

void TrelPrintJobs::procRedirectedProgress(int percent)
{
    if (percent < 0 || percent > 100)
        return;
    m_parts.setProgress(TrelMainWidget::tr("Auto Arrange"), percent);
    if (percent != 100)
        return;
    m_parts.setProgress(QString(), 100);
    if (m_parts.worldView)
        m_parts.worldView->update();
    if (onePrintMode)
        m_widget->supportTools()->startQuickPrintSupports();
    else if (m_parts.dentalWin)
        m_parts.dentalWin->SetArrangeDone(true);
}

void TrelPrintJobs::procLayoutInstances()
{
    m_arrangeRunning = false;
    if (m_parts.jobs.modelLayout() && m_parts.jobs.modelLayout()->cancelRequested()) {
        cancelProcLayout();
        return;
    }
    if (m_parts.jobs.modelLayout()) {
        QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>> postures
            = m_parts.jobs.modelLayout()->getInstancePostureMaps();
        m_widget->getModelInstanceManager()->updateArrange(postures);
    }
    procRedirectedProgress(100);
    m_widget->reportModelsOffTray();
}

void TrelPrintJobs::cancelProcLayout()
{
    m_arrangeRunning = false;
    m_parts.setProgress(QString(), 100);
    // The arranger may give up on its own: the chain ends here too.
    endQuickPrint();
}

void TrelPrintJobs::endQuickPrint()
{
    onePrintMode = false;
    setQuickPrintDone(m_parts.quickPrintPanel, true);
}

void TrelPrintJobs::oneClickPrintStart()
{
    onePrintMode = true;
    m_widget->getModelInstanceManager()->selectAllInstances();
    if (m_parts.jobs.modelLayout())
        m_parts.jobs.modelLayout()->takeScene();
    m_arrangeRunning = true;
    emit autoArrange(1);
}

void TrelPrintJobs::setToolsEnabled(bool on)
{
    if (m_parts.supportPanel)
        emit m_parts.supportPanel->generalViewBtnEnable(on);
    if (QPushButton *open = trelButtonOrNamed(m_widget, m_parts.topToolOpen, "TopToolOpen"))
        open->setEnabled(on);
    if (on)
        m_widget->enableUndoRedoBtn();
    else
        m_widget->disableUndoRedoBtn();
    if (on && m_parts.worldView)
        m_parts.worldView->setLeftButtonEnabled(true);
    m_widget->btnsetEnabled(on);
    if (QPushButton *create = trelButtonOrNamed(m_widget, m_parts.topToolNew, "TopToolNew"))
        create->setEnabled(on);
}

void TrelPrintJobs::showWorldView()
{
    if (m_parts.sliceView)
        m_parts.sliceView->hide();
    if (m_parts.worldView)
        m_parts.worldView->show();
    if (m_parts.workFlowWidget)
        m_parts.workFlowWidget->show();
}

// Swallows the view's paint events, so that it draws no frame and the window goes on
// composing the one it drew last; the widgets over it paint as ever. A view whose size
// changed meanwhile has no frame of that size and draws.
class TrelPrintJobs::ViewFrameHold : public QObject
{
public:
    explicit ViewFrameHold(QWidget *view)
        : QObject(view)
        , m_size(view->size())
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const QWidget *view = static_cast<QWidget *>(watched);
        if (view->size() != m_size)
            return false;
        m_held = true;
        return true;
    }
    // True when a frame was asked for while held.
    bool held() const { return m_held; }

private:
    const QSize m_size;
    bool m_held = false;
};

void TrelPrintJobs::holdViewFrames(bool hold)
{
    QWidget *view = m_parts.worldView;
    if (!view || hold == bool(m_viewHold))
        return;
    if (hold) {
        m_viewHold = new ViewFrameHold(view);
        return;
    }
    const bool held = m_viewHold->held();
    delete m_viewHold.data();
    // The frame it keeps may be out of date (the selection), and is drawn once it shows.
    if (held)
        view->update();
}

void TrelPrintJobs::updateUIBeforeSlicing()
{
    setToolsEnabled(false);
    showWorldView();
}

void TrelPrintJobs::updateUIAfterSlicing(bool ok)
{
    // Without a preview the view stays, so that the window never goes blank.
    if (ok && m_parts.sliceView) {
        m_parts.sliceView->setSliceInstances(m_widget->getModelInstanceManager()->getAllInstance());
        m_parts.sliceView->setSliceSupports(m_widget->getSupportManager()->getAllSupports());
        showSliceView();
        if (!onePrintMode)
            qDebug("updateUIAfterSlicing");
    } else {
        showWorldView();
    }
    // Hidden behind the preview the view draws nothing until it is back; after a failed
    // or cancelled job it draws the scene as it is.
    m_sliceRunning = false;
    holdViewFrames(false);
    setToolsEnabled(true);
    endQuickPrint();
}

void TrelPrintJobs::loadSliceFinished(SliceInfo info)
{
    if (m_parts.rightTools)
        m_parts.rightTools->setTcodeTaskInfo(info);
    if (!m_parts.sliceView)
        return;
    showSliceView();
}

void TrelPrintJobs::showSliceView()
{
    // The 3D view goes first: shown beside the preview for a moment, the layout would
    // squeeze it to zero width, and the window would compose a released frame of it
    // (black) once it came back.
    if (m_parts.worldView)
        m_parts.worldView->hide();
    if (m_parts.workFlowWidget)
        m_parts.workFlowWidget->hide();
    m_parts.sliceView->show();
    m_parts.sliceView->setCurrentPrinterCombox();
}

void TrelPrintJobs::wireSlicer()
{
    RightTools *rightPanel = m_parts.rightTools;
    TrelSliceWoker *slicer = m_parts.jobs.sliceWorker();
    m_wiring.wire(74, connect(m_parts.jobs.workerThread(), &QThread::finished, slicer,
                              &QObject::deleteLater));
    // Directly, ahead of the queued job: a cancel or shutdown after the request stops it.
    connect(rightPanel, &RightTools::slicingModel, slicer, &TrelSliceWoker::jobRequested,
            Qt::DirectConnection);
    // Also ahead of the queued job: the scene is taken here and now, so that the job does
    // not wait for this thread, which goes on with the window's updates for the press.
    connect(rightPanel, &RightTools::slicingModel, slicer, &TrelSliceWoker::takeSceneAhead,
            Qt::DirectConnection);
    m_wiring.wire(75, connect(rightPanel, &RightTools::slicingModel, slicer,
                              &TrelSliceWoker::onSlicingModel));
    m_wiring.wire(76, connect(rightPanel, &RightTools::slicingModel, m_widget,
                              &TrelMainWidget::onSetWorkFlowStateDisable));
    // While the job runs the view keeps the frame it shows: what changes meanwhile (the
    // selection of every model, the default mode) is covered by the preview at the end,
    // and a frame drawn then competed with the job for its cores and held up the scene's
    // snapshot, which this thread takes. The progress bar is a widget of its own and is
    // painted.
    connect(rightPanel, &RightTools::slicingModel, this, [this] {
        m_sliceRunning = true;
        holdViewFrames(true);
    });
    m_wiring.wire(77, connect(slicer, &TrelSliceWoker::sliceWorkFinished, rightPanel,
                              &RightTools::onSliceWorkFinished));
    m_wiring.wire(78, connect(slicer, &TrelSliceWoker::sliceWorkFinished, m_parts.sliceView,
                              &TrelSliceView::onSliceWorkFinished));
    m_wiring.wire(79, connect(slicer, &TrelSliceWoker::sliceWorkFailed, rightPanel,
                              &RightTools::onSliceWorkFailed));
    // A job that ends without a result (cancelled, no model) gives the window back as the
    // finished one does: the step bar was left disabled and the Slice button down.
    connect(slicer, &TrelSliceWoker::sliceWorkFailed, this, [this] {
        if (m_parts.sliceBtn)
            m_parts.sliceBtn->setChecked(false);
        m_widget->onSetWorkFlowStateEnable();
    });
    m_wiring.wire(80, connect(slicer, &TrelSliceWoker::sliceWorkFinished, this, [this] {
                      if (m_parts.sliceBtn)
                          m_parts.sliceBtn->setChecked(false);
                      // A result the panel does not show (a package was loaded meanwhile)
                      // leaves the view as it is, drawing again.
                      m_sliceRunning = false;
                      holdViewFrames(false);
                      m_widget->onSetWorkFlowStateEnable();
                  }));
    m_wiring.wire(81, connect(slicer, &TrelSliceWoker::sliceWorkFinished, rightPanel, [rightPanel] {
                      // An empty job is never offered to be saved or sent.
                      const bool printable = !sliceHasNothingToPrint(rightPanel->sliceInfo());
                      emit rightPanel->saveSliceBtnEnabled(printable);
                      emit rightPanel->sendSliceBtnEnabled(printable);
                      emit rightPanel->returnBtnEnabled(true);
                      emit rightPanel->sliceRLTVisible(true);
                      emit rightPanel->slicingBtnEnabled(true);
                  }));
}

void TrelPrintJobs::workFlowStepShown(int step)
{
    // The preview's first frame compiles its shaders, which under a software renderer took
    // half a second of the first Slice's road; they are compiled as the slicing step opens,
    // while the user goes for the button, once the step has been drawn.
    if (step != kSliceStep || !m_parts.sliceView
        || m_parts.sliceView->viewer3D()->firstFramePrepared())
        return;
    QTimer::singleShot(0, this, [this] {
        TrelSliceView *page = m_parts.sliceView;
        if (!page)
            return;
        // Laid out as it will show, in the world view's place, so that its first showing
        // finds the viewer's framebuffer at its size: a resize makes it anew and paints.
        const QLayout *place = m_widget->layout();
        if (page->isHidden() && page->layout() && place && place->indexOf(page) >= 0) {
            page->setGeometry(m_widget->contentsRect());
            page->layout()->invalidate();
            page->layout()->activate();
        }
        page->viewer3D()->prepareFirstFrame();
    });
}

void TrelPrintJobs::wireArranger()
{
    TrelModelLayout *arranger = m_parts.jobs.modelLayout();
    m_wiring.wire(82, connect(m_parts.jobs.workerThread(), &QThread::finished, arranger,
                              &QObject::deleteLater));
    // Directly, so that the cancel reaches a run that is already going.
    if (m_parts.quickPrintPanel)
        m_wiring.wire(83,
                      connect(m_parts.quickPrintPanel, &TrelOneClickPrintWidget::CancelLayout,
                              arranger, &TrelModelLayout::cancelAutoArrange, Qt::DirectConnection));
    else
        m_wiring.skipRow(83);
    m_wiring.wire(84, connect(arranger, &TrelModelLayout::emitRedirectedProgress, this,
                              &TrelPrintJobs::procRedirectedProgress));
    m_wiring.wire(85, connect(arranger, &TrelModelLayout::emitStartLayoutInstances, this,
                              &TrelPrintJobs::procLayoutInstances));
    m_wiring.wire(86, connect(arranger, &TrelModelLayout::cancelTask, this,
                              &TrelPrintJobs::cancelProcLayout));
    m_wiring.wire(87, connect(this, &TrelPrintJobs::autoArrange, arranger,
                              &TrelModelLayout::startAutoArrange));
    m_wiring.wire(88, connect(m_parts.dentalWin, &TrelDentalWin::cancelLayout, arranger,
                              &TrelModelLayout::cancelAutoArrange, Qt::QueuedConnection));
    m_wiring.wire(89, connect(m_parts.dentalWin, &TrelDentalWin::postModelSpaceValue, arranger,
                              &TrelModelLayout::setModelSpance, Qt::QueuedConnection));
}

void TrelPrintJobs::updateRightUIBeforeOperating()
{
    emit m_widget->meshTools()->endUIset(true);
    // The tools' ending gives the step bar back; a slice asked for just before keeps it
    // disabled until its job ends.
    if (m_sliceRunning)
        m_widget->onSetWorkFlowStateDisable();
}

void TrelPrintJobs::updateUIBeforeExportSlice()
{
    emit m_widget->meshTools()->endUIset(true);
}

void TrelPrintJobs::updateRightUIAfterOperating()
{
    if (!m_parts.rightTools)
        return;
    switch (sliceSourceKind(m_parts.sliceView)) {
    case 0:
        emit m_parts.rightTools->slicingBtnEnabled(true);
        emit m_parts.rightTools->saveSliceBtnEnabled(true);
        break;
    case 1:
        emit m_parts.rightTools->slicingBtnEnabled(false);
        emit m_parts.rightTools->saveSliceBtnEnabled(true);
        break;
    case 2:
        emit m_parts.rightTools->slicingBtnEnabled(false);
        emit m_parts.rightTools->saveSliceBtnEnabled(false);
        break;
    default:
        break;
    }
    emit m_parts.rightTools->sendSliceBtnEnabled(true);
    emit m_parts.rightTools->returnBtnEnabled(true);
}

void TrelPrintJobs::updateUIAfterSendSlice()
{
    updateRightUIAfterOperating();
}

void TrelPrintJobs::updateUI_Back()
{
    m_sliceRunning = false;
    holdViewFrames(false);
    if (m_parts.sliceView) {
        m_parts.sliceView->reset();
        m_parts.sliceView->hide();
    }
    if (m_parts.worldView)
        m_parts.worldView->show();
    if (m_parts.workFlowWidget)
        m_parts.workFlowWidget->show();
    m_widget->enableUndoRedoBtn();
    if (m_parts.worldView)
        m_parts.worldView->setLeftButtonEnabled(true);
    const bool hasModel = m_widget->getModelInstanceManager()->hasInstance();
    auto enable = [this](const QList<QString> &names, bool on) {
        for (QPushButton *button : m_widget->toolButtons(names))
            button->setEnabled(on);
    };
    const QList<QString> tools{QStringLiteral("LeftToolText3d"),
                               QStringLiteral("LeftToolDentalsort"),
                               QStringLiteral("LeftToolBool"),
                               QStringLiteral("LeftToolSplit"),
                               QStringLiteral("LeftToolScanDentalReapair"),
                               QStringLiteral("ToolEditor"),
                               QStringLiteral("DeleteTrangleFaceBtn"),
                               QStringLiteral("SliceBtn")};
    if (hasModel) {
        enable(TrelFrameRules::leftSetButtons(), true);
        enable({QStringLiteral("TopToolNew"), QStringLiteral("TopToolSave"),
                QStringLiteral("TopToolSaveAs"), QStringLiteral("TopToolExportSTL")},
               true);
        if (m_parts.quickPrintPanel)
            m_parts.quickPrintPanel->setOnePrintDone(true);
        onePrintMode = false;
        enable(tools, true);
        if (m_parts.supportPanel)
            emit m_parts.supportPanel->generalViewBtnEnable(true);
    } else {
        enable(TrelFrameRules::leftSetButtons(), false);
        if (m_parts.topToolNew)
            m_parts.topToolNew->setEnabled(true);
        enable({QStringLiteral("TopToolSave"), QStringLiteral("TopToolSaveAs"),
                QStringLiteral("TopToolExportSTL")},
               false);
        if (m_parts.quickPrintPanel)
            m_parts.quickPrintPanel->setOnePrintDone(false);
        enable(tools
                   + QList<QString>{QStringLiteral("TopToolRepair"),
                                    QStringLiteral("LeftToolInlayGeneration")},
               false);
    }
    if (m_parts.developTool)
        m_parts.developTool->setEnabled(hasModel);
    m_parts.relayout();
    m_widget->update();
    m_widget->repaint();
}

void TrelPrintJobs::exportSTL()
{
    TrelSTLExport *writer = m_parts.jobs.stlExport();
    TrelModelInstanceManager *instances = m_widget->getModelInstanceManager();
    if (!writer || !instances->hasSelectedInstance() || !instances->hasInstance())
        return;
    if (writer->isRunning())
        return;
    const QString chosen
        = TrelDialogs::getSaveFileName(nullptr, m_parts.texts.strExportSTL, trelDialogStartFolder(),
                                       QStringLiteral("STL Files(*.stl)"));
    if (chosen.isEmpty())
        return;
    // The file dialog adds no suffix here; a file without one would not open as a model.
    const QString target = TrelJobRules::stlTargetName(chosen);
    m_widget->updateUIBeforeLoading();
    writer->setModelInstanceManager(instances);
    writer->setSupportManager(m_widget->getSupportManager());
    writer->setFileName(target);
    writer->start(QThread::InheritPriority);
}

void TrelPrintJobs::writeSTLFileFinished()
{
    m_widget->updateUIAfterWriting();
    m_parts.setProgress(QString(), 100);
}

void TrelPrintJobs::writeSTLFileFailed(const QString &message)
{
    m_widget->updateUIAfterWriting();
    m_parts.setProgress(QString(), 0);
    TrelMessageBox::error(nullptr, QPoint(), m_parts.texts.strError, message, m_parts.texts.strOK);
}

void TrelPrintJobs::wireStlExport()
{
    TrelSTLExport *writer = m_parts.jobs.stlExport();
    m_wiring.wire(53, connect(writer, &TrelSTLExport::writeFileFinished, this,
                              &TrelPrintJobs::writeSTLFileFinished));
    m_wiring.wire(54, connect(writer, &TrelSTLExport::writeFileCanceled, this,
                              &TrelPrintJobs::writeSTLFileFinished));
    // Beside 53 and 54, not one of the numbered rows: a target that cannot be written
    // would otherwise leave the tools disabled without a word.
    connect(writer, &TrelSTLExport::writeFileFailed, this, &TrelPrintJobs::writeSTLFileFailed);
}

#include "moc_TrelPrintJobs.cpp"
