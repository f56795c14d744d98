/*
 * Tests the rules behind the view's surface tools: turning a face down, the brush outline, growing
 * a region over a mesh, filling a lasso, fitting a plane through three points and limiting a
 * helper plane. Most are free functions given small inputs, with the expected values written as
 * constants or worked out separately. The region tests first prepare a half-edge mesh, because the
 * walk leaves its flags in that array and a later walk sees them. The last test drives a lasso
 * object, which has its window rectangle, projection and mouse points set before it builds an
 * outline.
 */
#include "SurfaceTestMeshes.h"
#include "TrelTestMain.h"

#include "view/TrelDragPolygon.h"
#include "view/TrelSurfaceToolRules.h"

#include <QSet>

using namespace TrelSurfaceToolRules;

namespace {

// An absolute distance, not a relative one, so it also works when the expected vector is zero, as
// for the points on one line. Callers pass a wider eps where float error has built up.
bool surfaceNear(const QVector3D &a, const QVector3D &b, float eps = 1e-4f)
{
    return (a - b).length() <= eps;
}

QString surfaceText(const QVector3D &v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

// The triangles (first corners) of a corner list, checking that it holds whole triangles.
QSet<int> surfaceTriangles(const QList<int> &corners, bool *whole = nullptr)
{
    QSet<int> triangles;
    // Checked first so that corners[i + 1] and corners[i + 2] below stay inside the list. An empty
    // list counts as whole and gives an empty set.
    bool ok = corners.size() % 3 == 0;
    for (qsizetype i = 0; ok && i < corners.size(); i += 3) {
        const int t = corners[i];
        // Corner numbers run in threes, so 6, 7, 8 is a triangle while 7, 8, 9 is not. The first
        // bad triple ends the loop, which leaves the set short. A triangle listed twice goes
        // unnoticed, since the set merges it.
        ok = t % 3 == 0 && corners[i + 1] == t + 1 && corners[i + 2] == t + 2;
        triangles.insert(t);
    }
    if (whole)
        *whole = ok;
    return triangles;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot with a partner ending in _data runs
// once per row of that partner, and the values of a row must follow the order and types of its
// addColumn calls.
class tst_SurfaceRules : public QObject
{
    Q_OBJECT
private slots:
    void faceDown_data();
    void faceDown();
    void brushCircle_data();
    void brushCircle();
    void growRegionOnGrid();
    void growRegionLargeBrushOnDenseScan();
    void growRegionBadSeed();
    void lassoMaskWinding();
    void planeOfThreePoints_data();
    void planeOfThreePoints();
    void lowestPointTakesTheLater();
    void helperPlaneClamp_data();
    void helperPlaneClamp();
    void upsideDownTest();
    void dragPolygonPoints();
};

void tst_SurfaceRules::faceDown_data()
{
    QTest::addColumn<QVector3D>("localNormal");
    QTest::addColumn<int>("mirror");
    QTest::addColumn<QQuaternion>("attitude");
    const QQuaternion tilt = QQuaternion::fromAxisAndAngle(1, 0.3f, 0, 35);
    // Exactly opposite to the target: the cross product of the two directions is zero, so it gives
    // no axis to turn about.
    QTest::newRow("top face") << QVector3D(0, 0, 1) << 0 << QQuaternion();
    QTest::newRow("side face, tilted") << QVector3D(1, 0, 0) << 0 << tilt;
    QTest::newRow("mirrored in x") << QVector3D(1, 0, 0) << 1 << tilt;
    // The mirror is a bit mask with x as 1, y as 2 and z as 4, so 3 flips both x and y.
    QTest::newRow("mirrored in y and x") << QVector3D(0, 1, 0) << 3 << tilt;
    QTest::newRow("mirrored in z") << QVector3D(0, 0.6f, 0.8f) << 4 << tilt;
    // The face already points down, so the turn must leave it there.
    QTest::newRow("already down") << QVector3D(0, 0, -1) << 0 << QQuaternion();
}

void tst_SurfaceRules::faceDown()
{
    QFETCH(QVector3D, localNormal);
    QFETCH(int, mirror);
    QFETCH(QQuaternion, attitude);
    // A model's frame is mirror x attitude: the world normal of the face before and after
    // the turn goes on top of the attitude.
    const QMatrix4x4 flip = mirrorMatrix(mirror);
    const QVector3D world = flip.mapVector(attitude.rotatedVector(localNormal));
    // The turn is applied inside the mirror, so it cannot be found from the world normal alone.
    // With z mirrored, for example, the turned normal must point to +z before the flip for the
    // face to end up at -z.
    const QQuaternion q = faceDownRotation(world, mirror);
    const QVector3D after = flip.mapVector((q * attitude).rotatedVector(localNormal));
    QVERIFY2(surfaceNear(after, QVector3D(0, 0, -1)), qPrintable(surfaceText(after)));
}

void tst_SurfaceRules::brushCircle_data()
{
    QTest::addColumn<QVector3D>("normal");
    QTest::newRow("up") << QVector3D(0, 0, 1);
    QTest::newRow("down") << QVector3D(0, 0, -1);
    QTest::newRow("tilted") << QVector3D(0.3f, -0.5f, 0.81f).normalized();
    QTest::newRow("horizontal") << QVector3D(0.6f, 0.8f, 0);
    // The rows include normals along an axis, where a helper axis chosen for the circle's plane
    // could be parallel to the normal and give a zero cross product.
    QTest::newRow("along x") << QVector3D(1, 0, 0);
}

void tst_SurfaceRules::brushCircle()
{
    QFETCH(QVector3D, normal);
    const QVector3D hit(3, -4, 7);
    // The namespace is spelled out because the test slot of the same name would otherwise be found
    // first.
    const QList<QVector3D> circle = TrelSurfaceToolRules::brushCircle(hit, normal, 5.0f);
    // One point per degree plus the first one again, which closes the outline.
    QCOMPARE(circle.size(), 361);
    QCOMPARE(circle.last(), circle.first());
    // The circle floats half a unit off the surface along the normal: for the row "up" its centre
    // is (3, -4, 7.5).
    const QVector3D centre = hit + 0.5f * normal;
    for (const QVector3D &p : circle) {
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()));
        // The size of 5 acts as a diameter: half of it plus 0.2 gives the radius of 2.7.
        QVERIFY2(std::abs((p - centre).length() - 2.7f) < 1e-4f, qPrintable(surfaceText(p)));
        QVERIFY(std::abs(QVector3D::dotProduct(p - centre, normal)) < 1e-4f);
    }
    // One degree apart, all the way round.
    QVERIFY(surfaceNear(circle.at(180), 2 * centre - circle.first(), 1e-3f));
    // Neighbours are a chord apart, nearly the radius times one degree in radians: 2.7 * 0.017453
    // is about 0.047. Together with the opposite point above, this rules out a circle that is run
    // through twice or unevenly.
    QVERIFY(std::abs((circle.at(1) - circle.at(0)).length() - 2.7f * 0.017453f) < 1e-3f);
}

void tst_SurfaceRules::growRegionOnGrid()
{
    // 40 x 40 cells of 1 mm; the seed triangle lies at the centre.
    const SurfaceTest::Surface s = SurfaceTest::grid(40, 1.0f);
    QSharedPointer<TrelModelData> mesh = SurfaceTest::prepared(s);
    std::vector<HalfEdge> &edges = *mesh->getHalfEdgeArray();
    const int cell = 20 * 40 + 20;
    // A cell has two triangles and so six corners: cell 820, in row 20 and column 20, starts at
    // corner 4920.
    const unsigned int seed = unsigned(cell * 6);
    const QVector3D g = (s.vertices[int(s.indices[seed])] + s.vertices[int(s.indices[seed + 1])]
                         + s.vertices[int(s.indices[seed + 2])])
                        / 3.0f;
    QList<int> marked, border;
    // Distances are measured from the triangle's centroid, the same point the loop below uses to
    // work out which triangles to expect.
    growRegion(s.vertices, edges, g, seed, 2.5f, marked, border);
    bool whole = false;
    const QSet<int> reached = surfaceTriangles(marked, &whole);
    QVERIFY(whole);
    QVERIFY(reached.contains(int(seed)));
    QVERIFY(!border.isEmpty());
    for (qsizetype t = 0; t < s.indices.size(); t += 3) {
        // The nearest corner gives the upper limit of the region and the farthest the lower limit.
        // Triangles that straddle the radius may fall either way, so the test does not tie down
        // the exact edge.
        float nearest = 1e9f, farthest = 0;
        for (int k = 0; k < 3; ++k) {
            const float d = (s.vertices[int(s.indices[t + k])] - g).length();
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
        // Reached only through a corner within the radius; a triangle wholly inside it
        // is reached through its neighbours.
        if (reached.contains(int(t)) && t != qsizetype(seed))
            QVERIFY2(nearest < 2.5f, qPrintable(QString::number(t)));
        if (farthest < 2.5f)
            QVERIFY2(reached.contains(int(t)), qPrintable(QString::number(t)));
    }
    // The flags stay: a second walk from the same seed adds nothing.
    QList<int> again, rim;
    growRegion(s.vertices, edges, g, seed, 2.5f, again, rim);
    // Not even the seed triangle is listed again, so a stroke made of several walks gets no
    // triangle twice.
    QVERIFY(again.isEmpty());
}

void tst_SurfaceRules::growRegionLargeBrushOnDenseScan()
{
    // 500 000 triangles and a 40 mm brush: the walk reaches almost all of them, far deeper
    // than a call stack would take.
    const SurfaceTest::Surface s = SurfaceTest::dome(500);
    // 500 by 500 cells, two triangles each, three corners each.
    QCOMPARE(s.indices.size(), 1500000);
    QSharedPointer<TrelModelData> mesh = SurfaceTest::prepared(s);
    QList<int> marked, border;
    const unsigned int seed = unsigned((250 * 500 + 250) * 6);
    // The start point is a corner of the seed triangle itself, so the seed lies well within the
    // radius.
    growRegion(s.vertices, *mesh->getHalfEdgeArray(), s.vertices[int(s.indices[seed])], seed, 20.0f,
               marked, border);
    const QSet<int> reached = surfaceTriangles(marked);
    // The whole flag is not asked for, but a broken triple would end the count early and fail here
    // too. The bound is loose on purpose of the dome's rim, where triangles may lie beyond the
    // radius.
    QVERIFY2(reached.size() > 300000, qPrintable(QString::number(reached.size())));
}

void tst_SurfaceRules::growRegionBadSeed()
{
    const SurfaceTest::Surface s = SurfaceTest::grid(4, 1.0f);
    QSharedPointer<TrelModelData> mesh = SurfaceTest::prepared(s);
    std::vector<HalfEdge> &edges = *mesh->getHalfEdgeArray();
    QList<int> marked, border;
    // One past the last half edge is the smallest seed out of range; it must leave both lists
    // empty.
    growRegion(s.vertices, edges, QVector3D(), unsigned(edges.size()), 5.0f, marked, border);
    QVERIFY(marked.isEmpty() && border.isEmpty());
    // A vertex index beyond the vertices stops the walk there instead of reading it.
    for (HalfEdge &e : edges)
        e.vertex = 1000;
    growRegion(s.vertices, edges, QVector3D(), 0, 5.0f, marked, border);
    // The seed triangle is marked even though its corners cannot be read, and the border gets
    // three entries. This also shows that the refused walk above set no flag on it.
    QCOMPARE(marked, (QList<int>{0, 1, 2}));
    QCOMPARE(border.size(), 3);
}

void tst_SurfaceRules::lassoMaskWinding()
{
    // A five-pointed star drawn in one stroke: the winding rule fills its centre too.
    const QPoint c(50, 40);
    QList<QPoint> star;
    for (int i = 0; i < 5; ++i) {
        // Steps of 144 degrees starting at the top, since image rows grow downwards: (50, 10),
        // (68, 64), (21, 31), (79, 31), (32, 64). Skipping every second tip makes the stroke cross
        // itself.
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star << c + QPoint(int(std::lround(30 * std::cos(a))), int(std::lround(30 * std::sin(a))));
    }
    const QImage mask = lassoMask(star, QSize(100, 80));
    QCOMPARE(mask.size(), QSize(100, 80));
    // The outline goes round the centre twice. An odd-even fill would count that as outside and
    // leave the centre white.
    QCOMPARE(mask.pixel(c), qRgb(0, 0, 0));
    QCOMPARE(mask.pixel(50, 14), qRgb(0, 0, 0)); // inside the top point
    QCOMPARE(mask.pixel(2, 2), qRgb(255, 255, 255));
    QCOMPARE(mask.pixel(50, 78), qRgb(255, 255, 255));
    // Fewer than three points enclose nothing.
    const QImage line = lassoMask({QPoint(1, 1), QPoint(90, 70)}, QSize(100, 80));
    // At x = 45 the stroke from (1, 1) to (90, 70) passes y = 35.1, so this pixel lies on the line
    // and still stays white.
    QCOMPARE(line.pixel(45, 35), qRgb(255, 255, 255));
}

void tst_SurfaceRules::planeOfThreePoints_data()
{
    QTest::addColumn<QVector3D>("p0");
    QTest::addColumn<QVector3D>("p1");
    QTest::addColumn<QVector3D>("p2");
    QTest::addColumn<QVector3D>("down");
    const QVector3D a(0, 0, 5), b(10, 0, 5), c(0, 10, 7);
    // Here the cross product is (0, -20, 100), so z is positive and the expected normal is its
    // negative, about (0, 0.196, -0.981). Both drawing orders must give that one.
    const QVector3D n = QVector3D::crossProduct(a - b, a - c).normalized();
    const QVector3D expected = n.z() > 0 ? -n : n;
    QTest::newRow("anticlockwise") << a << b << c << expected;
    QTest::newRow("clockwise") << a << c << b << expected;
    QTest::newRow("level") << QVector3D(0, 0, 2) << QVector3D(5, 0, 2) << QVector3D(0, 5, 2)
                           << QVector3D(0, 0, -1);
    // Points that span no plane give a zero vector, not NaN from dividing by a zero length.
    QTest::newRow("on one line") << QVector3D(0, 0, 0) << QVector3D(1, 1, 1) << QVector3D(3, 3, 3)
                                 << QVector3D(0, 0, 0);
    QTest::newRow("one point") << a << a << a << QVector3D(0, 0, 0);
}

void tst_SurfaceRules::planeOfThreePoints()
{
    QFETCH(QVector3D, p0);
    QFETCH(QVector3D, p1);
    QFETCH(QVector3D, p2);
    QFETCH(QVector3D, down);
    const QVector3D n = planeNormal(p0, p1, p2, true);
    QVERIFY2(surfaceNear(n, down), qPrintable(surfaceText(n)));
    // Without the turn the order of the points decides.
    const QVector3D raw = planeNormal(p0, p1, p2, false);
    // Either sign passes, so this checks the direction of the line but not which order of points
    // gives which side.
    QVERIFY(surfaceNear(raw, down) || surfaceNear(raw, -down));
}

void tst_SurfaceRules::lowestPointTakesTheLater()
{
    // The result is an index, not a point. Points 1 and 2 tie at z = 1 and the later one wins.
    QCOMPARE(lowestPoint({QVector3D(0, 0, 3), QVector3D(1, 0, 1), QVector3D(2, 0, 1)}), 2);
    QCOMPARE(lowestPoint({QVector3D(0, 0, 0), QVector3D(1, 0, 1), QVector3D(2, 0, 4)}), 0);
    // With no points there is no index to give, so callers must check for -1.
    QCOMPARE(lowestPoint({}), -1);
}

void tst_SurfaceRules::helperPlaneClamp_data()
{
    QTest::addColumn<float>("z");
    QTest::addColumn<float>("clamped");
    QTest::newRow("inside") << 12.5f << 12.5f;
    // The plane stays 0.1 inside the box at either end, so a box from 0 to 20 allows 0.1 to 19.9.
    // The rows exactly at the ends are moved inwards as well.
    QTest::newRow("above") << 25.0f << 19.9f;
    QTest::newRow("at the top") << 20.0f << 19.9f;
    QTest::newRow("below") << -3.0f << 0.1f;
    QTest::newRow("at the bottom") << 0.0f << 0.1f;
}

void tst_SurfaceRules::helperPlaneClamp()
{
    QFETCH(float, z);
    QFETCH(float, clamped);
    const TrelBoundingBoxf scan(-10, -5, 0, 10, 5, 20);
    QCOMPARE(clampHelperHeight(z, scan), clamped);
    // The scale fits a quarter of the box's extent plus 0.2: 20 / 4 + 0.2 in x and 10 / 4 + 0.2 in
    // y. The z scale stays 1.
    QCOMPARE(helperPlaneScale(scan), QVector3D(5.2f, 2.7f, 1.0f));
}

void tst_SurfaceRules::upsideDownTest()
{
    const TrelBoundingBoxf scan(-10, -5, 0, 10, 5, 20);
    QVERIFY(pointsInLowerHalf(3.0f, scan));
    QVERIFY(!pointsInLowerHalf(15.0f, scan));
    // The middle of a box from 0 to 20 is 10, and a height exactly there does not count as lower.
    QVERIFY(!pointsInLowerHalf(10.0f, scan));
}

void tst_SurfaceRules::dragPolygonPoints()
{
    TrelDragPolygon lasso(false);
    QCOMPARE(lasso.lensMode(), 0);
    lasso.setVisible(true);
    QVERIFY(!lasso.getVisible()); // nothing to show yet
    lasso.setWindowRect(QRect(0, 0, 200, 100));
    QMatrix4x4 ortho;
    // One unit per pixel, so the outline can be checked in mouse coordinates with only the rows
    // turned over.
    ortho.ortho(0, 200, 0, 100, -1, 1);
    lasso.setProjectMatrix(ortho);
    lasso.setMouseStartPoint(QPoint(10, 10));
    lasso.setMouseEndPoint(QPoint(10, 10));
    lasso.setMouseEndPoint(QPoint(10, 11)); // one pixel: kept
    lasso.setMouseEndPoint(QPoint(11, 11));
    // A repeat of the last point is dropped, like the second (10, 10) above, so six calls leave
    // four points.
    lasso.setMouseEndPoint(QPoint(11, 11));
    lasso.setMouseEndPoint(QPoint(40, 60));
    QCOMPARE(lasso.mousePoints(),
             (QList<QPoint>{QPoint(10, 10), QPoint(10, 11), QPoint(11, 11), QPoint(40, 60)}));
    // A QRect made of two corners includes both, so this one is 31 wide and 51 high.
    QCOMPARE(lasso.mouseBounds(), QRect(QPoint(10, 10), QPoint(40, 60)));
    lasso.build();
    QCOMPARE(lasso.vertices().size(), 4);
    // Widget rows count down from the top, so the outline shows where the mouse went; it
    // lies on the near plane.
    QVERIFY2(surfaceNear(lasso.vertices().at(0), QVector3D(10, 90, 1), 1e-3f),
             qPrintable(surfaceText(lasso.vertices().at(0))));
    // The last mouse point, (40, 60), comes out at row 100 - 60 = 40. With the near value at -1,
    // the near plane lies at z = 1.
    QVERIFY(surfaceNear(lasso.vertices().at(3), QVector3D(40, 40, 1), 1e-3f));
    // The same call that was refused at the start works now that an outline exists.
    lasso.setVisible(true);
    QVERIFY(lasso.getVisible());
    lasso.clearMouseMovePoint();
    QVERIFY(lasso.mousePoints().isEmpty() && lasso.vertices().isEmpty());
    QVERIFY(lasso.getFboImage().isNull());
}

TREL_TEST_GUI_MAIN(tst_SurfaceRules)
#include "tst_surfacerules.moc"
