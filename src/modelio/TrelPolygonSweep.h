#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Triangulates closed plane loops by one sweep (monotone pieces, then each
// piece by its two chains), in O(n log n) for loops of any shape: combs,
// spirals, many holes. The area filled is the even-odd area of the loops,
// which is the nonzero area for loops that nest with alternating turns, as the
// boundaries of a solid's section do.
//
// The loops must not cross or touch one another or themselves: the sweep finds
// the first such contact and stops with Crossing, so a self-crossing outline
// costs no more than an honest one. Repeated consecutive points are dropped;
// any other two points at the same place count as a contact.
namespace TrelPolygonSweep {

struct Point
{
    double x = 0.0;
    double y = 0.0;
};

enum class Result { Done, Crossing, Canceled };

// loops hold indices into points. Triangles are appended as index triples,
// counter-clockwise in the plane; a loop of n usable points in a region of h
// holes gives n + 2h - 2 triangles. On Crossing or Canceled nothing is
// appended. canceled, when set, is polled every few thousand steps.
Result triangulate(const std::vector<Point> &points,
                   const std::vector<std::vector<uint32_t>> &loops,
                   std::vector<uint32_t> &triangles,
                   const std::function<bool()> &canceled = std::function<bool()>());

} // namespace TrelPolygonSweep
