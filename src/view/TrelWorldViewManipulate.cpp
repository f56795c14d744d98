// Move, rotate and scale by mouse in the position, rotation and size modes. A ring always
// turns, the move handle always moves and the scale handle always scales; only a grabbed
// model does what the mode names.

#include "render/TrelBillBoard.h"
#include "render/TrelBox.h"
#include "render/TrelCylinderProjector.h"
#include "render/TrelDragRect.h"
#include "render/TrelPlaneProjector.h"
#include "render/TrelSpherePlaneProjector.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelBoundingBoxf.h"
#include "view/TrelTrackBall.h"
#include "view/TrelViewInputRules.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QMouseEvent>

#include <algorithm>

namespace {

QVector3D centreOf(const TrelBoundingBoxf &box)
{
    return (box.minPoint() + box.maxPoint()) / 2.0f;
}

} // namespace

QPoint TrelWorldView::windowPoint(QMouseEvent *event) const
{
    const QPoint p = TrelViewInputRules::roundedPosition(event->position());
    return QPoint(p.x(), height() - p.y());
}

QVector3D TrelWorldView::computeLineAndPlaneIntersectionModel(QMouseEvent *event)
{
    // The tray top; seen edge-on or from below the nearest point of the view line stands in.
    TrelPlaneProjector projector(QVector4D(0, 0, 1, 0));
    projector.setMVPWMatrix(obtainWorldViewTrayMVPWMatrix());
    QVector3D point;
    projector.project(windowPoint(event), point);
    return point;
}

QVector3D TrelWorldView::computeLineAndCylinderIntersection(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    TrelCylinderProjector projector(d._trackBallCylinder);
    projector.setCylinderAxis(d._pickedRing);
    projector.setMVPWMatrix(obtainWorldViewTrayMVPWMatrix());
    QVector3D point = d._cylinderPoint;
    projector.project(windowPoint(event), point);
    return point;
}

TrelModelInstance *TrelWorldView::getModelDataForBoolOperation(const QPoint &pos)
{
    TrelModelInstance *instance = nullptr;
    QVector3D hit, normal;
    _d->_rayHitsModel = getLineModelIntersection(pos, &instance, hit, normal);
    return instance;
}

void TrelWorldView::onMoveModePushed(QMouseEvent *event)
{
    manipulatePushed(event);
}
void TrelWorldView::onRotateModePushed(QMouseEvent *event)
{
    manipulatePushed(event);
}
void TrelWorldView::onScaleModePushed(QMouseEvent *event)
{
    manipulatePushed(event);
}
void TrelWorldView::onMoveModeDragged(QMouseEvent *event)
{
    manipulateDragged(event);
}
void TrelWorldView::onRotateModeDragged(QMouseEvent *event)
{
    manipulateDragged(event);
}
void TrelWorldView::onScaleModeDragged(QMouseEvent *event)
{
    manipulateDragged(event);
}
void TrelWorldView::onMoveModeReleased(QMouseEvent *event)
{
    manipulateReleased(event);
}
void TrelWorldView::onRotateModeReleased(QMouseEvent *event)
{
    manipulateReleased(event);
}
void TrelWorldView::onScaleModeReleased(QMouseEvent *event)
{
    manipulateReleased(event);
}

void TrelWorldView::manipulatePushed(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    TrelModelInstanceManager &manager = *d._instanceManager;
    if (manager.hasSelectedInstance() && (pushTrackballCylinder(event) || pushBillboard(event)))
        return;
    dotSelectInstance(event);
    if (!d._pickedInstance) {
        manager.onBeginSelecting();
        return;
    }
    switch (d._operationMode) {
    case TrelOperationMode::Rotate: {
        const TrelBoundingBoxf box = manager.getSelectedInstancesBoundingBox();
        d._rotateSphere.center = centreOf(box);
        d._rotateSphere.radius
            = std::sqrt(0.25f * (box.maxPoint() - box.minPoint()).lengthSquared());
        TrelSpherePlaneProjector projector(d._rotateSphere);
        projector.setMVPWMatrix(obtainWorldViewTrayMVPWMatrix());
        projector.project(windowPoint(event), d._rotatePressPoint);
        manager.onBeginRotating();
        break;
    }
    case TrelOperationMode::Scale:
        manager.onBeginScaling();
        break;
    default: {
        const QVector3D p = computeLineAndPlaneIntersectionModel(event);
        d._lastDragPoint[0] = p.x();
        d._lastDragPoint[1] = p.y();
        manager.onBeginMoving();
        break;
    }
    }
}

bool TrelWorldView::pushTrackballCylinder(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    d._pickedRing = getCylinderByScreen(TrelViewInputRules::roundedPosition(event->position()));
    if (d._pickedRing == NONE_AXIS)
        return false;
    d._cylinderRotation = QQuaternion();
    d._trackBall->setAxisPressed(d._pickedRing);
    setHandlesVisible(false);
    d._boundingBox->setVisible(false);
    d._trackBallCylinder.center = centreOf(d._instanceManager->getSelectedInstancesBoundingBox());
    d._cylinderPoint = computeLineAndCylinderIntersection(event);
    d._instanceManager->onBeginRotating();
    return true;
}

bool TrelWorldView::pushBillboard(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    TrelBillBoard *handle
        = getBillboardByScreen(TrelViewInputRules::roundedPosition(event->position()));
    if (!handle)
        return false;
    if (handle == d._moveIndicator.data()) {
        d._pickedBillboard = 0;
        d._trackBall->setVisible(false);
        d._scaleIndicator->setVisible(false);
        d._boundingBox->setVisible(false);
        const QVector3D p = computeLineAndPlaneIntersectionModel(event);
        d._lastDragPoint[0] = p.x();
        d._lastDragPoint[1] = p.y();
        d._instanceManager->onBeginMoving();
        return true;
    }
    if (handle == d._scaleIndicator.data()) {
        d._scaleIndicator->setMVPWMatrix(obtainWorldViewTrayMVPWMatrix());
        d._scaleIndicator->beginMoving(windowPoint(event));
        d._pickedBillboard = 1;
        d._trackBall->setVisible(false);
        d._moveIndicator->setVisible(false);
        d._boundingBox->setVisible(false);
        d._instanceManager->onBeginScaling();
        return true;
    }
    return false;
}

void TrelWorldView::manipulateDragged(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    if (d._pickedRing != NONE_AXIS) {
        dragTrackballCylinder(event);
        return;
    }
    if (d._pickedBillboard == 1) {
        dragScaleIndicator(event);
        return;
    }
    if (d._pickedBillboard == 0) {
        dragBillboard(event);
        return;
    }
    if (!d._pickedInstance)
        return;
    switch (d._operationMode) {
    case TrelOperationMode::Rotate: {
        TrelSpherePlaneProjector projector(d._rotateSphere);
        projector.setMVPWMatrix(obtainWorldViewTrayMVPWMatrix());
        QVector3D p = d._rotatePressPoint;
        projector.project(windowPoint(event), p);
        // Measured from the press, so returning to the press point restores the attitude.
        const QQuaternion q = QQuaternion::rotationTo(d._rotatePressPoint - d._rotateSphere.center,
                                                      p - d._rotateSphere.center);
        d._instanceManager->onRotating(q, false);
        break;
    }
    case TrelOperationMode::Scale:
        if (!_defaultModeRequested)
            scaleStep();
        break;
    default:
        dragBillboard(event);
        break;
    }
}

void TrelWorldView::dragTrackballCylinder(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    TrelCylinderProjector projector(d._trackBallCylinder);
    projector.setCylinderAxis(d._pickedRing);
    projector.setMVPWMatrix(obtainWorldViewTrayMVPWMatrix());
    QVector3D p = d._cylinderPoint;
    projector.project(windowPoint(event), p);
    const QQuaternion r = projector.getRotation(d._cylinderPoint, p);
    d._cylinderRotation = r * d._cylinderRotation;
    d._instanceManager->onRotating(d._cylinderRotation, d._pickedRing == Z_AXIS);
    d._cylinderPoint = p;
}

// The move step: the mouse's own tray point is kept also when the move limit shortened the
// step, so a model stopped at the limit comes back as soon as the mouse does.
void TrelWorldView::dragBillboard(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    const QVector3D p = computeLineAndPlaneIntersectionModel(event);
    const QVector2D delta(p.x() - d._lastDragPoint[0], p.y() - d._lastDragPoint[1]);
    d._lastDragPoint[0] = p.x();
    d._lastDragPoint[1] = p.y();
    d._instanceManager->onMoving(delta);
}

void TrelWorldView::dragScaleIndicator(QMouseEvent *event)
{
    _d->_scaleIndicator->onMoving(windowPoint(event));
    scaleStep();
}

void TrelWorldView::scaleStep()
{
    TrelWorldViewPrivate &d = *_d;
    float smallest = 0.0f;
    for (TrelModelInstance *instance : d._instanceManager->getSelectedInstance()) {
        const QVector3D s = instance->getScale();
        const float m = std::min({std::abs(s.x()), std::abs(s.y()), std::abs(s.z())});
        smallest = smallest == 0.0f ? m : std::min(smallest, m);
    }
    const float f = TrelViewInputRules::scaleStepFactor(d._leftDragDelta.x(), smallest);
    d._instanceManager->onScaling(QVector3D(f, f, f));
}

void TrelWorldView::manipulateReleased(QMouseEvent *)
{
    TrelWorldViewPrivate &d = *_d;
    TrelModelInstanceManager &manager = *d._instanceManager;
    bool grabbed = true;
    if (d._pickedRing != NONE_AXIS) {
        manager.onEndRotating();
        d._trackBall->setAxisPressed(NONE_AXIS);
        d._boundingBox->setVisible(true);
    } else if (d._pickedBillboard == 1) {
        d._scaleIndicator->endMoving();
        manager.onEndScaling();
        d._pickedBillboard = 2;
        d._trackBall->setVisible(true);
        d._boundingBox->setVisible(true);
    } else if (d._pickedBillboard == 0) {
        manager.onEndMoving();
        d._pickedBillboard = 2;
        d._trackBall->setVisible(true);
        d._scaleIndicator->setVisible(true);
        d._boundingBox->setVisible(true);
    } else if (d._pickedInstance) {
        switch (d._operationMode) {
        case TrelOperationMode::Rotate:
            manager.onEndRotating();
            break;
        case TrelOperationMode::Scale:
            manager.onEndScaling();
            break;
        default:
            manager.onEndMoving();
            break;
        }
        grabbed = false;
    } else {
        grabbed = false;
        if (d._leftDragged) {
            manager.onEndSelecting();
            d._dragRect->setVisible(false);
        } else {
            manager.deselectAllInstances();
        }
    }
    // The handles show with the gizmo again after any grab of the gizmo.
    if (grabbed && d._trackBall->isVisible() && manager.hasSelectedInstance())
        setHandlesVisible(true);
}
