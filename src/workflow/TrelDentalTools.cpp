/*
 * Connects the dental panels to the engine that computes orientations and layouts on a worker
 * thread, and brings its results back into the scene. A request from the arrangement panel first
 * locks the workflow steps and parks a snapshot of the scene, then reaches the engine through a
 * queued call. The engine's poses return by another queued signal and are applied as one undo
 * macro, while separate signals unlock the steps. makeDentalPanel creates the engine, so it comes
 * before anything that hands the engine a snapshot or a context.
 */
#include "workflow/TrelDentalTools.h"

#include "arrange/TrelDantalModlePosSeting.h"
#include "arrange/ui/TrelDentalWin.h"
#include "dental/ui/DentalEditor.h"
#include "dental/ui/InlayGeneration.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportManager.h"
#include "view/TrelWorldView.h"
#include "workflow/TrelFrame.h"
#include "workflow/TrelJobRules.h"
#include "workflow/TrelJobWorkers.h"
#include "workflow/TrelMeshTools.h"
#include "workflow/TrelPrintJobs.h"
#include "workflow/TrelWiringRecord.h"
#include "workflow/TrelWorkFlowWidget.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QThread>
#include <QUndoStack>

TrelDentalTools::TrelDentalTools(TrelFrame &frame)
    : QObject(frame.frameWidget())
    , m_frame(frame)
    , m_wiring(frame.wiringRecord())
{}

void TrelDentalTools::makeDentalPanel()
{
    // The dental arrangement engine; it gets its context when the view has one. Its jobs
    // hand their poses back here, where they become one undo step.
    m_frame.jobWorkers().makeDentalArranger(m_frame.getModelInstanceManager());
    // A click into the view in mode 12 asks for a fresh context.
    m_wiring.wireFrame('B', 9,
                       connect(m_frame.view(), &TrelWorldView::sig_OpenglContext, this,
                               &TrelDentalTools::onArragementCobtextConstruced));
    // Queued, so that the slot runs in the event loop of this object's thread, where the scene and
    // the undo stack are changed, and not on the engine's worker thread. The map is copied into
    // the event, but its keys are plain pointers, and a model may be deleted before the slot runs.
    TrelWiringRecord::checked(
        connect(m_frame.jobWorkers().dentalArranger(), &TrelDantalModlePosSeting::sig_posturesReady,
                this, &TrelDentalTools::onDentalPosturesReady, Qt::QueuedConnection),
        "sig_posturesReady/onDentalPosturesReady");

    // Not registered: the managers never notify it; the central widget tells it what it needs.
    TrelDantalModlePosSeting *engine = m_frame.jobWorkers().dentalArranger();
    TrelDentalWin *panel = m_frame.toolPanels().dentalWin;
    // The string form of connect is checked at run time alone: after a rename of autoArrange or
    // startAutoArrange this still compiles, and the connection then fails.
    m_wiring.wireFrame(
        'B', 1,
        connect(panel, SIGNAL(autoArrange()), m_frame.printJobs(), SLOT(startAutoArrange())));
    m_wiring.wireFrame('B', 2,
                       connect(engine, &TrelDantalModlePosSeting::sig_finishArrangment, panel,
                               &TrelDentalWin::finishArranment));
    // The handlers park the scene's copies for the engine: they are made before the engine's
    // own rows, so that the copies are there before its queued job can start.
    auto startDentalJob = [this] {
        m_frame.stepBar()->setWorkFlowTypeAllEnable(false);
        handOverDentalSnapshot();
    };
    m_wiring.wireFrame(
        'B', 4, connect(panel, &TrelDentalWin::sig_RotateModelByModelType, this, startDentalJob));
    m_wiring.wireFrame('B', 3,
                       connect(panel, &TrelDentalWin::sig_RotateModelByModelType, engine,
                               &TrelDantalModlePosSeting::rotateModelByModelType,
                               Qt::QueuedConnection));
    m_wiring.wireFrame(
        'B', 6,
        connect(panel, &TrelDentalWin::sig_AutoArrangementCtypeModel, this, startDentalJob));
    m_wiring.wireFrame('B', 5,
                       connect(panel, &TrelDentalWin::sig_AutoArrangementCtypeModel, engine,
                               &TrelDantalModlePosSeting::DentalModleLayoutType,
                               Qt::QueuedConnection));
    // Lifts the lock set by startDentalJob, so each way a job can end needs a row that leads here.
    // A rotation ends through row 8; sig_finishArrangment is wired to the panel alone, so after a
    // layout the steps come back through the panel's updateMianView in row 10.
    auto endDentalJob = [this] {
        if (m_frame.view())
            m_frame.view()->update();
        m_frame.stepBar()->setWorkFlowTypeAllEnable(true);
    };
    m_wiring.wireFrame('B', 7,
                       connect(engine, &TrelDantalModlePosSeting::sig_finishRotateModel, panel,
                               &TrelDentalWin::onFinishRotateModel));
    m_wiring.wireFrame(
        'B', 8,
        connect(engine, &TrelDantalModlePosSeting::sig_finishRotateModel, this, endDentalJob));
    m_wiring.wireFrame('B', 10, connect(panel, &TrelDentalWin::updateMianView, this, endDentalJob));
}

// The mesh worker has to exist by now, because row 1 is skipped without it and is not tried again
// here.
void TrelDentalTools::makeInlayAndEditorPanels()
{
    // The inlay panel is not registered; the editor is, and reacts to nothing. The editor's
    // rows wait for the view's brush slots.
    if (m_frame.jobWorkers().meshWorker())
        m_wiring.wireFrame(
            'I', 1,
            connect(m_frame.toolPanels().inlayGeneration, &InlayGeneration::sigDiffModel,
                    m_frame.jobWorkers().meshWorker(), &TrelModelDataToOffFormat::diffTwoModel));
    TrelWiringRecord::checked(connect(m_frame.toolPanels().inlayGeneration,
                                      &InlayGeneration::sigRigidRegistMode, m_frame.meshTools(),
                                      &TrelMeshTools::onsigRigidRegistMode),
                              "inlay sigRigidRegistMode/onsigRigidRegistMode");
    m_frame.getModelInstanceManager()->registerUIDelegate(m_frame.toolPanels().dentalEditor);
}

void TrelDentalTools::onArragementCobtextConstruced()
{
    if (!m_frame.jobWorkers().dentalArranger() || !m_frame.view() || !m_frame.view()->context())
        return;
    QSharedPointer<QOpenGLContext> context = TrelCreateSupports::shareContext(
        m_frame.view()->context(), m_frame.jobWorkers().workerThread());
    if (!context) {
        qWarning("TrelMainWidget: no shared context for the dental arrangement");
        return;
    }
    m_frame.jobWorkers().dentalArranger()->setContext(context);
    // Made here and not in the worker, because Qt wants an offscreen surface created on the GUI
    // thread; a context needs a surface before it can be made current.
    m_frame.jobWorkers().dentalArranger()->setOffscreenSurface(
        TrelCreateSupports::makeSurface(QSurfaceFormat::defaultFormat()));
}

void TrelDentalTools::handOverDentalSnapshot()
{
    if (m_frame.jobWorkers().dentalArranger())
        m_frame.jobWorkers().dentalArranger()->handOverSnapshot(
            TrelDentalSnapshot::take(*m_frame.getModelInstanceManager()));
}

void TrelDentalTools::onDentalPosturesReady(
    const QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>> &postures)
{
    TrelModelInstanceManager *instances = m_frame.getModelInstanceManager();
    TrelSupportManager *supports = m_frame.getSupportManager();
    // Supports alone are reason enough to go on: with no poses but one supported model, the step
    // still removes its supports. A null support manager counts as no supports.
    bool anySupports = false;
    for (TrelModelInstance *instance : instances->getAllInstances())
        anySupports = anySupports || (supports && supports->checkInstanceSupports(instance));
    // Nothing to remove and nothing turned: no empty undo step.
    if (!anySupports && postures.isEmpty())
        return;
    QUndoStack *stack = instances->getUndoRedoStack();
    // The undo step's name, translated in the window's own context.
    if (stack)
        stack->beginMacro(QCoreApplication::translate("TrelMainWidget", "Auto Arrange"));
    // Both changes stand between beginMacro and endMacro, so that one undo takes back the two
    // together; an early return in between would leave the macro open.
    instances->removeSupportGroupsFromAllInstances();
    QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>> poses = postures;
    instances->updateArrange(poses);
    if (stack)
        stack->endMacro();
    // The boxes depend on the poses, so they are recomputed once these are set, before the tray is
    // checked.
    instances->updateAllBoundingBox();
    m_frame.reportModelsOffTray();
}

QQuaternion TrelDentalTools::getDentalModelRotate() const
{
    return QQuaternion();
}

void TrelDentalTools::rotMatrixToQuternion(QQuaternion &q, QMatrix4x4 &m)
{
    q = TrelJobRules::rotationToQuaternion(m);
}

#include "moc_TrelDentalTools.cpp"
