/*
 * Calls the slots of the right-hand panel and reads back the stored result, the result text, the
 * messages and the emitted signals. Some tests hand the panel a made-up result, while others go
 * through slice(), which runs the real worker in a second thread and waits until the panel reports
 * the outcome. Dialogs, scene and panel are built anew for each row. The printer type lives in a
 * singleton instead, so the test that depends on it sets it first.
 */
#include "ModelListScene.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "slice/TrelSliceWoker.h"
#include "workflow/RightTools.h"
#include "workflow/RightToolsForm.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QThread>

using namespace ModelListTest;

// What the right-hand panel keeps and shows of slicing results, failures and opened files.
class tst_RightPanelResults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void finishedSlicing_data();
    void finishedSlicing();
    void emptyLayerWarning_data();
    void emptyLayerWarning();
    void realSlicerResult();
    void realSlicerFailures_data();
    void realSlicerFailures();
    void openedPackageAndSlcFile();
    void openedFileSwitchesBuiltInTypesOnly_data();
    void openedFileSwitchesBuiltInTypesOnly();

private:
    Profile profile(double thickness = 0.05) const;
    // Slices the scene with the real worker on its own thread; the panel takes the outcome.
    void slice(const Profile &profile, bool cancelWhileTakingTheScene = false);

    // init() creates these three from top to bottom and cleanup() releases them in reverse, so the
    // panel goes while the scene and the dialogs still exist.
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<RightTools> m_panel;
};

namespace {

// Swallows the worker's request for the scene, as a GUI thread that never gets to it.
class SceneRequestBlocker : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A call queued from another thread reaches its object as a MetaCall event. Other events
        // pass through untouched.
        if (event->type() != QEvent::MetaCall)
            return false;
        seen = true;
        // Returning true drops the event, so the requested call never runs and the worker stays at
        // the point where it asks for the scene.
        return true;
    }
    // Written and read in the test's own thread, where the manager's events are delivered, so it
    // needs no lock.
    bool seen = false;
};

SliceInfo layeredResult()
{
    SliceInfo info;
    // Comes out as 00:01:01 in the panel's text, which shows that minutes and seconds are split
    // properly.
    info.printTime = 61;
    info.volume = 2.0f;
    // The numbers fit together: two layers at the 0.05 of profile() give a height of 0.1, and the
    // list of layers below has two entries.
    info.layerCount = 2;
    info.printHeight = 0.1f;
    info.layers = {{QPolygonF({{0, 0}, {1, 0}, {1, 1}})}, {QPolygonF({{0, 0}, {1, 0}, {1, 1}})}};
    return info;
}

} // namespace

void tst_RightPanelResults::initTestCase()
{
    // The profile and the results cross threads as queued arguments, and Qt can copy those only
    // for types its meta-type system knows.
    registerSliceInfoMetaType();
    registerPrinterMetaTypes();
}

void tst_RightPanelResults::init()
{
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
    m_scene = std::make_unique<Scene>();
    m_panel = std::make_unique<RightTools>();
    m_panel->init();
    Profile p = profile();
    m_panel->setProfile(p);
    TrelPrinterProperty kova;
    // finishedSlicing() expects this name back as the first argument of the panel's signal.
    kova.printerType.type = QStringLiteral("KOVA");
    m_panel->onSetCurrentPrinterProperty(kova);
}

void tst_RightPanelResults::cleanup()
{
    m_panel.reset();
    m_scene.reset();
    m_dialogs.reset();
}

Profile tst_RightPanelResults::profile(double thickness) const
{
    Profile p;
    p.name = QStringLiteral("Model Resin");
    p.slice.thickness = thickness;
    p.slice.offset_x = p.slice.offset_y = p.slice.offset_z = 1.0f;
    p.slice.bottom_layers = 3;
    // The panel shows this as seconds: 2500 / 1000 gives 2.500 s.
    p.slice.exposure = 2500;
    p.slice.led_power = 80;
    return p;
}

void tst_RightPanelResults::slice(const Profile &profile, bool cancelWhileTakingTheScene)
{
    QThread thread;
    // Created without a parent, because an object that has one cannot be moved to another thread.
    // The connection to finished() below deletes it when the thread ends.
    auto *worker = new TrelSliceWoker;
    worker->setModelInstanceManager(&m_scene->manager);
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    // The panel belongs to the test's thread, so its slots are queued there and run while the wait
    // below turns the event loop.
    connect(worker, &TrelSliceWoker::sliceWorkFinished, m_panel.get(),
            &RightTools::onSliceWorkFinished);
    connect(worker, &TrelSliceWoker::sliceWorkFailed, m_panel.get(),
            &RightTools::onSliceWorkFailed);
    QSignalSpy after(m_panel.get(), &RightTools::updateUI_afterSlicing);
    thread.start();
    SceneRequestBlocker blocker;
    // The filter has to be in place before slicing is requested, or the worker could get the scene
    // before it is stopped.
    if (cancelWhileTakingTheScene)
        m_scene->manager.installEventFilter(&blocker);
    // Called by name and queued, so the slot runs in the worker's thread with its own copy of the
    // profile.
    QMetaObject::invokeMethod(worker, "onSlicingModel", Qt::QueuedConnection,
                              Q_ARG(Profile, profile));
    if (cancelWhileTakingTheScene) {
        QTRY_VERIFY(blocker.seen);
        // Called directly and not queued: the worker's thread is still inside onSlicingModel() and
        // would not get to a queued call.
        worker->cancel();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!after.isEmpty(), 60000);
    // Qt ignores the removal of a filter that was not installed, so this needs no condition.
    m_scene->manager.removeEventFilter(&blocker);
    // quit() only asks the event loop to end. A QThread must not be destroyed while it runs, so
    // wait() holds on until it has stopped.
    thread.quit();
    thread.wait();
}

void tst_RightPanelResults::finishedSlicing_data()
{
    QTest::addColumn<int>("mode");
    // Whether the two signals are sent. The result itself is kept in all three rows.
    QTest::addColumn<bool>("announced");
    QTest::newRow("the scene's result") << 3 << true;
    QTest::newRow("while a package is opened") << 0 << false;
    QTest::newRow("while an SLC file is opened") << 1 << false;
}

void tst_RightPanelResults::finishedSlicing()
{
    QFETCH(int, mode);
    QFETCH(bool, announced);
    m_panel->setCurrentLoadedFileMode(ReviewLayerMode(mode));
    // An opened file comes first, so that the test can see its path being forgotten when a slicing
    // result arrives.
    m_panel->setTcodeTaskInfo([] {
        SliceInfo opened;
        opened.sliceName = QStringLiteral("/tmp/old.tslr");
        return opened;
    }());
    QCOMPARE(m_panel->sliceFilePath(), QStringLiteral("/tmp/old.tslr"));

    QSignalSpy info(m_panel.get(), &RightTools::updateInfo_afterSlicing);
    QSignalSpy after(m_panel.get(), &RightTools::updateUI_afterSlicing);
    // Two separate spies could not tell which signal came first, so both handlers write into one
    // list.
    QList<int> order;
    connect(m_panel.get(), &RightTools::updateInfo_afterSlicing, this, [&order] { order << 1; });
    connect(m_panel.get(), &RightTools::updateUI_afterSlicing, this, [&order] { order << 2; });
    m_panel->onSliceWorkFinished(layeredResult());

    QVERIFY(m_panel->sliceFilePath().isEmpty());
    QCOMPARE(m_panel->sliceInfo().layers.size(), 2);
    // Only the start is compared. The thickness of 0.050 is not in the result; it comes from the
    // profile that init() set.
    QVERIFY(m_panel->resultText().startsWith(QLatin1String(
        "Estimated Time:00:01:01\nVolume:2.000mL\nLayers:2\nLayer Thickness:0.050 mm \n")));
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(info.size(), announced ? 1 : 0);
    QCOMPARE(after.size(), announced ? 1 : 0);
    if (!announced)
        return;
    QCOMPARE(order, QList<int>({1, 2}));
    QCOMPARE(info.first().at(0).toString(), QStringLiteral("KOVA"));
    QCOMPARE(info.first().at(1).toFloat(), 0.05f);
    QCOMPARE(info.first().at(2).value<ReviewLayerMode>(), ReviewSlicedScene);
    QCOMPARE(after.first().at(0).toBool(), true);
}

void tst_RightPanelResults::emptyLayerWarning_data()
{
    // The distance of the empty layer from the top of a print 10 high.
    QTest::addColumn<double>("below");
    QTest::addColumn<bool>("warned");
    // The limit lies somewhere between the two rows: an empty layer 0.05 below the top, one
    // layer's thickness, is passed over, while one at 0.5, ten layers down, is reported.
    QTest::newRow("0.05 mm below the top") << 0.05 << false;
    QTest::newRow("0.5 mm below the top") << 0.5 << true;
}

void tst_RightPanelResults::emptyLayerWarning()
{
    QFETCH(double, below);
    QFETCH(bool, warned);
    SliceInfo info = layeredResult();
    info.printHeight = 10.0f;
    info.emptyLayerFound = true;
    // For the second row this is 10.0 - 0.5 = 9.5, the 9.500 mm of the expected message.
    info.emptyLayerHeight = 10.0 - below;
    m_panel->onSliceWorkFinished(info);
    QCOMPARE(m_dialogs->messages.size(), warned ? 1 : 0);
    // The result is kept and shown all the same.
    QCOMPARE(m_panel->sliceInfo().layerCount, 2);
    QVERIFY(m_panel->resultText().contains(QLatin1String("Layers:2\n")));
    if (!warned)
        return;
    const TrelMessageRequest &message = m_dialogs->messages.first();
    QCOMPARE(message.kind, TrelMessageRequest::Warning);
    QCOMPARE(message.title, QStringLiteral("Warning"));
    QCOMPARE(message.text, QStringLiteral("There is no slice at 9.500 mm and your print may "
                                          "fail. Please re-check your model, and try again."));
}

void tst_RightPanelResults::realSlicerResult()
{
    const QList<TrelModelInstance *> boxes
        = m_scene->load({TrelTest::dataPath(QStringLiteral("modelio/box_10x20x20_ascii.stl"))});
    QCOMPARE(boxes.size(), 1);
    slice(profile());
    QVERIFY(m_dialogs->messages.isEmpty());
    // A height of 20 cut in steps of 0.05 makes 400 layers.
    QCOMPARE(m_panel->sliceInfo().layerCount, 400);
    QVERIFY2(m_panel->resultText().contains(QLatin1String("\nLayers:400\n")),
             qPrintable(m_panel->resultText()));
    QVERIFY(m_panel->resultText().contains(QLatin1String("Exposure Time:2.500 s \n")));
    QVERIFY(m_panel->resultText().endsWith(QLatin1String("LED Power:80%\n")));
}

void tst_RightPanelResults::realSlicerFailures_data()
{
    QTest::addColumn<bool>("models");
    QTest::addColumn<double>("thickness");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::newRow("cancelled (5)") << true << 0.05 << true << QString();
    QTest::newRow("no model (2)") << false << 0.05 << false << "There is no model to slice.";
    QTest::newRow("thickness 0 (3)")
        << true << 0.0 << false
        << "The scene cannot be sliced with this profile. Please check "
           "the layer thickness and the models.";
}

void tst_RightPanelResults::realSlicerFailures()
{
    QFETCH(bool, models);
    QFETCH(double, thickness);
    QFETCH(bool, cancel);
    QFETCH(QString, message);
    if (models)
        QCOMPARE(
            m_scene->load({TrelTest::dataPath(QStringLiteral("modelio/box_10x20x20_ascii.stl"))})
                .size(),
            1);
    // An earlier result that Save could otherwise take for this slicing's.
    m_panel->onSliceWorkFinished(layeredResult());
    // Makes sure there is a text to clear, so that the empty one expected after the failure means
    // something.
    QVERIFY(!m_panel->resultText().isEmpty());

    QSignalSpy after(m_panel.get(), &RightTools::updateUI_afterSlicing);
    QSignalSpy released(m_panel.get(), &RightTools::updateUI_afterExportSlice);
    slice(profile(thickness), cancel);
    QCOMPARE(after.size(), 1);
    // A failed slicing sends false where a finished one sends true.
    QCOMPARE(after.first().at(0).toBool(), false);
    QCOMPARE(released.size(), 1);
    // Layers, count, text and path all have to be gone, so nothing of the earlier result is left
    // to be saved.
    QVERIFY(m_panel->sliceInfo().layers.isEmpty());
    QCOMPARE(m_panel->sliceInfo().layerCount, 0);
    QVERIFY(m_panel->resultText().isEmpty());
    QVERIFY(m_panel->sliceFilePath().isEmpty());
    if (message.isEmpty()) {
        QVERIFY(m_dialogs->messages.isEmpty());
        return;
    }
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Warning);
    QCOMPARE(m_dialogs->messages.first().text, message);
}

void tst_RightPanelResults::openedPackageAndSlcFile()
{
    m_panel->onSliceWorkFinished(layeredResult());
    const QString shown = m_panel->resultText();
    SliceInfo opened;
    opened.sliceName = QStringLiteral("/cases/arch.tslr");
    // 3725 is 3600 + 2 * 60 + 5, which the panel has to show as 01:02:05. The volume below is
    // rounded to three places, 12.346.
    opened.printTime = 3725;
    opened.volume = 12.3456f;
    opened.layerCount = 300;
    m_panel->setTcodeTaskInfo(opened);
    QCOMPARE(m_panel->sliceFilePath(), QStringLiteral("/cases/arch.tslr"));
    QCOMPARE(m_panel->sliceInfo().layerCount, 300);
    // setTcodeTaskInfo() stores the result but leaves the text alone. The text changes only with
    // setProfileInfo() below.
    QCOMPARE(m_panel->resultText(), shown); // nothing shown yet

    Profile packaged = profile();
    // These values are not zero, so the checks below can tell that the text shows 0.000 for both
    // shrinks and leaves the blur out.
    packaged.slice.shrink_in = 0.2;
    packaged.slice.shrink_out = 3.5;
    packaged.slice.blur = 2;
    m_panel->setProfileInfo(packaged);
    // isHidden() asks about the label's own state, so it gives an answer even when the panel
    // itself is not on the screen, where isVisible() would be false.
    QVERIFY(!m_panel->form()->label_rlt->isHidden());
    const QString text = m_panel->resultText();
    QVERIFY(
        text.startsWith(QLatin1String("Estimated Time:01:02:05\nVolume:12.346mL\nLayers:300\n")));
    QVERIFY(text.contains(QLatin1String("Shrink Internal:0.000 mm \nShrink External:0.000 mm \n")));
    QVERIFY(!text.contains(QLatin1String("Image Blur:")));
    // This text ends without a line break, unlike the one shown after slicing.
    QVERIFY(text.endsWith(QLatin1String("LED Power:80%")));

    // Replaces the whole text with two lines. The layer count goes in as a float and is shown
    // without decimals.
    m_panel->setSLCInfo(0.05f, 120.0f);
    QCOMPARE(m_panel->resultText(), QStringLiteral("Layer Thickness:0.050 mm\nLayers:120"));
}

void tst_RightPanelResults::openedFileSwitchesBuiltInTypesOnly_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("switched");
    QTest::newRow("built in") << "CREST 2 PLUS" << true;
    QTest::newRow("not built in") << "NOVA 9" << false;
    // Names are matched with their letter case, so this one counts as unknown.
    QTest::newRow("letter case differs") << "kova d" << false;
}

void tst_RightPanelResults::openedFileSwitchesBuiltInTypesOnly()
{
    QFETCH(QString, stored);
    QFETCH(bool, switched);
    // Gives the singleton a known start, so that a row which does not switch can be recognised by
    // the type still being KOVA.
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    QVERIFY(!m_panel->getUpdatPrinterInfoFinished());
    m_panel->onLoadSceneOrTcodeUpdateViewShowInfo(stored, QStringLiteral("profile"), true);
    QCOMPARE(TrelPrinterTypeMgr::getInstance()->getPrinterType(),
             switched ? stored : QStringLiteral("KOVA"));
    // The flag follows the switch: false on the new panel, true only once a stored type has been
    // taken over.
    QCOMPARE(m_panel->getUpdatPrinterInfoFinished(), switched);
}

TREL_TEST_WIDGETS_MAIN(tst_RightPanelResults)
#include "tst_rightpanelresults.moc"
