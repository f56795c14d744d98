/*
 * Keeps a triangle mesh in two forms: the facet store stl, where each facet has its own corners,
 * and the indexed set its. Construction checks the corner indices and fills the store; repair()
 * connects its facets, and require_shared_vertices() builds the indexed set from the repaired
 * store. The OBJ export and the plain model export read the indexed set, the STL forms read the
 * store, so the former depend on that set having been built. A failure leaves its reason in
 * m_error.
 */
#include "meshlib/TriangleMesh.h"

#include "scene/TrelModelData.h"

#include <QMatrix4x4>

namespace Slic3r {

TriangleMesh::TriangleMesh()
{
    stl.stats.type = in_memory;
}

// The callers have checked the indices; none is tested here. Corners are copied per triangle, so a
// cube of 8 vertices and 12 triangles stores 36 corners.
void TriangleMesh::fillFromTriangles(const std::vector<stl_vertex> &vertices,
                                     const std::vector<stl_triangle_vertex_indices> &triangles,
                                     bool keepTriangles)
{
    stl.clear();
    stl.stats.type = in_memory;
    // The count must be set before stl_allocate, which sizes the facet store from it; the loop
    // below writes into that room.
    stl.stats.number_of_facets = uint32_t(triangles.size());
    stl.stats.original_number_of_facets = int(triangles.size());
    stl_allocate(&stl);
    for (size_t i = 0; i < triangles.size(); ++i) {
        stl_facet &facet = stl.facet_start[i];
        for (int k = 0; k < 3; ++k)
            facet.vertex[k] = vertices[size_t(triangles[i][k])];
        facet.normal = stl_facet_normal(facet);
    }
    // Takes the extents from the corners just stored, and bounding_box() later reads them from the
    // statistics.
    StlProcess::stl_get_size(&stl);
    its.clear();
    if (keepTriangles) {
        // Triangle numbers as given, with three corners per triangle; repair replaces both.
        its.indices = triangles;
        its.vertices.reserve(triangles.size() * 3);
        for (const stl_facet &facet : stl.facet_start)
            its.vertices.insert(its.vertices.end(), facet.vertex, facet.vertex + 3);
    }
}

namespace {

// The sign is tested before the cast to size_t. With 8 vertices 7 passes and 8 fails; an empty
// triangle list passes.
bool cornersInside(const std::vector<stl_triangle_vertex_indices> &triangles, size_t vertices)
{
    for (const stl_triangle_vertex_indices &t : triangles)
        for (int k = 0; k < 3; ++k)
            if (t[k] < 0 || size_t(t[k]) >= vertices)
                return false;
    return true;
}

} // namespace

TriangleMesh::TriangleMesh(TrelModelData &model, const QMatrix4x4 &matrix)
{
    stl.stats.type = in_memory;
    const QList<QVector3D> *vertexArray = model.getVertexArray();
    const QList<unsigned int> *indexArray = model.getIndexArray();
    if (!vertexArray || !indexArray) {
        m_error = "the scene mesh has no vertex or index array";
        return;
    }
    std::vector<stl_vertex> vertices;
    vertices.reserve(size_t(vertexArray->size()));
    for (const QVector3D &v : *vertexArray) {
        const QVector3D p = matrix.map(v);
        vertices.emplace_back(p.x(), p.y(), p.z());
    }
    std::vector<stl_triangle_vertex_indices> triangles;
    triangles.reserve(size_t(indexArray->size() / 3));
    // Whole triples only: 8 indices give two triangles and the last two are ignored.
    for (qsizetype i = 0; i + 2 < indexArray->size(); i += 3) {
        const unsigned int *c = indexArray->constData() + i;
        // Compared while still unsigned, before the narrowing to int. One bad index rejects the
        // whole mesh and leaves the store without facets.
        if (c[0] >= vertices.size() || c[1] >= vertices.size() || c[2] >= vertices.size()) {
            m_error = "a corner index lies outside the vertex array";
            return;
        }
        triangles.emplace_back(int(c[0]), int(c[1]), int(c[2]));
    }
    fillFromTriangles(vertices, triangles, true);
}

TriangleMesh::TriangleMesh(const std::vector<Vec3d> &points, const std::vector<Vec3i> &facets)
{
    stl.stats.type = in_memory;
    if (!cornersInside(facets, points.size())) {
        m_error = "a corner index lies outside the vertex array";
        return;
    }
    std::vector<stl_vertex> vertices;
    vertices.reserve(points.size());
    for (const Vec3d &p : points)
        vertices.emplace_back(p.cast<float>());
    fillFromTriangles(vertices, facets, true);
}

TriangleMesh::TriangleMesh(const indexed_triangle_set &set)
{
    stl.stats.type = in_memory;
    if (!cornersInside(set.indices, set.vertices.size())) {
        m_error = "a corner index lies outside the vertex array";
        return;
    }
    // The indexed set stays empty here, so an export that reads it needs repair(true) or
    // require_shared_vertices() first.
    fillFromTriangles(set.vertices, set.indices, false);
}

// Connects facets by exact matching, then by nearby matching, and removes unconnected ones only if
// gaps remain; normals and volume follow. The store is validated between the stages, and the first
// failure puts the saved facets back.
bool TriangleMesh::repair(bool update_shared_vertices)
{
    if (is_repaired)
        return update_shared_vertices ? require_shared_vertices() : true;
    if (stl.stats.number_of_facets == 0) {
        // An error from construction is kept, since it says why there are no facets.
        if (m_error.empty())
            m_error = "the mesh has no facets";
        return false;
    }
    // Outside input can defeat the steps (everything degenerate or unconnected): then the
    // mesh goes back as it came.
    const std::vector<stl_facet> facets = stl.facet_start;
    const stl_statistics stats = stl.stats;
    auto fail = [&](const char *step) {
        stl.facet_start = facets;
        // Neighbour links name facets by number and may describe the abandoned state, so they
        // return to their defaults along with the restored facets.
        stl.neighbors_start.assign(facets.size(), stl_neighbors());
        stl.stats = stats;
        m_error = std::string("repair left no valid facet store after ") + step;
        return false;
    };
    stl_statistics &s = stl.stats;
    auto allConnected = [&s] { return s.facets_with_3_connected_edges >= int(s.number_of_facets); };

    stl_check_facets_exact(&stl);
    if (!stl_validate(&stl))
        return fail("the exact check");
    // The connected counts are cumulative: a facet with three connected edges is also counted
    // under two and one. With 100 facets and counts of 98, 95 and 90 for one, two and three edges,
    // 5 lack one edge, 3 lack two and 2 lack all three, which with the 90 makes 100.
    s.facets_with_1_disconnected_edge
        = s.facets_with_2_connected_edges - s.facets_with_3_connected_edges;
    s.facets_with_2_disconnected_edges
        = s.facets_with_1_connected_edge - s.facets_with_2_connected_edges;
    s.facets_with_3_disconnected_edges = int(s.number_of_facets) - s.facets_with_1_connected_edge;

    if (!allConnected()) {
        const float tolerance = s.shortest_edge_extent;
        const float diagonal = s.bounding_diagonal;
        stl_check_facets_nearby(&stl, tolerance);
        // The second try widens the tolerance by a ten-thousandth of the diagonal: a shortest edge
        // of 0.1 and a diagonal of 200 give 0.12.
        if (!allConnected())
            stl_check_facets_nearby(&stl, tolerance + diagonal / 10000.f);
        if (!stl_validate(&stl))
            return fail("the nearby check");
    }
    if (!allConnected()) {
        stl_remove_unconnected_facets(&stl);
        if (!stl_validate(&stl))
            return fail("removing unconnected facets");
    }
    // Directions come before values and volume, because turning a facet round reverses its normal
    // and the sign of its share in a signed volume.
    stl_fix_normal_directions(&stl);
    stl_fix_normal_values(&stl);
    StlProcess::stl_calculate_volume(&stl);
    StlProcess::stl_verify_neighbors_1(&stl);
    if (!stl_validate(&stl))
        return fail("fixing the normals");

    // Must be set before the call below: require_shared_vertices() calls repair() on an unrepaired
    // mesh, and the two would otherwise call each other without end.
    is_repaired = true;
    m_error.clear();
    // Emptied so that require_shared_vertices() builds a new set; it keeps one that already has
    // vertices.
    its.clear();
    return update_shared_vertices ? require_shared_vertices() : true;
}

bool TriangleMesh::require_shared_vertices()
{
    if (!stl_validate(&stl)) {
        m_error = "the facet store is empty or broken";
        return false;
    }
    // repair(true) comes back into this function with the flag set and then does the building.
    if (!is_repaired)
        return repair(true);
    if (its.vertices.empty())
        stl_generate_shared_vertices(&stl, its);
    if (!stl_validate(&stl, its)) {
        m_error = "the shared vertices do not match the facet store";
        return false;
    }
    return true;
}

bool TriangleMesh::WriteOBJFile(const char *path) const
{
    return its_write_obj(its, path);
}

bool TriangleMesh::WriteSTLFile(const char *path) const
{
    // The writer only reads the store.
    return its_write_stl(const_cast<stl_file *>(&stl), path);
}

bool TriangleMesh::WriteObjDataToTrelModelData(TrelModelData &target)
{
    return its_write_trel_model(its, target);
}

bool TriangleMesh::WriteStlDataToTrelModelData(TrelModelData &target, const QMatrix4x4 &matrix)
{
    return its_write_trel_model_from_stlFormat(&stl, target, matrix);
}

bool TriangleMesh::WriteStlDataToTrelModelData(TrelModelData &source, TrelModelData &target,
                                               const QMatrix4x4 &matrix)
{
    return its_write_trel_model_from_stlFormat2(&stl, source, target, matrix);
}

// Moves both forms by the same shift, so an indexed set already built stays valid and the repaired
// state is kept.
void TriangleMesh::translate(float x, float y, float z)
{
    if (x == 0.f && y == 0.f && z == 0.f)
        return;
    StlProcess::stl_translate_relative(&stl, x, y, z);
    const stl_vertex shift(x, y, z);
    for (stl_vertex &v : its.vertices)
        v += shift;
}

void TriangleMesh::translate(const Vec3f &displacement)
{
    translate(displacement.x(), displacement.y(), displacement.z());
}

void TriangleMesh::merge(const TriangleMesh &other)
{
    // The indexed set and the neighbour links cover only the facets from before, so both the set
    // and the repaired state are given up.
    its.clear();
    is_repaired = false;
    const size_t own = stl.facet_start.size();
    stl.stats.number_of_facets += other.stl.stats.number_of_facets;
    stl.stats.original_number_of_facets = int(stl.stats.number_of_facets);
    stl_reallocate(&stl);
    // The other mesh's facets go behind the own ones: 12 and 20 facets make 32, with the added
    // ones at 12 to 31.
    for (size_t i = 0; i < other.stl.facet_start.size() && own + i < stl.facet_start.size(); ++i)
        stl.facet_start[own + i] = other.stl.facet_start[i];
    StlProcess::stl_get_size(&stl);
}

BoundingBoxf3 TriangleMesh::bounding_box() const
{
    BoundingBoxf3 box;
    box.min = stl.stats.min.cast<double>();
    box.max = stl.stats.max.cast<double>();
    box.defined = true;
    return box;
}

TriangleMesh make_sphere(double radius, double fa)
{
    TriangleMesh mesh(its_make_sphere(radius, fa));
    // Construction from an indexed set fills only the facet store; this also builds the shared
    // vertices when it succeeds.
    mesh.repair(true);
    return mesh;
}

} // namespace Slic3r
