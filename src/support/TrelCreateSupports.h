#pragma once

#include "render/TrelGLHandOff.h"
#include "support/TrelSupportWorkStatus.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector3D>

#include <atomic>
#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QSurfaceFormat;
class QThread;
class TrelCreateSupportStrategy;
class TrelGroup;
class TrelModelInstance;
class TrelSupportInstance;

using spTrelGroup = QSharedPointer<TrelGroup>;
using spSupportInstanceList = QSharedPointer<QList<QSharedPointer<TrelSupportInstance>>>;

// Runs automatic support generation for a list of models in its own (worker) thread: per
// model a fresh strategy drives its steps with an off-screen context current, progress goes
// to one progress handler, and each model's group and pieces go to the GUI thread by a
// queued signal, in the order of the list. Every run ends with exactly one of
// sig_generateFinish (after sig_generateCommand when the list was not empty),
// sig_cancelSupportTask or sig_generateFailed. Before that end sig_pointsUnsupported names,
// in the same order, each model that has sampled points without a support off the tray,
// where a print fails.
//
// Several models are worked on at once, one a thread, each thread with a context of its own
// that shares the run's and is current on the run's surface; a model gets the same supports
// as it would alone. One at a time (setModelsAtOnce(1)), where the platform cannot make
// contexts in other threads, or where a thread's context cannot be made, the models go one
// after another on the worker's thread. A cancel or a failure stops the handing out of
// models; the run ends once the threads' current models have stopped, after the results
// of the models before the first that did not finish.
//
// Threads: createSupport runs in the worker's thread; setTaskCanceled may come from any
// thread at any time. The setters are for the GUI thread between runs; a context or surface
// given during a run waits for the next. The context is done-current at the end of every
// run; a replaced one is deleted in its own thread (see shareContext).
//
// Models are held by shared pointer for the run. The scene must not change them meanwhile
// (the work-flow bar is locked while a run goes); a model taken out of the scene before its
// turn gets no supports. The run draws its own copies of the models' triangles, never the
// meshes the view uploads and draws.
class TrelCreateSupports : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("scene/TrelModelInstance.h")
    Q_MOC_INCLUDE("scenegraph/TrelGroup.h")
    Q_MOC_INCLUDE("support/TrelSupportInstance.h")
public:
    using WorkStatus = TrelSupportWorkStatus;
    static constexpr WorkStatus WORK_CANCELED = TrelSupportWorkCanceled;
    using StrategyMaker = std::function<std::unique_ptr<TrelCreateSupportStrategy>()>;

    explicit TrelCreateSupports(QObject *parent = nullptr);
    ~TrelCreateSupports() override;

    void setInstances(const QList<QSharedPointer<TrelModelInstance>> &instances);
    void setContext(QSharedPointer<QOpenGLContext> context);
    void setOffscreenSurface(QSharedPointer<QOffscreenSurface> surface);
    void setTaskCanceled(bool canceled);
    // The pair the next run makes current: one handed over since the last run, else the
    // last run's.
    QSharedPointer<QOpenGLContext> heldContext() const;
    QSharedPointer<QOffscreenSurface> heldSurface() const;
    // The model was taken out of the scene: it gets no supports in a run that has not
    // handed it over yet. From any thread.
    void dropInstance(TrelModelInstance *instance);
    void setSupportModelType(const QString &type);
    QString supportModelType() const;
    // How strategies are made; the real one unless replaced (tests script it). The run
    // calls it in its own thread, in the order of the models.
    void setStrategyMaker(StrategyMaker maker);
    // How many models a run works on at once: 0 (the default) as many as the cores this
    // process may use and the models' size allow (modelsAtOnceFor), 1 one after another.
    void setModelsAtOnce(int count);

    // A context sharing share's objects, created on the calling (GUI) thread and moved to
    // workerThread; it is deleted in that thread once let go. Null when it cannot be made.
    static QSharedPointer<QOpenGLContext> shareContext(QOpenGLContext *share,
                                                       QThread *workerThread);
    // An offscreen surface made on the calling (GUI) thread, deleted there once let go.
    static QSharedPointer<QOffscreenSurface> makeSurface(const QSurfaceFormat &format);

    // Per model 30, 35 or 40 steps: the count a run of count models reports in all.
    static int stepCount(bool tree, bool connections, int count);
    // How many models a run of count models works on at once on cores cores, when its
    // largest model has largestFaces triangles: each model in work holds about 120 bytes a
    // triangle (its probe copy, grid and face images), so together they hold at most
    // facesInFlight triangles, but never fewer than one model.
    static constexpr qsizetype facesInFlight = 3000000;
    static int modelsAtOnceFor(int cores, int count, qsizetype largestFaces);

public slots:
    void createSupport();
    void retranslateUI();
    void constructContext(QThread *thread);

signals:
    void sig_addInstanceSupport(TrelModelInstance *instance, spTrelGroup group,
                                spSupportInstanceList pieces);
    void sig_generateCommand();
    void sig_generateFinish();
    // After the model's result (also one without pieces), only when count > 0; points are
    // where they lie, in world coordinates, count of them.
    void sig_pointsUnsupported(TrelModelInstance *instance, int count,
                               const QList<QVector3D> &points);
    void sig_cancelSupportTask();
    void sig_generateFailed(const QString &message);
    // Steps done of total, as reported to the progress bar.
    void sig_progressCount(int done, int total);

private:
    struct Run;
    void adoptPending();
    void replaceStrategy(std::unique_ptr<TrelCreateSupportStrategy> strategy);
    void throwIfCanceled() const;
    bool isDropped(TrelModelInstance *instance) const;
    // The steps of one model with its strategy; step(n) after the model's n-th step.
    void generateOne(TrelCreateSupportStrategy &strategy, TrelModelInstance &instance,
                     QOpenGLContext *context, QOffscreenSurface *surface, bool tree,
                     bool connections, const std::function<void(int)> &step) const;
    // The models of run on several threads; throws as the steps do.
    void generateAtOnce(Run &run, int threads);
    void watch(TrelCreateSupportStrategy *strategy, bool on);

    mutable QMutex m_lock; // guards everything below but the cancel flag
    QString m_caption;
    std::unique_ptr<TrelCreateSupportStrategy> m_strategy;
    TrelGLHandOff m_gl;
    QList<QSharedPointer<TrelModelInstance>> m_instances;
    QList<TrelModelInstance *> m_dropped;
    QString m_supportModelType = QStringLiteral("default");
    StrategyMaker m_maker;
    int m_modelsAtOnce = 0;
    // The strategies of the models being worked on at once, told of a cancel.
    QList<TrelCreateSupportStrategy *> m_watched;
    std::atomic<bool> m_cancel{false};
};
