/*
 * Builds half-edge records in parallel passes over fixed chunks of triangles: count, write the
 * records, group the half-edges by start vertex, sort each group, then look up mirrors. The count
 * pass gives each chunk its own range of half-edge numbers, so later passes can write records
 * without locks. Sorting removes the effect of thread timing, which makes the result the same from
 * run to run. Index lists with very sparse vertex numbers go to a serial walk instead.
 */
#include "scenegraph/TrelHalfEdgeBuilder.h"

#include "scenegraph/PrimitiveFunctor.h"
#include "scenegraph/TrelBigBuffer.h"
#include "scenegraph/TrelTopologyFunctor.h"
#include "scenegraph/TriangleFunctor.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

namespace TrelHalfEdgeBuilder {

namespace {

constexpr size_t chunkTriangles = 1 << 15;
constexpr size_t chunkVertices = 1 << 14;

// A directed edge as filed under its start vertex, which is not stored because its place in the
// array implies it.
struct Outgoing
{
    quint32 to;
    quint32 halfEdge;
};

// Equal targets are ordered by half-edge number, so the first of several repeated edges is also
// the first one a search finds.
bool operator<(const Outgoing &a, const Outgoing &b)
{
    return a.to != b.to ? a.to < b.to : a.halfEdge < b.halfEdge;
}

bool degenerate(const unsigned *t)
{
    return t[0] == t[1] || t[1] == t[2] || t[0] == t[2];
}

// The walk itself, for index lists whose vertex numbers are far sparser than their
// half-edges (arrays per vertex would cost more than the hash table).
bool buildByWalk(const QList<unsigned> &indices, std::vector<HalfEdge> &halfEdges,
                 QMultiMap<unsigned, unsigned> *overlap, const Options &options)
{
    TriangleIndexFunctor<TrelTopologyFunctor> walk;
    halfEdges.clear();
    halfEdges.reserve(size_t(indices.size()));
    walk.halfEdges = &halfEdges;
    walk.overlap = overlap;
    walk.stageCount = 0;
    // A flag that is already set ends the build before the walk starts.
    if (options.cancel && options.cancel->load())
        throw PrimitiveIndexFunctor::Canceled;
    walk.drawElements(4, int(std::min<qsizetype>(indices.size(), std::numeric_limits<int>::max())),
                      indices.constData());
    return walk.completeClosedTest();
}

[[noreturn]] void cancelled()
{
    throw PrimitiveIndexFunctor::Canceled;
}

} // namespace

bool build(const QList<unsigned> &indices, std::vector<HalfEdge> &halfEdges,
           QMultiMap<unsigned, unsigned> *overlap, const Options &options)
{
    const TrelParallel::Pass run(options, cancelled);
    // The division drops a trailing one or two indices: 8 indices give 2 triangles.
    const size_t triangles = size_t(indices.size()) / 3;
    const unsigned *corner = indices.constData();
    // Rounded up so that a partly filled last chunk counts: 32769 triangles make 2 chunks.
    const int triangleChunks = int((triangles + chunkTriangles - 1) / chunkTriangles);

    // The first half-edge of each chunk, and the highest vertex of its kept triangles.
    std::vector<quint32> highestIn(size_t(triangleChunks), 0);
    // The counts returned by the chunks become running starts with the total at the end: 6, 0 and
    // 9 half-edges give 0, 6, 6, 15.
    const std::vector<size_t> baseOf = run.starts(
        triangleChunks,
        [&](int chunk) {
            const size_t begin = size_t(chunk) * chunkTriangles;
            const size_t end = std::min(triangles, begin + chunkTriangles);
            size_t halfEdges = 0;
            quint32 highest = 0;
            for (size_t k = begin; k < end; ++k) {
                const unsigned *t = corner + 3 * k;
                if (degenerate(t))
                    continue;
                halfEdges += 3;
                highest = std::max({highest, quint32(t[0]), quint32(t[1]), quint32(t[2])});
            }
            highestIn[size_t(chunk)] = highest;
            return halfEdges;
        },
        0.0f, 0.1f);
    quint32 highest = 0;
    for (int chunk = 0; chunk < triangleChunks; ++chunk) {
        if (baseOf[size_t(chunk) + 1] > baseOf[size_t(chunk)])
            highest = std::max(highest, highestIn[size_t(chunk)]);
    }
    const quint64 total = quint64(baseOf.back());
    // Half-edge numbers are 32-bit, as in the walk, whose counter would wrap.
    if (total > quint64(std::numeric_limits<qint32>::max()))
        throw std::length_error("too many triangles for 32-bit half-edge numbers");
    // The per-vertex arrays are sized by the highest vertex number, not by the vertices in use.
    // Two triangles make 6 half-edges and a limit of 88, so a vertex numbered 89 sends the list to
    // the walk.
    if (total > 0 && quint64(highest) > 4 * total + 64)
        return buildByWalk(indices, halfEdges, overlap, options);

    halfEdges.clear();
    halfEdges.reserve(size_t(total));
    // The advice has to come before the pages are first touched, since it is then that they get
    // their memory.
    trelAdviseHugePages(halfEdges.data(), size_t(total) * sizeof(HalfEdge));
    // The kernel clears the fresh pages on every core first; the fill on this thread then
    // only writes.
    trelTouchPagesSideBySide(halfEdges.data(), size_t(total) * sizeof(HalfEdge), run.threads());
    halfEdges.assign(size_t(total), HalfEdge());
    const size_t vertexCount = total > 0 ? size_t(highest) + 1 : 0;
    // Out-degrees, then (after the prefix sum) the fill cursor of each vertex's run.
    std::unique_ptr<std::atomic<quint32>[]> cursor(new std::atomic<quint32>[vertexCount + 1]());
    std::vector<quint32> runStart(vertexCount + 1, 0);

    // Calls visit with number, start and end of each half-edge in a chunk. Triangle (7, 8, 9) with
    // first number h gives h as 9 to 7, h + 1 as 7 to 8 and h + 2 as 8 to 9.
    const auto eachHalfEdge = [&](int chunk, auto &&visit) {
        const size_t begin = size_t(chunk) * chunkTriangles;
        const size_t end = std::min(triangles, begin + chunkTriangles);
        quint32 h = quint32(baseOf[size_t(chunk)]);
        for (size_t k = begin; k < end; ++k) {
            const unsigned *t = corner + 3 * k;
            // This must be the same test as in the count pass, or the numbers would run into the
            // next chunk's range.
            if (degenerate(t))
                continue;
            for (quint32 d = 0; d < 3; ++d)
                visit(h + d, quint32(t[(d + 2) % 3]), quint32(t[d]));
            h += 3;
        }
    };

    run(
        triangleChunks,
        [&](int chunk) {
            eachHalfEdge(chunk, [&](quint32 h, quint32 from, quint32 to) {
                // Kept triangles take three numbers each, so h - h % 3 is the triangle's first.
                // For h = 5 that is 3, and the next half-edge wraps round to 3.
                const quint32 first = h - h % 3;
                halfEdges[h] = HalfEdge{to, -1, first + (h - first + 1) % 3, false};
                // Relaxed order is enough: the pass only adds, and the sums are read after it.
                cursor[from].fetch_add(1, std::memory_order_relaxed);
            });
        },
        0.1f, 0.35f);

    // Out-degrees 2, 0, 3 give run starts 0, 2, 2, 5; vertex v owns the slots from runStart[v] up
    // to runStart[v + 1].
    for (size_t v = 0; v < vertexCount; ++v) {
        const quint32 degree = cursor[v].load(std::memory_order_relaxed);
        runStart[v + 1] = runStart[v] + degree;
        cursor[v].store(runStart[v], std::memory_order_relaxed);
    }

    TrelBigBuffer<Outgoing> outgoing(static_cast<size_t>(total));
    run(
        triangleChunks,
        [&](int chunk) {
            eachHalfEdge(chunk, [&](quint32 h, quint32 from, quint32 to) {
                // The atomic step hands every half-edge a slot of its own. The order within a run
                // depends on the threads until the sort below.
                outgoing[cursor[from].fetch_add(1, std::memory_order_relaxed)] = Outgoing{to, h};
            });
        },
        0.35f, 0.6f);
    // The cursors now stand at the ends of their runs and are not needed again; runStart still has
    // the bounds.
    cursor.reset();

    const int vertexChunks = int((vertexCount + chunkVertices - 1) / chunkVertices);
    run(
        vertexChunks,
        [&](int chunk) {
            const size_t begin = size_t(chunk) * chunkVertices;
            const size_t end = std::min(vertexCount, begin + chunkVertices);
            for (size_t v = begin; v < end; ++v)
                std::sort(outgoing.begin() + runStart[v], outgoing.begin() + runStart[v + 1]);
        },
        0.6f, 0.7f);

    // The first half-edge from `from` to `to`, or none.
    const auto firstOf = [&](quint32 from, quint32 to) -> qint64 {
        const auto begin = outgoing.begin() + runStart[from];
        const auto end = outgoing.begin() + runStart[size_t(from) + 1];
        // No entry with the same target sorts before half-edge 0, so the search lands on the
        // lowest number among repeats.
        const auto at = std::lower_bound(begin, end, Outgoing{to, 0});
        return at != end && at->to == to ? qint64(at->halfEdge) : -1;
    };
    // One list per chunk needs no lock, and joining them in chunk order keeps the numbers rising.
    std::vector<std::vector<std::pair<quint32, quint32>>> repeatsIn(
        static_cast<size_t>(triangleChunks));
    // Bytes rather than vector<bool>, whose packed bits would make neighbouring chunks write to
    // the same word.
    std::vector<char> openIn(size_t(triangleChunks), 0);
    run(
        triangleChunks,
        [&](int chunk) {
            auto &repeats = repeatsIn[size_t(chunk)];
            bool open = false;
            eachHalfEdge(chunk, [&](quint32 h, quint32 from, quint32 to) {
                // The search cannot fail here, because h itself is in the run of its start vertex.
                const qint64 first = firstOf(from, to);
                // A repeat keeps mirror -1 and leaves the mesh open. If 4 and 10 both run from 1
                // to 2 and 7 runs back, 4 and 7 mirror each other and 10 is filed under 4.
                if (first != qint64(h)) {
                    repeats.emplace_back(quint32(first), h);
                    open = true;
                    return;
                }
                const qint64 mirror = firstOf(to, from);
                halfEdges[h].mirror = qint32(mirror);
                open = open || mirror < 0;
            });
            openIn[size_t(chunk)] = open;
        },
        0.7f, 1.0f);

    // In rising half-edge order, as the walk files them.
    if (overlap) {
        for (const auto &repeats : repeatsIn) {
            for (const auto &[first, repeat] : repeats)
                overlap->insert(first, repeat);
        }
    }
    // With no half-edges at all nothing is open, so the result is true.
    return std::none_of(openIn.begin(), openIn.end(), [](char open) { return open != 0; });
}

} // namespace TrelHalfEdgeBuilder
