#pragma once

#include "scene/TrelBuildAreaProvider.h"

// The build volume the instance manager places new models in: that of the first built-in
// printer of the current printer type, read from the store on every call so that a
// printer change reaches the next placement.
class TrelPrinterBuildAreaProvider : public TrelBuildAreaProvider
{
public:
    QVector3D buildArea() const override;
};
