/*
 * Slices small generated meshes and compares the outcome with figures worked out from their
 * geometry. The usual path is setUpKovaJob, mesh items added to a TrelSliceScene, and the slice
 * helper, which sets the height and calls run; failures and cancels come back as a thrown
 * WorkStatus. Some tests call the stages themselves: spawnPreprocessLayers fills modelLayers and
 * supportLayers, and postprocessLayers turns them into a SliceInfo. Cutting marks half-edges that
 * items may share, so many tests end by checking that no mark is left.
 */
#include "SliceTestScene.h"
#include "SliceTestShapes.h"
#include "TrelTestMain.h"
#include "scenegraph/TrelProgressHandler.h"
#include "slice/TrelSliceJob.h"

#include <QMatrix4x4>

#include <cmath>
#include <functional>
#include <memory>

using SliceTest::Mesh;
using SliceTest::meshItem;
using SliceTest::signedArea;

namespace {

class RecordingHandler : public TrelProgressHandler
{
public:
    void update(float fraction) override { values.append({info, fraction}); }
    void setCloseBtnshow(bool) override {}
    // The hook runs ahead of the base class, so a cancel made in it is already set while the same
    // report is being handled.
    void updateProgress(float stageFraction) override
    {
        if (onProgress)
            onProgress(*this);
        TrelProgressHandler::updateProgress(stageFraction);
    }

    QList<QPair<QString, float>> values;
    std::function<void(RecordingHandler &)> onProgress;
};

// Takes the height from the models alone; supports do not raise it. A scene without model vertices
// gives minus infinity.
float topOf(const TrelSliceScene &scene)
{
    float top = -std::numeric_limits<float>::infinity();
    for (const TrelSliceMeshItem &i : scene.modelItems)
        for (const QVector3D &v : std::as_const(*i.worldVertices))
            top = std::max(top, v.z());
    return top;
}

// The height has to be set before run, which works with the job's sliceHeight. A value set by hand
// is overwritten here, so tests that need their own height call run directly.
SliceInfo slice(TrelSliceJob &job, const TrelSliceScene &scene,
                TrelProgressHandler *handler = nullptr)
{
    job.updateSliceHeight(topOf(scene));
    SliceInfo info;
    job.run(scene, info, handler, QStringLiteral("Preprocessing"), QStringLiteral("Slicing"));
    return info;
}

// Radius of the circle at height z in a sphere that rests on z = 0, with its centre at z = r. For
// r = 8 and z = 4 it is sqrt(64 - 16), about 6.93. The max keeps rounding near the poles from
// putting a negative number under the root.
double radiusAt(double z, double r)
{
    return std::sqrt(std::max(0.0, r * r - (z - r) * (z - r)));
}

bool allUnvisited(const TrelSliceScene &scene)
{
    for (const TrelSliceMeshItem &i : scene.modelItems + scene.supportItems)
        for (const HalfEdge &e : *i.halfEdges)
            if (e.visited)
                return false;
    return true;
}

} // namespace

class tst_SliceJob : public QObject
{
    Q_OBJECT
private slots:
    void cubeGivesOneSquarePerLayer();
    void sphereFollowsTheCircle();
    void twoModelsKeepSceneOrder();
    void largeModelsCutAsAlone_data();
    void largeModelsCutAsAlone();
    void movedSceneIsFreedOnceCut();
    void mirroredModelsStayCounterClockwise_data();
    void mirroredModelsStayCounterClockwise();
    void holesStayHoles();
    void overlappingModelsUnite();
    void verticesAndFacesOnPlanes_data();
    void verticesAndFacesOnPlanes();
    void firstLayersTakeLargestOutline();
    void clipsToTrayAndScreen();
    void findsEmptyLayers();
    void supportsFollowModels();
    void manySupportPiecesKeepTheirLayers();
    void estimatesCubeJob();
    void estimatesByPrinterFamily_data();
    void estimatesByPrinterFamily();
    void limitsHeightToPrinter();
    void choosesScreenByMiniTray_data();
    void choosesScreenByMiniTray();
    void helpersMapAndEncode();
    void refusesBadParameters_data();
    void refusesBadParameters();
    void survivesBadMeshes_data();
    void survivesBadMeshes();
    void cancelsWithoutResult();
    void reportsRisingProgress();
    void repeatsIdentically();
};

void tst_SliceJob::cubeGivesOneSquarePerLayer()
{
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job);
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::cube({2, -3, 0}, 10));
    const SliceInfo info = slice(job, scene);

    QCOMPARE(info.layerCount, 200);
    QCOMPARE(info.layers.size(), 200);
    // Planes lie in the middle of their layers, at (k + 0.5) * 0.05: 0.025 for the first and 199.5
    // * 0.05 = 9.975 for the last.
    QCOMPARE(job.layerPlanes().front(), 0.025f);
    QCOMPARE(job.layerPlanes().back(), 9.975f);
    QCOMPARE(info.printHeight, 10.0f);
    QVERIFY(!info.emptyLayerFound);
    // 10 * 10 * 10 mm is 1000 cubic millimetres, and the volume is given in thousands of them.
    QVERIFY(std::abs(info.volume - 1.0f) < 1e-4f);
    for (const QList<QPolygonF> &layer : info.layers) {
        QCOMPARE(layer.size(), 1);
        QVERIFY(SliceTest::isClosed(layer.first()));
        // A positive signed area also means that the outline runs counter-clockwise.
        QVERIFY(std::abs(signedArea(layer.first()) - 100.0) < 1e-4);
        QCOMPARE(layer.first().boundingRect(), QRectF(2, -3, 10, 10));
        // 20 pixels per millimetre, the tray centre in the screen centre.
        const QList<QPolygonF> screen = job.layerFilter.transformToScreen(layer);
        QCOMPARE(screen.first().boundingRect(), QRectF(1280 + 40, 720 - 60, 200, 200));
    }
    QVERIFY(allUnvisited(scene));
}

void tst_SliceJob::sphereFollowsTheCircle()
{
    const float r = 8.0f;
    const int slices = 96;
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job, 0.1);
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::sphere({0, 0, r}, r, slices, 64));
    const SliceInfo info = slice(job, scene);
    QCOMPARE(info.layerCount, 160);
    // A chord of the polygonal sphere lies inside the true circle by at most this much.
    const double sag = 1.0 - std::cos(M_PI / slices);
    // Starts at 3 because the layers below share one outline, and leaves out the last layer next
    // to the pole.
    for (int k = 3; k < info.layerCount - 1; ++k) {
        const double z = (k + 0.5) * 0.1;
        const double expected = radiusAt(z, r);
        QCOMPARE(info.layers.at(k).size(), 1);
        const QPolygonF &contour = info.layers.at(k).first();
        QVERIFY(signedArea(contour) > 0);
        for (const QPointF &p : contour) {
            const double radius = std::hypot(p.x(), p.y());
            // The latitude rings are chords too: allow for the sphere's own facets.
            QVERIFY2(radius <= expected + 1e-4 && radius >= expected * (1.0 - 2 * sag) - 0.05,
                     qPrintable(QStringLiteral("layer %1: radius %2, circle %3")
                                    .arg(k)
                                    .arg(radius)
                                    .arg(expected)));
        }
    }
    // The three first layers share the largest of their outlines, the third's.
    QCOMPARE(info.layers.at(0), info.layers.at(2));
    QCOMPARE(info.layers.at(1), info.layers.at(2));
}

void tst_SliceJob::twoModelsKeepSceneOrder()
{
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job);
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::cube({-20, 0, 0}, 4))
                     << meshItem(SliceTest::box({10, 0, 0}, {12, 3, 2}));
    const SliceInfo info = slice(job, scene);
    // The taller cube sets the count, 4 / 0.05 = 80. The box is 2 mm high and ends after layer 39.
    QCOMPARE(info.layerCount, 80);
    for (int k = 0; k < 40; ++k) {
        QCOMPARE(info.layers.at(k).size(), 2);
        QCOMPARE(info.layers.at(k).at(0).boundingRect(), QRectF(-20, 0, 4, 4));
        QCOMPARE(info.layers.at(k).at(1).boundingRect(), QRectF(10, 0, 2, 3));
    }
    for (int k = 40; k < 80; ++k)
        QCOMPARE(info.layers.at(k).size(), 1);
    QVERIFY(std::abs(info.volume - (64.0f + 12.0f) / 1000.0f) < 1e-5f);
}

void tst_SliceJob::largeModelsCutAsAlone_data()
{
    // Spheres as x, radius and slices: 160 slices and more are meshes cut on every core,
    // 24 a small one cut on one thread beside the others.
    QTest::addColumn<QList<QVector3D>>("spheres");
    QTest::newRow("two large") << QList<QVector3D>{{-12, 5, 160}, {12, 4, 200}};
    QTest::newRow("large, small, large")
        << QList<QVector3D>{{-20, 5, 170}, {0, 2, 24}, {20, 6, 180}};
    QTest::newRow("four large of different heights")
        << QList<QVector3D>{{-36, 3, 160}, {-12, 6, 160}, {12, 4, 220}, {36, 2, 240}};
}

void tst_SliceJob::largeModelsCutAsAlone()
{
    // Cut side by side, each model has the very pieces it has when sliced alone.
    QFETCH(QList<QVector3D>, spheres);
    TrelSliceScene scene;
    for (const QVector3D &s : spheres)
        scene.modelItems << meshItem(
            SliceTest::sphere({s.x(), 0, s.y()}, s.y(), int(s.z()), int(s.z()) / 2));
    // Both the joint and the single runs use this height, so their planes agree. With its own
    // height, a sphere of radius 3 would get half as many layers as one of radius 6.
    const float top = topOf(scene);
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job);
    job.updateSliceHeight(top);
    // Only the cutting stage runs, which leaves the pieces sorted by model in modelLayers.
    job.spawnPreprocessLayers(scene, nullptr);
    QCOMPARE(job.modelLayers.size(), spheres.size());
    QVERIFY(allUnvisited(scene));
    for (int i = 0; i < spheres.size(); ++i) {
        TrelSliceJob alone;
        SliceTest::setUpKovaJob(alone);
        alone.updateSliceHeight(top);
        TrelSliceScene one;
        one.modelItems << scene.modelItems.at(i);
        alone.spawnPreprocessLayers(one, nullptr);
        QCOMPARE(job.modelLayers.at(i).size(), alone.modelLayers.at(0).size());
        // Makes sure that the comparison below is not one of empty lists.
        QVERIFY(!job.modelLayers.at(i).at(1).isEmpty());
        QVERIFY2(job.modelLayers.at(i) == alone.modelLayers.at(0), qPrintable(QString::number(i)));
    }
}

void tst_SliceJob::movedSceneIsFreedOnceCut()
{
    // One mesh placed twice shares its half-edges; a support piece owns its own.
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::cube({-20, 0, 0}, 4));
    // Copying the item shares its half-edges. Only the vertex list is replaced, by one shifted 30
    // mm in x, which puts the second cube at x = 10.
    TrelSliceMeshItem twin = scene.modelItems.first();
    auto moved = QSharedPointer<QList<QVector3D>>::create(*twin.worldVertices);
    for (QVector3D &v : *moved)
        v += QVector3D(30, 0, 0);
    twin.worldVertices = moved;
    scene.modelItems << twin;
    scene.supportItems << meshItem(SliceTest::box({-30, 0, 0}, {-29, 1, 1}));
    // Weak pointers watch the arrays without keeping them alive.
    const std::weak_ptr<const std::vector<HalfEdge>> shared = twin.ownedHalfEdges;
    const std::weak_ptr<const std::vector<HalfEdge>> support
        = scene.supportItems.first().ownedHalfEdges;
    const QWeakPointer<QList<QVector3D>> vertices = scene.modelItems.first().worldVertices;
    // Drops the local handles, which leaves the scene as the owner. Otherwise the arrays could not
    // expire below.
    twin = TrelSliceMeshItem();
    moved.reset();

    TrelSliceJob job;
    SliceTest::setUpKovaJob(job);
    // Handed in by reference, the caller's arrays stay and carry no marks.
    SliceInfo kept = slice(job, scene);
    QVERIFY(!shared.expired() && !support.expired() && !vertices.isNull());
    QVERIFY(allUnvisited(scene));

    SliceInfo info;
    // Moving the scene in hands over ownership, so the arrays are gone after the run, and the
    // layers must equal those of the run by reference.
    job.run(std::move(scene), info, nullptr);
    QVERIFY(shared.expired());
    QVERIFY(support.expired());
    QVERIFY(vertices.isNull());
    QCOMPARE(info.layers, kept.layers);
    QCOMPARE(info.layerCount, 80);
    for (int k = 0; k < info.layerCount; ++k) {
        // The support is 1 mm high and reaches 20 layers of 0.05, so it adds a third piece up to
        // layer 19.
        QCOMPARE(info.layers.at(k).size(), k < 20 ? 3 : 2);
        QCOMPARE(info.layers.at(k).at(0).boundingRect(), QRectF(-20, 0, 4, 4));
        QCOMPARE(info.layers.at(k).at(1).boundingRect(), QRectF(10, 0, 4, 4));
    }
}

void tst_SliceJob::mirroredModelsStayCounterClockwise_data()
{
    QTest::addColumn<QMatrix4x4>("mirror");
    QTest::addColumn<bool>("reversed");
    // Each call multiplies from the right, so the one written last acts on the vertices first. For
    // xyz, z becomes 10 - z and the tube still stands on the tray between 0 and 10.
    QMatrix4x4 x, xy, xyz, rotated;
    x.scale(-1, 1, 1);
    xy.scale(-1, -1, 1);
    xyz.translate(0, 0, 10);
    xyz.scale(-1, -1, -1);
    rotated.rotate(90, 0, 0, 1);
    rotated.scale(1, -1, 1);
    // An odd number of mirrored axes turns the triangles inside out, an even number cancels out,
    // and a rotation changes nothing.
    QTest::newRow("mirrored in x") << x << true;
    QTest::newRow("mirrored in x and y") << xy << false;
    QTest::newRow("mirrored in x, y and z") << xyz << true;
    QTest::newRow("turned and mirrored in y") << rotated << true;
}

void tst_SliceJob::mirroredModelsStayCounterClockwise()
{
    QFETCH(QMatrix4x4, mirror);
    QFETCH(bool, reversed);
    // A tube 12 mm wide with a 4 mm hole, off the tray centre.
    const Mesh tube = SliceTest::tube({6, 4}, 12, 4, 10);
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job, 0.1);
    TrelSliceScene plain, mirrored;
    plain.modelItems << meshItem(tube);
    mirrored.modelItems << meshItem(tube, mirror);
    QCOMPARE(mirrored.modelItems.first().reversed, reversed);
    const SliceInfo expected = slice(job, plain);
    const SliceInfo info = slice(job, mirrored);
    QCOMPARE(info.layerCount, 100);
    for (int k = 0; k < info.layerCount; ++k) {
        const QList<QPolygonF> &layer = info.layers.at(k);
        QCOMPARE(layer.size(), 2);
        // The outer square gives 12 * 12 = 144 and the hole -(4 * 4) = -16. The signs must hold
        // although a mirrored mesh winds the other way.
        QVERIFY(std::abs(signedArea(layer.at(0)) - 144.0) < 1e-3);
        QVERIFY(std::abs(signedArea(layer.at(1)) + 16.0) < 1e-3);
        // The expected place is that of the unmirrored outline sent through the same matrix, of
        // which x and y are enough here.
        const QRectF mapped
            = mirror.toTransform().mapRect(expected.layers.at(k).at(0).boundingRect());
        QCOMPARE(layer.at(0).boundingRect(), mapped);
    }
    QCOMPARE(info.volume, expected.volume);
}

void tst_SliceJob::holesStayHoles()
{
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job, 0.1);
    // The outline moves in by 0.1 on each side, from 10 to 9.8 mm, and the hole grows by 0.2 on
    // each side, from 4 to 4.4 mm. Normal and bottom values are equal, so the same figures hold
    // for every layer.
    job.profile.slice.shrink_in = job.profile.slice.shrink_in_bottom = 0.2;
    job.profile.slice.shrink_out = job.profile.slice.shrink_out_bottom = 0.1;
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::tube({0, 0}, 10, 4, 2));
    const SliceInfo info = slice(job, scene);
    for (const QList<QPolygonF> &layer : info.layers) {
        QCOMPARE(layer.size(), 2);
        QCOMPARE(layer.at(0).boundingRect(), QRectF(-4.9, -4.9, 9.8, 9.8));
        QVERIFY(signedArea(layer.at(1)) < 0);
        QCOMPARE(layer.at(1).boundingRect(), QRectF(-2.2, -2.2, 4.4, 4.4));
        QVERIFY(std::abs(SliceTest::filledArea(layer) - (9.8 * 9.8 - 4.4 * 4.4)) < 1e-6);
    }
}

void tst_SliceJob::overlappingModelsUnite()
{
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job, 0.1);
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::cube({0, 0, 0}, 4))
                     << meshItem(SliceTest::cube({2, 2, 0}, 4));
    const SliceInfo info = slice(job, scene);
    for (const QList<QPolygonF> &layer : info.layers) {
        // The two outlines stay separate pieces. They unite only when filled, where the shared 2
        // by 2 mm counts once: 16 + 16 - 4 = 28.
        QCOMPARE(layer.size(), 2);
        QVERIFY(std::abs(SliceTest::filledArea(layer) - (16.0 + 16.0 - 4.0)) < 1e-6);
    }
}

void tst_SliceJob::verticesAndFacesOnPlanes_data()
{
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("as built") << false;
    QTest::newRow("mirrored in x") << true;
}

void tst_SliceJob::verticesAndFacesOnPlanes()
{
    QFETCH(bool, mirrored);
    QMatrix4x4 mirror;
    if (mirrored)
        mirror.scale(-1, 1, 1);
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job, 0.1);
    // Equator edges lying in the plane of layer 5 (0.55 mm); a tilted equator with two
    // vertices on that plane and two off it; a floating box whose bottom face lies in
    // the plane of layer 11 (1.15 mm).
    job.sliceHeight = 2.0;
    // Heights are read from the job and not computed here, so the vertices get the very float
    // values of the planes. The height set above serves only this purpose, as the slice helper
    // replaces it.
    const float h5 = job.layerPlanes().at(5);
    const float h11 = job.layerPlanes().at(11);
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::octahedron({10, 0, 0}, 5, h5), mirror)
                     << meshItem(SliceTest::octahedron({-10, 20, 0}, 5, h5, 0.05f), mirror)
                     << meshItem(SliceTest::box({-10, -2, h11}, {-6, 2, 2}), mirror);
    const SliceInfo info = slice(job, scene);
    const QList<QPolygonF> &equator = info.layers.at(5);
    QCOMPARE(equator.size(), 2);
    QVERIFY(SliceTest::isClosed(equator.at(0)));
    // The equator is a square with diagonals of 10 mm, so its area is 10 * 10 / 2 = 50.
    QVERIFY(std::abs(signedArea(equator.at(0)) - 50.0) < 1e-4);
    // The raised and lowered corners are cut on their edges to the far apexes.
    const double reach = 5.0 * (1.0 - 0.05 / (h5 + 0.05));
    QVERIFY(SliceTest::isClosed(equator.at(1)));
    // The cut is a rhombus with half diagonals 5 and reach. With h5 = 0.55, reach is 5 * (1 - 0.05
    // / 0.6), about 4.58, and the area about 45.8.
    QVERIFY(std::abs(signedArea(equator.at(1)) - 2 * 5.0 * reach) < 1e-3);

    // A face lying exactly in a plane counts as cut by it, so the box already shows its full 4 by
    // 4 mm here.
    const QList<QPolygonF> &bottomFace = info.layers.at(11);
    QCOMPARE(bottomFace.size(), 1);
    QVERIFY(SliceTest::isClosed(bottomFace.first()));
    QVERIFY(std::abs(signedArea(bottomFace.first()) - 16.0) < 1e-4);
    QVERIFY(allUnvisited(scene));
}

void tst_SliceJob::firstLayersTakeLargestOutline()
{
    // A 2 mm foot under a 10 mm block, both in one mesh.
    Mesh mushroom = SliceTest::box({-1, -1, 0}, {1, 1, 0.1f});
    mushroom.append(SliceTest::box({-5, -5, 0.1f}, {5, 5, 1}));
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job);
    TrelSliceScene scene;
    scene.modelItems << meshItem(mushroom);
    const SliceInfo info = slice(job, scene);
    // The planes are at 0.025, 0.075 and 0.125 mm. The foot ends at 0.1, so only the third one
    // meets the block, and its outline is taken over by the two below.
    for (int k = 0; k < 3; ++k)
        QCOMPARE(info.layers.at(k).first().boundingRect(), QRectF(-5, -5, 10, 10));
    QCOMPARE(info.layers.at(3).first().boundingRect(), QRectF(-5, -5, 10, 10));
    // The takeover is visible in the job's own layers per model too, not just in the result.
    QCOMPARE(job.modelLayers.first().at(1), job.modelLayers.first().at(2));
}

void tst_SliceJob::clipsToTrayAndScreen()
{
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job, 0.5);
    TrelSliceScene scene;
    // Across the right tray edge at x = 64, and wholly off the tray.
    scene.modelItems << meshItem(SliceTest::box({60, 0, 0}, {70, 5, 2}))
                     << meshItem(SliceTest::cube({100, 0, 0}, 2));
    const SliceInfo info = slice(job, scene);
    for (const QList<QPolygonF> &layer : info.layers) {
        // The cube off the tray leaves no piece at all, not even an empty one.
        QCOMPARE(layer.size(), 1);
        QCOMPARE(layer.first().boundingRect(), QRectF(60, 0, 4, 5));
        const QList<QPolygonF> screen
            = job.layerFilter.scissorToScreen(job.layerFilter.transformToScreen(layer));
        // At 20 pixels per millimetre, x = 60 maps to 1280 + 1200 = 2480, and the remaining 80
        // pixels end at the screen's edge, 2560.
        QCOMPARE(screen.first().boundingRect(), QRectF(2480, 720, 80, 100));
    }
    // Only the part on the tray counts, 4 * 5 * 2 = 40 cubic millimetres.
    QVERIFY(std::abs(info.volume - 4 * 5 * 2 / 1000.0f) < 1e-6f);
}

void tst_SliceJob::findsEmptyLayers()
{
    // Two blocks with a gap from 1 to 2 mm, and a tray that ends above the model.
    Mesh gap = SliceTest::cube({0, 0, 0}, 1);
    gap.append(SliceTest::box({0, 0, 2}, {1, 1, 3}));
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job, 0.1);
    TrelSliceScene scene;
    scene.modelItems << meshItem(gap);
    SliceInfo info = slice(job, scene);
    QVERIFY(info.emptyLayerFound);
    // The height reported is that of the first plane inside the gap, 10.5 * 0.1.
    QCOMPARE(info.emptyLayerHeight, 1.05);

    // Sliced higher than the model: the empty layers at the top are left out
    // and are no gap.
    scene.modelItems = {meshItem(SliceTest::cube({0, 0, 0}, 1))};
    // Set by hand and passed to run directly, because the slice helper would put the height back
    // to the model's top. 1.2 mm gives 12 planes, of which the upper two cut nothing.
    job.sliceHeight = 1.2;
    job.run(scene, info, nullptr);
    QCOMPARE(info.layerCount, 10);
    QCOMPARE(info.layers.size(), 10);
    QVERIFY(!info.emptyLayerFound);
    QCOMPARE(info.emptyLayerHeight, 0.0);
    job.sliceHeight = 1.1;
    job.run(scene, info, nullptr);
    QCOMPARE(info.layerCount, 10);
    QVERIFY(!info.emptyLayerFound);
    QCOMPARE(info.emptyLayerHeight, 0.0);

    // Scene lower than half a layer.
    job.sliceHeight = 0.04;
    // The first plane would be at 0.05 mm, above the 0.04 mm asked for, so there is no layer at
    // all and no error either.
    job.run(scene, info, nullptr);
    QCOMPARE(info.layerCount, 0);
    QVERIFY(info.layers.isEmpty());
    QCOMPARE(info.volume, 0.0f);

    // A tip 1 µm above the last plane: that cut is far under half a pixel.
    scene.modelItems = {meshItem(SliceTest::octahedron({0, 0, 0}, 1.0f, 0.513f))};
    SliceTest::setUpKovaJob(job, 0.05);
    info = slice(job, scene);
    // The tip is at 1.026 mm and the 21st plane at 20.5 * 0.05 = 1.025. The cut there reaches
    // about 0.002 mm from the axis, against a pixel of 0.05, so the layer counts as empty and is
    // dropped from the top.
    QCOMPARE(job.layerPlanes().size(), size_t(21));
    QCOMPARE(info.layerCount, 20);
    QCOMPARE(info.layers.size(), 20);
    QVERIFY(!info.layers.last().isEmpty());
    QVERIFY(!info.emptyLayerFound);

    // Nothing lit anywhere stays an empty first layer, not an empty result.
    job.printer.printerType.pixel_size = 0.0f;
    info = slice(job, scene);
    // Here the empty layers are not trimmed away: all 21 remain, and the first plane is reported
    // as the gap.
    QCOMPARE(info.layerCount, 21);
    QVERIFY(info.emptyLayerFound);
    QCOMPARE(info.emptyLayerHeight, 0.025);
}

void tst_SliceJob::supportsFollowModels()
{
    // A model floating 1 mm above the tray on a support post: the supports fill
    // the lowest layers, so there is no empty layer.
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job, 0.1);
    job.profile.slice.shrink_out = job.profile.slice.shrink_out_bottom = 0.5;
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::box({-5, -5, 1}, {5, 5, 3}));
    scene.supportItems << meshItem(SliceTest::box({-1, -1, 0}, {1, 1, 1.2f}));
    const SliceInfo info = slice(job, scene);
    QVERIFY(!info.emptyLayerFound);
    // The planes of layers 0 to 9 run from 0.05 to 0.95 mm, below the model, so the post is alone
    // in them.
    for (int k = 0; k < 10; ++k) {
        QCOMPARE(info.layers.at(k).size(), 1);
        // Supports are never compensated.
        QCOMPARE(info.layers.at(k).first().boundingRect(), QRectF(-1, -1, 2, 2));
    }
    // Layers 10 and 11 hold the model first, then the support.
    QCOMPARE(info.layers.at(11).size(), 2);
    QCOMPARE(info.layers.at(11).at(0).boundingRect(), QRectF(-4.5, -4.5, 9, 9));
    QCOMPARE(info.layers.at(11).at(1).boundingRect(), QRectF(-1, -1, 2, 2));
    // The shrunk model has 9 * 9 * 2 = 162 and the post 2 * 2 * 1.2 = 4.8 cubic millimetres.
    // Between 1 and 1.2 mm they overlap, and that part counts for both.
    QVERIFY(std::abs(info.volume - float(9 * 9 * 2 + 2 * 2 * 1.2) / 1000.0f) < 1e-4f);
}

void tst_SliceJob::manySupportPiecesKeepTheirLayers()
{
    // Posts of different sizes and heights, enough of them to be cut side by side: each
    // keeps its own layers, in scene order, as when it is cut alone.
    const auto post = [](int i) {
        // Eight posts to a row, 3 mm apart and at most 0.9 mm wide, so none touch. Widths repeat
        // after 5 posts and heights after 7, which makes neighbours differ and a swapped result
        // visible.
        const float x = float(i % 8) * 3.0f - 12.0f, y = float(i / 8) * 3.0f - 8.0f;
        const float side = 0.5f + 0.1f * float(i % 5);
        return meshItem(
            SliceTest::box({x, y, 0}, {x + side, y + side, 0.3f + 0.17f * float(i % 7)}));
    };
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::box({-14, -10, 1}, {14, 8, 2}));
    constexpr int kPosts = 40;
    for (int i = 0; i < kPosts; ++i)
        scene.supportItems << post(i);
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job, 0.05);
    const SliceInfo info = slice(job, scene);
    QVERIFY(info.layerCount > 0);
    QCOMPARE(job.supportLayers.size(), kPosts);
    for (int i : {0, 1, 13, kPosts - 1}) {
        TrelSliceScene alone;
        // The same model goes along because it sets the height, so both jobs cut at the same
        // planes.
        alone.modelItems << scene.modelItems.first();
        alone.supportItems << post(i);
        TrelSliceJob single;
        SliceTest::setUpKovaJob(single, 0.05);
        slice(single, alone);
        QCOMPARE(job.supportLayers.at(i), single.supportLayers.first());
    }
    QVERIFY(allUnvisited(scene));
}

void tst_SliceJob::estimatesCubeJob()
{
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job, 0.05);
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::cube({0, 0, 0}, 10));
    const SliceInfo info = slice(job, scene);
    // KOVA: q = 3, c = 1.143 q^-0.982; 197 normal and 3 bottom layers.
    const double c = 1.143 * std::pow(3.0, -0.982);
    // With c about 0.389, a normal layer takes 0.389 * 6 + 0.749 + 2.5, about 5.58 s, and a bottom
    // layer with its 8 mm lift about 24.86 s.
    const double normal = c * 6 + 0.749 + 2.5;
    const double bottom = c * 8 + 0.749 + 21.0;
    QCOMPARE(info.printTime, int(197 * normal + 3 * bottom + 47.5));
    QVERIFY(std::abs(info.volume - 1.0f) < 1e-4f);

    // Only the type name changes, and that alone selects the other time formula.
    job.printer.printerType.type = QStringLiteral("CREST");
    const SliceInfo crest = slice(job, scene);
    const double k1 = 0.5403 + 0.02088 * 300;
    // 8 mm is not above 8.
    const double k2 = 0.5403 + 0.02088 * 120;
    // This formula counts the lift twice: 2 * 6 / 6.80 + 2.5 is about 4.26 s for a normal layer.
    // The bottom layers use their own speed of 120.
    QCOMPARE(crest.printTime, int(197 * (2 * 6 / k1 + 2.5) + 3 * (2 * 8 / k2 + 21.0)));
}

void tst_SliceJob::estimatesByPrinterFamily_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<float>("speed");
    QTest::addColumn<float>("speedBottom");
    QTest::addColumn<int>("layers");
    QTest::addColumn<int>("seconds");

    // The base is the speed divided by 100, so 1500 gives 15. Bottom layers use the same c, and
    // their own speed does not enter into it.
    const double c = 1.143 * std::pow(15.0, -0.982);
    const double a = 8 * c + 0.717 + 2.0;
    const double b = 15 * c + 0.717 + 10.0;
    // 93 layers at about 3.36 s, 7 at about 11.92 s and the fixed 47.5 s make 443 s.
    QTest::newRow("KOVA worked example")
        << "KOVA" << 1500.0f << 200.0f << 100 << int(93 * a + 7 * b + 47.5);
    // When the job ends within the bottom layers, each one is counted as such and the fixed 47.5 s
    // are left out: 5 * 11.917 gives 59.
    QTest::newRow("KOVA H, fewer layers than bottom")
        << "KOVA H" << 1500.0f << 200.0f << 5 << int(5 * b);
    const double k1 = 0.5403 + 0.02088 * 1500;
    // The bottom lift of 15 mm is above 8, so another pair of coefficients applies than for the
    // normal lift.
    const double k2 = 0.4414 + 0.02727 * 200;
    QTest::newRow("general formula")
        << "CREST" << 1500.0f << 200.0f << 100 << int(93 * (16 / k1 + 2.0) + 7 * (30 / k2 + 10.0));
    // In this case the lift is plain distance over speed: 30 mm at 200 mm/min takes 9 s, and 4 *
    // (10 + 9) = 76.
    QTest::newRow("general, fewer layers than bottom")
        << "CREST" << 1500.0f << 200.0f << 4 << int(4 * (10.0 + 30.0 / 200 * 60));
    // From here on the input allows no estimate, and the result is 0 seconds instead of an
    // infinite or undefined number.
    QTest::newRow("KOVA below 100 mm/min") << "KOVA" << 99.0f << 200.0f << 100 << 0;
    QTest::newRow("general, bottom speed 0") << "CREST" << 1500.0f << 0.0f << 4 << 0;
    QTest::newRow("KOVA speed not a number") << "KOVA" << float(qQNaN()) << 200.0f << 100 << 0;
    QTest::newRow("no layers") << "CREST" << 1500.0f << 200.0f << 0 << 0;
}

void tst_SliceJob::estimatesByPrinterFamily()
{
    QFETCH(QString, type);
    QFETCH(float, speed);
    QFETCH(float, speedBottom);
    QFETCH(int, layers);
    QFETCH(int, seconds);
    SliceParameter s;
    s.thickness = 0.05;
    s.bottom_layers = 7;
    s.exposure = 1000;
    s.cooldown = 1000;
    s.exposure_bottom = 9000;
    s.cooldown_bottom = 1000;
    s.speed = speed;
    s.speed_bottom = speedBottom;
    s.height = 8;
    s.height_bottom = 15;
    QCOMPARE(TrelSliceJob::estimatePrintTime(s, type, layers), seconds);
}

void tst_SliceJob::limitsHeightToPrinter()
{
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job, 1.0);
    job.printer.printerType.z = 5;
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::box({0, 0, 0}, {1, 1, 12}));
    const SliceInfo info = slice(job, scene);
    // The model is 12 mm high, but the printer's limit of 5 holds, giving 5 layers of 1 mm.
    QCOMPARE(job.sliceHeight, 5.0);
    QCOMPARE(info.layerCount, 5);
    QCOMPARE(info.printHeight, 5.0f);

    // This setting scales the height: 12 * 0.25 = 3, which is below the printer's limit and so
    // stays.
    job.profile.slice.offset_z = 0.25f;
    job.updateSliceHeight(12.0f);
    QCOMPARE(job.sliceHeight, 3.0);
}

void tst_SliceJob::choosesScreenByMiniTray_data()
{
    QTest::addColumn<bool>("mini");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QSize>("screen");
    // Without the mini tray the printer's own size is used. With it, only the exact name "KOVA"
    // selects the smaller screen; the comparison minds upper and lower case, as the last row
    // shows.
    QTest::newRow("own screen") << false << "KOVA" << QSize(2560, 1440);
    QTest::newRow("mini tray, KOVA") << true << "KOVA" << QSize(1500, 1300);
    QTest::newRow("mini tray, KOVA H") << true << "KOVA H" << QSize(2180, 1890);
    QTest::newRow("mini tray, kova") << true << "kova" << QSize(2180, 1890);
}

void tst_SliceJob::choosesScreenByMiniTray()
{
    QFETCH(bool, mini);
    QFETCH(QString, type);
    QFETCH(QSize, screen);
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job);
    job.printer.printerType.type = type;
    job.miniTray = mini;
    QCOMPARE(job.screenSize(), screen);
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::cube({0, 0, 0}, 1));
    // The filter takes over the screen size during the run, so it is checked only afterwards.
    slice(job, scene);
    QCOMPARE(QSize(job.layerFilter.screenWidth, job.layerFilter.screenHeight), screen);
    QCOMPARE(job.layerFilter.pixelSize, 50.0);
}

void tst_SliceJob::helpersMapAndEncode()
{
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job);
    QCOMPARE(job.transformToScreen(QPointF(0, 0), 1), QPointF(1280, 720));
    // The second argument scales the finished pixel position: (1280 + 20) * 2 = 2600 and (720 -
    // 20) * 2 = 1400.
    QCOMPARE(job.transformToScreen(QPointF(1, -1), 2), QPointF(2600, 1400));

    const QByteArray bytes = TrelSliceJob::serializePolygonList({QPolygonF({{1.0, -0.0015}})});
    // After the leading word come big-endian 32-bit integers. 1.0 appears as 1100 (0x44c), and
    // -0.0015, which is -1.65 at the same factor, as -2 (0xfffffffe).
    QCOMPARE(bytes.toHex(), QByteArray("efffffff"
                                       "0000044c"
                                       "fffffffe"));

    // Density 2 gives 12.5 mm triangles over the scene's bounds and two cells around.
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::box({0, 0, 0}, {25, 12.5f, 1}));
    // The infill covers the bounds of the scene, so the height is set and the scene cut before any
    // infill is asked for.
    job.updateSliceHeight(1.0f);
    job.spawnPreprocessLayers(scene, nullptr);
    const QPainterPath cells = job.generateInfillMesh(1.8f, 2, 0);
    // The box spans 2 by 1 cells, and two more on every side make 6 by 5. With two triangles in
    // each cell that is 60.
    QCOMPARE(cells.toSubpathPolygons().size(), 2 * (2 + 4) * (1 + 4));
    QVERIFY(cells.boundingRect().contains(QRectF(-25, -25, 75, 62.5).adjusted(1, 1, -1, -1)));
    QVERIFY(job.generateInfillMesh(1.8f, 0, 0).isEmpty());
    QVERIFY(job.generateInfillMesh(1.8f, 10, 1).isEmpty());
    QVERIFY(job.generateInfillMesh(1.8f, 2, 3).isEmpty());
    // Pattern 2 has cells of 12.5 * 0.45 = 5.625 mm with one polygon each: (5 + 4) * (3 + 4) = 63.
    QCOMPARE(job.generateInfillMesh(1.8f, 2, 2).toSubpathPolygons().size(),
             int((std::ceil(25 / (12.5 * 0.45)) + 4) * (std::ceil(12.5 / (12.5 * 0.45)) + 4)));
}

void tst_SliceJob::refusesBadParameters_data()
{
    QTest::addColumn<double>("thickness");
    QTest::addColumn<float>("zScale");
    QTest::newRow("thickness 0") << 0.0 << 1.0f;
    QTest::newRow("thickness negative") << -0.05 << 1.0f;
    QTest::newRow("thickness not a number") << qQNaN() << 1.0f;
    QTest::newRow("thickness infinite") << qInf() << 1.0f;
    // A height of 10 mm would need 1e10 layers, more than an int can count.
    QTest::newRow("thickness too small for the height") << 1e-9 << 1.0f;
    QTest::newRow("Z scale 0") << 0.05 << 0.0f;
    QTest::newRow("Z scale not a number") << 0.05 << float(qQNaN());
}

void tst_SliceJob::refusesBadParameters()
{
    QFETCH(double, thickness);
    QFETCH(float, zScale);
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job, thickness);
    job.profile.slice.offset_z = zScale;
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::cube({0, 0, 0}, 10));
    // Set directly, so that run itself meets the bad values and has to refuse them.
    job.sliceHeight = 10.0;
    SliceInfo info;
    // Checks the type of the exception first; the second call then catches it to read the code.
    QVERIFY_THROWS_EXCEPTION(TrelSliceJob::WorkStatus, job.run(scene, info, nullptr));
    try {
        job.run(scene, info, nullptr);
    } catch (const TrelSliceJob::WorkStatus &status) {
        QCOMPARE(status.code, int(TrelSliceJob::CannotSlice));
    }
    QVERIFY(allUnvisited(scene));
}

// Status 0 means that run does not throw. A height of 2 mm at 0.1 mm gives the 20 layers, and an
// area of -1 asks only for a range check.
void tst_SliceJob::survivesBadMeshes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("layers");
    QTest::addColumn<double>("areaPerLayer");
    QTest::newRow("no model") << int(TrelSliceJob::NoModel) << 0 << 0.0;
    QTest::newRow("mesh without triangles") << 0 << 20 << 0.0;
    QTest::newRow("degenerate triangles") << 0 << 20 << 0.0;
    QTest::newRow("open wall") << 0 << 20 << 4.0;
    QTest::newRow("cubes touching at an edge") << 0 << 20 << 8.0;
    // What is left of a cube with broken vertices is not defined, only that it is finite.
    QTest::newRow("vertex not a number") << 0 << 20 << -1.0;
    QTest::newRow("huge coordinates") << 0 << 20 << 4.0;
    QTest::newRow("below the tray") << 0 << 0 << 0.0;
    QTest::newRow("half-edges not matching the vertices")
        << int(TrelSliceJob::CannotSlice) << 0 << 0.0;
    // Its half-edges are checked in parts side by side: only the last part names the pole.
    QTest::newRow("large mesh without its last vertex")
        << int(TrelSliceJob::CannotSlice) << 0 << 0.0;
}

void tst_SliceJob::survivesBadMeshes()
{
    QFETCH(int, status);
    QFETCH(int, layers);
    QFETCH(double, areaPerLayer);
    const QByteArray row = QTest::currentDataTag();
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job, 0.1);
    job.sliceHeight = 2.0;
    const Mesh cube = SliceTest::cube({0, 0, 0}, 2);
    TrelSliceScene scene;
    // The branches compare the row's name, so a renamed row must be renamed here too. "no model"
    // has no branch and runs with the empty scene.
    if (row == "mesh without triangles") {
        scene.modelItems << meshItem(Mesh{cube.vertices, {}});
    } else if (row == "degenerate triangles") {
        // Each of these triangles names one vertex twice. The second mesh has three different
        // vertices, but they lie on one line.
        scene.modelItems << meshItem(Mesh{cube.vertices, {0, 0, 4, 1, 5, 1, 0, 1, 1}});
        Mesh flat;
        flat.vertices = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
        flat.indices = {0, 1, 2, 0, 2, 1};
        scene.modelItems << meshItem(flat);
    } else if (row == "open wall") {
        Mesh open = cube;
        // Removes two triangles of three indices each. The outline is open there, yet the layer
        // must still come out closed with the full 4 square millimetres.
        open.indices.remove(12, 6); // the y = 0 wall
        scene.modelItems << meshItem(open);
    } else if (row == "cubes touching at an edge") {
        Mesh pair = cube;
        pair.append(SliceTest::cube({2, 2, 0}, 2));
        // Weld the shared vertical edge so that one mesh touches itself there.
        for (uint32_t &i : pair.indices) {
            // Appending moved the second cube's indices up by 8, so its corner on the shared edge
            // is 8 below and 12 above; they become 3 and 7 of the first cube.
            if (i == 8)
                i = 3;
            if (i == 12)
                i = 7;
        }
        scene.modelItems << meshItem(pair);
    } else if (row == "vertex not a number") {
        Mesh broken = cube;
        broken.append(SliceTest::cube({10, 10, 0}, 1));
        // Indices from 8 on belong to the small second cube, so the first one stays whole.
        broken.vertices[9].setX(qQNaN());
        broken.vertices[10].setZ(qQNaN());
        scene.modelItems << meshItem(broken);
    } else if (row == "huge coordinates") {
        Mesh huge = cube;
        huge.append(SliceTest::cube({1e30f, -1e30f, 0}, 1e29f));
        // These pieces lie far off the tray and must be clipped away, which leaves the 4 square
        // millimetres of the cube.
        huge.append(SliceTest::box({-1e37f, -1e37f, 0}, {-1e36f, 1e37f, 2}));
        scene.modelItems << meshItem(huge);
    } else if (row == "below the tray") {
        scene.modelItems << meshItem(SliceTest::box({0, 0, -5}, {1, 1, -1}));
        job.sliceHeight = -1.0;
    } else if (row == "half-edges not matching the vertices") {
        TrelSliceMeshItem broken = meshItem(cube);
        broken.worldVertices->removeLast();
        scene.modelItems << broken;
    } else if (row == "large mesh without its last vertex") {
        TrelSliceMeshItem broken = meshItem(SliceTest::sphere({0, 0, 1}, 1, 200, 100));
        // Guards the case itself: the mesh has to be big enough for its half-edges to be checked
        // in parts.
        QVERIFY(broken.halfEdges->size() > 100000);
        broken.worldVertices->removeLast();
        // The intact cube comes first, so one good mesh must not hide the broken one behind it.
        scene.modelItems << meshItem(cube) << broken;
    }

    SliceInfo info;
    int code = 0;
    try {
        job.run(scene, info, nullptr);
    } catch (const TrelSliceJob::WorkStatus &s) {
        code = s.code;
    }
    QCOMPARE(code, status);
    if (status != 0)
        return;
    QCOMPARE(info.layerCount, layers);
    for (const QList<QPolygonF> &layer : info.layers) {
        double area = 0.0;
        for (const QPolygonF &p : layer) {
            area += signedArea(p);
            for (const QPointF &q : p)
                QVERIFY(std::isfinite(q.x()) && std::isfinite(q.y()));
        }
        // In the row with broken vertices, the whole cube gives 4 and the damaged 1 mm cube adds
        // something from 0 to 1.
        if (areaPerLayer >= 0)
            QVERIFY2(std::abs(area - areaPerLayer) < 1e-3, qPrintable(QString::number(area)));
        else
            QVERIFY(area >= 4.0 - 1e-3 && area <= 5.0);
    }
    QVERIFY(allUnvisited(scene));
}

void tst_SliceJob::cancelsWithoutResult()
{
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job);
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::sphere({0, 0, 5}, 5, 64, 32));
    job.updateSliceHeight(10.0f);

    // Set before the job: nothing is cut.
    job.cancel();
    SliceInfo info;
    QVERIFY_THROWS_EXCEPTION(TrelSliceJob::WorkStatus, job.run(scene, info, nullptr));
    QVERIFY(job.modelLayers.isEmpty());
    // The flag stays set after the exception, so it is cleared before each further attempt;
    // otherwise the next run would stop at once.
    job.canceled = false;

    // While the half-edges are sorted.
    RecordingHandler handler;
    handler.onProgress = [&job](RecordingHandler &) { job.cancel(); };
    try {
        job.run(scene, info, &handler);
        QFAIL("finished despite the cancel");
    } catch (const TrelSliceJob::WorkStatus &s) {
        QCOMPARE(s.code, int(TrelSliceJob::Canceled));
    }
    // The cancel is made in the first report, and no second one may follow it.
    QCOMPARE(handler.values.size(), 1);
    job.canceled = false;

    // Between the stages: the support stage reports before its only, empty piece.
    scene.supportItems << meshItem(Mesh{});
    RecordingHandler late;
    late.onProgress = [&job](RecordingHandler &h) {
        if (h.stage == 2)
            job.cancel();
    };
    try {
        job.run(scene, info, &late);
        QFAIL("finished despite the cancel");
    } catch (const TrelSliceJob::WorkStatus &s) {
        QCOMPARE(s.code, int(TrelSliceJob::Canceled));
    }
    // The models were already cut when the cancel came, so their layers remain in the job, while
    // the result handed to the caller stays empty.
    QCOMPARE(job.modelLayers.size(), 1);
    QVERIFY(info.layers.isEmpty());
    QVERIFY(allUnvisited(scene));
    job.canceled = false;

    // In the layer stage, whose layers are filtered on every core: none of them is kept.
    scene.supportItems.clear();
    // Cut anew without a handler, so that the layer stage has input and the cancel falls into that
    // stage alone.
    job.spawnPreprocessLayers(scene, nullptr);
    job.cancel();
    SliceInfo layered;
    try {
        job.postprocessLayers(layered, nullptr);
        QFAIL("finished despite the cancel");
    } catch (const TrelSliceJob::WorkStatus &s) {
        QCOMPARE(s.code, int(TrelSliceJob::Canceled));
    }
    QVERIFY(layered.layers.isEmpty());
    QCOMPARE(layered.layerCount, 0);
    job.canceled = false;

    // Large models, whose planes are cut while the next one's half-edges are sorted: a cancel
    // at the first report also ends the cuts that wait for their buckets.
    TrelSliceScene large;
    // Radius 5 at a distance of 12 mm, so the three spheres do not touch.
    for (int k = 0; k < 3; ++k)
        large.modelItems << meshItem(SliceTest::sphere({float(12 * k), 0, 5}, 5, 200, 100));
    RecordingHandler first;
    first.onProgress = [&job](RecordingHandler &) { job.cancel(); };
    try {
        job.run(large, info, &first);
        QFAIL("finished despite the cancel");
    } catch (const TrelSliceJob::WorkStatus &s) {
        QCOMPARE(s.code, int(TrelSliceJob::Canceled));
    }
    // A cancel must also take back the marks of cuts that had begun, or the scene could not be
    // sliced again.
    QVERIFY(allUnvisited(large));
}

void tst_SliceJob::reportsRisingProgress()
{
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job);
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::sphere({0, 0, 5}, 5, 64, 32))
                     << meshItem(SliceTest::cube({8, 0, 0}, 3));
    scene.supportItems << meshItem(SliceTest::cube({-8, 0, 0}, 1))
                       << meshItem(SliceTest::cube({-6, 0, 0}, 1));
    RecordingHandler handler;
    slice(job, scene, &handler);
    QStringList captions;
    float previous = -1.0f;
    for (const auto &[caption, value] : std::as_const(handler.values)) {
        // Fractions start over with each new caption, so they are compared only within one. Equal
        // values in a row are allowed.
        if (!captions.contains(caption)) {
            captions << caption;
            previous = -1.0f;
        }
        QVERIFY(value >= previous);
        QVERIFY(value <= 1.0f);
        previous = value;
    }
    QCOMPARE(captions, QStringList({"Preprocessing", "Slicing"}));
    QCOMPARE(handler.values.last().second, 1.0f);
}

void tst_SliceJob::repeatsIdentically()
{
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job);
    TrelSliceScene scene;
    scene.modelItems << meshItem(SliceTest::sphere({3, 1, 4}, 4, 48, 24));
    // Job and scene are used twice, so marks or layers left from the first run would change the
    // second. Outlines and volume are compared without a tolerance of their own, so the work
    // shared among threads must not affect the order of the pieces.
    const SliceInfo first = slice(job, scene);
    const SliceInfo second = slice(job, scene);
    QCOMPARE(second.layerCount, first.layerCount);
    QCOMPARE(second.layers, first.layers);
    QCOMPARE(second.volume, first.volume);
    QCOMPARE(second.printTime, first.printTime);
}

TREL_TEST_GUI_MAIN(tst_SliceJob)
#include "tst_slicejob.moc"
