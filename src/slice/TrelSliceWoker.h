#pragma once

#include "printer/Profile.h"
#include "printer/TrelPrinterProperty.h"
#include "printer/TrelPrinterTypeUpdater.h"
#include "scene/NameChangedListener.h"
#include "slice/SliceInfo.h"
#include "slice/TrelSliceJob.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class TrelModelInstanceManager;
class TrelSliceSupportSource;
struct TrelSliceSnapshot;

// The application's one slicing worker. It is created on the GUI thread, moved to
// the main worker thread and started by the queued slot onSlicingModel(Profile);
// every job ends with exactly one sliceWorkFinished or sliceWorkFailed (2 no
// model, 3 cannot slice, 5 cancelled). sliceWorkCanceled is never emitted: the
// right-hand panel learns of a cancel from sliceWorkFailed(5).
//
// A job never reads the live scene. It asks the instance manager's thread for a
// snapshot of the shown models and the support pieces (TrelSliceSceneCollector),
// waits for it while polling the cancel flag, and cuts that.
//
// Called directly from the GUI thread, also while a job runs: cancel, updateType,
// nameChanged, onSetMiniTray and retranslateText. The texts they store are
// guarded by one lock, the flags are atomic.
class TrelSliceWoker : public QObject, public TrelPrinterTypeUpdater, public NameChangedListener
{
    Q_OBJECT

public:
    using WorkStatus = TrelSliceJob::WorkStatus;

    // Follows the printer-type manager through a stand-in of the GUI thread; construct
    // on the GUI thread. The worker may be deleted on any thread (also its own, when
    // its thread finishes): the stand-in leaves the manager's list on the GUI thread.
    TrelSliceWoker();
    ~TrelSliceWoker() override;

    // Not owned; set once before the first job. Without a manager the scene is empty;
    // without a support source it has no supports.
    void setModelInstanceManager(TrelModelInstanceManager *manager);
    void setSupportManager(const TrelSliceSupportSource *supports);

    // Any thread: the running job stops at its next poll with sliceWorkFailed(5).
    void cancel();
    // Called where a job is asked for, as its request is queued (connect it directly,
    // ahead of onSlicingModel): a cancel from then on stops that job even before it
    // starts, where a shutdown waiting for this thread would otherwise wait for ever on
    // the job's scene, which only the blocked GUI thread can take.
    void jobRequested();
    // On the scene's thread, as a job is requested (connect it directly, ahead of
    // onSlicingModel): takes the next job's scene at once, so that the job starts without
    // waiting for that thread while it updates the window. Elsewhere, or when the scene
    // cannot be taken now, the job asks the scene's thread itself.
    void takeSceneAhead(const Profile &profile);

    void updateType(const QString &type) override;
    void nameChanged(const QString &name) override;

    // The first built-in printer of the followed printer type; the current type of the
    // printer-type manager is taken (and kept) while none has been told.
    TrelPrinterProperty getPrinterProperty();
    // Worker thread, between jobs.
    void updatePrintHeight(const double &value);
    void resetEnvironment();

signals:
    void sliceWorkCanceled();
    void sliceWorkFinished(SliceInfo info);
    void sliceWorkFailed(int code);

public slots:
    void onSlicingModel(Profile profile);
    void retranslateText();
    void onSetMiniTray(bool mini);

private:
    struct Request;
    class TypeFollower;

    // The scene and the printer, taken on the manager's thread; throws Canceled when
    // the cancel flag is set while waiting.
    void takeScene(float zScale, TrelSliceSnapshot &snapshot, TrelPrinterProperty &printer);
    // On the scene's thread.
    static Request takeRequest(TrelModelInstanceManager *manager,
                               const TrelSliceSupportSource *supports, float zScale,
                               const QString &followed);
    void runJob(const Profile &profile);
    QString followedPrinterType();

    TypeFollower *m_typeFollower = nullptr; // lives on the GUI thread
    TrelSliceJob m_job;
    TrelModelInstanceManager *m_manager = nullptr;
    const TrelSliceSupportSource *m_supports = nullptr;
    SliceInfo m_result;
    std::atomic<bool> m_miniTray{false};
    std::atomic<bool> m_requested{false};
    // The scene taken with the request, for the job that starts next.
    QMutex m_aheadLock;
    std::unique_ptr<Request> m_ahead;

    // Guards the texts below.
    QMutex m_lock;
    QString m_preprocessCaption;
    QString m_slicingCaption;
    QString m_printerType;
    QString m_sliceFileName;
};
