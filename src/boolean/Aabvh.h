#pragma once

// Static tree of axis-aligned boxes: which items have a box overlapping a
// given box. Leaves hold at most 8 items; inner nodes split at the middle
// position, found by randomised selection on the split axis.
//
// The tree keeps its boxes in single precision, rounded outward, so that a
// large mesh's edge tree takes half the room; a query decides on the items'
// exact boxes, which the tree keeps only when it was given them as blobs
// (otherwise the caller derives them from its own records).

#include "boolean/BBox3.h"
#include "boolean/KernelError.h"
#include "boolean/KernelMemory.h"
#include "boolean/KernelRandom.h"
#include "scenegraph/TrelParallel.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace trelbool {

template<class T>
struct GeomBlob
{
    BBox3d bbox; // the item splits at its centre
    T id{};
};

// A box in floats that contains the double box it was made from.
struct OuterBox
{
    float lo[3] = {0, 0, 0};
    float hi[3] = {0, 0, 0};

    OuterBox() = default;
    explicit OuterBox(const BBox3d &b)
    {
        for (unsigned k = 0; k < 3; ++k) {
            lo[k] = down(b.lo[k]);
            hi[k] = up(b.hi[k]);
        }
    }
    BBox3d widened() const
    {
        return BBox3d(Vec3d(lo[0], lo[1], lo[2]), Vec3d(hi[0], hi[1], hi[2]));
    }
    // Closed on every axis, as hasIsct.
    bool meets(const BBox3d &b) const
    {
        return double(hi[0]) >= b.lo.x && b.hi.x >= double(lo[0]) && double(hi[1]) >= b.lo.y
               && b.hi.y >= double(lo[1]) && double(hi[2]) >= b.lo.z && b.hi.z >= double(lo[2]);
    }
    // The same for a box given as the inner float box of a double one (lo
    // rounded up, hi down, by innerOf): a float is at least a double just
    // when it is at least the smallest float that is, so no conversion is needed.
    bool meets(const OuterBox &inner) const
    {
        return hi[0] >= inner.lo[0] && inner.hi[0] >= lo[0] && hi[1] >= inner.lo[1]
               && inner.hi[1] >= lo[1] && hi[2] >= inner.lo[2] && inner.hi[2] >= lo[2];
    }
    static OuterBox innerOf(const BBox3d &b)
    {
        OuterBox q;
        for (unsigned k = 0; k < 3; ++k) {
            q.lo[k] = up(b.lo[k]);
            q.hi[k] = down(b.hi[k]);
        }
        return q;
    }

private:
    static float down(double d)
    {
        float f = float(d);
        if (double(f) > d)
            f = std::nextafter(f, -std::numeric_limits<float>::infinity());
        return f;
    }
    static float up(double d)
    {
        float f = float(d);
        if (double(f) < d)
            f = std::nextafter(f, std::numeric_limits<float>::infinity());
        return f;
    }
};

// A leaf's items are those at positions first to first + count - 1 (the
// items are kept in the tree's order).
template<class T>
struct AABVHNode
{
    OuterBox bbox;
    AABVHNode *left = nullptr;
    AABVHNode *right = nullptr;
    unsigned first = 0;
    unsigned count = 0;

    bool isLeaf() const { return left == nullptr; }
    // The box as doubles; it contains every item's exact box.
    BBox3d box() const { return bbox.widened(); }
};

template<class T>
class AABVH
{
public:
    using Node = AABVHNode<T>;
    static constexpr unsigned leafSize = 8;

    using Blobs = std::vector<GeomBlob<T>, BigAllocator<GeomBlob<T>>>;

    // Keeps the blobs' exact boxes; for_each_in_box(box, action) decides on them.
    AABVH(const Blobs &blobs, KernelRandom &random)
        : m_random(random)
    {
        const unsigned n = unsigned(blobs.size());
        const Order order = build(
            n, [&](unsigned i) { return blobs[i].bbox; }, [&](unsigned i) { return blobs[i].id; });
        m_exact.resize(n);
        for (unsigned k = 0; k < n; ++k)
            m_exact[k] = blobs[order[k]].bbox;
    }

    // Items 0 to n - 1 with exact boxes boxOf(i) and ids idOf(i), both called
    // from several threads; nothing of the exact boxes is kept, so queries
    // take them from the caller.
    template<class BoxOf, class IdOf>
    AABVH(unsigned n, BoxOf boxOf, IdOf idOf, KernelRandom &random)
        : m_random(random)
    {
        build(n, boxOf, idOf);
    }
    AABVH(const AABVH &) = delete;
    AABVH &operator=(const AABVH &) = delete;

    const Node *root() const { return m_root; }
    // The blob at a leaf position, for a tree made from blobs.
    GeomBlob<T> blob(unsigned i) const { return GeomBlob<T>{m_exact[i], m_ids[i]}; }

    // Right subtrees first, leaf entries in their stored order; for a tree
    // made from blobs.
    template<class Action>
    void for_each_in_box(const BBox3d &box, Action action) const
    {
        TRELBOOL_ENSURE(m_exact.size() == m_ids.size());
        visit(box, [&](unsigned k, const T &id) {
            if (hasIsct(m_exact[k], box))
                action(id);
        });
    }

    // The same order; exactBoxOf(id) gives an item's exact box.
    template<class ExactBoxOf, class Action>
    void for_each_in_box(const BBox3d &box, ExactBoxOf exactBoxOf, Action action) const
    {
        visit(box, [&](unsigned, const T &id) {
            if (hasIsct(exactBoxOf(id), box))
                action(id);
        });
    }

    // Every item whose stored box meets box, in the same order, for a caller
    // that decides on the exact boxes itself (after cheaper tests of its own).
    template<class Action>
    void for_each_near(const BBox3d &box, Action action) const
    {
        visit(box, [&](unsigned, const T &id) { action(id); });
    }

private:
    using Order = std::vector<unsigned, BigAllocator<unsigned>>;

    // Every item whose outer box meets box, with its position.
    template<class Candidate>
    void visit(const BBox3d &box, Candidate candidate) const
    {
        const OuterBox query = OuterBox::innerOf(box);
        const Node *stack[128];
        unsigned top = 0;
        stack[top++] = m_root;
        while (top > 0) {
            const Node *node = stack[--top];
            if (!node->bbox.meets(query))
                continue;
            if (!node->isLeaf()) {
                stack[top++] = node->left;
                stack[top++] = node->right;
                continue;
            }
            for (unsigned k = node->first; k < node->first + node->count; ++k)
                if (m_boxes[k].meets(query))
                    candidate(k, m_ids[k]);
        }
    }

    // Splits on the exact centres, lays out the items in the tree's order and
    // gives that order (order[k]: the input index at position k). The nodes'
    // boxes are filled in afterwards, leaves from their items as they are laid
    // out, then every inner node from its children (which follow it).
    template<class BoxOf, class IdOf>
    Order build(unsigned n, BoxOf boxOf, IdOf idOf)
    {
        TRELBOOL_ENSURE(n > 0);
        m_order.resize(n);
        for (std::vector<double, BigAllocator<double>> &split : m_split)
            split.resize(n);
        m_nodes.resize(nodeCount(n));
        // Only the splitting draws random numbers; the passes before and after
        // it read the items side by side.
        constexpr unsigned chunk = 65536;
        TrelParallel::forEach(int((n + chunk - 1) / chunk), [&](int c) {
            const unsigned end = std::min(n, (unsigned(c) + 1) * chunk);
            for (unsigned i = unsigned(c) * chunk; i < end; ++i) {
                m_order[i] = i;
                const BBox3d b = boxOf(i);
                const Vec3d centre = (b.lo + b.hi) / 2.0;
                for (unsigned k = 0; k < 3; ++k)
                    m_split[k][i] = centre[k];
            }
        });
        // A large tree's lower subtrees are built side by side, each drawing from a
        // sequence of its own seeded in the order the serial part reaches it, so that the
        // tree is the same however many threads build it.
        std::vector<Subtree> later;
        m_root = constructTree(0, n, 2, 0, m_random, n >= parallelFrom ? &later : nullptr);
        TrelParallel::forEach(int(later.size()), [&](int k) {
            const Subtree &t = later[std::size_t(k)];
            KernelRandom random(t.seed);
            constructTree(t.begin, t.end, t.lastAxis, t.node, random, nullptr);
        });
        for (std::vector<double, BigAllocator<double>> &split : m_split)
            split = std::vector<double, BigAllocator<double>>();
        Order order = std::move(m_order);
        m_order = Order();
        m_ids.resize(n);
        m_boxes.resize(n);
        const std::size_t nodeChunk = chunk / leafSize;
        TrelParallel::forEach(int((m_nodes.size() + nodeChunk - 1) / nodeChunk), [&](int c) {
            const std::size_t end = std::min(m_nodes.size(), (std::size_t(c) + 1) * nodeChunk);
            for (std::size_t i = std::size_t(c) * nodeChunk; i < end; ++i) {
                Node &node = m_nodes[i];
                if (!node.isLeaf())
                    continue;
                BBox3d leaf;
                for (unsigned k = node.first; k < node.first + node.count; ++k) {
                    const BBox3d b = boxOf(order[k]);
                    m_ids[k] = idOf(order[k]);
                    m_boxes[k] = OuterBox(b);
                    leaf = convex(leaf, b);
                }
                node.bbox = OuterBox(leaf);
            }
        });
        for (std::size_t i = m_nodes.size(); i-- > 0;) {
            Node &node = m_nodes[i];
            if (node.isLeaf())
                continue;
            const OuterBox &l = node.left->bbox, &r = node.right->bbox;
            for (unsigned k = 0; k < 3; ++k) {
                node.bbox.lo[k] = std::min(l.lo[k], r.lo[k]);
                node.bbox.hi[k] = std::max(l.hi[k], r.hi[k]);
            }
        }
        return order;
    }

    // The nodes of a tree over n items, so that they fit in one array.
    static std::size_t nodeCount(unsigned n)
    {
        return n <= leafSize ? 1 : 1 + nodeCount(n / 2) + nodeCount(n - n / 2);
    }

    // Trees of at least this many items are built partly side by side, in subtrees of at
    // most a sixty-fourth of the items.
    static constexpr unsigned parallelFrom = 1u << 17;

    struct Subtree
    {
        unsigned begin, end, lastAxis;
        std::size_t node;
        std::uint32_t seed;
    };

    // The nodes are laid out depth first: a node, its left subtree, its right subtree.
    // With later, subtrees small enough are left to it instead of built.
    Node *constructTree(unsigned begin, unsigned end, unsigned lastAxis, std::size_t index,
                        KernelRandom &random, std::vector<Subtree> *later)
    {
        TRELBOOL_ENSURE(end - begin > 0);
        TRELBOOL_ENSURE(index < m_nodes.size());
        Node *node = &m_nodes[index];
        if (end - begin <= leafSize) {
            node->first = begin;
            node->count = end - begin;
            return node;
        }
        if (later && std::size_t(end - begin) * 64 <= m_order.size()) {
            later->push_back(Subtree{begin, end, lastAxis, index, std::uint32_t(random.next())});
            return node;
        }
        const unsigned axis = (lastAxis + 1) % 3;
        const unsigned mid = (begin + end) / 2;
        select(begin, end, mid, axis, random);
        node->left = constructTree(begin, mid, axis, index + 1, random, later);
        node->right
            = constructTree(mid, end, axis, index + 1 + nodeCount(mid - begin), random, later);
        return node;
    }

    // Afterwards every entry past mid has a component at least as large as
    // every entry in [begin, mid].
    void select(unsigned begin, unsigned end, unsigned mid, unsigned axis, KernelRandom &random)
    {
        // The split points travel with the order, one array a coordinate, so
        // that the scans read memory in sequence and only the axis they split.
        const std::vector<double, BigAllocator<double>> &along = m_split[axis];
        auto p = [&](unsigned k) { return along[k]; };
        unsigned s = begin, e = end;
        while (e - 1 != mid) {
            const unsigned pivot = s + unsigned(random.next()) % (e - s);
            const double v = p(pivot);
            unsigned i = s, j = e - 1;
            // Runs of entries already on their side are stepped over in tight
            // loops; the swaps are those of taking one entry at a time.
            double *x = m_split[0].data(), *y = m_split[1].data(), *z = m_split[2].data();
            unsigned *order = m_order.data();
            const double *a = along.data();
            while (i < j) {
                while (i < j && a[i] < v)
                    ++i;
                while (i < j && a[j] > v)
                    --j;
                if (i >= j)
                    break;
                std::swap(order[i], order[j]);
                std::swap(x[i], x[j]);
                std::swap(y[i], y[j]);
                std::swap(z[i], z[j]);
                ++i;
                --j;
            }
            if (i == j && p(i) <= v)
                ++i;
            if (i <= mid)
                s = i;
            else
                e = i;
        }
    }

    std::vector<T, BigAllocator<T>> m_ids;                 // in the tree's order
    std::vector<OuterBox, BigAllocator<OuterBox>> m_boxes; // the same
    std::vector<BBox3d, BigAllocator<BBox3d>> m_exact;     // the same, for a tree made from blobs
    Order m_order;                                         // during construction
    // During construction: the split points' coordinates at each order position.
    std::vector<double, BigAllocator<double>> m_split[3];
    std::vector<Node, BigAllocator<Node>> m_nodes; // made at its full size
    KernelRandom &m_random;
    Node *m_root = nullptr;
};

} // namespace trelbool
