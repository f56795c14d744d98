#include "boolean/KernelMemory.h"

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace trelbool {

namespace {
constexpr std::size_t hugePage = std::size_t(2) << 20;
}

void *bigAlloc(std::size_t bytes)
{
    if (bytes < hugePage)
        return ::operator new(bytes);
    const std::size_t size = (bytes + hugePage - 1) / hugePage * hugePage;
    void *p = std::aligned_alloc(hugePage, size);
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(p, size, MADV_HUGEPAGE);
#endif
    return p;
}

void bigFree(void *p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    if (bytes < hugePage)
        ::operator delete(p);
    else
        std::free(p);
}

} // namespace trelbool
