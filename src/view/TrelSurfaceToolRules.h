#pragma once

#include "scenegraph/HalfEdge.h"
#include "scenegraph/TrelBoundingBoxf.h"

#include <QImage>
#include <QList>
#include <QMatrix4x4>
#include <QPoint>
#include <QQuaternion>
#include <QSize>
#include <QVector3D>

#include <vector>

// The numbers of the view's surface tools that need no widget: laying a clicked face on
// the tray, the brush circle and the region it grows over the half-edges, the lasso mask,
// and the reference plane and helper plane of scan to model.
namespace TrelSurfaceToolRules {

// The flips of an instance's mirror bits (1 x, 2 y, 4 z).
QMatrix4x4 mirrorMatrix(int mirrorFlags);
// The turn that makes a face with this world normal face the tray (0, 0, -1), for an
// instance with these mirror bits.
QQuaternion faceDownRotation(const QVector3D &normal, int mirrorFlags);

// A direction perpendicular to a unit normal; one lying in the tray plane for a normal
// that does.
QVector3D inPlaneDirection(const QVector3D &normal);
// The brush circle about a surface point: centred half a millimetre off the surface, of
// radius diameter / 2 + 0.2, 361 points of which the last is the first.
QList<QVector3D> brushCircle(const QVector3D &hit, const QVector3D &normal, float diameter);

// The triangles reached from the seed corner whose tested vertices lie closer than radius
// to centre, walked in depth-first order over the mirrors with a stack of its own, so a
// large brush on a dense scan cannot exhaust the call stack. Every reached triangle's three
// corners go to marked (the seed's first), the half-edges where the walk stopped at the
// radius or an open edge go to border. Visited flags are set on every half-edge looked at
// and stay set: a second walk from a visited seed adds nothing.
void growRegion(const QList<QVector3D> &vertices, std::vector<HalfEdge> &halfEdges,
                const QVector3D &centre, unsigned int seed, float radius, QList<int> &marked,
                QList<int> &border);

// The lasso's mask over a widget of size: white, with the polygon through the mouse points
// (widget pixels) filled black by the winding rule.
QImage lassoMask(const QList<QPoint> &points, const QSize &size);

// The normal of the plane through three points: (p0 - p1) x (p0 - p2) normalised (zero for
// points on one line), turned to point down when down is set.
QVector3D planeNormal(const QVector3D &p0, const QVector3D &p1, const QVector3D &p2, bool down);
// The index of the lowest point; of equal heights the later one.
int lowestPoint(const QList<QVector3D> &points);
// The helper plane's height over a model's box, kept 0.1 inside its bottom and top.
float clampHelperHeight(float z, const TrelBoundingBoxf &box);
// The helper plane's scale over a model's box.
QVector3D helperPlaneScale(const TrelBoundingBoxf &box);
// Whether points at this mean height lie in the lower half of a model whose box is this
// high and stands on the tray: the levelled model is then upside down.
bool pointsInLowerHalf(float meanHeight, const TrelBoundingBoxf &box);

} // namespace TrelSurfaceToolRules
