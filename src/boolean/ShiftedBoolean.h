#pragma once

// Booleans of operands that share a plane or a line (models standing on one
// tray, a side laid against a side): the second operand is shifted by one
// step of the search's grid, so that no face of it lies in a face of the
// first, the boolean of that pair is found without a degeneracy, and then the
// shift is taken back: every corner returns to its place and every crossing
// point to where it lies without the shift (the limit of an ever smaller
// shift). The slivers the shift left, of no area in that limit, are removed.
// The result is kept only when it is closed, manifold and free of crossings.

#include "boolean/BBox3.h"
#include "boolean/ExactCorefine.h"
#include "boolean/KernelMesh.h"

#include <cstdint>
#include <vector>

namespace trelbool {

// False, with *out untouched, when no shift gives a sound result; the
// caller then corefines exactly. Symmetric differences are left to it.
bool booleanByShift(CorefineOp op, const Mesh &a, const Mesh &b, Mesh *out);

// Collapses the edges shorter than tolerance that have a made vertex at an
// end, and splits the neighbour across the long side of every triangle with
// a made corner whose corners lie within tolerance of one line, until none
// is left; false when that cannot be done (the mesh is then spoilt). With
// madeAfter, which of the corners left are made or took a made one in.
bool removeSlivers(Mesh &mesh, const std::vector<char> &made, double tolerance,
                   std::vector<char> *madeAfter = nullptr);

// Closed, every edge between two triangles, and no two triangles crossing;
// with regions, only triangles whose box meets one of them are searched for
// crossings (where others cannot have come about).
bool isSoundSolid(Mesh &mesh);
bool isSoundSolid(Mesh &mesh, const std::vector<BBox3d> &regions);
// With the vertices' kinds, as IsctProblem::hasIntersectionsAcross takes
// them, only pairs that can have changed are searched.
bool isSoundSolid(Mesh &mesh, const std::vector<BBox3d> &regions,
                  const std::vector<std::uint8_t> &kinds);

} // namespace trelbool
