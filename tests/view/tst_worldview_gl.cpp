/*
 * Runs the world view in a real window and checks what it paints, when it asks for repaints, and
 * how its camera reacts to printer changes, presets and mouse drags. Time is under the control of
 * the tests: show() gives the view a clock that returns m_now, and a test advances m_now and then
 * calls onUpdateTick itself. Results are read from the grabbed framebuffer or straight from the
 * private data of the view. The printer type and the model instances live in singletons, so init()
 * and cleanup() put them into a known state around every test and data row.
 */
#include "TrelTestMain.h"
#include "ViewTestScene.h"
#include "modelio/TrelModelLoader.h"
#include "printer/TrelPrinterBuildAreaProvider.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "render/TrelBuildArea.h"
#include "scene/Singleton.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "support/TrelSupportManager.h"
#include "view/TrelLoadedModels.h"
#include "view/TrelViewCamera.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"
#include "view/TrelWorldViewTray.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using ViewTest::sendMouse;
using ViewTest::writeCube;

// Takes a point already mapped to window coordinates and cuts off the fractions: in an image 480
// pixels high, (320.7, 0.4) reads column 320 of row 479. The depth in z is not used.
QColor pixelAt(const QImage &image, const QVector3D &window)
{
    // Window y counts from the bottom.
    return image.pixelColor(int(window.x()), image.height() - 1 - int(window.y()));
}

// Counts the repaints a widget asks for itself. Frames alone would also count the
// repaints of exposure, which the GL tests' windows on one shared X server cause each
// other at any time.
class UpdateRequests : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::UpdateRequest || e->type() == QEvent::UpdateLater)
            ++count;
        // Returning false passes the event on; the widget would not repaint if the filter
        // swallowed it.
        return false;
    }
};

} // namespace

class tst_WorldView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void shownViewDrawsTrayAndModel();
    void ticksWithoutAnimationDoNotPaint();
    void hiddenViewDoesNotTick();
    void resetDeviceType_data();
    void resetDeviceType();
    void presetEndsAtHomeView();
    void presetDuringPresetStartsWhereCameraIs();
    void rightDragYaws();
    void middleDragPans();
    void zeroWidthResizeIgnored();

private:
    void show(TrelWorldView &view);
    // The time the view sees. It stands still while the event loop runs, so waiting for events
    // does not move an animation on.
    qint64 m_now = 0;
};

// Qt Test calls this before each test function and each data row, so a view created in a test
// finds KOVA as the current type and a clock at 0.
void tst_WorldView::init()
{
    m_now = 0;
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

// Runs after the test function has returned, when its local view is already destroyed, and also
// after a failed test, so neither models nor the printer type carry over to the next one.
void tst_WorldView::cleanup()
{
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    Singleton<TrelPrinterTypeMgr>::resetForTest();
}

void tst_WorldView::show(TrelWorldView &view)
{
    // The clock is set before the view is shown, so that no tick of the shown view reads another
    // time. The lambda reads m_now anew at each call.
    view.setClock([this] { return m_now; });
    view.resize(640, 480);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The widget gets its GL context only in the course of being shown, so this polls for it.
    QTRY_VERIFY(view.context() && view.context()->isValid());
    QVERIFY(!view.openGLFailed());
}

void tst_WorldView::shownViewDrawsTrayAndModel()
{
    QTemporaryDir dir;
    const QString cube = writeCube(dir.filePath(QStringLiteral("cube.stl")), 20.0f);
    TrelPrinterBuildAreaProvider area;
    TrelModelInstanceManager::getInstance()->setBuildAreaProvider(&area);
    TrelWorldView view;
    show(view);

    const QImage empty = view.grabFramebuffer();
    QCOMPARE(empty.pixelColor(2, 2), QColor(26, 26, 26));
    const QMatrix4x4 mvpw = view.obtainWorldViewTrayMVPWMatrix();
    // This point of the plate lies off the two centre lines, so it shows the colour of the plane
    // itself.
    QCOMPARE(pixelAt(empty, mvpw.map(QVector3D(5, 5, 0))), QColor(39, 41, 49));
    QCOMPARE(TrelSupportManager::getInstance()->matrix(), mvpw); // handed over by each paint

    TrelModelLoader loader;
    // The spy keeps signal arguments as QVariants, so the types have to be registered before the
    // signal is emitted and ModelInfo is read back below.
    TrelModelLoader::registerMetaTypes();
    QSignalSpy finished(&loader, &TrelModelLoader::loadModelFinished);
    loader.loadModels({cube}, false);
    // No event loop runs in between, so with false as second argument the loader has to emit the
    // signal before loadModels() returns.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(addLoadedModels(finished.at(0).at(0).value<TrelModelLoader::ModelInfo>(),
                             view.getModelInstanceManager()),
             1);

    const QImage image = view.grabFramebuffer();
    QCOMPARE(image.pixelColor(2, 2), QColor(26, 26, 26));
    // The cube stands on the tray centre; its middle shows the model colour.
    const QColor model = pixelAt(image, mvpw.map(QVector3D(0, 0, 10)));
    // Shading changes the exact colour, so only the blue cast is tested. Neither the background
    // (26 - 26 = 0) nor the plate (49 - 39 = 10) reaches the margin of 30.
    QVERIFY2(model.blue() > model.red() + 30, qPrintable(model.name()));
    // The manager is a singleton and outlives the local provider, so it has to let go of the
    // pointer here.
    TrelModelInstanceManager::getInstance()->setBuildAreaProvider(nullptr);
}

void tst_WorldView::ticksWithoutAnimationDoNotPaint()
{
    TrelWorldView view;
    show(view);
    QSignalSpy painted(&view, &QOpenGLWidget::frameSwapped);
    UpdateRequests requests;
    view.installEventFilter(&requests);
    // Lets the requests that come from showing the window arrive first, so that the count restarts
    // from a quiet view.
    QTest::qWait(50);
    requests.count = 0;
    for (int k = 0; k < 10; ++k) {
        m_now += 25;
        // The slot is looked up by name at run time. Renaming it means changing these strings too,
        // as the compiler does not check them.
        QMetaObject::invokeMethod(&view, "onUpdateTick");
    }
    // Repaint requests are posted events; without this wait the count would be 0 even if the ticks
    // had asked for a repaint.
    QTest::qWait(100);
    QCOMPARE(requests.count, 0);

    view.TopView(); // a playing animation does repaint
    painted.clear();
    m_now += 100;
    QMetaObject::invokeMethod(&view, "onUpdateTick");
    QTRY_VERIFY(requests.count > 0);
    QTRY_VERIFY(painted.size() > 0);
}

void tst_WorldView::hiddenViewDoesNotTick()
{
    TrelWorldView view;
    show(view);
    // The preset is started before hiding, so there is an animation that a tick could advance; the
    // simulation time still has to stay at 0.
    view.TopView();
    view.hide();
    m_now += 500;
    QMetaObject::invokeMethod(&view, "onUpdateTick");
    QCOMPARE(view.privateData()->_simulationTime, 0.0);
}

void tst_WorldView::resetDeviceType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("mini");
    QTest::addColumn<QVector3D>("area");
    QTest::addColumn<QVector3D>("buildArea");
    QTest::addColumn<float>("camera");
    QTest::addColumn<float>("banner");
    QTest::newRow("KOVA") << "KOVA" << 0 << QVector3D(192, 120, 180) << QVector3D(192, 120, 180)
                          << 1000.0f << 1200.0f;
    // The build area drops the fractions and does not round: 133.816 becomes 133 and 75.68 becomes
    // 75, where rounding would give 134 and 76.
    QTest::newRow("KOVA D") << "KOVA D" << 0 << QVector3D(133.816f, 75.68f, 180)
                            << QVector3D(133, 75, 180) << 780.0f << 900.0f;
    QTest::newRow("KOVA mini tray")
        << "KOVA" << 1 << QVector3D(75, 65, 180) << QVector3D(75, 65, 180) << 1000.0f << 1200.0f;
    // Mini tray mode leaves the area of this type at full size, whereas KOVA above shrinks to 75 x
    // 65. The camera distance stays at 1000 in both.
    QTest::newRow("CREST 2 PLUS mini tray") << "CREST 2 PLUS" << 1 << QVector3D(192, 120, 200)
                                            << QVector3D(192, 120, 200) << 1000.0f << 1200.0f;
}

void tst_WorldView::resetDeviceType()
{
    QFETCH(QString, type);
    QFETCH(int, mini);
    QFETCH(QVector3D, area);
    QFETCH(QVector3D, buildArea);
    QFETCH(float, camera);
    QFETCH(float, banner);
    TrelWorldView view;
    TrelWorldViewPrivate &d = *view.privateData();
    // Turn, pan and zoom first: every change resets them.
    d._camera->rotateYaw(40);
    d._camera->move(QVector3D(5, 5, 0));
    // 300 differs from the expected distance of every row, so a value left over in one of the
    // three distances below is noticed.
    view.setCameraDistance(300);
    view.onSetMiniTray(mini);
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(type); // reaches the view as updater
    QVERIFY(qFuzzyCompare(d._buildArea, area));
    QCOMPARE(QVector3D(TrelBuildArea::width, TrelBuildArea::depth, TrelBuildArea::height),
             buildArea);
    QCOMPARE(d._cameraDistance, camera);
    QCOMPARE(d._storedCameraDistance, camera);
    QCOMPARE(d._initialCameraDistance, camera);
    QCOMPARE(d._bannerMaxDistance, banner);
    QCOMPARE(d._camera->getAttitude(), TrelWorldViewTransfrom::defaultAttitude());
    QCOMPARE(d._camera->getPosition(), QVector3D());
    QVERIFY(!d._tray->vertices().isEmpty());
}

void tst_WorldView::presetEndsAtHomeView()
{
    TrelWorldView view;
    show(view);
    TrelWorldViewPrivate &d = *view.privateData();
    view.TopView();
    m_now += 150;
    QMetaObject::invokeMethod(&view, "onUpdateTick");
    view.repaint();
    // Starts the second preset while the first is still half way, so the end position must not
    // depend on where the camera was interrupted.
    view.BottomView();
    const qint64 start = m_now;
    // The clock member itself is the loop variable, so each tick sees the new time. A preset takes
    // 300, as 150 is half way, and the last step at 400 lies past its end.
    for (m_now = start + 100; m_now <= start + 400; m_now += 100) {
        QMetaObject::invokeMethod(&view, "onUpdateTick");
        view.repaint();
    }
    const QQuaternion home = TrelWorldViewTransfrom::defaultAttitude();
    const QQuaternion got = d._camera->getAttitude();
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    QVERIFY2(qAbs(QQuaternion::dotProduct(got, home)) > 1 - 1e-6f, "attitude is not the home view");
    QVERIFY(d._camera->getPosition().length() < 1e-5f);
    QCOMPARE(d._cameraDistance, 1000.0f);
}

void tst_WorldView::presetDuringPresetStartsWhereCameraIs()
{
    TrelWorldView view;
    show(view);
    TrelWorldViewPrivate &d = *view.privateData();
    view.TopView();
    m_now += 150; // half way
    QMetaObject::invokeMethod(&view, "onUpdateTick");
    view.repaint();
    const QVector3D halfWay = d._camera->getPosition();
    // Makes sure the camera has really left the origin. As y is above 1, a second preset that
    // began at the origin would miss the limit of 1.0 below.
    QVERIFY(halfWay.y() > 1 && halfWay.y() < 59);
    view.FrontView();
    m_now += 1; // just after the new start
    QMetaObject::invokeMethod(&view, "onUpdateTick");
    view.repaint();
    QVERIFY((d._camera->getPosition() - halfWay).length() < 1.0f);
}

void tst_WorldView::rightDragYaws()
{
    TrelWorldView view;
    show(view);
    TrelWorldViewTransfrom expected;
    expected.rotatePitch(0);
    // The drag of 100 pixels below has to equal a yaw of 30, which is 0.3 a pixel.
    expected.rotateYaw(30);
    sendMouse(&view, QEvent::MouseButtonPress, QPoint(200, 200), Qt::RightButton, Qt::RightButton);
    // A move names no button of its own and only lists the one held; the release is the reverse,
    // with its button named and none held any more.
    sendMouse(&view, QEvent::MouseMove, QPoint(300, 200), Qt::NoButton, Qt::RightButton);
    sendMouse(&view, QEvent::MouseButtonRelease, QPoint(300, 200), Qt::RightButton, Qt::NoButton);
    QMatrix4x4 got, want;
    view.privateData()->_camera->computeLocalToWorldMatrix(got);
    expected.computeLocalToWorldMatrix(want);
    QVERIFY(qFuzzyCompare(got, want));
}

void tst_WorldView::middleDragPans()
{
    TrelWorldView view;
    show(view);
    view.repaint(); // a projection to unproject through
    TrelWorldViewPrivate &d = *view.privateData();
    sendMouse(&view, QEvent::MouseButtonPress, QPoint(200, 200), Qt::MiddleButton,
              Qt::MiddleButton);
    sendMouse(&view, QEvent::MouseMove, QPoint(264, 200), Qt::NoButton, Qt::MiddleButton);
    sendMouse(&view, QEvent::MouseButtonRelease, QPoint(264, 200), Qt::MiddleButton, Qt::NoButton);
    // 64 px of a 640 px wide view is a tenth of the visible width.
    QVERIFY(qAbs(d._camera->getPosition().x() - d._frustumWidth / 10) < 1e-3f);
    // The second drag is measured from here, because the camera keeps the offset of the first.
    const QVector3D moved = d._camera->getPosition();
    sendMouse(&view, QEvent::MouseButtonPress, QPoint(200, 200), Qt::RightButton, Qt::RightButton);
    sendMouse(&view, QEvent::MouseMove, QPoint(200, 232), Qt::NoButton, Qt::RightButton,
              Qt::ShiftModifier);
    sendMouse(&view, QEvent::MouseButtonRelease, QPoint(200, 232), Qt::RightButton, Qt::NoButton);
    QVERIFY(d._camera->getPosition().y() < moved.y()); // shift + right pans too
}

void tst_WorldView::zeroWidthResizeIgnored()
{
    TrelWorldView view;
    show(view);
    const float aspect = view.privateData()->_aspect;
    view.resize(0, 300);
    // Gives the resize time to reach the view. Width 0 would make the ratio 0 / 300 = 0, so the
    // previous aspect has to survive.
    QTest::qWait(20);
    QCOMPARE(view.privateData()->_aspect, aspect);
}

TREL_TEST_WIDGETS_MAIN(tst_WorldView)
#include "tst_worldview_gl.moc"
