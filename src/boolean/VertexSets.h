#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace trelbool {

// Disjoint sets over the indices 0..n-1, with path halving. A set keeps its lowest index as
// its root: the operands' own corners come before the points an operation made, and a merge
// keeps the corner.
class VertexSets
{
public:
    explicit VertexSets(std::size_t n)
        : m_parent(n)
    {
        std::iota(m_parent.begin(), m_parent.end(), 0u);
    }
    std::uint32_t find(std::uint32_t i)
    {
        while (m_parent[i] != i)
            i = m_parent[i] = m_parent[m_parent[i]];
        return i;
    }
    void unite(std::uint32_t a, std::uint32_t b)
    {
        a = find(a);
        b = find(b);
        if (a != b)
            m_parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<std::uint32_t> m_parent;
};

} // namespace trelbool
