/*
 * Runs automatic support generation for a list of models, either one after another on the calling
 * thread or several at once on threads with OpenGL contexts that share the run's. The setters may
 * be called meanwhile: a run copies their values under the lock at its start and works from the
 * copy. Each model gets a new strategy, which is taken through fixed steps, and results are sent
 * as signals in the list's order. A cancel is stored here and passed to the registered strategies,
 * and it surfaces as an exception that createSupport turns into its closing signal.
 */
#include "support/TrelCreateSupports.h"

#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelParallel.h"
#include "scenegraph/TrelProgressHandler.h"
#include "support/TrelCreateSupportStrategy.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportRunParams.h"

#include <QMutexLocker>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Face numbers from 16,777,215 on read as the white background of a face image.
constexpr qsizetype maxFaces = 0xFFFFFF - 1;

qsizetype faceCountOf(TrelModelInstance &instance)
{
    // Three indices make a face, so 36 indices are 12 faces. An instance without a mesh or index
    // list counts as 0.
    TrelGetModelDataVisitor find;
    instance.accept(find);
    const TrelModelData *mesh = find.modelData();
    const QList<unsigned int> *indices = mesh ? mesh->getIndexArray() : nullptr;
    return indices ? indices->size() / 3 : 0;
}

} // namespace

TrelCreateSupports::TrelCreateSupports(QObject *parent)
    : QObject(parent)
    , m_caption(tr("Generating Supports"))
    , m_maker([] { return std::make_unique<TrelCreateSupportStrategy>(); })
{
    // Registered by name so that the signals carrying these types can be queued to a receiver in
    // another thread.
    qRegisterMetaType<spTrelGroup>("spTrelGroup");
    qRegisterMetaType<spSupportInstanceList>("spSupportInstanceList");
}

TrelCreateSupports::~TrelCreateSupports() = default;

void TrelCreateSupports::setInstances(const QList<QSharedPointer<TrelModelInstance>> &instances)
{
    QMutexLocker locker(&m_lock);
    m_instances = instances;
    // The drops belong to the previous list, so dropInstance has to be called after this for a
    // model of the new one.
    m_dropped.clear();
}

void TrelCreateSupports::setContext(QSharedPointer<QOpenGLContext> context)
{
    m_gl.parkContext(std::move(context));
}

void TrelCreateSupports::setOffscreenSurface(QSharedPointer<QOffscreenSurface> surface)
{
    m_gl.parkSurface(std::move(surface));
}

QSharedPointer<QOpenGLContext> TrelCreateSupports::heldContext() const
{
    return m_gl.heldContext();
}

QSharedPointer<QOffscreenSurface> TrelCreateSupports::heldSurface() const
{
    return m_gl.heldSurface();
}

void TrelCreateSupports::setTaskCanceled(bool canceled)
{
    // Stored before the lock is taken: a strategy registered earlier is found below, and one
    // registered later reads the new value itself, so the cancel is not lost in between. The lock
    // also keeps the strategies from being swapped out and freed while they are told.
    m_cancel.store(canceled);
    QMutexLocker locker(&m_lock);
    if (m_strategy)
        m_strategy->setTaskCanceled(canceled);
    for (TrelCreateSupportStrategy *strategy : std::as_const(m_watched))
        strategy->setTaskCanceled(canceled);
}

void TrelCreateSupports::watch(TrelCreateSupportStrategy *strategy, bool on)
{
    QMutexLocker locker(&m_lock);
    if (on) {
        // The list holds plain pointers, so a strategy must be taken off it again before it is
        // deleted.
        m_watched.append(strategy);
        strategy->setTaskCanceled(m_cancel.load());
    } else {
        m_watched.removeOne(strategy);
    }
}

void TrelCreateSupports::setModelsAtOnce(int count)
{
    QMutexLocker locker(&m_lock);
    // 0 lets the run choose the number itself; negative counts become 0.
    m_modelsAtOnce = std::max(0, count);
}

void TrelCreateSupports::dropInstance(TrelModelInstance *instance)
{
    QMutexLocker locker(&m_lock);
    // The pointer is only kept for comparison and not followed. A dropped model that has not
    // started is skipped, and one already in work finishes but its results are not sent.
    m_dropped.append(instance);
}

bool TrelCreateSupports::isDropped(TrelModelInstance *instance) const
{
    QMutexLocker locker(&m_lock);
    return m_dropped.contains(instance);
}

void TrelCreateSupports::setSupportModelType(const QString &type)
{
    QMutexLocker locker(&m_lock);
    m_supportModelType = type;
}

QString TrelCreateSupports::supportModelType() const
{
    QMutexLocker locker(&m_lock);
    return m_supportModelType;
}

void TrelCreateSupports::setStrategyMaker(StrategyMaker maker)
{
    QMutexLocker locker(&m_lock);
    // Used from the next run on, since a run in progress has its own copy.
    m_maker = std::move(maker);
}

void TrelCreateSupports::retranslateUI()
{
    QMutexLocker locker(&m_lock);
    m_caption = tr("Generating Supports");
}

void TrelCreateSupports::constructContext(QThread *) {}

QSharedPointer<QOpenGLContext> TrelCreateSupports::shareContext(QOpenGLContext *share,
                                                                QThread *workerThread)
{
    return TrelGLHandOff::shareContext(share, workerThread);
}

QSharedPointer<QOffscreenSurface> TrelCreateSupports::makeSurface(const QSurfaceFormat &format)
{
    return TrelGLHandOff::makeSurface(format);
}

int TrelCreateSupports::modelsAtOnceFor(int cores, int count, qsizetype largestFaces)
{
    // The number of meshes as large as the largest that fit into the face budget. With 8 cores, 3
    // models and room for 2 such meshes the result is 2; with room for none it is still 1. A
    // largest size of 0 counts as 1 to avoid dividing by zero.
    const qsizetype bySize = facesInFlight / std::max<qsizetype>(largestFaces, 1);
    return int(
        std::max<qsizetype>(1, std::min<qsizetype>({qsizetype(cores), qsizetype(count), bySize})));
}

int TrelCreateSupports::stepCount(bool tree, bool connections, int count)
{
    // Must agree with the last step that generateOne reports: 40 with tree and connections, 35
    // with one of them, 30 with neither. A step added there has to be added here.
    return (35 + (tree ? 5 : 0) - (connections ? 0 : 5)) * count;
}

void TrelCreateSupports::adoptPending()
{
    m_gl.adopt();
}

void TrelCreateSupports::replaceStrategy(std::unique_ptr<TrelCreateSupportStrategy> strategy)
{
    // Declared outside the locked block so that the old strategy is destroyed after the lock is
    // released, and a setter in another thread does not wait for that.
    std::unique_ptr<TrelCreateSupportStrategy> old;
    {
        QMutexLocker locker(&m_lock);
        old = std::exchange(m_strategy, std::move(strategy));
        if (m_strategy)
            m_strategy->setTaskCanceled(m_cancel.load());
    }
    // Freed here, in the run's thread with its context current.
}

void TrelCreateSupports::throwIfCanceled() const
{
    if (m_cancel.load())
        throw WORK_CANCELED;
}

// What one run works with, taken from the setters once at its start.
struct TrelCreateSupports::Run
{
    // Shared pointers, so the instances stay alive for the whole run even if setInstances replaces
    // the list meanwhile.
    QList<QSharedPointer<TrelModelInstance>> instances;
    QOpenGLContext *context = nullptr;
    QOffscreenSurface *surface = nullptr;
    QString type;
    StrategyMaker maker;
    TrelSupportParam::Values params;
    bool tree = false;
    bool connections = false;
    // The steps of one model, which is also the last value its step callback receives.
    int perModel = 0;
    std::function<void(int)> report; // steps done in all; on the run's thread only

    std::unique_ptr<TrelCreateSupportStrategy> strategyFor() const
    {
        std::unique_ptr<TrelCreateSupportStrategy> made = maker();
        made->modelTypeName = type;
        made->facePointCollector().modelTypeName = type;
        made->setParameters(params);
        return made;
    }
};

void TrelCreateSupports::generateOne(TrelCreateSupportStrategy &strategy,
                                     TrelModelInstance &instance, QOpenGLContext *context,
                                     QOffscreenSurface *surface, bool tree, bool connections,
                                     const std::function<void(int)> &step) const
{
    // Checked before the strategy is touched. The exception ends the whole run as failed, not just
    // this model; results already sent stay sent.
    if (faceCountOf(instance) > maxFaces)
        throw std::length_error("The model has too many triangles for automatic "
                                "supports (at most 16,777,214).");
    strategy.setCurrentModel(&instance);
    strategy.setOpenGLContext(context);
    strategy.setOpenGLSurface(surface);
    // The callback takes the steps done so far in this model, not an increment.
    step(1);
    strategy.getWorldPoints();
    step(2);
    strategy.generateLowestPoints();
    step(3);
    strategy.filterLowestPoints();
    step(4);
    step(5);
    throwIfCanceled();
    // The sampling catches its own cancel and returns: the run's check sees it.
    strategy.generateFacePoints();
    throwIfCanceled();
    step(10);
    step(15);
    strategy.generateSupportTreeDatas();
    throwIfCanceled();
    step(20);
    // The steps done before the feet: 20, or 25 after a tree. With tree and connections the later
    // reports are 30, 35 and 40; with neither they are 25 and 30.
    int k = 20;
    if (tree) {
        strategy.makeTree();
        throwIfCanceled();
        step(25);
        k = 25;
    }
    strategy.generateSupportFootTreeData();
    throwIfCanceled();
    step(k + 5);
    int running = k + 5;
    if (connections) {
        strategy.generateSupportConnectionTreeData();
        throwIfCanceled();
        step(k + 10);
        running = k + 10;
    }
    // The pieces are made last, from chains that the steps above have finished, and the base is
    // requested with them.
    auto factory = QSharedPointer<TrelGeneralSupportFactory1>::create();
    strategy.GenerateSupportsFromTreeData(factory.data(), true);
    throwIfCanceled();
    step(running + 5);
}

void TrelCreateSupports::generateAtOnce(Run &run, int threads)
{
    // One model's place in the run. The worker that takes the model fills it, and the run's thread
    // reads the results once done is set.
    struct Slot
    {
        std::unique_ptr<TrelCreateSupportStrategy> strategy; // made and freed on this thread
        // Atomic because the worker updates it during generation without holding the mutex.
        std::atomic<int> steps{0};
        bool done = false; // under mutex, as are the fields below
        std::exception_ptr error;
        spTrelGroup group;
        spSupportInstanceList pieces;
        QList<QVector3D> unsupported;
    };
    const int n = int(run.instances.size());
    // Boxes are cached at their first use: models sharing a mesh would fill its cache from
    // two threads at once.
    for (const QSharedPointer<TrelModelInstance> &instance : std::as_const(run.instances)) {
        if (!instance)
            continue;
        instance->getBoundingBox();
        TrelGetModelDataVisitor find;
        instance->accept(find);
        if (const TrelModelData *mesh = find.modelData())
            mesh->getBoundingBox();
    }
    // Created at full size in one go: a slot holds an atomic and cannot be moved, and the workers
    // keep references to the slots.
    std::vector<Slot> jobs(static_cast<std::size_t>(n));
    for (Slot &slot : jobs) {
        slot.strategy = run.strategyFor();
        // Registered before a thread starts, so a cancel also reaches strategies whose model is
        // still waiting.
        watch(slot.strategy.get(), true);
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    int alive = threads;

    // Takes models in the list's order until none is left or the run stops; the thread's
    // context is current.
    const auto work = [&](QOpenGLContext *context) {
        for (;;) {
            // Tested between models only. Within a model, a cancel is noticed by generateOne,
            // while a stop caused by another model's error lets this one finish.
            if (stop.load() || m_cancel.load())
                return;
            // The atomic increment gives each index to a single thread.
            const int k = next.fetch_add(1);
            if (k >= n)
                return;
            Slot &slot = jobs[std::size_t(k)];
            const QSharedPointer<TrelModelInstance> &instance = run.instances.at(k);
            std::exception_ptr error;
            try {
                // A null or dropped instance still passes through the lines below and is marked
                // done, otherwise the models after it in the list would never be sent.
                if (instance && !isDropped(instance.data()))
                    generateOne(*slot.strategy, *instance, context, run.surface, run.tree,
                                run.connections, [&](int step) {
                                    slot.steps.store(step);
                                    changed.notify_all();
                                });
            } catch (...) {
                error = std::current_exception();
                stop.store(true);
            }
            // Has to come before done is set, because from then on the run's thread may delete the
            // strategy.
            watch(slot.strategy.get(), false);
            // Its GL objects go in the context they were made in; the strategy itself
            // holds none after this.
            slot.strategy->releaseGLResources();
            std::lock_guard<std::mutex> locker(mutex);
            slot.error = error;
            if (!error) {
                slot.group = slot.strategy->supportContainer();
                slot.pieces = slot.strategy->supportInstanceList();
                slot.unsupported = slot.strategy->unsupportedPositions();
            }
            // Skipped and failed models count in full too, so that the total can be reached.
            slot.steps.store(run.perModel);
            slot.done = true;
            changed.notify_all();
        }
    };

    std::vector<std::thread> pool;
    pool.reserve(std::size_t(threads));
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            {
                // Made, used and deleted in this thread; it shares the run's objects and
                // draws only into framebuffers of its own, so one surface serves them all.
                QOpenGLContext context;
                context.setShareContext(run.context);
                context.setFormat(run.context->format());
                // If no context can be made, the thread ends without taking a model and leaves the
                // work to the others or to the run's own thread.
                if (context.create() && context.makeCurrent(run.surface)) {
                    work(&context);
                    context.doneCurrent();
                }
            }
            // The block above has already destroyed the context, so once alive is 0 no worker
            // context exists any more.
            std::lock_guard<std::mutex> locker(mutex);
            --alive;
            changed.notify_all();
        });
    }

    // Results go out in the list's order as they come; progress counts every model's steps.
    int emitted = 0;
    int reported = 0;
    std::unique_lock<std::mutex> locker(mutex);
    // Called with the mutex held and returns with it held, but lets go of it around signals and
    // progress reports so that slow receivers do not stall the workers.
    const auto flush = [&] {
        // Stops at the first model that is unfinished or failed. If models 0 and 2 are done, only
        // 0 is sent; 2 follows once 1 is done.
        while (emitted < n && jobs[std::size_t(emitted)].done
               && !jobs[std::size_t(emitted)].error) {
            Slot &slot = jobs[std::size_t(emitted)];
            TrelModelInstance *instance = run.instances.at(emitted).data();
            const spTrelGroup group = slot.group;
            const spSupportInstanceList pieces = slot.pieces;
            const QList<QVector3D> unsupported = slot.unsupported;
            // Moved out of the slot so that it can be deleted further down without the mutex. The
            // slot's pointer is null afterwards, which the clean-up at the end tests.
            std::unique_ptr<TrelCreateSupportStrategy> finished = std::move(slot.strategy);
            ++emitted;
            locker.unlock();
            if (instance && pieces && !pieces->isEmpty() && !isDropped(instance))
                emit sig_addInstanceSupport(instance, group, pieces);
            if (instance && !unsupported.isEmpty() && !isDropped(instance))
                emit sig_pointsUnsupported(instance, int(unsupported.size()), unsupported);
            finished.reset();
            locker.lock();
        }
        // The sum over all models: at 40 steps each, models at 40, 15 and 0 give 55.
        int done = 0;
        for (const Slot &slot : jobs)
            done += std::min(slot.steps.load(), run.perModel);
        // Reported only when it has grown, so progress does not repeat or run backwards.
        if (done > reported) {
            reported = done;
            locker.unlock();
            run.report(done);
            locker.lock();
        }
    };
    while (alive > 0) {
        // Step changes are signalled without the mutex and can fall just before the wait begins;
        // the 50 ms limit keeps such a missed wake-up from delaying the progress for long.
        changed.wait_for(locker, std::chrono::milliseconds(50));
        flush();
    }
    // Must be released before work runs on this thread, since work locks the same mutex and would
    // block itself.
    locker.unlock();
    for (std::thread &thread : pool)
        thread.join();
    // Models no thread took because no thread had a context go here, one after another.
    if (!stop.load())
        work(run.context);
    // Sends what has been finished since the last round in the loop.
    locker.lock();
    flush();
    locker.unlock();

    for (Slot &slot : jobs) {
        // Models that were not taken are still registered for cancelling, and their strategies are
        // deleted with the slots on return. For those already removed this does nothing.
        if (slot.strategy)
            watch(slot.strategy.get(), false);
    }
    if (emitted == n)
        return;
    for (const Slot &slot : jobs) {
        // The first error in the list's order is passed on, which need not be the first in time.
        if (slot.error)
            std::rethrow_exception(slot.error);
    }
    // Without a stored error, models remain when a cancel stopped the threads between two models.
    throwIfCanceled();
    throw std::logic_error("support generation: a model was left without a result");
}

// Does the whole run on the calling thread, which must be the one the context belongs to, and
// closes with a finished, cancelled or failed signal. Exceptions from the steps are caught here.
void TrelCreateSupports::createSupport()
{
    // A cancel counts from here on; one left from an earlier run is cleared, also in a strategy
    // still held.
    m_cancel.store(false);
    {
        QMutexLocker locker(&m_lock);
        if (m_strategy)
            m_strategy->setTaskCanceled(false);
    }
    adoptPending();

    Run run;
    // Held here for the length of the run, because Run carries plain pointers to both.
    const QSharedPointer<QOpenGLContext> context = m_gl.context();
    const QSharedPointer<QOffscreenSurface> surface = m_gl.surface();
    QString caption;
    int atOnce = 0;
    {
        QMutexLocker locker(&m_lock);
        run.instances = m_instances;
        run.type = m_supportModelType;
        caption = m_caption;
        run.maker = m_maker;
        atOnce = m_modelsAtOnce;
    }
    run.context = context.data();
    run.surface = surface.data();
    // One copy of the parameters for the whole run.
    run.params = TrelSupportRunParams::current();
    run.tree = run.params.supportStyle == TrelSupportParam::SUPPORT_TREE;
    run.connections = run.params.hasConn;
    run.perModel = stepCount(run.tree, run.connections, 1);
    const int total = stepCount(run.tree, run.connections, int(run.instances.size()));

    auto handler = std::make_unique<TrelDefaltProgressHandler>();
    handler->info = caption;
    handler->stage = 1;
    handler->stageCount = total;
    run.report = [&](int done) {
        handler->updateProgress(float(done));
        emit sig_progressCount(done, total);
    };
    run.report(0);

    // Qt lets a context be made current only in the thread it belongs to, so that is tested before
    // trying.
    const bool current = context && surface && surface->isValid()
                         && context->thread() == QThread::currentThread()
                         && context->makeCurrent(surface.data());
    // A set number is limited to the number of models: 4 for 3 models gives 3 threads. With 0 the
    // number comes from the cores and the largest mesh instead.
    int threads = std::min(atOnce, int(run.instances.size()));
    if (atOnce <= 0) {
        qsizetype largest = 0;
        for (const QSharedPointer<TrelModelInstance> &instance : std::as_const(run.instances))
            largest = std::max(largest, instance ? faceCountOf(*instance) : 0);
        threads = modelsAtOnceFor(TrelParallel::threadCount(), int(run.instances.size()), largest);
    }
    try {
        // An empty list needs no context and simply ends as finished.
        if (!current && !run.instances.isEmpty())
            throw std::runtime_error("Automatic supports need an OpenGL context.");
        if (threads > 1 && QOpenGLContext::supportsThreadedOpenGL()) {
            // Frees a strategy left from an earlier run while the context is current; the parallel
            // way keeps its strategies in slots instead.
            replaceStrategy(nullptr);
            generateAtOnce(run, threads);
        } else {
            // Steps of the models before the current one: at 40 per model, step 5 of the second is
            // reported as 45.
            int e = 0;
            for (const QSharedPointer<TrelModelInstance> &instance : std::as_const(run.instances)) {
                throwIfCanceled();
                std::unique_ptr<TrelCreateSupportStrategy> made = run.strategyFor();
                TrelCreateSupportStrategy *strategy = made.get();
                // Registers the strategy for cancelling before its work starts and frees the
                // previous model's.
                replaceStrategy(std::move(made));
                if (!instance || isDropped(instance.data())) {
                    e += run.perModel;
                    run.report(e);
                    continue;
                }
                generateOne(*strategy, *instance, context.data(), surface.data(), run.tree,
                            run.connections, [&](int step) { run.report(e + step); });
                e += run.perModel;
                const spSupportInstanceList pieces = strategy->supportInstanceList();
                if (pieces && !pieces->isEmpty() && !isDropped(instance.data()))
                    emit sig_addInstanceSupport(instance.data(), strategy->supportContainer(),
                                                pieces);
                const QList<QVector3D> unsupported = strategy->unsupportedPositions();
                if (!unsupported.isEmpty() && !isDropped(instance.data()))
                    emit sig_pointsUnsupported(instance.data(), int(unsupported.size()),
                                               unsupported);
                // The strategy itself stays until it is replaced, so its GPU objects are released
                // now rather than kept through to the next model.
                strategy->releaseGLResources();
            }
        }
        if (!run.instances.isEmpty())
            emit sig_generateCommand();
        emit sig_generateFinish();
    } catch (WorkStatus) {
        // A cancel is not a failure, so it has its own signal. Supports sent for earlier models
        // are not taken back.
        emit sig_cancelSupportTask();
    } catch (const std::exception &error) {
        qCritical("support generation failed: %s", error.what());
        emit sig_generateFailed(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        qCritical("support generation failed");
        emit sig_generateFailed(tr("Automatic supports failed."));
    }
    if (current) {
        {
            // Reached after errors and cancels as well, where the release in the loop was skipped.
            // It needs the context, so doneCurrent comes after it.
            QMutexLocker locker(&m_lock);
            if (m_strategy)
                m_strategy->releaseGLResources();
        }
        context->doneCurrent();
    }
}

#include "moc_TrelCreateSupports.cpp"
