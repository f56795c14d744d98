#pragma once

#include <QMatrix4x4>
#include <QPoint>
#include <QVector3D>

// Turns a window point (x, y counted from the bottom) into a scene point on some surface:
// the view line through the point at depths 0 and 1, met with the surface. The matrix maps
// the scene's frame to window coordinates; its inverse is computed on the first projection
// after each change.
class TrelProjector
{
public:
    TrelProjector() = default;
    virtual ~TrelProjector();

    void setMVPWMatrix(const QMatrix4x4 &matrix)
    {
        m_matrix = matrix;
        m_inverseStale = true;
    }
    QMatrix4x4 getMVPWMatrix() const { return m_matrix; }

    virtual bool project(const QPoint &point, QVector3D &out) = 0;

protected:
    // The view line's ends at window depths 0 and 1; false (ends untouched) for a matrix
    // without inverse.
    bool viewLine(const QPoint &point, QVector3D &nearPoint, QVector3D &farPoint);

private:
    QMatrix4x4 m_matrix;
    QMatrix4x4 m_inverse;
    bool m_inverseStale = false;
    bool m_invertible = true;
};
