#include "scenegraph/TrelBigBuffer.h"

#include "scenegraph/TrelParallel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace TrelBigBufferDetail {

#if defined(__linux__)
constexpr size_t hugePage = size_t(2) << 20;
#endif

namespace {

// Below this a buffer is an ordinary allocation: a mapping per small array would cost
// more in system calls than it saves.
constexpr size_t smallest = size_t(1) << 20;

#if defined(__linux__)
// A write-first buffer's mapping: whole huge pages, so that kept mappings fit the next
// buffers of about their size, and its tail takes one fault rather than one a small page.
size_t wholeHugePages(size_t bytes)
{
    return (bytes + hugePage - 1) & ~(hugePage - 1);
}

// `length` bytes (whole small pages) from a huge-page boundary on, asked to be backed by
// huge pages.
void *mapAligned(size_t length)
{
    const size_t over = length + hugePage;
    void *start = mmap(nullptr, over, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t begin = reinterpret_cast<uintptr_t>(start);
    const uintptr_t aligned = (begin + hugePage - 1) & ~uintptr_t(hugePage - 1);
    if (aligned > begin)
        munmap(start, aligned - begin);
    if (begin + over > aligned + length)
        munmap(reinterpret_cast<void *>(aligned + length), begin + over - aligned - length);
    void *data = reinterpret_cast<void *>(aligned);
    trelAdviseHugePages(data, length);
    return data;
}

// The mappings of write-first buffers that ended lately. A search run twice on one large
// mesh (the repair's last one, then the mark's) takes as many fresh pages again, and their
// clearing and faults were a sixth of its time on many cores; kept a moment, the second
// finds them faulted in. Each goes back to the system a second after it ended (a thread of
// the stock's own sees to it while any are kept), the oldest sooner past the bound.
class Stock
{
public:
    static Stock &instance()
    {
        // Never destroyed: the thread that ends the kept mappings waits on it.
        static Stock *const stock = new Stock;
        return *stock;
    }

    // A kept mapping of at least `length` bytes and not a quarter more, or null.
    void *take(size_t length, size_t &mapped)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        size_t best = m_kept.size();
        for (size_t i = 0; i < m_kept.size(); ++i) {
            const size_t kept = m_kept[i].length;
            if (kept >= length && kept - length <= length / 4
                && (best == m_kept.size() || kept < m_kept[best].length))
                best = i;
        }
        if (best == m_kept.size())
            return nullptr;
        void *data = m_kept[best].data;
        mapped = m_kept[best].length;
        m_held -= mapped;
        m_kept.erase(m_kept.begin() + std::ptrdiff_t(best));
        return data;
    }

    void keep(void *data, size_t length)
    {
        std::vector<Kept> ended;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (length > keptAtMost || !startExpiring()) {
                ended.push_back({data, length, {}});
            } else {
                while (m_held + length > keptAtMost) {
                    ended.push_back(m_kept.front());
                    m_held -= m_kept.front().length;
                    m_kept.erase(m_kept.begin());
                }
                m_kept.push_back({data, length, Clock::now() + keptFor});
                m_held += length;
                m_changed.notify_one();
            }
        }
        for (const Kept &kept : ended)
            munmap(kept.data, kept.length);
    }

private:
    using Clock = std::chrono::steady_clock;
    // About a large search's own buffers, twice: a mesh of a few million triangles.
    static constexpr size_t keptAtMost = size_t(256) << 20;
    static constexpr std::chrono::milliseconds keptFor{1000};

    struct Kept
    {
        void *data;
        size_t length;
        Clock::time_point until;
    };

    Stock() = default;

    // Under the lock; false where no thread could be made, and nothing may be kept.
    bool startExpiring()
    {
        if (!m_expiring) {
            try {
                std::thread(&Stock::expire, this).detach();
                m_expiring = true;
            } catch (...) {
                return false;
            }
        }
        return true;
    }

    void expire()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            if (m_kept.empty()) {
                m_changed.wait(guard);
                continue;
            }
            const Kept oldest = m_kept.front();
            if (Clock::now() < oldest.until) {
                m_changed.wait_until(guard, oldest.until);
                continue;
            }
            m_kept.erase(m_kept.begin());
            m_held -= oldest.length;
            guard.unlock();
            munmap(oldest.data, oldest.length);
            guard.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Kept> m_kept; // oldest first
    size_t m_held = 0;
    bool m_expiring = false;
};
#endif

void *allocateSmall(size_t bytes)
{
    void *data = std::calloc(1, bytes);
    if (!data)
        throw std::bad_alloc();
    return data;
}

} // namespace

void *map(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes < smallest)
        return allocateSmall(bytes);
#if defined(__linux__)
    // From one huge page on, a buffer starts on a huge-page boundary: its whole huge pages
    // then take one fault each, where small pages take one a page (a few microseconds).
    if (bytes >= hugePage) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        return mapAligned((bytes + page - 1) & ~(page - 1));
    }
    void *data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    return data;
#else
    return allocateSmall(bytes);
#endif
}

void *take(size_t bytes, size_t &mapped)
{
    mapped = 0;
    if (bytes == 0)
        return nullptr;
#if defined(__linux__)
    if (bytes >= smallest) {
        const size_t length = wholeHugePages(bytes);
        if (void *kept = Stock::instance().take(length, mapped))
            return kept;
        void *data = mapAligned(length);
        mapped = length;
        return data;
    }
#endif
    void *data = std::malloc(bytes);
    if (!data)
        throw std::bad_alloc();
    return data;
}

void giveBack(void *data, size_t mapped)
{
    if (!data)
        return;
#if defined(__linux__)
    if (mapped > 0) {
        Stock::instance().keep(data, mapped);
        return;
    }
#endif
    std::free(data);
}

void unmap(void *data, size_t bytes)
{
    if (!data)
        return;
#if defined(__linux__)
    if (bytes >= smallest) {
        munmap(data, bytes);
        return;
    }
#endif
    std::free(data);
}

} // namespace TrelBigBufferDetail

void trelAdviseHugePages(const void *data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!data || bytes < TrelBigBufferDetail::hugePage)
        return;
    const uintptr_t huge = TrelBigBufferDetail::hugePage;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void trelZeroLazily(void *data, size_t bytes)
{
    if (!data || bytes == 0)
        return;
#if defined(__linux__)
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t end = begin + bytes;
    const uintptr_t first = (begin + page - 1) & ~(page - 1);
    const uintptr_t last = end & ~(page - 1);
    // A few pages are written sooner than handed back.
    if (last > first && last - first >= 16 * page
        && madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED) == 0) {
        std::memset(data, 0, first - begin);
        std::memset(reinterpret_cast<void *>(last), 0, end - last);
        return;
    }
#endif
    std::memset(data, 0, bytes);
}

void trelTouchPagesSideBySide(void *data, size_t bytes, int threads)
{
#if defined(__linux__)
    const uintptr_t huge = TrelBigBufferDetail::hugePage;
    if (!data || bytes < 2 * huge)
        return;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t end = begin + bytes;
    const uintptr_t first = begin & ~(huge - 1);
    const int steps = int((end - first + huge - 1) / huge);
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    TrelParallel::forEach(
        steps,
        [&](int k) {
            const uintptr_t from = std::max(begin, first + uintptr_t(k) * huge);
            const uintptr_t to = std::min(end, first + uintptr_t(k + 1) * huge);
            for (uintptr_t at = from; at < to; at = (at + page) & ~(page - 1))
                *reinterpret_cast<volatile unsigned char *>(at) = 0;
        },
        {}, threads);
#else
    (void)data;
    (void)bytes;
    (void)threads;
#endif
}
