/*
 * Joins, meets and inner products of k-vectors over fixed-width integers, with every intermediate
 * value given a width that holds it. Joins and meets pass Ext4Formulas a FixOps, which does the
 * arithmetic at the right widths; inner products and negation work on the components directly.
 * Since the templates are defined here and not in the header, a caller links only with the width
 * combinations instantiated at the end.
 */
#include "boolean/FixExt4.h"

#include "boolean/Ext4Formulas.h"
#include "boolean/FixIntArith.h"

namespace trelbool {
namespace FixExt4 {
namespace {

using FixInt::add;
using FixInt::mul;
using FixInt::negate;
using FixInt::Rep;
using FixInt::widen;

// Products never reach -2^(A+B-1), so negating one is exact.
template<int A, int B>
struct FixOps
{
    static constexpr int P = A + B;

    static void diff2(Rep<P + 1> &out, const Rep<A> &a, const Rep<B> &b, const Rep<A> &c,
                      const Rep<B> &d)
    {
        // The widths are spelled out because Rep<N> is only an array of limbs: N cannot be deduced
        // from it, and widths with equal limb counts are one type, so a wrong one could compile
        // unnoticed. For A = B = 31 the products have 62 bits and the difference 63.
        out = add<P>(mul<A, B>(a, b), negate<P>(mul<A, B>(c, d)));
    }

    static void diff2sum(Rep<P + 2> &out, const Rep<A> &a, const Rep<B> &b, const Rep<A> &c,
                         const Rep<B> &d, const Rep<A> &e, const Rep<B> &f)
    {
        Rep<P + 1> ab_cd;
        diff2(ab_cd, a, b, c, d);
        // add takes two operands of one width, so the third product is sign-extended by a bit
        // first. For A = 63 and B = 31 the steps have 94, 95 and 96 bits.
        out = add<P + 1>(ab_cd, widen<P + 1, P>(mul<A, B>(e, f)));
    }
};

} // namespace

template<int A, int B>
void join(FixExt4_2<A + B + 1> &out, const FixExt4_1<A> &a, const FixExt4_1<B> &b)
{
    // The object holds no state; it is there because the formulas take their arithmetic as an
    // argument.
    FixOps<A, B> ops;
    Ext4Formulas::join11(ops, out, a, b);
}

template<int A, int B>
void join(FixExt4_3<A + B + 2> &out, const FixExt4_2<A> &a, const FixExt4_1<B> &b)
{
    FixOps<A, B> ops;
    Ext4Formulas::join21(ops, out, a, b);
}

template<int A, int B>
void meet(FixExt4_1<A + B + 2> &out, const FixExt4_2<A> &a, const FixExt4_3<B> &b)
{
    FixOps<A, B> ops;
    Ext4Formulas::meet23(ops, out, a, b);
}

template<int A, int B>
void meet(FixExt4_2<A + B + 1> &out, const FixExt4_3<A> &a, const FixExt4_3<B> &b)
{
    FixOps<A, B> ops;
    Ext4Formulas::meet33(ops, out, a, b);
}

template<int A, int B>
void inner(FixInt::Rep<A + B + 3> &out, const FixExt4_2<A> &a, const FixExt4_2<B> &b)
{
    constexpr int P = A + B;
    // Six products are added in pairs, each level costing one bit: for 63 and 193 bits, 256, 257,
    // 258 and 259. The third pair skips a level and is widened to match.
    const auto s0 = add<P>(mul<A, B>(a.e01, b.e01), mul<A, B>(a.e02, b.e02));
    const auto s1 = add<P>(mul<A, B>(a.e03, b.e03), mul<A, B>(a.e12, b.e12));
    const auto s2 = add<P>(mul<A, B>(a.e13, b.e13), mul<A, B>(a.e23, b.e23));
    out = add<P + 2>(add<P + 1>(s0, s1), widen<P + 2, P + 1>(s2));
}

template<int A, int B>
void inner(FixInt::Rep<A + B + 2> &out, const FixExt4_3<A> &a, const FixExt4_3<B> &b)
{
    constexpr int P = A + B;
    // Four products take two even levels, so nothing needs widening: 96 and 226 bits give 322, 323
    // and 324.
    const auto s0 = add<P>(mul<A, B>(a.e012, b.e012), mul<A, B>(a.e013, b.e013));
    const auto s1 = add<P>(mul<A, B>(a.e023, b.e023), mul<A, B>(a.e123, b.e123));
    out = add<P + 1>(s0, s1);
}

template<int N>
void neg(FixExt4_1<N> &out, const FixExt4_1<N> &in)
{
    // Each component is computed whole before it is stored, so out may be the same object as in.
    out.e0 = negate<N>(in.e0);
    out.e1 = negate<N>(in.e1);
    out.e2 = negate<N>(in.e2);
    out.e3 = negate<N>(in.e3);
}

// The widths the predicates use: edge and triangle (points 31, line 63, plane
// 96, point 161, tests 259 and 324) and three triangles (planes 96, line 193,
// point 291, tests 454). join<63, 96>, join<96, 96> and join<193, 96> are the
// joins of duals that the meets stand for.
template void join<31, 31>(FixExt4_2<63> &, const FixExt4_1<31> &, const FixExt4_1<31> &);
template void join<63, 31>(FixExt4_3<96> &, const FixExt4_2<63> &, const FixExt4_1<31> &);
template void meet<63, 96>(FixExt4_1<161> &, const FixExt4_2<63> &, const FixExt4_3<96> &);
template void join<63, 96>(FixExt4_3<161> &, const FixExt4_2<63> &, const FixExt4_1<96> &);
template void neg<161>(FixExt4_1<161> &, const FixExt4_1<161> &);
template void join<161, 31>(FixExt4_2<193> &, const FixExt4_1<161> &, const FixExt4_1<31> &);
template void join<31, 161>(FixExt4_2<193> &, const FixExt4_1<31> &, const FixExt4_1<161> &);
template void inner<63, 193>(FixInt::Rep<259> &, const FixExt4_2<63> &, const FixExt4_2<193> &);
// Both ways to this plane give one width, 193 + 31 + 2 = 63 + 161 + 2 = 226, so a single inner<96,
// 226> serves either.
template void join<193, 31>(FixExt4_3<226> &, const FixExt4_2<193> &, const FixExt4_1<31> &);
template void join<63, 161>(FixExt4_3<226> &, const FixExt4_2<63> &, const FixExt4_1<161> &);
template void inner<96, 226>(FixInt::Rep<324> &, const FixExt4_3<96> &, const FixExt4_3<226> &);
template void meet<96, 96>(FixExt4_2<193> &, const FixExt4_3<96> &, const FixExt4_3<96> &);
template void join<96, 96>(FixExt4_2<193> &, const FixExt4_1<96> &, const FixExt4_1<96> &);
template void meet<193, 96>(FixExt4_1<291> &, const FixExt4_2<193> &, const FixExt4_3<96> &);
template void join<193, 96>(FixExt4_3<291> &, const FixExt4_2<193> &, const FixExt4_1<96> &);
template void neg<291>(FixExt4_1<291> &, const FixExt4_1<291> &);
template void join<291, 31>(FixExt4_2<323> &, const FixExt4_1<291> &, const FixExt4_1<31> &);
template void join<31, 291>(FixExt4_2<323> &, const FixExt4_1<31> &, const FixExt4_1<291> &);
template void join<323, 31>(FixExt4_3<356> &, const FixExt4_2<323> &, const FixExt4_1<31> &);
template void join<63, 291>(FixExt4_3<356> &, const FixExt4_2<63> &, const FixExt4_1<291> &);
template void inner<356, 96>(FixInt::Rep<454> &, const FixExt4_3<356> &, const FixExt4_3<96> &);

} // namespace FixExt4
} // namespace trelbool
