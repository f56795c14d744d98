#pragma once

// The facet store: one record per triangle with its own corners and normal, the links from
// every facet edge to the facet across it, and the statistics that the repair steps fill.
// Plain structures and free functions; outcomes are counted in stl_statistics, file results
// are bools, diagnostics go to standard output.

#include <Eigen/Core>
#include <Eigen/Geometry>

#include <cstdint>
#include <cstdio>
#include <vector>

class QMatrix4x4;
class TrelModelData;

using stl_vertex = Eigen::Matrix<float, 3, 1, Eigen::DontAlign>;
using stl_triangle_vertex_indices = Eigen::Matrix<int, 3, 1, Eigen::DontAlign>;

struct stl_facet
{
    stl_vertex normal;
    stl_vertex vertex[3];
    char attribute[2];
};

inline stl_facet stl_zero_facet()
{
    stl_facet facet;
    facet.normal.setZero();
    for (stl_vertex &v : facet.vertex)
        v.setZero();
    facet.attribute[0] = facet.attribute[1] = 0;
    return facet;
}

// Entry j links the edge from corner j to corner (j + 1) mod 3. opposite_vertex is the
// neighbour's corner off that edge, plus 3 when both facets run the edge the same way.
struct stl_neighbors
{
    stl_neighbors() { reset(); }
    void reset()
    {
        adjacent[0] = adjacent[1] = adjacent[2] = -1;
        opposite_vertex[0] = opposite_vertex[1] = opposite_vertex[2] = -1;
    }
    int num_neighbors() const
    {
        return (adjacent[0] != -1) + (adjacent[1] != -1) + (adjacent[2] != -1);
    }

    int32_t adjacent[3];
    int8_t opposite_vertex[3];
};

enum stl_file_type { binary = 0, ascii = 1, in_memory = 2 };

struct stl_statistics
{
    stl_statistics() { reset(); }
    void reset();

    char header[81];
    stl_file_type type;
    uint32_t number_of_facets;
    stl_vertex max;
    stl_vertex min;
    stl_vertex size;
    float bounding_diagonal;
    float shortest_edge_extent;
    float volume;
    // The connected counters are cumulative: a facet with 3 links counts in all three.
    int connected_edge_count;
    int facets_with_1_connected_edge;
    int facets_with_2_connected_edges;
    int facets_with_3_connected_edges;
    int facets_with_1_disconnected_edge;
    int facets_with_2_disconnected_edges;
    int facets_with_3_disconnected_edges;
    int original_number_of_facets;
    int edges_fixed;
    int degenerate_facets;
    int facets_removed;
    int facets_added;
    int facets_reversed;
    int backwards_edges;
    int normals_fixed;
    int number_of_parts;
};

struct stl_file
{
    void clear()
    {
        facet_start.clear();
        neighbors_start.clear();
        stats.reset();
    }

    std::vector<stl_facet> facet_start;
    std::vector<stl_neighbors> neighbors_start;
    stl_statistics stats;
};

// Shared vertices and triangles indexing them; the corner order fixes the outer side.
struct indexed_triangle_set
{
    void clear()
    {
        indices.clear();
        vertices.clear();
    }

    std::vector<stl_triangle_vertex_indices> indices;
    std::vector<stl_vertex> vertices;
};

// (v1 - v0) x (v2 - v0) scaled to unit length; (0, 0, 0) for a degenerate facet.
stl_vertex stl_facet_normal(const stl_facet &facet);
// The vector scaled to unit length the same way (zero below a length of 1e-12).
stl_vertex stl_normalized(const stl_vertex &v);

// Allocation and validation.
void stl_allocate(stl_file *stl);
void stl_reallocate(stl_file *stl);
bool stl_validate(const stl_file *stl);
bool stl_validate(const stl_file *stl, const indexed_triangle_set &its);

// Reading: ASCII or binary by the content; the facet count comes from the file size (binary)
// or the line count (ASCII), never from the header count.
bool stl_open(stl_file *stl, const char *path);

// Writers: true when the file could be opened for writing.
bool stl_write_ascii(stl_file *stl, const char *path, const char *label);
bool its_write_stl(stl_file *stl, const char *path);
bool stl_write_binary(stl_file *stl, const char *path, const char *label);
bool its_write_off(const indexed_triangle_set &its, const char *path);
bool its_write_vrml(const indexed_triangle_set &its, const char *path);
bool its_write_obj(const indexed_triangle_set &its, const char *path);
bool stl_write_dxf(stl_file *stl, const char *path, const char *label);
bool stl_write_quad_object(stl_file *stl, const char *path);
bool stl_print_neighbors(stl_file *stl, const char *path);
void stl_stats_out(stl_file *stl, FILE *file, const char *input_file);
void stl_write_facet(stl_file *stl, const char *label, int facet);
void stl_write_vertex(stl_file *stl, int facet, int vertex);
void stl_write_neighbor(stl_file *stl, int facet);

// Conversions into a scene mesh; the target's normals, bounds and buffers are left to the
// caller. The first appends to the target's existing vertex, index and picked arrays (all
// three must exist); the second gives the target copies of the source's arrays followed by
// the facets; both map every corner by the matrix.
bool stl_to_trel_model_data(stl_file *stl, TrelModelData &target, const QMatrix4x4 &matrix);
bool stl_to_trel_model_data2(stl_file *stl, TrelModelData &source, TrelModelData &target,
                             const QMatrix4x4 &matrix);
bool its_write_trel_model_from_stlFormat(stl_file *stl, TrelModelData &target,
                                         const QMatrix4x4 &matrix);
bool its_write_trel_model_from_stlFormat2(stl_file *stl, TrelModelData &source,
                                          TrelModelData &target, const QMatrix4x4 &matrix);
bool its_write_trel_model(const indexed_triangle_set &its, TrelModelData &target);

// Links, removal, hole filling and normals.
void stl_check_facets_exact(stl_file *stl);
void stl_check_facets_nearby(stl_file *stl, float tolerance);
void stl_remove_unconnected_facets(stl_file *stl);
void stl_fill_holes(stl_file *stl);
void stl_add_facet(stl_file *stl, const stl_facet *facet);
void stl_fix_normal_directions(stl_file *stl);
void stl_fix_normal_values(stl_file *stl);
void stl_reverse_all_facets(stl_file *stl);
void stl_generate_shared_vertices(stl_file *stl, indexed_triangle_set &its);
// True when the stored normal points backwards; with fix, a stored normal that differs from
// the computed one is replaced and counted.
bool check_normal_vector(stl_file *stl, int facet, int fix);
void reverse_facet(stl_file *stl, int facet);

// Transforms and measures.
namespace StlProcess {
void stl_get_size(stl_file *stl);
void stl_translate_relative(stl_file *stl, float x, float y, float z);
void stl_calculate_volume(stl_file *stl);
void stl_verify_neighbors_1(stl_file *stl);
} // namespace StlProcess

void stl_translate(stl_file *stl, float x, float y, float z);
void stl_scale_versor(stl_file *stl, const stl_vertex &versor);
void stl_rotate_x(stl_file *stl, float angle);
void stl_rotate_y(stl_file *stl, float angle);
void stl_rotate_z(stl_file *stl, float angle);
void its_rotate_x(indexed_triangle_set &its, float angle);
void its_rotate_y(indexed_triangle_set &its, float angle);
void its_rotate_z(indexed_triangle_set &its, float angle);
void stl_mirror_xy(stl_file *stl);
void stl_mirror_yz(stl_file *stl);
void stl_mirror_xz(stl_file *stl);
void calculate_normals(stl_file *stl);

void stl_repair(stl_file *stl, bool fixall_flag, bool exact_flag, bool tolerance_flag,
                float tolerance, bool increment_flag, float increment, bool nearby_flag,
                int iterations, bool remove_unconnected_flag, bool fill_holes_flag,
                bool normal_directions_flag, bool normal_values_flag, bool reverse_all_flag,
                bool verbose_flag);
