#include "meshlib/TrelBoxPairs.h"

#include "scenegraph/TrelParallel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t none = ~std::uint32_t(0);
constexpr int lanes = 8;
constexpr int laneBits = 3;
// Triangles a step of the filing passes takes (small enough that the steps of many cores
// end together), entries a step of the sort's passes (whose counts are summed on one
// thread, a row per step), and blocks of level 0 a part of the search.
constexpr std::size_t fileBlock = std::size_t(1) << 12;
constexpr std::size_t sortBlock = std::size_t(1) << 14;
constexpr std::uint32_t blocksPerPart = 16;
constexpr float inf = std::numeric_limits<float>::infinity();

// The 10 low bits of v spread to every third bit.
std::uint32_t spread(std::uint32_t v)
{
    v &= 0x3ff;
    v = (v | (v << 16)) & 0x030000ff;
    v = (v | (v << 8)) & 0x0300f00f;
    v = (v | (v << 4)) & 0x030c30c3;
    v = (v | (v << 2)) & 0x09249249;
    return v;
}

} // namespace

void TrelBoxPairs::boxOf(std::uint32_t triangle, float lo[3], float hi[3]) const
{
    const std::uint32_t *c = m_corners + 3 * std::size_t(triangle);
    const QVector3D &a = m_vertices[c[0]], &b = m_vertices[c[1]], &d = m_vertices[c[2]];
    for (int k = 0; k < 3; ++k) {
        lo[k] = std::min({a[k], b[k], d[k]});
        hi[k] = std::max({a[k], b[k], d[k]});
    }
}

inline unsigned TrelBoxPairs::meets(const Block &b, const float lo[3], const float hi[3])
{
#if defined(__SSE2__)
    __m128 m0 = _mm_castsi128_ps(_mm_set1_epi32(-1)), m1 = m0;
    for (int k = 0; k < 3; ++k) {
        const __m128 l = _mm_set1_ps(lo[k]), h = _mm_set1_ps(hi[k]);
        m0 = _mm_and_ps(m0, _mm_and_ps(_mm_cmple_ps(_mm_load_ps(b.lo[k]), h),
                                       _mm_cmple_ps(l, _mm_load_ps(b.hi[k]))));
        m1 = _mm_and_ps(m1, _mm_and_ps(_mm_cmple_ps(_mm_load_ps(b.lo[k] + 4), h),
                                       _mm_cmple_ps(l, _mm_load_ps(b.hi[k] + 4))));
    }
    return unsigned(_mm_movemask_ps(m0)) | unsigned(_mm_movemask_ps(m1)) << 4;
#else
    unsigned mask = 0;
    for (int j = 0; j < lanes; ++j) {
        bool meet = true;
        for (int k = 0; k < 3; ++k)
            meet = meet && b.lo[k][j] <= hi[k] && lo[k] <= b.hi[k][j];
        mask |= unsigned(meet) << j;
    }
    return mask;
#endif
}

inline unsigned TrelBoxPairs::sharing(std::uint32_t e, std::uint32_t b) const
{
    const Marks &p = m_marked[e >> laneBits], &q = m_marked[b];
    const int lane = int(e & (lanes - 1));
#if defined(__SSE2__)
    __m128i s0 = _mm_setzero_si128(), s1 = s0;
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t v = p.corner[k][lane];
        if (v == none)
            continue;
        const __m128i c = _mm_set1_epi32(int(v));
        for (int r = 0; r < 3; ++r) {
            s0 = _mm_or_si128(
                s0,
                _mm_cmpeq_epi32(c, _mm_load_si128(reinterpret_cast<const __m128i *>(q.corner[r]))));
            s1 = _mm_or_si128(
                s1, _mm_cmpeq_epi32(
                        c, _mm_load_si128(reinterpret_cast<const __m128i *>(q.corner[r] + 4))));
        }
    }
    return unsigned(_mm_movemask_ps(_mm_castsi128_ps(s0)))
           | unsigned(_mm_movemask_ps(_mm_castsi128_ps(s1))) << 4;
#else
    unsigned mask = 0;
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t v = p.corner[k][lane];
        if (v != none)
            for (int j = 0; j < lanes; ++j)
                for (int r = 0; r < 3; ++r)
                    mask |= unsigned(q.corner[r][j] == v) << j;
    }
    return mask;
#endif
}

TrelBoxPairs::TrelBoxPairs(const QVector3D *vertices, const std::uint32_t *corners,
                           std::vector<std::uint32_t> triangles, const char *leaveOut)
    : m_vertices(vertices)
    , m_corners(corners)
    , m_leaveOut(leaveOut)
{
    const std::size_t m = triangles.size();
    if (m == 0)
        return;
    m_count = std::uint32_t(m);
    const int blocks = int((m + fileBlock - 1) / fileBlock);
    // The filed triangles' bounds, per block side by side and then in block order.
    std::vector<std::array<float, 6>> bounds(static_cast<std::size_t>(blocks));
    TrelParallel::forEach(blocks, [&](int b) {
        // Kept here and stored once: the blocks' bounds share cache lines, and a store
        // of every triangle's made the threads wait on each other.
        std::array<float, 6> r = {inf, inf, inf, -inf, -inf, -inf};
        const std::size_t end = std::min(m, (std::size_t(b) + 1) * fileBlock);
        for (std::size_t i = std::size_t(b) * fileBlock; i < end; ++i) {
            float lo[3], hi[3];
            boxOf(triangles[i], lo, hi);
            for (int k = 0; k < 3; ++k) {
                r[std::size_t(k)] = std::min(r[std::size_t(k)], lo[k]);
                r[std::size_t(k) + 3] = std::max(r[std::size_t(k) + 3], hi[k]);
            }
        }
        bounds[std::size_t(b)] = r;
    });
    double origin[3], scale[3];
    for (int k = 0; k < 3; ++k) {
        double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
        for (const auto &r : bounds) {
            lo = std::min(lo, double(r[std::size_t(k)]));
            hi = std::max(hi, double(r[std::size_t(k) + 3]));
        }
        origin[k] = lo;
        scale[k] = hi > lo ? 1023.0 / (hi - lo) : 0.0;
    }
    // Each triangle's place along the curve (of its box's centre, on a grid of 1024 steps
    // an axis), and the triangle, in the low half.
    constexpr int codeBits = 30;
    TrelBigBuffer<std::uint64_t> keys(m), moved(m);
    TrelParallel::forEach(blocks, [&](int b) {
        const std::size_t end = std::min(m, (std::size_t(b) + 1) * fileBlock);
        for (std::size_t i = std::size_t(b) * fileBlock; i < end; ++i) {
            float lo[3], hi[3];
            boxOf(triangles[i], lo, hi);
            std::uint32_t code = 0;
            for (int k = 0; k < 3; ++k) {
                const double c = (0.5 * (double(lo[k]) + double(hi[k])) - origin[k]) * scale[k];
                code |= spread(std::uint32_t(std::clamp(c, 0.0, 1023.0))) << (2 - k);
            }
            keys[i] = std::uint64_t(code) << 32 | triangles[i];
        }
    });
    std::vector<std::uint32_t>().swap(triangles);
    // Sorted by place, least significant digits first, each pass keeping the order of equal
    // digits: counted per block side by side, then moved side by side.
    {
        constexpr int digitBits = 10;
        constexpr std::size_t digits = std::size_t(1) << digitBits;
        const int sortBlocks = int((m + sortBlock - 1) / sortBlock);
        std::vector<std::uint32_t> at(static_cast<std::size_t>(sortBlocks) * digits);
        for (int shift = 32; shift < 32 + codeBits; shift += digitBits) {
            const auto digitOf
                = [shift](std::uint64_t key) { return std::size_t((key >> shift) & (digits - 1)); };
            TrelParallel::forEach(sortBlocks, [&](int b) {
                std::uint32_t *count = at.data() + std::size_t(b) * digits;
                std::fill(count, count + digits, 0u);
                const std::size_t end = std::min(m, (std::size_t(b) + 1) * sortBlock);
                for (std::size_t i = std::size_t(b) * sortBlock; i < end; ++i)
                    ++count[digitOf(keys[i])];
            });
            // Where each block's entries of a digit go: after every lower digit, and after
            // the earlier blocks' entries of the same digit.
            std::uint32_t sum = 0;
            for (std::size_t d = 0; d < digits; ++d)
                for (int b = 0; b < sortBlocks; ++b) {
                    std::uint32_t &slot = at[std::size_t(b) * digits + d];
                    const std::uint32_t n = slot;
                    slot = sum;
                    sum += n;
                }
            TrelParallel::forEach(sortBlocks, [&](int b) {
                std::uint32_t *next = at.data() + std::size_t(b) * digits;
                const std::size_t end = std::min(m, (std::size_t(b) + 1) * sortBlock);
                for (std::size_t i = std::size_t(b) * sortBlock; i < end; ++i)
                    moved[next[digitOf(keys[i])]++] = keys[i];
            });
            std::swap(keys, moved);
        }
    }
    moved.release();
    // Level 0 and the boxes round its blocks (level 1), a block of level 1 a step.
    const std::size_t leafBlocks = (m + lanes - 1) / lanes;
    std::size_t upper = (leafBlocks + lanes - 1) / lanes;
    m_levels.emplace_back(leafBlocks);
    m_levels.emplace_back(upper);
    m_triangle = TrelBigBuffer<std::uint32_t>(m);
    if (m_leaveOut)
        m_marked = TrelBigBuffer<Marks>(leafBlocks);
    constexpr std::size_t groupsPerStep = fileBlock / (lanes * lanes);
    TrelParallel::forEach(int((upper + groupsPerStep - 1) / groupsPerStep), [&](int step) {
        const std::size_t groupEnd = std::min(upper, (std::size_t(step) + 1) * groupsPerStep);
        for (std::size_t g = std::size_t(step) * groupsPerStep; g < groupEnd; ++g) {
            Block &whole = m_levels[1][g];
            for (int j = 0; j < lanes; ++j) {
                const std::size_t leaf = g * lanes + std::size_t(j);
                float wlo[3] = {inf, inf, inf}, whi[3] = {-inf, -inf, -inf};
                if (leaf < leafBlocks) {
                    Block &block = m_levels[0][leaf];
                    for (int l = 0; l < lanes; ++l) {
                        const std::size_t e = leaf * lanes + std::size_t(l);
                        float lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
                        if (e < m) {
                            const std::uint32_t t = std::uint32_t(keys[e] & none);
                            boxOf(t, lo, hi);
                            m_triangle[e] = t;
                        }
                        if (m_leaveOut)
                            for (int k = 0; k < 3; ++k) {
                                const std::uint32_t v
                                    = e < m ? m_corners[3 * std::size_t(m_triangle[e]) + k] : none;
                                m_marked[leaf].corner[k][l] = v != none && m_leaveOut[v] ? v : none;
                            }
                        for (int k = 0; k < 3; ++k) {
                            block.lo[k][l] = lo[k];
                            block.hi[k][l] = hi[k];
                            wlo[k] = std::min(wlo[k], lo[k]);
                            whi[k] = std::max(whi[k], hi[k]);
                        }
                    }
                }
                for (int k = 0; k < 3; ++k) {
                    whole.lo[k][j] = wlo[k];
                    whole.hi[k][j] = whi[k];
                }
            }
        }
    });
    keys.release();
    // The levels above, few blocks each.
    while (upper > 1) {
        const std::size_t below = upper;
        upper = (below + lanes - 1) / lanes;
        TrelBigBuffer<Block> level(upper);
        const TrelBigBuffer<Block> &from = m_levels.back();
        for (std::size_t g = 0; g < upper; ++g)
            for (int j = 0; j < lanes; ++j) {
                const std::size_t child = g * lanes + std::size_t(j);
                for (int k = 0; k < 3; ++k) {
                    float lo = inf, hi = -inf;
                    if (child < below)
                        for (int l = 0; l < lanes; ++l) {
                            lo = std::min(lo, from[child].lo[k][l]);
                            hi = std::max(hi, from[child].hi[k][l]);
                        }
                    level[g].lo[k][j] = lo;
                    level[g].hi[k][j] = hi;
                }
            }
        m_levels.push_back(std::move(level));
    }
    for (std::uint32_t first = 0; first < leafBlocks; first += blocksPerPart)
        m_parts.push_back({first, std::min(std::uint32_t(leafBlocks), first + blocksPerPart)});
}

void TrelBoxPairs::pairsOf(int part, std::vector<Pair> &out) const
{
    pairsOf(part, std::size_t(1) << 12,
            [&out](const std::vector<Pair> &pairs, std::uint64_t, std::uint64_t) {
                out.insert(out.end(), pairs.begin(), pairs.end());
                return true;
            });
}

bool TrelBoxPairs::pairsOf(int part, std::size_t batch, const Take &take) const
{
    const Part &range = m_parts[std::size_t(part)];
    std::vector<Pair> out;
    out.reserve(batch);
    std::uint64_t tests = 0, left = 0;
    bool goOn = true;
    const auto flush = [&] {
        goOn = take(out, tests, left);
        out.clear();
        tests = 0;
        left = 0;
        return goOn;
    };
    // The entries of blocks a and b (at or after a) whose boxes meet, each pair once: only
    // those of a whose boxes meet the box round all of b.
    const Block *const leaves = m_levels[0].data();
    const auto blockPairs = [&](std::uint32_t a, std::uint32_t b) {
        const Block &p = leaves[a], &q = leaves[b];
        unsigned near = (1u << std::min<std::uint32_t>(lanes, m_count - a * lanes)) - 1;
        if (a != b) {
            const Block &whole = m_levels[1][b >> laneBits];
            const int lane = int(b & (lanes - 1));
            const float wlo[3] = {whole.lo[0][lane], whole.lo[1][lane], whole.lo[2][lane]},
                        whi[3] = {whole.hi[0][lane], whole.hi[1][lane], whole.hi[2][lane]};
            near &= meets(p, wlo, whi);
            tests += lanes;
        }
        while (near) {
            const std::uint32_t i = std::uint32_t(__builtin_ctz(near));
            near &= near - 1;
            const float elo[3] = {p.lo[0][i], p.lo[1][i], p.lo[2][i]},
                        ehi[3] = {p.hi[0][i], p.hi[1][i], p.hi[2][i]};
            unsigned mask = meets(q, elo, ehi);
            if (a == b)
                mask &= ~((2u << i) - 1);
            tests += lanes;
            const std::uint32_t e = a * lanes + i;
            if (m_leaveOut && mask) {
                const unsigned shared = mask & sharing(e, b);
                unsigned bits = shared - ((shared >> 1) & 0x55u);
                bits = (bits & 0x33u) + ((bits >> 2) & 0x33u);
                left += (bits + (bits >> 4)) & 0x0fu;
                mask &= ~shared;
            }
            while (mask) {
                const std::uint32_t f = b * lanes + std::uint32_t(__builtin_ctz(mask));
                mask &= mask - 1;
                const std::uint32_t s = m_triangle[e], t = m_triangle[f];
                out.emplace_back(std::min(s, t), std::max(s, t));
                if (out.size() >= batch && !flush())
                    return false;
            }
        }
        return tests < testsPerBatch || flush();
    };
    const int top = int(m_levels.size()) - 1;
    // The blocks still to look into: level and block.
    std::vector<std::pair<int, std::uint32_t>> stack;
    for (std::uint32_t a = range.first; a < range.last; ++a) {
        const Block &whole = m_levels[1][a >> laneBits];
        const int lane = int(a & (lanes - 1));
        const float lo[3] = {whole.lo[0][lane], whole.lo[1][lane], whole.lo[2][lane]},
                    hi[3] = {whole.hi[0][lane], whole.hi[1][lane], whole.hi[2][lane]};
        stack.clear();
        stack.emplace_back(top, 0);
        while (!stack.empty()) {
            const auto [level, g] = stack.back();
            stack.pop_back();
            unsigned mask = meets(m_levels[std::size_t(level)][g], lo, hi);
            tests += lanes;
            // Only entries that hold blocks at or after a: those before gave their pairs
            // with a already.
            const std::uint32_t least = a >> (laneBits * (level - 1));
            if (g * lanes + lanes <= least)
                mask = 0;
            else if (g * lanes < least)
                mask &= ~0u << (least - g * lanes);
            while (mask) {
                const std::uint32_t child = g * lanes + std::uint32_t(__builtin_ctz(mask));
                mask &= mask - 1;
                if (level == 1) {
                    if (!blockPairs(a, child))
                        return false;
                } else {
                    stack.emplace_back(level - 1, child);
                }
            }
            if (tests >= testsPerBatch && !flush())
                return false;
        }
    }
    return (out.empty() && tests == 0 && left == 0) || flush();
}

std::vector<TrelBoxPairs::Pair> TrelBoxPairs::allPairs() const
{
    std::vector<Pair> pairs;
    for (int part = 0; part < parts(); ++part)
        pairsOf(part, pairs);
    return pairs;
}
