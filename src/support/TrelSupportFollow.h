#pragma once

#include "scene/SelectedModelSupportChangedDelegate.h"

#include <QList>
#include <QMatrix4x4>
#include <QQuaternion>
#include <QSharedPointer>
#include <QVector3D>

class TrelModelInstance;
class TrelSupportInstance;
struct TrelSupportTreeData;
struct TrelSupportStore;

// Supports following their model: moved and turned with it, mirrored with it, copied with
// a copy of it. Every piece and the chain node it carries get the same rigid motion; the
// base under them is rebuilt where its outline moves.
class TrelSupportFollow
{
public:
    TrelSupportFollow(TrelSupportStore &store);
    ~TrelSupportFollow();
    TrelSupportFollow(const TrelSupportFollow &) = delete;
    TrelSupportFollow &operator=(const TrelSupportFollow &) = delete;

    void onSelectedMoving(TrelModelInstance *instance, QVector3D delta);
    void onSelectedBeginRotate(TrelModelInstance *instance, const QQuaternion &rotation);
    void onMirrorSupports(TrelModelInstance *instance,
                          const QSharedPointer<TrelSupportList> &pieces, int axis, float plane);
    void onCopySupportsToInstance(TrelModelInstance *copy,
                                  const QSharedPointer<TrelSupportList> &pieces,
                                  const QVector3D &offset, const QSharedPointer<TrelGroup> &group,
                                  const QSharedPointer<TrelSupportList> &copies);
    // Following the model (one piece and its chain node).
    void updateSupportPosition(const QSharedPointer<TrelSupportInstance> &piece,
                               const QVector3D &delta);
    void updateSupportForRotate(const QSharedPointer<TrelSupportInstance> &piece,
                                const QQuaternion &rotation, const QVector3D &centre);
    // Mirrors the node and its piece in the plane x = c (y = c).
    void updateSupportInstanceByX(const QSharedPointer<TrelSupportTreeData> &node, float c);
    void updateSupportInstanceByY(const QSharedPointer<TrelSupportTreeData> &node, float c);

private:
    void updateSupport(const QSharedPointer<TrelSupportInstance> &piece, const QMatrix4x4 &m);
    void mirrorSupport(const QSharedPointer<TrelSupportTreeData> &node, float c, int axis);
    void rebuildBase(const QSharedPointer<TrelSupportInstance> &piece,
                     const QList<QVector3D> &points);

    TrelSupportStore &m_store;
};
