#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygon>
#include <QPolygonF>
#include <QTransform>

#include <vector>

namespace Slic3r {
class Polyline;
}

// Turns the raw contour pieces of one layer of one mesh into closed polygons.
class ITrelLayerFilter
{
public:
    virtual ~ITrelLayerFilter() = default;
    virtual QList<QPolygonF> filterLayer(const QList<QPolygonF> &contours, bool joinOpenContours,
                                         double z, int wall, int pattern, int unused,
                                         QPainterPath cells, int layerIndex)
        = 0;
};

// The layer filter of the slicing job: joins open pieces, drops degenerate
// contours, cleans and scales each contour, applies the profile's shrink
// compensation, clips the layer to the tray and sums its area.
//
// Contours are in tray millimetres, origin at the tray centre, x to the right and
// y up; outer boundaries run counter-clockwise and holes clockwise. The owner
// writes the settings into the public members directly; one object is used by
// one thread at a time.
class TrelLayerFilter : public ITrelLayerFilter
{
public:
    TrelLayerFilter() = default;
    ~TrelLayerFilter() override = default;

    // The whole pipeline of one layer of one mesh (layerIndex counts from the
    // tray, from 0). z, the three integers and the path are not used.
    QList<QPolygonF> filterLayer(const QList<QPolygonF> &contours, bool joinOpenContours, double z,
                                 int wall, int pattern, int unused, QPainterPath cells,
                                 int layerIndex) override;

    // Drops contours of fewer than 3 points, of (almost) no area or with
    // non-finite points, and runs filterLayerPolygon on the others.
    QList<QPolygonF> filterPolygonList(const QList<QPolygonF> &contours, int layerIndex);
    // Cleans, scales and compensates one contour; compensation may give none or several.
    QList<QPolygonF> filterLayerPolygon(const QPolygonF &contour, int layerIndex);
    // Cuts the layer to the tray rectangle, centred on the origin.
    QList<QPolygonF> scissorToTray(const QList<QPolygonF> &contours) const;
    // Adds the signed area of the contours to totalArea.
    void computePolygonArea(const QList<QPolygonF> &contours);
    // At least 3 points and an absolute area above 1e-5 mm².
    static bool checkPolygonPolygon(const QPolygonF &contour);

    // Contour repair and splitting, called by nothing in the layer pipeline.
    // Polylines: fewer than two come back as they are; otherwise those of fewer than two
    // points go, and with at most one open polyline (first point not equal to its last)
    // changed becomes false and the result is the closed ones then the open one; with two
    // or more open ones only the closed ones are returned.
    static std::vector<Slic3r::Polyline>
    repairPolygonList(const std::vector<Slic3r::Polyline> &polylines, bool &changed);
    // Cuts an open contour whose ends lie more than 10000 units apart where it comes back
    // within 1000 units of itself (at least three points on): the part before, the loop and
    // the part after, each kept when it has more than two points. Contours not cut come
    // first, in order, then the parts.
    static QList<QPolygon> splitPolygonIntList(const QList<QPolygon> &contours);

    // Shrink compensation.
    static QPolygonF filterSamePoint(const QPolygonF &contour);
    static QPolygonF filterRedundancePoint(const QPolygonF &contour);
    QList<QPolygonF> corrosionLayerPolygon(const QPolygonF &contour, int layerIndex) const;
    // Offsets one contour by delta mm on the 0.01 mm grid (positive grows the
    // enclosed area, whatever the point order); reverse turns the results round.
    static QList<QPolygonF> corrosion(QPolygonF contour, float delta, bool reverse);

    // Screen pixels: origin at a screen corner, the tray centre in the screen centre.
    QList<QPolygonF> transformToScreen(const QList<QPolygonF> &layer) const;
    QList<QPolygonF> scissorToScreen(const QList<QPolygonF> &layer) const;

    // Micrometres. Kept fractional: truncating a 34.4 um pitch to 34 would print
    // every layer 1.2 % too large and clip the tray short.
    double pixelSize = 0.0;
    int screenWidth = 0;
    int screenHeight = 0;
    float shrinkIn = 0.0f;
    float shrinkOut = 0.0f;
    float shrinkInBottom = 0.0f;
    float shrinkOutBottom = 0.0f;
    int bottomLayers = 0;
    int transitionLayers = 0;
    double layerZ = 0.0;
    QTransform scaleTransform;
    double totalArea = 0.0;
    bool supportPass = false;
    float joinTolerance = 1e-5f;

private:
    void joinOpenContours(QList<QPolygonF> open, QList<QPolygonF> &result);
};

// +1.0 for a counter-clockwise contour, -1.0 for a clockwise one (x right, y up),
// judged at the extreme points.
void Judge_Direction(const QList<QPointF> &points, double &direction);
