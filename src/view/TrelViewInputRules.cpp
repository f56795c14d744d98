/*
 * Maps raw mouse, key and pixel values to the decisions the view acts on, each from its arguments
 * alone. rubberBandRect turns two widget positions into window corners with y from the bottom, and
 * rubberBandReadRect turns those corners back into a widget-row block for reading pixels. The
 * remaining functions classify modes and picks or size a single step.
 */
#include "view/TrelViewInputRules.h"

#include "scene/TrelOperationMode.h"

#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace TrelViewInputRules {

QPoint roundedPosition(const QPointF &position)
{
    return QPoint(int(std::lround(position.x())), int(std::lround(position.y())));
}

bool isOperationMode(int mode)
{
    return mode < TrelOperationMode::SupportEdit || mode > TrelOperationMode::FaceSelection;
}

bool isSelectBoxMode(int mode, bool instancePicked, int pickedRing, int pickedBillboard)
{
    if ((mode >= TrelOperationMode::SupportEdit && mode <= TrelOperationMode::FaceSelection)
        || mode == TrelOperationMode::Inlay || mode == TrelOperationMode::Halvo)
        return false;
    // A pickedBillboard of 2 stands for no handle; TrelViewManipulateDrag sets 0 for the move
    // handle and 1 for the scale handle.
    return !instancePicked && pickedRing == TrelCylinderAxes::NONE_AXIS && pickedBillboard == 2;
}

TrelCylinderAxis decodeRing(const QColor &pixel)
{
    if (!pixel.isValid())
        return TrelCylinderAxes::NONE_AXIS;
    // Only an exact 255 counts, and the first match wins: (255, 255, 0) is the x ring, (254, 0, 0)
    // is none.
    if (pixel.red() == 255)
        return TrelCylinderAxes::X_AXIS;
    if (pixel.green() == 255)
        return TrelCylinderAxes::Y_AXIS;
    if (pixel.blue() == 255)
        return TrelCylinderAxes::Z_AXIS;
    return TrelCylinderAxes::NONE_AXIS;
}

RubberBand rubberBandRect(const QPoint &pressPos, const QPoint &movePos, int width, int height)
{
    const int x0 = std::clamp(pressPos.x(), 0, width), x1 = std::clamp(movePos.x(), 0, width);
    // Clamped before the flip, so a mouse above the view lands on its top edge. In a view 600
    // high, a drag from (10, 50) to (110, 250) gives corners (110, 550) and (10, 350), which
    // rubberBandReadRect reads as x 10, y 50, 100 by 200.
    const int y0 = height - std::clamp(pressPos.y(), 0, height);
    const int y1 = height - std::clamp(movePos.y(), 0, height);
    return {QPoint(std::max(x0, x1), std::max(y0, y1)), QPoint(std::min(x0, x1), std::min(y0, y1))};
}

QRect rubberBandReadRect(const RubberBand &band, int height)
{
    const int w = std::max(1, band.maxCorner.x() - band.minCorner.x());
    const int h = std::max(1, band.maxCorner.y() - band.minCorner.y());
    // Window row y' is widget row height - y'; the band's top is its largest y'.
    return QRect(band.minCorner.x(), height - band.maxCorner.y(), w, h);
}

QVector2D arrowKeyStep(int key, const QQuaternion &cameraInverseRotation)
{
    QVector3D d;
    switch (key) {
    case Qt::Key_Left:
        d = QVector3D(-1, 0, 0);
        break;
    case Qt::Key_Up:
        d = QVector3D(0, 1, 0);
        break;
    case Qt::Key_Right:
        d = QVector3D(1, 0, 0);
        break;
    case Qt::Key_Down:
        d = QVector3D(0, -1, 0);
        break;
    default:
        return {};
    }
    const QVector3D r = cameraInverseRotation.rotatedVector(d);
    // The z part is dropped, so a tilted camera shortens the step: turned 60 degrees about x, the
    // up key moves 0.5 in y.
    return QVector2D(r.x(), r.y());
}

float scaleStepFactor(int dx, float smallestScale)
{
    constexpr float minimumStep = 0.5f, minimumScale = 0.001f;
    float f = std::max(1.0f + float(dx) / 70.0f, minimumStep);
    // A scale of 0.0015 with f = 0.5 would fall to 0.00075, so f becomes 0.667 and the scale stops
    // at 0.001. The cap at 1 keeps a scale already below the limit from being pushed up to it. A
    // smallestScale of 0 skips the limit.
    if (smallestScale > 0.0f && smallestScale * f < minimumScale)
        f = std::min(1.0f, minimumScale / smallestScale);
    return f;
}

} // namespace TrelViewInputRules
