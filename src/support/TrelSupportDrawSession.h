#pragma once

#include "scene/SelectedModelSupportChangedDelegate.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>

class DrawnSupportStepCommand;
struct TrelSupportTreeData;

// One support drawn with the mouse, from its start to the release that keeps it or throws
// it away. The manager makes it at the drawing's first step and drops it when the drawing
// ends, so that nothing of one drawing is read by the next or by the other gestures.
struct TrelSupportDrawSession
{
    TrelSupportDrawSession() = default;
    // An unrecorded step goes with the drawing.
    ~TrelSupportDrawSession();
    TrelSupportDrawSession(const TrelSupportDrawSession &) = delete;
    TrelSupportDrawSession &operator=(const TrelSupportDrawSession &) = delete;

    // The drawn pieces: of at most one of the three starts.
    TrelSupportListMap fromModel;
    QSharedPointer<TrelSupportList> fromTray;
    QSharedPointer<TrelSupportList> fromSupport;
    // The support a branch is drawn from.
    QSharedPointer<TrelSupportTreeData> startNode;
    // The support the drawing last snapped onto; not owned.
    TrelSupportInstance *magnetic = nullptr;
    // The one undo step the drawing becomes: what its landings ran, pushed at the release.
    DrawnSupportStepCommand *step = nullptr;
    // Free-standing supports the drawing took into its model as it snapped onto them, with
    // the model; given back unless the kept drawing rests on them.
    QList<QPair<QSharedPointer<TrelSupportTreeData>, TrelModelInstance *>> adopted;
};
