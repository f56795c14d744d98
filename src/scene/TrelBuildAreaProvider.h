#pragma once

#include <QVector3D>

// The build volume used to place new models: width (x), depth (y) and height (z) in mm of
// the first built-in printer of the current printer type. The printer store sits in a
// library above this one and implements it; it is read on every placement.
class TrelBuildAreaProvider
{
public:
    virtual ~TrelBuildAreaProvider() = default;
    virtual QVector3D buildArea() const = 0;
};
