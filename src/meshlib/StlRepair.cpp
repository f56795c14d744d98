/*
 * Runs the chosen repair steps in a fixed order: linking facets, removing, filling, orienting,
 * then measuring and verifying. The steps share the store and its counters, and each decision
 * reads the counters left by the step before. Asking for nearly any repair also turns on the exact
 * check, because the later steps work on the links it makes.
 */
#include "meshlib/StlFile.h"

#include <cstdio>

void stl_repair(stl_file *stl, bool fixall_flag, bool exact_flag, bool tolerance_flag,
                float tolerance, bool increment_flag, float increment, bool nearby_flag,
                int iterations, bool remove_unconnected_flag, bool fill_holes_flag,
                bool normal_directions_flag, bool normal_values_flag, bool reverse_all_flag,
                bool verbose_flag)
{
    stl_statistics &stats = stl->stats;
    auto say = [verbose_flag](const char *message) {
        if (verbose_flag)
            std::puts(message);
    };
    // The counters are cumulative, so the third one reaches the facet count only when each facet
    // has three neighbours. The capture by reference makes every call see current values; an empty
    // store counts as connected.
    auto allConnected
        = [&stats] { return stats.facets_with_3_connected_edges >= int(stats.number_of_facets); };

    const bool exact = fixall_flag || exact_flag || nearby_flag || remove_unconnected_flag
                       || fill_holes_flag || normal_directions_flag;
    if (exact) {
        say("Checking exact...");
        stl_check_facets_exact(stl);
        // Saved before any repair, for the report's column of original values. With 10 facets and
        // counters 9, 7 and 6, one facet has one open edge, two have two and one has three.
        stats.facets_with_1_disconnected_edge
            = stats.facets_with_2_connected_edges - stats.facets_with_3_connected_edges;
        stats.facets_with_2_disconnected_edges
            = stats.facets_with_1_connected_edge - stats.facets_with_2_connected_edges;
        stats.facets_with_3_disconnected_edges
            = int(stats.number_of_facets) - stats.facets_with_1_connected_edge;
    }

    // Values the caller did not flag as given are derived from the mesh: a bounding diagonal of
    // 200 gives an increment of 0.02.
    if (fixall_flag || nearby_flag) {
        if (!tolerance_flag)
            tolerance = stats.shortest_edge_extent;
        if (!increment_flag)
            increment = stats.bounding_diagonal / 10000.f;
    }

    // Without the exact check there are no links for a nearby pass to extend.
    if (!exact) {
    } else if (allConnected()) {
        say("All facets connected.  No nearby check necessary.");
    } else {
        int lastEdgesFixed = 0;
        for (int i = 0; i < iterations; ++i) {
            if (verbose_flag)
                std::printf("Checking nearby. Tolerance= %f Iteration=%d of %d...", tolerance,
                            i + 1, iterations);
            stl_check_facets_nearby(stl, tolerance);
            // edges_fixed is a running total, so the difference is what this pass has added.
            if (verbose_flag)
                std::printf("  Fixed %d edges.\n", stats.edges_fixed - lastEdgesFixed);
            lastEdgesFixed = stats.edges_fixed;
            // Leaves before the tolerance is raised for a pass that will not come.
            if (i + 1 == iterations)
                break;
            tolerance += increment;
            if (allConnected()) {
                say("All facets connected.  No further nearby check necessary.");
                break;
            }
        }
    }

    if (fixall_flag || remove_unconnected_flag || fill_holes_flag) {
        // This step also drops facets with equal corners, so those stay in a mesh that is fully
        // connected.
        if (!allConnected()) {
            say("Removing unconnected facets...");
            stl_remove_unconnected_facets(stl);
        } else {
            say("No unconnected need to be removed.");
        }
    }

    if (fixall_flag || fill_holes_flag) {
        // Asked again because the removal may have changed both the links and the facet count.
        if (!allConnected()) {
            say("Filling holes...");
            stl_fill_holes(stl);
        } else {
            say("No holes need to be filled.");
        }
    }

    if (reverse_all_flag) {
        say("Reversing all facets...");
        stl_reverse_all_facets(stl);
    }
    if (fixall_flag || normal_directions_flag) {
        say("Checking normal directions...");
        stl_fix_normal_directions(stl);
    }
    if (fixall_flag || normal_values_flag) {
        say("Checking normal values...");
        stl_fix_normal_values(stl);
    }
    say("Calculating volume...");
    // The volume is computed from the stored normals, so it follows the steps that may change
    // them. It can itself reverse all facets, which is why the neighbours are verified last.
    StlProcess::stl_calculate_volume(stl);
    if (exact) {
        say("Verifying neighbors...");
        StlProcess::stl_verify_neighbors_1(stl);
    }
}
