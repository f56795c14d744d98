#pragma once

#include <QList>
#include <QVector3D>

// The optimal oriented bounding box of a point set, computed by CGAL on the points' convex
// hull. The result is CGAL's eight corners in CGAL's own order (c0 - c1, c1 - c2 and
// c0 - c5 are three perpendicular edges), or empty for fewer than four points, where no
// box exists; CGAL is not asked then.
//
// The search is randomised. seed < 0 takes CGAL's default generator (seeded from the
// clock); any other seed gives a repeatable box.
QList<QVector3D> trelOptimalBoundingBox(const QList<QVector3D> &points, int seed = -1);
