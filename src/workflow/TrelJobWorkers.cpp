/*
 * Creates the background workers, spreads them over threads and shuts them down again. Loading,
 * support, export, slicing, arranging and repair work share one worker thread, while each tool
 * worker gets a thread of its own. The make and adopt methods configure a worker and remember it,
 * the start methods set the threads running, and cancelAll and stop reach the workers through the
 * remembered pointers. A null pointer means that worker was not made or is already gone.
 */
#include "workflow/TrelJobWorkers.h"

#include "arrange/TrelDantalModlePosSeting.h"
#include "arrange/TrelModelLayout.h"
#include "labels/TrelText3dModelInstance.h"
#include "meshfix/TrelHollow.h"
#include "meshfix/TrelModelRepair.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "modelio/TrelModelLoader.h"
#include "modelio/TrelSTLExport.h"
#include "modelio/TrelSceneExporter.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "slice/TrelSliceWoker.h"
#include "support/TrelCreateSupports.h"
#include "workflow/TrelWiringRecord.h"

// Queued connections find their argument types by name at run time, so the QVector spellings have
// to be registered before signals using them cross threads.
void TrelJobWorkers::registerQueuedTypes()
{
    qRegisterMetaType<QList<TrelModelInstance *>>("QVector<TrelModelInstance *>");
    qRegisterMetaType<QList<bool>>("QVector<bool>");
}

TrelModelLoader *TrelJobWorkers::makeModelLoader()
{
    m_modelLoader = new TrelModelLoader;
    m_modelLoader->moveToThread(&m_workerThread);
    return m_modelLoader;
}

// Not moved to the worker thread: this object has its own quit and wait, and stop deletes it.
TrelSTLExport *TrelJobWorkers::makeStlExport()
{
    m_stlExport = new TrelSTLExport;
    return m_stlExport;
}

TrelCreateSupports *TrelJobWorkers::makeSupportGenerator(const QString &modelType)
{
    m_createSupports = new TrelCreateSupports;
    m_createSupports->setSupportModelType(modelType);
    // Configured first, while the object still belongs to the calling thread; after the move its
    // slots run in the worker thread. It has no parent, as moveToThread requires.
    m_createSupports->moveToThread(&m_workerThread);
    // Gone with its thread, as the other workers there are.
    TrelWiringRecord::checked(QObject::connect(&m_workerThread, &QThread::finished,
                                               m_createSupports, &QObject::deleteLater),
                              "finished/deleteLater of the support generator");
    return m_createSupports;
}

TrelSceneExporter *TrelJobWorkers::makeSceneExporter()
{
    m_sceneExporter = new TrelSceneExporter;
    m_sceneExporter->moveToThread(&m_workerThread);
    return m_sceneExporter;
}

TrelSliceWoker *TrelJobWorkers::makeSlicer(TrelModelInstanceManager *instances,
                                           const TrelSliceSupportSource *supports)
{
    m_sliceWorker = new TrelSliceWoker;
    m_sliceWorker->setModelInstanceManager(instances);
    m_sliceWorker->setSupportManager(supports);
    // The instance manager now holds a pointer to the slicer, which stop has to take back before
    // the slicer goes. The manager is used here without a check, so it must not be null.
    instances->registerSliceNameListener(m_sliceWorker);
    m_sliceWorker->moveToThread(&m_workerThread);
    return m_sliceWorker;
}

TrelModelLayout *TrelJobWorkers::makeArranger(TrelModelInstanceManager *instances)
{
    m_modelLayout = new TrelModelLayout;
    m_modelLayout->setModelInstanceManager(instances);
    m_modelLayout->moveToThread(&m_workerThread);
    return m_modelLayout;
}

TrelModelRepair *TrelJobWorkers::makeRepairWorker(TrelModelInstanceManager *instances)
{
    m_modelRepair = new TrelModelRepair;
    m_modelRepair->setInstanceManager(instances);
    m_modelRepair->moveToThread(&m_workerThread);
    return m_modelRepair;
}

TrelDantalModlePosSeting *TrelJobWorkers::makeDentalArranger(TrelModelInstanceManager *instances)
{
    m_dentalArranger = new TrelDantalModlePosSeting;
    m_dentalArranger->setModel(instances);
    m_dentalArranger->moveToThread(&m_workerThread);
    TrelWiringRecord::checked(QObject::connect(&m_workerThread, &QThread::finished,
                                               m_dentalArranger, &QObject::deleteLater),
                              "finished/deleteLater of the arrangement engine");
    return m_dentalArranger;
}

// Gives the worker a thread to itself, so a long job in one tool does not hold up another. The
// thread is a child of threadOwner and is not deleted here. The list keeps its entries after stop,
// and the destructor runs stop again, so the owner must keep the threads alive until this object
// is gone.
QThread *TrelJobWorkers::addToolThread(QObject *worker, QObject *threadOwner)
{
    auto *thread = new QThread(threadOwner);
    m_toolThreads.append(thread);
    worker->moveToThread(thread);
    return thread;
}

TrelText3dModelInstance *TrelJobWorkers::makeText3dWorker(TrelWorldView *view,
                                                          TrelModelInstanceManager *instances,
                                                          QObject *threadOwner)
{
    auto *text = new TrelText3dModelInstance;
    text->setWorldView(view);
    text->setModelInstanceManager(instances);
    QThread *thread = addToolThread(text, threadOwner);
    m_text3dWorker = text;
    // Gone with its thread, so that it never outlives the thread it was moved to.
    QObject::connect(thread, &QThread::finished, text, &QObject::deleteLater);
    return text;
}

TrelModelDataToOffFormat *TrelJobWorkers::makeMeshWorker(TrelWorldView *view,
                                                         TrelModelInstanceManager *instances,
                                                         QObject *threadOwner)
{
    m_meshWorker = new TrelModelDataToOffFormat;
    m_meshWorker->setModelInstanceManager(instances);
    QThread *thread = addToolThread(m_meshWorker, threadOwner);
    m_meshWorker->worldView = view;
    // Gone with its thread, so that it never outlives the thread it was moved to.
    QObject::connect(thread, &QThread::finished, m_meshWorker, &QObject::deleteLater);
    return m_meshWorker;
}

// Adopted, not created: no deleteLater is tied to the thread's end, and stop hands the helper back
// to the calling thread instead.
void TrelJobWorkers::adoptHoleHelper(TrelBoolOperationHelper *helper, TrelWorldView *view,
                                     QObject *threadOwner)
{
    addToolThread(helper, threadOwner);
    helper->setWorldView(view);
    m_holeHelper = helper;
}

void TrelJobWorkers::adoptSplitHelper(TrelModeSpliteHelper *helper, TrelWorldView *view,
                                      QObject *threadOwner)
{
    addToolThread(helper, threadOwner);
    helper->setWorldView(view);
    m_splitHelper = helper;
}

trelHollow *TrelJobWorkers::makeHollowWorker(TrelModelInstanceManager *instances,
                                             QObject *threadOwner)
{
    auto *hollow = new trelHollow;
    hollow->setInstanceManager(instances);
    QThread *thread = addToolThread(hollow, threadOwner);
    m_hollowWorker = hollow;
    TrelWiringRecord::checked(
        QObject::connect(thread, &QThread::finished, hollow, &QObject::deleteLater),
        "finished/deleteLater of the hollowing worker");
    return hollow;
}

// Queued calls sent to the workers before this point wait until the thread's event loop runs.
void TrelJobWorkers::startWorkerThread()
{
    m_workerThread.start(QThread::InheritPriority);
}

// Reaches just the threads added so far; a tool worker made later needs another call. Starting a
// thread that already runs does nothing.
void TrelJobWorkers::startToolThreads()
{
    for (QThread *thread : std::as_const(m_toolThreads))
        thread->start(QThread::InheritPriority);
}

// Passes null, so the slicer is not unregistered here. While the instance manager is alive, call
// stop with it first; the second run then finds the pointers cleared.
TrelJobWorkers::~TrelJobWorkers()
{
    stop(nullptr);
}

// Calls the workers directly from the caller's thread, since a queued request would wait behind
// the very job it should end. The repair worker is asked through its own signal instead.
void TrelJobWorkers::cancelAll()
{
    if (m_modelLayout)
        m_modelLayout->cancel();
    if (m_modelRepair)
        emit m_modelRepair->cancelRepairTask();
    if (m_meshWorker)
        m_meshWorker->cancel();
    if (m_splitHelper)
        m_splitHelper->cancel();
    if (m_modelLoader)
        m_modelLoader->cancel();
    if (m_sceneExporter)
        m_sceneExporter->cancel();
    if (m_createSupports)
        m_createSupports->setTaskCanceled(true);
    if (m_sliceWorker)
        m_sliceWorker->cancel();
    if (m_hollowWorker)
        m_hollowWorker->cancel();
    if (m_stlExport)
        m_stlExport->cancel();
}

// The order matters: cancel the jobs, cut the ties to the scene, end the shared thread, then
// return the helpers and end the tool threads. It blocks the caller until each thread has
// finished.
void TrelJobWorkers::stop(TrelModelInstanceManager *instances)
{
    cancelAll();
    // The mesh worker's cancel is only recorded; the shut-down stops its job and its calls
    // to this thread here.
    if (m_meshWorker)
        m_meshWorker->stopForShutdown();
    if (m_text3dWorker)
        m_text3dWorker->endSceneCalls();
    // Done before the thread ends, so the manager does not keep a listener that is about to
    // disappear.
    if (m_sliceWorker && instances)
        instances->unRegisterSliceNameListener(m_sliceWorker);
    // quit only ends the event loop once the running slot returns, so without the cancelling
    // above, wait would last for the whole job.
    m_workerThread.quit();
    m_workerThread.wait();
    // The loader, writer, slicer, arranger, support generator and repair worker went with
    // the thread.
    m_modelLoader = nullptr;
    m_sceneExporter = nullptr;
    m_sliceWorker = nullptr;
    m_modelLayout = nullptr;
    m_modelRepair = nullptr;
    m_createSupports = nullptr;
    if (m_stlExport) {
        // Deleted only after wait returns, so no export is still running on the object.
        m_stlExport->quit();
        m_stlExport->wait();
        delete m_stlExport;
        m_stlExport = nullptr;
    }
    // The tool workers ask this thread for the scene only by calls they give up once
    // cancelled, so their threads end without this one serving them.
    // The split helper outlives this widget: it comes home before its thread ends.
    if (m_splitHelper)
        m_splitHelper->returnTo(QThread::currentThread());
    m_splitHelper = nullptr;
    // The same holds for this helper: it has to be returned while its thread can still take part,
    // before the loop below ends it.
    if (m_holeHelper)
        m_holeHelper->returnTo(QThread::currentThread());
    m_holeHelper = nullptr;
    // Each finished signal triggers the deleteLater connected for the text, mesh and hollowing
    // workers, so their pointers are cleared only after this loop.
    for (QThread *thread : std::as_const(m_toolThreads)) {
        thread->quit();
        thread->wait();
    }
    m_meshWorker = nullptr; // went with its thread
    m_text3dWorker = nullptr;
    m_hollowWorker = nullptr;
}
