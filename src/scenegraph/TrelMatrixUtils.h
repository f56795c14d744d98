#pragma once

#include <QMatrix4x4>
#include <QQuaternion>

class TrelMatrixUtils
{
public:
    // Unit quaternion of the upper-left 3 x 3 rotation of m, built from its largest
    // diagonal combination; the identity when m holds a value that is not finite.
    static QQuaternion getRotate(const QMatrix4x4 &m);
};
