/*
 * Drives the right-hand panel as a user would and checks the files, signals, message boxes and
 * progress steps that follow. A cube is sliced once, and makePanel() loads that result into a
 * fresh panel for the tests to save or send. Scripted dialogs stand in for the user, so answers
 * must be queued before the slot that asks is called. The package is written after the slot has
 * returned, so tests wait with waitForExport() or for the first message box before they look at
 * the results. Dialogs, bar, parent widget and temporary folder are rebuilt around each test run,
 * while QSettings and the settings folder outlive a single test.
 */
#include "../network/TrelFtpTestServers.h"
#include "../slice/SliceTestMeshes.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include "network/TrelPrinterFtp.h"
#include "network/TrelSendLocalSlices.h"
#include "printer/TrelPrinterFile.h"
#include "scene/TrelConstants.h"
#include "scene/TrelDirectory.h"
#include "scenegraph/TrelProgressHandler.h"
#include "slice/TrelExportSlice.h"
#include "slice/TrelSliceJob.h"
#include "slice/TrelSlicePackage.h"
#include "workflow/RightTools.h"
#include "workflow/RightToolsForm.h"
#include "workflow/TrelSliceFileNames.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// Stands in for the main window's progress bar; notes how many message boxes had
// been shown when each value came.
class RecordingBar : public QObject
{
    Q_OBJECT
public:
    explicit RecordingBar(const TrelScriptedDialogs *dialogs)
        : m_dialogs(dialogs)
    {}
    // One call of setInfo(). A messagesBefore of 0 proves that the bar changed before the first
    // message box came up, which is how the tests check that the bar is hidden ahead of the result
    // message.
    struct Step
    {
        QString caption;
        int value;
        qsizetype messagesBefore;
    };
    QList<Step> steps;

public slots:
    // Steps are kept in call order, so steps.last() is the state in which the bar was left.
    void setInfo(const QString &caption, int value)
    {
        steps.append({caption, value, m_dialogs->messages.size()});
    }
    // Accepted and ignored: the close button leaves no step, so it cannot disturb checks on
    // steps.last().
    void setCloseBtnshow(bool) {}

private:
    // Borrowed and read at each setInfo(), so the dialogs have to outlive the bar; init() and
    // cleanup() order the two accordingly.
    const TrelScriptedDialogs *m_dialogs;
};

// Thickness is the one value the tests vary. Panels start with the default 0.1, while the shared
// cube is sliced at 0.5.
Profile cubeProfile(double thickness = 0.1)
{
    Profile profile;
    profile.name = QStringLiteral("Stone");
    profile.slice.thickness = thickness;
    profile.slice.bottom_layers = 2;
    profile.slice.exposure = 2000;
    profile.slice.exposure_bottom = 20000;
    profile.slice.speed = 1500;
    profile.slice.speed_bottom = 300;
    profile.slice.height = 6;
    profile.slice.height_bottom = 8;
    profile.slice.led_power = 100;
    profile.slice.offset_x = profile.slice.offset_y = profile.slice.offset_z = 1.0f;
    return profile;
}

TrelPrinterProperty loopbackPrinter(const QString &address)
{
    TrelPrinterProperty printer;
    printer.printerType.type = QStringLiteral("CREST 2 PLUS");
    printer.printerType.width = 200;
    printer.printerType.height = 120;
    printer.printerType.z = 50;
    printer.printerType.pixel_size = 100.0f;
    printer.alias = QStringLiteral("Lab");
    printer.sn = QStringLiteral("SN1");
    printer.ip = address;
    return printer;
}

// What the slicing job makes of a 4 mm cube on the tray centre.
SliceInfo slicedCube()
{
    TrelSliceJob job;
    job.printer = loopbackPrinter(QString());
    job.profile = cubeProfile(0.5);
    // The corner at -2/-2 and an edge of 4 put the cube from -2 to 2 in x and y and from 0 to 4 in
    // z. That top is the height given to updateSliceHeight() below.
    const SliceTest::Mesh mesh = SliceTest::cube({-2, -2, 0}, 4);
    TrelSliceScene scene;
    scene.modelItems << TrelSliceMeshItem::fromTriangles(mesh.vertices, mesh.indices);
    job.updateSliceHeight(4.0f);
    SliceInfo info;
    job.run(scene, info, nullptr);
    // Set once run() has filled the result. With no task name, the proposed file name is built
    // from this one.
    info.sliceName = QStringLiteral("Scene1");
    return info;
}

// Packages meant for a printer are written here under the task name, whereas saved ones go where
// the dialog says.
QString settingsFolder()
{
    return TrelPrinterFile::settingsDirectory();
}

} // namespace

// Saving slice packages where the user chooses, sending them to a printer over FTP,
// and the slice and return actions of the right-hand panel.
class tst_RightSave : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around each test function, again
    // for each row of its data table.
    void initTestCase();
    void init();
    void cleanup();

    void suffixRules_data();
    void suffixRules();
    void plainFileNames_data();
    void plainFileNames();
    void proposedPath_data();
    void proposedPath();

    void saveWritesAReadablePackage();
    void cancelledDialogWritesNothing();
    void noLayersWarns();
    void slcThickness_data();
    void slcThickness();
    void sliceNeedsALayerThickness_data();
    void sliceNeedsALayerThickness();
    void returnLeadsBack();

    void sendUploadsAndDeletesThePackage_data();
    void sendUploadsAndDeletesThePackage();
    void failedUploadKeepsThePackage();
    void printerWithoutAddress();
    void messagesByCode_data();
    void messagesByCode();
    void dialogSuccessDeletesNothing();
    void failedSendExportClearsTheMark();
    void secondSendIsRefused();
    void emptyLayerIsAskedAboutBeforeSending_data();
    void emptyLayerIsAskedAboutBeforeSending();
    void cancelReleasesTheControls();
    void unwritableSettingsFolder();

private:
    // Gives a panel that is ready to save or send; a test then replaces only the printer, profile
    // or result it is about.
    std::unique_ptr<RightTools> makePanel();
    // Runs until the writer has ended; false when it did not within the time.
    bool waitForExport(RightTools &panel, QSignalSpy &after, int timeoutMs = 30000);

    // Sliced once in initTestCase() and shared by the tests. A test that needs another name or an
    // empty layer changes a copy.
    SliceInfo m_cube;
    // Widget the panels are built on; message boxes are expected to name it as their parent.
    std::unique_ptr<QWidget> m_view;
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
    std::unique_ptr<RecordingBar> m_bar;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_RightSave::initTestCase()
{
    m_cube = slicedCube();
    // Without layers the panel only warns and never reaches a dialog or the writer, so the later
    // tests would have nothing to work on.
    QVERIFY(m_cube.layerCount > 0);
}

void tst_RightSave::init()
{
    // A folder remembered by an earlier test would change the proposed paths and the suffix
    // results. With the key gone, a test that stores nothing runs as if no folder had ever been
    // chosen.
    QSettings().remove(QLatin1String(Trel::SettingsKey::FileSavePath));
    m_view = std::make_unique<QWidget>();
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
    // Built after the dialogs because it keeps a pointer to them.
    m_bar = std::make_unique<RecordingBar>(m_dialogs.get());
    // Global pointer to the progress bar, set before a test makes its panel so that progress lands
    // in the recorder.
    probar_wid = m_bar.get();
    m_dir = std::make_unique<QTemporaryDir>();
    // The failed export test puts a folder of its own in here, and sent packages are looked up
    // here, so the folder has to exist at the start.
    QDir().mkpath(settingsFolder());
}

// Panels are locals of the test functions and are gone by now, also when a failed check left the
// function early. The global is cleared before the bar it points to is destroyed, and the bar goes
// before the dialogs it reads.
void tst_RightSave::cleanup()
{
    m_view.reset();
    probar_wid = nullptr;
    m_bar.reset();
    m_dialogs.reset();
    m_dir.reset();
}

std::unique_ptr<RightTools> tst_RightSave::makePanel()
{
    auto panel = std::make_unique<RightTools>(m_view.get());
    panel->init();
    // Layer images need a printer with a pixel size.
    TrelPrinterProperty printer;
    // Overrides nothing a test relies on: tests that send call onSetCurrentPrinterProperty() again
    // with loopbackPrinter(), which brings a pixel size of its own.
    printer.printerType.pixel_size = 50.0f;
    printer.printerType.width = 2560;
    printer.printerType.height = 1600;
    panel->onSetCurrentPrinterProperty(printer);
    panel->setProfile(cubeProfile());
    // Hands over the shared result the way a finished slicing job would, so no test has to slice
    // through the panel first.
    panel->onSliceWorkFinished(m_cube);
    return panel;
}

// True needs both an idle panel and at least one signal in the spy, so the spy must be created
// before the export starts. The spy is not emptied here: for a second export on the same spy, the
// earlier signal already meets that half and the running flag alone decides.
bool tst_RightSave::waitForExport(RightTools &panel, QSignalSpy &after, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // QTest::qWait() keeps the event loop turning, which lets queued signals from the writer reach
    // the panel; a plain sleep would hold them back until the time is up.
    while (panel.isExportOrUploadRunning() && timer.elapsed() < timeoutMs)
        QTest::qWait(10);
    return !panel.isExportOrUploadRunning() && !after.isEmpty();
}

// The function under test changes both arguments, so each row gives the expected path and the
// expected mode. In the stored column a null QString() leaves the settings key unset, while ""
// stores an empty folder.
void tst_RightSave::suffixRules_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("resultPath");
    QTest::addColumn<QString>("resultMode");
    // Exactly this spelling asks for the package suffix to be put on. Other modes take a model
    // suffix off instead, as the row with a small s shows: part.STL becomes part.
    const QString check = QStringLiteral("checkSliceSuffix");
    QTest::newRow("job") << check << "job"
                         << "/data/"
                         << "job.tslr" << check;
    QTest::newRow("job.tslr stays") << check << "job.tslr"
                                    << ""
                                    << "job.tslr" << check;
    // A package suffix in another case is rewritten in lower case, not doubled: job.TSLR gives
    // job.tslr and not job.TSLR.tslr.
    QTest::newRow("job.TSLR") << check << "job.TSLR"
                              << ""
                              << "job.tslr" << check;
    // Only the end of the name counts. The .tslr in the middle of job.tslr.bak does not, so the
    // suffix is added again.
    QTest::newRow("job.tslr.bak") << check << "job.tslr.bak"
                                  << ""
                                  << "job.tslr.bak.tslr" << check;
    QTest::newRow("empty") << check << ""
                           << ""
                           << ".tslr" << check;
    QTest::newRow("other case of the mode strips") << "checksliceSuffix"
                                                   << "part.STL" << QString() << "part"
                                                   << "checksliceSuffix";
    // With an empty mode, the mode argument carries the remembered folder back to the caller: it
    // goes in as "" and comes out as "/data/".
    QTest::newRow("part.STL with a folder") << ""
                                            << "part.STL"
                                            << "/data/"
                                            << "part"
                                            << "/data/";
    QTest::newRow("part.STL without") << ""
                                      << "part.STL" << QString() << "part"
                                      << "";
    QTest::newRow("scene.tprj") << ""
                                << "scene.tprj" << QString() << "scene"
                                << "";
    QTest::newRow("scan.Obj") << ""
                              << "scan.Obj" << QString() << "scan"
                              << "";
    // One suffix is taken off per call: a.stl.amf loses .amf and keeps .stl.
    QTest::newRow("a.stl.amf") << ""
                               << "a.stl.amf" << QString() << "a.stl"
                               << "";
    QTest::newRow("x.3MF and y.slc") << ""
                                     << "x.3MF" << QString() << "x"
                                     << "";
    // A suffix has to match in full; .tprjx merely begins like .tprj, so the name stays as it is.
    QTest::newRow("no model suffix") << ""
                                     << "job.tprjx" << QString() << "job.tprjx"
                                     << "";
    // A mode that is not empty comes back unchanged even though a folder is stored.
    QTest::newRow("sendSlice strips, reads no folder") << "sendSlice"
                                                       << "part.stl"
                                                       << "/data/"
                                                       << "part"
                                                       << "sendSlice";
}

void tst_RightSave::suffixRules()
{
    QFETCH(QString, mode);
    QFETCH(QString, path);
    QFETCH(QString, stored);
    QFETCH(QString, resultPath);
    QFETCH(QString, resultMode);
    // Tests for null and not for empty, so rows with "" do write an empty value to the settings.
    if (!stored.isNull())
        QSettings().setValue(QLatin1String(Trel::SettingsKey::FileSavePath), stored);
    auto panel = makePanel();
    // Both strings are changed in place; the comparisons below read the results from the same
    // variables.
    panel->getSaveSilceFileNameSuffix(mode, path);
    QCOMPARE(path, resultPath);
    QCOMPARE(mode, resultMode);
}

// A task name may come with folders in it, yet the package must land directly in the settings
// folder. The rows fix what is left of such a name: its last part, without control characters and
// at most 200 characters long.
void tst_RightSave::plainFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("plain");
    QTest::newRow("plain") << "job1.TSLR"
                           << "job1.TSLR";
    QTest::newRow("empty") << ""
                           << "";
    // Only the part after the last separator survives, so the name cannot lead out of the folder
    // it is joined to. The leading dot of .bashrc is kept.
    QTest::newRow("climbing out") << "../../.bashrc"
                                  << ".bashrc";
    QTest::newRow("absolute path") << "/home/lab/case 7"
                                   << "case 7";
    // Backslashes separate folders too, whatever platform the test runs on.
    QTest::newRow("Windows path") << "C:\\cases\\case7"
                                  << "case7";
    // A name that is nothing but ".." or "." would stand for a folder, so nothing is left of it.
    QTest::newRow("dot dot") << ".."
                             << "";
    QTest::newRow("dot") << "."
                         << "";
    // Newline, tab and the 0x01 character are dropped without a replacement: the eight characters
    // shrink to "job1".
    QTest::newRow("control characters") << QStringLiteral("job\n1\t\x01") << "job1";
    QTest::newRow("long") << QString(300, QLatin1Char('a')) << QString(200, QLatin1Char('a'));
}

void tst_RightSave::plainFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, plain);
    QCOMPARE(TrelSliceFileNames::plainFileName(name), plain);
}

// The proposal is the remembered folder, a base name and .tslr. A task name supplies the base
// after losing its model suffix; without one the base is the result name, a dash and the device
// type.
void tst_RightSave::proposedPath_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("proposal");
    QTest::newRow("part.STL with a folder") << "part.STL"
                                            << "Scene1"
                                            << "T"
                                            << "/data/"
                                            << "/data/part.tslr";
    QTest::newRow("part.STL without") << "part.STL"
                                      << "Scene1"
                                      << "T" << QString() << "part.tslr";
    QTest::newRow("task job1") << "job1"
                               << "Scene1"
                               << "T" << QString() << "job1.tslr";
    QTest::newRow("no task") << ""
                             << "Scene1"
                             << "T" << QString() << "Scene1-T.tslr";
    // The dash stays when there is no device type, hence "Scene1-.tslr".
    QTest::newRow("no task, no type") << ""
                                      << "Scene1" << QString() << QString() << "Scene1-.tslr";
    // A result can be named by a full path. Only its last part goes into the proposal, since the
    // folder comes from the settings or the user's start folder.
    QTest::newRow("result named by a path") << ""
                                            << "/home/lab/cases/case7"
                                            << "T" << QString() << "case7-T.tslr";
}

void tst_RightSave::proposedPath()
{
    QFETCH(QString, task);
    QFETCH(QString, result);
    QFETCH(QString, type);
    QFETCH(QString, stored);
    QFETCH(QString, proposal);
    if (!stored.isNull())
        QSettings().setValue(QLatin1String(Trel::SettingsKey::FileSavePath), stored);
    auto panel = makePanel();
    SliceInfo info = m_cube;
    info.sliceName = result;
    panel->onSliceWorkFinished(info);
    panel->onSliceNameSave(task);
    // The first item added to an empty combo box becomes the current one, which makes it the
    // device type of the proposal. The row without a type leaves the box empty.
    if (!type.isNull())
        panel->form()->comboBox_deviceType->addItem(type);
    QSignalSpy after(panel.get(), &RightTools::updateUI_afterExportSlice);
    // No file name is queued, so the dialog is cancelled. The request it was opened with is
    // recorded all the same, and that is what this test reads.
    panel->on_pushButton_saveSlice_clicked();
    QCOMPARE(m_dialogs->saveDialogs.size(), 1);
    // Without a remembered folder the dialog starts in the user's folder, never the program's.
    if (stored.isNull())
        proposal = trelDialogStartFolder() + QLatin1Char('/') + proposal;
    QCOMPARE(m_dialogs->saveDialogs.first().dir, proposal);
    QCOMPARE(m_dialogs->saveDialogs.first().caption, QStringLiteral("Save Slice"));
    QCOMPARE(m_dialogs->saveDialogs.first().filter, QStringLiteral("slice(*.tslr)"));
    QCOMPARE(after.size(), 1);
}

void tst_RightSave::saveWritesAReadablePackage()
{
    auto panel = makePanel();
    // The address is real on purpose: an upload would be possible, so the empty sent spy below
    // shows that a save does not start one.
    panel->onSetCurrentPrinterProperty(loopbackPrinter(QStringLiteral("127.0.0.1")));
    QDir(m_dir->path()).mkpath(QStringLiteral("out"));
    // The upper case suffix is deliberate: the file is expected as out/job.tslr, and
    // sliceFilePath() must name it that way too.
    m_dialogs->saveFileNames.enqueue(m_dir->filePath(QStringLiteral("out/job.TSLR")));
    QSignalSpy before(panel.get(), &RightTools::updateUI_beforeExportSlice);
    QSignalSpy after(panel.get(), &RightTools::updateUI_afterExportSlice);
    QSignalSpy sent(panel.get(), &RightTools::updateUIAfterSendSlice);
    panel->on_pushButton_saveSlice_clicked();
    QCOMPARE(before.size(), 1);
    QVERIFY(waitForExport(*panel, after));
    QCOMPARE(after.size(), 1);

    const QString path = m_dir->filePath(QStringLiteral("out/job.tslr"));
    QCOMPARE(panel->sliceFilePath(), path);
    TrelSlicePackage::Content content;
    const TrelOutcome decoded
        = TrelSlicePackage::decodeSlicePackage(TrelTest::readAll(path), &content);
    QVERIFY2(decoded.ok(), qPrintable(decoded.message));
    // One image per layer shows that the package holds the whole cube and not just a readable
    // header.
    QCOMPARE(content.images.size(), m_cube.layerCount);
    // The folder is stored with a trailing slash, so a proposal can be formed by appending the
    // file name: "/data/" and "part.tslr" give "/data/part.tslr".
    QCOMPARE(QSettings().value(QLatin1String(Trel::SettingsKey::FileSavePath)).toString(),
             m_dir->filePath(QStringLiteral("out")) + QLatin1Char('/'));
    // A save is never uploaded.
    QVERIFY(!panel->sendAfterExport());
    QVERIFY(sent.isEmpty());
    // The save is confirmed once, with the path written.
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Info);
    QVERIFY2(m_dialogs->messages.first().text.contains(QDir::toNativeSeparators(path)),
             qPrintable(m_dialogs->messages.first().text));
}

void tst_RightSave::cancelledDialogWritesNothing()
{
    auto panel = makePanel();
    QSignalSpy before(panel.get(), &RightTools::updateUI_beforeExportSlice);
    QSignalSpy after(panel.get(), &RightTools::updateUI_afterExportSlice);
    QSignalSpy started(panel.get(), &RightTools::startExportSlice);
    // With no file name queued, the scripted dialog returns as if the user had cancelled.
    panel->on_pushButton_saveSlice_clicked();
    QCOMPARE(m_dialogs->fileDialogCount, 1);
    QVERIFY(before.isEmpty());
    // The signal that releases the controls comes even though the one that locks them was never
    // sent. Code connected to it has to cope with that.
    QCOMPARE(after.size(), 1);
    QVERIFY(started.isEmpty());
    QVERIFY(panel->sliceFilePath().isEmpty());
    QVERIFY(QSettings().value(QLatin1String(Trel::SettingsKey::FileSavePath)).isNull());

    // Declining to replace an existing file is a cancel too.
    const QString existing = m_dir->filePath(QStringLiteral("kept.tslr"));
    TrelTest::writeFile(existing, "earlier");
    m_dialogs->saveFileNames.enqueue(existing);
    // Answers the question about replacing the file, which is the one message expected here.
    m_dialogs->messageAnswers.enqueue(TrelMessageNo);
    panel->on_pushButton_saveSlice_clicked();
    QCOMPARE(m_dialogs->messages.size(), 1);
    // The spy has counted since the start of the test: one signal for each of the two cancelled
    // saves.
    QCOMPARE(after.size(), 2);
    QVERIFY(started.isEmpty());
    QCOMPARE(TrelTest::readAll(existing), QByteArray("earlier"));
}

void tst_RightSave::noLayersWarns()
{
    auto panel = makePanel();
    // A default SliceInfo has no layers, which is how an empty job looks to the panel.
    panel->onSliceWorkFinished(SliceInfo());
    // The empty job is told as it comes back, and again at every try to save it.
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(m_dialogs->messages.first().text.contains(QStringLiteral("job is empty")));
    m_dialogs->messages.clear();
    QSignalSpy before(panel.get(), &RightTools::updateUI_beforeExportSlice);
    // Both save slots are called, and each has to warn by itself before a file dialog opens: two
    // messages, no dialog.
    panel->on_pushButton_saveSlice_clicked();
    panel->on_pushButton_saveSlice();
    QCOMPARE(m_dialogs->messages.size(), 2);
    for (const TrelMessageRequest &message : std::as_const(m_dialogs->messages)) {
        QCOMPARE(message.kind, TrelMessageRequest::Warning);
        QCOMPARE(message.title, QStringLiteral("No Slice"));
        QCOMPARE(
            message.text,
            QStringLiteral("Slice not found or Printer not found, please slice a model first"));
        QCOMPARE(message.parent, m_view.get());
    }
    QCOMPARE(m_dialogs->fileDialogCount, 0);
    QVERIFY(before.isEmpty());
}

// An answer of -1 means that no question is expected, so none is queued.
void tst_RightSave::slcThickness_data()
{
    QTest::addColumn<float>("slc");
    QTest::addColumn<double>("profile");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saved");
    // 0.05f widened to double is about 0.0500000007 and not 0.05. An exact comparison of the two
    // would ask a question here, so the check has to allow for float rounding.
    QTest::newRow("equal: no question") << 0.05f << 0.05 << -1 << false << true;
    QTest::newRow("different, Save") << 0.1f << 0.05 << int(TrelMessageYes) << true << true;
    QTest::newRow("different, Cancel") << 0.1f << 0.05 << int(TrelMessageCancel) << true << false;
    QTest::newRow("different, closed") << 0.1f << 0.05 << int(TrelMessageClosed) << true << false;
}

void tst_RightSave::slcThickness()
{
    QFETCH(float, slc);
    QFETCH(double, profile);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, saved);
    auto panel = makePanel();
    panel->setProfile(cubeProfile(profile));
    panel->setSLCInfo(slc, 20.0f);
    // In this mode the save button opens no file dialog. The panel emits saveSLCAsTcode with the
    // current profile and leaves the saving to whoever is connected.
    panel->setCurrentLoadedFileMode(ReviewLayerMode(1));
    if (answer >= 0)
        m_dialogs->messageAnswers.enqueue(answer);
    QSignalSpy before(panel.get(), &RightTools::updateUI_beforeExportSlice);
    QSignalSpy slcSave(panel.get(), &RightTools::saveSLCAsTcode);
    panel->on_pushButton_saveSlice_clicked();
    QCOMPARE(m_dialogs->messages.size(), asked ? 1 : 0);
    if (asked) {
        const TrelMessageRequest &question = m_dialogs->messages.first();
        QCOMPARE(question.kind, TrelMessageRequest::Choise);
        QCOMPARE(question.title, QStringLiteral("Confirm"));
        QCOMPARE(question.text,
                 QStringLiteral("The SLC layer thicknes:0.1 is inconsistent with the current "
                                "profile.\nAre you sure to continue saving slice?"));
        QCOMPARE(question.yesText, QStringLiteral("Save"));
        QCOMPARE(question.cancelText, QStringLiteral("Cancel"));
        QVERIFY(question.noText.isEmpty());
    }
    // Declining stops the save before either signal goes out, so the controls are not locked for a
    // save that never starts.
    QCOMPARE(slcSave.size(), saved ? 1 : 0);
    QCOMPARE(before.size(), saved ? 1 : 0);
    if (saved)
        QCOMPARE(slcSave.first().first().value<Profile>().slice.thickness, profile);
    QCOMPARE(m_dialogs->fileDialogCount, 0);
}

// The rows close in on the smallest accepted thickness: 0.0005 is refused and 0.001 is taken. A
// profile without a thickness counts as no profile chosen, which is what the error text says.
void tst_RightSave::sliceNeedsALayerThickness_data()
{
    QTest::addColumn<double>("thickness");
    QTest::addColumn<bool>("slices");
    QTest::newRow("0.0005 refused") << 0.0005 << false;
    QTest::newRow("none refused") << 0.0 << false;
    QTest::newRow("0.001 slices") << 0.001 << true;
    QTest::newRow("0.05 slices") << 0.05 << true;
}

void tst_RightSave::sliceNeedsALayerThickness()
{
    QFETCH(double, thickness);
    QFETCH(bool, slices);
    auto panel = makePanel();
    panel->setProfile(cubeProfile(thickness));
    QSignalSpy before(panel.get(), &RightTools::updateUI_beforeSlicing);
    QSignalSpy slicing(panel.get(), &RightTools::slicingModel);
    panel->on_pushButton_slice_clicked();
    QCOMPARE(slicing.size(), slices ? 1 : 0);
    QCOMPARE(before.size(), slices ? 1 : 0);
    // The list is locked once slicing begins and stays usable after a refusal, hence the inverted
    // flag.
    QCOMPARE(panel->form()->listWidget->isEnabled(), !slices);
    if (slices) {
        QVERIFY(m_dialogs->messages.isEmpty());
        QCOMPARE(slicing.first().first().value<Profile>().slice.thickness, thickness);
    } else {
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Error);
        QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("Error"));
        QCOMPARE(m_dialogs->messages.first().text,
                 QStringLiteral("Please select a profile in Settings."));
    }
}

void tst_RightSave::returnLeadsBack()
{
    auto panel = makePanel();
    panel->setProfile(cubeProfile(0.05));
    // Slicing locks the list, which gives the return button something to undo.
    panel->on_pushButton_slice_clicked();
    QVERIFY(!panel->form()->listWidget->isEnabled());
    panel->setCurrentLoadedFileMode(ReviewLayerMode(1));
    QSignalSpy back(panel.get(), &RightTools::updateUI_back);
    QSignalSpy mode(panel.get(), &RightTools::sigSetDefaultOperateMode);
    panel->on_pushButton_return_clicked();
    QCOMPARE(back.size(), 1);
    QCOMPARE(mode.size(), 1);
    QCOMPARE(mode.first().first().toInt(), 0);
    // The mode was set to 1 above, so the 3 is the work of the return action and not a leftover.
    QCOMPARE(panel->currentLoadedFileMode(), 3);
    QVERIFY(panel->form()->listWidget->isEnabled());
    QVERIFY(panel->sliceFilePath().isEmpty());
}

// The file column is the name in the settings folder and on the server alike. An empty task leaves
// just the suffix, and "../../x/job2" keeps only its last part.
void tst_RightSave::sendUploadsAndDeletesThePackage_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("file");
    QTest::newRow("job1.TSLR") << "job1.TSLR"
                               << "job1.tslr";
    QTest::newRow("empty task") << ""
                                << ".tslr";
    QTest::newRow("separators") << "../../x/job2"
                                << "job2.tslr";
}

void tst_RightSave::sendUploadsAndDeletesThePackage()
{
    QFETCH(QString, task);
    QFETCH(QString, file);
    TrelTest::PyFtpServer server;
    if (TrelTest::PyFtpServer::python().isEmpty())
        QSKIP("no python3 for the FTP server");
    QVERIFY(server.start());
    QSettings settings;
    // The server chooses its port and login, so they are passed on through the settings the upload
    // reads.
    settings.setValue(QLatin1String(TrelPrinterFtpKey::Port), server.port());
    settings.setValue(QLatin1String(TrelPrinterFtpKey::User), server.options().user);
    settings.setValue(QLatin1String(TrelPrinterFtpKey::Password), server.options().password);

    auto panel = makePanel();
    panel->onSetCurrentPrinterProperty(loopbackPrinter(QStringLiteral("127.0.0.1")));
    panel->onSliceNameSave(task);
    // Enabled by hand so that finding it disabled at the end is the effect of the successful send.
    panel->form()->pushButton_send_slice->setEnabled(true);
    const QString local = settingsFolder() + QLatin1Char('/') + file;
    QByteArray written;
    // The local package is deleted after a successful upload, so its bytes are read as soon as the
    // writer reports success. They are compared later with what arrived on the server.
    connect(panel->exportSlice(), &TrelExportSlice::exportSuccessful, this,
            [&written](const QString &path) { written = TrelTest::readAll(path); });
    QSignalSpy after(panel.get(), &RightTools::updateUI_afterExportSlice);
    QSignalSpy sent(panel.get(), &RightTools::updateUIAfterSendSlice);

    panel->on_pushButton_send_slice_clicked();
    // Path and upload mark are already set when the slot returns, before the package has been
    // written.
    QCOMPARE(panel->sliceFilePath(), local);
    QVERIFY(panel->sendAfterExport());
    // The success message ends the whole chain of writing, uploading and deleting, so waiting for
    // it covers all three. The 30 seconds are only an upper limit.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialogs->messages.isEmpty(), 30000);
    QVERIFY(!panel->isExportOrUploadRunning());

    QVERIFY(!written.isEmpty());
    QCOMPARE(TrelTest::readAll(server.path(file)), written);
    // The upload's end hides the bar before its message is shown.
    const auto uploading = std::find_if(
        m_bar->steps.cbegin(), m_bar->steps.cend(),
        [](const RecordingBar::Step &step) { return step.caption == QStringLiteral("Uploading"); });
    QVERIFY(uploading != m_bar->steps.cend());
    QCOMPARE(uploading->value, 1);
    // An empty caption with value 0 is the hidden bar. Its messagesBefore of 0 puts the hiding
    // ahead of the success message.
    QCOMPARE(m_bar->steps.last().caption, QString());
    QCOMPARE(m_bar->steps.last().value, 0);
    QCOMPARE(m_bar->steps.last().messagesBefore, 0);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Info);
    QCOMPARE(m_dialogs->messages.first().text,
             QStringLiteral("Slice has been sent to your printer:Lab/127.0.0.1 successfully."));
    QCOMPARE(sent.size(), 1);
    // A successful send is closed by updateUIAfterSendSlice alone. Releasing the controls through
    // updateUI_afterExportSlice belongs to saves and to sends that end without an upload.
    QVERIFY(after.isEmpty());
    QVERIFY(!QFile::exists(local));
    QVERIFY(!panel->form()->pushButton_send_slice->isEnabled());
}

void tst_RightSave::failedUploadKeepsThePackage()
{
    // A port with nothing behind it.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the socket again leaves a number on which
    // nobody listens, so the connection is refused quickly.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const int port = closed.serverPort();
    closed.close();
    QSettings().setValue(QLatin1String(TrelPrinterFtpKey::Port), port);

    auto panel = makePanel();
    panel->onSetCurrentPrinterProperty(loopbackPrinter(QStringLiteral("127.0.0.1")));
    panel->onSliceNameSave(QStringLiteral("job3"));
    // Enabled beforehand, so the last check shows that a failure leaves the button ready for
    // another try.
    panel->form()->pushButton_send_slice->setEnabled(true);
    panel->saveSlice();
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialogs->messages.isEmpty(), 30000);
    // The message may be on screen before the upload has wound up, so the idle state gets a wait
    // of its own.
    QTRY_VERIFY(!panel->isExportOrUploadRunning());
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Warning);
    QCOMPARE(m_bar->steps.last().value, 0);
    QCOMPARE(m_bar->steps.last().messagesBefore, 0);
    QVERIFY(QFile::exists(settingsFolder() + QStringLiteral("/job3.tslr")));
    QVERIFY(panel->form()->pushButton_send_slice->isEnabled());
    // init() clears only the remembered folder. Left in place, this dead port would be used by
    // later tests.
    QSettings().remove(QLatin1String(TrelPrinterFtpKey::Port));
}

void tst_RightSave::printerWithoutAddress()
{
    auto panel = makePanel();
    // The missing address is noticed only after the package has been written: the file stays in
    // the settings folder, the warning follows, and the controls are released once.
    panel->onSetCurrentPrinterProperty(loopbackPrinter(QString()));
    panel->onSliceNameSave(QStringLiteral("job4"));
    QSignalSpy after(panel.get(), &RightTools::updateUI_afterExportSlice);
    panel->saveSlice();
    QVERIFY(waitForExport(*panel, after));
    QCOMPARE(after.size(), 1);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Warning);
    QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("Warning"));
    QCOMPARE(m_dialogs->messages.first().text,
             QStringLiteral("No printer connected. Please add a printer first."));
    QVERIFY(QFile::exists(settingsFolder() + QStringLiteral("/job4.tslr")));
    QVERIFY(!panel->sendLocalSlices()->isRunning());
    QVERIFY(m_bar->steps.isEmpty() || m_bar->steps.last().caption != QStringLiteral("Uploading"));
}

// Answer 1 is the yes button and 2 is cancel. The question shows its No as the cancel button, so
// noText is empty even there. Code 7 stands for a number outside 0 to 3 and is shown as a warning.
void tst_RightSave::messagesByCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<int>("answer");
    QTest::newRow("0 info") << 0 << int(TrelMessageRequest::Info) << "OK"
                            << "" << 1;
    QTest::newRow("1 warning") << 1 << int(TrelMessageRequest::Warning) << "OK"
                               << "" << 1;
    QTest::newRow("2 error") << 2 << int(TrelMessageRequest::Error) << "OK"
                             << "" << 1;
    QTest::newRow("3 question, Yes") << 3 << int(TrelMessageRequest::Choise) << "Yes"
                                     << "No" << 1;
    QTest::newRow("3 question, No") << 3 << int(TrelMessageRequest::Choise) << "Yes"
                                    << "No" << 2;
    QTest::newRow("7 warning") << 7 << int(TrelMessageRequest::Warning) << "OK"
                               << "" << 1;
}

void tst_RightSave::messagesByCode()
{
    QFETCH(int, code);
    QFETCH(int, kind);
    QFETCH(QString, yes);
    QFETCH(QString, cancel);
    QFETCH(int, answer);
    auto panel = makePanel();
    panel->form()->pushButton_send_slice->setEnabled(true);
    m_dialogs->messageAnswers.enqueue(answer);
    QString title = QStringLiteral("Title");
    QString text = QStringLiteral("Text");
    panel->RecvFromMessage(code, title, text);
    QCOMPARE(m_dialogs->messages.size(), 1);
    const TrelMessageRequest &message = m_dialogs->messages.first();
    QCOMPARE(int(message.kind), kind);
    QCOMPARE(message.title, title);
    QCOMPARE(message.text, text);
    QCOMPARE(message.parent, m_view.get());
    QVERIFY(!message.watched);
    // The styled box names its buttons; a one-button box carries its text as Yes.
    QCOMPARE(message.yesText, yes);
    QCOMPARE(message.cancelText, cancel);
    QVERIFY(message.noText.isEmpty());
    // Code 0 is the success code and the only one in the table that disables the send button. The
    // answer to the question makes no difference to it.
    QCOMPARE(panel->form()->pushButton_send_slice->isEnabled(), code != 0);
}

void tst_RightSave::dialogSuccessDeletesNothing()
{
    auto panel = makePanel();
    panel->onSetCurrentPrinterProperty(loopbackPrinter(QStringLiteral("127.0.0.1")));
    const QString saved = m_dir->filePath(QStringLiteral("saved.tslr"));
    m_dialogs->saveFileNames.enqueue(saved);
    QSignalSpy after(panel.get(), &RightTools::updateUI_afterExportSlice);
    panel->on_pushButton_saveSlice_clicked();
    QVERIFY(waitForExport(*panel, after));
    // The saved file is still the panel's current package when the foreign message arrives, which
    // is the very case in which it could be deleted by mistake.
    QCOMPARE(panel->sliceFilePath(), saved);
    // The printers dialog's success message names no package of the panel.
    QString title = QStringLiteral("Info");
    QString text = QStringLiteral("Deleted on the printer.");
    // The same code 0 that accompanies a successful send. Deleting the package must therefore hang
    // on the panel's own upload and not on the code alone.
    panel->RecvFromMessage(0, title, text);
    QVERIFY(QFile::exists(saved));
}

void tst_RightSave::failedSendExportClearsTheMark()
{
    auto panel = makePanel();
    panel->onSetCurrentPrinterProperty(loopbackPrinter(QStringLiteral("127.0.0.1")));
    // A folder where the package should go makes the writer fail.
    QDir(settingsFolder()).mkpath(QStringLiteral("blocked.tslr/inside"));
    panel->onSliceNameSave(QStringLiteral("blocked"));
    QSignalSpy after(panel.get(), &RightTools::updateUI_afterExportSlice);
    QSignalSpy failed(panel->exportSlice(), &TrelExportSlice::exportFailed);
    panel->saveSlice();
    QVERIFY(waitForExport(*panel, after));
    QCOMPARE(failed.size(), 1);
    // The mark that asks for an upload has to go with the failed export. If it stayed, the next
    // plain save would be sent to the printer.
    QVERIFY(!panel->sendAfterExport());
    QVERIFY(panel->sliceFilePath().isEmpty());

    // The next successful save is not uploaded.
    m_dialogs->messages.clear();
    m_dialogs->saveFileNames.enqueue(m_dir->filePath(QStringLiteral("after.tslr")));
    panel->on_pushButton_saveSlice_clicked();
    QVERIFY(waitForExport(*panel, after));
    // An upload started by mistake would begin only after the export has ended, so it gets a
    // moment to show up before the checks.
    QTest::qWait(50);
    QVERIFY(!panel->sendLocalSlices()->isRunning());
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("after.tslr"))));
    QVERIFY(std::none_of(m_bar->steps.cbegin(), m_bar->steps.cend(),
                         [](const RecordingBar::Step &step) {
                             return step.caption == QStringLiteral("Uploading");
                         }));
    // The settings folder is not emptied between tests, so the obstacle is taken away here.
    QDir(settingsFolder() + QStringLiteral("/blocked.tslr")).removeRecursively();
}

void tst_RightSave::secondSendIsRefused()
{
    auto panel = makePanel();
    // Without an address the first send ends after writing, so the test needs no server.
    panel->onSetCurrentPrinterProperty(loopbackPrinter(QString()));
    panel->onSliceNameSave(QStringLiteral("job5"));
    QSignalSpy started(panel.get(), &RightTools::startExportSlice);
    QSignalSpy after(panel.get(), &RightTools::updateUI_afterExportSlice);
    panel->saveSlice();
    // The panel counts as busy as soon as saveSlice() returns, which is what the next two calls
    // run into.
    QVERIFY(panel->isExportOrUploadRunning());
    panel->saveSlice();
    // The queued name is never used: a save during a running export is turned down before its
    // dialog opens, so the dialog count stays 0.
    m_dialogs->saveFileNames.enqueue(m_dir->filePath(QStringLiteral("other.tslr")));
    panel->on_pushButton_saveSlice_clicked();
    QCOMPARE(started.size(), 1);
    QCOMPARE(m_dialogs->fileDialogCount, 0);
    QVERIFY(waitForExport(*panel, after));
    // The refused calls must not release the controls, or they would become usable while the first
    // export is still writing.
    QCOMPARE(after.size(), 1);
}

// emptyLayer counts from 1, as the message does, and 0 means that all layers have content.
void tst_RightSave::emptyLayerIsAskedAboutBeforeSending_data()
{
    QTest::addColumn<int>("emptyLayer");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("sent");
    QTest::newRow("first layer empty, kept back") << 1 << int(TrelMessageCancel) << false;
    QTest::newRow("first layer empty, sent all the same") << 1 << int(TrelMessageYes) << true;
    QTest::newRow("third layer empty, box closed") << 3 << int(TrelMessageClosed) << false;
    QTest::newRow("no empty layer: no question") << 0 << -1 << true;
}

void tst_RightSave::emptyLayerIsAskedAboutBeforeSending()
{
    QFETCH(int, emptyLayer);
    QFETCH(int, answer);
    QFETCH(bool, sent);
    auto panel = makePanel();
    SliceInfo info = m_cube;
    if (emptyLayer > 0) {
        // Pads the copy so that at least one layer follows the empty one. For layer 3 the list
        // grows to at least four entries and index 2 is cleared, so the gap never sits at the very
        // end.
        while (info.layers.size() < emptyLayer + 1)
            info.layers.append(info.layers.last());
        info.layers[emptyLayer - 1].clear();
    }
    panel->onSliceWorkFinished(info);
    // Handing over a result with an empty layer may already bring up a message. Counting from here
    // separates that one from the question asked at sending.
    const int before = m_dialogs->messages.size();
    panel->onSetCurrentPrinterProperty(loopbackPrinter(QString()));
    panel->onSliceNameSave(QStringLiteral("job7"));
    if (answer >= 0)
        m_dialogs->messageAnswers.enqueue(answer);
    QSignalSpy started(panel.get(), &RightTools::startExportSlice);
    QSignalSpy after(panel.get(), &RightTools::updateUI_afterExportSlice);
    panel->on_pushButton_send_slice_clicked();
    // Checked before the wait below: a package that is sent ends in the warning about the missing
    // printer address, which would spoil the message counts.
    QCOMPARE(started.size(), sent ? 1 : 0);
    if (emptyLayer > 0) {
        QVERIFY(m_dialogs->messages.size() > before);
        const QString text = m_dialogs->messages.at(before).text;
        // The blank after the number matters: "Layer 1 " does not match a message about layer 10.
        QVERIFY2(text.contains(QStringLiteral("Layer %1 ").arg(emptyLayer)), qPrintable(text));
    } else {
        QCOMPARE(m_dialogs->messages.size(), before);
    }
    if (sent)
        QVERIFY(waitForExport(*panel, after));
    else
        QVERIFY(!panel->isExportOrUploadRunning());
}

void tst_RightSave::cancelReleasesTheControls()
{
    auto panel = makePanel();
    panel->onSetCurrentPrinterProperty(loopbackPrinter(QStringLiteral("127.0.0.1")));
    panel->onSliceNameSave(QStringLiteral("job6"));
    QSignalSpy after(panel.get(), &RightTools::updateUI_afterExportSlice);
    panel->saveSlice();
    QVERIFY(panel->sendAfterExport());
    panel->cancelExport();
    // The signal comes from within cancelExport() itself; the event loop has not run in between.
    QCOMPARE(after.size(), 1);
    QVERIFY(!panel->sendAfterExport());
    QVERIFY(panel->sliceFilePath().isEmpty());
    QVERIFY(!panel->isExportOrUploadRunning());
    // Gives the abandoned writer time to finish and report. A late report must neither start the
    // upload nor release the controls a second time.
    QTest::qWait(100);
    QVERIFY(!panel->sendLocalSlices()->isRunning());
    QCOMPARE(after.size(), 1);
    // Nothing to cancel: nothing happens.
    panel->cancelExport();
    QCOMPARE(after.size(), 1);
}

void tst_RightSave::unwritableSettingsFolder()
{
    auto panel = makePanel();
    // The data folder under a plain file cannot be made.
    const QString blocker = m_dir->filePath(QStringLiteral("file"));
    TrelTest::writeFile(blocker, "x");
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // On Linux the data folder is taken from this variable. A path that runs through a plain file
    // cannot be created, not even by a user with all permissions, which a read-only folder would
    // not ensure.
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/data")));
    QSignalSpy started(panel.get(), &RightTools::startExportSlice);
    panel->saveSlice();
    // Restored ahead of the checks, because a failing QCOMPARE leaves the function at once and the
    // later tests would inherit the broken path.
    qputenv("XDG_DATA_HOME", previous);
    QVERIFY(started.isEmpty());
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("error"));
    QCOMPARE(m_dialogs->messages.first().text, QStringLiteral("No write permission!"));
    // The refused send must not leave its mark behind for the next save.
    QVERIFY(!panel->sendAfterExport());
}

// The moc output is included below because classes with Q_OBJECT are defined in this source file
// and not in a header.
TREL_TEST_WIDGETS_MAIN(tst_RightSave)
#include "tst_rightsave.moc"
