/*
 * Checks how a support strategy thins its touch points in two steps: the lowest points against
 * each other, then face points against the touch points already accepted. The filters are called
 * directly on hand-made points through TestStrategy. Where results are compared, parameters and
 * input are set before the filter runs, and the outcome is read from touchPoints() or from the
 * list passed in. The lowest-point step is held both by small worked rows and by random clouds,
 * for which referenceLowest() must give the same points in the same order.
 */
#include "SupportStrategyTestAccess.h"
#include "TrelTestMain.h"

#include <random>

namespace {

using List = TrelCreateSupportStrategy::TouchPointList;

// thinned() varies only the body radius, which is the r of the thinning rules; facePoints() passes
// all four values. Fields not set here stay as Values creates them.
TrelSupportParam::Values valuesWith(float bodyRadius, float touchRadius = 0.5f,
                                    float spacing = 4.8f, float lift = 4.0f)
{
    TrelSupportParam::Values v;
    v.supportBodyRadius = bodyRadius;
    v.supportTouchPointRadius = touchRadius;
    v.supportPointSpace = spacing;
    v.modelLiftHeight = lift;
    return v;
}

// The thinning as its rules read, with list scans and removals.
List referenceLowest(List lowest, float r)
{
    QList<List> clusters;
    while (!lowest.isEmpty()) {
        // The middle element is the seed, so the input order decides the clusters. The size is
        // read anew each round: of 5 points index 2 goes first, and if it takes one neighbour, 3
        // remain and index 1 is next.
        const auto seed = lowest.takeAt(lowest.size() / 2);
        List cluster;
        cluster.append(seed);
        // Distance is measured to the seed alone, so two members of a cluster can lie almost 4 r
        // apart. The index stays put after a removal because the next element has moved into that
        // place.
        for (qsizetype i = 0; i < lowest.size();) {
            if (lowest[i]->getTouchPoint().distanceToPoint(seed->getTouchPoint()) < 2 * r)
                cluster.append(lowest.takeAt(i));
            else
                ++i;
        }
        clusters.append(cluster);
    }
    List accepted;
    for (const List &cluster : clusters) {
        auto candidate = cluster.first();
        // The seed comes first and the comparison is strict, so of equally low members the
        // earliest is chosen. A cluster with nothing below z = 1000 keeps its seed.
        float lowestZ = 1000.0f;
        for (const auto &p : cluster) {
            if (p->getTouchPoint().z() < lowestZ) {
                lowestZ = p->getTouchPoint().z();
                candidate = p;
            }
        }
        if (accepted.contains(candidate))
            continue;
        bool dropped = false;
        for (qsizetype i = 0; i < accepted.size();) {
            if (accepted[i]->getTouchPoint().distanceToPoint(candidate->getTouchPoint())
                < 1.3f * r) {
                // The casts cut off the fraction: 3.7 and 3.2 both count as 3 and the earlier
                // point stays, while 4.1 against 3.9 is 4 against 3. Here the higher whole number
                // wins, the reverse of the choice within a cluster.
                if (int(accepted[i]->getTouchPoint().z()) >= int(candidate->getTouchPoint().z())) {
                    dropped = true;
                    break;
                }
                // The scan goes on after a removal, as several accepted points can be close to the
                // candidate. The removal stands even if a later accepted point then drops the
                // candidate.
                accepted.removeAt(i);
                continue;
            }
            ++i;
        }
        if (!dropped)
            accepted.append(candidate);
    }
    return accepted;
}

List listOf(const QList<QVector3D> &positions)
{
    List points;
    for (const QVector3D &p : positions)
        points.append(touchAt(p));
    return points;
}

// Uses a new strategy per call, so no points carry over between rows. The survivors come back in
// the order they were accepted, and the rows' expected lists depend on that order.
QList<QVector3D> thinned(const QList<QVector3D> &input, float r = 1.0f)
{
    TestStrategy strategy;
    strategy.setParameters(valuesWith(r));
    strategy.setLowestPoints(listOf(input));
    strategy.filterLowestPoints();
    return positionsOf(strategy.touchPoints());
}

} // namespace

class tst_TouchPointFilters : public QObject
{
    Q_OBJECT
private slots:
    void lowestPoints_data();
    void lowestPoints();
    void lowestPointsMatchTheRules_data();
    void lowestPointsMatchTheRules();
    void facePoints_data();
    void facePoints();
    void facePointsCancel();
};

void tst_TouchPointFilters::lowestPoints_data()
{
    QTest::addColumn<QList<QVector3D>>("input");
    QTest::addColumn<QList<QVector3D>>("expected");

    // With r = 1: X is the middle element and seeds a cluster that takes A but not B, so
    // A and B are chosen by two clusters and lie closer than 1.3 r.
    const QVector3D x(-1.5f, 0, 4.5f);
    // Traced for 3.7 and 3.2: A is 1.7 from X, joins its cluster and is chosen as the lower one. B
    // is 2.9 from X and forms its own cluster. A and B are 1.21 apart, under 1.3, so the
    // whole-number heights decide.
    auto pair = [&](float za, float zb) { return QList<QVector3D>{{0, 0, za}, x, {1.1f, 0, zb}}; };
    QTest::newRow("3.7 then 3.2: the first accepted stays")
        << pair(3.7f, 3.2f) << QList<QVector3D>{{0, 0, 3.7f}};
    QTest::newRow("3.2 then 3.7: the first accepted stays")
        << pair(3.2f, 3.7f) << QList<QVector3D>{{0, 0, 3.2f}};
    QTest::newRow("4.1 then 3.9: 4.1 stays") << pair(4.1f, 3.9f) << QList<QVector3D>{{0, 0, 4.1f}};
    QTest::newRow("3.9 then 4.1: 4.1 stays")
        << pair(3.9f, 4.1f) << QList<QVector3D>{{1.1f, 0, 4.1f}};
    QTest::newRow("within 2 r of the seed: only the lowest")
        << QList<QVector3D>{{0, 0, 5}, {0.5f, 0, 4.5f}, {1, 0, 5.5f}}
        << QList<QVector3D>{{0.5f, 0, 4.5f}};
    // The seed is the middle element: another order, other clusters.
    QTest::newRow("seed P1 takes both neighbours")
        << QList<QVector3D>{{0, 0, 5}, {1.5f, 0, 5.1f}, {3, 0, 5.2f}}
        << QList<QVector3D>{{0, 0, 5}};
    // Index 1 is now (0, 0, 5). It takes the point 1.5 away, but the one at x = 3 is beyond 2 r
    // and survives as a cluster of its own.
    QTest::newRow("seed P0 leaves P2 alone")
        << QList<QVector3D>{{1.5f, 0, 5.1f}, {0, 0, 5}, {3, 0, 5.2f}}
        << QList<QVector3D>{{0, 0, 5}, {3, 0, 5.2f}};
    QTest::newRow("empty") << QList<QVector3D>{} << QList<QVector3D>{};
    // Comparisons with NaN are false, so no "nearer than" test could remove such a point; it has
    // to be rejected separately.
    QTest::newRow("not finite dropped")
        << QList<QVector3D>{{float(qQNaN()), 0, 1}, {0, 0, 2}} << QList<QVector3D>{{0, 0, 2}};
}

void tst_TouchPointFilters::lowestPoints()
{
    QFETCH(QList<QVector3D>, input);
    QFETCH(QList<QVector3D>, expected);
    QCOMPARE(thinned(input), expected);
}

void tst_TouchPointFilters::lowestPointsMatchTheRules_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<float>("radius");
    // The radius sets the reach of both steps: 2 r is 2, 4 and 0.6 in these rows, and 1.3 r is
    // 1.3, 2.6 and 0.39, over the same 60 x 60 area.
    QTest::newRow("noisy scan, 3000 minima") << 1 << 3000 << 1.0f;
    QTest::newRow("dense, 2000 minima") << 2 << 2000 << 2.0f;
    QTest::newRow("sparse, 500 minima") << 3 << 500 << 0.3f;
}

void tst_TouchPointFilters::lowestPointsMatchTheRules()
{
    QFETCH(int, seed);
    QFETCH(int, count);
    QFETCH(float, radius);
    // The order of the three draws in the call below and the distribution's algorithm are left to
    // the implementation, so positions can differ between toolchains. The test does not mind,
    // since both sides get the same list.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> xy(0.0f, 60.0f), z(2.0f, 9.0f);
    List points;
    for (int i = 0; i < count; ++i)
        points.append(touchAt(QVector3D(xy(random), xy(random), z(random))));

    TestStrategy strategy;
    strategy.setParameters(valuesWith(radius));
    strategy.setLowestPoints(points);
    strategy.filterLowestPoints();
    const List expected = referenceLowest(points, radius);
    QCOMPARE(strategy.touchPoints().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(strategy.touchPoints()[i], expected[i]);
}

void tst_TouchPointFilters::facePoints_data()
{
    QTest::addColumn<float>("touchRadius");
    QTest::addColumn<float>("spacing");
    QTest::addColumn<QVector3D>("facePoint");
    QTest::addColumn<bool>("kept");

    // Accepted touch point at (0, 0, 6); lift 4, so h = 4.5 with touch radius 0.5.
    // s = 2.1 x 0.5 = 1.05.
    QTest::newRow("nearer than s: removed") << 0.5f << 4.8f << QVector3D(1.0f, 0, 6) << false;
    // Pins the comparison as strict: only a distance below s removes a point.
    QTest::newRow("exactly s: stays") << 0.5f << 4.8f << QVector3D(1.05f, 0, 6) << true;
    // At 0.5 from the accepted point it is well inside s, so height alone keeps it: removal needs
    // z above h.
    QTest::newRow("at z exactly h: stays") << 0.5f << 4.8f << QVector3D(0, 0.5f, 4.5f) << true;
    QTest::newRow("below h: never removed") << 0.5f << 4.8f << QVector3D(0, 0, 4.4f) << true;
    // 2.1 x 3 = 6.3 above the spacing 2: the spacing is the distance.
    QTest::newRow("spacing the distance: inside") << 3.0f << 2.0f << QVector3D(1.9f, 0, 8) << false;
    // Would be inside 6.3, so it shows that the smaller distance counts. At z = 8 it is above h,
    // here 4 + 3 = 7, which leaves the decision to the distance.
    QTest::newRow("spacing the distance: outside") << 3.0f << 2.0f << QVector3D(2.1f, 0, 8) << true;
}

void tst_TouchPointFilters::facePoints()
{
    QFETCH(float, touchRadius);
    QFETCH(float, spacing);
    QFETCH(QVector3D, facePoint);
    QFETCH(bool, kept);

    TestStrategy strategy;
    strategy.setParameters(valuesWith(1.0f, touchRadius, spacing, 4.0f));
    // The accepted point gets the face point's own height, so their distance is purely horizontal
    // and equals the row's x or y offset.
    strategy.setTouchPoints(listOf({QVector3D(0, 0, facePoint.z())}));
    // The second point is far from the accepted one and must survive in each row, which shows that
    // a removal takes the right element.
    List faces = listOf({facePoint, QVector3D(40, 40, 9)});
    strategy.filterAllPoint(faces);
    QCOMPARE(faces.size(), kept ? 2 : 1);
    QCOMPARE(faces.last()->getTouchPoint(), QVector3D(40, 40, 9));
}

void tst_TouchPointFilters::facePointsCancel()
{
    TestStrategy strategy;
    strategy.setTouchPoints(listOf({QVector3D(0, 0, 6), QVector3D(9, 9, 6)}));
    // Set before the call, so that the filter finds the cancel while it works through the points.
    strategy.setTaskCanceled(true);
    List faces = listOf({QVector3D(0.2f, 0, 6)});
    QVERIFY_THROWS_EXCEPTION(TrelCreateSupports::WorkStatus, strategy.filterAllPoint(faces));
    // The sampling step catches it and returns normally with nothing added.
    strategy.generateFacePoints();
    // The two points are those set at the start.
    QCOMPARE(strategy.touchPoints().size(), 2);
}

TREL_TEST_GUILESS_MAIN(tst_TouchPointFilters)
#include "tst_touchpointfilters.moc"
