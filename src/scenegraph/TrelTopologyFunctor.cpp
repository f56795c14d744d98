/*
 * Pairs the half-edges of a triangle walk by way of a linear-probing hash table. For each corner
 * the functor asks directions() for the two slots of the edge ending there, claims its own if
 * free, and links to the half-edge in the opposite one. Half-edge numbers double as indices into
 * the halfEdges vector, so halfEdgeCount must match its size when a walk begins.
 */
#include "scenegraph/TrelTopologyFunctor.h"

#include <algorithm>

namespace {

// Both directions share a key: 7 to 3 and 3 to 7 give 3 << 32 | 7.
quint64 edgeKey(quint32 a, quint32 b)
{
    return a < b ? (quint64(a) << 32 | b) : (quint64(b) << 32 | a);
}

size_t hashOf(quint64 key)
{
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    key *= 0xC4CEB9FE1A85EC53ull;
    key ^= key >> 33;
    return size_t(key);
}

} // namespace

// Needs a non-empty table whose size is a power of two, or the mask fails. The probe ends because
// directions() leaves at least a quarter of the slots empty.
size_t TrelHalfEdgeMap::slotOf(quint64 key) const
{
    const size_t mask = m_slots.size() - 1;
    size_t i = hashOf(key) & mask;
    while (m_slots[i].key != emptyKey && m_slots[i].key != key)
        i = (i + 1) & mask;
    return i;
}

void TrelHalfEdgeMap::rehash(size_t capacity)
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(capacity, Slot{emptyKey, none, none});
    for (const Slot &s : old) {
        if (s.key != emptyKey)
            m_slots[slotOf(s.key)] = s;
    }
}

void TrelHalfEdgeMap::reserve(qsizetype edges)
{
    if (edges <= 0)
        return;
    // For 100 edges, 64 slots may hold 48 and 128 may hold 96, so the capacity becomes 256.
    size_t capacity = 64;
    // Filled to at most three quarters, as in directions().
    while (capacity / 4 * 3 < size_t(edges))
        capacity *= 2;
    if (capacity > m_slots.size())
        rehash(capacity);
}

void TrelHalfEdgeMap::clear()
{
    std::vector<Slot>().swap(m_slots);
    m_used = 0;
    m_directed = 0;
}

void TrelHalfEdgeMap::prefetch(quint32 from, quint32 to) const
{
#if defined(__GNUC__)
    if (!m_slots.empty())
        __builtin_prefetch(&m_slots[hashOf(edgeKey(from, to)) & (m_slots.size() - 1)]);
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
}

qint64 TrelHalfEdgeMap::find(quint32 from, quint32 to) const
{
    if (m_slots.empty() || from == to)
        return -1;
    const Slot &s = m_slots[slotOf(edgeKey(from, to))];
    if (s.key == emptyKey)
        return -1;
    const quint32 h = from < to ? s.lowToHigh : s.highToLow;
    return h == none ? -1 : qint64(h);
}

std::pair<quint32 *, quint32 *> TrelHalfEdgeMap::directions(quint32 from, quint32 to)
{
    // Growth comes before the slot is taken, since a rehash moves the records; returned pointers
    // last only until the next one.
    if ((m_used + 1) * 4 > m_slots.size() * 3)
        rehash(std::max<size_t>(64, m_slots.size() * 2));
    const quint64 key = edgeKey(from, to);
    Slot &s = m_slots[slotOf(key)];
    if (s.key == emptyKey) {
        s.key = key;
        ++m_used;
    }
    if (from < to)
        return {&s.lowToHigh, &s.highToLow};
    return {&s.highToLow, &s.lowToHigh};
}

void TrelTopologyFunctor::operator()(unsigned a, unsigned b, unsigned c)
{
    if (a == b || b == c || a == c || !halfEdges)
        return;
    const quint32 corners[3] = {a, b, c};
    for (quint32 d = 0; d < 3; ++d) {
        const quint32 cur = corners[d];
        // Half-edge d runs from prev to cur: triangle (5, 6, 7) gives 7 to 5, 5 to 6, 6 to 7.
        const quint32 prev = corners[(d + 2) % 3];
        const quint32 h = halfEdgeCount + d;
        qint32 mirror = -1;

        auto [same, reverse] = edgeMap.directions(prev, cur);
        if (*same != TrelHalfEdgeMap::none) {
            // The same directed edge again: both faces claim one side of the edge.
            if (overlap)
                overlap->insert(*same, h);
            closed = false;
        } else {
            *same = h;
            edgeMap.noteStored();
            if (*reverse != TrelHalfEdgeMap::none && *reverse < halfEdges->size()) {
                (*halfEdges)[*reverse].mirror = qint32(h);
                mirror = qint32(*reverse);
            }
        }
        // With halfEdgeCount 3 the successors are 4, 5 and 3. A repeated edge is stored too, with
        // mirror -1.
        halfEdges->push_back(HalfEdge{cur, mirror, halfEdgeCount + (d + 1) % 3, false});
    }
    halfEdgeCount += 3;
}

bool TrelTopologyFunctor::completeClosedTest()
{
    if (closed && halfEdges) {
        // An empty list leaves closed true.
        closed = std::none_of(halfEdges->begin(), halfEdges->end(),
                              [](const HalfEdge &e) { return e.mirror < 0; });
    }
    return closed;
}
