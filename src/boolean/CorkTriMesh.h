#pragma once

// The kernel's plain interface: four booleans of two closed triangle meshes,
// the cut of both along their crossing curves, a solidity test and the
// release of a record the kernel filled. Operations of all threads are
// serialised by one kernel mutex.
//
// A triangle (a, b, c) faces (b - a) x (c - a); a solid's triangles face out.

#include "scenegraph/TrelResult.h"

#include <atomic>
#include <cstdint>

namespace trelbool {

// While a scope lives, the operations of its thread (the booleans, the cut and
// the solidity test) stop soon after *flag turns true: they answer a
// cancellation (the solidity test false),
// leave *out as it was and write nothing to the kernel log. Scopes nest; the
// innermost counts.
class CancelScope
{
public:
    explicit CancelScope(const std::atomic<bool> *flag);
    ~CancelScope();
    CancelScope(const CancelScope &) = delete;
    CancelScope &operator=(const CancelScope &) = delete;

private:
    const std::atomic<bool> *m_outer;
};

// Holds two counts and two pointers and owns nothing by itself: arrays the
// kernel fills are fresh and belong to the caller (freeCorkTriMesh).
struct CorkTriMesh
{
    std::uint32_t triangleCount = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t *triangles = nullptr; // 3 x triangleCount vertex indices
    double *vertices = nullptr;         // 3 x vertexCount coordinates
};

class Mesh;

// On failure (a kernel error, a coordinate that is not finite, or a search that
// ran out of attempts) the reason went to the kernel log, the failure's message
// says it too, and *out is left as it was; so it is after a cancel
// (CancelScope).
TrelOutcome computeUnion(CorkTriMesh in0, CorkTriMesh in1, CorkTriMesh *out);
TrelOutcome computeDifference(CorkTriMesh in0, CorkTriMesh in1, CorkTriMesh *out);
TrelOutcome computeIntersection(CorkTriMesh in0, CorkTriMesh in1, CorkTriMesh *out);
TrelOutcome computeSymmetricDifference(CorkTriMesh in0, CorkTriMesh in1, CorkTriMesh *out);
TrelOutcome resolveIntersections(CorkTriMesh in0, CorkTriMesh in1, CorkTriMesh *out);

// Closed and free of self-intersections; false for a mesh without triangles.
bool isSolid(CorkTriMesh mesh);

// Releases both arrays (each when not null) and zeroes the counts.
void freeCorkTriMesh(CorkTriMesh *mesh);

// Record to kernel mesh with the input checks; false when a coordinate is not
// finite (the mesh is then empty).
bool corkTriMesh2CorkMesh(CorkTriMesh in, Mesh *mesh);
void corkMesh2CorkTriMesh(const Mesh *mesh, CorkTriMesh *out);

} // namespace trelbool
