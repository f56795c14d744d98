/*
 * Runs the boolean operations (union, intersection, difference) on small generated meshes and
 * compares the outcome with volumes worked out by hand. Helpers build the meshes and wrap them as
 * placed models, and addSelected puts them into the singleton scene manager. Apart from two tests
 * that call the mesh functions directly, a test starts the worker on a thread of its own, attaches
 * spies, queues a slot by name and waits for boolComputeFinish before it looks at results, message
 * boxes and the scene. The manager and the undo stack are shared by the tests, so init and cleanup
 * set them up and empty them around each row.
 */
#include "MeshToolsTestMeshes.h"
#include "MeshWorkerTestSupport.h"
#include "TrelProgressRecorder.h"
#include "TrelScriptedDialogs.h"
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

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QUndoStack>

#include <atomic>
#include <cmath>

namespace {

// A boolean slot of the worker, queued as the window calls it: A minus B with its two models,
// the selection booleans on the selection.
void startBoolean(QObject *worker, const QString &slot, const QList<TrelModelInstance *> &added)
{
    // The slot name is looked up at run time, so a misspelt one compiles and shows up as a finish
    // signal that does not come. The two-model form needs at least two entries in the list, and
    // their order matters: entry 0 is A and entry 1 is what gets cut away. The raw pointers cross
    // to the worker's thread, so the models must stay alive until the slot has run.
    if (slot == QLatin1String("diffTwoModel"))
        QMetaObject::invokeMethod(worker, "diffTwoModel", Qt::QueuedConnection,
                                  Q_ARG(TrelModelInstance *, added.at(0)),
                                  Q_ARG(TrelModelInstance *, added.at(1)));
    else
        QMetaObject::invokeMethod(worker, slot.toLatin1().constData(), Qt::QueuedConnection);
}

// A cube of side 2 * half centred at c, placed at its centre.
QSharedPointer<TrelModelInstance> booleanCube(const QVector3D &c, float half)
{
    // The mesh is built about the origin and the instance's position moves it. A boolean that
    // ignored the positions would see all the cubes on top of each other and give the wrong
    // volume.
    auto mesh = MeshToolsTest::box(QVector3D(-half, -half, -half), QVector3D(half, half, half));
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(c);
    return instance;
}

// Two boxes through each other in one mesh.
QSharedPointer<TrelModelInstance> booleanCrossedBoxes(const QVector3D &c)
{
    // The boxes span -1 to 1 and 0 to 2 on each axis, so they share the unit cube from 0 to 1.
    // Both whole surfaces stay in the mesh, which is closed but crosses itself; the tests use it
    // as an operand that must be refused or repaired.
    auto mesh = MeshToolsTest::crossedBoxes({-1, -1, -1}, {1, 1, 1}, {0, 0, 0}, {2, 2, 2});
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(c);
    return instance;
}

// Lets a visitor walk the instance and hands back the mesh it found. The pointer is not an owning
// one, so the caller has to keep the instance, or the result holding it, alive while using the
// mesh.
TrelModelData *booleanMeshOf(TrelModelInstance *instance)
{
    TrelGetModelDataVisitor visitor;
    instance->accept(visitor);
    return visitor.modelData();
}

// Atomic because a message handler runs on the thread that logs, here the worker's, while the test
// resets and reads the count from its own thread.
std::atomic<int> booleanRepairLines{0};
QtMessageHandler booleanPreviousHandler = nullptr;

// Stands in as the Qt message handler during one test and counts the debug lines with the given
// prefix. Other debug lines and warnings are dropped; info, critical and fatal messages go on to
// the handler that was installed before, so a fatal message still ends the run as usual.
void booleanRepairCounter(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg && text.startsWith(QLatin1String("aaaaaaaaa0")))
        ++booleanRepairLines;
    else if (type != QtDebugMsg && type != QtWarningMsg && booleanPreviousHandler)
        booleanPreviousHandler(type, context, text);
}

// A closed UV sphere of 2 * rings * sectors - 2 * sectors triangles about the origin,
// placed at c: big enough that a boolean of two takes seconds.
QSharedPointer<TrelModelInstance> booleanSphere(const QVector3D &c, float r, int rings, int sectors)
{
    // Vertex 0 is the north pole, then come rings - 1 circles of sectors points, then the south
    // pole. With 300 rings and 600 sectors that makes 1 + 299 * 600 + 1 = 179402 vertices.
    QList<QVector3D> vertices{{0, 0, r}};
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < sectors; ++j) {
            const double th = M_PI * i / rings, ph = 2 * M_PI * j / sectors;
            vertices << QVector3D(float(r * std::sin(th) * std::cos(ph)),
                                  float(r * std::sin(th) * std::sin(ph)), float(r * std::cos(th)));
        }
    vertices << QVector3D(0, 0, -r);
    // Taken after the last vertex is appended, so it is the index of the south pole.
    const unsigned south = unsigned(vertices.size() - 1);
    const auto at
        = [sectors](int i, int j) { return unsigned(1 + (i - 1) * sectors + j % sectors); };
    // All triangles are wound to face outwards, which is why the fan at the south pole runs from j
    // + 1 to j while the one at the north pole runs from j to j + 1. The modulo in at() closes the
    // seam: with 600 sectors at(1, 600) is vertex 1 again and not a duplicate of it, so no open
    // edge remains.
    QList<unsigned int> indices;
    for (int j = 0; j < sectors; ++j)
        indices << 0 << at(1, j) << at(1, j + 1);
    // Circles are numbered 1 to rings - 1, so the bands between neighbouring circles start at 1 to
    // rings - 2. Each of their quads gives two triangles, and the two pole fans add one per sector
    // each: 2 * 298 * 600 + 2 * 600 = 358800 for 300 by 600.
    for (int i = 1; i < rings - 1; ++i)
        for (int j = 0; j < sectors; ++j)
            indices << at(i, j) << at(i + 1, j) << at(i + 1, j + 1) << at(i, j) << at(i + 1, j + 1)
                    << at(i, j + 1);
    for (int j = 0; j < sectors; ++j)
        indices << south << at(rings - 1, j + 1) << at(rings - 1, j);
    auto mesh = MeshToolsTest::meshOf(vertices, indices);
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(c);
    return instance;
}

// A round peg of n sides and radius r standing on the tray at (x, y), h high.
QSharedPointer<TrelModelData> booleanPeg(float x, float y, float r, float h, int n = 16)
{
    // Rim points are stored in pairs, the lower at index 2 * i and the upper right after it,
    // followed by the centres of the two end faces. For n = 16 the centres are 32 and 33.
    QList<QVector3D> vertices;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const float px = x + float(r * std::cos(a)), py = y + float(r * std::sin(a));
        vertices << QVector3D(px, py, 0) << QVector3D(px, py, h);
    }
    vertices << QVector3D(x, y, 0) << QVector3D(x, y, h);
    const unsigned bottom = unsigned(2 * n), top = bottom + 1;
    QList<unsigned int> indices;
    for (int i = 0; i < n; ++i) {
        // The modulo joins the last side to the first: for n = 16 and i = 15, a is 30 and b is 0.
        const unsigned a = unsigned(2 * i), b = unsigned(2 * ((i + 1) % n));
        // Four triangles per side: two for the wall, one in the bottom fan and one in the top fan.
        // The bottom runs b to a and the top a to b, so both ends face outwards and the signed
        // volume comes out positive, which the expected values rely on.
        indices << a << b << b + 1 << a << b + 1 << a + 1 << bottom << b << a << top << a + 1
                << b + 1;
    }
    return MeshToolsTest::meshOf(vertices, indices);
}

// A capsule of radius r standing upright at (x, y) with its lowest point on the tray,
// h high overall: two hemispheres of rings rings each, n sectors, joined by a cylinder.
QSharedPointer<TrelModelData> booleanCapsule(float x, float y, float r, float h, int rings = 6,
                                             int n = 16)
{
    QList<QVector3D> vertices{{x, y, 0}};
    QList<float> heights, radii;
    // The lower hemisphere, from just above the lowest point up to the waist. At i = rings the
    // angle is a right angle, so the last circle has height r and the full radius r.
    for (int i = 1; i <= rings; ++i) {
        const double a = M_PI / 2 * i / rings;
        heights << float(r - r * std::cos(a));
        radii << float(r * std::sin(a));
    }
    // The upper hemisphere mirrors the lower one but starts at rings - 1, leaving out its own
    // circle of full radius, which is inserted below.
    for (int i = rings - 1; i >= 1; --i) {
        const double a = M_PI / 2 * i / rings;
        heights << float(h - r + r * std::cos(a));
        radii << float(r * std::sin(a));
    }
    // Puts the upper end of the cylinder at index rings, between the two hemispheres, so the
    // levels go up in order. With 6 rings the lower half fills indices 0 to 5, this one is 6 and
    // the upper half takes 7 to 11: 12 levels in all. For r = 2.9 and h = 14 the straight waist
    // runs from height 2.9 to 11.1.
    heights.insert(rings, h - r);
    radii.insert(rings, r);
    for (qsizetype k = 0; k < heights.size(); ++k)
        for (int j = 0; j < n; ++j) {
            const double a = 2 * M_PI * j / n;
            vertices << QVector3D(x + float(radii[k] * std::cos(a)),
                                  y + float(radii[k] * std::sin(a)), heights[k]);
        }
    vertices << QVector3D(x, y, h);
    const int levels = int(heights.size());
    // Level k starts at 1 + k * n because vertex 0 is the lowest point. The modulo lets j + 1 wrap
    // to the first sector, so the seam shares its vertices.
    const auto at = [n](int k, int j) { return unsigned(1 + k * n + j % n); };
    const unsigned top = unsigned(vertices.size() - 1);
    QList<unsigned int> indices;
    for (int j = 0; j < n; ++j)
        indices << 0 << at(0, j + 1) << at(0, j);
    for (int k = 0; k + 1 < levels; ++k)
        for (int j = 0; j < n; ++j)
            indices << at(k, j) << at(k, j + 1) << at(k + 1, j + 1) << at(k, j) << at(k + 1, j + 1)
                    << at(k + 1, j);
    for (int j = 0; j < n; ++j)
        indices << top << at(levels - 1, j) << at(levels - 1, j + 1);
    return MeshToolsTest::meshOf(vertices, indices);
}

// A mesh given where it stands in the tray, as a model placed at its box's centre.
QSharedPointer<TrelModelInstance> booleanStanding(const QSharedPointer<TrelModelData> &mesh)
{
    // The box has to be complete before any vertex moves, hence two passes. The vertices are
    // shifted in the mesh that was passed in, not in a copy, so a mesh must not be given here
    // twice or be used for its old coordinates later.
    TrelBoundingBoxf box;
    for (const QVector3D &v : *mesh->getVertexArray())
        box.expandBy(v);
    const QVector3D centre = box.center();
    for (QVector3D &v : *mesh->getVertexArray())
        v -= centre;
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    // Position and shift cancel out: a peg from z = 0 to 12 gets vertices from -6 to 6 and a
    // position at z = 6, and so stands on the tray as before.
    instance->setPosition(centre);
    return instance;
}

// Drops the last six indices, which are two triangles, from a closed box. The vertices stay, but
// the edges around the gap have a triangle on one side only, so the surface bounds no volume.
QSharedPointer<TrelModelData> booleanOpenBox(const QVector3D &lo, const QVector3D &hi)
{
    auto mesh = MeshToolsTest::box(lo, hi);
    mesh->getIndexArray()->resize(mesh->getIndexArray()->size() - 6);
    return mesh;
}

} // namespace

// Qt Test runs the private slots as tests and pairs each one with the _data slot of the same name,
// whose rows it runs one by one. init and cleanup are called around every row, so a test may count
// on an empty scene.
class tst_MeshBooleans : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void selectionBooleans_data();
    void selectionBooleans();
    void onTheTray_data();
    void onTheTray();
    void fewerThanTwoGiveOnlyTheFinish();
    void failuresShowTheTableBox_data();
    void failuresShowTheTableBox();
    void flaggedOperandsAreRepairedFirst_data();
    void flaggedOperandsAreRepairedFirst();
    void aMinusB();
    void aMinusBOfAModelGone();
    void aMinusBRefusesBadOperands_data();
    void aMinusBRefusesBadOperands();
    void meshBooleans();
    void checkedOperands_data();
    void checkedOperands();
    void shutdownEndsTheBoolean_data();
    void shutdownEndsTheBoolean();
    void cancelAllThenEachToolWorks_data();
    void cancelAllThenEachToolWorks();

private:
    // Returns the models in the order given, which is also the scene order the difference tests
    // depend on. It leaves the selection alone: a test for a selection boolean must still call
    // selectInstances.
    QList<TrelModelInstance *> addSelected(const QList<QSharedPointer<TrelModelInstance>> &models);
    // Handed to the scene manager as a raw pointer in init and taken back in cleanup, so the
    // manager does not keep a pointer to it once the test object is gone.
    QUndoStack m_stack;
};

// The worker's signals carry their arguments between threads, which needs the types known to Qt's
// meta-type system, so they are registered before a test attaches a spy.
void tst_MeshBooleans::init()
{
    TrelModelDataToOffFormat::registerMetaTypes();
    TrelModelInstanceManager::getInstance()->setUndoRedoStack(&m_stack);
}

// The scene is emptied while the stack is still attached, then the stack is detached and cleared
// last. That way no undo step from one row, including one that emptying the scene might add, is
// left for the next.
void tst_MeshBooleans::cleanup()
{
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->removeAllInstanceEntryList();
    manager->setUndoRedoStack(nullptr);
    m_stack.clear();
}

QList<TrelModelInstance *>
tst_MeshBooleans::addSelected(const QList<QSharedPointer<TrelModelInstance>> &models)
{
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    QList<TrelModelInstance *> added;
    for (const auto &model : models) {
        // A copy taken before the model enters the scene, because the layout done there changes
        // the position that has to be put back.
        const QVector3D at = model->getPosition();
        manager->addInstanceEntry(model);
        // The scene lays new models out; the tests want them where they were put.
        model->setPosition(at);
        // The tests go on using these pointers after their own list of shared pointers is gone, so
        // they depend on the scene holding the models until cleanup.
        added << model.data();
    }
    return added;
}

void tst_MeshBooleans::selectionBooleans_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QList<QVector3D>>("centres");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<double>("volume");
    // Cubes of side 2 have volume 8 and stand on the floor when centred at z = 1. Shifted by 1
    // along x two of them share 1 * 2 * 2 = 4, so the union is 8 + 8 - 4 = 12. Shifted along x and
    // y they share 1 * 1 * 2 = 2. In the last row the neighbours at 1.5 and -1.5 leave the middle
    // cube the slab from -0.5 to 0.5, which is 1 * 2 * 2 = 4.
    QTest::addColumn<QString>("caption");
    // Cubes of side 2.
    QTest::newRow("two disjoint cubes united")
        << "unionModel" << QList<QVector3D>{{0, 0, 1}, {10, 0, 1}} << QList<int>{0, 1} << 16.0
        << "Unioning...";
    QTest::newRow("two overlapping cubes united")
        << "unionModel" << QList<QVector3D>{{0, 0, 1}, {1, 0, 1}} << QList<int>{1, 0} << 12.0
        << "Unioning...";
    QTest::newRow("two overlapping cubes intersected")
        << "intersectModel" << QList<QVector3D>{{0, 0, 1}, {1, 1, 1}} << QList<int>{0, 1} << 2.0
        << "Computing intersection...";
    // The first in scene order minus the others, whatever the order of the clicks.
    QTest::newRow("three differenced, clicked backwards")
        << "diffModel" << QList<QVector3D>{{0, 0, 1}, {1.5f, 0, 1}, {-1.5f, 0, 1}}
        << QList<int>{2, 1, 0} << 4.0 << "Computing difference...";
}

void tst_MeshBooleans::selectionBooleans()
{
    QFETCH(QString, slot);
    QFETCH(QList<QVector3D>, centres);
    QFETCH(QList<int>, clicks);
    QFETCH(double, volume);
    QFETCH(QString, caption);
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    QList<QSharedPointer<TrelModelInstance>> models;
    for (const QVector3D &c : centres)
        models << booleanCube(c, 1);
    const QList<TrelModelInstance *> added = addSelected(models);
    QList<TrelModelInstance *> clicked;
    for (int k : clicks)
        clicked << added.at(k);
    // Selected in click order, which some rows make differ from scene order. For the difference it
    // would show: starting from the last cube instead of the first gives another volume than 4.
    manager->selectInstances(clicked);
    // The vertex lists are kept by value, so a boolean that changed a source mesh in place is
    // caught at the end.
    QList<QList<QVector3D>> before;
    for (TrelModelInstance *m : added)
        before << *booleanMeshOf(m)->getVertexArray();

    // The recorder and the scripted dialogs are declared ahead of the worker. They are listening
    // before the job starts and, as locals are destroyed in reverse, are still there while the
    // worker is taken down.
    TrelProgressRecorder bar;
    TrelScriptedDialogs dialogs;
    MeshWorkerTest::WorkerOnThread w;
    // Both spies are attached before the slot is queued; a signal sent earlier would be missed and
    // the waits below would time out.
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::boolComputeFinish);
    TrelTest::QueuedSpy result(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    QMetaObject::invokeMethod(w.worker, slot.toLatin1().constData(), Qt::QueuedConnection);
    QTRY_COMPARE(finished.count(), 1);
    QTRY_COMPARE(result.count(), 1);
    QVERIFY(dialogs.messages.isEmpty());
    // The bar hears of the job through queued calls.
    QTRY_COMPARE(bar.last(), 100);

    // The exact sequence is compared, so a step that is repeated, left out or out of order fails
    // the test, and so does a single call with a different caption.
    QList<int> percents;
    for (const auto &call : std::as_const(bar.calls)) {
        QCOMPARE(call.first, caption);
        percents << call.second;
    }
    QCOMPARE(percents, (QList<int>{20, 61, 80, 100}));

    const auto info = result.first().at(0).value<TrelModelLoader::ModelInfo>();
    QCOMPARE(info._instanceItems.size(), 1);
    const TrelModelLoader::InstanceItem &item = info._instanceItems.first();
    QCOMPARE(item._name, QStringLiteral("untitled"));
    QVERIFY(item._closed);
    TrelModelData *mesh = booleanMeshOf(item._instance.data());
    // A signed volume also catches a result turned inside out, which would be negative. The
    // tolerance is relative with a floor: for a volume of 16 it is 0.000016, and it does not go
    // below 0.000001.
    QVERIFY2(std::abs(MeshToolsTest::signedVolume(*mesh) - volume) < 1e-6 * std::max(1.0, volume),
             qPrintable(QString::number(MeshToolsTest::signedVolume(*mesh), 'g', 12)));
    Mesh check;
    // The mesh is converted back from the scene's arrays and tested again there, because rounding
    // to float or joining vertices on the way could have made it cross itself.
    QVERIFY(TrelModelDataToOffInternal(*mesh, check).ok());
    QVERIFY(!trelDoesSelfIntersect(check));
    // Centred on the tray's origin, on its floor.
    const TrelBoundingBoxf box = item._instance->getBoundingBox();
    QVERIFY(std::abs(box.center().x()) < 1e-4f && std::abs(box.center().y()) < 1e-4f);
    QVERIFY(std::abs(box.zMin()) < 1e-4f);
    // The sources stay as they were.
    QCOMPARE(manager->getAllInstances().size(), added.size());
    for (qsizetype i = 0; i < added.size(); ++i)
        QCOMPARE(*booleanMeshOf(added.at(i))->getVertexArray(), before.at(i));
}

void tst_MeshBooleans::onTheTray_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QSharedPointer<TrelModelData>>("a");
    QTest::addColumn<QSharedPointer<TrelModelData>>("b");
    QTest::addColumn<double>("volume");
    // Every operand stands on z = 0. The peg stands in the arch's wall (radius 20, 6 wide,
    // 10 high), whose polygon it does not leave, and reaches 2 above it.
    const auto arch = [] { return MeshToolsTest::arch(); };
    // The meshes come from lambdas so that every row has its own: booleanStanding shifts the
    // vertices of the mesh it gets, and a shared one would arrive already shifted in the next row.
    const auto peg = [] { return booleanPeg(20 * float(M_SQRT1_2), 20 * float(M_SQRT1_2), 2, 12); };
    // Volumes are measured on the meshes, since arch and peg are polygons and the formulas for
    // true circles would be off. The peg is 12 high, so its volume divided by 12 is the area of
    // its 16-sided base. 10 of those 12 units lie within the arch's height, and 2 stick out above
    // it.
    const double archVolume = MeshToolsTest::signedVolume(*arch());
    const double pegArea = MeshToolsTest::signedVolume(*peg()) / 12;
    const auto box = [](QVector3D lo, QVector3D hi) { return MeshToolsTest::box(lo, hi); };
    // The peg starts on the same floor as the arch, so the two bottom faces lie in one plane. The
    // cut takes out the peg's lower 10 units and leaves a hole right through.
    QTest::newRow("A minus B: arch minus a peg through its floor")
        << "diffTwoModel" << arch() << peg() << archVolume - 10 * pegArea;
    // The second box goes through the full height of 5 and removes 3 * 3 * 5 = 45.
    QTest::newRow("A minus B: box minus a box through its floor")
        << "diffTwoModel" << box({0, 0, 0}, {10, 10, 5}) << box({3, 3, 0}, {6, 6, 8})
        << 500.0 - 45.0;
    // The capsule's lowest point touches the arch's floor, its waist stays inside the wall and
    // it reaches 4 above the top: below the top it is its lower cap and a prism of its waist,
    // the cap being half of what the capsule holds beyond its prism.
    const auto capsule
        = [] { return booleanCapsule(20 * std::cos(0.7f), 20 * std::sin(0.7f), 2.9f, 14); };
    // The area of a regular 16-sided polygon: 16 / 2 * r * r * sin(2 * pi / 16). The radius goes
    // through float first, as in the capsule itself, so that both use the same rounded value.
    const double waistRadius = double(2.9f),
                 waistArea = 8 * waistRadius * waistRadius * std::sin(M_PI / 8);
    // The straight part is 14 - 2 * 2.9 = 8.2 high; what the capsule holds beyond that prism is
    // two equal caps. Cutting at height 10 stays within the straight part, which ends at 11.1, so
    // the removed piece is one cap and 10 - 2.9 = 7.1 of prism.
    const double cap
        = (MeshToolsTest::signedVolume(*capsule()) - waistArea * (14 - 2 * waistRadius)) / 2;
    QTest::newRow("A minus B: arch minus a capsule whose lowest point touches its floor")
        << "diffTwoModel" << arch() << capsule()
        << archVolume - cap - waistArea * (10 - waistRadius);
    // The second box reaches past the side at x = 10, so it removes 2 * 4 * 3 = 24 and not its own
    // 4 * 4 * 3 = 48.
    QTest::newRow("A minus B: box minus a box notching its side")
        << "diffTwoModel" << box({0, 0, 0}, {10, 10, 5}) << box({8, 2, 0}, {12, 6, 3})
        << 500.0 - 24.0;
    QTest::newRow("union: arch and a peg")
        << "unionModel" << arch() << peg() << archVolume + 2 * pegArea;
    // The same capsule's lowest point on the arch's top.
    const auto capsuleOnTop = [&capsule] {
        auto mesh = capsule();
        for (QVector3D &v : *mesh->getVertexArray())
            v.setZ(v.z() + 10);
        return mesh;
    };
    // Raised by 10 the capsule starts exactly at the arch's top and shares no volume with it, so
    // the two volumes add up. The result is still expected to count as one part, as in the other
    // rows.
    QTest::newRow("union: arch and a capsule whose lowest point touches its top")
        << "unionModel" << arch() << capsuleOnTop()
        << archVolume + MeshToolsTest::signedVolume(*capsule());
    // 500 + 800 less the shared 5 * 5 * 5 = 125 gives 1175.
    QTest::newRow("union: two boxes")
        << "unionModel" << box({0, 0, 0}, {10, 10, 5}) << box({5, 5, 0}, {15, 15, 8}) << 1175.0;
    QTest::newRow("intersection: arch and a peg")
        << "intersectModel" << arch() << peg() << 10 * pegArea;
    QTest::newRow("first minus the others: arch minus a peg")
        << "diffModel" << arch() << peg() << archVolume - 10 * pegArea;
}

// Models standing on the tray share its plane: their booleans, as the window asks for them,
// are single closed solids that do not cross themselves, and their mark agrees.
void tst_MeshBooleans::onTheTray()
{
    QFETCH(QString, slot);
    QFETCH(QSharedPointer<TrelModelData>, a);
    QFETCH(QSharedPointer<TrelModelData>, b);
    QFETCH(double, volume);
    // Checks the test's own meshes first. With an unsound operand a later failure would say
    // nothing about the boolean.
    QVERIFY2(!trelNeedsRepair(*a) && !trelNeedsRepair(*b), "the operands are sound");
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    const QList<TrelModelInstance *> added = addSelected({booleanStanding(a), booleanStanding(b)});
    manager->selectInstances(added);
    TrelScriptedDialogs dialogs;
    MeshWorkerTest::WorkerOnThread w;
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::boolComputeFinish);
    TrelTest::QueuedSpy result(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    startBoolean(w.worker, slot, added);
    QTRY_COMPARE(finished.count(), 1);
    QTRY_COMPARE(result.count(), 1);
    // value(0) gives a default entry when the list is empty, so the failure text can be formed
    // even if no box was shown, where first() could not be used.
    QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.value(0).text));
    const auto info = result.first().at(0).value<TrelModelLoader::ModelInfo>();
    QCOMPARE(info._instanceItems.size(), 1);
    const TrelModelLoader::InstanceItem &item = info._instanceItems.first();
    QVERIFY(item._closed);
    TrelModelData *mesh = booleanMeshOf(item._instance.data());
    // CGAL's own checks of the mesh as the scene holds it.
    Mesh check;
    QVERIFY(TrelModelDataToOffInternal(*mesh, check).ok());
    QVERIFY(trelIsClosed(check));
    QVERIFY(!trelDoesSelfIntersect(check));
    // Counts openings and parts independently of the CGAL checks above. Both views have to agree,
    // and the instance's own repair flag must be off as well, or the next boolean on this result
    // would repair it first.
    const TrelMeshOpenings census = trelRepairCensus(*mesh);
    QVERIFY2(census.clean(), qPrintable(census.describe()));
    QCOMPARE(census.parts, 1);
    QVERIFY(!item._instance->getNeedRepairTopoFlag());
    const double got = MeshToolsTest::signedVolume(*mesh);
    // Looser than for the plain cubes, at one part in ten thousand: these operands are moved to
    // their centre and back in float, and their curved sides have coordinates that are already
    // rounded.
    QVERIFY2(std::abs(got - volume) < 1e-4 * volume,
             qPrintable(QStringLiteral("%1, not %2").arg(got, 0, 'g', 10).arg(volume, 0, 'g', 10)));
}

void tst_MeshBooleans::fewerThanTwoGiveOnlyTheFinish()
{
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    const QList<TrelModelInstance *> added = addSelected({booleanCube({0, 0, 1}, 1)});
    manager->selectInstances(added);
    TrelProgressRecorder bar;
    MeshWorkerTest::WorkerOnThread w;
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::boolComputeFinish);
    TrelTest::QueuedSpy result(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    for (const char *slot : {"unionModel", "intersectModel", "diffModel"})
        QMetaObject::invokeMethod(w.worker, slot, Qt::QueuedConnection);
    // Each of the three slots still owes its finish signal, even with one model selected and
    // nothing to compute. A caller waiting for it would otherwise wait forever.
    QTRY_COMPARE(finished.count(), 3);
    // An empty job makes the test wait for the worker to get through the slots. A finish signal
    // can be sent before its slot returns, so checking for a missing result straight after it
    // could pass too early.
    MeshWorkerTest::runOnWorker(w.worker, [] {});
    QCOMPARE(result.count(), 0);
    QVERIFY(bar.calls.isEmpty());
}

void tst_MeshBooleans::failuresShowTheTableBox_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<bool>("crossed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("self-intersecting operand united") << "unionModel" << true << "union"
                                                      << "union error";
    QTest::newRow("self-intersecting operand differenced") << "diffModel" << true << "Error"
                                                           << "Computing difference error!";
    // An empty result takes the failure path, not an empty model.
    QTest::newRow("disjoint models intersected")
        << "intersectModel" << false << "Error"
        << "Catching en error when computing intersection.";
}

void tst_MeshBooleans::failuresShowTheTableBox()
{
    QFETCH(QString, slot);
    QFETCH(bool, crossed);
    QFETCH(QString, title);
    QFETCH(QString, text);
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    // The crossed boxes are placed so that they overlap the cube. The plain cube at x = 9 spans 8
    // to 10 and so has nothing in common with the one from -1 to 1.
    const QList<TrelModelInstance *> added
        = addSelected({booleanCube({0, 0, 1}, 1),
                       crossed ? booleanCrossedBoxes({0.5f, 0.5f, 1}) : booleanCube({9, 0, 1}, 1)});
    manager->selectInstances(added);
    TrelProgressRecorder bar;
    TrelScriptedDialogs dialogs;
    MeshWorkerTest::WorkerOnThread w;
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::boolComputeFinish);
    TrelTest::QueuedSpy result(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    int finishesWhenShown = -1;
    // Does two things: it keeps the expected warning out of the log and, as Qt Test fails a test
    // whose announced message does not arrive, it requires the worker to log one.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("booleans:"));
    QMetaObject::invokeMethod(w.worker, slot.toLatin1().constData(), Qt::QueuedConnection);
    QTRY_COMPARE(dialogs.messages.size(), 1);
    // Read as soon as the box has appeared and before the worker is waited for. A count of 1 here
    // shows that the finish signal came ahead of the box; counting later could not tell the order.
    finishesWhenShown = int(finished.count());
    MeshWorkerTest::runOnWorker(w.worker, [] {});
    QCOMPARE(finishesWhenShown, 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialogs.messages.first().title, title);
    QCOMPARE(dialogs.messages.first().text, text);
    QCOMPARE(result.count(), 0);
    QTRY_COMPARE(bar.last(), 100);
    QCOMPARE(manager->getAllInstances().size(), 2);
}

void tst_MeshBooleans::flaggedOperandsAreRepairedFirst_data()
{
    QTest::addColumn<int>("flagged");
    QTest::addColumn<int>("repairs");
    // The flagged column is an index into the two models, with -1 for none. The repair has to be
    // found at either place, since a loop that skipped the first operand would pass with the later
    // one alone.
    QTest::newRow("first flagged") << 0 << 1;
    QTest::newRow("later flagged") << 1 << 1;
    QTest::newRow("none flagged") << -1 << 0;
}

void tst_MeshBooleans::flaggedOperandsAreRepairedFirst()
{
    QFETCH(int, flagged);
    QFETCH(int, repairs);
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    QList<QSharedPointer<TrelModelInstance>> models{booleanCube({0, 0, 1}, 1),
                                                    booleanCube({0.5f, 0, 1}, 1)};
    // The flagged one crosses itself; the repair is the only thing that touches it first.
    if (flagged >= 0) {
        models[flagged] = booleanCrossedBoxes(models[flagged]->getPosition());
        models[flagged]->setNeedRepairTopoFlag(true);
    }
    manager->selectInstances(addSelected(models));
    TrelScriptedDialogs dialogs;
    MeshWorkerTest::WorkerOnThread w;
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::boolComputeFinish);
    // The count is reset and the handler installed before the slot is queued, so no line is
    // missed. The handler is put back only after the empty job, when the worker is through with
    // the slot and logs nothing more for it.
    booleanRepairLines = 0;
    booleanPreviousHandler = qInstallMessageHandler(booleanRepairCounter);
    QMetaObject::invokeMethod(w.worker, "unionModel", Qt::QueuedConnection);
    QTRY_COMPARE(finished.count(), 1);
    MeshWorkerTest::runOnWorker(w.worker, [] {});
    qInstallMessageHandler(booleanPreviousHandler);
    // Only the number of repairs is compared. Whether the union of the repaired model succeeds is
    // not part of this test.
    QCOMPARE(booleanRepairLines.load(), repairs);
}

void tst_MeshBooleans::aMinusB()
{
    // Nothing is selected here: the two operands travel as arguments of the slot. They share 1 * 1
    // * 2 = 2, so 8 - 2 = 6 remains of A.
    const QList<TrelModelInstance *> added
        = addSelected({booleanCube({0, 0, 1}, 1), booleanCube({1, 1, 1}, 1)});
    MeshWorkerTest::WorkerOnThread w;
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::boolComputeFinish);
    TrelTest::QueuedSpy result(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    QMetaObject::invokeMethod(w.worker, "diffTwoModel", Qt::QueuedConnection,
                              Q_ARG(TrelModelInstance *, added.at(0)),
                              Q_ARG(TrelModelInstance *, added.at(1)));
    QTRY_COMPARE(finished.count(), 1);
    QTRY_COMPARE(result.count(), 1);
    const auto info = result.first().at(0).value<TrelModelLoader::ModelInfo>();
    TrelModelData *mesh = booleanMeshOf(info._instanceItems.first()._instance.data());
    QVERIFY(std::abs(MeshToolsTest::signedVolume(*mesh) - 6.0) < 1e-6 * 6);
    QVERIFY(info._instanceItems.first()._closed);
}

void tst_MeshBooleans::aMinusBOfAModelGone()
{
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    const QList<TrelModelInstance *> added = addSelected({booleanCube({0, 0, 1}, 1)});
    // This model is not added to the scene, but the local keeps it alive. The pointer the worker
    // gets is therefore valid, and what is tested is that a model unknown to the scene ends in a
    // finish signal and a box, without a result.
    auto gone = booleanCube({1, 1, 1}, 1);
    MeshWorkerTest::WorkerOnThread w;
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::boolComputeFinish);
    TrelTest::QueuedSpy result(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    TrelScriptedDialogs dialogs;
    QMetaObject::invokeMethod(w.worker, "diffTwoModel", Qt::QueuedConnection,
                              Q_ARG(TrelModelInstance *, added.at(0)),
                              Q_ARG(TrelModelInstance *, gone.data()));
    QTRY_COMPARE(finished.count(), 1);
    MeshWorkerTest::runOnWorker(w.worker, [] {});
    QCOMPARE(result.count(), 0);
    QCOMPARE(manager->getAllInstances().size(), 1);
    QTRY_COMPARE(dialogs.messages.size(), 1);
}

// The number in the first column picks the operand that the test builds wrongly; 0 stands for
// passing A in both places.
void tst_MeshBooleans::aMinusBRefusesBadOperands_data()
{
    QTest::addColumn<int>("bad");
    QTest::addColumn<QString>("why");
    QTest::newRow("the same model twice") << 0 << QStringLiteral("two different models");
    QTest::newRow("A open") << 1 << QStringLiteral("must both be closed");
    QTest::newRow("B non-manifold") << 2 << QStringLiteral("");
    QTest::newRow("A degenerate") << 3 << QStringLiteral("");
    QTest::newRow("A crosses itself") << 4 << QStringLiteral("Model A crosses itself");
    QTest::newRow("B crosses itself") << 5 << QStringLiteral("Model B crosses itself");
    QTest::newRow("B a copy of A in its place") << 6 << QStringLiteral("Nothing is left of A");
}

void tst_MeshBooleans::aMinusBRefusesBadOperands()
{
    QFETCH(int, bad);
    QFETCH(QString, why);
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    // Wraps a mesh without placing it, so the instance keeps its default position. That is enough
    // for operands that are to be refused for their shape.
    const auto instanceOf = [](const QSharedPointer<TrelModelData> &mesh) {
        TrelMeshPreparation::rebuildArrays(*mesh);
        auto instance = QSharedPointer<TrelModelInstance>::create();
        instance->addChild(mesh);
        return instance;
    };
    QSharedPointer<TrelModelInstance> a = booleanCube({0, 0, 1}, 1);
    QSharedPointer<TrelModelInstance> b = booleanCube({1, 1, 1}, 1);
    if (bad == 1)
        a = instanceOf(MeshToolsTest::grid(4));
    // The edge between vertices 0 and 1 belongs to four triangles, (0, 2, 1), (0, 1, 3), (1, 4, 0)
    // and (1, 0, 5), where a manifold edge has two. Each tetrahedron on its own is closed, so a
    // check for open edges alone would not notice.
    if (bad == 2) {
        // Two tetrahedra on one edge.
        b = instanceOf(MeshToolsTest::meshOf(
            {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}, {0.5f, -0.5f, -1}},
            {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3, 1, 4, 0, 1, 0, 5, 1, 5, 4, 0, 4, 5}));
    }
    // The indices join four points as a tetrahedron does, with every edge in two triangles, but
    // the points lie in a row on the x axis. All the triangles have zero area.
    if (bad == 3)
        a = instanceOf(MeshToolsTest::meshOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                                             {0, 1, 2, 1, 2, 3, 0, 2, 3, 0, 1, 3}));
    if (bad == 4)
        a = booleanCrossedBoxes({0, 0, 1});
    if (bad == 5)
        b = booleanCrossedBoxes({1, 1, 1});
    // Both cubes are sound and fill the same space, so the difference is empty. That has to end in
    // a message and not in a model without triangles.
    if (bad == 6)
        b = booleanCube({0, 0, 1}, 1);
    const QList<TrelModelInstance *> added = addSelected({a, b});
    // A copy of A's triangles, compared at the end to show that the refusal came without rewriting
    // the mesh in the scene.
    const QList<unsigned int> indicesA = *booleanMeshOf(added.at(0))->getIndexArray();
    TrelScriptedDialogs dialogs;
    MeshWorkerTest::WorkerOnThread w;
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::boolComputeFinish);
    TrelTest::QueuedSpy result(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    QMetaObject::invokeMethod(w.worker, "diffTwoModel", Qt::QueuedConnection,
                              Q_ARG(TrelModelInstance *, added.at(0)),
                              Q_ARG(TrelModelInstance *, added.at(bad == 0 ? 0 : 1)));
    QTRY_COMPARE(finished.count(), 1);
    MeshWorkerTest::runOnWorker(w.worker, [] {});
    QTRY_COMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages.first().text.contains(why),
             qPrintable(dialogs.messages.first().text));
    QCOMPARE(result.count(), 0);
    // The same pointers in the same order: no model was added, removed or replaced by the refused
    // operation.
    QCOMPARE(manager->getAllInstances(), added);
    QCOMPARE(*booleanMeshOf(added.at(0))->getIndexArray(), indicesA);
}

// Calls the mesh-level functions on the test's own thread, with no scene, selection or signals
// involved. The boxes overlap from x = 1 to 2, a block of 1 * 2 * 2 = 4, which gives 8 + 8 - 4 =
// 12 for the union and 4 for both the intersection and the difference.
void tst_MeshBooleans::meshBooleans()
{
    TrelModelDataToOffFormat worker;
    Mesh a, b, far;
    QVERIFY(TrelModelDataToOffInternal(*MeshToolsTest::box({0, 0, 0}, {2, 2, 2}), a).ok());
    QVERIFY(TrelModelDataToOffInternal(*MeshToolsTest::box({1, 0, 0}, {3, 2, 2}), b).ok());
    QVERIFY(TrelModelDataToOffInternal(*MeshToolsTest::box({9, 9, 9}, {10, 10, 10}), far).ok());
    // Each call gets its own copies, so the three operations start from the same two boxes.
    QVERIFY(std::abs(trelVolume(worker.unionModel2(a.copy(), b.copy())) - 12) < 1e-9);
    QVERIFY(std::abs(trelVolume(worker.intersectModel2(a.copy(), b.copy())) - 4) < 1e-9);
    QVERIFY(std::abs(trelVolume(worker.diffModel2(a.copy(), b.copy())) - 4) < 1e-9);
    // The inputs are taken by value; disjoint meshes intersect to nothing.
    QCOMPARE(a.numberOfFaces(), std::size_t(12));
    QVERIFY(worker.intersectModel2(a.copy(), far.copy()).isEmpty());
}

void tst_MeshBooleans::checkedOperands_data()
{
    QTest::addColumn<QSharedPointer<TrelModelData>>("first");
    QTest::addColumn<QSharedPointer<TrelModelData>>("second");
    QTest::addColumn<double>("volume"); // 0: refused as an unsound operand
    // Whether the corefinement alone, without the operand test, gives a result.
    QTest::addColumn<bool>("corefines");
    const auto box
        = [](const QVector3D &lo, const QVector3D &hi) { return MeshToolsTest::box(lo, hi); };
    // These boxes reach from -1 to 2 on each axis, well away from the cube from 5 to 6 they are
    // paired with.
    const auto crossed = MeshToolsTest::crossedBoxes({-1, -1, -1}, {1, 1, 1}, {0, 0, 0}, {2, 2, 2});
    QTest::newRow("sound") << box({0, 0, 0}, {2, 2, 2}) << box({1, 0, 0}, {3, 2, 2}) << 12.0
                           << true;
    // The corefinement itself would unite these: the crossing lies away from the other
    // operand, so only the operand test can refuse them.
    QTest::newRow("first crosses itself") << crossed << box({5, 5, 5}, {6, 6, 6}) << 0.0 << true;
    QTest::newRow("second crosses itself") << box({5, 5, 5}, {6, 6, 6}) << crossed << 0.0 << true;
    QTest::newRow("open") << booleanOpenBox({0, 0, 0}, {2, 2, 2}) << box({1, 0, 0}, {3, 2, 2})
                          << 0.0 << false;
}

void tst_MeshBooleans::checkedOperands()
{
    QFETCH(QSharedPointer<TrelModelData>, first);
    QFETCH(QSharedPointer<TrelModelData>, second);
    QFETCH(double, volume);
    QFETCH(bool, corefines);
    Mesh a, b, out;
    QVERIFY(TrelModelDataToOffInternal(*first, a, QMatrix4x4()).ok());
    QVERIFY(TrelModelDataToOffInternal(*second, b, QMatrix4x4()).ok());
    // The operands go in by reference here, unlike in the calls above, so the face counts are
    // noted to show that neither a success nor a refusal changes them.
    const std::size_t facesA = a.numberOfFaces(), facesB = b.numberOfFaces();
    const TrelOutcome outcome = trelCorefine(TrelBooleanOp::Union, a, b, out);
    if (volume > 0) {
        QVERIFY2(outcome.ok(), qPrintable(outcome.message));
        QVERIFY(std::abs(trelVolume(out) - volume) < 1e-9);
    } else {
        // The refusal is recognised by its exact text. The output mesh must be empty as well, so a
        // caller cannot take half a result for a whole one.
        QCOMPARE(outcome.message,
                 QStringLiteral("an operand is not a closed surface bounding a volume"));
        QVERIFY(out.isEmpty());
    }
    QCOMPARE(a.numberOfFaces(), facesA);
    QCOMPARE(b.numberOfFaces(), facesB);
    if (corefines) {
        // The last argument turns the operand test off. That the same input now succeeds proves
        // that the refusal above came from the operand test and not from the corefinement.
        Mesh unchecked;
        QVERIFY(trelCorefine(TrelBooleanOp::Union, a, b, unchecked, false).ok());
        QVERIFY(!unchecked.isEmpty());
    }
}

void tst_MeshBooleans::shutdownEndsTheBoolean_data()
{
    QTest::addColumn<QString>("slot");
    QTest::newRow("selection union") << "unionModel";
    QTest::newRow("selection difference") << "diffModel";
    QTest::newRow("A minus B") << "diffTwoModel";
}

void tst_MeshBooleans::shutdownEndsTheBoolean()
{
    QFETCH(QString, slot);
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    // The centres are (4, 3, 2) apart, about 5.4, which is less than the sum of the radii, 20. The
    // surfaces really cross, and the job has a long intersection curve to work on.
    const QList<TrelModelInstance *> added = addSelected(
        {booleanSphere({0, 0, 10}, 10, 300, 600), booleanSphere({4, 3, 12}, 10, 300, 600)});
    manager->selectInstances(added);
    // Noted after the models were added, so that only steps added by the cancelled boolean would
    // make a difference.
    const qsizetype undoSteps = m_stack.count();
    TrelScriptedDialogs dialogs;
    MeshWorkerTest::WorkerOnThread w;
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::boolComputeFinish);
    TrelTest::QueuedSpy result(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    startBoolean(w.worker, slot, added);
    // Into the job on two 359k-triangle spheres, which takes over a second on a fast
    // machine: eight times the wait.
    QTest::qWait(150);
    // If the job were already over, the stop would have nothing to interrupt and the rest would
    // prove nothing.
    QCOMPARE(finished.count(), 0);
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    // Called directly from the test's thread. Queued, it would wait behind the running boolean and
    // arrive only after that had ended by itself.
    w.worker->stopForShutdown();
    // The wait is longer than the limit checked next, so a slow stop is reported with its measured
    // time and not just as a timeout.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QVERIFY2(sinceCancel.elapsed() < 1000 * TrelTest::sanitizerSlowdown,
             qPrintable(QString::number(sinceCancel.elapsed())));
    MeshWorkerTest::runOnWorker(w.worker, [] {});
    // A stopped job leaves no trace: no result, no message box, the same models in the scene and
    // no new undo step. It still sends its finish signal, which is awaited above.
    QCOMPARE(result.count(), 0);
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(manager->getAllInstances(), added);
    QCOMPARE(m_stack.count(), undoSteps);
}

void tst_MeshBooleans::cancelAllThenEachToolWorks_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<double>("volume");
    // Two cubes of side 2, overlapping in a 1 x 1 x 2 block.
    QTest::newRow("selection union") << "unionModel" << 14.0;
    QTest::newRow("selection intersection") << "intersectModel" << 2.0;
    QTest::newRow("selection difference") << "diffModel" << 6.0;
    QTest::newRow("A minus B") << "diffTwoModel" << 6.0;
    // The labels' union, united as the selection union is.
    QTest::newRow("union with tools") << "boolUnionOfObject" << 14.0;
    QTest::newRow("difference with tools, kernel") << "boolDiffOfObject_cork" << 6.0;
}

// A user's cancel (the progress bar, Edit > Cancel) reaches the worker at any time; no job
// may read it as its own, now or later.
void tst_MeshBooleans::cancelAllThenEachToolWorks()
{
    QFETCH(QString, tool);
    QFETCH(double, volume);
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    const QList<TrelModelInstance *> added
        = addSelected({booleanCube({0, 0, 1}, 1), booleanCube({1, 1, 1}, 1)});
    manager->selectInstances(added);
    TrelScriptedDialogs dialogs;
    MeshWorkerTest::WorkerOnThread w;
    // Cancelled twice while no job is running, so the request is already on record when the tool
    // starts. A job that took it for its own would end without a result.
    w.worker->cancel();
    w.worker->cancel();
    TrelTest::QueuedSpy result(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    // The two tools whose names begin with bool hand their model to a loader, which sends it on
    // through a signal of its own; the other tools use the worker's signal. Both spies are set up
    // and the right one is picked below.
    TrelModelLoader loader;
    TrelTest::QueuedSpy loaded(&loader, &TrelModelLoader::BoolOperateModelFinished);
    // Changed only by the two tools that return a value, so for the queued slots the check below
    // passes as it stands.
    bool answered = true;
    if (tool == QLatin1String("diffTwoModel")) {
        QMetaObject::invokeMethod(w.worker, "diffTwoModel", Qt::QueuedConnection,
                                  Q_ARG(TrelModelInstance *, added.at(0)),
                                  Q_ARG(TrelModelInstance *, added.at(1)));
    } else if (tool == QLatin1String("boolUnionOfObject")) {
        // The lambda refers to locals of the test, and answered is read right after it. This works
        // because runOnWorker returns once the job has run on the worker's thread.
        MeshWorkerTest::runOnWorker(w.worker, [&] {
            answered = w.worker->boolUnionOfObject(added.at(0), {added.at(1)}, &loader);
        });
    } else if (tool == QLatin1String("boolDiffOfObject_cork")) {
        MeshWorkerTest::runOnWorker(w.worker, [&] {
            answered = w.worker->boolDiffOfObject_cork(added.at(0), {added.at(1)}, &loader);
        });
    } else {
        QMetaObject::invokeMethod(w.worker, tool.toLatin1().constData(), Qt::QueuedConnection);
    }
    QVERIFY(answered);
    // Binds to one of the two spies without copying it, so signals that arrive later are still
    // counted.
    TrelTest::QueuedSpy &spy = tool.startsWith(QLatin1String("bool")) ? loaded : result;
    QTRY_COMPARE(spy.count(), 1);
    QVERIFY(dialogs.messages.isEmpty());
    const auto info = spy.first().at(0).value<TrelModelLoader::ModelInfo>();
    QCOMPARE(info._instanceItems.size(), 1);
    TrelModelData *mesh = booleanMeshOf(info._instanceItems.first()._instance.data());
    QVERIFY2(std::abs(MeshToolsTest::signedVolume(*mesh) - volume) < 1e-5 * volume,
             qPrintable(QString::number(MeshToolsTest::signedVolume(*mesh), 'g', 12)));
    // The request stays recorded and changes nothing.
    QVERIFY(w.worker->isCancelRequested());
    QVERIFY(!w.worker->isStopping());
}

// The test class is defined in this source file and not in a header, so its moc code has to be
// included here, after the class.
TREL_TEST_GUILESS_MAIN(tst_MeshBooleans)
#include "tst_meshbooleans.moc"
