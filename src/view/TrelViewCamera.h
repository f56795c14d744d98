#pragma once

#include <QMatrix4x4>
#include <QPoint>
#include <QQuaternion>
#include <QString>
#include <QVector3D>
#include <QVector4D>

// The orthographic camera of the 3D view as plain maths, so that zoom, clip planes and
// the tray-to-window matrix can be checked without a window.
namespace TrelViewCamera {

// Visible height in world mm for a camera distance: slow zoom near the tray.
float gammaFilter(float distance);

// Distance after a wheel step of angleDelta (120 a notch), clamped to [VIEW_MIN, VIEW_MAX].
float wheelDistance(float distance, int angleDelta);

// Camera move that keeps the point under the mouse in place when the visible area changes
// from the one of storedDistance to (frustumWidth, frustumHeight).
QVector3D zoomCorrection(float aspect, float storedDistance, float frustumWidth,
                         float frustumHeight, const QPoint &mouse, int width, int height);

// Clip planes of the slider values; (0, 0, 0, 0) keeps everything.
QVector4D lowerClipPlane(int value, int sliderMinimum, float thickness);
QVector4D upperClipPlane(int value, int sliderMaximum, float thickness);

// Projection of a frame: the camera pivot a quarter of the height above the bottom edge.
QMatrix4x4 projectionMatrix(float frustumWidth, float frustumHeight);
QMatrix4x4 viewMatrix();
// Normalised device coordinates to window pixels, origin bottom left, depth to [0, 1].
QMatrix4x4 windowMatrix(int width, int height);

// Inverse of a rotation; the zero quaternion for one of (near) zero length.
QQuaternion inverseRotation(const QQuaternion &rotation);

// The tray and camera values of a printer type, as resetDeviceType applies them.
struct DeviceSetup
{
    QVector3D buildArea;
    float marginX = 0.0f;
    float marginY = 0.0f;
    float interval = 0.0f;
    float cameraDistance = 0.0f;
    float bannerMaxDistance = 0.0f;
};
DeviceSetup deviceSetup(const QString &type, const QString &series, int miniTray,
                        const QVector3D &buildArea);

} // namespace TrelViewCamera
