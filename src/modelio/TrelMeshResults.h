#pragma once

#include "modelio/TrelModelInfo.h"
#include "scene/TrelMeshPreparation.h"
#include "scenegraph/TrelResult.h"

#include <QList>
#include <QQuaternion>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector3D>

class TrelModelData;
class TrelModelInstance;

// Meshes made by the mesh tools and the hollowing, turned into model records for the scene
// without a loader: each mesh is prepared (not welded: it shares its vertices already),
// recentred and put in a new instance in millimetres, marked for repair when open.

// Where the results go: side by side from position along x on the tray, both half widths
// and 20 mm apart; past the tray's right half a new row starts at its left edge, 20 mm in
// front of the deepest model of the row before. Turned and scaled as given, then stood on
// the tray.
struct TrelMeshResultPlacement
{
    QVector3D position;
    QQuaternion attitude;
    QVector3D scale{1, 1, 1};
    // Set on every instance: it holds the result of a boolean.
    bool boolResult = false;
    // The mesh's intersecting faces may be removed (only asked of closed meshes).
    bool removeIntersectingFaces = false;
    // The first mesh keeps the height it was made at instead of standing on the tray: the
    // result of an edit of one model, which takes over that model's supports and lift.
    bool keepFirstHeight = false;
};

// The prepared mesh in a new instance; null, with the outcome's message, when the
// preparation did not succeed.
TrelResult<QSharedPointer<TrelModelInstance>>
trelInstanceForMeshResult(const QSharedPointer<TrelModelData> &mesh, bool removeIntersectingFaces,
                          TrelMeshPreparation::Passes &passes, bool *closed);

// One record per mesh given (null meshes are skipped), named by the mesh-tool naming rule
// of names, placed as asked. Cancelled when the passes are cancelled meanwhile; failed,
// with what happened after the mesh's name, when a mesh cannot be prepared.
TrelResult<TrelModelInfo> trelPlaceMeshResults(const QList<QSharedPointer<TrelModelData>> &meshes,
                                               const QStringList &names,
                                               const TrelMeshResultPlacement &placement,
                                               TrelMeshPreparation::Passes &passes);

// One record per mesh given, in place: named by the mesh-tool naming rule of names and left
// where the tool made it. A null mesh or one that cannot be prepared gives a record not
// loaded (the latter with what happened after the mesh's name). Cancelled when the passes
// are cancelled meanwhile.
TrelResult<TrelModelInfo> trelMeshResultsInPlace(const QList<QSharedPointer<TrelModelData>> &meshes,
                                                 const QStringList &names,
                                                 bool removeIntersectingFaces,
                                                 TrelMeshPreparation::Passes &passes);
