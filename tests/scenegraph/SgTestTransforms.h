#pragma once

#include "scenegraph/TrelWorldViewTransfrom.h"

#include <QMatrix4x4>
#include <QQuaternion>

#include <cmath>

namespace SgTestTransforms {

// q and -q are the same rotation; neither needs to be of unit length.
inline bool sameRotation(const QQuaternion &a, const QQuaternion &b)
{
    return std::fabs(std::fabs(QQuaternion::dotProduct(a.normalized(), b.normalized())) - 1.0f)
           < 1e-5f;
}

inline QMatrix4x4 cameraMatrix(const TrelWorldViewTransfrom &camera)
{
    QMatrix4x4 m;
    camera.computeLocalToWorldMatrix(m);
    return m;
}

} // namespace SgTestTransforms
