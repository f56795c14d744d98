#pragma once

#include "scenegraph/TrelBoundingBoxf.h"

#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QQuaternion>
#include <QSharedPointer>
#include <QSizeF>
#include <QVector3D>

#include <utility>

class TrelModelData;
class TrelModelInstance;
class TrelModelInstanceManager;

// One placed model as an arrangement run sees it: a copy of its placement and the mesh it
// shows, taken on the GUI thread. The run turns and lifts the copy, never the model, so the
// view never draws a half-arranged scene. The instance is only the key under which the new
// pose goes back; the run never reaches the model through it, and the GUI thread skips a
// key whose model is gone by then. The mesh's arrays are shared, not copied: the work-flow
// keeps the mesh tools disabled while a run lasts.
struct TrelArrangeModel
{
    TrelModelInstance *instance = nullptr;
    QSharedPointer<const TrelModelData> mesh;
    QVector3D position;
    QQuaternion attitude;
    QVector3D scale{1.0f, 1.0f, 1.0f};
    int mirrorFlag = 0;

    // Reads the model; on the thread that owns it.
    static TrelArrangeModel of(TrelModelInstance *instance,
                               QSharedPointer<const TrelModelData> mesh);

    // Mirror x rotation x scale: a vertex is scaled, then turned, then mirrored.
    QMatrix4x4 shapeMatrix() const;
    // The model's matrix into the scene: the shape matrix after the translation.
    QMatrix4x4 localToWorld() const;
    // Exact box of the mesh's vertices in the scene; empty without vertices.
    TrelBoundingBoxf boundingBox() const;
};

// New position (mm) and attitude of each model a run moved.
using TrelPostureMap = QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>>;

// What one run works on: every model of the scene in the order of the run (meshes by
// address, then the models showing each in scene order) and the tray it nests them on.
struct TrelArrangeScene
{
    QList<TrelArrangeModel> models;
    // Width x depth in mm of the first printer of the current printer type; 0 x 0 when the
    // store has no printer.
    QSizeF tray;
};

// Copies every model under the manager's container node and reads the tray; on the thread
// that owns the manager and the printer store (the GUI thread).
TrelArrangeScene takeArrangeScene(const TrelModelInstanceManager &manager);
// The tray of the first printer of the current printer type, in mm.
QSizeF currentTraySize();
