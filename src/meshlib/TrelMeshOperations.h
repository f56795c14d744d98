#pragma once

#include "meshlib/TrelSurfaceMesh.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class TrelModelData;

// The surface-mesh operations of the mesh tools (repair, hole filling, self-intersection
// tests and booleans) in plain types. Every call checks what CGAL would only assert in a
// debug build, catches what CGAL throws, and answers with its result; none of them throws.

// Halfedges and faces by their index in the mesh; the null halfedge is its own value.
using TrelHalfedgeIndex = std::uint32_t;
using TrelFaceIndex = std::uint32_t;
inline constexpr TrelHalfedgeIndex trelNullHalfedge = 0xffffffffu;

// The scene mesh's own soup (a point per vertex, a polygon per three indices) repaired
// (repair_polygon_soup), oriented (orient_polygon_soup) and made a surface mesh: InvalidInput
// or InvalidSoup with out empty when it cannot be.
[[nodiscard]] TrelOutcome trelOrientedSoupMesh(const TrelModelData &data, TrelSurfaceMesh &out);

// One border halfedge per hole, in CGAL's order.
std::vector<TrelHalfedgeIndex> trelBoundaryCycles(const TrelSurfaceMesh &mesh);
// Whether h is still on a border: a patch of an earlier hole may have closed it.
bool trelIsBorderHalfedge(const TrelSurfaceMesh &mesh, TrelHalfedgeIndex h);
// True when no extent of the box of the loop's target points exceeds maxSize (an extent
// equal to it is still small); the null halfedge counts as small.
bool trelIsSmallHole(TrelHalfedgeIndex h, const TrelSurfaceMesh &mesh, double maxSize);
// Triangulates and refines the hole at h, and fairs the patch when fair is set; false when
// no face was added (the hole stays open).
bool trelFillHole(TrelSurfaceMesh &mesh, TrelHalfedgeIndex h, bool fair = false);
// Fills every hole found now, in CGAL's order; the number left open.
int trelFillAllHoles(TrelSurfaceMesh &mesh, bool fair = false);

// Every halfedge has a partner face.
bool trelIsClosed(const TrelSurfaceMesh &mesh);
bool trelDoesSelfIntersect(const TrelSurfaceMesh &mesh);
// The intersecting face pairs, in CGAL's order.
std::vector<std::pair<TrelFaceIndex, TrelFaceIndex>>
trelSelfIntersections(const TrelSurfaceMesh &mesh);
// Removes the faces in ascending index order (Euler::remove_face on their halfedge).
void trelRemoveFaces(TrelSurfaceMesh &mesh, const std::set<TrelFaceIndex> &faces);
// CGAL's experimental removal of self-intersections; true when it reports success.
bool trelRemoveSelfIntersections(TrelSurfaceMesh &mesh);

// An axis-aligned box: lowest x, y, z, then highest x, y, z (millimetres).
using TrelBox3 = std::array<double, 6>;
// The box of the mesh's points; lowest above highest for an empty mesh.
TrelBox3 trelBoundsOf(const TrelSurfaceMesh &mesh);
// Every point rounded to the nearest single-precision point, as a scene mesh will hold it.
void trelRoundPointsToFloat(TrelSurfaceMesh &mesh);
// Collapses every edge whose two ends share one point, as rounding leaves them: no point
// moves, and the two triangles flattened on the edge go. False when one cannot go without
// changing the surface's topology (it is left).
bool trelCollapseZeroLengthEdges(TrelSurfaceMesh &mesh);
// trelDoesSelfIntersect of the faces whose box meets box: a pair of them that crosses, or a
// degenerate one. Enough where only that part of the mesh changed.
bool trelDoesSelfIntersectWithin(const TrelSurfaceMesh &mesh, const TrelBox3 &box);
// trelRemoveSelfIntersections of the faces whose box meets box.
bool trelRemoveSelfIntersectionsWithin(TrelSurfaceMesh &mesh, const TrelBox3 &box);

// The signed volume of a closed triangle mesh; 0 for any other.
double trelVolume(const TrelSurfaceMesh &mesh);
// Closed, a triangle mesh, free of self-intersection, and bounding a volume.
bool trelBoundsVolume(const TrelSurfaceMesh &mesh);
// Appends other's elements to mesh.
void trelJoin(TrelSurfaceMesh &mesh, const TrelSurfaceMesh &other);
// Reverses the orientation of every face.
void trelReverseOrientation(TrelSurfaceMesh &mesh);

enum class TrelBooleanOp { Union, Intersection, Difference };

// a op b by corefinement (a minus b for Difference), the operands copied first. With
// checkOperands the operands must bound a volume; without it only the library's own checks
// apply (its self-intersection exception on the first operand) and an empty result is still
// a success. Ok with a non-empty out; failed for an exception (a self-intersection met where
// the operands meet), a false success flag or an empty result, or when an operand does not
// bound a volume (nothing was handed to CGAL). Once *cancel (when given) turns true the
// corefinement stops within moments and the answer is a cancellation, out left empty; the operand
// test running beside it is waited for, but skips the second operand.
TrelOutcome trelCorefine(TrelBooleanOp op, const TrelSurfaceMesh &a, const TrelSurfaceMesh &b,
                         TrelSurfaceMesh &out, bool checkOperands = true,
                         const std::atomic<bool> *cancel = nullptr);

// A triangle soup in plain numbers: points, and triangles as three indices into them.
struct TrelTriangleSoup
{
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

// CGAL's corefinement booleans of two soups, for the boolean kernel's exact fallback: each
// soup becomes a surface mesh with its points and triangles in their order, which must be
// closed and bound a positive volume; CGAL's four results in its order (union,
// intersection, a minus b, b minus a) are computed where wanted is set, throwing on a
// self-intersection where the operands meet. A result lists its points in CGAL's vertex
// order and its faces in CGAL's face order. False, with results unspecified, when an
// operand is not such a surface, CGAL throws, a wanted result would not be a manifold, or
// *cancel (when given) turned true, which ends the work within moments.
bool trelCorefineSoups(const TrelTriangleSoup &a, const TrelTriangleSoup &b,
                       const std::array<bool, 4> &wanted, std::array<TrelTriangleSoup, 4> &results,
                       const std::atomic<bool> *cancel = nullptr);
