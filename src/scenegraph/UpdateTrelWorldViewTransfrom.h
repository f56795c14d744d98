#pragma once

#include "scenegraph/AnimationUpdateCallback.h"
#include "scenegraph/TrelTarget.h"

class TrelCameraDistanceDelegate;

// Update callback of the camera node: takes the channels "rotate", "position" and
// "cameraDistance" aimed at its name and writes their blended values into the camera
// and the view on every update traversal.
class UpdateTrelWorldViewTransfrom : public AnimationUpdateCallback<TrelNodeCallBack>
{
public:
    // The view is not owned and may be null.
    UpdateTrelWorldViewTransfrom(const QString &name, TrelCameraDistanceDelegate *view);

    using AnimationUpdateCallback<TrelNodeCallBack>::link;
    bool link(TrelChannel *channel) override;
    void operator()(TrelNode *node, TrelNodeVistor *visitor) override;

    QSharedPointer<TrelQuatTarget> getRotationTarget() const { return m_rotation; }
    QSharedPointer<TrelVec3Target> getPositionTarget() const { return m_position; }
    QSharedPointer<TrelFloatTarget> getDistanceTarget() const { return m_distance; }

private:
    QSharedPointer<TrelQuatTarget> m_rotation;
    QSharedPointer<TrelVec3Target> m_position;
    QSharedPointer<TrelFloatTarget> m_distance;
    TrelCameraDistanceDelegate *m_view;
};
