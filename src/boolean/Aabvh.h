#pragma once

// Static tree of axis-aligned boxes: which items have a box overlapping a
// given box. Leaves hold at most 8 items; inner nodes split at the middle
// position, found by randomised selection on the split axis.

#include "boolean/BBox3.h"
#include "boolean/KernelError.h"
#include "boolean/KernelMemory.h"
#include "boolean/KernelRandom.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace trelbool {

template<class T>
struct GeomBlob
{
    BBox3d bbox; // the item splits at its centre
    T id{};
};

// A leaf's items are the blobs at positions first to first + count - 1 (the
// blobs are kept in the tree's order).
template<class T>
struct AABVHNode
{
    BBox3d bbox;
    AABVHNode *left = nullptr;
    AABVHNode *right = nullptr;
    unsigned first = 0;
    unsigned count = 0;

    bool isLeaf() const { return left == nullptr; }
};

template<class T>
class AABVH
{
public:
    using Node = AABVHNode<T>;
    static constexpr unsigned leafSize = 8;

    // The blobs are taken over (pass a copy to keep them).
    using Blobs = std::vector<GeomBlob<T>, BigAllocator<GeomBlob<T>>>;

    AABVH(Blobs blobs, KernelRandom &random)
        : m_blobs(std::move(blobs))
        , m_random(random)
    {
        TRELBOOL_ENSURE(m_blobs.size() > 0);
        m_order.resize(m_blobs.size());
        m_points.resize(m_blobs.size());
        m_nodes.reserve(nodeCount(unsigned(m_blobs.size())));
        for (unsigned i = 0; i < m_order.size(); ++i) {
            m_order[i] = i;
            m_points[i] = (m_blobs[i].bbox.lo + m_blobs[i].bbox.hi) / 2.0;
        }
        m_root = constructTree(0, unsigned(m_order.size()), 2);
        m_points = decltype(m_points)();
        // Leaves refer to positions of the final order; keeping the blobs in
        // that order puts every leaf's blobs side by side for the queries.
        // In place, cycle by cycle; a visited position is marked by pointing
        // at itself.
        for (unsigned start = 0; start < m_order.size(); ++start) {
            if (m_order[start] == start)
                continue;
            GeomBlob<T> held = m_blobs[start];
            unsigned at = start;
            while (m_order[at] != start) {
                const unsigned from = m_order[at];
                m_blobs[at] = m_blobs[from];
                m_order[at] = at;
                at = from;
            }
            m_blobs[at] = held;
            m_order[at] = at;
        }
        m_order = decltype(m_order)();
    }
    AABVH(const AABVH &) = delete;
    AABVH &operator=(const AABVH &) = delete;

    const Node *root() const { return m_root; }
    // The blob a leaf entry names (the blobs are kept in the tree's order).
    const GeomBlob<T> &blob(unsigned i) const { return m_blobs[i]; }

    // Right subtrees first, leaf entries in their stored order.
    template<class Action>
    void for_each_in_box(const BBox3d &box, Action action) const
    {
        const Node *stack[128];
        unsigned top = 0;
        stack[top++] = m_root;
        while (top > 0) {
            const Node *node = stack[--top];
            if (!hasIsct(node->bbox, box))
                continue;
            if (!node->isLeaf()) {
                stack[top++] = node->left;
                stack[top++] = node->right;
                continue;
            }
            for (unsigned k = node->first; k < node->first + node->count; ++k) {
                const GeomBlob<T> &b = m_blobs[k];
                if (hasIsct(b.bbox, box))
                    action(b.id);
            }
        }
    }

private:
    // The nodes of a tree over n items, so that they fit in one array.
    static std::size_t nodeCount(unsigned n)
    {
        return n <= leafSize ? 1 : 1 + nodeCount(n / 2) + nodeCount(n - n / 2);
    }

    Node *constructTree(unsigned begin, unsigned end, unsigned lastAxis)
    {
        TRELBOOL_ENSURE(end - begin > 0);
        const unsigned axis = (lastAxis + 1) % 3;
        TRELBOOL_ENSURE(m_nodes.size() < m_nodes.capacity());
        m_nodes.emplace_back();
        Node *node = &m_nodes.back();
        if (end - begin <= leafSize) {
            node->first = begin;
            node->count = end - begin;
            for (unsigned k = begin; k < end; ++k)
                node->bbox = convex(node->bbox, m_blobs[m_order[k]].bbox);
            return node;
        }
        const unsigned mid = (begin + end) / 2;
        select(begin, end, mid, axis);
        node->left = constructTree(begin, mid, axis);
        node->right = constructTree(mid, end, axis);
        node->bbox = convex(node->left->bbox, node->right->bbox);
        return node;
    }

    // Afterwards every entry past mid has a component at least as large as
    // every entry in [begin, mid].
    void select(unsigned begin, unsigned end, unsigned mid, unsigned axis)
    {
        // The split points travel with the order, so that the scans read
        // memory in sequence.
        auto p = [&](unsigned k) { return m_points[k][axis]; };
        unsigned s = begin, e = end;
        while (e - 1 != mid) {
            const unsigned pivot = s + unsigned(m_random.next()) % (e - s);
            const double v = p(pivot);
            unsigned i = s, j = e - 1;
            while (i < j) {
                if (p(i) < v) {
                    ++i;
                } else if (p(j) > v) {
                    --j;
                } else {
                    std::swap(m_order[i], m_order[j]);
                    std::swap(m_points[i], m_points[j]);
                    ++i;
                    --j;
                }
            }
            if (i == j && p(i) <= v)
                ++i;
            if (i <= mid)
                s = i;
            else
                e = i;
        }
    }

    Blobs m_blobs;
    std::vector<unsigned, BigAllocator<unsigned>> m_order;
    std::vector<Vec3d, BigAllocator<Vec3d>>
        m_points; // during construction: the split point at each order position
    std::vector<Node, BigAllocator<Node>> m_nodes; // never grown past its first size
    KernelRandom &m_random;
    Node *m_root = nullptr;
};

} // namespace trelbool
