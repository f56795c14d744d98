#pragma once

#include <QList>
#include <QThread>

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
class TrelSliceWoker;
class TrelText3dModelInstance;
class trelHollow;

// The central widget's job workers, the threads they run on and the order they stop in.
// The loader, project writer, support generation, slicer, arranger, repair worker and
// arrangement engine live on workerThread and the ones with no parent are deleted when it
// finishes; each tool worker has its own thread among toolThreads and goes with it; the
// STL writer is a thread of its own. The widget makes and wires the workers, this owner
// cancels and stops them.
class TrelJobWorkers
{
public:
    TrelJobWorkers() = default;
    ~TrelJobWorkers();
    TrelJobWorkers(const TrelJobWorkers &) = delete;
    TrelJobWorkers &operator=(const TrelJobWorkers &) = delete;

    // The list types the tools' queued signals carry, under the names they were declared with.
    static void registerQueuedTypes();

    // Only flags, in the order the cancel-all asks for them: every job ends on its own
    // thread and reports as usual.
    void cancelAll();
    // Every flag first, so that no job waits for another's wait; then the threads. The
    // slicer leaves instances' name listeners (null: it was never registered). Safe to
    // call again.
    void stop(TrelModelInstanceManager *instances);

    QThread workerThread;
    QList<QThread *> toolThreads;
    TrelModelLoader *modelLoader = nullptr;
    TrelSceneExporter *sceneExporter = nullptr;
    TrelCreateSupports *createSupports = nullptr;
    TrelSliceWoker *sliceWorker = nullptr;
    TrelModelLayout *modelLayout = nullptr;
    TrelModelRepair *modelRepair = nullptr;
    TrelDantalModlePosSeting *dentalArranger = nullptr;
    TrelSTLExport *stlExport = nullptr;
    TrelModelDataToOffFormat *meshWorker = nullptr;
    TrelText3dModelInstance *text3dWorker = nullptr;
    TrelBoolOperationHelper *holeHelper = nullptr;
    TrelModeSpliteHelper *splitHelper = nullptr;
    trelHollow *hollowWorker = nullptr;
};
