#pragma once

#include "KernelTestExact.h"
#include "KernelTestMeshes.h"
#include "boolean/IsctProblem.h"

#include <vector>

namespace KernelTest {

using trelbool::IsctProblem;
using trelbool::noTopo;
using trelbool::TriangleProblem;

// The live triangle of the problem that is the mesh's triangle ref.
inline std::uint32_t topoTri(IsctProblem &p, unsigned ref)
{
    std::uint32_t found = noTopo;
    p.tris.for_each([&](std::uint32_t t) {
        if (t == ref)
            found = t;
    });
    return found;
}

inline TriangleProblem *problemOf(IsctProblem &p, unsigned ref)
{
    return p.problemOf(topoTri(p, ref));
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
