#pragma once

// The cancel flag of the kernel operation running on this thread: set for the
// operation by CancelScope (CorkTriMesh.h), read between small pieces of work,
// so that a cancel ends even an operation on a large mesh at once.

#include <atomic>

namespace trelbool {

// Thrown from inside an operation whose flag was raised; the interface answers
// false and leaves its output record as it was.
struct Cancelled
{
};

inline const std::atomic<bool> *&cancelFlagOfThisThread()
{
    thread_local const std::atomic<bool> *flag = nullptr;
    return flag;
}

inline void throwIfCancelled()
{
    const std::atomic<bool> *flag = cancelFlagOfThisThread();
    if (flag && flag->load(std::memory_order_relaxed))
        throw Cancelled{};
}

} // namespace trelbool
