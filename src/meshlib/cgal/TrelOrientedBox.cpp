// The box search solves its small eigen problems with Eigen, which CGAL only offers when
// told that Eigen is there.
#ifndef CGAL_EIGEN3_ENABLED
#define CGAL_EIGEN3_ENABLED
#endif

#include "meshlib/TrelOrientedBox.h"

#include "meshlib/cgal/TrelCgalTypes.h"

#include <CGAL/optimal_bounding_box.h>

#include <array>
#include <cmath>
#include <vector>

QList<QVector3D> trelOptimalBoundingBox(const QList<QVector3D> &points, int seed)
{
    std::vector<TrelCgal::Point> input;
    input.reserve(size_t(points.size()));
    for (const QVector3D &p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            return {};
        input.emplace_back(double(p.x()), double(p.y()), double(p.z()));
    }
    // CGAL would only complain on the standard error stream and leave the output unset.
    if (input.size() < 4)
        return {};
    std::array<TrelCgal::Point, 8> corners;
    try {
        if (seed < 0)
            CGAL::oriented_bounding_box(input, corners, CGAL::parameters::use_convex_hull(true));
        else
            CGAL::oriented_bounding_box(input, corners,
                                        CGAL::parameters::use_convex_hull(true).random_seed(
                                            static_cast<unsigned int>(seed)));
    } catch (...) {
        return {};
    }
    QList<QVector3D> out;
    out.reserve(8);
    for (const TrelCgal::Point &c : corners)
        out.append(QVector3D(float(c.x()), float(c.y()), float(c.z())));
    return out;
}
