/*
 * Checks what the view finds under a pixel or inside a rubber band, and how selection, hover
 * colours and the gizmo respond to it. The scenes use cubes at known places, mostly seen from
 * above, so that an expected hit can be worked out from world coordinates and converted with
 * pixelOf. Picking functions are called directly with the GL context made current, while selection
 * and hover go through mouse events. Pixel checks on the gizmo need a paint first, because they
 * read the image that it returns.
 */
#include "TrelTestMain.h"
#include "ViewTestScene.h"

#include "render/TrelBillBoard.h"
#include "render/TrelBox.h"
#include "render/TrelDragRect.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"
#include "view/TrelTrackBall.h"
#include "view/TrelTriangleIntersectVistor.h"

using namespace ViewTest;

namespace {

// Gives the diffuse colour as 8-bit values, so 0.64 becomes qRound(163.2) = 163. An instance
// without a state set or without that uniform gives an invalid colour, which equals none of the
// expected ones, so a comparison fails instead of the test crashing.
QColor materialColour(TrelModelInstance *instance)
{
    const auto set = instance->getStateSet();
    if (!set || !set->getUniform(QStringLiteral("material.diffuse")))
        return {};
    const QVector3D v
        = set->getUniform(QStringLiteral("material.diffuse"))->getValue().value<QVector3D>();
    return QColor(qRound(v.x() * 255), qRound(v.y() * 255), qRound(v.z() * 255));
}

// The rings are told apart by a state set for each part, so the hover tint can be checked without
// reading pixels. The part must already have its "color" uniform.
QVector4D ringColour(TrelTrackBall &ball, TrelTrackBall::Part part)
{
    return ball.getPartStateSet(part)
        ->getUniform(QStringLiteral("color"))
        ->getValue()
        .value<QVector4D>();
}

// An instance can have children of other types, so the first child that casts to TrelModelData is
// taken. The result is null when there is none.
TrelModelData *meshOf(TrelModelInstance *instance)
{
    for (unsigned k = 0; k < instance->getNumChildren(); ++k) {
        if (auto *mesh = dynamic_cast<TrelModelData *>(instance->getChild(k).data()))
            return mesh;
    }
    return nullptr;
}

} // namespace

class tst_ViewPicking : public QObject
{
    Q_OBJECT
private slots:
    void instancesUnderPixels();
    void topRowIsARealPixel();
    void clickSelection();
    void rubberBand();
    void rubberBandLeavesHiddenModels();
    void rayCastOnScaledModel();
    void rayCastFailures();
    void gizmoWithoutSelection();
    void gizmoRings();
    void gizmoGrabShowsRingBesideSelection();
    void hoverColours();
    void hoverHandles();
    void indicatorScale();
};

void tst_ViewPicking::instancesUnderPixels()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = s.addCube(20, -60, 0);
    TrelModelInstance *b = s.addCube(20, 0, 0);
    TrelModelInstance *c = s.addCube(20, 60, 0);
    QVERIFY(a && b && c);
    TrelWorldView &v = s.view();
    v.makeCurrent();
    // The first model drawn has id colour black and is still found.
    QCOMPARE(v.getInstanceByScreen(s.pixelOf(QVector3D(-60, 0, 20))), a);
    QCOMPARE(v.getInstanceByScreen(s.pixelOf(QVector3D(0, 0, 20))), b);
    QCOMPARE(v.getInstanceByScreen(s.pixelOf(QVector3D(60, 0, 20))), c);
    // The cubes are 20 mm wide and 60 mm apart. x = -30 falls in the gap between -50 and -10, so
    // this pixel shows just the tray.
    QCOMPARE(v.getInstanceByScreen(s.pixelOf(QVector3D(-30, 0, 0))), nullptr);
    QCOMPARE(v.getInstanceByScreen(QPoint(2, 2)), nullptr);
    QCOMPARE(v.getBillboardByScreen(QPoint(2, 2)), nullptr);
    QCOMPARE(v.getCylinderByScreen(QPoint(2, 2)), TrelWorldView::NONE_AXIS);
}

void tst_ViewPicking::topRowIsARealPixel()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *big = s.addCube(100, 0, 0);
    QVERIFY(big);
    // Close enough that the cube's top covers the whole view.
    s.view().setCameraDistance(400);
    s.paint();
    TrelWorldView &v = s.view();
    v.makeCurrent();
    // Widget rows count from the top and GL rows from the bottom, so widget row 0 is GL row height
    // - 1. A flip computed as height - y would land one row outside the image and find nothing.
    QCOMPARE(v.getInstanceByScreen(QPoint(320, 0)), big);
    QCOMPARE(v.getInstanceByScreen(QPoint(320, v.height() - 1)), big);
    // The first row past the lower edge must be refused, not clamped to the last valid row.
    QCOMPARE(v.getInstanceByScreen(QPoint(320, v.height())), nullptr); // below the view
}

void tst_ViewPicking::clickSelection()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = s.addCube(20, -40, 0);
    TrelModelInstance *b = s.addCube(20, 40, 0);
    TrelWorldView &v = s.view();
    // Clicks sent to the QWindow take Qt's own route from window to widget, including the choice
    // of the receiving widget.
    QWindow *window = v.windowHandle();
    const QPoint pa = s.pixelOf(QVector3D(-40, 0, 20)), pb = s.pixelOf(QVector3D(40, 0, 20));
    const QPoint empty = s.pixelOf(QVector3D(0, 50, 0));

    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, pa);
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{a});
    QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier, pb);
    QCOMPARE(s.selected(), (QList<TrelModelInstance *>{a, b}));
    // A press on one model of a selection keeps all of it, for a drag.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, pa);
    QCOMPARE(s.selected().size(), 2);
    QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier, pa);
    // With exactly Control held, a click toggles: the earlier one added b, this one takes a out.
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{b});
    // Control with Shift is not "exactly Control".
    QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, pb);
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{b});
    QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, pa);
    // Both clicks acted as plain ones. Read as toggles, the click on b would have emptied the
    // selection, and this one would have added a next to b instead of replacing it.
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{a});

    // Empty space: a click deselects, one pixel of movement is a band that selects nothing.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, pa);
    drag(&v, empty, {empty + QPoint(1, 0)});
    QVERIFY(s.selected().isEmpty());
    // Selects a again, so that the click on empty space has something to deselect.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, pa);
    click(&v, empty);
    QVERIFY(s.selected().isEmpty());
}

void tst_ViewPicking::rubberBand()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = s.addCube(20, -40, 0);
    TrelModelInstance *b = s.addCube(20, 40, 0);
    TrelModelInstance *c = s.addCube(20, 0, 60);
    QVERIFY(a && b && c);
    TrelWorldView &v = s.view();
    TrelWorldViewPrivate &d = s.d();
    // In millimetres the band covers x from -70 to 70 and y from -30 to 30. That takes in a and b
    // around x = -40 and 40, but not c, which begins at y = 50.
    const QPoint from = s.pixelOf(QVector3D(-70, -30, 0)), to = s.pixelOf(QVector3D(70, 30, 0));
    const int steps = s.undo().count();

    sendMouse(&v, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&v, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    QVERIFY(d._dragRect->getVisible());
    QCOMPARE(s.selected(), (QList<TrelModelInstance *>{a, b}));
    // The selection follows the band, also when it shrinks again.
    sendMouse(&v, QEvent::MouseMove, s.pixelOf(QVector3D(-20, 30, 0)), Qt::NoButton,
              Qt::LeftButton);
    // The band now ends at x = -20, past a's right side at -30 and short of b's left side at 30.
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{a});
    sendMouse(&v, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(&v, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!d._dragRect->getVisible());
    // The selection changed three times during the drag, yet the whole band makes one undo step.
    // The step is decided by comparing the selections at the start and at the end.
    QCOMPARE(s.undo().count(), steps + 1);

    // The same band again ends with the same selection: no step.
    drag(&v, from, {to});
    QCOMPARE(s.undo().count(), steps + 1);
    QCOMPARE(s.selected().size(), 2);

    // A band of zero width reads one column.
    const QPoint top = s.pixelOf(QVector3D(0, 90, 0)), bottom = s.pixelOf(QVector3D(0, 55, 0));
    drag(&v, top, {bottom});
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{c});

    // Past the edge the band clamps to the view.
    sendMouse(&v, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&v, QEvent::MouseMove, QPoint(v.width() + 300, v.height() + 300), Qt::NoButton,
              Qt::LeftButton);
    // The rectangle keeps y counted from the bottom and is not normalised: its left and bottom
    // come from the mouse, its right and top from the press. With a height of 480, the press at y
    // = 5 is stored as 475, and the mouse below the view is clamped to 0.
    QCOMPARE(d._rubberBandRect.topLeft(), QPoint(v.width(), v.height() - 5));
    QCOMPARE(d._rubberBandRect.bottomRight(), QPoint(5, 0));
    QCOMPARE(s.selected().size(), 3);
    sendMouse(&v, QEvent::MouseButtonRelease, QPoint(v.width() + 300, v.height() + 300),
              Qt::LeftButton, Qt::NoButton);
}

void tst_ViewPicking::rubberBandLeavesHiddenModels()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *outer = s.addCube(30, 0, 0);
    TrelModelInstance *inner = s.addCube(10, 0, 0); // inside the big one, seen from nowhere
    QVERIFY(outer && inner);
    // Both cubes lie well inside the band by their coordinates. The inner one stays unselected
    // because the band collects the models whose pixels it sees, and the outer cube covers it
    // completely.
    drag(&s.view(), s.pixelOf(QVector3D(-40, -40, 0)), {s.pixelOf(QVector3D(40, 40, 0))});
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{outer});
}

void tst_ViewPicking::rayCastOnScaledModel()
{
    Scene s;
    QVERIFY(s.open());
    // A mesh 1 unit wide enlarged to 25.4 mm shows whether the hit is returned in world
    // coordinates: in mesh units the cube's whole height is 1, so nothing near 25.4 could come
    // out.
    TrelModelInstance *inch = s.addCube(1, 10, 5, 25.4f); // a one-inch model
    QVERIFY(inch);
    TrelWorldView &v = s.view();
    v.makeCurrent();
    TrelModelInstance *picked = nullptr;
    QVector3D hit, normal;
    // A start value that no cube triangle can have proves that the index was written.
    unsigned int triangle = 99;
    QVERIFY(v.getLineModelIntersection(s.pixelOf(QVector3D(14, 8, 25.4f)), &picked, hit, normal,
                                       triangle));
    QCOMPARE(picked, inch);
    QVERIFY2(std::abs(hit.z() - 25.4f) < 0.01f, qPrintable(QString::number(hit.z())));
    // The point is 4 mm and 3 mm away from the cube's centre at (10, 5), so a result that merely
    // repeated the centre or swapped the axes would not pass.
    QVERIFY(std::abs(hit.x() - 14.0f) < 1.0f && std::abs(hit.y() - 8.0f) < 1.0f);
    // Carrying a normal through the scale changes its length, so it has to be normalised
    // afterwards.
    QVERIFY(qFuzzyCompare(normal.length(), 1.0f));
    QVERIFY(qFuzzyCompare(normal, QVector3D(0, 0, 1)));
    // A cube has six faces of two triangles, so valid indices run from 0 to 11.
    QVERIFY(triangle < 12);

    // Beside every model: null and false, outputs untouched.
    hit = QVector3D(7, 7, 7);
    QVERIFY(!v.getLineModelIntersection(QPoint(3, 3), &picked, hit, normal));
    QCOMPARE(picked, nullptr);
    QCOMPARE(hit, QVector3D(7, 7, 7));
}

void tst_ViewPicking::rayCastFailures()
{
    // An index beyond the arrays gives no hit.
    const QList<QVector3D> vertices{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const QList<unsigned int> indices{0, 1, 2};
    const QList<QVector3D> normals{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    QVector3D hit(5, 5, 5), normal;
    const QMatrix4x4 identity;
    // Triangle 1 would need the index entries 3 to 5, but the list ends at 2. The next two calls
    // fail for other reasons: a vertex index of 5 with three vertices, and an empty list of
    // normals.
    QVERIFY(!TrelTriangleIntersectVistor::intersect(vertices, indices, normals, 1, identity,
                                                    identity, QPoint(0, 0), hit, normal));
    QVERIFY(!TrelTriangleIntersectVistor::intersect(vertices, {5, 1, 2}, normals, 0, identity,
                                                    identity, QPoint(0, 0), hit, normal));
    QVERIFY(!TrelTriangleIntersectVistor::intersect(vertices, indices, {}, 0, identity, identity,
                                                    QPoint(0, 0), hit, normal));
    QCOMPARE(hit, QVector3D(5, 5, 5));
    // A plane seen edge-on: the view line runs inside it.
    QVERIFY(!TrelTriangleIntersectVistor::intersect(vertices, indices, {{1, 0, 0}}, 0, identity,
                                                    identity, QPoint(0, 0), hit, normal));

    // Picking found the model, the exact pass did not: the model is named, the result false.
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *cube = s.addCube(20, 0, 0);
    // Picking needs no normals and still finds the cube, while the exact pass has no plane left to
    // cut. That separates the two stages of the ray cast.
    meshOf(cube)->getNormalArray()->clear();
    TrelWorldView &v = s.view();
    v.makeCurrent();
    TrelModelInstance *picked = nullptr;
    QVERIFY(!v.getLineModelIntersection(s.pixelOf(QVector3D(0, 0, 20)), &picked, hit, normal));
    // A caller must therefore test the return value before using the hit; a non-null model alone
    // does not mean that there is one.
    QCOMPARE(picked, cube);
}

void tst_ViewPicking::gizmoWithoutSelection()
{
    Scene s;
    QVERIFY(s.open());
    TrelWorldViewPrivate &d = s.d();
    const QPoint centre = s.pixelOf(QVector3D(0, 0, 0));
    const QImage empty = s.paint();
    // The visible flag by itself draws nothing. Without a selection the picture has to stay
    // identical and the rings must not be found by picking either.
    d._trackBall->setVisible(true);
    const QImage shown = s.paint();
    QCOMPARE(shown, empty);
    s.view().makeCurrent();
    QCOMPARE(s.view().getCylinderByScreen(centre), TrelWorldView::NONE_AXIS);
}

void tst_ViewPicking::gizmoRings()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *cube = s.addCube(10, 0, 0);
    click(&s.view(), s.pixelOf(QVector3D(0, 0, 10)));
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{cube});
    TrelWorldViewPrivate &d = s.d();
    TrelTrackBall &ball = *d._trackBall;
    QVERIFY(ball.isShown());
    QVERIFY(ball.getVertices().size() > 80000 && ball.getVertices().size() < 82000);
    s.paint();
    TrelWorldView &v = s.view();
    v.makeCurrent();

    // Seen from above: the z ring's circle at 0.08 of the view height beside the centre,
    // the x ring's top arc over the sphere along y, the sphere between the arcs.
    const QPoint centre = s.pixelOf(d._trackBallTransform->getPosition());
    // Slightly less than the ring's 0.08, so that the pixel falls on the ring and not on its outer
    // edge. For a height of 480 it is int(38.16) = 38.
    const int r = int(0.0795f * float(v.height()));
    // Diagonally, where only the z ring passes (the y ring meets it on the x axis).
    const QPoint zRing = centre + QPoint(qRound(r * 0.7071f), qRound(r * 0.7071f));
    QCOMPARE(v.getCylinderByScreen(zRing), TrelWorldView::Z_AXIS);
    QCOMPARE(v.getCylinderByScreen(centre + QPoint(0, r / 2)), TrelWorldView::X_AXIS);
    QCOMPARE(v.getCylinderByScreen(centre + QPoint(r / 2, 0)), TrelWorldView::Y_AXIS);
    // This point is about 0.71 r from the centre, on the sphere but off the three rings, which is
    // where a free turn begins.
    QCOMPARE(v.getCylinderByScreen(centre + QPoint(r / 2, r / 2)), TrelWorldView::NONE_AXIS);
    // The rings are found over a model too, which hides nothing of them.
    QCOMPARE(v.getInstanceByScreen(centre), cube);

    // Hover dims one ring.
    ball.setAxisHovered(TrelWorldView::Z_AXIS);
    QCOMPARE(ringColour(ball, TrelTrackBall::Z_RING), QVector4D(0.8f, 0.8f, 0.8f, 1.0f));
    QCOMPARE(ringColour(ball, TrelTrackBall::X_RING), QVector4D(1, 1, 1, 1));
    QCOMPARE(ringColour(ball, TrelTrackBall::Y_RING), QVector4D(1, 1, 1, 1));
    ball.setAxisHovered(TrelWorldView::NONE_AXIS);
    QCOMPARE(ringColour(ball, TrelTrackBall::Z_RING), QVector4D(1, 1, 1, 1));

    // Pressing the y ring: the y ring alone with its dashed axis line.
    const QImage rest = s.paint();
    ball.setAxisPressed(TrelWorldView::Y_AXIS);
    const QImage pressed = s.paint();
    const TrelTrackBall::Range line = ball.axisLineRange(TrelWorldView::Y_AXIS);
    QCOMPARE(line.count, 2);
    // The axis line is a pair of vertices in the gizmo's own vertex list, running through the
    // centre along y from -25 to 25.
    QCOMPARE(ball.getVertices().at(line.first), QVector3D(0, -25, 0));
    QCOMPARE(ball.getVertices().at(line.first + 1), QVector3D(0, 25, 0));
    QCOMPARE(rest.pixelColor(zRing), QColor(255, 255, 255));
    QVERIFY(pressed.pixelColor(zRing) != QColor(255, 255, 255));
    // Puts the gizmo back to its state at rest.
    ball.setAxisPressed(TrelWorldView::NONE_AXIS);
}

void tst_ViewPicking::gizmoGrabShowsRingBesideSelection()
{
    // The default view, as the user sees it.
    Scene s;
    QVERIFY(s.open(640, 480, false));
    TrelModelInstance *cube = s.addCube(10, 0, 0);
    s.view().onOperationModeChanged(2);
    // The middle of the cube, at half its height. From whatever side the camera looks, this pixel
    // falls on the cube.
    click(&s.view(), s.pixelOf(QVector3D(0, 0, 5)));
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{cube});
    const QPoint centre = s.pixelOf(s.d()._trackBallTransform->getPosition());
    // The same radius as in the view from above: qRound(38.16) = 38 pixels to the left and right
    // of the centre.
    const int r = qRound(0.0795f * 480);
    // Looks for pure white within two pixels either way of the expected column, because in this
    // view the ring's edge cannot be placed to the exact pixel.
    const auto whiteNear = [&](const QImage &image, int dx) {
        for (int k = -2; k <= 2; ++k) {
            if (image.pixelColor(centre + QPoint(dx + k, 0)) == QColor(255, 255, 255))
                return true;
        }
        return false;
    };
    QImage image = s.paint();
    QVERIFY(whiteNear(image, -r));
    QVERIFY(whiteNear(image, r));
    // The counter-check: mode 5 hides the gizmo, and the white must go from the same places. This
    // shows that it came from the ring and not from the background or the model.
    s.view().onOperationModeChanged(5);
    image = s.paint();
    QVERIFY(!whiteNear(image, -r));
    QVERIFY(!whiteNear(image, r));
}

void tst_ViewPicking::hoverColours()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = s.addCube(20, -40, 0);
    TrelModelInstance *b = s.addCube(20, 40, 0);
    TrelWorldView &v = s.view();
    // Selects a and leaves b unselected, since hovering has a different pair of colours for each
    // case.
    click(&v, s.pixelOf(QVector3D(-40, 0, 20)));
    const QPoint empty = s.pixelOf(QVector3D(0, 60, 0));

    hover(&v, s.pixelOf(QVector3D(-40, 0, 20)));
    QCOMPARE(materialColour(a), QColor(0, 186, 255));
    hover(&v, empty);
    // Leaving the model brings back the colour of a selected one, not the plain colour that b
    // shows further down.
    QCOMPARE(materialColour(a), QColor(0, 163, 224));
    hover(&v, s.pixelOf(QVector3D(40, 0, 20)));
    QCOMPARE(materialColour(b), QColor(134, 190, 205));
    hover(&v, empty);
    QCOMPARE(materialColour(b), QColor(97, 155, 168));
    QCOMPARE(s.d()._hoveredInstance, nullptr);

    // A hovered model that leaves the scene is not touched again.
    hover(&v, s.pixelOf(QVector3D(40, 0, 20)));
    QCOMPARE(s.d()._hoveredInstance, b);
    // The view still remembers b from the hover. Without a check that b belongs to the scene, the
    // next mouse move would reset the colour of a removed instance.
    Scene::manager()->removeAllInstanceEntryList();
    hover(&v, empty);
    QCOMPARE(s.d()._hoveredInstance, nullptr);
}

void tst_ViewPicking::hoverHandles()
{
    Scene s;
    QVERIFY(s.open());
    s.addCube(20, 0, 0);
    TrelWorldView &v = s.view();
    click(&v, s.pixelOf(QVector3D(0, 0, 20)));
    TrelWorldViewPrivate &d = s.d();
    QVERIFY(d._moveIndicator->isVisible() && d._scaleIndicator->isVisible());
    s.paint();
    // Each handle sits 26 units of the gizmo's scale up and to its side of the pivot.
    const QPoint pivot
        = s.pixelOf((Scene::manager()->getSelectedInstancesBoundingBox().minPoint()
                     + Scene::manager()->getSelectedInstancesBoundingBox().maxPoint())
                    / 2.0f);
    const int offset = qRound(26.0f * 0.003f * float(v.height()));
    const QPoint moveHandle = pivot + QPoint(-offset, -offset);
    const QPoint scaleHandle = pivot + QPoint(offset, -offset);
    v.makeCurrent();
    QCOMPARE(v.getBillboardByScreen(moveHandle), d._moveIndicator.data());
    QCOMPARE(v.getBillboardByScreen(scaleHandle), d._scaleIndicator.data());

    hover(&v, moveHandle);
    QVERIFY(d._moveIndicator->isHovered());
    hover(&v, scaleHandle);
    QVERIFY(d._scaleIndicator->isHovered());
    // Hover passes from one handle to the other: marking the new one has to clear the old one,
    // even though the mouse did not cross empty space in a separate step.
    QVERIFY(!d._moveIndicator->isHovered());
    hover(&v, QPoint(3, 3));
    QVERIFY(!d._moveIndicator->isHovered());
    QVERIFY(!d._scaleIndicator->isHovered());
}

void tst_ViewPicking::indicatorScale()
{
    Scene s;
    QVERIFY(s.open());
    TrelWorldView &v = s.view();
    v.setCameraDistance(3500);
    v.updateNormalIndicatorScale();
    // The indicator grows with the camera distance to keep its size on the screen. At 3500 the
    // value 42 is 0.012 times the distance.
    QVERIFY(qFuzzyCompare(s.d()._normalIndicatorTransform->getScale().x(), 42.0f));
    v.onOperationModeChanged(9);
    // Mode 9 uses a larger factor, 140 / 3500 = 0.04. There is no second call to
    // updateNormalIndicatorScale here, so the mode change has to refresh the scale itself.
    QVERIFY(qFuzzyCompare(s.d()._normalIndicatorTransform->getScale().x(), 140.0f));
}

TREL_TEST_WIDGETS_MAIN(tst_ViewPicking)
#include "tst_viewpicking_gl.moc"
