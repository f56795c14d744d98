#include "SliceTestScene.h"
#include "SliceTestShapes.h"
#include "TrelTestMain.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scenegraph/TrelProgressHandler.h"
#include "slice/TrelLayerFilter.h"
#include "slice/TrelSliceWoker.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QUndoStack>

#include <atomic>
#include <cmath>
#include <functional>

using namespace SliceTest;

namespace {

// Stands in for the main window's progress bar. It lives in the worker thread, so the
// job's progress handler calls it directly and a hook can act at an exact point of a job.
class Probe : public QObject
{
    Q_OBJECT
public:
    struct Value
    {
        QString caption;
        int percent = 0;
    };

    QList<Value> values() const
    {
        QMutexLocker lock(&m_mutex);
        return m_values;
    }

    std::function<void(const QString &, int)> hook;

public slots:
    void setInfo(const QString &caption, int percent)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_values.append({caption, percent});
        }
        if (hook)
            hook(caption, percent);
    }
    void setCloseBtnshow(bool) {}

private:
    mutable QMutex m_mutex;
    QList<Value> m_values;
};

// The GUI side: asks for slicing as the right-hand panel does and receives the outcome.
class Panel : public QObject
{
    Q_OBJECT
signals:
    void slicingModel(Profile profile);
    void finished(SliceInfo info);
    void failed(int code);
};

// Swallows the worker's snapshot request, as a GUI thread that never gets to it.
class SnapshotBlocker : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MetaCall)
            return false;
        seen = true;
        return true;
    }
    bool seen = false;
};

Profile profile(double thickness = 0.05)
{
    Profile p;
    p.name = QStringLiteral("test");
    SliceParameter &s = p.slice;
    s.thickness = thickness;
    s.offset_x = s.offset_y = s.offset_z = 1.0f;
    s.bottom_layers = 3;
    s.exposure = 2000;
    s.exposure_bottom = 20000;
    s.cooldown = 500;
    s.cooldown_bottom = 1000;
    s.speed = 300;
    s.speed_bottom = 120;
    s.height = 6;
    s.height_bottom = 8;
    return p;
}

// A 10 mm cube standing on the tray at x 2..12, y -3..7, its mesh centred as the
// model loader leaves it.
QSharedPointer<TrelModelInstance> trayCube(QSharedPointer<TrelModelData> data = {})
{
    return placed(data ? data : modelData(cube({-5, -5, -5}, 10)), {7, 2, 5});
}

void checkCubeLayers(const SliceInfo &info)
{
    QCOMPARE(info.layerCount, 200);
    QCOMPARE(info.layers.size(), 200);
    QCOMPARE(info.printHeight, 10.0f);
    QVERIFY(!info.emptyLayerFound);
    QVERIFY(std::abs(info.volume - 1.0f) < 1e-4f);
    // KOVA: 3840 x 2400 pixels of 50 µm, 20 pixels per millimetre from the screen centre.
    TrelLayerFilter screen;
    screen.pixelSize = 50;
    screen.screenWidth = 3840;
    screen.screenHeight = 2400;
    for (const QList<QPolygonF> &layer : info.layers) {
        QCOMPARE(layer.size(), 1);
        QVERIFY(isClosed(layer.first()));
        QVERIFY(std::abs(signedArea(layer.first()) - 100.0) < 1e-4);
        QCOMPARE(layer.first().boundingRect(), QRectF(2, -3, 10, 10));
        QCOMPARE(screen.transformToScreen(layer).first().boundingRect(),
                 QRectF(1920 + 40, 1200 - 60, 200, 200));
    }
}

bool allUnvisited(TrelModelData &data)
{
    for (const HalfEdge &e : *data.getHalfEdgeArray())
        if (e.visited)
            return false;
    return true;
}

} // namespace

class tst_SliceWorker : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void slicesCubeOnWorkerThread();
    void slicesTwoAndMirroredModels_data();
    void slicesTwoAndMirroredModels();
    void reportsProgressInStages_data();
    void reportsProgressInStages();
    void cancelEndsInFailure_data();
    void cancelEndsInFailure();
    void slicesTheSnapshotNotTheLiveScene();
    void followsPrinterType_data();
    void followsPrinterType();
    void limitsHeightToPrinter();
    void handlesBadInput_data();
    void handlesBadInput();
    void cancelBeforeTheJobStarts();
    void takesTheSceneWithTheRequest_data();
    void takesTheSceneWithTheRequest();
    void deletedOnItsOwnThread();

private:
    // Asks for a job and waits for its end; the counts of both outcomes are then exact.
    void slice(const Profile &p = profile());
    void settle();
    SliceInfo lastResult() const { return m_finished->last().first().value<SliceInfo>(); }

    QUndoStack *m_stack = nullptr;
    TrelModelInstanceManager *m_manager = nullptr;
    QThread *m_thread = nullptr;
    TrelSliceWoker *m_worker = nullptr;
    Probe *m_probe = nullptr;
    Panel *m_panel = nullptr;
    QSignalSpy *m_finished = nullptr;
    QSignalSpy *m_failed = nullptr;
    FixedSupports m_supports;
    std::atomic<QThread *> m_emitThread{nullptr};
};

void tst_SliceWorker::init()
{
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    m_stack = new QUndoStack;
    m_manager = new TrelModelInstanceManager(QSharedPointer<TrelGroup>::create());
    m_manager->setUndoRedoStack(m_stack);
    m_supports.pieces.clear();

    m_thread = new QThread;
    m_worker = new TrelSliceWoker;
    m_worker->setModelInstanceManager(m_manager);
    m_worker->setSupportManager(&m_supports);
    m_manager->registerSliceNameListener(m_worker);
    m_probe = new Probe;
    probar_wid = m_probe;
    m_probe->moveToThread(m_thread);
    m_worker->moveToThread(m_thread);

    m_panel = new Panel;
    connect(m_panel, &Panel::slicingModel, m_worker, &TrelSliceWoker::jobRequested,
            Qt::DirectConnection);
    connect(m_panel, SIGNAL(slicingModel(Profile)), m_worker, SLOT(onSlicingModel(Profile)));
    connect(m_worker, &TrelSliceWoker::sliceWorkFinished, m_panel, &Panel::finished);
    connect(m_worker, &TrelSliceWoker::sliceWorkFailed, m_panel, &Panel::failed);
    m_emitThread = nullptr;
    connect(m_worker, &TrelSliceWoker::sliceWorkFinished,
            [this](const SliceInfo &) { m_emitThread = QThread::currentThread(); });
    m_finished = new QSignalSpy(m_panel, &Panel::finished);
    m_failed = new QSignalSpy(m_panel, &Panel::failed);
    m_thread->start();
}

void tst_SliceWorker::cleanup()
{
    m_probe->hook = nullptr;
    m_worker->cancel();
    m_thread->quit();
    m_thread->wait();
    delete m_finished;
    delete m_failed;
    delete m_panel;
    m_manager->unRegisterSliceNameListener(m_worker);
    delete m_worker;
    probar_wid = nullptr;
    delete m_probe;
    delete m_thread;
    delete m_manager;
    delete m_stack;
}

void tst_SliceWorker::slice(const Profile &p)
{
    const qsizetype before = m_finished->count() + m_failed->count();
    emit m_panel->slicingModel(p);
    QTRY_VERIFY_WITH_TIMEOUT(m_finished->count() + m_failed->count() > before, 60000);
    settle();
    QCOMPARE(m_finished->count() + m_failed->count(), before + 1);
}

void tst_SliceWorker::settle()
{
    // The job's slot has returned once the worker thread runs this; whatever it
    // emitted is then queued ahead of anything the GUI thread handles next.
    QMetaObject::invokeMethod(
        m_worker, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();
}

void tst_SliceWorker::slicesCubeOnWorkerThread()
{
    auto data = modelData(cube({-5, -5, -5}, 10));
    addToScene(*m_manager, trayCube(data));
    m_worker->nameChanged(QStringLiteral("cube"));

    slice();
    QCOMPARE(m_failed->count(), 0);
    QCOMPARE(m_emitThread.load(), m_thread);
    checkCubeLayers(lastResult());
    QCOMPARE(lastResult().sliceName, QStringLiteral("cube"));
    QVERIFY(lastResult().printTime > 0);
    QVERIFY(allUnvisited(*data));

    // A second job of the same scene gives the same layers, with the name told since.
    const SliceInfo first = lastResult();
    m_worker->nameChanged(QStringLiteral("renamed"));
    slice();
    QCOMPARE(m_finished->count(), 2);
    QCOMPARE(lastResult().layers, first.layers);
    QCOMPARE(lastResult().printTime, first.printTime);
    QCOMPARE(lastResult().sliceName, QStringLiteral("renamed"));
}

void tst_SliceWorker::slicesTwoAndMirroredModels_data()
{
    QTest::addColumn<int>("mirror");
    QTest::newRow("not mirrored") << 0;
    QTest::newRow("mirrored in x") << 1;
    QTest::newRow("mirrored in y") << 2;
    QTest::newRow("mirrored in z") << 4;
    QTest::newRow("mirrored in x and y") << 3;
    QTest::newRow("mirrored in x, y and z") << 7;
}

void tst_SliceWorker::slicesTwoAndMirroredModels()
{
    QFETCH(int, mirror);
    // The second model's mesh lies off its origin, so a mirror moves it as well.
    auto offCentre = modelData(box({10, 20, -5}, {16, 24, 5}));
    addToScene(*m_manager, trayCube(), placed(offCentre, {-40, 0, 5}, mirror));

    slice();
    QCOMPARE(m_failed->count(), 0);
    const SliceInfo info = lastResult();
    QCOMPARE(info.layerCount, 200);
    const QRectF mirrored((mirror & 1) ? -56 : -30, (mirror & 2) ? -24 : 20, 6, 4);
    for (const QList<QPolygonF> &layer : info.layers) {
        QCOMPARE(layer.size(), 2);
        // In the order of the scene, each counter-clockwise.
        QCOMPARE(layer.at(0).boundingRect(), QRectF(2, -3, 10, 10));
        QCOMPARE(layer.at(1).boundingRect(), mirrored);
        QVERIFY(std::abs(signedArea(layer.at(1)) - 24.0) < 1e-4);
    }
}

void tst_SliceWorker::reportsProgressInStages_data()
{
    QTest::addColumn<bool>("supports");
    QTest::newRow("models only") << false;
    QTest::newRow("models and supports") << true;
}

void tst_SliceWorker::reportsProgressInStages()
{
    QFETCH(bool, supports);
    if (supports)
        m_supports.pieces << cube({60, 40, 0}, 2);
    addToScene(*m_manager, trayCube());

    slice();
    QCOMPARE(m_failed->count(), 0);
    const QList<Probe::Value> values = m_probe->values();
    QList<int> preprocessing, slicing;
    for (const Probe::Value &v : values) {
        if (v.caption == QLatin1String("Preprocessing")) {
            QVERIFY2(slicing.isEmpty(), "the contour stage reports before the layers");
            preprocessing << v.percent;
        } else {
            QCOMPARE(v.caption, QStringLiteral("Slicing"));
            slicing << v.percent;
        }
    }
    QVERIFY(!preprocessing.isEmpty());
    QVERIFY(std::is_sorted(preprocessing.begin(), preprocessing.end()));
    QVERIFY(preprocessing.first() >= 0);
    // With supports the models take the first half of the bar and the supports the second;
    // the stage leaves its end to the next stage.
    if (supports)
        QVERIFY(preprocessing.last() >= 50 && preprocessing.last() < 100);
    else
        QVERIFY(preprocessing.last() < 100);
    // The layers start the bar again and end it at 100.
    QVERIFY(!slicing.isEmpty());
    QVERIFY(std::is_sorted(slicing.begin(), slicing.end()));
    QVERIFY(slicing.first() < 10);
    QCOMPARE(slicing.last(), 100);

    const SliceInfo info = lastResult();
    QCOMPARE(info.layers.first().size(), supports ? 2 : 1);
    QCOMPARE(info.layers.at(100).size(), 1);
}

void tst_SliceWorker::cancelEndsInFailure_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("fromPercent");
    QTest::addColumn<bool>("supports");
    // An empty caption cancels while the GUI thread has not yet taken the snapshot.
    QTest::newRow("while the scene is taken") << QString() << 0 << false;
    QTest::newRow("cutting the models") << QStringLiteral("Preprocessing") << 0 << false;
    QTest::newRow("cutting the supports") << QStringLiteral("Preprocessing") << 50 << true;
    QTest::newRow("filtering the layers") << QStringLiteral("Slicing") << 0 << true;
}

void tst_SliceWorker::cancelEndsInFailure()
{
    QFETCH(QString, caption);
    QFETCH(int, fromPercent);
    QFETCH(bool, supports);
    if (supports)
        m_supports.pieces << cube({60, 40, 0}, 2);
    auto data = modelData(cube({-5, -5, -5}, 10));
    addToScene(*m_manager, trayCube(data));

    SnapshotBlocker blocker;
    std::atomic<bool> cancelled{false};
    if (caption.isEmpty()) {
        m_manager->installEventFilter(&blocker);
    } else {
        m_probe->hook = [&](const QString &c, int percent) {
            if (c == caption && percent >= fromPercent && !cancelled.exchange(true))
                m_worker->cancel();
        };
    }
    emit m_panel->slicingModel(profile());
    if (caption.isEmpty()) {
        QTRY_VERIFY(blocker.seen);
        m_worker->cancel();
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_failed->count() == 1, 30000);
    settle();
    QCOMPARE(m_finished->count(), 0);
    QCOMPARE(m_failed->count(), 1);
    QCOMPARE(m_failed->first().first().toInt(), 5);
    const QList<Probe::Value> values = m_probe->values();
    if (caption.isEmpty()) {
        QVERIFY(values.isEmpty());
    } else {
        QVERIFY(cancelled.load());
        // The stage that was stopped is shown complete.
        QCOMPARE(values.last().caption, caption);
        QCOMPARE(values.last().percent, 100);
    }
    QVERIFY(allUnvisited(*data));

    // The worker takes the next job; a cancel left from before it is forgotten.
    m_manager->removeEventFilter(&blocker);
    m_probe->hook = nullptr;
    m_worker->cancel();
    slice();
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(lastResult().layerCount, 200);
}

void tst_SliceWorker::slicesTheSnapshotNotTheLiveScene()
{
    auto data = modelData(cube({-5, -5, -5}, 10));
    auto model = trayCube(data);
    addToScene(*m_manager, model);

    // The job stops at its first progress report until the scene has been edited.
    std::atomic<bool> reached{false};
    QSemaphore go;
    m_probe->hook = [&](const QString &, int) {
        if (!reached.exchange(true))
            go.tryAcquire(1, 30000);
    };
    emit m_panel->slicingModel(profile());
    QTRY_VERIFY_WITH_TIMEOUT(reached.load(), 30000);

    model->setPosition({50, 40, 5});
    m_manager->mirror(TrelModelInstanceManager::MIRROR_X);
    (*data->getVertexArray())[0] = QVector3D(99, 99, 99);
    data->getHalfEdgeArray()->clear();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create());
    m_manager->removeAllInstanceEntryList();
    m_stack->clear();
    QWeakPointer<TrelModelData> alive = data;
    model.reset();
    data.reset();
    QVERIFY(alive.isNull());
    go.release();

    QTRY_VERIFY_WITH_TIMEOUT(m_finished->count() + m_failed->count() > 0, 30000);
    settle();
    QCOMPARE(m_failed->count(), 0);
    QCOMPARE(m_finished->count(), 1);
    checkCubeLayers(lastResult());

    // The next job takes the scene as it is now: empty.
    m_probe->hook = nullptr;
    slice();
    QCOMPARE(m_failed->count(), 1);
    QCOMPARE(m_failed->first().first().toInt(), 2);
}

void tst_SliceWorker::followsPrinterType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("toldByManager");
    QTest::addColumn<bool>("miniTray");
    QTest::addColumn<QString>("sliceFor");
    QTest::addColumn<double>("trayDepth");
    QTest::newRow("KOVA") << "KOVA" << true << false << "KOVA" << 120.0;
    // KOVA D's pitch is 34.4 um: the whole 75.68 mm depth is kept.
    QTest::newRow("KOVA D") << "KOVA D" << true << false << "KOVA D" << 75.68;
    QTest::newRow("KOVA mini tray") << "KOVA" << true << true << "KOVA" << 65.0;
    QTest::newRow("KOVA D mini tray") << "KOVA D" << true << true << "KOVA D" << 65.016;
    // A type the printers do not have: the first built-in printer stands in.
    QTest::newRow("unknown type") << "NONE" << false << false << "CREST 2 PLUS" << 120.0;
}

void tst_SliceWorker::followsPrinterType()
{
    QFETCH(QString, type);
    QFETCH(bool, toldByManager);
    QFETCH(bool, miniTray);
    QFETCH(QString, sliceFor);
    QFETCH(double, trayDepth);
    if (toldByManager)
        TrelPrinterTypeMgr::getInstance()->updatePrinterType(type);
    else
        m_worker->updateType(type);
    m_worker->onSetMiniTray(miniTray);
    QCOMPARE(m_worker->getPrinterProperty().printerType.type, sliceFor);
    // 100 mm deep: more than some trays hold.
    addToScene(*m_manager, placed(modelData(box({-1, -50, -1}, {1, 50, 1})), {0, 0, 1}));

    slice();
    QCOMPARE(m_failed->count(), 0);
    const SliceInfo info = lastResult();
    QCOMPARE(info.layerCount, 40);
    const QRectF bounds = info.layers.at(20).first().boundingRect();
    QVERIFY2(std::abs(bounds.height() - std::min(100.0, trayDepth)) < 1e-3,
             qPrintable(QString::number(bounds.height())));
    QCOMPARE(bounds.width(), 2.0);
}

void tst_SliceWorker::limitsHeightToPrinter()
{
    // 250 mm high; KOVA builds 180 mm, CREST 2 PLUS 200 mm.
    addToScene(*m_manager, placed(modelData(box({-1, -1, -125}, {1, 1, 125})), {0, 0, 125}));
    // Told nothing yet, the worker takes the type that is current when it slices.
    slice(profile(0.5));
    QCOMPARE(lastResult().printHeight, 180.0f);
    QCOMPARE(lastResult().layerCount, 360);

    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("CREST 2 PLUS"));
    slice(profile(0.5));
    QCOMPARE(m_failed->count(), 0);
    QCOMPARE(lastResult().printHeight, 200.0f);
    QCOMPARE(lastResult().layerCount, 400);
}

void tst_SliceWorker::handlesBadInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");   // 0: finished
    QTest::addColumn<int>("layers"); // -1: any number
    QTest::addColumn<int>("empty");  // 1: every layer without polygons, 0: some with, -1: either
    QTest::newRow("thickness 0") << "thickness 0" << 3 << 0 << 1;
    QTest::newRow("thickness negative") << "thickness -0.05" << 3 << 0 << 1;
    QTest::newRow("thickness not a number") << "thickness nan" << 3 << 0 << 1;
    QTest::newRow("thickness too small") << "thickness 1e-9" << 3 << 0 << 1;
    // As the user file reads a missing or zero Z scale: unscaled.
    QTest::newRow("Z scale 0 slices unscaled") << "zscale 0" << 0 << 200 << 0;
    QTest::newRow("empty scene") << "empty" << 2 << 0 << 1;
    QTest::newRow("only hidden models") << "hidden" << 2 << 0 << 1;
    QTest::newRow("model outside the tray") << "outside" << 0 << 200 << 1;
    QTest::newRow("model below the tray") << "below" << 0 << 0 << 1;
    QTest::newRow("degenerate mesh") << "degenerate" << 0 << -1 << 1;
    QTest::newRow("open mesh") << "open" << 0 << 200 << 0;
    QTest::newRow("mesh without half-edges") << "no half-edges" << 0 << 200 << 0;
    QTest::newRow("half-edges not fitting the mesh") << "bad half-edges" << 3 << 0 << 1;
    QTest::newRow("vertex not a number") << "nan vertex" << 0 << -1 << -1;
}

void tst_SliceWorker::handlesBadInput()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    QFETCH(int, layers);
    QFETCH(int, empty);
    Profile p = profile();
    Mesh mesh = cube({-5, -5, -5}, 10);
    QVector3D position(7, 2, 5);
    bool halfEdges = true;
    if (kind.startsWith(QLatin1String("thickness ")))
        p.slice.thickness = kind.mid(10).toDouble();
    else if (kind == QLatin1String("zscale 0"))
        p.slice.offset_z = 0.0f;
    else if (kind == QLatin1String("outside"))
        position = QVector3D(150, 0, 5);
    else if (kind == QLatin1String("below"))
        position = QVector3D(0, 0, -20);
    else if (kind == QLatin1String("degenerate"))
        for (qsizetype i = 0; i < mesh.indices.size(); i += 3)
            mesh.indices[i + 1] = mesh.indices[i];
    else if (kind == QLatin1String("open"))
        mesh.indices.remove(6, 6); // the top face
    else if (kind == QLatin1String("no half-edges"))
        halfEdges = false;
    else if (kind == QLatin1String("nan vertex"))
        mesh.vertices[7] = QVector3D(qQNaN(), 0, qQNaN());
    if (kind.startsWith(QLatin1String("thickness nan")))
        p.slice.thickness = qQNaN();

    auto data = modelData(mesh, halfEdges);
    if (kind == QLatin1String("bad half-edges"))
        data->getHalfEdgeArray()->front().vertex = 999;
    if (kind != QLatin1String("empty")) {
        auto model = placed(data, position);
        addToScene(*m_manager, model);
        if (kind == QLatin1String("hidden"))
            m_manager->hideInstances({model.data()});
    }

    slice(p);
    if (code != 0) {
        QCOMPARE(m_finished->count(), 0);
        QCOMPARE(m_failed->first().first().toInt(), code);
        return;
    }
    QCOMPARE(m_failed->count(), 0);
    const SliceInfo info = lastResult();
    QCOMPARE(info.layers.size(), info.layerCount);
    if (layers >= 0)
        QCOMPARE(info.layerCount, layers);
    bool allEmpty = true;
    for (const QList<QPolygonF> &layer : info.layers) {
        allEmpty = allEmpty && layer.isEmpty();
        for (const QPolygonF &polygon : layer)
            for (const QPointF &point : polygon)
                QVERIFY(std::isfinite(point.x()) && std::isfinite(point.y()));
    }
    if (empty >= 0)
        QCOMPARE(allEmpty, empty == 1);
    QVERIFY(std::isfinite(info.volume));
    if (empty == 1 && info.layerCount > 1)
        QVERIFY(info.emptyLayerFound);
}

void tst_SliceWorker::cancelBeforeTheJobStarts()
{
    // A job asked for while its thread is still busy, then cancelled before it starts,
    // as at shutdown: the job must not forget that cancel, or it would wait for a scene
    // that only the GUI thread, then blocked on this thread, can take.
    addToScene(*m_manager, trayCube(modelData(cube({-5, -5, -5}, 10))));
    QSemaphore busy;
    QMetaObject::invokeMethod(
        m_worker, [&busy] { busy.acquire(); }, Qt::QueuedConnection);
    emit m_panel->slicingModel(profile());
    m_worker->cancel();
    busy.release();
    QTRY_COMPARE_WITH_TIMEOUT(m_failed->count() + m_finished->count(), 1, 30000);
    settle();
    QCOMPARE(m_finished->count(), 0);
    QCOMPARE(m_failed->first().first().toInt(), 5);
}

void tst_SliceWorker::takesTheSceneWithTheRequest_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("scene edited before the job starts") << false;
    QTest::newRow("cancelled before the job starts") << true;
}

void tst_SliceWorker::takesTheSceneWithTheRequest()
{
    // Taken ahead, the scene is the one of the request: the job cuts it while this thread
    // edits the scene and serves no call of the worker (the blocker swallows them all).
    QFETCH(bool, cancel);
    connect(m_panel, &Panel::slicingModel, m_worker, &TrelSliceWoker::takeSceneAhead,
            Qt::DirectConnection);
    auto data = modelData(cube({-5, -5, -5}, 10));
    addToScene(*m_manager, trayCube(data));
    SnapshotBlocker blocker;
    m_manager->installEventFilter(&blocker);
    QSemaphore busy;
    QMetaObject::invokeMethod(
        m_worker, [&busy] { busy.acquire(); }, Qt::QueuedConnection);
    emit m_panel->slicingModel(profile());
    m_manager->removeAllInstanceEntryList();
    m_stack->clear();
    if (cancel)
        m_worker->cancel();
    busy.release();
    QTRY_COMPARE_WITH_TIMEOUT(m_failed->count() + m_finished->count(), 1, 30000);
    settle();
    QVERIFY(!blocker.seen);
    if (cancel) {
        QCOMPARE(m_failed->first().first().toInt(), 5);
    } else {
        QCOMPARE(m_failed->count(), 0);
        checkCubeLayers(lastResult());
    }
    QVERIFY(allUnvisited(*data));

    // The next request takes the scene as it is then, empty; nothing of the last is left.
    m_manager->removeEventFilter(&blocker);
    slice();
    QCOMPARE(m_failed->last().first().toInt(), 2);
}

void tst_SliceWorker::deletedOnItsOwnThread()
{
    // Deleted when its thread ends, as the application's worker is; the printer-type
    // manager's list stays the GUI thread's and no later type reaches the dead worker.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("GUI thread only")));
    QThread thread;
    auto *worker = new TrelSliceWoker;
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    std::atomic<QThread *> deletedOn{nullptr};
    connect(worker, &QObject::destroyed, [&deletedOn] { deletedOn = QThread::currentThread(); });
    thread.start();
    thread.quit();
    QVERIFY(thread.wait(5000));
    QCOMPARE(deletedOn.load(), &thread);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("CREST 2 PLUS"));
    QCOMPARE(m_worker->getPrinterProperty().printerType.type, QStringLiteral("CREST 2 PLUS"));
}

TREL_TEST_GUI_MAIN(tst_SliceWorker)
#include "tst_sliceworker.moc"
