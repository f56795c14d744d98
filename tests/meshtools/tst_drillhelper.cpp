/*
 * Drives the one shared drilling helper through its marks, its boolean runs and its chain steps,
 * and judges the drilled meshes by closedness, self-intersection and volume. The helper lives in a
 * worker thread for the whole run, so results come back as signals: a test puts a model into the
 * manager, places marks or points, starts the run, and waits for or counts what was emitted.
 * Helper, depth source, undo stack and manager are shared by the tests, so init sets the panel
 * values afresh and cleanup empties marks, models and stack. Expected volumes are worked out from
 * the cutter's own mesh and not from pi.
 */
#include "MeshToolsTestMeshes.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "modelio/TrelModelLoader.h"

#include "meshtools/TrelBoolModel.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelMeshToolEntries.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <QSignalSpy>
#include <QThread>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The panel's depth as the helper reads it.
class DrillDepthStandIn : public TrelDigHoleDepthSource
{
public:
    float getDepth() const override { return depth; }
    // Written by init alone; the depth slot does not touch it, which is what lets a test tell the
    // slot's value from the one read here.
    float depth = 4.0f;
};

// A cube of side `side` standing on the tray around (0, 0).
QSharedPointer<TrelModelInstance> drillCube(float side)
{
    // The box is centred on its own origin and lifted by half its side, so a side of 20 spans z 0
    // to 20 and marks at z 20 lie on the top face.
    const float h = side / 2;
    auto mesh = MeshToolsTest::box(QVector3D(-h, -h, -h), QVector3D(h, h, h));
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(QVector3D(0, 0, h));
    instance->setName(QStringLiteral("cube"));
    return instance;
}

// A bar of 40 x 10 x 10 along x standing on the tray.
QSharedPointer<TrelModelInstance> drillBar()
{
    // 4000 cubic mm, the figure the bar tests subtract their hole from.
    auto mesh = MeshToolsTest::box(QVector3D(-20, -5, -5), QVector3D(20, 5, 5));
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(QVector3D(0, 0, 5));
    instance->setName(QStringLiteral("bar"));
    return instance;
}

// A model's mesh in world coordinates, as a surface mesh.
Mesh drillWorldMesh(TrelModelInstance *instance)
{
    // Position and attitude are already in these vertices, so meshes of several models can be
    // compared directly. A failed conversion gives a default Mesh, since QVERIFY returns without a
    // value and cannot stand in a function that returns one.
    const TrelBoolOperationHelper::WorldMesh world
        = TrelBoolOperationHelper::worldMeshOfInstance(instance);
    const auto data = MeshToolsTest::meshOf(world.vertices, world.indices);
    Mesh mesh;
    TrelModelDataToOffFormat worker;
    if (!worker.TrelModelDataToOffInternal(data.data(), mesh).ok())
        return {};
    return mesh;
}

// One cylinder mark's volume inside the body: its cross-section times the 4 mm depth.
double drillHoleVolume()
{
    // The cutter is a faceted cylinder, so its volume is measured from the resource. With unit
    // volume V, a mark 3 mm wide and 4 mm deep removes V * 3 * 3 * 4 = 36 V; the 0.5 mm standing
    // out of the surface removes nothing.
    const auto unit = TrelCutterResources::read(TrelCutterResources::cylinder);
    return MeshToolsTest::signedVolume(*unit) * 3.0 * 3.0 * 4.0;
}

// Relative tolerance: at 8000 it allows 0.8 cubic mm, far below one mark's hole of roughly 28, so
// a missing or doubled hole shows. An expected value of 0 would demand an exact match.
bool drillNear(double value, double expected)
{
    return std::abs(value - expected) <= 1e-4 * std::abs(expected);
}

} // namespace

// Qt Test calls initTestCase once, then init, a test and cleanup for each test or data row, and
// cleanupTestCase at the end. The thread is started and stopped only in the outer pair.
class tst_DrillHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void startsAsThePanel();
    void marksComeAndGo();
    void parametersPlaceTheCutter();
    void applyDrillsEveryMark_data();
    void applyDrillsEveryMark();
    void overlappingMarksMakeOneHole_data();
    void overlappingMarksMakeOneHole();
    void failingRunKeepsTheModel();
    void applyWithoutModel();
    void chainDrillsABar_data();
    void chainDrillsABar();
    void thirdPointBar_data();
    void thirdPointBar();
    void barTransformsOnly();
    void managerEntryKeepsTheModel();

private:
    // Puts the model into the scene at the position it came with, and returns a plain pointer that
    // stays usable because the manager's entry holds the model once the caller's shared pointer is
    // gone.
    TrelModelInstance *addModel(const QSharedPointer<TrelModelInstance> &model);
    // Makes one drilling mark on an upward-facing surface, the way a pick followed by a click
    // does.
    void markAt(const QVector3D &point);
    // Applies a replacing record as the central widget does: one undo step.
    void applyRecord(const TrelModelLoader::ModelInfo &info,
                     const QList<TrelModelInstance *> &replaced);
    // The process-wide instance, borrowed from GetInstance and not deleted here.
    TrelBoolOperationHelper *helper = nullptr;
    // The helper gets this object's address, so it must outlive the last call that reads the
    // depth.
    DrillDepthStandIn m_depth;
    // Runs the helper's event loop; it has to be finished before this member is destroyed, as Qt
    // aborts on destroying a running QThread.
    QThread m_thread;
    QUndoStack m_stack;
};

void tst_DrillHelper::initTestCase()
{
    // Done before anything crosses threads: a queued signal needs its argument types known to Qt's
    // meta-type system.
    TrelModelDataToOffFormat::registerMetaTypes();
    helper = TrelBoolOperationHelper::GetInstance();
    QCOMPARE(TrelBoolOperationHelper::GetInstance(), helper);
    helper->setModelInstanceManager(TrelModelInstanceManager::getInstance());
    helper->setDepthSource(&m_depth);
    helper->setPreviewContainer(QSharedPointer<TrelGroup>::create());
    // Moved only after the setup above. A plain call from a test still runs in the test's thread;
    // only queued calls and those made through runOn run in the worker.
    helper->moveToThread(&m_thread);
    m_thread.start();
}

void tst_DrillHelper::cleanupTestCase()
{
    // Must come before quit: a QObject can only be moved away by the thread it lives in, so that
    // thread still has to be running.
    helper->returnTo(QThread::currentThread());
    QCOMPARE(helper->thread(), QThread::currentThread());
    m_thread.quit();
    m_thread.wait();
}

void tst_DrillHelper::init()
{
    // cleanup detaches the stack, so it is attached again for each test.
    TrelModelInstanceManager::getInstance()->setUndoRedoStack(&m_stack);
    // Set ahead of the size, because the size slot reads the depth: 3 and 4 give the cutter scale
    // (3, 3, 4.5) that tests start from.
    m_depth.depth = 4.0f;
    helper->slot_size_value_changed(3.0);
    // The flag is read through a static function and outlasts a test, so a row that turned it on
    // must not reach the next.
    helper->slot_save_type_value_changed(false);
}

void tst_DrillHelper::cleanup()
{
    helper->removeAllChildren();
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->removeAllInstanceEntryList();
    // Detached before the clear, and the clear comes last, so that steps recorded while the
    // entries were removed go as well.
    manager->setUndoRedoStack(nullptr);
    m_stack.clear();
}

TrelModelInstance *tst_DrillHelper::addModel(const QSharedPointer<TrelModelInstance> &model)
{
    // Kept across the call and set again, so the tests' coordinates hold whatever place adding
    // gives the model.
    const QVector3D at = model->getPosition();
    TrelModelInstanceManager::getInstance()->addInstanceEntry(model);
    model->setPosition(at);
    return model.data();
}

void tst_DrillHelper::markAt(const QVector3D &point)
{
    // Point and normal come first, since replaceCutter places the preview from them, and the last
    // call turns the preview into a mark. With depth 4, a point at z 20 gives a mark centred at
    // 18.25.
    helper->setPickPoint(point);
    helper->setPickNormal(QVector3D(0, 0, 1));
    helper->replaceCutter();
    helper->onLabelDigHolePos(nullptr);
}

void tst_DrillHelper::applyRecord(const TrelModelLoader::ModelInfo &info,
                                  const QList<TrelModelInstance *> &replaced)
{
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    // The begin and end calls bracket additions and removals into one undo step; without them a
    // single undo could not bring the replaced model back.
    manager->beginBoolOperation();
    for (const auto &item : info._instanceItems)
        manager->addInstanceEntry(item._instance);
    manager->removeinstanceList(replaced);
    manager->endBoolOperation();
}

void tst_DrillHelper::startsAsThePanel()
{
    QVERIFY(!helper->isHaveMarks());
    QCOMPARE(helper->cutter().cutterScale, QVector3D(3, 3, 4.5f));
    // The cutter is 4 + 0.5 = 4.5 mm long; its centre lies 4.5 / 2 - 0.5 = 1.75 mm below the
    // surface, so 0.5 mm stands out and the top face is cut through cleanly.
    QCOMPARE(helper->cutter().centreOffset, 1.75f);
}

void tst_DrillHelper::marksComeAndGo()
{
    QSignalSpy counted(helper, &TrelBoolOperationHelper::updateToDigholeWidget);
    markAt(QVector3D(1, 0, 20));
    markAt(QVector3D(2, 0, 20));
    markAt(QVector3D(3, 0, 20));
    QCOMPARE(helper->marks().size(), 3);
    QCOMPARE(helper->markGroup()->getNumChildren(), 3u);
    QCOMPARE(counted.size(), 3);
    // Each mark sits where the preview stood: 4 mm in, 0.5 mm out.
    QCOMPARE(helper->marks().first()->getPosition(), QVector3D(1, 0, 20 - 1.75f));

    // Takes the newest mark, leaving those at x 1 and 2 in their order.
    helper->removeLastChildren();
    QCOMPARE(helper->marks().size(), 2);
    QCOMPARE(helper->marks().at(0)->getPosition().x(), 1.0f);
    QCOMPARE(helper->marks().at(1)->getPosition().x(), 2.0f);
    QCOMPARE(helper->markGroup()->getNumChildren(), 2u);

    helper->removeAllChildren();
    QVERIFY(!helper->isHaveMarks());
    QCOMPARE(helper->markGroup()->getNumChildren(), 0u);
    // Three marks made, one removed and one clearing of the rest make five; clearing two marks
    // counts once. Removing from an empty list, as next, emits nothing.
    QCOMPARE(counted.size(), 5);
    helper->removeLastChildren();
    QCOMPARE(counted.size(), 5);
}

void tst_DrillHelper::parametersPlaceTheCutter()
{
    markAt(QVector3D(0, 0, 20));
    QSignalSpy updates(helper, &TrelBoolOperationHelper::sig_update);
    // The slot takes 6 directly while the depth source still says 4: length 6 + 0.5 = 6.5, centre
    // offset 6.5 / 2 - 0.5 = 2.75.
    helper->slot_depth_value_changed(6.0);
    QCOMPARE(helper->cutter().cutterScale, QVector3D(3, 3, 6.5f));
    QCOMPARE(helper->cutter().centreOffset, 2.75f);
    QCOMPARE(helper->cutter().cutterTransform->getScale(), QVector3D(3, 3, 6.5f));
    // Marks keep what they were made with.
    QCOMPARE(helper->marks().first()->getScale(), QVector3D(3, 3, 4.5f));

    // The size reads the depth the panel shows, here still 4.
    helper->slot_size_value_changed(5.0);
    QCOMPARE(helper->cutter().cutterScale, QVector3D(5, 5, 4.5f));

    const int shape = helper->cutter().currentShape;
    helper->slot_shape_value_changed(shape);
    QCOMPARE(helper->cutter().currentShape, shape);
    helper->slot_save_type_value_changed(true);
    QVERIFY(TrelBoolOperationHelper::isKeepParts());
    helper->slot_save_type_value_changed(false);
    QVERIFY(!TrelBoolOperationHelper::isKeepParts());
    // One update each for depth, size and shape and two for the save type. Setting the shape it
    // already has counts too; the mark made before the spy does not.
    QCOMPARE(updates.size(), 5);
}

void tst_DrillHelper::applyDrillsEveryMark_data()
{
    QTest::addColumn<bool>("keepParts");
    QTest::newRow("the drilled model") << false;
    QTest::newRow("and the plugs") << true;
}

void tst_DrillHelper::applyDrillsEveryMark()
{
    QFETCH(bool, keepParts);
    TrelModelInstance *cube = addModel(drillCube(20));
    helper->slot_save_type_value_changed(keepParts);
    // The centres are at least 10 mm apart and the marks 3 mm wide, so the holes do not meet and
    // their volumes simply add up.
    markAt(QVector3D(-5, -5, 20));
    markAt(QVector3D(5, -5, 20));
    markAt(QVector3D(0, 5, 20));
    // A plain spy read right after the call: the start is announced before digHoleWithUnionModel
    // returns, whereas the result comes later from the worker.
    QSignalSpy started(helper, &TrelBoolOperationHelper::sig_startDigHole);
    TrelTest::QueuedSpy replacing(helper, &TrelBoolOperationHelper::BoolOperateModelReplacing);
    TrelTest::QueuedSpy finished(helper, &TrelBoolOperationHelper::digHoleFinish);
    TrelTest::QueuedSpy failed(helper, &TrelBoolOperationHelper::cannotDigHole);
    helper->digHoleWithUnionModel(cube);
    QCOMPARE(started.size(), 1);
    QVERIFY(TrelTest::caught(finished, 30000));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(replacing.size(), 1);
    // Polled, as the marks may be cleared by an event handled after the finish signal.
    QTRY_VERIFY(!helper->isHaveMarks());
    // The model the undo brings back keeps the mark its own mesh earns: the cube is closed.
    QVERIFY(!cube->getNeedRepairTopoFlag());

    const auto info = replacing.first().at(0).value<TrelModelLoader::ModelInfo>();
    QCOMPARE(replacing.first().at(1).value<QList<TrelModelInstance *>>(),
             QList<TrelModelInstance *>{cube});
    QCOMPARE(info._instanceItems.size(), keepParts ? 2 : 1);
    // The first item is the drilled body; the second, present only when parts are kept, holds the
    // plugs of all the marks together.
    const Mesh drilled = drillWorldMesh(info._instanceItems.first()._instance.data());
    QVERIFY(trelIsClosed(drilled));
    QVERIFY(!trelDoesSelfIntersect(drilled));
    const double hole = drillHoleVolume();
    QVERIFY2(drillNear(trelVolume(drilled), 8000 - 3 * hole),
             qPrintable(QString::number(trelVolume(drilled))));
    if (keepParts) {
        const Mesh plugs = drillWorldMesh(info._instanceItems.at(1)._instance.data());
        // Only what was inside the cube becomes a plug, so the 0.5 mm overhang of each mark is
        // absent from this volume.
        QVERIFY(drillNear(trelVolume(plugs), 3 * hole));
        // Side by side along x.
        const auto xSpan = [](TrelModelInstance *instance) {
            const auto world = TrelBoolOperationHelper::worldMeshOfInstance(instance);
            // Start values beyond any vertex, so the first one replaces both. This relies on a
            // mesh with vertices, which the volume checks above have settled.
            float lo = 1e30f, hi = -1e30f;
            for (const QVector3D &v : world.vertices) {
                lo = std::min(lo, v.x());
                hi = std::max(hi, v.x());
            }
            return std::make_pair(lo, hi);
        };
        const auto body = xSpan(info._instanceItems.at(0)._instance.data());
        const auto plug = xSpan(info._instanceItems.at(1)._instance.data());
        // Two spans are apart if either one begins where the other ends or later; touching is
        // accepted and the order is left open.
        QVERIFY(plug.first >= body.second || plug.second <= body.first);
    }

    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    // The run only reports a replacement; the scene changes here, and one undo must then restore
    // exactly the cube.
    applyRecord(info, {cube});
    QVERIFY(!manager->getEntryByInstance(cube));
    m_stack.undo();
    QVERIFY(manager->getEntryByInstance(cube));
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{cube});
}

void tst_DrillHelper::overlappingMarksMakeOneHole_data()
{
    QTest::addColumn<QList<QVector3D>>("points");
    // One mark's centre on the other's rim: each floor's fan edges run through the other's
    // rim corners.
    QTest::newRow("a radius apart") << QList<QVector3D>{{0, 0, 20}, {1.5f, 0, 20}};
    QTest::newRow("askew") << QList<QVector3D>{{0, 0, 20}, {1.1f, 0.7f, 20}};
    QTest::newRow("three in a row") << QList<QVector3D>{{-1.5f, 0, 20}, {0, 0, 20}, {1.5f, 0, 20}};
}

void tst_DrillHelper::overlappingMarksMakeOneHole()
{
    // The expected hole is built separately: unite the marks, clip them to the cube, measure.
    // Subtracting each mark's own volume would count the overlap twice.
    QFETCH(QList<QVector3D>, points);
    TrelModelInstance *cube = addModel(drillCube(20));
    for (const QVector3D &point : points)
        markAt(point);
    // Fetched before the run, which clears the marks.
    const QList<TrelBoolOperationHelper::WorldMesh> marks = helper->markWorldMeshes();
    QCOMPARE(marks.size(), points.size());
    TrelModelDataToOffFormat worker;
    Mesh united;
    for (const TrelBoolOperationHelper::WorldMesh &mark : marks) {
        Mesh one;
        QVERIFY(worker
                    .TrelModelDataToOffInternal(
                        MeshToolsTest::meshOf(mark.vertices, mark.indices).data(), one)
                    .ok());
        // The first mark becomes the running union, and its mesh is moved from, so the loop goes
        // on without using it again.
        if (united.isEmpty()) {
            united = std::move(one);
            continue;
        }
        // A fresh mesh takes each result, since the running union is still an operand of the call.
        Mesh next;
        QVERIFY(trelCorefine(TrelBooleanOp::Union, united, one, next).ok());
        united = std::move(next);
    }
    // The part of the union above the top face does not count.
    Mesh top, inside;
    // The same space as the cube in world coordinates, x and y from -10 to 10 and z from 0 to 20,
    // while the marks reach up to 20.5.
    const auto slab = MeshToolsTest::box(QVector3D(-10, -10, 0), QVector3D(10, 10, 20));
    QVERIFY(worker.TrelModelDataToOffInternal(slab.data(), top).ok());
    QVERIFY(trelCorefine(TrelBooleanOp::Intersection, united, top, inside).ok());

    TrelTest::QueuedSpy replacing(helper, &TrelBoolOperationHelper::BoolOperateModelReplacing);
    TrelTest::QueuedSpy finished(helper, &TrelBoolOperationHelper::digHoleFinish);
    helper->digHoleWithUnionModel(cube);
    QVERIFY(TrelTest::caught(finished, 30000));
    QCOMPARE(replacing.size(), 1);
    const auto info = replacing.first().at(0).value<TrelModelLoader::ModelInfo>();
    const Mesh drilled = drillWorldMesh(info._instanceItems.first()._instance.data());
    QVERIFY(trelIsClosed(drilled));
    // The marks' floors share a plane: nothing of their split may cross in the hole's floor,
    // and the volume shows that no inner wall is left.
    QVERIFY(!trelDoesSelfIntersect(drilled));
    QVERIFY2(drillNear(trelVolume(drilled), 8000 - trelVolume(inside)),
             qPrintable(QString::number(trelVolume(drilled))));
}

void tst_DrillHelper::failingRunKeepsTheModel()
{
    // The mark swallows the whole of a 1 mm cube: there is nothing left to stand in for it.
    TrelModelInstance *cube = addModel(drillCube(1));
    // The mark is 3 mm wide and reaches from z -3 to 1.5; the cube spans z 0 to 1 and its corners
    // lie about 0.71 mm from the axis, within the 1.5 mm radius.
    markAt(QVector3D(0, 0, 1));
    TrelTest::QueuedSpy replacing(helper, &TrelBoolOperationHelper::BoolOperateModelReplacing);
    TrelTest::QueuedSpy finished(helper, &TrelBoolOperationHelper::digHoleFinish);
    TrelTest::QueuedSpy failed(helper, &TrelBoolOperationHelper::cannotDigHole);
    helper->digHoleWithUnionModel(cube);
    // The wait is for the failure signal, and by then the finish signal has been counted as well:
    // a failed run ends with both, and without a replacement.
    QVERIFY(TrelTest::caught(failed, 30000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(replacing.size(), 0);
    QTRY_VERIFY(!helper->isHaveMarks());
    QVERIFY(!cube->getNeedRepairTopoFlag());
    QVERIFY(!cube->getrevmoveIntersectFaceFlag());
    QVERIFY(TrelModelInstanceManager::getInstance()->getEntryByInstance(cube));
}

void tst_DrillHelper::applyWithoutModel()
{
    markAt(QVector3D(0, 0, 20));
    QSignalSpy replacing(helper, &TrelBoolOperationHelper::BoolOperateModelReplacing);
    QSignalSpy finished(helper, &TrelBoolOperationHelper::digHoleFinish);
    QSignalSpy failed(helper, &TrelBoolOperationHelper::cannotDigHole);
    // Without a model the answer comes within the call, so plain spies suffice. It finishes
    // without reporting a failure, and the marks are cleared all the same.
    helper->digHoleWithUnionModel(nullptr);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(replacing.size(), 0);
    QVERIFY(!helper->isHaveMarks());
}

void tst_DrillHelper::chainDrillsABar_data()
{
    // The third flag is the one that varies: it says whether the chain hands its result on to the
    // split. The line's first point is fixed at (-10, 0, 0), and p1 is the second.
    QTest::addColumn<QList<bool>>("flags");
    QTest::addColumn<QVector3D>("p1");
    QTest::addColumn<bool>("tiny");
    QTest::addColumn<bool>("drilled");
    QTest::newRow("then the split")
        << QList<bool>{true, true, true} << QVector3D(10, 0, 0) << false << true;
    QTest::newRow("the chain ends")
        << QList<bool>{true, true, false} << QVector3D(10, 0, 0) << false << true;
    // The points differ only in z, which the separate height argument replaces, so they coincide
    // and give the bar no direction.
    QTest::newRow("one point twice hands on nothing")
        << QList<bool>{true, true, true} << QVector3D(-10, 0, 7) << false << false;
    // The bar swallows a 1 mm cube: a failed drilling, and the split gets nothing.
    QTest::newRow("a failed drilling hands on nothing")
        << QList<bool>{true, true, true} << QVector3D(10, 0, 0) << true << false;
}

void tst_DrillHelper::chainDrillsABar()
{
    QFETCH(QList<bool>, flags);
    QFETCH(QVector3D, p1);
    QFETCH(bool, tiny);
    QFETCH(bool, drilled);

    TrelModelInstance *bar = addModel(tiny ? drillCube(1) : drillBar());
    // At height 2 a bar of radius 1.5 spans z 0.5 to 3.5 and stays inside the 10 mm model, so the
    // full cross-section is removed. At 0.5 it encloses the whole 1 mm cube.
    const float height = tiny ? 0.5f : 2.0f;
    // Turned on so that the single result item and the flag's state at the end show that the chain
    // itself switches it off.
    helper->slot_save_type_value_changed(true);
    TrelTest::QueuedSpy replacing(helper, &TrelBoolOperationHelper::BoolOperateModelReplacing);
    TrelTest::QueuedSpy finished(helper, &TrelBoolOperationHelper::digHoleFinish);
    TrelTest::QueuedSpy failed(helper, &TrelBoolOperationHelper::cannotDigHole);
    TrelTest::QueuedSpy split(helper, &TrelBoolOperationHelper::sig_unionSplite);
    // Runs in the helper's own thread. The lambda captures locals by reference and the counts are
    // read right after, so the call has to be complete when runOn returns.
    TrelTest::runOn(helper, [&] {
        helper->unionDigHole(bar, flags, height, 3.0f, {QVector3D(-10, 0, 0), p1});
    });
    // The split is signalled whenever its flag is set, even with nothing drilled; it then carries
    // a null model. The finish count by row is 0 for a split after drilling, 1 at the chain's end,
    // 0 for coinciding points and 1 for the failed boolean.
    QCOMPARE(split.size(), flags.at(2) ? 1 : 0);
    QCOMPARE(replacing.size(), drilled ? 1 : 0);
    // Only a boolean that ran and failed is reported; a bar without a line drills nothing.
    QCOMPARE(failed.size(), tiny ? 1 : 0);
    // A drilled model that ends the chain gives the window back.
    QCOMPARE(finished.size(), tiny || (drilled && !flags.at(2)) ? 1 : 0);
    if (drilled) {
        const auto info = replacing.first().at(0).value<TrelModelLoader::ModelInfo>();
        // No plug: the chain keeps no parts.
        QCOMPARE(info._instanceItems.size(), 1);
        TrelModelInstance *made = info._instanceItems.first()._instance.data();
        if (!split.isEmpty())
            QCOMPARE(split.first().at(0).value<TrelModelInstance *>(), made);
        // The 3 mm bar runs through the whole 40 mm of the model.
        const auto unit = TrelCutterResources::read(TrelCutterResources::cylinder);
        // The bar is 100.5 mm long and centred between the points, so it passes both ends of the
        // model and the removed length is the model's 40 mm.
        const double hole = MeshToolsTest::signedVolume(*unit) * 9.0 * 40.0;
        const Mesh mesh = drillWorldMesh(made);
        QVERIFY(trelIsClosed(mesh));
        QVERIFY2(drillNear(trelVolume(mesh), 4000 - hole),
                 qPrintable(QString::number(trelVolume(mesh))));
    } else {
        QCOMPARE(split.first().at(0).value<TrelModelInstance *>(), nullptr);
    }
    QVERIFY(!TrelBoolOperationHelper::isKeepParts());
    // Checked for each row, also those where nothing was drilled: 100 mm plus 0.5. Polled, because
    // the cutter may be updated by a later event.
    QTRY_COMPARE(helper->cutter().cutterScale, QVector3D(3, 3, 100.5f));
    QVERIFY(!helper->cutter().keepParts);
}

void tst_DrillHelper::thirdPointBar_data()
{
    QTest::addColumn<QList<QVector3D>>("points");
    QTest::addColumn<bool>("drilled");
    // From the third point away from the middle of the first two: across the bar, along y.
    QTest::newRow("across the model")
        << QList<QVector3D>{QVector3D(-10, -10, 0), QVector3D(10, -10, 0), QVector3D(0, 0, 0)}
        << true;
    QTest::newRow("two points give no third")
        << QList<QVector3D>{QVector3D(-10, -10, 0), QVector3D(10, -10, 0)} << false;
    // The middle of the first two points is (0, 0), the third point itself, so the direction would
    // have zero length.
    QTest::newRow("the third in the middle gives no direction")
        << QList<QVector3D>{QVector3D(-10, 0, 0), QVector3D(10, 0, 0), QVector3D(0, 0, 0)} << false;
}

void tst_DrillHelper::thirdPointBar()
{
    QFETCH(QList<QVector3D>, points);
    QFETCH(bool, drilled);

    TrelModelInstance *bar = addModel(drillBar());
    helper->slot_save_type_value_changed(true);
    helper->setHolePositionList(points);
    // This entry takes points and height from the helper's stored state, so both are set before
    // the call.
    helper->setHoleHeight(5);
    TrelTest::QueuedSpy replacing(helper, &TrelBoolOperationHelper::BoolOperateModelReplacing);
    TrelTest::QueuedSpy finished(helper, &TrelBoolOperationHelper::digHoleFinish);
    TrelTest::QueuedSpy failed(helper, &TrelBoolOperationHelper::cannotDigHole);
    // Starts as a non-null pointer, so that a null seen later can only have come from digHole3.
    TrelModelInstance *made = bar;
    TrelTest::runOn(helper, [&] { made = helper->digHole3(bar); });
    QVERIFY(!TrelBoolOperationHelper::isKeepParts());
    QCOMPARE(failed.size(), 0);
    QCOMPARE(replacing.size(), drilled ? 1 : 0);
    QCOMPARE(finished.size(), drilled ? 1 : 0);
    if (!drilled) {
        QCOMPARE(made, nullptr);
        return;
    }
    const auto info = replacing.first().at(0).value<TrelModelLoader::ModelInfo>();
    QCOMPARE(info._instanceItems.size(), 1);
    QCOMPARE(made, info._instanceItems.first()._instance.data());
    // A 3 mm hole through the 10 mm width, at half the model's height.
    QTRY_COMPARE(helper->cutter().cutterScale, QVector3D(3, 3, 50.5f));
    // 50.5 / 2 - 0.5 = 24.75, the same rule as for a mark.
    QCOMPARE(helper->cutter().centreOffset, 24.75f);
    const auto unit = TrelCutterResources::read(TrelCutterResources::cylinder);
    // The cutter is centred on the third point and reaches about 25 mm either way along y, past
    // the sides at -5 and 5, so the hole is 10 mm long.
    const double hole = MeshToolsTest::signedVolume(*unit) * 9.0 * 10.0;
    const Mesh mesh = drillWorldMesh(made);
    QVERIFY(trelIsClosed(mesh));
    QVERIFY2(drillNear(trelVolume(mesh), 4000 - hole),
             qPrintable(QString::number(trelVolume(mesh))));
}

void tst_DrillHelper::barTransformsOnly()
{
    TrelModelInstance *bar = addModel(drillBar());
    QList<QVector3D> points{QVector3D(-10, 4, 0), QVector3D(10, 4, 0), QVector3D(2, 9, 0)};
    helper->setHolePositionList(points);
    helper->setHoleHeight(5);
    QSignalSpy replacing(helper, &TrelBoolOperationHelper::BoolOperateModelReplacing);
    // Along p0-p1 at their middle.
    helper->updateTransform2();
    // The middle of (-10, 4) and (10, 4) is (0, 4); z comes from the stored hole height, not from
    // the points.
    QCOMPARE(helper->cutter().cutterTransform->getPosition(), QVector3D(0, 4, 5));
    QCOMPARE(helper->cutter().cutterScale.z(), 100.5f);
    // First point minus second, left unnormalised: -10 - 10 = -20.
    QCOMPARE(helper->pickNormal(), QVector3D(-20, 0, 0));
    // At p2, pointing away from that middle.
    helper->updateTransform3();
    QCOMPARE(helper->cutter().cutterTransform->getPosition(), QVector3D(2, 9, 5));
    QCOMPARE(helper->cutter().cutterScale.z(), 50.5f);
    // Third point minus the middle of the first two: (2, 9) - (0, 4) = (2, 5).
    QCOMPARE(helper->pickNormal(), QVector3D(2, 5, 0));
    const QVector3D axis
        = helper->cutter().cutterTransform->getAttitude().rotatedVector(QVector3D(0, 0, 1));
    // The cutter lies along its own z axis, so turning that axis must give the normal's direction;
    // the normal is scaled to length 1 for the comparison.
    QVERIFY(qFuzzyCompare(axis, QVector3D(2, 5, 0).normalized()));
    // Nothing is drilled and the model stays.
    QCoreApplication::processEvents();
    QCOMPARE(replacing.size(), 0);
    QVERIFY(TrelModelInstanceManager::getInstance()->getEntryByInstance(bar));
}

void tst_DrillHelper::managerEntryKeepsTheModel()
{
    // The scene's drilling entry runs the boolean against the cutter where it stands and
    // drops the result: the model keeps its mesh and the scene gets no step.
    TrelModelInstance *cube = addModel(drillCube(20));
    // The triangle indices serve as a simple sign that the mesh was left alone.
    const int before = TrelBoolOperationHelper::worldMeshOfInstance(cube).indices.size();
    helper->setPickPoint(QVector3D(0, 0, 20));
    helper->setPickNormal(QVector3D(0, 0, 1));
    // The preview is placed but not turned into a mark, so the boolean has only the cutter itself
    // to work with.
    helper->replaceCutter();
    // Shown on purpose, so that finding it hidden afterwards is the work of the entry.
    helper->cutter().SetCurrentModelVisible(true);
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    // Taken after the cube was added, so only steps made by the drilling entry would change the
    // count.
    const int steps = m_stack.count();
    // The hooks connect the manager to the mesh tools for this one call and are taken off again,
    // as the manager is shared with the other tests.
    manager->setMeshToolHooks(TrelMeshToolEntries::instance());
    QSignalSpy replacing(helper, &TrelBoolOperationHelper::BoolOperateModelReplacing);
    manager->onBoolOperating(cube, nullptr);
    manager->setMeshToolHooks(nullptr);
    QCOMPARE(TrelBoolOperationHelper::worldMeshOfInstance(cube).indices.size(), before);
    QVERIFY(!helper->cutter().getCurrentModelVisible());
    QCoreApplication::processEvents();
    // Events have been processed just before, so a replacement that was merely queued would have
    // been counted too.
    QCOMPARE(replacing.size(), 0);
    QCOMPARE(m_stack.count(), steps);
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{cube});
}

// The test class carries Q_OBJECT inside a .cpp, so moc's output has to be included in the same
// source, after the class.
TREL_TEST_GUILESS_MAIN(tst_DrillHelper)
#include "tst_drillhelper.moc"
