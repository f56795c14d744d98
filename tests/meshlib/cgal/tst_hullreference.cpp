/*
 * Compares Geometry::convex_hull with CGAL's 2D hull on random point sets, corner by corner. Each
 * point carries its input number as z, which shows whether the hull keeps a point's height with
 * its x and y.
 */
#include "TrelTestMain.h"

#include "meshlib/Geometry.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/convex_hull_2.h>

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using HullKernel = CGAL::Exact_predicates_inexact_constructions_kernel;

} // namespace

class tst_HullReference : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithCgal();
};

void tst_HullReference::agreesWithCgal()
{
    // The fixed seed gives the same sets on every run, so a failing round can be repeated.
    QRandomGenerator random(1218u);
    for (int round = 0; round < 1000; ++round) {
        // The upper bound is exclusive: sets have 3 to 199 points, spread over 1 unit in even
        // rounds and 500 in odd ones.
        const int count = int(random.bounded(3, 200));
        const double extent = round % 2 == 0 ? 1.0 : 500.0;
        Slic3r::Pointf3s points;
        std::vector<HullKernel::Point_2> reference;
        for (int i = 0; i < count; ++i) {
            const double x = (random.generateDouble() - 0.5) * extent;
            const double y = (random.generateDouble() - 0.5) * extent;
            points.emplace_back(x, y, double(i));
            reference.emplace_back(x, y);
        }
        const Slic3r::Pointf3s hull = Slic3r::Geometry::convex_hull(points);
        std::vector<HullKernel::Point_2> expected;
        CGAL::convex_hull_2(reference.begin(), reference.end(), std::back_inserter(expected));

        QCOMPARE(hull.size(), expected.size());
        // Both run counter-clockwise; start the reference where ours starts.
        const auto start = std::find_if(expected.begin(), expected.end(), [&](const auto &p) {
            return p.x() == hull.front().x() && p.y() == hull.front().y();
        });
        // Without this check a missing start point would pass end() to rotate and leave the order
        // as it was.
        QVERIFY(start != expected.end());
        std::rotate(expected.begin(), start, expected.end());
        for (size_t i = 0; i < hull.size(); ++i) {
            QCOMPARE(hull[i].x(), expected[i].x());
            QCOMPARE(hull[i].y(), expected[i].y());
            // z rides along with its point.
            const auto source = std::find_if(points.begin(), points.end(), [&](const auto &p) {
                // Exact comparison finds the source because a hull corner is expected to be an
                // input point, not a computed one.
                return p.x() == hull[i].x() && p.y() == hull[i].y();
            });
            QCOMPARE(hull[i].z(), source->z());
        }
    }
}

TREL_TEST_GUILESS_MAIN(tst_HullReference)
#include "tst_hullreference.moc"
