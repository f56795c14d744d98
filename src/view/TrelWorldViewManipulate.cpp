// Move, rotate and scale by mouse in the position, rotation and size modes. Each press makes
// a TrelViewManipulateDrag, which the left release drops; the handlers here hand it the
// events.

#include "render/TrelPlaneProjector.h"
#include "view/TrelViewInputRules.h"
#include "view/TrelViewManipulateDrag.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QMouseEvent>

// Rounds the mouse position and turns its y to count upwards from the widget's bottom edge. In a
// view 600 high, a mouse at (100, 150) becomes (100, 450), and the top row 0 becomes 600.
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

// Also stores in _rayHitsModel whether the ray met a triangle. The returned instance comes from
// the colour pick made before that test, so it can be set while the flag is false.
TrelModelInstance *TrelWorldView::getModelDataForBoolOperation(const QPoint &pos)
{
    TrelModelInstance *instance = nullptr;
    QVector3D hit, normal;
    _d->_rayHitsModel = getLineModelIntersection(pos, &instance, hit, normal);
    return instance;
}

// Passing true replaces any earlier drag, so nothing kept from the last press leaks into this one.
void TrelWorldView::onMoveModePushed(QMouseEvent *event)
{
    manipulateDrag(true).press(event);
}
void TrelWorldView::onRotateModePushed(QMouseEvent *event)
{
    manipulateDrag(true).press(event);
}
void TrelWorldView::onScaleModePushed(QMouseEvent *event)
{
    manipulateDrag(true).press(event);
}
// Without the argument the object made by the press goes on, and with it the state of the gesture.
void TrelWorldView::onMoveModeDragged(QMouseEvent *event)
{
    manipulateDrag().drag(event);
}
void TrelWorldView::onRotateModeDragged(QMouseEvent *event)
{
    manipulateDrag().drag(event);
}
void TrelWorldView::onScaleModeDragged(QMouseEvent *event)
{
    manipulateDrag().drag(event);
}
void TrelWorldView::onMoveModeReleased(QMouseEvent *)
{
    manipulateDrag().release();
}
void TrelWorldView::onRotateModeReleased(QMouseEvent *)
{
    manipulateDrag().release();
}
void TrelWorldView::onScaleModeReleased(QMouseEvent *)
{
    manipulateDrag().release();
}

// Gives the current drag, making one when none exists, so handlers called without a press still
// get an object. A fresh one is built before the old one is destroyed, and references to the old
// one then dangle, so don't keep the result.
TrelViewManipulateDrag &TrelWorldView::manipulateDrag(bool fresh)
{
    TrelWorldViewPrivate &d = *_d;
    if (fresh || !d._manipulateDrag)
        d._manipulateDrag = std::make_unique<TrelViewManipulateDrag>(*this, d);
    return *d._manipulateDrag;
}

QVector3D TrelWorldView::computeLineAndCylinderIntersection(QMouseEvent *event)
{
    return manipulateDrag().ringPoint(event);
}
bool TrelWorldView::pushTrackballCylinder(QMouseEvent *event)
{
    return manipulateDrag().pushRing(event);
}
bool TrelWorldView::pushBillboard(QMouseEvent *event)
{
    return manipulateDrag().pushHandle(event);
}
void TrelWorldView::dragTrackballCylinder(QMouseEvent *event)
{
    manipulateDrag().dragRing(event);
}
void TrelWorldView::dragBillboard(QMouseEvent *event)
{
    manipulateDrag().dragMove(event);
}
void TrelWorldView::dragScaleIndicator(QMouseEvent *event)
{
    manipulateDrag().dragScaleHandle(event);
}
