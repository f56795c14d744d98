#pragma once

#include "KernelTestExact.h"
#include "KernelTestMeshes.h"
#include "boolean/IsctProblem.h"

#include <vector>

namespace KernelTest {

using trelbool::IsctProblem;
using trelbool::TopoEdge;
using trelbool::TopoTri;
using trelbool::TriangleProblem;

inline TopoTri *topoTri(IsctProblem &p, unsigned ref)
{
    TopoTri *found = nullptr;
    p.tris.for_each([&](TopoTri *t) {
        if (t->ref == ref)
            found = t;
    });
    return found;
}

inline TriangleProblem *problemOf(IsctProblem &p, unsigned ref)
{
    return static_cast<TriangleProblem *>(topoTri(p, ref)->data);
}

inline unsigned countPoints(const TriangleProblem *p, bool onBoundary)
{
    unsigned n = 0;
    for (const auto *v : p->isct_points)
        n += v->on_boundary == onBoundary;
    return n;
}

// An intersection problem whose perturbation moves nothing, so that a
// degenerate input stays degenerate.
class StuckProblem : public IsctProblem
{
public:
    using IsctProblem::IsctProblem;

protected:
    void perturbPositions() override {}
};

// Exposes one perturbation step.
class PerturbProblem : public IsctProblem
{
public:
    using IsctProblem::IsctProblem;
    void perturbOnce() { perturbPositions(); }
};

} // namespace KernelTest
