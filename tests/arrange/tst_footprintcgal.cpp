/*
 * Compares generateProjectPath with CGAL's convex hull on seeded random vertices under a turn, a
 * scale and a mirror. Both sides start from the same mesh vertices and the same placed copy, so a
 * difference lies in the projection or the hull, not in the input.
 */
#include "ArrangeTestMeshes.h"
#include "TrelTestMain.h"
#include "arrange/TrelGenerateNFP.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/convex_hull_2.h>

#include <QRandomGenerator>

#include <iterator>
#include <vector>

namespace {

using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalPoint = CgalKernel::Point_2;

} // namespace

// The footprint against CGAL's hull of the same transformed vertices.
class tst_FootprintCgal : public QObject
{
    Q_OBJECT
private slots:
    void matchesConvexHull_data();
    void matchesConvexHull();
};

void tst_FootprintCgal::matchesConvexHull_data()
{
    QTest::addColumn<QQuaternion>("attitude");
    QTest::addColumn<QVector3D>("scale");
    QTest::addColumn<int>("mirror");
    // The seeds in the rows carry the suffix u because a value's type has to match its column.
    QTest::addColumn<quint32>("seed");
    QTest::newRow("turned about three axes, scaled")
        << QQuaternion::fromEulerAngles(31, 47, -12) << QVector3D(1.5f, 0.7f, 2.0f) << 0 << 7u;
    // 5 is 1 + 4, the mirror bits of x and z.
    QTest::newRow("turned, scaled and mirrored in x and z")
        << QQuaternion::fromEulerAngles(-63, 12, 140) << QVector3D(0.4f, 3.0f, 1.0f) << 5 << 11u;
}

void tst_FootprintCgal::matchesConvexHull()
{
    QFETCH(QQuaternion, attitude);
    QFETCH(QVector3D, scale);
    QFETCH(int, mirror);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QList<QVector3D> vertices;
    for (int i = 0; i < 2000; ++i)
        vertices << QVector3D(float(random.bounded(40.0) - 20.0), float(random.bounded(18.0) - 9.0),
                              float(random.bounded(15.0)));
    // The mesh has no triangles; the outline depends on the vertices alone.
    const auto placed = ArrangeTest::place(ArrangeTest::meshOf(vertices, {}, false),
                                           QVector3D(12, -3, 4), attitude, scale, mirror);
    const TrelArrangeModel copy = placed.copy();
    const QList<QPointF> footprint = TrelGenerateNFP::generateProjectPath(copy);

    std::vector<CgalPoint> points;
    // Mapped in float and then widened to double, so that CGAL receives the coordinates as the
    // model's own matrix yields them.
    const QMatrix4x4 matrix = copy.shapeMatrix();
    for (const QVector3D &v : vertices) {
        const QVector3D p = matrix.map(v);
        points.emplace_back(double(p.x()), double(p.y()));
    }
    // The hull picks from the input points and constructs no new ones, so the kernel's inexact
    // constructions do not alter the coordinates.
    std::vector<CgalPoint> hull;
    CGAL::convex_hull_2(points.begin(), points.end(), std::back_inserter(hull));
    QVERIFY(hull.size() >= 3);
    // One more than the hull, since the footprint repeats its first point to close the ring.
    QCOMPARE(footprint.size(), qsizetype(hull.size() + 1));
    QCOMPARE(footprint.first(), footprint.last());
    // CGAL starts its counter-clockwise hull at the least x too.
    for (size_t i = 0; i < hull.size(); ++i) {
        QCOMPARE(footprint[qsizetype(i)].x(), hull[i].x());
        QCOMPARE(footprint[qsizetype(i)].y(), hull[i].y());
    }
}

TREL_TEST_GUILESS_MAIN(tst_FootprintCgal)
#include "tst_footprintcgal.moc"
