/*
 * Boxes a transformed box by mapping its eight corners, chosen by the bits of i: 5 (binary 101)
 * takes max.x, min.y, max.z.
 */
#include "meshlib/BoundingBox.h"

namespace Slic3r {

BoundingBoxf3 BoundingBoxf3::transformed(const Transform3d &t) const
{
    std::vector<Vec3d> corners;
    corners.reserve(8);
    for (int i = 0; i < 8; ++i)
        corners.emplace_back(t
                             * Vec3d(i & 1 ? max.x() : min.x(), i & 2 ? max.y() : min.y(),
                                     i & 4 ? max.z() : min.z()));
    return BoundingBoxf3(corners);
}

} // namespace Slic3r
