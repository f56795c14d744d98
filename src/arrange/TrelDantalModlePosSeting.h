#pragma once

#include "arrange/TrelArrangeModel.h"
#include "arrange/TrelDentalImage.h"
#include "arrange/TrelDentalOrientation.h"
#include "render/TrelGLHandOff.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelNodeVistor.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QSizeF>
#include <QString>
#include <QVector3D>

#include <atomic>

class IRotateModifyObserver;
class QOffscreenSurface;
class QOpenGLContext;

// What one dental job works on: copies of every model's placement in scene order with the
// meshes shared, which of them are selected, and the tray; taken on the GUI thread.
struct TrelDentalSnapshot
{
    QList<TrelArrangeModel> models;
    QList<bool> selected;
    QSizeF tray;

    static TrelDentalSnapshot take(const TrelModelInstanceManager &manager);
};

// The dental arrangement engine, on the main worker thread: renders models from above with
// an off-screen context of its own that shares the 3D view's, classifies them, and turns
// them. A job never touches the scene: it works on the snapshot the GUI thread handed over
// and sends the new poses back as one posture map (sig_posturesReady, before the job's
// finish signal); the GUI thread applies them with the removal of every model's supports. A
// job without a context hands back nothing, so that it changes nothing at all.
//
// Threads: setContext, setOffscreenSurface and handOverSnapshot come from the GUI thread at
// any time. They only park what they get under m_handOffLock; this thread takes a parked
// pair when it is free (a queued call, so after a running job) or at a job's start, so a
// pair never changes during a job, and a replaced context goes (by deleteLater, on this
// thread) only after the job that used it made it done-current.
class TrelDantalModlePosSeting : public QObject, public TrelNodeVistor
{
    Q_OBJECT
    Q_MOC_INCLUDE("scene/TrelModelInstance.h")
public:
    TrelDantalModlePosSeting();
    ~TrelDantalModlePosSeting() override;

    void retranslate();
    void setModel(IRotateModifyObserver *observer);
    void setContext(QSharedPointer<QOpenGLContext> context);
    void setOffscreenSurface(QSharedPointer<QOffscreenSurface> surface);
    // On the GUI thread: refreshes the entry list from the instance manager.
    void ModelInstance();
    // On the GUI thread, when a job is asked for: the copies the next job works on.
    void handOverSnapshot(TrelDentalSnapshot snapshot);

    // Steps of the jobs, on the engine's thread with its context (the render needs it
    // current on the surface).
    QImage SaveIMG(const TrelArrangeModel &model);
    // The classification render: silhouette, 64 x 64, grey, dilated, thinned, classified.
    void classify(const TrelArrangeModel &model, int index);
    QVector3D parseCtypeModelDirection(const TrelArrangeModel &model);
    void parseBottom3(TrelArrangeModel &model);
    void BoundingBoxMinWidth(TrelArrangeModel &model);
    void BoundingBoxMinArea(TrelArrangeModel &model, int a);

    // Lays the selected models flat, tilted by angle degrees about their arch direction.
    void rotateModelByModelType(float angle);
    // Whether the run turns an arch by its turn angle: not strictly between -10 and 10.
    static bool turnsArch(float angle);
    const QList<PrintType> &typeList() const { return m_typeList; }

    // Results and state, for the GUI thread after a job and for tests.
    TrelPostureMap lastPostures() const;
    const TrelDentalClassState &classState() const { return m_state; }
    QVector3D cameraEye() const { return m_cameraEye; }
    QVector3D cameraTarget() const { return m_cameraTarget; }
    // The pair the next job makes current: one handed over and not yet taken by this
    // thread, else the one taken. Any thread.
    QSharedPointer<QOpenGLContext> heldContext() const;
    QSharedPointer<QOffscreenSurface> heldSurface() const;
    int renderCount() const { return m_renderCount.load(); }
    // How many oriented boxes the jobs computed; read when no job runs.
    int boxCount() const { return m_boxCache.computed(); }
    QString autoArrangeCaption() const { return m_autoArrangeCaption; }
    QString arrangeCaption() const { return m_arrangeCaption; }
    // Seed of the oriented box search, < 0 for the clock; tests fix it.
    void setBoxSeed(int seed) { m_boxSeed = seed; }

    // The models a layout run takes: the selected ones, or every one when none is selected.
    static QList<TrelArrangeModel> takenModels(const TrelDentalSnapshot &snapshot);

public slots:
    // A run over the selected models (every model when none is selected): laid on its base,
    // classified from above and turned, then laid out flat (type 0) or standing, tilted by
    // value degrees (any other type). The others are not moved.
    void DentalModleLayoutType(int type, float value);

signals:
    void sig_finishArrangment(bool ok);
    void sig_finishRotateModel();
    // The new poses of a job, emitted before its finish signal.
    void sig_posturesReady(const TrelPostureMap &postures);

private:
    // The pair and the snapshot parked for this job; false without a context pair.
    bool adoptPending(TrelDentalSnapshot &snapshot);
    // On this thread: the parked context and surface, if any, replace the held ones.
    void adoptPendingPair();
    void scheduleAdoption();
    // Renders the model's silhouette from above into a 100 x 100 image read upright, with
    // the far plane at far; null without a context. Makes the context current and done.
    QImage renderTopView(const TrelArrangeModel &model, float far);
    void finishRotate(const TrelPostureMap &postures);
    void publish(const TrelPostureMap &postures);
    // One model of a run: base, classification and, for other models, the heading.
    void RenderAndParseDentalModle(TrelArrangeModel &model, int index, int type);

    TrelModelInstanceManager::EntryList m_entryList;
    QVector3D m_cameraEye;
    QVector3D m_cameraTarget;
    QList<PrintType> m_typeList;
    float m_buildWidth = 0.0f;
    float m_buildDepth = 0.0f;
    float m_buildHeight = 0.0f;
    TrelDentalClassState m_state;
    QString m_autoArrangeCaption;
    QString m_arrangeCaption;
    QList<std::pair<int, float>> m_sortedPairs;
    float m_totalThickness = 0.0f;
    IRotateModifyObserver *m_observer = nullptr;
    // The context pair parked by the GUI thread and adopted between jobs.
    TrelGLHandOff m_gl;

    // Guards the snapshot parked for the next job and the result handed back.
    mutable QMutex m_handOffLock;
    QList<TrelDentalSnapshot> m_pendingSnapshots;
    TrelPostureMap m_postures;

    std::atomic<int> m_renderCount{0};
    int m_boxSeed = -1;
    // Used by the jobs only, on the engine's thread.
    TrelDentalOrientation::BoxCache m_boxCache;
};
