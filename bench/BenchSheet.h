// A height-field test sheet shared by the view benches.
#pragma once

#include "scene/TrelModelData.h"

#include <QList>
#include <QSharedPointer>
#include <QVector3D>
#include <QVector4D>

// n x n quads, 2 n^2 triangles, alternate vertices raised so that no two neighbours are flat.
inline QSharedPointer<TrelModelData> benchSheet(int n, float size)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    // Needs n of at least 1, because the positions below divide by n.
    vertices->reserve((n + 1) * (n + 1));
    // Rows run along x, so the vertex at column i of row j gets number j * (n + 1) + i, which the
    // index loop relies on.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            vertices->append(QVector3D(size * i / n - size / 2, size * j / n - size / 2,
                                       1.0f + 0.5f * float((i + j) % 2)));
    mesh->setVertexArray(vertices);
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create());
    QList<unsigned> &index = *mesh->getIndexArray();
    index.reserve(6 * n * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // With n = 2, i = 1 and j = 1 the corners are 4, 5, 7 and 8, giving triangles 4 5 8
            // and 4 8 7, both counter-clockwise seen from above.
            const unsigned a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            index << a << b << d << a << d << c;
        }
    // Normals and colours go by triangle corner, not by vertex. The normals are all straight up,
    // whatever the tilt of the facets.
    const qsizetype corners = index.size();
    mesh->setNormalArray(QSharedPointer<QList<QVector3D>>::create(corners, QVector3D(0, 0, 1)));
    mesh->setColorArray(QSharedPointer<QList<QVector4D>>::create(corners, QVector4D(1, 1, 1, 1)));
    mesh->genBoundBox();
    return mesh;
}
