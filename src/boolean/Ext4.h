#pragma once

// k-vectors of homogeneous 4-space in doubles, for the floating filter of the
// predicates: the floating form (Ext4) and the bound form (AbsExt4), which
// evaluates the same formulas on absolute values with every subtraction made
// an addition. A bound component is the sum of the magnitudes of the product
// terms of its floating twin: the scale of the filter's error constants.
//
// The error constants hold only for this evaluation order: products first,
// then the sum left to right as written. Translation units that include this
// header are built with -ffp-contract=off and never with fast-math options.

#include "boolean/Ext4Formulas.h"

#ifdef __FAST_MATH__
#error "the floating filter needs strict IEEE arithmetic: build without fast-math"
#endif

namespace trelbool {
namespace Ext4Detail {

struct Signed
{
    static constexpr double minus(double a, double b) { return a - b; }
};

struct Magnitude
{
    static constexpr double minus(double a, double b) { return a + b; }
};

template<class S>
struct K1
{
    double e0, e1, e2, e3;
};

template<class S>
struct K2
{
    double e01, e02, e03, e12, e13, e23;
};

template<class S>
struct K3
{
    double e012, e013, e023, e123;
};

template<class S>
struct FloatOps
{
    static void diff2(double &out, double a, double b, double c, double d)
    {
        out = S::minus(a * b, c * d);
    }
    static void diff2sum(double &out, double a, double b, double c, double d, double e, double f)
    {
        out = S::minus(a * b, c * d) + e * f;
    }
};

template<class S>
inline void join(K2<S> &out, const K1<S> &a, const K1<S> &b)
{
    FloatOps<S> ops;
    Ext4Formulas::join11(ops, out, a, b);
}

template<class S>
inline void join(K3<S> &out, const K2<S> &a, const K1<S> &b)
{
    FloatOps<S> ops;
    Ext4Formulas::join21(ops, out, a, b);
}

template<class S>
inline void meet(K1<S> &out, const K2<S> &a, const K3<S> &b)
{
    FloatOps<S> ops;
    Ext4Formulas::meet23(ops, out, a, b);
}

template<class S>
inline void meet(K2<S> &out, const K3<S> &a, const K3<S> &b)
{
    FloatOps<S> ops;
    Ext4Formulas::meet33(ops, out, a, b);
}

template<class S>
inline double inner(const K2<S> &a, const K2<S> &b)
{
    return a.e01 * b.e01 + a.e02 * b.e02 + a.e03 * b.e03 + a.e12 * b.e12 + a.e13 * b.e13
           + a.e23 * b.e23;
}

template<class S>
inline double inner(const K3<S> &a, const K3<S> &b)
{
    return a.e012 * b.e012 + a.e013 * b.e013 + a.e023 * b.e023 + a.e123 * b.e123;
}

// Only the floating form is negated: a bound stays a bound.
inline void neg(K1<Signed> &v)
{
    v.e0 = -v.e0;
    v.e1 = -v.e1;
    v.e2 = -v.e2;
    v.e3 = -v.e3;
}

} // namespace Ext4Detail

namespace Ext4 {
using Ext4_1 = Ext4Detail::K1<Ext4Detail::Signed>;
using Ext4_2 = Ext4Detail::K2<Ext4Detail::Signed>;
using Ext4_3 = Ext4Detail::K3<Ext4Detail::Signed>;
using Ext4Detail::inner;
using Ext4Detail::join;
using Ext4Detail::meet;
using Ext4Detail::neg;
} // namespace Ext4

namespace AbsExt4 {
using AbsExt4_1 = Ext4Detail::K1<Ext4Detail::Magnitude>;
using AbsExt4_2 = Ext4Detail::K2<Ext4Detail::Magnitude>;
using AbsExt4_3 = Ext4Detail::K3<Ext4Detail::Magnitude>;
using Ext4Detail::inner;
using Ext4Detail::join;
using Ext4Detail::meet;
} // namespace AbsExt4

} // namespace trelbool
