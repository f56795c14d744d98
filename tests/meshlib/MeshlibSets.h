/*
 * Builds shapes whose corner order, counts and areas are known in advance, and joins or measures
 * them. Triangles refer to vertices by position, so each builder's indices depend on the order in
 * which it adds its vertices.
 */
#pragma once

// Small indexed triangle sets for the mesh library's tests.

#include "meshlib/StlFile.h"

#include <cmath>

namespace MeshlibTest {

inline indexed_triangle_set unitCube()
{
    indexed_triangle_set its;
    // The bits of i are the coordinates: vertex 5, binary 101, lies at (1, 0, 1). The face table
    // relies on this numbering.
    for (int i = 0; i < 8; ++i)
        its.vertices.emplace_back(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
    // Two outward triangles per side.
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto &f : faces)
        its.indices.emplace_back(f[0], f[1], f[2]);
    return its;
}

inline indexed_triangle_set tetrahedronSet(float dx = 0)
{
    indexed_triangle_set its;
    its.vertices = {stl_vertex(dx, 0, 0), stl_vertex(dx + 1, 0, 0), stl_vertex(dx, 1, 0),
                    stl_vertex(dx, 0, 1)};
    its.indices = {stl_triangle_vertex_indices(0, 2, 1), stl_triangle_vertex_indices(0, 1, 3),
                   stl_triangle_vertex_indices(0, 3, 2), stl_triangle_vertex_indices(1, 2, 3)};
    return its;
}

inline indexed_triangle_set appended(indexed_triangle_set a, const indexed_triangle_set &b)
{
    // Read before the insertion changes the size. Appending to a cube gives offset 8, so {0, 2, 1}
    // becomes {8, 10, 9}. Coinciding vertices are not merged.
    const int offset = int(a.vertices.size());
    a.vertices.insert(a.vertices.end(), b.vertices.begin(), b.vertices.end());
    for (stl_triangle_vertex_indices t : b.indices)
        a.indices.push_back(t + stl_triangle_vertex_indices(offset, offset, offset));
    return a;
}

// A flat unit square in z = 0 of n x n quads, two triangles each, facing up.
inline indexed_triangle_set flatSquare(int n)
{
    // n must be at least 1, as it is a divisor. For n = 2 there are 9 vertices and 8 triangles.
    indexed_triangle_set its;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            its.vertices.emplace_back(float(i) / float(n), float(j) / float(n), 0.f);
    // Follows the order of the loops above, row by row: with n = 2, at(1, 2) is 2 * 3 + 1 = 7.
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            its.indices.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            its.indices.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return its;
}

// Sums half the cross product's length in double precision. The unit cube gives 12 * 0.5 = 6; an
// empty set or a triangle without extent adds 0.
inline double area(const indexed_triangle_set &its)
{
    double sum = 0;
    for (const stl_triangle_vertex_indices &t : its.indices) {
        const Eigen::Vector3d a = its.vertices[size_t(t[0])].cast<double>();
        const Eigen::Vector3d b = its.vertices[size_t(t[1])].cast<double>();
        const Eigen::Vector3d c = its.vertices[size_t(t[2])].cast<double>();
        sum += 0.5 * (b - a).cross(c - a).norm();
    }
    return sum;
}

} // namespace MeshlibTest
