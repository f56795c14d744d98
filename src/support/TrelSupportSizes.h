#pragma once

#include "scene/TrelSupportInternalOperations.h"
#include "support/TrelSupportSizeEdit.h"

#include <memory>

class TrelModelInstance;
class TrelSupportInstance;
class TrelSupportListener;
struct TrelSupportTreeData;
struct TrelSupportStore;

// The touch, head and body sizes of the selected supports: the Supports panel's size edits
// (each one undo step, the body radius from its first change to its end), the replays of
// their undo commands, and the change of one piece and the chain around it.
class TrelSupportSizes
{
public:
    TrelSupportSizes(TrelSupportStore &store, TrelSupportListener &listener,
                     TrelSupportInternalOperations &operations);
    ~TrelSupportSizes();
    TrelSupportSizes(const TrelSupportSizes &) = delete;
    TrelSupportSizes &operator=(const TrelSupportSizes &) = delete;

    void onInternalChangedSupportTouchPoint(TrelSupportValueMap values);
    void onInternalChangedHeadLength(TrelSupportValueMap values);
    void onInternalChangedSupportBodyRadius(TrelSupportValueMap values);
    void onInternalChangedSupportTouchHeadRate(TrelSupportValueMap values);
    // ISupportModifyObserver: sizes of the selected supports. A touch-size or head-length
    // change opened by no begin is one undo step; a body-radius edit is one step from its
    // first change to its end.
    void beginEditTouchPointSize();
    void editTouchPointSizeChanging(float radius);
    void endEditTouchPointSize();
    void beginEditSupportHeadLength();
    void editSupportHeadLengthChanging(float length);
    void endEditSupportHeadLength();
    void beginEditSupportBodyRadius();
    void editSupportBodyRadiusChanging(float radius);
    void endEditSupportBodyRadius();
    void editSupportTouchAndHeadRate(float unused, float rate);
    // One piece and the chain around it; values that are not finite or not above 0 change
    // nothing.
    void updateTouchPointSize(float radius, TrelSupportInstance *piece);
    void updateHeadLength(float length, TrelSupportInstance *piece);
    void updateBodyRadius(float radius, TrelSupportInstance *piece);
    void updateBodyRadius(float radius, TrelSupportTreeData *node);
    void updateTouchHeadRate(float rate, TrelSupportInstance *piece);

private:
    void fillTouchSnapshot(TrelSupportValueMap &snapshot) const;
    void fillHeadSnapshot(TrelSupportValueMap &snapshot) const;
    void pushValues(TrelSupportValueMap &snapshot, float value, int kind);
    // The open size edits, made by the first begin; without one, reads see none open.
    TrelSupportSizeEdit &sizeEdit();
    const TrelSupportSizeEdit &sizeEdits() const;

    TrelSupportStore &m_store;
    TrelSupportListener &m_listener;
    TrelSupportInternalOperations &m_operations;
    // Null while no size edit is open.
    std::unique_ptr<TrelSupportSizeEdit> m_sizeEdit;
};
