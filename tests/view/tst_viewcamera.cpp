/*
 * Tests the camera arithmetic of the view: how wheel turns become a distance and a visible height,
 * how the picture shifts to keep the mouse point still, and the clip planes, window matrix, device
 * values and preset views. The steps for a zoom build on each other: the wheel gives a new
 * distance, the gamma filter turns it into a height, and the correction compares that with the old
 * distance. The final test chains the model, view, projection and window matrices and looks at
 * where the tray's axes land.
 */
#include "TrelTestMain.h"
#include "scenegraph/TrelCameraTransition.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "view/TrelViewCamera.h"

#include <QMatrix4x4>

using namespace TrelViewCamera;

// Several slots share their name with the function they test. Inside the class the slot hides the
// function, so those calls name the namespace in full.
class tst_ViewCamera : public QObject
{
    Q_OBJECT
private slots:
    void gammaFilter_data();
    void gammaFilter();
    void wheelDistance_data();
    void wheelDistance();
    void zoomKeepsMousePoint();
    void clipPlanes_data();
    void clipPlanes();
    void windowMatrixMapsCorners();
    void deviceSetup_data();
    void deviceSetup();
    void inverseRotation();
    void presetsSeeTheTrayFromAboveAndFront_data();
    void presetsSeeTheTrayFromAboveAndFront();
};

void tst_ViewCamera::gammaFilter_data()
{
    QTest::addColumn<float>("distance");
    QTest::addColumn<float>("height");
    // The heights fit distance * distance / 3500: 1000 gives 285.714 and 18 gives 0.0926. At 3500
    // the height equals the distance.
    QTest::newRow("series 8.9") << 1000.0f << 285.714f;
    QTest::newRow("closest") << 18.0f << 0.0926f;
    QTest::newRow("farthest") << 3500.0f << 3500.0f;
}

void tst_ViewCamera::gammaFilter()
{
    QFETCH(float, distance);
    QFETCH(float, height);
    // The tolerance grows with the height, to 0.035 at 3500, but never drops below 0.001, because
    // a float carries a relative error.
    QVERIFY2(qAbs(TrelViewCamera::gammaFilter(distance) - height)
                 < 1e-3f * qMax(1.0f, height / 100),
             qPrintable(QString::number(TrelViewCamera::gammaFilter(distance))));
}

void tst_ViewCamera::wheelDistance_data()
{
    QTest::addColumn<float>("distance");
    QTest::addColumn<int>("delta");
    QTest::addColumn<float>("expected");
    // A notch is 120 and moves the camera by 15. A positive delta goes nearer.
    QTest::newRow("one notch in") << 1000.0f << 120 << 985.0f;
    QTest::newRow("one notch out") << 1000.0f << -120 << 1015.0f;
    QTest::newRow("clamped at the far end") << 3500.0f << -120 << 3500.0f;
    QTest::newRow("clamped at the near end") << 18.0f << 120 << 18.0f;
    // Two notches would give 25 - 30 = -5; the result stops at the near limit of 18 and never
    // turns negative.
    QTest::newRow("step past the near end") << 25.0f << 240 << 18.0f;
}

void tst_ViewCamera::wheelDistance()
{
    QFETCH(float, distance);
    QFETCH(int, delta);
    QFETCH(float, expected);
    QCOMPARE(TrelViewCamera::wheelDistance(distance, delta), expected);
}

void tst_ViewCamera::zoomKeepsMousePoint()
{
    const int W = 800, H = 600;
    const float aspect = float(W) / H;
    const float d = TrelViewCamera::wheelDistance(1000.0f, 120);
    // After one notch the distance is 985 and the visible height falls from 285.71 to about
    // 277.21. The width follows from the aspect.
    const float fh = TrelViewCamera::gammaFilter(d), fw = aspect * fh;
    // The pivot sits at the horizontal centre, a quarter of the height above the bottom.
    QCOMPARE(zoomCorrection(aspect, 1000.0f, fw, fh, QPoint(W / 2, 3 * H / 4), W, H), QVector3D());

    // Elsewhere the point under the mouse stays where it was on screen.
    const QPoint mouse(100, 100);
    // The correction takes the old distance but the new width and height, so it must be worked out
    // with both sides of the zoom at hand. For this mouse point it is about (4.25, -4.96).
    const QVector3D move = zoomCorrection(aspect, 1000.0f, fw, fh, mouse, W, H);
    const float f0 = TrelViewCamera::gammaFilter(1000.0f);
    // The world position under the mouse, measured from the pivot. At x = 100 the factor is 100 /
    // 800 - 0.5 = -0.375, which gives -142.86 both before the zoom and after it with the shift.
    const auto worldX
        = [&](float width, float shift) { return (float(mouse.x()) / W - 0.5f) * width - shift; };
    const auto worldY = [&](float height, float shift) {
        // Mouse rows count from the top and world y grows upwards, hence H - y. Row 100 gives 500
        // / 600 - 0.25, about 0.583.
        return (float(H - mouse.y()) / H - 0.25f) * height - shift;
    };
    QVERIFY(qAbs(worldX(aspect * f0, 0) - worldX(fw, move.x())) < 1e-3f);
    QVERIFY(qAbs(worldY(f0, 0) - worldY(fh, move.y())) < 1e-3f);
}

void tst_ViewCamera::clipPlanes_data()
{
    QTest::addColumn<bool>("lower");
    QTest::addColumn<int>("value");
    QTest::addColumn<QVector4D>("plane");
    // A slider at its end gives an all-zero plane, whose value is zero at any point, so it cuts
    // nothing off.
    QTest::newRow("lower at the minimum") << true << 0 << QVector4D(0, 0, 0, 0);
    // The slider value times the step of 0.1 is the height: 30 becomes 3, and z - 3 is positive
    // above the plane.
    QTest::newRow("lower 30") << true << 30 << QVector4D(0, 0, 1, -3);
    QTest::newRow("upper at the maximum") << false << 100 << QVector4D(0, 0, 0, 0);
    // An offset of exactly 0 would leave no thickness above z = 0, so a small 0.01 remains.
    QTest::newRow("upper 0 keeps a slab") << false << 0 << QVector4D(0, 0, -1, 0.01f);
    QTest::newRow("upper 50") << false << 50 << QVector4D(0, 0, -1, 5);
}

void tst_ViewCamera::clipPlanes()
{
    QFETCH(bool, lower);
    QFETCH(int, value);
    QFETCH(QVector4D, plane);
    // The limit passed is the slider's own end: the minimum 0 for the lower plane, the maximum 100
    // for the upper one.
    const QVector4D got = lower ? lowerClipPlane(value, 0, 0.1f) : upperClipPlane(value, 100, 0.1f);
    QVERIFY2(
        qFuzzyCompare(got + QVector4D(1, 1, 1, 1), plane + QVector4D(1, 1, 1, 1)),
        qPrintable(
            QStringLiteral("%1 %2 %3 %4").arg(got.x()).arg(got.y()).arg(got.z()).arg(got.w())));
}

void tst_ViewCamera::windowMatrixMapsCorners()
{
    const QMatrix4x4 m = windowMatrix(801, 600);
    QCOMPARE(m.map(QVector3D(-1, -1, -1)), QVector3D(0, 0, 0));
    // 801 / 2 is 400 in integers, so x runs from 0 to 800 and not 801. Depth goes from -1..1 to
    // 0..1.
    QCOMPARE(m.map(QVector3D(1, 1, 1)), QVector3D(800, 600, 1)); // half width in integers
}

void tst_ViewCamera::deviceSetup_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("series");
    QTest::addColumn<int>("mini");
    QTest::addColumn<QVector3D>("area");
    QTest::addColumn<QVector3D>("expectedArea");
    QTest::addColumn<float>("marginX");
    QTest::addColumn<float>("marginY");
    QTest::addColumn<float>("camera");
    QTest::addColumn<float>("banner");
    // The build areas as width, depth and height. A row gives the area twice, as input and as
    // expected result, because only a mini tray on a suitable printer changes it.
    const QVector3D kova(192, 120, 180), kovaD(133.816f, 75.68f, 180), crest(192, 120, 200);
    QTest::newRow("KOVA") << "KOVA"
                          << "8.9" << 0 << kova << kova << 6.0f << 10.0f << 1000.0f << 1200.0f;
    QTest::newRow("KOVA D") << "KOVA D"
                            << "5.5" << 0 << kovaD << kovaD << 6.9f << 7.8f << 780.0f << 900.0f;
    QTest::newRow("KOVA S") << "KOVA S"
                            << "8.9" << 0 << kova << kova << 9.0f << 11.5f << 1000.0f << 1200.0f;
    // The mini tray replaces width and depth and brings its own margins, but keeps the height of
    // 180. The next row sets the same flag on another type, where it has no effect.
    QTest::newRow("KOVA mini tray")
        << "KOVA"
        << "8.9" << 1 << kova << QVector3D(75, 65, 180) << 7.5f << 2.5f << 1000.0f << 1200.0f;
    QTest::newRow("CREST mini tray unchanged")
        << "CREST 2 PLUS"
        << "8.9" << 1 << crest << crest << 6.0f << 10.0f << 1000.0f << 1200.0f;
    QTest::newRow("no printer: no margins")
        << ""
        << "5.5" << 0 << QVector3D() << QVector3D() << 4.02f << 10.48f << 780.0f << 900.0f;
}

void tst_ViewCamera::deviceSetup()
{
    QFETCH(QString, type);
    QFETCH(QString, series);
    QFETCH(int, mini);
    QFETCH(QVector3D, area);
    QFETCH(QVector3D, expectedArea);
    QFETCH(float, marginX);
    QFETCH(float, marginY);
    QFETCH(float, camera);
    QFETCH(float, banner);
    const DeviceSetup s = TrelViewCamera::deviceSetup(type, series, mini, area);
    QCOMPARE(s.buildArea, expectedArea);
    QCOMPARE(s.marginX, marginX);
    QCOMPARE(s.marginY, marginY);
    QCOMPARE(s.interval, 10.0f);
    // The two distances follow the series in these rows: 1000 and 1200 for 8.9, 780 and 900 for
    // 5.5.
    QCOMPARE(s.cameraDistance, camera);
    QCOMPARE(s.bannerMaxDistance, banner);
}

void tst_ViewCamera::inverseRotation()
{
    const QQuaternion q = QQuaternion::fromAxisAndAngle(1, 2, 3, 40);
    const QQuaternion p = TrelViewCamera::inverseRotation(q) * q;
    // toVector4D puts the scalar last, so no rotation reads (0, 0, 0, 1), while the QQuaternion
    // constructor takes the scalar first.
    QVERIFY((p.toVector4D() - QVector4D(0, 0, 0, 1)).length() < 1e-6f);
    // A zero quaternion has no inverse. It comes back as zero instead of being divided by its zero
    // length.
    QCOMPARE(TrelViewCamera::inverseRotation(QQuaternion(0, 0, 0, 0)), QQuaternion(0, 0, 0, 0));
}

void tst_ViewCamera::presetsSeeTheTrayFromAboveAndFront_data()
{
    QTest::addColumn<QVector3D>("angles");
    QTest::addColumn<QVector3D>("position");
    QTest::newRow("top") << QVector3D(360, 0, 180) << QVector3D(0, 60, 0);
    QTest::newRow("home") << QVector3D(295, 0, 205) << QVector3D(0, 0, 0);
}

// An asymmetric corner of three axes, drawn the way a paint draws the tray: it must be seen
// from above and not mirrored (the axes keep their turning sense on screen), with the front
// (+y, where the "FRONT" label lies) nearer the bottom of the screen than the back.
void tst_ViewCamera::presetsSeeTheTrayFromAboveAndFront()
{
    QFETCH(QVector3D, angles);
    QFETCH(QVector3D, position);
    TrelWorldViewTransfrom camera;
    camera.setAttitude(TrelCameraTransition::presetAttitude(angles));
    camera.setPosition(position);
    QMatrix4x4 model;
    camera.computeLocalToWorldMatrix(model);
    // The rightmost matrix acts first: model, view, projection, then window.
    const QMatrix4x4 mvpw
        = windowMatrix(800, 600) * projectionMatrix(400, 300) * viewMatrix() * model;
    const QVector3D o = mvpw.map(QVector3D(0, 0, 0));
    // Taking off the mapped origin leaves the axis as it runs on screen, without the place where
    // the tray is drawn.
    const QVector3D x = mvpw.map(QVector3D(10, 0, 0)) - o;
    const QVector3D y = mvpw.map(QVector3D(0, 10, 0)) - o;
    const QVector3D up = mvpw.map(QVector3D(0, 0, 10)) - o;
    QVERIFY2(up.z() < 0, "the tray is seen from below");                 // nearer is smaller depth
    // This is the z part of the cross product of x and y. A half turn negates both axes and keeps
    // it positive; a mirror negates one and makes it negative.
    QVERIFY2(x.x() * y.y() - x.y() * y.x() > 0, "the view is mirrored"); // window y grows up
    QVERIFY2(y.y() < 0, "the front is not towards the viewer");
}

TREL_TEST_GUILESS_MAIN(tst_ViewCamera)
#include "tst_viewcamera.moc"
