/*
 * Builds small solids with outward faces, moves and joins them, and provides a scratch directory
 * for tests that may log kernel errors. The solids are put together as a CorkRawMesh and handed to
 * the Mesh constructor. moved and merged take their first mesh by value, so a caller's mesh is
 * left as it was.
 */
#pragma once

// Small kernel meshes for the boolean tests.

#include "boolean/KernelMesh.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>

namespace KernelTest {

using trelbool::CorkRawMesh;
using trelbool::CorkTriangle;
using trelbool::CorkVertex;
using trelbool::Mesh;
using trelbool::Vec3d;

inline CorkTriangle tri(unsigned a, unsigned b, unsigned c, unsigned char label = 0)
{
    CorkTriangle t;
    t.a = a;
    t.b = b;
    t.c = c;
    t.boolLabel = label;
    return t;
}

// Triangle corners are indices into points. Nothing here checks that the surface is closed, and
// unused points are passed on, which lets tests build irregular input.
inline Mesh makeMesh(std::initializer_list<Vec3d> points, std::initializer_list<CorkTriangle> tris)
{
    CorkRawMesh raw;
    for (const Vec3d &p : points)
        raw.vertices.push_back(CorkVertex{p});
    raw.triangles.assign(tris.begin(), tris.end());
    return Mesh(raw);
}

// The right-angled corner sits at o and the volume is s^3 / 6. A negative s would turn the faces
// inward.
inline Mesh tetrahedron(Vec3d o = {0, 0, 0}, double s = 1.0)
{
    return makeMesh({o, o + Vec3d(s, 0, 0), o + Vec3d(0, s, 0), o + Vec3d(0, 0, s)},
                    {tri(0, 2, 1), tri(0, 1, 3), tri(0, 3, 2), tri(1, 2, 3)});
}

// Axis-aligned box from lo to hi, triangles facing out.
inline Mesh box(Vec3d lo, Vec3d hi)
{
    CorkRawMesh raw;
    // The bits of i choose the corner: 1 for x, 2 for y, 4 for z. Corner 5 is (hi.x, lo.y, hi.z).
    for (int i = 0; i < 8; ++i)
        raw.vertices.push_back(
            CorkVertex{Vec3d(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z)});
    // Each face lists its corners counter-clockwise as seen from outside; splitting it along the
    // diagonal q[0]-q[2] keeps that winding in both triangles.
    const unsigned quads[6][4]
        = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quads) {
        raw.triangles.push_back(tri(q[0], q[1], q[2]));
        raw.triangles.push_back(tri(q[0], q[2], q[3]));
    }
    return Mesh(raw);
}

// A rigid motion: rotation by angle about a unit axis, then translation.
struct Motion
{
    Vec3d axis{0, 0, 1};
    double angle = 0.0;
    Vec3d shift;

    // Rodrigues' rotation about a line through the origin, with the shift added afterwards. The
    // axis may have any length except zero, since it is divided by its length.
    Vec3d apply(const Vec3d &p) const
    {
        const double c = std::cos(angle), s = std::sin(angle);
        const Vec3d k = axis / trelbool::len(axis);
        const Vec3d rotated
            = p * c + trelbool::cross(k, p) * s + k * (trelbool::dot(k, p) * (1 - c));
        return rotated + shift;
    }
};

template<class Gen>
Motion randomMotion(Gen &gen, double maxShift)
{
    std::uniform_real_distribution<double> u(-1, 1);
    Motion m;
    Vec3d axis;
    // Very short vectors are drawn again, because dividing by a length near zero would give an
    // unreliable direction.
    do {
        axis = Vec3d(u(gen), u(gen), u(gen));
    } while (trelbool::len(axis) < 0.1);
    m.axis = axis / trelbool::len(axis);
    m.angle = u(gen) * 3.14159;
    // maxShift bounds each coordinate separately, so the whole shift can be up to sqrt(3) times as
    // long.
    m.shift = Vec3d(u(gen), u(gen), u(gen)) * maxShift;
    return m;
}

inline Mesh moved(Mesh m, const Motion &motion)
{
    for (CorkVertex &v : m.verts)
        v.position = motion.apply(v.position);
    return m;
}

inline Mesh merged(Mesh a, const Mesh &b)
{
    a.disjointUnion(b);
    return a;
}

// Kernel errors append to "error_log.txt" in the user's log folder; a test that can meet
// one works in a directory of its own, which is also its user's data folder.
class WorkDir
{
public:
    // m_old is read in the initialiser list, before the body changes the current directory.
    WorkDir()
        : m_dir(new QTemporaryDir)
        , m_old(QDir::currentPath())
        , m_oldData(qgetenv("XDG_DATA_HOME"))
    {
        QDir::setCurrent(m_dir->path());
        qputenv("XDG_DATA_HOME", m_dir->path().toLocal8Bit());
    }
    // The old directory is restored in the body, before the members are destroyed and the
    // temporary directory is removed with them.
    ~WorkDir()
    {
        QDir::setCurrent(m_old);
        // An empty saved value stands for a variable that was not set, so it is removed rather
        // than set to an empty string.
        if (m_oldData.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_oldData);
    }
    QString path() const { return m_dir->path(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_old;
    QByteArray m_oldData;
};

} // namespace KernelTest
