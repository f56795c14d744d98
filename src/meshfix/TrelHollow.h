#pragma once

#include "modelio/TrelModelInfo.h"
#include "scene/TrelInstancePointer.h"
#include "scenegraph/TrelResult.h"

#include <QList>
#include <QMatrix4x4>
#include <QObject>
#include <QQuaternion>
#include <QSharedPointer>
#include <QVector3D>

#include <atomic>

class TrelModelData;
class TrelModelInstance;
class TrelModelInstanceManager;
class TrelProgressHandler;

// Turns one placed model into a hollow shell: the model's own surface followed by the inner
// wall, prepared as a new instance at the source's placement, with the source's removal
// asked for. Lives on its own tool thread; the selection and the model are copied on the
// thread of the instance manager before the work starts, so the scene may change meanwhile.
// Like the slicer, the worker waits for that copy while looking at its cancel flag, and a
// cancel abandons it: the scene's thread never has to serve a worker it waits for.
//
// Every request ends with exactly one sig_hollowFinished. Before it come either
// BoolOperateModelFinished (success), sig_hollowFailed (more than one model selected) or
// sig_hollowError with the reason (a model too thin for a cavity, one that cannot be
// repaired, a grid too large for memory, any failure inside the mesh code); a request
// cancelled while it waits for the scene or while it hollows ends with sig_hollowFinished
// alone.
class trelHollow : public QObject
{
    Q_OBJECT

public:
    explicit trelHollow(QObject *parent = nullptr);
    ~trelHollow() override;

    // The application's one worker, made on first use.
    static trelHollow *getInstance();
    // Meta-types of the queued signals; called by the constructor.
    static void registerMetaTypes();

    // The scene read and changed; the process-wide manager unless set.
    void setInstanceManager(TrelModelInstanceManager *manager) { m_manager = manager; }

    // Any thread: a request waiting for the scene gives up at its next look (within a
    // fiftieth of a second); a running hollow gives up within one sweep of its level-set
    // code or at the next step of the shell's repair, before the shell is placed, and ends
    // with sig_hollowFinished alone, the scene as it was.
    void cancel();
    // Called where a request is made, as it is queued (connect it directly, ahead of
    // start_hollow): a cancel from then on stops that request even before it starts.
    void hollowRequested();

    // Called by nothing in the application; kept for tools that hollow without the panel.
    void hollowIns(TrelModelInstance *ins, double thickness);
    void hollowIns(TrelModelData *mesh, const QMatrix4x4 &toWorld, const QMatrix4x4 &toLocal,
                   double thickness);
    void openvbd_Boolen(TrelModelInstance *ins, TrelModelData *a, TrelModelData *b, int op);

public slots:
    void start_hollow(double thickness, bool keepbottom);
    // The dental chain's step: flags hollow, drill holes, split.
    void unionHollow(TrelModelInstance *ins, QList<bool> checklist, float thickness, float diam,
                     QList<QVector3D> list);

signals:
    void sig_hollowFailed();
    void sig_hollowError(QString reason);
    void sig_hollowFinished();
    void taskCanceled();
    void BoolOperateModelFinished(TrelModelInfo modelInfo, bool keepOriCoord);
    void sig_DeleteSelectInstances(QList<TrelModelInstance *> instances);
    void sig_unionDighole(TrelModelInstance *ins, QList<bool> checklist, float thickness,
                          float diam, QList<QVector3D> list);
    void sig_unionSplite(TrelModelInstance *ins, QList<bool> checklist, float thickness, float diam,
                         QList<QVector3D> list);
    void sig_Splite(QList<TrelModelInstance *> instancese, float thickness);

private:
    struct Source;
    // The instances a hollow made.
    using Outcome = TrelResult<QList<TrelModelInstance *>>;

    TrelModelInstanceManager *manager() const;
    // Forgets an earlier cancel unless the request was announced by hollowRequested.
    void startRequest();
    // Taken on the manager's thread; cancelled when the cancel flag is set meanwhile.
    TrelResult<QList<Source>> takeSelection() const;
    // The same for one model; an invalid source when cancelled.
    Source takeOne(TrelModelInstance *ins, bool nameFromEntry) const;
    // On the manager's thread.
    Source takeInstance(TrelModelInstance *ins, bool nameFromEntry) const;
    // The shell prepared and placed as a new instance, announced by
    // BoolOperateModelFinished; failed when it cannot be prepared.
    TrelResult<QList<TrelModelInstance *>>
    placeResult(const QSharedPointer<TrelModelData> &mesh, bool removeIntersectingFaces,
                const QVector3D &position, const QString &name, const QQuaternion &attitude,
                const QVector3D &scale);
    // Steps 1 to 8 on one model; progress goes to handler in eighths. With repair the
    // shell goes through the soup repair before it is loaded.
    Outcome hollowOne(const Source &source, double thickness, TrelProgressHandler *handler,
                      bool repair = false);

    TrelModelInstanceManager *m_manager = nullptr;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_requested{false};
};
