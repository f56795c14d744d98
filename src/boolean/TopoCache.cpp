/*
 * Builds the incidence of vertices, edges and triangles from a mesh and keeps it in step with
 * local edits. init() derives every record once; after that, additions append to the arrays and to
 * the mesh together, and deleteTri() only marks records dead, so ids stay valid during an edit. An
 * edge has to exist before newTri() can name it. commit() ends the edit by packing vertices and
 * triangles and renumbering what refers to them, while edge ids stay as they are.
 */
#include "boolean/TopoCache.h"

#include "boolean/KernelCancel.h"
#include "boolean/KernelError.h"

#include <ostream>
#include <utility>

namespace trelbool {

TopoCache::TopoCache(Mesh *m)
    : mesh(m)
{
    init();
}

TopoCache::~TopoCache() = default;

void TopoCache::init()
{
    const std::uint32_t nVerts = std::uint32_t(mesh->verts.size());
    const std::uint32_t nTris = std::uint32_t(mesh->tris.size());
    // A count of zero still means live, so a vertex that no triangle uses survives commit(). Only
    // deleteTri() turns a zero into deadVert.
    m_vertTris.assign(nVerts, 0);
    m_liveVerts = nVerts;
    m_triEdges.resize(nTris);

    // Each vertex's triangles in triangle order, as offsets into one list.
    Array<std::uint32_t> start(std::size_t(nVerts) + 1, 0);
    for (std::uint32_t i = 0; i < nTris; ++i) {
        const Mesh::Tri &mt = mesh->tris[i];
        // Has to come before the counting below, which uses the corners as indices into
        // m_vertTris.
        if (mt.a >= nVerts || mt.b >= nVerts || mt.c >= nVerts)
            TRELBOOL_FAIL("mesh triangle refers to a vertex out of range");
        if (mt.a == mt.b || mt.b == mt.c || mt.a == mt.c) {
            ++m_dropped;
            m_triEdges[i].e[0] = noTopo;
            continue;
        }
        ++m_liveTris;
        ++m_vertTris[mt.a];
        ++m_vertTris[mt.b];
        ++m_vertTris[mt.c];
        // The zeros are placeholders until the edge walk below stores the real ids. Anything but
        // noTopo in e[0] makes triLive() true, which the filling of the incidence list relies on.
        m_triEdges[i] = TriEdges{{0, 0, 0}};
    }
    // Running totals: counts 2, 0, 3 give start 0, 2, 2, 5, so vertex 1 has an empty range and
    // vertex 2 owns entries 2 to 4.
    for (std::uint32_t v = 0; v < nVerts; ++v)
        start[v + 1] = start[v] + m_vertTris[v];
    Array<std::uint32_t> incident(start[nVerts]);
    {
        // A copy serves as the write cursors, because start itself must stay unchanged for the
        // walk over the vertices.
        Array<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (std::uint32_t i = 0; i < nTris; ++i) {
            if (!triLive(i))
                continue;
            for (unsigned k = 0; k < 3; ++k)
                incident[fill[triVert(i, k)]++] = i;
        }
    }

    // A closed mesh has three edges for every two triangles.
    m_edges.reserve(std::size_t(m_liveTris) * 3 / 2 + 16);

    // Edge {lo, hi} belongs to vertex lo and is made when the first of its
    // triangles (in triangle order) comes up in lo's list; walking the
    // vertices in order gives every edge in the order of its lower vertex,
    // then of its first triangle.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> local;
    for (std::uint32_t i = 0; i < nVerts; ++i) {
        // Polls for cancellation at vertex 0 and then once every 4096 vertices.
        if (i % 4096 == 0)
            throwIfCancelled();
        local.clear();
        // Finds or makes the edge from i to a higher vertex. A linear search is enough, as local
        // holds only the edges made from this one vertex.
        auto edgeTo = [&](std::uint32_t other) {
            for (const auto &entry : local)
                if (entry.first == other)
                    return entry.second;
            const std::uint32_t e = newEdge(i, other);
            local.emplace_back(other, e);
            return e;
        };
        for (std::uint32_t at = start[i]; at < start[i + 1]; ++at) {
            const std::uint32_t t = incident[at];
            const Mesh::Tri &mt = mesh->tris[t];
            // Sorts the corners in three compare-and-swap steps: 7, 5, 2 becomes 5, 7, 2, then 5,
            // 2, 7, then 2, 5, 7.
            std::uint32_t lo = mt.a, mid = mt.b, hi = mt.c;
            if (lo > mid)
                std::swap(lo, mid);
            if (mid > hi)
                std::swap(mid, hi);
            if (lo > mid)
                std::swap(lo, mid);
            // Each edge is handled at its lower vertex, so a triangle enters each of its edges
            // once. With corners 2, 5, 7, vertex 2 takes {2,5} and {2,7}, vertex 5 takes {5,7} and
            // vertex 7 takes none.
            std::uint32_t found[2] = {noTopo, noTopo};
            if (i == lo) {
                found[0] = edgeTo(mid);
                found[1] = edgeTo(hi);
            } else if (i == mid) {
                found[0] = edgeTo(hi);
            }
            for (const std::uint32_t e : found) {
                if (e == noTopo)
                    continue;
                addEdgeTri(e, t);
                const std::uint32_t a = m_edges[e].verts[0], b = m_edges[e].verts[1];
                // The corner that is not on the edge lies opposite it, and its number is the slot
                // the edge belongs in.
                for (unsigned k = 0; k < 3; ++k) {
                    const std::uint32_t c = triVert(t, k);
                    if (c != a && c != b) {
                        m_triEdges[t].e[k] = e;
                        break;
                    }
                }
            }
        }
    }
}

// Moves the edge slots only. The caller has to swap the same two corners in the mesh, or edge k no
// longer lies opposite corner k.
void TopoCache::swapTriEdges(std::uint32_t t, unsigned i, unsigned j)
{
    std::swap(m_triEdges[t].e[i], m_triEdges[t].e[j]);
}

// The result points into the edge record or its side list, so it must not be used after an edit
// that changes this list or makes m_edges or m_spill grow.
TopoCache::TriList TopoCache::edgeTris(std::uint32_t e) const
{
    const EdgeRecord &r = m_edges[e];
    if (r.triCount & spilledBit) {
        const std::vector<std::uint32_t> &list = m_spill[r.tris[0]];
        return TriList{list.data(), list.data() + list.size()};
    }
    return TriList{r.tris, r.tris + r.triCount};
}

// Does not look for an edge already joining a and b; a caller that may meet one has to check
// first.
std::uint32_t TopoCache::newEdge(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t e = std::uint32_t(m_edges.size());
    m_edges.push_back(EdgeRecord{{a, b}, 0, {0, 0}});
    ++m_liveEdges;
    return e;
}

void TopoCache::reserve(std::size_t moreVerts, std::size_t moreTris, std::size_t moreEdges)
{
    m_vertTris.reserve(m_vertTris.size() + moreVerts);
    m_triEdges.reserve(m_triEdges.size() + moreTris);
    m_edges.reserve(m_edges.size() + moreEdges);
}

void TopoCache::addEdgeTri(std::uint32_t e, std::uint32_t t)
{
    EdgeRecord &r = m_edges[e];
    if (r.triCount & spilledBit) {
        m_spill[r.tris[0]].push_back(t);
        // The low bits follow the list's length; the increment leaves spilledBit set.
        ++r.triCount;
    } else if (r.triCount < 2) {
        r.tris[r.triCount++] = t;
    } else {
        // Moves the list out when a third triangle arrives. An edge with triangles 4 and 6 that
        // gains 9 gets the side list {4, 6, 9}, its tris[0] becomes that list's index and its
        // count 3 with spilledBit set.
        m_spill.push_back({r.tris[0], r.tris[1], t});
        r.tris[0] = std::uint32_t(m_spill.size() - 1);
        r.triCount = 3 | spilledBit;
    }
}

// Fills the gap with the last entry. A spilled edge stays spilled even when two or fewer triangles
// remain, and a triangle that is not in the list changes nothing.
void TopoCache::eraseEdgeTri(std::uint32_t e, std::uint32_t t)
{
    EdgeRecord &r = m_edges[e];
    if (r.triCount & spilledBit) {
        std::vector<std::uint32_t> &list = m_spill[r.tris[0]];
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == t) {
                list[i] = list.back();
                list.pop_back();
                --r.triCount;
                return;
            }
        }
        return;
    }
    for (std::uint32_t i = 0; i < r.triCount; ++i) {
        if (r.tris[i] == t) {
            r.tris[i] = r.tris[r.triCount - 1];
            --r.triCount;
            return;
        }
    }
}

// Requires a live triangle, since its edge slots are used as indices and its corner counts are
// lowered. The mesh entry itself stays until commit().
void TopoCache::deleteTri(std::uint32_t t)
{
    const std::uint32_t corner[3] = {triVert(t, 0), triVert(t, 1), triVert(t, 2)};
    const TriEdges sides = m_triEdges[t];
    for (const std::uint32_t v : corner)
        --m_vertTris[v];
    for (const std::uint32_t e : sides.e)
        eraseEdgeTri(e, t);
    for (const std::uint32_t e : sides.e) {
        // An edge goes once its last triangle has left it. The live test keeps m_liveEdges from
        // being lowered for an edge already marked dead.
        if (edgeLive(e) && edgeTris(e).empty()) {
            m_edges[e].verts[0] = m_edges[e].verts[1] = noTopo;
            --m_liveEdges;
        }
    }
    for (const std::uint32_t v : corner) {
        if (m_vertTris[v] == 0) {
            m_vertTris[v] = deadVert;
            --m_liveVerts;
        }
    }
    m_triEdges[t].e[0] = noTopo;
    --m_liveTris;
}

std::uint32_t TopoCache::newVert()
{
    const std::uint32_t v = std::uint32_t(mesh->verts.size());
    mesh->verts.push_back(CorkVertex{});
    // limits is either empty or parallel to verts, so it grows only when in use.
    if (!mesh->limits.empty())
        mesh->limits.push_back(Mesh::Limit{});
    m_vertTris.push_back(0);
    ++m_liveVerts;
    return v;
}

// Appends to the mesh and to m_triEdges together, which keeps the index t the same in both. The
// edges have to exist already, with e[k] joining the two corners other than corner k.
std::uint32_t TopoCache::newTri(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                const std::uint32_t e[3])
{
    const std::uint32_t t = std::uint32_t(mesh->tris.size());
    Mesh::Tri mt;
    mt.a = a;
    mt.b = b;
    mt.c = c;
    mesh->tris.push_back(mt);
    m_triEdges.push_back(TriEdges{{e[0], e[1], e[2]}});
    ++m_vertTris[a];
    ++m_vertTris[b];
    ++m_vertTris[c];
    for (unsigned k = 0; k < 3; ++k)
        addEdgeTri(e[k], t);
    ++m_liveTris;
    return t;
}

// Packs in place: write never passes read, so no live record is overwritten before it has been
// moved. Vertices go first because the triangles need vmap, and edges last because they need both
// maps. With vertex 1 of four dead, vmap is 0, noTopo, 1, 2.
void TopoCache::commit()
{
    std::vector<std::uint32_t> vmap(m_vertTris.size(), noTopo);
    std::uint32_t write = 0;
    for (std::uint32_t read = 0; read < m_vertTris.size(); ++read) {
        if (!vertLive(read))
            continue;
        mesh->verts[write] = mesh->verts[read];
        if (!mesh->limits.empty())
            mesh->limits[write] = mesh->limits[read];
        m_vertTris[write] = m_vertTris[read];
        vmap[read] = write++;
    }
    mesh->verts.resize(write);
    if (!mesh->limits.empty())
        mesh->limits.resize(write);
    m_vertTris.resize(write);

    std::vector<std::uint32_t> tmap(m_triEdges.size(), noTopo);
    write = 0;
    for (std::uint32_t read = 0; read < m_triEdges.size(); ++read) {
        if (!triLive(read))
            continue;
        Mesh::Tri mt = mesh->tris[read];
        mt.a = vmap[mt.a];
        mt.b = vmap[mt.b];
        mt.c = vmap[mt.c];
        mesh->tris[write] = mt;
        // Copied without a map, because edges are not packed and keep their ids.
        m_triEdges[write] = m_triEdges[read];
        tmap[read] = write++;
    }
    mesh->tris.resize(write);
    m_triEdges.resize(write);

    for (std::uint32_t e = 0; e < m_edges.size(); ++e) {
        if (!edgeLive(e))
            continue;
        // A live edge names only live vertices and triangles, since deleteTri() takes a triangle
        // out of its edges' lists; both maps therefore hold a new index for each entry.
        EdgeRecord &r = m_edges[e];
        r.verts[0] = vmap[r.verts[0]];
        r.verts[1] = vmap[r.verts[1]];
        if (r.triCount & spilledBit) {
            for (std::uint32_t &t : m_spill[r.tris[0]])
                t = tmap[t];
        } else {
            for (std::uint32_t i = 0; i < r.triCount; ++i)
                r.tris[i] = tmap[r.tris[i]];
        }
    }
}

void TopoCache::dumpVert(std::ostream &out, std::uint32_t v) const
{
    // A dead vertex holds deadVert in place of a count, so 0 is printed for it.
    out << "vert(" << v << ") t(" << (vertLive(v) ? m_vertTris[v] : 0u) << ")";
}

void TopoCache::dumpEdge(std::ostream &out, std::uint32_t e) const
{
    out << "edge(" << e << ") v(2):" << m_edges[e].verts[0] << ";" << m_edges[e].verts[1] << ";";
    const TriList list = edgeTris(e);
    out << " t(" << list.size() << "):";
    for (const std::uint32_t t : list)
        out << t << ";";
}

void TopoCache::dumpTri(std::ostream &out, std::uint32_t t) const
{
    out << "tri(" << t << ") v(3):";
    for (unsigned k = 0; k < 3; ++k)
        out << triVert(t, k) << ";";
    out << " e(3):";
    for (unsigned k = 0; k < 3; ++k)
        out << m_triEdges[t].e[k] << ";";
}

} // namespace trelbool
