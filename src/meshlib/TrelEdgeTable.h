#pragma once

#include "scenegraph/TrelParallel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

// The sides of a triangle list's live triangles filed by edge, built once and kept true
// while triangles are cut, added and turned: a mesh stage that changes a few thousand
// triangles between its reads would otherwise file a million again each time.
// Side 3 t + k runs from corner k of triangle t to corner k + 1.
//
// Mesh gives: triangle(t) (three vertex numbers), triangleCount(), isDead(t) and
// vertexCount(). Cut, added and turned triangles are told to the table after the mesh
// changed them; what it reads then is what a table built anew would read, but for the
// order in which the sides of an edge or the open sides come.
//
// The built part files each triangle's edges by the rank of the corner opposite them among
// its three vertex numbers, which a turn (any order of the same corners) leaves as it is, so
// turning a triangle does not move its entries; the triangles added since the build are
// filed in a small table beside it.
template<typename Mesh>
class TrelEdgeTable
{
public:
    static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
    using Edge = std::pair<std::uint32_t, std::uint32_t>; // lower vertex, upper vertex

    explicit TrelEdgeTable(const Mesh &mesh)
        : m_mesh(mesh)
    {}

    // The other side of each side's edge when exactly two live sides share it, else none.
    // Entries of cut triangles are not read.
    std::vector<std::uint32_t> across;

    bool built() const { return m_built; }

    // On two cores the atomic filing side by side costs more than the spreading saves.
    enum class Road { Fitting, InTurn, SideBySide };

    // Files the live triangles as they stand; room is the number of triangles the list may
    // grow to, so that what is added later does not move the partners.
    void build(std::size_t room = 0, Road road = Road::Fitting)
    {
        m_built = true;
        m_open.clear();
        m_crowded.clear();
        m_added.clear();
        m_base = m_filed = m_mesh.triangleCount();
        across.reserve(3 * std::max(room, m_base));
        if (road == Road::InTurn || (road == Road::Fitting && TrelParallel::threadCount() < 4))
            buildInTurn();
        else
            buildSideBySide();
    }

    // Lets the built part go (what the table knows of edges), keeping the partners.
    void releaseLookup()
    {
        std::vector<std::uint32_t>().swap(m_start);
        std::vector<std::uint32_t>().swap(m_sides);
        std::vector<Added>().swap(m_added);
        std::vector<std::uint32_t>().swap(m_scratch);
    }

    std::uint32_t from(std::uint32_t s) const { return m_mesh.triangle(s / 3)[s % 3]; }
    std::uint32_t to(std::uint32_t s) const { return m_mesh.triangle(s / 3)[(s % 3 + 1) % 3]; }

    // Triangle t, filed, was cut (the mesh marks it dead already).
    void cut(std::uint32_t t)
    {
        if (t >= m_filed)
            return;
        const auto tri = m_mesh.triangle(t);
        for (std::uint32_t k = 0; k < 3; ++k) {
            across[3 * t + k] = none;
            settle(tri[k], tri[(k + 1) % 3]);
        }
    }

    // Triangle t, filed, has its corners in another order (a turn).
    void turned(std::uint32_t t)
    {
        if (t >= m_filed || m_mesh.isDead(t))
            return;
        const auto tri = m_mesh.triangle(t);
        for (std::uint32_t k = 0; k < 3; ++k)
            settle(tri[k], tri[(k + 1) % 3]);
    }

    // Files the triangles the mesh has gained since the table last filed.
    void fileAdded()
    {
        const std::size_t n = m_mesh.triangleCount();
        if (!m_built || n <= m_filed)
            return;
        const std::size_t first = m_filed;
        if (across.size() < 3 * n)
            across.resize(3 * n, none);
        const std::size_t before = m_added.size();
        for (std::size_t t = first; t < n; ++t)
            if (!m_mesh.isDead(t))
                for (std::uint32_t r = 0; r < 3; ++r) {
                    const std::uint32_t entry = std::uint32_t(3 * t + r);
                    m_added.push_back({key(lower(entry), upper(entry)), entry});
                }
        std::sort(m_added.begin() + std::ptrdiff_t(before), m_added.end());
        std::inplace_merge(m_added.begin(), m_added.begin() + std::ptrdiff_t(before),
                           m_added.end());
        m_filed = n;
        for (std::size_t t = first; t < n; ++t)
            if (!m_mesh.isDead(t)) {
                const auto tri = m_mesh.triangle(t);
                for (std::uint32_t k = 0; k < 3; ++k)
                    settle(tri[k], tri[(k + 1) % 3]);
            }
    }

    // The live filed sides on the edge between a and b.
    template<typename Visit>
    void onEdge(std::uint32_t a, std::uint32_t b, Visit visit) const
    {
        const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
        if (std::size_t(lo) + 1 < m_start.size()) {
            const std::uint32_t *begin = m_sides.data() + m_start[lo];
            const std::uint32_t *end = m_sides.data() + m_start[lo + 1];
            const std::uint32_t *at = std::lower_bound(
                begin, end, hi, [this](std::uint32_t e, std::uint32_t x) { return upper(e) < x; });
            for (; at != end && upper(*at) == hi; ++at)
                if (!m_mesh.isDead(*at / 3))
                    visit(sideOf(*at));
        }
        if (!m_added.empty()) {
            const std::uint64_t k = key(lo, hi);
            auto at = std::lower_bound(m_added.begin(), m_added.end(), Added{k, 0});
            for (; at != m_added.end() && at->key == k; ++at)
                if (!m_mesh.isDead(at->entry / 3))
                    visit(sideOf(at->entry));
        }
    }
    bool hasEdge(std::uint32_t a, std::uint32_t b) const
    {
        bool found = false;
        onEdge(a, b, [&](std::uint32_t) { found = true; });
        return found;
    }
    bool hasTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) const
    {
        bool found = false;
        onEdge(a, b, [&](std::uint32_t s) {
            const auto t = m_mesh.triangle(s / 3);
            found = found || t[0] == c || t[1] == c || t[2] == c;
        });
        return found;
    }

    // The live sides alone on their edge, ascending.
    const std::vector<std::uint32_t> &openSides()
    {
        std::sort(m_open.begin(), m_open.end());
        m_open.erase(std::unique(m_open.begin(), m_open.end()), m_open.end());
        m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
                                    [this](std::uint32_t s) {
                                        if (s / 3 >= m_filed || m_mesh.isDead(s / 3)
                                            || across[s] != none)
                                            return true;
                                        int sides = 0;
                                        onEdge(from(s), to(s), [&](std::uint32_t) { ++sides; });
                                        return sides != 1;
                                    }),
                     m_open.end());
        return m_open;
    }

    // The edges of three or more live sides, ascending.
    std::vector<Edge> crowdedEdges()
    {
        std::sort(m_crowded.begin(), m_crowded.end());
        m_crowded.erase(std::unique(m_crowded.begin(), m_crowded.end()), m_crowded.end());
        m_crowded.erase(std::remove_if(m_crowded.begin(), m_crowded.end(),
                                       [this](std::uint64_t k) {
                                           int sides = 0;
                                           onEdge(std::uint32_t(k >> 32), std::uint32_t(k),
                                                  [&](std::uint32_t) { ++sides; });
                                           return sides < 3;
                                       }),
                        m_crowded.end());
        std::vector<Edge> edges;
        edges.reserve(m_crowded.size());
        for (const std::uint64_t k : m_crowded)
            edges.emplace_back(std::uint32_t(k >> 32), std::uint32_t(k));
        return edges;
    }

private:
    struct Added
    {
        std::uint64_t key;
        std::uint32_t entry;
        bool operator<(const Added &o) const
        {
            return key != o.key ? key < o.key : entry < o.entry;
        }
    };

    static std::uint64_t key(std::uint32_t lo, std::uint32_t hi)
    {
        return std::uint64_t(lo) << 32 | hi;
    }
    // Entry 3 t + r stands for the edge of triangle t opposite its corner of rank r (its
    // vertex numbers ordered, equal ones by corner).
    std::array<std::uint32_t, 3> ordered(std::uint32_t t) const
    {
        const auto tri = m_mesh.triangle(t);
        std::array<std::uint32_t, 3> v{tri[0], tri[1], tri[2]};
        if (v[1] < v[0])
            std::swap(v[0], v[1]);
        if (v[2] < v[1])
            std::swap(v[1], v[2]);
        if (v[1] < v[0])
            std::swap(v[0], v[1]);
        return v;
    }
    std::uint32_t lower(std::uint32_t entry) const
    {
        return ordered(entry / 3)[entry % 3 == 0 ? 1 : 0];
    }
    std::uint32_t upper(std::uint32_t entry) const
    {
        return ordered(entry / 3)[entry % 3 == 2 ? 1 : 2];
    }
    std::uint32_t sideOf(std::uint32_t entry) const
    {
        const std::uint32_t t = entry / 3, r = entry % 3;
        const auto tri = m_mesh.triangle(t);
        for (std::uint32_t k = 0; k < 3; ++k) {
            std::uint32_t rank = 0;
            for (std::uint32_t j = 0; j < 3; ++j)
                rank += tri[j] < tri[k] || (tri[j] == tri[k] && j < k) ? 1 : 0;
            if (rank == r)
                return 3 * t + (k + 1) % 3;
        }
        return none;
    }

    // The partners, open sides and crowding of one edge from its live sides as they stand.
    void settle(std::uint32_t a, std::uint32_t b)
    {
        m_scratch.clear();
        onEdge(a, b, [this](std::uint32_t s) { m_scratch.push_back(s); });
        for (const std::uint32_t s : m_scratch)
            across[s] = none;
        if (m_scratch.size() == 1) {
            m_open.push_back(m_scratch[0]);
        } else if (m_scratch.size() == 2) {
            across[m_scratch[0]] = m_scratch[1];
            across[m_scratch[1]] = m_scratch[0];
        } else if (m_scratch.size() > 2) {
            m_crowded.push_back(key(std::min(a, b), std::max(a, b)));
        }
    }

    // What the building reads of an entry, from one look at its triangle.
    struct Filed
    {
        std::uint32_t upper;
        std::uint32_t entry;
        std::uint32_t side;
        bool operator<(const Filed &o) const
        {
            return upper != o.upper ? upper < o.upper : entry < o.entry;
        }
    };

    // The entries filed under one lower vertex, put in the order of their upper vertex, and
    // their edges' partners, open sides and crowding.
    void fileVertex(std::uint32_t *begin, std::uint32_t *end, std::vector<Filed> &run,
                    std::vector<std::uint32_t> &open, std::vector<std::uint64_t> &crowded)
    {
        run.clear();
        for (const std::uint32_t *at = begin; at != end; ++at)
            run.push_back({upper(*at), *at, sideOf(*at)});
        std::sort(run.begin(), run.end());
        for (std::size_t i = 0; i < run.size(); ++i)
            begin[i] = run[i].entry;
        for (std::size_t i = 0; i < run.size();) {
            std::size_t last = i + 1;
            while (last < run.size() && run[last].upper == run[i].upper)
                ++last;
            if (last - i == 1) {
                open.push_back(run[i].side);
            } else if (last - i == 2) {
                across[run[i].side] = run[i + 1].side;
                across[run[i + 1].side] = run[i].side;
            } else {
                crowded.push_back(key(lower(run[i].entry), run[i].upper));
            }
            i = last;
        }
    }

    // Each live triangle's three entries, with the lower vertex each is filed under.
    template<typename Visit>
    void eachEntry(std::size_t first, std::size_t end, Visit visit) const
    {
        for (std::size_t t = first; t < end; ++t)
            if (!m_mesh.isDead(t)) {
                const auto v = ordered(std::uint32_t(t));
                visit(std::uint32_t(3 * t), v[1]);
                visit(std::uint32_t(3 * t + 1), v[0]);
                visit(std::uint32_t(3 * t + 2), v[0]);
            }
    }

    // One counting pass files the entries by lower vertex; each vertex's few entries are
    // then ordered on their own, each triangle read once for them.
    void buildInTurn()
    {
        const std::size_t n = m_base;
        const std::size_t vertexCount = m_mesh.vertexCount();
        m_start.assign(vertexCount + 1, 0);
        eachEntry(0, n, [this](std::uint32_t, std::uint32_t lo) { ++m_start[lo + 1]; });
        for (std::size_t v = 0; v < vertexCount; ++v)
            m_start[v + 1] += m_start[v];
        std::vector<std::uint32_t> cursor(m_start.begin(), m_start.end() - 1);
        m_sides.resize(m_start.back());
        eachEntry(0, n,
                  [&](std::uint32_t entry, std::uint32_t lo) { m_sides[cursor[lo]++] = entry; });
        std::vector<std::uint32_t>().swap(cursor);
        across.assign(3 * n, none);
        std::vector<Filed> run;
        for (std::size_t v = 0; v < vertexCount; ++v)
            fileVertex(m_sides.data() + m_start[v], m_sides.data() + m_start[v + 1], run, m_open,
                       m_crowded);
    }

    void buildSideBySide()
    {
        const std::size_t n = m_base;
        const std::size_t vertexCount = m_mesh.vertexCount();
        // The entries filed under their lower vertex side by side, each vertex's run then
        // ordered by upper vertex and entry: the same order whichever thread filed first.
        constexpr std::size_t triangleBlock = std::size_t(1) << 15;
        const int triangleBlocks = int((n + triangleBlock - 1) / triangleBlock);
        const auto blockEnd
            = [n](int block) { return std::min(n, (std::size_t(block) + 1) * triangleBlock); };
        std::vector<std::uint32_t> &start = m_start;
        start.assign(vertexCount + 1, 0);
        TrelParallel::forEach(triangleBlocks, [&](int block) {
            eachEntry(std::size_t(block) * triangleBlock, blockEnd(block),
                      [&start](std::uint32_t, std::uint32_t lo) {
                          __atomic_fetch_add(&start[lo + 1], 1u, __ATOMIC_RELAXED);
                      });
        });
        for (std::size_t v = 0; v < vertexCount; ++v)
            start[v + 1] += start[v];
        std::vector<std::uint32_t> cursor(start.begin(), start.end() - 1);
        m_sides.resize(start.back());
        TrelParallel::forEach(triangleBlocks, [&](int block) {
            eachEntry(std::size_t(block) * triangleBlock, blockEnd(block),
                      [&](std::uint32_t entry, std::uint32_t lo) {
                          m_sides[__atomic_fetch_add(&cursor[lo], 1u, __ATOMIC_RELAXED)] = entry;
                      });
        });
        std::vector<std::uint32_t>().swap(cursor);
        across.assign(3 * n, none);
        constexpr std::size_t vertexBlock = std::size_t(1) << 13;
        const int vertexBlocks = int((vertexCount + vertexBlock - 1) / vertexBlock);
        std::vector<std::vector<std::uint32_t>> openIn(static_cast<std::size_t>(vertexBlocks));
        std::vector<std::vector<std::uint64_t>> crowdedIn(static_cast<std::size_t>(vertexBlocks));
        TrelParallel::forEach(vertexBlocks, [&](int block) {
            const std::size_t last = std::min(vertexCount, (std::size_t(block) + 1) * vertexBlock);
            std::vector<Filed> run;
            for (std::size_t v = std::size_t(block) * vertexBlock; v < last; ++v)
                fileVertex(m_sides.data() + start[v], m_sides.data() + start[v + 1], run,
                           openIn[std::size_t(block)], crowdedIn[std::size_t(block)]);
        });
        for (int block = 0; block < vertexBlocks; ++block) {
            m_open.insert(m_open.end(), openIn[std::size_t(block)].begin(),
                          openIn[std::size_t(block)].end());
            m_crowded.insert(m_crowded.end(), crowdedIn[std::size_t(block)].begin(),
                             crowdedIn[std::size_t(block)].end());
        }
    }

    const Mesh &m_mesh;
    bool m_built = false;
    std::size_t m_base = 0;             // triangles of the built part
    std::size_t m_filed = 0;            // triangles the table knows of
    std::vector<std::uint32_t> m_start; // per lower vertex, into m_sides
    std::vector<std::uint32_t> m_sides; // entries of the built part
    std::vector<Added> m_added;         // entries of triangles added since, by edge
    // Candidates, checked when read: a side alone on its edge, an edge of three or more.
    std::vector<std::uint32_t> m_open;
    std::vector<std::uint64_t> m_crowded;
    std::vector<std::uint32_t> m_scratch;
};
