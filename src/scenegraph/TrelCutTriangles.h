#pragma once

#include <QList>
#include <QMatrix4x4>
#include <QVector3D>
#include <QVector4D>

#include <cstdint>
#include <vector>

// The triangles of an indexed mesh that a cut plane leaves something of. A program that
// discards every fragment whose tray position p has dot(plane.xyz, p) + plane.w < 0 (p =
// toTray × the mesh's position) draws nothing of a triangle whose three corners all lie on
// that side, so a pass may leave such a triangle out and show the same picture. Low layers
// of a tall tray keep a small share of its triangles, and drawing them all cost the preview
// most of its frame under a software renderer.
namespace TrelCutTriangles {

struct Selection
{
    enum Kind {
        All,     // every triangle keeps a part: draw them as they are
        Some,    // draw the corners listed
        None,    // nothing is left
        Unusable // an index names no vertex: the arrays are not a mesh to cut
    };
    Kind kind = Unusable;
    // For Some: the corner numbers 3t, 3t + 1, 3t + 2 of each triangle t kept, in the
    // mesh's order, so that ties in the depth test fall as they did.
    std::vector<uint32_t> corners;
};

// The plane in the mesh's own coordinates: dot(result.xyz, v) + result.w is the value the
// program computes for position v.
QVector4D planeInMesh(const QVector4D &plane, const QMatrix4x4 &toTray);

// A triangle is left out only when each corner lies more than a micrometre (in units of
// the plane's normal length, millimetres in the tray) on the discarded side, so rounding in
// the program's interpolation cannot bring back a fragment of it. A corner that is not a
// finite number keeps its triangle.
Selection select(const QList<QVector3D> &vertices, const QList<unsigned int> &indices,
                 const QVector4D &plane, const QMatrix4x4 &toTray);

// True when every vertex lies beyond the cut as select() counts it, so that no triangle
// over them keeps anything; false without vertices.
bool leavesNothing(const QList<QVector3D> &vertices, const QVector4D &plane,
                   const QMatrix4x4 &toTray);

} // namespace TrelCutTriangles
