#pragma once

// Exact orientation signs on the quantisation grid. Grid coordinates are
// integers below 2^31 in magnitude, so a 3D orientation (products of three
// differences below 2^32) fits a 128-bit integer exactly.

#include "boolean/Vec3.h"

#include <cstdint>

namespace trelbool {

struct GridPoint
{
    std::int64_t c[3];
};

inline GridPoint toGrid(const Vec3d &q, double magnify)
{
    return {
        {std::int64_t(q.x * magnify), std::int64_t(q.y * magnify), std::int64_t(q.z * magnify)}};
}

inline int signOf(__int128 v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Sign of det[b - a, c - a, d - a].
inline int orient3d(const GridPoint &a, const GridPoint &b, const GridPoint &c, const GridPoint &d)
{
    using I = __int128;
    const I bx = b.c[0] - a.c[0], by = b.c[1] - a.c[1], bz = b.c[2] - a.c[2];
    const I cx = c.c[0] - a.c[0], cy = c.c[1] - a.c[1], cz = c.c[2] - a.c[2];
    const I dx = d.c[0] - a.c[0], dy = d.c[1] - a.c[1], dz = d.c[2] - a.c[2];
    return signOf(bx * (cy * dz - cz * dy) - by * (cx * dz - cz * dx) + bz * (cx * dy - cy * dx));
}

// Sign of the orientation of (a, b, c) in the plane of coordinates u and v.
inline int orient2d(const GridPoint &a, const GridPoint &b, const GridPoint &c, int u, int v)
{
    using I = __int128;
    return signOf(I(b.c[u] - a.c[u]) * I(c.c[v] - a.c[v])
                  - I(b.c[v] - a.c[v]) * I(c.c[u] - a.c[u]));
}

enum class EdgeTriSeparation { Separate, Unknown };

// Whether the segment e0 e1 certainly misses the triangle p0 p1 p2 in a way
// that is no degenerate contact: both ends strictly on one side of its plane,
// a line through the plane strictly beside the triangle, or, in the plane,
// a strict separating line. Anything else is for the full predicate.
inline EdgeTriSeparation separate(const GridPoint &e0, const GridPoint &e1, const GridPoint &p0,
                                  const GridPoint &p1, const GridPoint &p2)
{
    const int o0 = orient3d(p0, p1, p2, e0), o1 = orient3d(p0, p1, p2, e1);
    if (o0 * o1 > 0)
        return EdgeTriSeparation::Separate;
    if (o0 * o1 < 0) {
        const int a = orient3d(e0, e1, p0, p1), b = orient3d(e0, e1, p1, p2),
                  c = orient3d(e0, e1, p2, p0);
        const bool pos = a > 0 || b > 0 || c > 0, neg = a < 0 || b < 0 || c < 0;
        return pos && neg ? EdgeTriSeparation::Separate : EdgeTriSeparation::Unknown;
    }
    if (o0 != 0 || o1 != 0)
        return EdgeTriSeparation::Unknown; // one end on the plane
    // In the plane: project along an axis that keeps the triangle a triangle.
    for (int drop = 2; drop >= 0; --drop) {
        const int u = (drop + 1) % 3, v = (drop + 2) % 3;
        const int s = orient2d(p0, p1, p2, u, v);
        if (s == 0)
            continue;
        const GridPoint *p[3] = {&p0, &p1, &p2};
        for (int k = 0; k < 3; ++k) {
            const GridPoint &a = *p[k], &b = *p[(k + 1) % 3];
            if (s * orient2d(a, b, e0, u, v) < 0 && s * orient2d(a, b, e1, u, v) < 0)
                return EdgeTriSeparation::Separate;
        }
        const int q0 = orient2d(e0, e1, p0, u, v), q1 = orient2d(e0, e1, p1, u, v),
                  q2 = orient2d(e0, e1, p2, u, v);
        if ((q0 > 0 && q1 > 0 && q2 > 0) || (q0 < 0 && q1 < 0 && q2 < 0))
            return EdgeTriSeparation::Separate;
        return EdgeTriSeparation::Unknown;
    }
    return EdgeTriSeparation::Unknown;
}

} // namespace trelbool
