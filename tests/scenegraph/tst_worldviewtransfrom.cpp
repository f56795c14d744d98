/*
 * Tests the camera transform mainly by the matrix it yields, since one view can be split
 * differently between position, attitude, pivot and accumulated rotation. The tests build a fresh
 * camera, apply turns, moves or a new pivot, and compare the result with a matrix taken earlier or
 * composed by hand. Order matters in them: setViewRotatePivot folds earlier turns away and
 * setAttitude clears the pivot, so a reference is taken after the setup calls it depends on.
 */
#include "SgTestTransforms.h"
#include "TrelTestMain.h"

#include "scenegraph/TrelWorldViewTransfrom.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

using SgTestTransforms::cameraMatrix;

// The tolerance is absolute and applies to each of the 16 entries, translations in scene units as
// well as rotation terms.
bool nearlyEqual(const QMatrix4x4 &a, const QMatrix4x4 &b, float tolerance = 1e-4f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::abs(a(r, c) - b(r, c)) > tolerance)
                return false;
    return true;
}

// Measures the distance between the two points, not the difference per axis.
bool nearlyEqual(const QVector3D &a, const QVector3D &b, float tolerance = 1e-3f)
{
    return (a - b).length() <= tolerance;
}

using SgTestTransforms::sameRotation;

// Screen-up part of the scene's up axis.
float upOnScreen(const TrelWorldViewTransfrom &camera)
{
    // Row 1, column 2 is the screen y of the scene's z axis: 1 when it stands upright, 0 when it
    // has no upward part, negative when the scene is upside down. At the default attitude it is
    // cos 25 = 0.906.
    return cameraMatrix(camera)(1, 2);
}

} // namespace

class tst_WorldViewTransfrom : public QObject
{
    Q_OBJECT

private slots:
    void defaultAttitude();
    void resetRestoresDefault();
    void worldToLocalIsInverse();
    void pivotMoveKeepsPicture();
    void turnsGoAboutThePivot();
    void pitchLimit_data();
    void pitchLimit();
    void yawKeepsUpComponent_data();
    void yawKeepsUpComponent();
    void moveAndSetPosition();
    void setAttitudeClearsPivot();
    void nonFiniteInputIsIgnored();
};

void tst_WorldViewTransfrom::defaultAttitude()
{
    TrelWorldViewTransfrom camera;
    const QQuaternion q = camera.getAttitude();
    QVERIFY(std::abs(q.scalar() - 0.1825f) < 1e-4f);
    // The sums test for negative components: x is about -0.1163, y -0.5246 and z -0.8234.
    QVERIFY(std::abs(q.x() + 0.1163f) < 1e-4f);
    QVERIFY(std::abs(q.y() + 0.5246f) < 1e-4f);
    QVERIFY(std::abs(q.z() + 0.8234f) < 1e-4f);

    QMatrix4x4 expected;
    expected.rotate(q);
    const QMatrix4x4 m = cameraMatrix(camera);
    QVERIFY(nearlyEqual(m, expected, 1e-6f));
    QCOMPARE(m.column(3), QVector4D(0, 0, 0, 1));
    // Up on screen, tilted 25 degrees toward the viewer.
    QVERIFY(nearlyEqual(m.mapVector(QVector3D(0, 0, 1)), QVector3D(0, 0.906f, 0.423f)));
}

void tst_WorldViewTransfrom::resetRestoresDefault()
{
    TrelWorldViewTransfrom camera;
    const QMatrix4x4 initial = cameraMatrix(camera);
    // Pivot, turns and position are disturbed first, so that reset has something to restore in
    // each of them.
    camera.setViewRotatePivot(QVector3D(10, 20, 0));
    camera.rotateYaw(33);
    camera.rotatePitch(-12);
    camera.move(QVector3D(4, 5, 6));
    camera.reset();
    QCOMPARE(camera.getViewRotatePivot(), QVector3D());
    QCOMPARE(camera.getPosition(), QVector3D());
    QCOMPARE(camera.getAccumulatedRotation(), QMatrix4x4());
    QCOMPARE(camera.getAttitude(), TrelWorldViewTransfrom::defaultAttitude());
    QCOMPARE(cameraMatrix(camera), initial);
}

void tst_WorldViewTransfrom::worldToLocalIsInverse()
{
    TrelWorldViewTransfrom camera;
    camera.setViewRotatePivot(QVector3D(5, -3, 0));
    camera.rotateYaw(40);
    camera.move(QVector3D(1, 2, 3));
    QMatrix4x4 inverse;
    camera.computeWorldToLocalMatrix(inverse);
    QVERIFY(nearlyEqual(inverse * cameraMatrix(camera), QMatrix4x4()));
}

void tst_WorldViewTransfrom::pivotMoveKeepsPicture()
{
    TrelWorldViewTransfrom camera;
    camera.rotateYaw(20);
    camera.move(QVector3D(7, -2, 0));
    const QMatrix4x4 before = cameraMatrix(camera);
    camera.setViewRotatePivot(QVector3D(10, 20, 5));
    QVERIFY(nearlyEqual(cameraMatrix(camera), before));
    // The turn made so far has left the attitude for the accumulated rotation, so later turns
    // start from identity.
    QCOMPARE(camera.getAttitude(), QQuaternion());

    // A second move of the pivot folds the first into the accumulated rotation.
    camera.rotatePitch(10);
    const QMatrix4x4 turned = cameraMatrix(camera);
    camera.setViewRotatePivot(QVector3D(-30, 4, 0));
    QVERIFY(nearlyEqual(cameraMatrix(camera), turned));
}

void tst_WorldViewTransfrom::turnsGoAboutThePivot()
{
    TrelWorldViewTransfrom camera;
    const QVector3D pivot(20, 30, 0);
    camera.setViewRotatePivot(pivot);
    // Taken after the pivot is set: this is where the pivot appears, and turns must leave it
    // there.
    const QVector3D shown = cameraMatrix(camera).map(pivot);
    const QVector3D other = cameraMatrix(camera).map(QVector3D(-50, 0, 0));

    camera.rotateYaw(35);
    QVERIFY(nearlyEqual(cameraMatrix(camera).map(pivot), shown));
    camera.rotatePitch(-15);
    QVERIFY(nearlyEqual(cameraMatrix(camera).map(pivot), shown));
    // Another point has to move, or a camera that ignored both turns would pass too.
    QVERIFY(!nearlyEqual(cameraMatrix(camera).map(QVector3D(-50, 0, 0)), other));
}

void tst_WorldViewTransfrom::pitchLimit_data()
{
    QTest::addColumn<QQuaternion>("start");
    QTest::addColumn<float>("angle");
    QTest::addColumn<float>("applied");

    // From above, the scene's z axis points at the viewer, so its up part is 0 and a pitch by a
    // makes it -sin a. Positive 30 and its halves therefore go below 0, while -30 gives 0.5.
    const QQuaternion fromAbove = QQuaternion::fromAxisAndAngle(0, 0, 1, 180);
    const QQuaternion home = TrelWorldViewTransfrom::defaultAttitude();
    QTest::newRow("from above, positive: all ten tries fail") << fromAbove << 30.0f << 0.0f;
    QTest::newRow("from above, tiny positive still fails") << fromAbove << 0.01f << 0.0f;
    QTest::newRow("from above, negative applied in full") << fromAbove << -30.0f << -30.0f;
    // At home the z axis leans 25 degrees from upright, so a pitch by a gives an up part of cos(25
    // + a). 90 gives cos 115, below 0, and its half cos 70 = 0.34; -170 gives cos 145, below 0,
    // and its half cos 60 = 0.5.
    QTest::newRow("home, 90 is halved to 45") << home << 90.0f << 45.0f;
    QTest::newRow("home, 10 applied in full") << home << 10.0f << 10.0f;
    QTest::newRow("home, -170 is halved to -85") << home << -170.0f << -85.0f;
    QTest::newRow("home, NaN dropped") << home << std::numeric_limits<float>::quiet_NaN() << 0.0f;
}

void tst_WorldViewTransfrom::pitchLimit()
{
    QFETCH(QQuaternion, start);
    QFETCH(float, angle);
    QFETCH(float, applied);

    TrelWorldViewTransfrom camera;
    // This also clears the pivot, so the attitude alone holds the whole rotation and can be
    // compared with the expected product.
    camera.setAttitude(start);
    camera.rotatePitch(angle);
    // The pitch multiplies from the left, so it turns about the screen's x axis whatever the start
    // attitude.
    const QQuaternion expected = QQuaternion::fromAxisAndAngle(1, 0, 0, applied) * start;
    QVERIFY(sameRotation(camera.getAttitude(), expected));
    // Zero is allowed: the view from straight above sits exactly on the limit.
    QVERIFY(upOnScreen(camera) >= 0.0f);
}

void tst_WorldViewTransfrom::yawKeepsUpComponent_data()
{
    QTest::addColumn<float>("angle");
    QTest::newRow("small") << 3.0f;
    QTest::newRow("quarter") << 90.0f;
    QTest::newRow("negative") << -135.0f;
    QTest::newRow("more than a turn") << 400.0f;
}

void tst_WorldViewTransfrom::yawKeepsUpComponent()
{
    QFETCH(float, angle);

    TrelWorldViewTransfrom camera;
    camera.setViewRotatePivot(QVector3D(12, -8, 0));
    camera.rotatePitch(-20);
    const float up = upOnScreen(camera);
    const QVector3D upAxis = cameraMatrix(camera).mapVector(QVector3D(0, 0, 1));
    camera.rotateYaw(angle);
    // Yaw turns about the scene's own z axis, so the image of that axis must not change, whatever
    // the angle.
    QVERIFY(std::abs(upOnScreen(camera) - up) < 1e-5f);
    QVERIFY(nearlyEqual(cameraMatrix(camera).mapVector(QVector3D(0, 0, 1)), upAxis, 1e-5f));
    // A whole turn would bring the start view back, so the remainder decides: 400 leaves 40 and is
    // checked.
    if (std::abs(std::fmod(angle, 360.0f)) > 1.0f)
        QVERIFY(
            !nearlyEqual(cameraMatrix(camera).mapVector(QVector3D(1, 0, 0)), QVector3D(1, 0, 0)));
}

void tst_WorldViewTransfrom::moveAndSetPosition()
{
    TrelWorldViewTransfrom twice, once;
    const QVector3D delta(1.5f, -2.0f, 0.25f);
    twice.move(delta);
    twice.move(delta);
    // The components are exact in binary, so two steps and one double step can be compared without
    // a tolerance.
    once.move(2 * delta);
    QCOMPARE(cameraMatrix(twice), cameraMatrix(once));
    QCOMPARE(cameraMatrix(twice).column(3).toVector3D(), 2 * delta);

    // This replaces the position; the two earlier moves must not be added to it.
    twice.setPosition(QVector3D(0, 60, 0));
    QCOMPARE(twice.getPosition(), QVector3D(0, 60, 0));
}

void tst_WorldViewTransfrom::setAttitudeClearsPivot()
{
    TrelWorldViewTransfrom camera;
    camera.setViewRotatePivot(QVector3D(3, 4, 0));
    camera.rotateYaw(15);
    camera.setPosition(QVector3D(0, -40, 0));
    const QQuaternion q
        = QQuaternion::fromAxisAndAngle(1, 0, 0, 270) * QQuaternion::fromAxisAndAngle(0, 0, 1, 180);
    camera.setAttitude(q);

    QMatrix4x4 expected;
    // Translation first, then rotation: the attitude does not turn the position. The position also
    // survives setAttitude, while the pivot does not.
    expected.translate(0, -40, 0);
    expected.rotate(q);
    QCOMPARE(camera.getViewRotatePivot(), QVector3D());
    QCOMPARE(camera.getAccumulatedRotation(), QMatrix4x4());
    QVERIFY(nearlyEqual(cameraMatrix(camera), expected, 1e-6f));
}

void tst_WorldViewTransfrom::nonFiniteInputIsIgnored()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    TrelWorldViewTransfrom camera;
    // Moves away from the default state, so a call that reset the camera instead of ignoring its
    // input would show.
    camera.move(QVector3D(1, 2, 3));
    const QMatrix4x4 before = cameraMatrix(camera);

    camera.rotateYaw(nan);
    camera.rotateYaw(inf);
    camera.rotatePitch(inf);
    // One bad component is enough to reject the whole vector.
    camera.move(QVector3D(nan, 0, 0));
    camera.setPosition(QVector3D(0, inf, 0));
    camera.setAttitude(QQuaternion(nan, 0, 0, 0));
    camera.setViewRotatePivot(QVector3D(0, 0, nan));
    QCOMPARE(cameraMatrix(camera), before);
}

TREL_TEST_GUILESS_MAIN(tst_WorldViewTransfrom)
#include "tst_worldviewtransfrom.moc"
