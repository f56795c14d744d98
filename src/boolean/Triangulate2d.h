#pragma once

// Constrained triangulation of one cut triangle's planar problem, without
// ever adding a point.

#include "boolean/KernelError.h"

#include <array>
#include <vector>

namespace trelbool {

// A planar problem that cannot be triangulated with its own points only:
// constraints that cross, or two points in one place. The search treats it as
// a failed attempt and perturbs.
class TriangulationFailure : public KernelError
{
public:
    using KernelError::KernelError;
};

struct PlaneProblem
{
    std::vector<std::array<double, 2>> points;
    std::vector<std::array<unsigned, 2>> segments; // indices into points
};

// The triangles inside the closed chain of constraints around the points,
// counter-clockwise, as index triples; every segment is a union of their
// edges. Throws TriangulationFailure.
std::vector<std::array<unsigned, 3>> triangulateConstrained(const PlaneProblem &problem);

} // namespace trelbool
