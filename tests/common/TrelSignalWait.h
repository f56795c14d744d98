#pragma once

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <thread>

namespace TrelTest {

// A spy on an object of another thread may catch the signal before QSignalSpy::wait()
// starts; wait() then counts it as old and waits for one more. This looks at what the spy
// holds while it lets events run, so an early signal counts. Receivers on this thread that
// the same emission queued for, as a wait() would let them, have run when it returns.
inline bool caught(const QSignalSpy &spy, int timeoutMs, qsizetype count = 1)
{
    if (!QTest::qWaitFor([&spy, count] { return spy.size() >= count; }, timeoutMs))
        return false;
    QCoreApplication::sendPostedEvents();
    return true;
}

// What a getter answers on a thread of its own: a process-wide service must answer a
// worker thread with the instance the GUI thread has, not one of its own.
template<typename Getter>
auto fromAnotherThread(Getter getter)
{
    decltype(getter()) answer{};
    std::thread([&] { answer = getter(); }).join();
    return answer;
}

} // namespace TrelTest
