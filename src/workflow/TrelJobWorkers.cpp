#include "workflow/TrelJobWorkers.h"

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

void TrelJobWorkers::registerQueuedTypes()
{
    qRegisterMetaType<QList<TrelModelInstance *>>("QVector<TrelModelInstance *>");
    qRegisterMetaType<QList<bool>>("QVector<bool>");
}

TrelJobWorkers::~TrelJobWorkers()
{
    stop(nullptr);
}

void TrelJobWorkers::cancelAll()
{
    if (modelLayout)
        modelLayout->cancel();
    if (modelRepair)
        emit modelRepair->cancelRepairTask();
    if (meshWorker)
        meshWorker->cancel();
    if (modelLoader)
        modelLoader->cancel();
    if (sceneExporter)
        sceneExporter->cancel();
    if (createSupports)
        createSupports->setTaskCanceled(true);
    if (sliceWorker)
        sliceWorker->cancel();
    if (hollowWorker)
        hollowWorker->cancel();
    if (stlExport)
        stlExport->cancel();
}

void TrelJobWorkers::stop(TrelModelInstanceManager *instances)
{
    cancelAll();
    // The mesh worker's cancel is only recorded; the shut-down stops its job and its calls
    // to this thread here.
    if (meshWorker)
        meshWorker->stopForShutdown();
    if (text3dWorker)
        text3dWorker->endSceneCalls();
    if (sliceWorker && instances)
        instances->unRegisterSliceNameListener(sliceWorker);
    workerThread.quit();
    workerThread.wait();
    // The loader, writer, slicer, arranger and repair worker went with the thread.
    modelLoader = nullptr;
    sceneExporter = nullptr;
    sliceWorker = nullptr;
    modelLayout = nullptr;
    modelRepair = nullptr;
    if (stlExport) {
        stlExport->quit();
        stlExport->wait();
        delete stlExport;
        stlExport = nullptr;
    }
    // The tool workers ask this thread for the scene only by calls they give up once
    // cancelled, so their threads end without this one serving them.
    // The split helper outlives this widget: it comes home before its thread ends.
    if (splitHelper)
        splitHelper->returnTo(QThread::currentThread());
    splitHelper = nullptr;
    if (holeHelper)
        holeHelper->returnTo(QThread::currentThread());
    holeHelper = nullptr;
    for (QThread *thread : std::as_const(toolThreads)) {
        thread->quit();
        thread->wait();
    }
    meshWorker = nullptr; // went with its thread
    text3dWorker = nullptr;
    hollowWorker = nullptr;
}
