/*
 * Checks the way from a live scene to the input of a slice job: takeSnapshot records the visible
 * models and the supports, collect turns that record into meshes in tray coordinates, and a job
 * cuts them. The half-edge array is shared by the mesh, the snapshot and the collected scene, and
 * is copied only when the mesh asks for write access while others still hold it. Many checks
 * therefore compare addresses as well as contents, and read the mesh through its const getter so
 * that the reading itself causes no copy.
 */
#include "SliceTestScene.h"
#include "TrelTestMain.h"
#include "scene/TrelMeshPreparation.h"
#include "slice/TrelSliceJob.h"
#include "slice/TrelSliceSceneCollector.h"

#include <QUndoStack>

#include <atomic>
#include <functional>
#include <thread>

using namespace SliceTest;

// Each test builds its own manager and meshes, so the tests leave no scene behind for one another.
class tst_SliceSceneCollector : public QObject
{
    Q_OBJECT
private slots:
    void mapsVerticesIntoTheTray();
    void reversesOddMirrors_data();
    void reversesOddMirrors();
    void sharesHalfEdgesReadOnly();
    void editInPlaceLeavesTheSnapshotAlone_data();
    void editInPlaceLeavesTheSnapshotAlone();
    void jobOnAnotherThreadCutsWhatItWasGiven();
    void buildsMissingHalfEdges();
    void snapshotLeavesHiddenModelsAndOutlivesTheScene();
};

void tst_SliceSceneCollector::mapsVerticesIntoTheTray()
{
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    // Corners at -5 and 5 moved by (20, 0, 5) give x 15 to 25, y -5 to 5 and z 0 to 10. These are
    // the numbers checked below, with the top corner's z then scaled to 10.02.
    auto first = placed(modelData(cube({-5, -5, -5}, 10)), {20, 0, 5});
    auto second = placed(modelData(cube({0, 0, 0}, 2)), {-30, 10, 0});
    // Only one of the two models carries the flag; that is enough for the whole scene to be
    // marked.
    second->setNeedRepairTopoFlag(true);
    addToScene(manager, first, second);
    FixedSupports supports;
    supports.pieces << cube({0, 0, 0}, 1);

    const TrelSliceSnapshot snapshot
        = TrelSliceSceneCollector::takeSnapshot(manager, &supports, 1.002f);
    float top = 0.0f;
    const TrelSliceScene scene = TrelSliceSceneCollector::collect(snapshot, 1.002f, &top);

    QCOMPARE(scene.modelItems.size(), 2);
    QCOMPARE(scene.supportItems.size(), 1);
    QVERIFY(scene.needRepairTopo);
    // The top is the models' own, before the Z scale.
    QCOMPARE(top, 10.0f);
    const QList<QVector3D> &a = *scene.modelItems.at(0).worldVertices;
    QCOMPARE(a.size(), 8);
    QCOMPARE(a.first(), QVector3D(15, -5, 0));
    QCOMPARE(a.last(), QVector3D(25, 5, 10.0f * 1.002f));
    QCOMPARE(scene.modelItems.at(1).worldVertices->first(), QVector3D(-30, 10, 0));
    QCOMPARE(scene.supportItems.first().worldVertices->last(), QVector3D(1, 1, 1.0f * 1.002f));
    for (const TrelSliceMeshItem &item : scene.modelItems + scene.supportItems)
        QVERIFY(item.isConsistent());
}

void tst_SliceSceneCollector::reversesOddMirrors_data()
{
    // The mirror is a set of bits, 1 for x, 2 for y and 4 for z, so 3 means x and y. One mirror
    // turns the triangles' winding round and a second turns it back, which is why an odd number of
    // bits expects a reversed mesh.
    QTest::addColumn<int>("mirror");
    QTest::addColumn<bool>("reversed");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("x") << 1 << true;
    QTest::newRow("y") << 2 << true;
    QTest::newRow("z") << 4 << true;
    QTest::newRow("x and y") << 3 << false;
    QTest::newRow("y and z") << 6 << false;
    QTest::newRow("x, y and z") << 7 << true;
}

void tst_SliceSceneCollector::reversesOddMirrors()
{
    QFETCH(int, mirror);
    QFETCH(bool, reversed);
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    // The cube is centred on its own origin, so a mirror maps it onto itself and the winding is
    // what changes.
    addToScene(manager, placed(modelData(cube({-5, -5, -5}, 10)), {0, 0, 5}, mirror));
    FixedSupports supports;
    supports.pieces << cube({0, 0, 0}, 1);

    const TrelSliceScene scene = TrelSliceSceneCollector::collect(
        TrelSliceSceneCollector::takeSnapshot(manager, &supports, 1.0f), 1.0f);
    QCOMPARE(scene.modelItems.first().reversed, reversed);
    // The supports take no part in the model's mirror and keep their winding in every row.
    QVERIFY(!scene.supportItems.first().reversed);
}

namespace {

// The fields the cut reads, not the walk marks.
bool sameTopology(const std::vector<HalfEdge> &a, const std::vector<HalfEdge> &b)
{
    // The sizes must be compared first: this form of std::equal takes its length from the first
    // range and would read past the end of a shorter second one.
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](const HalfEdge &x, const HalfEdge &y) {
                  return x.vertex == y.vertex && x.mirror == y.mirror && x.next == y.next;
              });
}

using MeshEdit = std::function<void(TrelModelData &)>;

} // namespace

void tst_SliceSceneCollector::sharesHalfEdgesReadOnly()
{
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    // Both instances below use this one mesh, so both collected items must point at the same
    // array.
    auto data = modelData(cube({0, 0, 0}, 10));
    // Marks left by some other walk of the mesh do not reach the job, which keeps its own.
    for (HalfEdge &e : *data->getHalfEdgeArray())
        e.visited = true;
    addToScene(manager, placed(data, {-20, 0, 0}), placed(data, {20, 0, 0}));
    // The const getter leaves the array where it is. The address is kept to show later that nobody
    // has copied the array.
    const std::vector<HalfEdge> *own = std::as_const(*data).getHalfEdgeArray();

    {
        // The scene and the job live in this inner block so that their shares of the array end
        // with it; the last check of the test depends on that.
        const TrelSliceScene scene = TrelSliceSceneCollector::collect(
            TrelSliceSceneCollector::takeSnapshot(manager, nullptr, 1.0f), 1.0f);
        QCOMPARE(scene.modelItems.size(), 2);
        QCOMPARE(scene.modelItems.at(0).halfEdges, own);
        QCOMPARE(scene.modelItems.at(1).halfEdges, own);
        QVERIFY(scene.supportItems.isEmpty());

        TrelSliceJob job;
        SliceTest::setUpKovaJob(job);
        job.updateSliceHeight(10.0f);
        job.spawnPreprocessLayers(scene, nullptr);
        QCOMPARE(job.modelLayers.size(), 2);
        // 10 mm in layers of 0.05 mm.
        QCOMPARE(job.modelLayers.at(0).size(), 200);
        for (const TrelContourLayer &layer : job.modelLayers.at(0))
            QCOMPARE(layer.size(), 1);
        // The marks are still set after the cut, so the job has not cleared them in the shared
        // array either.
        for (const HalfEdge &e : *own)
            QVERIFY(e.visited);
    }
    // With the job's share gone, the mesh edits its own array again: no copy.
    QCOMPARE(data->getHalfEdgeArray(), own);
}

void tst_SliceSceneCollector::editInPlaceLeavesTheSnapshotAlone_data()
{
    // The edit itself is the test data: one test body runs each way of changing a mesh against the
    // same expectations.
    QTest::addColumn<MeshEdit>("edit");
    // False where the edit is made on a copy of the mesh, which the mesh does not see.
    QTest::addColumn<bool>("meshEdited");
    QTest::newRow("cleared through the getter")
        << MeshEdit([](TrelModelData &m) { m.getHalfEdgeArray()->clear(); }) << true;
    QTest::newRow("changed through the mirror getter")
        << MeshEdit([](TrelModelData &m) { (*m.getMirrorHalfEdgeArray())[0].mirror = -1; }) << true;
    QTest::newRow("topology rebuilt in place after a turn inside out")
        << MeshEdit([](TrelModelData &m) {
               m.invert();
               TrelMeshPreparation::rebuildArraysInPlace(m);
           })
        << true;
    QTest::newRow("walk marks cleared")
        << MeshEdit([](TrelModelData &m) { m.unSelectedVertics(); }) << true;
    // The temporary copy shares the array until it asks to write, then clears one of its own. The
    // original mesh stays on the array it shares with the snapshot, so here the address must not
    // change.
    QTest::newRow("a copy of the mesh edits")
        << MeshEdit([](TrelModelData &m) { TrelModelData(m).getHalfEdgeArray()->clear(); })
        << false;
}

void tst_SliceSceneCollector::editInPlaceLeavesTheSnapshotAlone()
{
    QFETCH(MeshEdit, edit);
    QFETCH(bool, meshEdited);
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    auto data = modelData(cube({0, 0, 0}, 10));
    addToScene(manager, placed(data));
    // A mark left by some walk of the mesh, for the edit that clears marks.
    (*data->getHalfEdgeArray())[5].visited = true;
    // A full copy of the elements, independent of all sharing, to compare with after the edit.
    const std::vector<HalfEdge> before = *std::as_const(*data).getHalfEdgeArray();

    const TrelSliceSnapshot snapshot
        = TrelSliceSceneCollector::takeSnapshot(manager, nullptr, 1.0f);
    // A bare pointer without a share of its own; it stays valid because the snapshot lives to the
    // end of the test.
    const std::vector<HalfEdge> *shared = snapshot.models.first().halfEdges.get();
    edit(*data);
    // The edit lands on an array of the mesh's own; the snapshot's is as it was.
    const std::vector<HalfEdge> *after = std::as_const(*data).getHalfEdgeArray();
    QCOMPARE(after != shared, meshEdited);
    QVERIFY(sameTopology(*shared, before));
    // sameTopology ignores the marks, so this loop is what tests the row that clears them. It can
    // index both arrays because the check above has already stopped the test if the sizes differ.
    for (size_t d = 0; d < before.size(); ++d)
        QCOMPARE(shared->at(d).visited, before.at(d).visited);

    const TrelSliceScene scene = TrelSliceSceneCollector::collect(snapshot, 1.0f);
    // Collecting hands the snapshot's array on instead of copying it.
    QCOMPARE(scene.modelItems.first().halfEdges, shared);
    QVERIFY(scene.modelItems.first().isConsistent());
}

void tst_SliceSceneCollector::jobOnAnotherThreadCutsWhatItWasGiven()
{
    // The mesh is edited in place on this thread while a job on another cuts its snapshot:
    // the job's layers are those of the mesh as it was (a race here is what the thread
    // sanitizer looks for).
    const Mesh mesh = sphere({0, 0, 5}, 5, 48, 24);
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    auto data = modelData(mesh);
    addToScene(manager, placed(data));

    // The expected layers are cut on this thread before the first edit, from a snapshot of the
    // same untouched mesh.
    TrelSliceJob reference;
    SliceTest::setUpKovaJob(reference);
    reference.updateSliceHeight(10.0f);
    reference.spawnPreprocessLayers(
        TrelSliceSceneCollector::collect(
            TrelSliceSceneCollector::takeSnapshot(manager, nullptr, 1.0f), 1.0f),
        nullptr);

    // The scene must be collected before the worker starts, since reading the live mesh is left to
    // this thread alone. After the start this thread no longer touches the scene.
    TrelSliceScene scene = TrelSliceSceneCollector::collect(
        TrelSliceSceneCollector::takeSnapshot(manager, nullptr, 1.0f), 1.0f);
    TrelSliceJob job;
    SliceTest::setUpKovaJob(job);
    job.updateSliceHeight(10.0f);
    std::atomic<bool> done{false};
    // The lambda refers to locals of this test, and destroying a thread that has not been joined
    // ends the program. No check that could return early may therefore stand between here and the
    // join.
    std::thread worker([&] {
        job.spawnPreprocessLayers(std::move(scene), nullptr);
        done = true;
    });
    int edits = 0;
    // The body runs at least once, even if the worker has finished already, and the limit of 1000
    // ends the loop should the worker be slow.
    do {
        data->invert();
        TrelMeshPreparation::rebuildArraysInPlace(*data);
        ++edits;
    } while (!done && edits < 1000);
    worker.join();
    QVERIFY(edits > 0);
    // The worker's layers may be read only now: the join puts all its writes before this line.
    QCOMPARE(job.modelLayers, reference.modelLayers);
}

void tst_SliceSceneCollector::buildsMissingHalfEdges()
{
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    const Mesh mesh = cube({0, 0, 0}, 10);
    // The mesh is given without half-edges, so collecting has to build them. The mirror in x
    // checks that a mesh completed this way still gets its winding flag and its mapping.
    addToScene(manager, placed(modelData(mesh, false), {0, 0, 0}, 1));

    const TrelSliceScene scene = TrelSliceSceneCollector::collect(
        TrelSliceSceneCollector::takeSnapshot(manager, nullptr, 1.0f), 1.0f);
    const TrelSliceMeshItem &item = scene.modelItems.first();
    // One half-edge for each triangle corner: 12 triangles give 36.
    QCOMPARE(item.halfEdges->size(), size_t(mesh.indices.size()));
    QVERIFY(item.isConsistent());
    QVERIFY(item.reversed);
    // The corner (10, 10, 10) with its x mirrored.
    QCOMPARE(item.worldVertices->last(), QVector3D(-10, 10, 10));
}

void tst_SliceSceneCollector::snapshotLeavesHiddenModelsAndOutlivesTheScene()
{
    // Declared before the manager, which holds a pointer to it, so that it is destroyed after the
    // manager.
    QUndoStack stack;
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    manager.setUndoRedoStack(&stack);
    auto data = modelData(cube({0, 0, 0}, 10));
    auto shown = placed(data, {5, 0, 0});
    // The hidden cube has another size and place than the shown one, so taking the wrong model
    // would show in the vertices checked below.
    auto hidden = placed(modelData(cube({0, 0, 0}, 3)));
    addToScene(manager, shown, hidden);
    manager.hideInstances({hidden.data()});
    FixedSupports supports;
    supports.pieces << cube({0, 0, 0}, 1);

    const TrelSliceSnapshot snapshot
        = TrelSliceSceneCollector::takeSnapshot(manager, &supports, 1.0f);
    QCOMPARE(snapshot.models.size(), 1);
    QCOMPARE(supports.calls, 1);

    // The scene changes every way it can after the snapshot: the model moves, its mesh
    // is edited in place and given new arrays, and everything is removed for good.
    shown->setPosition({50, 50, 50});
    (*data->getVertexArray())[0] = QVector3D(99, 99, 99);
    // This edits the array in place, while the two lines that follow replace the arrays
    // altogether; the snapshot has to withstand both.
    data->getHalfEdgeArray()->clear();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create());
    data->setHalfEdgeArray(QSharedPointer<std::vector<HalfEdge>>::create());
    manager.removeAllInstanceEntryList();
    // Undo steps can keep removed models alive, so the stack is emptied too before the test drops
    // its own pointers.
    stack.clear();
    shown.reset();
    hidden.reset();
    data.reset();

    const TrelSliceScene scene = TrelSliceSceneCollector::collect(snapshot, 1.0f);
    QCOMPARE(scene.modelItems.size(), 1);
    // The corner (0, 0, 0) at the old position (5, 0, 0): neither the move to 50 nor the vertex
    // set to 99 has reached the snapshot.
    QCOMPARE(scene.modelItems.first().worldVertices->first(), QVector3D(5, 0, 0));
    QCOMPARE(scene.modelItems.first().halfEdges->size(), size_t(36));
    QVERIFY(scene.modelItems.first().isConsistent());

    // Without models the support source is not asked.
    QVERIFY(TrelSliceSceneCollector::takeSnapshot(manager, &supports, 1.0f).isEmpty());
    // Still the one call made by the first snapshot.
    QCOMPARE(supports.calls, 1);
}

TREL_TEST_GUI_MAIN(tst_SliceSceneCollector)
#include "tst_slicescenecollector.moc"
