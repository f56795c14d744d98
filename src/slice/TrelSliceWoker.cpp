#include "slice/TrelSliceWoker.h"

#include "slice/TrelSliceLog.h"

#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneHandOff.h"
#include "scenegraph/TrelParallel.h"
#include "scenegraph/TrelProgressHandler.h"
#include "slice/TrelSliceSceneCollector.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

#include <chrono>
#include <cmath>
#include <exception>

namespace {

// How often a job waiting for the GUI thread's snapshot looks at the cancel flag.
constexpr std::chrono::milliseconds kSnapshotPoll(20);

TrelPrinterProperty builtInPrinter(const QString &type)
{
    return Singleton<TrelPrinterPropertyManager>::getInstance()
        ->getFirstPrinterPropertyFromDefaultMemory(type);
}

// A printer record without a screen or a build height cannot be sliced for (there
// are no built-in printers, or the record is damaged).
bool hasBuildVolume(const TrelPrinterProperty &printer)
{
    const TrelPrinterProperty::PrinterType &t = printer.printerType;
    return t.width > 0 && t.height > 0 && t.z > 0 && std::isfinite(t.pixel_size)
           && t.pixel_size > 0.0f;
}

} // namespace

// What a job takes on the scene's thread.
struct TrelSliceWoker::Request
{
    TrelSliceSnapshot snapshot;
    QString printerType;
    TrelPrinterProperty printer;
};

// Stands in the printer-type manager's list for the worker. It stays on the GUI thread,
// which owns that list, when the worker moves to its own; the worker's destructor only
// cuts the link and leaves the unregistering to the GUI thread.
class TrelSliceWoker::TypeFollower : public QObject, public TrelPrinterTypeUpdater
{
public:
    explicit TypeFollower(TrelSliceWoker *worker)
        : m_worker(worker)
    {
        TrelPrinterTypeMgr::getInstance()->registerUpdater(this);
    }
    ~TypeFollower() override
    {
        TrelPrinterTypeMgr::getInstance()->unRegisterUpdater(this);
        // The worker's destructor cut the link under this lock on its own thread and then
        // posted this deletion; taking the lock once more orders the two also for
        // ThreadSanitizer, which does not see the posted event.
        const QMutexLocker lock(&m_lock);
    }

    void updateType(const QString &type) override
    {
        QMutexLocker lock(&m_lock);
        if (m_worker)
            m_worker->updateType(type);
    }
    void detach()
    {
        QMutexLocker lock(&m_lock);
        m_worker = nullptr;
    }

private:
    // Guards m_worker against the worker's destructor on another thread.
    QMutex m_lock;
    TrelSliceWoker *m_worker;
};

TrelSliceWoker::TrelSliceWoker()
    : m_typeFollower(new TypeFollower(this))
{
    registerSliceInfoMetaType();
    qRegisterMetaType<Profile>("Profile");
    retranslateText();
}

TrelSliceWoker::~TrelSliceWoker()
{
    m_typeFollower->detach();
    if (m_typeFollower->thread() == QThread::currentThread())
        delete m_typeFollower;
    else
        m_typeFollower->deleteLater();
}

void TrelSliceWoker::setModelInstanceManager(TrelModelInstanceManager *manager)
{
    m_manager = manager;
}

void TrelSliceWoker::setSupportManager(const TrelSliceSupportSource *supports)
{
    m_supports = supports;
}

void TrelSliceWoker::cancel()
{
    m_job.cancel();
}

void TrelSliceWoker::jobRequested()
{
    m_job.canceled.store(false);
    m_requested.store(true);
}

void TrelSliceWoker::updateType(const QString &type)
{
    QMutexLocker lock(&m_lock);
    m_printerType = type;
}

void TrelSliceWoker::nameChanged(const QString &name)
{
    // The result takes the name when it is handed out, so the job never shares it.
    QMutexLocker lock(&m_lock);
    m_sliceFileName = name;
}

QString TrelSliceWoker::followedPrinterType()
{
    QMutexLocker lock(&m_lock);
    return m_printerType;
}

TrelPrinterProperty TrelSliceWoker::getPrinterProperty()
{
    QString type;
    {
        QMutexLocker lock(&m_lock);
        if (m_printerType.isEmpty())
            m_printerType = TrelPrinterTypeMgr::getInstance()->getPrinterType();
        type = m_printerType;
    }
    return builtInPrinter(type);
}

void TrelSliceWoker::updatePrintHeight(const double &value)
{
    const double z = double(getPrinterProperty().printerType.z);
    m_job.sliceHeight = value > z ? z : value;
}

void TrelSliceWoker::resetEnvironment()
{
    m_job.resetEnvironment();
}

void TrelSliceWoker::retranslateText()
{
    const QString preprocess = tr("Preprocessing");
    const QString slicing = tr("Slicing");
    QMutexLocker lock(&m_lock);
    m_preprocessCaption = preprocess;
    m_slicingCaption = slicing;
}

void TrelSliceWoker::onSetMiniTray(bool mini)
{
    m_miniTray.store(mini);
}

TrelSliceWoker::Request TrelSliceWoker::takeRequest(TrelModelInstanceManager *manager,
                                                    const TrelSliceSupportSource *supports,
                                                    float zScale, const QString &followed)
{
    Request request;
    if (manager)
        request.snapshot = TrelSliceSceneCollector::takeSnapshot(*manager, supports, zScale);
    request.printerType
        = followed.isEmpty() ? TrelPrinterTypeMgr::getInstance()->getPrinterType() : followed;
    request.printer = builtInPrinter(request.printerType);
    return request;
}

void TrelSliceWoker::takeSceneAhead(const Profile &profile)
{
    TrelModelInstanceManager *manager = m_manager;
    if (manager && manager->thread() != QThread::currentThread())
        return;
    // The Z scale the job will cut with (runJob).
    const float zScale = profile.slice.offset_z > 0.0f ? profile.slice.offset_z : 1.0f;
    std::unique_ptr<Request> request;
    try {
        request = std::make_unique<Request>(
            takeRequest(manager, m_supports, zScale, followedPrinterType()));
    } catch (const std::exception &e) {
        // The job tries again on its own and reports what it finds.
        qWarning().noquote() << "Slicing: the scene could not be taken ahead:" << e.what();
    }
    QMutexLocker lock(&m_aheadLock);
    m_ahead = std::move(request);
}

void TrelSliceWoker::takeScene(float zScale, TrelSliceSnapshot &snapshot,
                               TrelPrinterProperty &printer)
{
    // The scene taken with the request is this job's (a later request replaces it with a
    // newer one); no job reads one left from before.
    std::unique_ptr<Request> ahead;
    {
        QMutexLocker lock(&m_aheadLock);
        ahead = std::move(m_ahead);
    }
    Request request;
    if (ahead) {
        if (m_job.canceled.load())
            throw WorkStatus{TrelSliceJob::Canceled};
        request = std::move(*ahead);
    } else {
        TrelModelInstanceManager *manager = m_manager;
        const TrelSliceSupportSource *supports = m_supports;
        const QString followed = followedPrinterType();
        // The scene, the support manager and the printer-type manager belong to the GUI
        // thread; the snapshot is taken there.
        TrelResult<Request> taken = trelTakeFromSceneThread<Request>(
            manager,
            [manager, supports, zScale, followed] {
                return takeRequest(manager, supports, zScale, followed);
            },
            &m_job.canceled, kSnapshotPoll);
        if (taken.cancelled())
            throw WorkStatus{TrelSliceJob::Canceled};
        if (!taken.ok()) {
            qCritical().noquote() << "Slicing: the scene could not be taken:" << taken.message;
            throw WorkStatus{TrelSliceJob::CannotSlice};
        }
        request = std::move(taken.value);
    }
    snapshot = std::move(request.snapshot);
    printer = request.printer;

    QMutexLocker textLock(&m_lock);
    if (m_printerType.isEmpty())
        m_printerType = request.printerType;
}

void TrelSliceWoker::onSlicingModel(Profile profile)
{
    try {
        runJob(profile);
        SliceInfo result = m_result;
        {
            QMutexLocker lock(&m_lock);
            result.sliceName = m_sliceFileName;
        }
        emit sliceWorkFinished(result);
        // The contour pieces go once the result is out: freeing millions of them and
        // trimming the heaps took a third of a second the preview waited for.
        m_job.modelLayers.clear();
        m_job.supportLayers.clear();
        TrelParallel::releaseFreeMemory();
        return;
    } catch (const WorkStatus &status) {
        // Every code ends the job with a signal, so that the panel never waits for one.
        emit sliceWorkFailed(status.code);
    } catch (const std::exception &e) {
        qCritical() << "Slicing failed:" << e.what();
        emit sliceWorkFailed(TrelSliceJob::CannotSlice);
    } catch (...) {
        qCritical() << "Slicing failed.";
        emit sliceWorkFailed(TrelSliceJob::CannotSlice);
    }
    // A stopped job's partial layers are of no use to anyone.
    m_result.layers.clear();
    m_job.modelLayers.clear();
    m_job.supportLayers.clear();
}

void TrelSliceWoker::runJob(const Profile &profile)
{
    m_job.resetEnvironment();
    m_job.profile = profile;
    // A profile without a Z scale prints unscaled, as the user file reads it.
    if (!(m_job.profile.slice.offset_z > 0.0f))
        m_job.profile.slice.offset_z = 1.0f;
    // A cancel left from before this job is forgotten: when it was asked for, or here
    // for a caller that did not say so. One that came later counts, also while the job
    // waits for the scene.
    if (!m_requested.exchange(false))
        m_job.canceled.store(false);
    m_job.miniTray.store(m_miniTray.load());
    QString preprocessCaption, slicingCaption;
    {
        QMutexLocker lock(&m_lock);
        preprocessCaption = m_preprocessCaption;
        slicingCaption = m_slicingCaption;
    }
    TrelDefaltProgressHandler handler;

    try {
        qCDebug(lcTrelSlice) << "job started";
        QElapsedTimer clock;
        clock.start();
        const float zScale = m_job.profile.slice.offset_z;
        TrelSliceSnapshot snapshot;
        TrelPrinterProperty printer;
        takeScene(zScale, snapshot, printer);
        qCDebug(lcTrelSlice) << "scene taken" << clock.restart() << "ms";
        if (snapshot.isEmpty())
            throw WorkStatus{TrelSliceJob::NoModel};
        if (!hasBuildVolume(printer))
            throw WorkStatus{TrelSliceJob::CannotSlice};
        m_job.printer = printer;

        float top = 0.0f;
        TrelSliceScene scene = TrelSliceSceneCollector::collect(snapshot, zScale, &top);
        snapshot = TrelSliceSnapshot();
        qCDebug(lcTrelSlice) << "collection" << clock.restart() << "ms";
        m_job.updateSliceHeight(std::isfinite(top) ? top : 0.0f);
        m_job.run(std::move(scene), m_result, &handler, preprocessCaption, slicingCaption);
        qCDebug(lcTrelSlice) << "job" << clock.restart() << "ms";
    } catch (const WorkStatus &) {
        // The bar of the step that was stopped is shown complete, whichever of its parts
        // (the models' cut or the supports') the stop came in.
        if (handler.stageCount >= 1)
            handler.update(1.0f);
        throw;
    }
}

#include "moc_TrelSliceWoker.cpp"
