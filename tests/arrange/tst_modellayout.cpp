/*
 * Runs a TrelModelLayout in a worker thread and checks from the test's thread what it reports and
 * what it leaves untouched. init() builds a fresh manager, undo stack, thread and job before each
 * test. A request hands the scene over on the test's thread, then emits a signal that is queued
 * into the job's thread. Reports come back as queued calls into LayoutOutcomes, so a test must
 * spin the event loop, as QTRY_COMPARE does, before reading them. The job computes postures; a
 * test fetches them with getInstancePostureMaps() and moves the models by passing them to
 * updateArrange().
 */
#include "ArrangeTestMeshes.h"
#include "TrelProgressRecorder.h"
#include "TrelTestMain.h"
#include "arrange/TrelGenerateNFP.h"
#include "arrange/TrelModelLayout.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QThread>
#include <QUndoStack>

#include <memory>

using ArrangeTest::boxMesh;
using EntryPtr = TrelModelInstanceManager::EntryPtr;

namespace {

// What the job tells the GUI thread, received there as the work-flow receives it.
class LayoutOutcomes : public QObject
{
    Q_OBJECT
public:
    // No locking is needed: this object lives in the test's thread and the job's signals reach it
    // as queued calls.
    QList<int> percents;
    int results = 0;
    int cancels = 0;

public slots:
    void onProgress(int percent) { percents << percent; }
    void onResult() { ++results; }
    void onCancel() { ++cancels; }
};

// Asks for runs as the work-flow does: a queued signal into the job's thread.
class LayoutRequester : public QObject
{
    Q_OBJECT
signals:
    void autoArrange(int mode);
};

// Stands in for the progress bar on the job's own thread, so that it hears the
// orientation's progress at once and can cancel the run right there.
class CancelAtPercent : public QObject
{
    Q_OBJECT
public:
    TrelModelLayout *layout = nullptr;
    // Above 100, so a percentage does not fire the cancel until a test sets a threshold.
    int atPercent = 101;
    // Atomic, since the slot sets it in the job's thread and the test reads it from its own;
    // exchange() lets the cancel through once, however many later reports pass the threshold.
    std::atomic<bool> fired{false};

public slots:
    // The caption has to match so that percentages of the nesting, which has a caption of its own,
    // cannot fire the cancel.
    void setInfo(const QString &caption, int percent)
    {
        if (caption == QLatin1String("Redirection") && percent >= atPercent
            && !fired.exchange(true))
            layout->cancel();
    }
    void setCloseBtnshow(bool) {}
};

// A box of 12 x 8 x 9 mm whose +y side has the most triangles, so the orientation has one right
// answer.
QSharedPointer<TrelModelData> denseSideBox()
{
    return ArrangeTest::denseSideBox({-6, -4, 0}, {6, 4, 9});
}

} // namespace

class tst_ModelLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void spacing_data();
    void spacing();
    void captions();
    void emptySceneStillEnds();
    void cancelAfterTheRunIsRemembered();
    void progressPerPlacedModel();
    void orientThenNestIsOneUndoStep();
    void cancelDuringOrientationChangesNothing();
    void cancelDuringNestingAppliesNothing();
    void runWithoutHandOverTakesTheScene();
    void modelRemovedMeanwhileIsSkipped();

private:
    EntryPtr add(const QSharedPointer<TrelModelData> &mesh, const QVector3D &position,
                 const QQuaternion &attitude = {});
    // With handOver false the job gets no takeScene() beforehand and has to fetch the models
    // itself.
    void request(int mode, bool handOver = true);

    std::unique_ptr<QUndoStack> m_stack;
    std::unique_ptr<TrelModelInstanceManager> m_manager;
    std::unique_ptr<QThread> m_thread;
    // Not owned by the fixture: the job is deleted through deleteLater() when its thread finishes.
    TrelModelLayout *m_layout = nullptr;
    std::unique_ptr<LayoutOutcomes> m_outcomes;
    std::unique_ptr<LayoutRequester> m_requester;
};

void tst_ModelLayout::initTestCase()
{
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    // Later checks rest on this size: with the tray centred on the origin, its edges are at 96 in
    // x and 60 in y.
    QCOMPARE(currentTraySize(), QSizeF(192, 120));
}

void tst_ModelLayout::init()
{
    m_stack = std::make_unique<QUndoStack>();
    m_manager = std::make_unique<TrelModelInstanceManager>(QSharedPointer<TrelGroup>::create());
    m_manager->setUndoRedoStack(m_stack.get());
    m_thread = std::make_unique<QThread>();
    // Created without a parent, because moveToThread() refuses an object that has one.
    m_layout = new TrelModelLayout;
    m_layout->setModelInstanceManager(m_manager.get());
    m_layout->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::finished, m_layout, &QObject::deleteLater);
    m_outcomes = std::make_unique<LayoutOutcomes>();
    m_requester = std::make_unique<LayoutRequester>();
    // Job and receiver live in different threads, so these default connections queue their calls.
    // They arrive in the order of emission: once the result is counted, all percents sent before
    // it are in the list too.
    connect(m_layout, &TrelModelLayout::emitRedirectedProgress, m_outcomes.get(),
            &LayoutOutcomes::onProgress);
    connect(m_layout, &TrelModelLayout::emitStartLayoutInstances, m_outcomes.get(),
            &LayoutOutcomes::onResult);
    connect(m_layout, &TrelModelLayout::cancelTask, m_outcomes.get(), &LayoutOutcomes::onCancel);
    connect(m_requester.get(), &LayoutRequester::autoArrange, m_layout,
            &TrelModelLayout::startAutoArrange);
    // Started last, when the job has its manager and its connections.
    m_thread->start();
}

void tst_ModelLayout::cleanup()
{
    // The thread must have ended before the manager goes, since the job holds a plain pointer to
    // it; the manager in turn goes before the undo stack it was given.
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
    m_layout = nullptr;
    m_manager.reset();
    m_stack.reset();
}

EntryPtr tst_ModelLayout::add(const QSharedPointer<TrelModelData> &mesh, const QVector3D &position,
                              const QQuaternion &attitude)
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(position);
    instance->setAttitude(attitude);
    auto entry = EntryPtr::create();
    entry->instance = instance;
    // The pose is set before the entry joins the manager, so it is the starting pose, not a change
    // to be undone.
    m_manager->addInstanceEntryListWithoutLocation({entry});
    return entry;
}

void tst_ModelLayout::request(int mode, bool handOver)
{
    // Runs directly on the test's thread, before the signal is queued: the job then works on the
    // scene as it was at the time of the request.
    if (handOver)
        m_layout->takeScene();
    emit m_requester->autoArrange(mode);
}

void tst_ModelLayout::spacing_data()
{
    QTest::addColumn<double>("sent");
    QTest::addColumn<double>("kept");
    QTest::newRow("0 is ignored") << 0.0 << 2.0;
    QTest::newRow("-1 is ignored") << -1.0 << 2.0;
    QTest::newRow("0.5 is taken") << 0.5 << 0.5;
}

void tst_ModelLayout::spacing()
{
    QFETCH(double, sent);
    QFETCH(double, kept);
    TrelModelLayout layout;
    QCOMPARE(layout.spacing(), 2.0);
    layout.setModelSpance(sent);
    QCOMPARE(layout.spacing(), kept);
}

void tst_ModelLayout::captions()
{
    TrelModelLayout layout;
    QCOMPARE(layout.arrangeCaption(), QStringLiteral("Auto Arrange"));
    QCOMPARE(layout.orientCaption(), QStringLiteral("Redirection"));
}

void tst_ModelLayout::emptySceneStillEnds()
{
    TrelProgressRecorder bar;
    // A baseline rather than zero; an empty posture map must not push a command on top of it.
    const int commands = m_stack->count();
    request(1);
    QTRY_COMPARE(m_outcomes->results, 1);
    QVERIFY(!bar.calls.isEmpty());
    QCOMPARE(bar.calls.first(), qMakePair(QStringLiteral("Redirection"), 1));
    // Percents belong to placed models, and here there are none, although the progress bar itself
    // was shown.
    QVERIFY(m_outcomes->percents.isEmpty());
    QCOMPARE(m_outcomes->cancels, 0);
    TrelPostureMap postures = m_layout->getInstancePostureMaps();
    QVERIFY(postures.isEmpty());
    m_manager->updateArrange(postures);
    QCOMPARE(m_stack->count(), commands);
}

void tst_ModelLayout::cancelAfterTheRunIsRemembered()
{
    // A run that ends before the user's cancel reaches it still delivers its result; the
    // cancel is kept so that the receiver drops that result, until the next request.
    add(boxMesh({10, 10, 10}), {0, 0, 0});
    request(0);
    QTRY_COMPARE(m_outcomes->results, 1);
    QVERIFY(!m_layout->cancelRequested());
    m_layout->cancelAutoArrange();
    QVERIFY(m_layout->cancelRequested());
    request(0);
    // Checked without waiting: the queued slot may not have started yet, so the clearing has to
    // come from the hand-over inside request().
    QVERIFY(!m_layout->cancelRequested());
    QTRY_COMPARE(m_outcomes->results, 2);
}

void tst_ModelLayout::progressPerPlacedModel()
{
    for (int i = 0; i < 4; ++i)
        add(boxMesh({10.0f + float(i), 10, 10}), {0, 0, 0});
    request(0);
    QTRY_COMPARE(m_outcomes->results, 1);
    // Each report gives the share placed before the current model: 0/4, 1/4, 2/4 and 3/4. A 100 is
    // not sent; the result signal marks the end.
    QCOMPARE(m_outcomes->percents, (QList<int>{0, 25, 50, 75}));
}

void tst_ModelLayout::orientThenNestIsOneUndoStep()
{
    QList<EntryPtr> entries;
    QList<std::pair<QVector3D, QQuaternion>> before;
    // The first two instances share one mesh and differ only in pose, so turning one must not
    // affect the other.
    const auto shared = denseSideBox();
    for (int i = 0; i < 4; ++i) {
        const QQuaternion attitude = QQuaternion::fromEulerAngles(20.0f * float(i), 35, -15);
        entries << add(i < 2 ? shared : denseSideBox(), QVector3D(0, 0, 5.0f * float(i)), attitude);
        before << std::make_pair(entries.last()->instance->getPosition(), attitude);
    }
    request(1);
    QTRY_COMPARE(m_outcomes->results, 1);
    // Nothing in the scene moved while the job ran.
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(entries[i]->instance->getAttitude(), before[i].second);

    TrelPostureMap postures = m_layout->getInstancePostureMaps();
    QCOMPARE(postures.size(), entries.size());
    // Taken after the models were added, so the difference is what updateArrange() pushes: one
    // command for four models.
    const int commands = m_stack->count();
    m_manager->updateArrange(postures);
    QCOMPARE(m_stack->count(), commands + 1);
    for (const EntryPtr &entry : entries) {
        const TrelBoundingBoxf box = entry->instance->getBoundingBox();
        // Laid on the tray, on it and apart.
        QVERIFY2(std::abs(box.zMin()) < 1e-3f, qPrintable(QString::number(box.zMin())));
        QVERIFY(box.xMin() > -96 && box.xMax() < 96 && box.yMin() > -60 && box.yMax() < 60);
        // The side of most triangles looks nearly down, short of the small tilt.
        const QVector3D side = entry->instance->getAttitude().rotatedVector(QVector3D(0, 1, 0));
        // The tilts allowed in tst_orientation.cpp reach 14 degrees about x and 6 about y, which
        // leaves z at -cos 14 * cos 6, about -0.965; -0.9 therefore passes every tilt.
        QVERIFY2(side.z() < -0.9f, qPrintable(QString::number(side.z())));
    }
    m_stack->undo();
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i]->instance->getPosition(), before[i].first);
        QCOMPARE(entries[i]->instance->getAttitude(), before[i].second);
    }
}

void tst_ModelLayout::cancelDuringOrientationChangesNothing()
{
    CancelAtPercent bar;
    bar.layout = m_layout;
    // One model of three is 33.3 percent, so 34 is first reached when work on a later model is
    // under way.
    bar.atPercent = 34; // the first model is done
    // The bar has to live in the job's thread for the cancel to act in the middle of the run
    // instead of waiting in the test's event queue.
    bar.moveToThread(m_thread.get());
    probar_wid = &bar;
    QList<EntryPtr> entries;
    for (int i = 0; i < 3; ++i)
        entries << add(denseSideBox(), QVector3D(float(i) * 3, 0, 4),
                       QQuaternion::fromAxisAndAngle(1, 0, 0, 30));
    request(1);
    QTRY_COMPARE(m_outcomes->cancels, 1);
    probar_wid = nullptr;
    QVERIFY(bar.fired);
    QCOMPARE(m_outcomes->results, 0);
    // The model already turned is dropped as well: a cancelled run hands out nothing, not a
    // partial result.
    QVERIFY(m_layout->getInstancePostureMaps().isEmpty());
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(entries[i]->instance->getPosition(), QVector3D(float(i) * 3, 0, 4));
        QCOMPARE(entries[i]->instance->getAttitude(), QQuaternion::fromAxisAndAngle(1, 0, 0, 30));
    }
    bar.moveToThread(QThread::currentThread());
}

void tst_ModelLayout::cancelDuringNestingAppliesNothing()
{
    for (int i = 0; i < 5; ++i)
        add(boxMesh({10, 10, 10}), {0, 0, 0});
    add(boxMesh({400, 10, 10}), {0, 0, 0}); // too large: even this stays put
    // The direct connection runs the cancel inside the job's own emit, at the first percent.
    // Queued, it would wait until the run was over.
    connect(
        m_layout, &TrelModelLayout::emitRedirectedProgress, m_layout,
        [this] { m_layout->cancelAutoArrange(); }, Qt::DirectConnection);
    request(0);
    QTRY_COMPARE(m_outcomes->cancels, 1);
    QCOMPARE(m_outcomes->results, 0);
    // The placing itself does keep the too large model's pose when stopped, as tst_nesting.cpp
    // shows, so the job has to discard that one too.
    QVERIFY(m_layout->getInstancePostureMaps().isEmpty());
}

void tst_ModelLayout::runWithoutHandOverTakesTheScene()
{
    const EntryPtr a = add(boxMesh({10, 10, 10}), {0, 0, 0});
    const EntryPtr b = add(boxMesh({10, 10, 10}), {0, 0, 0});
    request(0, false);
    QTRY_COMPARE(m_outcomes->results, 1);
    const TrelPostureMap postures = m_layout->getInstancePostureMaps();
    QCOMPARE(postures.size(), 2);
    // Both boxes share the same shape, so the distance of their positions is that of their
    // centres: 10 mm of box plus the 2 mm default spacing.
    QVERIFY((postures.value(a->instance.data()).first - postures.value(b->instance.data()).first)
                .length()
            >= 12.0f);
}

void tst_ModelLayout::modelRemovedMeanwhileIsSkipped()
{
    const EntryPtr kept = add(boxMesh({10, 10, 10}), {0, 0, 0});
    const EntryPtr gone = add(boxMesh({10, 10, 10}), {0, 0, 0});
    // Not done through request(), as the removal has to fall between the hand-over and the start.
    m_layout->takeScene();
    m_manager->removeInstanceEntry(gone);
    emit m_requester->autoArrange(0);
    QTRY_COMPARE(m_outcomes->results, 1);
    TrelPostureMap postures = m_layout->getInstancePostureMaps();
    // The job still arranges both models it was handed; updateArrange() is what leaves out the
    // removed one. The test's own EntryPtr keeps that instance alive, so it can still be looked
    // at.
    QCOMPARE(postures.size(), 2);
    m_manager->updateArrange(postures);
    QCOMPARE(kept->instance->getPosition(), postures.value(kept->instance.data()).first);
    QCOMPARE(gone->instance->getPosition(), QVector3D(0, 0, 0));
}

TREL_TEST_GUILESS_MAIN(tst_ModelLayout)
#include "tst_modellayout.moc"
