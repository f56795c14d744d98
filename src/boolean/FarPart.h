#pragma once

// Where one operand is much larger than the other (an arch and a post standing in it, a wall and
// its label), most of its triangles lie away from the other's box. Those cannot cross the other
// and lie outside it, so every operation keeps or deletes them whole: they are set aside before
// the search, which then cuts and classifies only the near triangles, and put back after. While
// they are aside they still count where the whole operands would: in the rays that decide
// whether a piece lies inside the other operand, and in the grid the search rounds to, so that
// the result is the one the whole operands give.

#include "boolean/BBox3.h"
#include "boolean/CorkTriMesh.h"
#include "boolean/KernelMesh.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace trelbool {

// A position by its bits, for finding a corner again by where it lies.
struct PositionKey
{
    std::uint64_t x = 0, y = 0, z = 0;
    bool operator==(const PositionKey &o) const { return x == o.x && y == o.y && z == o.z; }
};
PositionKey keyOf(const Vec3d &p);
struct PositionKeyHash
{
    std::size_t operator()(const PositionKey &k) const;
};

// What the near parts' boolean on this thread must know of the triangles set aside.
struct FarTriangles
{
    // Per operand: the whole operand as its record has it, and which triangles are aside.
    CorkTriMesh whole[2];
    const std::vector<char> *isFar[2] = {nullptr, nullptr};
    // The largest coordinate magnitude of both whole operands: the grid's size.
    double magnitude = 0;
    // Where the near triangles meet set-aside ones the operation keeps: the only corners a
    // near result may have open sides between.
    std::unordered_set<PositionKey, PositionKeyHash> seam;
    // The shift the second operand's near part has while a shifted boolean runs.
    Vec3d secondShift{0, 0, 0};
};

// Null but while a boolean of near parts runs on this thread.
FarTriangles *farTrianglesOfThisThread();

class FarScope
{
public:
    explicit FarScope(FarTriangles *far);
    ~FarScope();
    FarScope(const FarScope &) = delete;
    FarScope &operator=(const FarScope &) = delete;

private:
    FarTriangles *m_outer;
};

// Both operands (their records, not owned) with the triangles near the other in `near` (their
// corners in the order they had) and the rest aside.
struct FarSplit
{
    std::vector<char> isFar[2];
    std::uint32_t farCount[2] = {0, 0};
    // Per corner of the whole: bit 0 a near triangle has it, bit 1 a far one.
    std::vector<std::uint8_t> use[2];
    // The corners both have, and the near triangles' sides along them (their far neighbours
    // run them the other way) with those far sides, as corner pairs of the whole, for the
    // kept far parts.
    std::vector<std::uint32_t> seamCorners[2];
    std::vector<std::uint64_t> seamSides[2], seamFarSides[2];
    Mesh near[2];
    FarTriangles far;
    // The whole operands' boxes share a plane.
    bool sharePlane = false;
};

// Whether setting triangles aside pays (many lie away from the other operand) and the records
// are plainly sound (finite coordinates, corners in range, no triangle with a repeated corner:
// the whole operands' road reports those); then split is filled for an operation keeping far
// parts as keepFar says.
bool splitFar(CorkTriMesh a, CorkTriMesh b, const bool keepFar[2], FarSplit *split);

// The whole result into *out (fresh arrays): the near parts' result with the kept far
// triangles put back, joined at the corners they share. False, *out untouched, where the near
// result does not close up with them (the caller then computes the whole operands' boolean).
// The far parts are put back as the operands had them, as the search leaves every face it does
// not cross.
bool joinFar(const FarSplit &split, const bool keepFar[2], const Mesh &nearResult,
             CorkTriMesh *out);

// Whether two boxes have a side in one plane (both floors at one height, a top where the
// other's floor is) and overlap across it.
bool shareABoxPlane(const BBox3d &a, const BBox3d &b);

} // namespace trelbool
