#pragma once

#include "meshlib/TrelSurfaceMesh.h"

#include <QMatrix4x4>

class TrelModelData;

// Conversion between scene meshes and CGAL surface meshes, the first and last step of every
// CGAL mesh operation.

// Replaces out by the scene mesh's triangles with matrix applied to the points (divided by w
// when w is not 1), repaired as a polygon soup: equal points merged, repeated corners,
// pinched, invalid and duplicate polygons and unused points removed. Out stays empty when the
// mesh has out-of-range indices or non-finite points (InvalidInput) or when the repaired soup
// is not a valid polygon mesh, e.g. three triangles on one edge (InvalidSoup).
[[nodiscard]] TrelCgalStatus TrelModelDataToOffInternal(const TrelModelData &mesh,
                                                        TrelSurfaceMesh &out,
                                                        const QMatrix4x4 &matrix = QMatrix4x4());

// Replaces the scene mesh's vertex, index and picked-face lists by the surface mesh's
// elements in index order, removed ones left out and the rest renumbered; each face gives
// one index per corner from the target of its stored halfedge, each index a picked-face
// entry (0, 0). Normals, colours, half-edges and bounds are left to the caller.
void offToModelData(const TrelSurfaceMesh &mesh, TrelModelData &out);
