#pragma once

#include "render/TrelProjector.h"
#include "scenegraph/TrelGeometryUtils.h"

#include <QVector4D>

// Onto the side of a sphere that faces the viewer; beyond its outline onto the plane
// through the centre facing the viewer, so a drag past the outline goes on smoothly.
class TrelSpherePlaneProjector : public TrelProjector
{
public:
    TrelSpherePlaneProjector() = default;
    explicit TrelSpherePlaneProjector(const TrelSphere &sphere)
        : m_sphere(sphere)
    {}

    void setSphere(const TrelSphere &sphere) { m_sphere = sphere; }
    TrelSphere getSpere() const { return m_sphere; }

    // Always true; out stays as it is only for a view line parallel to the eye plane.
    bool project(const QPoint &point, QVector3D &out) override;

    static bool getSphereLineIntersection(const TrelSphere &sphere, const QVector3D &p1,
                                          const QVector3D &p2, QVector3D &out1, QVector3D &out2);
    // False only for q exactly 0.
    static bool getPlaneLineIntersection(const QVector4D &plane, const QVector3D &p1,
                                         const QVector3D &p2, QVector3D &out);
    static QVector4D getOrientedEyePlane(const QVector3D &n, const QVector3D &p)
    {
        return QVector4D(n, -QVector3D::dotProduct(n, p));
    }

private:
    TrelSphere m_sphere{QVector3D(0, 0, 0), 1.0f};
};
