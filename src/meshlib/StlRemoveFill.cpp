/*
 * Takes out facets with two equal corners and facets with no neighbour, and closes holes by adding
 * facets one at a time. Edge k of a facet runs from corner k to corner k + 1; adjacent[k] is the
 * facet across it or -1, and opposite_vertex[k] is that facet's corner off the edge, plus 3 when
 * the two facets wind in opposite senses. Removal and filling both depend on links made earlier.
 * The facet list, the neighbour list and the counters in stats change together, so an index always
 * means the same facet in both lists.
 */
#include "meshlib/StlEdgeTable.h"

#include <cstring>

using Slic3r::Internal::fan_step;
using Slic3r::Internal::FanStep;

namespace {

// The comparison is exact, so corners that are merely very close still count as different.
bool hasEqualCorners(const stl_facet &f)
{
    return f.vertex[0] == f.vertex[1] || f.vertex[0] == f.vertex[2] || f.vertex[1] == f.vertex[2];
}

// One link less for a facet that has `links` of them (the counters are cumulative).
void lowerCounter(stl_statistics &stats, int links)
{
    // A facet with three links is counted in all three counters, so going from 3 to 2 lowers only
    // the highest one it reaches.
    if (links == 3)
        --stats.facets_with_3_connected_edges;
    else if (links == 2)
        --stats.facets_with_2_connected_edges;
    else if (links == 1)
        --stats.facets_with_1_connected_edge;
}

// Reads the links as they stand, so it has to run before the link in question is cleared.
void lowerCounterOf(stl_file *stl, int facet)
{
    lowerCounter(stl->stats, stl->neighbors_start[size_t(facet)].num_neighbors());
}

// Fills the gap at f with the last facet, so removal takes constant time but changes that facet's
// index. A caller looping over indices must look at f again afterwards. Facets that pointed to f
// must have been relinked before.
void removeFacet(stl_file *stl, int f)
{
    stl_statistics &stats = stl->stats;
    ++stats.facets_removed;
    // The facet leaves every counter it was part of: with two links it lowers the first two and
    // leaves the third.
    const int links = stl->neighbors_start[size_t(f)].num_neighbors();
    if (links >= 1)
        --stats.facets_with_1_connected_edge;
    if (links >= 2)
        --stats.facets_with_2_connected_edges;
    if (links >= 3)
        --stats.facets_with_3_connected_edges;
    --stats.number_of_facets;
    const int last = int(stats.number_of_facets);
    if (f < last) {
        stl->facet_start[size_t(f)] = stl->facet_start[size_t(last)];
        stl->neighbors_start[size_t(f)] = stl->neighbors_start[size_t(last)];
        const stl_neighbors &moved = stl->neighbors_start[size_t(f)];
        // The neighbours of the moved facet still hold its old index. The edge opposite corner w
        // starts at corner w + 1, so that slot is (w + 1) % 3; the modulo also drops the winding
        // mark, and w = 4 gives slot 2 just as w = 1 does.
        for (int k = 0; k < 3; ++k) {
            const int m = moved.adjacent[k];
            if (m != -1 && m != last)
                stl->neighbors_start[size_t(m)].adjacent[(moved.opposite_vertex[k] + 1) % 3] = f;
        }
    }
    stl->facet_start.pop_back();
    stl->neighbors_start.pop_back();
}

// Removes a facet with two equal corners and joins the two facets across its other edges.
void removeDegenerate(stl_file *stl, int f)
{
    const stl_facet &facet = stl->facet_start[size_t(f)];
    stl_neighbors &self = stl->neighbors_start[size_t(f)];
    // c is the edge of zero length. With all three corners equal any edge would do, and one
    // without a neighbour is preferred, so that the two remaining links can be joined.
    int c;
    if (facet.vertex[0] == facet.vertex[1]) {
        if (facet.vertex[1] == facet.vertex[2])
            c = self.adjacent[0] == -1 ? 0 : self.adjacent[1] == -1 ? 1 : 2;
        else
            c = 0;
    } else if (facet.vertex[1] == facet.vertex[2]) {
        c = 1;
    } else {
        c = 2;
    }
    const int n1 = self.adjacent[(c + 1) % 3], n2 = self.adjacent[(c + 2) % 3],
              n3 = self.adjacent[c];
    int w1 = self.opposite_vertex[(c + 1) % 3], w2 = self.opposite_vertex[(c + 2) % 3],
        w3 = self.opposite_vertex[c];

    // With a neighbour on one side only, that neighbour gets -1 below and so loses a link. With
    // both present each swaps one link for another and the counters stay.
    if (n1 == -1 && n2 != -1)
        lowerCounterOf(stl, n2);
    if (n2 == -1 && n1 != -1)
        lowerCounterOf(stl, n1);
    if (n1 != -1 && n2 != -1) {
        // The joined link is reversed only if exactly one of the two was. Marks 4 and 5 cancel to
        // 1 and 2, while 4 and 1 become 4 and 4, so both sides agree.
        if (w1 > 2 && w2 > 2) {
            w1 -= 3;
            w2 -= 3;
        } else if (w1 > 2) {
            w2 += 3;
        } else if (w2 > 2) {
            w1 += 3;
        }
    }
    if (n1 != -1 && n1 == n2) {
        // Both sides lead to one facet, which loses both links: count each loss, or the
        // counters claim a link it no longer has and an unconnected facet stays.
        stl_neighbors &n = stl->neighbors_start[size_t(n1)];
        for (int slot : {(w1 + 1) % 3, (w2 + 1) % 3}) {
            // Counting comes before clearing: a facet with three links lowers the third counter on
            // the first pass and the second counter on the next. The test keeps a slot that is
            // already open from being counted again.
            if (n.adjacent[slot] != -1)
                lowerCounterOf(stl, n1);
            n.adjacent[slot] = -1;
        }
        n.opposite_vertex[(w1 + 1) % 3] = int8_t(w2);
        n.opposite_vertex[(w2 + 1) % 3] = int8_t(w1);
    } else {
        if (n1 != -1) {
            stl_neighbors &n = stl->neighbors_start[size_t(n1)];
            n.adjacent[(w1 + 1) % 3] = n2;
            n.opposite_vertex[(w1 + 1) % 3] = int8_t(w2);
        }
        if (n2 != -1) {
            stl_neighbors &n = stl->neighbors_start[size_t(n2)];
            n.adjacent[(w2 + 1) % 3] = n1;
            n.opposite_vertex[(w2 + 1) % 3] = int8_t(w1);
        }
    }
    // The facet across the collapsed edge has nothing to be joined to, so its edge becomes open.
    if (n3 != -1) {
        lowerCounterOf(stl, n3);
        stl->neighbors_start[size_t(n3)].adjacent[(w3 + 1) % 3] = -1;
    }
    removeFacet(stl, f);
}

} // namespace

// Facets with equal corners go first, because taking them out can leave others without links for
// the second pass to find. Neither loop advances after a removal, since another facet may now sit
// at the same index.
void stl_remove_unconnected_facets(stl_file *stl)
{
    stl_statistics &stats = stl->stats;
    if (stats.number_of_facets == 0)
        return;
    for (uint32_t i = 0; i < stats.number_of_facets;) {
        if (hasEqualCorners(stl->facet_start[i]))
            removeDegenerate(stl, int(i));
        else
            ++i;
    }
    // The first counter holds the facets with at least one link, so a value below the facet count
    // means some have none.
    if (stats.facets_with_1_connected_edge < int(stats.number_of_facets)) {
        for (uint32_t j = 0; j < stats.number_of_facets;) {
            if (stl->neighbors_start[j].num_neighbors() == 0)
                removeFacet(stl, int(j));
            else
                ++j;
        }
    }
}

// Appends a copy with a zero normal, leaving the caller's facet as it was. Nothing is added when
// the lists and the facet count disagree. The new facet is not linked here; its index is the old
// count.
void stl_add_facet(stl_file *stl, const stl_facet *facet)
{
    stl_statistics &stats = stl->stats;
    if (stl->facet_start.size() != stats.number_of_facets
        || stl->neighbors_start.size() != stats.number_of_facets)
        return;
    stl_facet added = *facet;
    added.normal = stl_vertex::Zero();
    stl->facet_start.push_back(added);
    stl->neighbors_start.emplace_back();
    ++stats.facets_added;
    ++stats.number_of_facets;
}

namespace {

// Enters edges of facet i into the table, each with its facet and slot. With onlyOpen set, edges
// that already have a neighbour are left out.
void insertExactEdges(stl_file *stl, HashTableEdges &table, int i, bool onlyOpen)
{
    const stl_facet facet = stl->facet_start[size_t(i)];
    for (int k = 0; k < 3; ++k) {
        if (onlyOpen && stl->neighbors_start[size_t(i)].adjacent[k] != -1)
            continue;
        HashEdge edge;
        edge.facet = i;
        edge.edge_slot = k;
        edge.load_exact(stl, &facet.vertex[k], &facet.vertex[(k + 1) % 3]);
        table.insert_edge_exact(stl, edge);
    }
}

} // namespace

// Each new facet covers two neighbouring open edges and brings one of its own, so a hole of five
// edges shrinks to four, then three, and the third facet closes it. The main loop reads the facet
// count afresh, and so also visits the facets it has added.
void stl_fill_holes(stl_file *stl)
{
    HashTableEdges table(stl->stats.number_of_facets);
    size_t openEdges = 0;
    for (uint32_t i = 0; i < stl->stats.number_of_facets; ++i) {
        openEdges += size_t(3 - stl->neighbors_start[i].num_neighbors());
        insertExactEdges(stl, table, int(i), true);
    }
    // A hole of k edges takes k - 2 facets: room for all of them spares regrowing the lists.
    stl->facet_start.reserve(stl->facet_start.size() + openEdges);
    stl->neighbors_start.reserve(stl->neighbors_start.size() + openEdges);

    for (uint32_t i = 0; i < stl->stats.number_of_facets; ++i) {
        // Both are copies because stl_add_facet appends to the lists they come from.
        const stl_facet facet = stl->facet_start[i];
        const stl_neighbors initial = stl->neighbors_start[i];
        for (int j = 0; j < 3; ++j) {
            // This looks at the current links and not at the copy, since a facet added for an
            // earlier edge may have closed this one.
            if (stl->neighbors_start[i].adjacent[j] != -1)
                continue;
            stl_facet added = stl_zero_facet();
            added.vertex[0] = facet.vertex[j];
            added.vertex[1] = facet.vertex[(j + 1) % 3];
            bool direction = initial.adjacent[(j + 2) % 3] == -1;
            int vnot = (j + 2) % 3;
            int current = int(i);
            // Walk the fan round corner j + 1 to the next open edge, which ends the hole's
            // next side. Coming back to facet i means a one-sided surface: stop filling.
            bool closed = false;
            for (size_t steps = 0;; ++steps) {
                // A walk longer than the number of facets is going round links that never lead to
                // an open edge or back to i.
                if (steps > stl->facet_start.size())
                    return;
                const int next_edge = fan_step(vnot, direction).next_edge;
                const stl_neighbors &n = stl->neighbors_start[size_t(current)];
                const int next = n.adjacent[next_edge];
                if (next == -1) {
                    // vnot may carry the winding mark, so it is reduced to a corner number before
                    // use.
                    added.vertex[2] = stl->facet_start[size_t(current)].vertex[vnot % 3];
                    closed = true;
                    break;
                }
                vnot = n.opposite_vertex[next_edge];
                current = next;
                if (current == int(i))
                    return;
            }
            if (closed) {
                stl_add_facet(stl, &added);
                insertExactEdges(stl, table, int(stl->stats.number_of_facets) - 1, false);
            }
        }
    }
}
