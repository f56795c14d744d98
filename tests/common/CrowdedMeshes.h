#pragma once

#include "scene/TrelModelData.h"

#include <QList>
#include <QSharedPointer>
#include <QVector3D>

#include <cmath>
#include <random>

// Meshes on which a search for crossing triangles grows with the square of the triangles,
// however few they are: many small closed tetrahedra on one spot, and a closed star of long
// spikes whose boxes all meet near its centre.
namespace CrowdedMeshes {

inline QSharedPointer<TrelModelData> meshOf(const QList<QVector3D> &points,
                                            const QList<unsigned int> &indices)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(points));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    return mesh;
}

// count closed tetrahedra, each turned outwards, with their corners in one cube of side
// `side` mm: every pair of their boxes meets and most of them cross.
inline QSharedPointer<TrelModelData> tetrahedraCluster(int count, float side = 0.001f)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0.0f, side);
    QList<QVector3D> points;
    QList<unsigned int> indices;
    points.reserve(4 * count);
    indices.reserve(12 * count);
    for (int k = 0; k < count; ++k) {
        QVector3D p[4];
        float volume = 0;
        do {
            for (QVector3D &q : p)
                q = QVector3D(at(random), at(random), at(random)) + QVector3D(10, 10, 10);
            volume = QVector3D::dotProduct(p[1] - p[0],
                                           QVector3D::crossProduct(p[2] - p[0], p[3] - p[0]));
        } while (std::abs(volume) < 1e-3f * side * side * side);
        if (volume < 0)
            std::swap(p[2], p[3]);
        const unsigned base = unsigned(points.size());
        for (const QVector3D &q : p)
            points << q;
        indices << base << base + 2 << base + 1 << base << base + 1 << base + 3 << base + 1
                << base + 2 << base + 3 << base << base + 3 << base + 2;
    }
    return meshOf(points, indices);
}

// A closed surface over a sphere's grid of rows by cols points (and its two poles), every
// other point pushed out from radius 1 to radius 40: about 2 rows cols long triangles, free
// of crossings (a radial graph over the sphere), turned outwards.
inline QSharedPointer<TrelModelData> spikeBall(int rows, int cols)
{
    QList<QVector3D> points;
    QList<unsigned int> indices;
    const auto direction = [](double theta, double phi) {
        return QVector3D(float(std::sin(theta) * std::cos(phi)),
                         float(std::sin(theta) * std::sin(phi)), float(std::cos(theta)));
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const double theta = M_PI * (r + 1) / (rows + 1), phi = 2 * M_PI * c / cols;
            points << direction(theta, phi) * ((r + c) % 2 ? 40.0f : 1.0f);
        }
    const unsigned north = unsigned(points.size()), south = north + 1;
    points << QVector3D(0, 0, 1) << QVector3D(0, 0, -1);
    const auto at = [cols](int r, int c) { return unsigned(r * cols + (c % cols)); };
    for (int c = 0; c < cols; ++c) {
        indices << north << at(0, c) << at(0, c + 1);
        indices << south << at(rows - 1, c + 1) << at(rows - 1, c);
        for (int r = 0; r + 1 < rows; ++r)
            indices << at(r, c) << at(r + 1, c) << at(r + 1, c + 1) << at(r, c) << at(r + 1, c + 1)
                    << at(r, c + 1);
    }
    return meshOf(points, indices);
}

// The rows and columns of a spike ball of about `triangles` triangles.
inline QSharedPointer<TrelModelData> spikeBallOf(int triangles)
{
    const int rows = std::max(2, int(std::sqrt(triangles / 4.0)));
    return spikeBall(rows, std::max(3, triangles / (2 * rows)));
}

} // namespace CrowdedMeshes
