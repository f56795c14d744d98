#pragma once

#include "scenegraph/TrelBigBuffer.h"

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
    // leaveOut, where given, marks vertices (a byte each, not 0): pairs of triangles that
    // share a marked vertex are not handed on, only counted (a caller that knows such
    // neighbours apart spares the most numerous pairs of a surface).
    TrelBoxPairs(const QVector3D *vertices, const std::uint32_t *corners,
                 std::vector<std::uint32_t> triangles, double cell, const char *leaveOut = nullptr);

    int parts() const { return int(m_parts.size()); }
    // Appends the pairs of part k to out.
    void pairsOf(int part, std::vector<Pair> &out) const;

    // Takes a part's pairs a batch at a time, with the box tests made and the pairs left
    // out since the batch before; false stops the part.
    using Take = std::function<bool(const std::vector<Pair> &pairs, std::uint64_t boxTests,
                                    std::uint64_t leftOut)>;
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
    // The cell of a key, or none.
    std::uint32_t find(std::uint64_t key) const;

    const QVector3D *m_vertices;
    const std::uint32_t *m_corners;
    double m_origin[3] = {0, 0, 0};
    double m_scale = 1; // grid units of the finest level per unit of length
    int m_levels = 1;
    double m_levelScale[40] = {};              // m_scale over 2 to the level
    std::vector<std::uint32_t> m_levelEntries; // per level
    // The cells in the order of their keys: key, where its entries start (one more, the
    // end), and the box round all its entries. Read by cell in turn, so kept in that order.
    // The large arrays are the kernel's zeroed pages, first touched by the threads that
    // fill them: cleared on one thread first, they took a tenth of the search on many cores.
    TrelBigBuffer<std::uint64_t> m_sortedKey;
    TrelBigBuffer<std::uint32_t> m_cellStart;
    TrelBigBuffer<std::array<std::uint8_t, 6>> m_cellBox;
    // The cells open-addressed by key: each slot's key and cell.
    TrelBigBuffer<std::uint64_t> m_key;
    TrelBigBuffer<std::uint32_t> m_slotCell;
    std::uint64_t m_mask = 0;
    // Per level, its cells by x, y and z: the coordinate over the cell.
    std::vector<std::array<std::vector<std::uint64_t>, 3>> m_levelCells;
    // The entries, by cell: triangle and box, its corners in grid units from the cell's
    // lower corner, each side of the boxes a row of its own (lowest x of every entry, then
    // lowest y ...), so that one box is met with several of a neighbouring cell at once;
    // each row has a few bytes more to read past its end.
    TrelBigBuffer<std::uint32_t> m_triangle;
    TrelBigBuffer<std::uint8_t> m_sides;
    std::size_t m_sideStride = 0;
    const std::uint8_t *side(int k) const { return m_sides.data() + std::size_t(k) * m_sideStride; }
    std::uint8_t boxSide(std::uint32_t entry, int k) const { return side(k)[entry]; }
    // With leaveOut: the marks, and each entry's corners.
    const char *m_leaveOut = nullptr;
    TrelBigBuffer<std::array<std::uint32_t, 3>> m_entryCorners;
    bool leftOut(std::uint32_t e, std::uint32_t f) const;

    // Ranges of that order (cells [firstCell, lastCell)) holding the entries [firstEntry,
    // lastEntry): of about the same number of entries, fewer on the coarser levels, whose
    // boxes each look down through the finer ones. A crowded cell is cut between parts.
    struct Part
    {
        std::uint32_t firstCell, lastCell, firstEntry, lastEntry;
    };
    std::vector<Part> m_parts;
};
