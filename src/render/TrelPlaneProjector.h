#pragma once

#include "render/TrelProjector.h"

#include <QVector4D>

// Onto a plane (a, b, c, d), a x + b y + c z + d = 0 in the matrix's frame. Only a plane
// that faces the viewer and is not seen nearly edge-on is met: otherwise the point of the
// view line nearest to the origin stands in and the result is false, so a drag never jumps
// towards infinity.
class TrelPlaneProjector : public TrelProjector
{
public:
    TrelPlaneProjector() = default;
    explicit TrelPlaneProjector(const QVector4D &plane)
        : m_plane(plane)
    {}

    void setPlane(const QVector4D &plane) { m_plane = plane; }
    QVector4D getPlane() const { return m_plane; }

    bool project(const QPoint &point, QVector3D &out) override;
    // closest always gets the view line's point nearest to the origin, out the plane point.
    virtual bool project(const QPoint &point, QVector3D &out, QVector3D &closest);
    // The plane point, (0, 0, 0) for a line parallel to the plane.
    QVector3D project(const QPoint &point);

    // Accepted when q = n . (p2 - p1) <= 0 and |q| > 50 (the view line of the view's tray
    // matrix is 2000 mm long: normals within about 88.6 degrees of the viewer).
    static bool getPlaneLineIntersection(const QVector4D &plane, const QVector3D &p1,
                                         const QVector3D &p2, QVector3D &out);
    static bool getPlaneLineIntersection(const QVector4D &plane, const QVector3D &p1,
                                         const QVector3D &p2, QVector3D &out, QVector3D &closest);
    static QVector3D intersect(const QVector4D &plane, const QVector3D &p1, const QVector3D &p2);
    // True when the point lies between p1 and p2.
    static bool intersect(const QVector4D &plane, const QVector3D &p1, const QVector3D &p2,
                          QVector3D &out);
    static bool pointIsInTri(const QVector3D &p, const QVector3D &a, const QVector3D &b,
                             const QVector3D &c);

private:
    QVector4D m_plane{0.0f, 0.0f, 0.0f, 0.0f};
};
