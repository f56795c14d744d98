/*
 * Answers small questions about points, segments and vectors, and keeps no state between calls.
 * Lines are handled through cross products instead of slopes, so a vertical line needs no case of
 * its own.
 */
#include "TrelGeometryPredicates.h"

#include "TrelSegment.h"

#include <algorithm>
#include <climits>
#include <cmath>

bool IsZero(float value, float tolerance)
{
    return std::fabs(value) <= tolerance;
}

bool PointsShare(const QVector2D &a, const QVector2D &b, float tolerance)
{
    return std::fabs(b.x() - a.x()) <= tolerance && std::fabs(b.y() - a.y()) <= tolerance;
}

int PointLineCompare(const QVector2D &origin, const QVector2D &direction, const QVector2D &point)
{
    // With origin (0, 0) and direction (1, 0), the point (0, 2.5) gives k = 2.5 and the result -3,
    // while (0, -2.5) gives k = -2.5 and the result 2. The size grows with the direction's length,
    // so it is not a distance.
    const float k
        = direction.x() * (point.y() - origin.y()) - direction.y() * (point.x() - origin.x());
    const float c = std::ceil(k);
    // Keep the conversion defined for NaN and values beyond int.
    if (std::isnan(c))
        return 0;
    // Stops at -INT_MAX and not INT_MIN, so that both ends of the range can be negated.
    if (c >= float(INT_MAX))
        return -INT_MAX;
    if (c <= -float(INT_MAX))
        return INT_MAX;
    return -int(c);
}

bool SegmentIntersection(QVector2D &hit, const QVector2D &p1, const QVector2D &p2,
                         const QVector2D &p3, const QVector2D &p4)
{
    const float x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
    const float x3 = p3.x(), y3 = p3.y(), x4 = p4.x(), y4 = p4.y();
    // The cross product of the two directions, zero when they are parallel. For (0,0)-(2,2) and
    // (0,2)-(2,0) it is -8, with a = 0 and b = -4, which puts the crossing at (1, 1).
    const float den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (std::fabs(den) < 1.1920929e-7f)
        return false;
    const float a = x1 * y2 - y1 * x2;
    const float b = x3 * y4 - y3 * x4;
    const float px = ((x3 - x4) * a - (x1 - x2) * b) / den;
    // The crossing is that of the endless lines; it lies on both segments when each coordinate
    // falls within both segments' ranges.
    if (px < std::min(x1, x2) || px > std::max(x1, x2) || px < std::min(x3, x4)
        || px > std::max(x3, x4))
        return false;
    const float py = (a * (y3 - y4) - (y1 - y2) * b) / den;
    if (py < std::min(y1, y2) || py > std::max(y1, y2) || py < std::min(y3, y4)
        || py > std::max(y3, y4))
        return false;
    hit = QVector2D(px, py);
    return true;
}

bool SegmentsAffiliated(const TrelSegment *s, const TrelSegment *t, float tolerance)
{
    if (!s || !t)
        return false;
    return Distance2D(t->start, s->end) < tolerance || Distance2D(t->start, s->start) < tolerance
           || Distance2D(t->end, s->end) < tolerance || Distance2D(t->end, s->start) < tolerance;
}

float Distance2D(const QVector2D &a, const QVector2D &b)
{
    const float dx = b.x() - a.x();
    const float dy = b.y() - a.y();
    // Squaring in double keeps large differences finite: 1e20 squared would overflow a float.
    return float(std::sqrt(double(dx) * dx + double(dy) * dy));
}

float Distance3D(const QVector3D &a, const QVector3D &b)
{
    const float dx = b.x() - a.x();
    const float dy = b.y() - a.y();
    const float dz = b.z() - a.z();
    return float(std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz));
}

bool VectorComponentsEqual(const QVector3D &v)
{
    return v.x() == v.y() && v.x() == v.z();
}

float VectorMaxComponentLength(const QVector3D &v)
{
    return std::max({std::fabs(v.x()), std::fabs(v.y()), std::fabs(v.z())});
}

float MinAngleBetweenVectors(const QVector3D &a, const QVector3D &b)
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN. The result is the true angle only for unit vectors.
    const float dot = std::clamp(QVector3D::dotProduct(a, b), -1.0f, 1.0f);
    return std::acos(dot);
}
