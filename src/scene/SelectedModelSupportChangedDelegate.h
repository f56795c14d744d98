#pragma once

#include "scenegraph/TrelBoundingBoxf.h"

#include <QList>
#include <QMap>
#include <QQuaternion>
#include <QSharedPointer>
#include <QVector3D>

class TrelGroup;
class TrelModelInstance;
class TrelSupportInstance;

// The support pieces of one model, and the two maps in which the instance manager, its
// commands and the support manager exchange the supports of several models.
using TrelSupportList = QList<QSharedPointer<TrelSupportInstance>>;
using TrelSupportGroupMap = QMap<TrelModelInstance *, QSharedPointer<TrelGroup>>;
using TrelSupportListMap = QMap<TrelModelInstance *, QSharedPointer<TrelSupportList>>;

// How the instance manager reaches the supports of its models. The support manager, in a
// library above this one, implements it; the manager does not own it and skips every
// support step while none is set. The manager takes it as its nested
// TrelModelInstanceManager::SelectedModelSupportChangedDelegate.
class SelectedModelSupportChangedDelegate
{
public:
    virtual ~SelectedModelSupportChangedDelegate() = default;

    // The selected models after a selection change, an add, a hide or a removal.
    virtual void onSelectedChanged(QList<TrelModelInstance *> instances) = 0;
    virtual void onSelectedMoving(TrelModelInstance *instance, QVector3D delta) = 0;
    virtual void onSelectedBeginRotate(TrelModelInstance *instance, const QQuaternion &rotation)
        = 0;
    virtual void onSelectedBeginScale(TrelModelInstance *instance) = 0;
    // Gives the model this group and these pieces and hangs the group back into the
    // scene; nothing when the model already has a group.
    virtual void onAddSupportToTheInstance(TrelModelInstance *instance,
                                           QSharedPointer<TrelGroup> &group,
                                           QSharedPointer<TrelSupportList> &pieces)
        = 0;
    // Takes the model's group out of the scene and forgets it; nothing without one.
    virtual void onRemoveSupportFromInstance(TrelModelInstance *instance) = 0;
    virtual void onRemoveSupportsFromInstance(QList<TrelModelInstance *> instances) = 0;
    virtual void onRemoveSupportsDetached() = 0;
    // Fills group and pieces; leaves both untouched when the model has no supports.
    virtual void onGetInstanceSupportInfo(TrelModelInstance *instance,
                                          QSharedPointer<TrelGroup> &group,
                                          QSharedPointer<TrelSupportList> &pieces)
        = 0;
    // Boxes of the supports of the selection and of every model.
    virtual TrelBoundingBoxf onGetSelectedBoundingBox() = 0;
    virtual TrelBoundingBoxf onGetAllBoundingBox() = 0;
    virtual void onDeletedSelectedModel() {}
    // Reflects these pieces of the model (its own, or those parked while it is hidden)
    // in the plane x = plane (axis 1) or y = plane (axis 2), through which the model was
    // just mirrored. Reflecting a piece's chain node belongs to the support pieces, so the
    // support manager does it.
    virtual void onMirrorSupports(TrelModelInstance * /*instance*/,
                                  const QSharedPointer<TrelSupportList> & /*pieces*/, int /*axis*/,
                                  float /*plane*/)
    {}
    // Copies pieces (the supports of a model being duplicated) for its copy: new pieces
    // and new chain nodes, every point moved by offset, linked into the same chains as the
    // originals (two pieces sharing a node share its copy; a link to something not copied
    // becomes null), each piece given the copy as its model and the original's index and
    // edit flag, hung under group and appended to copies in the order of pieces. Nothing
    // is shared with the originals. The support side builds the pieces, so it copies
    // them; by default nothing is copied and the duplicate has no supports.
    virtual void onCopySupportsToInstance(TrelModelInstance * /*copy*/,
                                          const QSharedPointer<TrelSupportList> & /*pieces*/,
                                          const QVector3D & /*offset*/,
                                          const QSharedPointer<TrelGroup> & /*group*/,
                                          const QSharedPointer<TrelSupportList> & /*copies*/)
    {}
};
