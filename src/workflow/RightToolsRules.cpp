/*
 * Turns slice results and profiles into the panel's result text, looks for empty layers, and
 * computes the transform from plate millimetres to screen pixels. The functions work on their
 * arguments alone and keep no state, so they may be called in any order. Both profile texts share
 * resultLines and profileLines; their differences are settled beforehand in ShownValues or
 * appended afterwards.
 */
#include "workflow/RightToolsRules.h"

#include "printer/Profile.h"
#include "slice/SliceInfo.h"
#include "slice/TrelSlicePreview.h"

#include <cmath>
#include <iterator>
#include <utility>

namespace {

// Fixed notation with trailing zeros kept: 0.05 becomes "0.050".
QString fixed3(double value)
{
    return QString::number(value, 'f', 3);
}

QString seconds3(int milliseconds)
{
    // The divisor is a double, so fractions survive: 2500 ms becomes "2.500", where an integer
    // division would give 2.
    return fixed3(milliseconds / 1000.0);
}

// Shortest form with at most six significant digits.
QString shortest(double value)
{
    return QString::number(value, 'g', 6);
}

// Both ends count as inside. A NaN fails both comparisons and is treated as out of range.
bool withinShrinkRange(double value)
{
    return value >= -3.0 && value <= 3.0;
}

// Holds just the values that the two texts may show differently from the profile; profileLines
// reads the others straight from the slice parameters.
struct ShownValues
{
    double shrinkIn, shrinkOut, shrinkInBottom, shrinkOutBottom, offsetZ;
};

// The lines both texts share, from the layer thickness to the offsets.
QString profileLines(const SliceParameter &p, const ShownValues &shown,
                     const RightToolsResultLabels &l)
{
    QString text;
    text += l.layerThickness + fixed3(p.thickness) + QStringLiteral(" mm \n");
    text += l.burnInLayers + QString::number(p.bottom_layers) + QStringLiteral(" \n");
    text += l.transitionLayers + QString::number(p.transition_layers) + QStringLiteral(" \n");
    text += l.exposureTime + seconds3(p.exposure) + QStringLiteral(" s \n");
    text += l.coolDownTime + seconds3(p.cooldown) + QStringLiteral(" s \n");
    text += l.motorSpeed + shortest(p.speed) + QStringLiteral(" mm/min \n");
    text += l.riseHeight + fixed3(p.height) + QStringLiteral(" mm \n");
    text += l.shrinkInternal + fixed3(shown.shrinkIn) + QStringLiteral(" mm \n");
    text += l.shrinkExternal + fixed3(shown.shrinkOut) + QStringLiteral(" mm \n");
    text += l.initialExposureTime + seconds3(p.exposure_bottom) + QStringLiteral(" s \n");
    text += l.initialCoolDownTime + seconds3(p.cooldown_bottom) + QStringLiteral(" s \n");
    text += l.initialMotorSpeed + shortest(p.speed_bottom) + QStringLiteral(" mm/min \n");
    text += l.initialRiseHeight + fixed3(p.height_bottom) + QStringLiteral(" mm \n");
    text += l.initialShrinkInternal + fixed3(shown.shrinkInBottom) + QStringLiteral(" mm \n");
    text += l.initialShrinkExternal + fixed3(shown.shrinkOutBottom) + QStringLiteral(" mm \n");
    text += l.offsetX + fixed3(p.offset_x) + QLatin1Char('\n');
    text += l.offsetY + fixed3(p.offset_y) + QLatin1Char('\n');
    text += l.offsetZ + fixed3(shown.offsetZ) + QLatin1Char('\n');
    return text;
}

QString resultLines(const SliceInfo &result, const RightToolsResultLabels &l)
{
    return l.estimatedTime + TrelSlicePreview::formatPrintTime(result.printTime) + QLatin1Char('\n')
           + l.volume + fixed3(result.volume) + QStringLiteral("mL\n") + l.layers
           + QString::number(result.layerCount) + QLatin1Char('\n');
}

} // namespace

// Assigns captions by position. The table follows the order of the caption list, not that of the
// members: the initial exposure time, for instance, stands right after the exposure time. A new
// caption needs its entry at the same place in both.
RightToolsResultLabels RightToolsResultLabels::fromCaptions(const QStringList &captions)
{
    RightToolsResultLabels l;
    QString *const fields[] = {&l.estimatedTime,
                               &l.volume,
                               &l.layers,
                               &l.layerThickness,
                               &l.burnInLayers,
                               &l.transitionLayers,
                               &l.exposureTime,
                               &l.initialExposureTime,
                               &l.coolDownTime,
                               &l.initialCoolDownTime,
                               &l.motorSpeed,
                               &l.riseHeight,
                               &l.initialMotorSpeed,
                               &l.initialRiseHeight,
                               &l.ledPower,
                               &l.shrinkInternal,
                               &l.shrinkExternal,
                               &l.initialShrinkInternal,
                               &l.initialShrinkExternal,
                               &l.offsetX,
                               &l.offsetY,
                               &l.offsetZ,
                               &l.antiAliasing,
                               &l.imageBlur};
    // All or nothing: with a list of another length, captions would land on the wrong values or be
    // read past the end.
    if (captions.size() != qsizetype(std::size(fields)))
        return l;
    for (qsizetype i = 0; i < captions.size(); ++i)
        *fields[i] = captions.at(i);
    return l;
}

QString sliceResultText(const SliceInfo &result, const Profile &profile,
                        const RightToolsResultLabels &labels)
{
    const SliceParameter &p = profile.slice;
    // The text after slicing shows these five values as the profile has them, without the
    // replacements of profileSummaryText.
    const ShownValues shown{p.shrink_in, p.shrink_out, p.shrink_in_bottom, p.shrink_out_bottom,
                            p.offset_z};
    QString text = resultLines(result, labels) + profileLines(p, shown, labels);
    // The level only decides whether the line appears; the number shown is the grey level.
    if (p.anti_aliasing_level > 0)
        text += labels.antiAliasing + QString::number(p.anti_aliasing_grey_level)
                + QLatin1Char('\n');
    // Setting 1 is shown as 3 and setting 2 as 5; any other value gives no line.
    if (p.blur == 1 || p.blur == 2)
        text += labels.imageBlur + QString::number(p.blur == 1 ? 3 : 5) + QLatin1Char('\n');
    text += labels.ledPower + QString::number(p.led_power) + QStringLiteral("%\n");
    return text;
}

QString profileSummaryText(const SliceInfo &stored, const Profile &profile,
                           const RightToolsResultLabels &labels)
{
    const SliceParameter &p = profile.slice;
    // Each pair is judged as a whole: an inner shrink of 0.1 with an outer one of 5 shows both as
    // 0.000, while the bottom pair keeps its own values if they are in range.
    const bool top = withinShrinkRange(p.shrink_in) && withinShrinkRange(p.shrink_out);
    const bool bottom
        = withinShrinkRange(p.shrink_in_bottom) && withinShrinkRange(p.shrink_out_bottom);
    const ShownValues shown{top ? p.shrink_in : 0.0, top ? p.shrink_out : 0.0,
                            bottom ? p.shrink_in_bottom : 0.0, bottom ? p.shrink_out_bottom : 0.0,
                            p.offset_z == 0.0f ? 1.0 : double(p.offset_z)};
    return resultLines(stored, labels) + profileLines(p, shown, labels) + labels.ledPower
           + QString::number(p.led_power) + QLatin1Char('%');
}

// The count arrives as a float and is written in its shortest form, so 250 appears as "250"
// without decimals.
QString slcSummaryText(float thickness, float layerCount, const RightToolsResultLabels &labels)
{
    return labels.layerThickness + fixed3(thickness) + QStringLiteral(" mm\n") + labels.layers
           + shortest(layerCount);
}

bool hasEmptyLayerBelowTop(const SliceInfo &result)
{
    // With a print height of 50, an empty layer at 49.8 counts (0.2 below), one at 49.95 does not.
    // The height is only meaningful when emptyLayerFound is set.
    return result.emptyLayerFound && double(result.printHeight) - result.emptyLayerHeight > 0.1;
}

// Sums the polygon areas of each layer by the shoelace formula and stops at the first layer under
// the limit. A result with no layer or a single one gives 0, as there is nothing below the top.
int firstEmptyLayer(const SliceInfo &result)
{
    // The top layer may be cut just above the models: only layers below it count.
    for (qsizetype i = 0; i + 1 < result.layers.size(); ++i) {
        double area = 0.0;
        for (const QPolygonF &polygon : result.layers.at(i)) {
            double twice = 0.0;
            for (qsizetype k = 0; k < polygon.size(); ++k) {
                const QPointF &a = polygon.at(k);
                // The modulo joins the last point to the first, closing the outline. An empty
                // polygon never gets here, so there is no division by zero.
                const QPointF &b = polygon.at((k + 1) % polygon.size());
                twice += a.x() * b.y() - b.x() * a.y();
            }
            // The absolute value makes the area independent of the direction of the outline;
            // otherwise polygons of opposite direction would cancel out and a filled layer could
            // look empty. A unit square sums to 2 or -2 and adds 1.
            area += std::abs(twice) / 2.0;
        }
        // Below a hundredth of a square millimetre no pixel of the layer is lit.
        if (area < 0.01)
            return int(i) + 1;
    }
    return 0;
}

// Nothing is put between the first half and the number or after the unit, so the halves must bring
// their own spaces.
QString emptyLayerWarningText(double height, const QString &before, const QString &after)
{
    return before + fixed3(height) + QStringLiteral(" mm") + after;
}

std::optional<QTransform> layerImageTransform(const TrelPrinterProperty::PrinterType &type)
{
    // A pixel size of 0 or a missing one would give an infinite or NaN transform, and every
    // layer image drawn with it would be empty.
    if (!std::isfinite(type.pixel_size) || type.pixel_size <= 0.0f)
        return std::nullopt;
    int width = type.width;
    int height = type.height;
    // A rotated screen has its sides exchanged, and the centre computed below must be that of the
    // exchanged size.
    if (type.rotation)
        std::swap(width, height);
    // The pixel size is in micrometres: 50 gives 20 pixels per millimetre.
    const double pixelsPerMm = 1000.0 / double(type.pixel_size);
    QTransform transform;
    transform.reset();
    // QTransform applies the last call first: a point is rotated, then scaled, then moved to the
    // centre. On an unrotated 1920 x 1080 screen with 50 micrometre pixels, (10, 0) mm becomes
    // (200, 0) and lands on (1160, 540). Another order of the calls would scale or turn the centre
    // offset too.
    transform.translate(width * 0.5, height * 0.5);
    transform.scale(pixelsPerMm, pixelsPerMm);
    if (type.rotation)
        transform.rotate(-90.0, Qt::ZAxis);
    return transform;
}
