#pragma once

#include "meshlib/TrelSurfaceMesh.h"

#include <QMatrix4x4>

class TrelModelData;

// Conversion between scene meshes and CGAL surface meshes, the first and last step of every
// CGAL mesh operation.

// Both conversions refuse, with out left empty, a mesh whose index count is not a multiple of
// three, with an index beyond its vertices or with a point that is not finite
// (InvalidInput), and a repaired soup that is not a valid polygon mesh (InvalidSoup).

// Replaces out by the scene mesh's triangles with matrix applied to the points (divided by w
// when w is not 1), repaired as a polygon soup: equal points merged, repeated corners,
// pinched, invalid and duplicate polygons and unused points removed. Out stays empty when the
// mesh has out-of-range indices or non-finite points (InvalidInput) or when the repaired soup
// is not a valid polygon mesh, e.g. three triangles on one edge (InvalidSoup).
[[nodiscard]] TrelOutcome TrelModelDataToOffInternal(const TrelModelData &mesh,
                                                     TrelSurfaceMesh &out,
                                                     const QMatrix4x4 &matrix);

// Replaces the scene mesh's vertex, index and picked-face lists by the surface mesh's
// elements in index order, removed ones left out and the rest renumbered; each face gives
// one index per corner from the target of its stored halfedge, each index a picked-face
// entry (0, 0). Normals, colours, half-edges and bounds are left to the caller.
// Without a matrix: the mesh's own points, and its triangles first offered one by one, in
// index order, to a half-edge mesh: a triangle that it refuses given the ones taken before
// (a directed edge used a second time, a third triangle on an edge, a repeated corner) is
// dropped; the rest is repaired as a soup as above.
[[nodiscard]] TrelOutcome TrelModelDataToOffInternal(const TrelModelData &mesh,
                                                     TrelSurfaceMesh &out);

// The live elements of mesh with every point mapped by matrix (as a float point, with the
// projective divide), rebuilt into out as a soup that is neither repaired nor oriented:
// InvalidSoup, out empty, when that soup is not a valid polygon mesh.
[[nodiscard]] TrelOutcome trelMappedSurfaceMesh(const TrelSurfaceMesh &mesh,
                                                const QMatrix4x4 &matrix, TrelSurfaceMesh &out);

// What offToModelData writes from the mesh that trelMappedSurfaceMesh makes, written into
// out without building that mesh; the same statuses (InvalidSoup with the same warning), and
// out as it was on a failure.
[[nodiscard]] TrelOutcome trelWriteMappedMesh(const TrelSurfaceMesh &mesh, const QMatrix4x4 &matrix,
                                              TrelModelData &out);

// The scene mesh's own soup (a point per vertex, a polygon per three indices) as a surface
// mesh, unrepaired: InvalidInput or InvalidSoup with out empty.
[[nodiscard]] TrelOutcome trelModelDataSoupToMesh(const TrelModelData &mesh, TrelSurfaceMesh &out);

void offToModelData(const TrelSurfaceMesh &mesh, TrelModelData &out);
