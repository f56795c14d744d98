#pragma once

#include <QPainterPath>

// The one layer-area function: the single-precision sum of the halved signed
// shoelace areas of the path's subpath polygons. Counter-clockwise polygons
// count positive, clockwise ones negative, so holes are subtracted.
float ComputePolygonArea(const QPainterPath &path);
