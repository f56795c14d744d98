#pragma once

#include "meshtools/TrelModelDataToOffFormat.h"

#include <QMetaObject>
#include <QTest>

namespace MeshWorkerTest {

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
