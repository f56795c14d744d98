#include "scenegraph/TrelGenNormalFunctor.h"

#include <cmath>

QVector3D trelTriangleNormal(const QVector3D &a, const QVector3D &b, const QVector3D &c)
{
    const QVector3D n = QVector3D::crossProduct(b - a, c - a);
    const double x = n.x(), y = n.y(), z = n.z();
    const double squared = x * x + y * y + z * z;
    // Qt 6's own normalize leaves vectors shorter than 1e-5 alone, which would
    // give sub-millimetre triangles of dense scans non-unit normals.
    if (std::abs(squared - 1.0) <= 1e-12 || std::abs(squared) <= 1e-12)
        return n;
    const double length = std::sqrt(squared);
    return QVector3D(float(x / length), float(y / length), float(z / length));
}
