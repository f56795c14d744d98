#pragma once

// What the intersection search writes down: one glue point per geometric
// intersection point, and per touched triangle a triangle problem with its
// corners, sides, intersection points and crossing segments.

#include "boolean/Pools.h"
#include "boolean/TopoCache.h"
#include "boolean/Vec3.h"

#include <cstdint>

namespace trelbool {

class IsctProblem;
struct GenericEdgeType;
struct GluePointMarker;

// A point of a cut triangle's planar problem.
struct GenericVertType
{
    virtual ~GenericVertType();
    std::uint32_t mesh_vert = noTopo;     // none for a new intersection point until resolved
    Vec3d coord;                          // on the quantised scale
    bool on_boundary = false;             // a corner, or on a side of the triangle
    std::uint32_t index = 0;              // position in the subdivision's point list
    ShortVec<GenericEdgeType *, 2> edges; // segments ending at or running through it
};

struct IsctVertType : GenericVertType
{
    GluePointMarker *glue = nullptr;
};

struct OrigVertType : GenericVertType
{
};

// A segment of a cut triangle's planar problem.
struct GenericEdgeType
{
    virtual ~GenericEdgeType();
    std::uint32_t mesh_edge = noTopo; // for a side of the triangle
    bool on_boundary = false;
    std::uint32_t index = 0;
    GenericVertType *ends[2] = {nullptr, nullptr};
    ShortVec<IsctVertType *, 1> interior; // points on it between the ends, as found
};

struct OrigEdgeType : GenericEdgeType
{
};

// Where the problem's triangle crosses other_tri.
struct IsctEdgeType : GenericEdgeType
{
    std::uint32_t other_tri = noTopo;
};

struct SplitEdgeType : GenericEdgeType
{
};

struct GenericTriType
{
    std::uint32_t mesh_tri = noTopo;
    GenericVertType *corners[3] = {nullptr, nullptr, nullptr};
};

// One intersection point, shared by every triangle problem that sees it.
struct GluePointMarker
{
    ShortVec<IsctVertType *, 3> copies;
    bool is_edge_tri = false;
    std::uint32_t edge = noTopo; // edge-triangle kind only
    std::uint32_t tris[3] = {noTopo, noTopo, noTopo};
};

struct TriangleProblem
{
    ShortVec<IsctVertType *, 4> isct_points;
    ShortVec<IsctEdgeType *, 2> isct_segments;
    OrigVertType *orig_corners[3] = {nullptr, nullptr, nullptr};
    OrigEdgeType *orig_sides[3] = {nullptr, nullptr, nullptr}; // side k opposite corner k
    ShortVec<GenericTriType *, 8> pieces;
    std::uint32_t the_tri = noTopo;

    // The point where edge e pierces this triangle.
    IsctVertType *addInteriorEndpoint(IsctProblem *iprob, std::uint32_t e, GluePointMarker *glue);
    // A copy of p (where e pierces t) on this triangle's side e.
    void addBoundaryEndpoint(IsctProblem *iprob, std::uint32_t t, std::uint32_t e, IsctVertType *p);
    // The common point of this triangle with a and b.
    void addInteriorPoint(IsctProblem *iprob, std::uint32_t a, std::uint32_t b,
                          GluePointMarker *glue);
    // Closes the crossing segments still missing their second end at the
    // vertex the two triangles share.
    void consolidate(IsctProblem *iprob);
    bool isValid() const;

    // Triangulates the problem into pieces; throws TriangulationFailure.
    void subdivide(IsctProblem *iprob);
    void subdivideEdge(IsctProblem *iprob, GenericEdgeType *edge,
                       ShortVec<GenericEdgeType *, 8> &segments);
};

} // namespace trelbool
