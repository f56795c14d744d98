#pragma once

#include "meshlib/TrelMeshOperations.h"
#include "meshlib/TrelSurfaceMesh.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The plane clip and the border work of the scan base, in plain types. None of them throws:
// what CGAL throws or would only assert in a debug build comes back as a result.

using TrelVertexIndex = std::uint32_t;

// Cuts the surface along the plane a·x + b·y + c·z + d = 0 and keeps the part on its negative
// side; the opening is left open. Failed, with the mesh left as CGAL left it, when CGAL
// gives up; InvalidInput for a zero or non-finite plane or a mesh that is not a triangle mesh.
[[nodiscard]] TrelOutcome trelClipByPlane(TrelSurfaceMesh &mesh, double a, double b, double c,
                                          double d);

// The number of halfedges of the border cycle at h (0 for a halfedge not on a border).
std::size_t trelBorderCycleSize(const TrelSurfaceMesh &mesh, TrelHalfedgeIndex h);

// The border cycle at h walked backwards from the target of h: each step goes to the source
// of the current vertex's incoming border halfedge. False when the walk does not come back to
// its start within maxSteps steps; vertices holds the walk without the repeated start.
bool trelBorderWalkBackwards(const TrelSurfaceMesh &mesh, TrelHalfedgeIndex h, std::size_t maxSteps,
                             std::vector<TrelVertexIndex> &vertices);

// The point of a vertex (0, 0, 0 for one that is not in the mesh).
std::array<double, 3> trelPointOf(const TrelSurfaceMesh &mesh, TrelVertexIndex v);

// CGAL's duplicate_non_manifold_vertices: the number of vertices split.
std::size_t trelDuplicateNonManifoldVertices(TrelSurfaceMesh &mesh);

// Triangulates the hole at h with CGAL's defaults, without refining or fairing the patch;
// false when no face was added.
bool trelTriangulateHole(TrelSurfaceMesh &mesh, TrelHalfedgeIndex h);
