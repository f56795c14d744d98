/*
 * Drives the dental engine from the test thread while the engine lives on a worker thread. Each
 * test builds models, hands the engine a snapshot of copies, queues a run and waits for its finish
 * signal before it reads the results. Direct calls that need the OpenGL context go through
 * onWorker(), which blocks until the worker has run them. The context and surface come from
 * handContext(), which a test leaves out to see the engine work without them. Postures come back
 * in a map keyed by scene model, and the tests apply them to fresh copies to check the resulting
 * boxes.
 */
#include "ArrangeTestMeshes.h"
#include "TrelGLFixture.h"
#include "TrelProgressRecorder.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "arrange/TrelDantalModlePosSeting.h"
#include "scene/TrelModelInstance.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

Q_DECLARE_METATYPE(TrelPostureMap)

using ArrangeTest::meshOf;
using ArrangeTest::place;

namespace {

// Appends a closed box over lo..hi to the arrays.
void appendEngineBox(QList<QVector3D> &vertices, QList<unsigned int> &indices, QVector3D lo,
                     QVector3D hi)
{
    // Taken before the corners are appended, so the box's indices point at its own corners: the
    // second box starts at 8, the third at 16.
    const unsigned int base = unsigned(vertices.size());
    vertices << TrelTestModels::boxCorners(lo, hi);
    for (unsigned int i : TrelTestModels::boxTriangles())
        indices << base + i;
}

// A horseshoe 40 mm wide, 26 mm deep and 8 mm high: two legs towards -Y joined by a bar on
// +Y; its box centre is at (0, -3).
QSharedPointer<TrelModelData> horseshoeMesh()
{
    // The boxes meet at y = 5 but share no corners, which gives 24 vertices. The mesh spans y from
    // -16 to 10, hence the centre at -3.
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
    appendEngineBox(vertices, indices, {-20, -16, 0}, {-12, 5, 8});
    appendEngineBox(vertices, indices, {12, -16, 0}, {20, 5, 8});
    appendEngineBox(vertices, indices, {-20, 5, 0}, {20, 10, 8});
    return meshOf(vertices, indices);
}

// A plate of 40 x 30 x 5 mm around the origin. The tilt goes into the vertices and not into the
// model's attitude, so the engine can find it only from the mesh. The normals are computed from
// the turned corners and follow the tilt.
QSharedPointer<TrelModelData> slabMesh(const QQuaternion &tilt)
{
    QList<QVector3D> corners = TrelTestModels::boxCorners({-20, -15, -2.5f}, {20, 15, 2.5f});
    for (QVector3D &c : corners)
        c = tilt.rotatedVector(c);
    return meshOf(corners, TrelTestModels::boxTriangles());
}

} // namespace

// The dental arrangement engine on a worker thread with a context shared with a GUI one,
// under Xvfb.
class tst_DentalEngine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void topViewOfHorseshoe();
    void classifiesRenderedHorseshoe();
    void rotateReportsAndTilts_data();
    void rotateReportsAndTilts();
    void withoutContextNothingChanges();
    void turnRule_data();
    void turnRule();
    void runClassifiesAndLaysOut_data();
    void runClassifiesAndLaysOut();

private:
    void handContext();
    template<typename F>
    void onWorker(F f)
    {
        // Waits until f has run in the engine's thread, so f may capture locals by reference. The
        // worker's event loop must be running, and the caller must be on another thread, or the
        // call never returns.
        QMetaObject::invokeMethod(m_engine.get(), f, Qt::BlockingQueuedConnection);
    }

    TrelGLFixture m_gl;
    // Started again by init() for each test, after cleanup() has stopped it.
    QThread m_worker;
    std::unique_ptr<TrelDantalModlePosSeting> m_engine;
};

void tst_DentalEngine::init()
{
    // A skip leaves m_engine null, which cleanup() checks for.
    if (!m_gl.create(64, 64))
        QSKIP("no OpenGL");
    m_engine = std::make_unique<TrelDantalModlePosSeting>();
    // A fixed seed, set while the engine still belongs to this thread, keeps the runs repeatable.
    m_engine->setBoxSeed(5);
    m_worker.start();
    m_engine->moveToThread(&m_worker);
}

void tst_DentalEngine::cleanup()
{
    // An object can only be pushed to another thread from the one it lives in, so the move runs on
    // the worker. It has to come before quit(), because a blocking call needs the worker's event
    // loop.
    if (m_engine) {
        // Back to this thread, so that it and its context go here after the worker.
        onWorker([this] { m_engine->moveToThread(QCoreApplication::instance()->thread()); });
    }
    m_worker.quit();
    m_worker.wait();
    m_engine.reset();
    // The context's deleter only posts a deleteLater(). Deletes pending on this thread are carried
    // out here, before the fixture's own context is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_gl.destroy();
}

void tst_DentalEngine::handContext()
{
    // Has no parent, since an object with a parent cannot be moved to another thread. The share
    // context and format must be set before create() to take effect.
    auto *context = new QOpenGLContext;
    context->setShareContext(m_gl.context());
    context->setFormat(m_gl.context()->format());
    QVERIFY(context->create());
    // A context can be made current only in the thread it belongs to, so it moves to the worker
    // before the engine uses it.
    context->moveToThread(&m_worker);
    m_engine->setContext(
        QSharedPointer<QOpenGLContext>(context, [](QOpenGLContext *c) { c->deleteLater(); }));
    // Created here and not on the worker, because Qt wants an offscreen surface created on the GUI
    // thread.
    auto *surface = new QOffscreenSurface;
    surface->setFormat(context->format());
    surface->create();
    m_engine->setOffscreenSurface(QSharedPointer<QOffscreenSurface>(surface));
}

void tst_DentalEngine::topViewOfHorseshoe()
{
    handContext();
    // Placed away from the origin, so that a camera which ignored the model's position would miss
    // it.
    const auto placed = place(horseshoeMesh(), QVector3D(70, -30, 0));
    TrelDentalSnapshot snapshot;
    snapshot.models << placed.copy();
    snapshot.selected << false;
    m_engine->handOverSnapshot(snapshot);
    // An empty selection adopts the pair and hands nothing back.
    QSignalSpy finished(m_engine.get(), &TrelDantalModlePosSeting::sig_finishRotateModel);
    // The engine lives on another thread, so the call is queued and returns at once. The spy is
    // set up before it and cannot miss the signal.
    QMetaObject::invokeMethod(m_engine.get(), [this] { m_engine->rotateModelByModelType(0); });
    QVERIFY(TrelTest::caught(finished, 5000));

    QImage image;
    onWorker([&] { image = m_engine->SaveIMG(placed.copy()); });
    QCOMPARE(image.size(), QSize(100, 100));
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    // Start values outside the picture on the wrong sides, so an all-black image gives a width of
    // -100 and fails the check below.
    int left = 100, right = -1;
    bool topBar = false;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const int v = image.pixelIndex(x, y);
            QVERIFY(v == 0 || v == 255);
            if (v == 255) {
                left = std::min(left, x);
                right = std::max(right, x);
                topBar = topBar || (y < 50 && x == 50);
            }
        }
    // 40 mm at a millimetre a pixel.
    QVERIFY2(std::abs(right - left + 1 - 40) <= 1, qPrintable(QString::number(right - left + 1)));
    // Rows run downwards as Y falls. The box centre falls on the picture's centre, so the bar, 8
    // to 13 mm above it, lies around rows 37 to 42.
    QVERIFY(topBar);
    // The legs reach the bottom rows, the gap between them stays black.
    QCOMPARE(int(image.pixelIndex(50, 55)), 0);
    // The legs cover about columns 30 to 38 and 62 to 70 and reach down to about row 63.
    QCOMPARE(int(image.pixelIndex(34, 60)), 255);
    QCOMPARE(int(image.pixelIndex(66, 60)), 255);
    QCOMPARE(int(image.pixelIndex(50, 40)), 255);
    // The target is the centre of the placed box: y is -30 - 3 = -33 and z is half of the 8 mm
    // height. The eye stands straight above it, 4 mm over the top.
    QCOMPARE(m_engine->cameraTarget(), QVector3D(70, -33, 4));
    QCOMPARE(m_engine->cameraEye(), QVector3D(70, -33, 12));

    // Afterwards the view's clear colour is back, and the context is done-current.
    float clear[4] = {};
    bool doneCurrent = false;
    // The current context is a per-thread state, so both the check and the reading of the clear
    // colour have to run on the worker.
    onWorker([&] {
        doneCurrent = QOpenGLContext::currentContext() == nullptr;
        QVERIFY(m_engine->heldContext()->makeCurrent(m_engine->heldSurface().data()));
        m_engine->heldContext()->functions()->glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        m_engine->heldContext()->doneCurrent();
    });
    QVERIFY(doneCurrent);
    QCOMPARE(clear[0], 0.941f);
    QCOMPARE(clear[1], 0.949f);
    QCOMPARE(clear[2], 0.961f);
    QCOMPARE(clear[3], 1.0f);
}

void tst_DentalEngine::classifiesRenderedHorseshoe()
{
    handContext();
    const auto placed = place(horseshoeMesh(), QVector3D(10, 10, 0));
    TrelDentalSnapshot snapshot;
    snapshot.models << placed.copy();
    snapshot.selected << false;
    m_engine->handOverSnapshot(snapshot);
    QSignalSpy finished(m_engine.get(), &TrelDantalModlePosSeting::sig_finishRotateModel);
    // The run has nothing selected and serves to make the engine take over the context before
    // classify() renders.
    QMetaObject::invokeMethod(m_engine.get(), [this] { m_engine->rotateModelByModelType(0); });
    QVERIFY(TrelTest::caught(finished, 5000));
    TrelDentalClassState state;
    QVector3D direction;
    // State and direction are copied out within the same blocking call, so they belong to this
    // classification.
    onWorker([&] {
        m_engine->classify(placed.copy(), 0);
        state = m_engine->classState();
        direction = m_engine->parseCtypeModelDirection(placed.copy());
    });
    QCOMPARE(state.currentType, CtypeModel);
    QCOMPARE(state.archCount, 1);
    // Both legs end on the -Y half: the arch needs no turn towards -Y beyond a small one.
    QVERIFY2(std::abs(state.turnAngle) < 10.0f || std::abs(state.turnAngle - 360.0f) < 10.0f,
             qPrintable(QString::number(double(state.turnAngle))));
    // The ends lie side by side along X.
    QVERIFY2(std::abs(direction.x()) > 0.95f, qPrintable(QString::number(direction.x())));
}

void tst_DentalEngine::rotateReportsAndTilts_data()
{
    // One percentage is expected per selected model, then a closing 100. With two or three models
    // each counts 20; with eight each counts an eighth, rounded: 12.5 gives 13 and 37.5 gives 38,
    // and the last model's 100 is followed by the closing one.
    QTest::addColumn<int>("models");
    QTest::addColumn<int>("selected");
    QTest::addColumn<float>("angle");
    QTest::addColumn<QList<int>>("percents");
    QTest::addColumn<int>("renders");
    QTest::newRow("three of four") << 4 << 3 << 0.0f << QList<int>{20, 40, 60, 100} << 0;
    QTest::newRow("eight") << 8 << 8 << 0.0005f << QList<int>{13, 25, 38, 50, 63, 75, 88, 100, 100}
                           << 0;
    // The angle decides whether anything is rendered: 0 and 0.0005 give no render, 0.002 gives one
    // for each of the two selected models.
    QTest::newRow("tilted") << 2 << 2 << 0.002f << QList<int>{20, 40, 100} << 2;
}

void tst_DentalEngine::rotateReportsAndTilts()
{
    QFETCH(int, models);
    QFETCH(int, selected);
    QFETCH(float, angle);
    QFETCH(QList<int>, percents);
    QFETCH(int, renders);
    TrelProgressRecorder recorder;
    handContext();
    QList<ArrangeTest::Placed> placed;
    TrelDentalSnapshot snapshot;
    for (int i = 0; i < models; ++i) {
        // Each slab gets its own tilt, from 20 degrees upwards, and its own x, so results swapped
        // between models would show.
        placed << place(slabMesh(QQuaternion::fromEulerAngles(20.0f + float(i), 10, 0)),
                        QVector3D(float(10 * i), 5, 3));
        snapshot.models << placed.last().copy();
        snapshot.selected << (i < selected);
    }
    m_engine->handOverSnapshot(snapshot);
    QSignalSpy postures(m_engine.get(), &TrelDantalModlePosSeting::sig_posturesReady);
    QSignalSpy finished(m_engine.get(), &TrelDantalModlePosSeting::sig_finishRotateModel);
    QMetaObject::invokeMethod(m_engine.get(),
                              [this, angle] { m_engine->rotateModelByModelType(angle); });
    QVERIFY(TrelTest::caught(finished, 10000));
    QCOMPARE(postures.size(), 1);
    // Keeps the event loop turning until the expected number of calls is in, so the finish signal
    // need not come after the last of them.
    QTRY_COMPARE(recorder.calls.size(), percents.size());
    QList<int> seen;
    for (const auto &call : std::as_const(recorder.calls)) {
        seen << call.second;
        QCOMPARE(call.first, QStringLiteral("Auto Arrange"));
    }
    QCOMPARE(seen, percents);
    QCOMPARE(recorder.closeButton, QList<bool>{false});
    QCOMPARE(m_engine->renderCount(), renders);

    const TrelPostureMap map = m_engine->lastPostures();
    // Only selected models get a posture; "three of four" leaves the fourth out of the map.
    QCOMPARE(map.size(), selected);
    for (int i = 0; i < models; ++i) {
        TrelModelInstance *instance = placed.at(i).instance.data();
        QCOMPARE(map.contains(instance), i < selected);
        // The scene's model itself is never touched by the job.
        QCOMPARE(instance->getAttitude(), QQuaternion());
        if (i >= selected)
            continue;
        TrelArrangeModel copy = placed.at(i).copy();
        // The posture is a pair of position and attitude. Applied to a fresh copy, it must keep x,
        // put the lowest point on z = 0 and lay the slab flat, so that its height is the 5 mm
        // thickness again.
        copy.position = map.value(instance).first;
        copy.attitude = map.value(instance).second;
        const TrelBoundingBoxf box = copy.boundingBox();
        QCOMPARE(copy.position.x(), float(10 * i));
        QVERIFY(std::abs(box.zMin()) < 1e-3f);
        QVERIFY2(std::abs(box.zMax() - box.zMin() - 5.0f) < 0.5f,
                 qPrintable(QString::number(box.zMax() - box.zMin())));
    }
}

void tst_DentalEngine::withoutContextNothingChanges()
{
    // handContext() is left out on purpose, although the model is selected and the angle is large
    // enough to call for a render.
    const auto placed = place(slabMesh(QQuaternion::fromEulerAngles(20, 10, 0)));
    TrelDentalSnapshot snapshot;
    snapshot.models << placed.copy();
    snapshot.selected << true;
    m_engine->handOverSnapshot(snapshot);
    QSignalSpy postures(m_engine.get(), &TrelDantalModlePosSeting::sig_posturesReady);
    QSignalSpy finished(m_engine.get(), &TrelDantalModlePosSeting::sig_finishRotateModel);
    QMetaObject::invokeMethod(m_engine.get(), [this] { m_engine->rotateModelByModelType(5); });
    // The finish signal must come even when the run can do nothing, or whoever waits for it would
    // hang.
    QVERIFY(TrelTest::caught(finished, 5000));
    QCOMPARE(postures.size(), 0);
    QVERIFY(m_engine->lastPostures().isEmpty());
    QCOMPARE(m_engine->renderCount(), 0);
}

void tst_DentalEngine::turnRule_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<bool>("turned");
    // The limit of 10 degrees is inclusive and holds for both signs. An angle of 270 counts by its
    // plain size and is not first reduced to -90.
    QTest::newRow("-10") << -10.0f << true;
    QTest::newRow("10") << 10.0f << true;
    QTest::newRow("9.9") << 9.9f << false;
    QTest::newRow("-9.9") << -9.9f << false;
    QTest::newRow("0") << 0.0f << false;
    QTest::newRow("270") << 270.0f << true;
}

void tst_DentalEngine::turnRule()
{
    QFETCH(float, angle);
    QFETCH(bool, turned);
    // A static rule on the number alone, so neither the worker nor a context takes part.
    QCOMPARE(TrelDantalModlePosSeting::turnsArch(angle), turned);
}

void tst_DentalEngine::runClassifiesAndLaysOut_data()
{
    QTest::addColumn<int>("arches");
    QTest::addColumn<bool>("crown");
    QTest::addColumn<bool>("context");
    QTest::addColumn<int>("type");
    // The last column is the layout type handed to the engine: 0 lays the arches flat, 1 is the
    // standing layout.
    QTest::newRow("flat, four arches and a crown") << 4 << true << true << 0;
    QTest::newRow("standing") << 2 << true << true << 1;
    QTest::newRow("empty scene") << 0 << false << true << 0;
    QTest::newRow("no context") << 2 << false << false << 0;
}

void tst_DentalEngine::runClassifiesAndLaysOut()
{
    QFETCH(int, arches);
    QFETCH(bool, crown);
    QFETCH(bool, context);
    QFETCH(int, type);
    TrelProgressRecorder recorder;
    if (context)
        handContext();
    QList<ArrangeTest::Placed> placed;
    TrelDentalSnapshot snapshot;
    snapshot.tray = QSizeF(200, 150);
    for (int i = 0; i < arches; ++i)
        placed << place(horseshoeMesh(), QVector3D(float(50 * i), 0, 2),
                        QQuaternion::fromAxisAndAngle(0, 0, 1, 30));
    // The crown is an 8 mm cube tipped by 25 degrees. It is added after the arches, which fixes
    // its place in the expected type list.
    if (crown)
        placed << place(ArrangeTest::boxMesh(QVector3D(8, 8, 8)), QVector3D(-40, 20, 5),
                        QQuaternion::fromAxisAndAngle(1, 0, 0, 25));
    for (const ArrangeTest::Placed &p : std::as_const(placed)) {
        snapshot.models << p.copy();
        // Nothing is selected, yet each model is expected in the posture map below: the layout
        // takes the whole scene.
        snapshot.selected << false;
    }
    m_engine->handOverSnapshot(snapshot);
    QSignalSpy postures(m_engine.get(), &TrelDantalModlePosSeting::sig_posturesReady);
    QSignalSpy finished(m_engine.get(), &TrelDantalModlePosSeting::sig_finishArrangment);
    QMetaObject::invokeMethod(m_engine.get(),
                              [this, type] { m_engine->DentalModleLayoutType(type, 0.0f); });
    QVERIFY(TrelTest::caught(finished, 20000));
    // The signal's argument is true in each row, also without a context, so it does not tell
    // whether postures were made. The count of sig_posturesReady does.
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(postures.size(), context ? 1 : 0);
    // The empty check comes first because last() must not be called on an empty list.
    QTRY_VERIFY(!recorder.calls.isEmpty() && recorder.calls.last().second == 100);
    QCOMPARE(recorder.closeButton, QList<bool>{false});
    for (const auto &call : std::as_const(recorder.calls))
        QCOMPARE(call.first, QStringLiteral("Arrange"));
    const TrelPostureMap map = m_engine->lastPostures();
    if (!context) {
        // Without a context the run makes just two progress calls, the last of them 100, and
        // leaves no postures.
        QCOMPARE(recorder.calls.size(), 2);
        QVERIFY(map.isEmpty());
        return;
    }
    QList<int> percents;
    for (const auto &call : std::as_const(recorder.calls))
        percents << call.second;
    // The five steps do not depend on the number of models: the empty scene reports them too and
    // hands over an empty map.
    QCOMPARE(percents, (QList<int>{20, 40, 60, 80, 100}));
    QCOMPARE(map.size(), placed.size());
    // Types come in snapshot order, one per model: four arches and a crown give four CtypeModel
    // and then one OtherModel.
    QList<PrintType> expected(arches, CtypeModel);
    if (crown)
        expected << OtherModel;
    QCOMPARE(m_engine->typeList(), expected);
    for (const ArrangeTest::Placed &p : std::as_const(placed)) {
        TrelArrangeModel copy = p.copy();
        copy.position = map.value(p.instance.data()).first;
        copy.attitude = map.value(p.instance.data()).second;
        // Whatever the layout type, each model must end up standing on the tray, with its lowest
        // point at z = 0.
        QVERIFY(std::abs(copy.boundingBox().zMin()) < 1e-3f);
        // The earlier rotation is gone: the flat arches lie on their 8 mm.
        if (type == 0 && p.mesh->getVertexArray()->size() > 8) {
            // The vertex count tells the models apart: a horseshoe has 24 vertices and passes, the
            // crown's box has 8 and is left out.
            const TrelBoundingBoxf box = copy.boundingBox();
            QVERIFY2(std::abs(box.zMax() - box.zMin() - 8.0f) < 0.05f,
                     qPrintable(QString::number(box.zMax() - box.zMin())));
        }
    }
}

// Needs the GUI application, as offscreen surfaces and OpenGL contexts do not work without one.
TREL_TEST_GUI_MAIN(tst_DentalEngine)
#include "tst_dentalengine_gl.moc"
