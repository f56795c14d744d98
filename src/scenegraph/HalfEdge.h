#pragma once

#include <QtGlobal>

// One record per triangle corner. Half-edge 3k + d belongs to the k-th triangle;
// for a triangle (a, b, c) half-edge 3k runs c -> a, 3k + 1 a -> b, 3k + 2 b -> c.
// Packed: a mesh holds one per corner, and the three bytes of padding after the mark were a
// fifth of the array (5 MB of an arch's).
struct __attribute__((packed)) HalfEdge
{
    quint32 vertex = 0;   // vertex at which the half-edge ends
    qint32 mirror = -1;   // opposite half-edge of the neighbouring triangle, -1 for none
    quint32 next = 0;     // next half-edge of the same triangle
    bool visited = false; // mark for algorithms that walk the mesh
};
static_assert(sizeof(HalfEdge) == 13, "a half-edge is its four fields, without padding");
