/*
 * Builds a Delaunay triangulation by adding the points one at a time to a large enclosing
 * triangle. Each point removes the triangles whose circumcircle holds it, and the hole is filled
 * with triangles from its outline to the point. Triangles that touch the enclosing corners are
 * dropped at the end.
 */
#pragma once

#include "meshlib/TrelDelaunay.h"

#include <vector>

// The plain Bowyer-Watson method, every triangle tested for every point: the oracle the
// triangulator's candidate search must match triangle for triangle.
template<typename T, typename P>
std::vector<trel::delaunay::Triangle<trel::delaunay::Vector2<T, P>>>
referenceTriangulate(const std::vector<trel::delaunay::Vector2<T, P>> &points)
{
    using namespace trel::delaunay;
    using V = Vector2<T, P>;
    using Tri = Triangle<V>;
    using E = Edge<V>;
    std::vector<Tri> triangles;
    // Needs at least one point, as the first one seeds the bounds.
    T minX = points[0].x, minY = points[0].y, maxX = minX, maxY = minY;
    for (const V &p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const T d = std::max(maxX - minX, maxY - minY);
    const T mx = halfNumber(minX + maxX), my = halfNumber(minY + maxY);
    // For points filling the unit square, d is 1 and the corners are (-19.5, -0.5), (0.5, 20.5)
    // and (20.5, -0.5).
    const V s1(mx - 20 * d, my - d), s2(mx, my + 20 * d), s3(mx + 20 * d, my - d);
    triangles.emplace_back(s1, s2, s3);
    for (const V &p : points) {
        std::vector<E> polygon;
        for (Tri &t : triangles) {
            const V &a = t.first, &b = t.second, &c = t.third;
            const T ab = a.norm2(), cd = b.norm2(), ef = c.norm2();
            // Twice the circumcentre's x, halved below. For (0,0), (2,0), (0,2) it is -8 / -4 = 2,
            // so the centre's x is 1.
            const T cx = (ab * (c.y - b.y) + cd * (a.y - c.y) + ef * (b.y - a.y))
                         / (a.x * (c.y - b.y) + b.x * (a.y - c.y) + c.x * (b.y - a.y));
            const T cy = (ab * (c.x - b.x) + cd * (a.x - c.x) + ef * (b.x - a.x))
                         / (a.y * (c.x - b.x) + b.y * (a.x - c.x) + c.y * (b.x - a.x));
            const V centre(halfNumber(cx), halfNumber(cy));
            // A point exactly on the circle counts as inside, which settles how four points on one
            // circle are split.
            if (p.dist2(centre) <= a.dist2(centre)) {
                t.isBad = true;
                polygon.push_back(t.e1);
                polygon.push_back(t.e2);
                polygon.push_back(t.e3);
            }
        }
        triangles.erase(std::remove_if(triangles.begin(), triangles.end(),
                                       [](const Tri &t) { return t.isBad; }),
                        triangles.end());
        // An edge met twice lies between two removed triangles, so both copies are dropped. Two
        // neighbours give six edges, of which four remain as the outline.
        for (std::size_t i = 0; i < polygon.size(); ++i)
            for (std::size_t j = i + 1; j < polygon.size(); ++j)
                if (almost_equal(polygon[i], polygon[j]))
                    polygon[i].isBad = polygon[j].isBad = true;
        for (const E &e : polygon)
            if (!e.isBad)
                triangles.emplace_back(e.first, e.second, p);
    }
    triangles.erase(std::remove_if(triangles.begin(), triangles.end(),
                                   [&](const Tri &t) {
                                       return t.containsVertex(s1) || t.containsVertex(s2)
                                              || t.containsVertex(s3);
                                   }),
                    triangles.end());
    return triangles;
}
