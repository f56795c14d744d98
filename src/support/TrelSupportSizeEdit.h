#pragma once

#include "scene/TrelSupportInternalOperations.h"

// The sizes of the selected supports as an edit of each size found them, from its begin to
// the end that records the edit as one undo step. The manager makes it at the first begin
// and drops it when no size edit is open, so that an edit sees only its own pieces.
struct TrelSupportSizeEdit
{
    TrelSupportValueMap touchSize;
    TrelSupportValueMap headLength;
    TrelSupportValueMap bodyRadius;
    TrelSupportValueMap touchHeadRate;

    bool isEmpty() const
    {
        return touchSize.isEmpty() && headLength.isEmpty() && bodyRadius.isEmpty()
               && touchHeadRate.isEmpty();
    }
};
