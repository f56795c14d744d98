#include "meshlib/TrelBoxPairs.h"

#include "scenegraph/TrelParallel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::int64_t unitsPerCell = 128;
constexpr int unitBits = 7;
constexpr int coordinateBits = 19;
constexpr std::int64_t coordinateMask = (std::int64_t(1) << coordinateBits) - 1;
constexpr std::uint64_t emptyKey = ~std::uint64_t(0);
constexpr std::uint32_t none = ~std::uint32_t(0);
// Triangles a step of the filing passes takes (small enough that the steps of many cores
// end together), entries a step of the sort's passes (whose counts are summed on one
// thread, a row per step), and entries a part of the search.
constexpr std::size_t fileBlock = std::size_t(1) << 12;
constexpr std::size_t sortBlock = std::size_t(1) << 14;
constexpr std::uint32_t entriesPerPart = 1024;
constexpr std::uint32_t coarseShare = 16;
// Bytes read past a side's last entry, by the test of eight boxes at once.
constexpr std::size_t sidePadding = 8;

bool meet(const std::int64_t a[6], const std::int64_t b[6])
{
    return a[0] <= b[3] && b[0] <= a[3] && a[1] <= b[4] && b[1] <= a[4] && a[2] <= b[5]
           && b[2] <= a[5];
}

std::uint64_t tableSize(std::size_t keys)
{
    std::uint64_t size = 64;
    while (size < 2 * keys)
        size *= 2;
    return size;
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

// Through a mapping that keeps order (a difference and a product of doubles), so boxes
// that meet still meet once rounded; a coarser level's scale is the finest one's over a
// power of two, exactly, so a cell of one level lies in one cell of each coarser level.
TrelBoxPairs::Quantized TrelBoxPairs::quantize(const float lo[3], const float hi[3],
                                               int level) const
{
    const double scale = m_levelScale[level];
    Quantized q;
    for (int k = 0; k < 3; ++k) {
        q.lo[k] = std::int64_t(std::floor((double(lo[k]) - m_origin[k]) * scale));
        q.hi[k] = std::int64_t(std::ceil((double(hi[k]) - m_origin[k]) * scale));
    }
    return q;
}

// A box fits a level when it spans at most one cell: its upper side then lies within two
// cells of its lower corner's cell, a byte from that cell's corner.
bool TrelBoxPairs::fits(const Quantized &q)
{
    return q.hi[0] - q.lo[0] <= unitsPerCell && q.hi[1] - q.lo[1] <= unitsPerCell
           && q.hi[2] - q.lo[2] <= unitsPerCell;
}

std::uint64_t TrelBoxPairs::cellKey(int level, std::int64_t x, std::int64_t y, std::int64_t z)
{
    return (std::uint64_t(level) << (3 * coordinateBits))
           | (std::uint64_t(x & coordinateMask) << (2 * coordinateBits))
           | (std::uint64_t(y & coordinateMask) << coordinateBits)
           | std::uint64_t(z & coordinateMask);
}

std::uint32_t TrelBoxPairs::find(std::uint64_t key) const
{
    if (m_key.size() == 0)
        return none;
    for (std::uint64_t at = trelCellSlot(key) & m_mask;; at = (at + 1) & m_mask) {
        if (m_key[at] == key)
            return m_slotCell[at];
        if (m_key[at] == emptyKey)
            return none;
    }
}

bool TrelBoxPairs::leftOut(std::uint32_t e, std::uint32_t f) const
{
    const std::array<std::uint32_t, 3> &a = m_entryCorners[e], &b = m_entryCorners[f];
    for (const std::uint32_t v : a)
        if (m_leaveOut[v] && (v == b[0] || v == b[1] || v == b[2]))
            return true;
    return false;
}

TrelBoxPairs::TrelBoxPairs(const QVector3D *vertices, const std::uint32_t *corners,
                           std::vector<std::uint32_t> triangles, double cell, const char *leaveOut)
    : m_vertices(vertices)
    , m_corners(corners)
    , m_leaveOut(leaveOut)
{
    const std::size_t m = triangles.size();
    if (m == 0)
        return;
    const int blocks = int((m + fileBlock - 1) / fileBlock);
    // The filed triangles' bounds, per block side by side and then in block order.
    std::vector<std::array<float, 6>> bounds(static_cast<std::size_t>(blocks));
    TrelParallel::forEach(blocks, [&](int b) {
        // Kept here and stored once: the blocks' bounds share cache lines, and a store
        // of every triangle's made the threads wait on each other.
        std::array<float, 6> r
            = {std::numeric_limits<float>::max(),  std::numeric_limits<float>::max(),
               std::numeric_limits<float>::max(),  -std::numeric_limits<float>::max(),
               -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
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
    double extent = 0;
    for (int k = 0; k < 3; ++k) {
        double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
        for (const auto &r : bounds) {
            lo = std::min(lo, double(r[std::size_t(k)]));
            hi = std::max(hi, double(r[std::size_t(k) + 3]));
        }
        m_origin[k] = lo;
        extent = std::max(extent, hi - lo);
    }
    // A cell's coordinates take 19 bits, with room for a neighbour past the last.
    const double size = std::max({cell, extent / double(1 << (coordinateBits - 1)), 1e-9});
    m_scale = double(unitsPerCell) / size;
    // Levels up to one whose single cell holds every box.
    m_levels = 1;
    while (std::ldexp(size, m_levels - 1) <= extent && m_levels < 40)
        ++m_levels;
    for (int level = 0; level < m_levels; ++level)
        m_levelScale[level] = std::ldexp(m_scale, -level);
    const int top = m_levels - 1;
    const auto levelOf = [&](std::uint32_t triangle, Quantized &q) {
        float lo[3], hi[3];
        boxOf(triangle, lo, hi);
        double span = 0;
        for (int k = 0; k < 3; ++k)
            span = std::max(span, double(hi[k]) - double(lo[k]));
        int level = span > size ? std::min(top, int(std::floor(std::log2(span / size)))) : 0;
        for (;; ++level) {
            q = quantize(lo, hi, level);
            if (level == top || fits(q))
                return level;
        }
    };
    const auto keyOf = [](const Quantized &q, int level) {
        return cellKey(level, q.lo[0] >> unitBits, q.lo[1] >> unitBits, q.lo[2] >> unitBits);
    };
    // Each triangle's cell side by side, and the entries sorted by cell: a fill of one
    // table by all its entries in turn, and a sort of its cells, took longer than the rest
    // of the search on many cores. Within a cell the entries keep the order of their
    // triangles, whichever thread filed them.
    struct Filed
    {
        std::uint64_t key;
        std::uint32_t triangle;
        // Left unset: the buffers of entries are written whole before they are read, and
        // zeroing them first took a pass over memory of its own.
        Filed() {}
        Filed(std::uint64_t k, std::uint32_t t)
            : key(k)
            , triangle(t)
        {}
    };
    // Entries of one cell keep the order of their triangles: those given are taken in
    // rising order, and the sort below keeps the order of equal keys.
    if (!std::is_sorted(triangles.begin(), triangles.end()))
        std::sort(triangles.begin(), triangles.end());
    std::vector<Filed> filed(m);
    // Per block, the highest level and cell coordinates its keys hold.
    std::vector<std::array<std::uint64_t, 4>> highest(static_cast<std::size_t>(blocks));
    TrelParallel::forEach(blocks, [&](int b) {
        const std::size_t begin = std::size_t(b) * fileBlock,
                          end = std::min(m, (std::size_t(b) + 1) * fileBlock);
        std::array<std::uint64_t, 4> top = {0, 0, 0, 0}; // stored once, as the bounds
        for (std::size_t i = begin; i < end; ++i) {
            Quantized q;
            const int level = levelOf(triangles[i], q);
            const std::uint64_t key = keyOf(q, level);
            filed[i] = {key, triangles[i]};
            for (int k = 0; k < 4; ++k) {
                const std::uint64_t field = key >> ((3 - k) * coordinateBits);
                top[std::size_t(k)] = std::max<std::uint64_t>(
                    top[std::size_t(k)], k == 0 ? field : field & std::uint64_t(coordinateMask));
            }
        }
        highest[std::size_t(b)] = top;
    });
    std::vector<std::uint32_t>().swap(triangles);
    // The entries sorted by key, least significant digits first, each pass keeping the
    // order of equal digits: counted per block side by side, then moved side by side. The
    // key's fields are packed to the bits their highest values take, so that a surface a
    // few hundred cells wide takes three or four passes.
    {
        int fieldBits[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            std::uint64_t top = 0;
            for (const auto &h : highest)
                top = std::max(top, h[std::size_t(k)]);
            while (top >> fieldBits[k])
                ++fieldBits[k];
        }
        const int zBits = fieldBits[3], yBits = fieldBits[2], xBits = fieldBits[1];
        const int bits = fieldBits[0] + xBits + yBits + zBits;
        const auto packed = [=](std::uint64_t key) {
            return ((key >> (3 * coordinateBits)) << (xBits + yBits + zBits))
                   | (((key >> (2 * coordinateBits)) & std::uint64_t(coordinateMask))
                      << (yBits + zBits))
                   | (((key >> coordinateBits) & std::uint64_t(coordinateMask)) << zBits)
                   | (key & std::uint64_t(coordinateMask));
        };
        constexpr int digitBits = 11;
        constexpr std::size_t digits = std::size_t(1) << digitBits;
        std::vector<Filed> moved(m);
        const int sortBlocks = int((m + sortBlock - 1) / sortBlock);
        std::vector<std::uint32_t> at(static_cast<std::size_t>(sortBlocks) * digits);
        for (int shift = 0; shift < bits; shift += digitBits) {
            const auto digitOf = [&](const Filed &f) {
                return std::size_t((packed(f.key) >> shift) & (digits - 1));
            };
            TrelParallel::forEach(sortBlocks, [&](int b) {
                std::uint32_t *count = at.data() + std::size_t(b) * digits;
                std::fill(count, count + digits, 0u);
                const std::size_t end = std::min(m, (std::size_t(b) + 1) * sortBlock);
                for (std::size_t i = std::size_t(b) * sortBlock; i < end; ++i)
                    ++count[digitOf(filed[i])];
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
                    moved[next[digitOf(filed[i])]++] = filed[i];
            });
            filed.swap(moved);
        }
    }
    // The cells: where each one's run of entries starts, counted per block side by side.
    std::vector<std::uint32_t> cellsIn(static_cast<std::size_t>(blocks) + 1, 0);
    std::vector<std::vector<std::uint32_t>> entriesIn(static_cast<std::size_t>(blocks));
    TrelParallel::forEach(blocks, [&](int b) {
        const std::size_t end = std::min(m, (std::size_t(b) + 1) * fileBlock);
        // Counted here and stored once, as the bounds.
        std::array<std::uint32_t, 40> perLevel{};
        std::uint32_t count = 0;
        for (std::size_t i = std::size_t(b) * fileBlock; i < end; ++i) {
            count += i == 0 || filed[i].key != filed[i - 1].key;
            ++perLevel[std::size_t(filed[i].key >> (3 * coordinateBits))];
        }
        entriesIn[std::size_t(b)].assign(perLevel.begin(), perLevel.begin() + m_levels);
        cellsIn[std::size_t(b) + 1] = count;
    });
    m_levelEntries.assign(std::size_t(m_levels), 0);
    for (int b = 0; b < blocks; ++b) {
        cellsIn[std::size_t(b) + 1] += cellsIn[std::size_t(b)];
        for (int level = 0; level < m_levels; ++level)
            m_levelEntries[std::size_t(level)] += entriesIn[std::size_t(b)][std::size_t(level)];
    }
    const std::size_t cells = cellsIn.back();
    TrelBigBuffer<std::uint32_t> cellStart(cells + 1);
    cellStart[cells] = std::uint32_t(m);
    TrelParallel::forEach(blocks, [&](int b) {
        const std::size_t end = std::min(m, (std::size_t(b) + 1) * fileBlock);
        std::uint32_t cell = cellsIn[std::size_t(b)];
        for (std::size_t i = std::size_t(b) * fileBlock; i < end; ++i)
            if (i == 0 || filed[i].key != filed[i - 1].key)
                cellStart[cell++] = std::uint32_t(i);
    });
    // The table of the cells, filed side by side: each key is filed once, so a slot is
    // taken by whichever cell swaps its empty key first.
    const std::uint64_t slotCount = tableSize(cells);
    m_mask = slotCount - 1;
    m_key = TrelBigBuffer<std::uint64_t>(slotCount);
    m_slotCell = TrelBigBuffer<std::uint32_t>(slotCount);
    m_sortedKey = TrelBigBuffer<std::uint64_t>(cells);
    const int slotBlocks = int((slotCount + fileBlock - 1) / fileBlock);
    TrelParallel::forEach(slotBlocks, [&](int b) {
        const std::size_t end = std::min<std::size_t>(slotCount, (std::size_t(b) + 1) * fileBlock);
        std::fill(m_key.begin() + std::size_t(b) * fileBlock, m_key.begin() + end, emptyKey);
    });
    const int cellBlocks = int((cells + fileBlock - 1) / fileBlock);
    TrelParallel::forEach(cellBlocks, [&](int b) {
        const std::size_t end = std::min(cells, (std::size_t(b) + 1) * fileBlock);
        for (std::size_t c = std::size_t(b) * fileBlock; c < end; ++c) {
            const std::uint64_t key = filed[cellStart[c]].key;
            std::uint64_t at = trelCellSlot(key) & m_mask;
            for (;; at = (at + 1) & m_mask) {
                std::uint64_t expected = emptyKey;
                if (__atomic_compare_exchange_n(&m_key[at], &expected, key, false, __ATOMIC_RELAXED,
                                                __ATOMIC_RELAXED))
                    break;
            }
            m_slotCell[at] = std::uint32_t(c);
            m_sortedKey[c] = key;
        }
    });
    m_cellStart = std::move(cellStart);
    m_triangle = TrelBigBuffer<std::uint32_t>(m);
    m_sideStride = m + sidePadding;
    m_sides = TrelBigBuffer<std::uint8_t>(6 * m_sideStride); // the padding stays zero
    if (m_leaveOut)
        m_entryCorners = TrelBigBuffer<std::array<std::uint32_t, 3>>(m);
    TrelParallel::forEach(blocks, [&](int b) {
        const std::size_t end = std::min(m, (std::size_t(b) + 1) * fileBlock);
        std::uint8_t *const sides = m_sides.data();
        for (std::size_t i = std::size_t(b) * fileBlock; i < end; ++i) {
            // At the level the key holds, which levelOf chose.
            float lo[3], hi[3];
            boxOf(filed[i].triangle, lo, hi);
            const Quantized q = quantize(lo, hi, int(filed[i].key >> (3 * coordinateBits)));
            m_triangle[i] = filed[i].triangle;
            for (int k = 0; k < 3; ++k) {
                const std::int64_t corner = (q.lo[k] >> unitBits) << unitBits;
                sides[std::size_t(k) * m_sideStride + i] = std::uint8_t(q.lo[k] - corner);
                sides[std::size_t(k + 3) * m_sideStride + i]
                    = std::uint8_t(std::min<std::int64_t>(q.hi[k] - corner, 2 * unitsPerCell - 1));
            }
            if (m_leaveOut) {
                const std::uint32_t *c = m_corners + 3 * std::size_t(filed[i].triangle);
                m_entryCorners[i] = {c[0], c[1], c[2]};
            }
        }
    });
    std::vector<Filed>().swap(filed);
    m_cellBox = TrelBigBuffer<std::array<std::uint8_t, 6>>(cells);
    TrelParallel::forEach(cellBlocks, [&](int b) {
        const std::size_t end = std::min(cells, (std::size_t(b) + 1) * fileBlock);
        for (std::size_t c = std::size_t(b) * fileBlock; c < end; ++c) {
            std::array<std::uint8_t, 6> whole;
            for (int k = 0; k < 6; ++k) {
                const std::uint8_t *row = side(k);
                std::uint8_t v = row[m_cellStart[c]];
                for (std::uint32_t e = m_cellStart[c] + 1; e < m_cellStart[c + 1]; ++e)
                    v = k < 3 ? std::min(v, row[e]) : std::max(v, row[e]);
                whole[std::size_t(k)] = v;
            }
            m_cellBox[c] = whole;
        }
    });
    // Per level below one with entries: its cells by each coordinate, for the coarser
    // boxes that look down into it.
    int coarsest = 0;
    for (int level = 0; level < m_levels; ++level)
        if (m_levelEntries[std::size_t(level)])
            coarsest = level;
    m_levelCells.resize(std::size_t(m_levels));
    // Each list side by side, straight from the level's run of cells (which the keys keep
    // together, lowest level first) and counted out by its coordinate: the cells of a
    // coordinate keep their order, as a sort of coordinate and cell would leave them.
    TrelParallel::forEach(3 * coarsest, [&](int list) {
        const int level = list / 3, k = list % 3;
        const std::uint64_t *const keys = m_sortedKey.data();
        const std::uint64_t levelKey = std::uint64_t(level) << (3 * coordinateBits);
        const std::size_t first
            = std::size_t(std::lower_bound(keys, keys + cells, levelKey) - keys),
            last = std::size_t(std::lower_bound(keys + first, keys + cells,
                                                std::uint64_t(level + 1) << (3 * coordinateBits))
                               - keys);
        const auto coordinate = [&](std::size_t c) {
            return std::uint32_t((keys[c] >> ((2 - k) * coordinateBits))
                                 & std::uint64_t(coordinateMask));
        };
        std::uint32_t highest = 0;
        for (std::size_t c = first; c < last; ++c)
            highest = std::max(highest, coordinate(c));
        std::vector<std::uint32_t> at(std::size_t(highest) + 2, 0);
        for (std::size_t c = first; c < last; ++c)
            ++at[std::size_t(coordinate(c)) + 1];
        for (std::size_t v = 1; v < at.size(); ++v)
            at[v] += at[v - 1];
        std::vector<std::uint64_t> &byAxis = m_levelCells[std::size_t(level)][std::size_t(k)];
        byAxis.resize(last - first);
        for (std::size_t c = first; c < last; ++c) {
            const std::uint32_t v = coordinate(c);
            byAxis[at[v]++] = std::uint64_t(v) << 32 | c;
        }
    });
    // Parts of entries in the cells' order: an entry's pairs (with the entries after it in
    // its cell, those of the neighbouring cells after its own, and the finer levels' below
    // it) come from the part that holds it.
    const std::uint32_t cellCount = std::uint32_t(cells);
    std::uint32_t partCell = 0, partEntry = 0, filled = 0;
    for (std::uint32_t i = 0; i < cellCount; ++i) {
        const std::uint32_t limit = (m_sortedKey[i] >> (3 * coordinateBits)) == 0
                                        ? entriesPerPart
                                        : entriesPerPart / coarseShare;
        const std::uint32_t cellEnd = m_cellStart[i + 1];
        std::uint32_t at = m_cellStart[i];
        if (filled >= limit) {
            // Past the coarser level's share already: the part ends before this cell.
            m_parts.push_back({partCell, i, partEntry, at});
            partEntry = at;
            partCell = i;
            filled = 0;
        }
        while (filled + (cellEnd - at) >= limit) {
            at += limit - filled;
            m_parts.push_back({partCell, i + 1, partEntry, at});
            partEntry = at;
            partCell = at == cellEnd ? i + 1 : i;
            filled = 0;
        }
        filled += cellEnd - at;
    }
    if (filled)
        m_parts.push_back({partCell, cellCount, partEntry, std::uint32_t(m)});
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
    const auto globalBox = [this](std::uint32_t entry, std::int64_t x, std::int64_t y,
                                  std::int64_t z, std::int64_t box[6]) {
        const std::int64_t corner[3] = {x << unitBits, y << unitBits, z << unitBits};
        for (int k = 0; k < 3; ++k) {
            box[k] = corner[k] + boxSide(entry, k);
            box[k + 3] = corner[k] + boxSide(entry, k + 3);
        }
    };
    std::vector<Pair> out;
    out.reserve(batch);
    std::uint64_t tests = 0, left = 0;
    const auto flush = [&] {
        const bool goOn = take(out, tests, left);
        out.clear();
        tests = 0;
        left = 0;
        return goOn;
    };
    // Entries e and f, whose boxes met.
    const auto met = [&](std::uint32_t e, std::uint32_t f) {
        if (m_leaveOut && leftOut(e, f)) {
            ++left;
            return;
        }
        const std::uint32_t a = m_triangle[e], b = m_triangle[f];
        out.emplace_back(std::min(a, b), std::max(a, b));
    };
    // One box test; false once the taker stopped the part.
    const auto test = [&](bool boxesMeet, std::uint32_t e, std::uint32_t f) {
        ++tests;
        if (boxesMeet)
            met(e, f);
        return (out.size() < batch && tests < testsPerBatch) || flush();
    };
    // Entry e of the cell at (x, y, z) against the entries [f0, f1) of the cell d away, on
    // the same level. Where the row fits the batch and the tests before a batch is due, its
    // boxes are met in the other cell's units, a byte a side, eight at a time, without a
    // test's own checks: this runs tens of millions of times over a large mesh.
    // A neighbouring cell's row is passed over at once where the box round all that cell's
    // entries misses; its tests count all the same, so that a batch is handed on where it
    // was.
    const auto row = [&](std::uint32_t e, std::int64_t x, std::int64_t y, std::int64_t z, int dx,
                         int dy, int dz, std::uint32_t f0, std::uint32_t f1,
                         const std::array<std::uint8_t, 6> *whole) {
        const std::uint32_t count = f1 - f0;
        if (out.size() + count <= batch && tests + count < testsPerBatch) {
            tests += count;
            const int shift[3]
                = {int(unitsPerCell) * dx, int(unitsPerCell) * dy, int(unitsPerCell) * dz};
            int lo[3], hi[3];
            for (int k = 0; k < 3; ++k) {
                lo[k] = int(boxSide(e, k)) - shift[k];
                hi[k] = int(boxSide(e, k + 3)) - shift[k];
            }
            if (whole
                && !((*whole)[0] <= hi[0] && lo[0] <= (*whole)[3] && (*whole)[1] <= hi[1]
                     && lo[1] <= (*whole)[4] && (*whole)[2] <= hi[2] && lo[2] <= (*whole)[5]))
                return (out.size() < batch && tests < testsPerBatch) || flush();
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            __m128i low[3], high[3];
            for (int k = 0; k < 3; ++k) {
                low[k] = _mm_set1_epi16(short(lo[k]));
                high[k] = _mm_set1_epi16(short(hi[k]));
            }
            for (std::uint32_t f = f0; f < f1; f += 8) {
                __m128i miss = zero;
                for (int k = 0; k < 3; ++k) {
                    const __m128i from = _mm_unpacklo_epi8(
                        _mm_loadl_epi64(reinterpret_cast<const __m128i *>(side(k) + f)), zero);
                    const __m128i to = _mm_unpacklo_epi8(
                        _mm_loadl_epi64(reinterpret_cast<const __m128i *>(side(k + 3) + f)), zero);
                    miss = _mm_or_si128(miss, _mm_or_si128(_mm_cmpgt_epi16(from, high[k]),
                                                           _mm_cmpgt_epi16(low[k], to)));
                }
                // Two bits a box, the lanes past the row's end dropped.
                const unsigned lanes = std::min(8u, f1 - f);
                unsigned meets = ~unsigned(_mm_movemask_epi8(miss)) & ((1u << (2 * lanes)) - 1);
                while (meets) {
                    const int bit = __builtin_ctz(meets);
                    met(e, f + std::uint32_t(bit / 2));
                    meets &= ~(3u << bit);
                }
            }
#else
            for (std::uint32_t f = f0; f < f1; ++f)
                if (boxSide(f, 0) <= hi[0] && lo[0] <= boxSide(f, 3) && boxSide(f, 1) <= hi[1]
                    && lo[1] <= boxSide(f, 4) && boxSide(f, 2) <= hi[2] && lo[2] <= boxSide(f, 5))
                    met(e, f);
#endif
            return (out.size() < batch && tests < testsPerBatch) || flush();
        }
        std::int64_t a[6], b[6];
        globalBox(e, x, y, z, a);
        for (std::uint32_t f = f0; f < f1; ++f) {
            globalBox(f, x + dx, y + dy, z + dz, b);
            if (!test(meet(a, b), e, f))
                return false;
        }
        return true;
    };
    // A cell looked up or passed over counts as a test: a long box over a crowded finer
    // level passes many.
    const auto pass = [&] { return ++tests < testsPerBatch || flush(); };
    // The neighbouring cells after a cell, in the order x, y, z: the rows (dx, dy) of
    // cells, each from its first dz. Their keys only grow as the part's cells do, so each
    // row is found by a cursor into the cells' keys that only moves on.
    struct Row
    {
        int dx, dy, dz;
    };
    static constexpr Row rows[] = {{0, 0, 1}, {0, 1, -1}, {1, -1, -1}, {1, 0, -1}, {1, 1, -1}};
    const std::uint64_t *const sorted = m_sortedKey.data();
    const std::uint32_t cellCount = std::uint32_t(m_sortedKey.size());
    std::uint32_t cursor[5];
    for (std::uint32_t &c : cursor)
        c = range.firstCell;
    const auto seek = [sorted, cellCount](std::uint32_t &at, std::uint64_t key) {
        if (at >= cellCount || sorted[at] >= key)
            return;
        // Near the cursor as a rule; far where the part passes to a coarser level.
        const std::uint32_t near = std::min(cellCount, at + 16);
        at = std::uint32_t(std::lower_bound(sorted + at, sorted + near, key) - sorted);
        if (at == near && at < cellCount)
            at = std::uint32_t(std::lower_bound(sorted + at, sorted + cellCount, key) - sorted);
    };
    std::vector<std::array<float, 6>> boxes;
    for (std::uint32_t i = range.firstCell; i < range.lastCell; ++i) {
        // The part's own entries of the cell, and the cell's end.
        const std::uint32_t begin = std::max(m_cellStart[i], range.firstEntry),
                            cellEnd = m_cellStart[i + 1], end = std::min(cellEnd, range.lastEntry);
        if (begin >= end)
            continue;
        const std::uint64_t key = sorted[i];
        const int level = int(key >> (3 * coordinateBits));
        const std::int64_t x = std::int64_t(key >> (2 * coordinateBits)) & coordinateMask,
                           y = std::int64_t(key >> coordinateBits) & coordinateMask,
                           z = std::int64_t(key) & coordinateMask;
        // The cell's own pairs, then those with the neighbouring cells after it, so that
        // each pair of cells is met once.
        for (std::uint32_t e = begin; e < end; ++e)
            if (!row(e, x, y, z, 0, 0, 0, e + 1, cellEnd, nullptr))
                return false;
        for (int r = 0; r < 5; ++r) {
            const Row &d = rows[r];
            if (y + d.dy < 0)
                continue;
            const std::int64_t zFrom = std::max<std::int64_t>(0, z + d.dz);
            seek(cursor[r], cellKey(level, x + d.dx, y + d.dy, zFrom));
            std::uint32_t at = cursor[r];
            for (std::int64_t zz = zFrom; zz <= z + 1; ++zz) {
                const std::uint64_t other = cellKey(level, x + d.dx, y + d.dy, zz);
                while (at < cellCount && sorted[at] < other)
                    ++at;
                if (at == cellCount || sorted[at] != other)
                    continue;
                for (std::uint32_t e = begin; e < end; ++e)
                    if (!row(e, x, y, z, d.dx, d.dy, int(zz - z), m_cellStart[at],
                             m_cellStart[at + 1], &m_cellBox[at]))
                        return false;
            }
        }
        // The finer levels' boxes this cell's may reach, looked for from the coarser side:
        // the cells under a long thin box (a flat base) are few, while the finer cells over
        // which it lies would each meet it. Where its cells would be more than the finer
        // level holds in the slab of its thinnest side (a large box across a fine part), the
        // cells of that slab are gone through.
        // The entries' boxes taken once for all the levels below.
        if (level > 0) {
            boxes.resize(end - begin);
            for (std::uint32_t e = begin; e < end; ++e)
                boxOf(m_triangle[e], boxes[e - begin].data(), boxes[e - begin].data() + 3);
        }
        for (int down = 0; down < level; ++down) {
            if (!m_levelEntries[std::size_t(down)])
                continue;
            for (std::uint32_t e = begin; e < end; ++e) {
                const float *const lo = boxes[e - begin].data(), *const hi = lo + 3;
                const Quantized q = quantize(lo, hi, down);
                const std::int64_t mine[6] = {q.lo[0], q.lo[1], q.lo[2], q.hi[0], q.hi[1], q.hi[2]};
                // A finer box spans at most a cell, so its lower corner lies at most a cell
                // below this box's.
                std::int64_t from[3], to[3];
                double cells = 1;
                for (int k = 0; k < 3; ++k) {
                    from[k] = std::max<std::int64_t>(0, (q.lo[k] - unitsPerCell) >> unitBits);
                    to[k] = q.hi[k] >> unitBits;
                    cells *= double(to[k] - from[k] + 1);
                }
                const auto visit
                    = [&](std::uint32_t n, std::int64_t i, std::int64_t j, std::int64_t k) {
                          for (std::uint32_t f = m_cellStart[n]; f < m_cellStart[n + 1]; ++f) {
                              std::int64_t b[6];
                              globalBox(f, i, j, k, b);
                              if (!test(meet(mine, b), e, f))
                                  return false;
                          }
                          return true;
                      };
                // The finer level's cells in the slab of this box's thinnest side, from
                // their list by that coordinate.
                int axis = 0;
                for (int k = 1; k < 3; ++k)
                    if (to[k] - from[k] < to[axis] - from[axis])
                        axis = k;
                const std::vector<std::uint64_t> &byAxis
                    = m_levelCells[std::size_t(down)][std::size_t(axis)];
                const auto first = std::lower_bound(byAxis.begin(), byAxis.end(),
                                                    std::uint64_t(from[axis]) << 32);
                const auto last
                    = std::lower_bound(first, byAxis.end(), std::uint64_t(to[axis] + 1) << 32);
                if (cells <= double(last - first)) {
                    for (std::int64_t i = from[0]; i <= to[0]; ++i)
                        for (std::int64_t j = from[1]; j <= to[1]; ++j)
                            for (std::int64_t k = from[2]; k <= to[2]; ++k) {
                                const std::uint32_t n = find(cellKey(down, i, j, k));
                                if (!pass() || (n != none && !visit(n, i, j, k)))
                                    return false;
                            }
                    continue;
                }
                for (auto at = first; at != last; ++at) {
                    if (!pass())
                        return false;
                    const std::uint32_t n = std::uint32_t(*at);
                    const std::uint64_t other = sorted[n];
                    const std::int64_t i
                        = std::int64_t(other >> (2 * coordinateBits)) & coordinateMask,
                        j = std::int64_t(other >> coordinateBits) & coordinateMask,
                        k = std::int64_t(other) & coordinateMask;
                    if (i >= from[0] && i <= to[0] && j >= from[1] && j <= to[1] && k >= from[2]
                        && k <= to[2] && !visit(n, i, j, k))
                        return false;
                }
            }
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
