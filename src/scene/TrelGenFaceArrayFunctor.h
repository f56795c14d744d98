#pragma once

#include "scene/FacetTri.h"

#include <QSharedPointer>

#include <vector>

// Face array of a mesh, one record per triangle walked; used as
// TriangleIndexFunctor<TrelGenFaceArrayFunctor>. The owner points faces at the output.
struct TrelGenFaceArrayFunctor
{
    void operator()(unsigned, unsigned, unsigned)
    {
        if (faces)
            faces->push_back(FacetTri{quint32(3 * triangleCount)});
        ++triangleCount;
    }

    quint64 triangleCount = 0;
    QSharedPointer<std::vector<FacetTri>> faces;
};
