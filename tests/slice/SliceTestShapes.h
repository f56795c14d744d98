#pragma once

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <initializer_list>

// Small polygon fixtures and measures shared by the slicing tests.
namespace SliceTest {

// Closed axis-aligned rectangle, counter-clockwise unless clockwise is set.
inline QPolygonF rect(double x0, double y0, double x1, double y1, bool clockwise = false)
{
    QPolygonF p({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
    if (clockwise)
        std::reverse(p.begin(), p.end());
    return p;
}

inline QPolygonF poly(std::initializer_list<QPointF> points)
{
    return QPolygonF(points);
}

inline double signedArea(const QPolygonF &p)
{
    double s = 0.0;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QPointF &a = p.at(i);
        const QPointF &b = p.at((i + 1) % p.size());
        s += a.x() * b.y() - a.y() * b.x();
    }
    return s / 2.0;
}

inline bool isClosed(const QPolygonF &p)
{
    return p.size() >= 3 && p.first() == p.last();
}

// Area covered when the layer is filled with the non-zero rule, as the layer images are.
inline double filledArea(const QList<QPolygonF> &layer)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QPolygonF &p : layer)
        path.addPolygon(p);
    double area = 0.0;
    for (const QPolygonF &p : path.simplified().toSubpathPolygons())
        area += signedArea(p);
    return std::abs(area);
}

} // namespace SliceTest
