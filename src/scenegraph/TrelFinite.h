#pragma once

#include <QQuaternion>
#include <QVector3D>

#include <cmath>

// A NaN or an infinity from a damaged file or a degenerate transform spreads through
// every product it meets; the callers refuse it where it enters.
inline bool trelIsFinite(const QVector3D &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

inline bool trelIsFinite(const QQuaternion &q)
{
    return std::isfinite(q.scalar()) && trelIsFinite(q.vector());
}
