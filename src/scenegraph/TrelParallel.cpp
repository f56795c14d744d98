#include "scenegraph/TrelParallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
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
            std::lock_guard<std::mutex> guard(lock);
            ++done;
            changed.notify_one();
        }
        std::lock_guard<std::mutex> guard(lock);
        --running;
        changed.notify_one();
    };

    std::vector<std::thread> pool;
    pool.reserve(size_t(threads));
    try {
        for (int t = 0; t < threads; ++t) {
            {
                std::lock_guard<std::mutex> guard(lock);
                ++running;
            }
            try {
                pool.emplace_back(work);
            } catch (...) {
                std::lock_guard<std::mutex> guard(lock);
                --running;
                throw;
            }
        }
    } catch (...) {
        // No thread could be made: the threads that run finish the loop.
        if (pool.empty()) {
            for (int k = 0; k < count; ++k)
                body(k);
            return;
        }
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
    guard.unlock();
    for (std::thread &thread : pool)
        thread.join();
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
