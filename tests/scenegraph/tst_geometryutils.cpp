/*
 * Checks plane, triangle and sphere intersection helpers against shapes whose answers can be
 * worked out by hand. Qt Test pairs a slot with the _data slot of the same name and runs it once
 * per table row, with the columns fetched by name. Where a miss must leave the output alone, the
 * output is preset to a value that a hit would not give. The triangle rows put one point through
 * several inside tests, because these differ in the margin they allow.
 */
#include "TrelTestMain.h"
#include "scenegraph/TrelGeometryUtils.h"

#include <limits>

class tst_GeometryUtils : public QObject
{
    Q_OBJECT
private slots:
    void planeLine_data();
    void planeLine();
    void triangleForms_data();
    void triangleForms();
    void insideTriangle2D_data();
    void insideTriangle2D();
    void sphereLine();
};

void tst_GeometryUtils::planeLine_data()
{
    QTest::addColumn<QVector4D>("plane");
    QTest::addColumn<QVector3D>("p1");
    QTest::addColumn<QVector3D>("p2");
    QTest::addColumn<bool>("hit");
    QTest::addColumn<QVector3D>("expected");

    const QVector4D z2(0, 0, 1, -2); // z = 2
    QTest::newRow("vertical line")
        << z2 << QVector3D(1, 1, 0) << QVector3D(1, 1, 5) << true << QVector3D(1, 1, 2);
    // The line reaches z = 2 at parameter (2 - 5) / (6 - 5) = -3, which still counts as a hit: the
    // parameter is not limited to 0..1.
    QTest::newRow("beyond the segment still meets the line")
        << z2 << QVector3D(0, 0, 5) << QVector3D(0, 0, 6) << true << QVector3D(0, 0, 2);
    // Rows without a hit expect the preset (9, 9, 9) back, so the output must stay unwritten.
    QTest::newRow("parallel") << z2 << QVector3D(0, 0, 0) << QVector3D(5, 0, 0) << false
                              << QVector3D(9, 9, 9);
    // The limit is on the unnormalised product: a short segment counts as parallel.
    QTest::newRow("short segment below the limit")
        << z2 << QVector3D(0, 0, 0) << QVector3D(0, 0, 0.0009f) << false << QVector3D(9, 9, 9);
    QTest::newRow("identical points")
        << z2 << QVector3D(1, 1, 1) << QVector3D(1, 1, 1) << false << QVector3D(9, 9, 9);
}

void tst_GeometryUtils::planeLine()
{
    QFETCH(QVector4D, plane);
    QFETCH(QVector3D, p1);
    QFETCH(QVector3D, p2);
    QFETCH(bool, hit);
    QFETCH(QVector3D, expected);

    QVector3D out(9, 9, 9);
    QCOMPARE(TrelGeometryUtils::getPlaneLineIntersection(plane, p1, p2, out), hit);
    QVERIFY(qFuzzyCompare(out, expected));

    // The point-normal form is the same plane.
    QVector3D out2(9, 9, 9);
    const QVector3D normal = plane.toVector3D();
    // The plane's point nearest the origin: 2 * (0, 0, 1) / 1 = (0, 0, 2). Dividing by the squared
    // length keeps it on the plane for a normal that is not of unit length.
    const QVector3D point = -plane.w() * normal / normal.lengthSquared();
    QCOMPARE(TrelGeometryUtils::getPlaneLineIntersection(point, normal, p1, p2, out2), hit);
    QVERIFY(qFuzzyCompare(out2, expected));
}

void tst_GeometryUtils::triangleForms_data()
{
    QTest::addColumn<QVector3D>("p");
    QTest::addColumn<bool>("barycentric");
    QTest::addColumn<bool>("sameSide");
    QTest::addColumn<bool>("enlarged2D");

    // Triangle (0,0,0) (4,0,0) (0,4,0); the vertical line through p.
    QTest::newRow("inside") << QVector3D(1, 1, 0) << true << true << true;
    QTest::newRow("on an edge") << QVector3D(2, 2, 0) << true << true << true;
    QTest::newRow("a corner") << QVector3D(4, 0, 0) << true << true << true;
    // The long edge is x + y = 4. Here the sum is 4.1, so the exact forms refuse and the enlarged
    // one accepts; the sum of 6 in the next row is too far for all of them.
    QTest::newRow("just outside, inside the 10 % margin")
        << QVector3D(2.05f, 2.05f, 0) << false << false << true;
    QTest::newRow("well outside") << QVector3D(3, 3, 0) << false << false << false;
}

void tst_GeometryUtils::triangleForms()
{
    QFETCH(QVector3D, p);
    QFETCH(bool, barycentric);
    QFETCH(bool, sameSide);
    QFETCH(bool, enlarged2D);

    const QVector3D a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    const QVector3D above = p + QVector3D(0, 0, 3), below = p - QVector3D(0, 0, 3);
    QVector3D out;
    QCOMPARE(TrelGeometryUtils::getPlaneLineIntersection(a, b, c, above, below, out, true),
             barycentric);
    // The intersection is written even for rows outside the triangle, where the call returned
    // false. One is added to each component because qFuzzyCompare is relative and would refuse a
    // tiny error next to zero.
    QVERIFY(qFuzzyCompare(out + QVector3D(1, 1, 1), p + QVector3D(1, 1, 1)));
    // With the last argument false the triangle merely defines the plane, so the points outside it
    // are hits too.
    QVERIFY(TrelGeometryUtils::getPlaneLineIntersection(a, b, c, above, below, out, false));
    QCOMPARE(TrelGeometryUtils::isPointinTriangle(a, b, c, p), barycentric);
    QCOMPARE(TrelGeometryUtils::isPointinTriangle1(a, b, c, p), sameSide);
    QCOMPARE(TrelGeometryUtils::getPlaneLineIntersection1(a, b, c, above, below, out, true),
             enlarged2D);
}

void tst_GeometryUtils::insideTriangle2D_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::newRow("counter-clockwise") << false;
    QTest::newRow("clockwise") << true;
}

void tst_GeometryUtils::insideTriangle2D()
{
    QFETCH(bool, clockwise);
    const QVector2D a(0, 0), b(4, 0), c(0, 4);
    const QVector2D q = clockwise ? c : b, r = clockwise ? b : c;
    QVERIFY(TrelGeometryUtils::IsInsideTriangle2D(a, q, r, QVector2D(1, 1)));
    // The 2D test has a margin: 0.1 beyond the edge x = 0 is still inside, 1.0 beyond it is not,
    // whichever way the corners wind.
    QVERIFY(TrelGeometryUtils::IsInsideTriangle2D(a, q, r, QVector2D(-0.1f, 1)));
    QVERIFY(!TrelGeometryUtils::IsInsideTriangle2D(a, q, r, QVector2D(-1, 1)));
    // Ordered comparisons with NaN are false, so a test that merely looks for a reason to reject
    // would let it through. It has to come out as outside.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QVERIFY(!TrelGeometryUtils::IsInsideTriangle2D(a, q, r, QVector2D(nan, 1)));
    QVERIFY(!TrelGeometryUtils::isPointinTriangle(QVector3D(a), QVector3D(q), QVector3D(r),
                                                  QVector3D(nan, 1, 0)));
    // Degenerate triangle: collinear points only, no area to be inside of.
    QVERIFY(!TrelGeometryUtils::isPointinTriangle(QVector3D(0, 0, 0), QVector3D(1, 0, 0),
                                                  QVector3D(2, 0, 0), QVector3D(1, 0, 0)));
}

void tst_GeometryUtils::sphereLine()
{
    const TrelSphere sphere{QVector3D(0, 0, 0), 2.0f};
    QVector3D near(7, 7, 7), far(8, 8, 8);
    QVERIFY(TrelGeometryUtils::getSphereLineIntersection(sphere, QVector3D(-5, 0, 0),
                                                         QVector3D(5, 0, 0), near, far));
    QVERIFY(qFuzzyCompare(near, QVector3D(-2, 0, 0)));
    QVERIFY(qFuzzyCompare(far, QVector3D(2, 0, 0)));
    // Reversed direction: the nearer point along the line comes first.
    QVERIFY(TrelGeometryUtils::getSphereLineIntersection(sphere, QVector3D(5, 0, 0),
                                                         QVector3D(-5, 0, 0), near, far));
    QVERIFY(qFuzzyCompare(near, QVector3D(2, 0, 0)));

    QVector3D untouched1(7, 7, 7), untouched2(8, 8, 8);
    // The line runs at y = 3, farther from the centre than the radius 2.
    QVERIFY(!TrelGeometryUtils::getSphereLineIntersection(
        sphere, QVector3D(-5, 3, 0), QVector3D(5, 3, 0), untouched1, untouched2));
    QCOMPARE(untouched1, QVector3D(7, 7, 7));
    QCOMPARE(untouched2, QVector3D(8, 8, 8));
}

TREL_TEST_GUILESS_MAIN(tst_GeometryUtils)
#include "tst_geometryutils.moc"
