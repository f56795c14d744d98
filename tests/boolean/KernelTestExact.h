#pragma once

// Exact reference for the boolean tests: orientation signs on grid integers
// with GMP, for brute-force checks of what the kernel's search finds.

#include "boolean/Vec3.h"

#include <gmpxx.h>

#include <cmath>

namespace KernelTest {

// A quantised coordinate as its grid integer.
inline mpz_class gridInt(double c, double magnify)
{
    return mpz_class(std::trunc(c * magnify));
}

struct GridPoint
{
    mpz_class x, y, z;
};

inline GridPoint gridPoint(const trelbool::Vec3d &p, double magnify)
{
    return {gridInt(p.x, magnify), gridInt(p.y, magnify), gridInt(p.z, magnify)};
}

// det[b - a, c - a, d - a].
inline mpz_class orientValue(const GridPoint &a, const GridPoint &b, const GridPoint &c,
                             const GridPoint &d)
{
    const mpz_class bx = b.x - a.x, by = b.y - a.y, bz = b.z - a.z;
    const mpz_class cx = c.x - a.x, cy = c.y - a.y, cz = c.z - a.z;
    const mpz_class dx = d.x - a.x, dy = d.y - a.y, dz = d.z - a.z;
    return bx * (cy * dz - cz * dy) - by * (cx * dz - cz * dx) + bz * (cx * dy - cy * dx);
}

// Sign of det[b - a, c - a, d - a].
inline int orient(const GridPoint &a, const GridPoint &b, const GridPoint &c, const GridPoint &d)
{
    const mpz_class bx = b.x - a.x, by = b.y - a.y, bz = b.z - a.z;
    const mpz_class cx = c.x - a.x, cy = c.y - a.y, cz = c.z - a.z;
    const mpz_class dx = d.x - a.x, dy = d.y - a.y, dz = d.z - a.z;
    const mpz_class det
        = bx * (cy * dz - cz * dy) - by * (cx * dz - cz * dx) + bz * (cx * dy - cy * dx);
    return sgn(det);
}

enum class Crossing { None, Proper, Degenerate };

// How the kernel's edge-triangle question must come out for a pair that
// reached it: an edge in the plane, an end on the triangle, or a line through
// its side or corner are degenerate; an edge parallel to the plane misses.
inline Crossing edgeCrossesTriangle(const GridPoint &e0, const GridPoint &e1, const GridPoint &p0,
                                    const GridPoint &p1, const GridPoint &p2)
{
    const mpz_class d0 = orientValue(p0, p1, p2, e0), d1 = orientValue(p0, p1, p2, e1);
    if (d0 == d1)
        return d0 == 0 ? Crossing::Degenerate : Crossing::None;
    const int s0 = sgn(d0), s1 = sgn(d1);
    if (s0 * s1 > 0)
        return Crossing::None;
    const int a = orient(e0, e1, p0, p1), b = orient(e0, e1, p1, p2), c = orient(e0, e1, p2, p0);
    if ((a > 0 || b > 0 || c > 0) && (a < 0 || b < 0 || c < 0))
        return Crossing::None;
    if (a == 0 || b == 0 || c == 0 || s0 == 0 || s1 == 0)
        return Crossing::Degenerate;
    return Crossing::Proper;
}

} // namespace KernelTest
