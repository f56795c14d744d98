/*
 * Builds the preview's panel text, task names, layer order and label positions, and turns layer
 * geometry into paths or pictures. The functions keep no state between calls, so what they need
 * comes in as arguments. Two directions of one mapping run through the geometry:
 * pixelToTrayTransform() yields pixels to millimetres, the direction parsePainterPath2() expects
 * and inverts itself, while contourPicture() wants millimetres to pixels. Passing one where the
 * other belongs would still draw something, at a wrong scale and place.
 */
#include "slice/TrelSlicePreview.h"

#include "printer/Profile.h"
#include "scenegraph/TrelParallel.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>
#include <QVector3D>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace TrelSlicePreview {

namespace {

QString fixed3(double value)
{
    return QString::number(value, 'f', 3);
}

// Milliseconds to seconds in double, shown as the float they round to.
QString seconds(int ms)
{
    return fixed3(double(float(double(ms) / 1000.0)));
}

bool inCompensationRange(double value)
{
    // NaN fails both comparisons and so counts as out of range.
    return value >= -3.0 && value <= 3.0;
}

} // namespace

QString formatPrintTime(int s)
{
    // The width of 2 is a minimum, not a limit: 3725 s gives 01:02:05 and 360000 s gives
    // 100:00:00.
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(s / 3600) + QLatin1Char(':') + two((s % 3600) / 60) + QLatin1Char(':') + two(s % 60);
}

QString profileInfoText(const TrelProfileInfoLabels &l, const Profile &profile, int printTimeS,
                        float volumeMl, int layerCount, PanelKind kind)
{
    const SliceParameter &p = profile.slice;
    QString nameLine = l.profileName + profile.name;
    if (!nameLine.endsWith(QLatin1Char('\n')))
        nameLine += QLatin1Char('\n');
    // The length counts the label and the closing newline, and the break position is counted from
    // the start of the label too. With the 13 characters of "Profile Name:", a name of 26 stays on
    // one line (40 in all) and one of 27 is broken.
    if (nameLine.size() > 40)
        nameLine.insert(kind == PanelKind::AfterSlicing ? 35 : 20, QLatin1Char('\n'));

    QString text = nameLine;
    text += l.estimatedTime + formatPrintTime(printTimeS) + QLatin1Char('\n');
    text += l.volume + fixed3(double(volumeMl)) + QStringLiteral("mL\n");
    text += l.layers + QString::number(layerCount) + QLatin1Char('\n');

    const QString mm = QStringLiteral(" mm \n");
    const QString s = QStringLiteral(" s \n");
    const QString speed = QStringLiteral(" mm/min \n");
    // Inner and outer compensation stand or fall together: one value outside -3 to 3 makes both
    // rows show 0.000. The burn-in pair is judged separately.
    const bool pairShown = inCompensationRange(p.shrink_in) && inCompensationRange(p.shrink_out);
    const bool bottomShown
        = inCompensationRange(p.shrink_in_bottom) && inCompensationRange(p.shrink_out_bottom);
    text += l.layerThickness + fixed3(p.thickness) + mm;
    text += l.initialLayers + QString::number(p.bottom_layers) + QStringLiteral(" \n");
    text += l.transitionLayers + QString::number(p.transition_layers) + QStringLiteral(" \n");
    text += l.exposureTime + seconds(p.exposure) + s;
    text += l.coolDownTime + seconds(p.cooldown) + s;
    // Six significant digits without trailing zeros: 65 shows as 65 and 62.5 as 62.5, unlike the
    // fixed three decimals of the other rows.
    text += l.motorSpeed + QString::number(double(p.speed), 'g', 6) + speed;
    text += l.riseHeight + fixed3(double(p.height)) + mm;
    text += l.internalCompensation + fixed3(pairShown ? p.shrink_in : 0.0) + mm;
    text += l.externalCompensation + fixed3(pairShown ? p.shrink_out : 0.0) + mm;
    text += l.burnInExposureTime + seconds(p.exposure_bottom) + s;
    text += l.burnInCoolDownTime + seconds(p.cooldown_bottom) + s;
    text += l.burnInMotorSpeed + QString::number(double(p.speed_bottom), 'g', 6) + speed;
    text += l.burnInRiseHeight + fixed3(double(p.height_bottom)) + mm;
    text += l.burnInInternalCompensation + fixed3(bottomShown ? p.shrink_in_bottom : 0.0) + mm;
    text += l.burnInExternalCompensation + fixed3(bottomShown ? p.shrink_out_bottom : 0.0) + mm;

    if (p.anti_aliasing_level != 0)
        text += l.antiAliasing + QString::number(p.anti_aliasing_grey_level) + QLatin1Char('\n');
    // The check only decides whether the row appears; the number printed is the blur value in both
    // cases.
    const bool blurShown = kind == PanelKind::AfterSlicing ? p.check_blur != 0 : p.blur != 0;
    if (blurShown)
        text += l.imageBlur + QString::number(p.blur) + QLatin1Char('\n');

    text += l.scaleX + fixed3(double(p.offset_x)) + QLatin1Char('\n');
    text += l.scaleY + fixed3(double(p.offset_y)) + QLatin1Char('\n');
    // A stored Z factor of 0 is shown as 1.000; X and Y are shown as stored.
    text += l.scaleZ + fixed3(p.offset_z == 0.0f ? 1.0 : double(p.offset_z)) + QLatin1Char('\n');
    text += l.ledPower + QString::number(p.led_power) + QLatin1Char('%');
    return text;
}

QString taskNameAfterLoad(const QString &sliceName, const QString &printerType)
{
    QString name = sliceName.split(QLatin1Char('/')).last();
    name.remove(QStringLiteral(".tslr"), Qt::CaseSensitive);
    return name + QLatin1Char('-') + printerType;
}

QString taskNameAfterSlicing(const QString &sliceName, const QString &printerType)
{
    return sliceName + QLatin1Char('-') + printerType;
}

int loadedFileKind(const QString &sliceName)
{
    if (sliceName.endsWith(QStringLiteral(".SLC"), Qt::CaseInsensitive))
        return 1;
    if (sliceName.endsWith(QStringLiteral(".TSLR"), Qt::CaseInsensitive))
        return 2;
    return 0;
}

QList<unsigned int> layerOrderByOffset(const QMap<int, qint64> &offsets)
{
    // The map iterates by ascending layer number and the sort is stable, so layers with equal
    // offsets stay in number order: {0: 500, 1: 100, 2: 500} gives 1, 0, 2.
    QList<QPair<qint64, int>> byOffset;
    byOffset.reserve(offsets.size());
    for (auto it = offsets.cbegin(); it != offsets.cend(); ++it)
        byOffset.append(qMakePair(it.value(), it.key()));
    std::stable_sort(byOffset.begin(), byOffset.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<unsigned int> order;
    order.reserve(byOffset.size());
    for (const auto &entry : byOffset)
        order.append(unsigned(entry.second));
    return order;
}

int layerLabelY(int minimum, int maximum, int k, int sliderHeight)
{
    // A slider with a single position would otherwise divide by zero below.
    if (maximum == minimum)
        return 0;
    // The maximum sits at the top: for a range of 0 to 200 and a height of 400, layer 50 lands at
    // 150 * 400 / 200 = 300.
    return int(double(maximum - k) * double(sliderHeight) / double(maximum - minimum));
}

bool pixelToTrayTransform(const QVector3D &buildArea, float pixelSizeUm, QTransform *transform)
{
    // Written as a negated comparison so that NaN is refused as well.
    if (!(pixelSizeUm > 0.0f) || !std::isfinite(pixelSizeUm))
        return false;
    QTransform t;
    // QTransform applies the call made last to a point first: the shift to the plate's corner
    // happens in millimetres, then the scale. At 50 um and a plate 100 mm wide, x = 0 mm becomes
    // 50 * 20 = 1000 pixels, and the inverse takes pixel 1000 back to 0 mm.
    t.scale(1000.0 / double(pixelSizeUm), 1000.0 / double(pixelSizeUm));
    t.translate(double(buildArea.x()) / 2.0, double(buildArea.y()) / 2.0);
    bool invertible = false;
    const QTransform inverse = t.inverted(&invertible);
    if (!invertible)
        return false;
    *transform = inverse;
    return true;
}

QPainterPath parsePainterPath2(const QByteArray &records, int scale,
                               const QTransform &pixelTransform)
{
    QTransform toPixels;
    toPixels.scale(1.0 / double(scale), 1.0 / double(scale));
    // The left factor acts first: scaled pixel to pixel, then to millimetres, and the inverse runs
    // the whole way back. The scale must not be zero.
    const QTransform map = (toPixels * pixelTransform).inverted();

    QPainterPath path;
    QPolygonF contour;
    bool inContour = false;
    const auto flush = [&] {
        // Fewer than three points enclose no area and are dropped.
        if (contour.size() >= 3)
            path.addPolygon(contour);
        contour.clear();
    };
    const auto *data = reinterpret_cast<const uchar *>(records.constData());
    const qsizetype size = records.size();
    qsizetype pos = 0;
    while (pos + 4 <= size) {
        // Tokens are tested before points, also inside a contour. That works because an x whose
        // bytes read as one of these tokens would lie more than 268 metres from the origin. The y
        // is consumed along with its x and never tested.
        const qint32 token = qFromLittleEndian<qint32>(data + pos);
        if (token == -230) {
            // Points gathered so far stay in the contour until the next -17 or -18 flushes them.
            inContour = false;
            pos += 4;
        } else if (token == -229) {
            inContour = false;
            // Skips the token and the eight bytes after it; running past the end just stops the
            // loop.
            pos += 12;
        } else if (token == -17) {
            flush();
            inContour = true;
            pos += 4;
        } else if (token == -18) {
            flush();
            return path;
        } else if (inContour) {
            if (pos + 8 > size)
                break;
            const double x = qFromBigEndian<qint32>(data + pos) * 0.001;
            const double y = qFromBigEndian<qint32>(data + pos + 4) * 0.001;
            contour << map.map(QPointF(x, y));
            pos += 8;
        } else {
            // Outside a contour unknown data is stepped over four bytes at a time until a token
            // turns up.
            pos += 4;
        }
    }
    // Reached when the data ends without -18; a contour still being gathered is then left out.
    return path;
}

QImage contourPicture(const QList<QPolygonF> &layer, const QTransform &toPixels, const QSize &size,
                      bool mirrored, int bands)
{
    QList<QPolygonF> pixels;
    pixels.reserve(layer.size());
    for (const QPolygonF &polygon : layer)
        pixels.append(toPixels.map(polygon));
    // 32-bit RGB: the raster engine and the pixmap take it without a conversion.
    QImage picture(size, QImage::Format_RGB32);
    // An empty size or a failed allocation ends here, and the caller gets the null image.
    if (picture.isNull())
        return picture;
    const int width = picture.width();
    const int height = picture.height();
    // Below some rows a band costs more to start than it saves.
    const int most = std::max(1, height / 64);
    // Each band gets at least 64 rows unless there is just one: 2160 rows allow 33 bands, 100 rows
    // one. The value must be settled before draw runs, which reads it by reference.
    bands = std::clamp(bands > 0 ? bands : TrelParallel::threadCount(), 1, most);
    // Taken once before the bands start, because the non-const bits() may detach the image; the
    // bands then work on the raw pixels alone.
    uchar *const bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const auto draw = [&](int band) {
        // One band's end is the next one's top, so rounding leaves no gap or overlap: 1000 rows in
        // 3 bands start at 0, 333 and 666. The product is 64-bit so that it cannot overflow.
        const int top = int(qint64(height) * band / bands);
        const int rows = int(qint64(height) * (band + 1) / bands) - top;
        // A painter has a device to itself: each band paints a picture of its own over the
        // shared pixels, and writes only its rows.
        QImage whole(bits, width, height, stride, QImage::Format_RGB32);
        // And a path of its own: a path fills caches of its own as it is drawn.
        QPainterPath path;
        // The default odd-even rule would punch holes where polygons of the same direction
        // overlap.
        path.setFillRule(Qt::WindingFill);
        for (const QPolygonF &polygon : pixels)
            path.addPolygon(polygon);
        {
            // The inner block destroys the painter, which ends its drawing before the rows are
            // reversed by hand.
            QPainter painter(&whole);
            painter.setClipRect(QRect(0, top, width, rows));
            // A new QImage has uninitialised pixels, so the background has to be painted.
            painter.fillRect(QRect(0, top, width, rows), Qt::black);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawPath(path);
        }
        // By hand: a picture over pixels it does not own mirrors a copy of them.
        if (mirrored)
            for (int y = top; y < top + rows; ++y) {
                auto *row = reinterpret_cast<quint32 *>(bits + y * stride);
                // Reversing stays inside one row, so no band touches another's pixels.
                std::reverse(row, row + width);
            }
    };
    if (bands == 1)
        draw(0);
    else
        TrelParallel::forEach(bands, draw, {}, bands);
    return picture;
}

} // namespace TrelSlicePreview
