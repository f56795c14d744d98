#pragma once

#include "meshtools/TrelModelDataToOffFormat.h"

#include "scene/TrelModelInstanceManager.h"

#include <QMetaObject>
#include <QTest>
#include <QThread>

namespace MeshWorkerTest {

// A worker on a thread of its own, as the central widget keeps it.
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
    bool done = false;
    QMetaObject::invokeMethod(worker, [&] {
        work();
        done = true;
    });
    QTRY_VERIFY(done);
}

} // namespace MeshWorkerTest
