#pragma once

#include <QList>
#include <QVector3D>

#include <array>

namespace CgalTestMeshes {

// A unit tetrahedron at the origin, its faces outward.
inline const QList<QVector3D> tetraPoints{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
inline const QList<std::array<unsigned, 3>> tetraFaces{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};

} // namespace CgalTestMeshes
