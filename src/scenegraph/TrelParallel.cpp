#include "scenegraph/TrelParallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace TrelParallel {

namespace {

// Threads kept between loops. A new thread costs tens of microseconds of system time (its
// stack mapped, and at its end handed back), a loop on eight new threads a third of a
// millisecond, and a mesh job runs hundreds of loops; a parked thread is woken in a few.
// Each loop still has threads of its own, so loops inside loops and loops of different
// jobs at the same time wait for nothing but their own steps.
class ParkedThreads
{
public:
    static ParkedThreads &instance()
    {
        // Never destroyed: parked threads wait on it until the process ends.
        static ParkedThreads *const threads = new ParkedThreads;
        return *threads;
    }

    // Runs job on a parked thread, or on a new one when none is parked; throws what
    // making a thread throws. The job must not throw.
    void start(std::function<void()> job)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_idle.empty()) {
                Parked *parked = m_idle.back();
                m_idle.pop_back();
                parked->job = std::move(job);
                parked->wake.notify_one();
                return;
            }
        }
        auto parked = std::make_unique<Parked>();
        parked->job = std::move(job);
        std::thread(&ParkedThreads::serve, this, parked.get()).detach();
        parked.release(); // the thread's own now
    }

private:
    // The idle list never grows on a parked thread: a thread's first allocation gives it a
    // heap arena of its own, which stays resident for as long as the process runs.
    ParkedThreads() { m_idle.reserve(m_keepAtMost); }

    struct Parked
    {
        std::condition_variable wake;
        std::function<void()> job;
    };

    void serve(Parked *self)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            std::function<void()> job = std::move(self->job);
            self->job = nullptr;
            guard.unlock();
            job();
            job = nullptr;
            guard.lock();
            // More parked than loops at once have wanted lately would only hold stacks.
            if (m_idle.size() >= m_keepAtMost) {
                guard.unlock();
                delete self;
                return;
            }
            m_idle.push_back(self);
            self->wake.wait(guard, [self] { return bool(self->job); });
        }
    }

    std::mutex m_lock;
    std::vector<Parked *> m_idle;
    const size_t m_keepAtMost = size_t(std::max(16, 4 * threadCount()));
};

} // namespace

int threadCount()
{
#if defined(__linux__)
    // The cores this process may run on (taskset, a container's share), not all the
    // machine's: more threads than those only wait for each other.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0)
            return count;
    }
#endif
    return std::max(1, int(std::thread::hardware_concurrency()));
}

void forEach(int count, const std::function<void(int)> &body,
             const std::function<void(int)> &progress, int threads, int pollMs)
{
    if (count <= 0)
        return;
    threads = std::min(threads > 0 ? threads : threadCount(), count);
    if (threads == 1) {
        for (int k = 0; k < count; ++k) {
            body(k);
            if (progress)
                progress(k + 1);
        }
        return;
    }

    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    // Guards done and error; the waiting caller sleeps on changed.
    std::mutex lock;
    std::condition_variable changed;
    int done = 0;
    int running = 0;
    std::exception_ptr error;

    const auto fail = [&](std::exception_ptr e) {
        std::lock_guard<std::mutex> guard(lock);
        if (!error)
            error = std::move(e);
        stop = true;
    };
    const auto work = [&] {
        while (!stop.load()) {
            const int k = next.fetch_add(1);
            if (k >= count)
                break;
            try {
                body(k);
            } catch (...) {
                fail(std::current_exception());
                break;
            }
            // Without progress to report the caller waits only for the last thread.
            if (progress) {
                std::lock_guard<std::mutex> guard(lock);
                ++done;
                changed.notify_one();
            }
        }
        std::lock_guard<std::mutex> guard(lock);
        --running;
        changed.notify_one();
    };

    // Without progress to report, the caller takes indices as well: it works while the
    // parked threads wake (on a busy or virtual machine longer than a short loop's steps),
    // and the loop needs one thread fewer.
    const bool callerWorks = !progress && pollMs <= 0;
    int started = 0;
    try {
        for (int t = callerWorks ? 1 : 0; t < threads; ++t) {
            {
                std::lock_guard<std::mutex> guard(lock);
                ++running;
            }
            try {
                ParkedThreads::instance().start(work);
            } catch (...) {
                std::lock_guard<std::mutex> guard(lock);
                --running;
                throw;
            }
            ++started;
        }
    } catch (...) {
        // No thread could be made: the threads that run finish the loop.
        if (started == 0 && !callerWorks) {
            for (int k = 0; k < count; ++k)
                body(k);
            return;
        }
    }
    if (callerWorks) {
        {
            std::lock_guard<std::mutex> guard(lock);
            ++running;
        }
        work();
    }

    int reported = 0;
    std::unique_lock<std::mutex> guard(lock);
    while (running > 0) {
        if (pollMs > 0)
            changed.wait_for(guard, std::chrono::milliseconds(pollMs));
        else
            changed.wait(guard);
        if (progress && !error && (done > reported || pollMs > 0)) {
            const int now = done;
            guard.unlock();
            try {
                progress(now);
            } catch (...) {
                fail(std::current_exception());
            }
            guard.lock();
            reported = now;
        }
    }
    // Every thread's last touch of this frame was its count under the lock: nothing of
    // the loop's runs on past this point.
    guard.unlock();
    if (error)
        std::rethrow_exception(error);
    if (progress && reported < count)
        progress(count);
}

void Pass::operator()(int steps, const std::function<void(int)> &body, float from, float to) const
{
    std::function<void(int)> report;
    if (m_options.progress) {
        report = [&](int done) {
            m_options.progress(from + (to - from) * float(done) / float(std::max(1, steps)));
        };
    }
    forEach(
        steps,
        [&](int step) {
            if (m_options.cancel && m_options.cancel->load())
                m_cancelled();
            body(step);
        },
        report, m_options.threads);
}

std::vector<size_t> Pass::starts(int chunks, const std::function<size_t(int)> &sizeOf, float from,
                                 float to) const
{
    std::vector<size_t> start(size_t(std::max(0, chunks)) + 1, 0);
    (*this)(
        chunks, [&](int chunk) { start[size_t(chunk) + 1] = sizeOf(chunk); }, from, to);
    for (size_t chunk = 1; chunk < start.size(); ++chunk)
        start[chunk] += start[chunk - 1];
    return start;
}

void releaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace TrelParallel
