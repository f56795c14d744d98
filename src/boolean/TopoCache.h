#pragma once

// Topology of a kernel mesh for local edits, in flat arrays indexed like the
// mesh: vertex i and triangle i of the cache are vertex i and triangle i of
// the mesh (a triangle's corners are read from the mesh, not stored twice),
// and edges are numbered in the order they are made. A record that goes is
// only marked dead; every walk visits the live records newest first, which
// for the vertices and triangles is from the highest index down. commit()
// writes the edited topology back into the mesh's two lists.
//
// The search over a large mesh touches every vertex, edge and triangle, so
// the records carry nothing that can be found another way: a vertex keeps
// only how many live triangles use it, an edge its two vertices and its
// triangles (two in place, more in a side list), a triangle its three edges.

#include "boolean/KernelMemory.h"
#include "boolean/KernelMesh.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace trelbool {

// Neither a vertex, nor an edge, nor a triangle.
constexpr std::uint32_t noTopo = ~std::uint32_t(0);

// Edge k of a triangle lies opposite its corner k.
class TopoCache
{
public:
    // The cache does not own the mesh and must not outlive a change made to
    // the mesh around it.
    explicit TopoCache(Mesh *mesh);
    virtual ~TopoCache();
    TopoCache(const TopoCache &) = delete;
    TopoCache &operator=(const TopoCache &) = delete;

    // The triangle ids of an edge, in the order they were entered; erasing one
    // moves the last into its place.
    struct TriList
    {
        const std::uint32_t *first;
        const std::uint32_t *last;
        const std::uint32_t *begin() const { return first; }
        const std::uint32_t *end() const { return last; }
        unsigned size() const { return unsigned(last - first); }
        bool empty() const { return first == last; }
        std::uint32_t operator[](unsigned i) const { return first[i]; }
    };

    std::uint32_t triVert(std::uint32_t t, unsigned k) const
    {
        const Mesh::Tri &mt = mesh->tris[t];
        return k == 0 ? mt.a : (k == 1 ? mt.b : mt.c);
    }
    std::uint32_t triEdge(std::uint32_t t, unsigned k) const { return m_triEdges[t].e[k]; }
    // For an edit that turns a triangle over (its corners are the mesh's).
    void swapTriEdges(std::uint32_t t, unsigned i, unsigned j);
    std::uint32_t edgeVert(std::uint32_t e, unsigned k) const { return m_edges[e].verts[k]; }
    TriList edgeTris(std::uint32_t e) const;
    unsigned vertTriCount(std::uint32_t v) const { return m_vertTris[v]; }

    bool vertLive(std::uint32_t v) const { return m_vertTris[v] != deadVert; }
    bool triLive(std::uint32_t t) const { return m_triEdges[t].e[0] != noTopo; }
    bool edgeLive(std::uint32_t e) const { return m_edges[e].verts[0] != noTopo; }

    // Marks t dead, and with it each of its edges and corners that it leaves
    // without a triangle.
    void deleteTri(std::uint32_t t);
    // A vertex without triangles, appended to the mesh.
    std::uint32_t newVert();
    // A triangle appended to the mesh (label 0) with corners a, b, c and
    // edges e[k] opposite them, entered in its edges and counted at its corners.
    std::uint32_t newTri(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                         const std::uint32_t e[3]);
    // A fresh edge between a and b, without triangles yet.
    std::uint32_t newEdge(std::uint32_t a, std::uint32_t b);
    // Room for this many more of each, so that a run of additions does not
    // double the arrays.
    void reserve(std::size_t moreVerts, std::size_t moreTris, std::size_t moreEdges);
    // Enters triangle t in edge e's list.
    void addEdgeTri(std::uint32_t e, std::uint32_t t);
    // Drops dead vertices and triangles from the mesh, the live ones keeping
    // their order; the cache then describes the committed mesh.
    void commit();

    // Triangles with a repeated corner index have no edge between two of
    // their corners; init() leaves them out (commit() then drops them).
    unsigned droppedTriangles() const { return m_dropped; }

    void dumpVert(std::ostream &out, std::uint32_t v) const;
    void dumpEdge(std::ostream &out, std::uint32_t e) const;
    void dumpTri(std::ostream &out, std::uint32_t t) const;

    // The live records of one kind: how many, and a walk newest first.
    template<class Kind>
    class Records
    {
    public:
        explicit Records(const TopoCache &cache)
            : m_cache(cache)
        {}
        unsigned size() const { return Kind::live(m_cache); }
        // The action may delete the record it is given.
        template<class Action>
        void for_each(Action action) const
        {
            for (std::uint32_t i = Kind::count(m_cache); i-- > 0;)
                if (Kind::isLive(m_cache, i))
                    action(i);
        }

    private:
        const TopoCache &m_cache;
    };
    struct VertKind
    {
        static unsigned live(const TopoCache &c) { return c.m_liveVerts; }
        static std::uint32_t count(const TopoCache &c)
        {
            return std::uint32_t(c.m_vertTris.size());
        }
        static bool isLive(const TopoCache &c, std::uint32_t i) { return c.vertLive(i); }
    };
    struct EdgeKind
    {
        static unsigned live(const TopoCache &c) { return c.m_liveEdges; }
        static std::uint32_t count(const TopoCache &c) { return std::uint32_t(c.m_edges.size()); }
        static bool isLive(const TopoCache &c, std::uint32_t i) { return c.edgeLive(i); }
    };
    struct TriKind
    {
        static unsigned live(const TopoCache &c) { return c.m_liveTris; }
        static std::uint32_t count(const TopoCache &c)
        {
            return std::uint32_t(c.m_triEdges.size());
        }
        static bool isLive(const TopoCache &c, std::uint32_t i) { return c.triLive(i); }
    };

    Records<VertKind> verts{*this};
    Records<EdgeKind> edges{*this};
    Records<TriKind> tris{*this};
    Mesh *mesh;

private:
    static constexpr std::uint32_t deadVert = noTopo;

    // Once an edge has had more than two triangles, its list lives in m_spill
    // (tris[0] names it) and spilledBit is set in its count.
    static constexpr std::uint32_t spilledBit = std::uint32_t(1) << 31;
    struct EdgeRecord
    {
        std::uint32_t verts[2];
        std::uint32_t triCount;
        std::uint32_t tris[2];
    };
    struct TriEdges
    {
        std::uint32_t e[3];
    };

    void init();
    void eraseEdgeTri(std::uint32_t e, std::uint32_t t);

    template<class T>
    using Array = std::vector<T, BigAllocator<T>>;
    Array<std::uint32_t> m_vertTris; // live triangles at each vertex, deadVert once gone
    Array<EdgeRecord> m_edges;
    Array<TriEdges> m_triEdges;
    std::vector<std::vector<std::uint32_t>> m_spill; // edges of more than two triangles
    unsigned m_liveVerts = 0, m_liveEdges = 0, m_liveTris = 0;
    unsigned m_dropped = 0;
};

} // namespace trelbool
