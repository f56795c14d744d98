#pragma once

#include "render/TrelCylinderAxis.h"
#include "scenegraph/TrelGeometryUtils.h"

#include <QQuaternion>
#include <QVector3D>

class QMouseEvent;
class TrelWorldView;
class TrelWorldViewPrivate;

// One move, rotate or scale by mouse in the position, rotation and size modes, from the left
// press to the left release: a grabbed ring always turns, the move handle always moves and
// the scale handle always scales; only a grabbed model does what the mode names. The view
// makes it at the press and drops it with the release; where the drag stands lives here.
class TrelViewManipulateDrag
{
public:
    TrelViewManipulateDrag(TrelWorldView &view, TrelWorldViewPrivate &d);
    TrelViewManipulateDrag(const TrelViewManipulateDrag &) = delete;
    TrelViewManipulateDrag &operator=(const TrelViewManipulateDrag &) = delete;

    void press(QMouseEvent *event);
    void drag(QMouseEvent *event);
    void release();

    // The grabs of a press and the steps of a drag.
    bool pushRing(QMouseEvent *event);
    bool pushHandle(QMouseEvent *event);
    void dragRing(QMouseEvent *event);
    void dragMove(QMouseEvent *event);
    void dragScaleHandle(QMouseEvent *event);
    // The point on the grabbed ring's cylinder under the mouse.
    QVector3D ringPoint(QMouseEvent *event) const;
    // The trackball ring the press grabbed, none when it grabbed no ring.
    TrelCylinderAxis pickedRing() const { return _pickedRing; }

private:
    void scaleStep();

    TrelWorldView &_view;
    TrelWorldViewPrivate &_d;
    TrelCylinderAxis _pickedRing = TrelCylinderAxes::NONE_AXIS;
    // The previous tray point (x, y in world mm) of a model or move-handle drag.
    float _lastDragPoint[2] = {0.0f, 0.0f};
    // The previous point on the ring cylinder and the turn summed since the press.
    QVector3D _cylinderPoint;
    QQuaternion _cylinderRotation;
    // The sphere around the selection for free rotation, and the press point on it.
    TrelSphere _rotateSphere;
    QVector3D _rotatePressPoint;
};
