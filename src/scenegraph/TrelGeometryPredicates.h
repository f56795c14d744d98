#pragma once

#include <QVector2D>
#include <QVector3D>

struct TrelSegment;

// Tolerant 2D / 3D comparisons of the contour slicer. Single precision unless noted.

// |value| <= tolerance.
bool IsZero(float value, float tolerance);
// Both coordinate differences within tolerance (inclusive).
bool PointsShare(const QVector2D &a, const QVector2D &b, float tolerance);
// -ceil(cross(direction, point - origin)): negative left of the direction, 0 for
// values in (-1, 0], positive further right.
int PointLineCompare(const QVector2D &origin, const QVector2D &direction, const QVector2D &point);
// Crossing of segments p1p2 and p3p4, end points included. `hit` is written only
// on success; nearly parallel segments never intersect.
bool SegmentIntersection(QVector2D &hit, const QVector2D &p1, const QVector2D &p2,
                         const QVector2D &p3, const QVector2D &p4);
// Any end point of t strictly closer than tolerance to any end point of s.
bool SegmentsAffiliated(const TrelSegment *s, const TrelSegment *t, float tolerance);
// Differences in single precision, squares summed and rooted in double.
float Distance2D(const QVector2D &a, const QVector2D &b);
float Distance3D(const QVector3D &a, const QVector3D &b);
bool VectorComponentsEqual(const QVector3D &v);
float VectorMaxComponentLength(const QVector3D &v);
// Radians; the vectors are not normalised, the dot product is clamped to [-1, 1].
float MinAngleBetweenVectors(const QVector3D &a, const QVector3D &b);
