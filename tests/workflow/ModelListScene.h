#pragma once

// The real instance manager with an undo stack, and small box models to put into it.

#include "modelio/TrelModelLoader.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUndoStack>

#include <memory>

namespace ModelListTest {

// A closed box of 12 triangles, standing on z = 0 and centred in x and y.
inline QSharedPointer<TrelModelInstance> makeBox(float size, const QString &name)
{
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    const float h = size / 2;
    for (int i = 0; i < 8; ++i)
        vertices->append(QVector3D(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? size : 0.0f));
    static const unsigned int faces[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                         2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    for (unsigned int index : faces)
        indices->append(index);
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(vertices);
    mesh->setIndiceArray(indices);
    mesh->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(vertices->size()));
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setName(name);
    return instance;
}

struct Scene
{
    Scene()
        : undo(TrelModelInstanceManager::createUndoStack(nullptr))
        , manager(QSharedPointer<TrelGroup>::create())
    {
        manager.setUndoRedoStack(undo.get());
    }

    // Adds models in one step, as a load does; they end up selected.
    QList<TrelModelInstance *> add(int count, bool needRepair = false)
    {
        TrelModelInstanceManager::EntryList entries;
        QList<TrelModelInstance *> added;
        for (int i = 0; i < count; ++i) {
            const QString name
                = QStringLiteral("model%1").arg(manager.getAllInstances().size() + i);
            auto box = makeBox(10.0f, name);
            box->setNeedRepairTopoFlag(needRepair);
            auto entry = TrelModelInstanceManager::EntryPtr::create();
            entry->instance = box;
            entry->filePath = QStringLiteral("/models/%1.stl").arg(name);
            entries << entry;
            added << box.data();
        }
        manager.addInstanceEntryListWithoutLocation(entries);
        return added;
    }

    // Reads the files with the real loader on its own thread and adds what it read in
    // one step; empty when the loader did not answer in time.
    QList<TrelModelInstance *> load(const QStringList &paths)
    {
        TrelModelLoader::registerMetaTypes();
        QThread thread;
        auto *loader = new TrelModelLoader;
        loader->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, loader, &QObject::deleteLater);
        thread.start();
        QSignalSpy done(loader, &TrelModelLoader::loadModelFinished);
        QMetaObject::invokeMethod(loader, "loadModels", Qt::QueuedConnection,
                                  Q_ARG(QStringList, paths), Q_ARG(bool, false));
        const bool answered = done.wait(30000);
        thread.quit();
        thread.wait();
        if (!answered)
            return {};
        const auto info = done.first().first().value<TrelModelLoader::ModelInfo>();
        TrelModelInstanceManager::EntryList entries;
        QList<TrelModelInstance *> added;
        for (const TrelModelLoader::InstanceItem &item : info._instanceItems) {
            if (!item._instance)
                continue;
            auto entry = TrelModelInstanceManager::EntryPtr::create();
            entry->instance = item._instance;
            entry->filePath = item._name;
            entries << entry;
            added << item._instance.data();
        }
        manager.addInstanceEntryListWithoutLocation(entries);
        return added;
    }

    // The stack outlives the manager, whose commands it holds.
    std::unique_ptr<QUndoStack> undo;
    TrelModelInstanceManager manager;
};

} // namespace ModelListTest
