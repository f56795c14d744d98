#pragma once

#include <QList>

#include <cstddef>
#include <vector>

// The pieces a triangle list falls into, its triangles joined through shared corners: for
// each vertex, the id of its piece (a vertex of the piece, the same for all of them).
// Vertices no triangle uses are pieces of their own.
inline std::vector<unsigned> trelShellOfEachVertex(const QList<unsigned int> &indices,
                                                   qsizetype vertexCount)
{
    std::vector<unsigned> parent(std::size_t(vertexCount > 0 ? vertexCount : 0));
    for (std::size_t k = 0; k < parent.size(); ++k)
        parent[k] = unsigned(k);
    const auto find = [&parent](unsigned k) {
        while (parent[k] != k)
            k = parent[k] = parent[parent[k]];
        return k;
    };
    for (qsizetype t = 0; t + 2 < indices.size(); t += 3) {
        parent[find(indices[t])] = find(indices[t + 1]);
        parent[find(indices[t + 1])] = find(indices[t + 2]);
    }
    for (std::size_t k = 0; k < parent.size(); ++k)
        parent[k] = find(unsigned(k));
    return parent;
}

// How many pieces the triangles make (unused vertices not counted).
inline int trelShellCount(const QList<unsigned int> &indices, qsizetype vertexCount)
{
    const std::vector<unsigned> shell = trelShellOfEachVertex(indices, vertexCount);
    std::vector<bool> seen(shell.size(), false);
    int count = 0;
    for (unsigned index : indices)
        if (!seen[shell[index]]) {
            seen[shell[index]] = true;
            ++count;
        }
    return count;
}
