#pragma once

// Linked topology of a kernel mesh in pools, for local edits; commit() writes
// the edited topology back into the mesh's two lists.

#include "boolean/KernelMesh.h"
#include "boolean/Pools.h"

#include <cstdint>
#include <iosfwd>

namespace trelbool {

struct TopoVert;
struct TopoEdge;
struct TopoTri;

struct TopoVert
{
    std::uint32_t ref = 0;
    void *data = nullptr; // free for the algorithm that owns the cache
    ShortVec<TopoTri *, 8> tris;
    ShortVec<TopoEdge *, 8> edges;
};

struct TopoEdge
{
    void *data = nullptr;
    TopoVert *verts[2] = {nullptr, nullptr};
    ShortVec<TopoTri *, 2> tris;
};

// Edge k lies opposite vertex k.
struct TopoTri
{
    std::uint32_t ref = 0;
    void *data = nullptr;
    TopoVert *verts[3] = {nullptr, nullptr, nullptr};
    TopoEdge *edges[3] = {nullptr, nullptr, nullptr};
};

std::ostream &operator<<(std::ostream &out, const TopoVert &v);
std::ostream &operator<<(std::ostream &out, const TopoEdge &e);
std::ostream &operator<<(std::ostream &out, const TopoTri &t);

class TopoCache
{
public:
    // The cache does not own the mesh and must not outlive a change made to
    // the mesh around it.
    explicit TopoCache(Mesh *mesh);
    virtual ~TopoCache();
    TopoCache(const TopoCache &) = delete;
    TopoCache &operator=(const TopoCache &) = delete;

    void deleteTri(TopoTri *t);
    TopoVert *newVert();
    TopoTri *newTri();
    // A fresh edge between a and b, entered in both vertices' edge lists.
    TopoEdge *newEdge(TopoVert *a, TopoVert *b);
    void commit();

    // Triangles with a repeated corner index have no edge between two of
    // their corners; init() leaves them out (commit() then drops them).
    unsigned droppedTriangles() const { return m_dropped; }

    IterPool<TopoVert> verts;
    IterPool<TopoEdge> edges;
    IterPool<TopoTri> tris;
    Mesh *mesh;

private:
    void init();

    unsigned m_dropped = 0;
};

} // namespace trelbool
