#pragma once

// Booleans of two closed kernel meshes by CGAL's corefinement, whose
// predicates decide coplanar and touching faces exactly. The kernel turns to
// it where its own search meets a degenerate configuration: perturbing the
// operands there would write the unperturbed corners beside crossing points
// of the perturbed ones, and leave slivers and self-intersections.

#include "boolean/KernelMesh.h"

namespace trelbool {

enum class CorefineOp { Union, Difference, Intersection, SymmetricDifference };

// False, with *out untouched, when an operand is not a closed, outward-facing
// surface, or cuts itself where the operands meet, or the result would not
// be a manifold: the caller then takes the perturbing way. A raised cancel
// flag (CancelScope) leaves it by the kernel's Cancelled exception.
bool corefineExactly(CorefineOp op, const Mesh &a, const Mesh &b, Mesh *out);

} // namespace trelbool
