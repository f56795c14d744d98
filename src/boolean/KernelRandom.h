#pragma once

#include <cstdint>

namespace trelbool {

// The kernel's own random sequence, owned by one operation, so that no other
// user of rand() in the process shifts a kernel run and two operations never
// share one. It is the additive feedback generator of the C library's rand()
// (31-bit results in [0, 2^31 - 1]) started from seed 1, which is where an
// unseeded rand() starts.
class KernelRandom
{
public:
    static constexpr int max = 2147483647;

    explicit KernelRandom(std::uint32_t seed = 1) { reseed(seed); }

    void reseed(std::uint32_t seed)
    {
        std::int32_t r[34];
        r[0] = std::int32_t(seed == 0 ? 1 : seed);
        for (int i = 1; i < 31; ++i) {
            std::int64_t v = (16807LL * r[i - 1]) % 2147483647LL;
            if (v < 0)
                v += 2147483647LL;
            r[i] = std::int32_t(v);
        }
        for (int i = 31; i < 34; ++i)
            r[i] = r[i - 31];
        for (int i = 0; i < 31; ++i)
            m_state[i] = std::uint32_t(r[i + 3]);
        m_pos = 0;
        for (int i = 34; i < 344; ++i)
            step();
    }

    // The next value in [0, 2^31 - 1].
    int next() { return int(step() >> 1); }
    int operator()() { return next(); }

private:
    // r[i] = r[i - 31] + r[i - 3], kept as a ring of the last 31 values.
    std::uint32_t step()
    {
        std::uint32_t v = m_state[m_pos] + m_state[(m_pos + 28) % 31];
        m_state[m_pos] = v;
        m_pos = (m_pos + 1) % 31;
        return v;
    }

    std::uint32_t m_state[31];
    unsigned m_pos = 0;
};

} // namespace trelbool
