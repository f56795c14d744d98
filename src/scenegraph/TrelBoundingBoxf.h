#pragma once

#include <QMetaType>
#include <QVector3D>

#include <limits>

// Axis-aligned box in float. A new box is empty (minima at the largest float, maxima at
// its negative); it is valid when max >= min on every axis, so a NaN on any axis makes it
// invalid and invalid boxes add nothing when boxes are combined.
class TrelBoundingBoxf
{
public:
    TrelBoundingBoxf() = default;
    TrelBoundingBoxf(float xmin, float ymin, float zmin, float xmax, float ymax, float zmax)
        : m_xMin(xmin)
        , m_yMin(ymin)
        , m_zMin(zmin)
        , m_xMax(xmax)
        , m_yMax(ymax)
        , m_zMax(zmax)
    {}
    TrelBoundingBoxf(const QVector3D &minPoint, const QVector3D &maxPoint)
        : TrelBoundingBoxf(minPoint.x(), minPoint.y(), minPoint.z(), maxPoint.x(), maxPoint.y(),
                           maxPoint.z())
    {}

    static constexpr float emptyMin() { return std::numeric_limits<float>::max(); }
    static constexpr float emptyMax() { return -std::numeric_limits<float>::max(); }

    void init() { *this = TrelBoundingBoxf(); }
    void set(const QVector3D &minPoint, const QVector3D &maxPoint)
    {
        *this = TrelBoundingBoxf(minPoint, maxPoint);
    }

    bool valid() const { return m_xMax >= m_xMin && m_yMax >= m_yMin && m_zMax >= m_zMin; }
    bool isValid() const { return valid(); }

    float xMin() const { return m_xMin; }
    float yMin() const { return m_yMin; }
    float zMin() const { return m_zMin; }
    float xMax() const { return m_xMax; }
    float yMax() const { return m_yMax; }
    float zMax() const { return m_zMax; }

    QVector3D minPoint() const { return QVector3D(m_xMin, m_yMin, m_zMin); }
    QVector3D maxPoint() const { return QVector3D(m_xMax, m_yMax, m_zMax); }
    QVector3D center() const { return (minPoint() + maxPoint()) * 0.5f; }
    // max - min per axis; meaningful for valid boxes only.
    QVector3D extent() const { return maxPoint() - minPoint(); }

    // A point with a NaN coordinate leaves that axis unchanged.
    void expandBy(float x, float y, float z);
    void expandBy(const QVector3D &point) { expandBy(point.x(), point.y(), point.z()); }
    void expandBy(const TrelBoundingBoxf &box);

    // Moves both corners; used for pure translations of a cached box.
    void translate(const QVector3D &delta);

    bool operator==(const TrelBoundingBoxf &other) const;
    bool operator!=(const TrelBoundingBoxf &other) const { return !(*this == other); }

private:
    float m_xMin = emptyMin();
    float m_yMin = emptyMin();
    float m_zMin = emptyMin();
    float m_xMax = emptyMax();
    float m_yMax = emptyMax();
    float m_zMax = emptyMax();
};

Q_DECLARE_METATYPE(TrelBoundingBoxf)

class QDebug;
QDebug operator<<(QDebug debug, const TrelBoundingBoxf &box);
