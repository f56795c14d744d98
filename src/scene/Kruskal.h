#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Minimum spanning forest of an edge list (weight, (u, v)) already sorted by
// ascending weight. Vertex numbers 0 .. numberOfVertex + 1 are accepted (the
// disjoint sets are sized by the count); edges whose ends fall outside that
// range are skipped, and numberOfEdge is clamped to the list.
class Kruskal
{
public:
    using Edge = std::pair<int, std::pair<int, int>>;

    Kruskal() = default;

    void setGpaph(std::vector<Edge> edges);
    void setNumberOfVertex(int count);
    void setNumberOfEdge(int count);

    // Appends the (u, v) pair of every chosen edge to `result` (not cleared) and
    // returns the sum of their weights.
    std::int64_t execute(std::vector<std::pair<int, int>> &result);

private:
    std::vector<Edge> graph;
    int numberOfVertex = 0;
    int numberOfEdge = 0;
};
