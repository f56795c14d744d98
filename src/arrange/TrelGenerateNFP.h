#pragma once

#include <QList>
#include <QPointF>

struct TrelArrangeModel;

// The footprint of a placed model: the convex outline of its mesh seen from above, as the
// model is mirrored, turned and scaled (its position is not applied). Millimetres,
// counter-clockwise with x to the right and y up, starting at the point of least x (least y
// among equals), closed (the first point repeated at the end), without collinear points.
// Empty for a mesh of fewer than three vertices.
class TrelGenerateNFP
{
public:
    static QList<QPointF> generateProjectPath(const TrelArrangeModel &model);

    // Andrew's monotone chain over the points, in the footprint's form.
    static QList<QPointF> convexHull(QList<QPointF> points);

    // A footprint with fewer corners that still holds the whole of it: runs of short edges
    // give way to the meeting point of the edges on either side, so no point of the result
    // lies farther than the tolerance (mm) outside the footprint. The nesting places these,
    // since its work grows with the corners and a coarse outline never lets two models come
    // closer than the spacing. Same form as the footprint; a footprint that cannot be made
    // coarser comes back as it is.
    static QList<QPointF> coarseOutline(const QList<QPointF> &footprint, double tolerance);
};
