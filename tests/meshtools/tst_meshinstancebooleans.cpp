/*
 * Builds small box models, runs the worker's union and difference on them and checks the results
 * by volume, flags and emitted signals. Target models are entered in the scene's instance manager,
 * while the tools stay outside it. With a loader, the result arrives through
 * BoolOperateModelFinished and is read from the spy; without one, the difference is written into
 * the target itself. The manager is a singleton shared by all the tests, so init() lends it the
 * undo stack and cleanup() empties it again. Signed volume is the main measure, as it shows a
 * wrong cut as well as faces turned inwards.
 */
#include "MeshToolsTestMeshes.h"
#include "TrelProgressRecorder.h"
#include "TrelTestMain.h"
#include "modelio/TrelModelLoader.h"

#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelRepairMark.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <atomic>
#include <thread>

namespace {

// Fetches the mesh by sending a visitor through the instance. The result is a bare pointer without
// a share in the ownership, so the caller has to keep the instance alive while it reads the mesh.
TrelModelData *instanceBoolMeshOf(TrelModelInstance *instance)
{
    TrelGetModelDataVisitor visitor;
    instance->accept(visitor);
    return visitor.modelData();
}

// Makes a cube with edges of twice half, centred on its own origin, and then moves it to at. With
// half = 2 and at = (0, 0, 2) it is 4 wide, has a volume of 64 and stands on z = 0 with its top at
// z = 4. It is not entered in the scene, so it can serve as a tool directly.
QSharedPointer<TrelModelInstance> instanceBoolBox(const QVector3D &at, float half)
{
    auto mesh = MeshToolsTest::box(QVector3D(-half, -half, -half), QVector3D(half, half, half));
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(at);
    return instance;
}

// A model of the scene, where it was put.
QSharedPointer<TrelModelInstance> instanceBoolTarget(const QSharedPointer<TrelModelInstance> &model,
                                                     const QString &path)
{
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = model;
    entry->filePath = path;
    TrelModelInstanceManager::getInstance()->addInstanceEntryListWithoutLocation({entry});
    return model;
}

// One mesh of two cubes with edges of 2, which share the region from -0.5 to 1 on each axis. Their
// surfaces therefore run through each other, and the mesh crosses itself from the start.
QSharedPointer<TrelModelInstance> instanceBoolCrossed(const QVector3D &at)
{
    auto mesh = MeshToolsTest::crossedBoxes({-1, -1, -1}, {1, 1, 1}, {-0.5f, -0.5f, -0.5f},
                                            {1.5f, 1.5f, 1.5f});
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(at);
    return instance;
}

// Counted by the handler below. It is never reset there, so a test sets it to 0 before it installs
// the handler.
int instanceBoolRepairLines = 0;
QtMessageHandler instanceBoolPrevious = nullptr;

// Qt takes a plain function as message handler, which cannot capture anything; that is why the
// counter and the previous handler are globals. Counted lines are swallowed, the others go on to
// the previous handler, so Qt Test still sees them.
void instanceBoolHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg && text.startsWith(QLatin1String("aaaaaaaaa0")))
        ++instanceBoolRepairLines;
    else if (instanceBoolPrevious)
        instanceBoolPrevious(type, context, text);
}

} // namespace

class tst_MeshInstanceBooleans : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noToolsGiveFalse();
    void unionUnites();
    void mirroredTargetsFaceOut_data();
    void mirroredTargetsFaceOut();
    void differenceThroughTheLoader_data();
    void differenceThroughTheLoader();
    void differenceIntoTheTarget();
    void selfIntersectionRepairOfTheTarget_data();
    void selfIntersectionRepairOfTheTarget();
    void kernelAndCorefinementAgree();
    void kernelFromTwoThreads();

private:
    // The manager gets the address of this stack, so cleanup() takes it back before the test
    // object goes.
    QUndoStack m_stack;
};

void tst_MeshInstanceBooleans::init()
{
    TrelModelDataToOffFormat::registerMetaTypes();
    TrelModelInstanceManager::getInstance()->setUndoRedoStack(&m_stack);
}

void tst_MeshInstanceBooleans::cleanup()
{
    // The entries go while the stack is still attached. Clearing the stack comes last, so it also
    // drops whatever the removal may have pushed.
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->removeAllInstanceEntryList();
    manager->setUndoRedoStack(nullptr);
    m_stack.clear();
}

void tst_MeshInstanceBooleans::noToolsGiveFalse()
{
    auto target = instanceBoolTarget(instanceBoolBox({0, 0, 1}, 1), "t.stl");
    TrelProgressRecorder bar;
    TrelModelDataToOffFormat worker;
    TrelModelLoader loader;
    // An empty tool list is refused with false by all three operations, with and without a loader,
    // and no progress is reported on the way.
    QVERIFY(!worker.boolUnionOfObject(target.data(), {}, &loader));
    QVERIFY(!worker.boolUnionOfObject(target.data(), {}));
    QVERIFY(!worker.boolDiffOfObject(target.data(), {}, &loader));
    QVERIFY(!worker.boolDiffOfObject(target.data(), {}));
    QVERIFY(!worker.boolDiffOfObject_cork(target.data(), {}, &loader));
    QVERIFY(!worker.boolDiffOfObject_cork(target.data(), {}));
    QVERIFY(bar.calls.isEmpty());
}

void tst_MeshInstanceBooleans::unionUnites()
{
    auto target = instanceBoolTarget(instanceBoolBox({0, 0, 2}, 2), "/lab/arch.stl");
    // Letters sunk into the surface, not in the scene.
    auto first = instanceBoolBox({0, 0, 4}, 0.5f);
    // Spans 0.75 to 1.25 in x and y and so stays clear of the first tool, which ends at 0.5. Their
    // volumes can simply be added.
    auto second = instanceBoolBox({1, 1, 4}, 0.25f);
    TrelProgressRecorder bar;
    TrelModelDataToOffFormat worker;
    TrelModelLoader loader;
    QSignalSpy loaded(&loader, &TrelModelLoader::BoolOperateModelFinished);
    QVERIFY(worker.boolUnionOfObject(target.data(), {first.data(), second.data()}, &loader));
    QCOMPARE(loaded.count(), 1);
    // The two tools do not end alike: the first has a node mask of exactly 1, the second any other
    // value.
    QCOMPARE(first->getNodeMask(), 1u);
    QVERIFY(second->getNodeMask() != 1u);
    // The exact sequence is compared, so an extra, missing or reordered progress call fails the
    // test.
    QList<int> percents;
    for (const auto &call : std::as_const(bar.calls)) {
        QCOMPARE(call.first, QStringLiteral("Adding Label..."));
        percents << call.second;
    }
    QCOMPARE(percents, (QList<int>{20, 61, 80, 100}));

    // A named copy, because result and mesh below are bare references into what it holds.
    const auto info = loaded.first().at(0).value<TrelModelLoader::ModelInfo>();
    TrelModelInstance *result = info._instanceItems.first()._instance.data();
    const TrelModelData &mesh = *instanceBoolMeshOf(result);
    // One solid: the target and the halves of the tools that stand out of its top, cut
    // where they meet, with no triangle crossing another.
    const double volume = MeshToolsTest::signedVolume(mesh);
    // Each tool is centred on the top at z = 4, so half of it stands out: half of 1 for the first,
    // half of 0.125 for the second. The expected volume is 64.5625.
    QVERIFY2(std::abs(volume - (64 + 0.5 + 0.0625)) < 1e-4, qPrintable(QString::number(volume)));
    // This examines the triangles themselves; the next line checks the mark the instance carries.
    QVERIFY(!trelNeedsRepair(mesh));
    QVERIFY(!result->getNeedRepairTopoFlag());
    // The result was handed over by the signal and not entered in the scene, which still holds
    // just the target.
    QCOMPARE(TrelModelInstanceManager::getInstance()->getAllInstances().size(), 1);
}

void tst_MeshInstanceBooleans::mirroredTargetsFaceOut_data()
{
    // The flag has one bit per mirrored axis: 1 is one axis, 3 is two, 7 is three. An odd number
    // of mirrored axes turns the winding inside out, an even number cancels out, so both kinds
    // have a row.
    QTest::addColumn<int>("mirror");
    QTest::newRow("none") << 0;
    QTest::newRow("one axis") << 1;
    QTest::newRow("two axes") << 3;
    QTest::newRow("three axes") << 7;
}

void tst_MeshInstanceBooleans::mirroredTargetsFaceOut()
{
    QFETCH(int, mirror);
    auto model = instanceBoolBox({0, 0, 1}, 1);
    // The cube is symmetric about its centre, so mirroring leaves its shape alone and can show
    // only in the direction of its faces.
    model->setMirrorFlag(mirror);
    auto target = instanceBoolTarget(model, "m.stl");
    // Reaching a quarter of its width into the model, which the union joins it to.
    auto tool = instanceBoolBox({1.25f, 0, 1}, 0.5f);
    TrelModelDataToOffFormat worker;
    TrelModelLoader loader;
    QSignalSpy loaded(&loader, &TrelModelLoader::BoolOperateModelFinished);
    QVERIFY(worker.boolUnionOfObject(target.data(), {tool.data()}, &loader));
    const auto info = loaded.first().at(0).value<TrelModelLoader::ModelInfo>();
    const TrelModelData &mesh = *instanceBoolMeshOf(info._instanceItems.first()._instance.data());
    // The tool spans x from 0.75 to 1.75 and the model ends at 1, so 0.75 of the tool's volume of
    // 1 lies outside: 8 + 0.75 = 8.75. Faces left pointing inwards would spoil the signed sum.
    QVERIFY2(std::abs(MeshToolsTest::signedVolume(mesh) - 8.75) < 1e-4,
             qPrintable(QString::number(MeshToolsTest::signedVolume(mesh))));
}

void tst_MeshInstanceBooleans::differenceThroughTheLoader_data()
{
    // Both ways of computing the difference have to pass the same checks; true selects
    // boolDiffOfObject_cork.
    QTest::addColumn<bool>("kernel");
    QTest::newRow("corefinement") << false;
    QTest::newRow("kernel") << true;
}

void tst_MeshInstanceBooleans::differenceThroughTheLoader()
{
    QFETCH(bool, kernel);
    auto model = instanceBoolBox({20, 10, 2}, 2);
    model->setAttitude(QQuaternion::fromAxisAndAngle(0, 0, 1, 30));
    auto target = instanceBoolTarget(model, "/lab/case/arch.stl");
    // Two engraving tools, one at an edge: the result's box is not the target's.
    auto first = instanceBoolBox({20, 10, 4}, 0.5f);
    auto second = instanceBoolBox({21, 11, 4}, 0.25f);
    TrelModelDataToOffFormat worker;
    TrelModelLoader loader;
    QSignalSpy loaded(&loader, &TrelModelLoader::BoolOperateModelFinished);
    const bool ok
        = kernel
              ? worker.boolDiffOfObject_cork(target.data(), {first.data(), second.data()}, &loader)
              : worker.boolDiffOfObject(target.data(), {first.data(), second.data()}, &loader);
    QVERIFY(ok);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first().at(1).toBool(), true);
    const auto info = loaded.first().at(0).value<TrelModelLoader::ModelInfo>();
    const TrelModelLoader::InstanceItem &item = info._instanceItems.first();
    QCOMPARE(item._name, QStringLiteral("/lab/case/arch.stl"));
    QVERIFY(item._closed);
    TrelModelInstance *result = item._instance.data();
    QVERIFY(result->getBoolResultFlag());
    // The target was turned by 30 degrees, yet the result comes with no rotation and unit scale of
    // its own.
    QCOMPARE(result->getAttitude(), QQuaternion(1, 0, 0, 0));
    QCOMPARE(result->getScale(), QVector3D(1, 1, 1));
    const double volume = MeshToolsTest::signedVolume(*instanceBoolMeshOf(result));
    // Half of each tool lies below the top at z = 4, which removes 0.5 and 0.0625 and leaves
    // 63.4375. The turn about z does not change that.
    QVERIFY2(std::abs(volume - (64 - 0.5 - 0.0625)) < 1e-4, qPrintable(QString::number(volume)));
    // Where the target stood, by the result's own centre.
    const TrelBoundingBoxf box = result->getBoundingBox();
    const TrelBoundingBoxf before = target->getBoundingBox();
    QVERIFY(std::abs(box.center().x() - before.center().x()) < 1e-3f);
    QVERIFY(std::abs(box.center().y() - before.center().y()) < 1e-3f);
    // Target and tools stay.
    QCOMPARE(TrelModelInstanceManager::getInstance()->getAllInstances(),
             QList<TrelModelInstance *>{target.data()});
    // Still the 12 triangles of the plain cube, three indices each: the cut did not write into the
    // target.
    QCOMPARE(instanceBoolMeshOf(target.data())->getIndexArray()->size(), 36);
}

void tst_MeshInstanceBooleans::differenceIntoTheTarget()
{
    auto model = instanceBoolBox({10, 0, 2}, 2);
    model->setAttitude(QQuaternion::fromAxisAndAngle(0, 0, 1, 45));
    model->setScale(QVector3D(1, 2, 1));
    // Set beforehand so that the check below can tell that the cut clears it.
    model->setNeedRepairTopoFlag(true);
    auto target = instanceBoolTarget(model, "t.stl");
    auto tool = instanceBoolBox({10, 0, 4}, 1);
    TrelModelDataToOffFormat worker;
    QSignalSpy marks(&worker, &TrelModelDataToOffFormat::repairFinish1);
    // Without a loader there is no separate result: the target's mesh is replaced and the instance
    // is announced through repairFinish1.
    QVERIFY(worker.boolDiffOfObject(target.data(), {tool.data()}));
    QCOMPARE(marks.count(), 1);
    QCOMPARE(marks.first().at(0).value<QList<TrelModelInstance *>>(),
             QList<TrelModelInstance *>{target.data()});
    // Rotation and scale stay on the instance here, unlike on the loader's way, so the new mesh
    // has to be in the model's own frame.
    QCOMPARE(target->getAttitude(), QQuaternion::fromAxisAndAngle(0, 0, 1, 45));
    QCOMPARE(target->getScale(), QVector3D(1, 2, 1));
    QVERIFY(!target->getNeedRepairTopoFlag());
    QVERIFY(target->getBoolResultFlag());
    // In the model's own frame: 4 x 4 x 4 less the tool's 2 x 1 x 1 (halved along y by the
    // scale) that lies inside.
    const double volume = MeshToolsTest::signedVolume(*instanceBoolMeshOf(target.data()));
    // In the scene the tool takes away 2 x 2 x 1 = 4. The scale doubles volumes, so this is 2 in
    // the model's frame, and 62 remain.
    QVERIFY2(std::abs(volume - (64 - 2)) < 1e-3, qPrintable(QString::number(volume)));
    QCOMPARE(TrelModelInstanceManager::getInstance()->getAllInstances().size(), 1);
}

void tst_MeshInstanceBooleans::selfIntersectionRepairOfTheTarget_data()
{
    QTest::addColumn<bool>("labeled");
    QTest::addColumn<bool>("repairs");
    QTest::newRow("labeled: left as it is") << true << false;
    QTest::newRow("flagged: repaired first") << false << true;
}

void tst_MeshInstanceBooleans::selfIntersectionRepairOfTheTarget()
{
    QFETCH(bool, labeled);
    QFETCH(bool, repairs);
    auto model = instanceBoolCrossed({0, 0, 2});
    // Both rows carry the repair mark. The result flag alone decides whether the target is
    // repaired before the cut.
    model->setBoolResultFlag(labeled);
    model->setNeedRepairTopoFlag(true);
    auto target = instanceBoolTarget(model, "x.stl");
    // The tool cuts where the target crosses itself.
    auto tool = instanceBoolBox({0.5f, 0.5f, 2.5f}, 0.75f);
    TrelModelDataToOffFormat worker;
    TrelModelLoader loader;
    QSignalSpy loaded(&loader, &TrelModelLoader::BoolOperateModelFinished);
    instanceBoolRepairLines = 0;
    instanceBoolPrevious = qInstallMessageHandler(instanceBoolHandler);
    const bool ok = worker.boolDiffOfObject(target.data(), {tool.data()}, &loader);
    // Put back before the first check, since a failing check returns from the function and would
    // leave the counting handler installed.
    qInstallMessageHandler(instanceBoolPrevious);
    QCOMPARE(instanceBoolRepairLines, repairs ? 1 : 0);
    if (labeled) {
        // Unrepaired, the self-crossing target makes the difference fail, and no result is sent.
        QVERIFY(!ok);
        QCOMPARE(loaded.count(), 0);
    }
    // For the repaired target, success of the cut is left open. What must hold is that the signal
    // comes exactly when the call returns true.
    QCOMPARE(loaded.count(), ok ? 1 : 0);
}

void tst_MeshInstanceBooleans::kernelAndCorefinementAgree()
{
    auto model = instanceBoolBox({0, 0, 2}, 2);
    model->setAttitude(QQuaternion::fromAxisAndAngle(1, 1, 0, 20));
    auto target = instanceBoolTarget(model, "k.stl");
    auto tool = instanceBoolBox({1.3f, 0.7f, 3.1f}, 1.1f);
    tool->setAttitude(QQuaternion::fromAxisAndAngle(0, 0, 1, 7));
    TrelModelDataToOffFormat worker;
    TrelModelLoader loader;
    QSignalSpy loaded(&loader, &TrelModelLoader::BoolOperateModelFinished);
    QVERIFY(worker.boolDiffOfObject(target.data(), {tool.data()}, &loader));
    // The first call left the target as it was, so both work on the same input. The spy's entry 0
    // is the corefinement, entry 1 the kernel.
    QVERIFY(worker.boolDiffOfObject_cork(target.data(), {tool.data()}, &loader));
    QCOMPARE(loaded.count(), 2);
    double volumes[2];
    for (int k = 0; k < 2; ++k) {
        const auto info = loaded.at(k).at(0).value<TrelModelLoader::ModelInfo>();
        QVERIFY(info._instanceItems.first()._closed);
        volumes[k] = MeshToolsTest::signedVolume(
            *instanceBoolMeshOf(info._instanceItems.first()._instance.data()));
    }
    // Two empty or two uncut results would agree as well; the range rules them out.
    QVERIFY(volumes[0] > 1 && volumes[0] < 64);
    // The tolerance is relative: at a volume of 50 the two may differ by 0.0005.
    QVERIFY2(std::abs(volumes[0] - volumes[1]) < 1e-5 * volumes[0],
             qPrintable(
                 QStringLiteral("%1 %2").arg(volumes[0], 0, 'g', 12).arg(volumes[1], 0, 'g', 12)));
}

void tst_MeshInstanceBooleans::kernelFromTwoThreads()
{
    auto target = instanceBoolTarget(instanceBoolBox({0, 0, 2}, 2), "two.stl");
    auto tool = instanceBoolBox({1, 1, 3}, 1.2f);
    bool ok[2] = {false, false};
    int triangles[2] = {0, 0};
    // Each thread has its own worker and loader and writes only to its own slot k. Target and tool
    // are shared, which is the point of the test.
    auto run = [&](int k) {
        TrelModelDataToOffFormat worker;
        TrelModelLoader loader;
        // The lambda has to run inside the emitting call: these threads run no event loop that
        // could deliver a queued one.
        QObject::connect(
            &loader, &TrelModelLoader::BoolOperateModelFinished, &loader,
            [&triangles, k](const TrelModelLoader::ModelInfo &info, bool) {
                // Holds the number of indices, three per triangle, which serves the comparison
                // equally well.
                triangles[k] = int(instanceBoolMeshOf(info._instanceItems.first()._instance.data())
                                       ->getIndexArray()
                                       ->size());
            },
            Qt::DirectConnection);
        // The first round runs although ok[k] is still false; later ones need the previous
        // success. So ok[k] ends true only if all five rounds succeeded.
        for (int i = 0; i < 5 && (i == 0 || ok[k]); ++i)
            ok[k] = worker.boolDiffOfObject_cork(target.data(), {tool.data()}, &loader);
    };
    // The threads ask the scene's thread for their snapshots: it serves them meanwhile.
    std::atomic<int> done{0};
    std::thread a([&] {
        run(0);
        ++done;
    }),
        b([&] {
            run(1);
            ++done;
        });
    // The waiting macro keeps this thread's event loop going. Joining straight away would block
    // it, and the snapshot requests would stay unanswered.
    QTRY_COMPARE_WITH_TIMEOUT(done.load(), 2, 60000);
    a.join();
    b.join();
    // Read after both joins, so the threads' writes are complete and visible here.
    QVERIFY(ok[0] && ok[1]);
    QVERIFY(triangles[0] > 0);
    QCOMPARE(triangles[0], triangles[1]);
}

TREL_TEST_GUILESS_MAIN(tst_MeshInstanceBooleans)
#include "tst_meshinstancebooleans.moc"
