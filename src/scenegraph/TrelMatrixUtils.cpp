/*
 * Turns the rotation part of a matrix into a quaternion by solving for its largest component first
 * and deriving the other three from sums and differences of mirrored entries.
 */
#include "scenegraph/TrelMatrixUtils.h"

#include <cmath>

QQuaternion TrelMatrixUtils::getRotate(const QMatrix4x4 &m)
{
    const float m00 = m(0, 0), m01 = m(0, 1), m02 = m(0, 2);
    const float m10 = m(1, 0), m11 = m(1, 1), m12 = m(1, 2);
    const float m20 = m(2, 0), m21 = m(2, 1), m22 = m(2, 2);

    // For a pure rotation each is four times the square of one component. The four always add up
    // to 4, so the largest is at least 1.
    const float tw = 1.0f + m00 + m11 + m22;
    const float tx = 1.0f + m00 - m11 - m22;
    const float ty = 1.0f - m00 + m11 - m22;
    const float tz = 1.0f - m00 - m11 + m22;

    // Building from the largest of the four keeps the division well away from zero.
    float w, x, y, z;
    if (tw >= tx && tw >= ty && tw >= tz) {
        const float s = 0.5f / std::sqrt(tw);
        w = 0.25f / s;
        x = (m21 - m12) * s;
        y = (m02 - m20) * s;
        z = (m10 - m01) * s;
    } else if (tx >= ty && tx >= tz) {
        const float s = 0.5f / std::sqrt(tx);
        x = 0.25f / s;
        y = (m01 + m10) * s;
        z = (m02 + m20) * s;
        w = (m21 - m12) * s;
    } else if (ty >= tz) {
        const float s = 0.5f / std::sqrt(ty);
        y = 0.25f / s;
        x = (m01 + m10) * s;
        z = (m12 + m21) * s;
        w = (m02 - m20) * s;
    } else {
        // A half turn about z has diagonal -1, -1, 1: tz is 4 and the others 0, so s is 0.25 and z
        // is 1.
        const float s = 0.5f / std::sqrt(tz);
        z = 0.25f / s;
        x = (m02 + m20) * s;
        y = (m12 + m21) * s;
        w = (m10 - m01) * s;
    }

    QQuaternion q(w, x, y, z);
    const float length = q.length();
    if (!std::isfinite(length) || length == 0.0f)
        return QQuaternion();
    return q / length;
}
