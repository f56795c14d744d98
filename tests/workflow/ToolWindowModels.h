#pragma once

// Box models put straight into the window's instance manager, and the volume of a model in
// world coordinates, for the tool tests that cut or drill them in the window.

#include "meshtools/TrelBoolOperationHelper.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QSharedPointer>
#include <QVector2D>
#include <QVector3D>

namespace ToolWindowTest {

// A box of the given size standing on the tray with its corner at the origin.
inline QSharedPointer<TrelModelInstance> addBox(TrelModelInstanceManager *manager,
                                                const QVector3D &size, const QString &name)
{
    QList<QVector3D> v;
    for (int i = 0; i < 8; ++i)
        v << QVector3D(i & 1 ? size.x() : 0, i & 2 ? size.y() : 0, i & 4 ? size.z() : 0);
    const QList<unsigned int> f{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(v));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(f));
    data->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(f.size(), QVector2D()));
    TrelMeshPreparation::rebuildArrays(*data);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(data);
    instance->setName(name);
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = instance;
    manager->addInstanceEntryListWithoutLocation({entry});
    return instance;
}

inline double worldVolume(TrelModelInstance *instance)
{
    const TrelBoolOperationHelper::WorldMesh mesh
        = TrelBoolOperationHelper::worldMeshOfInstance(instance);
    double volume = 0;
    for (qsizetype i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const QVector3D a = mesh.vertices.at(mesh.indices.at(i));
        const QVector3D b = mesh.vertices.at(mesh.indices.at(i + 1));
        const QVector3D c = mesh.vertices.at(mesh.indices.at(i + 2));
        volume += double(QVector3D::dotProduct(a, QVector3D::crossProduct(b, c))) / 6.0;
    }
    return volume;
}

} // namespace ToolWindowTest
