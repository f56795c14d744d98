#include "meshlib/TrelBoxPairs.h"

#include "scenegraph/TrelParallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TREL_WIDE_LANES 1
#endif

namespace {

constexpr std::uint32_t none = ~std::uint32_t(0);
constexpr int lanes = 8;
constexpr int laneBits = 3;
// Triangles a step of the filing passes takes (small enough that the steps of many cores
// end together), entries a step of the sort's passes (whose counts are summed on one
// thread), and blocks of level 0 a part of the search.
constexpr std::size_t fileBlock = std::size_t(1) << 12;
constexpr std::size_t sortBlock = std::size_t(1) << 13;
// Triangles whose boxes bound the curve's grid, about.
constexpr std::size_t samples = std::size_t(1) << 13;
// Entries of the curve's order whose corners are asked for before they are needed: the
// triangles along the curve come from all over the mesh.
constexpr std::size_t ahead = 16;
constexpr std::uint32_t blocksPerPart = 16;
constexpr float inf = std::numeric_limits<float>::infinity();

// The 10 low bits of v spread to every third bit.
constexpr std::uint32_t spread(std::uint32_t v)
{
    v &= 0x3ff;
    v = (v | (v << 16)) & 0x030000ff;
    v = (v | (v << 8)) & 0x0300f00f;
    v = (v | (v << 4)) & 0x030c30c3;
    v = (v | (v << 2)) & 0x09249249;
    return v;
}

// The same for every v of 10 bits, looked up: the curve's places are made three a triangle.
struct Spread
{
    std::uint32_t of[1024];
    constexpr Spread()
        : of()
    {
        for (std::uint32_t v = 0; v < 1024; ++v)
            of[v] = spread(v);
    }
};
constexpr Spread spreadOf;

} // namespace

inline void TrelBoxPairs::boxOf(std::uint32_t triangle, float lo[3], float hi[3]) const
{
    const std::uint32_t *c = m_corners + 3 * std::size_t(triangle);
    const QVector3D &a = m_vertices[c[0]], &b = m_vertices[c[1]], &d = m_vertices[c[2]];
    for (int k = 0; k < 3; ++k) {
        lo[k] = std::min({a[k], b[k], d[k]});
        hi[k] = std::max({a[k], b[k], d[k]});
    }
}

template<>
inline unsigned TrelBoxPairs::meets<false>(const Block &b, const float lo[3], const float hi[3])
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

template<>
inline unsigned TrelBoxPairs::sharing<false>(std::uint32_t e, std::uint32_t b) const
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

#if defined(TREL_WIDE_LANES)
// The same tests, the eight lanes at once: the walk is made twice, the wide one only taken
// where the processor says it has the lanes.
template<>
__attribute__((target("avx2"))) inline unsigned
TrelBoxPairs::meets<true>(const Block &b, const float lo[3], const float hi[3])
{
    __m256 m = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    for (int k = 0; k < 3; ++k)
        m = _mm256_and_ps(
            m, _mm256_and_ps(
                   _mm256_cmp_ps(_mm256_loadu_ps(b.lo[k]), _mm256_set1_ps(hi[k]), _CMP_LE_OQ),
                   _mm256_cmp_ps(_mm256_set1_ps(lo[k]), _mm256_loadu_ps(b.hi[k]), _CMP_LE_OQ)));
    return unsigned(_mm256_movemask_ps(m));
}

template<>
__attribute__((target("avx2"))) inline unsigned TrelBoxPairs::sharing<true>(std::uint32_t e,
                                                                            std::uint32_t b) const
{
    const Marks &p = m_marked[e >> laneBits], &q = m_marked[b];
    const int lane = int(e & (lanes - 1));
    __m256i s = _mm256_setzero_si256();
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t v = p.corner[k][lane];
        if (v == none)
            continue;
        const __m256i c = _mm256_set1_epi32(int(v));
        for (int r = 0; r < 3; ++r)
            s = _mm256_or_si256(
                s, _mm256_cmpeq_epi32(
                       c, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q.corner[r]))));
    }
    return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(s)));
}
#endif

namespace {
#if defined(TREL_WIDE_LANES)
std::atomic<bool> wideAllowed{true};
#endif
} // namespace

void TrelBoxPairs::allowWideLanes(bool allowed)
{
#if defined(TREL_WIDE_LANES)
    wideAllowed = allowed;
#else
    (void)allowed;
#endif
}

TrelBoxPairs::Filing TrelBoxPairs::filingOf(const QVector3D *vertices, const std::uint32_t *corners,
                                            const std::vector<std::uint32_t> &triangles,
                                            const Bounds *bounds)
{
    Filing filing;
    const std::size_t m = triangles.size();
    for (std::size_t first = 0; first < m; first += sortBlock)
        filing.starts.push_back(first);
    filing.starts.push_back(m);
    filing.run = [&triangles, m](int r, std::uint64_t *into) {
        const std::size_t first = std::size_t(r) * sortBlock;
        std::copy(triangles.begin() + std::ptrdiff_t(first),
                  triangles.begin() + std::ptrdiff_t(std::min(m, first + sortBlock)), into);
    };
    if (bounds) {
        filing.bounds = *bounds;
        return filing;
    }
    // The bounds of a sample of the filed triangles, a few runs of it side by side (a pass
    // mostly spent starting its threads): they only scale the curve's grid, and a triangle
    // outside them takes the cell at their edge, which costs the tree some closeness but
    // no pair.
    constexpr int runs = 32;
    const std::size_t stride = std::max<std::size_t>(1, m / samples),
                      perRun = (m + runs - 1) / runs;
    std::array<Bounds, runs> runBounds;
    TrelParallel::forEach(runs, [&](int r) {
        Bounds bound = {{inf, inf, inf}, {-inf, -inf, -inf}};
        const std::size_t end = std::min(m, (std::size_t(r) + 1) * perRun);
        for (std::size_t i = std::size_t(r) * perRun; i < end; i += stride) {
            const std::uint32_t *c = corners + 3 * std::size_t(triangles[i]);
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 3; ++j) {
                    bound.lo[k] = std::min(bound.lo[k], vertices[c[j]][k]);
                    bound.hi[k] = std::max(bound.hi[k], vertices[c[j]][k]);
                }
        }
        runBounds[std::size_t(r)] = bound;
    });
    filing.bounds = {{inf, inf, inf}, {-inf, -inf, -inf}};
    for (const Bounds &bound : runBounds)
        for (int k = 0; k < 3; ++k) {
            filing.bounds.lo[k] = std::min(filing.bounds.lo[k], bound.lo[k]);
            filing.bounds.hi[k] = std::max(filing.bounds.hi[k], bound.hi[k]);
        }
    return filing;
}

TrelBoxPairs::TrelBoxPairs(const QVector3D *vertices, const std::uint32_t *corners,
                           std::vector<std::uint32_t> triangles, const char *leaveOut,
                           const Bounds *bounds)
    : TrelBoxPairs(vertices, corners, filingOf(vertices, corners, triangles, bounds), leaveOut)
{}

TrelBoxPairs::TrelBoxPairs(const QVector3D *vertices, const std::uint32_t *corners,
                           const Filing &filing, const char *leaveOut)
    : m_vertices(vertices)
    , m_corners(corners)
    , m_leaveOut(leaveOut)
{
    const std::size_t m = filing.starts.empty() ? 0 : filing.starts.back();
    if (m == 0) {
        TrelParallel::forEach(filing.sideSteps, filing.side);
        if (filing.sideDone)
            filing.sideDone();
        return;
    }
    m_count = std::uint32_t(m);
    double origin[3], scale[3];
    for (int k = 0; k < 3; ++k) {
        const Bounds &box = filing.bounds;
        origin[k] = box.lo[k];
        scale[k] = box.hi[k] > box.lo[k] ? 1023.0 / (double(box.hi[k]) - box.lo[k]) : 0.0;
    }
    // Each triangle's place along the curve (of its box's centre, on a grid of 1024 steps
    // an axis), and the triangle, in the low half; counted by the place's top digit per
    // run, the runs side by side, each taken where the filing has just written it.
    constexpr int codeBits = 30, topBits = 10, lowBits = codeBits - topBits, digitBits = 10;
    constexpr std::size_t digits = std::size_t(1) << digitBits;
    constexpr std::size_t buckets = std::size_t(1) << topBits;
    const std::size_t sortBlocks = filing.starts.size() - 1;
    // Per top digit, each run's count and then where its entries go, the runs in turn.
    std::vector<std::uint32_t> at(sortBlocks * buckets);
    TrelBigBuffer<std::uint64_t> keys(m, trelWrittenFirst), sorted(m, trelWrittenFirst);
    TrelParallel::forEach(int(sortBlocks), [&](int b) {
        const std::size_t first = filing.starts[std::size_t(b)],
                          end = filing.starts[std::size_t(b) + 1];
        filing.run(b, keys.data() + first);
        // Counted a run of equal digits at a time: neighbours in the filing are mostly near,
        // and a count raised entry by entry waits on its own last store.
        std::uint32_t count[buckets] = {}, digit = 0, run = 0;
        for (std::size_t i = first; i < end; ++i) {
            const std::uint32_t triangle = std::uint32_t(keys[i]);
            float lo[3], hi[3];
            boxOf(triangle, lo, hi);
            std::uint32_t code = 0;
            for (int k = 0; k < 3; ++k) {
                const double c = (0.5 * (double(lo[k]) + double(hi[k])) - origin[k]) * scale[k];
                code |= spreadOf.of[int(std::clamp(c, 0.0, 1023.0))] << (2 - k);
            }
            keys[i] = std::uint64_t(code) << 32 | triangle;
            if (code >> lowBits != digit) {
                count[digit] += run;
                digit = code >> lowBits;
                run = 0;
            }
            ++run;
        }
        count[digit] += run;
        for (std::size_t d = 0; d < buckets; ++d)
            at[d * sortBlocks + std::size_t(b)] = count[d];
    });
    // Sorted by the places' top two digits, a cell of 1/128 of the bounds an axis, which
    // holds a few triangles of a scan: in a cell they stay in their filing order (sorted
    // finer, the tree's search took as long, and the sort half as long again). Moved once
    // by the top digit (each block's entries of a digit after every lower digit's and the
    // earlier blocks' of the same), then each digit's run, small enough to stay in cache,
    // by the next digit on its own, the runs side by side.
    {
        std::vector<std::uint32_t> bucketStart(buckets + 1);
        std::uint32_t sum = 0;
        for (std::size_t d = 0; d < buckets; ++d) {
            bucketStart[d] = sum;
            for (std::size_t b = 0; b < sortBlocks; ++b)
                sum += std::exchange(at[d * sortBlocks + b], sum);
        }
        bucketStart[buckets] = sum;
        // The filing's side steps first, the longer.
        TrelParallel::forEach(filing.sideSteps + int(sortBlocks), [&](int step) {
            if (step < filing.sideSteps) {
                filing.side(step);
                return;
            }
            const std::size_t b = std::size_t(step - filing.sideSteps);
            std::uint32_t next[buckets];
            for (std::size_t d = 0; d < buckets; ++d)
                next[d] = at[d * sortBlocks + b];
            for (std::size_t i = filing.starts[b]; i < filing.starts[b + 1]; ++i)
                sorted[next[keys[i] >> (32 + lowBits)]++] = keys[i];
        });
        // Steps of a few digits' runs, fewer for fewer triangles, each of about as many
        // entries: a surface fills few of its bounds' cells, and steps of as many digits
        // left most of the entries to a few of them. A short run is sorted by insertion
        // (stable as the counts), rather than counted in a table longer than it.
        const std::size_t sortSteps = std::clamp<std::size_t>(m / sortBlock, 1, buckets / 8),
                          perStep = (m + sortSteps - 1) / sortSteps;
        std::vector<std::uint32_t> stepFirst{0};
        for (std::size_t d = 1; d < buckets; ++d)
            if (bucketStart[d] >= stepFirst.size() * perStep)
                stepFirst.push_back(std::uint32_t(d));
        stepFirst.push_back(std::uint32_t(buckets));
        // And what the side steps leave, let go meanwhile.
        const int sideDone = filing.sideDone ? 1 : 0, digitSteps = int(stepFirst.size() - 1);
        TrelParallel::forEach(sideDone + digitSteps, [&](int step) {
            if (step < sideDone) {
                filing.sideDone();
                return;
            }
            step -= sideDone;
            for (std::size_t d = stepFirst[std::size_t(step)]; d < stepFirst[std::size_t(step) + 1];
                 ++d) {
                const std::uint64_t *run = sorted.data() + bucketStart[d];
                std::uint64_t *to = keys.data() + bucketStart[d];
                const std::size_t n = bucketStart[d + 1] - bucketStart[d];
                constexpr int shift = 32 + lowBits - digitBits;
                const auto digitOf
                    = [](std::uint64_t key) { return (key >> shift) & (digits - 1); };
                if (n < 64) {
                    for (std::size_t i = 0; i < n; ++i) {
                        std::size_t j = i;
                        for (; j > 0 && digitOf(to[j - 1]) > digitOf(run[i]); --j)
                            to[j] = to[j - 1];
                        to[j] = run[i];
                    }
                    continue;
                }
                std::uint32_t next[digits] = {};
                for (std::size_t i = 0; i < n; ++i)
                    ++next[(run[i] >> shift) & (digits - 1)];
                std::uint32_t total = 0;
                for (std::size_t k = 0; k < digits; ++k)
                    total += std::exchange(next[k], total);
                for (std::size_t i = 0; i < n; ++i)
                    to[next[(run[i] >> shift) & (digits - 1)]++] = run[i];
            }
        });
    }
    sorted.release();
    // Level 0 and the boxes round its blocks (level 1), a block of level 1 a step, and
    // those round the step's blocks of level 1 (level 2).
    const std::size_t leafBlocks = (m + lanes - 1) / lanes;
    std::size_t upper = (leafBlocks + lanes - 1) / lanes;
    const std::size_t second = upper > 1 ? (upper + lanes - 1) / lanes : 0;
    m_levels.emplace_back(leafBlocks, trelWrittenFirst);
    m_levels.emplace_back(upper, trelWrittenFirst);
    if (second)
        m_levels.emplace_back(second, trelWrittenFirst);
    // Block g of the level above level `from` (of `below` blocks), round its eight's boxes.
    const auto round = [this](int from, std::size_t below, std::size_t g) {
        const TrelBigBuffer<Block> &children = m_levels[std::size_t(from)];
        Block &block = m_levels[std::size_t(from) + 1][g];
        for (int j = 0; j < lanes; ++j) {
            const std::size_t child = g * lanes + std::size_t(j);
            for (int k = 0; k < 3; ++k) {
                float lo = inf, hi = -inf;
                if (child < below)
                    for (int l = 0; l < lanes; ++l) {
                        lo = std::min(lo, children[child].lo[k][l]);
                        hi = std::max(hi, children[child].hi[k][l]);
                    }
                block.lo[k][j] = lo;
                block.hi[k][j] = hi;
            }
        }
    };
    if (m_leaveOut)
        m_marked = TrelBigBuffer<Marks>(leafBlocks, trelWrittenFirst);
    constexpr std::size_t groupsPerStep = fileBlock / (lanes * lanes);
    const auto prefetchCorners = [this](std::uint32_t t) {
        const std::uint32_t *c = m_corners + 3 * std::size_t(t);
        for (int k = 0; k < 3; ++k) {
            __builtin_prefetch(m_vertices + c[k]);
            if (m_leaveOut)
                __builtin_prefetch(m_leaveOut + c[k]);
        }
    };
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
                        if (e + 2 * ahead < m)
                            __builtin_prefetch(
                                m_corners + 3 * std::size_t(std::uint32_t(keys[e + 2 * ahead])));
                        if (e + ahead < m)
                            prefetchCorners(std::uint32_t(keys[e + ahead]));
                        if (e < m)
                            boxOf(std::uint32_t(keys[e]), lo, hi);
                        if (m_leaveOut)
                            for (int k = 0; k < 3; ++k) {
                                const std::uint32_t v
                                    = e < m ? m_corners[3 * std::size_t(std::uint32_t(keys[e]))
                                                        + std::size_t(k)]
                                            : none;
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
        static_assert(groupsPerStep % lanes == 0, "a step holds whole blocks of level 2");
        for (std::size_t g = std::size_t(step) * (groupsPerStep / lanes);
             g < std::min(second, (std::size_t(step) + 1) * (groupsPerStep / lanes)); ++g)
            round(1, upper, g);
    });
    m_sorted = std::move(keys);
    // The levels above, few blocks each.
    if (second)
        upper = second;
    while (upper > 1) {
        const std::size_t below = upper;
        upper = (below + lanes - 1) / lanes;
        m_levels.emplace_back(upper, trelWrittenFirst);
        for (std::size_t g = 0; g < upper; ++g)
            round(int(m_levels.size()) - 2, below, g);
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
#if defined(TREL_WIDE_LANES)
    static const bool wideHere = __builtin_cpu_supports("avx2");
    if (wideHere && wideAllowed.load(std::memory_order_relaxed))
        return walkWide(part, batch, take);
#endif
    return walk<false>(part, batch, take);
}

#if defined(TREL_WIDE_LANES)
// Everything it calls is made here, for the wide lanes: the walk and its tests.
__attribute__((target("avx2"), flatten)) bool TrelBoxPairs::walkWide(int part, std::size_t batch,
                                                                     const Take &take) const
{
    return walk<true>(part, batch, take);
}
#endif

template<bool wide>
bool TrelBoxPairs::walk(int part, std::size_t batch, const Take &take) const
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
            near &= meets<wide>(p, wlo, whi);
            tests += lanes;
        }
        while (near) {
            const std::uint32_t i = std::uint32_t(__builtin_ctz(near));
            near &= near - 1;
            const float elo[3] = {p.lo[0][i], p.lo[1][i], p.lo[2][i]},
                        ehi[3] = {p.hi[0][i], p.hi[1][i], p.hi[2][i]};
            unsigned mask = meets<wide>(q, elo, ehi);
            if (a == b)
                mask &= ~((2u << i) - 1);
            tests += lanes;
            const std::uint32_t e = a * lanes + i;
            if (m_leaveOut && mask) {
                const unsigned shared = mask & sharing<wide>(e, b);
                unsigned bits = shared - ((shared >> 1) & 0x55u);
                bits = (bits & 0x33u) + ((bits >> 2) & 0x33u);
                left += (bits + (bits >> 4)) & 0x0fu;
                mask &= ~shared;
            }
            while (mask) {
                const std::uint32_t f = b * lanes + std::uint32_t(__builtin_ctz(mask));
                mask &= mask - 1;
                const std::uint32_t s = std::uint32_t(m_sorted[e]), t = std::uint32_t(m_sorted[f]);
                out.emplace_back(std::min(s, t), std::max(s, t));
                if (out.size() >= batch && !flush())
                    return false;
            }
        }
        return tests < testsPerBatch || flush();
    };
    // Sought a block of level 1 at a time, whose blocks of level 0 are near each other: the
    // blocks of level 1 whose boxes meet its box are found once, down from the top, and
    // each is met with its eight blocks' boxes at once before with theirs.
    const int top = int(m_levels.size()) - 1;
    const auto boxIn = [](const Block &b, std::uint32_t lane, float lo[3], float hi[3]) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = b.lo[k][lane];
            hi[k] = b.hi[k][lane];
        }
    };
    // The blocks still to look into (level and block), and the blocks of level 1 found.
    std::vector<std::pair<int, std::uint32_t>> stack;
    std::vector<std::uint32_t> near;
    for (std::uint32_t g = range.first >> laneBits; g * lanes < range.last; ++g) {
        near.clear();
        float glo[3], ghi[3];
        if (top == 1) {
            near.push_back(0);
        } else {
            boxIn(m_levels[2][g >> laneBits], g & (lanes - 1), glo, ghi);
            stack.clear();
            stack.emplace_back(top, 0);
            while (!stack.empty()) {
                const auto [level, n] = stack.back();
                stack.pop_back();
                unsigned mask = meets<wide>(m_levels[std::size_t(level)][n], glo, ghi);
                tests += lanes;
                // Only entries that hold blocks of level 1 at or after g: those before gave
                // their pairs with g already.
                const std::uint32_t least = g >> (laneBits * (level - 2));
                if (n * lanes + lanes <= least)
                    mask = 0;
                else if (n * lanes < least)
                    mask &= ~0u << (least - n * lanes);
                while (mask) {
                    const std::uint32_t child = n * lanes + std::uint32_t(__builtin_ctz(mask));
                    mask &= mask - 1;
                    if (level == 2)
                        near.push_back(child);
                    else
                        stack.emplace_back(level - 1, child);
                }
                if (tests >= testsPerBatch && !flush())
                    return false;
            }
        }
        // The lanes of g's block whose blocks of level 0 belong to the part.
        const std::uint32_t from = std::max(range.first, g * lanes) - g * lanes,
                            to = std::min(range.last, g * lanes + lanes) - g * lanes;
        const unsigned ours = ((1u << to) - 1) & (~0u << from);
        const Block &mine = m_levels[1][g];
        for (const std::uint32_t h : near) {
            const Block &theirs = m_levels[1][h];
            unsigned meeting = ours;
            if (h != g) {
                float hlo[3], hhi[3];
                boxIn(m_levels[2][h >> laneBits], h & (lanes - 1), hlo, hhi);
                meeting &= meets<wide>(mine, hlo, hhi);
                tests += lanes;
            }
            while (meeting) {
                const std::uint32_t lane = std::uint32_t(__builtin_ctz(meeting));
                meeting &= meeting - 1;
                const std::uint32_t a = g * lanes + lane;
                float lo[3], hi[3];
                boxIn(mine, lane, lo, hi);
                unsigned mask = meets<wide>(theirs, lo, hi);
                tests += lanes;
                if (h == g)
                    mask &= ~0u << lane;
                while (mask) {
                    const std::uint32_t b = h * lanes + std::uint32_t(__builtin_ctz(mask));
                    mask &= mask - 1;
                    if (!blockPairs(a, b))
                        return false;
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

#undef TREL_WIDE_LANES
