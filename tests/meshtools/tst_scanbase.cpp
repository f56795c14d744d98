/*
 * Turns open, scan-like sheets and domes into closed models with a wall and a flat base, and
 * checks both the geometry and the signals that report it. Some tests call the wall-building steps
 * directly on a Mesh; the others queue a repair slot on a worker in its own thread and wait for
 * its signals. A successful repair hands over the new models together with the scans they replace,
 * then reports the finish; the scene itself is left alone. The instance manager is shared by all
 * tests, so init() lends it an undo stack and cleanup() empties it again.
 */
#include "MeshToolsTestMeshes.h"
#include "MeshWorkerTestSupport.h"
#include "TrelProgressRecorder.h"
#include "TrelTestMain.h"
#include "modelio/TrelModelLoader.h"

#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelMeshOperations.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <cmath>
#include <set>

namespace {

// An open dome of radius 10 standing on the tray like an arch scan: its lower edge ragged,
// two small holes in its flank, about four thousand triangles.
QSharedPointer<TrelModelData> scanDome(bool holes = true, float lift = 0)
{
    // Vertex 0 is the apex, followed by 30 rings of 64 points. The polar angle runs to 100
    // degrees, so the flank passes the widest ring and draws in again below z = 0. In plan the
    // dome is an ellipse, 13 by 8.
    const int rings = 30, around = 64;
    QList<QVector3D> vertices{QVector3D(0, 0, 10 + lift)};
    for (int i = 1; i <= rings; ++i) {
        const double theta = M_PI * 100.0 / 180.0 * i / rings;
        for (int j = 0; j < around; ++j) {
            const double phi = 2 * M_PI * j / around;
            double z = 10 * std::cos(theta);
            // Only the last ring is ragged: five waves of 0.6 plus a sawtooth of 0.3 around z =
            // -1.74. Without lift its points stay between about -2.64 and -0.84, so a cut at or
            // above zero removes the whole ragged edge.
            if (i == rings)
                z += 0.6 * std::sin(5 * phi) + 0.3 * ((j % 3) - 1);
            vertices << QVector3D(float(13 * std::sin(theta) * std::cos(phi)),
                                  float(8 * std::sin(theta) * std::sin(phi)), float(z + lift));
        }
    }
    // Rings count from 1 because index 0 is the apex. The modulo closes the seam: at(1, 64) is
    // at(1, 0), vertex 1.
    const auto at = [around](int i, int j) { return unsigned(1 + (i - 1) * around + j % around); };
    QList<unsigned int> indices;
    for (int j = 0; j < around; ++j)
        indices << 0 << at(1, j) << at(1, j + 1);
    // The gaps lie between z = 7.7 and 6.4 when there is no lift, above the cut at 3, so they
    // survive it and have to be filled. Each is one quad, a border of four edges.
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < around; ++j) {
            // Two quads of the flank left out.
            if (holes && ((i == 12 && j == 5) || (i == 14 && j == 40)))
                continue;
            // Both triangles wind counter-clockwise seen from outside, like the fan at the apex,
            // so the normals point outward across the whole dome.
            indices << at(i, j) << at(i + 1, j) << at(i + 1, j + 1);
            indices << at(i, j) << at(i + 1, j + 1) << at(i, j + 1);
        }
    return MeshToolsTest::meshOf(vertices, indices);
}

// A flat open square of side n at height z, its border of 4n unit edges.
QSharedPointer<TrelModelData> scanFlatSheet(int n, float z)
{
    auto sheet = MeshToolsTest::grid(n);
    for (QVector3D &p : *sheet->getVertexArray())
        p.setZ(z);
    return sheet;
}

// The arrays are rebuilt before the instance enters the manager. Each model added leaves one entry
// on the undo stack, which the failure test counts.
QSharedPointer<TrelModelInstance> scanAddModel(const QSharedPointer<TrelModelData> &mesh)
{
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    TrelModelInstanceManager::getInstance()->addInstanceEntry(instance);
    return instance;
}

// The visitor is gone when this returns; use the pointer only while something still holds the
// instance.
TrelModelData *scanMeshOf(TrelModelInstance *instance)
{
    TrelGetModelDataVisitor visitor;
    instance->accept(visitor);
    return visitor.modelData();
}

} // namespace

class tst_ScanBase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void bandsDownToTheBottom_data();
    void bandsDownToTheBottom();
    void onlyTheLongestBorderIsWalled();
    void straightRunDropsFiveRingPointsAndKeepsTheSixth();
    void scanBecomesAClosedModelReplacingIt();
    void tiltedPlaneGivesAFlatBase();
    void listOfTwoScansGivesTwoModels();
    void failuresLeaveTheSceneAsItWas_data();
    void failuresLeaveTheSceneAsItWas();
    void nullInstanceSaysNothing();

private:
    // The manager points at this stack from init() to cleanup(), so it belongs to the test object
    // and not to a single test.
    QUndoStack m_stack;
};

void tst_ScanBase::init()
{
    // Signal and slot arguments that cross threads are stored by meta type, so the types must be
    // registered before the first queued call.
    TrelModelDataToOffFormat::registerMetaTypes();
    TrelModelInstanceManager::getInstance()->setUndoRedoStack(&m_stack);
}

// Qt Test runs this after a failed test too, so a test that stops early leaves no models to the
// next one. The stack is cleared last, once detached, which also drops anything the removal may
// have put on it.
void tst_ScanBase::cleanup()
{
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->removeAllInstanceEntryList();
    manager->setUndoRedoStack(nullptr);
    m_stack.clear();
}

// Levels counts the distinct heights of the wall's points. From the sheet at z = 2 the first step
// goes down 1 and the bottom lies a base height lower: at 0, 0.5 and -5 for the three rows.
void tst_ScanBase::bandsDownToTheBottom_data()
{
    QTest::addColumn<float>("baseHeight");
    QTest::addColumn<int>("levels");
    QTest::newRow("base height 1: two bands") << 1.0f << 2;
    QTest::newRow("base height 0.5: two bands") << 0.5f << 2;
    QTest::newRow("base height 6: three bands") << 6.0f << 3;
}

void tst_ScanBase::bandsDownToTheBottom()
{
    QFETCH(float, baseHeight);
    QFETCH(int, levels);
    TrelModelDataToOffFormat worker;
    auto sheet = scanFlatSheet(10, 2);
    Mesh mesh;
    QVERIFY(worker.TrelModelDataToOffInternal(sheet.data(), mesh).ok());
    // The scan's vertices come first in the output and the wall's are appended, so this count is
    // the index of the first wall point.
    const qsizetype scanVertices = qsizetype(mesh.numberOfVertices());
    TrelModelData out;
    QVERIFY(worker.offToScanDentalModelData(mesh, &out, 2, baseHeight, 1, 1));
    const QList<QVector3D> &v = *out.getVertexArray();
    // The set compares floats exactly, so one point slightly off its ring's height would count as
    // a further level. It is also sorted: its first element is the bottom.
    std::set<float> zs;
    for (qsizetype i = scanVertices; i < v.size(); ++i)
        zs.insert(v.at(i).z());
    QCOMPARE(int(zs.size()), levels);
    QVERIFY(std::abs(*zs.begin() - (2 - 1 - baseHeight)) < 1e-4f);
    // The bottom ring has the outline of the ring above it.
    const qsizetype ring = (v.size() - scanVertices) / levels;
    // Rings are stored from the top down with the same number of points in each, so the last block
    // is the bottom and the block before it the ring above.
    for (qsizetype j = 0; j < ring; ++j) {
        const QVector3D bottom = v.at(v.size() - ring + j);
        const QVector3D above = v.at(v.size() - 2 * ring + j);
        QCOMPARE(bottom.toVector2D(), above.toVector2D());
    }
    // The walled sheet closes by filling its bottom alone: the wall leaves no gap.
    Mesh walled;
    QVERIFY(worker.TrelModelDataToOffInternal(&out, walled).ok());
    // The one border left is the rim of the open bottom; a gap between two bands or at the sheet's
    // edge would add another.
    QCOMPARE(trelBoundaryCycles(walled).size(), std::size_t(1));
    QCOMPARE(trelFillAllHoles(walled), 0);
    QVERIFY(trelBoundsVolume(walled));
}

void tst_ScanBase::straightRunDropsFiveRingPointsAndKeepsTheSixth()
{
    // Border points 1.5 apart on a line, each the corner of a tiny triangle of its own, so
    // that every step makes a ring point of one border point.
    QList<QVector3D> points;
    QList<unsigned int> indices;
    QList<unsigned int> border;
    for (int i = 0; i < 12; ++i) {
        const QVector3D p(1.5f * i, 0, 5);
        // Taken before the three points are appended, so it names the corner p: 0, 3, 6 and so on.
        border << unsigned(points.size());
        indices << unsigned(points.size()) << unsigned(points.size() + 1)
                << unsigned(points.size() + 2);
        // The triangles lie on the +y side of the run, so the wall's offset towards -y leads away
        // from them.
        points << p << p + QVector3D(0.1f, 0.5f, 0) << p + QVector3D(0, 0.5f, 0);
    }
    auto soup = MeshToolsTest::meshOf(points, indices);
    Mesh mesh;
    // The border indexes are used on the mesh as they stand, which relies on the conversion
    // keeping the order of the vertices.
    QVERIFY(trelModelDataSoupToMesh(*soup, mesh).ok());
    TrelModelDataToOffFormat worker;
    QList<QVector3D> newVertices;
    QList<unsigned int> newIndices, ring;
    // The 100 is the index given to the first new point. The mesh has only 36 vertices, so ring
    // indexes cannot be confused with scan indexes in the band's triangles.
    worker.addTrigleToScanDentalMode(mesh, newVertices, newIndices, ring, border, 100, 1, 1);
    QVERIFY(newVertices.size() >= 4);
    // The first point has no direction, so no offset; the next go out 1 mm to the right
    // of the run, 1 mm lower.
    QCOMPARE(newVertices.at(0), QVector3D(0, 0, 4));
    // The run goes along +x, so its right is -y: border point (1.5, 0, 5) gives (1.5, -1, 4).
    QCOMPARE(newVertices.at(1), QVector3D(1.5f, -1, 4));
    QCOMPARE(newVertices.at(2), QVector3D(3, -1, 4));
    // The fifth touches the collinear second step: it and the four after it are dropped,
    // the sixth stays whatever the test says.
    QVERIFY(newVertices.size() >= 5);
    // In numbers, the border points at x = 6, 7.5, 9, 10.5 and 12 get no ring point, so the ring
    // jumps from 4.5 to 13.5.
    QCOMPARE(newVertices.at(3).x(), 4.5f);
    QCOMPARE(newVertices.at(4).x(), 13.5f);
    for (qsizetype j = 0; j < ring.size(); ++j)
        QCOMPARE(ring.at(j), 100u + unsigned(j));
    // Every border edge is in the band once, closed to the first ring point.
    QCOMPARE(newIndices.size() % 3, 0);
    QCOMPARE(newIndices.mid(newIndices.size() - 3),
             (QList<unsigned int>{border.first(), 100u + unsigned(ring.size() - 1), 100u}));
}

void tst_ScanBase::onlyTheLongestBorderIsWalled()
{
    TrelModelDataToOffFormat worker;
    Mesh mesh;
    // The temporary dome lives until the end of this statement, long enough for the conversion.
    QVERIFY(worker.TrelModelDataToOffInternal(scanDome().data(), mesh).ok());
    QCOMPARE(trelBoundaryCycles(mesh).size(), std::size_t(3));
    QList<unsigned int> border;
    QVERIFY(worker.scanDentalModeBorderIndexlist(mesh, border));
    // All 64 points of the lower edge, against four for each hole.
    QCOMPARE(border.size(), 64);
    // Its neighbours along the walk are border edges as the scan's faces run.
    TrelModelData out;
    // The height of -3 lies below the lowest point the ragged edge can reach, about -2.64.
    QVERIFY(worker.offToScanDentalModelData(mesh, &out, -3, 6, 1, 1));
    Mesh walled;
    QVERIFY(worker.TrelModelDataToOffInternal(&out, walled).ok());
    // The two small holes and the bottom are left to the job.
    QCOMPARE(trelBoundaryCycles(walled).size(), std::size_t(3));
}

void tst_ScanBase::scanBecomesAClosedModelReplacingIt()
{
    TrelProgressRecorder bar;
    MeshWorkerTest::WorkerOnThread w;
    auto scan = scanAddModel(scanDome());
    scan->setPosition(QVector3D(20, 5, 0));
    // The worker lives in another thread, so these lambdas are queued to the test's thread through
    // the context object and run in the order the signals were emitted. That makes the list a
    // record of the order, not just of the counts.
    QList<QString> order;
    QObject::connect(w.worker, &TrelModelDataToOffFormat::BoolOperateModelReplacing, this,
                     [&order] { order << "replacing"; });
    QObject::connect(w.worker, &TrelModelDataToOffFormat::reapairScanDentalModelFinsh, this,
                     [&order] { order << "finish"; });
    QObject::connect(w.worker, &TrelModelDataToOffFormat::cannotReapairScanDentalModel, this,
                     [&order] { order << "cannot"; });
    TrelTest::QueuedSpy replacing(w.worker, &TrelModelDataToOffFormat::BoolOperateModelReplacing);
    // The slot is looked up by name when this runs, so a changed signature still compiles and
    // shows only as a call that never happens. The argument types have to match the slot's
    // exactly.
    QMetaObject::invokeMethod(w.worker, "repairScanModelAndFairHole", Qt::QueuedConnection,
                              Q_ARG(TrelModelInstance *, scan.data()), Q_ARG(float, 3.0f),
                              Q_ARG(float, 6.0f), Q_ARG(QVector3D, QVector3D(0, 0, -1)),
                              Q_ARG(QVector3D, QVector3D(0, 0, 0)));
    // Waiting here runs the event loop, without which the queued lambdas would not be called.
    QTRY_COMPARE(order.size(), 2);
    QCOMPARE(order, (QList<QString>{"replacing", "finish"}));
    QList<int> shown;
    for (const auto &call : std::as_const(bar.calls))
        shown << call.second;
    // The bar rounds up from float: a stage may show one more.
    QCOMPARE(shown.size(), 5);
    for (int k = 0; k < 5; ++k)
        QVERIFY2(shown.at(k) - 20 * (k + 1) >= 0 && shown.at(k) - 20 * (k + 1) <= 1,
                 qPrintable(QString::number(shown.at(k))));
    const auto info = replacing.first().at(0).value<TrelModelLoader::ModelInfo>();
    QCOMPARE(replacing.first().at(1).value<QList<TrelModelInstance *>>(),
             QList<TrelModelInstance *>{scan.data()});
    QCOMPARE(info._instanceItems.size(), 1);
    // The raw pointer stays valid through info, which holds the shared one; keep info in scope for
    // as long as model is used.
    TrelModelInstance *model = info._instanceItems.first()._instance.data();
    QVERIFY(model);
    Mesh result;
    QVERIFY(TrelModelDataToOffInternal(*scanMeshOf(model), result).ok());
    QVERIFY(trelIsClosed(result));
    QVERIFY(trelBoundsVolume(result));
    QVERIFY(!trelDoesSelfIntersect(result));
    QVERIFY(model->getrevmoveIntersectFaceFlag());
    // Cut at 3 with a base of 6: 7 mm of wall below a cap that rises to 10.
    const QList<QVector3D> &v = *scanMeshOf(model)->getVertexArray();
    float lo = v.first().z(), hi = lo;
    for (const QVector3D &p : v) {
        lo = std::min(lo, p.z());
        hi = std::max(hi, p.z());
    }
    // The cap keeps 10 - 3 = 7 and the wall adds 1 + 6 = 7. Only the span is checked, not the
    // height at which the model stands.
    QVERIFY2(std::abs((hi - lo) - 14) < 1e-3f, qPrintable(QString::number(hi - lo)));
    // The scan stays untouched until the window applies the hand-over.
    QVERIFY(TrelModelInstanceManager::getInstance()->getEntryByInstance(scan.data()));
}

void tst_ScanBase::tiltedPlaneGivesAFlatBase()
{
    MeshWorkerTest::WorkerOnThread w;
    auto scan = scanAddModel(scanDome(false));
    TrelTest::QueuedSpy replacing(w.worker, &TrelModelDataToOffFormat::BoolOperateModelReplacing);
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::reapairScanDentalModelFinsh);
    // A point of exactly zero, as in the test before, leaves the cut at the height argument. This
    // one is barely off zero, so the plane through it decides and the 3.0 has no effect.
    QMetaObject::invokeMethod(w.worker, "repairScanModelAndFairHole", Qt::QueuedConnection,
                              Q_ARG(TrelModelInstance *, scan.data()), Q_ARG(float, 3.0f),
                              Q_ARG(float, 1.0f), Q_ARG(QVector3D, QVector3D(0, 0, -1)),
                              Q_ARG(QVector3D, QVector3D(0, 0, 0.001f)));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(replacing.count(), 1);
    const auto info = replacing.first().at(0).value<TrelModelLoader::ModelInfo>();
    TrelModelInstance *model = info._instanceItems.first()._instance.data();
    // The plane z = 0.001 keeps nearly the whole dome, the ragged edge cut away.
    const QList<QVector3D> &v = *scanMeshOf(model)->getVertexArray();
    float lo = v.first().z(), hi = lo;
    for (const QVector3D &p : v) {
        lo = std::min(lo, p.z());
        hi = std::max(hi, p.z());
    }
    // Above the plane 10 - 0.001 remain, and the wall adds 1 + 1. A cut at 3 would give 7 + 2 = 9
    // instead.
    QVERIFY2(std::abs((hi - lo) - (10 - 0.001f + 2)) < 1e-3f, qPrintable(QString::number(hi - lo)));
}

void tst_ScanBase::listOfTwoScansGivesTwoModels()
{
    TrelProgressRecorder bar;
    MeshWorkerTest::WorkerOnThread w;
    auto first = scanAddModel(scanDome());
    auto second = scanAddModel(scanDome(false, 1));
    TrelTest::QueuedSpy replacing(w.worker, &TrelModelDataToOffFormat::BoolOperateModelReplacing);
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::reapairScanDentalModelFinsh);
    TrelTest::QueuedSpy cannot(w.worker, &TrelModelDataToOffFormat::cannotReapairScanDentalModel);
    const QList<TrelModelInstance *> scans{first.data(), second.data()};
    QMetaObject::invokeMethod(w.worker, "repairScanModelListAndFairHole", Qt::QueuedConnection,
                              Q_ARG(QList<TrelModelInstance *>, scans), Q_ARG(float, 3.0f),
                              Q_ARG(float, 6.0f), Q_ARG(QVector3D, QVector3D(0, 0, -1)),
                              Q_ARG(QVector3D, QVector3D(0, 0, 0)));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(cannot.count(), 0);
    // Both scans are handed over in one signal, with the old instances in the order they were
    // passed in.
    QCOMPARE(replacing.count(), 1);
    QCOMPARE(replacing.first().at(0).value<TrelModelLoader::ModelInfo>()._instanceItems.size(), 2);
    QCOMPARE(replacing.first().at(1).value<QList<TrelModelInstance *>>(), scans);
    // In eighths: 3 N + 2 stages for N scans. The spy hears the finish on the worker's
    // thread, before the bar's queued updates have all been delivered here.
    QTRY_COMPARE(bar.calls.size(), 8);
    QList<int> shown;
    for (const auto &call : std::as_const(bar.calls))
        shown << call.second;
    QCOMPARE(shown.size(), 8);
    // Two scans make 3 x 2 + 2 = 8 stages of 12.5 percent each. The tolerance of 1 lets a half
    // step such as 12.5 show as 12 or 13.
    for (int k = 0; k < 8; ++k)
        QVERIFY2(std::abs(shown.at(k) - 12.5 * (k + 1)) <= 1,
                 qPrintable(QString::number(shown.at(k))));
}

void tst_ScanBase::failuresLeaveTheSceneAsItWas_data()
{
    QTest::addColumn<QSharedPointer<TrelModelData>>("scan");
    QTest::addColumn<float>("cut");
    // The box lies wholly above the cut and has no open border, so there is nothing to wall.
    QTest::newRow("closed model") << MeshToolsTest::box(QVector3D(0, 0, 5), QVector3D(4, 4, 8))
                                  << 3.0f;
    // The dome's top is at 10, so a cut at 30 leaves nothing of it.
    QTest::newRow("scan wholly below the cut") << scanDome() << 30.0f;
    // One triangle: its border has three vertices.
    QTest::newRow("three-vertex border")
        << MeshToolsTest::meshOf({{0, 0, 5}, {4, 0, 5}, {0, 4, 5}}, {0, 1, 2}) << 3.0f;
    // The bad point belongs to both triangles, so neither is usable by itself.
    QTest::newRow("non-finite point") << MeshToolsTest::meshOf(
        {{0, 0, 5}, {4, 0, 5}, {0, 4, float(NAN)}, {4, 4, 5}}, {0, 1, 2, 1, 3, 2})
                                      << 3.0f;
    QTest::newRow("index out of range")
        << MeshToolsTest::meshOf({{0, 0, 5}, {4, 0, 5}, {0, 4, 5}}, {0, 1, 7}) << 3.0f;
}

void tst_ScanBase::failuresLeaveTheSceneAsItWas()
{
    QFETCH(QSharedPointer<TrelModelData>, scan);
    QFETCH(float, cut);
    MeshWorkerTest::WorkerOnThread w;
    // Added by hand and not through scanAddModel(), so the arrays are not rebuilt before the
    // worker receives them.
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(scan);
    TrelModelInstanceManager::getInstance()->addInstanceEntry(instance);
    auto good = scanAddModel(scanDome());
    TrelTest::QueuedSpy replacing(w.worker, &TrelModelDataToOffFormat::BoolOperateModelReplacing);
    TrelTest::QueuedSpy added(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
    QList<QString> order;
    QObject::connect(w.worker, &TrelModelDataToOffFormat::reapairScanDentalModelFinsh, this,
                     [&order](bool ok) { order << (ok ? "finish" : "finish false"); });
    QObject::connect(w.worker, &TrelModelDataToOffFormat::cannotReapairScanDentalModel, this,
                     [&order] { order << "cannot"; });
    // A refusal still reports a finish, and with true; only the signal after it tells that nothing
    // was made. Code listening to the finish alone cannot tell the two outcomes apart.
    const QList<QString> refused{"finish", "cannot"};
    QMetaObject::invokeMethod(w.worker, "repairScanModelAndFairHole", Qt::QueuedConnection,
                              Q_ARG(TrelModelInstance *, instance.data()), Q_ARG(float, cut),
                              Q_ARG(float, 6.0f), Q_ARG(QVector3D, QVector3D(0, 0, -1)),
                              Q_ARG(QVector3D, QVector3D(0, 0, 0)));
    QTRY_COMPARE(order.size(), 2);
    QCOMPARE(order, refused);
    // In a list, one bad scan refuses the whole list.
    order.clear();
    // The good scan comes first, so the bad one turns up after a usable scan in the list, and
    // still no model may be handed over.
    const QList<TrelModelInstance *> scans{good.data(), instance.data()};
    QMetaObject::invokeMethod(w.worker, "repairScanModelListAndFairHole", Qt::QueuedConnection,
                              Q_ARG(QList<TrelModelInstance *>, scans), Q_ARG(float, cut),
                              Q_ARG(float, 6.0f), Q_ARG(QVector3D, QVector3D(0, 0, -1)),
                              Q_ARG(QVector3D, QVector3D(0, 0, 0)));
    QTRY_COMPARE(order.size(), 2);
    QCOMPARE(order, refused);
    QCOMPARE(replacing.count(), 0);
    QCOMPARE(added.count(), 0);
    // The two entries are those of the models added above; a refused repair adds none.
    QCOMPARE(m_stack.count(), 2);
}

// Unlike a refused scan, a null instance gets no reply at all, neither a finish nor a refusal, so
// a caller must not wait for one.
void tst_ScanBase::nullInstanceSaysNothing()
{
    MeshWorkerTest::WorkerOnThread w;
    TrelTest::QueuedSpy finished(w.worker, &TrelModelDataToOffFormat::reapairScanDentalModelFinsh);
    TrelTest::QueuedSpy cannot(w.worker, &TrelModelDataToOffFormat::cannotReapairScanDentalModel);
    TrelTest::QueuedSpy chain(w.worker,
                              &TrelModelDataToOffFormat::unionReapairScanDentalModelFinsh);
    MeshWorkerTest::runOnWorker(w.worker, [&w] {
        w.worker->repairScanModelAndFairHole(nullptr, 3, 6, {0, 0, -1}, {});
        w.worker->repairScanModelHollowSpliteDighole(nullptr, 3, 6, 2, 3, {}, {}, {0, 0, -1}, {});
    });
    // Signals that should not come cannot be waited for, so the events pending in this thread are
    // run once before counting.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count() + cannot.count() + chain.count(), 0);
}

TREL_TEST_GUILESS_MAIN(tst_ScanBase)
#include "tst_scanbase.moc"
