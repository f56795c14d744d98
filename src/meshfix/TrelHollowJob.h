#pragma once

// The hollowing worker's computation as a plain job: a snapshot of one model's mesh and
// matrices taken on the GUI thread in, the model's own surface followed by the inner wall
// (in the model's coordinates) or a reason out. Nothing of the scene is touched.

#include "scenegraph/TrelResult.h"

#include <QMatrix4x4>
#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <functional>

class TrelModelData;

struct TrelHollowRequest
{
    // Private copies of the vertex, index and picked arrays: the scene may change or drop
    // the model while the job runs.
    QSharedPointer<TrelModelData> mesh;
    QMatrix4x4 toWorld;
    QMatrix4x4 toLocal;
    double thickness = 0;
};

// The value is the hollowed mesh, set exactly when ok().
using TrelHollowResult = TrelResult<QSharedPointer<TrelModelData>>;

// On the GUI thread.
TrelHollowRequest makeHollowRequest(const TrelModelData &mesh, const QMatrix4x4 &toWorld,
                                    const QMatrix4x4 &toLocal, double thickness);

// Any thread. progress receives the stage in eighths (1, 2, 4, 5). A model too thin for a
// cavity, a mesh that cannot be repaired and failures inside the level-set code (a grid too
// large for memory among them) give an error and no mesh. Once cancel is set (from any
// thread) the job gives up within one sweep of the level-set code and ends cancelled.
TrelHollowResult hollowModel(const TrelHollowRequest &request,
                             const std::function<void(int)> &progress = {},
                             const std::atomic<bool> *cancel = nullptr);
