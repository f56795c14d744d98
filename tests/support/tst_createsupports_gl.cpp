/*
 * Runs TrelCreateSupports in a thread of its own and checks what reaches the GUI thread: the order
 * of its signals, the progress, the handling of GL contexts, cancelling and failing. init() gives
 * each test a new worker with its own context and a strategy maker; run() queues the work and
 * waits until a Recorder sees the end. Scripted strategies write down their steps and can cancel
 * or throw at a chosen model. Others wait for each other to show that models really overlap, and
 * some tests use the real strategy.
 */
#include "SupportGenTestMeshes.h"
#include "SupportWorkerHarness.h"
#include "TrelGLFixture.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelCreateSupportStrategy.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportTreeData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

// What the scripted strategies do, shared by the models of one run.
struct Script
{
    // Read with value(), so a model beyond the end of the list makes no pieces.
    QList<int> pieces;         // per model
    int cancelInChainsOf = -1; // model whose chain step cancels from the GUI thread
    int cancelInSamplingOf = -1;
    // Models count from 0 here, so -1 in these fields matches none.
    int failInWorldPointsOf = -1;
    std::function<void(int)> atFirstStep; // called from the worker thread, per model
    TrelCreateSupports *worker = nullptr;
    // Numbers the strategies as they are made. A second run on the same script must set it back to
    // 0, or its first model would no longer be number 0.
    int made = 0;
    QStringList steps;
};

// Replaces the steps by notes in the shared Script. It takes its model number from the order of
// construction, so it relies on the worker making one strategy per model, in list order.
class ScriptedStrategy : public TrelCreateSupportStrategy
{
public:
    ScriptedStrategy(Script &script)
        : m_script(script)
        , m_model(script.made++)
    {}

    // The hook runs after the note and before the failure, so a test can act from the worker
    // thread while this model is in its first step.
    void getWorldPoints() override
    {
        step("world");
        if (m_script.atFirstStep)
            m_script.atFirstStep(m_model);
        if (m_model == m_script.failInWorldPointsOf)
            throw std::out_of_range("face number outside the mesh");
    }
    void generateLowestPoints() override { step("lowest"); }
    void filterLowestPoints() override { step("filter"); }
    void generateFacePoints() override
    {
        step("faces");
        // The sampling sees the cancel, catches its own status and returns normally.
        if (m_model == m_script.cancelInSamplingOf)
            onGuiThread([w = m_script.worker] { w->setTaskCanceled(true); });
    }
    void generateSupportTreeDatas() override
    {
        step("chains");
        if (m_model == m_script.cancelInChainsOf)
            onGuiThread([w = m_script.worker] { w->setTaskCanceled(true); });
        // The blocking request has returned, so the flag is already set and the status is thrown
        // here, before the tree or foot step.
        throwIfCanceled();
    }
    void makeTree() override { step("tree"); }
    void generateSupportFootTreeData() override { step("feet"); }
    void generateSupportConnectionTreeData() override { step("connections"); }
    void GenerateSupportsFromTreeData(TrelSupportFactory *factory, bool withBase) override
    {
        step(withBase ? "pieces+base" : "pieces");
        // Each piece goes into both the container and the list; Recorder marks an add as wrong
        // when their counts differ.
        for (int i = 0; i < m_script.pieces.value(m_model); ++i) {
            auto piece = factory->createSupportTouchPointInstance(QVector3D(i, 0, 1), 0.5f);
            m_supportContainer->addChild(piece);
            m_supportInstanceList->append(piece);
        }
    }

private:
    // Notes look like "0:world", with the model number first, so tests can tell which model came
    // how far.
    void step(const char *name)
    {
        m_script.steps << QString("%1:%2").arg(m_model).arg(QLatin1String(name));
    }
    // A reference, so the script must outlive the strategies; its step list has no lock and suits
    // one model at a time.
    Script &m_script;
    int m_model;
};

// Strategies for the runs that work on several models at once: each waits in its chain
// step until every model of the run has reached it (or a cancel comes), so the run shows
// they are worked on together; one model may fail instead.
struct TogetherScript
{
    // How many strategies must arrive before any may go on.
    int models = 0;
    int failInWorldPointsOf = -1;
    // Atomic, since strategies on several threads count here; the two sets further down need the
    // mutex.
    std::atomic<int> made{0};
    std::atomic<int> waiting{0};
    // Models that got through the chain step, not those thrown out of it by a cancel.
    std::atomic<int> chainsLeft{0};
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::set<QOpenGLContext *> contexts;
};

class TogetherStrategy : public TrelCreateSupportStrategy
{
public:
    explicit TogetherStrategy(TogetherScript &script)
        : m_script(script)
        , m_model(script.made++)
    {}

    void getWorldPoints() override
    {
        {
            // Held only within this block, so it is free again before the possible throw and the
            // long wait later.
            std::lock_guard<std::mutex> locker(m_script.mutex);
            m_script.threads.insert(std::this_thread::get_id());
            m_script.contexts.insert(QOpenGLContext::currentContext());
        }
        if (m_model == m_script.failInWorldPointsOf)
            throw std::out_of_range("face number outside the mesh");
    }
    void generateLowestPoints() override {}
    void filterLowestPoints() override {}
    void generateFacePoints() override {}
    void generateSupportTreeDatas() override
    {
        // Counts arrivals and is not lowered again, so after the run it still tells how many
        // models got as far as this step.
        ++m_script.waiting;
        QElapsedTimer waited;
        waited.start();
        // The wait ends when all have arrived, on a cancel, or after 5 seconds. Without the time
        // limit a run that takes its models one by one would hang here.
        while (m_script.waiting.load() < m_script.models && !isTaskCanceled()
               && waited.elapsed() < 5000)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        throwIfCanceled();
        ++m_script.chainsLeft;
    }
    void makeTree() override {}
    void generateSupportFootTreeData() override {}
    void generateSupportConnectionTreeData() override {}
    void GenerateSupportsFromTreeData(TrelSupportFactory *factory, bool) override
    {
        auto piece = factory->createSupportTouchPointInstance(QVector3D(m_model, 0, 1), 0.5f);
        m_supportContainer->addChild(piece);
        m_supportInstanceList->append(piece);
    }

private:
    TogetherScript &m_script;
    int m_model;
};

// The supports of a run as text, model by model, piece by piece: kind, ends, radii and a
// base's points, to the bit.
class PieceTexts : public QObject
{
public:
    // Uses itself as the context of the connection: the slot runs in this object's thread, and the
    // recording stops when the object is destroyed.
    explicit PieceTexts(TrelCreateSupports &worker)
    {
        connect(&worker, &TrelCreateSupports::sig_addInstanceSupport, this,
                [this](TrelModelInstance *, spTrelGroup, spSupportInstanceList pieces) {
                    QString text;
                    const auto bitsOf = [](const QVector3D &v) {
                        // %a prints the exact binary value, such as 0x1p+0 for 1, so two texts are
                        // equal only if the numbers are, with no rounding to hide a difference.
                        return QString::asprintf("%a,%a,%a;", double(v.x()), double(v.y()),
                                                 double(v.z()));
                    };
                    for (const auto &piece : std::as_const(*pieces)) {
                        const auto node = piece->treeRelation();
                        if (!node)
                            continue;
                        text += QString::number(int(node->type)) + ":" + bitsOf(node->startPoint)
                                + bitsOf(node->endPoint)
                                + QString::asprintf("%a,%a;", double(node->startRadius),
                                                    double(node->endRadius));
                        for (const QVector3D &p : std::as_const(node->points))
                            text += bitsOf(p);
                        text += "|";
                    }
                    // One entry per signal, in the order of arrival; the text by itself does not
                    // name the model.
                    models << text;
                });
    }
    QStringList models;
};

} // namespace

class tst_CreateSupports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void progressCounts_data();
    void progressCounts();
    void emptyList();
    void modelWithoutPieces();
    void cancelDuringSecondModel();
    void cancelSeenOnlyBySampling();
    void failureEndsTheRun();
    void droppedModelGetsNothing();
    void realStrategyRuns();
    void contextReplacedBetweenRuns();
    void atOnceGivesTheSameSupports_data();
    void atOnceGivesTheSameSupports();
    void atOnceWorksOnModelsTogether();
    void cancelWhileModelsRunTogether();
    void failureWhileModelsRunTogether();
    void modelsAtOnce_data();
    void modelsAtOnce();

private:
    QList<QSharedPointer<TrelModelInstance>> models(int count);
    void run(Recorder &recorder);
    bool contextCurrentInWorker();

    TrelGLFixture m_view; // stands in for the 3D view's context
    QThread m_thread;
    std::unique_ptr<TrelCreateSupports> m_worker;
    Script m_script;
    // Does not own the context and turns null when it is deleted, which is how a test sees it go.
    QPointer<QOpenGLContext> m_firstContext;
};

void tst_CreateSupports::initTestCase()
{
    QVERIFY2(m_view.create(), "no OpenGL: run under xvfb-run");
    m_thread.start();
}

void tst_CreateSupports::cleanupTestCase()
{
    m_worker.reset();
    // quit() only asks the event loop to end; wait() makes sure the thread has stopped before the
    // view is taken down and the QThread member destroyed.
    m_thread.quit();
    m_thread.wait();
    m_view.destroy();
}

void tst_CreateSupports::init()
{
    // The parameters are one shared object, so settings made by an earlier test, such as the tree
    // style, would otherwise carry over.
    TrelSupportParam::Instance()->setSupportStyle(TrelSupportParam::SUPPORT_SINGLE, false);
    TrelSupportParam::Instance()->setHasConn(true);
    if (m_worker) {
        // Deleted in its thread, where its strategy's GL objects live.
        QMetaObject::invokeMethod(m_worker.release(), &QObject::deleteLater);
    }
    m_worker = std::make_unique<TrelCreateSupports>();
    // From here on, queued calls to the worker run in m_thread, which initTestCase() has already
    // started.
    m_worker->moveToThread(&m_thread);
    auto context = TrelCreateSupports::shareContext(m_view.context(), &m_thread);
    // Just a watching pointer; contextReplacedBetweenRuns() uses it to see the context deleted.
    m_firstContext = context.data();
    m_worker->setContext(context);
    // Made here because Qt wants offscreen surfaces created on the GUI thread, although the worker
    // is the one to use it.
    m_worker->setOffscreenSurface(TrelCreateSupports::makeSurface(m_view.context()->format()));
    // The scripted steps below share one record, written without locks: one model at a
    // time. The runs of several models at once have tests of their own.
    m_worker->setModelsAtOnce(1);
    m_script = Script();
    // Set after the reset above, which clears it; the cancelling steps go through this pointer.
    m_script.worker = m_worker.get();
    m_worker->setStrategyMaker([this] { return std::make_unique<ScriptedStrategy>(m_script); });
}

// Each instance has a box mesh of its own, 10 x 10 x 3, starting at z 5. The scripted strategies
// don't look at the geometry.
QList<QSharedPointer<TrelModelInstance>> tst_CreateSupports::models(int count)
{
    QList<QSharedPointer<TrelModelInstance>> list;
    for (int i = 0; i < count; ++i)
        list << SupportGenTest::instanceOf(SupportGenTest::box({0, 0, 5}, {10, 10, 8}));
    return list;
}

void tst_CreateSupports::run(Recorder &recorder)
{
    m_worker->setInstances(recorder.models);
    // Queued, so createSupport runs in the worker's thread while this one goes on to process
    // events below. That matters: the signals and the blocking requests from the steps can only be
    // served by a running GUI event loop.
    QMetaObject::invokeMethod(m_worker.get(), &TrelCreateSupports::createSupport,
                              Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.ended, 20000);
    // Nothing after the end.
    QTest::qWait(20);
}

// Starts from true, so if the lambda did not run, the callers, who expect false, would fail rather
// than pass by accident.
bool tst_CreateSupports::contextCurrentInWorker()
{
    bool current = true;
    TrelTest::runOn(m_worker.get(),
                    [&current] { current = QOpenGLContext::currentContext() != nullptr; });
    return current;
}

void tst_CreateSupports::progressCounts_data()
{
    QTest::addColumn<int>("models");
    QTest::addColumn<bool>("tree");
    QTest::addColumn<bool>("connections");
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("progress");

    // A model counts 30, and 5 more each for connections and trees: 35 here, 2 x 40 = 80 in the
    // next row. Within a model the count climbs by ones to 5 and then by fives; the second model
    // starts over from 40, with 41 to 45 and then 50.
    QTest::newRow("one model, single, connections")
        << 1 << false << true << 35 << QList<int>{0, 1, 2, 3, 4, 5, 10, 15, 20, 25, 30, 35};
    QTest::newRow("two models, trees")
        << 2 << true << true << 80 << QList<int>{0,  1,  2,  3,  4,  5,  10, 15, 20, 25, 30, 35, 40,
                                                 41, 42, 43, 44, 45, 50, 55, 60, 65, 70, 75, 80};
    QTest::newRow("one model, no connections")
        << 1 << false << false << 30 << QList<int>{0, 1, 2, 3, 4, 5, 10, 15, 20, 25, 30};
}

void tst_CreateSupports::progressCounts()
{
    QFETCH(int, models);
    QFETCH(bool, tree);
    QFETCH(bool, connections);
    QFETCH(int, total);
    QFETCH(QList<int>, progress);

    TrelSupportParam::Instance()->setSupportStyle(
        tree ? TrelSupportParam::SUPPORT_TREE : TrelSupportParam::SUPPORT_SINGLE, false);
    TrelSupportParam::Instance()->setHasConn(connections);
    m_script.pieces = QList<int>(models, 2);
    Recorder recorder(*m_worker);
    // The fetched count hides the method of the same name, hence this->.
    recorder.models = this->models(models);
    run(recorder);

    QCOMPARE(recorder.total, total);
    QCOMPARE(recorder.progress, progress);
    QStringList expected;
    // Recorder numbers models from 1, the steps from 0.
    for (int i = 1; i <= models; ++i)
        expected << QString("add %1").arg(i);
    expected << "command"
             << "finish";
    QCOMPARE(recorder.events, expected);
    // The tree and connection steps may run only when their settings ask for them.
    QCOMPARE(m_script.steps.contains("0:tree"), tree);
    QCOMPARE(m_script.steps.contains("0:connections"), connections);
    QCOMPARE(m_script.steps.first(), QString("0:world"));
    QCOMPARE(m_script.steps.last(), QString("%1:pieces+base").arg(models - 1));
    QVERIFY(!contextCurrentInWorker());
}

void tst_CreateSupports::emptyList()
{
    Recorder recorder(*m_worker);
    run(recorder);
    // With nothing to do the run still ends properly, but without a command, since there is
    // nothing to put into one.
    QCOMPARE(recorder.events, QStringList{"finish"});
    QCOMPARE(recorder.progress, QList<int>{0});
    QCOMPARE(m_script.made, 0);
}

void tst_CreateSupports::modelWithoutPieces()
{
    m_script.pieces = {0, 3};
    Recorder recorder(*m_worker);
    recorder.models = models(2);
    run(recorder);
    // The model without pieces is passed over silently and the other keeps its place in the list,
    // so it is reported as 2; one supported model is enough for the command.
    QCOMPARE(recorder.events, (QStringList{"add 2", "command", "finish"}));
}

void tst_CreateSupports::cancelDuringSecondModel()
{
    m_script.pieces = {1, 1, 1};
    m_script.cancelInChainsOf = 1;
    Recorder recorder(*m_worker);
    recorder.models = models(3);
    run(recorder);
    // What the first model got has already gone out and is not taken back, but no command follows
    // it.
    QCOMPARE(recorder.events, (QStringList{"add 1", "cancel"}));
    QVERIFY(!m_script.steps.contains("1:feet"));
    QVERIFY(!m_script.steps.contains("2:world"));
    QVERIFY(!contextCurrentInWorker());

    // The next run starts afresh.
    Recorder again(*m_worker);
    again.models = models(1);
    m_script.cancelInChainsOf = -1;
    // Otherwise the count would run on from the first run. The cancel itself is not cleared here;
    // the new run has to begin without it.
    m_script.made = 0;
    run(again);
    QCOMPARE(again.events, (QStringList{"add 1", "command", "finish"}));
}

void tst_CreateSupports::cancelSeenOnlyBySampling()
{
    m_script.pieces = {0};
    m_script.cancelInSamplingOf = 0;
    Recorder recorder(*m_worker);
    recorder.models = models(1);
    run(recorder);
    // The sampling step returned as if nothing had happened, yet the run must end as cancelled and
    // not as finished.
    QCOMPARE(recorder.events, QStringList{"cancel"});
}

void tst_CreateSupports::failureEndsTheRun()
{
    m_script.pieces = {1, 1};
    m_script.failInWorldPointsOf = 1;
    Recorder recorder(*m_worker);
    recorder.models = models(2);
    run(recorder);
    // The exception must not escape the worker's thread: it becomes a failed signal carrying its
    // text, sent after the first model's supports.
    QCOMPARE(recorder.events, (QStringList{"add 1", "failed"}));
    QVERIFY(recorder.failure.contains("outside"));
    QVERIFY(!contextCurrentInWorker());
}

void tst_CreateSupports::droppedModelGetsNothing()
{
    m_script.pieces = {1, 1};
    Recorder recorder(*m_worker);
    recorder.models = models(2);
    // A bare pointer is enough: recorder.models keeps the instance alive even after the worker
    // drops it.
    TrelModelInstance *second = recorder.models[1].data();
    // The request blocks model 0 in its first step until the drop is done, so the second model is
    // certain to be gone before its turn.
    m_script.atFirstStep = [this, second](int model) {
        if (model == 0)
            onGuiThread([this, second] { m_worker->dropInstance(second); });
    };
    run(recorder);
    QCOMPARE(recorder.events, (QStringList{"add 1", "command", "finish"}));
    QVERIFY(!m_script.steps.contains("1:world"));
}

void tst_CreateSupports::realStrategyRuns()
{
    // The real steps on a real model, in the worker's own context.
    m_worker->setStrategyMaker([] { return std::make_unique<TrelCreateSupportStrategy>(); });
    Recorder recorder(*m_worker);
    recorder.models.append(SupportGenTest::instanceOf(SupportGenTest::pyramid({0, 0, 5}, 8, 4)));
    run(recorder);
    QCOMPARE(recorder.events, (QStringList{"add 1", "command", "finish"}));
    // The total for one model with connections and without trees, as init() sets them.
    QCOMPARE(recorder.progress.last(), 35);
}

void tst_CreateSupports::contextReplacedBetweenRuns()
{
    m_script.pieces = {1};
    Recorder first(*m_worker);
    first.models = models(1);
    run(first);

    QPointer<QOpenGLContext> old;
    TrelTest::runOn(m_worker.get(), [&old] { old = QOpenGLContext::currentContext(); });
    QVERIFY(!old); // done-current after the run

    auto replacement = TrelCreateSupports::shareContext(m_view.context(), &m_thread);
    QPointer<QOpenGLContext> fresh = replacement.data();
    m_worker->setContext(replacement);
    // Gives up the test's own reference, so that fresh staying alive after the run shows the
    // worker holding the context.
    replacement.reset();
    m_script.made = 0;
    Recorder second(*m_worker);
    second.models = models(1);
    run(second);
    QCOMPARE(second.events, (QStringList{"add 1", "command", "finish"}));
    QVERIFY(fresh);
    // The old context went in its own thread, after the run that let it go.
    QTRY_VERIFY(!m_firstContext);
}

void tst_CreateSupports::atOnceGivesTheSameSupports_data()
{
    QTest::addColumn<int>("atOnce");
    QTest::newRow("two threads for four models") << 2;
    QTest::newRow("a thread a model") << 4;
}

// The real steps on four models of different shapes: worked on together, every model gets
// exactly the supports it gets one model after another, handed over in the list's order.
void tst_CreateSupports::atOnceGivesTheSameSupports()
{
    QFETCH(int, atOnce);
    using SupportGenTest::box;
    using SupportGenTest::concat;
    using SupportGenTest::instanceOf;
    using SupportGenTest::pyramid;
    // New instances for each run, so nothing that the first run left on a model can influence the
    // second. The third has its mirror flag set, and the second is made of two separate parts.
    const auto shapes = [] {
        return QList<QSharedPointer<TrelModelInstance>>{
            instanceOf(pyramid({0, 0, 5}, 8, 4)),
            instanceOf(concat({box({-6, -6, 6}, {6, 6, 9}), pyramid({10, 0, 4}, 3, 5)})),
            instanceOf(pyramid({20, 5, 3}, 5, 6), 1),
            instanceOf(box({-20, -20, 4}, {-8, -12, 7})),
        };
    };
    m_worker->setStrategyMaker([] { return std::make_unique<TrelCreateSupportStrategy>(); });

    QStringList aloneEvents, aloneTexts;
    int aloneTotal = 0;
    {
        // Both recorders live only in this block: otherwise they would stay connected and take in
        // the second run as well.
        Recorder alone(*m_worker);
        PieceTexts texts(*m_worker);
        alone.models = shapes();
        run(alone);
        aloneEvents = alone.events;
        aloneTotal = alone.total;
        aloneTexts = texts.models;
    }
    QCOMPARE(aloneEvents, (QStringList{"add 1", "add 2", "add 3", "add 4", "command", "finish"}));

    // The same worker goes on with several threads, so the two runs differ only in this number.
    m_worker->setModelsAtOnce(atOnce);
    Recorder together(*m_worker);
    PieceTexts togetherTexts(*m_worker);
    together.models = shapes();
    run(together);
    QCOMPARE(together.events, aloneEvents);
    // Also keeps at(k) within bounds in the loop.
    QCOMPARE(togetherTexts.models.size(), 4);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(togetherTexts.models.at(k), aloneTexts.at(k));
    // Progress only rises, to the whole run's count.
    QCOMPARE(together.total, aloneTotal);
    QCOMPARE(together.progress.last(), together.total);
    // Strictly rising: models finishing steps on different threads must not make the count repeat
    // or fall back.
    for (int k = 1; k < together.progress.size(); ++k)
        QVERIFY(together.progress.at(k) > together.progress.at(k - 1));
    QVERIFY(!contextCurrentInWorker());
}

void tst_CreateSupports::atOnceWorksOnModelsTogether()
{
    TogetherScript script;
    script.models = 3;
    m_worker->setModelsAtOnce(3);
    m_worker->setStrategyMaker([&script] { return std::make_unique<TogetherStrategy>(script); });
    Recorder recorder(*m_worker);
    recorder.models = models(3);
    run(recorder);
    QCOMPARE(recorder.events, (QStringList{"add 1", "add 2", "add 3", "command", "finish"}));
    // Each model waited for the others in its chain step: on threads and contexts of its
    // own, none of them the worker's.
    QCOMPARE(script.chainsLeft.load(), 3);
    // Three different threads and three different contexts; a null in the set would mean a model
    // worked with no context current.
    QCOMPARE(int(script.threads.size()), 3);
    QCOMPARE(int(script.contexts.size()), 3);
    QVERIFY(!script.contexts.count(nullptr));
    QVERIFY(!script.contexts.count(m_firstContext.data()));
    QVERIFY(!contextCurrentInWorker());
}

void tst_CreateSupports::cancelWhileModelsRunTogether()
{
    TogetherScript script;
    script.models = 4; // one more than run at once: they wait until the cancel
    m_worker->setModelsAtOnce(3);
    m_worker->setStrategyMaker([&script] { return std::make_unique<TogetherStrategy>(script); });
    Recorder recorder(*m_worker);
    recorder.models = models(4);
    // Not through run(), which would wait for the end; this test has to step in while the models
    // are still waiting.
    m_worker->setInstances(recorder.models);
    QMetaObject::invokeMethod(m_worker.get(), &TrelCreateSupports::createSupport,
                              Qt::QueuedConnection);
    QTRY_COMPARE_WITH_TIMEOUT(script.waiting.load(), 3, 5000);
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    m_worker->setTaskCanceled(true);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.ended, 5000);
    // Well below the 5 seconds after which the strategies stop waiting by themselves, so it was
    // the cancel that freed them.
    QVERIFY2(sinceCancel.elapsed() < 1000, qPrintable(QString::number(sinceCancel.elapsed())));
    QTest::qWait(20);
    QCOMPARE(recorder.events, QStringList{"cancel"});
    // The fourth model was never begun.
    QCOMPARE(script.waiting.load(), 3);
    // All three were thrown out of the chain step, so none had supports to hand over.
    QCOMPARE(script.chainsLeft.load(), 0);
    QVERIFY(!contextCurrentInWorker());

    // The next run starts afresh.
    m_worker->setTaskCanceled(false);
    TogetherScript again;
    again.models = 2;
    // Replaces the maker that refers to the first script, so both the count and the number to wait
    // for start anew.
    m_worker->setStrategyMaker([&again] { return std::make_unique<TogetherStrategy>(again); });
    Recorder second(*m_worker);
    second.models = models(2);
    run(second);
    QCOMPARE(second.events, (QStringList{"add 1", "add 2", "command", "finish"}));
}

void tst_CreateSupports::failureWhileModelsRunTogether()
{
    TogetherScript script;
    script.models = 1; // no waiting for the others: the third may never be begun
    script.failInWorldPointsOf = 1;
    m_worker->setModelsAtOnce(3);
    m_worker->setStrategyMaker([&script] { return std::make_unique<TogetherStrategy>(script); });
    Recorder recorder(*m_worker);
    recorder.models = models(3);
    run(recorder);
    // The first model's supports still go out; nothing after the failed one does.
    QCOMPARE(recorder.events, (QStringList{"add 1", "failed"}));
    QVERIFY(recorder.failure.contains("outside"));
    QVERIFY(!contextCurrentInWorker());
}

void tst_CreateSupports::modelsAtOnce_data()
{
    QTest::addColumn<int>("cores");
    QTest::addColumn<int>("count");
    QTest::addColumn<qsizetype>("largest");
    QTest::addColumn<int>("atOnce");
    const qsizetype arch = 566000; // a scanned arch
    QTest::newRow("four arches on eight cores") << 8 << 4 << arch << 4;
    // Here neither cores nor models set the limit: five arches hold 5 x 566000 = 2830000
    // triangles, while a sixth would make 3396000, which is too much.
    QTest::newRow("twelve arches on fifteen cores") << 15 << 12 << arch << 5;
    QTest::newRow("four arches on two cores") << 2 << 4 << arch << 2;
    // Fifteen of these hold just 300000 triangles, so the cores decide.
    QTest::newRow("small models, all cores") << 15 << 40 << qsizetype(20000) << 15;
    QTest::newRow("one model") << 8 << 1 << arch << 1;
    // The answer does not fall below 1, or such a model could not be worked on at all; the same
    // holds for an empty list.
    QTest::newRow("a model over the budget still goes") << 8 << 3 << qsizetype(4000000) << 1;
    QTest::newRow("no models") << 8 << 0 << qsizetype(0) << 1;
    // A largest size of 0 must not upset the reckoning by size; the four cores limit the six
    // models.
    QTest::newRow("no triangles") << 4 << 6 << qsizetype(0) << 4;
}

// How many models go at once: the cores, the models and, for large models, the memory they
// hold together.
void tst_CreateSupports::modelsAtOnce()
{
    QFETCH(int, cores);
    QFETCH(int, count);
    QFETCH(qsizetype, largest);
    QFETCH(int, atOnce);
    QCOMPARE(TrelCreateSupports::modelsAtOnceFor(cores, count, largest), atOnce);
}

TREL_TEST_GUI_MAIN(tst_CreateSupports)
#include "tst_createsupports_gl.moc"
