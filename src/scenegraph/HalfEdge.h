#pragma once

#include <QtGlobal>

// One record per triangle corner. Half-edge 3k + d belongs to the k-th triangle;
// for a triangle (a, b, c) half-edge 3k runs c -> a, 3k + 1 a -> b, 3k + 2 b -> c.
struct HalfEdge
{
    quint32 vertex = 0;   // vertex at which the half-edge ends
    qint32 mirror = -1;   // opposite half-edge of the neighbouring triangle, -1 for none
    quint32 next = 0;     // next half-edge of the same triangle
    bool visited = false; // mark for algorithms that walk the mesh
};
