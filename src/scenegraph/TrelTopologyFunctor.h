#pragma once

#include "scenegraph/HalfEdge.h"

#include <QMultiMap>

#include <utility>
#include <vector>

// The first half-edge of each directed edge, keyed by its two vertices. The
// order of the edges is never needed, so this is a hash table with one record
// per undirected edge holding both directions.
class TrelHalfEdgeMap
{
public:
    static constexpr quint32 none = 0xFFFFFFFFu;

    // Half-edge stored for the directed edge from -> to, or -1.
    qint64 find(quint32 from, quint32 to) const;
    bool contains(quint32 from, quint32 to) const { return find(from, to) >= 0; }
    // Number of directed edges held.
    qsizetype size() const { return m_directed; }
    bool isEmpty() const { return m_directed == 0; }
    // Room for this many undirected edges (about 1.5 per triangle of a closed mesh).
    void reserve(qsizetype edges);
    // Empties the map and gives its memory back.
    void clear();
    // A hint that the edge {from, to} will be looked up soon.
    void prefetch(quint32 from, quint32 to) const;

private:
    friend struct TrelTopologyFunctor;

    // The two direction slots of the edge {from, to}, created when missing:
    // first the one for from -> to, then the one for to -> from.
    std::pair<quint32 *, quint32 *> directions(quint32 from, quint32 to);
    void noteStored() { ++m_directed; }

    struct Slot
    {
        quint64 key; // low vertex << 32 | high vertex
        quint32 lowToHigh;
        quint32 highToLow;
    };
    static constexpr quint64 emptyKey = ~quint64(0); // no edge joins a vertex to itself

    size_t slotOf(quint64 key) const;
    void rehash(size_t capacity);

    std::vector<Slot> m_slots;
    size_t m_used = 0;
    qsizetype m_directed = 0;
};

// Builds one half-edge per corner of every triangle with three different
// vertices, pairs opposite half-edges, lists repeated directed edges in overlap
// and clears closed on them. Accumulates over walks; the owner resets the
// fields itself (outputs to null, halfEdgeCount 0, closed true, edgeMap cleared).
struct TrelTopologyFunctor
{
    void operator()(unsigned a, unsigned b, unsigned c);
    void prefetchTriangle(unsigned a, unsigned b, unsigned c) const
    {
        edgeMap.prefetch(c, a);
        edgeMap.prefetch(a, b);
        edgeMap.prefetch(b, c);
    }
    // Completes the closed-mesh test after the walk: a half-edge without a
    // partner makes the mesh open. Returns closed.
    bool completeClosedTest();

    QMultiMap<unsigned, unsigned> *overlap = nullptr;
    std::vector<HalfEdge> *halfEdges = nullptr;
    quint32 halfEdgeCount = 0;
    bool closed = true;
    TrelHalfEdgeMap edgeMap;
};
