#include "boolean/KernelMemory.h"

namespace trelbool {

// Huge pages were asked for here once: on the machines measured, faulting in
// fresh 2 MB pages (cleared, often compacted first) cost more than the TLB
// misses they save, and rounded the resident size up; the union of two
// arches took 1.5 times as long with them. Plain pages it is, behind one
// place to change should that turn.
void *bigAlloc(std::size_t bytes)
{
    return ::operator new(bytes);
}

void bigFree(void *p, std::size_t) noexcept
{
    ::operator delete(p);
}

} // namespace trelbool
