#pragma once

#include "scenegraph/TrelResult.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

// How a worker thread gets what it needs of the scene: take runs on the thread of owner
// (the scene's, the GUI thread) and the worker waits for its value, looking at its cancel
// flag every poll. A worker that is cancelled while waiting abandons the request and goes
// on: the take, if it runs later, does nothing. So the GUI thread never serves a worker
// that it waits for, and a shutdown that waits for the worker's thread needs no event pump.
//
// Cancelled when the flag was set before the value came; failed when take throws (the
// exception's text) or the call cannot be queued. Without an owner's thread, or on it,
// take runs at once.
namespace TrelSceneHandOff {

constexpr std::chrono::milliseconds defaultPoll(20);

template<typename T>
struct Request
{
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    bool abandoned = false;
    TrelResult<T> result;
};

} // namespace TrelSceneHandOff

template<typename T, typename Take>
TrelResult<T> trelTakeFromSceneThread(QObject *owner, Take take, const std::atomic<bool> *cancel,
                                      std::chrono::milliseconds poll
                                      = TrelSceneHandOff::defaultPoll)
{
    auto request = std::make_shared<TrelSceneHandOff::Request<T>>();
    auto run = [request, take = std::move(take)]() mutable {
        const std::lock_guard<std::mutex> lock(request->mutex);
        // A worker that stopped waiting may be gone, and what take reads with it.
        if (request->abandoned)
            return;
        try {
            request->result = TrelResult<T>::success(take());
        } catch (const std::exception &e) {
            request->result = TrelResult<T>::failure(QString::fromLocal8Bit(e.what()));
        }
        request->done = true;
        request->ready.notify_all();
    };

    QThread *sceneThread = owner ? owner->thread() : nullptr;
    if (!sceneThread || sceneThread == QThread::currentThread()) {
        run();
        return std::move(request->result);
    }
    // Posted under the request's lock, which the take locks first: what this thread made of
    // the request is seen there through that lock alone, also by ThreadSanitizer, which
    // does not see inside Qt's event queue.
    std::unique_lock<std::mutex> lock(request->mutex);
    if (!QMetaObject::invokeMethod(owner, std::move(run), Qt::QueuedConnection))
        return TrelResult<T>::failure(QStringLiteral("The scene's thread takes no calls."));
    while (!request->done) {
        if (trelCancelRequested(cancel)) {
            request->abandoned = true;
            return TrelResult<T>::cancellation();
        }
        request->ready.wait_for(lock, poll);
    }
    return std::move(request->result);
}
