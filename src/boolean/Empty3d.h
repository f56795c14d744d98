#pragma once

// Exact intersection predicates of the boolean kernel: does an edge cross a
// triangle, and do three triangles meet in a point, and where. "Empty" in the
// names means that the intersection asked about is empty.
//
// Each question runs a floating-point filter with a running error bound first
// and falls back to exact fixed-width integer arithmetic on the quantised
// coordinates when the filter is not sure. Touching, coplanar and parallel
// configurations are answered by fixed rules and counted as degeneracies; the
// caller perturbs its input and asks again. Crossing points are computed with
// GMP integers and rounded once.
//
// Input contract of the exact tiers: every coordinate times the context's
// magnify is an integer in [-2^30, 2^30) (checked in debug builds only).

#include "boolean/Vec3.h"

namespace trelbool {
namespace Empty3d {

// An edge against a triangle, each in its own vertex order.
struct TriEdgeIn
{
    Vec3d tri[3];  // p0 p1 p2
    Vec3d edge[2]; // e0 e1
};

// Three triangles, each in its own vertex order.
struct TriTriTriIn
{
    Vec3d tri[3][3];
};

// The grid scale and the counters of one intersection problem. magnify and
// reshrink are exact reciprocal powers of two: a coordinate c stands for the
// grid integer c * magnify.
struct Context
{
    double magnify = 1.0;
    double reshrink = 1.0;
    int callcount = 0;        // questions asked through emptyExact or isEmpty
    int exact_count = 0;      // questions the filter left uncertain
    int degeneracy_count = 0; // degenerate configurations met by the exact tier
};

// The filter's relative error bounds. They hold only for the evaluation order
// of the floating forms (Ext4.h).
namespace FilterConstants {
constexpr double EDGE_TRI_W = 0x1.4000000000008p-49;       // 10e + 64e^2, e = 2^-52
constexpr double EDGE_TRI_EDGE = 0x1.4000000000010p-48;    // 20e + 256e^2
constexpr double EDGE_TRI_TRI = 0x1.8000000000020p-48;     // 24e + 512e^2
constexpr double TRI_TRI_TRI_W = 0x1.4000000000010p-48;    // 20e + 256e^2
constexpr double TRI_TRI_TRI_TEST = 0x1.1000000000020p-47; // 34e + 1024e^2
} // namespace FilterConstants

// True when the intersection is empty: filter, then the exact fallback.
bool emptyExact(const TriEdgeIn &in, Context &ctx);
bool emptyExact(const TriTriTriIn &in, Context &ctx);

// The crossing point on the model's scale. Only for questions whose
// emptyExact answer was "not empty".
Vec3d coordsExact(const TriEdgeIn &in, const Context &ctx);
Vec3d coordsExact(const TriTriTriIn &in, const Context &ctx);

// +1 certainly empty, -1 certainly not empty, 0 uncertain. Raw coordinates.
int emptyFilter(const TriEdgeIn &in);
int emptyFilter(const TriTriTriIn &in);

// True when empty, exactly; counts degeneracies in ctx.
bool exactFallback(const TriEdgeIn &in, Context &ctx);
bool exactFallback(const TriTriTriIn &in, Context &ctx);

// Plain floating point without error control, on raw coordinates.
bool isEmpty(const TriEdgeIn &in, Context &ctx);
bool isEmpty(const TriTriTriIn &in, Context &ctx);
Vec3d coords(const TriEdgeIn &in);
Vec3d coords(const TriTriTriIn &in);

} // namespace Empty3d
} // namespace trelbool
