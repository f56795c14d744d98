/*
 * Converts between the raw exchange mesh and the kernel's Mesh, merges two meshes, and tests
 * whether a mesh is closed. Triangles refer to vertices by position in verts, so a merge must
 * shift the appended indices, and limits, when not empty, must stay parallel to verts.
 */
#include "boolean/KernelMesh.h"

namespace trelbool {

// Indices are copied unchecked and must lie below the vertex count, since createEGraphCache uses
// them to pick a vertex's list.
Mesh::Mesh(const CorkRawMesh &raw)
{
    verts = raw.vertices;
    tris.resize(raw.triangles.size());
    for (std::size_t i = 0; i < raw.triangles.size(); ++i) {
        const CorkTriangle &r = raw.triangles[i];
        tris[i].data.boolLabel = r.boolLabel;
        tris[i].a = r.a;
        tris[i].b = r.b;
        tris[i].c = r.c;
    }
}

Mesh::~Mesh() = default;

CorkRawMesh Mesh::raw() const
{
    CorkRawMesh result;
    result.vertices = verts;
    result.triangles.resize(tris.size());
    for (std::size_t i = 0; i < tris.size(); ++i) {
        CorkTriangle &r = result.triangles[i];
        r.boolLabel = tris[i].data.boolLabel;
        r.a = tris[i].a;
        r.b = tris[i].b;
        r.c = tris[i].c;
    }
    return result;
}

void Mesh::disjointUnion(const Mesh &other)
{
    // Taken before verts grows: with 4 vertices here, other's triangle (0, 1, 2) becomes (4, 5,
    // 6). The limits are also filled first, while verts.size() is still the old count.
    const std::uint32_t offset = std::uint32_t(verts.size());
    if (!limits.empty() || !other.limits.empty()) {
        // A mesh without limits has them where its vertices are; the lists
        // are grown in place.
        if (limits.empty()) {
            limits.resize(verts.size());
            for (std::size_t i = 0; i < verts.size(); ++i)
                limits[i].position = verts[i].position;
        }
        if (other.limits.empty()) {
            limits.resize(offset + other.verts.size());
            for (std::size_t i = 0; i < other.verts.size(); ++i)
                limits[offset + i].position = other.verts[i].position;
        } else {
            limits.insert(limits.end(), other.limits.begin(), other.limits.end());
        }
    }
    verts.insert(verts.end(), other.verts.begin(), other.verts.end());
    const std::size_t first = tris.size();
    tris.insert(tris.end(), other.tris.begin(), other.tris.end());
    for (std::size_t i = first; i < tris.size(); ++i) {
        tris[i].a += offset;
        tris[i].b += offset;
        tris[i].c += offset;
    }
}

// Each triangle adds 1 to its directed edges and takes 1 from their reverses. A lone triangle (0,
// 1, 2) leaves +1 at 0-1, so it is open; a neighbour running 1-0 brings that back to 0. An edge
// shared by four triangles passes if two run each way, and a mesh without triangles counts as
// closed.
bool Mesh::isClosed() const
{
    EGraphCache<int> cache = createEGraphCache<int>();
    for (const Tri &t : tris) {
        cache(t.a, t.b).data++;
        cache(t.b, t.c).data++;
        cache(t.c, t.a).data++;
        cache(t.b, t.a).data--;
        cache(t.c, t.b).data--;
        cache(t.a, t.c).data--;
    }
    for (const auto &list : cache.skeleton)
        for (const auto &entry : list)
            if (entry.data != 0)
                return false;
    return true;
}

} // namespace trelbool
