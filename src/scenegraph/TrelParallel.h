#pragma once

#include <atomic>
#include <functional>
#include <vector>

// Loops whose steps depend on nothing but their own index, spread over the machine's
// cores. Each loop gets threads of its own, taken from those that earlier loops parked
// (made anew when none is parked), so that loops inside loops never wait for each other.
namespace TrelParallel {

// The cores this process may run on, at least 1.
int threadCount();

// Calls body(k) for every k in [0, count) on up to `threads` threads (0: threadCount());
// indices are handed out in rising order, one at a time. With progress (or pollMs above 0)
// the calling thread only waits and calls progress(done) in its own thread whenever more
// indices have finished, so a caller that may not be reached from other threads (a progress
// handler) can be; with pollMs above 0 also every pollMs milliseconds meanwhile, for steps
// that tell their own progress. Without either, the calling thread runs steps too. The first
// exception of a body (or of progress) stops the handing out of further indices and is rethrown
// here once every running body has returned.
void forEach(int count, const std::function<void(int)> &body,
             const std::function<void(int)> &progress = {}, int threads = 0, int pollMs = 0);

// What a long pass over a mesh takes from its caller.
struct PassOptions
{
    // Tested before each step; a set flag ends the pass by throwing the pass's status.
    const std::atomic<bool> *cancel = nullptr;
    // Called on the calling thread with the share done, 0 to 1.
    std::function<void(float)> progress;
    int threads = 0; // 0: every core
};

// The stages of such a pass, each a forEach whose steps first test the cancel flag
// (a set flag calls `cancelled`, which throws) and whose progress is the stage's part
// [from, to) of the whole.
class Pass
{
public:
    // options must outlive the pass; cancelled may be null where options has no flag.
    Pass(const PassOptions &options, void (*cancelled)())
        : m_options(options)
        , m_cancelled(cancelled)
    {}

    void operator()(int steps, const std::function<void(int)> &body, float from, float to) const;
    // Where each of `chunks` parts of a compacted output starts, the last entry the
    // total; sizeOf(chunk) counts a part, the parts counted side by side.
    std::vector<size_t> starts(int chunks, const std::function<size_t(int)> &sizeOf, float from,
                               float to) const;
    // The threads its stages run on (0: every core).
    int threads() const { return m_options.threads; }

private:
    const PassOptions &m_options;
    void (*m_cancelled)();
};

// Hands the free pages of every thread's heap back to the system. The threads of a
// parallel stage allocate from heaps of their own, and what they free stays with the
// process until then, counting against the stages that follow.
void releaseFreeMemory();

} // namespace TrelParallel
