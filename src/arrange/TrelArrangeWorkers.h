#pragma once

#include <QMap>
#include <QObject>
#include <QPair>
#include <QQuaternion>
#include <QSharedPointer>
#include <QVector3D>

#include <functional>

class IRotateModifyObserver;
class QOffscreenSurface;
class QOpenGLContext;
class TrelModelInstance;
class TrelModelInstanceManager;

// The tray arrangement worker as the work-flow drives it: made on the GUI thread, moved to
// the main worker thread and started by queued signals. Every run ends with
// emitStartLayoutInstances (the GUI thread applies getInstancePostureMaps) or cancelTask.
class TrelModelArrangeWorker : public QObject
{
    Q_OBJECT
public:
    using Postures = QMap<TrelModelInstance *, QPair<QVector3D, QQuaternion>>;

    using QObject::QObject;

    // Not owned; set before the move to the worker thread.
    virtual void setModelInstanceManager(TrelModelInstanceManager *manager) = 0;
    // Any thread: the running arrangement stops at its next poll.
    virtual void cancel() = 0;
    // The result of the last run; read on the GUI thread after emitStartLayoutInstances.
    virtual Postures getInstancePostureMaps() const = 0;

public slots:
    // mode 1 turns every model onto its bottom plane first, 0 only nests.
    virtual void startAutoArrange(int mode) = 0;
    virtual void cancelAutoArrange() = 0;
    virtual void setModelSpance(double spacing) = 0;

signals:
    void emitRedirectedProgress(int percent);
    void emitStartLayoutInstances();
    void cancelTask();
};

// The dental arch arrangement engine, on the main worker thread; it renders off screen
// with a context that shares the 3D view's.
class TrelDentalArrangeEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setModel(IRotateModifyObserver *observer) = 0;
    virtual void setContext(QSharedPointer<QOpenGLContext> context) = 0;
    virtual void setOffscreenSurface(QSharedPointer<QOffscreenSurface> surface) = 0;
};

// Where the central widget gets its arrangement objects. Without a registered maker it
// gets none and leaves arrangement out.
namespace TrelArrangeFactory {
using WorkerMaker = std::function<TrelModelArrangeWorker *()>;
using EngineMaker = std::function<TrelDentalArrangeEngine *()>;

void setWorkerMaker(WorkerMaker maker);
void setEngineMaker(EngineMaker maker);
// A new object without parent, or null.
TrelModelArrangeWorker *createWorker();
TrelDentalArrangeEngine *createEngine();
} // namespace TrelArrangeFactory
