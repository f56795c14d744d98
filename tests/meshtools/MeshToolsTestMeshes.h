#pragma once

#include "scene/TrelModelData.h"

#include <QList>
#include <QSharedPointer>
#include <QVector3D>

#include <cmath>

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

// A dental arch in miniature: a closed bar of rectangular section (width across the arch,
// height) bent along half a circle of the given radius, faces outward. Its walls are made
// of long thin triangles, one pair per segment and side, as scans of smooth walls often
// are.
inline QSharedPointer<TrelModelData> arch(int segments = 24, float radius = 20, float width = 6,
                                          float height = 10)
{
    QList<QVector3D> v;
    QList<unsigned int> f;
    for (int i = 0; i <= segments; ++i) {
        const double a = M_PI * double(i) / double(segments);
        const float c = float(std::cos(a)), s = float(std::sin(a));
        const float inner = radius - width / 2, outer = radius + width / 2;
        // Inner bottom, outer bottom, outer top, inner top.
        v << QVector3D(inner * c, inner * s, 0) << QVector3D(outer * c, outer * s, 0)
          << QVector3D(outer * c, outer * s, height) << QVector3D(inner * c, inner * s, height);
    }
    for (int i = 0; i < segments; ++i) {
        const unsigned a = unsigned(4 * i), b = unsigned(4 * (i + 1));
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned k1 = (k + 1) % 4;
            f << a + k << b + k << b + k1;
            f << a + k << b + k1 << a + k1;
        }
    }
    const unsigned last = unsigned(4 * segments);
    f << 0 << 1 << 2 << 0 << 2 << 3;
    f << last << last + 2 << last + 1 << last << last + 3 << last + 2;
    return meshOf(v, f);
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
