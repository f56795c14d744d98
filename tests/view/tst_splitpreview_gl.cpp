/*
 * Compares pixels of frames grabbed from a shown TrelWorldView to check how the split plane
 * preview and the drilling cutter are drawn. A test maps tray points to window pixels with the
 * view's matrix and grabs frames before and after switching the object on. The split helper is
 * shared by the whole process, so its plane is hidden both before and after each test.
 */
#include "TrelTestMain.h"
#include "ViewTestScene.h"

#include "meshtools/TrelBoolModel.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"

#include <QColor>
#include <QImage>

namespace {

// Image rows count from the top, so the row is height − 1 − y: in an image 480 high, y 0 reads row
// 479.
QColor splitPixelAt(const QImage &image, const QVector3D &window)
{
    // Window y counts from the bottom.
    return image.pixelColor(int(window.x()), image.height() - 1 - int(window.y()));
}

// Looks for this very node among the camera's direct children, not deeper in the tree.
bool splitCameraHolds(TrelWorldView &view, const QSharedPointer<TrelNode> &node)
{
    const auto &children = view.privateData()->_camera->getChildren();
    return std::any_of(children.begin(), children.end(),
                       [&node](const QSharedPointer<TrelNode> &child) { return child == node; });
}

} // namespace

class tst_SplitPreview : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void planeDarkensWhatLiesBehind();
    void cutterDrawsNeutralGrey();

private:
    void show(TrelWorldView &view);
};

void tst_SplitPreview::init()
{
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    TrelModeSpliteHelper *helper = TrelModeSpliteHelper::GetInstance();
    // The helper outlives a test, so a rotation left by an earlier one has to be reset.
    helper->setRotate(0, 0);
    helper->hidePlane();
}

void tst_SplitPreview::cleanup()
{
    TrelModeSpliteHelper::GetInstance()->hidePlane();
    Singleton<TrelPrinterTypeMgr>::resetForTest();
}

void tst_SplitPreview::show(TrelWorldView &view)
{
    // A clock that stands still keeps time out of the drawing, so frames differ only by what the
    // test changes.
    view.setClock([] { return qint64(0); });
    view.resize(640, 480);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.context() && view.context()->isValid());
    QVERIFY(!view.openGLFailed());
}

void tst_SplitPreview::planeDarkensWhatLiesBehind()
{
    TrelWorldView view;
    show(view);
    TrelModeSpliteHelper *helper = TrelModeSpliteHelper::GetInstance();
    QVERIFY(splitCameraHolds(view, helper->previewNode()));
    const QMatrix4x4 mvpw = view.obtainWorldViewTrayMVPWMatrix();
    // 12 lies inside the plane's reach of 15, 30 lies beyond it and serves as the unchanged
    // reference.
    const QVector3D inside(12, 12, 0);
    const QVector3D outside(30, 30, 0);
    const QImage before = view.grabFramebuffer();
    const QColor tray = splitPixelAt(before, mvpw.map(inside));

    // Scale 3: 30 mm across, -15 to 15 about its point, just above the tray.
    QVector3D at(0, 0, 0.5f);
    QVector3D scale(3, 3, 1);
    helper->SetPosition(at);
    helper->SetScale(scale);
    // Hidden, it draws nothing.
    const QImage hidden = view.grabFramebuffer();
    QCOMPARE(splitPixelAt(hidden, mvpw.map(inside)), tray);

    helper->SetSplitePlaneVisible(true, TrelBoundingBoxf());
    const QImage shown = view.grabFramebuffer();
    const QColor dark = splitPixelAt(shown, mvpw.map(inside));
    // Each channel has to drop to half: a tray value of 201 drawn as 100 gives |200 − 201| = 1.
    // The tolerance of 3 leaves room for rounding.
    for (const auto &[half, full] :
         {std::pair{dark.red(), tray.red()}, std::pair{dark.green(), tray.green()},
          std::pair{dark.blue(), tray.blue()}})
        QVERIFY2(std::abs(2 * half - full) <= 3, qPrintable(dark.name() + " " + tray.name()));
    QCOMPARE(splitPixelAt(shown, mvpw.map(outside)), splitPixelAt(before, mvpw.map(outside)));

    // A mode change hides it.
    view.onOperationModeChanged(TrelOperationMode::Move);
    QVERIFY(!helper->isPreviewVisible());
    QCOMPARE(splitPixelAt(view.grabFramebuffer(), mvpw.map(inside)), tray);
}

void tst_SplitPreview::cutterDrawsNeutralGrey()
{
    TrelWorldView view;
    show(view);
    // The drilling tool's cutter, hung where its helper will hang it.
    TrelBoolOperaionDataStruct record;
    view.privateData()->_camera->addChild(record.cutterTransform);
    record.placeAt(QVector3D(0, 0, 0), QVector3D(0, 0, 1), 20, 4);
    const QMatrix4x4 mvpw = view.obtainWorldViewTrayMVPWMatrix();
    const QImage before = view.grabFramebuffer();
    record.SetCurrentModelVisible(true);
    const QImage shown = view.grabFramebuffer();
    const QColor grey = splitPixelAt(shown, mvpw.map(QVector3D(6, 3, 0.5f)));
    // The pixel also has to change, or a grey background would pass the neutrality check below.
    QVERIFY2(grey != splitPixelAt(before, mvpw.map(QVector3D(6, 3, 0.5f))),
             qPrintable(grey.name()));
    QVERIFY2(std::abs(grey.red() - grey.green()) <= 2 && std::abs(grey.green() - grey.blue()) <= 2,
             qPrintable(grey.name()));
    // The camera belongs to the view and the transform to this test's record, so they are
    // separated before either goes away.
    view.privateData()->_camera->removeChild(record.cutterTransform);
}

TREL_TEST_WIDGETS_MAIN(tst_SplitPreview)

#include "tst_splitpreview_gl.moc"
