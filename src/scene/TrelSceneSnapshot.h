#pragma once

#include "scenegraph/TrelBoundingBoxf.h"

#include <QList>
#include <QMatrix4x4>
#include <QSharedPointer>
#include <QString>

class TrelModelData;

// One mesh of a shown model, as a worker thread may read it: the mesh is kept alive by the
// snapshot whatever an edit, an undo or a cleared scene does to the model afterwards, and
// the matrix is a copy. The mesh's arrays are shared, not copied: the GUI must not edit a
// mesh in place while a worker reads it (the work-flow disables the tools while slicing).
struct TrelSceneSnapshotMesh
{
    QSharedPointer<const TrelModelData> mesh;
    // Mesh coordinates to scene coordinates (mm, tray at z 0, centred on the origin).
    QMatrix4x4 worldMatrix;
    // Mirror bits of the model; an odd number of bits turns the triangles around.
    int mirrorFlag = 0;
    bool needRepairTopo = false;
    QString filePath;
};

// The shown models of the scene, taken on the GUI thread. Supports are not included: the
// support manager hands its pieces to the slicer itself.
struct TrelSceneSnapshot
{
    QList<TrelSceneSnapshotMesh> meshes;
    // Union of the shown models' boxes in scene coordinates (empty without models).
    TrelBoundingBoxf boundingBox;

    bool isEmpty() const { return meshes.isEmpty(); }
};
