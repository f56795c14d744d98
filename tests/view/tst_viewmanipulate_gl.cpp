/*
 * Plays mouse presses, moves and releases on the view and checks how they move, turn and scale a
 * model instance, and what they leave on the undo stack. A test opens a scene, adds a cube,
 * converts world points to pixels with pixelOf, sends the input there and reads position, attitude
 * or scale back. The cube has to be selected before a ring or handle can be grabbed, so most tests
 * click it first. Expected results follow from pixel counts: 3 pixels of ring drag give one
 * degree, 70 pixels of scale drag change the factor by 1.
 */
#include "TrelTestMain.h"
#include "ViewTestScene.h"

#include "render/TrelBillBoard.h"
#include "view/TrelTrackBall.h"

using namespace ViewTest;

namespace {

// Gives the turn in degrees, the unit getAxisAndAngle uses, and fills in the axis if a pointer is
// passed. The tests compare the absolute value of an axis component, because a turn about +x
// equals the opposite turn about -x.
float angleOf(const QQuaternion &q, QVector3D *axis = nullptr)
{
    float x, y, z, angle;
    q.getAxisAndAngle(&x, &y, &z, &angle);
    if (axis)
        *axis = QVector3D(x, y, z);
    return angle;
}

// The pivot that the handles are placed around, in world coordinates. Something must be selected
// first; a 20 mm cube standing on the tray at the origin gives (0, 0, 10).
QVector3D boxCentre()
{
    const TrelBoundingBoxf box = Scene::manager()->getSelectedInstancesBoundingBox();
    return (box.minPoint() + box.maxPoint()) / 2.0f;
}

} // namespace

class tst_ViewManipulate : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these slots in order. A slot ending in _data is no test itself: it fills the
    // table for the test of the same name, and QFETCH there has to repeat the column's name and
    // type exactly.
    void dragMovesOnTheTray();
    void moveLimitAndReturn();
    void ringTurnsThreePixelsADegree_data();
    void ringTurnsThreePixelsADegree();
    void ringTurnsInEveryManipulationMode_data();
    void ringTurnsInEveryManipulationMode();
    void freeTurnReturnsToPressAttitude();
    void scaleStepsMultiply();
    void clickOnModelChangesNothing();
    void handles();
};

void tst_ViewManipulate::dragMovesOnTheTray()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *cube = s.addCube(20, 0, 0);
    s.view().onOperationModeChanged(2);
    const int steps = s.undo().count();
    const QVector3D start = cube->getPosition();
    // All the points lie at the height of the top face, z = 20, so pixel and model move together.
    // From (3, 3) to (33, -17) the expected move is +30 in x and -20 in y.
    drag(&s.view(), s.pixelOf(QVector3D(3, 3, 20)),
         {s.pixelOf(QVector3D(13, 3, 20)), s.pixelOf(QVector3D(23, -7, 20)),
          s.pixelOf(QVector3D(33, -17, 20))});
    const QVector3D moved = cube->getPosition() - start;
    QVERIFY2(std::abs(moved.x() - 30.0f) < 1.0f && std::abs(moved.y() + 20.0f) < 1.0f,
             qPrintable(QStringLiteral("%1 %2").arg(moved.x()).arg(moved.y())));
    // The slack of 1 mm above covers rounding to whole pixels. Height needs none, because a drag
    // over the tray must leave z exactly as it was.
    QCOMPARE(moved.z(), 0.0f);
    QCOMPARE(s.undo().count(), steps + 2); // the click selection and the move
    // The three moves of the drag were merged into one step, so a single undo brings the start
    // position back.
    s.undo().undo();
    QCOMPARE(cube->getPosition(), start);
}

void tst_ViewManipulate::moveLimitAndReturn()
{
    Scene s;
    QVERIFY(s.open());
    s.addCube(20, 0, 0);
    s.view().onOperationModeChanged(2);
    TrelWorldView &v = s.view();
    const QPoint press = s.pixelOf(QVector3D(3, 3, 20));
    sendMouse(&v, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // Far past the right edge of the limit (a box may reach one plate width, 192 mm).
    sendMouse(&v, QEvent::MouseMove, s.pixelOf(QVector3D(403, 3, 20)), Qt::NoButton,
              Qt::LeftButton);
    // The mouse asks for 400 mm, which would put the cube's right side at 10 + 400 = 410, but the
    // box stops at 192.
    const float stopped = Scene::manager()->getSelectedInstancesBoundingBox().maxPoint().x();
    QVERIFY2(std::abs(stopped - 192.0f) < 0.5f, qPrintable(QString::number(stopped)));
    // Back by 50 mm: the models come back at once by the same distance.
    sendMouse(&v, QEvent::MouseMove, s.pixelOf(QVector3D(353, 3, 20)), Qt::NoButton,
              Qt::LeftButton);
    const float back = Scene::manager()->getSelectedInstancesBoundingBox().maxPoint().x();
    // The excess must not be remembered. Counted from the press, the mouse is still 350 mm out and
    // would ask for 360, leaving the box stuck at 192; the expected value is 192 - 50 = 142.
    QVERIFY2(std::abs(back - (stopped - 50.0f)) < 1.0f, qPrintable(QString::number(back)));
    sendMouse(&v, QEvent::MouseButtonRelease, s.pixelOf(QVector3D(353, 3, 20)), Qt::LeftButton,
              Qt::NoButton);
}

void tst_ViewManipulate::ringTurnsThreePixelsADegree_data()
{
    // The ring drag is measured in pixels, so both camera distances have to give the same angle.
    QTest::addColumn<float>("distance");
    QTest::newRow("home zoom") << 1000.0f;
    QTest::newRow("closer") << 700.0f;
}

void tst_ViewManipulate::ringTurnsThreePixelsADegree()
{
    QFETCH(float, distance);
    Scene s;
    QVERIFY(s.open(800, 800));
    TrelModelInstance *cube = s.addCube(10, 0, 0);
    TrelWorldView &v = s.view();
    v.setCameraDistance(distance);
    s.paint();
    click(&v, s.pixelOf(QVector3D(3, 3, 10)));
    s.paint();
    // Seen from above the x ring's top arc runs along y over the centre.
    const QPoint centre = s.pixelOf(s.d()._trackBallTransform->getPosition());
    // In a view 800 pixels high this is int(63.6) = 63, and half of it, 31 pixels below the
    // centre, lies on the arc of the x ring.
    const int r = int(0.0795f * 800);
    const QPoint onRing = centre + QPoint(0, r / 2);
    // The pick is called directly here instead of from an event or a paint, so the GL context is
    // made current first.
    v.makeCurrent();
    QCOMPARE(v.getCylinderByScreen(onRing), TrelWorldView::X_AXIS);
    sendMouse(&v, QEvent::MouseButtonPress, onRing, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(s.d()._trackBall->getAxisPressed(), TrelWorldView::X_AXIS);
    QVERIFY(!s.d()._moveIndicator->isVisible());
    // The offsets 1, 2 and 3 are counted from the press, not from each other. The mouse ends 3
    // pixels away, which is 1 degree, and the intermediate moves must not add up to 6 pixels.
    for (int k = 1; k <= 3; ++k)
        sendMouse(&v, QEvent::MouseMove, onRing + QPoint(0, k), Qt::NoButton, Qt::LeftButton);
    QVector3D axis;
    const float angle = angleOf(cube->getAttitude(), &axis);
    QVERIFY2(std::abs(angle - 1.0f) < 0.05f, qPrintable(QString::number(angle)));
    QVERIFY(std::abs(std::abs(axis.x()) - 1.0f) < 1e-3f);
    sendMouse(&v, QEvent::MouseButtonRelease, onRing + QPoint(0, 3), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(s.d()._trackBall->getAxisPressed(), TrelWorldView::NONE_AXIS);
    QVERIFY(s.d()._moveIndicator->isVisible()); // the handles show with the gizmo again

    // The z ring, seen along its axis: the turn follows the angle about the centre.
    const QPoint zRing = centre + QPoint(qRound(r * 0.7071f), qRound(r * 0.7071f));
    QCOMPARE(v.getCylinderByScreen(zRing), TrelWorldView::Z_AXIS);
    const QQuaternion before = cube->getAttitude();
    // The path runs from 45 degrees below the horizontal through the right-hand point of the ring
    // to 45 degrees above it, a quarter turn about the centre.
    drag(&v, zRing,
         {centre + QPoint(r, 0), centre + QPoint(qRound(r * 0.7071f), -qRound(r * 0.7071f))});
    // The cube already carries the degree from the x ring. Multiplying by the inverse of the
    // earlier attitude leaves just the turn made by this drag.
    const QQuaternion turn = cube->getAttitude() * before.inverted();
    QVERIFY2(std::abs(angleOf(turn, &axis) - 90.0f) < 3.0f,
             qPrintable(QString::number(angleOf(turn))));
    QVERIFY(std::abs(std::abs(axis.z()) - 1.0f) < 1e-2f);
}

void tst_ViewManipulate::ringTurnsInEveryManipulationMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("position") << 2;
    QTest::newRow("size") << 4;
}

// A ring under the mouse takes precedence over what the mode does with a drag: 6 pixels turn the
// cube by 2 degrees, and neither the position mode nor the size mode may apply its own change as
// well.
void tst_ViewManipulate::ringTurnsInEveryManipulationMode()
{
    QFETCH(int, mode);
    Scene s;
    QVERIFY(s.open(800, 800));
    TrelModelInstance *cube = s.addCube(10, 0, 0);
    TrelWorldView &v = s.view();
    v.onOperationModeChanged(mode);
    click(&v, s.pixelOf(QVector3D(3, 3, 10)));
    s.paint();
    const QPoint centre = s.pixelOf(s.d()._trackBallTransform->getPosition());
    const QPoint onRing = centre + QPoint(0, int(0.0795f * 800) / 2);
    const QVector3D position = cube->getPosition(), scale = cube->getScale();
    drag(&v, onRing, {onRing + QPoint(0, 6)});
    QVERIFY(std::abs(angleOf(cube->getAttitude()) - 2.0f) < 0.1f);
    QCOMPARE(cube->getScale(), scale);
    // Compares x and y and leaves the height out.
    QVERIFY((cube->getPosition() - position).toVector2D().length() < 1e-3f);
}

void tst_ViewManipulate::freeTurnReturnsToPressAttitude()
{
    Scene s;
    QVERIFY(s.open(800, 800));
    TrelModelInstance *cube = s.addCube(30, 0, 0);
    TrelWorldView &v = s.view();
    v.onOperationModeChanged(3);
    click(&v, s.pixelOf(QVector3D(8, 4, 30)));
    s.paint();
    const QQuaternion start = cube->getAttitude();
    const QPoint press = s.pixelOf(QVector3D(8, 4, 30));
    v.makeCurrent();
    // The press must miss the rings, otherwise the drag would turn about one axis instead of
    // freely.
    QCOMPARE(v.getCylinderByScreen(press), TrelWorldView::NONE_AXIS);
    sendMouse(&v, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&v, QEvent::MouseMove, press + QPoint(25, 10), Qt::NoButton, Qt::LeftButton);
    QVERIFY(angleOf(cube->getAttitude() * start.inverted()) > 5.0f);
    sendMouse(&v, QEvent::MouseMove, press + QPoint(300, -200), Qt::NoButton,
              Qt::LeftButton); // past the sphere
    // The turn has to follow from the press point and the present point alone. If it were added up
    // move by move, the detour past the sphere would leave a remainder here.
    sendMouse(&v, QEvent::MouseMove, press, Qt::NoButton, Qt::LeftButton);
    // q and -q describe the same attitude, hence the absolute value. The limit allows a difference
    // of about half a degree.
    QVERIFY(std::abs(QQuaternion::dotProduct(cube->getAttitude(), start)) > 1.0f - 1e-5f);
    sendMouse(&v, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
}

void tst_ViewManipulate::scaleStepsMultiply()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *cube = s.addCube(30, 0, 0);
    TrelWorldView &v = s.view();
    v.onOperationModeChanged(4);
    const QPoint press = s.pixelOf(QVector3D(8, 4, 30));
    click(&v, press);
    const int steps = s.undo().count();
    // Each move multiplies the scale by 1 + dx / 70. Ten pixels right and ten back give 8/7 * 6/7
    // = 48/49, not 1.
    drag(&v, press, {press + QPoint(10, 0), press});
    QVERIFY2(std::abs(cube->getScale().x() - 48.0f / 49.0f) < 1e-5f,
             qPrintable(QString::number(cube->getScale().x())));
    QCOMPARE(s.undo().count(), steps + 1);
    // One step of more than 70 pixels to the left neither flattens nor turns the model over.
    drag(&v, press, {press - QPoint(200, 0)});
    // By the same formula 200 pixels to the left would give 1 - 200/70, a negative factor. The
    // step is held at 0.5 instead, applied to the 48/49 from before.
    QVERIFY2(std::abs(cube->getScale().x() - 0.5f * 48.0f / 49.0f) < 1e-4f,
             qPrintable(QString::number(cube->getScale().x())));
}

void tst_ViewManipulate::clickOnModelChangesNothing()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *cube = s.addCube(20, 0, 0);
    TrelWorldView &v = s.view();
    v.onOperationModeChanged(2);
    const QPoint p = s.pixelOf(QVector3D(3, 3, 20));
    click(&v, p);
    // Counted after the first click, which put the selection on the stack. The second click hits a
    // model that is selected already and must add nothing.
    const int steps = s.undo().count();
    const QVector3D position = cube->getPosition();
    click(&v, p);
    QCOMPARE(s.undo().count(), steps);
    QCOMPARE(cube->getPosition(), position);
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{cube});
}

void tst_ViewManipulate::handles()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *cube = s.addCube(20, 0, 0);
    TrelWorldView &v = s.view();
    click(&v, s.pixelOf(QVector3D(3, 3, 20)));
    s.paint();
    const QPoint pivot = s.pixelOf(boxCentre());
    // In a view 480 pixels high this would be qRound(37.44) = 37 pixels. Both handles sit that far
    // above the pivot, the move handle to the left and the scale handle to the right.
    const int offset = qRound(26.0f * 0.003f * float(v.height()));
    const QPoint moveHandle = pivot + QPoint(-offset, -offset);
    const QPoint scaleHandle = pivot + QPoint(offset, -offset);
    TrelWorldViewPrivate &d = s.d();

    const QVector3D start = cube->getPosition();
    sendMouse(&v, QEvent::MouseButtonPress, moveHandle, Qt::LeftButton, Qt::LeftButton);
    // The value is 0 while the move handle is held, 1 for the scale handle and 2 when neither is
    // held. The gizmo and the other handle stay hidden until the release.
    QCOMPARE(d._pickedBillboard, 0);
    QVERIFY(!d._trackBall->isVisible() && !d._scaleIndicator->isVisible());
    const QPoint to = moveHandle + (s.pixelOf(QVector3D(20, 0, 0)) - s.pixelOf(QVector3D(0, 0, 0)));
    sendMouse(&v, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(&v, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QVERIFY(std::abs(cube->getPosition().x() - start.x() - 20.0f) < 1.0f);
    QVERIFY(d._trackBall->isVisible() && d._scaleIndicator->isVisible());
    QCOMPARE(d._pickedBillboard, 2);

    s.paint();
    // The handles followed the cube by 20 mm, so the old pixel is shifted by the same distance on
    // the screen.
    const QPoint scale
        = scaleHandle + (s.pixelOf(QVector3D(20, 0, 0)) - s.pixelOf(QVector3D(0, 0, 0)));
    sendMouse(&v, QEvent::MouseButtonPress, scale, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(d._pickedBillboard, 1);
    sendMouse(&v, QEvent::MouseMove, scale + QPoint(7, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(&v, QEvent::MouseButtonRelease, scale + QPoint(7, 0), Qt::LeftButton, Qt::NoButton);
    // 7 pixels to the right give 1 + 7/70 = 1.1.
    QVERIFY(std::abs(cube->getScale().x() - 1.1f) < 1e-4f);
    QVERIFY(d._moveIndicator->isVisible());
}

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file; without
// it the class's meta-object code would be missing at link time.
TREL_TEST_WIDGETS_MAIN(tst_ViewManipulate)
#include "tst_viewmanipulate_gl.moc"
