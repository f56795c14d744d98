/*
 * Offers in-place simplification of an indexed triangle set, together with the quadric and the
 * mesh wrapper that do the work. The wrapper keeps face and vertex records beside the mesh it
 * points to, and simplify_mesh_lossless drives its other steps.
 */
#pragma once

#include "meshlib/StlFile.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace Slic3r {

// Removes vertices by quadric edge collapse where that changes the surface by no more than
// the double machine epsilon (mainly inside flat regions); borders stay where they are.
void simplify_mesh(indexed_triangle_set &its);

namespace SimplifyMesh::implementation {

// The symmetric 4 x 4 error quadric as its upper triangle by rows.
struct SymetricMatrix
{
    // The zero quadric costs nothing anywhere, so it is the start for sums.
    SymetricMatrix() { std::fill(m, m + 10, 0.0); }
    static SymetricMatrix plane(double a, double b, double c, double d);
    double det(int a11, int a12, int a13, int a21, int a22, int a23, int a31, int a32,
               int a33) const;
    // Adding quadrics adds their squared distances, so one quadric can stand for many planes.
    SymetricMatrix &operator+=(const SymetricMatrix &other)
    {
        for (int i = 0; i < 10; ++i)
            m[i] += other.m[i];
        return *this;
    }
    double m[10];
};

template<class Mesh>
class SimplifiableMesh;

template<>
class SimplifiableMesh<indexed_triangle_set>
{
public:
    // One corner of one face. face is a position in m_faceinfo, not a row of the mesh, so entries
    // go stale when faces are erased.
    struct Ref
    {
        size_t face;
        size_t corner;
    };
    struct FaceInfo
    {
        size_t idx;
        // The errors of the three edges, then their minimum.
        double err[4] = {0, 0, 0, 0};
        bool deleted = false;
        bool dirty = false;
        stl_vertex n = stl_vertex::Zero();
    };
    struct VertexInfo
    {
        size_t idx;
        // The vertex's corners are m_refs[tstart] up to m_refs[tstart + tcount - 1]; compact
        // reuses both fields for renumbering.
        size_t tstart = 0;
        size_t tcount = 0;
        bool border = false;
        SymetricMatrix q;
    };

    explicit SimplifiableMesh(indexed_triangle_set *mesh);

    void simplify_mesh_lossless(const std::function<void(int)> &progress = {});
    void update_mesh(int pass);
    double calculate_error(size_t i0, size_t i1, stl_vertex &point) const;
    bool flipped(const stl_vertex &point, size_t i0, size_t i1, const VertexInfo &v0,
                 const VertexInfo &v1, std::vector<int> &deleted) const;
    void update_triangles(size_t i0, VertexInfo &v, const std::vector<int> &deleted,
                          int &deleted_triangles);
    void compact();

    const std::vector<VertexInfo> &vertex_info() const { return m_vertexinfo; }

private:
    // Reads the mesh itself, so a collapse shows at once.
    int faceVertex(const FaceInfo &face, size_t corner) const
    {
        return m_mesh->indices[face.idx][int(corner)];
    }
    void updateFaceErrors(FaceInfo &face);
    void addBorderPlanes();

    // Not owned.
    indexed_triangle_set *m_mesh;
    std::vector<Ref> m_refs;
    std::vector<FaceInfo> m_faceinfo;
    std::vector<VertexInfo> m_vertexinfo;
};

} // namespace SimplifyMesh::implementation

} // namespace Slic3r
