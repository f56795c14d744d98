#pragma once

#include <QVector3D>

// The trackball rings' cylinder: centre on the selection, radius and height in scene units.
struct TrelCylinder
{
    QVector3D center;
    float radius = 1.0f;
    float height = 1.0f;
};
