#include "slice/TrelSliceSceneCollector.h"

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneSnapshot.h"

#include <cmath>
#include <limits>

TrelSliceSnapshot TrelSliceSceneCollector::takeSnapshot(const TrelModelInstanceManager &manager,
                                                        const TrelSliceSupportSource *supports,
                                                        float zScale)
{
    TrelSliceSnapshot snapshot;
    const TrelSceneSnapshot scene = manager.takeSceneSnapshot();
    for (const TrelSceneSnapshotMesh &mesh : scene.meshes) {
        if (!mesh.mesh)
            continue;
        TrelSliceSnapshot::Model model;
        if (const QList<QVector3D> *vertices = mesh.mesh->getVertexArray())
            model.vertices = *vertices;
        if (const QList<unsigned int> *indices = mesh.mesh->getIndexArray())
            model.indices = *indices;
        // Shared, not copied: the mesh copies its half-edges itself before it edits them in
        // place while the job holds them. The job keeps its marks apart.
        const std::vector<HalfEdge> *halfEdges = mesh.mesh->getHalfEdgeArray();
        if (halfEdges && !halfEdges->empty())
            model.halfEdges = mesh.mesh->shareHalfEdgeArray();
        model.worldMatrix = mesh.worldMatrix;
        model.mirrorFlag = mesh.mirrorFlag;
        model.needRepairTopo = mesh.needRepairTopo;
        snapshot.models.append(model);
    }
    if (supports && !snapshot.models.isEmpty()) {
        snapshot.supportItems = supports->sliceSupportItems(zScale);
        for (TrelSliceMeshItem &item : snapshot.supportItems)
            item.reversed = false;
    }
    return snapshot;
}

bool TrelSliceSceneCollector::isReversedByMirror(int mirrorFlag)
{
    const int bits = (mirrorFlag & 1) + ((mirrorFlag >> 1) & 1) + ((mirrorFlag >> 2) & 1);
    return bits % 2 == 1;
}

TrelSliceScene TrelSliceSceneCollector::collect(const TrelSliceSnapshot &snapshot, float zScale,
                                                float *modelTop)
{
    TrelSliceScene scene;
    float top = -std::numeric_limits<float>::infinity();
    for (const TrelSliceSnapshot::Model &model : snapshot.models) {
        auto world = QSharedPointer<QList<QVector3D>>::create();
        world->reserve(model.vertices.size());
        for (const QVector3D &v : model.vertices) {
            // The Z scale only touches z, so it can follow the map.
            QVector3D w = model.worldMatrix.map(v);
            if (std::isfinite(w.z()))
                top = std::max(top, w.z());
            w.setZ(w.z() * zScale);
            world->append(w);
        }

        TrelSliceMeshItem item;
        if (model.halfEdges) {
            item.ownedHalfEdges = model.halfEdges;
            item.halfEdges = model.halfEdges.get();
        } else if (model.indices.size() >= 3) {
            item = TrelSliceMeshItem::fromTriangles(*world, model.indices);
        } else {
            item.ownedHalfEdges = std::make_shared<std::vector<HalfEdge>>();
            item.halfEdges = item.ownedHalfEdges.get();
        }
        item.worldVertices = world;
        item.reversed = isReversedByMirror(model.mirrorFlag);
        scene.modelItems.append(item);
        scene.needRepairTopo = scene.needRepairTopo || model.needRepairTopo;
    }
    scene.supportItems = snapshot.supportItems;
    if (modelTop)
        *modelTop = top;
    return scene;
}
