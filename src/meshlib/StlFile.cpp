/*
 * Keeps the facet list, the link list and the statistics of a store in step. The facet count in
 * the statistics leads: set it first, then call stl_allocate for blank records or stl_reallocate
 * to keep those already there. stl_validate checks that the sizes agree. The normal helpers share
 * one length limit, below which the result is zero.
 */
#include "meshlib/StlFile.h"

#include <cmath>
#include <cstring>

void stl_statistics::reset()
{
    std::memset(header, 0, sizeof header);
    type = binary;
    number_of_facets = 0;
    // Zero extents are no neutral start for a minimum or maximum, so a reader has to seed them
    // from its first facet.
    max = min = size = stl_vertex::Zero();
    bounding_diagonal = 0.f;
    shortest_edge_extent = 0.f;
    volume = -1.f;
    connected_edge_count = 0;
    facets_with_1_connected_edge = 0;
    facets_with_2_connected_edges = 0;
    facets_with_3_connected_edges = 0;
    facets_with_1_disconnected_edge = 0;
    facets_with_2_disconnected_edges = 0;
    facets_with_3_disconnected_edges = 0;
    original_number_of_facets = 0;
    edges_fixed = 0;
    degenerate_facets = 0;
    facets_removed = 0;
    facets_added = 0;
    facets_reversed = 0;
    backwards_edges = 0;
    normals_fixed = 0;
    number_of_parts = 0;
}

stl_vertex stl_normalized(const stl_vertex &v)
{
    // Summed in double because squares soon leave the float range: a component of 1e-30 squares to
    // 1e-60, which a float would round to 0.
    const double length = std::sqrt(double(v.x()) * double(v.x()) + double(v.y()) * double(v.y())
                                    + double(v.z()) * double(v.z()));
    if (length < 1e-12)
        return stl_vertex::Zero();
    return v * float(1. / length);
}

stl_vertex stl_facet_normal(const stl_facet &facet)
{
    const stl_vertex n
        = (facet.vertex[1] - facet.vertex[0]).cross(facet.vertex[2] - facet.vertex[0]);
    return stl_normalized(n);
}

void stl_allocate(stl_file *stl)
{
    // Headroom for the facets a repair adds, so that filling a few holes does not copy the
    // whole store into a list twice its size.
    const size_t room = size_t(stl->stats.number_of_facets) + stl->stats.number_of_facets / 64 + 16;
    // Clearing first leaves reserve no old records to move. For 6400 facets the room is 6400 + 100
    // + 16 = 6516.
    stl->facet_start.clear();
    stl->neighbors_start.clear();
    stl->facet_start.reserve(room);
    stl->neighbors_start.reserve(room);
    stl->facet_start.assign(stl->stats.number_of_facets, stl_zero_facet());
    stl->neighbors_start.assign(stl->stats.number_of_facets, stl_neighbors());
}

void stl_reallocate(stl_file *stl)
{
    stl->facet_start.resize(stl->stats.number_of_facets, stl_zero_facet());
    stl->neighbors_start.resize(stl->stats.number_of_facets, stl_neighbors());
}

bool stl_validate(const stl_file *stl, const indexed_triangle_set &its)
{
    const size_t facets = stl->stats.number_of_facets;
    // The shared set may be wholly empty; once filled, it needs one triangle per facet. Only sizes
    // are compared, not index values.
    return !stl->facet_start.empty() && stl->facet_start.size() == facets
           && stl->neighbors_start.size() == facets && !stl->neighbors_start.empty()
           && its.indices.empty() == its.vertices.empty() && facets > 0
           && (its.vertices.empty() || its.indices.size() == facets);
}

bool stl_validate(const stl_file *stl)
{
    return stl_validate(stl, indexed_triangle_set());
}
