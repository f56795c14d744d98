/*
 * Drives the two tool panels the way a user would, by clicking their buttons, and checks the
 * scene, the files and the message boxes that result. A temporary folder of shell scripts plays
 * the external tool and leaves one log line for each script run. In the full cycle the develop
 * panel runs clean.bat, writes the scene's models to stl, starts run.bat and has its loader read
 * stl/out, whose models HalvoScene then puts into the scene. The tool folder is found through one
 * shared settings key, so a tool folder has to exist before a panel is clicked. Part of the work
 * ends after the click returns, so those results are awaited with a time limit.
 */
#include "RepairTestMeshes.h"
#include "TrelProgressRecorder.h"
#include "TrelScriptedDialogs.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"

#include "meshfix/ui/TrelDevelopToolModelWnd.h"
#include "meshfix/ui/halvoWidget.h"

#include "modelio/TrelModelLoader.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUndoStack>

using namespace RepairTest;

namespace {

// The external tool's stand-in: a folder with executable clean.bat and run.bat.
struct HalvoToolFolder
{
    // The member dir already exists when this body runs, so its path can be stored at once. The
    // settings key is shared by the whole process, hence only one such folder should be alive at a
    // time, and the destructor takes the key away again.
    HalvoToolFolder()
    {
        QSettings().setValue(QLatin1String(TrelHalvo::ToolFolderKey), dir.path());
        writeScript(QStringLiteral("clean.bat"), "echo clean >> clean.log\n");
        // The models come back unchanged under the names they were exported with. Log and folder
        // names are relative, so the tests that count log lines also rely on the scripts running
        // with the tool folder as working directory.
        writeScript(QStringLiteral("run.bat"),
                    "echo run >> runs.log\nmkdir -p stl/out\ncp stl/*.stl stl/out/\n");
    }
    ~HalvoToolFolder() { QSettings().remove(QLatin1String(TrelHalvo::ToolFolderKey)); }

    // Truncation lets a test replace one of the constructor's scripts with its own. The file is
    // closed before it is made executable, so its whole text is on disk by the time a panel can
    // start it.
    void writeScript(const QString &name, const QByteArray &body)
    {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // A file that can't be opened counts as 0 lines, so a script that never ran and a log that was
    // never made read the same.
    int lines(const QString &name) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return int(file.readAll().count('\n'));
    }

    QTemporaryDir dir;
};

// A scene of cubes with the given source paths, and the controller's part of the reload:
// the loader's models go into the scene.
struct HalvoScene
{
    explicit HalvoScene(const QStringList &sources)
        : manager(QSharedPointer<TrelGroup>::create())
    {
        manager.setUndoRedoStack(&undo);
        for (const QString &source : sources) {
            auto entry = TrelModelInstanceManager::EntryPtr::create();
            entry->instance = makeInstance(cube(), QFileInfo(source).fileName());
            entry->filePath = source;
            manager.addInstanceEntryListWithoutLocation({entry});
        }
    }
    // The lambda keeps a pointer to this scene, so the scene must outlive any load that can still
    // finish. The tests declare the scene before the panel for that, which destroys the panel
    // first. The loader as context object ends the connection when the loader goes.
    void takeLoadedModels(TrelModelLoader *loader)
    {
        QObject::connect(loader, &TrelModelLoader::loadModelFinished, loader,
                         [this](const TrelModelLoader::ModelInfo &info, bool) {
                             TrelModelInstanceManager::EntryList entries;
                             for (const auto &item : info._instanceItems) {
                                 // Items that failed to load are left out, while the others of the
                                 // same load still go in.
                                 if (!item._loaded || !item._instance)
                                     continue;
                                 auto entry = TrelModelInstanceManager::EntryPtr::create();
                                 entry->instance = item._instance;
                                 entry->filePath = item._name;
                                 entries << entry;
                             }
                             // The models of one load are added with a single call, not one by
                             // one, because the cycle test expects a single undo to bring the
                             // former scene back.
                             manager.addInstanceEntryListWithoutLocation(entries);
                         });
    }
    // Keeps the manager's order, so comparisons check order as well as content. Folders are
    // dropped: /x/a.stl and /y/a.stl both read a.stl.
    QStringList names() const
    {
        QStringList out;
        for (const auto &entry : manager.getAllInstanceEntryList())
            out << QFileInfo(entry->filePath).fileName();
        return out;
    }

    // Declared before the manager, which is given its address: members are destroyed in reverse
    // order, so the stack outlives the manager.
    QUndoStack undo;
    TrelModelInstanceManager manager;
};

// Samples every second pixel both ways and asks for at least four different colours, which a blank
// panel with its single background colour can't give. At one pixel per unit, a 275 x 293 panel
// gives 138 x 147 samples.
bool panelIsDrawn(QWidget &panel)
{
    const QImage image = panel.grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size() > 3;
}

// Stands in for the mesh workers: answers every request at once from its own thread.
class FakeMeshWorker : public QObject
{
    Q_OBJECT

public slots:
    void unionModel() { emit boolComputeFinish(); }
    void repair() { emit repairFinish(); }

signals:
    void boolComputeFinish();
    void repairFinish();
};

// The loader must be connected before the first click, or the models read from stl/out would reach
// no scene.
void setUpDevelopPanel(TrelDevelopToolModelWnd &panel, HalvoScene &scene)
{
    panel.setInstanceManager(&scene.manager);
    panel.setSupportSource(nullptr);
    scene.takeLoadedModels(panel.loader());
}

// True only if all four buttons are enabled. Its negation is weaker: it shows that at least one of
// them is disabled, not that all are.
bool operationsEnabled(const TrelDevelopToolModelWnd &panel)
{
    const Ui_DevelopTool &ui = panel.form();
    return ui.repairBtn->isEnabled() && ui.pushButton->isEnabled() && ui.pushButton_2->isEnabled()
           && ui.pushButton_3->isEnabled();
}

} // namespace

class tst_ToolPanels : public QObject
{
    Q_OBJECT

private slots:
    void developFormAndButtons();
    void workerCompletionEnablesButtons();
    void cycleReplacesSceneInOneUndoStep();
    void failedRunKeepsScene_data();
    void failedRunKeepsScene();
    void exportNames();
    void missingToolFolderStartsNothing();
    void linkOutOfTheFolderIsRefused();
    void failedExportEndsTheCycle();
    void halvoCleanAndRunSteps();
};

void tst_ToolPanels::developFormAndButtons()
{
    TrelDevelopToolModelWnd panel;
    QCOMPARE(panel.getType(), 21);
    QCOMPARE(panel.objectName(), QStringLiteral("DevelopTool"));
    QCOMPARE(panel.size(), QSize(275, 293));
    const Ui_DevelopTool &ui = panel.form();
    QCOMPARE(ui.repairBtn->text(), QStringLiteral("Repair"));
    QCOMPARE(ui.pushButton_3->text(), QStringLiteral("Intersection"));
    QCOMPARE(ui.HalvoSoftware_ntn->size(), QSize(171, 28));
    QCOMPARE(ui.checkBox->text(), QStringLiteral("CheckBox"));
    panel.show();
    QVERIFY(panelIsDrawn(panel));

    // Nothing answers the panel's signals here, so the test plays the worker itself by calling
    // compute_Finish after each click. The spies have to be in place before the first click to
    // count it.
    QSignalSpy repair(&panel, &TrelDevelopToolModelWnd::sigRepairModels);
    QSignalSpy diff(&panel, &TrelDevelopToolModelWnd::sigDiffModel);
    QSignalSpy intersect(&panel, &TrelDevelopToolModelWnd::sigIntersectModel);
    QSignalSpy finished(&panel, &TrelDevelopToolModelWnd::finishRepairModel);
    ui.repairBtn->click();
    QCOMPARE(repair.count(), 1);
    QVERIFY(!ui.pushButton->isEnabled());
    // Repair leaves the panel open until the work is finished, whereas the operations in the loop
    // below hide it as soon as they are clicked.
    QVERIFY(panel.isVisible());
    panel.compute_Finish();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(operationsEnabled(panel));
    QVERIFY(!panel.isVisible());

    for (QPushButton *button : {ui.pushButton_2, ui.pushButton_3}) {
        // The previous round left the panel hidden, so without showing it again the check after
        // the click would prove nothing.
        panel.show();
        button->click();
        QVERIFY(!panel.isVisible());
        QVERIFY(!operationsEnabled(panel));
        // Enables the buttons again for the next round, as click() does nothing on a disabled
        // button.
        panel.compute_Finish();
    }
    QCOMPARE(diff.count(), 1);
    QCOMPARE(intersect.count(), 1);
    // One finish for the repair and one for each of the two rounds of the loop.
    QCOMPARE(finished.count(), 3);

    halvoWidget halvo;
    QCOMPARE(halvo.getType(), 18);
    QCOMPARE(halvo.size(), QSize(271, 224));
    QCOMPARE(halvo.form().pushButton_2->text(), QStringLiteral("halvo clean.bat"));
    halvo.show();
    QVERIFY(panelIsDrawn(halvo));
}

void tst_ToolPanels::workerCompletionEnablesButtons()
{
    HalvoScene scene({QStringLiteral("/one.stl")});
    scene.manager.selectAllInstances();
    TrelDevelopToolModelWnd panel;
    panel.setInstanceManager(&scene.manager);
    QThread thread;
    FakeMeshWorker worker;
    // From here on the worker's slots run in the other thread, and its answers return to the panel
    // as queued calls.
    worker.moveToThread(&thread);
    thread.start();
    connect(&panel, &TrelDevelopToolModelWnd::sigUnionModel, &worker, &FakeMeshWorker::unionModel);
    connect(&worker, &FakeMeshWorker::boolComputeFinish, &panel,
            &TrelDevelopToolModelWnd::compute_Finish);
    connect(&panel, &TrelDevelopToolModelWnd::sigRepairModels, &worker, &FakeMeshWorker::repair);
    connect(&worker, &FakeMeshWorker::repairFinish, &panel,
            &TrelDevelopToolModelWnd::compute_Finish);
    QSignalSpy finished(&panel, &TrelDevelopToolModelWnd::finishRepairModel);

    panel.show();
    panel.form().pushButton->click();
    QVERIFY(!panel.isVisible());
    // Holds however fast the worker is: its answer waits in this thread's event queue until the
    // next line starts processing events.
    QVERIFY(!operationsEnabled(panel));
    QTRY_VERIFY_WITH_TIMEOUT(operationsEnabled(panel), 5000);
    QCOMPARE(finished.count(), 1);

    panel.show();
    panel.form().repairBtn->click();
    QVERIFY(!operationsEnabled(panel));
    QTRY_VERIFY_WITH_TIMEOUT(operationsEnabled(panel), 5000);
    QCOMPARE(finished.count(), 2);

    // The thread has to be stopped and waited for before the locals go out of scope, because
    // destroying a QThread that still runs aborts the program.
    thread.quit();
    thread.wait();
}

void tst_ToolPanels::cycleReplacesSceneInOneUndoStep()
{
    HalvoToolFolder tool;
    HalvoScene scene({QStringLiteral("/models/c.stl"), QStringLiteral("/models/a.stl"),
                      QStringLiteral("/models/b.stl")});
    TrelDevelopToolModelWnd panel;
    setUpDevelopPanel(panel, scene);
    TrelScriptedDialogs dialogs;
    TrelProgressRecorder progress;

    panel.form().HalvoSoftware_ntn->click();
    QCOMPARE(progress.calls.first().second, 20);
    // Compared without waiting, so clean.bat must have finished within the click. The run.bat
    // check after it waits, since that script is started later.
    QCOMPARE(tool.lines(QStringLiteral("clean.log")), 1);
    QTRY_COMPARE_WITH_TIMEOUT(tool.lines(QStringLiteral("runs.log")), 1, 10000);
    // The scene began as c, a, b, so the order a, b, c shows that the models were replaced and not
    // just left in place.
    QTRY_COMPARE_WITH_TIMEOUT(
        scene.names(),
        (QStringList{QStringLiteral("a.stl"), QStringLiteral("b.stl"), QStringLiteral("c.stl")}),
        10000);
    for (const QString &name :
         {QStringLiteral("a.stl"), QStringLiteral("b.stl"), QStringLiteral("c.stl")})
        QVERIFY(QFile::exists(tool.path(QStringLiteral("stl/") + name)));
    // The names match those of the old models, so only the paths prove that the entries were
    // loaded from the tool's result folder.
    for (const auto &entry : scene.manager.getAllInstanceEntryList())
        QVERIFY(entry->filePath.startsWith(tool.path(QStringLiteral("stl/out/"))));
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(panel.savedCount(), 3);

    // Back to the three models of before, in their order, with one undo.
    scene.undo.undo();
    QCOMPARE(scene.names(), (QStringList{QStringLiteral("c.stl"), QStringLiteral("a.stl"),
                                         QStringLiteral("b.stl")}));
}

void tst_ToolPanels::failedRunKeepsScene_data()
{
    QTest::addColumn<QByteArray>("runScript"); // empty: no run.bat at all
    QTest::addColumn<int>("limitMs");
    QTest::newRow("missing") << QByteArray() << 100000;
    // The results are copied before the script fails, so loadable files lie in stl/out and the
    // exit code alone must keep them out of the scene.
    QTest::newRow("exit 1") << QByteArray("mkdir -p stl/out\ncp stl/*.stl stl/out/\nexit 1\n")
                            << 100000;
    // With exec the shell becomes the sleep itself, so ending the process leaves no child behind.
    // The sleep of 30 s is longer than the 10 s the test waits, so the row passes only if the 300
    // ms limit ends the run.
    QTest::newRow("past its limit") << QByteArray("exec sleep 30\n") << 300;
}

void tst_ToolPanels::failedRunKeepsScene()
{
    QFETCH(QByteArray, runScript);
    QFETCH(int, limitMs);
    HalvoToolFolder tool;
    if (runScript.isEmpty())
        QFile::remove(tool.path(QStringLiteral("run.bat")));
    else
        tool.writeScript(QStringLiteral("run.bat"), runScript);
    // A result of an earlier run lies there already.
    QDir().mkpath(tool.path(QStringLiteral("stl/out")));
    QFile stale(tool.path(QStringLiteral("stl/out/old.stl")));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    HalvoScene scene({QStringLiteral("/a.stl"), QStringLiteral("/b.stl")});
    TrelDevelopToolModelWnd panel;
    setUpDevelopPanel(panel, scene);
    panel.setRunTimeout(limitMs);
    TrelScriptedDialogs dialogs;
    panel.halvoSoftware_Clicked();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.messages.size(), qsizetype(1), 10000);
    QCOMPARE(dialogs.messages.first().title, QStringLiteral("error"));
    QCOMPARE(scene.names(), (QStringList{QStringLiteral("a.stl"), QStringLiteral("b.stl")}));
    // The old result must be gone even when the run fails or run.bat is missing, so that it can't
    // be taken for the result of this run.
    QVERIFY(!QFile::exists(stale.fileName()));
}

void tst_ToolPanels::exportNames()
{
    HalvoToolFolder tool;
    // Succeeds without copying anything to stl/out, which leaves the exported files as the thing
    // to look at.
    tool.writeScript(QStringLiteral("run.bat"), "exit 0\n");
    HalvoScene scene({QStringLiteral("/x/jaw.upper.stl"), QStringLiteral("/x/a.stl"),
                      QStringLiteral("/y/a.stl")});
    TrelDevelopToolModelWnd panel;
    setUpDevelopPanel(panel, scene);
    TrelScriptedDialogs dialogs;
    panel.halvoSoftware_Clicked();
    QCOMPARE(panel.modelCount(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(panel.savedCount(), 3, 10000);
    const QStringList written = QDir(tool.path(QStringLiteral("stl")))
                                    .entryList({QStringLiteral("*.stl")}, QDir::Files, QDir::Name);
    // Only the last suffix counts as the extension, so jaw.upper keeps its dot. The second a.stl,
    // from another folder, becomes a_2.stl instead of overwriting the first.
    QCOMPARE(written, (QStringList{QStringLiteral("a.stl"), QStringLiteral("a_2.stl"),
                                   QStringLiteral("jaw.upper.stl")}));
    // run.bat left no result: the scene stays and the box says so.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.messages.size(), qsizetype(1), 5000);
    QCOMPARE(scene.names().size(), 3);
}

void tst_ToolPanels::missingToolFolderStartsNothing()
{
    HalvoToolFolder tool;
    QSettings().remove(QLatin1String(TrelHalvo::ToolFolderKey));
    // Even a clean.bat in the working directory is not started.
    const QString here = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tool.dir.path()));
    HalvoScene scene({QStringLiteral("/a.stl")});
    TrelDevelopToolModelWnd panel;
    setUpDevelopPanel(panel, scene);
    halvoWidget halvo;
    halvo.setInstanceManager(&scene.manager);
    halvo.setSupportSource(nullptr);
    TrelScriptedDialogs dialogs;
    panel.halvoSoftware_Clicked();
    halvo.on_pushButton_2_clicked();
    halvo.on_pushButton_3_clicked();
    // Restored before the first comparison, because a failing one returns from the test at once
    // and would leave the later tests in a folder that is about to be deleted.
    QDir::setCurrent(here);
    // One message for each of the three calls, so each entry point checks the folder for itself.
    QCOMPARE(dialogs.messages.size(), qsizetype(3));
    for (const TrelMessageRequest &message : dialogs.messages)
        QCOMPARE(message.text, QStringLiteral("check halvosoftware setup path"));
    QCOMPARE(tool.lines(QStringLiteral("clean.log")), 0);
    QCOMPARE(tool.lines(QStringLiteral("runs.log")), 0);
    QCOMPARE(panel.modelCount(), 0);

    QSettings().setValue(QLatin1String(TrelHalvo::ToolFolderKey), QStringLiteral("relative/dir"));
    QVERIFY(TrelHalvo::toolFolder().isEmpty());
    // This path is absolute and exists but names a file, while the one before was relative. Both
    // must give an empty folder.
    QSettings().setValue(QLatin1String(TrelHalvo::ToolFolderKey),
                         tool.path(QStringLiteral("clean.bat")));
    QVERIFY(TrelHalvo::toolFolder().isEmpty());
}

void tst_ToolPanels::linkOutOfTheFolderIsRefused()
{
    HalvoToolFolder tool;
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("clean.bat"));
    QVERIFY(QFile::rename(tool.path(QStringLiteral("clean.bat")), outside));
    // The name now lies in the tool folder while the script it leads to lies outside, so a check
    // of the name alone would let it run.
    QVERIFY(QFile::link(outside, tool.path(QStringLiteral("clean.bat"))));
    const TrelHalvo::RunOutcome outcome
        = TrelHalvo::runBatch(TrelHalvo::toolFolder(), QStringLiteral("clean.bat"), 5000);
    QVERIFY(!outcome.started);
    QCOMPARE(tool.lines(QStringLiteral("clean.log")), 0);
    // The script logs to its working directory, so both folders are searched for a trace of it.
    QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("clean.log"))));
    // A name that climbs out of the folder is refused as well.
    QVERIFY(!TrelHalvo::runBatch(TrelHalvo::toolFolder(), QStringLiteral("../x"), 5000).started);
}

void tst_ToolPanels::failedExportEndsTheCycle()
{
    HalvoToolFolder tool;
    // "stl" is a file, so no export can be written below it.
    QFile blocker(tool.path(QStringLiteral("stl")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    HalvoScene scene({QStringLiteral("/a.stl"), QStringLiteral("/b.stl")});
    TrelDevelopToolModelWnd panel;
    setUpDevelopPanel(panel, scene);
    TrelScriptedDialogs dialogs;
    panel.halvoSoftware_Clicked();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.messages.size(), qsizetype(1), 10000);
    QCOMPARE(dialogs.messages.first().title, QStringLiteral("error"));
    // The wait above ends at the first message. This pause gives a second one time to appear, as
    // there are two models whose export can fail.
    QTest::qWait(100);
    QCOMPARE(dialogs.messages.size(), qsizetype(1));
    QCOMPARE(tool.lines(QStringLiteral("runs.log")), 0);
    QCOMPARE(scene.names().size(), 2);
}

void tst_ToolPanels::halvoCleanAndRunSteps()
{
    HalvoToolFolder tool;
    TrelScriptedDialogs dialogs;
    {
        HalvoScene empty({});
        halvoWidget halvo;
        halvo.setInstanceManager(&empty.manager);
        halvo.setSupportSource(nullptr);
        // With no models in the scene, clean.bat still runs once and nothing is exported.
        halvo.form().pushButton_2->click();
        QCOMPARE(tool.lines(QStringLiteral("clean.log")), 1);
        QCOMPARE(halvo.modelCount(), 0);
        QVERIFY(!QDir(tool.path(QStringLiteral("output"))).exists()
                || QDir(tool.path(QStringLiteral("output"))).isEmpty());
    }
    HalvoScene scene({QStringLiteral("/p.stl"), QStringLiteral("/q.stl")});
    halvoWidget halvo;
    halvo.setInstanceManager(&scene.manager);
    halvo.setSupportSource(nullptr);
    TrelProgressRecorder progress;
    halvo.form().pushButton_2->click();
    QCOMPARE(progress.calls.first().second, 20);
    QCOMPARE(progress.last(), 100);
    QCOMPARE(halvo.modelCount(), 2);
    // q.stl belongs to the last model, so its arrival is awaited and p.stl is then expected to be
    // there already.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tool.path(QStringLiteral("output/q.stl"))), 10000);
    QVERIFY(QFile::exists(tool.path(QStringLiteral("output/p.stl"))));
    const QList<TrelModelInstance *> selected = scene.manager.getSelectedInstance();
    QCOMPARE(selected.size(), qsizetype(1));
    QCOMPARE(selected.first(), scene.manager.getAllInstanceEntryList().last()->instance.data());

    // The default script copies from stl, while this panel's exports were just found in output, so
    // a script that only logs is used instead.
    tool.writeScript(QStringLiteral("run.bat"), "echo run >> runs.log\n");
    halvo.form().pushButton_3->click();
    // No waiting here: this panel's click returns only after run.bat has finished, unlike the
    // develop panel's cycle.
    QCOMPARE(tool.lines(QStringLiteral("runs.log")), 1);
    QVERIFY(dialogs.messages.isEmpty());
}

TREL_TEST_WIDGETS_MAIN(tst_ToolPanels)
#include "tst_toolpanels.moc"
