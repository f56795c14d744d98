#include "support/TrelCreateSupports.h"

#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelProgressHandler.h"
#include "support/TrelCreateSupportStrategy.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportRunParams.h"

#include <QMutexLocker>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <stdexcept>

namespace {

// Face numbers from 16,777,215 on read as the white background of a face image.
constexpr qsizetype maxFaces = 0xFFFFFF - 1;

qsizetype faceCountOf(TrelModelInstance &instance)
{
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
    qRegisterMetaType<spTrelGroup>("spTrelGroup");
    qRegisterMetaType<spSupportInstanceList>("spSupportInstanceList");
}

TrelCreateSupports::~TrelCreateSupports() = default;

void TrelCreateSupports::setInstances(const QList<QSharedPointer<TrelModelInstance>> &instances)
{
    QMutexLocker locker(&m_lock);
    m_instances = instances;
    m_dropped.clear();
}

void TrelCreateSupports::setContext(QSharedPointer<QOpenGLContext> context)
{
    QMutexLocker locker(&m_lock);
    m_pendingContext = std::move(context);
    m_hasPendingContext = true;
}

void TrelCreateSupports::setOffscreenSurface(QSharedPointer<QOffscreenSurface> surface)
{
    QMutexLocker locker(&m_lock);
    m_pendingSurface = std::move(surface);
    m_hasPendingSurface = true;
}

QSharedPointer<QOpenGLContext> TrelCreateSupports::heldContext() const
{
    QMutexLocker locker(&m_lock);
    return m_hasPendingContext ? m_pendingContext : m_context;
}

QSharedPointer<QOffscreenSurface> TrelCreateSupports::heldSurface() const
{
    QMutexLocker locker(&m_lock);
    return m_hasPendingSurface ? m_pendingSurface : m_surface;
}

void TrelCreateSupports::setTaskCanceled(bool canceled)
{
    m_cancel.store(canceled);
    QMutexLocker locker(&m_lock);
    if (m_strategy)
        m_strategy->setTaskCanceled(canceled);
}

void TrelCreateSupports::dropInstance(TrelModelInstance *instance)
{
    QMutexLocker locker(&m_lock);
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
    auto *context = new QOpenGLContext;
    if (share) {
        context->setShareContext(share);
        context->setFormat(share->format());
    }
    if (!context->create()) {
        delete context;
        return {};
    }
    if (workerThread)
        context->moveToThread(workerThread);
    return QSharedPointer<QOpenGLContext>(context, [](QOpenGLContext *c) { c->deleteLater(); });
}

QSharedPointer<QOffscreenSurface> TrelCreateSupports::makeSurface(const QSurfaceFormat &format)
{
    auto *surface = new QOffscreenSurface;
    surface->setFormat(format);
    surface->create();
    return QSharedPointer<QOffscreenSurface>(surface,
                                             [](QOffscreenSurface *s) { s->deleteLater(); });
}

int TrelCreateSupports::stepCount(bool tree, bool connections, int count)
{
    return (35 + (tree ? 5 : 0) - (connections ? 0 : 5)) * count;
}

void TrelCreateSupports::adoptPending()
{
    QSharedPointer<QOpenGLContext> oldContext;
    QSharedPointer<QOffscreenSurface> oldSurface;
    QMutexLocker locker(&m_lock);
    // The old ones go when the locals do: the context by deleteLater in this thread, which
    // is its own, after the run made it done-current.
    if (m_hasPendingContext) {
        oldContext = std::exchange(m_context, std::move(m_pendingContext));
        m_hasPendingContext = false;
    }
    if (m_hasPendingSurface) {
        oldSurface = std::exchange(m_surface, std::move(m_pendingSurface));
        m_hasPendingSurface = false;
    }
}

void TrelCreateSupports::replaceStrategy(std::unique_ptr<TrelCreateSupportStrategy> strategy)
{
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

void TrelCreateSupports::createSupport()
{
    m_cancel.store(false);
    {
        QMutexLocker locker(&m_lock);
        if (m_strategy)
            m_strategy->setTaskCanceled(false);
    }
    adoptPending();

    QList<QSharedPointer<TrelModelInstance>> instances;
    QSharedPointer<QOpenGLContext> context;
    QSharedPointer<QOffscreenSurface> surface;
    QString type, caption;
    StrategyMaker maker;
    {
        QMutexLocker locker(&m_lock);
        instances = m_instances;
        context = m_context;
        surface = m_surface;
        type = m_supportModelType;
        caption = m_caption;
        maker = m_maker;
    }
    // One copy of the parameters for the whole run.
    const TrelSupportParam::Values params = TrelSupportRunParams::current();
    const bool tree = params.supportStyle == TrelSupportParam::SUPPORT_TREE;
    const bool connections = params.hasConn;
    const int total = stepCount(tree, connections, int(instances.size()));

    auto handler = std::make_unique<TrelDefaltProgressHandler>();
    handler->info = caption;
    handler->stage = 1;
    handler->stageCount = total;
    auto report = [&](int done) {
        handler->updateProgress(float(done));
        emit sig_progressCount(done, total);
    };
    report(0);

    const bool current = context && surface && surface->isValid()
                         && context->thread() == QThread::currentThread()
                         && context->makeCurrent(surface.data());
    try {
        if (!current && !instances.isEmpty())
            throw std::runtime_error("Automatic supports need an OpenGL context.");
        int e = 0;
        for (const QSharedPointer<TrelModelInstance> &instance : instances) {
            throwIfCanceled();
            std::unique_ptr<TrelCreateSupportStrategy> made = maker();
            TrelCreateSupportStrategy *strategy = made.get();
            strategy->modelTypeName = type;
            strategy->facePointCollector().modelTypeName = type;
            strategy->setParameters(params);
            replaceStrategy(std::move(made));
            if (!instance || isDropped(instance.data())) {
                e += stepCount(tree, connections, 1);
                report(e);
                continue;
            }
            if (faceCountOf(*instance) > maxFaces)
                throw std::length_error("The model has too many triangles for automatic "
                                        "supports (at most 16,777,214).");

            strategy->setCurrentModel(instance.data());
            strategy->setOpenGLContext(context.data());
            strategy->setOpenGLSurface(surface.data());
            report(e + 1);
            strategy->getWorldPoints();
            report(e + 2);
            strategy->generateLowestPoints();
            report(e + 3);
            strategy->filterLowestPoints();
            report(e + 4);
            report(e + 5);
            throwIfCanceled();
            // The sampling catches its own cancel and returns: the run's check sees it.
            strategy->generateFacePoints();
            throwIfCanceled();
            report(e + 10);
            report(e + 15);
            strategy->generateSupportTreeDatas();
            throwIfCanceled();
            report(e + 20);
            int k = e + 20;
            if (tree) {
                strategy->makeTree();
                throwIfCanceled();
                report(e + 25);
                k = e + 25;
            }
            strategy->generateSupportFootTreeData();
            throwIfCanceled();
            report(k + 5);
            int running = k + 5;
            if (connections) {
                strategy->generateSupportConnectionTreeData();
                throwIfCanceled();
                report(k + 10);
                running = k + 10;
            }
            auto factory = QSharedPointer<TrelGeneralSupportFactory1>::create();
            strategy->GenerateSupportsFromTreeData(factory.data(), true);
            throwIfCanceled();
            report(running + 5);
            e = running + 5;

            const spSupportInstanceList pieces = strategy->supportInstanceList();
            if (pieces && !pieces->isEmpty() && !isDropped(instance.data()))
                emit sig_addInstanceSupport(instance.data(), strategy->supportContainer(), pieces);
            strategy->releaseGLResources();
        }
        if (!instances.isEmpty())
            emit sig_generateCommand();
        emit sig_generateFinish();
    } catch (WorkStatus) {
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
            QMutexLocker locker(&m_lock);
            if (m_strategy)
                m_strategy->releaseGLResources();
        }
        context->doneCurrent();
    }
}
