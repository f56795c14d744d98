#pragma once

#include <QList>
#include <QThread>

class QObject;
class QString;
class TrelCreateSupports;
class TrelDantalModlePosSeting;
class TrelModelDataToOffFormat;
class TrelBoolOperationHelper;
class TrelModeSpliteHelper;
class TrelModelInstanceManager;
class TrelModelLayout;
class TrelModelLoader;
class TrelModelRepair;
class TrelSTLExport;
class TrelSceneExporter;
class TrelSliceSupportSource;
class TrelSliceWoker;
class TrelText3dModelInstance;
class TrelWorldView;
class trelHollow;

// The central widget's job workers, the threads they run on and the order they stop in.
// The loader, project writer, support generation, slicer, arranger, repair worker and
// arrangement engine live on the worker thread and the ones with no parent are deleted when
// it finishes; each tool worker has its own thread among the tool threads and goes with it;
// the STL writer is a thread of its own. Every worker and thread is made here, so that their
// lifetimes and the order they start and stop in have one owner; the widget and its helper
// objects wire the workers it hands out.
class TrelJobWorkers
{
public:
    TrelJobWorkers() = default;
    ~TrelJobWorkers();
    TrelJobWorkers(const TrelJobWorkers &) = delete;
    TrelJobWorkers &operator=(const TrelJobWorkers &) = delete;

    // The list types the tools' queued signals carry, under the names they were declared with.
    static void registerQueuedTypes();

    // The workers of the worker thread, each made once before the thread starts.
    TrelModelLoader *makeModelLoader();
    TrelSTLExport *makeStlExport();
    TrelCreateSupports *makeSupportGenerator(const QString &modelType);
    TrelSceneExporter *makeSceneExporter();
    TrelSliceWoker *makeSlicer(TrelModelInstanceManager *instances,
                               const TrelSliceSupportSource *supports);
    TrelModelLayout *makeArranger(TrelModelInstanceManager *instances);
    TrelModelRepair *makeRepairWorker(TrelModelInstanceManager *instances);
    TrelDantalModlePosSeting *makeDentalArranger(TrelModelInstanceManager *instances);

    // The tool workers, each on a thread of its own parented to threadOwner; the threads
    // start in the order they were made. The split and drilling helpers are process-wide
    // and only borrowed.
    TrelText3dModelInstance *makeText3dWorker(TrelWorldView *view,
                                              TrelModelInstanceManager *instances,
                                              QObject *threadOwner);
    TrelModelDataToOffFormat *
    makeMeshWorker(TrelWorldView *view, TrelModelInstanceManager *instances, QObject *threadOwner);
    void adoptHoleHelper(TrelBoolOperationHelper *helper, TrelWorldView *view,
                         QObject *threadOwner);
    void adoptSplitHelper(TrelModeSpliteHelper *helper, TrelWorldView *view, QObject *threadOwner);
    trelHollow *makeHollowWorker(TrelModelInstanceManager *instances, QObject *threadOwner);

    void startWorkerThread();
    void startToolThreads();

    // Only flags, in the order the cancel-all asks for them: every job ends on its own
    // thread and reports as usual.
    void cancelAll();
    // Every flag first, so that no job waits for another's wait; then the threads. The
    // slicer leaves instances' name listeners (null: it was never registered). Safe to
    // call again.
    void stop(TrelModelInstanceManager *instances);

    QThread *workerThread() { return &m_workerThread; }
    const QThread *workerThread() const { return &m_workerThread; }
    const QList<QThread *> &toolThreads() const { return m_toolThreads; }
    // Null before a worker is made and once it went with its thread.
    TrelModelLoader *modelLoader() const { return m_modelLoader; }
    TrelSceneExporter *sceneExporter() const { return m_sceneExporter; }
    TrelCreateSupports *createSupports() const { return m_createSupports; }
    TrelSliceWoker *sliceWorker() const { return m_sliceWorker; }
    TrelModelLayout *modelLayout() const { return m_modelLayout; }
    TrelModelRepair *modelRepair() const { return m_modelRepair; }
    TrelDantalModlePosSeting *dentalArranger() const { return m_dentalArranger; }
    TrelSTLExport *stlExport() const { return m_stlExport; }
    TrelModelDataToOffFormat *meshWorker() const { return m_meshWorker; }
    TrelText3dModelInstance *text3dWorker() const { return m_text3dWorker; }
    TrelBoolOperationHelper *holeHelper() const { return m_holeHelper; }
    TrelModeSpliteHelper *splitHelper() const { return m_splitHelper; }
    trelHollow *hollowWorker() const { return m_hollowWorker; }

private:
    QThread *addToolThread(QObject *worker, QObject *threadOwner);

    QThread m_workerThread;
    QList<QThread *> m_toolThreads;
    TrelModelLoader *m_modelLoader = nullptr;
    TrelSceneExporter *m_sceneExporter = nullptr;
    TrelCreateSupports *m_createSupports = nullptr;
    TrelSliceWoker *m_sliceWorker = nullptr;
    TrelModelLayout *m_modelLayout = nullptr;
    TrelModelRepair *m_modelRepair = nullptr;
    TrelDantalModlePosSeting *m_dentalArranger = nullptr;
    TrelSTLExport *m_stlExport = nullptr;
    TrelModelDataToOffFormat *m_meshWorker = nullptr;
    TrelText3dModelInstance *m_text3dWorker = nullptr;
    TrelBoolOperationHelper *m_holeHelper = nullptr;
    TrelModeSpliteHelper *m_splitHelper = nullptr;
    trelHollow *m_hollowWorker = nullptr;
};
