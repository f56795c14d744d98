#include "meshlib/TrelBoxPairs.h"

#include "scenegraph/TrelParallel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t unitsPerCell = 128;
constexpr int unitBits = 7;
constexpr int coordinateBits = 19;
constexpr std::int64_t coordinateMask = (std::int64_t(1) << coordinateBits) - 1;
constexpr std::uint64_t emptyKey = ~std::uint64_t(0);
constexpr std::uint32_t none = ~std::uint32_t(0);
// Triangles a step of the filing passes takes, and entries a part of the search.
constexpr std::size_t fileBlock = std::size_t(1) << 14;
constexpr std::uint32_t entriesPerPart = 1024;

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
    const double scale = std::ldexp(m_scale, -level);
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
    if (m_key.empty())
        return none;
    for (std::uint64_t at = trelCellSlot(key) & m_mask;; at = (at + 1) & m_mask) {
        if (m_key[at] == key)
            return std::uint32_t(at);
        if (m_key[at] == emptyKey)
            return none;
    }
}

TrelBoxPairs::TrelBoxPairs(const QVector3D *vertices, const std::uint32_t *corners,
                           std::vector<std::uint32_t> triangles, double cell)
    : m_vertices(vertices)
    , m_corners(corners)
{
    const std::size_t m = triangles.size();
    if (m == 0)
        return;
    const int blocks = int((m + fileBlock - 1) / fileBlock);
    // The filed triangles' bounds, per block side by side and then in block order.
    std::vector<std::array<float, 6>> bounds(static_cast<std::size_t>(blocks));
    TrelParallel::forEach(blocks, [&](int b) {
        std::array<float, 6> &r = bounds[std::size_t(b)];
        r = {std::numeric_limits<float>::max(),  std::numeric_limits<float>::max(),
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
    // Each triangle's cell side by side, then the cells counted into the table in turn.
    std::vector<std::uint64_t> keys(m);
    TrelParallel::forEach(blocks, [&](int b) {
        const std::size_t end = std::min(m, (std::size_t(b) + 1) * fileBlock);
        for (std::size_t i = std::size_t(b) * fileBlock; i < end; ++i) {
            Quantized q;
            const int level = levelOf(triangles[i], q);
            keys[i] = keyOf(q, level);
        }
    });
    // Sized for a few entries a cell and grown when half full: a surface's triangles share
    // their cells with their neighbours.
    std::uint64_t slotCount = tableSize(m / 4);
    m_mask = slotCount - 1;
    m_key.assign(slotCount, emptyKey);
    m_start.assign(slotCount + 1, 0);
    m_levelEntries.assign(std::size_t(m_levels), 0);
    std::size_t cells = 0;
    const auto slotFor = [this](std::uint64_t key) {
        std::uint64_t at = trelCellSlot(key) & m_mask;
        while (m_key[at] != key && m_key[at] != emptyKey)
            at = (at + 1) & m_mask;
        return at;
    };
    for (std::size_t i = 0; i < m; ++i) {
        const std::uint64_t key = keys[i];
        std::uint64_t at = slotFor(key);
        if (m_key[at] == emptyKey) {
            if (2 * (cells + 1) > slotCount) {
                std::vector<std::uint64_t> oldKeys;
                std::vector<std::uint32_t> oldCounts;
                oldKeys.swap(m_key);
                oldCounts.swap(m_start);
                slotCount *= 2;
                m_mask = slotCount - 1;
                m_key.assign(slotCount, emptyKey);
                m_start.assign(slotCount + 1, 0);
                for (std::size_t old = 0; old < oldKeys.size(); ++old)
                    if (oldKeys[old] != emptyKey) {
                        const std::uint64_t moved = slotFor(oldKeys[old]);
                        m_key[moved] = oldKeys[old];
                        m_start[moved + 1] = oldCounts[old + 1];
                    }
                at = slotFor(key);
            }
            m_key[at] = key;
            ++cells;
        }
        ++m_start[at + 1];
        ++m_levelEntries[std::size_t(key >> (3 * coordinateBits))];
    }
    // Each entry's slot, now that the table stays as it is.
    TrelParallel::forEach(blocks, [&](int b) {
        const std::size_t end = std::min(m, (std::size_t(b) + 1) * fileBlock);
        for (std::size_t i = std::size_t(b) * fileBlock; i < end; ++i)
            keys[i] = find(keys[i]);
    });
    // The cells in the order of their keys, which is the order of the entries too: a part
    // of the search then works on a slab of the mesh, and its tests meet the same corners
    // again and again.
    for (std::uint64_t at = 0; at < slotCount; ++at)
        if (m_key[at] != emptyKey)
            m_order.push_back(std::uint32_t(at));
    std::sort(m_order.begin(), m_order.end(),
              [this](std::uint32_t a, std::uint32_t b) { return m_key[a] < m_key[b]; });
    m_end.assign(slotCount, 0);
    {
        const std::vector<std::uint32_t> counts(m_start.begin() + 1, m_start.end());
        std::uint32_t filedSoFar = 0;
        for (const std::uint32_t at : m_order) {
            m_start[at] = filedSoFar;
            filedSoFar += counts[at];
            m_end[at] = filedSoFar;
        }
        m_start.resize(slotCount);
    }
    m_triangle.resize(m);
    m_box.resize(m);
    {
        // Filed side by side; the order within a cell is whichever thread came first,
        // which changes no pair, only the order they are met in.
        std::vector<std::uint32_t> cursor(m_start);
        TrelParallel::forEach(blocks, [&](int b) {
            const std::size_t end = std::min(m, (std::size_t(b) + 1) * fileBlock);
            for (std::size_t i = std::size_t(b) * fileBlock; i < end; ++i) {
                Quantized q;
                levelOf(triangles[i], q);
                const std::uint32_t at = __atomic_fetch_add(&cursor[keys[i]], 1u, __ATOMIC_RELAXED);
                m_triangle[at] = triangles[i];
                std::array<std::uint8_t, 6> &box = m_box[at];
                for (int k = 0; k < 3; ++k) {
                    const std::int64_t corner = (q.lo[k] >> unitBits) << unitBits;
                    box[std::size_t(k)] = std::uint8_t(q.lo[k] - corner);
                    box[std::size_t(k) + 3] = std::uint8_t(
                        std::min<std::int64_t>(q.hi[k] - corner, 2 * unitsPerCell - 1));
                }
            }
        });
    }
    std::vector<std::uint64_t>().swap(keys);
    std::vector<std::uint32_t>().swap(triangles);
    // Per level below one with entries: its cells by each coordinate, for the coarser
    // boxes that look down into it.
    int coarsest = 0;
    for (int level = 0; level < m_levels; ++level)
        if (m_levelEntries[std::size_t(level)])
            coarsest = level;
    m_levelCells.resize(std::size_t(m_levels));
    for (std::uint64_t at = 0; at < slotCount; ++at) {
        const std::uint64_t key = m_key[at];
        if (key == emptyKey || int(key >> (3 * coordinateBits)) >= coarsest)
            continue;
        for (int k = 0; k < 3; ++k)
            m_levelCells[std::size_t(key >> (3 * coordinateBits))][std::size_t(k)].push_back(
                ((key >> ((2 - k) * coordinateBits)) & std::uint64_t(coordinateMask)) << 32 | at);
    }
    TrelParallel::forEach(3 * m_levels, [this](int list) {
        std::vector<std::uint64_t> &cells
            = m_levelCells[std::size_t(list / 3)][std::size_t(list % 3)];
        std::sort(cells.begin(), cells.end());
    });
    // Parts of whole cells: a cell's pairs come from the part that holds it.
    std::uint32_t begin = 0, filled = 0;
    for (std::uint32_t i = 0; i < m_order.size(); ++i) {
        filled += m_end[m_order[i]] - m_start[m_order[i]];
        if (filled >= entriesPerPart) {
            m_parts.emplace_back(begin, i + 1);
            begin = i + 1;
            filled = 0;
        }
    }
    if (filled)
        m_parts.emplace_back(begin, std::uint32_t(m_order.size()));
}

void TrelBoxPairs::pairsOf(int part, std::vector<Pair> &out) const
{
    pairsOf(part, std::size_t(1) << 12, [&out](const std::vector<Pair> &pairs, std::uint64_t) {
        out.insert(out.end(), pairs.begin(), pairs.end());
        return true;
    });
}

bool TrelBoxPairs::pairsOf(int part, std::size_t batch, const Take &take) const
{
    const auto [first, last] = m_parts[std::size_t(part)];
    const auto globalBox = [this](std::uint32_t entry, std::int64_t x, std::int64_t y,
                                  std::int64_t z, std::int64_t box[6]) {
        const std::array<std::uint8_t, 6> &q = m_box[entry];
        const std::int64_t corner[3] = {x << unitBits, y << unitBits, z << unitBits};
        for (int k = 0; k < 3; ++k) {
            box[k] = corner[k] + q[std::size_t(k)];
            box[k + 3] = corner[k] + q[std::size_t(k) + 3];
        }
    };
    std::vector<Pair> out;
    out.reserve(batch);
    std::uint64_t tests = 0;
    const auto flush = [&] {
        const bool goOn = take(out, tests);
        out.clear();
        tests = 0;
        return goOn;
    };
    // One box test; false once the taker stopped the part.
    const auto test = [&](bool met, std::uint32_t a, std::uint32_t b) {
        ++tests;
        if (met)
            out.emplace_back(std::min(a, b), std::max(a, b));
        return (out.size() < batch && tests < testsPerBatch) || flush();
    };
    // A cell looked up or passed over counts as a test: a long box over a crowded finer
    // level passes many.
    const auto pass = [&] { return ++tests < testsPerBatch || flush(); };
    for (std::uint32_t i = first; i < last; ++i) {
        const std::uint32_t c = m_order[i];
        const std::uint32_t begin = m_start[c], end = m_end[c];
        if (begin == end)
            continue;
        const std::uint64_t key = m_key[c];
        const int level = int(key >> (3 * coordinateBits));
        const std::int64_t x = std::int64_t(key >> (2 * coordinateBits)) & coordinateMask,
                           y = std::int64_t(key >> coordinateBits) & coordinateMask,
                           z = std::int64_t(key) & coordinateMask;
        // The cell's own pairs, then those with the neighbouring cells after it (in the
        // order x, y, z), so that each pair of cells is met once.
        for (std::uint32_t e = begin; e < end; ++e) {
            std::int64_t a[6], b[6];
            globalBox(e, x, y, z, a);
            for (std::uint32_t f = e + 1; f < end; ++f) {
                globalBox(f, x, y, z, b);
                if (!test(meet(a, b), m_triangle[e], m_triangle[f]))
                    return false;
            }
        }
        for (int dx = 0; dx <= 1; ++dx)
            for (int dy = dx ? -1 : 0; dy <= 1; ++dy)
                for (int dz = (dx || dy) ? -1 : 1; dz <= 1; ++dz) {
                    if (y + dy < 0 || z + dz < 0)
                        continue;
                    const std::uint32_t n = find(cellKey(level, x + dx, y + dy, z + dz));
                    if (n == none)
                        continue;
                    for (std::uint32_t e = begin; e < end; ++e) {
                        std::int64_t a[6], b[6];
                        globalBox(e, x, y, z, a);
                        for (std::uint32_t f = m_start[n]; f < m_end[n]; ++f) {
                            globalBox(f, x + dx, y + dy, z + dz, b);
                            if (!test(meet(a, b), m_triangle[e], m_triangle[f]))
                                return false;
                        }
                    }
                }
        // The finer levels' boxes this cell's may reach, looked for from the coarser side:
        // the cells under a long thin box (a flat base) are few, while the finer cells over
        // which it lies would each meet it. Where its cells would be more than the finer
        // level holds in the slab of its thinnest side (a large box across a fine part), the
        // cells of that slab are gone through.
        for (int down = 0; down < level; ++down) {
            if (!m_levelEntries[std::size_t(down)])
                continue;
            for (std::uint32_t e = begin; e < end; ++e) {
                float lo[3], hi[3];
                boxOf(m_triangle[e], lo, hi);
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
                          for (std::uint32_t f = m_start[n]; f < m_end[n]; ++f) {
                              std::int64_t b[6];
                              globalBox(f, i, j, k, b);
                              if (!test(meet(mine, b), m_triangle[e], m_triangle[f]))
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
                    const std::uint64_t other = m_key[n];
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
    return (out.empty() && tests == 0) || flush();
}

std::vector<TrelBoxPairs::Pair> TrelBoxPairs::allPairs() const
{
    std::vector<Pair> pairs;
    for (int part = 0; part < parts(); ++part)
        pairsOf(part, pairs);
    return pairs;
}
