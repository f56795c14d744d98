#pragma once

#include "SliceTestMeshes.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelTopologyFunctor.h"
#include "scenegraph/TriangleFunctor.h"
#include "slice/TrelSliceJob.h"
#include "slice/TrelSliceMeshItem.h"

#include <QList>
#include <QMatrix4x4>
#include <QSharedPointer>
#include <QVector3D>

// Scene models for the slicing worker and collection tests: meshes with half-edges
// as the model loader leaves them, placed in instances of a real instance manager.
namespace SliceTest {

// A KOVA printer with a 128 x 72 mm tray (2560 x 1440 pixels of 50 µm), 150 mm high.
inline void setUpKovaJob(TrelSliceJob &job, double thickness = 0.05)
{
    job.printer.printerType.type = QStringLiteral("KOVA");
    job.printer.printerType.width = 2560;
    job.printer.printerType.height = 1440;
    job.printer.printerType.pixel_size = 50.0f;
    job.printer.printerType.z = 150;
    SliceParameter &s = job.profile.slice;
    s.thickness = thickness;
    s.offset_x = s.offset_y = s.offset_z = 1.0f;
    s.bottom_layers = 3;
    s.exposure = 2000;
    s.exposure_bottom = 20000;
    s.cooldown = 500;
    s.cooldown_bottom = 1000;
    s.speed = 300;
    s.speed_bottom = 120;
    s.height = 6;
    s.height_bottom = 8;
}

// The mesh as the slicer takes it, placed on the tray by toTray.
inline TrelSliceMeshItem meshItem(const Mesh &mesh, const QMatrix4x4 &toTray = QMatrix4x4())
{
    return TrelSliceMeshItem::fromTriangles(mesh.vertices, mesh.indices, toTray);
}

inline QSharedPointer<std::vector<HalfEdge>> halfEdgesOf(const Mesh &mesh)
{
    auto halfEdges = QSharedPointer<std::vector<HalfEdge>>::create();
    TriangleIndexFunctor<TrelTopologyFunctor> topology;
    topology.halfEdges = halfEdges.data();
    topology.drawElements(0x0004, int(mesh.indices.size()), mesh.indices.constData());
    topology.halfEdges = nullptr;
    return halfEdges;
}

inline QSharedPointer<TrelModelData> modelData(const Mesh &mesh, bool withHalfEdges = true)
{
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(mesh.vertices));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(mesh.indices));
    if (withHalfEdges)
        data->setHalfEdgeArray(halfEdgesOf(mesh));
    return data;
}

inline QSharedPointer<TrelModelInstance> placed(const QSharedPointer<TrelModelData> &data,
                                                QVector3D position = {}, int mirrorFlag = 0)
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(data);
    instance->setPosition(position);
    instance->setMirrorFlag(mirrorFlag);
    return instance;
}

inline TrelModelInstanceManager::EntryPtr entryOf(const QSharedPointer<TrelModelInstance> &instance)
{
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = instance;
    return entry;
}

// Adds the models in one step, in the order given (they end up selected).
template<typename... Instances>
void addToScene(TrelModelInstanceManager &manager, const Instances &...instances)
{
    TrelModelInstanceManager::EntryList entries;
    (entries.append(entryOf(instances)), ...);
    manager.addInstanceEntryListWithoutLocation(entries);
}

// Support pieces handed over as the support manager would: in tray coordinates.
class FixedSupports : public TrelSliceSupportSource
{
public:
    QList<TrelSliceMeshItem> sliceSupportItems(float zScale) const override
    {
        QList<TrelSliceMeshItem> items;
        for (const Mesh &piece : pieces)
            items << TrelSliceMeshItem::fromTriangles(piece.vertices, piece.indices, QMatrix4x4(),
                                                      zScale);
        ++calls;
        return items;
    }

    QList<Mesh> pieces;
    mutable int calls = 0;
};

} // namespace SliceTest
