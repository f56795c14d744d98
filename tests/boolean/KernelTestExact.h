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

// Sign of det[b - a, c - a, d - a].
inline int orient(const GridPoint &a, const GridPoint &b, const GridPoint &c, const GridPoint &d)
{
    const mpz_class bx = b.x - a.x, by = b.y - a.y, bz = b.z - a.z;
    const mpz_class cx = c.x - a.x, cy = c.y - a.y, cz = c.z - a.z;
    const mpz_class dx = d.x - a.x, dy = d.y - a.y, dz = d.z - a.z;
    const mpz_class det = bx * (cy * dz - cz * dy) - by * (cx * dz - cz * dx)
        + bz * (cx * dy - cy * dx);
    return sgn(det);
}

enum class Crossing { None, Proper, Degenerate };

// Does segment e0 e1 cross triangle p0 p1 p2?
inline Crossing edgeCrossesTriangle(const GridPoint &e0, const GridPoint &e1, const GridPoint &p0,
                                    const GridPoint &p1, const GridPoint &p2)
{
    const int s0 = orient(p0, p1, p2, e0), s1 = orient(p0, p1, p2, e1);
    if (s0 * s1 > 0)
        return Crossing::None;
    if (s0 == 0 || s1 == 0)
        return Crossing::Degenerate; // an end on the plane, or the edge in it
    const int a = orient(e0, e1, p0, p1), b = orient(e0, e1, p1, p2), c = orient(e0, e1, p2, p0);
    if ((a > 0 || b > 0 || c > 0) && (a < 0 || b < 0 || c < 0))
        return Crossing::None;
    if (a == 0 || b == 0 || c == 0)
        return Crossing::Degenerate; // through a side or a corner
    return Crossing::Proper;
}

} // namespace KernelTest
