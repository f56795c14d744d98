#pragma once

// Small meshes for the repair tests, with every derived array built as the loader builds
// them, and the closed-ness of a mesh as the repair reads it.

#include "InstanceMesh.h"

#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QSharedPointer>
#include <QVector2D>

#include <array>
#include <set>

namespace RepairTest {

using Triangle = std::array<unsigned, 3>;

inline QSharedPointer<TrelModelData> makeMesh(const QList<QVector3D> &vertices,
                                              const QList<Triangle> &triangles)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    for (const Triangle &t : triangles)
        *indices << t[0] << t[1] << t[2];
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(vertices));
    mesh->setIndiceArray(indices);
    mesh->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(indices->size()));
    TrelMeshPreparation::rebuildArrays(*mesh);
    mesh->setValueUnit(QStringLiteral("millimeter"));
    return mesh;
}

inline QSharedPointer<TrelModelInstance> makeInstance(const QSharedPointer<TrelModelData> &mesh,
                                                      const QString &name = QStringLiteral("m"))
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setName(name);
    return instance;
}

using MeshfixTest::meshOf;

inline QList<Triangle> trianglesOf(const TrelModelData &mesh)
{
    QList<Triangle> out;
    const QList<unsigned int> &i = *mesh.getIndexArray();
    for (qsizetype k = 0; k + 2 < i.size(); k += 3)
        out.append({i[k], i[k + 1], i[k + 2]});
    return out;
}

// The triangle with its smallest corner first, turn kept.
inline Triangle rotated(Triangle t)
{
    while (t[0] > t[1] || t[0] > t[2])
        t = {t[1], t[2], t[0]};
    return t;
}

inline std::multiset<Triangle> triangleSet(const TrelModelData &mesh)
{
    std::multiset<Triangle> out;
    for (const Triangle &t : trianglesOf(mesh))
        out.insert(rotated(t));
    return out;
}

// Closed by a fresh topology pass of the final index list, independent of what the
// repair left in the half-edge array.
inline bool closedByIndex(const TrelModelData &mesh)
{
    TrelModelData probe;
    probe.setVertexArray(QSharedPointer<QList<QVector3D>>::create(*mesh.getVertexArray()));
    probe.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(*mesh.getIndexArray()));
    return TrelMeshPreparation::topology(probe) && !mesh.getIndexArray()->isEmpty();
}

// Every per-corner array has one entry per index, the face array one per triangle.
inline bool arraysInStep(const TrelModelData &mesh)
{
    const qsizetype corners = mesh.getIndexArray()->size();
    auto &m = const_cast<TrelModelData &>(mesh);
    return m.getNormalArray() && m.getNormalArray()->size() == corners && m.getColorArray()
           && m.getColorArray()->size() == corners && m.getPickedFaceArray()
           && m.getPickedFaceArray()->size() == corners && m.getHalfEdgeArray()
           && qsizetype(m.getHalfEdgeArray()->size()) == corners && m.getFaceArray()
           && qsizetype(m.getFaceArray()->size()) * 3 == corners;
}

// A closed cube of side 2 about the origin, outward turn.
inline QSharedPointer<TrelModelData> cube()
{
    const QList<QVector3D> v{{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                             {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    return makeMesh(v, {{0, 2, 1},
                        {0, 3, 2},
                        {4, 5, 6},
                        {4, 6, 7},
                        {0, 1, 5},
                        {0, 5, 4},
                        {1, 2, 6},
                        {1, 6, 5},
                        {2, 3, 7},
                        {2, 7, 6},
                        {3, 0, 4},
                        {3, 4, 7}});
}

// A closed tetrahedron, outward turn; face 0 is the bottom.
inline const QList<QVector3D> &tetraPoints()
{
    static const QList<QVector3D> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    return points;
}
inline QList<Triangle> tetraFaces()
{
    return {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
}

} // namespace RepairTest
