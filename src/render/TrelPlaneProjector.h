#pragma once

#include <QMatrix4x4>
#include <QPoint>
#include <QVector3D>
#include <QVector4D>

// Takes a point of the widget onto a plane of some frame: the matrix maps that frame to
// window coordinates (model-view, projection and window), the plane is (a, b, c, d) with
// a x + b y + c z + d = 0 in that frame.
class TrelPlaneProjector
{
public:
    TrelPlaneProjector() = default;

    // Marks the cached inverse stale.
    void setMatrix(const QMatrix4x4 &matrix)
    {
        m_matrix = matrix;
        m_inverseDirty = true;
    }
    QMatrix4x4 getMatrix() const { return m_matrix; }
    void setPlane(const QVector4D &plane) { m_plane = plane; }
    QVector4D getPlane() const { return m_plane; }
    void setInverseDirty(bool dirty) { m_inverseDirty = dirty; }

    // The point where the line through the window point at depths 0 and 1 meets the plane;
    // false (out untouched) for a singular matrix or a line parallel to the plane.
    bool project(const QPoint &point, QVector3D &out);

private:
    QMatrix4x4 m_matrix;
    QMatrix4x4 m_inverse;
    QVector4D m_plane{0.0f, 0.0f, 1.0f, 0.0f};
    bool m_inverseDirty = true;
    bool m_invertible = true;
};
