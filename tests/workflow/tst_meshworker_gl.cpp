/*
 * Drives a complete main window through its mesh jobs and checks what they leave in the scene, on
 * the undo stack and in the signals the user interface waits for. Helper functions build small
 * meshes by formula and measure results, such as the number of shells or the loops in a flat
 * section. A typical test makes the window, puts an instance into the shared manager, starts a job
 * on a worker's thread and spins the event loop until a count or signal arrives, because results
 * enter the scene through the GUI thread. Undo and redo then show that a result is one step and
 * that a cancelled or refused chain leaves nothing behind. The scene and support managers are
 * reached as singletons, apart from the window, so they are emptied between tests.
 */
#include "../meshtools/MeshWorkerTestSupport.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "WindowFixture.h"

#include "dental/ui/TrelScanDentalModelReapairForm.h"
#include "meshlib/TrelMeshConversion.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelMeshShells.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportManager.h"
#include "view/TrelWorldView.h"
#include "workflow/TrelMainWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QUndoStack>

#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// Builds a closed cube with one corner at the origin, from eight shared corners and twelve
// triangles. The picked-face list gets one entry per index, 36 in all, not one per triangle; the
// other mesh builders keep the same ratio.
QSharedPointer<TrelModelData> meshWorkerBox(float size)
{
    // The three low bits of the corner number choose x, y and z: corner 5 is binary 101, so it
    // lies at (size, 0, size). The index list below depends on this numbering.
    QList<QVector3D> v;
    for (int i = 0; i < 8; ++i)
        v << QVector3D(i & 1 ? size : 0, i & 2 ? size : 0, i & 4 ? size : 0);
    // Two triangles a side, wound so that their normals point out of the cube: 0, 2, 1 on the
    // bottom gives a normal toward -z. Swapping two indices of a triangle would turn it inward and
    // break the closed orientation.
    const QList<unsigned int> f{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(v));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(f));
    data->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(f.size(), QVector2D()));
    return data;
}

// An open dome with a ragged lower edge: a scan to be based.
QSharedPointer<TrelModelData> meshWorkerScan()
{
    // One apex plus 16 rings of 40 points make 641 vertices. The cap has 40 triangles and the 15
    // bands between rings have 80 each, 1240 together.
    const int rings = 16, around = 40;
    QList<QVector3D> v{QVector3D(0, 0, 10)};
    for (int i = 1; i <= rings; ++i)
        for (int j = 0; j < around; ++j) {
            // The last ring reaches 1.7 rad, a little beyond a quarter turn, so the dome passes
            // its widest point and draws in slightly before it ends.
            const double theta = 1.7 * i / rings, phi = 2 * M_PI * j / around;
            // Just the last ring is shifted, in five waves of 0.5 mm. With 10 * cos(1.7) near
            // -1.29, its edge runs between about -1.79 and -0.79, so the border is not flat.
            const double ragged = i == rings ? 0.5 * std::sin(5 * phi) : 0;
            v << QVector3D(float(12 * std::sin(theta) * std::cos(phi)),
                           float(8 * std::sin(theta) * std::sin(phi)),
                           float(10 * std::cos(theta) + ragged));
        }
    // Rings count from 1 because vertex 0 is the apex. The modulo closes each ring: at(1, 40) is
    // vertex 1 again, so the seam shares its vertices and the open edge at the bottom is the one
    // border.
    const auto at = [](int i, int j) { return unsigned(1 + (i - 1) * around + j % around); };
    QList<unsigned int> f;
    for (int j = 0; j < around; ++j)
        f << 0 << at(1, j) << at(1, j + 1);
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < around; ++j)
            f << at(i, j) << at(i + 1, j) << at(i + 1, j + 1) << at(i, j) << at(i + 1, j + 1)
              << at(i, j + 1);
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(v));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(f));
    data->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(f.size(), QVector2D()));
    return data;
}

// An open dental arch: a half pipe, open below, along a U whose front lies at low y and
// whose legs run toward +y, 60 mm wide; its one border runs round its lower edges and ends.
QSharedPointer<TrelModelData> meshWorkerArch()
{
    // The cross-section is a half ellipse 10 mm wide and 9 mm high, lifted by 1 mm, so the arch
    // spans z from 1 to 10 and x from -30 to 30. The points and cut heights used by the chain
    // tests are chosen against these numbers.
    const float radius = 25, halfWidth = 5, height = 9;
    QList<QVector3D> centre, outward;
    for (int k = 0; k <= 8; ++k) // left leg, downward
        centre << QVector3D(-radius, 20 - 2.5f * k, 0);
    // The first and last angles are left out because the legs already end at (-25, 0) and (25, 0);
    // a repeated centre point would give triangles without area. Half way, at k = 12, the point is
    // (0, -25). Legs and front together give 9 + 23 + 9 = 41 centre points.
    for (int k = 1; k < 24; ++k) { // the front, from left to right
        const double a = M_PI + M_PI * k / 24;
        centre << QVector3D(float(radius * std::cos(a)), float(radius * std::sin(a)), 0);
    }
    for (int k = 0; k <= 8; ++k) // right leg, upward
        centre << QVector3D(radius, 2.5f * k, 0);
    // Finds the direction from the centre line to the outer side of the U. On the legs it is
    // straight along x, on the front it is radial; at y = 0 both rules give the same direction, so
    // the cross-sections turn without a jump.
    for (qsizetype k = 0; k < centre.size(); ++k) {
        const QVector3D p = centre.at(k);
        outward << (qAbs(p.y()) < 1e-4f || p.y() > 0 ? QVector3D(p.x() > 0 ? 1 : -1, 0, 0)
                                                     : QVector3D(p.x(), p.y(), 0).normalized());
    }
    const int across = 12;
    QList<QVector3D> v;
    for (qsizetype k = 0; k < centre.size(); ++k)
        for (int a = 0; a <= across; ++a) {
            // t runs from the outer lower edge (a = 0) over the crest (a = 6, z = 10) to the inner
            // lower edge (a = 12). Both edges lie at z = 1, which leaves the underside open.
            const double t = M_PI * a / across;
            v << centre.at(k) + outward.at(k) * float(halfWidth * std::cos(t))
                     + QVector3D(0, 0, float(height * std::sin(t)) + 1.0f);
        }
    // Vertices are stored section by section, 13 to a section, so at(2, 3) is 29. Unlike the
    // dome's rings nothing wraps round here: the last section is not joined to the first, and both
    // ends of the pipe stay open.
    const auto at = [](qsizetype k, int a) { return unsigned(k * (across + 1) + a); };
    QList<unsigned int> f;
    for (qsizetype k = 0; k + 1 < centre.size(); ++k)
        for (int a = 0; a < across; ++a)
            f << at(k, a) << at(k, a + 1) << at(k + 1, a + 1) << at(k, a) << at(k + 1, a + 1)
              << at(k + 1, a);
    // Faces out of the pipe: away from its centre line.
    const QVector3D n = QVector3D::crossProduct(v[f[1]] - v[f[0]], v[f[2]] - v[f[0]]);
    // The first triangle decides for the whole mesh, because all of them are built in the same
    // order along one continuous strip. With the present numbers its normal points toward the
    // centre line, so the test holds and each triangle has two corners swapped.
    if (QVector3D::dotProduct(n, v[f[0]] - centre.first()) < 0)
        for (qsizetype t = 0; t < f.size(); t += 3)
            std::swap(f[t + 1], f[t + 2]);
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(v));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(f));
    data->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(f.size(), QVector2D()));
    return data;
}

// Sends a visitor through the instance and returns the mesh it picked up. Callers dereference the
// result at once, so the instance must already have a mesh as its child.
TrelModelData *meshWorkerMeshOf(TrelModelInstance *instance)
{
    TrelGetModelDataVisitor visitor;
    instance->accept(visitor);
    return visitor.modelData();
}

// The pieces a mesh falls into, its triangles joined through shared corners.
int meshWorkerShells(const TrelModelData &mesh)
{
    // Needs the vertex count as well as the indices, since the indices alone do not tell how many
    // corners the mesh has.
    return trelShellCount(*mesh.getIndexArray(), mesh.getVertexArray()->size());
}

// The closed loops in which the plane z cuts the model's surface, in the tray's frame.
int meshWorkerSectionLoops(TrelModelInstance *instance, float z)
{
    // Cuts each triangle into at most one line segment and joins segments that share an end; the
    // connected groups are the loops. The vertices are mapped to world coordinates first because z
    // is a height above the tray, while the mesh keeps its own frame.
    const TrelModelData &mesh = *meshWorkerMeshOf(instance);
    QMatrix4x4 toWorld;
    instance->computeLocalToWorldMatrix(toWorld);
    QList<QVector3D> w;
    for (const QVector3D &p : *mesh.getVertexArray())
        w << toWorld.map(p);
    const QList<unsigned int> &idx = *mesh.getIndexArray();
    using Key = std::array<long long, 2>;
    // A union-find forest over the cut points: each point maps to its parent, and a point that is
    // its own parent is the root of one group.
    std::map<Key, Key> parent;
    // Walks up to the root and shortens the path on the way by pointing each visited entry at its
    // grandparent. The key must already be in the map, as at() throws otherwise.
    const auto find = [&parent](Key k) {
        while (parent.at(k) != k)
            k = parent.at(k) = parent.at(parent.at(k));
        return k;
    };
    // Edges are cut the same way from both sides: their ends in one order.
    const auto crossing = [&z](QVector3D a, QVector3D b) {
        if (std::make_tuple(a.x(), a.y(), a.z()) > std::make_tuple(b.x(), b.y(), b.z()))
            std::swap(a, b);
        // The divisor cannot be zero, because an edge gets here just when one end is below z and
        // the other is not. For ends at heights 0 and 10 and z = 0.5, t is 0.05.
        const double t = (double(z) - a.z()) / (double(b.z()) - a.z());
        // Coordinates are rounded to whole steps of 0.0001, so that points from neighbouring
        // triangles compare equal as map keys. Cut points that fall on the same step merge, and so
        // would loops that touch there.
        return Key{std::llround((a.x() + t * (b.x() - a.x())) * 1e4),
                   std::llround((a.y() + t * (b.y() - a.y())) * 1e4)};
    };
    for (qsizetype t = 0; t + 2 < idx.size(); t += 3) {
        QList<Key> ends;
        for (int e = 0; e < 3; ++e) {
            const QVector3D a = w[idx[t + e]], b = w[idx[t + (e + 1) % 3]];
            // The strict comparison puts a corner lying exactly at z on the upper side. A triangle
            // therefore has either no crossing edge or exactly two, and a corner in the plane
            // cannot be counted twice.
            if ((a.z() < z) != (b.z() < z))
                ends << crossing(a, b);
        }
        if (ends.size() != 2)
            continue;
        for (const Key &k : ends)
            parent.emplace(k, k);
        // Hangs the root of one end under the root of the other. If both ends are in one group
        // already, as with the segment that closes a loop, the root is set to itself and nothing
        // changes.
        parent[find(ends[0])] = find(ends[1]);
    }
    // Each group has exactly one root, so counting roots counts loops. A 10 mm box cut at z = 5
    // gives eight segments, two on each side face, that join into one loop.
    int loops = 0;
    for (const auto &[key, up] : parent)
        loops += key == up ? 1 : 0;
    return loops;
}

} // namespace

// Qt Test runs the private slots in the order declared, calls initTestCase once, and calls cleanup
// after each test function and each data row. Helpers are kept out of the slots section, otherwise
// they would run as tests.
class tst_MeshWorkerWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void workerRunsOnItsToolThread();
    void rowsAreRecorded();
    void languageAndCancelReachTheWorker();
    void resultIsOneUndoStep();
    void replacingResultIsOneUndoStep();
    void closingDuringAJobWaits();
    void scanIsReplacedByItsModelInOneStep();
    void chainWithoutFurtherStepEndsTheOperation();
    void chainGivesOneBasedModelAfterACancel();
    void chainCancelledInsideAStep_data();
    void chainCancelledInsideAStep();
    void closingDuringTheChainEndsSoon();
    void chainRefusesWhatItCannotBase_data();
    void chainRefusesWhatItCannotBase();

private:
    void makeWidget();
    TrelModelInstance *addScan(const QSharedPointer<TrelModelData> &mesh);
    // The view's click in the chain mode, with split and honeycomb base ticked.
    void startChain(TrelModelInstance *scan, float clickZ,
                    const QList<bool> &flags = {false, false, true, true});
    // Empty between tests. The closing tests reset it themselves, so that the window's destructor
    // runs inside the test and can be checked.
    std::unique_ptr<TrelMainWidget> m_widget;
};

void tst_MeshWorkerWindow::initTestCase()
{
    TrelWindowFixture::prepare();
}

void tst_MeshWorkerWindow::makeWidget()
{
    m_widget = TrelWindowFixture::shownWidget();
    QVERIFY(m_widget);
}

// Runs after failed tests too. The scene and its supports are emptied while the window is normally
// still there, then the window goes. After a closing test the pointer is already empty and the
// reset does nothing.
void tst_MeshWorkerWindow::cleanup()
{
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelSupportManager::getInstance()->releaseSupports();
    m_widget.reset();
}

void tst_MeshWorkerWindow::workerRunsOnItsToolThread()
{
    makeWidget();
    TrelModelDataToOffFormat *worker = m_widget->jobs().meshWorker();
    QVERIFY(worker);
    const QList<QThread *> threads = m_widget->jobs().toolThreads();
    // indexOf gives -1 for a thread that is not in the list, which the next check catches before
    // the position is compared with the end.
    const int at = int(threads.indexOf(worker->thread()));
    QVERIFY(at >= 0);
    // Before the hollowing worker's thread, the last of the list.
    QVERIFY(at < threads.size() - 1);
    QVERIFY(worker->thread()->isRunning());
    QCOMPARE(worker->worldView, m_widget->view());
    QCOMPARE(worker->getModelInstanceManager(), m_widget->getModelInstanceManager());
    QVERIFY(m_widget->getModelInstanceManager()->meshToolHooks());
    // The view's own worker stays on the GUI thread.
    QVERIFY(m_widget->view()->meshProcessingWorker());
    QCOMPARE(m_widget->view()->meshProcessingWorker()->thread(), QThread::currentThread());
}

void tst_MeshWorkerWindow::rowsAreRecorded()
{
    makeWidget();
    QVERIFY(m_widget->wiring().madeRows().contains(51));
    QVERIFY(!m_widget->wiring().skippedRows().contains(51));
    // Rows that were not made are left out, and group and row are run together, so group D with
    // row 3 becomes "D3". The check below asks just for presence and not for order, which leaves
    // room for more rows.
    QStringList made;
    for (const TrelWiringRecord::FrameRow &row : m_widget->wiring().frameRows())
        if (row.made)
            made << QStringLiteral("%1%2").arg(row.group).arg(row.row);
    // Other tools' rows come between these as their objects arrive.
    for (const QString &key : QStringList{
             "D3", "D4", "D5", "D6", "D9", "K3", "M9", "G1",  "G2",  "L6",  "I2",  "F1",  "F5",
             "F7", "F8", "F9", "F2", "F3", "F4", "F6", "F10", "L8",  "D12", "D11", "E1",  "E2",
             "L5", "E3", "E4", "E5", "E6", "E8", "E9", "E10", "D10", "D13", "D14", "D15", "D16",
             "C2", "B1", "B2", "B4", "B3", "B6", "B5", "B7",  "B8",  "B10", "I1"})
        QVERIFY2(made.contains(key), qPrintable(key));
}

void tst_MeshWorkerWindow::languageAndCancelReachTheWorker()
{
    makeWidget();
    TrelModelDataToOffFormat *worker = m_widget->jobs().meshWorker();
    QVERIFY(!worker->isCancelRequested());
    // The flag is read straight after the call, with no event loop between, so the cancel must
    // reach the worker directly. A queued cancel would wait behind the running job and could not
    // stop it.
    m_widget->cancelAllStuff();
    QVERIFY(worker->isCancelRequested());
    // The language switch reaches the worker queued, between its jobs.
    QString caption;
    m_widget->retranslateUi(QString());
    // The caption is read on the worker's own thread, behind the queued language change, and not
    // across threads.
    MeshWorkerTest::runOnWorker(worker, [&] { caption = worker->captionAddingLabel(); });
    QCOMPARE(caption, QStringLiteral("Adding Label..."));
}

void tst_MeshWorkerWindow::resultIsOneUndoStep()
{
    makeWidget();
    TrelModelDataToOffFormat *worker = m_widget->jobs().meshWorker();
    QUndoStack *stack = m_widget->undoRedoStack();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    const int before = stack->count();
    // The result is handed over from the worker's thread, and the GUI thread can take it just
    // while its event loop runs. That is why the next line polls instead of comparing once.
    MeshWorkerTest::runOnWorker(worker, [&] { worker->deliverResults({meshWorkerBox(10)}, {}); });
    QTRY_COMPARE(manager->getAllInstances().size(), 1);
    TrelModelInstance *added = manager->getAllInstances().first();
    QCOMPARE(added->getName(), QStringLiteral("untitled"));
    QVERIFY(std::abs(added->getBoundingBox().zMin()) < 1e-3f);
    QCOMPARE(manager->getSelectedInstance(), QList<TrelModelInstance *>{added});
    QCOMPARE(stack->count(), before + 1);
    stack->undo();
    QCOMPARE(manager->getAllInstances().size(), 0);
}

void tst_MeshWorkerWindow::replacingResultIsOneUndoStep()
{
    makeWidget();
    TrelModelDataToOffFormat *worker = m_widget->jobs().meshWorker();
    QUndoStack *stack = m_widget->undoRedoStack();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    auto mesh = meshWorkerBox(8);
    TrelMeshPreparation::rebuildArrays(*mesh);
    // The test keeps its own shared pointer, so the source stays alive while it is out of the
    // scene and its address can still be compared after undo.
    auto source = QSharedPointer<TrelModelInstance>::create();
    source->addChild(mesh);
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = source;
    manager->addInstanceEntryListWithoutLocation({entry});
    // Taken once the instance is in the scene, as the place that undo must restore.
    const QVector3D place = source->getPosition();
    // An instance that never enters the scene. Naming it among the sources shows that a source no
    // longer present neither stops the replacement nor adds a second undo step.
    auto gone = QSharedPointer<TrelModelInstance>::create();
    const int before = stack->count();

    MeshWorkerTest::runOnWorker(worker, [&] {
        worker->deliverResults({meshWorkerBox(12)}, {}, {source.data(), gone.data()});
    });
    QTRY_COMPARE(stack->count(), before + 1);
    QCOMPARE(manager->getAllInstances().size(), 1);
    QVERIFY(manager->getAllInstances().first() != source.data());

    // Undo has to bring back the same object and not a copy, since other parts of the scene refer
    // to instances by address; redo then has to remove it again.
    stack->undo();
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{source.data()});
    QCOMPARE(source->getPosition(), place);
    stack->redo();
    QCOMPARE(manager->getAllInstances().size(), 1);
    QVERIFY(manager->getAllInstances().first() != source.data());
}

void tst_MeshWorkerWindow::closingDuringAJobWaits()
{
    makeWidget();
    TrelModelDataToOffFormat *worker = m_widget->jobs().meshWorker();
    auto mesh = meshWorkerBox(8);
    auto source = QSharedPointer<TrelModelInstance>::create();
    source->addChild(mesh);
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = source;
    m_widget->getModelInstanceManager()->addInstanceEntryListWithoutLocation({entry});

    // A job that asks the scene for a snapshot while the window closes: it gives the call up.
    std::atomic<bool> ran{false};
    // The worker lives on another thread, so the call is queued there and returns at once. The 50
    // ms sleep lets the reset below begin first, so that takeSources asks a GUI thread that is
    // busy closing.
    QMetaObject::invokeMethod(worker, [worker, &ran, instance = source.data()] {
        QThread::msleep(50);
        worker->takeSources({instance});
        ran = true;
    });
    // The destructor must not return before the job has ended: the job holds a reference to a
    // local variable and a plain pointer to the source. The check on ran proves that it waited and
    // that the job did not hang.
    m_widget.reset();
    QVERIFY(ran);
}

void tst_MeshWorkerWindow::scanIsReplacedByItsModelInOneStep()
{
    makeWidget();
    QUndoStack *stack = m_widget->undoRedoStack();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    auto mesh = meshWorkerScan();
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto scan = QSharedPointer<TrelModelInstance>::create();
    scan->addChild(mesh);
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = scan;
    manager->addInstanceEntryListWithoutLocation({entry});
    TrelSupportManager *supports = TrelSupportManager::getInstance();
    // Gives the scan an empty support group and list, enough to see whether supports are removed
    // and restored together with their instance.
    supports->internalAddSupportByInstance(
        {{scan.data(), QSharedPointer<TrelGroup>::create()}},
        {{scan.data(), QSharedPointer<TrelSupportList>::create()}});
    QVERIFY(supports->getAllSupportGroups().contains(scan.data()));
    const int before = stack->count();
    // The spies are set up before the job starts, because they record just what is emitted after
    // their construction.
    QSignalSpy reclick(m_widget->meshTools(), &TrelMeshTools::canReclickReapairScanDentalModel);
    QSignalSpy ended(m_widget->meshTools(), &TrelMeshTools::endUIset);
    QSignalSpy busy(m_widget->meshTools(), &TrelMeshTools::setUIstate);

    m_widget->meshTools()->onSelectScanModelForReapair(scan.data(), 3, 6, QVector3D(0, 0, -1),
                                                       QVector3D());
    // Compared without waiting: the interface must be marked busy before the call returns, or a
    // second click could start another job.
    QCOMPARE(busy.count(), 1);
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.first().at(0).toBool(), true);
    QCOMPARE(reclick.count(), 1);
    QCOMPARE(stack->count(), before + 1);
    QCOMPARE(manager->getAllInstances().size(), 1);
    QVERIFY(manager->getAllInstances().first() != scan.data());
    QVERIFY(!supports->getAllSupportGroups().contains(scan.data()));
    // The single undo step has to cover both changes, the swapped model and the removed supports.
    // Two steps would leave the scan without its supports here.
    stack->undo();
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{scan.data()});
    QVERIFY(supports->getAllSupportGroups().contains(scan.data()));
}

void tst_MeshWorkerWindow::chainWithoutFurtherStepEndsTheOperation()
{
    makeWidget();
    // The view's plane buttons reach the hidden scan panel.
    QVERIFY(!m_widget->wiring().skippedRows().contains(106));
    auto *form = m_widget->findChild<TrelScanDentalModelReapairForm *>();
    QVERIFY(form && form->isHidden());
    emit m_widget->view()->sig_ActivatePlaneAdjustbtn(true);
    QVERIFY(form->form().confirmPlaneBtn->isEnabled());

    QSignalSpy reclick(m_widget->meshTools(), &TrelMeshTools::canReclickReapairScanDentalModel);
    QSignalSpy ended(m_widget->meshTools(), &TrelMeshTools::endUIset);
    QSignalSpy hollow(m_widget->meshTools(), &TrelMeshTools::unionHollow);
    QSignalSpy split(m_widget->meshTools(), &TrelMeshTools::unionSplite);
    // Any recognisable value serves; it is compared at the far end of the split signal to show
    // that the points pass through unchanged.
    QList<QVector3D> points{QVector3D(1, 2, 3)};
    // Of the four options just the last, the honeycomb base, is ticked. It does not start a step
    // on its own, so neither hollowing nor splitting is asked for and the operation ends at once.
    m_widget->meshTools()->onUnionReapairScanDentalModelFinsh(nullptr, {false, false, false, true},
                                                              2, 4, points);
    QCOMPARE(reclick.count(), 1);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(hollow.count() + split.count(), 0);
    // The split goes on when it is the first step ticked.
    m_widget->meshTools()->onUnionReapairScanDentalModelFinsh(nullptr, {false, false, true, false},
                                                              2, 4, points);
    // The end signal stays at one from the first call: once a split has been asked for, the
    // operation is still running and the interface must not be released yet.
    QCOMPARE(split.count(), 1);
    QCOMPARE(split.first().at(4).value<QList<QVector3D>>(), points);
    QCOMPARE(ended.count(), 1);
}

// Puts a mesh into the scene as the scan to work on. The local shared pointers end here, so the
// returned address is valid as long as the scene's entry, or an undo step that took the scan out,
// keeps the instance.
TrelModelInstance *tst_MeshWorkerWindow::addScan(const QSharedPointer<TrelModelData> &mesh)
{
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto scan = QSharedPointer<TrelModelInstance>::create();
    scan->addChild(mesh);
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = scan;
    m_widget->getModelInstanceManager()->addInstanceEntryListWithoutLocation({entry});
    return scan.data();
}

// Emits the view's signal and returns while the chain is still running, so a caller can cancel
// straight afterwards or wait on a spy.
void tst_MeshWorkerWindow::startChain(TrelModelInstance *scan, float clickZ,
                                      const QList<bool> &flags)
{
    // The three teeth points: the right leg, the left leg, the front.
    QList<QVector3D> points{{25, 10, 9}, {-25, 10, 9}, {0, -25, 9}};
    emit m_widget->view()->unionScanRepairHollowSpiliteDigHole(scan, clickZ, 6, 2, 4, points, flags,
                                                               QVector3D(0, 0, -1), QVector3D());
}

void tst_MeshWorkerWindow::chainGivesOneBasedModelAfterACancel()
{
    makeWidget();
    QUndoStack *stack = m_widget->undoRedoStack();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    TrelModelInstance *scan = addScan(meshWorkerArch());
    // A copy to compare with later. QList shares its data until one side writes, so a chain that
    // changed the scan's vertices would leave this list as it was.
    const QList<QVector3D> scanVertices = *meshWorkerMeshOf(scan)->getVertexArray();
    TrelModeSpliteHelper *splitHelper = m_widget->jobs().splitHelper();
    QVERIFY(splitHelper);
    QSignalSpy ended(splitHelper, &TrelModeSpliteHelper::unionSpliteEnded);
    // Emitted on the GUI thread once the chain's last result is in the scene.
    QSignalSpy reclick(m_widget->meshTools(), &TrelMeshTools::canReclickReapairScanDentalModel);
    QSignalSpy noBase(splitHelper, &TrelModeSpliteHelper::addBaseFailed);
    QSignalSpy failed(m_widget->jobs().meshWorker(),
                      &TrelModelDataToOffFormat::cannotReapairScanDentalModel);
    const int before = stack->count();

    // The progress bar's cancel while the base is made: no further step starts, and the
    // chain is taken back whole, with nothing of it left to redo.
    startChain(scan, 3);
    m_widget->cancelAllStuff();
    QTRY_COMPARE_WITH_TIMEOUT(reclick.count(), 1, 60000);
    QCOMPARE(ended.count(), 0);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{scan});
    QCOMPARE(*meshWorkerMeshOf(scan)->getVertexArray(), scanVertices);
    // The index is compared and not the count, because an undone command stays on the stack above
    // the index until something is pushed or redone.
    QCOMPARE(stack->index(), before);
    // Nothing of the chain to redo: the redo that reaches its step drops it.
    stack->redo();
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{scan});
    QCOMPARE(stack->count(), before);

    // The same options on the same scan give the same model every time.
    int triangles = -1;
    // Each run ends with an undo, so the next starts from the same scan, and its push discards the
    // undone step. The stack therefore holds before + 1 commands in each run, not one more each
    // time.
    for (int run = 0; run < 5; ++run) {
        startChain(scan, 3);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), run + 1, 60000);
        // One ahead of the other counter, because the cancelled chain already gave one reclick but
        // no end of a split. In run 2 the values are 3 and 4.
        QTRY_COMPARE(reclick.count(), run + 2);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(noBase.count(), 0);
        QCOMPARE(manager->getAllInstances().size(), 1);
        TrelModelInstance *model = manager->getAllInstances().first();
        QVERIFY(model != scan);
        // One closed solid, not marked for repair.
        Mesh solid;
        QVERIFY(TrelModelDataToOffInternal(*meshWorkerMeshOf(model), solid).ok());
        QVERIFY(trelIsClosed(solid));
        QVERIFY(trelBoundsVolume(solid));
        QVERIFY(!model->getNeedRepairTopoFlag());
        // Sockets and label joined to it: nothing loose on the tray.
        QCOMPARE(meshWorkerShells(*meshWorkerMeshOf(model)), 1);
        // On the tray; below the model the base is a lattice, not a plate: its openings
        // are loops of their own.
        QVERIFY(std::abs(model->getBoundingBox().zMin()) < 1e-3f);
        // The cut lies 0.5 mm above the tray, through the base and below the model. The outline
        // alone would give few loops; eight or more show that there are openings in it.
        const int loops = meshWorkerSectionLoops(model, 0.5f);
        QVERIFY2(loops >= 8, qPrintable(QStringLiteral("run %1: %2 loops").arg(run).arg(loops)));
        const int count = int(meshWorkerMeshOf(model)->getIndexArray()->size() / 3);
        // The first run just records its triangle count, and later runs have to match the one
        // before.
        if (run > 0)
            QCOMPARE(count, triangles);
        // Updated after the comparison, otherwise a run would be compared with itself.
        triangles = count;
        // One undo step takes the whole chain back to the scan.
        QCOMPARE(stack->count(), before + 1);
        stack->undo();
        QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{scan});
        QCOMPARE(*meshWorkerMeshOf(scan)->getVertexArray(), scanVertices);
    }
}

void tst_MeshWorkerWindow::chainCancelledInsideAStep_data()
{
    // The number selects where the test function places its cancel; there, 1 and 2 also replace
    // the base or label source.
    QTest::addColumn<int>("step");
    // The progress bar's cancel as the scan's base is made (the job polls it between its
    // stages), while the honeycomb base is computed, and while its label is joined: each
    // leaves the scan as it was, with nothing of the chain to undo or redo and no warning.
    QTest::newRow("the scan's base") << 0;
    QTest::newRow("the honeycomb base") << 1;
    QTest::newRow("the label") << 2;
    // Hollowing first: the cancel as its step is asked for, before it starts.
    QTest::newRow("the hollow") << 3;
}

void tst_MeshWorkerWindow::chainCancelledInsideAStep()
{
    QFETCH(int, step);
    makeWidget();
    QUndoStack *stack = m_widget->undoRedoStack();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    TrelModelInstance *scan = addScan(meshWorkerArch());
    const QList<QVector3D> scanVertices = *meshWorkerMeshOf(scan)->getVertexArray();
    TrelModeSpliteHelper *splitHelper = m_widget->jobs().splitHelper();
    // Fetched before the chain starts, as the sources have to be in place when the split step asks
    // for them.
    QVERIFY(splitHelper);
    // The cancel, pressed on the GUI thread while the split thread is inside the step.
    std::atomic<int> sourcesAsked{0};
    // The blocking call holds the split thread until the GUI thread has carried out the cancel, so
    // the step goes on with the cancel surely set. It depends on the GUI thread running its event
    // loop in the wait below, and would deadlock if called from the GUI thread itself.
    const auto cancelFromStep = [this, &sourcesAsked] {
        ++sourcesAsked;
        QMetaObject::invokeMethod(
            m_widget.get(), [this] { m_widget->cancelAllStuff(); }, Qt::BlockingQueuedConnection);
    };
    TrelModeSpliteHelper::BaseSource base;
    TrelModeSpliteHelper::LabelSource label;
    // The source still returns a usable box after the cancel. A chain that looked at the result
    // alone and not at the cancel flag would carry on with it, and the checks below would fail.
    if (step == 1)
        base = [&](TrelModelInstance *) {
            cancelFromStep();
            return QList<QSharedPointer<TrelModelData>>{meshWorkerBox(20)};
        };
    // The base comes back without a cancel, so the chain gets as far as the label. The label
    // source then cancels and returns no mesh, which must be treated as a cancel and not reported
    // as a failure.
    if (step == 2) {
        base = [](TrelModelInstance *) {
            return QList<QSharedPointer<TrelModelData>>{meshWorkerBox(20)};
        };
        label = [&](const QString &) {
            cancelFromStep();
            return QSharedPointer<TrelModelData>();
        };
    }
    splitHelper->setUnionSourcesForTest(base, label);
    // The sources refer to local variables of this function, and a failed check returns early. The
    // guard is declared after them, so it removes the sources from the helper before those
    // variables are destroyed.
    const auto restore
        = qScopeGuard([splitHelper] { splitHelper->setUnionSourcesForTest(nullptr, nullptr); });
    TrelScriptedDialogs dialogs;
    QSignalSpy reclick(m_widget->meshTools(), &TrelMeshTools::canReclickReapairScanDentalModel);
    QSignalSpy ended(splitHelper, &TrelModeSpliteHelper::unionSpliteEnded);
    QSignalSpy based(m_widget->jobs().meshWorker(),
                     &TrelModelDataToOffFormat::unionReapairScanDentalModelFinsh);
    const int before = stack->count();
    QMetaObject::Connection hollowing;
    // Cancels from within the signal that asks for hollowing. For the other steps the connection
    // stays empty and disconnecting it later has no effect.
    if (step == 3)
        hollowing = connect(m_widget->meshTools(), &TrelMeshTools::unionHollow, this,
                            [this] { m_widget->cancelAllStuff(); });
    startChain(scan, 3,
               step == 3 ? QList<bool>{true, false, true, true}
                         : QList<bool>{false, false, true, true});
    // The cancel comes from the GUI thread right after the start, with no event loop run in
    // between.
    if (step == 0)
        m_widget->cancelAllStuff();
    QTRY_COMPARE_WITH_TIMEOUT(reclick.count(), 1, 60000);
    // The scan's base hands no model on once cancelled; the split step's run ends.
    QCOMPARE(based.count(), 1);
    // A null model marks the cancelled base. In cases 1 to 3 the base was finished before the
    // cancel, so a model is handed on.
    QCOMPARE(based.first().at(0).value<TrelModelInstance *>() == nullptr, step == 0);
    disconnect(hollowing);
    // The split step runs, and so ends, just in cases 1 and 2. Case 0 stops before it and case 3
    // stops at hollowing, so no source is asked in either.
    QCOMPARE(ended.count(), step == 0 || step == 3 ? 0 : 1);
    QCOMPARE(int(sourcesAsked), step == 1 || step == 2 ? 1 : 0);
    // The text is built with its own test for an empty list, since the message can be evaluated
    // even when the check passes and first() needs an element.
    QVERIFY2(dialogs.messages.isEmpty(),
             qPrintable(dialogs.messages.isEmpty() ? QString() : dialogs.messages.first().text));
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{scan});
    QCOMPARE(*meshWorkerMeshOf(scan)->getVertexArray(), scanVertices);
    QCOMPARE(stack->index(), before);
    stack->redo();
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{scan});

    // The next chain is not cancelled by the last one's cancel.
    splitHelper->setUnionSourcesForTest(nullptr, nullptr);
    startChain(scan, 3);
    QTRY_COMPARE_WITH_TIMEOUT(reclick.count(), 2, 60000);
    QCOMPARE(dialogs.messages.size(), 0);
    QCOMPARE(manager->getAllInstances().size(), 1);
    QVERIFY(manager->getAllInstances().first() != scan);
    QCOMPARE(meshWorkerShells(*meshWorkerMeshOf(manager->getAllInstances().first())), 1);
    stack->undo();
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{scan});
}

void tst_MeshWorkerWindow::closingDuringTheChainEndsSoon()
{
    makeWidget();
    TrelModelInstance *scan = addScan(meshWorkerArch());
    QSignalSpy based(m_widget->jobs().meshWorker(),
                     &TrelModelDataToOffFormat::unionReapairScanDentalModelFinsh);
    startChain(scan, 3);
    // Into the split step's booleans.
    QTRY_COMPARE_WITH_TIMEOUT(based.count(), 1, 30000);
    // Keeps the event loop running, so the step that follows the base can be asked for and get
    // under way before the window closes.
    QTest::qWait(100);
    QElapsedTimer closing;
    closing.start();
    m_widget.reset();
    // The limit is on the destructor: it has to interrupt the running step, not wait for its
    // result.
    QVERIFY2(closing.elapsed() < 1000, qPrintable(QString::number(closing.elapsed())));
}

// Both rows use the same three teeth points and options; the mesh and the cut height decide which
// step refuses, and the message tells which one it was.
void tst_MeshWorkerWindow::chainRefusesWhatItCannotBase_data()
{
    QTest::addColumn<bool>("small");
    QTest::addColumn<float>("clickZ");
    QTest::addColumn<QString>("message");
    // 20 mm across: the sockets cannot stand on it. The steps before the base are taken
    // back with it.
    QTest::newRow("too small for the base")
        << true << 5.0f << QStringLiteral("The base could not be added. Please try again.");
    // Cut above its top: nothing is left to base.
    QTest::newRow("a cut above the whole scan")
        << false << 40.0f << QStringLiteral("Repair Failed. Please try another position.");
}

void tst_MeshWorkerWindow::chainRefusesWhatItCannotBase()
{
    QFETCH(bool, small);
    QFETCH(float, clickZ);
    QFETCH(QString, message);
    const QSharedPointer<TrelModelData> mesh = small ? meshWorkerBox(20) : meshWorkerArch();
    makeWidget();
    QUndoStack *stack = m_widget->undoRedoStack();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    TrelModelInstance *scan = addScan(mesh);
    const QList<QVector3D> vertices = *meshWorkerMeshOf(scan)->getVertexArray();
    const int before = stack->count();
    TrelScriptedDialogs dialogs;
    QSignalSpy reclick(m_widget->meshTools(), &TrelMeshTools::canReclickReapairScanDentalModel);
    QSignalSpy ended(m_widget->meshTools(), &TrelMeshTools::endUIset);
    startChain(scan, clickZ);
    // Waits for the warning first, then for the tool to be ready again. The count must be exactly
    // one, so a refusal in one step must not cause a second message from a later step.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.messages.size(), 1, 30000);
    QCOMPARE(dialogs.messages.first().text, message);
    QTRY_COMPARE(reclick.count(), 1);
    // The scan as it was, nothing of the chain to redo, and the tool ready again.
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{scan});
    QCOMPARE(*meshWorkerMeshOf(scan)->getVertexArray(), vertices);
    QVERIFY(stack->index() >= before);
    stack->redo();
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{scan});
    // The redo must not bring the tool's ready signal a second time, which would mean that part of
    // the chain had run again.
    QCOMPARE(reclick.count(), 1);
    QVERIFY(ended.count() >= 1);
    // Looks at the last end signal, because more than one may come; its argument has to be true,
    // as after a successful repair.
    QCOMPARE(ended.last().at(0).toBool(), true);
}

// Supplies the program's entry point for this class. The moc output is included after it because a
// class with Q_OBJECT defined in a source file needs its generated code in the same translation
// unit.
TREL_TEST_WIDGETS_MAIN(tst_MeshWorkerWindow)
#include "tst_meshworker_gl.moc"
