#pragma once

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelTopologyFunctor.h"
#include "scenegraph/TriangleFunctor.h"

#include <QList>
#include <QSharedPointer>
#include <QVector3D>

#include <cmath>
#include <vector>

// Small models as a loader hands them over: the mesh with its half-edges under a fresh
// instance, nothing placed.
namespace TrelTestModels {

struct MeshArrays
{
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
};

// A dental arch in miniature: a closed bar of rectangular section (width across the arch,
// height) bent along half a circle of the given radius, faces outward. Its walls are made
// of long thin triangles, one pair per segment and side (side 0 the bottom, 1 the outer
// wall, 2 the top, 3 the inner wall), as scans of smooth walls often are.
inline MeshArrays archArrays(int segments = 24, float radius = 20, float width = 6,
                             float height = 10)
{
    MeshArrays a;
    for (int i = 0; i <= segments; ++i) {
        const double angle = M_PI * double(i) / double(segments);
        const float c = float(std::cos(angle)), s = float(std::sin(angle));
        const float inner = radius - width / 2, outer = radius + width / 2;
        // Inner bottom, outer bottom, outer top, inner top.
        a.vertices << QVector3D(inner * c, inner * s, 0) << QVector3D(outer * c, outer * s, 0)
                   << QVector3D(outer * c, outer * s, height)
                   << QVector3D(inner * c, inner * s, height);
    }
    for (int i = 0; i < segments; ++i) {
        const unsigned p = unsigned(4 * i), q = unsigned(4 * (i + 1));
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned k1 = (k + 1) % 4;
            a.indices << p + k << q + k << q + k1;
            a.indices << p + k << q + k1 << p + k1;
        }
    }
    const unsigned last = unsigned(4 * segments);
    a.indices << 0 << 1 << 2 << 0 << 2 << 3;
    a.indices << last << last + 2 << last + 1 << last << last + 3 << last + 2;
    return a;
}

inline QSharedPointer<TrelModelInstance> instanceOf(const QList<QVector3D> &vertices,
                                                    const QList<unsigned int> &indices)
{
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(vertices));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    auto halfEdges = QSharedPointer<std::vector<HalfEdge>>::create();
    TriangleIndexFunctor<TrelTopologyFunctor> topology;
    topology.halfEdges = halfEdges.data();
    topology.drawElements(0x0004, int(indices.size()), indices.constData());
    topology.halfEdges = nullptr;
    data->setHalfEdgeArray(halfEdges);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(data);
    return instance;
}

// A closed upright cylinder standing on z = 0.
inline QSharedPointer<TrelModelInstance> cylinder(int segments = 24, float radius = 5,
                                                  float height = 10)
{
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
    vertices << QVector3D(0, 0, 0) << QVector3D(0, 0, height);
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
    return instanceOf(vertices, indices);
}

// The corners of the box from lo to hi: the bottom counter-clockwise from lo, then the top.
inline QList<QVector3D> boxCorners(const QVector3D &lo, const QVector3D &hi)
{
    return {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()}, {hi.x(), hi.y(), lo.z()},
            {lo.x(), hi.y(), lo.z()}, {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
            {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
}

// The box's twelve triangles over boxCorners, facing out; the last two close its top.
inline const QList<unsigned int> &boxTriangles()
{
    static const QList<unsigned int> indices{0, 2, 1, 0, 3, 2, 0, 1, 5, 0, 5, 4, 3, 7, 6, 3, 6, 2,
                                             0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5, 4, 5, 6, 4, 6, 7};
    return indices;
}

// A closed box of the size, centred over the origin and standing on z = 0.
inline QSharedPointer<TrelModelInstance> box(const QVector3D &size)
{
    return instanceOf(boxCorners(QVector3D(-size.x() / 2, -size.y() / 2, 0),
                                 QVector3D(size.x() / 2, size.y() / 2, size.z())),
                      boxTriangles());
}

// A closed box of the given edge standing on z = z0, its corner at the origin.
inline QSharedPointer<TrelModelInstance> cornerBox(float size, float z0 = 0.0f)
{
    return instanceOf(boxCorners(QVector3D(0, 0, z0), QVector3D(size, size, z0 + size)),
                      boxTriangles());
}

} // namespace TrelTestModels
