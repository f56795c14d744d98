#pragma once

#include "scenegraph/TrelAnimation.h"

#include <QQuaternion>
#include <QVector3D>

class TrelWorldViewTransfrom;

// The camera's 0.3 s move to a preset view, as the 3D view starts it: the view
// unregisters its previous transition, builds this one, registers it with its player
// and plays it at priority 0 with weight 1.
class TrelCameraTransition
{
public:
    // Name of the camera node's update callback that the channels are aimed at.
    static QString targetName() { return QStringLiteral("TrayAnimation"); }
    static constexpr double duration() { return 0.3; }

    // x degrees about the x axis times z degrees about the z axis; y is not used.
    static QQuaternion presetAttitude(const QVector3D &angles);

    // Channels "position", "rotate" and "cameraDistance" from the camera's current matrix
    // and distance to the preset, played once from startTime (seconds of the view's clock).
    static QSharedPointer<TrelAnimation> build(const TrelWorldViewTransfrom &camera,
                                               float currentDistance, float defaultDistance,
                                               const QQuaternion &attitude,
                                               const QVector3D &position, double startTime);
};
