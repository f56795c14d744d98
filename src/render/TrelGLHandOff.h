#pragma once

#include <QMutex>
#include <QSharedPointer>

class QOffscreenSurface;
class QOpenGLContext;
class QSurfaceFormat;
class QThread;

// The context and surface a GL worker renders with, handed over by the GUI thread. A new
// pair is parked and taken by the worker on its own thread between jobs (adopt), so the
// pair a job uses never changes under it; until then the parked one is what is held.
class TrelGLHandOff
{
public:
    // Any thread. The replaced parked value is let go of after the lock.
    void parkContext(QSharedPointer<QOpenGLContext> context);
    void parkSurface(QSharedPointer<QOffscreenSurface> surface);

    // What a job would use next: the parked value where one waits, else the adopted one.
    QSharedPointer<QOpenGLContext> heldContext() const;
    QSharedPointer<QOffscreenSurface> heldSurface() const;

    // The worker's thread, between jobs: the parked values become the adopted ones. The
    // replaced context is made not current first, so it is never destroyed while bound.
    void adopt();
    QSharedPointer<QOpenGLContext> context() const;
    QSharedPointer<QOffscreenSurface> surface() const;

    // A context sharing `share`'s objects and format, moved to `workerThread` when given;
    // null when the driver refuses it. It is deleted on its own thread (later, when let go
    // of elsewhere while that thread runs).
    static QSharedPointer<QOpenGLContext> shareContext(QOpenGLContext *share,
                                                       QThread *workerThread);
    // An offscreen surface of `format`, made on the calling (GUI) thread and deleted later.
    static QSharedPointer<QOffscreenSurface> makeSurface(const QSurfaceFormat &format);

private:
    mutable QMutex m_lock;
    QSharedPointer<QOpenGLContext> m_context;
    QSharedPointer<QOffscreenSurface> m_surface;
    QSharedPointer<QOpenGLContext> m_pendingContext;
    QSharedPointer<QOffscreenSurface> m_pendingSurface;
    bool m_hasPendingContext = false;
    bool m_hasPendingSurface = false;
};
