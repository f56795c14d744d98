/*
 * Runs the worker's mesh repair on models with holes, wrong winding, crossings or unreadable
 * coordinates and checks the mesh, the repair mark and the signals afterwards. Most tests enter a
 * marked model in the scene, let a worker on its own thread repair the selection through
 * runRepair() and then examine the same mesh object, which the repair rewrites in place. A few
 * call the worker's steps directly on the test's thread. The instance manager and the undo stack
 * are shared, so init() and cleanup() attach and reset them around each test. Two groups bound the
 * time that very crowded models may take.
 */
#include "CrowdedMeshes.h"
#include "MeshToolsTestMeshes.h"
#include "MeshWorkerTestSupport.h"
#include "TrelTestMain.h"

#include "meshtools/TrelModelDataToOffFormat.h"
#include "render/TrelSceneNode.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportManager.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QUndoStack>

namespace {

// A box whose top and front faces are left out: one hole whose border spans the box.
QSharedPointer<TrelModelData> repairOpenBox(const QVector3D &hi)
{
    auto closed = MeshToolsTest::box(QVector3D(0, 0, 0), hi);
    QList<unsigned int> indices = *closed->getIndexArray();
    // Drops the indices 6 to 17, which are triangles 2 to 5 or two whole faces. Eight triangles
    // remain, and all eight corners stay in use.
    indices.remove(6, 12);
    return MeshToolsTest::meshOf(*closed->getVertexArray(), indices);
}

// Enters a model that is marked for repair in the scene. The repair works on the selection, so
// select decides whether it will touch this model. The mesh is shared with the caller, who can
// look at it after the repair.
QSharedPointer<TrelModelInstance> repairAddModel(const QSharedPointer<TrelModelData> &mesh,
                                                 bool select = true)
{
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setNeedRepairTopoFlag(true);
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->addInstanceEntry(instance);
    // This empties the whole selection, not just this model's part. A test that needs both kinds
    // adds the unselected model first.
    if (!select)
        manager->selectInstances({});
    return instance;
}

int repairDebugLines = 0;
QtMessageHandler repairPreviousHandler = nullptr;

// Counts the worker's debug lines with this prefix and passes everything else on. The state is
// global because a Qt message handler is a plain function.
void repairCountingHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg && text.startsWith(QLatin1String("aaaaaaaaa")))
        ++repairDebugLines;
    else if (repairPreviousHandler)
        repairPreviousHandler(type, context, text);
}

} // namespace

class tst_MeshRepair : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void holesByMode_data();
    void holesByMode();
    void inconsistentWindingComesOutPositive();
    void closedModelIsRewrittenAndLosesItsSupportsInOneStep();
    void emptySelectionFinishesWithNothing();
    void unreadableModelIsLeftAsItWas();
    void smallHoleTest();
    void selfIntersectionRepair();
    void firstFacesOfPairs();
    void fairFillClosesEveryHole_data();
    void fairFillClosesEveryHole();
    void lastStageRunsAndKeepsTheMarkForWhatIsLeft_data();
    void lastStageRunsAndKeepsTheMarkForWhatIsLeft();
    void meshBeyondRepairIsLeftAsItWas();
    void crowdedModelEndsWithinBoundsMarked_data();
    void crowdedModelEndsWithinBoundsMarked();
    void shutdownEndsTheRepairOfACrowdedModel_data();
    void shutdownEndsTheRepairOfACrowdedModel();

private:
    void runRepair(MeshWorkerTest::WorkerOnThread &w, double size, int mode);
    QUndoStack m_stack;
};

void tst_MeshRepair::init()
{
    TrelModelDataToOffFormat::registerMetaTypes();
    TrelModelInstanceManager::getInstance()->setUndoRedoStack(&m_stack);
}

void tst_MeshRepair::cleanup()
{
    // The manager is a singleton and would carry models, stack and delegate into the next test.
    // The stack is cleared last, once nothing is attached to it.
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->removeAllInstanceEntryList();
    manager->setUndoRedoStack(nullptr);
    manager->setSelectedModelChangedDelegate(nullptr);
    m_stack.clear();
}

// Has the worker repair the current selection on its own thread and returns when the job and what
// follows it are through. The wait keeps the event loop of the scene's thread going, which the job
// needs for its snapshot.
void tst_MeshRepair::runRepair(MeshWorkerTest::WorkerOnThread &w, double size, int mode)
{
    // Set up before the request is posted, so that the signal cannot be missed.
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::repairFinish);
    // The slot is looked up by name at run time: its name and its argument types must match
    // exactly, as the compiler does not check them.
    QMetaObject::invokeMethod(w.worker, "repairModel", Qt::QueuedConnection, Q_ARG(double, size),
                              Q_ARG(int, mode));
    // The crowded models' bound is 10 s; a slow machine may need more than QTRY's 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    // The support removal follows the signals: a request behind the job waits for it.
    MeshWorkerTest::runOnWorker(w.worker, [] {});
}

void tst_MeshRepair::holesByMode_data()
{
    // The length is the extent of the hole along x, its longest, and the tests pass a size of 10.
    // Mode 2 fills holes up to that size and including it, so 10.0 is closed and 10.01 is not.
    // Mode 0 closes both, whatever the size.
    QTest::addColumn<float>("length");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("filled");
    QTest::newRow("small hole, only small ones") << 10.0f << 2 << true;
    QTest::newRow("10.01 long, only small ones") << 10.01f << 2 << false;
    QTest::newRow("10.01 long, every hole") << 10.01f << 0 << true;
    QTest::newRow("far larger, every hole") << 80.0f << 0 << true;
}

void tst_MeshRepair::holesByMode()
{
    QFETCH(float, length);
    QFETCH(int, mode);
    QFETCH(bool, filled);
    MeshWorkerTest::WorkerOnThread w;
    auto mesh = repairOpenBox(QVector3D(length, 3, 0.5f));
    auto instance = repairAddModel(mesh);
    TrelTest::QueuedSpy marks(w.worker, &TrelModelDataToOffFormat::repairFinish1);
    runRepair(w, 10.0, mode);
    QCOMPARE(marks.count(), 1);
    QCOMPARE(marks.first().at(0).value<QList<TrelModelInstance *>>(),
             QList<TrelModelInstance *>{instance.data()});
    // An unfilled hole is no failure of the job: the model is still reported as handled, but it
    // keeps its open edges and its mark.
    QCOMPARE(TrelMeshPreparation::hasOpenEdge(*mesh), !filled);
    QCOMPARE(instance->getNeedRepairTopoFlag(), !filled);
    // The patch spans a bent loop, so only the sign of the volume is known.
    if (filled)
        QVERIFY(MeshToolsTest::signedVolume(*mesh) > 0);
    // The model is laid on the tray whether or not its hole was filled.
    QVERIFY(std::abs(instance->getBoundingBox().zMin()) < 1e-4f);
}

void tst_MeshRepair::inconsistentWindingComesOutPositive()
{
    MeshWorkerTest::WorkerOnThread w;
    auto closed = MeshToolsTest::box(QVector3D(0, 0, 0), QVector3D(4, 5, 6));
    QList<unsigned int> indices = *closed->getIndexArray();
    // Three of the twelve triangles turned inside out.
    for (int t : {0, 5, 9})
        std::swap(indices[3 * t + 1], indices[3 * t + 2]);
    auto mesh = MeshToolsTest::meshOf(*closed->getVertexArray(), indices);
    auto instance = repairAddModel(mesh);
    runRepair(w, 10.0, 0);
    QVERIFY(!TrelMeshPreparation::hasOpenEdge(*mesh));
    QVERIFY(!instance->getNeedRepairTopoFlag());
    // The full 4 x 5 x 6 = 120 with a positive sign. A triangle still reversed would lower the
    // sum, and a box turned inside out as a whole would give -120.
    QVERIFY2(std::abs(MeshToolsTest::signedVolume(*mesh) - 120.0) < 1e-3,
             qPrintable(QString::number(MeshToolsTest::signedVolume(*mesh))));
}

void tst_MeshRepair::closedModelIsRewrittenAndLosesItsSupportsInOneStep()
{
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    TrelSupportManager supports;
    supports.setSupportContainerNode(QSharedPointer<TrelSceneNode>::create());
    supports.setUndoRedoStack(&m_stack);
    manager->setSelectedModelChangedDelegate(&supports);
    // The models go before the supports' manager does, whatever the test's end.
    const auto leave = qScopeGuard([manager] {
        manager->setSelectedModelChangedDelegate(nullptr);
        manager->removeAllInstanceEntryList();
    });

    // Declared after the guard and therefore destroyed before it runs: the worker is gone when the
    // models are removed.
    MeshWorkerTest::WorkerOnThread w;
    auto mesh = MeshToolsTest::box(QVector3D(0, 0, 0), QVector3D(4, 4, 4));
    // Added before the other model, because adding it unselected empties the selection.
    auto other = repairAddModel(MeshToolsTest::box(QVector3D(0, 0, 0), QVector3D(2, 2, 2)), false);
    auto instance = repairAddModel(mesh);
    // The box runs from 0 to 4, so its centre stands at x = 32, y = 22 and its underside floats at
    // z = 7.
    instance->setPosition(QVector3D(30, 20, 7));
    supports.internalAddSupportByInstance(
        {{instance.data(), QSharedPointer<TrelGroup>::create()},
         {other.data(), QSharedPointer<TrelGroup>::create()}},
        {{instance.data(), QSharedPointer<TrelSupportList>::create()},
         {other.data(), QSharedPointer<TrelSupportList>::create()}});
    const auto hasSupports = [&supports](TrelModelInstance *model) {
        return supports.getAllSupportGroups().contains(model);
    };
    QVERIFY(hasSupports(instance.data()));
    const auto *before = mesh->getVertexArray();
    // A copy by value, since the repair rewrites the array behind the pointer.
    const QList<QVector3D> oldVertices = *before;

    // Drops the steps of the set-up, so that the count below is the repair's alone.
    m_stack.clear();
    runRepair(w, 10.0, 0);
    // The supports are taken away on the scene's thread, so this waits with the event loop
    // running.
    QTRY_VERIFY(!hasSupports(instance.data()));
    // Rewritten and recentred, laid on the tray where it stood, its mark gone.
    QCOMPARE(mesh->getVertexArray()->size(), 8);
    QVERIFY(*mesh->getVertexArray() != oldVertices);
    // The corner at the origin less the centre (2, 2, 2): the vertices are now relative to the
    // box's middle.
    QVERIFY(mesh->getVertexArray()->contains(QVector3D(-2, -2, -2)));
    QVERIFY(!instance->getNeedRepairTopoFlag());
    const TrelBoundingBoxf box = instance->getBoundingBox();
    QVERIFY(std::abs(box.zMin()) < 1e-4f);
    // The position takes up the shift of the vertices: 30 + 2 = 32 and 20 + 2 = 22, the same spot
    // as before, while z drops from 7 to 0.
    QVERIFY(std::abs(box.center().x() - 32) < 1e-4f && std::abs(box.center().y() - 22) < 1e-4f);
    // A model not selected keeps its supports and its mark.
    QVERIFY(hasSupports(other.data()));
    QVERIFY(other->getNeedRepairTopoFlag());

    // Losing the supports is a single undo step, and undoing it brings them back.
    QCOMPARE(m_stack.count(), 1);
    m_stack.undo();
    QVERIFY(hasSupports(instance.data()));
}

void tst_MeshRepair::emptySelectionFinishesWithNothing()
{
    MeshWorkerTest::WorkerOnThread w;
    auto instance = repairAddModel(MeshToolsTest::tetrahedron(), false);
    // Adding the model may have left steps on the stack; from here on it has to stay empty.
    m_stack.clear();
    TrelTest::QueuedSpy marks(w.worker, &TrelModelDataToOffFormat::repairFinish1);
    runRepair(w, 10.0, 0);
    // Both signals come even without work, so whoever waits for the end is not left hanging. The
    // list is empty, and the unselected model keeps its mark.
    QCOMPARE(marks.count(), 1);
    QVERIFY(marks.first().at(0).value<QList<TrelModelInstance *>>().isEmpty());
    QCOMPARE(m_stack.count(), 0);
    QVERIFY(instance->getNeedRepairTopoFlag());
}

void tst_MeshRepair::unreadableModelIsLeftAsItWas()
{
    MeshWorkerTest::WorkerOnThread w;
    // A coordinate that is not a number: nothing of it reaches CGAL.
    auto mesh = MeshToolsTest::tetrahedron();
    (*mesh->getVertexArray())[3] = QVector3D(0, 0, qQNaN());
    auto instance = repairAddModel(mesh);
    // Taken after the model was added, as the set-up rebuilds the mesh arrays. The indices are
    // compared because a NaN coordinate does not even equal itself.
    const QList<unsigned int> indices = *mesh->getIndexArray();
    // Has to be announced before the run. It also makes the warning mandatory: Qt Test fails the
    // function if the message does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("repairModel: .*was not repaired"));
    runRepair(w, 10.0, 0);
    QCOMPARE(*mesh->getIndexArray(), indices);
    QVERIFY(instance->getNeedRepairTopoFlag());
}

void tst_MeshRepair::smallHoleTest()
{
    TrelModelDataToOffFormat worker;
    Mesh mesh;
    QVERIFY(trelOrientedSoupMesh(*repairOpenBox(QVector3D(10, 3, 0.5f)), mesh).ok());
    const std::vector<TrelHalfedgeIndex> holes = trelBoundaryCycles(mesh);
    QCOMPARE(holes.size(), std::size_t(1));
    // The hole is exactly 10 long, so the limit is inclusive: 10.0 accepts it and 9.99 does not. A
    // null halfedge counts as small even at a limit of 0.
    QVERIFY(worker.is_small_hole(holes.front(), mesh, 10.0));
    QVERIFY(!worker.is_small_hole(holes.front(), mesh, 9.99));
    QVERIFY(worker.is_small_hole(trelNullHalfedge, mesh, 0.0));
}

void tst_MeshRepair::selfIntersectionRepair()
{
    TrelModelDataToOffFormat worker;
    repairDebugLines = 0;
    repairPreviousHandler = qInstallMessageHandler(repairCountingHandler);

    Mesh clean;
    QVERIFY(
        worker.TrelModelDataToOffInternal(MeshToolsTest::box({0, 0, 0}, {2, 2, 2}).data(), clean)
            .ok());
    // A box without crossings passes through untouched: still 12 faces, and no line was logged.
    worker.repairSelfInterSectons(clean);
    QCOMPARE(clean.numberOfFaces(), std::size_t(12));
    QCOMPARE(repairDebugLines, 0);

    auto twoBoxes = MeshToolsTest::crossedBoxes({0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {3, 3, 3});
    Mesh crossed;
    QVERIFY(worker.TrelModelDataToOffInternal(twoBoxes.data(), crossed).ok());
    // Makes sure the input really crosses itself; otherwise the checks after the repair would
    // prove nothing.
    QVERIFY(trelDoesSelfIntersect(crossed));
    worker.repairSelfInterSectons(crossed);
    qInstallMessageHandler(repairPreviousHandler);
    // The crossed boxes log exactly three counted lines. The surviving faces are not counted,
    // there must just be some left.
    QCOMPARE(repairDebugLines, 3);
    QVERIFY(crossed.numberOfFaces() > 0);
}

void tst_MeshRepair::firstFacesOfPairs()
{
    // The first faces are 4, 7 and 4 again, and the set keeps 4 once. Face 7 is in it because it
    // leads the second pair, whereas 9 and 11 only come second and stay.
    const std::set<TrelFaceIndex> removed
        = TrelModelDataToOffFormat::firstFacesOf({{4, 7}, {7, 9}, {4, 11}});
    QCOMPARE(removed, (std::set<TrelFaceIndex>{4, 7}));
    QVERIFY(TrelModelDataToOffFormat::firstFacesOf({}).empty());
}

void tst_MeshRepair::fairFillClosesEveryHole_data()
{
    // Triangles of the box left out, two per face.
    QTest::addColumn<QList<int>>("removed");
    QTest::newRow("a patch removed") << QList<int>{2, 3};
    QTest::newRow("three holes") << QList<int>{0, 1, 2, 3, 10, 11};
    QTest::newRow("no hole") << QList<int>{};
}

void tst_MeshRepair::fairFillClosesEveryHole()
{
    QFETCH(QList<int>, removed);
    auto closed = MeshToolsTest::box(QVector3D(0, 0, 0), QVector3D(6, 4, 2));
    QList<unsigned int> indices;
    // Triangle t owns the indices 3t to 3t + 2. With 2 and 3 left out, ten triangles remain and
    // one face of the box is open.
    for (int t = 0; t < 12; ++t)
        if (!removed.contains(t))
            indices << closed->getIndexArray()->mid(3 * t, 3);
    auto mesh = MeshToolsTest::meshOf(*closed->getVertexArray(), indices);
    auto instance = repairAddModel(mesh);
    instance->setPosition(QVector3D(40, -10, 9));
    // Measured before the repair, which may shift both the vertices and the position.
    const QVector3D centre = instance->getBoundingBox().center();

    // As the view calls it: on its own worker, on the scene's thread.
    TrelModelDataToOffFormat worker;
    worker.setModelInstanceManager(TrelModelInstanceManager::getInstance());
    // Worker and test share one thread, so the signals have arrived when the call returns, and the
    // counts need no waiting.
    QSignalSpy marks(&worker, &TrelModelDataToOffFormat::repairFinish1);
    QSignalSpy finished(&worker, &TrelModelDataToOffFormat::repairFinish);
    worker.triangulateRefineAndFairHole(instance.data());
    QCOMPARE(marks.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(marks.first().at(0).value<QList<TrelModelInstance *>>(),
             QList<TrelModelInstance *>{instance.data()});
    QVERIFY(!TrelMeshPreparation::hasOpenEdge(*mesh));
    QVERIFY(!instance->getNeedRepairTopoFlag());
    QVERIFY(MeshToolsTest::signedVolume(*mesh) > 0);
    // The volume is known only if nothing had to be filled: 6 x 4 x 2 = 48. A new patch need not
    // be flat.
    if (removed.isEmpty())
        QVERIFY(std::abs(MeshToolsTest::signedVolume(*mesh) - 48) < 1e-4);
    const TrelBoundingBoxf box = instance->getBoundingBox();
    QVERIFY(std::abs(box.zMin()) < 1e-4f);
    // Filling may move the middle of the bounding box, hence the wide tolerance of half a unit.
    QVERIFY(std::abs(box.center().x() - centre.x()) < 0.5f);
    QVERIFY(std::abs(box.center().y() - centre.y()) < 0.5f);
}

void tst_MeshRepair::lastStageRunsAndKeepsTheMarkForWhatIsLeft_data()
{
    QTest::addColumn<QString>("defect");
    // Triangles expected after the repair: 12 is the bare box with its fin gone, 24 are both boxes
    // complete.
    QTest::addColumn<int>("triangles");
    QTest::addColumn<bool>("marked");
    // The soup repair splits the fin off its edge and the filling caps it with its reverse:
    // a shell without volume that only the last stage takes away.
    QTest::newRow("a fin on an edge") << QStringLiteral("fin") << 12 << false;
    // Two closed boxes through each other: nothing to fill, the crossings are the model's
    // own and stay, and so does the mark, named in the report.
    QTest::newRow("boxes through each other") << QStringLiteral("crossing") << 24 << true;
}

void tst_MeshRepair::lastStageRunsAndKeepsTheMarkForWhatIsLeft()
{
    QFETCH(QString, defect);
    QFETCH(int, triangles);
    QFETCH(bool, marked);
    MeshWorkerTest::WorkerOnThread w;
    auto first = MeshToolsTest::box(QVector3D(0, 0, 0), QVector3D(2, 2, 2));
    QList<QVector3D> vertices = *first->getVertexArray();
    QList<unsigned int> indices = *first->getIndexArray();
    if (defect == QLatin1String("fin")) {
        // The box has the vertices 0 to 7, so this one gets index 8, and the fin hangs on the edge
        // from 0 to 1.
        vertices << QVector3D(1, -1, -1);
        indices << 0 << 1 << 8;
    } else {
        const auto second = MeshToolsTest::box(QVector3D(1, 1, 1), QVector3D(3, 3, 3));
        vertices << *second->getVertexArray();
        // The second box's indices are moved past the eight vertices of the first, so its corner 0
        // becomes vertex 8.
        for (const unsigned int v : *second->getIndexArray())
            indices << v + 8;
    }
    auto mesh = MeshToolsTest::meshOf(vertices, indices);
    auto instance = repairAddModel(mesh);
    TrelTest::QueuedSpy left(w.worker, &TrelModelDataToOffFormat::repairLeftDefects);
    runRepair(w, 10.0, 0);
    QCOMPARE(mesh->getIndexArray()->size(), qsizetype(3 * triangles));
    QVERIFY(!TrelMeshPreparation::hasOpenEdge(*mesh));
    QCOMPARE(instance->getNeedRepairTopoFlag(), marked);
    // The report comes just for a model that keeps its mark; a fully repaired one sends none.
    QCOMPARE(left.count(), marked ? 1 : 0);
    if (marked)
        QVERIFY2(left.first().at(0).toStringList().join(' ').contains(QLatin1String("crossing")),
                 qPrintable(left.first().at(0).toStringList().join(' ')));
}

void tst_MeshRepair::meshBeyondRepairIsLeftAsItWas()
{
    // A 60 x 50 grid with one triangle of every other square left out: 1,500 holes that
    // touch at their corners, half the edges open.
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
    const int nx = 60, ny = 50;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            vertices << QVector3D(float(i), float(j), 0);
    // Vertices lie row by row, nx + 1 = 61 to a row, so at(2, 1) is 63.
    const auto at = [nx](int i, int j) { return unsigned(j * (nx + 1) + i); };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            indices << at(i, j) << at(i + 1, j) << at(i + 1, j + 1);
            // Squares with an odd i + j keep both triangles and the others one. Of the 3,000
            // squares half lose a triangle, which leaves 4,500 triangles.
            if ((i + j) % 2)
                indices << at(i, j) << at(i + 1, j + 1) << at(i, j + 1);
        }
    MeshWorkerTest::WorkerOnThread w;
    auto mesh = MeshToolsTest::meshOf(vertices, indices);
    auto instance = repairAddModel(mesh);
    const QList<unsigned int> before = *mesh->getIndexArray();
    TrelTest::QueuedSpy left(w.worker, &TrelModelDataToOffFormat::repairLeftDefects);
    QElapsedTimer clock;
    clock.start();
    runRepair(w, 10.0, 0);
    QVERIFY(clock.elapsed() < 10000);
    // The repair gives up without writing a half-closed mesh back: the indices are the old ones,
    // the mark stays, and the report names the reason.
    QCOMPARE(*mesh->getIndexArray(), before);
    QVERIFY(instance->getNeedRepairTopoFlag());
    QCOMPARE(left.count(), 1);
    const QString told = left.first().at(0).toStringList().join(' ');
    QVERIFY2(told.contains(QLatin1String("cannot be closed")), qPrintable(told));
}

// Rows shared by the time bound and the shut-down tests, so both face the same models. It has to
// be called from a _data function, as it fills the test table that is current then.
static void crowdedRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    for (const int count : {1000, 10000, 20000})
        QTest::addRow("%d tetrahedra on one spot", count) << QStringLiteral("tetrahedra") << count;
    for (const int count : {10000, 40000, 100000})
        QTest::addRow("spike ball of %d triangles", count) << QStringLiteral("spikes") << count;
}

// The count means different things: the number of tetrahedra for one kind, the number of triangles
// for the other.
static QSharedPointer<TrelModelData> crowdedMesh(const QString &kind, int count)
{
    return kind == QLatin1String("tetrahedra") ? CrowdedMeshes::tetrahedraCluster(count)
                                               : CrowdedMeshes::spikeBallOf(count);
}

void tst_MeshRepair::crowdedModelEndsWithinBoundsMarked_data()
{
    crowdedRows();
}

// Closed models whose crossing search grows with the square of their triangles: the repair
// ends within seconds; tetrahedra crossing everywhere keep their mark with the reason.
void tst_MeshRepair::crowdedModelEndsWithinBoundsMarked()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    MeshWorkerTest::WorkerOnThread w;
    auto instance = repairAddModel(crowdedMesh(kind, count));
    TrelTest::QueuedSpy left(w.worker, &TrelModelDataToOffFormat::repairLeftDefects);
    QElapsedTimer clock;
    clock.start();
    // The clock spans the whole round: posting the job, the repair and the wait for what follows
    // it.
    runRepair(w, 10.0, 0);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // For the spike balls only the time is checked; whether they keep their mark is left open.
    if (kind == QLatin1String("tetrahedra")) {
        QVERIFY(instance->getNeedRepairTopoFlag());
        QCOMPARE(left.count(), 1);
        const QString told = left.first().at(0).toStringList().join(' ');
        QVERIFY2(told.contains(QLatin1String("left this model as it was")), qPrintable(told));
    }
}

void tst_MeshRepair::shutdownEndsTheRepairOfACrowdedModel_data()
{
    crowdedRows();
}

// The user cannot cancel the repair, but the shut-down ends it within a second.
void tst_MeshRepair::shutdownEndsTheRepairOfACrowdedModel()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    MeshWorkerTest::WorkerOnThread w;
    repairAddModel(crowdedMesh(kind, count));
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::repairFinish);
    // Posted directly instead of through runRepair(), which would return only after the repair had
    // ended.
    QMetaObject::invokeMethod(w.worker, "repairModel", Qt::QueuedConnection, Q_ARG(double, 10.0),
                              Q_ARG(int, 0));
    // The job's snapshot is served meanwhile.
    QTest::qWait(150);
    QElapsedTimer sinceStop;
    sinceStop.start();
    // Called straight from this thread while the job runs. A queued call would wait behind the
    // very job it has to end.
    w.worker->stopForShutdown();
    // The stopped job must still send repairFinish once. The wait is longer than the allowed
    // second, so a slow end fails at the next check, which prints the time it took.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QVERIFY2(sinceStop.elapsed() < 1000, qPrintable(QString::number(sinceStop.elapsed())));
}

TREL_TEST_GUILESS_MAIN(tst_MeshRepair)
#include "tst_meshrepair.moc"
