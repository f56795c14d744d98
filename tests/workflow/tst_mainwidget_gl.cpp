/*
 * Runs the real TrelMainWidget with its jobs, worker thread and 3D view, and checks what init()
 * sets up, in which order results take effect, and how destruction ends running work. The fixture
 * builds a fresh widget for each test or data row, and the test itself calls the widget's init().
 * Several tests emit a result signal from the worker's own thread and let the event loop deliver
 * it to the widget. Others act through the widget and observe signals with spies created
 * beforehand. Singletons and a static tray width outlive each widget, so tests reset the parts
 * they depend on.
 */
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "TrelTestModels.h"
#include "arrange/TrelModelLayout.h"
#include "modelio/TrelDB.h"
#include "modelio/TrelModelLoader.h"
#include "modelio/TrelSTLExport.h"
#include "modelio/TrelSceneExporter.h"
#include "modelio/TrelSceneInfoManager.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelProgressHandler.h"
#include "settings/TrelPrintSetting.h"
#include "slice/TrelSliceWoker.h"
#include "slice/ui/TrelSliceView.h"
#include "support/TrelCreateSupports.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelProgressBar.h"
#include "workflow/RightTools.h"
#include "workflow/TrelMainWidget.h"
#include "workflow/TrelWorkFlowWidget.h"
#include "workflow/printerSettingInfoWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

using TrelTestModels::cylinder;

// A command with no effect, told apart by its number as text. push() calls redo() at once, so an
// empty redo() keeps the scene out of the undo tests.
class NamedCommand : public QUndoCommand
{
public:
    explicit NamedCommand(int n) { setText(QString::number(n)); }
    void undo() override {}
    void redo() override {}
};

Profile firstProfile()
{
    const TrelPrinterProperty printer
        = Singleton<TrelPrinterPropertyManager>::getInstance()
              ->getFirstPrinterPropertyFromDefaultMemory(QStringLiteral("KOVA"));
    // first() must not be called on an empty list, so a printer without profiles yields a default
    // Profile.
    return printer.profiles.isEmpty() ? Profile() : printer.profiles.first();
}

} // namespace

// The central widget as the shell makes it: constructed, init run once, destroyed with
// its window. Real workers on the real main worker thread, the real 3D view.
class tst_MainWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void initInEmptyHome();
    void everyRowIsListedInOrder();
    void queuedRecordsReachTheirReceivers();
    void finishedSliceRunsItsRowsInOrder();
    void writtenProjectCompletesPrinterInfo_data();
    void writtenProjectCompletesPrinterInfo();
    void settingsPageFeedsPanelAndPreview();
    void smallTrayFollowsSettingsPage_data();
    void smallTrayFollowsSettingsPage();
    void projectReadRunsItsRowsInOrder();
    void undoStackKeepsEight();
    void undoRedoStatus();
    void modelPresenceSwitchesTools();
    void openGLErrorShowsBox();
    void destroyDuringSlicingEnds();
    void arrangerRunsOnWorkerThread();

private:
    // Created by init() and released by cleanup(). Two tests reset it themselves to observe
    // destruction; the second reset in cleanup() then does nothing.
    std::unique_ptr<TrelMainWidget> m_widget;
};

// Qt Test calls this before each test function and each data row. The printer type is set before
// the widget is constructed.
void tst_MainWidget::init()
{
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    m_widget = std::make_unique<TrelMainWidget>();
}

void tst_MainWidget::cleanup()
{
    // The widget goes first, then the instance entries, which live in a singleton and would
    // otherwise leak into the next test.
    m_widget.reset();
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
}

void tst_MainWidget::initInEmptyHome()
{
    // The start values checked below assume no stored printer settings, so this test needs an
    // empty settings location and runs as the first slot.
    QVERIFY(!QSettings().childGroups().contains(QStringLiteral("PrinterSetting")));
    // Construction alone must neither start the thread nor make the jobs; both belong to init().
    QVERIFY(!m_widget->mainWorkerThread()->isRunning());
    QVERIFY(!m_widget->jobs().modelLoader());
    // The signal is emitted during init(), so a spy made afterwards would miss it.
    QSignalSpy steps(m_widget.get(), &TrelMainWidget::sig_workFlowWidgetSet);
    m_widget->init();

    QCOMPARE(steps.size(), 1);
    QCOMPARE(steps.at(0).at(0).toInt(), 1);
    QCOMPARE(m_widget->currentStep(), 1);
    QCOMPARE(m_widget->currentWorkFlowType(), 0);
    QCOMPARE(m_widget->currentOperationMode(), 0);
    QVERIFY(m_widget->mainWorkerThread()->isRunning());
    QThread *worker = m_widget->mainWorkerThread();
    QCOMPARE(m_widget->jobs().modelLoader()->thread(), worker);
    QCOMPARE(m_widget->jobs().sceneExporter()->thread(), worker);
    QCOMPARE(m_widget->jobs().sliceWorker()->thread(), worker);
    QCOMPARE(m_widget->jobs().createSupports()->thread(), worker);
    // Unlike the four jobs above, the STL export stays on the thread that runs the test.
    QCOMPARE(m_widget->jobs().stlExport()->thread(), QThread::currentThread());
    QCOMPARE(m_widget->view()->objectName(), QStringLiteral("mainView"));
    QCOMPARE(m_widget->rightPanel()->parentWidget(), m_widget->view());
    QCOMPARE(m_widget->rightPanel()->height(), 455);
    QCOMPARE(m_widget->undoRedoStack()->undoLimit(), 8);
    QVERIFY(m_widget->acceptDrops());

    // A queued signal between threads needs its argument types known to the meta-type system. If
    // one of these names were unknown, a connection relying on it could not deliver its argument.
    for (const char *name :
         {"QVector<TrelModelInstance *>", "QVector<bool>", "TrelModelLoader::ModelInfo",
          "TrelModelLoader::SceneInfo", "TrelDB::TrelSceneWriteInfo", "Profile",
          "TrelPrinterProperty", "SliceInfo"})
        QVERIFY2(QMetaType::fromName(name).isValid(), name);

    // The Settings step hides the view; the File step shows it.
    m_widget->changeState(TrelMainWidget::WorkFlowFile);
    m_widget->resize(1024, 700);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    // The GL context appears only after the window has been exposed, so its creation is polled for
    // rather than checked once.
    QTRY_VERIFY(m_widget->view()->context() && m_widget->view()->context()->isValid());
    const QImage grab = m_widget->grab().toImage();
    QVERIFY(!grab.isNull());
    // Compares every seventh pixel in both directions with the corner. One different pixel is
    // enough to show that the frame is not a single flat colour.
    const QRgb first = grab.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < grab.height() && !varied; y += 7)
        for (int x = 0; x < grab.width() && !varied; x += 7)
            varied = grab.pixel(x, y) != first;
    QVERIFY(varied);
}

void tst_MainWidget::everyRowIsListedInOrder()
{
    m_widget->init();
    // Only rows outside a group are collected, and their order is kept. The comparison with 1 to
    // 107 thus catches a missing, doubled or misplaced row.
    QList<int> lines;
    // The frame's groups share the record under their own keys.
    for (const TrelWiringRecord::Row &row : m_widget->wiring().rows())
        if (!row.group)
            lines << row.line;
    QList<int> expected;
    for (int line = 1; line <= 107; ++line)
        expected << line;
    QCOMPARE(lines, expected);

    // The rows of members this build does not have yet are listed as not made.
    const QList<int> made = m_widget->wiring().madeRows();
    qInfo() << "rows made:" << made;
    qInfo() << "rows left out:" << m_widget->wiring().skippedRows();
    // Rows not listed here, such as 15 and 49, may be made or left out without failing; the two
    // messages above show which. Rows 50 and 52 follow below, and 82 to 87 are checked by
    // arrangerRunsOnWorkerThread().
    for (int line : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,  12,  13,  14,  16,  17, 18, 19,
                     20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,  31,  32,  33,  34,  35, 36, 37,
                     38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,  53,  54,  56,  57,  58, 59, 60,
                     61, 63, 65, 66, 67, 68, 69, 70, 71, 72, 73,  74,  75,  76,  77,  78, 79, 80,
                     81, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 105, 107})
        QVERIFY2(made.contains(line), qPrintable(QString::number(line)));
    // The drilling helper's and the hollowing worker's results.
    QVERIFY(made.contains(50));
    QVERIFY(made.contains(52));
}

void tst_MainWidget::queuedRecordsReachTheirReceivers()
{
    m_widget->init();
    TrelSliceWoker *slicer = m_widget->jobs().sliceWorker();
    SliceInfo info;
    info.layerCount = 42;
    info.sliceName = QStringLiteral("queued");
    // With the slicer as context and a queued call, the lambda runs in the worker thread, so the
    // signal crosses threads as it does after a real slice. The record is captured by value
    // because the call happens later.
    QMetaObject::invokeMethod(
        slicer, [slicer, info] { emit slicer->sliceWorkFinished(info); }, Qt::QueuedConnection);
    QTRY_COMPARE(m_widget->rightPanel()->sliceInfo().layerCount, 42);
    QCOMPARE(m_widget->rightPanel()->sliceInfo().sliceName, QStringLiteral("queued"));

    QSignalSpy types(m_widget.get(), &TrelMainWidget::loadFileType);
    TrelModelLoader *loader = m_widget->jobs().modelLoader();
    TrelModelLoader::SceneInfo scene;
    scene._sceneName = QStringLiteral("/tmp/p.tprj");
    // The steps are locked first, so finding them enabled afterwards proves that the load result
    // freed them.
    m_widget->onSetWorkFlowStateDisable();
    QMetaObject::invokeMethod(
        loader, [loader, scene] { emit loader->loadSceneFinished(scene); }, Qt::QueuedConnection);
    QTRY_COMPARE(types.size(), 1);
    QCOMPARE(types.at(0).at(0).value<TrelMainWidget::loadedFileType>(),
             TrelMainWidget::LoadedProject);
    for (QPushButton *button : m_widget->stepBar()->buttons())
        QVERIFY(button->isEnabled());
}

void tst_MainWidget::finishedSliceRunsItsRowsInOrder()
{
    m_widget->init();
    RightTools *panel = m_widget->rightPanel();
    QStringList order;
    // Records, at the moment of each signal, whether the panel already holds the result and
    // whether the steps are free. If the steps were freed too late, the first entry would read
    // "save+r-s" instead of "save+r+s".
    auto note = [&order, panel, this](const char *name) {
        // Row 77 ran before: the panel holds the result; row 80 ran: the steps are free.
        const bool stored = panel->sliceInfo().layerCount == 7;
        const bool free = m_widget->stepBar()->buttons().first()->isEnabled();
        order << QStringLiteral("%1%2%3").arg(QLatin1String(name),
                                              stored ? QStringLiteral("+r") : QStringLiteral("-r"),
                                              free ? QStringLiteral("+s") : QStringLiteral("-s"));
    };
    connect(panel, &RightTools::saveSliceBtnEnabled, this, [&] { note("save"); });
    connect(panel, &RightTools::sendSliceBtnEnabled, this, [&] { note("send"); });
    connect(panel, &RightTools::returnBtnEnabled, this, [&] { note("return"); });
    connect(panel, &RightTools::sliceRLTVisible, this, [&] { note("result"); });
    connect(panel, &RightTools::slicingBtnEnabled, this, [&] { note("slicing"); });
    // The steps must be locked before the result arrives; otherwise "+s" would hold from the start
    // and prove nothing about the order.
    m_widget->onSetWorkFlowStateDisable();
    TrelSliceWoker *slicer = m_widget->jobs().sliceWorker();
    SliceInfo info;
    info.layerCount = 7;
    QMetaObject::invokeMethod(
        slicer, [slicer, info] { emit slicer->sliceWorkFinished(info); }, Qt::QueuedConnection);
    QTRY_COMPARE(order.size(), 5);
    QCOMPARE(order,
             QStringList({"save+r+s", "send+r+s", "return+r+s", "result+r+s", "slicing+r+s"}));
}

void tst_MainWidget::writtenProjectCompletesPrinterInfo_data()
{
    QTest::addColumn<int>("status");
    // A cancelled or failed write still frees the steps, but only a written project marks the
    // printer information as complete.
    QTest::addColumn<bool>("complete");
    QTest::newRow("written") << int(TrelDB::TrelSceneWriteResult::Written) << true;
    QTest::newRow("cancelled") << int(TrelDB::TrelSceneWriteResult::Canceled) << false;
    QTest::newRow("failed") << int(TrelDB::TrelSceneWriteResult::Failed) << false;
}

void tst_MainWidget::writtenProjectCompletesPrinterInfo()
{
    QFETCH(int, status);
    m_widget->init();
    m_widget->onSetWorkFlowStateDisable();
    TrelSceneExporter *writer = m_widget->jobs().sceneExporter();
    TrelDB::TrelSceneWriteResult result;
    result.status = TrelDB::TrelSceneWriteResult::Status(status);
    QMetaObject::invokeMethod(
        writer, [writer, result] { emit writer->writeFileFinished(result); }, Qt::QueuedConnection);
    // Waits for the first button, which shows that the queued result has been handled; the
    // remaining buttons and the panel are then checked without another wait.
    QTRY_VERIFY(m_widget->stepBar()->buttons().first()->isEnabled());
    for (QPushButton *button : m_widget->stepBar()->buttons())
        QVERIFY(button->isEnabled());
    // QTEST compares with the "complete" column of the current row, so that value needs no QFETCH.
    QTEST(m_widget->rightPanel()->getUpdatPrinterInfoFinished(), "complete");
}

void tst_MainWidget::settingsPageFeedsPanelAndPreview()
{
    m_widget->init();
    TrelPrintSetting *page = m_widget->settingsPage();
    QVERIFY(page);
    QCOMPARE(page->parentWidget(), m_widget.get());
    QVERIFY(m_widget->slicePreview());
    QCOMPARE(m_widget->slicePreview()->parentWidget(), m_widget.get());
    QVERIFY(m_widget->slicePreview()->isHidden());
    QVERIFY(m_widget->jobs().modelRepair());
    QCOMPARE(m_widget->jobs().modelRepair()->thread(), m_widget->mainWorkerThread());

    // The page's choice at start reached the panel and the strip.
    QCOMPARE(m_widget->rightPanel()->currentPrinterProperty().printerType.type,
             page->m_SelectedPrinterProperty.printerType.type);
    // printerStrip() is cast because the list of settings belongs to the concrete class; a null
    // result means that another widget sits there.
    auto *strip = qobject_cast<printerSettingInfoWidget *>(m_widget->printerStrip());
    QVERIFY(strip);
    QCOMPARE(strip->printSettingsInfo().size(), 4);

    // Lines 17 and 19: a new profile reaches the panel and the preview.
    Profile profile = firstProfile();
    profile.name = QStringLiteral("fed profile");
    emit page->sig_proFileChange(profile);
    // The page, the panel and the preview are checked right after the emit, with no event loop in
    // between, so this delivery has to be synchronous.
    QCOMPARE(m_widget->rightPanel()->currentProfile().name, profile.name);
    QCOMPARE(m_widget->slicePreview()->getProfile().name, profile.name);
    // Line 16: the indication's work-flow type is the widget's.
    emit page->sig_workFlowType(3);
    QCOMPARE(m_widget->currentWorkFlowType(), 3);
}

void tst_MainWidget::smallTrayFollowsSettingsPage_data()
{
    QTest::addColumn<int>("mini");
    QTest::addColumn<bool>("small");
    QTest::newRow("off") << 0 << false;
    QTest::newRow("on") << 1 << true;
    QTest::newRow("any other value is on") << 2 << true;
}

void tst_MainWidget::smallTrayFollowsSettingsPage()
{
    QFETCH(int, mini);
    QFETCH(bool, small);
    m_widget->init();
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    // The width is static and keeps its value from an earlier row or test. Sending 0 first
    // restores the full width, which is then read as the reference.
    emit m_widget->settingsPage()->sig_miniPlatForm(0);
    const int full = TrelWorldView::_build_area_width;
    // If the full width were 75 or less, the "on" rows could not be told apart from the "off" row
    // or would not show a smaller tray.
    QVERIFY(full > 75);
    emit m_widget->settingsPage()->sig_miniPlatForm(mini);
    QCOMPARE(TrelWorldView::_build_area_width, small ? 75 : full);
}

// A project read by the real loader: line 42, then 45, then 94, each seen from the next.
void tst_MainWidget::projectReadRunsItsRowsInOrder()
{
    m_widget->init();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = cylinder(32, 5.0f, 8.0f);
    entry->filePath = QStringLiteral("cylinder.stl");
    // The project needs one model, so that the later check for instances can show that the loader
    // brought it back.
    manager->addInstanceEntryListWithoutLocation({entry});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.tprj"));
    TrelScriptedDialogs dialogs;
    // The save dialog is answered from this list, so sceneSave() does not wait for a user.
    dialogs.saveFileNames << path;
    QSignalSpy written(m_widget->jobs().sceneExporter(), &TrelSceneExporter::writeFileFinished);
    m_widget->sceneSave();
    QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 20000);
    QVERIFY(written.first().first().value<TrelDB::TrelSceneWriteResult>().isWritten());
    QCoreApplication::processEvents(); // the widget's own reactions to the write
    // Without emptying the scene, the model from the setup would still be there and the "m" mark
    // would be set before anything was read.
    m_widget->sceneClear();
    QVERIFY(!manager->hasInstance());

    QStringList order;
    // Writes one letter for each fact that holds when the signal arrives: n for the scene name, m
    // for models, s for free steps, and a dash for each that does not. "42 ---" means that none
    // holds yet.
    auto note = [&](const char *row) {
        const bool named = manager->getSceneName() == path;
        const bool models = manager->hasInstance();
        const bool free = m_widget->stepBar()->buttons().first()->isEnabled();
        order << QLatin1String(row) + QLatin1Char(' ') + QLatin1Char(named ? 'n' : '-')
                     + QLatin1Char(models ? 'm' : '-') + QLatin1Char(free ? 's' : '-');
    };
    connect(m_widget.get(), &TrelMainWidget::loadFileType, this, [&] { note("42"); });
    connect(m_widget.get(), &TrelMainWidget::loadSceneFileFinished, this, [&] { note("94"); });
    // The observers are connected after the save and just before the load, so the list holds only
    // what this read causes.
    m_widget->loadingFiles({path}, false);
    // The open frees the steps at once; locked again, only line 42 can free them.
    m_widget->onSetWorkFlowStateDisable();
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 20000);
    // 42 emits before it enables the steps; 45 names the scene and adds the models.
    QCOMPARE(order, QStringList({"42 ---", "94 nms"}));
    QTRY_VERIFY(m_widget->stepBar()->buttons().first()->isEnabled());
    QCOMPARE(manager->getAllInstanceEntryList().size(), 1);
}

void tst_MainWidget::undoStackKeepsEight()
{
    m_widget->init();
    QUndoStack *stack = m_widget->undoRedoStack();
    // The stack takes ownership of each command. With a limit of 8 the ninth push deletes the
    // oldest, so the texts run from "2" to "9".
    for (int n = 1; n <= 9; ++n)
        stack->push(new NamedCommand(n));
    QCOMPARE(stack->count(), 8);
    QCOMPARE(stack->text(0), QStringLiteral("2"));
    QCOMPARE(stack->text(7), QStringLiteral("9"));
}

void tst_MainWidget::undoRedoStatus()
{
    m_widget->init();
    QSignalSpy changed(m_widget.get(), &TrelMainWidget::modelChanged);
    // modelChanged needs three things at once: a true argument, complete printer information and a
    // changed scene. The calls below add them one by one and expect no signal until the last is
    // met.
    m_widget->undo_redoStatusChanged(false);
    m_widget->undo_redoStatusChanged(true); // printer information not complete yet
    QCOMPARE(changed.size(), 0);
    m_widget->rightPanel()->setUpdatPrinterInfoFinished(true);
    m_widget->undo_redoStatusChanged(false);
    QCOMPARE(changed.size(), 0);
    // A step that changed nothing of the scene (a selection) is not an unsaved change.
    TrelSceneInfoManager *scene = Singleton<TrelSceneInfoManager>::getInstance();
    // Ending a load leaves the scene counted as unchanged. This state sits in a singleton, so it
    // is set here rather than assumed.
    scene->doLoadSceneFinished();
    m_widget->undo_redoStatusChanged(true);
    QCOMPARE(changed.size(), 0);
    scene->sceneDirtied();
    m_widget->undo_redoStatusChanged(true);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("modelChanged"));
    QCOMPARE(changed.at(0).at(1).toBool(), true);
    // The stack's own change reaches it through its two rows.
    m_widget->undoRedoStack()->push(new NamedCommand(1));
    // A push makes undo available but not redo, and the count rises by exactly one: of the stack's
    // notifications only one leads to modelChanged.
    QCOMPARE(changed.size(), 2);
}

void tst_MainWidget::modelPresenceSwitchesTools()
{
    m_widget->init();
    // Made after init(), so signals from the setup are not counted. Adding the first model must
    // give one true, and removing the last one false.
    QSignalSpy slicing(m_widget->rightPanel(), &RightTools::slicingBtnEnabled);
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = cylinder(16, 5.0f, 5.0f);
    manager->addInstanceEntryListWithoutLocation({entry});
    manager->removeAllInstanceEntryList();
    QCOMPARE(slicing.size(), 2);
    QCOMPARE(slicing.at(0).at(0).toBool(), true);
    QCOMPARE(slicing.at(1).at(0).toBool(), false);
}

void tst_MainWidget::openGLErrorShowsBox()
{
    m_widget->init();
    // Takes the place of the message box for this scope and records the request, so the emit below
    // returns without anyone closing a box.
    TrelScriptedDialogs dialogs;
    const int step = m_widget->currentStep();
    const int mode = m_widget->currentOperationMode();
    emit m_widget->view()->errorAboutOpenGL();
    QCOMPARE(dialogs.messages.size(), 1);
    const TrelMessageRequest &box = dialogs.messages.first();
    QCOMPARE(box.kind, TrelMessageRequest::Error);
    QCOMPARE(box.title, QStringLiteral("OpenGL Error"));
    QCOMPARE(box.text,
             QStringLiteral("Your OpenGL version is too low to display the graph. OpenGL "
                            "2.1 or higher is required. Please upgrade graphical drivers."));
    QCOMPARE(m_widget->currentStep(), step);
    QCOMPARE(m_widget->currentOperationMode(), mode);
}

void tst_MainWidget::destroyDuringSlicingEnds()
{
    m_widget->init();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    // The very fine mesh keeps the job busy long enough for the widget to be destroyed in the
    // middle of it. A small model could finish first, and the test would then fail at the check
    // for no finished result.
    entry->instance = cylinder(20000, 30.0f, 100.0f);
    manager->addInstanceEntryListWithoutLocation({entry});

    // QPointer turns null when its object is deleted, which lets the test see after the reset
    // whether the jobs are gone.
    QPointer<TrelSliceWoker> slicer = m_widget->jobs().sliceWorker();
    QPointer<TrelModelLoader> loader = m_widget->jobs().modelLoader();
    QPointer<TrelSceneExporter> writer = m_widget->jobs().sceneExporter();
    QSignalSpy finished(slicer.data(), &TrelSliceWoker::sliceWorkFinished);
    QSignalSpy failed(slicer.data(), &TrelSliceWoker::sliceWorkFailed);
    Profile profile = firstProfile();
    profile.slice.thickness = 0.05;
    // Makes sure the first layer offset is positive, whatever the stored profile contains.
    if (!(profile.slice.offset_z > 0.0f))
        profile.slice.offset_z = 1.0f;
    auto *bar = qobject_cast<TrelProgressBar *>(probar_wid);
    QVERIFY(bar);
    emit m_widget->rightPanel()->slicingModel(profile);
    // The job has taken its snapshot and is cutting.
    QTRY_VERIFY_WITH_TIMEOUT((bar->value() > 0 && bar->value() < 100) || !failed.isEmpty()
                                 || !finished.isEmpty(),
                             20000);
    // The wait also ends on failure or completion, so that those show at once and not as a
    // timeout. The condition guards first(), which must not be called on an empty spy.
    QVERIFY2(failed.isEmpty(),
             failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
    QVERIFY(finished.isEmpty());

    QElapsedTimer clock;
    clock.start();
    QThread *thread = m_widget->mainWorkerThread();
    // The spy must exist before the reset. It records the signal directly, so the count is valid
    // afterwards without running the event loop; the thread pointer itself is not used again.
    QSignalSpy threadDone(thread, &QThread::finished);
    m_widget.reset();
    // Destruction has to stop the running job rather than wait for all layers. The limit is
    // generous, but a hang inside the reset itself would not be caught here.
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(threadDone.size(), 1);
    QVERIFY(slicer.isNull());
    QVERIFY(loader.isNull());
    QVERIFY(writer.isNull());
    // An interrupted slice must not report a result, not even while the thread is shutting down.
    QCOMPARE(finished.size(), 0);
}

void tst_MainWidget::arrangerRunsOnWorkerThread()
{
    m_widget->init();
    QPointer<TrelModelLayout> arranger = m_widget->jobs().modelLayout();
    QVERIFY(arranger);
    QCOMPARE(arranger->thread(), m_widget->mainWorkerThread());
    const QList<int> made = m_widget->wiring().madeRows();
    const QList<int> skipped = m_widget->wiring().skippedRows();
    for (int line : {82, 83, 84, 85, 86, 87}) {
        QVERIFY2(made.contains(line), qPrintable(QString::number(line)));
        QVERIFY2(!skipped.contains(line), qPrintable(QString::number(line)));
    }
    // An empty scene still ends with a result, which changes nothing.
    QSignalSpy done(arranger.data(), &TrelModelLayout::emitStartLayoutInstances);
    // The number of undo commands is taken before the run, because an arrangement that moved
    // something could show up there as a new command.
    const int commands = m_widget->getModelInstanceManager()->getUndoRedoStack()->count();
    // Cancelling also ends the wait below, so a cancelled run fails at the next check instead of
    // after ten seconds.
    QSignalSpy stopped(arranger.data(), &TrelModelLayout::cancelTask);
    m_widget->printJobs()->startAutoArrange();
    // The empty run may end before a wait() could start; a wait() would then miss it.
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty() || !stopped.isEmpty(), 10000);
    QCOMPARE(stopped.size(), 0);
    QCOMPARE(m_widget->getModelInstanceManager()->getUndoRedoStack()->count(), commands);

    m_widget.reset();
    QVERIFY(arranger.isNull()); // deleted when the main worker thread finished
}

// As in any .cpp file that declares a Q_OBJECT class, the moc output included next must come after
// the class.
TREL_TEST_WIDGETS_MAIN(tst_MainWidget)
#include "tst_mainwidget_gl.moc"
