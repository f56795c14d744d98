/*
 * Orients linked facets alike, brings stored normals in line with the corner order and numbers the
 * corners that linked facets share. Orientation and sharing walk neighbors_start, so the links
 * must be set first; normal values depend on the corners alone. Facets are turned through
 * reverse_facet, which updates the links on both sides but not the stored normal. Running
 * stl_fix_normal_values after stl_fix_normal_directions therefore brings the normals up to date.
 */
#include "meshlib/StlFan.h"
#include "meshlib/StlFile.h"

#include <cmath>
#include <vector>

using Slic3r::Internal::fan_step;
using Slic3r::Internal::FanStep;

namespace {

bool nearlyEqual(const stl_vertex &a, const stl_vertex &b)
{
    // A NaN component fails these comparisons, so such a normal counts as different and is
    // replaced when fix is set.
    return std::abs(a.x() - b.x()) < 0.001f && std::abs(a.y() - b.y()) < 0.001f
           && std::abs(a.z() - b.z()) < 0.001f;
}

} // namespace

bool check_normal_vector(stl_file *stl, int facet, int fix)
{
    stl_facet &f = stl->facet_start[size_t(facet)];
    const stl_vertex n = stl_facet_normal(f);
    if (nearlyEqual(n, f.normal)) {
        // A match within the tolerance still takes the computed value, even with fix at 0, and is
        // not counted.
        f.normal = n;
        return false;
    }
    const stl_vertex s = stl_normalized(f.normal);
    bool backwards = false;
    // The stored normal is scaled first so that its length does not matter: (0, 0, -2) becomes (0,
    // 0, -1), the opposite of a computed (0, 0, 1), and counts as backwards.
    if (!nearlyEqual(n, s) && nearlyEqual(n, -s))
        backwards = true;
    if (fix) {
        f.normal = n;
        ++stl->stats.normals_fixed;
    }
    return backwards;
}

void reverse_facet(stl_file *stl, int facet)
{
    ++stl->stats.facets_reversed;
    stl_facet &f = stl->facet_start[size_t(facet)];
    std::swap(f.vertex[0], f.vertex[1]);
    stl_neighbors &n = stl->neighbors_start[size_t(facet)];
    // What to add to the neighbour's opposite_vertex for our edge k: 3 toggles the same-way mark,
    // the rest follows the corner swap. Across edge 1 the neighbour holds corner 0, which becomes
    // corner 1 with the mark: 0 + 4 = 4. Turning the facet again adds 2 from edge 2, and 6 mod 6
    // restores 0.
    static const int kShift[3] = {3, 4, 2};
    for (int k = 0; k < 3; ++k) {
        const int m = n.adjacent[k];
        if (m == -1)
            continue;
        // The corner off edge e is (e + 2) mod 3, so the neighbour's edge is (corner + 1) mod 3;
        // the extra 3 drops out.
        int8_t &back
            = stl->neighbors_start[size_t(m)].opposite_vertex[(n.opposite_vertex[k] + 1) % 3];
        back = int8_t((back + kShift[k]) % 6);
    }
    // With corners 0 and 1 exchanged, the old edges 1 and 2 trade places while edge 0 stays where
    // it is.
    std::swap(n.adjacent[1], n.adjacent[2]);
    std::swap(n.opposite_vertex[1], n.opposite_vertex[2]);
    // Open edges keep their unset marker.
    for (int k = 0; k < 3; ++k)
        if (n.adjacent[k] != -1)
            n.opposite_vertex[k] = int8_t((n.opposite_vertex[k] + 3) % 6);
}

void stl_fix_normal_directions(stl_file *stl)
{
    const uint32_t facets = stl->stats.number_of_facets;
    if (facets == 0)
        return;
    // Parts are counted afresh: a store repaired again after a merge has no parts left over.
    stl->stats.number_of_parts = 0;
    std::vector<char> fixed(facets, 0);
    // The work list is a stack: the latest neighbour found is taken first.
    std::vector<int> work;
    std::vector<int> reversed;
    reversed.reserve(facets);
    uint32_t fixedCount = 0;
    // The current part's first facet and its first entry in the reversed list.
    int seed = 0;
    size_t partReversals = 0;

    const auto startPart = [&](int facet) {
        seed = facet;
        // Taken before the first facet is turned, so that undoing the part covers that reversal
        // too.
        partReversals = reversed.size();
        if (check_normal_vector(stl, facet, 0)) {
            reverse_facet(stl, facet);
            reversed.push_back(facet);
        }
        fixed[size_t(facet)] = 1;
        ++fixedCount;
    };
    // A one-sided part (no orientation fits all its facets) is left as it was: its own
    // reversals are undone, last first, and all its facets count as checked, so that the
    // parts after it are still oriented and counted.
    const auto leavePartAsItWas = [&] {
        for (size_t k = reversed.size(); k > partReversals; --k)
            reverse_facet(stl, reversed[k - 1]);
        reversed.resize(partReversals);
        work.assign(1, seed);
        while (!work.empty()) {
            const int f = work.back();
            work.pop_back();
            for (int j = 0; j < 3; ++j) {
                const int m = stl->neighbors_start[size_t(f)].adjacent[j];
                if (m != -1 && !fixed[size_t(m)]) {
                    fixed[size_t(m)] = 1;
                    ++fixedCount;
                    work.push_back(m);
                }
            }
        }
    };

    startPart(0);
    int current = 0;
    uint32_t lowestUnfixed = 0;
    for (;;) {
        bool oneSided = false;
        for (int j = 0; j < 3 && !oneSided; ++j) {
            const stl_neighbors &n = stl->neighbors_start[size_t(current)];
            const int m = n.adjacent[j];
            if (n.opposite_vertex[j] > 2 && m != -1) {
                // An unchecked neighbour can still be turned, even while it waits on the stack. A
                // checked one already agrees with its checked neighbours, so a clash with it means
                // that no orientation fits.
                if (fixed[size_t(m)]) {
                    oneSided = true;
                    break;
                }
                reverse_facet(stl, m);
                reversed.push_back(m);
            }
            if (m != -1 && !fixed[size_t(m)])
                work.push_back(m);
        }
        if (oneSided) {
            leavePartAsItWas();
        } else if (!work.empty()) {
            current = work.back();
            work.pop_back();
            // A facet can be on the stack twice, pushed from two neighbours; the flag keeps
            // fixedCount at one per facet.
            if (!fixed[size_t(current)]) {
                fixed[size_t(current)] = 1;
                ++fixedCount;
            }
            continue;
        }
        ++stl->stats.number_of_parts;
        if (fixedCount >= facets)
            return;
        // Flags are never cleared, so the search goes on from where it last stopped. It ends
        // inside the array because fixedCount < facets leaves at least one flag unset.
        while (fixed[lowestUnfixed])
            ++lowestUnfixed;
        current = int(lowestUnfixed);
        startPart(current);
    }
}

void stl_fix_normal_values(stl_file *stl)
{
    for (uint32_t i = 0; i < stl->stats.number_of_facets; ++i)
        check_normal_vector(stl, int(i), 1);
}

void stl_reverse_all_facets(stl_file *stl)
{
    for (uint32_t i = 0; i < stl->stats.number_of_facets; ++i) {
        reverse_facet(stl, int(i));
        stl->facet_start[i].normal = stl_facet_normal(stl->facet_start[i]);
    }
}

// Corners are merged along links, not by comparing coordinates: equal corners with no linked path
// round them get separate vertices.
void stl_generate_shared_vertices(stl_file *stl, indexed_triangle_set &its)
{
    const uint32_t facets = stl->stats.number_of_facets;
    its.indices.assign(facets, stl_triangle_vertex_indices(-1, -1, -1));
    its.vertices.clear();
    // A closed mesh has about half as many vertices as facets (a cube: 8 for 12); this is only
    // capacity, and the list can outgrow it.
    its.vertices.reserve(facets / 2);
    std::vector<uint32_t> stamps(facets, 0);
    uint32_t stamp = 0;
    for (uint32_t i = 0; i < facets; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (its.indices[i][j] != -1)
                continue;
            const int vertex = int(its.vertices.size());
            its.vertices.push_back(stl->facet_start[i].vertex[j]);
            // A new stamp for each vertex marks the facets of this walk without clearing the
            // array; counting from 1 keeps the initial zeros from matching.
            ++stamp;
            int current = int(i);
            bool direction = false;
            bool turned = false;
            // Chosen so that fan_step gives corner j as the pivot: for j = 0, vnot 2 leads out
            // over edge 2, and the restart with vnot 1 leads out over edge 0.
            int vnot = (j + 2) % 3;
            for (;;) {
                const FanStep step = fan_step(vnot, direction);
                const int pivot = step.pivot, next_edge = step.next_edge;
                its.indices[size_t(current)][pivot] = vertex;
                stamps[size_t(current)] = stamp;
                const int next = stl->neighbors_start[size_t(current)].adjacent[next_edge];
                if (next == -1) {
                    if (turned)
                        break;
                    // Open fan: walk the other way round from the start.
                    direction = true;
                    vnot = (j + 1) % 3;
                    turned = true;
                    current = int(i);
                    continue;
                }
                // Back at the first facet the fan is closed. The stamp test also ends walks that
                // run into a facet already visited for this vertex.
                if (next == int(i) || uint32_t(next) >= facets || stamps[size_t(next)] == stamp)
                    break;
                vnot = stl->neighbors_start[size_t(current)].opposite_vertex[next_edge];
                current = next;
            }
        }
    }
}
