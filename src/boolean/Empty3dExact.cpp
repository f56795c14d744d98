// The exact tiers of the predicates: the fixed-width fallback that decides
// what the filter could not, and the crossing points in GMP integers.

#include "boolean/Empty3d.h"
#include "boolean/FixExt4.h"
#include "boolean/GmpExt4.h"
#include "boolean/KernelError.h"

#include <cmath>
#include <cstdint>

namespace trelbool {
namespace Empty3d {
namespace {

using namespace FixExt4;
using FixInt::Rep;
using FixInt::sign;

// The grid integer of a coordinate, truncated toward zero (exact on the grid).
// Outside [-2^30, 2^30) the fixed widths no longer hold, and a non-finite
// value has no integer at all; the quantisation upstream rules both out.
inline std::int32_t quantise(double c, double magnify)
{
    const double q = c * magnify;
#ifndef NDEBUG
    TRELBOOL_ENSURE(std::isfinite(q) && q >= -1073741824.0 && q < 1073741824.0);
#endif
    return std::int32_t(q);
}

inline void toFixExt(FixExt4_1<31> &out, const Vec3d &p, double magnify)
{
    out.e0 = FixInt::fromInt<31>(quantise(p.x, magnify));
    out.e1 = FixInt::fromInt<31>(quantise(p.y, magnify));
    out.e2 = FixInt::fromInt<31>(quantise(p.z, magnify));
    out.e3 = FixInt::fromInt<31>(1);
}

inline void toGmpExt(GMPExt4::GmpExt4_1 &out, const Vec3d &p, double magnify)
{
    mpz_set_si(out.e0, quantise(p.x, magnify));
    mpz_set_si(out.e1, quantise(p.y, magnify));
    mpz_set_si(out.e2, quantise(p.z, magnify));
    mpz_set_ui(out.e3, 1);
}

// Each component is turned into a double first (truncating), then divided.
inline void toVec3d(Vec3d &out, const GMPExt4::GmpExt4_1 &v, double reshrink)
{
    const double w = mpz_get_d(v.e3);
    out = {mpz_get_d(v.e0) / w * reshrink, mpz_get_d(v.e1) / w * reshrink,
           mpz_get_d(v.e2) / w * reshrink};
}

// Makes W positive. W = 0 (no single crossing point: parallel or lying in
// the plane, planes without one common point, a collapsed edge or triangle)
// is a degeneracy, answered empty.
template<int N>
bool turnToPositiveW(FixExt4_1<N> &x, Context &ctx)
{
    const int w = sign<N>(x.e3);
    if (w == 0) {
        ++ctx.degeneracy_count;
        return false;
    }
    if (w < 0)
        neg(x, x);
    return true;
}

// Empty when a test is negative; a zero test without a negative one puts the
// point on a boundary, which counts as a degeneracy.
template<int COUNT>
bool decide(const int (&signs)[COUNT], Context &ctx)
{
    bool zero = false;
    for (int s : signs) {
        if (s < 0)
            return true;
        zero = zero || s == 0;
    }
    if (zero)
        ++ctx.degeneracy_count;
    return false;
}

} // namespace

template<class In>
static bool filteredThenExact(const In &in, Context &ctx)
{
    ++ctx.callcount;
    const int filtered = emptyFilter(in);
    if (filtered != 0)
        return filtered > 0;
    ++ctx.exact_count;
    return exactFallback(in, ctx);
}

bool exactFallback(const TriEdgeIn &in, Context &ctx)
{
    FixExt4_1<31> p[3], e[2];
    for (int i = 0; i < 3; ++i)
        toFixExt(p[i], in.tri[i], ctx.magnify);
    for (int i = 0; i < 2; ++i)
        toFixExt(e[i], in.edge[i], ctx.magnify);

    FixExt4_2<63> line, p01;
    join(line, e[0], e[1]);
    join(p01, p[0], p[1]);
    FixExt4_3<96> plane;
    join(plane, p01, p[2]);
    FixExt4_1<161> x;
    meet(x, line, plane);

    if (!turnToPositiveW(x, ctx))
        return true;

    int signs[5];
    FixExt4_2<193> l;
    FixExt4_3<226> t;
    Rep<259> edgeTest;
    Rep<324> triTest;
    join(l, x, e[1]);
    inner(edgeTest, line, l);
    signs[0] = sign<259>(edgeTest);
    join(l, e[0], x);
    inner(edgeTest, line, l);
    signs[1] = sign<259>(edgeTest);
    join(l, x, p[1]);
    join(t, l, p[2]);
    inner(triTest, plane, t);
    signs[2] = sign<324>(triTest);
    join(l, p[0], x);
    join(t, l, p[2]);
    inner(triTest, plane, t);
    signs[3] = sign<324>(triTest);
    join(t, p01, x);
    inner(triTest, plane, t);
    signs[4] = sign<324>(triTest);
    return decide(signs, ctx);
}

bool exactFallback(const TriTriTriIn &in, Context &ctx)
{
    FixExt4_1<31> p[3][3];
    FixExt4_2<63> p01[3];
    FixExt4_3<96> plane[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            toFixExt(p[i][j], in.tri[i][j], ctx.magnify);
        join(p01[i], p[i][0], p[i][1]);
        join(plane[i], p01[i], p[i][2]);
    }
    FixExt4_2<193> line;
    meet(line, plane[0], plane[1]);
    FixExt4_1<291> x;
    meet(x, line, plane[2]);

    if (!turnToPositiveW(x, ctx))
        return true;

    int signs[9];
    FixExt4_2<323> l;
    FixExt4_3<356> t;
    Rep<454> test;
    for (int i = 0; i < 3; ++i) {
        join(l, x, p[i][1]);
        join(t, l, p[i][2]);
        inner(test, t, plane[i]);
        signs[3 * i] = sign<454>(test);
        join(l, p[i][0], x);
        join(t, l, p[i][2]);
        inner(test, t, plane[i]);
        signs[3 * i + 1] = sign<454>(test);
        join(t, p01[i], x);
        inner(test, t, plane[i]);
        signs[3 * i + 2] = sign<454>(test);
    }
    return decide(signs, ctx);
}

bool emptyExact(const TriEdgeIn &in, Context &ctx)
{
    return filteredThenExact(in, ctx);
}
bool emptyExact(const TriTriTriIn &in, Context &ctx)
{
    return filteredThenExact(in, ctx);
}

Vec3d coordsExact(const TriEdgeIn &in, const Context &ctx)
{
    using namespace GMPExt4;
    GmpExt4_1 p[3], e[2];
    for (int i = 0; i < 3; ++i)
        toGmpExt(p[i], in.tri[i], ctx.magnify);
    for (int i = 0; i < 2; ++i)
        toGmpExt(e[i], in.edge[i], ctx.magnify);
    GmpExt4_2 line, p01;
    join(line, e[0], e[1]);
    join(p01, p[0], p[1]);
    GmpExt4_3 plane;
    join(plane, p01, p[2]);
    GmpExt4_1 x;
    meet(x, line, plane);
    Vec3d out;
    toVec3d(out, x, ctx.reshrink);
    return out;
}

Vec3d coordsExact(const TriTriTriIn &in, const Context &ctx)
{
    using namespace GMPExt4;
    GmpExt4_1 p[3][3];
    GmpExt4_2 p01[3];
    GmpExt4_3 plane[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            toGmpExt(p[i][j], in.tri[i][j], ctx.magnify);
        join(p01[i], p[i][0], p[i][1]);
        join(plane[i], p01[i], p[i][2]);
    }
    GmpExt4_2 line;
    meet(line, plane[0], plane[1]);
    GmpExt4_1 x;
    meet(x, line, plane[2]);
    Vec3d out;
    toVec3d(out, x, ctx.reshrink);
    return out;
}

} // namespace Empty3d
} // namespace trelbool
