#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygon>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <vector>

namespace Slic3r {
class Polyline;
}

// Clipper's integer geometry, complete only where clipper.hpp is included.
namespace ClipperLib {
struct IntPoint;
class PolyNode;
} // namespace ClipperLib
using TrelClipperPath = std::vector<ClipperLib::IntPoint>;
using TrelClipperPaths = std::vector<TrelClipperPath>;
// An outer boundary followed by the holes directly inside it.
using PolygonsPart = TrelClipperPaths;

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
    // The two contour variants rebuild closed contours from open pieces: the closed
    // input first, then (floating only) pieces joined where they overlap, then pieces
    // left without a link, then one contour per chain of linked pieces. Both double
    // joinTolerance in place once they link; filterLayer resets it. changed becomes
    // false when nothing is linked (and, for integer contours, for a single contour).
    QList<QPolygon> repairPolygonIntList(const QList<QPolygon> &contours, bool &changed);
    QList<QPolygonF> repairPolygonList(const QList<QPolygonF> &contours, bool &changed);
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

    // Whole-layer shells, lattices and slots, called by nothing in the layer pipeline.
    // Clipper paths are in 0.01 mm. hollowPolygonList adds to every solid region a
    // clockwise inner contour wall mm inside it, and with a pattern the parts of that
    // inner region outside the cells (shifted by layerZ) as a lattice.
    QList<QPolygonF> hollowPolygonList(const QList<QPolygonF> &layer, int wall, int pattern,
                                       int unused, QPainterPath cells) const;
    // Cuts slots of the given width, parallel to y over the area's height, centred
    // step apart from area.x + step up to (not including) area.x + area.width - step.
    static QList<QPolygonF> createHoleInPolygonList(const QList<QPolygonF> &layer, QRectF area,
                                                    float width, float step);
    std::vector<PolygonsPart> splitIntoParts(const TrelClipperPaths &paths, bool unionAll) const;
    void splitIntoPartsProcessPolyTreenode(ClipperLib::PolyNode *node,
                                           std::vector<PolygonsPart> &parts) const;
    // 0: every point of a lies on b's closed outline; -1: none does; 1: some do.
    static int comparePaths(const TrelClipperPath &a, const TrelClipperPath &b);
    static double distBetweenPoint2Line(const ClipperLib::IntPoint &p,
                                        const ClipperLib::IntPoint &s,
                                        const ClipperLib::IntPoint &e);
    static TrelClipperPaths Convert2Paths(const QPainterPath &path, int scale);
    static QList<QPolygonF> ConvertPaths2VVPts(const TrelClipperPaths &paths, int scale);
    // Miter offset by delta (0.01 mm), every result turned round.
    static TrelClipperPaths corrosion(const TrelClipperPaths &paths, float delta);
    // The region less the cells, followed by the region's own paths.
    static TrelClipperPaths Fillshape(const TrelClipperPaths &cells,
                                      const TrelClipperPaths &region);

    // Shrink compensation.
    static QPolygonF filterSamePoint(const QPolygonF &contour);
    static QPolygonF filterRedundancePoint(const QPolygonF &contour);
    QList<QPolygonF> corrosionLayerPolygon(const QPolygonF &contour, int layerIndex) const;
    // Offsets one contour by delta mm on the 0.01 mm grid (positive grows the
    // enclosed area, whatever the point order); reverse turns the results round. With a
    // pixel pitch (mm), a contour of 100 points or more that lie closer together than the
    // pixels is first simplified to a quarter pixel: the images cannot show that detail,
    // and the offset's cost grows with the points.
    static QList<QPolygonF> corrosion(QPolygonF contour, float delta, bool reverse,
                                      double pixelMm = 0.0);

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
