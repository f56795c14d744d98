#pragma once

#include <QVector3D>

// A candidate support point: a position on the model surface and its outward normal, both
// in world millimetres. The normal need not be of unit length; users normalise it.
class TouchPoint
{
public:
    TouchPoint() = default;
    TouchPoint(const QVector3D &point, const QVector3D &normal)
        : m_touchPoint(point)
        , m_normal(normal)
    {}

    QVector3D getTouchPoint() const { return m_touchPoint; }
    void setTouchPoint(const QVector3D &point) { m_touchPoint = point; }
    QVector3D getNormal() const { return m_normal; }
    void setNormal(const QVector3D &normal) { m_normal = normal; }

private:
    QVector3D m_touchPoint;
    QVector3D m_normal;
};
