#pragma once

#include "render/TrelCylinder.h"
#include "render/TrelCylinderAxis.h"
#include "render/TrelProjector.h"

#include <QQuaternion>
#include <QVector4D>

// Turning about a ring's axis by the mouse. Seen across the axis, the view line meets the
// plane that touches the cylinder on the viewer's side along the axis, and sideways movement
// turns by -20 degrees per radius; seen within about 18.4 degrees of the axis, it meets the
// plane across the axis and the turn follows the mouse's angle about the centre.
class TrelCylinderProjector : public TrelProjector
{
public:
    TrelCylinderProjector() = default;
    explicit TrelCylinderProjector(const TrelCylinder &cylinder)
        : m_cylinder(cylinder)
    {}

    void setCylinder(const TrelCylinder &cylinder) { m_cylinder = cylinder; }
    TrelCylinder getCylinder() const { return m_cylinder; }
    // 0 x, 1 y, 2 z; other values keep the axis.
    void setCylinderAxis(TrelCylinderAxis axis);
    QVector3D getAxis() const { return m_axis; }
    bool isAlongAxis() const { return m_alongAxis; }
    QVector4D getIntersectionPlane() const { return m_plane; }

    // Always true; out stays as it is for a view line parallel to the plane.
    bool project(const QPoint &point, QVector3D &out) override;

    QVector4D computeIntersectionPlane(const QVector3D &dir, const QVector3D &axis,
                                       const TrelCylinder &cylinder);
    static bool computeClosestPointOnLine(const QVector3D &a, const QVector3D &b,
                                          const QVector3D &p, QVector3D &out);
    static bool getPlaneLineIntersection(const QVector4D &plane, const QVector3D &p1,
                                         const QVector3D &p2, QVector3D &out);
    // From the previous projected point to the current one; the identity where the two
    // cannot be compared.
    QQuaternion getRotation(const QVector3D &p1, const QVector3D &p2) const;

private:
    TrelCylinder m_cylinder;
    QVector3D m_lineStart;
    QVector3D m_lineEnd;
    QVector4D m_plane;
    bool m_alongAxis = false;
    QVector3D m_axis{0.0f, 0.0f, 1.0f};
};
