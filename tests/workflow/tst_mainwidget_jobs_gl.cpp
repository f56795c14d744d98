#include "../slice/ui/SlicePreviewTestSupport.h"
#include "../support/SupportGenTestMeshes.h"
#include "TrelScriptedDialogs.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "arrange/TrelDantalModlePosSeting.h"
#include "arrange/TrelModelLayout.h"
#include "meshfix/TrelHollow.h"
#include "modelio/TrelModelLoader.h"
#include "modelio/TrelSTLExport.h"
#include "modelio/TrelSTLImporter.h"
#include "printer/TrelPrinterBuildAreaProvider.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelEventHub.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "settings/TrelPrintSetting.h"
#include "slice/TrelSliceWoker.h"
#include "slice/ui/TrelSlice3DViewer.h"
#include "slice/ui/TrelSliceView.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"
#include "support/TrelUnsupportedMarks.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelProgressBar.h"
#include "workflow/RightTools.h"
#include "workflow/TrelMainWidget.h"
#include "workflow/TrelOneClickPrintWidget.h"
#include "workflow/TrelWorkFlowWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QUndoStack>

#include <QElapsedTimer>
#include <QSemaphore>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

using EntryPtr = TrelModelInstanceManager::EntryPtr;

// A box standing above the tray: its bottom needs supports.
QSharedPointer<TrelModelInstance> raisedBox(float x)
{
    auto instance = SupportGenTest::instanceOf(
        SupportGenTest::box(QVector3D(x, 0, 6), QVector3D(x + 8, 8, 14)));
    instance->setValueUnit(QStringLiteral("millimeter"));
    return instance;
}

QSharedPointer<TrelModelInstance> cylinderWithAllArrays(int segments, float radius, float height)
{
    QList<QVector3D> v{{0, 0, 0}, {0, 0, height}};
    QList<unsigned int> i;
    for (int s = 0; s < segments; ++s) {
        const double a = 2.0 * M_PI * s / segments;
        v << QVector3D(radius * float(std::cos(a)), radius * float(std::sin(a)), 0)
          << QVector3D(radius * float(std::cos(a)), radius * float(std::sin(a)), height);
    }
    for (int s = 0; s < segments; ++s) {
        const unsigned int b0 = 2 + 2 * s, t0 = b0 + 1;
        const unsigned int b1 = 2 + 2 * ((s + 1) % segments), t1 = b1 + 1;
        i << 0 << b1 << b0 << 1 << t0 << t1 << b0 << b1 << t1 << b0 << t1 << t0;
    }
    return SupportGenTest::instanceOf(SceneTestMeshes::makeMesh(v, i));
}

int triangleCount(TrelModelInstance *instance)
{
    const auto mesh = instance->getChild(0).dynamicCast<TrelModelData>();
    return mesh ? int(mesh->getIndexArray()->size() / 3) : 0;
}

int supportTriangleCount(TrelModelInstance *instance)
{
    int count = 0;
    for (const TrelExportMesh &piece : TrelSupportManager::getInstance()->supportMeshesOf(instance))
        count += int(piece.indices.size() / 3);
    return count;
}

// A tool button the tool bar would bring; the widget finds it by its object name.
QPushButton *button(TrelMainWidget *widget, const char *name, bool checkable)
{
    auto *found = widget->findChild<QPushButton *>(QString::fromLatin1(name));
    if (!found) {
        found = new QPushButton(widget);
        found->setObjectName(QString::fromLatin1(name));
    }
    found->setCheckable(checkable);
    found->setEnabled(true);
    return found;
}

void pressKey(int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    TrelEventHub::getInstance()->dispatchKeyEvent(&event);
}

// Stands in for the progress bar on the slicing worker's thread, so that it hears the job's
// progress as the job reports it: when the job first reports from the stage named by its
// caption, it holds the job there until the test lets it go on, and passes everything on
// to the window's bar. Stage "" is the wait for the scene, before any progress.
class StageProbe : public QObject
{
    Q_OBJECT
public:
    StageProbe(QString caption, QObject *bar)
        : m_caption(std::move(caption))
        , m_bar(bar)
    {}
    std::atomic<bool> reached{false};
    QSemaphore goOn;

public slots:
    void setInfo(const QString &caption, int value)
    {
        if (m_bar)
            QMetaObject::invokeMethod(m_bar, "setInfo", Qt::QueuedConnection,
                                      Q_ARG(QString, caption), Q_ARG(int, value));
        // A stage's first report of 0 hides the bar; the next shows it.
        if (m_caption.isEmpty() || caption != m_caption || value <= 0 || reached.exchange(true))
            return;
        // Not for ever: a test that fails leaves no job hanging.
        goOn.tryAcquire(1, 20000);
    }
    void setCloseBtnshow(bool) {}

private:
    const QString m_caption;
    QPointer<QObject> m_bar;
};

// A probe on the slicing worker's thread in place of the window's bar, for as long as it
// lives: the job's progress handler, made as the job starts, talks to it. Deleted on that
// thread, or here once the thread is gone.
struct InstalledProbe
{
    InstalledProbe(TrelMainWidget &widget, const QString &caption)
        : probe(new StageProbe(caption, probar_wid))
        , windowBar(probar_wid)
    {
        thread = widget.jobs().sliceWorker()->thread();
        probe->moveToThread(thread);
        probar_wid = probe;
    }
    ~InstalledProbe()
    {
        if (probar_wid == probe)
            probar_wid = windowBar;
        probe->goOn.release(100);
        if (thread && thread->isRunning())
            probe->deleteLater();
        else
            delete probe;
    }
    StageProbe *probe;
    QObject *windowBar;
    QPointer<QThread> thread;
};

} // namespace

// The central widget's job callbacks, keys and STL export with its own init: the real 3D
// view, generation worker, support manager and slicing worker on their threads.
namespace {

// A small closed ASCII STL that loads in a moment.
bool writeTetrahedron(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("solid t\n"
               "facet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 0 10 0\nvertex 10 0 0\n"
               "endloop\nendfacet\n"
               "facet normal 0 -1 0\nouter loop\nvertex 0 0 0\nvertex 10 0 0\nvertex 0 0 10\n"
               "endloop\nendfacet\n"
               "facet normal -1 0 0\nouter loop\nvertex 0 0 0\nvertex 0 0 10\nvertex 0 10 0\n"
               "endloop\nendfacet\n"
               "facet normal 1 1 1\nouter loop\nvertex 10 0 0\nvertex 0 10 0\nvertex 0 0 10\n"
               "endloop\nendfacet\n"
               "endsolid t\n");
    return file.error() == QFileDevice::NoError;
}

} // namespace

class tst_MainWidgetJobs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void contextAndSurfaceGoToTheWorker();
    void secondRunReplacesThePair();
    void emptySelectionStartsAndSecondStartIsRefused();
    void indicationFollowsTheSettingsPage();
    void generationCallbacks_data();
    void generationCallbacks();
    void workerFailureEndsTheJob();
    void runThatMakesNothingSaysWhy();
    void pointsLeftWithoutASupportAreNamed_data();
    void pointsLeftWithoutASupportAreNamed();
    void arrangementSaysWhatDoesNotFit();
    void arrangeProgress_data();
    void arrangeProgress();
    void sliceResultSwitchesTheViews();
    void slicingStepPreparesThePreviewsFirstFrame();
    void previewIsLaidOutBeforeItsFirstShowing();
    void viewIsDrawnAfterThePreview();
    void slicingAfterAPackageShowsTheScenesInfo();
    void sliceSetsUnsupportedModelsDown();
    void slicePressedAgainStartsNoSecondJob_data();
    void slicePressedAgainStartsNoSecondJob();
    void slicePressedDuringAToolJob_data();
    void slicePressedDuringAToolJob();
    void viewKeepsItsFrameWhileSlicing();
    void cancelAtEachStageOfTheRoad_data();
    void cancelAtEachStageOfTheRoad();
    void closingWhileSlicing_data();
    void closingWhileSlicing();
    void quickPrintRunsTheChain();
    void quickPrintEndsAtAFailedStage_data();
    void quickPrintEndsAtAFailedStage();
    void hotKeys();
    void deleteKeyAndDeleteAction_data();
    void deleteKeyAndDeleteAction();
    void stlExportWritesSelectionAndSupports();
    void stlExportRefusalsAndFailures();
    void closingDuringAHollow();
    void dentalOrientationIsOneUndoStep();
    void dentalOrientationWithoutSelectionRemovesSupports();
    void closingWithASliceAHollowAndALoadRunning();

private:
    void makeWidget();
    EntryPtr add(const QSharedPointer<TrelModelInstance> &instance);
    bool generate();

    std::unique_ptr<TrelMainWidget> m_widget;
    QTemporaryDir m_dir;
};

void tst_MainWidgetJobs::initTestCase()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSamples(4);
    QSurfaceFormat::setDefaultFormat(format);
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    QVERIFY(m_dir.isValid());
}

void tst_MainWidgetJobs::makeWidget()
{
    m_widget = std::make_unique<TrelMainWidget>();
    m_widget->init();
    // The Settings step hides the view; the File step shows it.
    m_widget->changeState(TrelMainWidget::WorkFlowFile);
    m_widget->resize(1024, 700);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    QTRY_VERIFY(m_widget->view()->context() && m_widget->view()->context()->isValid());
}

void tst_MainWidgetJobs::cleanup()
{
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelSupportManager::getInstance()->releaseSupports();
    m_widget.reset();
}

EntryPtr tst_MainWidgetJobs::add(const QSharedPointer<TrelModelInstance> &instance)
{
    auto entry = EntryPtr::create();
    entry->instance = instance;
    m_widget->getModelInstanceManager()->addInstanceEntryListWithoutLocation({entry});
    return entry;
}

// One run through the wiring; true when it finished.
bool tst_MainWidgetJobs::generate()
{
    TrelTest::QueuedSpy finished(m_widget->jobs().createSupports(),
                                 &TrelCreateSupports::sig_generateFinish);
    m_widget->supportTools()->onContextConstructed();
    return TrelTest::caught(finished, 60000)
           && !m_widget->supportTools()->isSupportGenerationRunning();
}

void tst_MainWidgetJobs::contextAndSurfaceGoToTheWorker()
{
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    const EntryPtr box = add(raisedBox(0));
    const EntryPtr other = add(raisedBox(30));
    manager->selectInstances({box->instance.data()});

    TrelCreateSupports *worker = m_widget->jobs().createSupports();
    QSignalSpy started(TrelSupportManager::getInstance(),
                       &TrelSupportManager::sig_startGenerateSupport);
    TrelTest::QueuedSpy finished(worker, &TrelCreateSupports::sig_generateFinish);
    m_widget->supportTools()->onContextConstructed();
    QCOMPARE(started.size(), 1);
    QVERIFY(m_widget->supportTools()->isSupportGenerationRunning());
    {
        const QSharedPointer<QOpenGLContext> context = worker->heldContext();
        const QSharedPointer<QOffscreenSurface> surface = worker->heldSurface();
        QVERIFY(context);
        QCOMPARE(context->shareContext(), m_widget->view()->context());
        QCOMPARE(context->thread(), m_widget->mainWorkerThread());
        QVERIFY(surface && surface->isValid());
        QCOMPARE(surface->thread(), QThread::currentThread());
        QCOMPARE(surface->requestedFormat().depthBufferSize(), 24);
        QCOMPARE(surface->requestedFormat().stencilBufferSize(), 8);
        QCOMPARE(surface->requestedFormat().samples(), 4);
    }
    QVERIFY(TrelTest::caught(finished, 60000));
    QTRY_VERIFY(!m_widget->supportTools()->isSupportGenerationRunning());
    QVERIFY(TrelSupportManager::getInstance()->checkInstanceSupports(box->instance.data()));
    QVERIFY(!TrelSupportManager::getInstance()->checkInstanceSupports(other->instance.data()));
    QVERIFY(m_widget->view()->isLeftButtonEnabled());
    auto *bar = qobject_cast<TrelProgressBar *>(probar_wid);
    QVERIFY(bar && !bar->isVisible());
}

void tst_MainWidgetJobs::secondRunReplacesThePair()
{
    makeWidget();
    const EntryPtr box = add(raisedBox(0));
    QVERIFY(generate());
    TrelSupportManager *supports = TrelSupportManager::getInstance();
    const QSharedPointer<TrelSupportList> firstPieces
        = supports->getSupportsByInstance(box->instance.data());
    QVERIFY(!firstPieces->isEmpty());

    QPointer<QOpenGLContext> first = m_widget->jobs().createSupports()->heldContext().data();
    QVERIFY(first);
    std::atomic<QThread *> diedIn{nullptr};
    connect(
        first.data(), &QObject::destroyed, first.data(),
        [&diedIn] { diedIn = QThread::currentThread(); }, Qt::DirectConnection);

    QVERIFY(generate());
    QVERIFY(m_widget->jobs().createSupports()->heldContext().data() != first.data());
    QTRY_VERIFY(first.isNull());
    QCOMPARE(diedIn.load(), m_widget->mainWorkerThread());
    // The old supports went before the run: the model has one new set, not two.
    const QSharedPointer<TrelSupportList> secondPieces
        = supports->getSupportsByInstance(box->instance.data());
    QVERIFY(!secondPieces->isEmpty());
    QVERIFY(secondPieces != firstPieces);
    QCOMPARE(secondPieces->size(), firstPieces->size());
    QCOMPARE(supports->getAllSupportGroups().size(), 1);
}

void tst_MainWidgetJobs::emptySelectionStartsAndSecondStartIsRefused()
{
    makeWidget();
    add(raisedBox(0));
    m_widget->getModelInstanceManager()->deselectAllInstances();
    QSignalSpy started(TrelSupportManager::getInstance(),
                       &TrelSupportManager::sig_startGenerateSupport);
    TrelTest::QueuedSpy finished(m_widget->jobs().createSupports(),
                                 &TrelCreateSupports::sig_generateFinish);
    QTest::ignoreMessage(QtWarningMsg, "support generation is running; a second start is refused");
    m_widget->supportTools()->onContextConstructed();
    m_widget->supportTools()->onContextConstructed();
    QCOMPARE(started.size(), 1);
    QVERIFY(TrelTest::caught(finished, 60000));
    QTRY_VERIFY(!m_widget->supportTools()->isSupportGenerationRunning());
    QCOMPARE(finished.size(), 1);
    QVERIFY(TrelSupportManager::getInstance()->getAllSupportGroups().isEmpty());
}

void tst_MainWidgetJobs::indicationFollowsTheSettingsPage()
{
    makeWidget();
    TrelPrintSetting *page = m_widget->settingsPage();
    QVERIFY(page);
    add(raisedBox(0));
    m_widget->getModelInstanceManager()->deselectAllInstances();
    for (const QString &indication : {QStringLiteral("Model"), QStringLiteral("Permanent C&B")}) {
        page->m_ModelTypeName = indication;
        QVERIFY(generate());
        QCOMPARE(m_widget->jobs().createSupports()->supportModelType(), indication);
    }
}

void tst_MainWidgetJobs::generationCallbacks_data()
{
    QTest::addColumn<bool>("finished");
    QTest::newRow("finished outside a quick print") << true;
    QTest::newRow("cancelled") << false;
}

void tst_MainWidgetJobs::generationCallbacks()
{
    QFETCH(bool, finished);
    makeWidget();
    QSignalSpy slicing(m_widget->rightPanel(), &RightTools::slicingModel);
    auto *bar = qobject_cast<TrelProgressBar *>(probar_wid);
    bar->setInfo(QStringLiteral("Generating Supports"), 40);
    m_widget->view()->setLeftButtonEnabled(false);
    if (finished)
        m_widget->supportTools()->onFinishGenerateSupport();
    else
        m_widget->supportTools()->onCancelGenerateSupport();
    QVERIFY(!bar->isVisible());
    QCOMPARE(bar->value(), 100);
    QVERIFY(bar->caption().isEmpty());
    QVERIFY(m_widget->view()->isLeftButtonEnabled());
    QVERIFY(!m_widget->printJobs()->isOnePrintMode());
    QCOMPARE(slicing.size(), 0);
}

void tst_MainWidgetJobs::workerFailureEndsTheJob()
{
    makeWidget();
    TrelScriptedDialogs dialogs;
    add(raisedBox(0));
    m_widget->getModelInstanceManager()->deselectAllInstances();
    // A run that the worker reports as failed, from its own thread.
    TrelCreateSupports *worker = m_widget->jobs().createSupports();
    QSignalSpy started(TrelSupportManager::getInstance(),
                       &TrelSupportManager::sig_startGenerateSupport);
    TrelTest::QueuedSpy generated(worker, &TrelCreateSupports::sig_generateFinish);
    m_widget->supportTools()->onContextConstructed();
    QVERIFY(m_widget->supportTools()->isSupportGenerationRunning());
    QVERIFY(TrelTest::caught(generated, 60000));
    m_widget->view()->setLeftButtonEnabled(false);
    QMetaObject::invokeMethod(
        worker, [worker] { emit worker->sig_generateFailed(QStringLiteral("no room")); },
        Qt::QueuedConnection);
    QTRY_COMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().kind, TrelMessageRequest::Error);
    QCOMPARE(dialogs.messages.first().text, QStringLiteral("no room"));
    QVERIFY(!m_widget->supportTools()->isSupportGenerationRunning());
    QVERIFY(!m_widget->printJobs()->isOnePrintMode());
    QVERIFY(m_widget->view()->isLeftButtonEnabled());
    QVERIFY(!qobject_cast<TrelProgressBar *>(probar_wid)->isVisible());
    // A new start is taken again.
    m_widget->supportTools()->onContextConstructed();
    QCOMPARE(started.size(), 2);
    QVERIFY(TrelTest::caught(generated, 60000, 2));
}

// A model standing on the tray at a lift height of 0 needs no support: Generate ends with a
// warning that names the lift height instead of silently doing nothing.
void tst_MainWidgetJobs::runThatMakesNothingSaysWhy()
{
    makeWidget();
    TrelScriptedDialogs dialogs;
    const EntryPtr standing = add(
        SupportGenTest::instanceOf(SupportGenTest::box(QVector3D(0, 0, 0), QVector3D(8, 8, 8))));
    m_widget->getModelInstanceManager()->selectInstances({standing->instance.data()});
    TrelSupportParam::Instance()->setModelLiftHeight(0.0f);
    QVERIFY(generate());
    QTRY_COMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().kind, TrelMessageRequest::Warning);
    QVERIFY2(dialogs.messages.first().text.contains(QStringLiteral("lift height 0.00 mm")),
             qPrintable(dialogs.messages.first().text));

    // A run that made supports says nothing.
    TrelSupportParam::Instance()->setModelLiftHeight(TrelSupportParam::defaultModelLiftHeight);
    const EntryPtr raised = add(raisedBox(30));
    m_widget->getModelInstanceManager()->selectInstances({raised->instance.data()});
    QVERIFY(generate());
    QTRY_VERIFY(TrelSupportManager::getInstance()->checkInstanceSupports(raised->instance.data()));
    QTest::qWait(50);
    QCOMPARE(dialogs.messages.size(), 1);
}

void tst_MainWidgetJobs::pointsLeftWithoutASupportAreNamed_data()
{
    QTest::addColumn<bool>("innerShell");
    QTest::addColumn<QString>("told");
    QTest::newRow("a raised box: every point supported") << false << QString();
    // Sampled through the plate at the panel's spacing, the inner shell's underside would
    // need 9 heads that start inside the model.
    QTest::newRow("a plate with an inner shell")
        << true << QStringLiteral("plate: 9 points could not be supported.");
}

void tst_MainWidgetJobs::pointsLeftWithoutASupportAreNamed()
{
    QFETCH(bool, innerShell);
    QFETCH(QString, told);
    makeWidget();
    TrelScriptedDialogs dialogs;
    TrelSupportParam::Instance()->setModelLiftHeight(TrelSupportParam::defaultModelLiftHeight);
    TrelSupportParam::Instance()->setInternalSupport(true);
    auto internalOff = qScopeGuard([] { TrelSupportParam::Instance()->setInternalSupport(false); });
    const auto instance = innerShell ? SupportGenTest::instanceOf(SupportGenTest::concat(
                              {SupportGenTest::box({0, 0, 6}, {20, 20, 8}),
                               SupportGenTest::box({5, 5, 6.5f}, {15, 15, 7.5f})}))
                                     : raisedBox(0);
    instance->setValueUnit(QStringLiteral("millimeter"));
    const EntryPtr entry = add(instance);
    entry->filePath = m_dir.filePath(QStringLiteral("plate.stl"));
    m_widget->getModelInstanceManager()->selectInstances({instance.data()});
    QVERIFY(generate());
    QTRY_VERIFY(TrelSupportManager::getInstance()->checkInstanceSupports(instance.data()));
    const TrelUnsupportedMarks *marks = m_widget->supportTools()->unsupportedMarks();
    if (told.isEmpty()) {
        QTest::qWait(50);
        QCOMPARE(dialogs.messages.size(), 0);
        QVERIFY(marks->shownPoints().isEmpty());
        return;
    }
    QTRY_COMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().kind, TrelMessageRequest::Warning);
    QVERIFY2(dialogs.messages.first().text.contains(told),
             qPrintable(dialogs.messages.first().text));
    // The view marks each of them; the marks follow the model, and go and come back with
    // the generation's undo and redo.
    const QList<QVector3D> placed = marks->shownPoints();
    QCOMPARE(placed.size(), 9);
    const auto shownAt = [marks, &placed](const QVector3D &offset) {
        const QList<QVector3D> shown = marks->shownPoints();
        if (shown.size() != placed.size())
            return false;
        for (int i = 0; i < shown.size(); ++i)
            if ((shown[i] - placed[i] - offset).length() > 1e-4f)
                return false;
        return true;
    };
    const QVector3D start = instance->getPosition();
    instance->setPosition(start + QVector3D(0, 3, 0));
    QVERIFY(shownAt({0, 3, 0}));
    instance->setPosition(start);
    QUndoStack *stack = m_widget->undoRedoStack();
    stack->undo();
    QTRY_VERIFY(!TrelSupportManager::getInstance()->checkInstanceSupports(instance.data()));
    QVERIFY(marks->shownPoints().isEmpty());
    stack->redo();
    QTRY_VERIFY(TrelSupportManager::getInstance()->checkInstanceSupports(instance.data()));
    QVERIFY(shownAt({}));
    // Told once: the next run, of a sound model, says nothing.
    const EntryPtr sound = add(raisedBox(40));
    m_widget->getModelInstanceManager()->deselectAllInstances();
    m_widget->getModelInstanceManager()->selectInstances({sound->instance.data()});
    QVERIFY(generate());
    QTRY_VERIFY(TrelSupportManager::getInstance()->checkInstanceSupports(sound->instance.data()));
    QTest::qWait(50);
    QCOMPARE(dialogs.messages.size(), 1);
    // The plate's marks stay: it was not in this run.
    QVERIFY(shownAt({}));
}

void tst_MainWidgetJobs::arrangementSaysWhatDoesNotFit()
{
    makeWidget();
    TrelScriptedDialogs dialogs;
    TrelPrinterBuildAreaProvider tray;
    m_widget->getModelInstanceManager()->setBuildAreaProvider(&tray);
    auto unset = qScopeGuard(
        [this] { m_widget->getModelInstanceManager()->setBuildAreaProvider(nullptr); });
    // Twenty 40 mm blocks for a 192 x 120 mm tray that holds eight of them.
    for (int i = 0; i < 20; ++i) {
        auto block = SupportGenTest::instanceOf(
            SupportGenTest::box(QVector3D(0, 0, 0), QVector3D(40, 40, 10)));
        block->setValueUnit(QStringLiteral("millimeter"));
        add(block);
    }
    TrelTest::QueuedSpy arranged(m_widget->jobs().modelLayout(),
                                 &TrelModelLayout::emitStartLayoutInstances);
    m_widget->printJobs()->startAutoArrange();
    QVERIFY(TrelTest::caught(arranged, 60000));
    QTRY_COMPARE(dialogs.messages.size(), 1);
    const int off = m_widget->getModelInstanceManager()->instancesOffTray();
    QVERIFY(off >= 12);
    QCOMPARE(dialogs.messages.first().text,
             QStringLiteral("%1 models do not fit on the tray").arg(off));
}

void tst_MainWidgetJobs::arrangeProgress_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("caption");
    QTest::newRow("0 hides") << 0 << false << 0 << "Auto Arrange";
    QTest::newRow("50 shows") << 50 << true << 50 << "Auto Arrange";
    QTest::newRow("100 hides and clears") << 100 << false << 100 << "";
    QTest::newRow("above 100 keeps the bar") << 150 << true << 30 << "Arranging";
    QTest::newRow("below 0 keeps the bar") << -1 << true << 30 << "Arranging";
}

void tst_MainWidgetJobs::arrangeProgress()
{
    QFETCH(int, percent);
    makeWidget();
    auto *bar = qobject_cast<TrelProgressBar *>(probar_wid);
    bar->setInfo(QStringLiteral("Arranging"), 30);
    m_widget->printJobs()->procRedirectedProgress(percent);
    QTEST(bar->isVisible(), "shown");
    QTEST(bar->value(), "value");
    QTEST(bar->caption(), "caption");
}

void tst_MainWidgetJobs::sliceResultSwitchesTheViews()
{
    makeWidget();
    TrelSliceView *preview = m_widget->slicePreview();
    QVERIFY(preview);
    add(raisedBox(0));
    add(raisedBox(30));
    m_widget->printJobs()->updateUIAfterSlicing(true);
    QVERIFY(preview->isVisible());
    QVERIFY(!m_widget->view()->isVisible());
    QVERIFY(!m_widget->stepBar()->isVisible());
    m_widget->printJobs()->updateUIAfterSlicing(false);
    QVERIFY(!preview->isVisible());
    QVERIFY(m_widget->view()->isVisible());
    QVERIFY(m_widget->stepBar()->isVisible());

    SliceInfo info;
    info.layerCount = 12;
    m_widget->printJobs()->loadSliceFinished(info);
    QVERIFY(preview->isVisible());
    QVERIFY(!m_widget->view()->isVisible());
}

void tst_MainWidgetJobs::slicingStepPreparesThePreviewsFirstFrame()
{
    // The preview's shaders are compiled as the slicing step opens, with the preview still
    // hidden behind the 3D view; other steps leave it alone.
    makeWidget();
    add(raisedBox(0));
    TrelSlice3DViewer *viewer = m_widget->slicePreview()->viewer3D();
    QVERIFY(!viewer->firstFramePrepared());
    QAbstractButton *support
        = m_widget->findChild<QAbstractButton *>(QStringLiteral("mSupportbtn"));
    QAbstractButton *slice = m_widget->findChild<QAbstractButton *>(QStringLiteral("mSlicebtn"));
    QVERIFY(support && slice);
    // As a chosen profile leaves the steps after Settings.
    m_widget->stepBar()->setWorkFlowTypeAllEnable(true);
    support->click();
    QTest::qWait(50);
    QVERIFY(!viewer->firstFramePrepared());
    slice->click();
    QTRY_VERIFY(viewer->firstFramePrepared());
    QVERIFY(!m_widget->slicePreview()->isVisible());
    QVERIFY(m_widget->view()->isVisible());
    QCOMPARE(viewer->modelCount(), 0u);
}

namespace {

class ResizeCount : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Resize ? 1 : 0;
        return false;
    }
};

bool showsTrayOnBackground(const QImage &image);

} // namespace

void tst_MainWidgetJobs::previewIsLaidOutBeforeItsFirstShowing()
{
    // A resize of the preview's viewer makes its framebuffer anew and paints it at once:
    // on the first showing that was a whole frame more in the road after the job. Laid out
    // as the slicing step opens, it shows at the size it was prepared at, and draws.
    makeWidget();
    add(raisedBox(0));
    TrelSlice3DViewer *viewer = m_widget->slicePreview()->viewer3D();
    m_widget->stepBar()->setWorkFlowTypeAllEnable(true);
    m_widget->findChild<QAbstractButton *>(QStringLiteral("mSlicebtn"))->click();
    QTRY_VERIFY(viewer->firstFramePrepared());
    const QSize prepared = viewer->size();
    QVERIFY(prepared.width() > 100 && prepared.height() > 100);

    ResizeCount resizes;
    viewer->installEventFilter(&resizes);
    m_widget->printJobs()->updateUIAfterSlicing(true);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->size(), prepared);
    QCOMPARE(resizes.count, 0);
    const QPoint at = viewer->mapTo(viewer->window(), QPoint(0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(
        showsTrayOnBackground(viewer->screen()
                                  ->grabWindow(viewer->window()->winId(), at.x(), at.y(),
                                               viewer->width(), viewer->height())
                                  .toImage()),
        5000);
    viewer->removeEventFilter(&resizes);
}

namespace {

// What the screen shows of the 3D view: the composed window, not the view's own frame.
QImage shownView(TrelMainWidget &widget)
{
    QWidget *view = widget.view();
    const QPoint at = view->mapTo(view->window(), QPoint(0, 0));
    return view->screen()
        ->grabWindow(view->window()->winId(), at.x(), at.y(), view->width(), view->height())
        .toImage();
}

// True when the image holds the view's background grey and something drawn on it (the tray).
bool showsTrayOnBackground(const QImage &image)
{
    if (image.isNull())
        return false;
    const QRgb background = qRgb(26, 26, 26);
    int backgroundPixels = 0;
    int otherPixels = 0;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            const QRgb pixel = image.pixel(x, y) | 0xff000000u;
            if (pixel == background)
                ++backgroundPixels;
            else if (pixel != qRgb(0, 0, 0))
                ++otherPixels;
        }
    }
    return backgroundPixels > 100 && otherPixels > 10;
}

} // namespace

void tst_MainWidgetJobs::viewIsDrawnAfterThePreview()
{
    makeWidget();
    QVERIFY(m_widget->slicePreview());
    add(raisedBox(0));
    QTRY_VERIFY_WITH_TIMEOUT(showsTrayOnBackground(shownView(*m_widget)), 5000);
    m_widget->printJobs()->updateUIAfterSlicing(true);
    QTRY_VERIFY(m_widget->slicePreview()->isVisible());
    QTest::qWait(100);
    m_widget->printJobs()->updateUI_Back();
    QVERIFY(m_widget->view()->isVisible());
    // Once it went black it stayed black until the window was resized.
    QTRY_VERIFY_WITH_TIMEOUT(showsTrayOnBackground(shownView(*m_widget)), 5000);
}

void tst_MainWidgetJobs::slicingAfterAPackageShowsTheScenesInfo()
{
    makeWidget();
    TrelSliceView *preview = m_widget->slicePreview();
    QVERIFY(preview);
    RightTools *panel = m_widget->rightPanel();

    // A package of 0.25 mm layers, opened as the user would, leaves its thickness and
    // picture mode in the preview.
    Profile packaged = previewProfile();
    packaged.name = QStringLiteral("Package Only");
    packaged.slice.thickness = 0.25;
    const QString path = m_dir.filePath(QStringLiteral("viewed.tslr"));
    QVERIFY(exportPackage(path, squareSlice(3), packaged, smallPrinter()));
    QSignalSpy loaded(preview, &TrelSliceView::loadSliceFinished);
    m_widget->loadingFiles({path}, false);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);
    QCOMPARE(preview->getReviewLayerMode(), ReviewPackageImages);
    QCOMPARE(preview->getSliceThickness(), 0.25f);

    // Back to the scene, which is sliced at the profile's 0.05 mm.
    panel->on_pushButton_return_clicked();
    Profile profile = previewProfile();
    panel->setProfile(profile);
    add(raisedBox(0));
    TrelTest::QueuedSpy sliced(m_widget->jobs().sliceWorker(), &TrelSliceWoker::sliceWorkFinished);
    TrelTest::QueuedSpy failed(m_widget->jobs().sliceWorker(), &TrelSliceWoker::sliceWorkFailed);
    panel->on_pushButton_slice_clicked();
    QVERIFY(TrelTest::caught(sliced, 120000) || !failed.isEmpty());
    QVERIFY(failed.isEmpty());
    QTRY_COMPARE(preview->getReviewLayerMode(), ReviewSlicedScene);
    QCOMPARE(preview->getSliceThickness(), float(profile.slice.thickness));
}

void tst_MainWidgetJobs::sliceSetsUnsupportedModelsDown()
{
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    const EntryPtr supported = add(raisedBox(0));
    manager->selectInstances({supported->instance.data()});
    QVERIFY(generate());
    QVERIFY(TrelSupportManager::getInstance()->checkInstanceSupports(supported->instance.data()));
    auto floatingBox = SupportGenTest::instanceOf(
        SupportGenTest::box(QVector3D(30, 0, 2.5f), QVector3D(38, 8, 10.5f)));
    floatingBox->setValueUnit(QStringLiteral("millimeter"));
    const EntryPtr floating = add(floatingBox);
    auto bottomOf = [](const EntryPtr &entry) {
        return entry->instance->computeBoundingBox(QMatrix4x4()).zMin();
    };
    const float supportedBottom = bottomOf(supported);
    QCOMPARE(bottomOf(floating), 2.5f);

    RightTools *panel = m_widget->rightPanel();
    Profile coarse = previewProfile();
    coarse.slice.thickness = 0.2;
    panel->setProfile(coarse);
    TrelTest::QueuedSpy sliced(m_widget->jobs().sliceWorker(), &TrelSliceWoker::sliceWorkFinished);
    TrelTest::QueuedSpy failed(m_widget->jobs().sliceWorker(), &TrelSliceWoker::sliceWorkFailed);
    panel->on_pushButton_slice_clicked();
    QVERIFY(TrelTest::caught(sliced, 120000) || !failed.isEmpty());
    QVERIFY(failed.isEmpty());
    QVERIFY2(std::abs(bottomOf(floating)) < 1e-4f, qPrintable(QString::number(bottomOf(floating))));
    QCOMPARE(bottomOf(supported), supportedBottom);
    QVERIFY(supportedBottom > 5.0f);
    QVERIFY(panel->sliceInfo().layerCount > 0);
}

void tst_MainWidgetJobs::slicePressedAgainStartsNoSecondJob_data()
{
    QTest::addColumn<bool>("duringHollow");
    QTest::newRow("Slice pressed twice") << false;
    QTest::newRow("Slice pressed while a hollow runs") << true;
}

void tst_MainWidgetJobs::slicePressedAgainStartsNoSecondJob()
{
    QFETCH(bool, duringHollow);
    makeWidget();
    const EntryPtr entry = add(raisedBox(0));
    m_widget->rightPanel()->setProfile(previewProfile());
    QAbstractButton *slice = m_widget->findChild<QAbstractButton *>(QStringLiteral("SliceBtn"));
    QVERIFY(slice);
    TrelTest::QueuedSpy sliced(m_widget->jobs().sliceWorker(), &TrelSliceWoker::sliceWorkFinished);
    TrelTest::QueuedSpy failed(m_widget->jobs().sliceWorker(), &TrelSliceWoker::sliceWorkFailed);
    if (duringHollow) {
        TrelTest::QueuedSpy hollowed(m_widget->jobs().hollowWorker(),
                                     &trelHollow::sig_hollowFinished);
        m_widget->getModelInstanceManager()->selectInstances({entry->instance.data()});
        m_widget->meshTools()->onHollow(1.0, true);
        // The window is locked for the tool's job: the press starts nothing.
        slice->click();
        QVERIFY(TrelTest::caught(hollowed, 60000));
        QTest::qWait(300);
        QCOMPARE(sliced.count() + failed.count(), 0);
        return;
    }
    slice->click();
    // The step bar is left disabled by the press, whatever its own updates gave back,
    // until the job ends.
    QVERIFY(!m_widget->stepBar()->buttons().first()->isEnabled());
    // The second press comes while the first job runs or has just ended.
    slice->click();
    QVERIFY(TrelTest::caught(sliced, 60000) || !failed.isEmpty());
    QTest::qWait(500);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(sliced.count(), 1);
    QVERIFY(m_widget->stepBar()->buttons().first()->isEnabled());
}

void tst_MainWidgetJobs::slicePressedDuringAToolJob_data()
{
    QTest::addColumn<QString>("job");
    QTest::newRow("support generation") << QStringLiteral("supports");
    QTest::newRow("model loading") << QStringLiteral("load");
    QTest::newRow("automatic arrangement") << QStringLiteral("arrange");
}

// The window locked for a job: Slice starts nothing until that job is over, and then does.
void tst_MainWidgetJobs::slicePressedDuringAToolJob()
{
    QFETCH(QString, job);
    makeWidget();
    const EntryPtr entry = add(raisedBox(0));
    m_widget->rightPanel()->setProfile(previewProfile());
    QAbstractButton *slice = m_widget->findChild<QAbstractButton *>(QStringLiteral("SliceBtn"));
    QVERIFY(slice);
    TrelSliceWoker *slicer = m_widget->jobs().sliceWorker();
    TrelTest::QueuedSpy sliced(slicer, &TrelSliceWoker::sliceWorkFinished);
    TrelTest::QueuedSpy failed(slicer, &TrelSliceWoker::sliceWorkFailed);
    m_widget->getModelInstanceManager()->selectInstances({entry->instance.data()});
    std::function<bool()> jobEnded;
    std::unique_ptr<TrelTest::QueuedSpy> ended;
    if (job == QLatin1String("supports")) {
        ended = std::make_unique<TrelTest::QueuedSpy>(m_widget->jobs().createSupports(),
                                                      &TrelCreateSupports::sig_generateFinish);
        m_widget->supportTools()->onContextConstructed();
        jobEnded = [&] { return !m_widget->supportTools()->isSupportGenerationRunning(); };
    } else if (job == QLatin1String("load")) {
        const QString path = m_dir.filePath(QStringLiteral("loaded.stl"));
        QVERIFY(writeTetrahedron(path));
        ended = std::make_unique<TrelTest::QueuedSpy>(m_widget->jobs().modelLoader(),
                                                      &TrelModelLoader::loadModelFinished);
        m_widget->loadingFiles({path}, false);
        jobEnded
            = [&] { return m_widget->getModelInstanceManager()->getAllInstances().size() == 2; };
    } else {
        ended = std::make_unique<TrelTest::QueuedSpy>(m_widget->jobs().modelLayout(),
                                                      &TrelModelLayout::emitStartLayoutInstances);
        m_widget->printJobs()->startAutoArrange();
        jobEnded = [&] { return !m_widget->printJobs()->isArrangeRunning(); };
    }
    slice->click();
    QVERIFY(TrelTest::caught(*ended, 60000));
    QTRY_VERIFY_WITH_TIMEOUT(jobEnded(), 20000);
    QTest::qWait(300);
    QCOMPARE(sliced.count() + failed.count(), 0);
    // Over: the next press slices.
    slice->setChecked(false);
    slice->setEnabled(true);
    slice->click();
    QVERIFY(TrelTest::caught(sliced, 60000) || !failed.isEmpty());
    QCOMPARE(failed.count(), 0);
    QCOMPARE(sliced.count(), 1);
}

// The view draws nothing while the job runs, the progress bar shows it; once the preview
// is gone the view draws again.
void tst_MainWidgetJobs::viewKeepsItsFrameWhileSlicing()
{
    makeWidget();
    add(cylinder(20000, 20.0f, 20.0f));
    m_widget->rightPanel()->setProfile(previewProfile());
    QTest::qWait(300);
    auto *bar = qobject_cast<TrelProgressBar *>(probar_wid);
    QVERIFY(bar);
    InstalledProbe installed(*m_widget, QStringLiteral("Preprocessing"));
    QAbstractButton *slice = m_widget->findChild<QAbstractButton *>(QStringLiteral("SliceBtn"));
    TrelTest::QueuedSpy sliced(m_widget->jobs().sliceWorker(), &TrelSliceWoker::sliceWorkFinished);
    const int before = m_widget->view()->framesDrawn();
    slice->click();
    QTRY_VERIFY_WITH_TIMEOUT(installed.probe->reached.load(), 30000);
    // The job waits in its contour stage: the bar is up, the view has drawn nothing and
    // the window still shows its last frame.
    QTRY_VERIFY(bar->isVisible());
    QTest::qWait(200);
    QCOMPARE(m_widget->view()->framesDrawn(), before);
    QVERIFY(showsTrayOnBackground(shownView(*m_widget)));
    installed.probe->goOn.release();
    QVERIFY(TrelTest::caught(sliced, 60000));
    QTRY_VERIFY(m_widget->slicePreview()->isVisible());
    QCOMPARE(m_widget->view()->framesDrawn(), before);
    QTRY_VERIFY(!bar->isVisible());
    m_widget->printJobs()->updateUI_Back();
    QTRY_VERIFY(m_widget->view()->framesDrawn() > before);
}

void tst_MainWidgetJobs::cancelAtEachStageOfTheRoad_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("waiting for the scene") << QString() << true;
    QTest::newRow("contour stage") << QStringLiteral("Preprocessing") << true;
    QTest::newRow("layer stage") << QStringLiteral("Slicing") << true;
    // Past the last poll: the result comes and is shown, and the cancel is forgotten.
    QTest::newRow("after the job") << QStringLiteral("after") << false;
}

// The cancel button at each stage: the job stops with code 5, the scene is as it was before
// the press (the floating model it set down is back in its place), the view and the tools
// are back, and the next press slices.
void tst_MainWidgetJobs::cancelAtEachStageOfTheRoad()
{
    QFETCH(QString, stage);
    QFETCH(bool, cancelled);
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    const EntryPtr large = add(cylinder(20000, 20.0f, 20.0f));
    const EntryPtr floating = add(raisedBox(40));
    const QVector3D floatingPlace = floating->instance->getPosition();
    const QVector3D largePlace = large->instance->getPosition();
    m_widget->rightPanel()->setProfile(previewProfile());
    QUndoStack *stack = m_widget->undoRedoStack();
    QVERIFY(stack);
    QTest::qWait(300);
    auto *bar = qobject_cast<TrelProgressBar *>(probar_wid);
    QVERIFY(bar && probar_btn);
    QAbstractButton *slice = m_widget->findChild<QAbstractButton *>(QStringLiteral("SliceBtn"));
    TrelSliceWoker *slicer = m_widget->jobs().sliceWorker();
    TrelTest::QueuedSpy sliced(slicer, &TrelSliceWoker::sliceWorkFinished);
    TrelTest::QueuedSpy failed(slicer, &TrelSliceWoker::sliceWorkFailed);

    const bool afterTheJob = stage == QLatin1String("after");
    InstalledProbe installed(*m_widget, afterTheJob ? QString() : stage);
    StageProbe &probe = *installed.probe;
    const int drawnAtPress = m_widget->view()->framesDrawn();
    slice->click();
    const int stepsAfterPress = stack->index();
    if (stage.isEmpty()) {
        // This thread has not served the scene yet: the job waits for it.
        probar_btn->click();
    } else if (afterTheJob) {
        // The result is on its way to this thread when the cancel comes.
        QTRY_VERIFY_WITH_TIMEOUT(sliced.count() == 1, 60000);
        probar_btn->click();
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(probe.reached.load(), 30000);
        // As the user clicks it: the button is shown, and it is what the window has under
        // the pointer there.
        QTRY_VERIFY(probar_btn->isVisible());
        QWidget *window = probar_btn->window();
        QCOMPARE(window->childAt(probar_btn->mapTo(window, probar_btn->rect().center())),
                 static_cast<QWidget *>(probar_btn));
        QTest::mouseClick(probar_btn, Qt::LeftButton);
        probe.goOn.release();
    }
    if (cancelled) {
        QVERIFY(TrelTest::caught(failed, 60000));
        QCOMPARE(failed.first().first().toInt(), 5);
        QTest::qWait(200);
        QCOMPARE(sliced.count(), 0);
        QCOMPARE(floating->instance->getPosition(), floatingPlace);
        QVERIFY(!m_widget->slicePreview()->isVisible());
        QVERIFY(m_widget->view()->isVisible());
        // Held while the job ran, it draws the scene again; the step bar, the model list
        // and the Slice button are back.
        QTRY_VERIFY(m_widget->view()->framesDrawn() > drawnAtPress);
        for (QPushButton *step : m_widget->stepBar()->buttons())
            QVERIFY(step->isEnabled());
        QVERIFY(!slice->isChecked());
        QVERIFY(m_widget->rightPanel()
                    ->findChild<QListWidget *>(QStringLiteral("listWidget"))
                    ->isEnabled());
    } else {
        QTRY_VERIFY(m_widget->slicePreview()->isVisible());
        QCOMPARE(failed.count(), 0);
        // Set down for the result that stands.
        QVERIFY(std::abs(floating->instance->computeBoundingBox(QMatrix4x4()).zMin()) < 1e-4f);
        m_widget->printJobs()->updateUI_Back();
    }
    QCOMPARE(large->instance->getPosition(), largePlace);
    QCOMPARE(stack->index(), stepsAfterPress);
    QCOMPARE(manager->getAllInstances().size(), 2);
    QTRY_VERIFY(!bar->isVisible());
    QVERIFY(slice->isEnabled());

    // The next press slices.
    sliced.clear();
    failed.clear();
    slice->setChecked(false);
    slice->click();
    QVERIFY(TrelTest::caught(sliced, 60000) || !failed.isEmpty());
    QCOMPARE(failed.count(), 0);
    QCOMPARE(sliced.count(), 1);
}

void tst_MainWidgetJobs::closingWhileSlicing_data()
{
    QTest::addColumn<QString>("stage");
    QTest::newRow("waiting for the scene") << QString();
    QTest::newRow("contour stage") << QStringLiteral("Preprocessing");
    QTest::newRow("layer stage") << QStringLiteral("Slicing");
}

// The window closed while the job is at each stage: the widget goes within 5 s and takes
// the worker thread with it; nothing is left running.
void tst_MainWidgetJobs::closingWhileSlicing()
{
    QFETCH(QString, stage);
    makeWidget();
    add(cylinder(20000, 20.0f, 20.0f));
    m_widget->rightPanel()->setProfile(previewProfile());
    QTest::qWait(300);
    auto installed = std::make_unique<InstalledProbe>(*m_widget, stage);
    StageProbe *probe = installed->probe;
    // The window's bar again, for the widget's own farewell to it: without a stage to stop
    // at, before the job reads it as it starts; else once the job waits at its stage.
    if (stage.isEmpty())
        probar_wid = installed->windowBar;
    QAbstractButton *slice = m_widget->findChild<QAbstractButton *>(QStringLiteral("SliceBtn"));
    slice->click();
    if (!stage.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(probe->reached.load(), 30000);
        probar_wid = installed->windowBar;
    }
    QPointer<QThread> worker = m_widget->jobs().sliceWorker()->thread();
    // Static, so that nothing but atomic accesses reach it: the worker thread learns of the
    // connection through Qt's own connection list.
    static std::atomic<bool> workerFinished{false};
    workerFinished.store(false);
    connect(
        worker.data(), &QThread::finished, worker.data(), [] { workerFinished.store(true); },
        Qt::DirectConnection);
    probe->goOn.release();
    QElapsedTimer clock;
    clock.start();
    m_widget->close();
    m_widget.reset();
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(workerFinished.load());
    QVERIFY(!worker);
    // The probe's thread is gone: it is deleted here.
    installed.reset();
}

void tst_MainWidgetJobs::quickPrintRunsTheChain()
{
    makeWidget();
    // Three models on one spot: the arrangement must part them before the supports.
    QList<EntryPtr> entries{add(raisedBox(0)), add(raisedBox(0)), add(raisedBox(0))};
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    manager->deselectAllInstances();
    TrelSupportParam *params = TrelSupportParam::Instance();
    params->setSupportBodyRadius(0.8f, false);
    params->setSupportHeadLength(1.8f, false);
    params->setModelLiftHeight(4.0f);

    QSignalSpy slicing(m_widget->rightPanel(), &RightTools::slicingModel);
    TrelTest::QueuedSpy sliced(m_widget->jobs().sliceWorker(), &TrelSliceWoker::sliceWorkFinished);
    TrelTest::QueuedSpy sliceFailed(m_widget->jobs().sliceWorker(),
                                    &TrelSliceWoker::sliceWorkFailed);
    TrelTest::QueuedSpy arranged(m_widget->jobs().modelLayout(),
                                 &TrelModelLayout::emitStartLayoutInstances);
    m_widget->printJobs()->oneClickPrintStart();
    QVERIFY(m_widget->printJobs()->isOnePrintMode());
    QCOMPARE(manager->getSelectedInstance().size(), 3);
    QVERIFY(TrelTest::caught(arranged, 30000));
    QTRY_VERIFY_WITH_TIMEOUT(
        !m_widget->supportTools()->isSupportGenerationRunning()
            && slicing.size() + (m_widget->printJobs()->isOnePrintMode() ? 0 : 1) > 0,
        90000);

    QCOMPARE(params->supportBodyRadius(), 1.0f);
    QCOMPARE(params->currentTouchHeadRate(), 1.0f);
    QCOMPARE(params->supportTouchPointRadius(), 0.5f);
    QCOMPARE(params->supportHeadLength(), 3.0f);
    QCOMPARE(params->modelLiftHeight(), 5.0f);
    QCOMPARE(params->footHeight(), 1.0f);
    for (const EntryPtr &entry : entries)
        QVERIFY(TrelSupportManager::getInstance()->checkInstanceSupports(entry->instance.data()));
    // Parted on the tray (the nesting itself is tested with the arrangement).
    for (int i = 0; i < entries.size(); ++i) {
        const TrelBoundingBoxf box = entries.at(i)->instance->getBoundingBox();
        QVERIFY(box.xMin() > -96 && box.xMax() < 96 && box.yMin() > -60 && box.yMax() < 60);
        for (int j = 0; j < i; ++j)
            QVERIFY(
                (entries.at(i)->instance->getPosition() - entries.at(j)->instance->getPosition())
                    .length()
                > 8.0f);
    }

    if (!m_widget->settingsPage()) {
        // Without the page there is no profile: the chain ends at the view.
        QVERIFY(!m_widget->printJobs()->isOnePrintMode());
        QCOMPARE(slicing.size(), 0);
        return;
    }
    QCOMPARE(slicing.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!sliced.isEmpty() || !sliceFailed.isEmpty(), 120000);
    QVERIFY(sliceFailed.isEmpty());
    // The panel reports the slice; the chain ends there.
    emit m_widget->rightPanel()->updateUI_afterSlicing(true);
    QVERIFY(!m_widget->printJobs()->isOnePrintMode());
    if (m_widget->slicePreview())
        QVERIFY(m_widget->slicePreview()->isVisible());
}

void tst_MainWidgetJobs::quickPrintEndsAtAFailedStage_data()
{
    QTest::addColumn<QString>("stage");
    QTest::newRow("the arrangement is cancelled") << "arrange";
    QTest::newRow("the generation fails") << "supports";
    QTest::newRow("the slicing fails") << "slice";
}

void tst_MainWidgetJobs::quickPrintEndsAtAFailedStage()
{
    QFETCH(QString, stage);
    TrelScriptedDialogs dialogs;
    makeWidget();
    add(raisedBox(0));
    TrelCreateSupports *worker = m_widget->jobs().createSupports();
    TrelTest::QueuedSpy generated(worker, &TrelCreateSupports::sig_generateFinish);
    QSignalSpy slicing(m_widget->rightPanel(), &RightTools::slicingModel);
    if (stage == QLatin1String("supports")) {
        // Once the arrangement is done the worker reports a failure, which reaches this
        // thread after the generation was asked for and before the run's own end.
        connect(
            m_widget->jobs().modelLayout(), &TrelModelLayout::emitStartLayoutInstances, worker,
            [worker] { emit worker->sig_generateFailed(QStringLiteral("failed")); },
            Qt::DirectConnection);
    }
    m_widget->printJobs()->oneClickPrintStart();
    QVERIFY(m_widget->printJobs()->isOnePrintMode());
    // The panel's cancel reaches the run, which was asked for before it.
    if (stage == QLatin1String("arrange"))
        emit m_widget->quickPrint()->CancelLayout();
    if (stage == QLatin1String("arrange")) {
        QTRY_VERIFY(!m_widget->printJobs()->isOnePrintMode());
        QVERIFY(!m_widget->supportTools()->isSupportGenerationRunning());
        QVERIFY(generated.isEmpty());
    } else if (stage == QLatin1String("supports")) {
        QTRY_COMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.first().text, QStringLiteral("failed"));
        QVERIFY(!m_widget->printJobs()->isOnePrintMode());
        QTRY_VERIFY_WITH_TIMEOUT(!generated.isEmpty(), 60000);
        QTRY_VERIFY(!m_widget->supportTools()->isSupportGenerationRunning());
        QCOMPARE(slicing.size(), 0);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_widget->supportTools()->isSupportGenerationRunning() && !generated.isEmpty(), 60000);
        emit m_widget->rightPanel()->updateUI_afterSlicing(false);
        QVERIFY(m_widget->view()->isVisible());
        QVERIFY(m_widget->stepBar()->isVisible());
    }
    QVERIFY(!m_widget->printJobs()->isOnePrintMode());
    QVERIFY(m_widget->view()->isLeftButtonEnabled());
    QTRY_VERIFY(!qobject_cast<TrelProgressBar *>(probar_wid)->isVisible());
    // A Generate afterwards does not go on to slicing.
    slicing.clear();
    generated.clear();
    m_widget->supportTools()->onContextConstructed();
    QVERIFY(TrelTest::caught(generated, 60000));
    QTRY_VERIFY(!m_widget->supportTools()->isSupportGenerationRunning());
    QCOMPARE(slicing.size(), 0);
}

void tst_MainWidgetJobs::hotKeys()
{
    makeWidget();
    TrelScriptedDialogs dialogs;
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    add(raisedBox(0));
    add(raisedBox(30));
    manager->deselectAllInstances();

    pressKey(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(manager->getSelectedInstance().size(), 0);
    pressKey(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(manager->getSelectedInstance().size(), 2);
    pressKey(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(manager->getSelectedInstance().size(), 2);
    pressKey(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(manager->getSelectedInstance().size(), 0);

    // Ctrl+E reaches the export, which asks for a file; E and Shift+E do not.
    manager->selectAllInstances();
    pressKey(Qt::Key_E, Qt::NoModifier);
    pressKey(Qt::Key_E, Qt::ShiftModifier);
    QCOMPARE(dialogs.fileDialogCount, 0);
    pressKey(Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(dialogs.fileDialogCount, 1);

    // M in any form clicks the move tool, while it is enabled.
    QPushButton *move = button(m_widget.get(), "LeftToolMove", true);
    move->setChecked(false);
    QSignalSpy moveClicks(move, &QPushButton::clicked);
    pressKey(Qt::Key_M, Qt::NoModifier);
    pressKey(Qt::Key_M, Qt::ShiftModifier);
    pressKey(Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(moveClicks.size(), 3);
    move->setEnabled(false);
    pressKey(Qt::Key_M, Qt::NoModifier);
    QCOMPARE(moveClicks.size(), 3);

    // Shift+O toggles quick print: the click first with the new state, then the check.
    QPushButton *quick = button(m_widget.get(), "LeftToolOnePrint", true);
    quick->setChecked(false);
    QSignalSpy quickClicks(quick, &QPushButton::clicked);
    pressKey(Qt::Key_O, Qt::ShiftModifier);
    QCOMPARE(quickClicks.size(), 1);
    QCOMPARE(quickClicks.at(0).at(0).toBool(), true);
    QVERIFY(quick->isChecked());
    pressKey(Qt::Key_O, Qt::ShiftModifier);
    QCOMPARE(quickClicks.at(1).at(0).toBool(), false);
    QVERIFY(!quick->isChecked());

    // Nothing while the widget is hidden.
    m_widget->hide();
    pressKey(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    pressKey(Qt::Key_O, Qt::ShiftModifier);
    QCOMPARE(manager->getSelectedInstance().size(), 2);
    QCOMPARE(quickClicks.size(), 2);
}

void tst_MainWidgetJobs::deleteKeyAndDeleteAction_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("edgeDeletion");
    QTest::addColumn<bool>("keyRemoves");
    QTest::addColumn<bool>("actionRemoves");
    QTest::newRow("support editing: the action deletes supports") << 6 << false << false << false;
    QTest::newRow("text labels") << 7 << false << false << false;
    QTest::newRow("trimming: the key deletes triangles") << 19 << false << false << true;
    QTest::newRow("scan to model, edge deletion on") << 13 << true << true << false;
    QTest::newRow("scan to model, edge deletion off") << 13 << false << true << true;
    QTest::newRow("default mode") << 0 << false << true << true;
}

void tst_MainWidgetJobs::deleteKeyAndDeleteAction()
{
    QFETCH(int, mode);
    QFETCH(bool, edgeDeletion);
    QFETCH(bool, keyRemoves);
    QFETCH(bool, actionRemoves);
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    m_widget->view()->onDeleteEdgeTrangleFace(edgeDeletion);
    m_widget->onlyChangeOperationMode(mode);

    add(raisedBox(0));
    pressKey(Qt::Key_Delete, Qt::NoModifier);
    QCOMPARE(manager->hasInstance(), !keyRemoves);

    manager->removeAllInstanceEntryList();
    add(raisedBox(0));
    QSignalSpy slicing(m_widget->rightPanel(), &RightTools::slicingBtnEnabled);
    m_widget->onDeleteKeyPressed();
    QCOMPARE(manager->hasInstance(), !actionRemoves);
    if (actionRemoves && mode == 0) {
        // The last model gone: Slice is disabled.
        QVERIFY(!slicing.isEmpty());
        QCOMPARE(slicing.last().at(0).toBool(), false);
    }
}

void tst_MainWidgetJobs::stlExportWritesSelectionAndSupports()
{
    makeWidget();
    TrelScriptedDialogs dialogs;
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    const EntryPtr supported = add(raisedBox(0));
    QVERIFY(generate());
    const EntryPtr plain = add(cylinderWithAllArrays(24, 4.0f, 6.0f));
    const EntryPtr unselected = add(raisedBox(60));
    manager->selectInstances({supported->instance.data(), plain->instance.data()});
    const int supportTriangles = supportTriangleCount(supported->instance.data());
    QVERIFY(supportTriangles > 0);

    const QString chosen = m_dir.filePath(QStringLiteral("two-models"));
    dialogs.saveFileNames.enqueue(chosen);
    TrelTest::QueuedSpy written(m_widget->jobs().stlExport(), &TrelSTLExport::writeFileFinished);
    m_widget->printJobs()->exportSTL();
    QCOMPARE(dialogs.fileDialogCount, 1);
    QVERIFY(TrelTest::caught(written, 20000));
    QVERIFY(!QFile::exists(chosen));
    const QString target = chosen + QStringLiteral(".stl");
    QVERIFY(QFile::exists(target));

    TrelSTLImporter reader;
    const TrelMeshReadResult read = reader.read(target);
    QVERIFY2(read.isLoaded(), qPrintable(read.message));
    const int expected = triangleCount(supported->instance.data()) + supportTriangles
                         + triangleCount(plain->instance.data());
    QCOMPARE(int(read.mesh.triangleCount()), expected);
    QVERIFY(!qobject_cast<TrelProgressBar *>(probar_wid)->isVisible());
    QVERIFY(dialogs.messages.isEmpty());
    Q_UNUSED(unselected);
}

void tst_MainWidgetJobs::stlExportRefusalsAndFailures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeWidget();
    TrelScriptedDialogs dialogs;
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();

    // No model, then models but none selected: no dialog.
    m_widget->printJobs()->exportSTL();
    add(raisedBox(0));
    manager->deselectAllInstances();
    m_widget->printJobs()->exportSTL();
    QCOMPARE(dialogs.fileDialogCount, 0);

    // A cancelled dialog writes nothing.
    manager->selectAllInstances();
    m_widget->printJobs()->exportSTL();
    QCOMPARE(dialogs.fileDialogCount, 1);
    QVERIFY(!m_widget->jobs().stlExport()->isRunning());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // A target that cannot be written: the writer's message, the tools back.
    const QString unwritable = dir.filePath(QStringLiteral("missing/folder/out.stl"));
    dialogs.saveFileNames.enqueue(unwritable);
    TrelTest::QueuedSpy failed(m_widget->jobs().stlExport(), &TrelSTLExport::writeFileFailed);
    m_widget->printJobs()->exportSTL();
    QVERIFY(TrelTest::caught(failed, 20000));
    QTRY_COMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().kind, TrelMessageRequest::Error);
    QCOMPARE(dialogs.messages.first().text, failed.first().first().toString());
    QVERIFY(!dialogs.messages.first().text.isEmpty());
    QVERIFY(!QFile::exists(unwritable));
    QVERIFY(!qobject_cast<TrelProgressBar *>(probar_wid)->isVisible());

    // A cancelled export leaves no file behind.
    manager->removeAllInstanceEntryList();
    add(cylinderWithAllArrays(100000, 20.0f, 20.0f));
    const QString target = dir.filePath(QStringLiteral("cancelled.stl"));
    dialogs.saveFileNames.enqueue(target);
    TrelTest::QueuedSpy canceled(m_widget->jobs().stlExport(), &TrelSTLExport::writeFileCanceled);
    m_widget->printJobs()->exportSTL();
    m_widget->jobs().stlExport()->cancel();
    QVERIFY(TrelTest::caught(canceled, 20000));
    QTRY_VERIFY(!m_widget->jobs().stlExport()->isRunning());
    QVERIFY(!QFile::exists(target));
    QCOMPARE(dialogs.messages.size(), 1);
}

// The engine's orientation of the selected models comes back as one step with the removal
// of every model's supports; one undo brings the old poses and the supports back together.
void tst_MainWidgetJobs::dentalOrientationIsOneUndoStep()
{
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    TrelSupportManager *supports = TrelSupportManager::getInstance();
    const EntryPtr box = add(raisedBox(0));
    const EntryPtr other = add(raisedBox(30));
    const EntryPtr gone = add(raisedBox(60));
    manager->selectInstances({box->instance.data(), other->instance.data()});
    QVERIFY(generate());
    QVERIFY(supports->checkInstanceSupports(box->instance.data()));
    QVERIFY(supports->checkInstanceSupports(other->instance.data()));
    manager->selectInstances({box->instance.data(), gone->instance.data()});
    const QQuaternion boxAttitude = box->instance->getAttitude();
    const QVector3D boxPosition = box->instance->getPosition();
    const QQuaternion otherAttitude = other->instance->getAttitude();
    const QVector3D otherPosition = other->instance->getPosition();
    QUndoStack *stack = manager->getUndoRedoStack();

    TrelDantalModlePosSeting *engine = m_widget->jobs().dentalArranger();
    m_widget->dentalTools()->onArragementCobtextConstruced();
    m_widget->dentalTools()->handOverDentalSnapshot();
    // Deleted after the copies were taken: its pose is not applied.
    manager->removeInstanceEntry(gone);
    const QVector3D gonePosition = gone->instance->getPosition();
    const int index = stack->index();
    // Looked at as the job ends: the panel then starts an arrangement, which moves the rest.
    TrelTest::EmitCounter finished(engine, &TrelDantalModlePosSeting::sig_finishRotateModel);
    QMetaObject::invokeMethod(engine, [engine] { engine->rotateModelByModelType(0.0f); });
    QVERIFY(TrelTest::caught(finished, 20000));
    QTRY_VERIFY(!supports->checkInstanceSupports(box->instance.data()));
    QVERIFY(!supports->checkInstanceSupports(other->instance.data()));
    // Laid on the tray: its bottom was 6 mm up.
    QVERIFY(std::abs(box->instance->getBoundingBox().zMin()) < 1e-3f);
    QCOMPARE(other->instance->getAttitude(), otherAttitude);
    QCOMPARE(other->instance->getPosition(), otherPosition);
    QCOMPARE(stack->index(), index + 1);
    QCOMPARE(gone->instance->getPosition(), gonePosition);
    QVERIFY(!manager->getAllInstances().contains(gone->instance.data()));

    stack->undo();
    QCOMPARE(box->instance->getAttitude(), boxAttitude);
    QCOMPARE(box->instance->getPosition(), boxPosition);
    QVERIFY(supports->checkInstanceSupports(box->instance.data()));
    QVERIFY(supports->checkInstanceSupports(other->instance.data()));
}

// Nothing selected: nothing turns, but the supports go as after any orientation, as one
// step, and the work-flow hears that the job ended.
void tst_MainWidgetJobs::dentalOrientationWithoutSelectionRemovesSupports()
{
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    TrelSupportManager *supports = TrelSupportManager::getInstance();
    const EntryPtr box = add(raisedBox(0));
    manager->selectInstances({box->instance.data()});
    QVERIFY(generate());
    QVERIFY(supports->checkInstanceSupports(box->instance.data()));
    manager->selectInstances({});
    const QVector3D position = box->instance->getPosition();
    QUndoStack *stack = manager->getUndoRedoStack();
    const int index = stack->index();

    TrelDantalModlePosSeting *engine = m_widget->jobs().dentalArranger();
    m_widget->dentalTools()->onArragementCobtextConstruced();
    m_widget->dentalTools()->handOverDentalSnapshot();
    // Counted as it is sent: a queued record would be read only after the arrangement that
    // the job's end starts has already moved the model.
    TrelTest::EmitCounter finished(engine, &TrelDantalModlePosSeting::sig_finishRotateModel);
    QMetaObject::invokeMethod(engine, [engine] { engine->rotateModelByModelType(10.0f); });
    QVERIFY(TrelTest::caught(finished, 20000));
    QTRY_VERIFY(!supports->checkInstanceSupports(box->instance.data()));
    QCOMPARE(box->instance->getPosition(), position);
    QCOMPARE(stack->index(), index + 1);
    stack->undo();
    QVERIFY(supports->checkInstanceSupports(box->instance.data()));
}

void tst_MainWidgetJobs::closingDuringAHollow()
{
    // The hollow asks this thread for the selection and later hands it its result, both
    // by blocking calls; the widget is closed before this thread has served either.
    makeWidget();
    const EntryPtr entry = add(raisedBox(0));
    m_widget->getModelInstanceManager()->selectInstances({entry->instance.data()});
    emit m_widget->meshTools()->Hollow(1.0, true);
    m_widget.reset();
}

void tst_MainWidgetJobs::closingWithASliceAHollowAndALoadRunning()
{
    // Every job of the closing widget is asked for and none served by this thread: the
    // slice and the hollow wait for a scene that it will not take, the load runs on the
    // worker thread. Closing cancels them all and ends without serving any.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tetra.stl"));
    QVERIFY(writeTetrahedron(path));
    makeWidget();
    const EntryPtr entry = add(cylinder(100000, 20.0f, 20.0f));
    m_widget->getModelInstanceManager()->selectInstances({entry->instance.data()});
    emit m_widget->meshTools()->Hollow(1.0, true);
    emit m_widget->rightPanel()->slicingModel(Profile());
    emit m_widget->readModelFiles({path, path, path}, false);
    m_widget.reset();
}

TREL_TEST_WIDGETS_MAIN(tst_MainWidgetJobs)
#include "tst_mainwidget_jobs_gl.moc"
