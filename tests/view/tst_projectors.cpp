/*
 * Checks the projectors that turn a window point into a point on a plane, sphere or cylinder, and
 * the constraint that limits how far a box may move. The projector tests build the matrix of an
 * 800 by 800 window with a tilted camera, pass it to setMVPWMatrix() and compare the projected
 * point with the geometry of the shape or with a view line computed separately from the inverse
 * matrix. The static plane functions and the constraint get plain vectors instead.
 */
#include "TrelTestMain.h"
#include "render/TrelCylinderProjector.h"
#include "render/TrelPlaneProjector.h"
#include "render/TrelSpherePlaneProjector.h"
#include "scene/TrelPlaneConstraint.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "view/TrelViewCamera.h"

#include <QtMath>

namespace {

constexpr int W = 800, H = 800;

// The view's tray matrix with the camera tilted by the angle about x (0 looks straight down).
QMatrix4x4 trayMatrix(float tilt)
{
    TrelWorldViewTransfrom camera;
    camera.setAttitude(QQuaternion::fromAxisAndAngle(1, 0, 0, tilt));
    QMatrix4x4 model;
    camera.computeLocalToWorldMatrix(model);
    const float f = TrelViewCamera::gammaFilter(1000);
    // Applied from right to left: camera, view, projection, window. Mapping a tray point therefore
    // gives pixels, and the inverse leads from pixels back to the tray.
    return TrelViewCamera::windowMatrix(W, H) * TrelViewCamera::projectionMatrix(f, f)
           * TrelViewCamera::viewMatrix() * model;
}

// The view line of a window point in tray coordinates.
void viewLine(const QMatrix4x4 &m, const QPoint &p, QVector3D &nearPoint, QVector3D &farPoint)
{
    const QMatrix4x4 inverse = m.inverted();
    // Window depth 0 is the near end of the line and depth 1 the far end. map() includes the
    // division by w, so the points need no further step.
    nearPoint = inverse.map(QVector3D(float(p.x()), float(p.y()), 0));
    farPoint = inverse.map(QVector3D(float(p.x()), float(p.y()), 1));
}

bool nearlyEqual(const QQuaternion &a, const QQuaternion &b)
{
    // The absolute value accepts a quaternion and its negative, which are the same rotation.
    return std::abs(QQuaternion::dotProduct(a, b)) > 1.0f - 1e-5f;
}

} // namespace

class tst_Projectors : public QObject
{
    Q_OBJECT
private slots:
    void trayPlane_data();
    void trayPlane();
    void fiveArgumentForm();
    void intersectAndTriangle();
    void sphereMissLandsOnEyePlane();
    void cylinderPlane_data();
    void cylinderPlane();
    void cylinderRotation();
    void constraint_data();
    void constraint();
};

void tst_Projectors::trayPlane_data()
{
    // q is the distance the view line covers in tray z, 2000 times the cosine of the tilt: 69.8 at
    // 88 degrees and 34.9 at 89, with the limit of acceptance in between. At 180 degrees the
    // distance is full again, but the line climbs and is refused.
    QTest::addColumn<float>("tilt");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("q");
    QTest::newRow("from above") << 0.0f << true << 2000.0;
    QTest::newRow("88 degrees") << 88.0f << true << 69.8;
    QTest::newRow("89 degrees") << 89.0f << false << 34.9;
    QTest::newRow("from below") << 180.0f << false << 2000.0;
}

void tst_Projectors::trayPlane()
{
    QFETCH(float, tilt);
    QFETCH(bool, accepted);
    QFETCH(double, q);
    const QMatrix4x4 m = trayMatrix(tilt);
    const QPoint p(500, 350);
    QVector3D nearPoint, farPoint;
    viewLine(m, p, nearPoint, farPoint);
    // Checks the table's premise first, so that a changed camera matrix shows up here and not as a
    // projector failure.
    QVERIFY2(std::abs(std::abs(double((farPoint - nearPoint).z())) - q) < 0.1,
             qPrintable(QString::number((farPoint - nearPoint).z())));

    TrelPlaneProjector projector(QVector4D(0, 0, 1, 0));
    projector.setMVPWMatrix(m);
    // Neither branch below accepts this start value, so a projector that leaves the output
    // unwritten fails.
    QVector3D out(9, 9, 9);
    QCOMPARE(projector.project(p, out), accepted);
    if (accepted) {
        QVERIFY(std::abs(out.z()) < 1e-3f);
        // Mapping the result forward again has to return to the pixel the projection started from.
        const QVector3D back = m.map(out);
        QVERIFY(std::abs(back.x() - 500) < 0.05f && std::abs(back.y() - 350) < 0.05f);
    } else {
        // The view line's point nearest to the origin, never a point far out.
        const QVector3D d = farPoint - nearPoint;
        // The vector from the origin to the line's nearest point is perpendicular to the line, so
        // this product is 0.
        QVERIFY(std::abs(QVector3D::dotProduct(out, d.normalized())) < 1e-2f);
        QVERIFY(out.length() < 1000.0f);
    }
}

void tst_Projectors::fiveArgumentForm()
{
    const QVector4D z0(0, 0, 1, 0);
    QVector3D out, closest;
    // Downward line far enough across the plane.
    QVERIFY(TrelPlaneProjector::getPlaneLineIntersection(z0, QVector3D(1, 2, 100),
                                                         QVector3D(1, 2, -100), out, closest));
    QCOMPARE(out, QVector3D(1, 2, 0));
    // A line parallel to z is nearest to the origin at z 0, which is also where it meets this
    // plane, so both outputs agree.
    QCOMPARE(closest, QVector3D(1, 2, 0));
    // Upward: the plane point is still written, the result is false.
    QVERIFY(!TrelPlaneProjector::getPlaneLineIntersection(z0, QVector3D(3, 0, -100),
                                                          QVector3D(3, 0, 100), out, closest));
    QCOMPARE(out, QVector3D(3, 0, 0));
    // The four-argument form refuses a line from below with the nearest point.
    QVERIFY(!TrelPlaneProjector::getPlaneLineIntersection(z0, QVector3D(3, 4, -100),
                                                          QVector3D(3, 4, 100), out));
    QCOMPARE(out, QVector3D(3, 4, 0));
}

void tst_Projectors::intersectAndTriangle()
{
    // Normal (0, 0, 1) with w −2 describes z − 2 = 0, the plane at height 2.
    const QVector4D z2(0, 0, 1, -2);
    // The returning form treats the line as endless: the hit at z 2 lies beyond the second point
    // at z 1.
    QCOMPARE(TrelPlaneProjector::intersect(z2, QVector3D(0, 0, 0), QVector3D(0, 0, 1)),
             QVector3D(0, 0, 2));
    // A line parallel to the plane has no hit, and this form has no flag to say so; it returns (0,
    // 0, 0).
    QCOMPARE(TrelPlaneProjector::intersect(z2, QVector3D(0, 0, 0), QVector3D(1, 0, 0)),
             QVector3D(0, 0, 0));
    QVector3D out(7, 7, 7);
    QVERIFY(!TrelPlaneProjector::intersect(z2, QVector3D(0, 0, 0), QVector3D(1, 0, 0), out));
    QCOMPARE(out, QVector3D(7, 7, 7));
    QVERIFY(TrelPlaneProjector::intersect(z2, QVector3D(0, 0, 0), QVector3D(0, 0, 5), out));
    // The form with an output stops at the second point: z 5 reaches the plane at 2, z 1 does not.
    // On failure the output keeps the earlier hit.
    QVERIFY(!TrelPlaneProjector::intersect(z2, QVector3D(0, 0, 0), QVector3D(0, 0, 1),
                                           out)); // beyond p2
    QCOMPARE(out, QVector3D(0, 0, 2));

    const QVector3D a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    // The border belongs to the triangle: (2, 2) lies on the slanted edge, where x + y = 4, and
    // (0, 0) is a corner. (3, 3) adds up to 6 and is outside.
    QVERIFY(TrelPlaneProjector::pointIsInTri(QVector3D(2, 2, 0), a, b, c));
    QVERIFY(TrelPlaneProjector::pointIsInTri(QVector3D(0, 0, 0), a, b, c));
    QVERIFY(!TrelPlaneProjector::pointIsInTri(QVector3D(3, 3, 0), a, b, c));
}

void tst_Projectors::sphereMissLandsOnEyePlane()
{
    const QMatrix4x4 m = trayMatrix(30);
    TrelSpherePlaneProjector projector(TrelSphere{QVector3D(5, 5, 5), 10.0f});
    projector.setMVPWMatrix(m);
    QVector3D nearPoint, farPoint;
    // On the sphere: the point nearer to the viewer.
    const QVector3D centre = m.map(QVector3D(5, 5, 5));
    // Dropping the fractions moves the point by less than a pixel, so the line passes close to the
    // centre but not exactly through it.
    const QPoint onSphere(int(centre.x()), int(centre.y()));
    QVector3D out;
    QVERIFY(projector.project(onSphere, out));
    QVERIFY2(std::abs((out - QVector3D(5, 5, 5)).length() - 10.0f) < 0.05f,
             qPrintable(QString::number((out - QVector3D(5, 5, 5)).length())));
    viewLine(m, onSphere, nearPoint, farPoint);
    // The line meets the sphere twice; only the nearer hit is closer to the near point than the
    // centre is.
    QVERIFY((out - nearPoint).length() < (QVector3D(5, 5, 5) - nearPoint).length());

    // Off the outline: the plane through the centre facing the viewer.
    const QPoint off(onSphere.x() + 300, onSphere.y());
    // A miss still returns true, so the result does not tell a caller whether the sphere was hit.
    QVERIFY(projector.project(off, out));
    viewLine(m, off, nearPoint, farPoint);
    const QVector3D u = (farPoint - nearPoint).normalized();
    QVERIFY(std::abs(QVector3D::dotProduct(out - QVector3D(5, 5, 5), u)) < 1e-2f);
    QVERIFY((out - QVector3D(5, 5, 5)).length() > 10.0f);
}

void tst_Projectors::cylinderPlane_data()
{
    QTest::addColumn<float>("tilt");
    // This describes the plane, not the view: it is true when the plane contains the cylinder's
    // axis, which happens when looking across it. The switch comes between 18 and 19 degrees,
    // where the cosine falls from 0.951 to 0.946.
    QTest::addColumn<bool>("alongAxis");
    QTest::newRow("along the z axis") << 0.0f << false;
    QTest::newRow("18 degrees off") << 18.0f << false;
    QTest::newRow("19 degrees off") << 19.0f << true;
    QTest::newRow("across") << 90.0f << true;
}

void tst_Projectors::cylinderPlane()
{
    QFETCH(float, tilt);
    QFETCH(bool, alongAxis);
    TrelCylinderProjector projector(TrelCylinder{QVector3D(0, 0, 0), 20.0f, 30.0f});
    projector.setCylinderAxis(TrelCylinderAxes::Z_AXIS);
    projector.setMVPWMatrix(trayMatrix(tilt));
    QVector3D out;
    QVERIFY(projector.project(QPoint(450, 420), out));
    QCOMPARE(projector.isAlongAxis(), alongAxis);
    const QVector4D plane = projector.getIntersectionPlane();
    QVERIFY(std::abs(QVector3D::dotProduct(plane.toVector3D(), out) + plane.w()) < 1e-2f);
    if (alongAxis) {
        // Touches the cylinder on the viewer's side and contains the axis direction.
        QVERIFY(std::abs(plane.z()) < 1e-5f);
        // The cylinder is centred on the origin, so |w| is the plane's distance from the axis and
        // has to equal the radius 20.
        QVERIFY(std::abs(std::abs(plane.w()) - 20.0f) < 1e-3f);
    } else {
        QVERIFY(qFuzzyCompare(plane.toVector3D(), QVector3D(0, 0, 1)));
    }
}

void tst_Projectors::cylinderRotation()
{
    TrelCylinderProjector projector(TrelCylinder{QVector3D(0, 0, 0), 20.0f, 30.0f});
    projector.setCylinderAxis(TrelCylinderAxes::Z_AXIS);
    projector.setMVPWMatrix(trayMatrix(90)); // looking across z
    QVector3D p1, p2;
    projector.project(QPoint(400, 400), p1);
    QVERIFY(nearlyEqual(projector.getRotation(p1, p1), QQuaternion()));
    // One radius sideways across the axis: -20 degrees.
    const QVector3D w = projector.getIntersectionPlane().toVector3D();
    // The cross product is perpendicular to both the plane's normal and z, so the step stays in
    // the plane and runs square to the axis.
    const QVector3D across = QVector3D::crossProduct(w, QVector3D(0, 0, 1)).normalized() * 20.0f;
    // Moving 20 units gives 20 degrees, not the 57.3 that rolling by one radius would give. w ×
    // across points along −z, so −20 degrees about it equals +20 about z, the angle read back
    // below.
    const QQuaternion r = projector.getRotation(p1, p1 + across);
    QVERIFY(
        nearlyEqual(r, QQuaternion::fromAxisAndAngle(QVector3D::crossProduct(w, across), -20.0f)));
    float x, y, z, angle;
    r.getAxisAndAngle(&x, &y, &z, &angle);
    QVERIFY(std::abs(angle - 20.0f) < 1e-3f);
    QVERIFY(std::abs(std::abs(z) - 1.0f) < 1e-4f); // about the ring's axis
    // Along the axis: nothing.
    QVERIFY(nearlyEqual(projector.getRotation(p1, p1 + QVector3D(0, 0, 15)), QQuaternion()));

    // Along the axis: the angle about the centre; the centre itself gives no turn.
    projector.setMVPWMatrix(trayMatrix(0));
    // Projected again after the matrix changed; these tests read isAlongAxis() and the plane only
    // after a projection.
    projector.project(QPoint(400, 400), p1);
    QVERIFY(!projector.isAlongAxis());
    QVERIFY(nearlyEqual(projector.getRotation(QVector3D(10, 0, 0), QVector3D(0, 10, 0)),
                        QQuaternion::fromAxisAndAngle(0, 0, 1, 90)));
    // A point on the centre has no direction from it, so no angle can be formed.
    QVERIFY(
        nearlyEqual(projector.getRotation(QVector3D(0, 0, 0), QVector3D(0, 10, 0)), QQuaternion()));
    QVERIFY(nearlyEqual(projector.getRotation(QVector3D(10, 0, 0), QVector3D(10, 0, 0)),
                        QQuaternion()));

    QVector3D closest(1, 1, 1);
    // Two equal points define no line: the call returns false and leaves the output alone.
    QVERIFY(!TrelCylinderProjector::computeClosestPointOnLine(QVector3D(), QVector3D(),
                                                              QVector3D(3, 0, 0), closest));
    QCOMPARE(closest, QVector3D(1, 1, 1));
}

void tst_Projectors::constraint_data()
{
    QTest::addColumn<QVector2D>("boxMax");
    QTest::addColumn<QVector2D>("boxMin");
    QTest::addColumn<QVector2D>("delta");
    QTest::addColumn<QVector2D>("result");
    QTest::newRow("free inside") << QVector2D(10, 10) << QVector2D(0, 0) << QVector2D(5, -5)
                                 << QVector2D(5, -5);
    // The axes are limited separately: x is already at 100 and loses its 4, y keeps its 1.
    QTest::newRow("stops at the right edge")
        << QVector2D(100, 10) << QVector2D(90, 0) << QVector2D(4, 1) << QVector2D(0, 1);
    // The box's lower edge is at −98 and the area ends at −100, so only 2 of the 5 remain.
    QTest::newRow("shortened at the bottom")
        << QVector2D(10, -90) << QVector2D(0, -98) << QVector2D(0, -5) << QVector2D(0, -2);
    // A box already beyond the edge is neither held nor pulled back.
    QTest::newRow("already outside moves freely")
        << QVector2D(120, 10) << QVector2D(105, 0) << QVector2D(30, 0) << QVector2D(30, 0);
}

void tst_Projectors::constraint()
{
    QFETCH(QVector2D, boxMax);
    QFETCH(QVector2D, boxMin);
    QFETCH(QVector2D, delta);
    QFETCH(QVector2D, result);
    TrelPlaneConstraint constraint;
    constraint.setConstraintArea(QVector2D(100, 100), QVector2D(-100, -100));
    // The constraint shortens delta in place; QFETCH made a local copy, so the table row stays as
    // it was.
    constraint.constrain(boxMax, boxMin, delta);
    QCOMPARE(delta, result);
}

TREL_TEST_GUILESS_MAIN(tst_Projectors)
#include "tst_projectors.moc"
