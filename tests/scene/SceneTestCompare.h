#pragma once

#include <QVector3D>

namespace SceneTestCompare {

// Positions equal to well within the float error of a few transforms.
inline bool near(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-4f;
}

} // namespace SceneTestCompare
