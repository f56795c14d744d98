/*
 * Turns one left-button drag into matching begin, step and end calls on the instance manager. The
 * press tries a ring, then a handle, then a model, and otherwise starts a box selection. What it
 * grabbed is held in _pickedRing here and in _pickedBillboard and _pickedInstance of the view's
 * private data; drag and release test these in the same order, so each step and end belongs to the
 * begin that was sent. Grabbing a ring or handle hides other parts of the gizmo, and release shows
 * them again.
 */
#include "view/TrelViewManipulateDrag.h"

#include "render/TrelBillBoard.h"
#include "render/TrelBox.h"
#include "render/TrelCylinderProjector.h"
#include "render/TrelDragRect.h"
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
#include <cmath>

namespace {

QVector3D centreOf(const TrelBoundingBoxf &box)
{
    return (box.minPoint() + box.maxPoint()) / 2.0f;
}

} // namespace

TrelViewManipulateDrag::TrelViewManipulateDrag(TrelWorldView &view, TrelWorldViewPrivate &d)
    : _view(view)
    , _d(d)
{}

void TrelViewManipulateDrag::press(QMouseEvent *event)
{
    TrelModelInstanceManager &manager = *_d._instanceManager;
    // Rings and handles are tried only with a selection, and the ring wins where both lie under
    // the mouse. A true result means the begin call has already been sent, so the model pick below
    // must not run.
    if (manager.hasSelectedInstance() && (pushRing(event) || pushHandle(event)))
        return;
    _view.dotSelectInstance(event);
    if (!_d._pickedInstance) {
        manager.onBeginSelecting();
        return;
    }
    switch (_d._operationMode) {
    case TrelOperationMode::Rotate: {
        const TrelBoundingBoxf box = manager.getSelectedInstancesBoundingBox();
        _rotateSphere.center = centreOf(box);
        // Half the box diagonal, so the sphere passes through the corners: a box of 30 x 40 x 0
        // gives 25.
        _rotateSphere.radius = std::sqrt(0.25f * (box.maxPoint() - box.minPoint()).lengthSquared());
        TrelSpherePlaneProjector projector(_rotateSphere);
        projector.setMVPWMatrix(_view.obtainWorldViewTrayMVPWMatrix());
        projector.project(_view.windowPoint(event), _rotatePressPoint);
        manager.onBeginRotating();
        break;
    }
    case TrelOperationMode::Scale:
        manager.onBeginScaling();
        break;
    default: {
        // The start point is stored before the first drag step, which measures its delta from it.
        const QVector3D p = _view.computeLineAndPlaneIntersectionModel(event);
        _lastDragPoint[0] = p.x();
        _lastDragPoint[1] = p.y();
        manager.onBeginMoving();
        break;
    }
    }
}

bool TrelViewManipulateDrag::pushRing(QMouseEvent *event)
{
    _pickedRing = _view.getCylinderByScreen(TrelViewInputRules::roundedPosition(event->position()));
    if (_pickedRing == TrelWorldView::NONE_AXIS)
        return false;
    // The turn is summed from the press, so it has to start from identity.
    _cylinderRotation = QQuaternion();
    _d._trackBall->setAxisPressed(_pickedRing);
    _view.setHandlesVisible(false);
    _d._boundingBox->setVisible(false);
    // The cylinder's centre and _pickedRing must both be set before ringPoint, which projects onto
    // that cylinder. The centre is not updated during the drag, so the steps share one axis.
    _d._trackBallCylinder.center = centreOf(_d._instanceManager->getSelectedInstancesBoundingBox());
    _cylinderPoint = ringPoint(event);
    _d._instanceManager->onBeginRotating();
    return true;
}

bool TrelViewManipulateDrag::pushHandle(QMouseEvent *event)
{
    TrelBillBoard *handle
        = _view.getBillboardByScreen(TrelViewInputRules::roundedPosition(event->position()));
    if (!handle)
        return false;
    if (handle == _d._moveIndicator.data()) {
        // 0 marks the move handle, 1 the scale handle and 2 neither; drag and release branch on
        // this value.
        _d._pickedBillboard = 0;
        _d._trackBall->setVisible(false);
        _d._scaleIndicator->setVisible(false);
        _d._boundingBox->setVisible(false);
        const QVector3D p = _view.computeLineAndPlaneIntersectionModel(event);
        _lastDragPoint[0] = p.x();
        _lastDragPoint[1] = p.y();
        _d._instanceManager->onBeginMoving();
        return true;
    }
    if (handle == _d._scaleIndicator.data()) {
        // The matrix goes in first, because beginMoving is given a window point.
        _d._scaleIndicator->setMVPWMatrix(_view.obtainWorldViewTrayMVPWMatrix());
        _d._scaleIndicator->beginMoving(_view.windowPoint(event));
        _d._pickedBillboard = 1;
        _d._trackBall->setVisible(false);
        _d._moveIndicator->setVisible(false);
        _d._boundingBox->setVisible(false);
        _d._instanceManager->onBeginScaling();
        return true;
    }
    // With any other billboard the press goes on to picking a model.
    return false;
}

void TrelViewManipulateDrag::drag(QMouseEvent *event)
{
    if (_pickedRing != TrelWorldView::NONE_AXIS) {
        dragRing(event);
        return;
    }
    if (_d._pickedBillboard == 1) {
        dragScaleHandle(event);
        return;
    }
    if (_d._pickedBillboard == 0) {
        dragMove(event);
        return;
    }
    // A drag that began on empty space moves nothing here; release ends its box selection.
    if (!_d._pickedInstance)
        return;
    switch (_d._operationMode) {
    case TrelOperationMode::Rotate: {
        TrelSpherePlaneProjector projector(_rotateSphere);
        projector.setMVPWMatrix(_view.obtainWorldViewTrayMVPWMatrix());
        // Starting from the press point means that a projection leaving p unwritten gives no turn.
        QVector3D p = _rotatePressPoint;
        projector.project(_view.windowPoint(event), p);
        // Measured from the press, so returning to the press point restores the attitude.
        const QQuaternion q = QQuaternion::rotationTo(_rotatePressPoint - _rotateSphere.center,
                                                      p - _rotateSphere.center);
        _d._instanceManager->onRotating(q, false);
        break;
    }
    case TrelOperationMode::Scale:
        // This test applies to dragging the model itself; the scale handle calls scaleStep without
        // it.
        if (!_view.isDefaultModeRequested())
            scaleStep();
        break;
    default:
        dragMove(event);
        break;
    }
}

void TrelViewManipulateDrag::dragRing(QMouseEvent *event)
{
    TrelCylinderProjector projector(_d._trackBallCylinder);
    projector.setCylinderAxis(_pickedRing);
    projector.setMVPWMatrix(_view.obtainWorldViewTrayMVPWMatrix());
    QVector3D p = _cylinderPoint;
    projector.project(_view.windowPoint(event), p);
    const QQuaternion r = projector.getRotation(_cylinderPoint, p);
    // Each small turn is applied after the sum so far, and the manager gets the whole turn since
    // the press: three steps of 10 degrees about the ring's axis send 10, 20 and 30. Sending r
    // alone would break that, unlike onMoving, which takes the step only.
    _cylinderRotation = r * _cylinderRotation;
    // The flag is true only for a turn about the z ring; free rotation passes false.
    _d._instanceManager->onRotating(_cylinderRotation, _pickedRing == TrelWorldView::Z_AXIS);
    _cylinderPoint = p;
}

// The move step: the mouse's own tray point is kept also when the move limit shortened the
// step, so a model stopped at the limit comes back as soon as the mouse does.
void TrelViewManipulateDrag::dragMove(QMouseEvent *event)
{
    const QVector3D p = _view.computeLineAndPlaneIntersectionModel(event);
    // From a last point of (10, 5) to (12, 4) the step is (2, -1).
    const QVector2D delta(p.x() - _lastDragPoint[0], p.y() - _lastDragPoint[1]);
    _lastDragPoint[0] = p.x();
    _lastDragPoint[1] = p.y();
    _d._instanceManager->onMoving(delta);
}

void TrelViewManipulateDrag::dragScaleHandle(QMouseEvent *event)
{
    _d._scaleIndicator->onMoving(_view.windowPoint(event));
    scaleStep();
}

void TrelViewManipulateDrag::scaleStep()
{
    // Zero means that no instance has been read yet.
    float smallest = 0.0f;
    for (TrelModelInstance *instance : _d._instanceManager->getSelectedInstance()) {
        const QVector3D s = instance->getScale();
        // Absolute values keep a mirrored axis from counting as the smallest: scales (1, 1, 1) and
        // (0.5, -0.2, 1) give 0.2.
        const float m = std::min({std::abs(s.x()), std::abs(s.y()), std::abs(s.z())});
        smallest = smallest == 0.0f ? m : std::min(smallest, m);
    }
    const float f = TrelViewInputRules::scaleStepFactor(_d._leftDragDelta.x(), smallest);
    // The same factor on all three axes keeps the proportions; a horizontal delta of 7 pixels
    // gives 1.1.
    _d._instanceManager->onScaling(QVector3D(f, f, f));
}

void TrelViewManipulateDrag::release()
{
    TrelModelInstanceManager &manager = *_d._instanceManager;
    bool grabbed = true;
    if (_pickedRing != TrelWorldView::NONE_AXIS) {
        manager.onEndRotating();
        // Clearing the pressed axis ends the single-ring display. The trackball itself was not
        // hidden by pushRing, so it needs no setVisible here.
        _d._trackBall->setAxisPressed(TrelWorldView::NONE_AXIS);
        _d._boundingBox->setVisible(true);
    } else if (_d._pickedBillboard == 1) {
        _d._scaleIndicator->endMoving();
        manager.onEndScaling();
        // This value lives in the view's data and outlasts the drag object; left at 1, the next
        // drag on a model would be taken for the scale handle.
        _d._pickedBillboard = 2;
        _d._trackBall->setVisible(true);
        _d._boundingBox->setVisible(true);
    } else if (_d._pickedBillboard == 0) {
        manager.onEndMoving();
        _d._pickedBillboard = 2;
        _d._trackBall->setVisible(true);
        _d._scaleIndicator->setVisible(true);
        _d._boundingBox->setVisible(true);
    } else if (_d._pickedInstance) {
        // The mode is read again here, so the end call pairs with the begin call only if the mode
        // has not changed since the press.
        switch (_d._operationMode) {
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
        // Dragging a model hides no handles in this class, so there are none to bring back.
        grabbed = false;
    } else {
        grabbed = false;
        // A press on empty space that moved ends the box selection; a plain click there clears the
        // selection.
        if (_d._leftDragged) {
            manager.onEndSelecting();
            _d._dragRect->setVisible(false);
        } else {
            manager.deselectAllInstances();
        }
    }
    // The handles show with the gizmo again after any grab of the gizmo.
    if (grabbed && _d._trackBall->isVisible() && manager.hasSelectedInstance())
        _view.setHandlesVisible(true);
}

QVector3D TrelViewManipulateDrag::ringPoint(QMouseEvent *event) const
{
    TrelCylinderProjector projector(_d._trackBallCylinder);
    projector.setCylinderAxis(_pickedRing);
    projector.setMVPWMatrix(_view.obtainWorldViewTrayMVPWMatrix());
    // The previous point is what comes back if the projection does not write a new one.
    QVector3D point = _cylinderPoint;
    projector.project(_view.windowPoint(event), point);
    return point;
}
