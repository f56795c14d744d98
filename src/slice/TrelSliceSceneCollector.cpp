#include "slice/TrelSliceSceneCollector.h"

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneSnapshot.h"
#include "scenegraph/TrelFreshList.h"
#include "scenegraph/TrelParallel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Vertices per step of the map into tray coordinates.
constexpr qsizetype kCollectChunk = qsizetype(1) << 16;

} // namespace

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
    // Every vertex is mapped into tray coordinates in chunks side by side, all models in one
    // loop: on one core the map of a tray's arches held up the job for longer than their
    // cutting on all.
    const qsizetype models = snapshot.models.size();
    std::vector<QSharedPointer<QList<QVector3D>>> worlds;
    // Taken here: the lists are not detached on the threads that write them.
    std::vector<QVector3D *> targets;
    struct Chunk
    {
        qsizetype model;
        qsizetype begin;
        qsizetype end;
    };
    std::vector<Chunk> chunks;
    for (qsizetype m = 0; m < models; ++m) {
        const qsizetype n = snapshot.models.at(m).vertices.size();
        worlds.push_back(QSharedPointer<QList<QVector3D>>::create(trelFreshList<QVector3D>(n)));
        targets.push_back(worlds.back()->data());
        for (qsizetype begin = 0; begin < n; begin += kCollectChunk)
            chunks.push_back({m, begin, std::min(n, begin + kCollectChunk)});
    }
    std::vector<float> tops(chunks.size(), -std::numeric_limits<float>::infinity());
    TrelParallel::forEach(int(chunks.size()), [&](int c) {
        const Chunk &chunk = chunks[size_t(c)];
        const TrelSliceSnapshot::Model &model = snapshot.models.at(chunk.model);
        const QVector3D *from = model.vertices.constData();
        QVector3D *to = targets[size_t(chunk.model)];
        float chunkTop = -std::numeric_limits<float>::infinity();
        for (qsizetype i = chunk.begin; i < chunk.end; ++i) {
            // The Z scale only touches z, so it can follow the map.
            QVector3D w = model.worldMatrix.map(from[i]);
            if (std::isfinite(w.z()))
                chunkTop = std::max(chunkTop, w.z());
            w.setZ(w.z() * zScale);
            to[i] = w;
        }
        tops[size_t(c)] = chunkTop;
    });
    float top = -std::numeric_limits<float>::infinity();
    for (const float chunkTop : tops)
        top = std::max(top, chunkTop);

    for (qsizetype m = 0; m < models; ++m) {
        const TrelSliceSnapshot::Model &model = snapshot.models.at(m);
        const QSharedPointer<QList<QVector3D>> &world = worlds[size_t(m)];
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
