#include "RepairTestMeshes.h"
#include "TrelTestMain.h"
#include "modelio/TrelModelLoader.h"

#include "meshfix/TrelHalfEdgeRepair.h"
#include "meshfix/TrelModelRepair.h"

#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QSignalSpy>
#include <QThread>
#include <QUndoStack>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

using namespace RepairTest;

namespace {

using Item = TrelModelLoader::InstanceItem;

// The worker on a real thread, wired to a scene the way the central widget wires it.
class RepairScene : public QObject
{
public:
    // Without threaded the worker stays in the test's thread: a direct call to a job then returns
    // when it is over, with its signals already in the log.
    explicit RepairScene(bool threaded = true)
        : manager(QSharedPointer<TrelGroup>::create())
        , undo(TrelModelInstanceManager::createUndoStack(this))
    {
        manager.setUndoRedoStack(undo);
        worker.setInstanceManager(&manager);
        // With this as the context object the handlers run in the scene's thread even when the
        // worker emits from its own, so log, worked and record need no lock. They are filled only
        // while this thread serves events.
        connect(&worker, &TrelModelRepair::repairFinish, this, [this] { log << "finish"; });
        connect(&worker, &TrelModelRepair::repairFinish1, this,
                [this](const QList<TrelModelInstance *> &list) {
                    log << QStringLiteral("finish1 %1").arg(list.size());
                    worked = list;
                });
        connect(&worker, &TrelModelRepair::repairFinished, this,
                [this](const TrelModelRepair::ModelInfo &info) {
                    // The number is that of the record's items. The Repair command sends an empty
                    // record, hence the "finished 0" its tests wait for.
                    log << QStringLiteral("finished %1").arg(info._instanceItems.size());
                    record = info;
                });
        if (threaded) {
            worker.moveToThread(&thread);
            thread.start();
        }
    }
    // quit() takes effect once the running slot has returned, and wait() blocks until then.
    // Without the wait the QThread member would be destroyed while running, which is fatal, and
    // the worker would go while its job still used it. With no thread started both calls do
    // nothing.
    ~RepairScene() override
    {
        thread.quit();
        thread.wait();
    }

    // needsRepair sets the marker beforehand, to the opposite of what the test expects at the end,
    // so that the final value shows the worker's doing.
    QSharedPointer<TrelModelInstance> add(const QSharedPointer<TrelModelData> &mesh,
                                          bool needsRepair = true)
    {
        auto instance = makeInstance(mesh);
        instance->setNeedRepairTopoFlag(needsRepair);
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = instance;
        // Numbered by the instances already present: the first model added is "/m0.stl", the
        // second "/m1.stl". Tests look for these paths in the worker's messages.
        entry->filePath = QStringLiteral("/m%1.stl").arg(manager.getAllInstances().size());
        manager.addInstanceEntryListWithoutLocation({entry});
        return instance;
    }

    bool waitFor(const QString &line)
    {
        // qWaitFor serves events while it waits, which the queued signals need to get through. It
        // gives false after a minute, and true at once if the line is already in the log.
        return QTest::qWaitFor([&] { return log.contains(line); }, 60000);
    }

    // The Repair command on the selection, queued to the worker as the window sends it,
    // until its end is announced.
    bool repairSelection()
    {
        // "finished 0" is the last of the three end signals, so the log is complete when this
        // returns true. The log is not cleared: a second call on the same scene would find the
        // first one's line. A cancelled repair does not send that line, so cancel tests wait in
        // other ways.
        QMetaObject::invokeMethod(&worker, &TrelModelRepair::repair, Qt::QueuedConnection);
        return waitFor(QStringLiteral("finished 0"));
    }

    TrelModelInstanceManager manager;
    QUndoStack *undo;
    TrelModelRepair worker;
    QThread thread;
    QStringList log;
    // What the latest "finish1" and "finished" signals brought; read them after the matching line
    // is in the log.
    QList<TrelModelInstance *> worked;
    TrelModelRepair::ModelInfo record;
};

// Wraps a mesh as an already loaded item for the soup job, without adding it to the scene. The
// path serves as the item's name, by which messages name it and repeated sources are recognised.
Item itemOf(const QSharedPointer<TrelModelData> &mesh, const QString &path)
{
    Item item;
    item._instance = makeInstance(mesh);
    item._name = path;
    item._loaded = true;
    return item;
}

// Three triangles, 9 indices, with one triangular hole; a single new triangle closes it and gives
// 12 indices.
QSharedPointer<TrelModelData> tetraWithoutOneFace()
{
    QList<Triangle> faces = tetraFaces();
    faces.removeLast();
    return makeMesh(tetraPoints(), faces);
}

// A closed torus of 300 x 170 quads (102,000 triangles), turned outwards.
void largeTorus(QList<QVector3D> &points, QList<Triangle> &faces)
{
    // The ring has radius 20 and the tube radius 6. Vertex (i, j) is stored at i * tube + j, which
    // makes 51,000 vertices, and each quad gives two triangles in a row.
    constexpr int around = 300, tube = 170;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            const double u = 2 * M_PI * i / around, w = 2 * M_PI * j / tube;
            points.append(QVector3D(float((20 + 6 * std::cos(w)) * std::cos(u)),
                                    float((20 + 6 * std::cos(w)) * std::sin(u)),
                                    float(6 * std::sin(w))));
        }
    // Both directions wrap, so the last row joins the first: at(300, 5) is vertex 5 and at(2, 170)
    // is vertex 340. Without this the seams would stay open or point past the vertices.
    const auto at = [](int i, int j) { return unsigned((i % around) * tube + j % tube); };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            faces.append({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            faces.append({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    // The sum is six times the enclosed signed volume, negative when the triangles face inwards.
    // Only the sign matters; swapping two corners of each triangle then turns the whole surface.
    double volume = 0;
    for (const Triangle &t : faces)
        volume += QVector3D::dotProduct(points[t[0]],
                                        QVector3D::crossProduct(points[t[1]], points[t[2]]));
    if (volume < 0)
        for (Triangle &t : faces)
            std::swap(t[1], t[2]);
}

// The meshes the Repair command's swap is checked on, by name:
// - "doubled": a cube with a triangle twice, so fewer triangles come back;
// - "open": a tetrahedron with a face missing, so more come back;
// - "turned": a cube with a face turned;
// - "large": the torus, large enough for the swap's passes to run in several stretches,
//   with a triangle twice near its start (every later triangle moves), a turned one,
//   holes of one and of two triangles further on, and two tetrahedra turned inwards in
//   between, so that triangles are new in several stretches; the torus comes back with as
//   many triangles as it had, beside the tetrahedra.
// Corners 3 to 5 are picked; on the torus also three later triangles' corners, and one
// corner of another holds a mark of negative zero.
QSharedPointer<TrelModelData> swapShape(const QString &shape)
{
    QList<Triangle> faces = trianglesOf(*RepairTest::cube());
    QList<QVector3D> points = *RepairTest::cube()->getVertexArray();
    if (shape == "doubled") {
        // 13 triangles go in, and 12 are expected back.
        faces.append(faces.first());
    } else if (shape == "open") {
        points = tetraPoints();
        faces = tetraFaces();
        faces.removeLast();
    } else if (shape == "turned") {
        // Swapping two corners reverses the triangle's winding and leaves its place and edges as
        // they are.
        std::swap(faces[4][1], faces[4][2]);
    } else {
        points.clear();
        faces.clear();
        largeTorus(points, faces);
        // The edits run from the back of the list to the front where they change its length, 80000
        // before 70000 and 75000 before 50000, so that an earlier one does not shift the position
        // of a later one.
        std::swap(faces[40001][1], faces[40001][2]);
        faces.remove(80000, 2); // the two halves of one quad
        faces.remove(70000);
        // Two tetrahedra on either side of the torus, turned inwards, which the repair turns
        // out; the mesh stays centred, so that the new triangles' normals are those of the
        // corners as they were.
        for (const qsizetype at : {75000, 50000}) {
            // The corners of each tetrahedron are numbered from the end of the points so far, so
            // it shares no vertex with the torus.
            const unsigned first = unsigned(points.size());
            for (const QVector3D &p : tetraPoints())
                points.append(p + QVector3D(at > 60000 ? 100 : -101, 0, 0));
            for (Triangle t : tetraFaces()) {
                std::swap(t[1], t[2]);
                faces.insert(at, {first + t[0], first + t[1], first + t[2]});
            }
        }
        const Triangle twice = faces[5];
        // Inserted last, as it moves the later triangles up by one. The picked positions further
        // down count in this final list.
        faces.insert(6, twice);
    }
    const auto mesh = makeMesh(points, faces);
    // The marks are held per corner here, not per vertex: triangle t owns entries 3t to 3t + 2, so
    // entries 3 to 5 belong to triangle 1.
    QList<QVector2D> &picked = *mesh->getPickedFaceArray();
    // A picked triangle keeps its mark wherever it moves to.
    for (qsizetype c = 3; c < 6; ++c)
        picked[c] = QVector2D(1, 0);
    if (shape == "large") {
        for (const qsizetype t : {50000, 90000, 101000})
            for (qsizetype c = 3 * t; c < 3 * t + 3; ++c)
                picked[c] = QVector2D(1, 0);
        // Negative zero equals zero under ==, so only a comparison of bytes can tell whether the
        // repair moved this mark or wrote a new one. It does not count among the marks of (1, 0).
        picked[3 * 60000 + 1] = QVector2D(-0.0f, 0);
    }
    return mesh;
}

} // namespace

// Stands in for the main window's progress bar; cancels the worker at the first report.
class CancellingBar : public QObject
{
    Q_OBJECT
public:
    // Must be set before the job starts, since setInfo uses it without a check.
    TrelModelRepair *worker = nullptr;
    int reports = 0;

public slots:
    void setInfo(QString, int)
    {
        // Both tests with this bar keep the worker in their own thread, so the cancel arrives
        // inside the running job, between two of its steps. Later reports are only counted.
        if (++reports == 1)
            emit worker->cancelRepairTask();
    }
    void setCloseBtnshow(bool) {}
};

class tst_ModelRepair : public QObject
{
    Q_OBJECT

private slots:
    void nothingSelectedStillEnds();
    void selectedModelsAreRepairedOnACopy();
    void derivedArraysFollowTheRepairedTriangles_data();
    void derivedArraysFollowTheRepairedTriangles();
    void normalsAndMarksAreThoseTheRepairCarries_data();
    void normalsAndMarksAreThoseTheRepairCarries();
    void whatStaysOpenKeepsTheMarker();
    void cancelDropsTheResult();
    void soupJob();
    void repeatedSourcePathIsRepairedOnce();
    void sceneFlagComesBack_data();
    void sceneFlagComesBack();
    void cancelledSoupJobSendsNoRecord();
    void cancelBeforeTheStart_data();
    void cancelBeforeTheStart();
};

// An empty selection has to send the same three signals in the same order, with zero models;
// otherwise whoever waits for the end would wait on.
void tst_ModelRepair::nothingSelectedStillEnds()
{
    RepairScene scene;
    scene.add(cube());
    scene.manager.selectInstanceWithClear(nullptr);
    QVERIFY(scene.manager.getSelectedInstance().isEmpty());
    QVERIFY(scene.repairSelection());
    QCOMPARE(scene.log, (QStringList{"finish", "finish1 0", "finished 0"}));
}

void tst_ModelRepair::selectedModelsAreRepairedOnACopy()
{
    RepairScene scene;
    const auto closed = scene.add(cube());
    const auto open = scene.add(tetraWithoutOneFace());
    scene.manager.selectInstances(scene.manager.getAllInstances());
    // Whoever holds the old arrays (the view, a slicing snapshot) keeps them unchanged.
    const TrelModelData before(*meshOf(open.data()));
    // A copy of the values, for comparing contents later; the comparison of getIndexArray()
    // results further down is one of addresses.
    const QList<unsigned int> oldIndices = *before.getIndexArray();
    const QList<unsigned int> cubeIndices = *meshOf(closed.data())->getIndexArray();

    QVERIFY(scene.repairSelection());
    QCOMPARE(scene.log, (QStringList{"finish", "finish1 2", "finished 0"}));
    QCOMPARE(scene.worked, (QList<TrelModelInstance *>{closed.data(), open.data()}));

    QCOMPARE(*meshOf(closed.data())->getIndexArray(), cubeIndices);
    // The marker was set when the model was added, so it has to be cleared even where no triangle
    // needed a change.
    QVERIFY(!closed->getNeedRepairTopoFlag());
    TrelModelData *repaired = meshOf(open.data());
    // Different addresses: the model has been given a new list, and the holder of the old one
    // still has it, with the contents checked next.
    QVERIFY(repaired->getIndexArray() != before.getIndexArray());
    QCOMPARE(*before.getIndexArray(), oldIndices);
    QCOMPARE(repaired->getIndexArray()->size(), 12);
    QVERIFY(closedByIndex(*repaired));
    QVERIFY(arraysInStep(*repaired));
    QVERIFY(!open->getNeedRepairTopoFlag());
    QVERIFY(!repaired->getBuffersCreated());
}

void tst_ModelRepair::derivedArraysFollowTheRepairedTriangles_data()
{
    QTest::addColumn<QString>("shape"); // see swapShape
    QTest::addColumn<bool>("colorsHeldElsewhere");
    QTest::addColumn<bool>("foreignColors");
    QTest::addColumn<int>("triangles");
    QTest::newRow("a triangle twice: fewer triangles") << "doubled" << false << false << 12;
    QTest::newRow("a face missing: more triangles") << "open" << false << false << 4;
    QTest::newRow("colours also held by a snapshot") << "open" << true << false << 4;
    QTest::newRow("colours that are not pick colours") << "doubled" << false << true << 12;
    // Into the repair go 102,000 - 3 removed + 8 of the tetrahedra + 1 repeated = 102,006
    // triangles. Dropping the repeat and filling the three missing ones gives 102,008.
    QTest::newRow("a large mesh mended in several places") << "large" << false << false << 102008;
}

// Faces, pick colours and half-edges of the repaired model are what a fresh preparation
// builds from its triangles, whether the scene's colours are cut, lengthened or left to
// another holder.
void tst_ModelRepair::derivedArraysFollowTheRepairedTriangles()
{
    QFETCH(QString, shape);
    QFETCH(bool, colorsHeldElsewhere);
    QFETCH(bool, foreignColors);
    QFETCH(int, triangles);
    const auto mesh = swapShape(shape);
    // One grey per corner, so the length fits the mesh but the values do not. Cutting the list to
    // the new length would leave grey behind; the comparison with the fresh colours asks for a
    // full rebuild.
    if (foreignColors)
        mesh->setColorArray(QSharedPointer<QList<QVector4D>>::create(
            mesh->getIndexArray()->size(), QVector4D(0.5f, 0.5f, 0.5f, 1)));
    // A QList copy shares its data with the original, so while held exists a write to the scene's
    // colours has to detach first. The other rows hold an empty list and leave the scene's colours
    // unshared by this test.
    const QList<QVector4D> held = colorsHeldElsewhere ? *mesh->getColorArray() : QList<QVector4D>();
    const QList<QVector4D> heldBefore = held;
    RepairScene scene;
    const auto instance = scene.add(mesh);
    scene.manager.selectInstances(scene.manager.getAllInstances());
    QVERIFY(scene.repairSelection());

    TrelModelData *repaired = meshOf(instance.data());
    QCOMPARE(repaired->getIndexArray()->size(), 3 * triangles);
    QVERIFY(arraysInStep(*repaired));
    // Built from the repaired vertices and triangles alone, so anything the repair left over from
    // the old mesh shows up as a difference.
    TrelModelData fresh;
    fresh.setVertexArray(QSharedPointer<QList<QVector3D>>::create(*repaired->getVertexArray()));
    fresh.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(*repaired->getIndexArray()));
    TrelMeshPreparation::rebuildArrays(fresh);
    QCOMPARE(*repaired->getColorArray(), *fresh.getColorArray());
    // Sizes are compared before the loop, which indexes both arrays up to the fresh one's size.
    QCOMPARE(repaired->getFaceArray()->size(), fresh.getFaceArray()->size());
    for (size_t k = 0; k < fresh.getFaceArray()->size(); ++k)
        QCOMPARE((*repaired->getFaceArray())[k].firstHalfEdge,
                 (*fresh.getFaceArray())[k].firstHalfEdge);
    QCOMPARE(repaired->getHalfEdgeArray()->size(), fresh.getHalfEdgeArray()->size());
    for (size_t h = 0; h < fresh.getHalfEdgeArray()->size(); ++h) {
        const HalfEdge &got = (*repaired->getHalfEdgeArray())[h];
        const HalfEdge &want = (*fresh.getHalfEdgeArray())[h];
        QCOMPARE(got.vertex, want.vertex);
        QCOMPARE(got.mirror, want.mirror);
        QCOMPARE(got.next, want.next);
    }
    QCOMPARE(*repaired->getOverlapTriangle(), *fresh.getOverlapTriangle());
    QCOMPARE(held, heldBefore);
}

void tst_ModelRepair::normalsAndMarksAreThoseTheRepairCarries_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("normalsHeldElsewhere");
    QTest::newRow("a triangle twice: fewer triangles") << "doubled" << false;
    QTest::newRow("a face missing: more triangles") << "open" << false;
    QTest::newRow("a face turned") << "turned" << false;
    QTest::newRow("normals also held by a snapshot") << "open" << true;
    QTest::newRow("a large mesh mended in several places") << "large" << false;
}

// The Repair command fits the scene's normals and picked marks to the repaired triangles
// at the swap: bit for bit what the repair gives when it carries them itself, whether the
// scene's lists are cut, lengthened or shared with another holder, which keeps its own.
void tst_ModelRepair::normalsAndMarksAreThoseTheRepairCarries()
{
    QFETCH(QString, shape);
    QFETCH(bool, normalsHeldElsewhere);
    const auto mesh = swapShape(shape);
    // swapShape marks 3 corners on the small shapes and 3 + 9 = 12 on the torus. None of these
    // triangles is the repeated one, so the same number must be there after the repair.
    const qsizetype marked = mesh->getPickedFaceArray()->count(QVector2D(1, 0));
    const QList<QVector3D> held
        = normalsHeldElsewhere ? *mesh->getNormalArray() : QList<QVector3D>();
    const QList<QVector3D> heldBefore = held;

    // The reference gets lists of its own, taken before the scene repairs the mesh. It carries
    // normals and marks through the half-edge repair itself, whereas the command fits them
    // afterwards.
    TrelModelData carried;
    carried.setVertexArray(QSharedPointer<QList<QVector3D>>::create(*mesh->getVertexArray()));
    carried.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(*mesh->getIndexArray()));
    carried.setNormalArray(QSharedPointer<QList<QVector3D>>::create(*mesh->getNormalArray()));
    carried.setPickedFaceArray(
        QSharedPointer<QList<QVector2D>>::create(*mesh->getPickedFaceArray()));
    TrelMeshPreparation::topology(carried);
    // The hole limit is the worker's own constant; with another one the two sides could fill
    // different holes and their triangles would not match.
    TrelHalfEdgeRepair reference(TrelModelRepair::maxHoleEdges);
    QVERIFY(reference.run(carried).ok());

    RepairScene scene;
    const auto instance = scene.add(mesh);
    scene.manager.selectInstances(scene.manager.getAllInstances());
    QVERIFY(scene.repairSelection());

    TrelModelData *repaired = meshOf(instance.data());
    QVERIFY(arraysInStep(*repaired));
    // Normals and marks go by corner, so comparing them means something only once the triangles
    // agree in order and corners.
    QCOMPARE(*repaired->getIndexArray(), *carried.getIndexArray());
    // Compares bytes because == takes 0 and -0 for equal and a NaN for different from itself. The
    // size test comes first and keeps memcmp within both lists; sizeof does not evaluate a[0], so
    // an empty list is not indexed.
    const auto sameBits = [](const auto &a, const auto &b) {
        return a.size() == b.size()
               && std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(a[0])) == 0;
    };
    QVERIFY(sameBits(*repaired->getNormalArray(), *carried.getNormalArray()));
    QVERIFY(sameBits(*repaired->getPickedFaceArray(), *carried.getPickedFaceArray()));
    QCOMPARE(repaired->getPickedFaceArray()->count(QVector2D(1, 0)), marked);
    QVERIFY(sameBits(held, heldBefore));
}

void tst_ModelRepair::whatStaysOpenKeepsTheMarker()
{
    RepairScene scene;
    // An open scan's rim, longer than the hole cap.
    QList<QVector3D> v{{0, 0, 0}};
    QList<Triangle> t;
    // A flat fan around vertex 0: each rim edge belongs to one triangle, which leaves a single
    // boundary 200 edges over the limit. The last triangle wraps back to vertex 1.
    const int rim = TrelModelRepair::maxHoleEdges + 200;
    for (int k = 0; k < rim; ++k) {
        const double a = 2.0 * M_PI * k / rim;
        v.append(QVector3D(float(10 * std::cos(a)), float(10 * std::sin(a)), 0));
        t.append({0, unsigned(1 + k), unsigned(1 + (k + 1) % rim)});
    }
    // Both models are added with the marker off, so finding it on afterwards shows that the worker
    // raised it.
    const auto scan = scene.add(makeMesh(v, t), false);
    auto broken = makeMesh(tetraPoints(), tetraFaces());
    (*broken->getVertexArray())[1].setX(std::numeric_limits<float>::quiet_NaN());
    const auto unreadable = scene.add(broken, false);
    // Kept as an address: the mesh with the NaN coordinate has to end with the very same index
    // list, not an equal copy.
    const QList<unsigned int> *unreadableIndices = broken->getIndexArray();
    scene.manager.selectInstances(scene.manager.getAllInstances());

    QVERIFY(scene.repairSelection());
    QVERIFY(scan->getNeedRepairTopoFlag());
    QCOMPARE(meshOf(scan.data())->getIndexArray()->size(), 3 * rim);
    QVERIFY(unreadable->getNeedRepairTopoFlag());
    QCOMPARE(meshOf(unreadable.data())->getIndexArray(), unreadableIndices);
    const QStringList messages = scene.worker.lastMessages();
    QCOMPARE(messages.size(), 2);
    // The scan is named with what is left, not passed over as repaired.
    const QString scanLine = messages.filter(QStringLiteral("/m0.stl")).value(0);
    // value(0) gives an empty string when no message names the path, so a missing message fails
    // here instead of reading past the list.
    QVERIFY2(scanLine.contains(QStringLiteral("left open")), qPrintable(scanLine));
    QVERIFY2(scanLine.contains(QStringLiteral("%1 open edge").arg(rim)), qPrintable(scanLine));
    QVERIFY2(scanLine.contains(
                 QStringLiteral("longer than %1 edges").arg(TrelModelRepair::maxHoleEdges)),
             qPrintable(scanLine));
}

void tst_ModelRepair::cancelDropsTheResult()
{
    // No thread: repair() runs inside the call below, and the bar's slot is reached during it.
    RepairScene scene(false);
    const auto open = scene.add(tetraWithoutOneFace());
    scene.manager.selectInstances(scene.manager.getAllInstances());
    const QList<unsigned int> *indices = meshOf(open.data())->getIndexArray();
    CancellingBar bar;
    bar.worker = &scene.worker;
    probar_wid = &bar;
    scene.worker.repair();
    // Reset straight after the job and before the first check, since a failing check returns and
    // would leave the global pointing at a destroyed local.
    probar_wid = nullptr;
    // Shows that the bar was reached, and so that the cancel was really sent.
    QVERIFY(bar.reports > 0);
    // A cancelled command still sends "finish" and "finish1" with zero models, but no "finished".
    QCOMPARE(scene.log, (QStringList{"finish", "finish1 0"}));
    QCOMPARE(meshOf(open.data())->getIndexArray(), indices);
    QCOMPARE(indices->size(), 9);
    QVERIFY(open->getNeedRepairTopoFlag());
}

void tst_ModelRepair::soupJob()
{
    RepairScene scene;
    // A closed cube off the origin, a tetrahedron with one face missing, an empty mesh and
    // one whose coordinates are not numbers.
    auto shifted = cube();
    // Moved away from where it was so that the check of the box centre below has something to
    // prove: the job has to bring the mesh back to the origin.
    for (QVector3D &p : *shifted->getVertexArray())
        p += QVector3D(5, 5, 5);
    auto broken = makeMesh(tetraPoints(), tetraFaces());
    (*broken->getVertexArray())[2].setY(std::numeric_limits<float>::infinity());
    TrelModelRepair::ModelInfo info;
    info._instanceItems = {itemOf(shifted, "/cube.stl"), itemOf(tetraWithoutOneFace(), "/open.stl"),
                           itemOf(makeMesh({}, {}), "/empty.stl"), itemOf(broken, "/bad.stl")};
    // Both calls are queued to the same object from the same thread and so run in this order: the
    // record is in place when the job starts.
    QMetaObject::invokeMethod(
        &scene.worker, [&scene, info] { scene.worker.setModelInstance(info); },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(&scene.worker, &TrelModelRepair::CGALrepair, Qt::QueuedConnection);
    QVERIFY(scene.waitFor(QStringLiteral("finished 4")));
    const QList<Item> &items = scene.record._instanceItems;
    // The job works on the instance it was handed; the record comes back with the same one.
    QCOMPARE(items[0]._instance, info._instanceItems[0]._instance);
    QCOMPARE(items[0]._closed, true);
    QCOMPARE(items[1]._closed, true);
    // The empty mesh has no open edge and counts as closed; the one with an infinite coordinate
    // does not.
    QCOMPARE(items[2]._closed, true);
    QCOMPARE(items[3]._closed, false);

    TrelModelData *cubeMesh = meshOf(items[0]._instance.data());
    QCOMPARE(cubeMesh->getIndexArray()->size(), 36);
    // Still 8 shared corners for 36 indices: the job must not leave each triangle with vertices of
    // its own.
    QCOMPARE(cubeMesh->getVertexArray()->size(), 8);
    QVERIFY(arraysInStep(*cubeMesh));
    const TrelBoundingBoxf box = cubeMesh->computeBoundingBox(QMatrix4x4());
    QVERIFY(box.center().length() < 1e-5f);
    TrelModelData *filled = meshOf(items[1]._instance.data());
    QVERIFY(filled->getIndexArray()->size() >= 12);
    QVERIFY(closedByIndex(*filled));
    // One message for four items: the tetrahedron was open too, but it has been closed and so is
    // not named.
    QCOMPARE(scene.worker.lastMessages().size(), 1);
    QVERIFY(scene.worker.lastMessages().first().startsWith("/bad.stl"));
    // The record names for the warning only what is still open.
    QCOMPARE(scene.record._leftOpen, scene.worker.lastMessages());
}

void tst_ModelRepair::repeatedSourcePathIsRepairedOnce()
{
    RepairScene scene;
    const auto second = tetraWithoutOneFace();
    const QList<unsigned int> secondIndices = *second->getIndexArray();
    TrelModelRepair::ModelInfo info;
    info._instanceItems = {itemOf(tetraWithoutOneFace(), "/same.stl"), itemOf(second, "/same.stl")};
    QMetaObject::invokeMethod(
        &scene.worker, [&scene, info] { scene.worker.setModelInstance(info); },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(&scene.worker, &TrelModelRepair::CGALrepair, Qt::QueuedConnection);
    QVERIFY(scene.waitFor(QStringLiteral("finished 2")));
    QCOMPARE(scene.record._instanceItems[0]._closed, true);
    // The second item with the same path is skipped: it keeps _closed false and its triangles, yet
    // still counts in "finished 2".
    QCOMPARE(scene.record._instanceItems[1]._closed, false);
    QCOMPARE(*second->getIndexArray(), secondIndices);
}

void tst_ModelRepair::sceneFlagComesBack_data()
{
    QTest::addColumn<bool>("project");
    QTest::newRow("model files") << false;
    QTest::newRow("project") << true;
}

void tst_ModelRepair::sceneFlagComesBack()
{
    QFETCH(bool, project);
    RepairScene scene;
    TrelModelRepair::ModelInfo info;
    // Run with both values, so a job that returned a fixed flag would fail one row.
    info._sceneFlag = project;
    info._instanceItems = {itemOf(cube(), "/a.stl")};
    // A copy goes with the call: the worker does not read this thread's stack.
    QMetaObject::invokeMethod(
        &scene.worker, [&scene, info] { scene.worker.setModelInstance(info); },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(&scene.worker, &TrelModelRepair::CGALrepair, Qt::QueuedConnection);
    QVERIFY(scene.waitFor(QStringLiteral("finished 1")));
    QCOMPARE(scene.record._sceneFlag, project);
}

void tst_ModelRepair::cancelledSoupJobSendsNoRecord()
{
    RepairScene scene(false);
    const auto mesh = tetraWithoutOneFace();
    const QList<unsigned int> *indices = mesh->getIndexArray();
    TrelModelRepair::ModelInfo info;
    info._instanceItems = {itemOf(mesh, "/a.stl")};
    scene.worker.setModelInstance(info);
    CancellingBar bar;
    bar.worker = &scene.worker;
    probar_wid = &bar;
    scene.worker.CGALrepair();
    probar_wid = nullptr;
    // Unlike the cancelled Repair command, which sends "finish" and "finish1 0", a cancelled soup
    // job sends none of the three signals.
    QVERIFY(scene.log.isEmpty());
    QCOMPARE(mesh->getIndexArray(), indices);
    QCOMPARE(indices->size(), 9);
}

void tst_ModelRepair::cancelBeforeTheStart_data()
{
    QTest::addColumn<bool>("soup");
    QTest::addColumn<bool>("afterRequest"); // else before it, while the worker idles
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("half-edge job, cancel between request and start") << false << true << true;
    QTest::newRow("soup job, cancel between request and start") << true << true << true;
    QTest::newRow("half-edge job, cancel before the request") << false << false << false;
    QTest::newRow("soup job, cancel before the request") << true << false << false;
}

void tst_ModelRepair::cancelBeforeTheStart()
{
    QFETCH(bool, soup);
    QFETCH(bool, afterRequest);
    QFETCH(bool, cancelled);
    RepairScene scene;
    const auto mesh = tetraWithoutOneFace();
    const QList<unsigned int> *indices = mesh->getIndexArray();
    // The soup job takes its mesh from the record, so the scene stays empty and instance is null
    // in those rows; it is used only where soup is false.
    const auto instance = soup ? QSharedPointer<TrelModelInstance>() : scene.add(mesh);
    scene.manager.selectInstances(scene.manager.getAllInstances());
    TrelModelRepair::ModelInfo info;
    if (soup)
        info._instanceItems = {itemOf(mesh, "/a.stl")};
    // The worker's thread is busy with another job while the request is queued.
    std::atomic<bool> busy{true};
    // Holding the worker's thread makes the order certain: whatever is queued below waits until
    // busy is cleared. No check may return before that, or the scene's destructor would wait for a
    // thread that does not end.
    QMetaObject::invokeMethod(
        &scene.worker,
        [&busy] {
            while (busy.load())
                QThread::msleep(1);
        },
        Qt::QueuedConnection);
    // A cancel older than the request: repairRequested() has to forget it, and the job must then
    // run to its normal end.
    if (!afterRequest)
        emit scene.worker.cancelRepairTask();
    // As the window asks: the announcement directly, the job queued.
    scene.worker.repairRequested();
    if (soup) {
        QMetaObject::invokeMethod(
            &scene.worker, [&scene, info] { scene.worker.setModelInstance(info); },
            Qt::QueuedConnection);
        QMetaObject::invokeMethod(&scene.worker, &TrelModelRepair::CGALrepair,
                                  Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(&scene.worker, &TrelModelRepair::repair, Qt::QueuedConnection);
    }
    // The job is already in the worker's queue, so a cancel that had to pass through the same
    // queue would come after it. It has to take effect in the thread that emits it.
    if (afterRequest)
        emit scene.worker.cancelRepairTask();
    std::atomic<bool> ended{false};
    // Queued last, so once it has run the job before it is over or was skipped. A cancelled soup
    // job gives no signal to wait for, which makes this the only sign of its end.
    QMetaObject::invokeMethod(
        &scene.worker, [&ended] { ended.store(true); }, Qt::QueuedConnection);
    busy.store(false);
    QVERIFY(QTest::qWaitFor([&] { return ended.load(); }, 60000));
    if (!soup)
        QVERIFY(scene.waitFor(QStringLiteral("finish")));
    QTest::qWait(10); // the half-edge job's end signals come through this thread
    if (cancelled) {
        // The half-edge job announces its end even when cancelled before it began; the soup job
        // stays silent.
        const QStringList ends = soup ? QStringList() : QStringList{"finish", "finish1 0"};
        QCOMPARE(scene.log, ends);
        QCOMPARE(mesh->getIndexArray(), indices);
        QCOMPARE(indices->size(), 9);
        if (!soup)
            QVERIFY(instance->getNeedRepairTopoFlag());
    } else {
        // The record holds one item after the soup job and none after the Repair command.
        QVERIFY(scene.waitFor(QStringLiteral("finished %1").arg(soup ? 1 : 0)));
        QVERIFY(closedByIndex(*meshOf(soup ? scene.record._instanceItems.first()._instance.data()
                                           : instance.data())));
    }
}

TREL_TEST_GUILESS_MAIN(tst_ModelRepair)
#include "tst_modelrepair.moc"
