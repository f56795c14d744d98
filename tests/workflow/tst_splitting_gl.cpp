/*
 * Drives the split tool through a shown main window, with synthetic mouse events on the world view
 * and values set in the panel. openBoxInSplitting brings a test to the point where the tool is
 * active on a selected box. The split helper works on its own thread, so a test calls
 * splittingWindowSettle after each input before it reads the preview. A finished cut is recognised
 * by the undo stack growing by one entry. The managers are singletons shared by the tests, which
 * is why cleanup empties them.
 */
#include "ToolWindowModels.h"
#include "TrelTestMain.h"

#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "meshtools/ui/TrelSpliteView.h"
#include "printer/TrelPrinterBuildAreaProvider.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "support/TrelSupportManager.h"
#include "view/TrelWorldView.h"
#include "workflow/TrelMainWidget.h"

#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSurfaceFormat>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

// The matrix ends in window coordinates that count y from the bottom, while widget pixels count
// from the top. In a view 700 high, a y of 100 becomes 700 - 1 - 100 = 599.
QPoint splittingWindowPixel(TrelWorldView *view, const QVector3D &world)
{
    const QVector3D w = view->obtainWorldViewTrayMVPWMatrix().map(world);
    return QPoint(int(w.x()), view->height() - 1 - int(w.y()));
}

// sendEvent returns after the widget has handled the event. The button argument is the one that
// changed and buttons are those still held: a press has left in both, a release has left and none,
// a hover has none in either.
void splittingWindowMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                          Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The panel's values reach the helper queued on its thread, and the helper hands the
// preview's new state back queued to the GUI thread: both have arrived after this.
void splittingWindowSettle(TrelModeSpliteHelper *helper)
{
    // The empty call queues behind the values already posted and blocks until the helper's thread
    // has reached it. It must be made from another thread than the helper's, or it would wait for
    // itself.
    QMetaObject::invokeMethod(
        helper, [] {}, Qt::BlockingQueuedConnection);
    // Has to follow the blocking call, since the helper's answers are posted to this thread while
    // that call waits.
    QCoreApplication::processEvents();
}

// Side stands for any of the four upright faces; the bottom is not offered.
enum class SplittingWindowFace { Top, Side };

// A pixel over the given face of a 20 x 30 x 20 box at the origin, away from its edges, and
// the point on the face under it; false when the face is not in sight.
bool splittingWindowFacePixel(TrelWorldView *view, TrelModelInstance *box, SplittingWindowFace face,
                              QPoint &pixel, QVector3D &point)
{
    const QVector3D size(20, 30, 20);
    // The bounds start inside out, so the corners below pull them to the box's rectangle on
    // screen.
    int left = view->width(), right = 0, top = view->height(), bottom = 0;
    // Each bit of i chooses one axis: i = 5 has bits 1 and 4, which gives the corner (20, 0, 20).
    for (int i = 0; i < 8; ++i) {
        const QPoint p = splittingWindowPixel(
            view, QVector3D(i & 1 ? size.x() : 0, i & 2 ? size.y() : 0, i & 4 ? size.z() : 0));
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    const auto near = [](float a, float b) { return std::abs(a - b) < 1e-4f; };
    // Keeps 2 mm from both edges, so 20 allows values between 2 and 18. On a side face this also
    // holds for the height, and a cut there leaves at least 2 mm on either side.
    const auto inside = [](float v, float hi) { return v > 2 && v < hi - 2; };
    view->makeCurrent();
    // Steps of 3 pixels keep the number of picks down; the first fitting pixel is taken.
    for (int y = top; y <= bottom; y += 3) {
        for (int x = left; x <= right; x += 3) {
            TrelModelInstance *hit = nullptr;
            QVector3D at, normal;
            // A pixel may show another model in front of the box, so a hit on anything else is
            // skipped.
            if (!view->getLineModelIntersection(QPoint(x, y), &hit, at, normal) || hit != box)
                continue;
            const bool onTop
                = near(at.z(), size.z()) && inside(at.x(), size.x()) && inside(at.y(), size.y());
            const bool onXSide
                = (near(at.x(), 0) || near(at.x(), size.x())) && inside(at.y(), size.y());
            const bool onYSide
                = (near(at.y(), 0) || near(at.y(), size.y())) && inside(at.x(), size.x());
            // A point such as (20, 15, 10) counts: x lies on a wall while y and z are clear of the
            // edges.
            const bool onSide = inside(at.z(), size.z()) && (onXSide || onYSide);
            if (face == SplittingWindowFace::Top ? onTop : onSide) {
                pixel = QPoint(x, y);
                point = at;
                return true;
            }
        }
    }
    // Pixel and point are left untouched here, so callers must check the result first.
    return false;
}

} // namespace

// Lets QFETCH and addColumn carry the enum in a QVariant. The macro specialises a Qt template and
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(SplittingWindowFace)

class tst_SplittingWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void planeShowsOverABoxFace_data();
    void planeShowsOverABoxFace();
    void typedValueOnAFaceHidesThePlane();
    void clickCutsTheBox();
    void partsLandFreeOnTheTray();
    void typedHeightCutsWithoutHover();

private:
    // The window with a 20 x 30 x 20 mm box, the split tool entered from its button with
    // the box selected, in "Plane"; null when that fails.
    TrelSpliteView *openBoxInSplitting();
    std::unique_ptr<TrelMainWidget> m_widget;
    // Shares ownership, so the box stays valid after a cut has taken it out of the manager and its
    // pointer can still be compared.
    QSharedPointer<TrelModelInstance> m_box;
};

// Runs once before all tests. The default surface format applies to contexts created later, so it
// is set before the first window exists.
void tst_SplittingWindow::initTestCase()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

// The order matters: calls still queued for the helper run out first, then the models and supports
// go, then the box, and the window last. A test that never got a window has nothing to settle.
void tst_SplittingWindow::cleanup()
{
    TrelModeSpliteHelper *helper = TrelModeSpliteHelper::GetInstance();
    if (m_widget)
        splittingWindowSettle(helper);
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelSupportManager::getInstance()->releaseSupports();
    m_box.reset();
    m_widget.reset();
}

TrelSpliteView *tst_SplittingWindow::openBoxInSplitting()
{
    m_widget = std::make_unique<TrelMainWidget>();
    m_widget->init();
    m_widget->changeState(TrelMainWidget::WorkFlowFile);
    m_widget->resize(1024, 700);
    m_widget->show();
    // The tests pick and draw in the view, so the window has to be on screen first.
    if (!QTest::qWaitForWindowExposed(m_widget.get()))
        return nullptr;
    m_box = ToolWindowTest::addBox(m_widget->getModelInstanceManager(), {20, 30, 20},
                                   QStringLiteral("box"));
    TrelModelInstance *model = m_box.data();
    // The box is selected before the tool is entered, as the tool works on the selection.
    m_widget->getModelInstanceManager()->selectInstances({model});
    QPushButton *tool = m_widget->toolButton(QStringLiteral("LeftToolSplit"));
    if (!tool)
        return nullptr;
    // click() does nothing on a disabled button, so the button is enabled by hand.
    tool->setEnabled(true);
    tool->click();
    if (m_widget->currentOperationMode() != TrelOperationMode::Split)
        return nullptr;
    auto *panel = m_widget->findChild<TrelSpliteView *>();
    if (!panel)
        return nullptr;
    panel->findChild<QRadioButton *>(QStringLiteral("radioButton_2"))->click();
    // The change of mode also goes through the helper's thread; the caller gets the panel after it
    // has arrived.
    splittingWindowSettle(TrelModeSpliteHelper::GetInstance());
    return panel;
}

void tst_SplittingWindow::planeShowsOverABoxFace_data()
{
    QTest::addColumn<SplittingWindowFace>("face");
    // The point under the mouse lies on a face of the box, and the panel shows it.
    QTest::newRow("top") << SplittingWindowFace::Top;
    QTest::newRow("side") << SplittingWindowFace::Side;
}

void tst_SplittingWindow::planeShowsOverABoxFace()
{
    QFETCH(SplittingWindowFace, face);
    TrelSpliteView *panel = openBoxInSplitting();
    QVERIFY(panel);
    TrelModelInstance *box = m_box.data();
    TrelWorldView *view = m_widget->view();
    // A frame is drawn before the view is asked for a pixel on the box.
    view->grabFramebuffer();
    QPoint pixel;
    QVector3D at;
    QVERIFY(splittingWindowFacePixel(view, box, face, pixel, at));

    TrelModeSpliteHelper *helper = TrelModeSpliteHelper::GetInstance();
    splittingWindowMouse(view, QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton);
    splittingWindowSettle(helper);
    QVERIFY(helper->isPreviewVisible());
    // A node mask of 0 keeps a node from being drawn, so this checks the scene itself and not just
    // the helper's flag.
    QVERIFY(helper->previewNode()->getNodeMask() != 0u);
    // The plane stays on the point itself, not on the panel's rounded copy of it.
    QVERIFY((helper->planePoint() - at).length() < 1e-4f);
    auto *z = panel->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBox_pos_z"));
    QVERIFY(z);
    // The spin box rounds to its decimals: with two, 7.126 would read 7.13, which is within the
    // 0.01 allowed here but not within the tolerance for the plane above.
    QVERIFY(std::abs(z->value() - double(at.z())) < 0.01);
}

void tst_SplittingWindow::typedValueOnAFaceHidesThePlane()
{
    TrelSpliteView *panel = openBoxInSplitting();
    QVERIFY(panel);
    TrelModelInstance *box = m_box.data();
    TrelWorldView *view = m_widget->view();
    view->grabFramebuffer();
    QPoint pixel;
    QVector3D at;
    // The hover on a side face puts the plane off the box's middle, so the move back to it can be
    // seen.
    QVERIFY(splittingWindowFacePixel(view, box, SplittingWindowFace::Side, pixel, at));
    TrelModeSpliteHelper *helper = TrelModeSpliteHelper::GetInstance();
    splittingWindowMouse(view, QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton);
    splittingWindowSettle(helper);
    QVERIFY(helper->isPreviewVisible());

    // Typed by the user, a height inside the box moves the plane back to the box's middle;
    // the box's top leaves nothing to cut, and the plane goes.
    auto *z = panel->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBox_pos_z"));
    QVERIFY(z);
    // setValue raises the same change signal as typing.
    z->setValue(12);
    splittingWindowSettle(helper);
    QVERIFY(helper->isPreviewVisible());
    // x and y are half of 20 and 30; the height is the value typed.
    QVERIFY((helper->planePoint() - QVector3D(10, 15, 12)).length() < 1e-4f);
    z->setValue(20);
    splittingWindowSettle(helper);
    QVERIFY(!helper->isPreviewVisible());
}

void tst_SplittingWindow::clickCutsTheBox()
{
    QVERIFY(openBoxInSplitting());
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    QUndoStack *stack = m_widget->undoRedoStack();
    TrelModelInstance *box = m_box.data();
    TrelWorldView *view = m_widget->view();
    view->grabFramebuffer();
    QPoint pixel;
    QVector3D at;
    QVERIFY(splittingWindowFacePixel(view, box, SplittingWindowFace::Side, pixel, at));
    // The stack may already hold entries from adding the box, so the cut is measured against this
    // count.
    const int before = stack->count();

    splittingWindowMouse(view, QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton);
    splittingWindowSettle(TrelModeSpliteHelper::GetInstance());
    splittingWindowMouse(view, QEvent::MouseButtonPress, pixel, Qt::LeftButton, Qt::LeftButton);
    splittingWindowMouse(view, QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton);
    // The cut ends some time after the release; the wait runs the event loop for up to 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(stack->count(), before + 1, 30000);
    const QList<TrelModelInstance *> parts = manager->getAllInstances();
    QCOMPARE(parts.size(), 2);
    // The box itself is replaced by the two parts, not kept as one of them.
    QVERIFY(!parts.contains(box));
    // Cut at the hovered height.
    const double lower
        = std::min(20.0 * 30.0 * double(at.z()), 12000.0 - 20.0 * 30.0 * double(at.z()));
    double small = ToolWindowTest::worldVolume(parts.at(0));
    double large = ToolWindowTest::worldVolume(parts.at(1));
    // The order of the parts in the manager is not relied on, so they are sorted by volume.
    if (small > large)
        std::swap(small, large);
    // The tolerance is 1.2 mm³, which is 0.002 mm of height on this floor.
    QVERIFY2(std::abs(small - lower) < 1e-4 * 12000.0
                 && std::abs(large - (12000.0 - lower)) < 1e-4 * 12000.0,
             qPrintable(QStringLiteral("%1 %2").arg(small).arg(large)));

    stack->undo();
    // The pointers are compared: undo brings back the same object, not a copy of it.
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{box});
}

void tst_SplittingWindow::partsLandFreeOnTheTray()
{
    // The tray the application gives the scene at start-up.
    TrelPrinterBuildAreaProvider buildArea;
    TrelModelInstanceManager::getInstance()->setBuildAreaProvider(&buildArea);
    // The manager holds a plain pointer to a local object. The guard is declared after it and so
    // clears the pointer before the object is destroyed, also when a check fails.
    const auto noTray = qScopeGuard(
        [] { TrelModelInstanceManager::getInstance()->setBuildAreaProvider(nullptr); });
    QVERIFY(openBoxInSplitting());
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    // A neighbour 5 mm beside the box, where the old row placement put the second part.
    const QSharedPointer<TrelModelInstance> neighbour
        = ToolWindowTest::addBox(manager, {20, 30, 20}, QStringLiteral("neighbour"));
    neighbour->setPosition(QVector3D(25, 0, 0));
    // Selects the box alone again after the neighbour was added, so the neighbour is not part of
    // the cut.
    manager->selectInstances({m_box.data()});
    TrelWorldView *view = m_widget->view();
    view->grabFramebuffer();
    QPoint pixel;
    QVector3D at;
    QVERIFY(splittingWindowFacePixel(view, m_box.data(), SplittingWindowFace::Side, pixel, at));
    QUndoStack *stack = m_widget->undoRedoStack();
    const int before = stack->count();
    splittingWindowMouse(view, QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton);
    splittingWindowSettle(TrelModeSpliteHelper::GetInstance());
    splittingWindowMouse(view, QEvent::MouseButtonPress, pixel, Qt::LeftButton, Qt::LeftButton);
    splittingWindowMouse(view, QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton);
    QTRY_COMPARE_WITH_TIMEOUT(stack->count(), before + 1, 30000);
    const QList<TrelModelInstance *> models = manager->getAllInstances();
    // The two parts and the neighbour.
    QCOMPARE(models.size(), 3);

    const QVector3D tray = Singleton<TrelPrinterPropertyManager>::getInstance()
                               ->getFirstPrinterPropertyFromDefaultMemory(
                                   TrelPrinterTypeMgr::getInstance()->getPrinterType())
                               .computeBuildArea();
    struct Span
    {
        // Starts inside out, so the first vertex sets both ends.
        QVector3D lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    };
    QList<Span> spans;
    for (TrelModelInstance *model : models) {
        // The mesh is in world coordinates and so includes where each part was placed.
        const TrelBoolOperationHelper::WorldMesh mesh
            = TrelBoolOperationHelper::worldMeshOfInstance(model);
        Span span;
        for (const QVector3D &v : mesh.vertices) {
            for (int k = 0; k < 3; ++k) {
                span.lo[k] = std::min(span.lo[k], v[k]);
                span.hi[k] = std::max(span.hi[k], v[k]);
            }
        }
        // The lowest point lies on the tray, neither sunk into it nor floating.
        QVERIFY2(std::abs(span.lo.z()) < 1e-3f, qPrintable(model->getName()));
        // The tray is centred on the origin, so it reaches half its size to each side.
        QVERIFY2(span.lo.x() >= -tray.x() / 2 && span.hi.x() <= tray.x() / 2
                     && span.lo.y() >= -tray.y() / 2 && span.hi.y() <= tray.y() / 2,
                 qPrintable(model->getName()));
        // The neighbour is left out because it was not made by the cut.
        if (model != neighbour.data())
            QVERIFY(!model->getNeedRepairTopoFlag());
        spans << span;
    }
    // Starting at i + 1 takes each pair once, three pairs for three models.
    for (int i = 0; i < spans.size(); ++i)
        for (int j = i + 1; j < spans.size(); ++j) {
            // Two models are apart when their ranges do not overlap in x or in y; touching is
            // allowed. Height is left out because they all stand on the tray. A part from 0 to 20
            // in x passes beside the neighbour at 25.
            const bool apart
                = spans[i].hi.x() <= spans[j].lo.x() || spans[j].hi.x() <= spans[i].lo.x()
                  || spans[i].hi.y() <= spans[j].lo.y() || spans[j].hi.y() <= spans[i].lo.y();
            QVERIFY2(apart, qPrintable(QStringLiteral("%1 and %2 overlap")
                                           .arg(models[i]->getName(), models[j]->getName())));
        }
}

void tst_SplittingWindow::typedHeightCutsWithoutHover()
{
    TrelSpliteView *panel = openBoxInSplitting();
    QVERIFY(panel);
    auto *z = panel->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBox_pos_z"));
    auto *cut = panel->findChild<QPushButton *>(QStringLiteral("_splitBtn"));
    QVERIFY(z && cut);
    QVERIFY(!cut->toolTip().isEmpty());
    TrelModeSpliteHelper *helper = TrelModeSpliteHelper::GetInstance();
    // No hover: the typed height alone places the plane on the selected box.
    z->setValue(8);
    splittingWindowSettle(helper);
    QVERIFY(helper->isPreviewVisible());
    QUndoStack *stack = m_widget->undoRedoStack();
    const int before = stack->count();
    // Checked first, because a click on a disabled button would be ignored and show up as a
    // timeout instead.
    QVERIFY(cut->isEnabled());
    cut->click();
    QTRY_COMPARE_WITH_TIMEOUT(stack->count(), before + 1, 30000);
    const QList<TrelModelInstance *> parts = m_widget->getModelInstanceManager()->getAllInstances();
    QCOMPARE(parts.size(), 2);
    double small = ToolWindowTest::worldVolume(parts.at(0));
    double large = ToolWindowTest::worldVolume(parts.at(1));
    if (small > large)
        std::swap(small, large);
    // The height of 8 gives 20 x 30 x 8 = 4800 below and 20 x 30 x 12 = 7200 above.
    QVERIFY2(std::abs(small - 4800.0) < 1.0 && std::abs(large - 7200.0) < 1.0,
             qPrintable(QStringLiteral("%1 %2").arg(small).arg(large)));
}

TREL_TEST_WIDGETS_MAIN(tst_SplittingWindow)
#include "tst_splitting_gl.moc"
