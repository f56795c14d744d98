#pragma once

#include "scenegraph/TrelBoundingBoxf.h"

#include <QColor>
#include <QVector3D>

// The numbers of the in-view tools that need no widget: the split plane's size over a
// selection, the cut plane through three picked points, and the fixed viewpoints of the
// view's snapshots.
namespace TrelViewToolRules {

// The split plane's scale over a box: a quarter of its width and depth plus a margin.
QVector3D splitPlaneScale(const TrelBoundingBoxf &box);
// The three-point plane's scale over the picked model's box: a quarter of its height where
// that exceeds its width, else of the larger of width and depth, on both sides.
QVector3D threePointPlaneScale(const TrelBoundingBoxf &box);

// The cross product of (p0 - p1) and (p0 - p2) shorter than this (square millimetres)
// spans no plane: the points lie on one line or coincide.
constexpr double kCollinearTolerance = 1e-4;
// The unit normal of the plane through three points, in picking order, turned to point
// down or lie flat. False, with normal untouched, when the points span no plane.
bool threePointNormal(const QVector3D &p0, const QVector3D &p1, const QVector3D &p2,
                      QVector3D &normal);

// A snapshot's camera: eye, centre and up of the look-at, the orthographic frame around the
// centre (left, right, bottom, top) and the background. Invalid for an unknown view type.
struct SnapshotFrame
{
    QVector3D eye, centre, up;
    float left = 0, right = 0, bottom = 0, top = 0;
    QColor background;
    bool valid = false;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
};
// type 0 front, 1 top, 2 side, 3 the package's perspective preview; box the models' box.
SnapshotFrame snapshotFrame(int type, const TrelBoundingBoxf &box);

} // namespace TrelViewToolRules
