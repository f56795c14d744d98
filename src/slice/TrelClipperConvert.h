#pragma once

#include <clipper.hpp>

#include <QPolygonF>

// Layer millimetres to Clipper's 0.01 mm, rounded down. False, with the path left
// partly filled, when a point is not finite or lies beyond Clipper's integer range.
// dropLast leaves out the closing repeat of a layer polygon.
bool trelLayerPolygonToClipper(const QPolygonF &polygon, bool dropLast, ClipperLib::Path &path);
