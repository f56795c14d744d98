#include "Kruskal.h"

#include <QtGlobal>

#include <algorithm>

namespace {

int findRoot(int *parent, int x)
{
    // Path halving.
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];
        x = parent[x];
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
    int parent[MaxVertexCount];
    int size[MaxVertexCount];

    // Only vertex numbers that were set up may be touched.
    int lastVertex = -1;
    if (numberOfVertex >= -1) {
        lastVertex = int(std::min<std::int64_t>(std::int64_t(numberOfVertex) + 1, MaxVertexCount - 1));
        if (std::int64_t(numberOfVertex) + 2 > MaxVertexCount)
            qWarning("Kruskal: vertex count %d exceeds the limit of %d; edges beyond it are skipped.",
                     numberOfVertex, MaxVertexCount - 2);
        for (int i = 0; i <= lastVertex; ++i) {
            parent[i] = i;
            size[i] = 1;
        }
    }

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
        if (rootU == rootV)
            continue;
        // A second halving walk over both paths, as the joined sets are used next.
        rootU = findRoot(parent, u);
        rootV = findRoot(parent, v);
        if (size[rootU] < size[rootV]) {
            parent[rootU] = rootV;
            size[rootV] += size[rootU];
        } else {
            parent[rootV] = rootU;
            size[rootU] += size[rootV];
        }
        sum += weight;
        result.emplace_back(u, v);
    }
    if (skipped)
        qWarning("Kruskal: skipped %zu edges with a vertex number out of range.", skipped);
    return sum;
}
