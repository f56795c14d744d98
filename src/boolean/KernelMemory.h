#pragma once

// Storage for the kernel's large arrays and pool chunks: one place that
// decides how the kernel's short-lived hundreds of megabytes are asked for
// (plain pages, see KernelMemory.cpp).

#include <cstddef>
#include <new>

namespace trelbool {

void *bigAlloc(std::size_t bytes);
void bigFree(void *p, std::size_t bytes) noexcept;

template<class T>
struct BigAllocator
{
    using value_type = T;
    BigAllocator() = default;
    template<class U>
    BigAllocator(const BigAllocator<U> &) noexcept
    {}
    T *allocate(std::size_t n) { return static_cast<T *>(bigAlloc(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { bigFree(p, n * sizeof(T)); }
    template<class U>
    bool operator==(const BigAllocator<U> &) const noexcept
    {
        return true;
    }
    template<class U>
    bool operator!=(const BigAllocator<U> &) const noexcept
    {
        return false;
    }
};

} // namespace trelbool
