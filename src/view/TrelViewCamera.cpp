/*
 * Computes the zoom, clip planes, matrices and per-printer values of the view from plain
 * arguments, with no state kept between calls. A wheel step changes the camera distance,
 * gammaFilter turns a distance into a visible height, and zoomCorrection compares the old visible
 * area with the new one. The quarter-height pivot is shared by projectionMatrix and
 * zoomCorrection, so the two have to change together.
 */
#include "view/TrelViewCamera.h"

#include "printer/TrelViewSettingsUtils.h"
#include "view/TrelViewLog.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace TrelViewCamera {

float gammaFilter(float distance)
{
    // Dividing by VIEW_MAX before the power and multiplying after it maps VIEW_MAX to itself,
    // whatever the exponent.
    const float max = float(TrelViewSetting::VIEW_MAX);
    return std::pow(distance / max, TrelViewSetting::GAMMA_FACTOR) * max;
}

float wheelDistance(float distance, int angleDelta)
{
    // One notch forward (120) takes 15 off the distance: 100 becomes 85, before the clamp.
    double d = double(distance) + double(angleDelta) * -0.125;
    d = std::min(d, double(TrelViewSetting::VIEW_MAX));
    d = std::max(d, double(TrelViewSetting::VIEW_MIN));
    return float(d);
}

QVector3D zoomCorrection(float aspect, float storedDistance, float frustumWidth,
                         float frustumHeight, const QPoint &mouse, int width, int height)
{
    const float f0 = gammaFilter(storedDistance);
    const float w = float(std::max(width, 1));
    const float h = float(std::max(height, 1));
    // The offset is zero at the pivot: mid-width, and a quarter of the height from the bottom.
    // With 800 pixels, the mouse at x = 600 and a visible width shrinking by 40, dx = 40 * (0.5 -
    // 0.75) = -10.
    const float dx = (aspect * f0 - frustumWidth) * (0.5f - float(mouse.x()) / w);
    const float dy = (f0 - frustumHeight) * (0.25f - (h - float(mouse.y())) / h);
    return QVector3D(dx, dy, 0.0f);
}

QVector4D lowerClipPlane(int value, int sliderMinimum, float thickness)
{
    if (value == sliderMinimum)
        return QVector4D(0, 0, 0, 0);
    // With thickness 0.05 and value 100 the plane is (0, 0, 1, -5), which is non-negative from z =
    // 5 upwards.
    return QVector4D(0, 0, 1, -thickness * float(value));
}

QVector4D upperClipPlane(int value, int sliderMaximum, float thickness)
{
    if (value == sliderMaximum)
        return QVector4D(0, 0, 0, 0);
    float h = thickness * float(value);
    if (h < 0.001f)
        h = 0.01f; // a slab stays visible at the bottom step
    return QVector4D(0, 0, -1, h);
}

QMatrix4x4 projectionMatrix(float frustumWidth, float frustumHeight)
{
    QMatrix4x4 m;
    // A height of 100 spans y from -25 to 75.
    m.ortho(-0.5f * frustumWidth, 0.5f * frustumWidth, -0.25f * frustumHeight,
            0.75f * frustumHeight, -1000.0f, 1000.0f);
    return m;
}

QMatrix4x4 viewMatrix()
{
    QMatrix4x4 m;
    // Together with the depth range of the projection, this shift keeps z from -500 to 1500 in
    // view.
    m.translate(0.0f, 0.0f, -500.0f);
    return m;
}

QMatrix4x4 windowMatrix(int width, int height)
{
    QMatrix4x4 m;
    // The later translate acts on a point first: -1..1 becomes 0..2, then 0..width. The halves are
    // whole numbers, so a width of 801 maps to 0..800.
    m.scale(float(width / 2), float(height / 2), 0.5f);
    m.translate(1.0f, 1.0f, 1.0f);
    return m;
}

QQuaternion inverseRotation(const QQuaternion &q)
{
    const double len2 = double(q.lengthSquared());
    if (len2 <= 1e-12)
        return QQuaternion(0, 0, 0, 0);
    const QQuaternion c = q.conjugated();
    // Dividing the conjugate by the squared length gives the true inverse for non-unit input too:
    // (2, 0, 0, 0) gives (0.5, 0, 0, 0).
    return QQuaternion(float(c.scalar() / len2), float(c.x() / len2), float(c.y() / len2),
                       float(c.z() / len2));
}

DeviceSetup deviceSetup(const QString &type, const QString &series, int miniTray,
                        const QVector3D &buildArea)
{
    DeviceSetup setup;
    setup.cameraDistance = TrelViewSettingsUtils::getCamOringin(series);
    setup.bannerMaxDistance = TrelViewSettingsUtils::getBannerMaxDist(series);
    TrelViewSettingsUtils::getPanIntevalAndMargin(series, setup.interval, setup.marginX,
                                                  setup.marginY);
    setup.buildArea = buildArea;
    const bool kova = type == QLatin1String("KOVA") || type == QLatin1String("KOVA S")
                      || type == QLatin1String("KOVA D");
    if (type == QLatin1String("KOVA S")) {
        setup.marginX = 9.0f;
        setup.marginY = 11.5f;
        qCDebug(lcTrelView).noquote() << "printerType:" << type;
    } else if (type == QLatin1String("KOVA D")) {
        setup.marginX = 6.9f;
        setup.marginY = 7.8f;
    }
    // Comes last because the mini tray's margins replace those set by type above; the build height
    // is kept.
    if (kova && miniTray == 1) {
        setup.buildArea.setX(75.0f);
        setup.buildArea.setY(65.0f);
        setup.marginX = 7.5f;
        setup.marginY = 2.5f;
    }
    return setup;
}

} // namespace TrelViewCamera
