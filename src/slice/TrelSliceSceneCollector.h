#pragma once

#include "slice/TrelSliceMeshItem.h"

#include <QList>
#include <QMatrix4x4>
#include <QSharedPointer>
#include <QVector3D>

#include <memory>
#include <vector>

class TrelModelInstanceManager;

// What a slicing job cuts, as taken from the scene on the GUI thread when the job
// starts. Nothing in it refers to the live scene: later moves, mirrors, removals,
// undos and edits of the meshes, in place or by new arrays, do not reach it.
struct TrelSliceSnapshot
{
    struct Model
    {
        // The mesh's lists by value; implicitly shared, so an edit of the scene's lists
        // in place detaches them from these.
        QList<QVector3D> vertices;
        QList<unsigned int> indices;
        // The mesh's half-edges, read-only: shared with the scene, which copies them before
        // it edits them in place while the snapshot holds them. Their marks are not read.
        std::shared_ptr<const std::vector<HalfEdge>> halfEdges;
        // Mesh coordinates to tray coordinates (mm, origin at the tray centre).
        QMatrix4x4 worldMatrix;
        // Mirror bits of the model (1 x, 2 y, 4 z).
        int mirrorFlag = 0;
        bool needRepairTopo = false;
    };

    QList<Model> models;
    // Support pieces in tray coordinates, z already scaled; they own their arrays.
    QList<TrelSliceMeshItem> supportItems;

    bool isEmpty() const { return models.isEmpty(); }
};

// Builds the slicing job's input from the scene, in two halves: the snapshot is
// taken on the GUI thread, where the scene lives, and copies no mesh array; the
// collection, which transforms every vertex, runs on the worker thread.
class TrelSliceSceneCollector
{
public:
    // GUI thread. The shown models in the manager's order, and the support pieces of
    // the source (null for none) with z multiplied by zScale.
    static TrelSliceSnapshot takeSnapshot(const TrelModelInstanceManager &manager,
                                          const TrelSliceSupportSource *supports, float zScale);

    // Any thread. One item per model mesh, in snapshot order, then the supports:
    // vertices mapped by the world matrix with z multiplied by zScale; a model
    // mirrored in an odd number of axes is reversed, supports never are.
    //
    // The items share the snapshot's half-edges. A mesh without half-edges gets
    // them built from its triangles.
    //
    // modelTop receives the highest finite z of the models before the Z scale
    // (minus infinity without one).
    static TrelSliceScene collect(const TrelSliceSnapshot &snapshot, float zScale,
                                  float *modelTop = nullptr);

    // True when an odd number of the mirror bits 1, 2 and 4 is set.
    static bool isReversedByMirror(int mirrorFlag);
};
