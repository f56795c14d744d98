#pragma once

#include "render/TrelCylinderAxis.h"

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QQuaternion>
#include <QRect>
#include <QVector2D>

// The decisions of the view's mouse and key routing that need no widget: which modes draw
// a rubber band, the rectangle, the ring under a pick pixel, the arrow-key step.
namespace TrelViewInputRules {

// Halves away from zero.
QPoint roundedPosition(const QPointF &position);

// Modes 6 to 9 edit, place or mark; the others operate on whole models.
bool isOperationMode(int mode);
// A left drag draws the rubber band: not in the editing modes 6 to 9, nor in 17 and 21
// (which would select live with nothing to begin or end it), and only when the press
// grabbed no model, ring or handle.
bool isSelectBoxMode(int mode, bool instancePicked, int pickedRing, int pickedBillboard);

// Red 255 the x ring, else green 255 y, else blue 255 z, else none.
TrelCylinderAxis decodeRing(const QColor &pixel);

// The two corners in window coordinates (y from the bottom), clamped to the view.
struct RubberBand
{
    QPoint maxCorner;
    QPoint minCorner;
};
RubberBand rubberBandRect(const QPoint &pressPos, const QPoint &movePos, int width, int height);
// The block of widget pixels (y down) that the box query reads: at least one pixel wide
// and high.
QRect rubberBandReadRect(const RubberBand &band, int height);

// The tray step of an arrow key (Qt::Key_Left .. Qt::Key_Down): the screen direction turned
// by the inverse camera rotation, x and y in millimetres; zero for other keys.
QVector2D arrowKeyStep(int key, const QQuaternion &cameraInverseRotation);

// One scale step of a horizontal drag: 1 + dx / 70, at least 0.5 per step, and never taking
// the smallest scale of the selection below 0.001.
float scaleStepFactor(int dx, float smallestScale);

} // namespace TrelViewInputRules
