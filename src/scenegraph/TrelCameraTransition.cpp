/*
 * Builds the animation that takes the camera from its current matrix and distance to a preset.
 * Position, rotation and distance each get a channel with two keys, all aimed at one target name,
 * so they run over the same time span.
 */
#include "scenegraph/TrelCameraTransition.h"

#include "scenegraph/TrelChannel.h"
#include "scenegraph/TrelMatrixUtils.h"
#include "scenegraph/TrelWorldViewTransfrom.h"

namespace {

// Keys lie at 0 and duration(), not at clock times; build() gives the clock time to the animation
// separately.
template<typename CHANNEL>
QSharedPointer<CHANNEL> makeChannel(const QString &name, const typename CHANNEL::UsingType &from,
                                    const typename CHANNEL::UsingType &to)
{
    auto channel = QSharedPointer<CHANNEL>::create();
    channel->setName(name);
    channel->setTargetName(TrelCameraTransition::targetName());
    auto keys = channel->getOrCreateSampler()->getOrCreateKeyframeContainerTyped();
    keys->append({0.0, from});
    keys->append({TrelCameraTransition::duration(), to});
    return channel;
}

} // namespace

QQuaternion TrelCameraTransition::presetAttitude(const QVector3D &angles)
{
    // The right factor acts first: with angles (90, 0, 90) the x axis turns to y about z, then to
    // z about x.
    return QQuaternion::fromAxisAndAngle(1, 0, 0, angles.x())
           * QQuaternion::fromAxisAndAngle(0, 0, 1, angles.z());
}

QSharedPointer<TrelAnimation>
TrelCameraTransition::build(const TrelWorldViewTransfrom &camera, float currentDistance,
                            float defaultDistance, const QQuaternion &attitude,
                            const QVector3D &position, double startTime)
{
    QMatrix4x4 current;
    camera.computeLocalToWorldMatrix(current);

    auto animation = QSharedPointer<TrelAnimation>::create();
    animation->setPlayMode(TrelAnimation::PlayOnce);
    // Column 3 of the local-to-world matrix is its translation, here the camera's position.
    animation->addChannel(makeChannel<TrelVec3LinearChannel>(
        QStringLiteral("position"), current.column(3).toVector3D(), position));
    animation->addChannel(makeChannel<TrelQuatSphericalLinearChannel>(
        QStringLiteral("rotate"), TrelMatrixUtils::getRotate(current), attitude));
    animation->addChannel(makeChannel<TrelFloatLinearChannel>(QStringLiteral("cameraDistance"),
                                                              currentDistance, defaultDistance));
    animation->setStartTime(startTime);
    return animation;
}
