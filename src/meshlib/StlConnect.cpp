/*
 * Links the facets of an STL mesh along shared edges by means of a hash table. An edge waits in
 * its chain until an equal one arrives; then both facets are linked and the waiting record is
 * removed. stl_check_facets_exact drops degenerate facets, clears the links and matches edges by
 * equal coordinates. stl_check_facets_nearby then takes the edges still open, matches them by grid
 * cell and moves corners together, so it builds on the links and counts of the exact step.
 */
#include "meshlib/StlEdgeTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using Slic3r::Internal::fan_step;
using Slic3r::Internal::FanStep;

namespace {

const unsigned long kPrimes[] = {98317UL,     196613UL,    393241UL,    786433UL,    1572869UL,
                                 3145739UL,   6291469UL,   12582917UL,  25165843UL,  50331653UL,
                                 100663319UL, 201326611UL, 402653189UL, 805306457UL, 1610612741UL};

// Keys are compared as integers, so corners match exactly or not at all. memcpy reads the bits
// without breaking the aliasing rules.
uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Negative zero equals positive zero.
    return bits == 0x80000000u ? 0u : bits;
}

// Strict order by x, then y, then z. It gives an edge the same direction from whichever facet it
// is seen.
bool vertexLower(const stl_vertex &a, const stl_vertex &b)
{
    return a.x() < b.x()
           || (a.x() == b.x() && (a.y() < b.y() || (a.y() == b.y() && a.z() < b.z())));
}

// Number of the grid cell along one axis: with minimum 0 and tolerance 0.5, the value 1.3 gives
// 2.6 and so cell 2. The range test comes before the cast because converting an out-of-range float
// to an integer is undefined.
int32_t cellCoordinate(float value, float minimum, float tolerance)
{
    const float quotient = (value - minimum) / tolerance;
    // Non-finite or out-of-range quotients (NaN corners, zero tolerance) share one cell.
    if (!std::isfinite(quotient) || quotient >= 2147483648.f || quotient < -2147483648.f)
        return INT32_MIN;
    return int32_t(quotient);
}

} // namespace

// Builds the key with the lower end first, so both facets of an edge get the same key. edge_slot
// must already hold 0 to 2; a swap adds 3 to record that the facet runs the edge from upper to
// lower, so slot 1 becomes 4.
void HashEdge::load_exact(stl_file *stl, const stl_vertex *a, const stl_vertex *b)
{
    // The extent of an edge is its largest coordinate difference, and the statistics keep the
    // smallest extent seen.
    const stl_vertex d = (*a - *b).cwiseAbs();
    stl->stats.shortest_edge_extent
        = std::min(stl->stats.shortest_edge_extent, std::max(d.x(), std::max(d.y(), d.z())));
    if (!vertexLower(*a, *b)) {
        std::swap(a, b);
        edge_slot += 3;
    }
    for (int i = 0; i < 3; ++i) {
        key[i] = floatBits((*a)[i]);
        key[i + 3] = floatBits((*b)[i]);
    }
}

// Like load_exact, but the key is made of grid cells counted from stats.min, which must be set.
// Returns false when both ends share a cell: the edge then has no direction to sort by, and the
// caller leaves it out.
bool HashEdge::load_nearby(const stl_file *stl, const stl_vertex &a, const stl_vertex &b,
                           float tolerance)
{
    const stl_vertex &m = stl->stats.min;
    int32_t cellA[3], cellB[3];
    for (int i = 0; i < 3; ++i) {
        cellA[i] = cellCoordinate(a[i], m[i], tolerance);
        cellB[i] = cellCoordinate(b[i], m[i], tolerance);
    }
    if (std::equal(cellA, cellA + 3, cellB))
        return false;
    const bool aLower = std::lexicographical_compare(cellA, cellA + 3, cellB, cellB + 3);
    const int32_t *lower = aLower ? cellA : cellB;
    const int32_t *upper = aLower ? cellB : cellA;
    if (!aLower)
        edge_slot += 3;
    for (int i = 0; i < 3; ++i) {
        key[i] = uint32_t(lower[i]);
        key[i + 3] = uint32_t(upper[i]);
    }
    return true;
}

HashTableEdges::HashTableEdges(unsigned long number_of_faces)
    : pool(sizeof(HashEdge))
{
    // One chain per two edges keeps chains short; equal edges meet in one chain in the order
    // they came whatever its length, so the size changes the speed, never the links.
    const unsigned long wanted = number_of_faces * 3 / 2;
    // The largest prime stays in use if none reaches the wanted size. For 100000 facets, 150000
    // chains are wanted and 196613 are taken.
    chain_count = kPrimes[std::size(kPrimes) - 1];
    for (unsigned long prime : kPrimes) {
        if (prime >= wanted) {
            chain_count = prime;
            break;
        }
    }
    std::memset(&tail, 0, sizeof tail);
    // One shared end marker closes all chains, so an empty chain points to it instead of being
    // null.
    tail.next = &tail;
    chains.assign(chain_count, &tail);
}

HashTableEdges::~HashTableEdges() = default;

// Equal keys must reach the same chain. Different keys may share one, since insert_edge compares
// the edges themselves.
size_t HashTableEdges::hash(const HashEdge &edge) const
{
    const uint32_t first = edge.key[0] / 11 + edge.key[1] / 7 + edge.key[2] / 3;
    const uint32_t second = edge.key[3] / 11 + edge.key[4] / 7 + edge.key[5] / 3;
    return size_t((first ^ second) % uint32_t(chain_count));
}

HashEdge *HashTableEdges::newEdge(const HashEdge &edge)
{
    auto *record = static_cast<HashEdge *>(pool.malloc());
    *record = edge;
    return record;
}

void HashTableEdges::freeEdge(HashEdge *edge)
{
    pool.free(edge);
}

// Either pairs the edge with an equal waiting one or appends it to its chain. A matched record
// leaves the chain, so edges pair off two at a time in order of arrival: of four equal edges, the
// first joins the second and the third joins the fourth.
template<typename MatchNeighbors>
void HashTableEdges::insert_edge(stl_file *stl, const HashEdge &edge, MatchNeighbors match)
{
    // A reference, so that assigning to head changes the chain's start in the table.
    HashEdge *&head = chains[hash(edge)];
    if (head == &tail) {
        HashEdge *record = newEdge(edge);
        record->next = &tail;
        head = record;
        return;
    }
    if (edge == *head) {
        match(stl, edge, *head);
        HashEdge *matched = head;
        head = head->next;
        freeEdge(matched);
        return;
    }
    // The head has been compared already. Looking one record ahead keeps the predecessor at hand,
    // which is needed to unlink a match.
    for (HashEdge *link = head;; link = link->next) {
        if (link->next == &tail) {
            HashEdge *record = newEdge(edge);
            record->next = &tail;
            link->next = record;
            return;
        }
        if (edge == *link->next) {
            match(stl, edge, *link->next);
            HashEdge *matched = link->next;
            link->next = matched->next;
            freeEdge(matched);
            return;
        }
    }
}

void HashTableEdges::insert_edge_exact(stl_file *stl, const HashEdge &edge)
{
    insert_edge(stl, edge, &HashTableEdges::record_neighbors);
}

void HashTableEdges::insert_edge_nearby(stl_file *stl, const HashEdge &edge)
{
    insert_edge(stl, edge, &HashTableEdges::match_neighbors_nearby);
}

// Links both facets to each other. edge_slot % 3 is the edge and (edge_slot + 2) % 3 the corner
// off it: slot 4 is edge 1, between corners 1 and 2, with corner 0 opposite.
void HashTableEdges::record_neighbors(stl_file *stl, const HashEdge &a, const HashEdge &b)
{
    stl_neighbors &na = stl->neighbors_start[size_t(a.facet)];
    stl_neighbors &nb = stl->neighbors_start[size_t(b.facet)];
    const int slotA = a.edge_slot % 3, slotB = b.edge_slot % 3;
    na.adjacent[slotA] = b.facet;
    na.opposite_vertex[slotA] = int8_t((b.edge_slot + 2) % 3);
    nb.adjacent[slotB] = a.facet;
    nb.opposite_vertex[slotB] = int8_t((a.edge_slot + 2) % 3);
    // Facets with matching orientation run their common edge in opposite directions, so one slot
    // is below 3 and the other is not. If both are on the same side, the added 3 marks the
    // neighbor as turned over.
    if ((a.edge_slot < 3) == (b.edge_slot < 3)) {
        na.opposite_vertex[slotA] += 3;
        nb.opposite_vertex[slotB] += 3;
    }
    stl_statistics &stats = stl->stats;
    stats.connected_edge_count += 2;
    // Runs after the link is stored, so a facet is counted again at each new link. The counters
    // are therefore cumulative: a facet with three neighbors appears in all three.
    for (const stl_neighbors *n : {&na, &nb}) {
        switch (n->num_neighbors()) {
        case 1:
            ++stats.facets_with_1_connected_edge;
            break;
        case 2:
            ++stats.facets_with_2_connected_edges;
            break;
        case 3:
            ++stats.facets_with_3_connected_edges;
            break;
        default:
            break;
        }
    }
}

namespace {

// Moves corner `corner` of facet f onto point, and the same corner of every facet of the fan
// around it, walking from the edge that was just linked.
void moveFanCorner(stl_file *stl, int f, int corner, int edge_slot, const stl_vertex &point)
{
    // Starts from the corner off the linked edge. The added 3 tells which end of the edge is the
    // pivot: for slot 0 and corner 1, vnot is 2, (2 + 2) % 3 is 1, and vnot becomes 5.
    int vnot = (edge_slot + 2) % 3;
    if ((vnot + 2) % 3 == corner)
        vnot += 3;
    bool direction = false;
    int current = f;
    // Links are symmetric, so the walk comes back to f or ends at an open edge; the bound
    // only guards against links that some caller left inconsistent.
    for (size_t steps = 0; steps <= stl->facet_start.size(); ++steps) {
        const FanStep step = fan_step(vnot, direction);
        stl->facet_start[size_t(current)].vertex[step.pivot] = point;
        const stl_neighbors &n = stl->neighbors_start[size_t(current)];
        const int next = n.adjacent[step.next_edge];
        if (next == -1)
            return;
        // The opposite corner belongs to the link out of the current facet, so it is read before
        // moving on.
        vnot = n.opposite_vertex[step.next_edge];
        if (next == f)
            return;
        current = next;
    }
}

// Gives the corners in key order, lower end first: slot 4 yields 2, then 1. The first ends of two
// matched edges thus belong together, whichever way each facet runs.
void edgeEnds(int edge_slot, int &first, int &second)
{
    if (edge_slot < 3) {
        first = edge_slot;
        second = (edge_slot + 1) % 3;
    } else {
        first = (edge_slot + 1) % 3;
        second = edge_slot % 3;
    }
}

} // namespace

// The waiting edge b gives way: its corners, with the fans around them, move onto those of the new
// edge a.
void HashTableEdges::match_neighbors_nearby(stl_file *stl, const HashEdge &a, const HashEdge &b)
{
    record_neighbors(stl, a, b);
    int a1, a2, b1, b2;
    edgeEnds(a.edge_slot, a1, a2);
    edgeEnds(b.edge_slot, b1, b2);
    // Copies, because the walk writes to facet_start and may come through a's own facet.
    const stl_vertex target1 = stl->facet_start[size_t(a.facet)].vertex[a1];
    const stl_vertex target2 = stl->facet_start[size_t(a.facet)].vertex[a2];
    if (stl->facet_start[size_t(b.facet)].vertex[b1] != target1)
        moveFanCorner(stl, b.facet, b1, b.edge_slot, target1);
    if (stl->facet_start[size_t(b.facet)].vertex[b2] != target2)
        moveFanCorner(stl, b.facet, b2, b.edge_slot, target2);
    // Counts both sides of the edge, as connected_edge_count does.
    stl->stats.edges_fixed += 2;
}

void stl_check_facets_exact(stl_file *stl)
{
    stl_statistics &stats = stl->stats;
    stats.connected_edge_count = 0;
    stats.facets_with_1_connected_edge = 0;
    stats.facets_with_2_connected_edges = 0;
    stats.facets_with_3_connected_edges = 0;

    // Removal must come before the table is built, since the edges store facet indices. The last
    // facet fills the gap and i stays put, so that facet is tested as well; the order of facets
    // may change.
    for (uint32_t i = 0; i < stats.number_of_facets;) {
        const stl_facet &f = stl->facet_start[i];
        if (f.vertex[0] == f.vertex[1] || f.vertex[1] == f.vertex[2]
            || f.vertex[0] == f.vertex[2]) {
            stl->facet_start[i] = stl->facet_start.back();
            stl->facet_start.pop_back();
            stl->neighbors_start.pop_back();
            --stats.number_of_facets;
            ++stats.facets_removed;
            ++stats.degenerate_facets;
        } else {
            ++i;
        }
    }

    HashTableEdges table(stats.number_of_facets);
    // Links from earlier runs may name facets that were just moved or removed.
    for (stl_neighbors &n : stl->neighbors_start)
        n.reset();
    for (uint32_t i = 0; i < stats.number_of_facets; ++i) {
        const stl_facet &facet = stl->facet_start[i];
        for (int j = 0; j < 3; ++j) {
            HashEdge edge;
            edge.facet = int(i);
            edge.edge_slot = j;
            edge.load_exact(stl, &facet.vertex[j], &facet.vertex[(j + 1) % 3]);
            table.insert_edge_exact(stl, edge);
        }
    }
}

void stl_check_facets_nearby(stl_file *stl, float tolerance)
{
    const stl_statistics &stats = stl->stats;
    const int facets = int(stats.number_of_facets);
    // The counters are cumulative, so a fully linked mesh has all three equal to the number of
    // facets and nothing is left to match.
    if (stats.facets_with_1_connected_edge == facets
        && stats.facets_with_2_connected_edges == facets
        && stats.facets_with_3_connected_edges == facets)
        return;
    HashTableEdges table(stats.number_of_facets);
    for (uint32_t i = 0; i < stats.number_of_facets; ++i) {
        // Later edges of this facet use its corners as they were, even after a match moved them.
        const stl_facet facet = stl->facet_start[i];
        for (int j = 0; j < 3; ++j) {
            // An edge that already has a neighbor keeps it; just the open ones look for a partner.
            if (stl->neighbors_start[i].adjacent[j] != -1)
                continue;
            HashEdge edge;
            edge.facet = int(i);
            edge.edge_slot = j;
            // An edge shorter than the grid can tell apart stays open.
            if (edge.load_nearby(stl, facet.vertex[j], facet.vertex[(j + 1) % 3], tolerance))
                table.insert_edge_nearby(stl, edge);
        }
    }
}
