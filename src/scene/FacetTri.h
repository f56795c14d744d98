#pragma once

#include <QtGlobal>

// Face record of a mesh: the index of the triangle's first half-edge (3 x its number).
struct FacetTri
{
    quint32 firstHalfEdge = 0;
};
