#pragma once

// The triangle mesh of the hollowing road: the facet store, which repair works on, and its
// shared-vertex form, with the functions on indexed triangle sets. Namespace Slic3r.

#include "meshlib/BoundingBox.h"
#include "meshlib/StlFile.h"

#include <string>
#include <vector>

class QMatrix4x4;
class TrelModelData;

namespace Slic3r {

class TriangleMesh
{
public:
    TriangleMesh();
    // The scene mesh's vertices mapped by the matrix, one facet per index triple (a trailing
    // incomplete triple ignored). A corner outside the vertex array gives an empty mesh with
    // the reason in last_error().
    TriangleMesh(TrelModelData &model, const QMatrix4x4 &matrix);
    TriangleMesh(const std::vector<Vec3d> &points, const std::vector<Vec3i> &facets);
    explicit TriangleMesh(const indexed_triangle_set &its);

    // Repairs the facet store once; with update_shared_vertices it ends with the shared-vertex
    // step. False, with the mesh as it was and unrepaired, when the repair would leave no
    // facet or a broken store (last_error() says which); a mesh without facets returns at once.
    bool repair(bool update_shared_vertices = true);
    // Makes its the shared-vertex form of the repaired store; false when the store is broken.
    bool require_shared_vertices();

    bool WriteOBJFile(const char *path) const;
    bool WriteSTLFile(const char *path) const;
    bool WriteObjDataToTrelModelData(TrelModelData &target);
    bool WriteStlDataToTrelModelData(TrelModelData &target, const QMatrix4x4 &matrix);
    bool WriteStlDataToTrelModelData(TrelModelData &source, TrelModelData &target,
                                     const QMatrix4x4 &matrix);

    void translate(float x, float y, float z);
    void translate(const Vec3f &displacement);
    void merge(const TriangleMesh &other);
    BoundingBoxf3 bounding_box() const;

    size_t facets_count() const { return stl.stats.number_of_facets; }
    bool empty() const { return facets_count() == 0; }
    const std::string &last_error() const { return m_error; }

    stl_file stl;
    indexed_triangle_set its;
    bool is_repaired = false;

private:
    void fillFromTriangles(const std::vector<stl_vertex> &vertices,
                           const std::vector<stl_triangle_vertex_indices> &triangles,
                           bool keepTriangles);

    std::string m_error;
};

// Tags that pick the sequential or the thread-pool form of a loop.
struct ExecutionSeq
{
};
struct ExecutionTBB
{
};

// Vertex-to-triangle adjacency in compressed rows: the triangles of vertex v are
// faces[offsets[v]] up to faces[offsets[v + 1] - 1], ascending, once per matching corner.
class VertexFaceIndex
{
public:
    void create(const indexed_triangle_set &its);
    size_t size() const { return offsets.empty() ? 0 : offsets.size() - 1; }
    const size_t *begin(size_t vertex) const { return faces.data() + offsets[vertex]; }
    const size_t *end(size_t vertex) const { return faces.data() + offsets[vertex + 1]; }

    std::vector<size_t> offsets;
    std::vector<size_t> faces;
};

// Both return how many vertices went.
int its_merge_vertices(indexed_triangle_set &its, bool shrink_to_fit = true);
int its_compactify_vertices(indexed_triangle_set &its, bool shrink_to_fit = true);
float its_volume(const indexed_triangle_set &its);
std::vector<indexed_triangle_set> its_split(const indexed_triangle_set &its);
// Entry j of triangle i: the triangle across the edge from corner j to corner j + 1 that
// runs it the other way, or -1. The thread-pool form gives the same result, also where more
// than two triangles share an edge.
std::vector<Vec3i> its_create_neighbors_index(const indexed_triangle_set &its);
std::vector<Vec3i> its_create_neighbors_index_par(const indexed_triangle_set &its);
// A UV sphere about the origin; the angle step (radians) must be above 0.
indexed_triangle_set its_make_sphere(double radius, double fa);
TriangleMesh make_sphere(double radius, double fa);

} // namespace Slic3r
