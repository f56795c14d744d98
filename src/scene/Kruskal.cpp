/*
 * Chooses edges greedily in list order, keeping one only if it joins two vertex sets that are
 * still separate. execute() builds these sets anew on each call and leaves the stored graph as it
 * is, so it can be repeated. It does not sort: the total is minimal only if the list comes in
 * ascending weight.
 */
#include "Kruskal.h"

#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace {

int findRoot(std::vector<int> &parent, int x)
{
    // Path halving.
    while (parent[std::size_t(x)] != x) {
        // Points x at its grandparent, which shortens later walks. In the chain 3 -> 2 -> 1 -> 0,
        // a search from 3 links 3 to 1 and then reaches root 0.
        parent[std::size_t(x)] = parent[std::size_t(parent[std::size_t(x)])];
        x = parent[std::size_t(x)];
    }
    return x;
}

} // namespace

void Kruskal::setGpaph(std::vector<Edge> edges)
{
    graph = std::move(edges);
}

void Kruskal::setNumberOfVertex(int count)
{
    numberOfVertex = count;
}

void Kruskal::setNumberOfEdge(int count)
{
    numberOfEdge = count;
}

std::int64_t Kruskal::execute(std::vector<std::pair<int, int>> &result)
{
    // Only vertex numbers that were set up may be touched.
    const int lastVertex = numberOfVertex >= -1
                               ? int(std::min<std::int64_t>(std::int64_t(numberOfVertex) + 1,
                                                            std::numeric_limits<int>::max() - 1))
                               : -1;
    // A count of 4 gives lastVertex 5 and six entries; a count below -1 gives none, and every edge
    // is then out of range.
    std::vector<int> parent(std::size_t(lastVertex + 1));
    std::vector<int> size(std::size_t(lastVertex + 1), 1);
    for (int i = 0; i <= lastVertex; ++i)
        parent[std::size_t(i)] = i;

    if (numberOfEdge < 1)
        return 0;

    const std::size_t edgeCount = std::min<std::size_t>(std::size_t(numberOfEdge), graph.size());
    std::int64_t sum = 0;
    std::size_t skipped = 0;
    for (std::size_t i = 0; i < edgeCount; ++i) {
        const int weight = graph[i].first;
        const int u = graph[i].second.first;
        const int v = graph[i].second.second;
        if (u < 0 || v < 0 || u > lastVertex || v > lastVertex) {
            ++skipped;
            continue;
        }

        int rootU = findRoot(parent, u);
        int rootV = findRoot(parent, v);
        // An equal root means the edge would close a cycle, which also drops self-loops and
        // repeated edges.
        if (rootU == rootV)
            continue;
        // A second halving walk over both paths, as the joined sets are used next.
        rootU = findRoot(parent, u);
        rootV = findRoot(parent, v);
        // The smaller set goes under the larger root to keep the trees shallow; size is kept up to
        // date for roots only.
        if (size[std::size_t(rootU)] < size[std::size_t(rootV)]) {
            parent[std::size_t(rootU)] = rootV;
            size[std::size_t(rootV)] += size[std::size_t(rootU)];
        } else {
            parent[std::size_t(rootV)] = rootU;
            size[std::size_t(rootU)] += size[std::size_t(rootV)];
        }
        sum += weight;
        result.emplace_back(u, v);
    }
    if (skipped)
        qWarning("Kruskal: skipped %zu edges with a vertex number out of range.", skipped);
    return sum;
}
