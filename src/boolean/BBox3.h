#pragma once

#include "boolean/Vec3.h"

#include <limits>

namespace trelbool {

// Axis-aligned box; the default one is empty (lo at +max, hi at -max), so that
// uniting with it changes nothing and it overlaps no box.
template<class N>
struct BBox3
{
    Vec3<N> lo{std::numeric_limits<N>::max(), std::numeric_limits<N>::max(),
               std::numeric_limits<N>::max()};
    Vec3<N> hi{-std::numeric_limits<N>::max(), -std::numeric_limits<N>::max(),
               -std::numeric_limits<N>::max()};

    constexpr BBox3() = default;
    constexpr BBox3(const Vec3<N> &l, const Vec3<N> &h)
        : lo(l)
        , hi(h)
    {}

    constexpr bool isEmpty() const { return lo.x > hi.x || lo.y > hi.y || lo.z > hi.z; }
    constexpr bool contains(const Vec3<N> &p) const
    {
        return lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z
               && p.z <= hi.z;
    }
    constexpr Vec3<N> centre() const { return (lo + hi) / N(2); }
    constexpr Vec3<N> extent() const { return hi - lo; }

    constexpr void grow(const Vec3<N> &p)
    {
        lo = min(lo, p);
        hi = max(hi, p);
    }
};

using BBox3d = BBox3<double>;

template<class N>
constexpr BBox3<N> convex(const BBox3<N> &a, const BBox3<N> &b)
{
    return {min(a.lo, b.lo), max(a.hi, b.hi)};
}

// Closed on every axis: boxes that only touch overlap.
template<class N>
constexpr bool hasIsct(const BBox3<N> &a, const BBox3<N> &b)
{
    return a.hi.x >= b.lo.x && b.hi.x >= a.lo.x && a.hi.y >= b.lo.y && b.hi.y >= a.lo.y
           && a.hi.z >= b.lo.z && b.hi.z >= a.lo.z;
}

template<class N>
BBox3<N> boxOf(const Vec3<N> &a, const Vec3<N> &b, const Vec3<N> &c)
{
    return {min(min(a, b), c), max(max(a, b), c)};
}

template<class N>
BBox3<N> boxOf(const Vec3<N> &a, const Vec3<N> &b)
{
    return {min(a, b), max(a, b)};
}

} // namespace trelbool
