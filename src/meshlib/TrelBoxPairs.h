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

// The pairs of triangles whose boxes (closed, of their corners) meet, found in a tree of
// boxes: a broad phase for tests that only pairs of nearby triangles can pass.
//
// The triangles are taken in the order of their boxes' centres along a curve that keeps
// near places near, eight to a block, so that a block is a small patch of a surface; the
// boxes round eight blocks make a block of the level above, up to a level of one block.
// Each block of the level above the triangles' is sought down the tree once, through the
// blocks whose boxes it meets, so that its eight blocks share the descent; those found are
// met with its eight blocks' boxes at once, and then box with box eight at a time: a grid
// of cells made about 300 box tests a triangle on a scanned arch, the tree about 60, and
// its blocks sort with one key a triangle, however long (a flat base's triangles take one
// entry, as any other). The boxes are the corners' own, unrounded: exactly the pairs whose
// boxes meet come out.
//
// The tree is only read once built, so its parts can be searched side by side; every
// pair whose boxes meet comes out of exactly one part, lower triangle first.
class TrelBoxPairs
{
public:
    using Pair = std::pair<std::uint32_t, std::uint32_t>;

    // A box, lowest and highest corner.
    struct Bounds
    {
        float lo[3];
        float hi[3];
    };

    // corners: three vertex numbers per triangle; triangles: the triangles to file, each
    // once, with finite corners. leaveOut, where given, marks vertices (a byte each, not 0):
    // pairs of triangles that share a marked vertex are not handed on, only counted (a
    // caller that knows such neighbours apart spares the most numerous pairs of a surface).
    // bounds, where given, the box of the filed triangles' corners, from a caller that has
    // read them all anyway; otherwise the tree reads a sample of them. Bounds only scale
    // the order the triangles are filed in: any finite box yields the same pairs.
    TrelBoxPairs(const QVector3D *vertices, const std::uint32_t *corners,
                 std::vector<std::uint32_t> triangles, const char *leaveOut = nullptr,
                 const Bounds *bounds = nullptr);

    // The filing of a caller that reads the triangles in a pass of its own, which becomes
    // the tree's first: each run of the filing is written where the caller reads its
    // triangles and placed on the curve while it is at hand, the runs side by side.
    struct Filing
    {
        // Run r's triangles take the places [starts[r], starts[r + 1]) of the filing.
        std::vector<std::size_t> starts;
        // Writes run r's triangles, each once, in turn from into on, a number in each slot.
        std::function<void(int run, std::uint64_t *into)> run;
        // The box of the filed triangles' corners.
        Bounds bounds;
        // Steps of the caller's own that follow the runs, made side by side with the tree's
        // next pass rather than in one of their own; all done before the tree reads
        // leaveOut, which they may fill. sideDone, where given, is made once they are all
        // done, side by side with the pass after (to let go of what they read).
        int sideSteps = 0;
        std::function<void(int)> side;
        std::function<void()> sideDone;
    };
    TrelBoxPairs(const QVector3D *vertices, const std::uint32_t *corners, const Filing &filing,
                 const char *leaveOut = nullptr);

    int parts() const { return int(m_parts.size()); }
    // Appends the pairs of part k to out.
    void pairsOf(int part, std::vector<Pair> &out) const;

    // Takes a part's pairs a batch at a time, with the box tests made and the pairs left
    // out since the batch before; false stops the part.
    using Take = std::function<bool(const std::vector<Pair> &pairs, std::uint64_t boxTests,
                                    std::uint64_t leftOut)>;
    // Every box test this many, a batch is handed on however few of its boxes met: the
    // tests of a crowded spot grow with the square of its entries, so a taker that bounds
    // the search must hear of them before they are done.
    static constexpr std::uint64_t testsPerBatch = std::uint64_t(1) << 16;
    // Hands part k's pairs to take in batches of at most `batch` pairs; memory stays
    // within a batch whatever the part holds. False when take stopped the part.
    bool pairsOf(int part, std::size_t batch, const Take &take) const;

    // Every pair of the table (the parts in turn), for tests.
    std::vector<Pair> allPairs() const;
    // For tests: false holds the search to four lanes a register even on a processor with
    // eight, whose search is otherwise taken.
    static void allowWideLanes(bool allowed);

private:
    static Filing filingOf(const QVector3D *vertices, const std::uint32_t *corners,
                           const std::vector<std::uint32_t> &triangles, const Bounds *bounds);

    // Eight boxes side by side, each side a row of its own, so that one box is met with
    // all eight at once.
    struct alignas(16) Block
    {
        float lo[3][8];
        float hi[3][8];
    };
    // The lanes of b whose boxes meet the box (lo, hi), a bit each; wide with the eight
    // lanes in one register.
    template<bool wide>
    static unsigned meets(const Block &b, const float lo[3], const float hi[3]);

    void boxOf(std::uint32_t triangle, float lo[3], float hi[3]) const;
    // The lanes of block b whose entries share a marked corner with entry e.
    template<bool wide>
    unsigned sharing(std::uint32_t e, std::uint32_t b) const;
    // pairsOf's search, and the same made for a processor with eight lanes a register.
    template<bool wide>
    bool walk(int part, std::size_t batch, const Take &take) const;
#if defined(__x86_64__) && defined(__GNUC__)
    __attribute__((target("avx2"))) bool walkWide(int part, std::size_t batch,
                                                  const Take &take) const;
#endif

    const QVector3D *m_vertices;
    const std::uint32_t *m_corners;
    std::uint32_t m_count = 0; // triangles filed
    // The tree: level 0 holds the triangles' boxes, eight a block, in the order of their
    // places along a curve that keeps near places near (a block of triangles is then a
    // small patch); each level above holds the boxes round the blocks of the one below,
    // eight a block, up to a level of one block.
    std::vector<TrelBigBuffer<Block>> m_levels;
    // Per entry of level 0: its place on the curve and its triangle, in the low half (the
    // sort's own output, kept rather than copied); and with leaveOut its marked corners
    // (others `none`), so that two entries sharing a marked corner share it in these, side
    // by side in blocks as the boxes.
    TrelBigBuffer<std::uint64_t> m_sorted;
    const char *m_leaveOut = nullptr;
    struct alignas(16) Marks
    {
        std::uint32_t corner[3][8];
    };
    TrelBigBuffer<Marks> m_marked;

    // Runs of level 0's blocks [first, last): a block's pairs (with the entries after it in
    // its own block, and with the blocks after it) come from the part that holds it.
    struct Part
    {
        std::uint32_t first, last;
    };
    std::vector<Part> m_parts;
};
