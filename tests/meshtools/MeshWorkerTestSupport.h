#pragma once

#include "meshtools/TrelModelDataToOffFormat.h"

#include "scene/TrelModelInstanceManager.h"

#include "TrelSignalWait.h"

#include <QMetaObject>
#include <QTest>
#include <QThread>

namespace MeshWorkerTest {

// A worker on a tool thread of its own, as the central widget runs it.
struct WorkerOnThread
{
    WorkerOnThread()
    {
        worker = new TrelModelDataToOffFormat;
        worker->setModelInstanceManager(TrelModelInstanceManager::getInstance());
        worker->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        thread.start();
    }
    ~WorkerOnThread()
    {
        thread.quit();
        thread.wait();
    }
    QThread thread;
    TrelModelDataToOffFormat *worker = nullptr;
};

// Runs work on the worker's thread, serving the scene's blocking calls meanwhile.
template<typename F>
void runOnWorker(TrelModelDataToOffFormat *worker, F work)
{
    TrelTest::runOn(worker, work);
}

} // namespace MeshWorkerTest
