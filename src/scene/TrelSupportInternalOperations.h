#pragma once

#include "scene/SelectedModelSupportChangedDelegate.h"

#include <QMap>
#include <QSharedPointer>

class TrelModelInstance;
class TrelSupportInstance;
class DeleteSupportInfo;
class EditDragCommandInfo;
class CustomDragAttachSupportCommandInfo;
class CustomDragConnectionCommandInfo;

// One size value per support piece. Keyed by shared pointer, so that a command on the
// stack keeps the pieces it will resize alive.
using TrelSupportValueMap = QMap<QSharedPointer<TrelSupportInstance>, float>;
// The supports linked to a support by connection pieces.
using TrelSupportConnectionMap
    = QMap<QSharedPointer<TrelSupportInstance>, QSharedPointer<TrelSupportList>>;

// The internal operations of the support manager that its undo commands call back. The
// support manager, in a library above this one, implements it and pushes the commands
// (TrelSupportCommands.h) onto the scene's one undo stack. Containers are handed over as
// copies; the drag record by writable reference, so that what a redo writes into it stays
// in the command.
class TrelSupportInternalOperations
{
public:
    virtual ~TrelSupportInternalOperations() = default;

    // Whole support sets per model.
    virtual void internalAddSupportByInstance(TrelSupportGroupMap groups, TrelSupportListMap pieces)
        = 0;
    virtual void internalRemoveSupportGroupsList(TrelSupportGroupMap groups,
                                                 TrelSupportListMap pieces)
        = 0;

    // Support selection.
    virtual void onInternalSelectedSupport(TrelModelInstance *instance,
                                           QSharedPointer<TrelSupportList> &pieces)
        = 0;
    virtual void onInternalResetAndClearSelectedSupport() = 0;
    virtual void onInternalBoxSeleteSupport(TrelSupportListMap selection) = 0;

    // Sizes.
    virtual void onInternalChangedSupportTouchPoint(TrelSupportValueMap values) = 0;
    virtual void onInternalChangedHeadLength(TrelSupportValueMap values) = 0;
    virtual void onInternalChangedSupportBodyRadius(TrelSupportValueMap values) = 0;
    virtual void onInternalChangedSupportTouchHeadRate(TrelSupportValueMap values) = 0;

    // Edit mode.
    virtual void onInternalEditAddSupports(TrelSupportGroupMap groups, TrelSupportListMap pieces)
        = 0;
    virtual void onInternalEditRemoveSupports(TrelSupportGroupMap groups, TrelSupportListMap pieces)
        = 0;
    virtual void onInternalEditKeyDeleteSupports(const DeleteSupportInfo &info) = 0;
    virtual void onInternalEditKeyAddSupports(const DeleteSupportInfo &info) = 0;
    virtual void onInternalRedoRecoverDragSupport(EditDragCommandInfo &info) = 0;
    virtual void onInternalUndoRecoverDragSupport(EditDragCommandInfo &info) = 0;

    // Custom drags.
    virtual void onInternalRedoCustomDragSingle(TrelSupportListMap pieces) = 0;
    virtual void onInternalUndoCustomDragSingle(TrelSupportListMap pieces) = 0;
    // The model of each piece is taken from the piece.
    virtual void onInternalRedoCustomDragSingle(QSharedPointer<TrelSupportList> pieces) = 0;
    virtual void onInternalUndoCustomDragSingle(QSharedPointer<TrelSupportList> pieces) = 0;
    virtual void
    onInternalRedoCustomDragAttachSupport(const CustomDragAttachSupportCommandInfo &info)
        = 0;
    virtual void
    onInternalUndoCustomDragAttachSupport(const CustomDragAttachSupportCommandInfo &info)
        = 0;
    virtual void onInternalRedoCustomDetachModelSupport(QSharedPointer<TrelSupportList> pieces) = 0;
    virtual void onInternalUndoCustomDetachModelSupport(QSharedPointer<TrelSupportList> pieces) = 0;
    virtual void onInternalRedoCustomDragConnection(const CustomDragConnectionCommandInfo &info)
        = 0;
    virtual void onInternalUndoCustomDragConnection(const CustomDragConnectionCommandInfo &info)
        = 0;
};
