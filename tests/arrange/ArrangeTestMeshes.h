#pragma once

#include "../common/TrelTestModels.h"
#include "arrange/TrelArrangeModel.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QList>
#include <QPointF>
#include <QSharedPointer>
#include <QVector3D>

#include <cmath>

// Meshes and model copies for the arrangement tests: meshes carry one normal per triangle
// corner (that of its triangle), as the loader leaves them.
namespace ArrangeTest {

inline QSharedPointer<TrelModelData> meshOf(const QList<QVector3D> &vertices,
                                            const QList<unsigned int> &indices,
                                            bool withNormals = true)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(vertices));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    if (withNormals) {
        auto normals = QSharedPointer<QList<QVector3D>>::create();
        for (qsizetype i = 0; i + 2 < indices.size(); i += 3) {
            const QVector3D a = vertices[indices[i]];
            const QVector3D n
                = QVector3D::normal(vertices[indices[i + 1]] - a, vertices[indices[i + 2]] - a);
            *normals << n << n << n;
        }
        mesh->setNormalArray(normals);
    }
    return mesh;
}

// A closed box of the size, centred over the origin and standing on z = 0.
inline QSharedPointer<TrelModelData> boxMesh(const QVector3D &size)
{
    return meshOf(TrelTestModels::boxCorners(QVector3D(-size.x() / 2, -size.y() / 2, 0),
                                             QVector3D(size.x() / 2, size.y() / 2, size.z())),
                  TrelTestModels::boxTriangles());
}

// A closed upright cylinder standing on z = 0.
inline QSharedPointer<TrelModelData> cylinderMesh(int segments, float radius, float height)
{
    QList<QVector3D> vertices{{0, 0, 0}, {0, 0, height}};
    QList<unsigned int> indices;
    for (int i = 0; i < segments; ++i) {
        const double a = 2.0 * M_PI * i / segments;
        const float x = radius * float(std::cos(a));
        const float y = radius * float(std::sin(a));
        vertices << QVector3D(x, y, 0) << QVector3D(x, y, height);
    }
    for (int i = 0; i < segments; ++i) {
        const unsigned int b0 = 2 + 2 * i, t0 = b0 + 1;
        const unsigned int b1 = 2 + 2 * ((i + 1) % segments), t1 = b1 + 1;
        indices << 0 << b1 << b0 << 1 << t0 << t1 << b0 << b1 << t1 << b0 << t1 << t0;
    }
    return meshOf(vertices, indices);
}

// An L-shaped slab: its footprint is the hull of the L.
inline QSharedPointer<TrelModelData> lShapeMesh(float length, float width, float arm)
{
    const QList<QPointF> outline{{0, 0},     {length, 0},  {length, arm},
                                 {arm, arm}, {arm, width}, {0, width}};
    QList<QVector3D> vertices;
    for (const QPointF &p : outline)
        vertices << QVector3D(float(p.x()), float(p.y()), 0);
    for (const QPointF &p : outline)
        vertices << QVector3D(float(p.x()), float(p.y()), 5);
    QList<unsigned int> indices;
    for (unsigned int i = 1; i + 1 < 6; ++i)
        indices << 0 << i + 1 << i << 6 << 6 + i << 7 + i;
    for (unsigned int i = 0; i < 6; ++i) {
        const unsigned int j = (i + 1) % 6;
        indices << i << j << 6 + j << i << 6 + j << 6 + i;
    }
    return meshOf(vertices, indices);
}

// A model in the scene showing mesh, and the run's copy of it.
struct Placed
{
    QSharedPointer<TrelModelInstance> instance;
    QSharedPointer<TrelModelData> mesh;

    TrelArrangeModel copy() const { return TrelArrangeModel::of(instance.data(), mesh); }
};

inline Placed place(const QSharedPointer<TrelModelData> &mesh,
                    const QVector3D &position = QVector3D(), const QQuaternion &attitude = {},
                    const QVector3D &scale = QVector3D(1, 1, 1), int mirror = 0)
{
    Placed placed{QSharedPointer<TrelModelInstance>::create(), mesh};
    placed.instance->addChild(mesh);
    placed.instance->setPosition(position);
    placed.instance->setAttitude(attitude);
    placed.instance->setScale(scale);
    placed.instance->setMirrorFlag(mirror);
    return placed;
}

} // namespace ArrangeTest
