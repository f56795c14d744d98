#pragma once

#include <QList>
#include <QVector3D>

#include <array>

// A plain triangle mesh of text: no normals, whoever renders or exports it computes them.
struct TrelTextGeometry
{
    QList<QVector3D> vertices;
    QList<std::array<unsigned, 3>> triangles;
};
