#include "meshlib/Polyline.h"
#include "slice/TrelLayerFilter.h"

#include <cmath>

std::vector<Slic3r::Polyline>
TrelLayerFilter::repairPolygonList(const std::vector<Slic3r::Polyline> &polylines, bool &changed)
{
    if (polylines.size() < 2)
        return polylines;
    std::vector<Slic3r::Polyline> closed;
    std::vector<Slic3r::Polyline> open;
    for (const Slic3r::Polyline &p : polylines) {
        if (p.points.size() < 2)
            continue;
        (p.points.front() == p.points.back() ? closed : open).push_back(p);
    }
    if (open.size() <= 1) {
        changed = false;
        closed.insert(closed.end(), open.begin(), open.end());
    }
    return closed;
}

namespace {

float pointDistance(const QPoint &a, const QPoint &b)
{
    const float dx = float(a.x()) - float(b.x());
    const float dy = float(a.y()) - float(b.y());
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

QList<QPolygon> TrelLayerFilter::splitPolygonIntList(const QList<QPolygon> &contours)
{
    QList<QPolygon> kept;
    QList<QPolygon> parts;
    for (const QPolygon &contour : contours) {
        const qsizetype n = contour.size();
        if (n <= 3 || !(pointDistance(contour.first(), contour.last()) > 10000.0f)) {
            kept.append(contour);
            continue;
        }
        float best = 1e9f;
        qsizetype bestI = -1, bestJ = -1;
        for (qsizetype i = 0; i < n; ++i)
            for (qsizetype j = i + 3; j < n; ++j) {
                const float d = pointDistance(contour[i], contour[j]);
                if (d < best) {
                    best = d;
                    bestI = i;
                    bestJ = j;
                }
            }
        if (bestI < 0 || !(best < 1000.0f)) {
            kept.append(contour);
            continue;
        }
        const QPolygon pieces[3] = {contour.mid(0, bestI), contour.mid(bestI, bestJ - bestI),
                                    contour.mid(bestJ, n - 1 - bestJ)};
        for (const QPolygon &piece : pieces)
            if (piece.size() > 2)
                parts.append(piece);
    }
    return kept + parts;
}
