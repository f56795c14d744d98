#pragma once

// The edge table of the link steps: facet edges wait in hashed chains until an equal edge of
// another facet arrives, and both are then linked. Internal to the facet store.

#include "meshlib/StlFan.h"
#include "meshlib/StlFile.h"

#include <boost/pool/pool.hpp>

#include <cstdint>
#include <vector>

struct HashEdge
{
    // Exact key: the bit patterns of the lower end's floats, then the other end's.
    void load_exact(stl_file *stl, const stl_vertex *a, const stl_vertex *b);
    // Nearby key: the grid cells of both ends; false when they share a cell (nothing to link).
    bool load_nearby(const stl_file *stl, const stl_vertex &a, const stl_vertex &b,
                     float tolerance);

    bool operator==(const HashEdge &other) const
    {
        return facet != other.facet && key[0] == other.key[0] && key[1] == other.key[1]
               && key[2] == other.key[2] && key[3] == other.key[3] && key[4] == other.key[4]
               && key[5] == other.key[5];
    }

    uint32_t key[6];
    int facet;
    // Edge j, plus 3 when the ends were swapped to put the lower one first.
    int edge_slot;
    HashEdge *next;
};

class HashTableEdges
{
public:
    explicit HashTableEdges(unsigned long number_of_faces);
    ~HashTableEdges();
    HashTableEdges(const HashTableEdges &) = delete;
    HashTableEdges &operator=(const HashTableEdges &) = delete;

    void insert_edge_exact(stl_file *stl, const HashEdge &edge);
    void insert_edge_nearby(stl_file *stl, const HashEdge &edge);

    static void record_neighbors(stl_file *stl, const HashEdge &a, const HashEdge &b);
    static void match_neighbors_nearby(stl_file *stl, const HashEdge &a, const HashEdge &b);

private:
    template<typename MatchNeighbors>
    void insert_edge(stl_file *stl, const HashEdge &edge, MatchNeighbors match);
    size_t hash(const HashEdge &edge) const;
    HashEdge *newEdge(const HashEdge &edge);
    void freeEdge(HashEdge *edge);

    std::vector<HashEdge *> chains;
    size_t chain_count;
    HashEdge tail;
    // Records are trivially destructible, so a plain pool with unordered (constant-time)
    // frees serves; everything goes back in one piece with the table.
    boost::pool<> pool;
};
