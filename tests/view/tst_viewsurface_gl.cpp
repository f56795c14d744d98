#include "SurfaceTestMeshes.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "ViewTestScene.h"

#include "dental/TrelGumLineManager.h"
#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelMeshOpenings.h"
#include "meshlib/TrelMeshOperations.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"
#include "view/TrelDragPolygon.h"

using namespace ViewTest;

namespace {

TrelModelData *surfaceMesh(TrelModelInstance *instance)
{
    TrelCollectModelVisitor collect;
    instance->accept(collect);
    return collect.getModelData();
}

QMatrix4x4 surfaceWorld(const TrelModelInstance &instance)
{
    QMatrix4x4 m;
    instance.computeLocalToWorldMatrix(m);
    return m;
}

// A mesh built in code, standing on the tray at (x, y) through the real manager.
TrelModelInstance *surfaceAdd(Scene &s, const SurfaceTest::Surface &surface, float x, float y)
{
    return s.addMesh(SurfaceTest::prepared(surface), x, y);
}

// The world corners of triangle k.
QList<QVector3D> surfaceCorners(TrelModelInstance *instance, int k)
{
    TrelModelData *mesh = surfaceMesh(instance);
    const QMatrix4x4 m = surfaceWorld(*instance);
    QList<QVector3D> corners;
    for (int c = 0; c < 3; ++c)
        corners << m.map(mesh->getVertexArray()->at(int(mesh->getIndexArray()->at(3 * k + c))));
    return corners;
}

QSet<int> surfaceMarked(TrelModelInstance *instance)
{
    QSet<int> triangles;
    for (unsigned int c : surfaceMesh(instance)->getSelectedVertics())
        triangles.insert(int(c / 3));
    return triangles;
}

QVector4D surfaceColour(TrelNode &node)
{
    QSharedPointer<Uniform> u = node.getOrCreateStateSet()->getUniform(QStringLiteral("color"));
    return u ? u->getValue().value<QVector4D>() : QVector4D();
}

void surfacePress(QWidget *w, const QPoint &p)
{
    sendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
}

void surfaceRelease(QWidget *w, const QPoint &p)
{
    sendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

} // namespace

class tst_ViewSurface : public QObject
{
    Q_OBJECT
private slots:
    void faceLaidOnTray_data();
    void faceLaidOnTray();
    void brushMarksAroundTheSeed();
    void brushStrokesAndUnmarking();
    void dentalEditorBumpAndMarks();
    void bumpOverLongTrianglesKeepsTheWallClosed();
    void lassoMarksTheUpperHalf();
    void lassoKeepsInsideTheView();
    void deletionAndModes();
    void holeRepairNeedsMarking();
};

void tst_ViewSurface::faceLaidOnTray_data()
{
    QTest::addColumn<int>("mirror");
    QTest::newRow("plain") << 0;
    QTest::newRow("mirrored in x") << 1;
    QTest::newRow("mirrored in z") << 4;
}

void tst_ViewSurface::faceLaidOnTray()
{
    QFETCH(int, mirror);
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *box = s.addCube(20, 0, 0);
    QVERIFY(box);
    // Tilted, so that the face seen from above is neither the top nor the bottom.
    box->setAttitude(QQuaternion::fromAxisAndAngle(1, 0, 0, 30));
    box->setMirrorFlag(mirror);
    TrelFloorInstanceVistor floor;
    box->accept(floor);
    s.paint();
    TrelWorldView &v = s.view();
    v.onOperationModeChanged(TrelOperationMode::FaceSelection);
    const int steps = s.undo().count();

    // A miss does nothing.
    const QPoint empty = s.pixelOf(QVector3D(80, 60, 0));
    hover(&v, empty);
    click(&v, empty);
    QCOMPARE(s.undo().count(), steps);

    const QPoint over = s.pixelOf(QVector3D(0, 3, 10));
    hover(&v, over);
    QCOMPARE(s.d()._hoveredInstance, box);
    const int face = s.d()._hoverTriangle;
    QVERIFY(face >= 0);
    click(&v, over);
    QCOMPARE(s.undo().count(), steps + 1);
    // The clicked face lies on the tray, facing it.
    const QList<QVector3D> corners = surfaceCorners(box, face);
    for (const QVector3D &c : corners)
        QVERIFY2(std::abs(c.z()) < 1e-3f, qPrintable(QString::number(c.z())));
    // A second click without a new hover does not turn the model again.
    click(&v, over);
    QCOMPARE(s.undo().count(), steps + 1);
    s.undo().undo();
    QVERIFY(std::abs(surfaceCorners(box, face).at(0).z()) > 1.0f);
}

void tst_ViewSurface::brushMarksAroundTheSeed()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *grid = surfaceAdd(s, SurfaceTest::grid(40, 1.0f), 0, 0);
    TrelModelInstance *other = surfaceAdd(s, SurfaceTest::grid(10, 1.0f), 50, 0);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(grid);
    v.onOperationModeChanged(TrelOperationMode::Trimming);
    v.onSelectTrangleFaceType(2);
    v.OnSetSelectAreaDiam(5.0f);
    TrelDragPolygon &lens = *s.d()._lensPolygon;
    QCOMPARE(surfaceColour(lens), QVector4D(0.2f, 0.2f, 0.2f, 0.5f));
    const QImage before = s.paint();

    const QPoint at = s.pixelOf(QVector3D(0.3f, 0.4f, 0));
    surfacePress(&v, at);
    QVERIFY(lens.getVisible());
    QCOMPARE(lens.vertices().size(), 361);
    QCOMPARE(lens.vertices().last(), lens.vertices().first());
    QVector3D centre;
    for (int i = 0; i < 360; ++i)
        centre += lens.vertices().at(i) / 360.0f;
    QVERIFY2(std::abs(centre.z() - 0.5f) < 1e-3f, qPrintable(QString::number(centre.z())));
    for (const QVector3D &p : lens.vertices())
        QVERIFY(std::abs((p - centre).length() - 2.7f) < 1e-3f);
    // The circle draws over the grid.
    QVERIFY(s.paint().pixel(at) != before.pixel(at));
    QVERIFY(grid->getBrushFlag());

    TrelModelData *mesh = surfaceMesh(grid);
    const int seed = mesh->getFairingCenter();
    QVERIFY(seed >= 0 && seed % 3 == 0);
    QList<QVector3D> seedCorners = surfaceCorners(grid, seed / 3);
    const QVector3D g = (seedCorners[0] + seedCorners[1] + seedCorners[2]) / 3.0f;
    QVERIFY((g - QVector3D(0.3f, 0.4f, 0)).length() < 1.0f);
    const QSet<int> marked = surfaceMarked(grid);
    QVERIFY(marked.contains(seed / 3));
    QVERIFY(marked.size() > 20);
    for (int k : marked) {
        float nearest = 1e9f;
        for (const QVector3D &c : surfaceCorners(grid, k))
            nearest = std::min(nearest, (c - g).length());
        QVERIFY2(nearest < 2.5f + 1e-3f, qPrintable(QString::number(k)));
    }
    const int pickedCount = int(std::count(mesh->getPickedFaceArray()->begin(),
                                           mesh->getPickedFaceArray()->end(), QVector2D(1, 0)));
    QCOMPARE(pickedCount, int(mesh->getSelectedVertics().size()));
    surfaceRelease(&v, at);
    QVERIFY(!lens.getVisible());
    QVERIFY(lens.vertices().isEmpty());
    QVERIFY(grid->getBrushFlag()); // the trimming brush leaves the flags

    // A model that is not selected shows the circle and gets no marks.
    const QPoint there = s.pixelOf(QVector3D(50, 0, 0));
    surfacePress(&v, there);
    QCOMPARE(lens.vertices().size(), 361);
    surfaceRelease(&v, there);
    QVERIFY(surfaceMarked(other).isEmpty());
    // Nor does empty tray.
    const QPoint empty = s.pixelOf(QVector3D(30, 40, 0));
    surfacePress(&v, empty);
    QVERIFY(lens.vertices().isEmpty());
    surfaceRelease(&v, empty);
    QCOMPARE(surfaceMarked(grid), marked);
}

void tst_ViewSurface::brushStrokesAndUnmarking()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *grid = surfaceAdd(s, SurfaceTest::grid(40, 1.0f), 0, 0);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(grid);
    v.onOperationModeChanged(TrelOperationMode::Trimming);
    v.onSelectTrangleFaceType(2);
    v.OnSetSelectAreaDiam(4.0f);
    const QPoint at = s.pixelOf(QVector3D(-5.2f, 3.1f, 0));
    const QPoint near = s.pixelOf(QVector3D(-4.6f, 3.3f, 0));
    click(&v, at);
    const QSet<int> first = surfaceMarked(grid);
    QVERIFY(!first.isEmpty());
    // A second stroke that starts on the marked area adds nothing there.
    drag(&v, near, {near + QPoint(1, 0), near + QPoint(2, 1)});
    QCOMPARE(surfaceMarked(grid), first);
    // A right click unmarks; then the brush marks again.
    click(&v, s.pixelOf(QVector3D(10, -12, 0)), Qt::RightButton);
    QVERIFY(surfaceMarked(grid).isEmpty());
    click(&v, at);
    QCOMPARE(surfaceMarked(grid), first);
    // A stroke dragged across the grid marks along its way.
    const QPoint from = s.pixelOf(QVector3D(8, -8, 0)), to = s.pixelOf(QVector3D(14, -8, 0));
    QList<QPoint> path;
    for (int i = 1; i <= 6; ++i)
        path << from + (to - from) * i / 6;
    drag(&v, from, path);
    const QSet<int> stroke = surfaceMarked(grid) - first;
    QVERIFY(!stroke.isEmpty());
    bool reachedEnd = false;
    for (int k : stroke)
        for (const QVector3D &c : surfaceCorners(grid, k))
            reachedEnd = reachedEnd || (c - QVector3D(14, -8, 0)).length() < 1.5f;
    QVERIFY(reachedEnd);
}

void tst_ViewSurface::dentalEditorBumpAndMarks()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *grid = surfaceAdd(s, SurfaceTest::grid(40, 0.5f), 0, 0);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(grid);
    v.onOperationModeChanged(TrelOperationMode::DentalEditor);
    v.OnSetSelectAreaDiam(4.0f);
    v.OnSetIfSelectFace(false);
    v.OnLevelModelInTriangle(1.0f);
    TrelModelData *mesh = surfaceMesh(grid);
    const auto highest = [mesh] {
        float z = -1e9f;
        for (const QVector3D &p : *mesh->getVertexArray())
            z = std::max(z, p.z());
        return z;
    };
    const float flat = highest();
    // The hover shows the circle, off the model it goes.
    const QPoint at = s.pixelOf(QVector3D(0.2f, 0.1f, 0));
    hover(&v, at);
    QCOMPARE(s.d()._lensPolygon->vertices().size(), 361);
    hover(&v, s.pixelOf(QVector3D(40, 40, 0)));
    QVERIFY(!s.d()._lensPolygon->getVisible());

    // Each bump step raises the region and leaves it marked.
    surfacePress(&v, at);
    const float once = highest();
    QVERIFY2(once > flat, qPrintable(QString::number(once)));
    QVERIFY(!surfaceMarked(grid).isEmpty());
    QVERIFY(grid->getBrushFlag());
    sendMouse(&v, QEvent::MouseMove, at + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    QVERIFY(highest() > once);
    surfaceRelease(&v, at + QPoint(1, 0));
    QVERIFY(!grid->getBrushFlag());
    QVERIFY(!s.d()._lensPolygon->getVisible());
    QVERIFY(s.d()._lensPolygon->vertices().isEmpty());

    // Set to marking, the brush extends the marks and raises nothing.
    const QSet<int> bumped = surfaceMarked(grid);
    v.OnSetIfSelectFace(true);
    const QList<QVector3D> shape = *mesh->getVertexArray();
    click(&v, s.pixelOf(QVector3D(-6, -6, 0)));
    const QSet<int> extended = surfaceMarked(grid);
    QVERIFY(extended.contains(bumped));
    QVERIFY(extended.size() > bumped.size());
    QCOMPARE(*mesh->getVertexArray(), shape);
}

void tst_ViewSurface::bumpOverLongTrianglesKeepsTheWallClosed()
{
    // A closed wall 40 mm long, 6 mm thick and 4 mm high, each face two long thin triangles.
    SurfaceTest::Surface wall;
    for (int i = 0; i < 8; ++i)
        wall.vertices << QVector3D(i & 1 ? 20 : -20, i & 2 ? 3 : -3, i & 4 ? 4 : 0);
    wall.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *model = surfaceAdd(s, wall, 0, 0);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(model);
    v.onOperationModeChanged(TrelOperationMode::DentalEditor);
    v.OnSetSelectAreaDiam(4.0f);
    v.OnSetIfSelectFace(false);
    v.OnLevelModelInTriangle(0.9f);
    TrelModelData *mesh = surfaceMesh(model);
    const QMatrix4x4 world = surfaceWorld(*model);
    const QList<QVector3D> before = *mesh->getVertexArray();
    const QVector3D top = world.map(QVector3D(-18.5f, -2.2f, 4));
    const QPoint at = s.pixelOf(top);
    surfacePress(&v, at);
    for (int step = 1; step <= 8; ++step)
        sendMouse(&v, QEvent::MouseMove, at + QPoint(step % 2, 0), Qt::NoButton, Qt::LeftButton);
    surfaceRelease(&v, at);

    const TrelMeshOpenings openings = trelFindOpenings(*mesh);
    QVERIFY2(openings.triangles == 12 && openings.clean(), qPrintable(openings.describe()));
    TrelSurfaceMesh cgal;
    QVERIFY(TrelModelDataToOffInternal(*mesh, cgal, world).ok());
    QVERIFY(trelIsClosed(cgal));
    QVERIFY(!trelDoesSelfIntersect(cgal));
    // Only a corner inside the brush may move; the far end of the wall stays.
    const QList<QVector3D> &after = *mesh->getVertexArray();
    for (int i = 0; i < before.size(); ++i)
        if ((world.map(before.at(i)) - top).length() > 2.0f)
            QVERIFY2(after.at(i) == before.at(i), qPrintable(QString::number(i)));
}

void tst_ViewSurface::lassoMarksTheUpperHalf()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *box = s.addCube(30, 0, 0);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(box);
    v.onOperationModeChanged(TrelOperationMode::Trimming);
    v.onSelectTrangleFaceType(1);
    TrelDragPolygon &lasso = *s.d()._dragPolygon;
    QCOMPARE(surfaceColour(lasso), QVector4D(0.2f, 0.71f, 0.3f, 0.5f));
    // Round the part of the view above the box's centre, one pixel inside its edges.
    const int w = v.width(), h = v.height();
    const int middle = s.pixelOf(QVector3D(0, 0, 15)).y();
    const QList<QPoint> outline{QPoint(w - 2, 1), QPoint(w - 2, middle), QPoint(w / 2, middle),
                                QPoint(1, middle), QPoint(1, 1)};
    surfacePress(&v, QPoint(1, 1));
    for (const QPoint &p : outline) {
        sendMouse(&v, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        QVERIFY(lasso.getVisible());
    }
    // The point one pixel short of the last is dropped.
    sendMouse(&v, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(lasso.mousePoints().size(), outline.size() + 1);
    QVERIFY(surfaceMarked(box).isEmpty()); // marks come with the release
    surfaceRelease(&v, QPoint(1, 1));
    QVERIFY(!lasso.getVisible());

    // Every triangle with a corner in that part of the picture, the bottom (back)
    // faces included, and none other.
    const QMatrix4x4 window = v.obtainWorldViewTrayMVPWMatrix() * surfaceWorld(*box);
    TrelModelData *mesh = surfaceMesh(box);
    const QSet<int> marked = surfaceMarked(box);
    bool back = false;
    for (int k = 0; k < mesh->getIndexArray()->size() / 3; ++k) {
        bool inUpper = false;
        for (int c = 0; c < 3; ++c) {
            const QVector3D local
                = mesh->getVertexArray()->at(int(mesh->getIndexArray()->at(3 * k + c)));
            const QVector3D p = window.map(local);
            inUpper = inUpper || h - 1 - std::ceil(p.y()) < middle;
        }
        QCOMPARE(marked.contains(k), inUpper);
        // A face of the bottom, seen from above only from behind.
        const QList<QVector3D> world = surfaceCorners(box, k);
        back = back
               || (marked.contains(k) && std::abs(world.at(0).z()) < 1e-3f
                   && std::abs(world.at(1).z()) < 1e-3f && std::abs(world.at(2).z()) < 1e-3f);
    }
    QVERIFY(back);
}

void tst_ViewSurface::lassoKeepsInsideTheView()
{
    Scene s;
    QVERIFY(s.open());
    // Far wider than the view.
    TrelModelInstance *grid = surfaceAdd(s, SurfaceTest::grid(60, 10.0f), 0, 0);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(grid);
    v.onOperationModeChanged(TrelOperationMode::Trimming);
    const int w = v.width(), h = v.height();
    drag(&v, QPoint(0, 0), {QPoint(w - 1, 0), QPoint(w - 1, h - 1), QPoint(0, h - 1)});
    const QSet<int> marked = surfaceMarked(grid);
    QVERIFY(!marked.isEmpty());
    const QMatrix4x4 window = v.obtainWorldViewTrayMVPWMatrix();
    for (int k = 0; k < 60 * 60 * 2; ++k) {
        bool inside = true, outside = false;
        for (const QVector3D &c : surfaceCorners(grid, k)) {
            const QVector3D p = window.map(c);
            inside = inside && p.x() > 2 && p.x() < w - 3 && p.y() > 2 && p.y() < h - 3;
            outside = outside || p.x() < -1 || p.x() > w + 1 || p.y() < -1 || p.y() > h + 1;
        }
        if (inside)
            QVERIFY2(marked.contains(k), qPrintable(QString::number(k)));
        if (outside)
            QVERIFY2(!marked.contains(k), qPrintable(QString::number(k)));
    }
    // A mask of another size than the view is refused.
    v.unSelectModelTrangleFace(1);
    QImage wrong(w / 2, h, QImage::Format_RGB32);
    wrong.fill(Qt::black);
    v.drawSelectModel(wrong);
    QVERIFY(surfaceMarked(grid).isEmpty());
    // The visible-faces variant has no mask and marks nothing.
    v.drawSelectModel();
    QVERIFY(surfaceMarked(grid).isEmpty());
}

void tst_ViewSurface::deletionAndModes()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *grid = surfaceAdd(s, SurfaceTest::grid(20, 1.0f), 0, 0);
    TrelModelInstance *other = surfaceAdd(s, SurfaceTest::grid(10, 1.0f), 40, 0);
    TrelWorldView &v = s.view();
    QSignalSpy refreshed(&v, &TrelWorldView::refreshNeedRepair);
    v.onOperationModeChanged(TrelOperationMode::Trimming);

    // Nothing selected: Delete only repaints.
    v.onDeleteSelectTrangleFace();
    QCOMPARE(refreshed.size(), 0);

    Scene::manager()->selectInstanceWithClear(grid);
    const int w = v.width();
    const QPoint top = s.pixelOf(QVector3D(0, 10, 0));
    drag(&v, QPoint(1, 1),
         {QPoint(w - 2, 1), QPoint(w - 2, top.y() + 20), QPoint(1, top.y() + 20)});
    const int marks = int(surfaceMesh(grid)->getSelectedVertics().size());
    QVERIFY(marks > 0);

    // The marks stay while the mode goes among 13, 18 and 19.
    for (int mode : {TrelOperationMode::ScanToModel, TrelOperationMode::DentalEditor,
                     TrelOperationMode::Trimming}) {
        v.onOperationModeChanged(mode);
        QCOMPARE(int(surfaceMesh(grid)->getSelectedVertics().size()), marks);
    }
    const qsizetype corners = surfaceMesh(grid)->getIndexArray()->size();
    v.onDeleteSelectTrangleFace();
    QCOMPARE(surfaceMesh(grid)->getIndexArray()->size(), corners - marks);
    QVERIFY(grid->getNeedRepairTopoFlag());
    QVERIFY(!other->getNeedRepairTopoFlag());
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(refreshed.at(0).at(0).value<QList<TrelModelInstance *>>(),
             QList<TrelModelInstance *>{grid});
    // A second Delete finds nothing to delete, but still tells the model list.
    v.onDeleteSelectTrangleFace();
    QCOMPARE(surfaceMesh(grid)->getIndexArray()->size(), corners - marks);
    QCOMPARE(refreshed.size(), 2);

    // A change to the move mode removes the marks, on every model.
    Scene::manager()->selectInstanceWithClear(other);
    drag(&v, QPoint(1, 1),
         {QPoint(w - 2, 1), QPoint(w - 2, v.height() - 2), QPoint(1, v.height() - 2)});
    QVERIFY(!surfaceMarked(other).isEmpty());
    v.onOperationModeChanged(TrelOperationMode::Move);
    QVERIFY(surfaceMarked(other).isEmpty());
}

void tst_ViewSurface::holeRepairNeedsMarking()
{
    Scene s;
    QVERIFY(s.open());
    // A scan's dome: its fill closes into a solid, where a flat sheet's would fold onto
    // itself and be refused.
    TrelModelInstance *grid = surfaceAdd(s, SurfaceTest::dome(20), 0, 0);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(grid);
    v.onOperationModeChanged(TrelOperationMode::DentalEditor);
    v.OnSetIfSelectFace(true);
    v.OnSetSelectAreaDiam(3.0f);
    click(&v, s.pixelOf(QVector3D(0.2f, 0.3f, 0)));
    const int marks = int(surfaceMesh(grid)->getSelectedVertics().size());
    QVERIFY(marks > 0);
    // Set to bump, the editor's repair does nothing.
    v.OnSetIfSelectFace(false);
    const qsizetype corners = surfaceMesh(grid)->getIndexArray()->size();
    v.OnRepairModelWithHole();
    QCOMPARE(surfaceMesh(grid)->getIndexArray()->size(), corners);
    QCOMPARE(int(surfaceMesh(grid)->getSelectedVertics().size()), marks);
    // Nor with nothing selected.
    v.OnSetIfSelectFace(true);
    Scene::manager()->deselectAllInstances();
    v.OnRepairModelWithHole();
    QCOMPARE(surfaceMesh(grid)->getIndexArray()->size(), corners);

    // Set to marking: the marked triangles go and the fill runs off the GUI thread, one at
    // a time; the mesh comes back with its holes closed.
    Scene::manager()->selectInstanceWithClear(grid);
    v.OnRepairModelWithHole();
    QVERIFY(v.holeFillRunning());
    QCOMPARE(surfaceMesh(grid)->getIndexArray()->size(), corners - marks);
    v.OnRepairModelWithHole();
    QTRY_VERIFY_WITH_TIMEOUT(!v.holeFillRunning(), 30000);
    QVERIFY(surfaceMesh(grid)->getIndexArray()->size() > corners - marks);
}

TREL_TEST_WIDGETS_MAIN(tst_ViewSurface)
#include "tst_viewsurface_gl.moc"
