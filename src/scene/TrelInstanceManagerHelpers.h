#pragma once

#include "scene/TrelModelInstanceManager.h"

#include <QList>
#include <QQuaternion>
#include <QVector3D>

// Helpers shared by the units of TrelModelInstanceManager.
namespace TrelInstanceManagerHelpers {

inline QList<TrelModelInstance *> modelsOf(const TrelModelInstanceManager::EntryList &entries)
{
    QList<TrelModelInstance *> models;
    models.reserve(entries.size());
    for (const TrelModelInstanceManager::EntryPtr &entry : entries)
        models.append(entry->instance.data());
    return models;
}

// Exact comparisons: QVector3D and QQuaternion compare fuzzily.
inline bool same(const QVector3D &a, const QVector3D &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
}

inline bool same(const QQuaternion &a, const QQuaternion &b)
{
    return a.scalar() == b.scalar() && same(a.vector(), b.vector());
}

} // namespace TrelInstanceManagerHelpers
