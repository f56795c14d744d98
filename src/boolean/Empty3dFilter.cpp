// The floating tier of the predicates and their plain variants. Built with
// -ffp-contract=off: the filter's error constants hold only for the exact
// evaluation order of Ext4.h.

#include "boolean/Empty3d.h"
#include "boolean/Ext4.h"

#include <cmath>

namespace trelbool {
namespace Empty3d {
namespace {

using Ext4Detail::K1;
using Ext4Detail::K2;
using Ext4Detail::K3;
using Ext4Detail::Magnitude;
using Ext4Detail::Signed;

// (x, y, z, 1) in the floating form, (|x|, |y|, |z|, 1) in the bound form.
inline void toExt(Ext4::Ext4_1 &out, const Vec3d &p)
{
    out = {p.x, p.y, p.z, 1.0};
}
inline void toAbsExt(AbsExt4::AbsExt4_1 &out, const Vec3d &p)
{
    out = {std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), 1.0};
}

inline void toVec3d(Vec3d &out, const Ext4::Ext4_1 &v)
{
    out = {v.e0 / v.e3, v.e1 / v.e3, v.e2 / v.e3};
}

inline void toForm(K1<Signed> &out, const Vec3d &p)
{
    toExt(out, p);
}
inline void toForm(K1<Magnitude> &out, const Vec3d &p)
{
    toAbsExt(out, p);
}

// The construction of the edge-triangle question in one form: the edge's
// line L, the triangle's plane T, their common point X, and the five test
// values (two along the edge, three in the triangle).
template<class S>
struct EdgeTri
{
    static constexpr int TESTS = 5;

    K1<S> p[3], e[2];
    K2<S> line, p01;
    K3<S> plane;
    K1<S> x;

    explicit EdgeTri(const TriEdgeIn &in)
    {
        for (int i = 0; i < 3; ++i)
            toForm(p[i], in.tri[i]);
        for (int i = 0; i < 2; ++i)
            toForm(e[i], in.edge[i]);
        join(line, e[0], e[1]);
        join(p01, p[0], p[1]);
        join(plane, p01, p[2]);
        meet(x, line, plane);
    }

    double test(int k) const
    {
        K2<S> l;
        K3<S> t;
        switch (k) {
        case 0:
            join(l, x, e[1]);
            return inner(line, l);
        case 1:
            join(l, e[0], x);
            return inner(line, l);
        case 2:
            join(l, x, p[1]);
            join(t, l, p[2]);
            return inner(plane, t);
        case 3:
            join(l, p[0], x);
            join(t, l, p[2]);
            return inner(plane, t);
        default:
            join(t, p01, x);
            return inner(plane, t);
        }
    }

    static double constant(int k)
    {
        return k < 2 ? FilterConstants::EDGE_TRI_EDGE : FilterConstants::EDGE_TRI_TRI;
    }
    static constexpr double W_CONSTANT = FilterConstants::EDGE_TRI_W;
};

// Three planes T0, T1, T2, the line L shared by the first two, the common
// point X, and three test values per triangle.
template<class S>
struct TriTriTri
{
    static constexpr int TESTS = 9;

    K1<S> p[3][3];
    K2<S> p01[3];
    K3<S> plane[3];
    K2<S> line;
    K1<S> x;

    explicit TriTriTri(const TriTriTriIn &in)
    {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                toForm(p[i][j], in.tri[i][j]);
            join(p01[i], p[i][0], p[i][1]);
            join(plane[i], p01[i], p[i][2]);
        }
        meet(line, plane[0], plane[1]);
        meet(x, line, plane[2]);
    }

    double test(int k) const
    {
        const int i = k / 3;
        K2<S> l;
        K3<S> t;
        switch (k % 3) {
        case 0:
            join(l, x, p[i][1]);
            join(t, l, p[i][2]);
            break;
        case 1:
            join(l, p[i][0], x);
            join(t, l, p[i][2]);
            break;
        default:
            join(t, p01[i], x);
            break;
        }
        return inner(plane[i], t);
    }

    static double constant(int) { return FilterConstants::TRI_TRI_TRI_TEST; }
    static constexpr double W_CONSTANT = FilterConstants::TRI_TRI_TRI_W;
};

// A value is certain when it stands clear of its error bound, strictly; a
// comparison that fails (also on NaN) leaves it uncertain.
template<template<class> class Construction, class In>
int filter(const In &in)
{
    Construction<Signed> f(in);
    const Construction<Magnitude> b(in);
    const double w = f.x.e3;
    if (!(std::fabs(w) > Construction<Signed>::W_CONSTANT * b.x.e3))
        return 0;
    if (w < 0)
        neg(f.x);
    bool uncertain = false;
    for (int k = 0; k < Construction<Signed>::TESTS; ++k) {
        const double s = f.test(k);
        if (!(std::fabs(s) > Construction<Signed>::constant(k) * b.test(k)))
            uncertain = true;
        else if (s < 0)
            return +1;
    }
    return uncertain ? 0 : -1;
}

template<template<class> class Construction, class In>
bool plainEmpty(const In &in, Context &ctx)
{
    ++ctx.callcount;
    Construction<Signed> f(in);
    if (f.x.e3 < 0)
        neg(f.x);
    for (int k = 0; k < Construction<Signed>::TESTS; ++k)
        if (f.test(k) < 0)
            return true;
    return false;
}

template<template<class> class Construction, class In>
Vec3d plainCoords(const In &in)
{
    const Construction<Signed> f(in);
    Vec3d out;
    toVec3d(out, f.x);
    return out;
}

} // namespace

int emptyFilter(const TriEdgeIn &in)
{
    return filter<EdgeTri>(in);
}
int emptyFilter(const TriTriTriIn &in)
{
    return filter<TriTriTri>(in);
}

bool isEmpty(const TriEdgeIn &in, Context &ctx)
{
    return plainEmpty<EdgeTri>(in, ctx);
}
bool isEmpty(const TriTriTriIn &in, Context &ctx)
{
    return plainEmpty<TriTriTri>(in, ctx);
}

Vec3d coords(const TriEdgeIn &in)
{
    return plainCoords<EdgeTri>(in);
}
Vec3d coords(const TriTriTriIn &in)
{
    return plainCoords<TriTriTri>(in);
}

} // namespace Empty3d
} // namespace trelbool
