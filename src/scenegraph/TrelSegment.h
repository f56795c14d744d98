#pragma once

#include <QVector2D>

#include <cmath>

class TrelLoop;

// A 2D segment of the contour slicer, with links to its neighbours in a chain.
// Plain data: the slice owns its segments, the links do not own.
struct TrelSegment
{
    QVector2D start;
    QVector2D end;
    QVector2D normal;                // left of the running direction, unit length
    TrelSegment *leading = nullptr;  // the segment whose end joins this start
    TrelSegment *trailing = nullptr; // the segment whose start joins this end
    TrelLoop *loop = nullptr;        // the loop the segment is attached to
    bool marked = false;             // waiting to be taken out of a loop's list

    TrelSegment() = default;
    TrelSegment(const QVector2D &startPoint, const QVector2D &endPoint)
        : start(startPoint)
        , end(endPoint)
    {
        FormNormal();
    }

    void FormNormal()
    {
        const QVector2D n(-(end.y() - start.y()), end.x() - start.x());
        const double lengthSquared = double(n.x()) * n.x() + double(n.y()) * n.y();
        // Near-unit and zero-length vectors stay as they are.
        if (std::fabs(lengthSquared - 1.0) <= 1e-12 || lengthSquared <= 1e-12) {
            normal = n;
            return;
        }
        const double length = std::sqrt(lengthSquared);
        normal = QVector2D(float(n.x() / length), float(n.y() / length));
    }

    static bool lessthanX(const TrelSegment *a, const TrelSegment *b)
    {
        return a->start.x() < b->start.x();
    }
};
