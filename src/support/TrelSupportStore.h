#pragma once

#include "scene/SelectedModelSupportChangedDelegate.h"

#include <QList>
#include <QSharedPointer>
#include <QVector3D>

class DeleteSupportInfo;
class QUndoStack;
class RequestDrawCallBack;
class TrelSceneNode;

// What the support parts all work on: the supports of the scene per model, the selected
// pieces, and the container node, undo stack and redraw callback registered from above.
// Plain data with the few steps every part takes on it; the manager owns the one store and
// hands it to its parts by reference. What only one part or the manager reads is kept there.
struct TrelSupportStore
{
    TrelSupportStore();

    // The normal of the screen plane in the scene; null without a container node.
    QVector3D facingScreenNormal() const;
    // Asks the 3D view to repaint; nothing without a callback.
    void requestDraw() const;
    // Hangs the group under the container node once; false (with a warning) without one.
    bool attachGroup(const QSharedPointer<TrelGroup> &group) const;
    void detachGroup(const QSharedPointer<TrelGroup> &group) const;
    // One piece out of, or back into, the model's group and list (the detached list and
    // the container node for a null model). A model whose supports went takes none back.
    void takeOut(TrelModelInstance *instance, const QSharedPointer<TrelSupportInstance> &piece);
    void putBack(TrelModelInstance *instance, const QSharedPointer<TrelSupportInstance> &piece);
    // Filing the pieces of drawn supports: a model's group and list made when missing; a
    // piece put into a model (out of the detached), placed into it (touch points first in
    // the group), taken out of it, or out of wherever it hangs; an empty entry dropped, so
    // that it does not count the model as supported.
    void ensureModelEntry(TrelModelInstance *model);
    void putInto(TrelModelInstance *model, const QSharedPointer<TrelSupportInstance> &piece);
    void placeInto(TrelModelInstance *model, const QSharedPointer<TrelSupportInstance> &piece);
    void leaveModel(TrelModelInstance *model, const QSharedPointer<TrelSupportInstance> &piece);
    void takeOutOfModel(const QSharedPointer<TrelSupportInstance> &piece);
    void dropEmptyEntry(TrelModelInstance *model);
    // The piece leaves the tray (the container node and the detached list) for the model,
    // whose entry is made when missing; false for a null piece or model.
    bool joinModel(TrelModelInstance *model, const QSharedPointer<TrelSupportInstance> &piece);
    // The selected pieces that are still in the scene, per key.
    TrelSupportListMap liveSelection() const;

    TrelSupportGroupMap supportGroups;
    TrelSupportListMap supportPieces;
    // The null key holds selected detached pieces.
    TrelSupportListMap selectedSupports;
    // A band selection's or an edit drag's pieces.
    TrelSupportListMap tempSelection;
    // Never null.
    QSharedPointer<TrelSupportList> detachedSupports;
    QSharedPointer<TrelSceneNode> supportContainerNode;
    // Not owned, like the callback.
    QUndoStack *undoRedoStack = nullptr;
    RequestDrawCallBack *requestDrawCallBack = nullptr;
};

// What deleting the selection takes with it (the struts of removed bodies, the links to
// restore), for its undo command.
DeleteSupportInfo trelSupportDeletionOf(const TrelSupportListMap &selection);
