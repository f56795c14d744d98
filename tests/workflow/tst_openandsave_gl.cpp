/*
 * Drives a real main widget through opening, loading, repairing and saving models and projects,
 * and checks what ends up in the scene, on the undo stack, on disk and in the message boxes. A
 * test first queues the answers and file names that the scripted dialogs will hand out, then calls
 * a slot of the widget, waits for the worker thread and compares the result. Signal spies tell
 * when a job has ended, after which pending events are run so that the widget's own slots have
 * acted too. The model list, the scene state and the printer store are singletons that outlive the
 * widget, so what a test changes in them has to be put back before the next one starts.
 */
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "TrelTestModels.h"
#include "modelio/TrelDB.h"
#include "modelio/TrelModelLoader.h"
#include "modelio/TrelSceneExporter.h"
#include "modelio/TrelSceneInfoManager.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelDirectory.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelProgressHandler.h"
#include "settings/TrelPrintSetting.h"
#include "workflow/TrelMainWidget.h"
#include "workflow/TrelWorkFlowWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>

#include <sys/stat.h>

#include <memory>

namespace {

// The store's older numbers for a comparison: -1 for a failure, else the value's own.
int storeMatch(const TrelResult<TrelStoredMatch> &result)
{
    // A failed lookup becomes -1, so the comparisons with 1 in printerOfAProject print that number
    // instead of reading a value that was not obtained.
    return result.ok() ? int(result.value) : -1;
}

using Entry = TrelModelInstanceManager::EntryPtr;

QStringList textsOf(const TrelScriptedDialogs &dialogs)
{
    // The order is that in which the boxes were asked for. Without a box the list is empty, so a
    // row can expect silence by comparing with an empty QStringList.
    QStringList list;
    for (const TrelMessageRequest &request : dialogs.messages)
        list << request.text;
    return list;
}

// Cancels the write it reports for as soon as it reports.
class CancellingProgress : public TrelProgressHandler
{
public:
    // The writer is borrowed. It also outlives this object in the one test that uses it, which is
    // why that test takes the handler off the writer again before its local object goes away.
    explicit CancellingProgress(TrelSceneExporter *writer)
        : m_writer(writer)
    {}
    // Both kinds of report cancel, so it does not matter which of them the writer sends first. A
    // further call just repeats the request.
    void update(float) override { m_writer->cancel(); }
    void updateProgress(float) override { m_writer->cancel(); }
    void setCloseBtnshow(bool) override {}

private:
    TrelSceneExporter *m_writer;
};

// An ASCII STL of a box; without its top when open.
void writeBox(const QString &path, const QVector3D &lo, const QVector3D &hi, bool open = false)
{
    // The triangle table is flat, three corner indices to a triangle: facet f takes entries 3f to
    // 3f + 2, so facet 4 takes entries 12, 13 and 14.
    const QList<QVector3D> v = TrelTestModels::boxCorners(lo, hi);
    const QList<unsigned int> &triangles = TrelTestModels::boxTriangles();
    QString text = QStringLiteral("solid box\n");
    // The last two of the twelve triangles make up the top. Stopping after ten leaves a
    // rectangular hole with four open edges, which is the defect the repair tests need.
    for (int f = 0; f < (open ? 10 : 12); ++f) {
        // The zero normal gives no direction, so the facing of a facet rests on the order of its
        // vertices alone.
        text += QStringLiteral("facet normal 0 0 0\nouter loop\n");
        for (int c = 0; c < 3; ++c) {
            const QVector3D &p = v[int(triangles[3 * f + c])];
            text += QStringLiteral("vertex %1 %2 %3\n").arg(p.x()).arg(p.y()).arg(p.z());
        }
        text += QStringLiteral("endloop\nendfacet\n");
    }
    text += QStringLiteral("endsolid box\n");
    QFile file(path);
    // QVERIFY records a failure and returns from the function it stands in, so this helper has to
    // return void, and a failure here ends the helper but not the test that called it.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile closes and flushes when it goes out of scope, so the file is complete on disk by
    // the time the caller passes its path to the loader.
    file.write(text.toLatin1());
}

// Builds a loader result by hand, marked as closed and loaded, for tests that call the widget's
// slots directly without a file. The item shares the instance with the caller, so a test can look
// at its own pointer to see what the widget did to the model.
TrelModelLoader::InstanceItem itemOf(const QSharedPointer<TrelModelInstance> &instance,
                                     const QString &name = QStringLiteral("m.stl"))
{
    TrelModelLoader::InstanceItem item;
    item._instance = instance;
    item._name = name;
    item._closed = true;
    item._loaded = true;
    return item;
}

// Gives the size along the three axes whatever the position, so a model can be moved onto the tray
// without changing the result. Scaling does show in it.
QVector3D extent(const TrelModelInstance &instance)
{
    const TrelBoundingBoxf box = instance.getBoundingBox();
    return box.maxPoint() - box.minPoint();
}

// The tolerance applies to the length of the difference, not to each axis. Being off by 0.008 on
// two axes gives about 0.0113 and fails at 0.01, though either one alone would pass.
bool fuzzy(const QVector3D &a, const QVector3D &b, float tolerance = 0.01f)
{
    return (a - b).length() <= tolerance;
}

} // namespace

// Opening, loading and saving as the central widget does it: the real loader, project
// writer and repair worker on the widget's worker thread, a scripted dialog seam.
class tst_OpenAndSave : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function, and again for each data row,
    // so a row starts with its own widget, dialogs and folder.
    void init();
    void cleanup();

    void openDialogStartsInTheUsersFolders();
    // A slot ending in _data is not a test. Qt Test finds it by name and runs it to fill the table
    // for the function of the same name, so the two have to be renamed together.
    void loadingFiles_data();
    void loadingFiles();
    void specialProjectIsNamed_data();
    void specialProjectIsNamed();
    void symbolicLinkOpensItsTarget();
    void drags_data();
    void drags();
    void drops_data();
    void drops();
    void unmatchedResinsShowTheNotice();

    void unreadableFileGetsItsOwnBox();
    void scanToModelTakesOpenScans();
    void defectiveModelsIgnoredComeAfterClosedOnes();
    void keepCoordinates_data();
    void keepCoordinates();
    void meshOperationResultIsAddedAsItIs();
    void unitCorrection_data();
    void unitCorrection();
    void sizeAdaptation_data();
    void sizeAdaptation();
    void repairAddsEverythingInOneStep();
    void repairLeftOpenWarns();
    void cancelledRepairLeavesNothingWaiting();

    void saveAsksOnceThenOverwrites();
    void reopenedProjectEqualsSaved();
    void partlyReadProjectKeepsNoPath();
    void printerOfAProject_data();
    void printerOfAProject();
    void newProject_data();
    void newProject();
    void openProjectOverModels_data();
    void openProjectOverModels();
    void writeThatDidNotEndInAProject_data();
    void writeThatDidNotEndInAProject();
    void cancelledSaveDialogDisarms();
    void closeQuestionYesSavesAndReports();

private:
    // Models straight into the scene, as one load would put them.
    void addModels(int count);
    // Saves the scene to path through the Save button's slot and waits for the write.
    void saveTo(const QString &path);
    // Drags urls over the widget; whether it took them.
    bool dragOver(const QList<QUrl> &urls);
    bool dragOver(QMimeData *data);
    // Goes through the widget, so it can be used only between init and cleanup, while m_widget is
    // set.
    TrelModelInstanceManager *manager() const { return m_widget->getModelInstanceManager(); }

    // init creates the widget after the dialogs and the folder, and cleanup releases it before
    // them, so both are there for as long as the widget lives.
    std::unique_ptr<TrelMainWidget> m_widget;
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_OpenAndSave::init()
{
    // The type is set before the widget is built, so its init already finds this printer, and once
    // more afterwards.
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("CREST 2 PLUS"));
    m_dir = std::make_unique<QTemporaryDir>();
    // The widget is not handed this object; the scripted answers take effect through its mere
    // existence. It therefore has to be there before the widget is built and can ask something.
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
    m_widget = std::make_unique<TrelMainWidget>();
    m_widget->init();
    // The page may have picked another type; the size checks below use this one.
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("CREST 2 PLUS"));
    // The model type decides whether open meshes lead to the repair question. The repair tests
    // count on this one, while scanToModelTakesOpenScans switches to the type that takes them
    // without asking.
    m_widget->settingsPage()->m_ModelTypeName = QStringLiteral("Orthodontic Model");
}

void tst_OpenAndSave::openDialogStartsInTheUsersFolders()
{
    // The folder opened last is kept in QSettings and outlives a test, so a value left by an
    // earlier load would hide the default folder checked here.
    QSettings().remove(QStringLiteral("WorkingDir"));
    // The point is the folder the request carried. Nothing is queued as the chosen file, and what
    // the dialog gives back is not checked.
    m_widget->onOpenButtonClicked();
    QCOMPARE(m_dialogs->openDialogs.size(), 1);
    const QString first = m_dialogs->openDialogs.last().dir;
    QCOMPARE(first, CROSS_OS_GetDirectoryFromLocationTag(QStringLiteral("DOCUMENTS_DIR")));
    QVERIFY(!first.startsWith(QCoreApplication::applicationDirPath()));
    // After a file was opened, its folder.
    const QString model = m_dir->filePath(QStringLiteral("a.stl"));
    writeBox(model, QVector3D(0, 0, 0), QVector3D(10, 10, 10));
    m_widget->loadingFiles({model}, false);
    // The load ends on another thread, so the list is polled for up to 20 seconds. Once the model
    // is in the scene, the folder of its file has to be the one the next dialog starts in.
    QTRY_COMPARE_WITH_TIMEOUT(manager()->getAllInstanceEntryList().size(), 1, 20000);
    m_widget->onOpenButtonClicked();
    QCOMPARE(m_dialogs->openDialogs.last().dir, m_dir->path());
}

void tst_OpenAndSave::cleanup()
{
    // The widget goes first: it may still ask through the dialogs or have a job reading the
    // folder, and both are released after it.
    m_widget.reset();
    m_dialogs.reset();
    // The manager is fetched as a singleton here because manager() would go through m_widget,
    // which was reset above.
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelModelInstanceManager::getInstance()->setSceneName(QString());
    // Whether the scene has unsaved changes is kept in a singleton too. Left alone, models added
    // by one row would make the next row start with a dirty scene.
    Singleton<TrelSceneInfoManager>::resetForTest();
    // QTemporaryDir deletes the folder and its files when it is destroyed.
    m_dir.reset();
}

// Adds boxes of 20 x 20 x 10 named box0.stl, box1.stl and so on in one call. No such files are
// written; the paths serve as names to recognise the models by. Afterwards the scene counts as
// changed, which writeThatDidNotEndInAProject checks before it begins.
void tst_OpenAndSave::addModels(int count)
{
    TrelModelInstanceManager::EntryList entries;
    for (int i = 0; i < count; ++i) {
        auto entry = Entry::create();
        entry->instance = TrelTestModels::box(QVector3D(20, 20, 10));
        entry->filePath = QStringLiteral("box%1.stl").arg(i);
        entries << entry;
    }
    manager()->addInstanceEntryList(entries, true);
}

namespace {
// The caller owns the data. Drag and drop events keep a bare pointer to it, so it has to live
// until the last event of the drag has been sent.
std::unique_ptr<QMimeData> mimeOf(const QList<QUrl> &urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}
} // namespace

bool tst_OpenAndSave::dragOver(const QList<QUrl> &urls)
{
    // The temporary lives until the end of this statement, long enough for the enter event. A drop
    // that follows needs the other overload, with data the caller keeps alive.
    return dragOver(mimeOf(urls).get());
}

bool tst_OpenAndSave::dragOver(QMimeData *data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // The event starts out refused, so a true result means that a handler accepted it.
    enter.ignore();
    QApplication::sendEvent(m_widget.get(), &enter);
    return enter.isAccepted();
}

// Works for a scene that has no path yet. Once the scene has one, Save writes there without a
// dialog, and the name queued here would stay behind for a later dialog.
void tst_OpenAndSave::saveTo(const QString &path)
{
    QSignalSpy written(m_widget->jobs().sceneExporter(), &TrelSceneExporter::writeFileFinished);
    m_dialogs->saveFileNames << path;
    m_widget->sceneSave();
    // The spy is connected before the save starts and counts on the writer's thread, ahead of the
    // widget's queued slots. Seeing the signal therefore does not yet mean that the widget has
    // taken note of the new path; the events run next bring that about.
    QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 20000);
    QCoreApplication::processEvents(); // the widget's own reactions to it
    // The signal also comes for writes that failed or were cancelled, so its arrival alone does
    // not prove that there is a project on disk.
    QVERIFY(written.first().first().value<TrelDB::TrelSceneWriteResult>().isWritten());
}

// ---- opening -------------------------------------------------------------------------

void tst_OpenAndSave::loadingFiles_data()
{
    // The paths name no files that the test creates. What is compared is how loadingFiles sorts
    // them by suffix before the loader has answered.
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("models"); // what readModelFiles carried
    QTest::addColumn<QStringList>("opened"); // what readOpenedFileNames carried
    QTest::addColumn<QString>("warning");    // the one warning, if any
    QTest::addColumn<int>("fileType");       // loadFileType emitted at once, or 0
    QTest::addColumn<int>("step");
    const QStringList none;
    QTest::newRow("STL and OBJ in any case go together")
        << QStringList{"/m/A.STL", "/m/b.Obj"} << QStringList{"/m/A.STL", "/m/b.Obj"}
        << QStringList{"/m/A.STL", "/m/b.Obj"} << QString() << 0 << 2;
    // A single SLC file wins over the models chosen with it: readModelFiles is not sent, the SLC
    // alone is named as opened, and the widget stays at step 1.
    QTest::newRow("one SLC with three models opens only the SLC")
        << QStringList{"/m/a.stl", "/s/x.slc", "/m/b.stl", "/m/c.stl"} << none
        << QStringList{"/s/x.slc"} << QString() << 0 << 1;
    QTest::newRow("two SLC files") << QStringList{"/s/x.slc", "/s/y.SLC"} << none << none
                                   << "Cannot open multiple SLC files at the same time." << 0 << 1;
    QTest::newRow("two packages") << QStringList{"/s/x.tslr", "/s/y.tslr"} << none << none
                                  << "Cannot open multiple TSLR files at the same time." << 0 << 1;
    // A project does not go with another file of any kind listed here. One project and one model
    // already get the message about multiple projects.
    QTest::newRow("a project with a model")
        << QStringList{"/p/p.tprj", "/m/a.stl"} << none << none
        << "Cannot open multiple Project files at the same time." << 0 << 1;
    QTest::newRow("two projects") << QStringList{"/p/p.tprj", "/p/q.tprj"} << none << none
                                  << "Cannot open multiple Project files at the same time." << 0
                                  << 1;
    QTest::newRow("one package with models") << QStringList{"/m/a.stl", "/s/x.tslr"} << none
                                             << QStringList{"/s/x.tslr"} << QString() << 4 << 2;
    // A print request alone is passed over in silence: no signal, no warning, no change of step.
    QTest::newRow("a lone print request")
        << QStringList{"/r/job.PRINTREQUEST"} << none << none << QString() << 0 << 1;
}

void tst_OpenAndSave::loadingFiles()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, models);
    QFETCH(QStringList, opened);
    QFETCH(QString, warning);
    QFETCH(int, fileType);
    QSignalSpy read(m_widget.get(), &TrelMainWidget::readModelFiles);
    QSignalSpy names(m_widget.get(), &TrelMainWidget::readOpenedFileNames);
    QSignalSpy types(m_widget.get(), &TrelMainWidget::loadFileType);
    // The loader's answers as this thread receives them, queued: a spy would count them
    // on the loader's thread, which may answer a missing file before this line returns.
    // Shared, for answers that arrive after this function.
    const auto answers = std::make_shared<int>(0);
    // The context object belongs to the test's thread and the connection is queued, so the counter
    // changes only when this thread runs its event loop.
    const QMetaObject::Connection counting = connect(
        m_widget->jobs().modelLoader(), &TrelModelLoader::loadModelFinished, this,
        [answers] { ++*answers; }, Qt::QueuedConnection);
    const auto stopCounting = qScopeGuard([counting] { disconnect(counting); });
    // Ends up as 0 if the names were not announced, 1 if they came before an answer of the loader,
    // and -1 if they came after one.
    int stepWhenNamed = 0;
    connect(m_widget.get(), &TrelMainWidget::readOpenedFileNames, this,
            [&] { stepWhenNamed = *answers == 0 ? 1 : -1; });

    m_widget->loadingFiles(paths, false);

    // first() must not be called on an empty list. A signal that was not sent is read as an empty
    // list, which is how the rows write "not sent"; the file type uses 0 in the same way.
    QCOMPARE(read.isEmpty() ? QStringList() : read.first().first().toStringList(), models);
    QCOMPARE(names.isEmpty() ? QStringList() : names.first().first().toStringList(), opened);
    if (!opened.isEmpty())
        QCOMPARE(stepWhenNamed, 1); // before the loader answered
    QCOMPARE(types.isEmpty() ? 0
                             : int(types.first().first().value<TrelMainWidget::loadedFileType>()),
             fileType);
    const QStringList texts = textsOf(*m_dialogs);
    QCOMPARE(texts.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty()) {
        QCOMPARE(texts.first(), warning);
        QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("Error"));
    }
    QTEST(m_widget->currentStep(), "step");
    // Queued answers can arrive only through an event loop, so a count of zero shows that
    // loadingFiles came back without running one to wait for the loader.
    QCOMPARE(*answers, 0);
}

void tst_OpenAndSave::symbolicLinkOpensItsTarget()
{
    QDir(m_dir->path()).mkpath(QStringLiteral("models"));
    QDir(m_dir->path()).mkpath(QStringLiteral("links"));
    const QString target = m_dir->filePath(QStringLiteral("models/box.stl"));
    writeBox(target, QVector3D(0, 0, 0), QVector3D(20, 20, 10));
    const QString link = m_dir->filePath(QStringLiteral("links/box.stl"));
    // QFile::link makes the second path a link to the first. Both end in box.stl, so just the
    // folder tells which of the two the widget went on with.
    QVERIFY(QFile::link(target, link));
    QSignalSpy read(m_widget.get(), &TrelMainWidget::readModelFiles);
    m_widget->loadingFiles({link}, false);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().first().toStringList(), QStringList{target});
    // The remembered folder is that of the target too: "models", not "links".
    QCOMPARE(QSettings().value(QStringLiteral("WorkingDir")).toString(),
             m_dir->filePath(QStringLiteral("models")));
    // Waiting for the model lets the load finish before cleanup removes the folder it reads from.
    QTRY_COMPARE_WITH_TIMEOUT(manager()->getAllInstanceEntryList().size(), 1, 20000);
}

void tst_OpenAndSave::drags_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("accepted");
    // Suffixes match in either case, so b.3MF is taken. In the other rows one unsuitable file is
    // enough to refuse the whole drag, even next to a usable a.stl.
    QTest::newRow("STL and 3MF") << QStringList{"a.stl", "b.3MF", "c.stl"} << true;
    QTest::newRow("a project among them") << QStringList{"a.stl", "p.tprj"} << false;
    QTest::newRow("a package among them") << QStringList{"a.stl", "x.tslr"} << false;
    QTest::newRow("another suffix among them") << QStringList{"a.stl", "readme.txt"} << false;
}

void tst_OpenAndSave::drags()
{
    QFETCH(QStringList, files);
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << QUrl::fromLocalFile(m_dir->filePath(file));
    QTEST(dragOver(urls), "accepted");
    // Ends the drag that the enter event began, whether it was accepted or not, so that none is
    // still open when the row is over.
    QDragLeaveEvent leave;
    QApplication::sendEvent(m_widget.get(), &leave);
}

void tst_OpenAndSave::drops_data()
{
    QTest::addColumn<bool>("busy"); // the tool bar's Open button disabled, as while a job runs
    QTest::addColumn<int>("reads");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("idle: the files are opened") << false << 1 << QStringList();
    QTest::newRow("busy: the warning, nothing opened")
        << true << 0 << QStringList{"TREL Dental is busy, try again later."};
}

void tst_OpenAndSave::drops()
{
    QFETCH(bool, busy);
    auto *open = m_widget->findChild<QPushButton *>(QStringLiteral("TopToolOpen"));
    QVERIFY(open);
    open->setEnabled(!busy);
    const QString file = m_dir->filePath(QStringLiteral("a.stl"));
    writeBox(file, QVector3D(0, 0, 0), QVector3D(20, 20, 10));
    QSignalSpy read(m_widget.get(), &TrelMainWidget::readModelFiles);
    // A drop only reaches the widget that took the drag's enter, as in a real drag.
    const std::unique_ptr<QMimeData> data = mimeOf({QUrl::fromLocalFile(file)});
    // The drag has to be accepted in the busy row as well. The busy state is looked at when the
    // files are dropped, and the warning is given then.
    QVERIFY(dragOver(data.get()));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_widget.get(), &drop);
    QTEST(int(read.size()), "reads");
    QTEST(textsOf(*m_dialogs), "warnings");
    // The idle row has started a real load, which has to finish before cleanup deletes the file.
    if (!busy)
        QTRY_COMPARE_WITH_TIMEOUT(manager()->getAllInstanceEntryList().size(), 1, 20000);
}

void tst_OpenAndSave::unmatchedResinsShowTheNotice()
{
    // One name of blanks and one empty name. The expected text has nothing between its two halves,
    // so such names add neither text nor a separator.
    QList<QString> materials{QStringLiteral("  "), QString()};
    m_widget->setExocadOpenProFile(materials);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("Info"));
    QCOMPARE(m_dialogs->messages.first().text,
             QStringLiteral("The current material: ")
                 + QStringLiteral(" does not exist in the Profile list. Please select one "
                                  "manually."));
}

// ---- loaded models -----------------------------------------------------------------

void tst_OpenAndSave::specialProjectIsNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("folder") << "folder";
}

// A pipe named like a project once held the loader in open() for ever, and closing the
// window waited for it.
void tst_OpenAndSave::specialProjectIsNamed()
{
    QFETCH(QString, kind);
    const QString path = m_dir->filePath(QStringLiteral("special.tprj"));
    // Opening a pipe for reading blocks until somebody opens its other end, and nobody does here.
    // The loader therefore has to find out what kind of file it is before it opens it. Mode 0600
    // lets the test's own user read and write it.
    if (kind == QLatin1String("pipe"))
        QVERIFY(::mkfifo(qPrintable(path), 0600) == 0);
    else
        QVERIFY(QDir().mkpath(path));
    m_widget->loadingFiles({path}, false);
    // One second instead of the usual twenty: the answer needs no reading, and a loader stuck in
    // open() should fail the test soon.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->messages.size(), 1, 1000);
    const TrelMessageRequest &box = m_dialogs->messages.first();
    QCOMPARE(box.kind, TrelMessageRequest::Error);
    QVERIFY2(box.text.contains(QStringLiteral("special.tprj"))
                 && box.text.contains(QStringLiteral("is no regular file")),
             qPrintable(box.text));
    // The box is the whole outcome; no model may come out of the refused project.
    QVERIFY(manager()->getAllInstanceEntryList().isEmpty());
}

void tst_OpenAndSave::unreadableFileGetsItsOwnBox()
{
    const QString a = m_dir->filePath(QStringLiteral("a.stl"));
    const QString b = m_dir->filePath(QStringLiteral("b.stl"));
    const QString broken = m_dir->filePath(QStringLiteral("broken.stl"));
    writeBox(a, QVector3D(0, 0, 0), QVector3D(20, 20, 10));
    writeBox(b, QVector3D(0, 0, 0), QVector3D(30, 20, 10));
    {
        // A binary header that promises 100 triangles, then stops.
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A binary STL has an 80 byte header, a four byte little-endian count and 50 bytes for a
        // triangle. The bytes 100, 0, 0, 0 announce 100 triangles, or 5000 bytes, but only 20
        // follow. The header of x characters does not begin with "solid", so the file does not
        // pass for a text STL either.
        QByteArray bytes(80, 'x');
        bytes.append(char(100)).append(3, '\0').append(20, '\1');
        file.write(bytes);
    }
    const int steps = m_widget->undoRedoStack()->count();
    m_widget->loadingFiles({a, broken, b}, false);
    QTRY_COMPARE_WITH_TIMEOUT(manager()->getAllInstanceEntryList().size(), 2, 20000);
    // The two readable files go in together, so one undo takes both back although a broken file
    // stood between them.
    QCOMPARE(m_widget->undoRedoStack()->count(), steps + 1);
    for (const Entry &entry : manager()->getAllInstanceEntryList())
        QVERIFY(entry->instance->getSelectFlag());
    QCOMPARE(m_dialogs->messages.size(), 1);
    const TrelMessageRequest &box = m_dialogs->messages.first();
    QCOMPARE(box.kind, TrelMessageRequest::Error);
    QCOMPARE(box.title, QStringLiteral("File Error"));
    // The box has one heading and then a line for the broken file. Exactly two lines means that
    // the readable neighbours are not listed.
    const QStringList lines = box.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("File is corrupt and cannot be opened."));
    QVERIFY2(lines.size() == 2 && lines.last().contains(QFileInfo(broken).fileName()),
             qPrintable(box.text));
}

void tst_OpenAndSave::scanToModelTakesOpenScans()
{
    m_widget->settingsPage()->m_ModelTypeName = QStringLiteral("Scan to Model");
    const QString scan = m_dir->filePath(QStringLiteral("scan.stl"));
    writeBox(scan, QVector3D(0, 0, 0), QVector3D(20, 20, 10), true);
    m_widget->loadingFiles({scan}, false);
    QTRY_COMPARE_WITH_TIMEOUT(manager()->getAllInstanceEntryList().size(), 1, 20000);
    // The scan goes in without the repair question but keeps its mark as open, so what comes later
    // can still tell that it was not repaired.
    QVERIFY(manager()->getAllInstanceEntryList().first()->instance->getNeedRepairTopoFlag());
    QVERIFY(m_dialogs->messages.isEmpty());
}

void tst_OpenAndSave::defectiveModelsIgnoredComeAfterClosedOnes()
{
    const QString a = m_dir->filePath(QStringLiteral("a.stl"));
    const QString b = m_dir->filePath(QStringLiteral("b.stl"));
    const QString c = m_dir->filePath(QStringLiteral("c.stl"));
    writeBox(a, QVector3D(0, 0, 0), QVector3D(20, 20, 10), true);
    writeBox(b, QVector3D(0, 0, 0), QVector3D(21, 20, 10), true);
    writeBox(c, QVector3D(0, 0, 0), QVector3D(22, 20, 10));
    // The answer has to be queued before the load starts, since the question is asked as soon as
    // the loader's result arrives. Ignore sits on the box's cancel button, hence this value.
    m_dialogs->messageAnswers << TrelMessageCancel; // Ignore
    m_widget->loadingFiles({a, b, c}, false);
    QTRY_COMPARE_WITH_TIMEOUT(manager()->getAllInstanceEntryList().size(), 3, 20000);
    // One question covers both open files, their paths joined by a comma without a space. The
    // closed file is not named.
    QCOMPARE(textsOf(*m_dialogs),
             QStringList{a + QLatin1Char(',') + b
                         + QStringLiteral(" is defective, repair with built-in auto-repair?")});
    QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("Defective Model"));
    QCOMPARE(m_dialogs->messages.first().yesText, QStringLiteral("Repair"));
    QCOMPARE(m_dialogs->messages.first().cancelText, QStringLiteral("Ignore"));
    const auto &entries = manager()->getAllInstanceEntryList();
    // The files were given as a, b, c and arrive as c, a, b: closed models first, then the ignored
    // ones in the order they were chosen.
    QCOMPARE(entries.at(0)->filePath, c);
    QCOMPARE(entries.at(1)->filePath, a);
    QCOMPARE(entries.at(2)->filePath, b);
    QVERIFY(!entries.at(0)->instance->getNeedRepairTopoFlag());
    QVERIFY(entries.at(1)->instance->getNeedRepairTopoFlag());
}

void tst_OpenAndSave::keepCoordinates_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("kept") << true;
    QTest::newRow("placed on the tray") << false;
}

void tst_OpenAndSave::keepCoordinates()
{
    QFETCH(bool, keep);
    const QString path = m_dir->filePath(QStringLiteral("far.stl"));
    // The box lies well off the origin, with its centre at (60, 50). That makes a model moved onto
    // the tray differ from one left where its file puts it.
    writeBox(path, QVector3D(50, 40, 0), QVector3D(70, 60, 10));
    m_widget->loadingFiles({path}, keep);
    QTRY_COMPARE_WITH_TIMEOUT(manager()->getAllInstanceEntryList().size(), 1, 20000);
    const TrelBoundingBoxf box
        = manager()->getAllInstanceEntryList().first()->instance->getBoundingBox();
    // True when the lowest corner is still within 0.05 of the file's corner. Comparing it with
    // keep tests both ways: the kept model must not have moved, and the placed one must have.
    const bool where = fuzzy(box.minPoint(), QVector3D(50, 40, 0), 0.05f);
    QCOMPARE(where, keep);
}

void tst_OpenAndSave::meshOperationResultIsAddedAsItIs()
{
    TrelModelLoader::ModelInfo info;
    // A model this small is what the unit question of unitCorrection is meant for. That no message
    // appears shows that results of a mesh operation go in without it.
    info._instanceItems << itemOf(TrelTestModels::box(QVector3D(2, 2, 2)),
                                  QStringLiteral("result"));
    // The slot is called directly on the test's thread, so its effect can be checked at once,
    // without waiting.
    m_widget->onBoolOperateLoadingModelFinished(info, true);
    QCOMPARE(manager()->getAllInstanceEntryList().size(), 1);
    QVERIFY(manager()->getAllInstanceEntryList().first()->instance->getSelectFlag());
    QVERIFY(m_dialogs->messages.isEmpty());
}

void tst_OpenAndSave::unitCorrection_data()
{
    QTest::addColumn<QList<QVector3D>>("sizes");
    QTest::addColumn<QString>("unit");
    // The value queued as the answer: 1 for Yes and 2 for No, as the row names show.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QVector3D>("first"); // the first model's size afterwards
    const QVector3D small(7.5f, 4.7f, 7.8f);
    // Yes takes the numbers as inches and multiplies by 25.4: 7.5 becomes 190.5, 4.7 becomes
    // 119.38 and 7.8 becomes 198.12.
    QTest::newRow("small, Yes") << QList<QVector3D>{small} << "millimeter" << 1 << 1
                                << QVector3D(190.5f, 119.38f, 198.12f);
    // Two small models lead to a single question, and No leaves the sizes as they were read.
    QTest::newRow("two small, one question, No")
        << QList<QVector3D>{small, QVector3D(1, 1, 1)} << "millimeter" << 2 << 1 << small;
    // Differs from the small model by 0.1 in width alone, which is enough for the question to stay
    // away. The queued Yes is then not used.
    QTest::newRow("7.6 wide is not asked") << QList<QVector3D>{QVector3D(7.6f, 4.7f, 7.8f)}
                                           << "millimeter" << 1 << 0 << QVector3D(7.6f, 4.7f, 7.8f);
    QTest::newRow("already in inches") << QList<QVector3D>{small} << "inch" << 1 << 0 << small;
}

void tst_OpenAndSave::unitCorrection()
{
    QFETCH(QList<QVector3D>, sizes);
    QFETCH(QString, unit);
    QFETCH(int, answer);
    TrelModelLoader::ModelInfo info;
    for (const QVector3D &size : sizes) {
        info._instanceItems << itemOf(TrelTestModels::box(size));
        // The unit belongs to the instance, not to the loader's item, so it is set through the
        // shared pointer after the item has been added.
        info._instanceItems.last()._instance->setValueUnit(unit);
    }
    m_dialogs->messageAnswers << answer;
    m_widget->autoAdjustValueUnit(info);
    QTEST(int(m_dialogs->messages.size()), "questions");
    QFETCH(QVector3D, first);
    const TrelModelInstance &model = *info._instanceItems.first()._instance;
    QVERIFY2(fuzzy(extent(model), first), qPrintable(QString::number(extent(model).x())));
    // The model has to stand at height 0 afterwards, whether or not it was scaled.
    QCOMPARE(model.getBoundingBox().minPoint().z(), 0.0f);
}

void tst_OpenAndSave::sizeAdaptation_data()
{
    QTest::addColumn<QVector3D>("size");
    QTest::addColumn<float>("scaledBefore");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<float>("width"); // afterwards
    // Shrinking 300 to 172.8 is a factor of 0.576. It applies to the three axes alike, so 300 x
    // 100 x 50 ends as 172.8 x 57.6 x 28.8.
    QTest::newRow("too big, Yes") << QVector3D(300, 100, 50) << 1.0f << 1 << true << 172.8f;
    QTest::newRow("too big, No") << QVector3D(300, 100, 50) << 1.0f << 2 << true << 300.0f;
    // 150 at scale 2 is 300 wide, so the question comes again. The new factor multiplies the old
    // scale: 2 x 0.576 = 1.152, and 150 x 1.152 = 172.8. Replacing the scale by 0.576 would leave
    // a width of 86.4.
    QTest::newRow("scaled by 2 before") << QVector3D(150, 50, 25) << 2.0f << 1 << true << 172.8f;
    QTest::newRow("fits") << QVector3D(190, 110, 190) << 1.0f << 1 << false << 190.0f;
}

void tst_OpenAndSave::sizeAdaptation()
{
    QFETCH(QVector3D, size);
    QFETCH(float, scaledBefore);
    QFETCH(int, answer);
    auto model = TrelTestModels::box(size);
    model->setScale(QVector3D(scaledBefore, scaledBefore, scaledBefore));
    TrelModelLoader::ModelInfo info;
    info._instanceItems << itemOf(model);
    m_dialogs->messageAnswers << answer;
    m_widget->adaptModel(info);
    QFETCH(bool, asked);
    QCOMPARE(textsOf(*m_dialogs),
             asked ? QStringList{"The model is too big, would you like to shrink it to fit in the "
                                 "printing area?"}
                   : QStringList());
    QFETCH(float, width);
    QVERIFY2(qAbs(extent(*model).x() - width) < 0.01f,
             qPrintable(QString::number(extent(*model).x())));
    const float s = model->getScale().x();
    // Comparing the scale with its own x value on all axes shows that the model kept its
    // proportions, which the width alone would not.
    QCOMPARE(model->getScale(), QVector3D(s, s, s));
}

void tst_OpenAndSave::repairAddsEverythingInOneStep()
{
    const QString open = m_dir->filePath(QStringLiteral("open.stl"));
    const QString closed = m_dir->filePath(QStringLiteral("closed.stl"));
    writeBox(open, QVector3D(0, 0, 0), QVector3D(20, 20, 10), true);
    writeBox(closed, QVector3D(0, 0, 0), QVector3D(25, 20, 10));
    QSignalSpy repaired(m_widget->jobs().modelRepair(), &TrelModelRepair::repairFinished);
    m_dialogs->messageAnswers << TrelMessageYes; // Repair
    // The stack is counted beforehand because the test cares about the difference: the closed
    // model and the repaired one must arrive as one step. The closed one therefore has to wait for
    // the repair to end.
    const int steps = m_widget->undoRedoStack()->count();
    m_widget->loadingFiles({open, closed}, false);
    QTRY_COMPARE_WITH_TIMEOUT(repaired.size(), 1, 20000);
    QCoreApplication::processEvents(); // the widget's own reactions to it
    QTRY_COMPARE(manager()->getAllInstanceEntryList().size(), 2);
    QCOMPARE(m_widget->undoRedoStack()->count(), steps + 1);
    // The open file was chosen first but comes second, the same order as for ignored defects.
    QCOMPARE(manager()->getAllInstanceEntryList().at(0)->filePath, closed);
    QCOMPARE(manager()->getAllInstanceEntryList().at(1)->filePath, open);
    // The repaired model is closed now and no longer marked.
    QVERIFY(!manager()->getAllInstanceEntryList().at(1)->instance->getNeedRepairTopoFlag());
    QCOMPARE(m_dialogs->messages.size(), 1); // only the question
    // Repaired model files are a change of the scene.
    QVERIFY(Singleton<TrelSceneInfoManager>::getInstance()->isDirty());
}

void tst_OpenAndSave::repairLeftOpenWarns()
{
    const QString open = m_dir->filePath(QStringLiteral("open.stl"));
    writeBox(open, QVector3D(0, 0, 0), QVector3D(20, 20, 10), true);
    // The worker's answer for a mesh it could not close, before its own.
    connect(m_widget.get(), &TrelMainWidget::setModelInstance, this,
            [this](TrelModelRepair::ModelInfo request) {
                // The request is the lambda's own copy, so marking its items as open does not
                // touch the widget's data. The models themselves are still shared through their
                // pointers.
                for (auto &item : request._instanceItems)
                    item._closed = false;
                request._leftOpen = {QStringLiteral("open.stl: left open: 1 hole(s)")};
                // Sending the worker's own signal makes the widget treat this as the worker's
                // answer. It happens while the widget is still asking for the repair, hence before
                // the real worker replies.
                emit m_widget->jobs().modelRepair()->repairFinished(request);
            });
    m_dialogs->messageAnswers << TrelMessageYes;
    m_widget->loadingFiles({open}, false);
    QTRY_COMPARE_WITH_TIMEOUT(manager()->getAllInstanceEntryList().size(), 1, 20000);
    // The first message is the repair question, the second the warning about what was left open.
    QTRY_COMPARE(m_dialogs->messages.size(), 2);
    const TrelMessageRequest &box = m_dialogs->messages.last();
    QCOMPARE(box.title, QStringLiteral("Warning"));
    QCOMPARE(box.text, QStringLiteral("The model could not be fully repaired. Please check slice "
                                      "layers before printing. \n"
                                      "open.stl: left open: 1 hole(s)"));
    // The worker's own later answer adds nothing more.
    QTest::qWait(300);
    // The request was already settled by the first answer. If the late one were taken as well, the
    // model would be in the scene twice.
    QCOMPARE(manager()->getAllInstanceEntryList().size(), 1);
    QVERIFY(manager()->getAllInstanceEntryList().first()->instance->getNeedRepairTopoFlag());
}

void tst_OpenAndSave::cancelledRepairLeavesNothingWaiting()
{
    const QString open = m_dir->filePath(QStringLiteral("open.stl"));
    const QString closed = m_dir->filePath(QStringLiteral("closed.stl"));
    const QString later = m_dir->filePath(QStringLiteral("later.stl"));
    writeBox(open, QVector3D(0, 0, 0), QVector3D(20, 20, 10), true);
    writeBox(closed, QVector3D(0, 0, 0), QVector3D(25, 20, 10));
    writeBox(later, QVector3D(0, 0, 0), QVector3D(30, 20, 10));
    QSignalSpy repaired(m_widget->jobs().modelRepair(), &TrelModelRepair::repairFinished);
    // Cancelled as soon as it is asked for, as the progress bar's cancel would.
    connect(m_widget.get(), &TrelMainWidget::repair, this,
            [this] { emit m_widget->jobs().modelRepair()->cancelRepairTask(); });
    m_dialogs->messageAnswers << TrelMessageYes;
    m_widget->loadingFiles({open, closed}, false);
    QTRY_VERIFY_WITH_TIMEOUT(m_dialogs->messages.size() == 1, 20000);
    // There is no signal for "nothing more comes", so a fixed wait gives late answers time to show
    // up.
    QTest::qWait(500); // whatever the worker still sends
    // Cancelling the repair gives up the whole load, including the closed file that needed no
    // repair.
    QCOMPARE(manager()->getAllInstanceEntryList().size(), 0);

    // A second load shows whether something was kept back. If the cancelled models were still
    // waiting, they would come in together with this one and the count would exceed one.
    m_widget->loadingFiles({later}, false);
    QTRY_COMPARE_WITH_TIMEOUT(manager()->getAllInstanceEntryList().size(), 1, 20000);
    QTest::qWait(200);
    QCOMPARE(manager()->getAllInstanceEntryList().size(), 1);
    QCOMPARE(manager()->getAllInstanceEntryList().first()->filePath, later);
}

// ---- projects ----------------------------------------------------------------------

void tst_OpenAndSave::saveAsksOnceThenOverwrites()
{
    addModels(1);
    QSignalSpy written(m_widget->jobs().sceneExporter(), &TrelSceneExporter::writeFileFinished);
    // The name is given without a suffix; the project has to be written with .tprj added, and that
    // full path becomes the scene's name.
    const QString chosen = m_dir->filePath(QStringLiteral("case1"));
    const QString project = chosen + QStringLiteral(".tprj");
    m_dialogs->saveFileNames << chosen;
    m_widget->sceneSave();
    QCOMPARE(m_dialogs->saveDialogs.size(), 1);
    QCOMPARE(m_dialogs->saveDialogs.last().caption, QStringLiteral("Save"));
    QCOMPARE(m_dialogs->saveDialogs.last().filter, QStringLiteral("Trel Project (*.tprj)"));
    QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 20000);
    QCoreApplication::processEvents(); // the widget's own reactions to it
    QVERIFY(QFileInfo::exists(project));
    QCOMPARE(manager()->getSceneName(), project);

    // Save again: no dialog, the same file.
    QFile::remove(project);
    // The temporary QFile creates an empty file and closes it at the end of the statement. A size
    // above zero after the save then proves that the existing file was written over.
    QVERIFY(QFile(project).open(QIODevice::WriteOnly)); // an older project there
    m_widget->sceneSave();
    // Still the one dialog from the first save: a scene that has a path is written there without
    // asking, and without the question about replacing the file.
    QCOMPARE(m_dialogs->fileDialogCount, 1);
    QTRY_COMPARE_WITH_TIMEOUT(written.size(), 2, 20000);
    QCoreApplication::processEvents(); // the widget's own reactions to it
    QVERIFY(QFileInfo(project).size() > 0);

    // Save as always asks; onto another existing file only after Yes.
    const QString other = m_dir->filePath(QStringLiteral("other.tprj"));
    QVERIFY(QFile(other).open(QIODevice::WriteOnly));
    m_dialogs->saveFileNames << other;
    // Cancel answers the question about replacing the existing file. The scene then keeps its old
    // path and no write is started.
    m_dialogs->messageAnswers << TrelMessageCancel;
    m_widget->sceneSaveAs();
    QCOMPARE(m_dialogs->saveDialogs.last().caption, QStringLiteral("Save as"));
    QCOMPARE(m_dialogs->saveDialogs.last().filter, QStringLiteral("Trel Project (*.tprj)"));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(manager()->getSceneName(), project);
    // Gives a write that should not happen time to show. The count stays at 2 and the other file
    // stays empty.
    QTest::qWait(200);
    QCOMPARE(written.size(), 2);
    QCOMPARE(QFileInfo(other).size(), 0);
}

void tst_OpenAndSave::reopenedProjectEqualsSaved()
{
    addModels(3);
    const Entry turned = manager()->getAllInstanceEntryList().at(1);
    turned->instance->setPosition(QVector3D(30, 10, 0));
    // The three angles are pitch, yaw and roll, so this is a turn of 35 degrees about the z axis.
    turned->instance->setAttitude(QQuaternion::fromEulerAngles(0, 0, 35));
    const Entry scaled = manager()->getAllInstanceEntryList().at(2);
    scaled->instance->setPosition(QVector3D(-40, -20, 0));
    // A different factor for each axis: the 20 x 20 x 10 box becomes 30 x 20 x 5, so mixed up axes
    // or a single stored factor would show after reopening.
    scaled->instance->setScale(QVector3D(1.5f, 1, 0.5f));
    TrelPrintSetting *page = m_widget->settingsPage();
    const QString path = m_dir->filePath(QStringLiteral("round.tprj"));
    saveTo(path);
    struct Placed
    {
        QString name;
        QVector3D position;
        QQuaternion attitude;
        QVector3D scale;
        QVector3D extent;
    };
    // Copies the values out of the entries, since the scene is cleared and filled with other
    // instances before the comparison. Running the same lambda on both sides keeps the two lists
    // comparable by index.
    auto placements = [this] {
        QList<Placed> list;
        for (const Entry &entry : manager()->getAllInstanceEntryList())
            list << Placed{entry->filePath, entry->instance->getPosition(),
                           entry->instance->getAttitude(), entry->instance->getScale(),
                           extent(*entry->instance)};
        return list;
    };
    const QList<Placed> saved = placements();

    // Emptying the scene first means that the three models found later can come only from the
    // project file, and that opening it raises no question about unsaved models.
    m_widget->sceneClear();
    QSignalSpy read(m_widget->jobs().modelLoader(), &TrelModelLoader::loadSceneFinished);
    m_widget->loadingFiles({path}, false);
    QTRY_COMPARE_WITH_TIMEOUT(read.size(), 1, 20000);
    QCoreApplication::processEvents(); // the widget's own reactions to it
    QTRY_COMPARE(manager()->getAllInstanceEntryList().size(), 3);
    const auto info = read.first().first().value<TrelModelLoader::SceneInfo>();
    QCOMPARE(info._printerProperty.printerType.type,
             page->m_currentPrinterProperty.printerType.type);
    QCOMPARE(info._profile.name, page->mCurrentProfile.name);
    QCOMPARE(info._modelType, page->m_ModelTypeName);
    QCOMPARE(info._manufacturer, page->m_Manufacturer);
    // In the order they were saved in, each where and as it was.
    const QList<Placed> reopened = placements();
    for (int i = 0; i < saved.size(); ++i) {
        QCOMPARE(reopened[i].name, saved[i].name);
        QVERIFY2(fuzzy(reopened[i].position, saved[i].position), qPrintable(saved[i].name));
        QVERIFY(qFuzzyCompare(reopened[i].attitude, saved[i].attitude));
        QVERIFY(fuzzy(reopened[i].scale, saved[i].scale, 1e-4f));
        QVERIFY(fuzzy(reopened[i].extent, saved[i].extent));
    }
    // A project read in full hands its path to the scene and leaves nothing to save, unlike the
    // partly read one in the next test.
    QCOMPARE(manager()->getSceneName(), path);
    QVERIFY(!Singleton<TrelSceneInfoManager>::getInstance()->isDirty());
}

void tst_OpenAndSave::partlyReadProjectKeepsNoPath()
{
    TrelModelLoader::SceneInfo info;
    info._sceneName = m_dir->filePath(QStringLiteral("part.tprj"));
    // A message together with items is how the loader reports a project it could read only in
    // part.
    info._message = QStringLiteral("part.tprj: the model list ends early");
    info._instanceItems << itemOf(TrelTestModels::box(QVector3D(20, 20, 10)));
    m_widget->onLoadSceneFinished(info);
    QCOMPARE(manager()->getAllInstanceEntryList().size(), 1);
    // Without a path the next Save asks for a file name. Had the scene taken the project's path,
    // Save would replace the fuller file with the part that could be read.
    QVERIFY(manager()->getSceneName().isEmpty());
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(m_dialogs->messages.first().text.contains(info._message));
}

void tst_OpenAndSave::printerOfAProject_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("announcedProfile"); // empty: nothing announced
    QTest::addColumn<bool>("synced");
    QTest::addColumn<QStringList>("warnings");
    const QString unknown = QStringLiteral("Unknown Printer:Custom X");
    QTest::newRow("a type the user file lacks is added")
        << "new type"
        << "Custom resin" << false << QStringList{unknown};
    QTest::newRow("a type with other values is added renamed")
        << "other type values"
        << "stored" << false << QStringList();
    QTest::newRow("a stored profile with other values is renamed")
        << "other profile values"
        << "stored_1" << true << QStringList();
    QTest::newRow("a profile not stored yet is stored") << "new profile"
                                                        << "Brand new" << true << QStringList();
    QTest::newRow("an equal profile stores nothing") << "equal"
                                                     << "stored" << true << QStringList();
    QTest::newRow("an unreadable user file: nothing")
        << "unreadable" << QString() << false << QStringList();
    QTest::newRow("a project of an older version")
        << "older"
        << "stored" << true
        << QStringList{"This project file was generated by an older version. You need to select "
                       "printer, implication and material in the Settings."};
}

// How a read project's printer and profile meet the user's printer file.
void tst_OpenAndSave::printerOfAProject()
{
    QFETCH(QString, variant);
    auto *store = Singleton<TrelPrinterPropertyManager>::getInstance();
    const QString userFile = TrelPrinterFile::userPrinterFilePath();
    // The handle is gone when the lambda returns, so the file is not held open while the store
    // writes to it.
    const QByteArray before = [&] {
        QFile file(userFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Stops here if the user file could not be read. Otherwise the restoring object below would
    // write back nothing and leave that file empty.
    QVERIFY(!before.isEmpty());
    // The user file as it was, whatever the row does to it.
    struct Restore
    {
        QString path;
        QByteArray bytes;
        TrelPrinterPropertyManager *store;
        // A destructor runs on every way out of the function, including a failing check, which
        // returns early, and the plain return in the unreadable row.
        ~Restore()
        {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(bytes);
            // Closing flushes the bytes, so the store reads the restored file afterwards and its
            // memory agrees with the disk for the next row.
            file.close();
            store->ReadUserPrinters();
        }
    } restore{userFile, before, store};

    TrelPrinterProperty printer
        = store->getFirstPrinterPropertyFromDefaultMemory(QStringLiteral("KOVA"));
    Profile profile;
    QVERIFY(store->getFirstProfileInDefault(QStringLiteral("KOVA"), profile));
    // One profile of this printer's known to the user file, under the name "stored".
    profile.name = QStringLiteral("stored");
    (void)store->updateProfileUserProperty(printer, profile, QStringLiteral("Trel"),
                                           QStringLiteral("Orthodontic Model"));
    store->ReadUserPrinters();
    // The name must be asked for before the project is taken in. Afterwards it would be in use in
    // the row that stores the type under it, and the store would offer another one.
    const QString freeTypeName = store->getNewValidPrinterName(QStringLiteral("KOVA"));
    QVERIFY(freeTypeName != QLatin1String("KOVA"));
    // Confirms the starting point: the file holds the profile with equal values. The rows below
    // change one thing each against this state, and the equal row changes nothing.
    QCOMPARE(storeMatch(
                 store->compareProfileInUserProperty(QStringLiteral("KOVA"), printer.sn, profile)),
             1);

    TrelModelLoader::SceneInfo info;
    info._manufacturer = QStringLiteral("Trel");
    info._modelType = QStringLiteral("Orthodontic Model");
    if (variant == QLatin1String("new type")) {
        printer.printerType.type = QStringLiteral("Custom X");
        printer.sn = QStringLiteral("CX1");
        profile.name = QStringLiteral("Custom resin");
    } else if (variant == QLatin1String("other type values")) {
        // The type name stays while one value differs, so the stored type may not be overwritten.
        // The project's printer is added under the free name instead.
        printer.printerType.width += 8;
    } else if (variant == QLatin1String("other profile values")) {
        // Same idea for a profile: the name "stored" is taken by other values, so the project's
        // profile is kept as "stored_1".
        profile.slice.exposure += 500;
    } else if (variant == QLatin1String("new profile")) {
        profile.name = QStringLiteral("Brand new");
    } else if (variant == QLatin1String("unreadable")) {
        QFile file(userFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // XML cut off inside a tag, so it cannot be parsed. The file is closed at the end of this
        // block, before the widget looks at it.
        file.write("<Devices><Device");
    } else if (variant == QLatin1String("older")) {
        // An empty manufacturer is what marks the project as coming from an older version. Its
        // printer and profile are the stored ones, so nothing but the warning is new.
        info._manufacturer.clear();
    }
    info._printerProperty = printer;
    info._profile = profile;

    QSignalSpy announced(m_widget.get(), &TrelMainWidget::loadSceneFileFinished);
    QSignalSpy syncs(m_widget.get(), &TrelMainWidget::sig_SyncPrinterInfo);
    m_widget->updatePrinterFileInfo(info, true);
    QFETCH(QString, announcedProfile);
    QCOMPARE(announced.size(), announcedProfile.isEmpty() ? 0 : 1);
    if (!announcedProfile.isEmpty()) {
        // The announcement carries the type name of the test's printer, also in the row where the
        // type is stored under another name.
        QCOMPARE(announced.first().at(0).toString(), printer.printerType.type);
        QCOMPARE(announced.first().at(1).toString(), announcedProfile);
    }
    QFETCH(bool, synced);
    QCOMPARE(syncs.size(), synced ? 1 : 0);
    QTEST(textsOf(*m_dialogs), "warnings");

    // The user file holds nothing that could be looked up in this row. Returning here still runs
    // the restoring destructor.
    if (variant == QLatin1String("unreadable"))
        return;
    // Reads the file again so that the checks below see what reached the disk, not just what the
    // store had in memory.
    store->ReadUserPrinters();
    if (variant == QLatin1String("new type")) {
        QCOMPARE(storeMatch(store->comparePrinterTypeInUserProperty(printer)), 1);
    } else if (variant == QLatin1String("other type values")) {
        TrelPrinterProperty renamed = printer;
        renamed.printerType.type = freeTypeName;
        QCOMPARE(storeMatch(store->comparePrinterTypeInUserProperty(renamed)), 1);
    } else if (variant == QLatin1String("other profile values")) {
        profile.name = QStringLiteral("stored_1");
        QCOMPARE(storeMatch(store->compareProfileInUserProperty(QStringLiteral("KOVA"), printer.sn,
                                                                profile)),
                 1);
    } else if (variant == QLatin1String("new profile")) {
        QCOMPARE(storeMatch(store->compareProfileInUserProperty(QStringLiteral("KOVA"), printer.sn,
                                                                profile)),
                 1);
    }
}

void tst_OpenAndSave::newProject_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<int>("writes");
    QTest::newRow("No empties at once") << int(TrelMessageNo) << true << 0;
    QTest::newRow("Cancel keeps everything") << int(TrelMessageCancel) << false << 0;
    QTest::newRow("Yes saves, then empties") << int(TrelMessageYes) << true << 1;
    QTest::newRow("a closed box changes nothing") << int(TrelMessageClosed) << false << 0;
}

void tst_OpenAndSave::newProject()
{
    QFETCH(int, answer);
    QFETCH(bool, emptied);
    addModels(2);
    QSignalSpy written(m_widget->jobs().sceneExporter(), &TrelSceneExporter::writeFileFinished);
    m_dialogs->messageAnswers << answer;
    // Queued for each row, though only the Yes row gets as far as a save dialog.
    m_dialogs->saveFileNames << m_dir->filePath(QStringLiteral("new.tprj"));
    const int steps = m_widget->undoRedoStack()->count();
    m_widget->sceneCreate(false);
    QFETCH(int, writes);
    QTRY_COMPARE_WITH_TIMEOUT(int(written.size()), writes, 20000);
    QTRY_COMPARE(manager()->hasInstance(), !emptied);
    // Emptying the scene also clears the undo stack; where the scene is kept, its steps stay as
    // they were.
    QCOMPARE(m_widget->undoRedoStack()->count(), emptied ? 0 : steps);
}

void tst_OpenAndSave::openProjectOverModels_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("writes");
    QTest::addColumn<int>("modelsAfter"); // the other project holds one model
    QTest::newRow("Yes saves, then reads") << int(TrelMessageYes) << 1 << 1;
    QTest::newRow("No clears, then reads") << int(TrelMessageNo) << 0 << 1;
    QTest::newRow("Cancel opens nothing") << int(TrelMessageCancel) << 0 << 3;
    QTest::newRow("a closed box opens nothing") << int(TrelMessageClosed) << 0 << 3;
}

void tst_OpenAndSave::openProjectOverModels()
{
    QFETCH(int, answer);
    addModels(1);
    const QString other = m_dir->filePath(QStringLiteral("other.tprj"));
    saveTo(other);
    // Clears the models and the path of the first save. The three models added next belong to no
    // file, so saving them has to ask for a name.
    m_widget->sceneClear();
    addModels(3);
    QSignalSpy written(m_widget->jobs().sceneExporter(), &TrelSceneExporter::writeFileFinished);
    QSignalSpy read(m_widget->jobs().modelLoader(), &TrelModelLoader::loadSceneFinished);
    m_dialogs->messageAnswers << answer;
    const QString current = m_dir->filePath(QStringLiteral("current.tprj"));
    m_dialogs->saveFileNames << current;
    m_widget->loadingFiles({other}, false);
    QFETCH(int, writes);
    QFETCH(int, modelsAfter);
    if (modelsAfter == 1) {
        QTRY_COMPARE_WITH_TIMEOUT(read.size(), 1, 20000);
        QCoreApplication::processEvents(); // the widget's own reactions to it
    } else {
        // When nothing is opened there is no signal to wait for, so half a second has to do to
        // catch a read that should not have started.
        QTest::qWait(500);
    }
    QTRY_COMPARE(int(manager()->getAllInstanceEntryList().size()), modelsAfter);
    QCOMPARE(int(written.size()), writes);
    QCOMPARE(QFileInfo::exists(current), writes == 1);
    // After Yes the scene was saved as current.tprj first, yet it ends up named after the project
    // that was opened. A refused open leaves the unsaved models without a name.
    QCOMPARE(manager()->getSceneName(), modelsAfter == 1 ? other : QString());
}

void tst_OpenAndSave::writeThatDidNotEndInAProject_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("forClose");
    QTest::newRow("failed, a New waits") << true << false;
    QTest::newRow("cancelled, a New waits") << false << false;
    QTest::newRow("failed, the close waits") << true << true;
    QTest::newRow("cancelled, the close waits") << false << true;
}

// What waited for the save (a New, the window's close) is given up; the scene stays.
void tst_OpenAndSave::writeThatDidNotEndInAProject()
{
    QFETCH(bool, fails);
    QFETCH(bool, forClose);
    addModels(2);
    TrelSceneInfoManager *state = Singleton<TrelSceneInfoManager>::getInstance();
    QVERIFY(state->isDirty());
    const int steps = m_widget->undoRedoStack()->count();
    CancellingProgress cancelling(m_widget->jobs().sceneExporter());
    // Only the cancelled rows get this handler. In the failing rows the write has to run into its
    // own error.
    if (!fails)
        m_widget->jobs().sceneExporter()->setProgressHandler(&cancelling);
    QSignalSpy written(m_widget->jobs().sceneExporter(), &TrelSceneExporter::writeFileFinished);
    QSignalSpy closeSaved(state, &TrelSceneInfoManager::saveSceneFinished);
    QSignalSpy closeFailed(state, &TrelSceneInfoManager::saveSceneFailed);
    QSignalSpy titles(m_widget.get(), &TrelMainWidget::modelChanged);
    // The folders in this path do not exist, so the file cannot be created.
    const QString path = fails ? m_dir->filePath(QStringLiteral("missing/folder/x.tprj"))
                               : m_dir->filePath(QStringLiteral("x.tprj"));
    m_dialogs->saveFileNames << path;
    if (forClose) {
        // The way a window close asks for a save. It reports back through the state's two signals,
        // which the spies above listen to.
        state->doSaveStuff();
    } else {
        m_dialogs->messageAnswers << TrelMessageYes; // save before the new project
        // The call returns once the write has been started; the scene is emptied only after the
        // write has succeeded, which does not happen here.
        QCOMPARE(m_widget->sceneCreate(false), TrelMainWidget::SceneCreateAnswer::SaveStarted);
    }
    QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 20000);
    QCoreApplication::processEvents(); // the widget's own reactions to it
    const auto result = written.first().first().value<TrelDB::TrelSceneWriteResult>();
    QCOMPARE(result.failed(), fails);
    QCOMPARE(result.cancelled(), !fails);
    // The handler is a local object and the writer lives on with the widget, so it has to be
    // detached before the function ends. It would also cancel the save further down.
    m_widget->jobs().sceneExporter()->setProgressHandler(nullptr);

    QCOMPARE(manager()->getAllInstanceEntryList().size(), 2);
    QCOMPARE(m_widget->undoRedoStack()->count(), steps);
    QVERIFY(state->isDirty());
    QVERIFY(manager()->getSceneName().isEmpty());
    QCOMPARE(titles.size(), 0);
    QCOMPARE(closeSaved.size(), 0);
    // A waiting close is told once that there was no save, for a cancelled write as much as for a
    // failed one. Without that signal it would go on waiting. In the New rows nobody is waiting
    // for it.
    QCOMPARE(closeFailed.size(), forClose ? 1 : 0);
    for (QPushButton *button : m_widget->stepBar()->buttons())
        QVERIFY(button->isEnabled());
    // A New asks whether to save, while doSaveStuff comes after that question. A failure adds an
    // error box and a cancel adds none, so the rows expect 2, 1, 1 and 0 messages in table order.
    const int questions = forClose ? 0 : 1;
    QCOMPARE(m_dialogs->messages.size(), questions + (fails ? 1 : 0));
    if (fails) {
        QCOMPARE(m_dialogs->messages.last().kind, TrelMessageRequest::Error);
        QCOMPARE(m_dialogs->messages.last().text, result.message);
    }

    // Nothing armed is left: the next save only saves.
    saveTo(m_dir->filePath(QStringLiteral("later.tprj")));
    QCOMPARE(manager()->getAllInstanceEntryList().size(), 2);
    QCOMPARE(closeSaved.size(), 0);
}

void tst_OpenAndSave::cancelledSaveDialogDisarms()
{
    addModels(1);
    TrelSceneInfoManager *state = Singleton<TrelSceneInfoManager>::getInstance();
    QSignalSpy closeFailed(state, &TrelSceneInfoManager::saveSceneFailed);
    m_dialogs->messageAnswers << TrelMessageYes; // save, then the dialog is cancelled
    QCOMPARE(m_widget->sceneCreate(false), TrelMainWidget::SceneCreateAnswer::Cancelled);
    QCOMPARE(manager()->getAllInstanceEntryList().size(), 1);
    // If the New were still waiting, the end of this save would empty the scene. The model still
    // being there shows that it was given up.
    saveTo(m_dir->filePath(QStringLiteral("later.tprj")));
    QCOMPARE(manager()->getAllInstanceEntryList().size(), 1);

    // The close question's Yes with a cancelled dialog: the close hears it at once.
    m_widget->sceneClear();
    addModels(1);
    state->doSaveStuff();
    // Checked without waiting: no write was started, so the refusal has to be sent before
    // doSaveStuff returns.
    QCOMPARE(closeFailed.size(), 1);
}

void tst_OpenAndSave::closeQuestionYesSavesAndReports()
{
    addModels(1);
    TrelSceneInfoManager *state = Singleton<TrelSceneInfoManager>::getInstance();
    QSignalSpy saved(state, &TrelSceneInfoManager::saveSceneFinished);
    m_dialogs->saveFileNames << m_dir->filePath(QStringLiteral("closing.tprj"));
    state->doSaveStuff();
    // Waits for the report to the close rather than for the writer's own signal, because that
    // report is what lets the window go on closing.
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 20000);
    QVERIFY(!state->isDirty());
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("closing.tprj"))));
}

// The class with Q_OBJECT is defined in this source and not in a header, so the moc output has to
// be included below it, where the class is complete.
TREL_TEST_WIDGETS_MAIN(tst_OpenAndSave)
#include "tst_openandsave_gl.moc"
