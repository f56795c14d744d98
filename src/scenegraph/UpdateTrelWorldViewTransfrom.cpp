/*
 * Binds animation channels to three shared targets and, on update traversals, copies what the
 * targets hold into the camera node and the distance delegate. link comes first and picks a target
 * by the channel's name; the call operator later reads the values.
 */
#include "scenegraph/UpdateTrelWorldViewTransfrom.h"

#include "scenegraph/TrelCameraDistanceDelegate.h"
#include "scenegraph/TrelUpdateVisitor.h"
#include "scenegraph/TrelWorldViewTransfrom.h"

UpdateTrelWorldViewTransfrom::UpdateTrelWorldViewTransfrom(const QString &name,
                                                           TrelCameraDistanceDelegate *view)
    : AnimationUpdateCallback<TrelNodeCallBack>(name)
    , m_rotation(QSharedPointer<TrelQuatTarget>::create())
    , m_position(QSharedPointer<TrelVec3Target>::create())
    , m_distance(QSharedPointer<TrelFloatTarget>::create())
    , m_view(view)
{}

bool UpdateTrelWorldViewTransfrom::link(TrelChannel *channel)
{
    if (!channel)
        return false;
    const QString name = channel->getName();
    if (name == QLatin1String("rotate"))
        return channel->setTarget(m_rotation);
    if (name == QLatin1String("position"))
        return channel->setTarget(m_position);
    if (name == QLatin1String("cameraDistance"))
        return channel->setTarget(m_distance);
    qDebug("do not contains a valid symbolic name for channel.");
    return false;
}

void UpdateTrelWorldViewTransfrom::operator()(TrelNode *node, TrelNodeVistor *visitor)
{
    // A null visitor or a traversal of another kind leaves both camera and view untouched.
    if (!visitor || !visitor->asUpdateVistor())
        return;
    // A null node or one of another type fails the cast and is skipped, while the view below still
    // gets its distance.
    if (auto *camera = dynamic_cast<TrelWorldViewTransfrom *>(node)) {
        camera->setAttitude(m_rotation->getValue());
        camera->setPosition(m_position->getValue());
    }
    if (m_view)
        m_view->updateCameraDist(m_distance->getValue());
}
