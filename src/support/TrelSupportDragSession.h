#pragma once

#include "scene/TrelSupportInternalOperations.h"

#include <QSharedPointer>

// One edit drag of a support end, from the grab of the pressed piece to its release. The
// manager makes it at the first step of a drag and drops it when the drag is recorded,
// refused or taken back, so that nothing of one drag is left for the next or for the other
// gestures.
struct TrelSupportDragSession
{
    // The grabbed support as the grab found it; defined beside the drag's code, which alone
    // reads it.
    struct Grab;

    // The struts of the dragged bodies (filled at the grab) and, after they are taken out,
    // the same struts keyed by the bodies at their other ends.
    TrelSupportConnectionMap connections;
    TrelSupportConnectionMap otherConnections;
    // The pieces of the grabbed support's end before the drag, per model.
    TrelSupportListMap startPieces;
    // The pieces of the end the support had before it changed its kind; null until one is
    // given up.
    QSharedPointer<TrelSupportList> hiddenEndPieces;
    // Null while no grab awaits recording.
    QSharedPointer<Grab> grab;
    bool moved = false;
};
