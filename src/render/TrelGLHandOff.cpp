#include "render/TrelGLHandOff.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <utility>

void TrelGLHandOff::parkContext(QSharedPointer<QOpenGLContext> context)
{
    QSharedPointer<QOpenGLContext> old;
    QMutexLocker locker(&m_lock);
    old = std::exchange(m_pendingContext, std::move(context));
    m_hasPendingContext = true;
}

void TrelGLHandOff::parkSurface(QSharedPointer<QOffscreenSurface> surface)
{
    QSharedPointer<QOffscreenSurface> old;
    QMutexLocker locker(&m_lock);
    old = std::exchange(m_pendingSurface, std::move(surface));
    m_hasPendingSurface = true;
}

QSharedPointer<QOpenGLContext> TrelGLHandOff::heldContext() const
{
    QMutexLocker locker(&m_lock);
    return m_hasPendingContext ? m_pendingContext : m_context;
}

QSharedPointer<QOffscreenSurface> TrelGLHandOff::heldSurface() const
{
    QMutexLocker locker(&m_lock);
    return m_hasPendingSurface ? m_pendingSurface : m_surface;
}

void TrelGLHandOff::adopt()
{
    // The replaced pair goes when these locals do, after the lock: the context by
    // deleteLater in this thread, which is its own.
    QSharedPointer<QOpenGLContext> oldContext;
    QSharedPointer<QOffscreenSurface> oldSurface;
    {
        QMutexLocker locker(&m_lock);
        if (m_hasPendingContext) {
            oldContext = std::exchange(m_context, std::move(m_pendingContext));
            m_hasPendingContext = false;
        }
        if (m_hasPendingSurface) {
            oldSurface = std::exchange(m_surface, std::move(m_pendingSurface));
            m_hasPendingSurface = false;
        }
    }
    if (oldContext && QOpenGLContext::currentContext() == oldContext.data())
        oldContext->doneCurrent();
}

QSharedPointer<QOpenGLContext> TrelGLHandOff::context() const
{
    QMutexLocker locker(&m_lock);
    return m_context;
}

QSharedPointer<QOffscreenSurface> TrelGLHandOff::surface() const
{
    QMutexLocker locker(&m_lock);
    return m_surface;
}

QSharedPointer<QOpenGLContext> TrelGLHandOff::shareContext(QOpenGLContext *share,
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
    // On its own thread, or once that thread has ended, the context goes at once: a late
    // deletion posted to a thread whose loop no longer runs (the worker let go of as its
    // thread finishes) is never delivered, and the context with its share group would leak.
    return QSharedPointer<QOpenGLContext>(context, [](QOpenGLContext *c) {
        QThread *owner = c->thread();
        if (!owner || owner == QThread::currentThread() || owner->isFinished())
            delete c;
        else
            c->deleteLater();
    });
}

QSharedPointer<QOffscreenSurface> TrelGLHandOff::makeSurface(const QSurfaceFormat &format)
{
    auto *surface = new QOffscreenSurface;
    surface->setFormat(format);
    surface->create();
    return QSharedPointer<QOffscreenSurface>(surface,
                                             [](QOffscreenSurface *s) { s->deleteLater(); });
}
