#pragma once

// k-vectors of the exterior algebra of homogeneous 4-space with fixed-width
// integer components: a point is a 1-vector (x, y, z, w), the line through two
// points a 2-vector, the plane through three points a 3-vector. The result
// widths below are the smallest that cannot overflow for inputs within their
// declared widths; the operations do not check their inputs.
//
// The operations are defined in FixExt4.cpp for the width combinations the
// predicates use (see the instantiation list there); everything lives in
// automatic storage and nothing allocates.

#include "boolean/FixInt.h"

namespace trelbool {
namespace FixExt4 {

template<int N>
struct FixExt4_1
{
    FixInt::Rep<N> e0, e1, e2, e3;
};

template<int N>
struct FixExt4_2
{
    FixInt::Rep<N> e01, e02, e03, e12, e13, e23;
};

template<int N>
struct FixExt4_3
{
    FixInt::Rep<N> e012, e013, e023, e123;
};

// Outer product of two points: the line through them.
template<int A, int B>
void join(FixExt4_2<A + B + 1> &out, const FixExt4_1<A> &a, const FixExt4_1<B> &b);
// Outer product of a line and a point: the plane through them.
template<int A, int B>
void join(FixExt4_3<A + B + 2> &out, const FixExt4_2<A> &a, const FixExt4_1<B> &b);
// Common point of a line and a plane (w = 0 when parallel, all zero when the
// line lies in the plane).
template<int A, int B>
void meet(FixExt4_1<A + B + 2> &out, const FixExt4_2<A> &a, const FixExt4_3<B> &b);
// Common line of two planes.
template<int A, int B>
void meet(FixExt4_2<A + B + 1> &out, const FixExt4_3<A> &a, const FixExt4_3<B> &b);
// Sum of the products of like components.
template<int A, int B>
void inner(FixInt::Rep<A + B + 3> &out, const FixExt4_2<A> &a, const FixExt4_2<B> &b);
template<int A, int B>
void inner(FixInt::Rep<A + B + 2> &out, const FixExt4_3<A> &a, const FixExt4_3<B> &b);
// Every component negated; exact unless a component is -2^(N-1).
template<int N>
void neg(FixExt4_1<N> &out, const FixExt4_1<N> &in);

} // namespace FixExt4
} // namespace trelbool
