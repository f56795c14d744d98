#pragma once

#include "TrelTestModels.h"

#include "scene/TrelModelData.h"

#include <QList>
#include <QSharedPointer>
#include <QVector3D>

// Small scene meshes for the mesh tools' tests.
namespace MeshToolsTest {

inline QSharedPointer<TrelModelData> meshOf(const QList<QVector3D> &vertices,
                                            const QList<unsigned int> &indices)
{
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(vertices));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    data->setPickedFaceArray(
        QSharedPointer<QList<QVector2D>>::create(indices.size(), QVector2D(0, 0)));
    return data;
}

inline const QList<QVector3D> &tetraPoints()
{
    static const QList<QVector3D> points{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    return points;
}

// Faces outward.
inline const QList<unsigned int> &tetraIndices()
{
    static const QList<unsigned int> indices{0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    return indices;
}

inline QSharedPointer<TrelModelData> tetrahedron()
{
    return meshOf(tetraPoints(), tetraIndices());
}

// An axis-aligned box from lo to hi, faces outward.
inline QSharedPointer<TrelModelData> box(const QVector3D &lo, const QVector3D &hi)
{
    QList<QVector3D> v;
    for (int i = 0; i < 8; ++i)
        v << QVector3D(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z());
    const QList<unsigned int> f{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return meshOf(v, f);
}

// An open n x n grid of squares in the plane z = 0, two triangles each.
inline QSharedPointer<TrelModelData> grid(int n)
{
    QList<QVector3D> v;
    QList<unsigned int> f;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            v << QVector3D(float(x), float(y), 0);
    const auto at = [n](int x, int y) { return unsigned(y * (n + 1) + x); };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            f << at(x, y) << at(x + 1, y) << at(x + 1, y + 1);
            f << at(x, y) << at(x + 1, y + 1) << at(x, y + 1);
        }
    return meshOf(v, f);
}

// The arch of the shared test models, as a scene mesh.
inline QSharedPointer<TrelModelData> arch(int segments = 24, float radius = 20, float width = 6,
                                          float height = 10)
{
    const TrelTestModels::MeshArrays a
        = TrelTestModels::archArrays(segments, radius, width, height);
    return meshOf(a.vertices, a.indices);
}

// The signed volume by the divergence theorem, independent of CGAL.
inline double signedVolume(const TrelModelData &data)
{
    const QList<QVector3D> &v = *data.getVertexArray();
    const QList<unsigned int> &f = *data.getIndexArray();
    double sum = 0;
    for (qsizetype t = 0; t + 2 < f.size(); t += 3)
        sum += double(
            QVector3D::dotProduct(v[f[t]], QVector3D::crossProduct(v[f[t + 1]], v[f[t + 2]])));
    return sum / 6.0;
}

// Two boxes through each other as one mesh: it intersects itself.
inline QSharedPointer<TrelModelData> crossedBoxes(const QVector3D &lo1, const QVector3D &hi1,
                                                  const QVector3D &lo2, const QVector3D &hi2)
{
    auto a = box(lo1, hi1);
    auto b = box(lo2, hi2);
    QList<QVector3D> vertices = *a->getVertexArray() + *b->getVertexArray();
    QList<unsigned int> indices = *a->getIndexArray();
    for (unsigned int i : *b->getIndexArray())
        indices << i + unsigned(a->getVertexArray()->size());
    return meshOf(vertices, indices);
}

} // namespace MeshToolsTest
