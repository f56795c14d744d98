/*
 * Supplies the boolean tests with curved solids, with measures of a mesh, and with conversions to
 * and from the flat arrays of CorkTriMesh. A Mesh becomes interface input through Record and its
 * view(), and a CorkTriMesh is turned back into a Mesh by toMesh, after which volume and area can
 * judge it. sphere and torus number their vertices by a formula, so that neighbouring triangles
 * share indices and the surface closes.
 */
#pragma once

#include "KernelTestMeshes.h"
#include "boolean/CorkTriMesh.h"

#include <cmath>
#include <vector>

namespace KernelTest {

// Adds up the signed tetrahedra between the origin and each triangle. The result is the enclosed
// volume only for a closed mesh, positive when the faces point out. For the default tetrahedron()
// only the slanted face misses the origin, with determinant 1, which gives 1/6.
inline double volume(const Mesh &m)
{
    double v = 0;
    for (const Mesh::Tri &t : m.tris)
        v += trelbool::dot(m.verts[t.a].position,
                           trelbool::cross(m.verts[t.b].position, m.verts[t.c].position));
    return v / 6.0;
}

// Each cross product is twice a triangle's area, hence the halving at the end; a triangle with a
// repeated corner adds 0.
inline double area(const Mesh &m)
{
    double a = 0;
    for (const Mesh::Tri &t : m.tris) {
        const Vec3d &p = m.verts[t.a].position;
        a += trelbool::len(trelbool::cross(m.verts[t.b].position - p, m.verts[t.c].position - p));
    }
    return a / 2.0;
}

// A record that owns its arrays, for feeding the interface.
struct Record
{
    std::vector<std::uint32_t> triangles;
    std::vector<double> vertices;

    explicit Record(const Mesh &m)
    {
        for (const Mesh::Tri &t : m.tris)
            triangles.insert(triangles.end(), {t.a, t.b, t.c});
        for (const trelbool::CorkVertex &v : m.verts)
            vertices.insert(vertices.end(), {v.position.x, v.position.y, v.position.z});
    }
    // The returned record only points into this object's vectors. It must not outlive the Record,
    // and changing the vectors can leave it dangling.
    trelbool::CorkTriMesh view()
    {
        trelbool::CorkTriMesh r;
        r.triangleCount = std::uint32_t(triangles.size() / 3);
        r.vertexCount = std::uint32_t(vertices.size() / 3);
        r.triangles = triangles.data();
        r.vertices = vertices.data();
        return r;
    }
};

// Copies the arrays and leaves their ownership with the caller. Labels are not carried over: each
// triangle gets tri's default of 0.
inline Mesh toMesh(const trelbool::CorkTriMesh &r)
{
    trelbool::CorkRawMesh raw;
    for (std::uint32_t i = 0; i < r.vertexCount; ++i)
        raw.vertices.push_back(trelbool::CorkVertex{
            Vec3d(r.vertices[3 * i], r.vertices[3 * i + 1], r.vertices[3 * i + 2])});
    for (std::uint32_t i = 0; i < r.triangleCount; ++i)
        raw.triangles.push_back(
            tri(r.triangles[3 * i], r.triangles[3 * i + 1], r.triangles[3 * i + 2]));
    return Mesh(raw);
}

// UV sphere of radius r about c.
inline Mesh sphere(Vec3d c, double r, int rings = 12, int sectors = 24)
{
    // Vertex 0 is the north pole, then come rings - 1 circles of sectors points each, then the
    // south pole. The defaults give 2 + 11 * 24 = 266 vertices and 528 triangles.
    CorkRawMesh raw;
    raw.vertices.push_back(CorkVertex{c + Vec3d(0, 0, r)});
    // Starts at 1 and stops short of rings because a circle at either end would collapse into
    // coincident points; a single pole vertex stands there instead.
    for (int i = 1; i < rings; ++i) {
        const double th = M_PI * i / rings;
        for (int j = 0; j < sectors; ++j) {
            const double ph = 2 * M_PI * j / sectors;
            raw.vertices.push_back(
                CorkVertex{c
                           + Vec3d(r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph),
                                   r * std::cos(th))});
        }
    }
    raw.vertices.push_back(CorkVertex{c + Vec3d(0, 0, -r)});
    const unsigned south = unsigned(raw.vertices.size() - 1);
    // The modulo closes the seam: with 24 sectors, at(1, 24) is at(1, 0), which is vertex 1.
    auto at = [&](int i, int j) { return unsigned(1 + (i - 1) * sectors + (j % sectors)); };
    for (int j = 0; j < sectors; ++j)
        raw.triangles.push_back(tri(0, at(1, j), at(1, j + 1)));
    for (int i = 1; i < rings - 1; ++i)
        for (int j = 0; j < sectors; ++j) {
            raw.triangles.push_back(tri(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            raw.triangles.push_back(tri(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    // The two ring corners are swapped compared with the north cap, so that this cap faces out as
    // well.
    for (int j = 0; j < sectors; ++j)
        raw.triangles.push_back(tri(south, at(rings - 1, j + 1), at(rings - 1, j)));
    return Mesh(raw);
}

// Torus about the z axis through c.
inline Mesh torus(Vec3d c, double R, double r, int n = 24, int m = 12)
{
    // R is the distance from the axis to the middle of the tube and r the tube's radius; the tube
    // stays clear of itself only while r is less than R.
    CorkRawMesh raw;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            const double u = 2 * M_PI * i / n, v = 2 * M_PI * j / m;
            raw.vertices.push_back(
                CorkVertex{c
                           + Vec3d((R + r * std::cos(v)) * std::cos(u),
                                   (R + r * std::cos(v)) * std::sin(u), r * std::sin(v))});
        }
    // Both directions wrap around, so there is no seam and there are no poles: the defaults give
    // 24 * 12 = 288 vertices and 576 triangles.
    auto at = [&](int i, int j) { return unsigned((i % n) * m + (j % m)); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            raw.triangles.push_back(tri(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            raw.triangles.push_back(tri(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    return Mesh(raw);
}

} // namespace KernelTest
