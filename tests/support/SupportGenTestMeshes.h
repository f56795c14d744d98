#pragma once

#include "../scene/SceneTestMeshes.h"
#include "scene/TrelModelInstance.h"

#include <QSharedPointer>

// Closed meshes built in code for the generation tests, with every array the loaders make.
namespace SupportGenTest {

// Axis-aligned box, outward winding.
inline QSharedPointer<TrelModelData> box(const QVector3D &lo, const QVector3D &hi)
{
    const QList<QVector3D> v{{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()},
                             {hi.x(), hi.y(), lo.z()}, {lo.x(), hi.y(), lo.z()},
                             {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                             {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    const QList<unsigned int> i{0, 2, 1, 0, 3, 2,  // bottom, facing -z
                                4, 5, 6, 4, 6, 7,  // top
                                0, 1, 5, 0, 5, 4,  // -y
                                1, 2, 6, 1, 6, 5,  // +x
                                2, 3, 7, 2, 7, 6,  // +y
                                3, 0, 4, 3, 4, 7}; // -x
    return SceneTestMeshes::makeMesh(v, i);
}

// Square pyramid hanging tip down: apex at apex, base corners at apex.z + height, a from
// the apex's x and y; closed by its horizontal top unless open.
inline QSharedPointer<TrelModelData> pyramid(const QVector3D &apex, float a, float height,
                                             bool open = false)
{
    const float z = apex.z() + height;
    const QList<QVector3D> v{apex,
                             {apex.x() + a, apex.y() - a, z},
                             {apex.x() + a, apex.y() + a, z},
                             {apex.x() - a, apex.y() + a, z},
                             {apex.x() - a, apex.y() - a, z}};
    QList<unsigned int> i{0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4};
    if (!open)
        i += QList<unsigned int>{1, 2, 3, 1, 3, 4};
    return SceneTestMeshes::makeMesh(v, i);
}

// The parts as one mesh, their vertices and faces one after the other.
inline QSharedPointer<TrelModelData> concat(const QList<QSharedPointer<TrelModelData>> &parts)
{
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
    for (const auto &part : parts) {
        const unsigned int base = unsigned(vertices.size());
        vertices += *part->getVertexArray();
        for (unsigned int i : *part->getIndexArray())
            indices.append(base + i);
    }
    return SceneTestMeshes::makeMesh(vertices, indices);
}

inline QSharedPointer<TrelModelInstance> instanceOf(const QSharedPointer<TrelModelData> &mesh,
                                                    int mirrorFlag = 0)
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setMirrorFlag(mirrorFlag);
    return instance;
}

} // namespace SupportGenTest
