#pragma once

#include <QVector3D>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// A cell key's slot in an open-addressed table of a power-of-two size: every bit of the
// key mixed into the low ones, as neighbouring cells differ in few bits (those of a flat
// part only in their high ones, which a plain multiply leaves to the top).
inline std::uint64_t trelCellSlot(std::uint64_t k)
{
    k ^= k >> 30;
    k *= 0xbf58476d1ce4e5b9ull;
    k ^= k >> 27;
    k *= 0x94d049bb133111ebull;
    return k ^ (k >> 31);
}

// The pairs of triangles whose boxes (closed, of their corners) meet, found on a grid of
// cells: a broad phase for tests that only pairs of nearby triangles can pass.
//
// Each triangle is filed once, in the cell of its box's lower corner, on the finest of a
// few grids (each twice as coarse as the one before) whose cells are at least as large as
// the box: a long thin triangle (a flat base) then takes one entry, not a row of cells, and
// a box can only meet those of its own and the neighbouring cells of its grid, and those
// of finer grids under it. Only cells that hold triangles are kept, in a hash table (a surface
// fills few of the cells of its box); the boxes are kept rounded outwards to 1/128 of their cell, a
// byte a side.
//
// The table is only read once built, so its parts can be searched side by side; every
// pair whose boxes meet comes out of exactly one part, lower triangle first. Pairs whose
// boxes miss by less than the rounding may come out too: the caller's own test decides.
class TrelBoxPairs
{
public:
    using Pair = std::pair<std::uint32_t, std::uint32_t>;

    // corners: three vertex numbers per triangle; triangles: the triangles to file, each
    // once, with finite corners. cell: the finest grid's cell, about a typical edge.
    TrelBoxPairs(const QVector3D *vertices, const std::uint32_t *corners,
                 std::vector<std::uint32_t> triangles, double cell);

    int parts() const { return int(m_parts.size()); }
    // Appends the pairs of part k to out.
    void pairsOf(int part, std::vector<Pair> &out) const;

    // Takes a part's pairs a batch at a time, with the box tests made since the batch
    // before; false stops the part.
    using Take = std::function<bool(const std::vector<Pair> &pairs, std::uint64_t boxTests)>;
    // Every box test this many, a batch is handed on however few of its boxes met: the
    // tests of a crowded cell grow with the square of its entries, so a taker that bounds
    // the search must hear of them before they are done.
    static constexpr std::uint64_t testsPerBatch = std::uint64_t(1) << 16;
    // Hands part k's pairs to take in batches of at most `batch` pairs; memory stays
    // within a batch whatever the part holds. False when take stopped the part.
    bool pairsOf(int part, std::size_t batch, const Take &take) const;

    // Every pair of the table (the parts in turn), for tests.
    std::vector<Pair> allPairs() const;

private:
    struct Quantized
    {
        std::int64_t lo[3];
        std::int64_t hi[3];
    };

    void boxOf(std::uint32_t triangle, float lo[3], float hi[3]) const;
    // In grid units (1/128 of a cell) of a level, rounded outwards.
    Quantized quantize(const float lo[3], const float hi[3], int level) const;
    static bool fits(const Quantized &q);
    static std::uint64_t cellKey(int level, std::int64_t x, std::int64_t y, std::int64_t z);
    // The table slot of a cell, or none.
    std::uint32_t find(std::uint64_t key) const;

    const QVector3D *m_vertices;
    const std::uint32_t *m_corners;
    double m_origin[3] = {0, 0, 0};
    double m_scale = 1; // grid units of the finest level per unit of length
    int m_levels = 1;
    std::vector<std::uint32_t> m_levelEntries; // per level
    // The cells, open-addressed by key, and where each one's entries start and end.
    std::vector<std::uint64_t> m_key;
    std::vector<std::uint32_t> m_start;
    std::vector<std::uint32_t> m_end;
    // The slots of the cells in the order of their keys.
    std::vector<std::uint32_t> m_order;
    std::uint64_t m_mask = 0;
    // Per level, its cells' slots by x, y and z: the coordinate over the slot.
    std::vector<std::array<std::vector<std::uint64_t>, 3>> m_levelCells;
    // The entries, by cell: triangle and box, its corners in grid units from the cell's
    // lower corner.
    std::vector<std::uint32_t> m_triangle;
    std::vector<std::array<std::uint8_t, 6>> m_box;
    // Per cell slot, the box round all its entries, in the same units.
    std::vector<std::array<std::uint8_t, 6>> m_cellBox;
    // Ranges of that order (cells [firstCell, lastCell)) holding the entries [firstEntry,
    // lastEntry): of about the same number of entries, fewer on the coarser levels, whose
    // boxes each look down through the finer ones. A crowded cell is cut between parts.
    struct Part
    {
        std::uint32_t firstCell, lastCell, firstEntry, lastEntry;
    };
    std::vector<Part> m_parts;
};
