/*
 * Reduces a mesh to a closed convex outline in the XY plane, and that outline to one with fewer
 * corners. generateProjectPath maps the vertices, discards z and hands the points to convexHull.
 * coarseOutline relies on the form convexHull gives: it takes the last point for a repeat of the
 * first, and reads the sign of cross products as counter-clockwise turning. No state is kept
 * between calls.
 */
#include "arrange/TrelGenerateNFP.h"

#include "arrange/TrelArrangeModel.h"
#include "scene/TrelModelData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Positive when o, a, b turn left, zero when they lie on one line: (0,0), (1,0), (0,1) gives 1.
double cross(const QPointF &o, const QPointF &a, const QPointF &b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    // Clamping keeps the nearest point on the segment; a segment of no length counts as the point
    // a, so (3,4) is 5 away from one at the origin.
    const double t
        = length2 > 0.0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::sqrt(QPointF::dotProduct(d, d));
}

// Where the lines through edge a (from a0 along da) and edge b (from b0 along db) meet.
QPointF meetingPoint(const QPointF &a0, const QPointF &da, const QPointF &b0, const QPointF &db)
{
    // Zero for parallel lines, so the caller has to rule those out first.
    const double denominator = da.x() * db.y() - da.y() * db.x();
    const QPointF ab = b0 - a0;
    const double t = (ab.x() * db.y() - ab.y() * db.x()) / denominator;
    return a0 + t * da;
}

} // namespace

QList<QPointF> TrelGenerateNFP::convexHull(QList<QPointF> points)
{
    if (points.size() <= 2)
        return {};
    std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    const qsizetype n = points.size();
    QList<QPointF> hull(2 * n);
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Popping on zero as well removes collinear and duplicate points.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The way back starts at n - 2 because the last point is already in the hull, and the limit k
    // + 1 keeps it from popping the lower chain. It ends at point 0, which closes the outline, so
    // the resize keeps that repeat.
    for (qsizetype i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k);
    return hull;
}

QList<QPointF> TrelGenerateNFP::generateProjectPath(const TrelArrangeModel &model)
{
    const QList<QVector3D> *vertices = model.mesh ? model.mesh->getVertexArray() : nullptr;
    if (!vertices || vertices->size() <= 2)
        return {};
    const QMatrix4x4 matrix = model.shapeMatrix();
    QList<QPointF> points;
    points.reserve(vertices->size());
    for (const QVector3D &v : *vertices) {
        const QVector3D p = matrix.map(v);
        points.append(QPointF(double(p.x()), double(p.y())));
    }
    return convexHull(std::move(points));
}

QList<QPointF> TrelGenerateNFP::coarseOutline(const QList<QPointF> &footprint, double tolerance)
{
    // Every kept edge's line bounds the convex footprint, so the polygon those lines cut out
    // holds the footprint; a run of edges is skipped only while the corner that replaces it
    // stays within the tolerance of the run, which bounds the whole added sliver.
    const qsizetype n = footprint.size() - 1;
    // A triangle cannot lose a corner, and the negated test also turns away a NaN tolerance.
    if (n < 4 || !(tolerance > 0.0))
        return footprint;
    auto vertex = [&](qsizetype i) { return footprint[i % n]; };
    auto direction = [&](qsizetype i) { return vertex(i + 1) - vertex(i); };
    qsizetype start = 0;
    double longest = -1.0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF d = direction(i);
        const double length2 = QPointF::dotProduct(d, d);
        if (length2 > longest)
            longest = length2, start = i;
    }
    QList<QPointF> corners;
    qsizetype edge = start;
    while (edge < start + n) {
        const QPointF da = direction(edge);
        qsizetype next = edge + 1;
        QPointF corner = vertex(edge + 1);
        // Edge start + n is the starting edge again, so a run may close onto it but not pass it.
        // The search stops at the first candidate that fails.
        for (qsizetype candidate = edge + 2; candidate <= start + n; ++candidate) {
            const QPointF db = direction(candidate);
            // Past a half turn the two lines meet behind the footprint.
            if (da.x() * db.y() - da.y() * db.x() <= 1e-12 * QPointF::dotProduct(da, da))
                break;
            const QPointF meet = meetingPoint(vertex(edge), da, vertex(candidate), db);
            double off = std::numeric_limits<double>::max();
            // Measures from the new corner to the nearest skipped edge. Where an edge from (9,0)
            // to (10,1) cuts a corner, its neighbours meet at (10,0), 0.71 away: accepted at a
            // tolerance of 1, refused at 0.5.
            for (qsizetype i = edge + 1; i < candidate; ++i)
                off = std::min(off, distanceToSegment(meet, vertex(i), vertex(i + 1)));
            if (!std::isfinite(meet.x()) || !std::isfinite(meet.y()) || off > tolerance)
                break;
            next = candidate;
            corner = meet;
        }
        corners << corner;
        edge = next;
    }
    if (corners.size() < 3 || corners.size() >= n)
        return footprint;
    const auto first
        = std::min_element(corners.begin(), corners.end(), [](const QPointF &a, const QPointF &b) {
              return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
          });
    // The walk began at the longest edge, so the list is rotated to the least point and closed to
    // regain the footprint's form.
    std::rotate(corners.begin(), first, corners.end());
    corners << corners.front();
    return corners;
}
