#pragma once

// The shared dental arch as a scene mesh, the way a bench hands it to the tools: vertex and
// index lists and one picked entry a corner, or with everything a loaded model carries.

#include "ArchMesh.h"

#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"

#include <QSharedPointer>
#include <QVector2D>
#include <QVector3D>

namespace TrelBench {

// With loadedArrays the normals, colours, half-edges and faces are built as the loader
// builds them.
inline QSharedPointer<TrelModelData> sceneMeshOf(const ArchMesh &arch, bool loadedArrays = false)
{
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    vertices->reserve(qsizetype(arch.vertices.size() / 3));
    for (size_t k = 0; k + 2 < arch.vertices.size(); k += 3)
        vertices->append(QVector3D(arch.vertices[k], arch.vertices[k + 1], arch.vertices[k + 2]));
    auto indices
        = QSharedPointer<QList<unsigned int>>::create(arch.triangles.begin(), arch.triangles.end());
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(vertices);
    mesh->setIndiceArray(indices);
    mesh->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(indices->size()));
    if (loadedArrays)
        TrelMeshPreparation::rebuildArrays(*mesh);
    return mesh;
}

} // namespace TrelBench
