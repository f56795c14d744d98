/*
 * Orders polylines so that the jumps between them stay short, and tells which to reverse. Polyline
 * i owns end points 2i (front) and 2i + 1 (back); a k-d tree finds each end a near candidate, and
 * a queue offers the cheapest link first. Linking merges two chains, and an end already linked can
 * be used again if its chain is turned, at the difference in link length. Queue entries are
 * checked when they reach the top and refreshed if outdated. If a step fails, the links made so
 * far still give an order with each polyline once.
 */
#include "meshlib/PolylineChaining.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>

namespace Slic3r {

namespace {

constexpr size_t kInvalid = std::numeric_limits<size_t>::max();

// One end of a polyline. The other end is found by flipping the lowest bit of the index, and the
// index comes from the address, so end points must stay in place in their array.
struct EndPoint
{
    Vec2d pos = Vec2d::Zero();
    EndPoint *edge_candidate = nullptr;
    double distance = std::numeric_limits<double>::max();
    // Position in the queue's array, kept in step by the queue; kInvalid while not queued.
    size_t heap_idx = kInvalid;
    // 0 for the end of a loose polyline or the free end of a chain, else the id under which the
    // end was linked. The end chosen by the start point is the exception: it has an id although
    // nothing is linked to it.
    size_t chain_id = 0;
    EndPoint *edge_out = nullptr;

    static size_t heap_idx_invalid() { return kInvalid; }
};

// A complete binary tree in an array over end point indices, split on x at the root.
class KDTreeIndirect
{
public:
    // Keeps a reference to points, which must outlive the tree; changing a position afterwards
    // would break the splits.
    KDTreeIndirect(const std::vector<EndPoint> &points)
        : m_points(points)
    {
        size_t size = 1;
        // Rounds up to a power of two above the count, so 3 points get 4 slots and 4 points get 8.
        // Unused slots stay kInvalid and end the search.
        while (size <= points.size())
            size *= 2;
        m_nodes.assign(size, kInvalid);
        std::vector<size_t> indices(points.size());
        std::iota(indices.begin(), indices.end(), size_t(0));
        build(indices, 0, 0, 0, points.size() - 1);
    }

    // The nearest end point passing the filter; kInvalid when none does. Among equal
    // distances the first one considered wins.
    template<typename Filter>
    size_t find_closest_point(const Vec2d &query, Filter filter) const
    {
        size_t best = kInvalid;
        double bestDistance = std::numeric_limits<double>::max();
        auto visit = [&](size_t index) {
            if (!filter(index))
                return bestDistance;
            const double d = (m_points[index].pos - query).squaredNorm();
            if (d < bestDistance) {
                bestDistance = d;
                best = index;
            }
            return bestDistance;
        };
        search(0, 0, query, visit);
        return best;
    }

private:
    // Places the median of positions lo to hi, both included, at node and recurses with the other
    // axis. With 6 points the root takes position 2, the left child gets 0 to 1 and the right 3 to
    // 5. The kInvalid test catches an empty list, where size() - 1 wraps.
    void build(std::vector<size_t> &indices, size_t node, int dimension, size_t lo, size_t hi)
    {
        if (node >= m_nodes.size() || hi < lo || hi == kInvalid)
            return;
        if (lo == hi) {
            m_nodes[node] = indices[lo];
            return;
        }
        const size_t c = (lo + hi) / 2;
        std::nth_element(indices.begin() + std::ptrdiff_t(lo), indices.begin() + std::ptrdiff_t(c),
                         indices.begin() + std::ptrdiff_t(hi) + 1, [&](size_t a, size_t b) {
                             return m_points[a].pos[dimension] < m_points[b].pos[dimension];
                         });
        m_nodes[node] = indices[c];
        if (c > lo)
            build(indices, 2 * node + 1, 1 - dimension, lo, c - 1);
        build(indices, 2 * node + 2, 1 - dimension, c + 1, hi);
    }

    template<typename Visitor>
    void search(size_t node, int dimension, const Vec2d &query, Visitor &visit) const
    {
        if (node >= m_nodes.size() || m_nodes[node] == kInvalid)
            return;
        const size_t index = m_nodes[node];
        const double best = visit(index);
        const double diff = query[dimension] - m_points[index].pos[dimension];
        // diff * diff is the least squared distance to anything beyond the split, so the far side
        // is skipped once the best is clearly below it. With diff and best both zero, the small
        // addition still opens the right side.
        const double threshold = best + 0.0001;
        const bool goLeft = diff <= 0 || threshold > diff * diff;
        const bool goRight = diff > 0 || threshold > diff * diff;
        if (goLeft)
            search(2 * node + 1, 1 - dimension, query, visit);
        if (goRight)
            search(2 * node + 2, 1 - dimension, query, visit);
    }

    const std::vector<EndPoint> &m_points;
    std::vector<size_t> m_nodes;
};

// A min-queue on distance whose elements record their own position.
class MutablePriorityQueue
{
public:
    bool empty() const { return m_heap.empty(); }
    size_t size() const { return m_heap.size(); }
    EndPoint *top() const { return m_heap.front(); }
    const std::vector<EndPoint *> &elements() const { return m_heap; }

    void push(EndPoint *item)
    {
        m_heap.push_back(item);
        item->heap_idx = m_heap.size() - 1;
        rise(m_heap.size() - 1);
    }
    EndPoint *pop()
    {
        EndPoint *item = m_heap.front();
        remove(0);
        return item;
    }
    void remove(size_t position)
    {
        m_heap[position]->heap_idx = EndPoint::heap_idx_invalid();
        EndPoint *last = m_heap.back();
        m_heap.pop_back();
        if (position == m_heap.size())
            return;
        m_heap[position] = last;
        last->heap_idx = position;
        // The element moved here comes from the end of the array and may belong below or above
        // this position, so both directions are tried.
        sink(position);
        rise(position);
    }
    // distance must already hold the new key. Taking the item out and pushing it again works
    // whether the key rose or fell.
    void update(size_t position)
    {
        EndPoint *item = m_heap[position];
        remove(position);
        push(item);
    }

private:
    void place(size_t position, EndPoint *item)
    {
        m_heap[position] = item;
        item->heap_idx = position;
    }
    // Walks all the way to the root, swapping where the child is not greater.
    void rise(size_t position)
    {
        while (position > 0) {
            const size_t parent = (position - 1) / 2;
            // Equal keys swap too, so a pushed item passes those above it with the same distance.
            if (m_heap[position]->distance <= m_heap[parent]->distance) {
                EndPoint *child = m_heap[position];
                place(position, m_heap[parent]);
                place(parent, child);
            }
            position = parent;
        }
    }
    void sink(size_t position)
    {
        while (true) {
            const size_t left = 2 * position + 1;
            if (left >= m_heap.size())
                return;
            const size_t right = left + 1;
            size_t child = left;
            if (right < m_heap.size() && m_heap[right]->distance <= m_heap[left]->distance)
                child = right;
            if (m_heap[child]->distance > m_heap[position]->distance)
                return;
            EndPoint *item = m_heap[position];
            place(position, m_heap[child]);
            place(child, item);
            position = child;
        }
    }

    std::vector<EndPoint *> m_heap;
};

// A run of linked polylines between two free ends. cost is the total length of its links,
// cost_flipped the total if each polyline were reversed in its place. After a merge only the
// record of the surviving id is kept current.
struct Chain
{
    size_t num_segments = 0;
    double cost = 0;
    double cost_flipped = 0;
    EndPoint *begin = nullptr;
    EndPoint *end = nullptr;
    size_t equivalent_with = 0;
};

class Chains
{
public:
    // Record 0 stands for no chain, so real ids start at 1.
    Chains() { m_chains.emplace_back(); }

    // Can move the records, so a Chain reference taken before the call must not be used after it.
    size_t next_id()
    {
        m_chains.emplace_back();
        ++m_last_chain_id;
        m_chains.back().equivalent_with = m_last_chain_id;
        return m_last_chain_id;
    }
    size_t equivalent(size_t id)
    {
        size_t root = id;
        // Bounded by the number of chains, so a broken link cannot spin forever.
        for (size_t steps = 0; m_chains[root].equivalent_with != root && steps < m_chains.size();
             ++steps)
            root = m_chains[root].equivalent_with;
        m_chains[id].equivalent_with = root;
        return root;
    }
    // Both ids must be roots. The smaller one survives, so links never lead to a greater id, which
    // consistent() tests.
    size_t merge(size_t id1, size_t id2)
    {
        const size_t id = std::min(id1, id2);
        m_chains[id1].equivalent_with = id;
        m_chains[id2].equivalent_with = id;
        return id;
    }
    Chain &operator[](size_t id) { return m_chains[id]; }
    size_t size() const { return m_chains.size(); }

private:
    std::vector<Chain> m_chains;
    size_t m_last_chain_id = 0;
};

class GreedyChainer
{
public:
    // Needs at least one polyline, and a point in each, as front() and back() are read.
    GreedyChainer(const Polylines &polylines, const Point *start_near)
        : m_count(polylines.size())
        , m_end_points(2 * polylines.size())
    {
        for (size_t i = 0; i < m_count; ++i) {
            m_end_points[2 * i].pos = polylines[i].points.front().cast<double>();
            m_end_points[2 * i + 1].pos = polylines[i].points.back().cast<double>();
        }
        m_tree = std::make_unique<KDTreeIndirect>(m_end_points);
        if (start_near != nullptr) {
            const size_t first = m_tree->find_closest_point(start_near->cast<double>(),
                                                            [](size_t) { return true; });
            // The start end gets a chain of its own before anything is linked. It stays out of the
            // queue and is refused as a candidate, so it remains free and the final walk can begin
            // there.
            m_first = &m_end_points[first];
            m_first->distance = 0;
            const size_t id = m_chains.next_id();
            m_first->chain_id = id;
            m_chains[id].begin = m_first;
            m_chains[id].end = opposite(m_first);
        }
    }

    std::vector<std::pair<size_t, bool>> run()
    {
        if (!setUp() || !connectAll())
            return fallback();
        std::vector<std::pair<size_t, bool>> out = finish();
        return out.size() == m_count ? out : fallback();
    }

private:
    size_t index(const EndPoint *ep) const { return size_t(ep - m_end_points.data()); }
    EndPoint *opposite(EndPoint *ep) { return &m_end_points[index(ep) ^ 1]; }

    // Gives each end but the start its nearest end on another polyline. Nothing is linked yet, so
    // the plain distance is the whole cost.
    bool setUp()
    {
        for (size_t k = 0; k < m_end_points.size(); ++k) {
            EndPoint &ep = m_end_points[k];
            if (&ep == m_first)
                continue;
            const size_t c = m_tree->find_closest_point(ep.pos, [&](size_t other) {
                return (other >> 1) != (k >> 1) && &m_end_points[other] != m_first;
            });
            if (c == kInvalid)
                return false;
            ep.edge_candidate = &m_end_points[c];
            ep.distance = (ep.edge_candidate->pos - ep.pos).norm();
        }
        for (EndPoint &ep : m_end_points)
            if (&ep != m_first)
                m_queue.push(&ep);
        return true;
    }

    // What turning the chain adds to its links. With polylines from x = 0 to 10 and 11 to 20
    // joined at 10 and 11, cost is 1 and cost_flipped is 20, the gap from 0 to 20, so turning adds
    // 19.
    double turnCost(size_t chain) { return m_chains[chain].cost_flipped - m_chains[chain].cost; }
    bool touchesFirst(size_t chain)
    {
        return m_first != nullptr
               && (m_chains[chain].begin == m_first || m_chains[chain].end == m_first);
    }
    // The free end of a chain has chain_id 0, so its partner is asked as well; a result of 0 means
    // a loose polyline.
    size_t chainOf(EndPoint *ep)
    {
        const size_t id = ep->chain_id != 0 ? ep->chain_id : opposite(ep)->chain_id;
        return id == 0 ? 0 : m_chains.equivalent(id);
    }

    // Finds a new candidate and key for ep and queues it again, or takes it out if it can no
    // longer be joined. It returns false only when the tree offers no candidate, which ends the
    // greedy run.
    bool update_end_point_in_queue(EndPoint *ep)
    {
        ep->edge_candidate = nullptr;
        EndPoint *opp = opposite(ep);
        if (ep == m_first || (opp == m_first && ep->edge_out != nullptr)) {
            if (ep->heap_idx != kInvalid)
                m_queue.remove(ep->heap_idx);
            return true;
        }
        const size_t h = chainOf(ep);
        // A connected end of the first point's chain could only be reached by turning that
        // chain, which is never allowed: left in the queue it would come back to the top
        // with the same key after every refusal and use up the pass budget.
        if (ep->edge_out != nullptr && touchesFirst(h)) {
            if (ep->heap_idx != kInvalid)
                m_queue.remove(ep->heap_idx);
            return true;
        }
        const size_t self = index(ep);
        const size_t c = m_tree->find_closest_point(ep->pos, [&](size_t other) {
            EndPoint *cand = &m_end_points[other];
            EndPoint *candOpp = opposite(cand);
            if ((other >> 1) == (self >> 1) || cand == m_first)
                return false;
            // Both ends are taken, so not even turning the chain could free one.
            if (cand->chain_id != 0 && candOpp->chain_id != 0)
                return false;
            // Joining two ends of one chain would close a loop.
            if ((cand->chain_id != 0 || candOpp->chain_id != 0) && chainOf(cand) == h)
                return false;
            if (cand->edge_out != nullptr && touchesFirst(chainOf(cand)))
                return false;
            return true;
        });
        if (c == kInvalid)
            return false;
        EndPoint *cand = &m_end_points[c];
        ep->edge_candidate = cand;
        ep->distance = (cand->pos - ep->pos).norm();
        // A linked end can be joined only after its chain is turned, so the key includes what that
        // costs.
        if (ep->edge_out != nullptr)
            ep->distance += turnCost(h);
        if (cand->edge_out != nullptr)
            ep->distance += turnCost(chainOf(cand));
        if (ep->heap_idx == kInvalid)
            m_queue.push(ep);
        else
            m_queue.update(ep->heap_idx);
        return true;
    }

    // Reverses each polyline in its place while their order stays the same: a link from A's back
    // to B's front becomes one from A's front to B's back.
    void flip(size_t id)
    {
        Chain &chain = m_chains[id];
        // The entry ends are gathered first, since cutting the links below would lose the way
        // through the chain.
        std::vector<EndPoint *> nears;
        EndPoint *near = chain.begin;
        for (size_t steps = 0; near != nullptr && steps <= m_count; ++steps) {
            nears.push_back(near);
            near = opposite(near)->edge_out;
        }
        for (EndPoint *n : nears) {
            n->edge_out = nullptr;
            opposite(n)->edge_out = nullptr;
        }
        for (size_t k = 0; k + 1 < nears.size(); ++k) {
            nears[k]->edge_out = opposite(nears[k + 1]);
            opposite(nears[k + 1])->edge_out = nears[k];
        }
        std::swap(chain.cost, chain.cost_flipped);
        EndPoint *newBegin = opposite(chain.begin);
        // The old free end is now linked and its partner is free, so their chain ids trade places.
        std::swap(chain.begin->chain_id, newBegin->chain_id);
        chain.begin = newBegin;
        EndPoint *newEnd = opposite(chain.end);
        std::swap(chain.end->chain_id, newEnd->chain_id);
        chain.end = newEnd;
    }

    // The cheap checks of one pass: the queue positions of the touched end points, a
    // chain's free ends and the direction of the union-find links.
    bool consistent(EndPoint *a, EndPoint *b, size_t id)
    {
        for (EndPoint *ep : {a, b, opposite(a), opposite(b)})
            if (ep->heap_idx != kInvalid
                && (ep->heap_idx >= m_queue.size() || m_queue.elements()[ep->heap_idx] != ep))
                return false;
        if (id != 0) {
            const Chain &chain = m_chains[id];
            if (chain.begin == nullptr || chain.end == nullptr || chain.begin->edge_out != nullptr
                || chain.end->edge_out != nullptr || chain.equivalent_with > id)
                return false;
        }
        return true;
    }

    bool connectAll()
    {
        size_t remaining = m_count - 1;
        // Joining n polylines takes n - 1 links. The budget also counts refused passes, so
        // outdated entries cannot keep the loop going forever.
        for (size_t budget = 16 * m_count; budget > 0 && remaining > 0; --budget) {
            if (m_queue.empty())
                return false;
            EndPoint *ep1 = m_queue.top();
            EndPoint *ep2 = ep1->edge_candidate;
            if (ep2 == nullptr)
                return false;
            EndPoint *opp1 = opposite(ep1);
            EndPoint *opp2 = opposite(ep2);
            // Neither end can be the start end, so a nonzero id means it is already linked and its
            // chain must be turned first.
            const bool turn1 = ep1->chain_id != 0;
            const bool turn2 = ep2->chain_id != 0;
            bool reject = turn2 && opp2->chain_id != 0;
            size_t chain1 = 0, chain2 = 0;
            if (!reject) {
                chain1 = m_chains.equivalent(turn1 ? ep1->chain_id : opp1->chain_id);
                chain2 = m_chains.equivalent(turn2 ? ep2->chain_id : opp2->chain_id);
                reject = chain1 != 0 && chain1 == chain2;
            }
            if (!reject) {
                // The stored key may predate a merge that changed the cost of turning a chain, so
                // the cost is worked out again and compared.
                double cost = (ep2->pos - ep1->pos).norm();
                if (turn1)
                    cost += turnCost(chain1);
                if (turn2)
                    cost += turnCost(chain2);
                // A NaN cost counts as stale as well.
                reject = !(std::abs(cost - ep1->distance) <= SCALED_EPSILON)
                         || (turn1 && touchesFirst(chain1)) || (turn2 && touchesFirst(chain2));
            }
            if (reject) {
                if (!update_end_point_in_queue(ep1) || !consistent(ep1, ep1, 0))
                    return false;
                continue;
            }

            m_queue.pop();
            if (ep2->heap_idx != kInvalid)
                m_queue.remove(ep2->heap_idx);
            ep1->edge_candidate = nullptr;
            if (turn1)
                flip(chain1);
            if (turn2)
                flip(chain2);

            // Copied because the merged chain overwrites one of these records, and copied after
            // the turns because those swap costs and move the free ends.
            const Chain part1 = chain1 != 0 ? m_chains[chain1] : Chain();
            const Chain part2 = chain2 != 0 ? m_chains[chain2] : Chain();
            size_t id = 0;
            if (chain1 != 0 && chain2 != 0)
                id = m_chains.merge(chain1, chain2);
            else if (chain1 != 0 || chain2 != 0)
                id = chain1 != 0 ? chain1 : chain2;
            else
                id = m_chains.next_id();
            Chain &chain = m_chains[id];
            chain.num_segments
                = (chain1 != 0 ? part1.num_segments : 1) + (chain2 != 0 ? part2.num_segments : 1);
            chain.cost = part1.cost + part2.cost + (ep2->pos - ep1->pos).norm();
            chain.cost_flipped
                = part1.cost_flipped + part2.cost_flipped + (opp2->pos - opp1->pos).norm();
            // ep1 is by now a free end of its chain, so the merged chain begins at the other one;
            // ep2 settles the end in the same way.
            if (chain1 == 0)
                chain.begin = opp1;
            else
                chain.begin = part1.begin == ep1 ? part1.end : part1.begin;
            if (chain2 == 0)
                chain.end = opp2;
            else
                chain.end = part2.begin == ep2 ? part2.end : part2.begin;
            // opp1 now lies inside the chain, where turning cannot free it, so it must not be
            // offered again.
            if (chain.begin != opp1 && opp1->heap_idx != kInvalid)
                m_queue.remove(opp1->heap_idx);
            if (chain.end != opp2 && opp2->heap_idx != kInvalid)
                m_queue.remove(opp2->heap_idx);

            ep1->edge_out = ep2;
            ep2->edge_out = ep1;
            // The four ends get the id first, then the two free ends are cleared. The start end
            // keeps its id, which marks it as taken.
            ep1->chain_id = ep2->chain_id = opp1->chain_id = opp2->chain_id = id;
            if (chain.begin != m_first)
                chain.begin->chain_id = 0;
            if (chain.end != m_first)
                chain.end->chain_id = 0;

            if (--remaining == 0)
                break;
            EndPoint *begin = chain.begin;
            EndPoint *end = chain.end;
            // The merge changed the cost of turning, so the linked ends beside the two free ones
            // need new keys. After a turn the far free end still has the key from when it was
            // linked, so it is renewed as well.
            if (!update_end_point_in_queue(opposite(begin))
                || !update_end_point_in_queue(opposite(end))
                || (turn1 && !update_end_point_in_queue(begin))
                || (turn2 && !update_end_point_in_queue(end)) || !consistent(ep1, ep2, id))
                return false;
        }
        return remaining == 0;
    }

    std::vector<std::pair<size_t, bool>> finish()
    {
        std::vector<std::pair<size_t, bool>> out;
        EndPoint *first = m_first;
        if (first == nullptr) {
            // The queue can still hold linked ends, so they are popped until a free end turns up
            // to start from.
            while (!m_queue.empty() && first == nullptr) {
                EndPoint *ep = m_queue.pop();
                if (ep->edge_out == nullptr)
                    first = ep;
            }
            if (first == nullptr)
                return out;
        }
        walk(first, out);
        return out;
    }

    // Appends the chain entered at `start`; stops at a polyline met before.
    void walk(EndPoint *start, std::vector<std::pair<size_t, bool>> &out)
    {
        m_visited.resize(m_count, false);
        for (EndPoint *ep = start; ep != nullptr && !m_visited[index(ep) / 2];
             ep = opposite(ep)->edge_out) {
            m_visited[index(ep) / 2] = true;
            // An odd index means the polyline is entered at its back: 5 gives polyline 2,
            // reversed.
            out.emplace_back(index(ep) / 2, (index(ep) & 1) != 0);
        }
    }

    // What was built: the chain of the first point, the other chains from their free end
    // of lowest index, then the unconnected polylines in input order.
    std::vector<std::pair<size_t, bool>> fallback()
    {
        std::vector<std::pair<size_t, bool>> out;
        // assign() also clears the marks left by a finish() that came out too short.
        m_visited.assign(m_count, false);
        if (m_first != nullptr)
            walk(m_first, out);
        for (size_t k = 0; k < m_end_points.size(); ++k) {
            EndPoint *ep = &m_end_points[k];
            if (ep->edge_out == nullptr && opposite(ep)->edge_out != nullptr)
                walk(ep, out);
        }
        for (size_t i = 0; i < m_count; ++i)
            if (!m_visited[i])
                out.emplace_back(i, false);
        return out;
    }

    size_t m_count;
    std::vector<EndPoint> m_end_points;
    std::unique_ptr<KDTreeIndirect> m_tree;
    MutablePriorityQueue m_queue;
    Chains m_chains;
    EndPoint *m_first = nullptr;
    std::vector<bool> m_visited;
};

} // namespace

// Returns input indices in output order, each with whether to reverse that polyline. From two
// polylines on, each must have a point. A single one ignores start_near.
std::vector<std::pair<size_t, bool>>
chain_segments_greedy_constrained_reversals2_(const Polylines &polylines, const Point *start_near)
{
    if (polylines.size() < 2) {
        std::vector<std::pair<size_t, bool>> out;
        if (!polylines.empty())
            out.emplace_back(0, false);
        return out;
    }
    return GreedyChainer(polylines, start_near).run();
}

Polylines chain_polylines(Polylines &&polylines, const Point *start_near)
{
    Polylines out;
    if (polylines.empty())
        return out;
    // A polyline without points has no ends to match; it keeps its place at the back.
    Polylines empty;
    Polylines usable;
    for (Polyline &p : polylines)
        (p.points.empty() ? empty : usable).push_back(std::move(p));
    if (usable.size() == 1) {
        Polyline &only = usable.front();
        // Turned only if the back is strictly nearer to the start; a tie keeps the direction.
        if (start_near != nullptr
            && (only.points.back() - *start_near).cast<double>().squaredNorm()
                   < (only.points.front() - *start_near).cast<double>().squaredNorm())
            only.reverse();
        out.push_back(std::move(only));
    } else if (usable.size() > 1) {
        for (const auto &[index, reversed] :
             chain_segments_greedy_constrained_reversals2_(usable, start_near)) {
            // Moving out works because each index comes up only once in the order.
            out.push_back(std::move(usable[index]));
            if (reversed)
                out.back().reverse();
        }
    }
    for (Polyline &p : empty)
        out.push_back(std::move(p));
    return out;
}

Polylines chain_polylines(const Polylines &polylines, const Point *start_near)
{
    Polylines copy = polylines;
    return chain_polylines(std::move(copy), start_near);
}

} // namespace Slic3r
