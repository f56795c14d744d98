#pragma once

// Model instances made in memory for the scene-level tests: one mesh with its half-edges,
// as the loader leaves a read model.

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelTopologyFunctor.h"
#include "scenegraph/TriangleFunctor.h"

#include <QList>
#include <QSharedPointer>
#include <QVector3D>

namespace TrelTest {

inline QSharedPointer<TrelModelInstance> meshInstance(const QList<QVector3D> &vertices,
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

// A closed box of the given edge standing on z = z0, its corner at the origin.
inline QSharedPointer<TrelModelInstance> boxInstance(float size, float z0 = 0.0f)
{
    QList<QVector3D> vertices;
    for (int i = 0; i < 8; ++i)
        vertices << QVector3D((i & 1) ? size : 0, (i & 2) ? size : 0, z0 + ((i & 4) ? size : 0));
    const QList<unsigned int> indices{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return meshInstance(vertices, indices);
}

} // namespace TrelTest
