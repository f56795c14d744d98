/*
 * Cuts the area bounded by a set of plane loops into triangles, and reports a crossing when the
 * loops touch or cross themselves or each other. The constructor lays all loops into one set of
 * arrays, where index e names both a corner and the edge from it to the next corner. A sweep from
 * high y to low keeps the edges under the sweep line sorted from left to right, finds contacts
 * between neighbours there and records diagonals that split the area into pieces monotone in y. A
 * second pass walks each piece and cuts it with a stack. It relies on the inside flags and
 * diagonals of a finished sweep, so it must run last.
 */
#include "modelio/TrelPolygonSweep.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace TrelPolygonSweep {
namespace {

// How a corner's neighbours lie in sweep order: one above and one below is Regular; both below is
// Start outside the area and Split inside it; both above is End where the area closes and Merge
// where two parts of it join. Later steps test only for Merge.
enum Kind : unsigned char { Regular, Start, Split, End, Merge };

// Thrown when the loops turn out to touch or cross, or when the sweep's state
// shows that they must have.
struct Contact
{
};
// Thrown by poll to unwind the whole run when the caller's function asks for a stop.
struct Stopped
{
};

// For one use: the arrays are filled by the constructor and used up by one run. The status
// comparator holds a pointer to this object, so a copied Sweep would compare through the original.
class Sweep
{
public:
    Sweep(const std::vector<Point> &points, const std::vector<std::vector<uint32_t>> &loops,
          const std::function<bool()> &canceled)
        : m_canceled(canceled)
        , m_status(EdgeLess{this})
    {
        for (const std::vector<uint32_t> &loop : loops) {
            // Loops share the arrays, so next and previous wrap within a loop's own block. For a
            // loop of three corners starting at index 4, the next of 6 is 4 and the previous of 4
            // is 6.
            const size_t first = m_x.size();
            for (const uint32_t id : loop) {
                if (id >= points.size())
                    continue;
                const Point &p = points[id];
                // NaN or infinity would break the strict order that the sort and the status set
                // need, so such input is reported as a crossing.
                if (!std::isfinite(p.x) || !std::isfinite(p.y))
                    throw Contact{};
                // A repeated corner would make an edge of no length, which has neither direction
                // nor sides. The loop below does the same where the last corner repeats the first.
                if (m_x.size() > first && m_x.back() == p.x && m_y.back() == p.y)
                    continue;
                m_x.push_back(p.x);
                m_y.push_back(p.y);
                m_id.push_back(id);
            }
            while (m_x.size() > first + 1 && m_x.back() == m_x[first] && m_y.back() == m_y[first]) {
                m_x.pop_back();
                m_y.pop_back();
                m_id.pop_back();
            }
            const size_t count = m_x.size() - first;
            // Fewer than three corners bound no area; the loop is taken out again so that the
            // arrays hold closed loops only.
            if (count < 3) {
                m_x.resize(first);
                m_y.resize(first);
                m_id.resize(first);
                continue;
            }
            for (size_t k = 0; k < count; ++k) {
                m_next.push_back(int(first + (k + 1) % count));
                m_prev.push_back(int(first + (k + count - 1) % count));
            }
        }
    }

    void run(std::vector<uint32_t> &triangles)
    {
        const int n = int(m_x.size());
        if (n == 0)
            return;
        m_kind.assign(size_t(n), Regular);
        m_insideRight.assign(size_t(n), 0);
        m_helper.assign(size_t(n), -1);
        m_where.resize(size_t(n));
        m_upper.resize(size_t(n));
        m_lower.resize(size_t(n));
        // Horizontal edges have an upper end too: of (0,0) and (2,0), the one with smaller x comes
        // first and is the upper. With distinct corners no edge is left without a direction.
        for (int e = 0; e < n; ++e) {
            const int a = e, b = m_next[size_t(e)];
            m_upper[size_t(e)] = higher(a, b) ? a : b;
            m_lower[size_t(e)] = higher(a, b) ? b : a;
        }
        std::vector<int> order(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            order[size_t(k)] = k;
        std::sort(order.begin(), order.end(), [this](int a, int b) { return higher(a, b); });
        // Equal positions end up next to each other after sorting, so one pass finds loops that
        // share a corner position. From here on, different indices mean different points.
        for (size_t k = 1; k < order.size(); ++k) {
            if (m_x[size_t(order[k])] == m_x[size_t(order[k - 1])]
                && m_y[size_t(order[k])] == m_y[size_t(order[k - 1])])
                throw Contact{};
        }
        for (size_t k = 0; k < order.size(); ++k) {
            poll();
            handle(order[k]);
        }
        // Each edge is inserted at its upper end and erased at its lower, so edges left over mean
        // the order was broken on the way.
        if (!m_status.empty())
            throw Contact{};
        cutIntoTriangles(triangles);
    }

private:
    struct EdgeLess
    {
        const Sweep *sweep;
        // The result depends on the two edges alone, not on the sweep's height, so entries already
        // in the set stay in order while the sweep moves on, as long as the edges do not cross.
        bool operator()(int a, int b) const { return sweep->leftOf(a, b); }
    };
    using Status = std::set<int, EdgeLess>;

    double cross(int o, int a, int b) const
    {
        return (m_x[size_t(a)] - m_x[size_t(o)]) * (m_y[size_t(b)] - m_y[size_t(o)])
               - (m_y[size_t(a)] - m_y[size_t(o)]) * (m_x[size_t(b)] - m_x[size_t(o)]);
    }
    // Sweep order: from high y to low, at one height from low x to high.
    bool higher(int a, int b) const
    {
        return m_y[size_t(a)] > m_y[size_t(b)]
               || (m_y[size_t(a)] == m_y[size_t(b)] && m_x[size_t(a)] < m_x[size_t(b)]);
    }
    // > 0: the point lies on the side of growing x of the edge.
    double side(int edge, int point) const
    {
        // For an edge from (0,2) down to (0,0) and the point (1,1) the cross product is 2, so the
        // point lies to the right.
        return cross(m_upper[size_t(edge)], m_lower[size_t(edge)], point);
    }

    // Order of two edges that both span the sweep line; the test point is
    // the upper end of the one that began later, which lies within the other's
    // height.
    bool leftOf(int a, int b) const
    {
        if (a == b)
            return false;
        const bool aFirst = higher(m_upper[size_t(a)], m_upper[size_t(b)]);
        const int base = aFirst ? a : b;
        const int other = aFirst ? b : a;
        double s = side(base, m_upper[size_t(other)]);
        // Two edges that begin at one corner give zero here, so the lower end decides which of
        // them is left.
        if (s == 0.0)
            s = side(base, m_lower[size_t(other)]);
        // Edges on one line still need distinct places, or the set would take them for the same
        // entry; the index breaks the tie.
        if (s == 0.0)
            return a < b;
        // s > 0: other lies right of base.
        return aFirst ? s > 0.0 : s < 0.0;
    }

    bool onSegment(int a, int b, int p) const
    {
        // A test of the bounding box alone, which proves contact only for a point already known to
        // lie on the line through a and b.
        return std::min(m_x[size_t(a)], m_x[size_t(b)]) <= m_x[size_t(p)]
               && m_x[size_t(p)] <= std::max(m_x[size_t(a)], m_x[size_t(b)])
               && std::min(m_y[size_t(a)], m_y[size_t(b)]) <= m_y[size_t(p)]
               && m_y[size_t(p)] <= std::max(m_y[size_t(a)], m_y[size_t(b)]);
    }

    // Any contact of two edges but the shared corner of neighbours in a loop.
    bool meet(int e, int f) const
    {
        const int a = m_upper[size_t(e)], b = m_lower[size_t(e)];
        const int c = m_upper[size_t(f)], d = m_lower[size_t(f)];
        int shared = -1, p = -1, q = -1;
        if (a == c || a == d) {
            shared = a;
            p = b;
            q = a == c ? d : c;
        } else if (b == c || b == d) {
            shared = b;
            p = a;
            q = b == c ? d : c;
        }
        if (shared >= 0) {
            // Neighbours overlap only when one folds back along the other. From a shared corner
            // (0,0), ends (2,0) and (1,0) give a dot product of 2, a contact; (2,0) and (-1,0)
            // give -2, a straight run that is allowed.
            if (cross(shared, p, q) != 0.0)
                return false;
            const double dot
                = (m_x[size_t(p)] - m_x[size_t(shared)]) * (m_x[size_t(q)] - m_x[size_t(shared)])
                  + (m_y[size_t(p)] - m_y[size_t(shared)]) * (m_y[size_t(q)] - m_y[size_t(shared)]);
            return dot > 0.0;
        }
        const double d1 = cross(a, b, c), d2 = cross(a, b, d);
        const double d3 = cross(c, d, a), d4 = cross(c, d, b);
        if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0))
            && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
            return true;
        // A zero means that an end of one edge lies on the other's line; it is a contact if it
        // also falls within that edge's box.
        return (d1 == 0.0 && onSegment(a, b, c)) || (d2 == 0.0 && onSegment(a, b, d))
               || (d3 == 0.0 && onSegment(c, d, a)) || (d4 == 0.0 && onSegment(c, d, b));
    }

    void checkAround(Status::iterator it)
    {
        // Testing neighbours is enough: two edges that cross must stand next to each other in the
        // status before the sweep reaches the crossing, and each insertion or removal tests the
        // pairs it creates.
        if (it != m_status.begin() && meet(*std::prev(it), *it))
            throw Contact{};
        const auto after = std::next(it);
        if (after != m_status.end() && meet(*it, *after))
            throw Contact{};
    }

    void insert(int edge)
    {
        const auto [it, fresh] = m_status.insert(edge);
        if (!fresh)
            throw Contact{};
        // Iterators of std::set stay valid while other entries come and go, so the place can be
        // kept and later found without comparing edges.
        m_where[size_t(edge)] = it;
    }

    void erase(int edge)
    {
        const auto it = m_where[size_t(edge)];
        const auto before = it == m_status.begin() ? m_status.end() : std::prev(it);
        const auto after = m_status.erase(it);
        // Removing an edge makes its two neighbours adjacent for the first time, so they are
        // tested here.
        if (before != m_status.end() && after != m_status.end() && meet(*before, *after))
            throw Contact{};
    }

    int leftNeighbour(int edge) const
    {
        const auto it = m_where[size_t(edge)];
        return it == m_status.begin() ? -1 : *std::prev(it);
    }

    void diagonalTo(int v, int helper)
    {
        // A Merge corner has no edge going down, so its piece would not be monotone there. The
        // next corner that finds it as helper gives it a diagonal downward.
        if (helper >= 0 && m_kind[size_t(helper)] == Merge)
            m_diagonals.push_back({v, helper});
    }

    void handle(int v)
    {
        // Inside is decided by alternation along the sweep line, not by the direction of the
        // loops. Across a square with a hole, the flags from left to right are 1, 0, 1, 0: outer
        // left, hole left, hole right, outer right. Wherever a flag is set, the helper is set with
        // it, to the latest corner that can see that edge from its right.
        const int p = m_prev[size_t(v)], n = m_next[size_t(v)];
        const int in = p, out = v; // the edges p -> v and v -> n
        const bool pAbove = higher(p, v), nAbove = higher(n, v);
        if (!pAbove && !nAbove) {
            insert(in);
            insert(out);
            // Both edges begin at v, so nothing may stand between them; an edge there would pass
            // through v.
            const bool inLeft = std::next(m_where[size_t(in)]) == m_where[size_t(out)];
            if (!inLeft && std::next(m_where[size_t(out)]) != m_where[size_t(in)])
                throw Contact{};
            const int left = inLeft ? in : out, right = inLeft ? out : in;
            checkAround(m_where[size_t(left)]);
            checkAround(m_where[size_t(right)]);
            const int outer = leftNeighbour(left);
            // The nearest edge to the left tells whether v lies in the area. If not, a new part
            // begins between the two edges; if so, v cuts the part in two, and the area goes on
            // left of the left edge and right of the right one.
            if (outer < 0 || !m_insideRight[size_t(outer)]) {
                m_kind[size_t(v)] = Start;
                m_insideRight[size_t(left)] = 1;
                m_helper[size_t(left)] = v;
            } else {
                m_kind[size_t(v)] = Split;
                // A Split corner has no edge going up, so it is joined to the helper above it
                // whatever that helper's kind.
                m_diagonals.push_back({v, m_helper[size_t(outer)]});
                m_helper[size_t(outer)] = v;
                m_insideRight[size_t(right)] = 1;
                m_helper[size_t(right)] = v;
            }
        } else if (pAbove && nAbove) {
            const bool inLeft = std::next(m_where[size_t(in)]) == m_where[size_t(out)];
            if (!inLeft && std::next(m_where[size_t(out)]) != m_where[size_t(in)])
                throw Contact{};
            const int left = inLeft ? in : out, right = inLeft ? out : in;
            // Area right of the left edge lies between the two edges and closes at v. Otherwise
            // the area lies outside both, and its two parts join below v.
            if (m_insideRight[size_t(left)]) {
                m_kind[size_t(v)] = End;
                diagonalTo(v, m_helper[size_t(left)]);
            } else {
                m_kind[size_t(v)] = Merge;
                diagonalTo(v, m_helper[size_t(right)]);
                // To be read before the erasures below, which make the stored places of both edges
                // invalid.
                const int outer = leftNeighbour(left);
                if (outer < 0 || !m_insideRight[size_t(outer)])
                    throw Contact{};
                diagonalTo(v, m_helper[size_t(outer)]);
                // With v as a Merge helper, the next corner to meet this edge's helper makes the
                // diagonal down from v.
                m_helper[size_t(outer)] = v;
            }
            erase(left);
            erase(right);
        } else {
            const int up = pAbove ? in : out, down = pAbove ? out : in;
            // The loop goes on downward through v, so the lower edge takes over the upper one's
            // side. With the area on the right, v becomes the new edge's helper; otherwise v is
            // seen from the nearest edge to the left and becomes the helper of that one.
            if (m_insideRight[size_t(up)]) {
                diagonalTo(v, m_helper[size_t(up)]);
                erase(up);
                insert(down);
                m_insideRight[size_t(down)] = 1;
                m_helper[size_t(down)] = v;
            } else {
                const int outer = leftNeighbour(up);
                if (outer < 0 || !m_insideRight[size_t(outer)])
                    throw Contact{};
                diagonalTo(v, m_helper[size_t(outer)]);
                m_helper[size_t(outer)] = v;
                erase(up);
                insert(down);
            }
            checkAround(m_where[size_t(down)]);
        }
    }

    void poll()
    {
        // The mask lets one call in 4096 through, which keeps the cost of asking low; short runs
        // end without asking. An empty function turns polling off.
        if (m_canceled && (++m_steps & 4095u) == 0 && m_canceled())
            throw Stopped{};
    }

    void addTriangle(std::vector<uint32_t> &out, int a, int b, int c) const
    {
        // Orders the corners counter-clockwise in the plane, so callers of this method need not
        // care about the order they pass; a triangle of zero area is left as it is.
        if (cross(a, b, c) < 0.0)
            std::swap(b, c);
        out.push_back(m_id[size_t(a)]);
        out.push_back(m_id[size_t(b)]);
        out.push_back(m_id[size_t(c)]);
    }

    // The monotone pieces, each walked with the area on its left, then cut by
    // the stack of the chain not yet joined.
    void cutIntoTriangles(std::vector<uint32_t> &out)
    {
        const int n = int(m_x.size());
        std::vector<std::vector<int>> around(static_cast<size_t>(n));
        for (int v = 0; v < n; ++v) {
            // Edges and diagonals become one graph, each usable in both directions.
            around[size_t(v)].push_back(m_next[size_t(v)]);
            around[size_t(v)].push_back(m_prev[size_t(v)]);
        }
        for (const auto &[a, b] : m_diagonals) {
            around[size_t(a)].push_back(b);
            around[size_t(b)].push_back(a);
        }
        std::vector<size_t> offset(size_t(n) + 1, 0);
        for (int v = 0; v < n; ++v) {
            std::vector<int> &list = around[size_t(v)];
            // Sorted by growing angle so that turn can step clockwise. A corner without diagonals
            // has two neighbours, and turn takes the other one without needing an order.
            if (list.size() > 2) {
                const double x = m_x[size_t(v)], y = m_y[size_t(v)];
                std::sort(list.begin(), list.end(), [&](int a, int b) {
                    return std::atan2(m_y[size_t(a)] - y, m_x[size_t(a)] - x)
                           < std::atan2(m_y[size_t(b)] - y, m_x[size_t(b)] - x);
                });
            }
            offset[size_t(v) + 1] = offset[size_t(v)] + list.size();
        }
        // One mark for each directed edge: offset gives where a corner's marks begin, and the
        // place in its neighbour list gives the rest.
        std::vector<char> used(offset.back(), 0);
        const auto slot = [&](int from, int to) -> size_t {
            const std::vector<int> &list = around[size_t(from)];
            for (size_t k = 0; k < list.size(); ++k) {
                if (list[k] == to)
                    return offset[size_t(from)] + k;
            }
            throw Contact{};
        };
        // The next corner of the area on the left of from -> at.
        const auto turn = [&](int from, int at) {
            const std::vector<int> &list = around[size_t(at)];
            if (list.size() == 2)
                return list[0] == from ? list[1] : list[0];
            // One step clockwise from the way back is the sharpest left turn. Arriving at (1,0)
            // from (0,0), with neighbours below, above and behind at angles of -90, 90 and 180
            // degrees, the step from 180 gives 90, so the walk goes up.
            const size_t k = slot(at, from) - offset[size_t(at)];
            return list[(k + list.size() - 1) % list.size()];
        };
        std::vector<int> piece;
        const auto walk = [&](int from, int to) {
            // A piece is met again from each of its edges; the marks let it be cut once.
            if (used[slot(from, to)])
                return;
            piece.clear();
            int a = from, b = to;
            do {
                used[slot(a, b)] = 1;
                piece.push_back(a);
                // A piece cannot have more corners than there are in all, so a longer walk would
                // not be closing; this bound ends it.
                if (piece.size() > size_t(n))
                    throw Contact{};
                const int c = turn(a, b);
                a = b;
                b = c;
            } while (a != from || b != to);
            cutMonotone(piece, out);
        };
        for (int e = 0; e < n; ++e) {
            poll();
            // Picks the direction that has the area on its left: going down, left is the side of
            // growing x. Loops may therefore run either way round.
            const int a = e, b = m_next[size_t(e)];
            // The area lies on the side of growing x of an edge with inside right.
            const bool downward = m_upper[size_t(e)] == a;
            if (bool(m_insideRight[size_t(e)]) == downward)
                walk(a, b);
            else
                walk(b, a);
        }
        // Diagonals have area on both sides, so each is walked in both directions; this reaches
        // pieces not yet walked from an edge.
        for (const auto &[a, b] : m_diagonals) {
            walk(a, b);
            walk(b, a);
        }
    }

    void cutMonotone(const std::vector<int> &piece, std::vector<uint32_t> &out)
    {
        const size_t m = piece.size();
        if (m < 3)
            return;
        if (m == 3) {
            addTriangle(out, piece[0], piece[1], piece[2]);
            return;
        }
        // The top and bottom corners divide the outline into two chains, which the loop below
        // merges into sweep order without a full sort.
        size_t top = 0, bottom = 0;
        for (size_t k = 1; k < m; ++k) {
            if (higher(piece[k], piece[top]))
                top = k;
            if (higher(piece[bottom], piece[k]))
                bottom = k;
        }
        // Counter-clockwise from the top runs down the left chain.
        std::vector<int> sorted;
        std::vector<char> onLeft;
        sorted.reserve(m);
        onLeft.reserve(m);
        sorted.push_back(piece[top]);
        onLeft.push_back(1);
        size_t l = (top + 1) % m, r = (top + m - 1) % m;
        while (sorted.size() < m) {
            const bool leftEnds = l == bottom, rightEnds = r == bottom;
            if (leftEnds && rightEnds) {
                sorted.push_back(piece[bottom]);
                onLeft.push_back(1);
                break;
            }
            const bool takeLeft = rightEnds || (!leftEnds && higher(piece[l], piece[r]));
            const int v = takeLeft ? piece[l] : piece[r];
            // Both chains must descend strictly; a corner that climbs shows that the piece is not
            // monotone, and the stack method would cut it wrongly.
            if (!higher(sorted.back(), v))
                throw Contact{};
            sorted.push_back(v);
            onLeft.push_back(takeLeft ? 1 : 0);
            if (takeLeft)
                l = (l + 1) % m;
            else
                r = (r + m - 1) % m;
        }
        if (sorted.size() != m)
            throw Contact{};
        // Holds the corners already passed that still need triangles, as positions in sorted. The
        // bottom corner is left out of the loop and joined to whatever remains, so m corners give
        // m - 2 triangles.
        std::vector<size_t> stack{0, 1};
        for (size_t j = 2; j + 1 < m; ++j) {
            // A corner on the opposite chain sees the whole stack, so a stack of s corners gives s
            // - 1 triangles; the last of them and the new corner bound what is still uncut.
            if (onLeft[j] != onLeft[stack.back()]) {
                for (size_t k = 0; k + 1 < stack.size(); ++k)
                    addTriangle(out, sorted[j], sorted[stack[k]], sorted[stack[k + 1]]);
                const size_t previous = stack.back();
                stack.assign({previous, j});
            } else {
                // On the same chain, triangles are cut back up the stack as long as the corner
                // between bends the right way. A straight or reflex corner stops this and waits on
                // the stack for a later one.
                size_t last = stack.back();
                stack.pop_back();
                while (!stack.empty()) {
                    const double turnAt = cross(sorted[stack.back()], sorted[last], sorted[j]);
                    // Left chain: a left turn at the middle corner keeps the cut inside.
                    if (onLeft[j] ? !(turnAt > 0.0) : !(turnAt < 0.0))
                        break;
                    addTriangle(out, sorted[stack.back()], sorted[last], sorted[j]);
                    last = stack.back();
                    stack.pop_back();
                }
                stack.push_back(last);
                stack.push_back(j);
            }
        }
        for (size_t k = 0; k + 1 < stack.size(); ++k)
            addTriangle(out, sorted[m - 1], sorted[stack[k]], sorted[stack[k + 1]]);
    }

    // A reference, so the caller's function must outlive the sweep.
    const std::function<bool()> &m_canceled;
    unsigned m_steps = 0;
    std::vector<double> m_x, m_y;
    std::vector<uint32_t> m_id;
    std::vector<int> m_next, m_prev;
    std::vector<Kind> m_kind;
    // Indexed by edge: 1 where the area lies on the side of growing x. Kept after an edge leaves
    // the status, since the walk of the pieces reads it.
    std::vector<char> m_insideRight;
    std::vector<int> m_helper;
    std::vector<int> m_upper, m_lower;
    std::vector<std::pair<int, int>> m_diagonals;
    Status m_status;
    std::vector<Status::iterator> m_where;
};

} // namespace

Result triangulate(const std::vector<Point> &points,
                   const std::vector<std::vector<uint32_t>> &loops,
                   std::vector<uint32_t> &triangles, const std::function<bool()> &canceled)
{
    // Triangles gather here first, so the caller's list stays unchanged on a crossing or a stop.
    // On success they are appended as indices into points; if no loop has three usable corners,
    // nothing is added and the result is still Done.
    std::vector<uint32_t> made;
    try {
        Sweep sweep(points, loops, canceled);
        sweep.run(made);
    } catch (const Contact &) {
        return Result::Crossing;
    } catch (const Stopped &) {
        return Result::Canceled;
    }
    triangles.insert(triangles.end(), made.begin(), made.end());
    return Result::Done;
}

} // namespace TrelPolygonSweep
