#pragma once

// The component formulas of the joins and meets of homogeneous 4-space, once
// for every number form (floating, bound, fixed width, GMP). Components are
// e0..e3 (x, y, z, w), e01, e02, e03, e12, e13, e23 and e012, e013, e023, e123.
// Ops supplies diff2(out, a, b, c, d) = a·b − c·d and
// diff2sum(out, a, b, c, d, e, f) = a·b − c·d + e·f, evaluated in that order.

namespace trelbool {
namespace Ext4Formulas {

// Line through two points.
template<class Ops, class Out, class A, class B>
inline void join11(Ops &ops, Out &out, const A &a, const B &b)
{
    ops.diff2(out.e01, a.e0, b.e1, a.e1, b.e0);
    ops.diff2(out.e02, a.e0, b.e2, a.e2, b.e0);
    ops.diff2(out.e03, a.e0, b.e3, a.e3, b.e0);
    ops.diff2(out.e12, a.e1, b.e2, a.e2, b.e1);
    ops.diff2(out.e13, a.e1, b.e3, a.e3, b.e1);
    ops.diff2(out.e23, a.e2, b.e3, a.e3, b.e2);
}

// Plane through a line and a point.
template<class Ops, class Out, class A, class B>
inline void join21(Ops &ops, Out &out, const A &a, const B &b)
{
    ops.diff2sum(out.e012, a.e01, b.e2, a.e02, b.e1, a.e12, b.e0);
    ops.diff2sum(out.e013, a.e01, b.e3, a.e03, b.e1, a.e13, b.e0);
    ops.diff2sum(out.e023, a.e02, b.e3, a.e03, b.e2, a.e23, b.e0);
    ops.diff2sum(out.e123, a.e12, b.e3, a.e13, b.e2, a.e23, b.e1);
}

// Common point of a line and a plane: the join of their duals, written out.
// Written out, the duals' sign changes never touch the inputs, so a
// fixed-width meet is exact even for the most negative input value; in
// floating point a sign change is exact, so the results are bit for bit
// those of the dual route.
template<class Ops, class Out, class A, class B>
inline void meet23(Ops &ops, Out &out, const A &a, const B &b)
{
    ops.diff2sum(out.e0, a.e03, b.e012, a.e02, b.e013, a.e01, b.e023);
    ops.diff2sum(out.e1, a.e13, b.e012, a.e12, b.e013, a.e01, b.e123);
    ops.diff2sum(out.e2, a.e23, b.e012, a.e12, b.e023, a.e02, b.e123);
    ops.diff2sum(out.e3, a.e23, b.e013, a.e13, b.e023, a.e03, b.e123);
}

// Common line of two planes.
template<class Ops, class Out, class A, class B>
inline void meet33(Ops &ops, Out &out, const A &a, const B &b)
{
    ops.diff2(out.e01, a.e012, b.e013, a.e013, b.e012);
    ops.diff2(out.e02, a.e012, b.e023, a.e023, b.e012);
    ops.diff2(out.e03, a.e013, b.e023, a.e023, b.e013);
    ops.diff2(out.e12, a.e012, b.e123, a.e123, b.e012);
    ops.diff2(out.e13, a.e013, b.e123, a.e123, b.e013);
    ops.diff2(out.e23, a.e023, b.e123, a.e123, b.e023);
}

} // namespace Ext4Formulas
} // namespace trelbool
