#pragma once

// Open surfaces built in code for the face tools: a flat grid and a dome standing in for an
// intra-oral scan, with the arrays the loader derives.

#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"

#include <QList>
#include <QSharedPointer>
#include <QVector2D>
#include <QVector3D>

#include <cmath>

namespace SurfaceTest {

struct Surface
{
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
};

// A height field over n x m cells of the given size from (x0, y0), two triangles a cell
// wound upwards.
template<typename Height>
Surface heightField(int n, int m, float cell, float x0, float y0, Height height)
{
    Surface s;
    s.vertices.reserve((n + 1) * (m + 1));
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = x0 + float(i) * cell, y = y0 + float(j) * cell;
            s.vertices.append(QVector3D(x, y, height(x, y)));
        }
    s.indices.reserve(n * m * 6);
    const auto at = [n](int i, int j) { return unsigned(j * (n + 1) + i); };
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            s.indices << at(i, j) << at(i + 1, j) << at(i + 1, j + 1);
            s.indices << at(i, j) << at(i + 1, j + 1) << at(i, j + 1);
        }
    return s;
}

inline Surface grid(int n, float cell)
{
    const float half = float(n) * cell * 0.5f;
    return heightField(n, n, cell, -half, -half, [](float, float) { return 0.0f; });
}

// A spherical cap of radius 30 over a 40 mm square: 2 * n * n triangles.
inline Surface dome(int n)
{
    return heightField(n, n, 40.0f / float(n), -20.0f, -20.0f,
                       [](float x, float y) { return std::sqrt(900.0f - x * x - y * y) - 10.0f; });
}

// The mesh of a surface with normals, pick colours, half-edges, faces, marks and its box.
inline QSharedPointer<TrelModelData> prepared(const Surface &s)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(s.vertices));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(s.indices));
    TrelMeshPreparation::rebuildArrays(*mesh);
    mesh->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(s.indices.size()));
    mesh->genBoundBox();
    return mesh;
}

} // namespace SurfaceTest
