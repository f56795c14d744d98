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
#include "workflow/TrelFrame.h"
#include "workflow/TrelFrameRules.h"
#include "workflow/TrelJobRules.h"
#include "workflow/TrelJobWorkers.h"
#include "workflow/TrelMainWidgetTexts.h"
#include "workflow/TrelMeshTools.h"
#include "workflow/TrelOneClickPrintWidget.h"
#include "workflow/TrelToolBarButtons.h"
#include "workflow/TrelWiringRecord.h"
#include "workflow/TrelWorkFlowWidget.h"

#include <QCoreApplication>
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

TrelPrintJobs::TrelPrintJobs(TrelFrame &frame)
    : QObject(frame.frameWidget())
    , m_frame(frame)
    , m_wiring(frame.wiringRecord())
{}

TrelPrintJobs::~TrelPrintJobs() = default;

TrelSupportSliceSource *TrelPrintJobs::sliceSupportSource()
{
    if (!m_sliceSupportSource)
        m_sliceSupportSource
            = std::make_unique<TrelSupportSliceSource>(m_frame.getSupportManager());
    return m_sliceSupportSource.get();
}

void TrelPrintJobs::startAutoArrange()
{
    // The run works on copies of the models taken now, on this thread.
    if (m_frame.jobWorkers().modelLayout())
        m_frame.jobWorkers().modelLayout()->takeScene();
    m_arrangeRunning = true;
    emit autoArrange(onePrintMode ? 1 : 0);
}

void TrelPrintJobs::procRedirectedProgress(int percent)
{
    if (percent < 0 || percent > 100)
        return;
    // The window's caption, translated in the window's own context.
    m_frame.setProgress(QCoreApplication::translate("TrelMainWidget", "Auto Arrange"), percent);
    if (percent != 100)
        return;
    m_frame.setProgress(QString(), 100);
    if (m_frame.view())
        m_frame.view()->update();
    if (onePrintMode)
        m_frame.startQuickPrintSupports();
    else if (m_frame.toolPanels().dentalWin)
        m_frame.toolPanels().dentalWin->SetArrangeDone(true);
}

void TrelPrintJobs::procLayoutInstances()
{
    m_arrangeRunning = false;
    if (m_frame.jobWorkers().modelLayout()
        && m_frame.jobWorkers().modelLayout()->cancelRequested()) {
        cancelProcLayout();
        return;
    }
    if (m_frame.jobWorkers().modelLayout()) {
        QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>> postures
            = m_frame.jobWorkers().modelLayout()->getInstancePostureMaps();
        m_frame.getModelInstanceManager()->updateArrange(postures);
    }
    procRedirectedProgress(100);
    m_frame.reportModelsOffTray();
}

void TrelPrintJobs::cancelProcLayout()
{
    m_arrangeRunning = false;
    m_frame.setProgress(QString(), 100);
    // The arranger may give up on its own: the chain ends here too.
    endQuickPrint();
}

void TrelPrintJobs::endQuickPrint()
{
    onePrintMode = false;
    setQuickPrintDone(m_frame.quickPrint(), true);
}

void TrelPrintJobs::oneClickPrintStart()
{
    onePrintMode = true;
    m_frame.getModelInstanceManager()->selectAllInstances();
    if (m_frame.jobWorkers().modelLayout())
        m_frame.jobWorkers().modelLayout()->takeScene();
    m_arrangeRunning = true;
    emit autoArrange(1);
}

void TrelPrintJobs::setToolsEnabled(bool on)
{
    if (m_frame.toolPanels().supportPanel)
        emit m_frame.toolPanels().supportPanel->generalViewBtnEnable(on);
    if (QPushButton *open = trelButtonOrNamed(m_frame.frameWidget(),
                                              m_frame.toolBarButtons().topToolOpen, "TopToolOpen"))
        open->setEnabled(on);
    if (on)
        m_frame.enableUndoRedoBtn();
    else
        m_frame.disableUndoRedoBtn();
    if (on && m_frame.view())
        m_frame.view()->setLeftButtonEnabled(true);
    m_frame.btnsetEnabled(on);
    if (QPushButton *create = trelButtonOrNamed(m_frame.frameWidget(),
                                                m_frame.toolBarButtons().topToolNew, "TopToolNew"))
        create->setEnabled(on);
}

void TrelPrintJobs::showWorldView()
{
    if (m_frame.slicePreview())
        m_frame.slicePreview()->hide();
    if (m_frame.view())
        m_frame.view()->show();
    if (m_frame.stepBar())
        m_frame.stepBar()->show();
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
    QWidget *view = m_frame.view();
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
    if (ok && m_frame.slicePreview()) {
        m_frame.slicePreview()->setSliceInstances(
            m_frame.getModelInstanceManager()->getAllInstance());
        m_frame.slicePreview()->setSliceSupports(m_frame.getSupportManager()->getAllSupports());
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
    if (m_frame.rightPanel())
        m_frame.rightPanel()->setTcodeTaskInfo(info);
    if (!m_frame.slicePreview())
        return;
    showSliceView();
}

void TrelPrintJobs::showSliceView()
{
    // The 3D view goes first: shown beside the preview for a moment, the layout would
    // squeeze it to zero width, and the window would compose a released frame of it
    // (black) once it came back.
    if (m_frame.view())
        m_frame.view()->hide();
    if (m_frame.stepBar())
        m_frame.stepBar()->hide();
    m_frame.slicePreview()->show();
    m_frame.slicePreview()->setCurrentPrinterCombox();
}

void TrelPrintJobs::wireSlicer()
{
    RightTools *rightPanel = m_frame.rightPanel();
    TrelSliceWoker *slicer = m_frame.jobWorkers().sliceWorker();
    m_wiring.wire(74, connect(m_frame.jobWorkers().workerThread(), &QThread::finished, slicer,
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
    m_wiring.wire(76, connect(rightPanel, &RightTools::slicingModel, m_frame.frameWidget(),
                              [this] { m_frame.onSetWorkFlowStateDisable(); }));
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
    m_wiring.wire(78, connect(slicer, &TrelSliceWoker::sliceWorkFinished, m_frame.slicePreview(),
                              &TrelSliceView::onSliceWorkFinished));
    m_wiring.wire(79, connect(slicer, &TrelSliceWoker::sliceWorkFailed, rightPanel,
                              &RightTools::onSliceWorkFailed));
    // A job that ends without a result (cancelled, no model) gives the window back as the
    // finished one does: the step bar was left disabled and the Slice button down.
    connect(slicer, &TrelSliceWoker::sliceWorkFailed, this, [this] {
        if (m_frame.toolBarButtons().sliceBtn)
            m_frame.toolBarButtons().sliceBtn->setChecked(false);
        m_frame.onSetWorkFlowStateEnable();
    });
    m_wiring.wire(80, connect(slicer, &TrelSliceWoker::sliceWorkFinished, this, [this] {
                      if (m_frame.toolBarButtons().sliceBtn)
                          m_frame.toolBarButtons().sliceBtn->setChecked(false);
                      // A result the panel does not show (a package was loaded meanwhile)
                      // leaves the view as it is, drawing again.
                      m_sliceRunning = false;
                      holdViewFrames(false);
                      m_frame.onSetWorkFlowStateEnable();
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
    if (step != kSliceStep || !m_frame.slicePreview()
        || m_frame.slicePreview()->viewer3D()->firstFramePrepared())
        return;
    QTimer::singleShot(0, this, [this] {
        TrelSliceView *page = m_frame.slicePreview();
        if (!page)
            return;
        // Laid out as it will show, in the world view's place, so that its first showing
        // finds the viewer's framebuffer at its size: a resize makes it anew and paints.
        const QLayout *place = m_frame.frameWidget()->layout();
        if (page->isHidden() && page->layout() && place && place->indexOf(page) >= 0) {
            page->setGeometry(m_frame.frameWidget()->contentsRect());
            page->layout()->invalidate();
            page->layout()->activate();
        }
        page->viewer3D()->prepareFirstFrame();
    });
}

void TrelPrintJobs::wireArranger()
{
    TrelModelLayout *arranger = m_frame.jobWorkers().modelLayout();
    m_wiring.wire(82, connect(m_frame.jobWorkers().workerThread(), &QThread::finished, arranger,
                              &QObject::deleteLater));
    // Directly, so that the cancel reaches a run that is already going.
    if (m_frame.quickPrint())
        m_wiring.wire(83,
                      connect(m_frame.quickPrint(), &TrelOneClickPrintWidget::CancelLayout,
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
    m_wiring.wire(88, connect(m_frame.toolPanels().dentalWin, &TrelDentalWin::cancelLayout,
                              arranger, &TrelModelLayout::cancelAutoArrange, Qt::QueuedConnection));
    m_wiring.wire(89, connect(m_frame.toolPanels().dentalWin, &TrelDentalWin::postModelSpaceValue,
                              arranger, &TrelModelLayout::setModelSpance, Qt::QueuedConnection));
}

void TrelPrintJobs::updateRightUIBeforeOperating()
{
    emit m_frame.meshTools()->endUIset(true);
    // The tools' ending gives the step bar back; a slice asked for just before keeps it
    // disabled until its job ends.
    if (m_sliceRunning)
        m_frame.onSetWorkFlowStateDisable();
}

void TrelPrintJobs::updateUIBeforeExportSlice()
{
    emit m_frame.meshTools()->endUIset(true);
}

void TrelPrintJobs::updateRightUIAfterOperating()
{
    if (!m_frame.rightPanel())
        return;
    switch (sliceSourceKind(m_frame.slicePreview())) {
    case 0:
        emit m_frame.rightPanel()->slicingBtnEnabled(true);
        emit m_frame.rightPanel()->saveSliceBtnEnabled(true);
        break;
    case 1:
        emit m_frame.rightPanel()->slicingBtnEnabled(false);
        emit m_frame.rightPanel()->saveSliceBtnEnabled(true);
        break;
    case 2:
        emit m_frame.rightPanel()->slicingBtnEnabled(false);
        emit m_frame.rightPanel()->saveSliceBtnEnabled(false);
        break;
    default:
        break;
    }
    emit m_frame.rightPanel()->sendSliceBtnEnabled(true);
    emit m_frame.rightPanel()->returnBtnEnabled(true);
}

void TrelPrintJobs::updateUIAfterSendSlice()
{
    updateRightUIAfterOperating();
}

void TrelPrintJobs::updateUI_Back()
{
    m_sliceRunning = false;
    holdViewFrames(false);
    if (m_frame.slicePreview()) {
        m_frame.slicePreview()->reset();
        m_frame.slicePreview()->hide();
    }
    if (m_frame.view())
        m_frame.view()->show();
    if (m_frame.stepBar())
        m_frame.stepBar()->show();
    m_frame.enableUndoRedoBtn();
    if (m_frame.view())
        m_frame.view()->setLeftButtonEnabled(true);
    const bool hasModel = m_frame.getModelInstanceManager()->hasInstance();
    auto enable = [this](const QList<QString> &names, bool on) {
        for (QPushButton *button : m_frame.toolButtons(names))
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
        if (m_frame.quickPrint())
            m_frame.quickPrint()->setOnePrintDone(true);
        onePrintMode = false;
        enable(tools, true);
        if (m_frame.toolPanels().supportPanel)
            emit m_frame.toolPanels().supportPanel->generalViewBtnEnable(true);
    } else {
        enable(TrelFrameRules::leftSetButtons(), false);
        if (m_frame.toolBarButtons().topToolNew)
            m_frame.toolBarButtons().topToolNew->setEnabled(true);
        enable({QStringLiteral("TopToolSave"), QStringLiteral("TopToolSaveAs"),
                QStringLiteral("TopToolExportSTL")},
               false);
        if (m_frame.quickPrint())
            m_frame.quickPrint()->setOnePrintDone(false);
        enable(tools
                   + QList<QString>{QStringLiteral("TopToolRepair"),
                                    QStringLiteral("LeftToolInlayGeneration")},
               false);
    }
    if (m_frame.toolBarButtons().developTool)
        m_frame.toolBarButtons().developTool->setEnabled(hasModel);
    m_frame.relayoutFrame();
    m_frame.frameWidget()->update();
    m_frame.frameWidget()->repaint();
}

void TrelPrintJobs::exportSTL()
{
    TrelSTLExport *writer = m_frame.jobWorkers().stlExport();
    TrelModelInstanceManager *instances = m_frame.getModelInstanceManager();
    if (!writer || !instances->hasSelectedInstance() || !instances->hasInstance())
        return;
    if (writer->isRunning())
        return;
    const QString chosen
        = TrelDialogs::getSaveFileName(nullptr, m_frame.texts().strExportSTL,
                                       trelDialogStartFolder(), QStringLiteral("STL Files(*.stl)"));
    if (chosen.isEmpty())
        return;
    // The file dialog adds no suffix here; a file without one would not open as a model.
    const QString target = TrelJobRules::stlTargetName(chosen);
    m_frame.updateUIBeforeLoading();
    writer->setModelInstanceManager(instances);
    writer->setSupportManager(m_frame.getSupportManager());
    writer->setFileName(target);
    writer->start(QThread::InheritPriority);
}

void TrelPrintJobs::writeSTLFileFinished()
{
    m_frame.updateUIAfterWriting();
    m_frame.setProgress(QString(), 100);
}

void TrelPrintJobs::writeSTLFileFailed(const QString &message)
{
    m_frame.updateUIAfterWriting();
    m_frame.setProgress(QString(), 0);
    TrelMessageBox::error(nullptr, QPoint(), m_frame.texts().strError, message,
                          m_frame.texts().strOK);
}

void TrelPrintJobs::wireStlExport()
{
    TrelSTLExport *writer = m_frame.jobWorkers().stlExport();
    m_wiring.wire(53, connect(writer, &TrelSTLExport::writeFileFinished, this,
                              &TrelPrintJobs::writeSTLFileFinished));
    m_wiring.wire(54, connect(writer, &TrelSTLExport::writeFileCanceled, this,
                              &TrelPrintJobs::writeSTLFileFinished));
    // Beside 53 and 54, not one of the numbered rows: a target that cannot be written
    // would otherwise leave the tools disabled without a word.
    connect(writer, &TrelSTLExport::writeFileFailed, this, &TrelPrintJobs::writeSTLFileFailed);
}

#include "moc_TrelPrintJobs.cpp"
