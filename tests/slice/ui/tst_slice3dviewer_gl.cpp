/*
 * Exercises the 3D slice viewer with direct calls and with sent mouse and wheel events, checking
 * camera limits, the layer stack, the cut plane and the pixels drawn. Helpers build plain
 * pictures, contours and meshes. Tests that need an OpenGL context bring one up first, while tests
 * of pure state use a viewer that is never shown. The cut tests draw one scene twice, once
 * normally and once with a subclass that skips no geometry, and compare the pictures. The printer
 * type lives in a singleton, so it is set before a viewer exists and reset after the test.
 */
#include "../SliceTestMeshes.h"
#include "SliceUiMouse.h"
#include "TrelTestMain.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/Texture2D.h"
#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelSliceLayer.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "slice/ui/TrelGreyTexture.h"
#include "slice/ui/TrelSlice3DViewer.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportInstance.h"

#include <QApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWheelEvent>

namespace {

// Delivers one wheel event at the widget's centre and returns after it has been handled, because
// sendEvent is synchronous. A delta of 120 is one notch of a usual mouse wheel; a positive value
// turns away from the user.
void wheel(QWidget *w, int delta)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

using SliceUiTest::mouse;

QList<QImage> greyPictures(int n)
{
    QList<QImage> pictures;
    for (int i = 0; i < n; ++i) {
        QImage image(64, 40, QImage::Format_Grayscale8);
        // A new QImage holds uninitialised memory, so the fill is what makes the pictures white
        // and equal from run to run.
        image.fill(255);
        pictures.append(image);
    }
    return pictures;
}

// Layer numbers count from 1: numbers(3) gives 1, 2, 3, to pair with the three pictures of
// greyPictures(3).
QList<unsigned int> numbers(int n)
{
    QList<unsigned int> list;
    for (int i = 1; i <= n; ++i)
        list.append(unsigned(i));
    return list;
}

// A contour whose direction carries meaning: the corners run anticlockwise seen from +z, and
// reversing the list turns an outline into a hole. The closing edge back to the first corner is
// not stored.
QList<QVector3D> square(float x0, float y0, float side, bool clockwise, float z)
{
    QList<QVector3D> s{
        {x0, y0, z}, {x0 + side, y0, z}, {x0 + side, y0 + side, z}, {x0, y0 + side, z}};
    if (clockwise)
        std::reverse(s.begin(), s.end());
    return s;
}

// Adds up the triangle areas of a flat layer. A hole filled by mistake, or two triangles lying
// over each other, makes the sum too large, so one number tells whether the triangulation is
// right.
double filledArea(const TrelSliceLayer &layer)
{
    const auto vertices = layer.getVertexArray();
    const auto indices = layer.getIndexArray();
    double area = 0.0;
    // The index is signed and the bound is i + 2, so an empty list gives 0 and a trailing
    // incomplete triple is passed over.
    for (qsizetype i = 0; i + 2 < indices->size(); i += 3) {
        const QVector3D a = vertices->at(indices->at(i));
        const QVector3D b = vertices->at(indices->at(i + 1));
        const QVector3D c = vertices->at(indices->at(i + 2));
        // Half the z of the cross product is the area because the layer lies in an xy plane: edges
        // (10, 0) and (0, 10) give 0.5 * 100 = 50. The absolute value keeps triangles of opposite
        // winding from cancelling out.
        area += 0.5 * std::abs(double(QVector3D::crossProduct(b - a, c - a).z()));
    }
    return area;
}

// A mesh lit as a model is, one face normal per corner.
QSharedPointer<TrelModelData> litMesh(const SliceTest::Mesh &mesh)
{
    auto data = QSharedPointer<TrelModelData>::create();
    auto normals = QSharedPointer<QList<QVector3D>>::create();
    auto colours = QSharedPointer<QList<QVector4D>>::create();
    // Normals and colours follow the index list, not the vertex list: 100 triangles give 300 of
    // each, however many corners the triangles share.
    for (qsizetype i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const QVector3D a = mesh.vertices.at(mesh.indices.at(i));
        const QVector3D b = mesh.vertices.at(mesh.indices.at(i + 1));
        const QVector3D c = mesh.vertices.at(mesh.indices.at(i + 2));
        const QVector3D n = QVector3D::normal(a, b, c);
        for (int k = 0; k < 3; ++k) {
            normals->append(n);
            colours->append(QVector4D(0.8f, 0.8f, 0.8f, 1.0f));
        }
    }
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(mesh.vertices));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(mesh.indices));
    data->setNormalArray(normals);
    data->setColorArray(colours);
    return data;
}

// The same mesh and buffers, drawn whole as if no plane were known: the program alone
// then discards what lies beyond the cut.
class WholeMesh : public TrelModelData
{
public:
    explicit WholeMesh(const TrelModelData &mesh)
        : TrelModelData(mesh)
    {}
    void draw(TrelRenderInfo &renderInfo) override
    {
        // The cut has to go before the base class draws, since the same render info is handed on
        // to it. After that the base class has no cut by which to leave triangles out.
        renderInfo.clearCut();
        TrelModelData::draw(renderInfo);
    }
};

// A support piece's mesh that never counts itself cut away: the program alone discards
// what lies beyond the cut.
class WholePiece : public TrelSupportData
{
public:
    bool isCutAway(const TrelRenderInfo &) override { return false; }
};

// Small balls in a row, each higher than the one before, as support pieces sharing one mesh.
QSharedPointer<QList<QSharedPointer<TrelSupportInstance>>> risingPieces(bool whole)
{
    // The ball is built around the origin with a radius of 1.5 mm, so a piece's position is also
    // the centre of its ball.
    const SliceTest::Mesh ball = SliceTest::sphere(QVector3D(), 1.5f, 24, 12);
    const QSharedPointer<TrelModelData> lit = litMesh(ball);
    // The skipping rule is virtual, so choosing the class here is the whole difference between the
    // two sets of pieces; geometry, lighting and places stay the same.
    const QSharedPointer<TrelSupportData> mesh
        = whole ? QSharedPointer<TrelSupportData>(QSharedPointer<WholePiece>::create())
                : QSharedPointer<TrelSupportData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(ball.vertices));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(ball.indices));
    mesh->setNormalArray(QSharedPointer<QList<QVector3D>>::create(*lit->getNormalArray()));
    mesh->setColorArray(QSharedPointer<QList<QVector4D>>::create(*lit->getColorArray()));
    auto pieces = QSharedPointer<QList<QSharedPointer<TrelSupportInstance>>>::create();
    for (int k = 0; k < 8; ++k) {
        auto piece = QSharedPointer<TrelSupportInstance>::create();
        // The one mesh becomes a child of all eight pieces, so whether it is cut away has to be
        // judged for the piece being drawn and not once for the mesh.
        piece->addChild(mesh);
        // Piece k has its centre at z = 2 + 2.5k and spans 0.5 + 2.5k to 3.5 + 2.5k; the third, k
        // = 2, spans 5.5 to 8.5. Centres are 4 mm apart in x and the balls 3 mm wide, so they do
        // not touch.
        piece->setPosition(QVector3D(-14.0f + 4.0f * float(k), 0.0f, 2.0f + 2.5f * float(k)));
        pieces->append(piece);
    }
    return pieces;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and again for each row that a
// matching _data slot supplies. No viewer is kept in the class, so a test or row starts from a new
// one.
class tst_Slice3DViewer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void wheelZoomsWithinLimits();
    void frustumFollowsTheSquareLaw_data();
    void frustumFollowsTheSquareLaw();
    void stackBelowTheCurrentHeightShows();
    void inconsistentInputChangesNothing();
    void reviewModesEmptyOrKeep_data();
    void reviewModesEmptyOrKeep();
    void ringContourLeavesItsHoleOpen();
    void modelsAreCutAtTheCurrentHeight();
    void cutModelsShowAsTheirWholeMeshes_data();
    void cutModelsShowAsTheirWholeMeshes();
    void firstFrameIsPreparedHiddenAndLeavesTheScene();
    void cutSupportsShowAsTheirWholePieces_data();
    void cutSupportsShowAsTheirWholePieces();
    void rightAndMiddleTogetherRotate();
    void stackPicturesStayOneChannel();
    void aspectBeforeFirstResize();

private:
    void show(TrelSlice3DViewer &viewer);
};

void tst_Slice3DViewer::init()
{
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

void tst_Slice3DViewer::cleanup()
{
    Singleton<TrelPrinterTypeMgr>::resetForTest();
}

// Brings a viewer to the point where it can draw. The order matters: size, show, wait for
// exposure, wait for a valid context, then one frame. The 400 x 300 size is relied on elsewhere,
// for the 4:3 frustum and for x = 200 as the centre column.
void tst_Slice3DViewer::show(TrelSlice3DViewer &viewer)
{
    viewer.resize(400, 300);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QTRY_VERIFY(viewer.context() && viewer.context()->isValid());
    // Grabbing forces a frame to be rendered, which runs the GL set-up if it has not run yet;
    // glReady() would be too early to ask before it.
    viewer.grabFramebuffer();
    QVERIFY(viewer.glReady());
}

void tst_Slice3DViewer::wheelZoomsWithinLimits()
{
    TrelSlice3DViewer viewer;
    show(viewer);
    viewer.setupViewSetting();
    QCOMPARE(viewer.cameraDistance(), 1000.0f); // the "8.9" series
    // One notch is worth 15 units of distance: 1000 goes to 985 towards the model and to 1015 away
    // from it.
    wheel(&viewer, 120);
    QCOMPARE(viewer.cameraDistance(), 985.0f);
    viewer.setCameraDistance(1000.0f);
    wheel(&viewer, -120);
    QCOMPARE(viewer.cameraDistance(), 1015.0f);
    // At the near limit of 18 a further notch would give 3, and at the far limit of 3500 it would
    // give 3515; in both cases the distance must stay exactly where it was.
    viewer.setCameraDistance(18.0f);
    wheel(&viewer, 120);
    QCOMPARE(viewer.cameraDistance(), 18.0f);
    viewer.setCameraDistance(3500.0f);
    wheel(&viewer, -120);
    QCOMPARE(viewer.cameraDistance(), 3500.0f);

    // Zooming at the centre column keeps x; the camera moves only where the cursor is off it.
    viewer.setCameraDistance(1000.0f);
    // The move is sent with no button held, so it places the cursor without panning or rotating.
    // The camera position is read after it and before the wheel turns.
    mouse(&viewer, QEvent::MouseMove, QPoint(200, 150), Qt::NoButton, Qt::NoButton);
    const QVector3D before = viewer.camera()->getPosition();
    wheel(&viewer, 120);
    QCOMPARE(viewer.camera()->getPosition().x(), before.x());
}

void tst_Slice3DViewer::frustumFollowsTheSquareLaw_data()
{
    QTest::addColumn<float>("distance");
    QTest::addColumn<double>("height");
    // Both rows fit height = distance * distance / 3500: 1,000,000 / 3500 = 285.714 and 608,400 /
    // 3500 = 173.829. A linear law through the first row would give 222.857 at 780.
    QTest::newRow("1000") << 1000.0f << 285.714;
    QTest::newRow("780") << 780.0f << 173.829;
}

void tst_Slice3DViewer::frustumFollowsTheSquareLaw()
{
    QFETCH(float, distance);
    QFETCH(double, height);
    TrelSlice3DViewer viewer;
    show(viewer);
    viewer.setCameraDistance(distance);
    QVERIFY(qAbs(double(viewer.frustumHeight()) - height) < 0.01);
    // The width is the height times the widget's aspect, 380.952 at a distance of 1000. It depends
    // on the size that show() gave the viewer.
    QVERIFY(qAbs(double(viewer.frustumWidth()) - height * 400.0 / 300.0) < 0.02);
}

void tst_Slice3DViewer::stackBelowTheCurrentHeightShows()
{
    TrelSlice3DViewer viewer;
    // Twenty pictures at 0.05 mm. Nothing here is drawn, so the viewer needs no context:
    // visibility and the cut plane are state that can be read back directly.
    viewer.setRasterLayers(greyPictures(20), numbers(20), 0.05f);
    QCOMPARE(viewer.stackLayers().size(), 20);
    viewer.setCurrentLayerHeight(0.475f);
    for (auto it = viewer.stackLayers().cbegin(); it != viewer.stackLayers().cend(); ++it)
        QCOMPARE(it.value()->getVisiable(), it.key() < 0.475f);
    // The stack is keyed by float height, so the lookup repeats the product 9 * 0.05f. A decimal
    // literal may round to a neighbouring float and miss the key.
    QVERIFY(viewer.stackLayers().value(9 * 0.05f)->getVisiable());   // 0.45
    QVERIFY(!viewer.stackLayers().value(10 * 0.05f)->getVisiable()); // 0.5
    // The plane keeps points where -z + 0.475 is not negative: z = 0.45 gives 0.025 and stays, z =
    // 0.5 gives -0.025 and goes.
    QCOMPARE(viewer.clipPlane(), QVector4D(0, 0, -1, 0.475f));

    // A layer exactly at the current height is hidden.
    viewer.setCurrentLayerHeight(10 * 0.05f);
    QVERIFY(!viewer.stackLayers().value(10 * 0.05f)->getVisiable());
    QVERIFY(viewer.stackLayers().value(9 * 0.05f)->getVisiable());
}

void tst_Slice3DViewer::inconsistentInputChangesNothing()
{
    TrelSlice3DViewer viewer;
    // Three pictures against two numbers: the lists must match in length, and a mismatch is
    // refused as a whole, not cut to the shorter list.
    viewer.setRasterLayers(greyPictures(3), numbers(2), 0.05f);
    QCOMPARE(viewer.stackLayers().size(), 0);
    viewer.setRasterLayers(greyPictures(1), numbers(1), 0.005f); // thinner than 0.01 mm
    QCOMPARE(viewer.stackLayers().size(), 0);
    viewer.setVectorLayer({}, {}, 0.05f);
    QCOMPARE(viewer.stackLayers().size(), 0);
    // The stack height is held to the same lower limit. The vector layer refused here is accepted
    // unchanged a few lines on, once the height is 0.05, so the height alone decides.
    viewer.setStackHeight(0.005f);
    auto mesh = QSharedPointer<QList<QVector3D>>::create(square(0, 0, 1, false, 0.05f));
    auto tris = QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0, 1, 2});
    viewer.setVectorLayer({mesh}, {tris}, 0.05f);
    QCOMPARE(viewer.stackLayers().size(), 0);
    viewer.setStackHeight(0.05f);
    viewer.setVectorLayer({mesh}, {tris}, 0.05f);
    QCOMPARE(viewer.stackLayers().size(), 1);
    QCOMPARE(viewer.stackLayers().first()->getVertexArray(), mesh); // shared, not copied
}

void tst_Slice3DViewer::reviewModesEmptyOrKeep_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("kept");
    // Kept is false for the modes that empty the scene and the stack, and true for those that
    // leave both as they were.
    QTest::newRow("0 package") << 0 << false;
    QTest::newRow("1 SLC") << 1 << false;
    QTest::newRow("2 pictures") << 2 << true;
    QTest::newRow("3 sliced scene") << 3 << true;
}

void tst_Slice3DViewer::reviewModesEmptyOrKeep()
{
    QFETCH(int, mode);
    QFETCH(bool, kept);
    TrelSlice3DViewer viewer;
    auto model = QSharedPointer<TrelModelInstance>::create();
    auto pieces = QSharedPointer<QList<QSharedPointer<TrelSupportInstance>>>::create();
    pieces->append(QSharedPointer<TrelSupportInstance>::create());
    pieces->append(QSharedPointer<TrelSupportInstance>::create());
    viewer.setSlicedInst({model});
    // Supports are grouped under the raw pointer of the model they belong to; the shared pointer
    // in this test keeps that address valid.
    viewer.setSlicedSupports({{model.data(), pieces}});
    viewer.setRasterLayers(greyPictures(4), numbers(4), 0.05f);
    // The counts are checked before the mode changes, so that a later 0 is known to come from the
    // change and not from input that was never taken in.
    QCOMPARE(viewer.modelCount(), 1u);
    QCOMPARE(viewer.supportCount(), 2u);

    viewer.setReviewLayerMode(ReviewLayerMode(mode));
    QCOMPARE(viewer.modelCount(), kept ? 1u : 0u);
    QCOMPARE(viewer.supportCount(), kept ? 2u : 0u);
    QCOMPARE(viewer.stackLayers().size(), kept ? 4 : 0);
    QCOMPARE(viewer.stackChildCount(), kept ? 4u : 0u);
    QCOMPARE(model->getParents().size(), kept ? 1 : 0); // the scene's instance is unlinked
}

void tst_Slice3DViewer::ringContourLeavesItsHoleOpen()
{
    TrelSlice3DViewer viewer;
    // The outer square has an area of 100 and the reversed inner one 16, so 84 must be filled.
    // Were the hole ignored, the sum would be 100 or more.
    viewer.setCurrentLayerPolygons({square(0, 0, 10, false, 0.5f), square(3, 3, 4, true, 0.5f)},
                                   0.5f, true);
    TrelSliceLayer *layer = viewer.currentLayer();
    QCOMPARE(layer->getLayerMode(), TrelSliceLayer::POLYGONS);
    QVERIFY(qAbs(filledArea(*layer) - 84.0) < 1e-3);
    QCOMPARE(layer->getColor(), QVector4D(0.1f, 0.9f, 0.9f, 1.0f));
    const QVector4D plane = viewer.clipPlane();
    QCOMPARE(plane.z(), -1.0f);
    // For contours the plane lies 0.001 below the layer, at 0.499 here. The subtraction is done in
    // double and then narrowed, as an exact comparison of floats needs the same rounding.
    QCOMPARE(plane.w(), float(0.5 - 0.001));
}

void tst_Slice3DViewer::modelsAreCutAtTheCurrentHeight()
{
    // The tray is never cut; the cut plane keeps z <= h for everything below the cut node.
    TrelSlice3DViewer viewer;
    show(viewer);
    viewer.setupViewSetting();
    QImage plate(64, 40, QImage::Format_Grayscale8);
    plate.fill(255);
    viewer.setCurrentLayerImage(plate, 2.0f, false);
    QCOMPARE(viewer.clipPlane(), QVector4D(0, 0, -1, 2.0f));
    QCOMPARE(viewer.currentLayer()->getLayerMode(), TrelSliceLayer::IMAGE);
    // Six vertices make two triangles, one rectangle. Its corner at (96, 60) is half of a 192 x
    // 120 mm tray centred on the origin, so the picture is stretched over the tray whatever its
    // pixel size.
    QCOMPARE(viewer.currentLayer()->getVertexArray()->size(), 6);
    QCOMPARE(viewer.currentLayer()->getVertexArray()->at(2), QVector3D(96, 60, 2.0f));

    // The plate shows in the current-layer colour at the tray centre.
    const QImage image = viewer.grabFramebuffer();
    QColor centre;
    bool found = false;
    for (int y = 0; y < image.height() && !found; ++y) {
        for (int x = 0; x < image.width() && !found; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The layer colour (0.1, 0.9, 0.9) is about (26, 230, 230) in bytes, which passes
            // these bounds with room for small rendering differences. The search ends at the first
            // pixel that fits.
            if (c.green() > 180 && c.blue() > 180 && c.red() < 80) {
                centre = c;
                found = true;
            }
        }
    }
    QVERIFY2(found, "the current layer plate is drawn");
}

void tst_Slice3DViewer::cutModelsShowAsTheirWholeMeshes_data()
{
    QTest::addColumn<float>("height");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<int>("mirror");
    QTest::addColumn<bool>("shows");
    // The sphere spans 2 to 18 mm unturned.
    QTest::newRow("first layer, below the model") << 0.025f << false << 0 << false;
    QTest::newRow("through its bottom") << 2.3f << false << 0 << true;
    // The rows cover nothing kept, a little, half and everything, then a turned and a mirrored
    // instance, where the horizontal cut is no longer horizontal in the mesh's own axes.
    QTest::newRow("through its middle") << 10.0f << false << 0 << true;
    QTest::newRow("above it") << 30.0f << false << 0 << true;
    QTest::newRow("turned and moved") << 7.5f << true << 0 << true;
    QTest::newRow("mirrored in x and z")
        << 9.0f << true << int(TrelModelInstance::MIRROR_X | TrelModelInstance::MIRROR_Z) << true;
}

void tst_Slice3DViewer::cutModelsShowAsTheirWholeMeshes()
{
    // The viewer leaves out the triangles wholly above the cut; the picture must be the
    // one the program gives with every triangle drawn, to the pixel.
    QFETCH(float, height);
    QFETCH(bool, turned);
    QFETCH(int, mirror);
    QFETCH(bool, shows);
    TrelSlice3DViewer viewer;
    show(viewer);
    viewer.setupViewSetting();
    viewer.setCameraDistance(420.0f);
    viewer.camera()->rotatePitch(-25.0f);

    // Over 65,536 triangles, so that the pick runs in more than one part.
    const QSharedPointer<TrelModelData> mesh
        = litMesh(SliceTest::sphere(QVector3D(0, 0, 10), 8.0f, 320, 160));
    // Builds a new instance with the row's attitude, position and mirroring for whichever mesh it
    // is given, so the two pictures can differ only through the mesh class.
    const auto place = [&](const QSharedPointer<TrelModelData> &data) {
        auto instance = QSharedPointer<TrelModelInstance>::create();
        instance->addChild(data);
        if (turned) {
            instance->setAttitude(QQuaternion::fromEulerAngles(35.0f, 0.0f, 20.0f));
            instance->setPosition(QVector3D(6.0f, -4.0f, 3.0f));
        }
        instance->setMirrorFlag(mirror);
        return instance;
    };
    viewer.setCurrentLayerHeight(height);

    viewer.setSlicedInst({});
    // The empty picture is taken with the same camera and cut height as the other two, so any
    // difference from it is the model.
    const QImage empty = viewer.grabFramebuffer();
    viewer.setSlicedInst({place(mesh)});
    const QImage cut = viewer.grabFramebuffer();
    viewer.setSlicedInst({place(QSharedPointer<WholeMesh>::create(*mesh))});
    const QImage whole = viewer.grabFramebuffer();
    viewer.setSlicedInst({});

    QCOMPARE(cut.size(), whole.size());
    // Two blank pictures would also be equal, so this proves that the model is in view where the
    // row expects it, and absent below its bottom.
    QCOMPARE(cut != empty, shows);
    // Differing pixels are counted so that a failure reports how far apart the pictures are. The
    // sizes were compared first because the loop reads both at the same coordinates.
    int differ = 0;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x)
            differ += cut.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
    QCOMPARE(differ, 0);
}

void tst_Slice3DViewer::firstFrameIsPreparedHiddenAndLeavesTheScene()
{
    // As on the page before the first slicing: a child of a shown window, itself hidden.
    QWidget window;
    window.resize(400, 300);
    auto *viewer = new TrelSlice3DViewer(&window);
    viewer->resize(300, 200);
    // The explicit hide must come before the window is shown, since showing a parent also shows
    // the children that were not hidden.
    viewer->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    viewer->setupViewSetting();
    auto model = QSharedPointer<TrelModelInstance>::create();
    viewer->setSlicedInst({model});
    viewer->setRasterLayers(greyPictures(3), numbers(3), 0.05f);
    viewer->setCurrentLayerHeight(0.075f);
    const QVector4D plane = viewer->clipPlane();

    QVERIFY(!viewer->firstFramePrepared());
    // Preparation has to create the context and draw while the widget stays hidden. The checks
    // that follow compare the scene with what was set above, so that nothing used for the trial
    // frame stays behind.
    viewer->prepareFirstFrame();
    QVERIFY(viewer->glReady());
    QVERIFY(viewer->firstFramePrepared());
    QVERIFY(viewer->isHidden());
    QCOMPARE(viewer->modelCount(), 1u);
    QCOMPARE(viewer->supportCount(), 0u);
    QCOMPARE(viewer->stackChildCount(), 3u);
    QCOMPARE(viewer->clipPlane(), plane);
    QVERIFY(!viewer->currentLayer()->getVisiable());
    // One parent means the model is still linked exactly once: 0 would mean it was dropped from
    // the scene, 2 that a second link was left.
    QCOMPARE(model->getParents().size(), 1);

    // Shown afterwards, it draws what it drew before.
    viewer->show();
    const QImage shown = viewer->grabFramebuffer();
    TrelSlice3DViewer fresh;
    fresh.resize(viewer->size());
    show(fresh);
    // show() sets its own 400 x 300, so the size is set again afterwards; pictures of unequal size
    // could never compare equal.
    fresh.resize(viewer->size());
    fresh.setupViewSetting();
    fresh.setSlicedInst({model});
    fresh.setRasterLayers(greyPictures(3), numbers(3), 0.05f);
    fresh.setCurrentLayerHeight(0.075f);
    QCOMPARE(fresh.grabFramebuffer(), shown);
}

void tst_Slice3DViewer::cutSupportsShowAsTheirWholePieces_data()
{
    QTest::addColumn<float>("height");
    // The balls' bottoms lie at 0.5, 3, 5.5, ... 18 mm.
    QTest::newRow("below them all") << 0.1f;
    // At 6.0 the first two balls lie at or below the cut, the third (5.5 to 8.5) is sliced, and
    // the fourth starts at 8 and is passed over. The last ball ends at 21, so a cut at 25 removes
    // nothing.
    QTest::newRow("through the third") << 6.0f;
    QTest::newRow("above them all") << 25.0f;
}

void tst_Slice3DViewer::cutSupportsShowAsTheirWholePieces()
{
    // Pieces wholly beyond the cut are passed over; the picture stays the program's.
    QFETCH(float, height);
    TrelSlice3DViewer viewer;
    show(viewer);
    viewer.setupViewSetting();
    viewer.setCameraDistance(420.0f);
    viewer.camera()->rotatePitch(-25.0f);
    viewer.setCurrentLayerHeight(height);
    // Serves only as the key for the supports and is never placed in the scene as a model.
    auto owner = QSharedPointer<TrelModelInstance>::create();

    const QImage empty = viewer.grabFramebuffer();
    viewer.setSlicedSupports({{owner.data(), risingPieces(false)}});
    const QImage cut = viewer.grabFramebuffer();
    viewer.setSlicedSupports({{owner.data(), risingPieces(true)}});
    const QImage whole = viewer.grabFramebuffer();
    // Called while the owner is still alive: it was declared after the viewer and is therefore
    // destroyed before it.
    viewer.resetSliceInstAndSupports();

    // The lowest ball starts at 0.5, so below that height the picture must equal the empty one.
    QCOMPARE(cut != empty, height > 0.5f);
    QCOMPARE(cut, whole);
}

void tst_Slice3DViewer::rightAndMiddleTogetherRotate()
{
    TrelSlice3DViewer viewer;
    show(viewer);
    const QVector3D position = viewer.camera()->getPosition();
    QMatrix4x4 rotation;
    viewer.camera()->computeLocalToWorldMatrix(rotation);
    mouse(&viewer, QEvent::MouseButtonPress, QPoint(100, 100), Qt::RightButton, Qt::RightButton);
    // A move event names no button of its own; the held buttons travel in the last argument. With
    // right and middle both held the view must turn while the camera stays in place.
    mouse(&viewer, QEvent::MouseMove, QPoint(130, 110), Qt::NoButton,
          Qt::RightButton | Qt::MiddleButton);
    QCOMPARE(viewer.camera()->getPosition(), position);
    QMatrix4x4 turned;
    viewer.camera()->computeLocalToWorldMatrix(turned);
    QVERIFY(turned != rotation);

    // The middle button alone pans.
    mouse(&viewer, QEvent::MouseButtonPress, QPoint(100, 100), Qt::MiddleButton, Qt::MiddleButton);
    mouse(&viewer, QEvent::MouseMove, QPoint(130, 100), Qt::NoButton, Qt::MiddleButton);
    QVERIFY(viewer.camera()->getPosition().x() > position.x());
}

void tst_Slice3DViewer::stackPicturesStayOneChannel()
{
    TrelSlice3DViewer viewer;
    show(viewer);
    viewer.setupViewSetting();
    QList<QImage> pictures;
    // A colour picture goes in on purpose: the layer must turn it into one grey channel before the
    // upload instead of passing four bytes a pixel to the driver.
    QImage rgb(64, 40, QImage::Format_RGB32);
    rgb.fill(Qt::white);
    pictures << rgb;
    viewer.setRasterLayers(pictures, {1}, 0.05f);
    // Well above the single layer at 0.05 mm, so that the layer is visible and the next frame
    // really draws it.
    viewer.setCurrentLayerHeight(1.0f);
    viewer.grabFramebuffer(); // uploads the textures
    const auto *texture = dynamic_cast<TrelGreyTexture *>(
        viewer.stackLayers().first()->getStateSet()->getTextureAttribute(
            0, TrelStateAttribute::TEXTURE));
    // The cast gives null if the layer uses another texture class, so this check also guards the
    // calls below.
    QVERIFY(texture);
    QCOMPARE(texture->getImage().format(), QImage::Format_Grayscale8);
    QVERIFY(texture->isUploaded());
    QCOMPARE(texture->uploadedFormat(), int(QOpenGLTexture::LuminanceFormat));
}

void tst_Slice3DViewer::aspectBeforeFirstResize()
{
    TrelSlice3DViewer viewer;
    // No resize has arrived yet, and a ratio taken from a zero height would be infinite or not a
    // number. Both are caught here, before the aspect spreads into the frustum.
    QVERIFY(std::isfinite(viewer.aspect()) && viewer.aspect() > 0.0f);
    viewer.setupViewSetting();
    QVERIFY(std::isfinite(viewer.frustumWidth()) && viewer.frustumWidth() > 0.0f);
}

// The macro supplies main(). The class is declared in a .cpp file, so its moc output has to be
// included after it.
TREL_TEST_WIDGETS_MAIN(tst_Slice3DViewer)
#include "tst_slice3dviewer_gl.moc"
