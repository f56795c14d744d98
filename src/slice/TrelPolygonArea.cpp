/*
 * Flattens a painter path into polygons and adds up their signed areas, rounding to single
 * precision after every step.
 */
#include "slice/TrelPolygonArea.h"

#include <QPolygonF>

float ComputePolygonArea(const QPainterPath &path)
{
    float total = 0.0f;
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    for (const QPolygonF &polygon : polygons) {
        const qsizetype n = polygon.size();
        float sum = 0.0f;
        for (qsizetype i = 1; i <= n; ++i) {
            const QPointF &a = polygon.at(i - 1);
            // The wrap without a remainder per point.
            const QPointF &b = polygon.at(i < n ? i : 0);
            // The products are formed in double; only the running sum is rounded to float.
            sum = float(double(sum) + (a.x() * b.y() - a.y() * b.x()));
        }
        total += sum * 0.5f;
    }
    return total;
}
