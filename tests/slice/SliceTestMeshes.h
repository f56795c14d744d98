#pragma once

#include <QList>
#include <QVector2D>
#include <QVector3D>

#include <cmath>
#include <cstdint>

// Closed triangle meshes with known cross-sections for the slicing tests;
// triangles run counter-clockwise seen from outside.
namespace SliceTest {

struct Mesh
{
    QList<QVector3D> vertices;
    QList<uint32_t> indices;

    void append(const Mesh &other)
    {
        const uint32_t base = uint32_t(vertices.size());
        vertices += other.vertices;
        for (uint32_t i : other.indices)
            indices << base + i;
    }
};

inline Mesh box(QVector3D lo, QVector3D hi)
{
    Mesh m;
    for (int i = 0; i < 8; ++i)
        m.vertices << QVector3D(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(),
                                i & 4 ? hi.z() : lo.z());
    // Outward faces, two triangles each.
    const uint32_t faces[6][4]
        = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &f : faces)
        m.indices << f[0] << f[1] << f[2] << f[0] << f[2] << f[3];
    return m;
}

inline Mesh cube(QVector3D corner, float side)
{
    return box(corner, corner + QVector3D(side, side, side));
}

// A square tube standing on the tray: outer side `outer`, a square hole of side `inner`.
inline Mesh tube(QVector2D centre, float outer, float inner, float height)
{
    Mesh m;
    const float ro = outer / 2, ri = inner / 2;
    const QVector2D o[4] = {{-ro, -ro}, {ro, -ro}, {ro, ro}, {-ro, ro}};
    const QVector2D n[4] = {{-ri, -ri}, {ri, -ri}, {ri, ri}, {-ri, ri}};
    // 0-3 outer bottom, 4-7 outer top, 8-11 inner bottom, 12-15 inner top.
    for (float z : {0.0f, height})
        for (const QVector2D &p : o)
            m.vertices << QVector3D(centre + p, z);
    for (float z : {0.0f, height})
        for (const QVector2D &p : n)
            m.vertices << QVector3D(centre + p, z);
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t j = (i + 1) % 4;
        // Outer wall faces out, inner wall faces into the hole.
        m.indices << i << j << 4 + j << i << 4 + j << 4 + i;
        m.indices << 8 + j << 8 + i << 12 + i << 8 + j << 12 + i << 12 + j;
        // Bottom ring faces down, top ring up.
        m.indices << i << 8 + i << 8 + j << i << 8 + j << j;
        m.indices << 4 + i << 4 + j << 12 + j << 4 + i << 12 + j << 12 + i;
    }
    return m;
}

// A UV sphere resting on the tray at its lowest point.
inline Mesh sphere(QVector3D centre, float radius, int slices, int stacks)
{
    Mesh m;
    m.vertices << centre + QVector3D(0, 0, -radius);
    for (int s = 1; s < stacks; ++s) {
        const double phi = M_PI * s / stacks - M_PI / 2;
        for (int k = 0; k < slices; ++k) {
            const double theta = 2 * M_PI * k / slices;
            m.vertices << centre
                              + QVector3D(float(radius * std::cos(phi) * std::cos(theta)),
                                          float(radius * std::cos(phi) * std::sin(theta)),
                                          float(radius * std::sin(phi)));
        }
    }
    m.vertices << centre + QVector3D(0, 0, radius);
    const uint32_t top = uint32_t(m.vertices.size() - 1);
    const auto ring
        = [slices](int s, int k) { return uint32_t(1 + (s - 1) * slices + (k % slices)); };
    for (int k = 0; k < slices; ++k)
        m.indices << 0 << ring(1, k + 1) << ring(1, k);
    for (int s = 1; s + 1 < stacks; ++s) {
        for (int k = 0; k < slices; ++k) {
            m.indices << ring(s, k) << ring(s, k + 1) << ring(s + 1, k + 1);
            m.indices << ring(s, k) << ring(s + 1, k + 1) << ring(s + 1, k);
        }
    }
    for (int k = 0; k < slices; ++k)
        m.indices << ring(stacks - 1, k) << ring(stacks - 1, k + 1) << top;
    return m;
}

// A double pyramid whose four equator vertices lie at height `equator`, the one
// towards +y raised and the one towards -y lowered by `tilt`.
inline Mesh octahedron(QVector3D centre, float halfWidth, float equator, float tilt = 0.0f)
{
    Mesh m;
    m.vertices << QVector3D(centre.x(), centre.y(), 0)
               << QVector3D(centre.x(), centre.y(), 2 * equator);
    m.vertices << centre + QVector3D(halfWidth, 0, 0) << centre + QVector3D(0, halfWidth, 0)
               << centre + QVector3D(-halfWidth, 0, 0) << centre + QVector3D(0, -halfWidth, 0);
    for (qsizetype i = 2; i < m.vertices.size(); ++i)
        m.vertices[i].setZ(equator);
    m.vertices[3].setZ(equator + tilt);
    m.vertices[5].setZ(equator - tilt);
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t a = 2 + i, b = 2 + (i + 1) % 4;
        m.indices << 1 << a << b;
        // Listed from the equator, so that a cut starts at a corner lying on the plane.
        m.indices << a << 0 << b;
    }
    return m;
}

} // namespace SliceTest
