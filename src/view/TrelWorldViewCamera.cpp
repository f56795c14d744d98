/*
 * Turns one camera distance into the frustum size and the scale of the gizmo, indicators and tray,
 * and moves the camera for wheel zoom, mouse drags and preset views. setCameraDistance is the hub:
 * it filters the distance and pushes the result to whatever depends on it, while its callers
 * decide when the stored distance catches up. The pan handlers work on mouse positions that the
 * mouse events leave in the shared private data. ResetCamera builds the projection from the
 * frustum fields, so these have to be current before it runs.
 */
#include "render/TrelBillBoard.h"
#include "render/TrelSceneNode.h"
#include "render/TrelViewTrayIndicator.h"
#include "scenegraph/TrelAnimation.h"
#include "scenegraph/TrelAnimationManager.h"
#include "scenegraph/TrelCameraTransition.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "view/TrelViewCamera.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QMouseEvent>
#include <QSlider>
#include <QWheelEvent>

float TrelWorldView::cameraDistanceGammaFilter(float distance)
{
    return TrelViewCamera::gammaFilter(distance);
}

// Height comes first because the width is derived from it. The indicators keep their scale here;
// setCameraDistance is the one that changes both together.
void TrelWorldView::updateFrustumWidthAndHeight()
{
    _d->_frustumHeight = cameraDistanceGammaFilter(_d->_cameraDistance);
    _d->_frustumWidth = _d->_aspect * _d->_frustumHeight;
}

// Leaves _storedCameraDistance alone, so wheelEvent can still compare the old distance with the
// new one afterwards. It requests no repaint; that is up to the caller.
void TrelWorldView::setCameraDistance(float distance)
{
    TrelWorldViewPrivate &d = *_d;
    d._cameraDistance = distance;
    const float f = cameraDistanceGammaFilter(distance);
    d._sceneNode->setWhiteLineSize(0.001 * f);
    // Tying the gizmo to f, which is also the frustum height, keeps its share of the view steady
    // while zooming. For f = 100, s is 0.3 and the cylinder radius 7.5.
    const float s = 0.003f * f;
    d._trackBallCylinder.radius = 25.0f * s;
    d._trackBallTransform->setScale(QVector3D(s, s, s));
    d._moveIndicator->setFrustumFactor(s);
    d._scaleIndicator->setFrustumFactor(s);
    d._trayIndicator->setBuildArea(d._buildArea).setCamdist(f).build();
    // Compares the raw distance, not the filtered f; a distance equal to the limit still shows the
    // tray.
    d._trayIndicator->setVisible(distance <= d._bannerMaxDistance);
    d._normalIndicatorTransform->setScale(QVector3D(1, 1, 1)
                                          * (f * d._normalIndicatorScale * 0.004f));
    d._hemispheroidIndicatorTransform->setScale(QVector3D(1, 1, 1)
                                                * (f * d._hemispheroidIndicatorScale * 0.005f));
    d._frustumHeight = f;
    d._frustumWidth = d._aspect * f;
}

// Sets both distances at once, so the next wheel step measures its zoom correction from here.
void TrelWorldView::updateCameraDist(float distance)
{
    setCameraDistance(distance);
    _d->_storedCameraDistance = distance;
    update();
}

// The order matters: the new distance refreshes the frustum, the correction then needs that
// frustum together with the previous stored distance, and only afterwards may the stored distance
// catch up.
void TrelWorldView::wheelEvent(QWheelEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    setCameraDistance(TrelViewCamera::wheelDistance(d._cameraDistance, event->angleDelta().y()));
    d._camera->move(TrelViewCamera::zoomCorrection(d._aspect, d._storedCameraDistance,
                                                   d._frustumWidth, d._frustumHeight,
                                                   d._currentMousePos, width(), height()));
    d._storedCameraDistance = d._cameraDistance;
    update();
}

bool TrelWorldView::isRotatePan(QMouseEvent *event) const
{
    return !(event->modifiers() & Qt::ShiftModifier) && (event->buttons() & Qt::RightButton);
}

// The middle button has to be the only one held, while the right button with Shift also counts in
// combination with others.
bool TrelWorldView::isTranslatePan(QMouseEvent *event) const
{
    return event->buttons() == Qt::MiddleButton
           || ((event->modifiers() & Qt::ShiftModifier) && (event->buttons() & Qt::RightButton));
}

void TrelWorldView::handleRotatePan()
{
    _d->_camera->rotatePitch(float(_d->_moveDelta.y()) * 0.3f);
    _d->_camera->rotateYaw(float(_d->_moveDelta.x()) * 0.3f);
}

// The identity model-view keeps both points in camera space, so their difference can go straight
// to the camera. Mouse y grows downward and unproject expects it to grow upward: in a view 600
// high, y = 100 becomes 500.
void TrelWorldView::handleTranslatePan()
{
    TrelWorldViewPrivate &d = *_d;
    const QRect viewport(0, 0, width(), height());
    const QMatrix4x4 identity;
    const QVector3D previous
        = QVector3D(float(d._lastMousePos.x()), float(height() - d._lastMousePos.y()), 0)
              .unproject(identity, d._projectionMatrix, viewport);
    const QVector3D current = QVector3D(float(d._movePos.x()), float(height() - d._movePos.y()), 0)
                                  .unproject(identity, d._projectionMatrix, viewport);
    d._camera->move(current - previous);
}

void TrelWorldView::doAnimation(const QVector3D &angles, double, const QVector3D &position)
{
    TrelWorldViewPrivate &d = *_d;
    // The old transition is unregistered before its pointer is replaced, so the manager does not
    // keep playing it against the new one.
    if (d._currentAnimation)
        d._animationManager->unregisterAnimation(d._currentAnimation);
    // Both sources count milliseconds and the transition gets seconds: 2500 becomes 2.5.
    const double now = double(d._clock ? d._clock() : d._elapsedTimer.elapsed()) / 1000.0;
    d._currentAnimation
        = TrelCameraTransition::build(*d._camera, d._cameraDistance, d._initialCameraDistance,
                                      TrelCameraTransition::presetAttitude(angles), position, now);
    d._animationManager->registerAnimation(d._currentAnimation);
    d._animationManager->playAnimation(d._currentAnimation, 0, 1.0f);
}

void TrelWorldView::TopView()
{
    doAnimation(QVector3D(360, 0, 180), 0.3, QVector3D(0, 60, 0));
}
void TrelWorldView::FrontView()
{
    doAnimation(QVector3D(270, 0, 180), 0.3, QVector3D(0, -40, 0));
}
void TrelWorldView::RightView()
{
    doAnimation(QVector3D(270, 0, 90), 0.3, QVector3D(0, -40, 0));
}
void TrelWorldView::LeftView()
{
    doAnimation(QVector3D(270, 0, 270), 0.3, QVector3D(0, -40, 0));
}
void TrelWorldView::BottomView()
{
    doAnimation(QVector3D(295, 0, 205), 0.3, QVector3D(0, 0, 0));
}

void TrelWorldView::ResetCamera()
{
    _d->_projectionMatrix = TrelViewCamera::projectionMatrix(_d->_frustumWidth, _d->_frustumHeight);
    _d->_viewMatrix = TrelViewCamera::viewMatrix();
}

// Read from right to left: the camera's local space goes to world, view, clip and finally window
// coordinates.
QMatrix4x4 TrelWorldView::obtainWorldViewTrayMVPWMatrix() const
{
    // The tray hangs directly under the camera, so the path's matrix is the camera's.
    QMatrix4x4 model;
    _d->_camera->computeLocalToWorldMatrix(model);
    return TrelViewCamera::windowMatrix(width(), height()) * _d->_projectionMatrix * _d->_viewMatrix
           * model;
}

void TrelWorldView::onSliderDownPlaneChanged(int value)
{
    // sender() is null when the slot is called directly; the minimum then falls back to 0.
    const auto *slider = qobject_cast<QSlider *>(sender());
    const int minimum = slider ? slider->minimum() : 0;
    _d->_sceneNode->setDownClipPlane(
        TrelViewCamera::lowerClipPlane(value, minimum, _d->_thickness));
    update();
}

void TrelWorldView::onSliderUpPlaneChanged(int value)
{
    const auto *slider = qobject_cast<QSlider *>(sender());
    // Without a slider the fallback is one above the value, so the value does not count as the top
    // position.
    const int maximum = slider ? slider->maximum() : value + 1;
    _d->_sceneNode->setUpClipPlane(TrelViewCamera::upperClipPlane(value, maximum, _d->_thickness));
    update();
}
