#include "scenegraph/TrelBigBuffer.h"

#include "scenegraph/TrelParallel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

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
size_t mappedLength(size_t bytes)
{
    // From one huge page on, a buffer starts on a huge-page boundary: its whole huge pages
    // then take one fault each, where small pages take one a page (a few microseconds).
    return bytes >= hugePage ? bytes + hugePage : bytes;
}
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
    const size_t length = mappedLength(bytes);
    void *start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        throw std::bad_alloc();
    if (length == bytes)
        return start;
    // Trim to a huge-page aligned run, so that the kernel can back it with huge pages.
    const uintptr_t begin = reinterpret_cast<uintptr_t>(start);
    const uintptr_t aligned = (begin + hugePage - 1) & ~uintptr_t(hugePage - 1);
    if (aligned > begin)
        munmap(start, aligned - begin);
    const uintptr_t end = begin + length;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t alignedEnd = (aligned + bytes + page - 1) & ~(page - 1);
    if (end > alignedEnd)
        munmap(reinterpret_cast<void *>(alignedEnd), end - alignedEnd);
    void *data = reinterpret_cast<void *>(aligned);
    trelAdviseHugePages(data, bytes);
    return data;
#else
    return allocateSmall(bytes);
#endif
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
