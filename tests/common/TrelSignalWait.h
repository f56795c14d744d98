#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>

#include <atomic>
#include <functional>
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

// A spy for an object that emits on another thread. QSignalSpy records on the emitting
// thread, so reading it here races with the next emission; this one is reached through a
// queued connection and records on the thread that made it, in the order of emission,
// while that thread lets events run (a QTRY_ loop, wait(), caught()). Its signal's
// argument types must be queueable (registered), as for any cross-thread connection.
class QueuedSpy : public QObject, public QList<QList<QVariant>>
{
public:
    template<typename Func>
    QueuedSpy(const typename QtPrivate::FunctionPointer<Func>::Object *sender, Func signal)
    {
        const QMetaMethod method = QMetaMethod::fromSignal(signal);
        for (int i = 0; i < method.parameterCount(); ++i)
            m_types << method.parameterMetaType(i);
        static const int slotIndex = QObject::staticMetaObject.methodCount();
        QMetaObject::connect(sender, method.methodIndex(), this, slotIndex, Qt::QueuedConnection,
                             nullptr);
    }

    bool wait(int timeoutMs = 5000)
    {
        const qsizetype before = size();
        return QTest::qWaitFor([this, before] { return size() > before; }, timeoutMs);
    }

    int qt_metacall(QMetaObject::Call call, int id, void **args) override
    {
        id = QObject::qt_metacall(call, id, args);
        if (id < 0)
            return id;
        if (call == QMetaObject::InvokeMetaMethod) {
            if (id == 0) {
                QList<QVariant> values;
                for (qsizetype i = 0; i < m_types.size(); ++i) {
                    if (m_types.at(i) == QMetaType::fromType<QVariant>())
                        values << *static_cast<const QVariant *>(args[i + 1]);
                    else
                        values << QVariant(m_types.at(i), args[i + 1]);
                }
                append(values);
            }
            --id;
        }
        return id;
    }

private:
    QList<QMetaType> m_types;
};

inline bool caught(const QueuedSpy &spy, int timeoutMs, qsizetype count = 1)
{
    if (!QTest::qWaitFor([&spy, count] { return spy.size() >= count; }, timeoutMs))
        return false;
    QCoreApplication::sendPostedEvents();
    return true;
}

// Counts a signal's emissions as they happen, on the emitting thread, through an atomic: for
// a test that looks at the window as it is when a worker's signal goes out, before what the
// window starts on receiving it (a queued spy records only once that has run).
class EmitCounter
{
public:
    template<typename Func>
    EmitCounter(const typename QtPrivate::FunctionPointer<Func>::Object *sender, Func signal)
        : m_connection(QObject::connect(
            sender, signal, &m_context, [this] { m_count.fetch_add(1); }, Qt::DirectConnection))
    {}
    ~EmitCounter() { QObject::disconnect(m_connection); }

    int count() const { return m_count.load(); }

private:
    QObject m_context;
    std::atomic<int> m_count{0};
    QMetaObject::Connection m_connection;
};

inline bool caught(const EmitCounter &counter, int timeoutMs, int count = 1)
{
    if (!QTest::qWaitFor([&counter, count] { return counter.count() >= count; }, timeoutMs))
        return false;
    QCoreApplication::sendPostedEvents();
    return true;
}

// Runs work on the thread of target and waits for it, letting this thread's events run
// meanwhile (the scene's blocking calls are served so). Qt comes uninstrumented, so
// ThreadSanitizer does not see its event queue hand a posted functor over: the work goes
// over, and its end comes back, through atomics it does see. Whatever the work queued for
// this thread before it ended is delivered before this returns.
template<typename F>
void runOn(QObject *target, F work)
{
    static std::atomic<std::function<void()> *> handed{nullptr};
    std::atomic<bool> done{false};
    std::function<void()> job = [&work, &done] {
        work();
        done.store(true, std::memory_order_release);
    };
    handed.store(&job, std::memory_order_release);
    QMetaObject::invokeMethod(target, [] { (*handed.load(std::memory_order_acquire))(); });
    QTRY_VERIFY(done.load(std::memory_order_acquire));
    QCoreApplication::sendPostedEvents();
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
