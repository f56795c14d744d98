/*
 * Drives the application's main window with generated STL files and checks where loaded models
 * come to rest on the tray, how copies behave and what the user is told before slicing. Each test
 * function, and each data row of the slicing test, gets a fresh window and fresh scripted dialogs
 * from init(), and cleanup() empties the scene again. The scripted dialogs hand out answers queued
 * beforehand and record the messages that the tests then inspect. Loading and slicing finish
 * through the event loop, so the tests wait for entry counts or signals before they read positions
 * or buttons.
 */
#include "../slice/ui/SlicePreviewTestSupport.h"
#include "TrelScriptedDialogs.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "TrelTestModels.h"
#include "WindowFixture.h"
#include "modelio/TrelModelLoader.h"
#include "printer/TrelPrinterBuildAreaProvider.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "slice/TrelSliceWoker.h"
#include "slice/ui/TrelSliceView.h"
#include "slice/ui/TrelSliceViewForm.h"
#include "workflow/RightTools.h"
#include "workflow/TrelJobWorkers.h"
#include "workflow/TrelMainWidget.h"

#include <QPushButton>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// An ASCII STL of the arrays, moved by offset (scans rarely sit at the file's origin).
void writeStl(const QString &path, const TrelTestModels::MeshArrays &a, const QVector3D &offset)
{
    QString text = QStringLiteral("solid m\n");
    // Three indices make one facet; the bound t + 2 leaves out an incomplete triple at the end
    // instead of reading past the array.
    for (qsizetype t = 0; t + 2 < a.indices.size(); t += 3) {
        text += QStringLiteral("facet normal 0 0 0\nouter loop\n");
        for (int k = 0; k < 3; ++k) {
            const QVector3D p = a.vertices.at(a.indices.at(t + k)) + offset;
            // arg() writes six significant digits by default, so the file holds slightly rounded
            // coordinates: 40.94712 becomes 40.9471.
            text += QStringLiteral("vertex %1 %2 %3\n").arg(p.x()).arg(p.y()).arg(p.z());
        }
        text += QStringLiteral("endloop\nendfacet\n");
    }
    text += QStringLiteral("endsolid m\n");
    QFile file(path);
    // A failed QVERIFY returns from this helper alone; the calling test runs on, though it is
    // already marked as failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Compares footprints in X and Y and ignores height. Touching edges count as meeting: X ranges
// 0..10 and 10..20 give max(0, 10) = 10 <= min(10, 20) = 10, so true.
bool boxesMeet(const TrelBoundingBoxf &a, const TrelBoundingBoxf &b)
{
    return std::max(a.xMin(), b.xMin()) <= std::min(a.xMax(), b.xMax())
           && std::max(a.yMin(), b.yMin()) <= std::min(a.yMax(), b.yMax());
}

} // namespace

// Where models land on the tray in the window: loaded, copied.
class tst_TrayPlacement : public QObject
{
    Q_OBJECT
private slots:
    // The tray the application gives the scene, read from the printer store.
    void initTestCase()
    {
        TrelWindowFixture::prepare(8);
        TrelModelInstanceManager::getInstance()->setBuildAreaProvider(&m_area);
    }
    void cleanupTestCase()
    {
        // The manager is reached through a singleton and was given a pointer to a member of this
        // object, so the pointer is taken back before the object goes away.
        TrelModelInstanceManager::getInstance()->setBuildAreaProvider(nullptr);
    }
    void init();
    void cleanup();
    void secondArchLandsFree();
    void copiesOfCrownsAreNotTooTall();
    void modelOffThePlateIsNamedBeforeSlicing_data();
    void modelOffThePlateIsNamedBeforeSlicing();

private:
    QStringList messageTexts() const;

    TrelPrinterBuildAreaProvider m_area;
    // Declared before m_widget, so that even without cleanup() the window is destroyed first and
    // the dialogs outlive it.
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
    std::unique_ptr<TrelMainWidget> m_widget;
};

void tst_TrayPlacement::init()
{
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
    m_widget = TrelWindowFixture::shownWidget();
    QVERIFY(m_widget);
}

void tst_TrayPlacement::cleanup()
{
    // The order mirrors init(): the scene is emptied while its window still exists, then the
    // window goes, and the scripted dialogs stay in place until it is gone.
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    m_widget.reset();
    m_dialogs.reset();
}

QStringList tst_TrayPlacement::messageTexts() const
{
    QStringList texts;
    for (const TrelMessageRequest &message : std::as_const(m_dialogs->messages))
        texts << message.text;
    return texts;
}

// An arch of 68 x 54 mm loaded twice onto a KOVA tray (192 x 120 mm): beside the first one
// in the middle there is room only for one turned a quarter.
void tst_TrayPlacement::secondArchLandsFree()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("arch.stl"));
    TrelTestModels::MeshArrays arch = TrelTestModels::archArrays(48, 28, 12, 25);
    for (QVector3D &v : arch.vertices)
        v.setY(v.y() * 1.6f);
    writeStl(path, arch, QVector3D(80, -40, -7));
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    const QVector3D tray = m_area.buildArea();
    // With the first arch centred, 96 - 34 = 62 mm stay free on either side in X. The second needs
    // 68 mm as loaded but 54 mm when turned, so it fits only turned. Ten rounds give a result that
    // varies between loads a chance to show; the failure text carries the round.
    for (int round = 0; round < 10; ++round) {
        m_dialogs->messages.clear();
        manager->removeAllInstanceEntryList();
        m_widget->loadingFiles({path}, false);
        // The first arch must be in the scene before the second load starts, otherwise there would
        // be nothing for the second to avoid.
        QTRY_COMPARE_WITH_TIMEOUT(manager->getAllInstanceEntryList().size(), 1, 20000);
        m_widget->loadingFiles({path}, false);
        QTRY_COMPARE_WITH_TIMEOUT(manager->getAllInstanceEntryList().size(), 2, 20000);
        // The count can be reached while events are still queued; they are run before the boxes
        // are read.
        QCoreApplication::processEvents();
        const auto all = manager->getAllInstance();
        const TrelBoundingBoxf first = all.at(0)->getBoundingBox();
        const TrelBoundingBoxf second = all.at(1)->getBoundingBox();
        QVERIFY2(!boxesMeet(first, second), qPrintable(QString::number(round)));
        // The tray is centred on the origin, so its limits are half its size each way: 192 x 120
        // mm gives -96..96 and -60..60.
        QVERIFY(second.xMin() >= -tray.x() / 2 && second.xMax() <= tray.x() / 2
                && second.yMin() >= -tray.y() / 2 && second.yMax() <= tray.y() / 2);
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messageTexts().join(u'|')));
    }
}

// Twelve crowns 10 mm high, with their odd corners, copied once each: no word of the
// printer's height.
void tst_TrayPlacement::copiesOfCrownsAreNotTooTall()
{
    QTemporaryDir dir;
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        const QString path = dir.filePath(QStringLiteral("crown%1.stl").arg(i));
        TrelTestModels::MeshArrays crown = TrelTestModels::archArrays(12, 4.1f, 3.3f, 10);
        // The skew mixes X into Z, so tops and bottoms slope and heights fall on uneven floats: a
        // vertex at x = 0, z = 10 ends at z = 9.837.
        for (QVector3D &v : crown.vertices)
            v = QVector3D(v.x() * 0.93f + v.z() * 0.11f, v.y() * 1.07f - v.z() * 0.07f,
                          v.z() * 0.9837f + v.x() * 0.031f);
        writeStl(path, crown,
                 QVector3D(3.71f * float(i) + 0.137f, 5.3391f, 2.5173f + 0.113f * float(i)));
        paths << path;
    }
    m_widget->loadingFiles(paths, false);
    QTRY_COMPARE_WITH_TIMEOUT(manager->getAllInstanceEntryList().size(), 12, 20000);
    QCoreApplication::processEvents();
    manager->selectAllInstances();
    // A hair below the tray, as a floor in floats may leave a model: still not too tall.
    for (const QSharedPointer<TrelModelInstance> &crown : manager->getAllInstance())
        crown->setPosition(crown->getPosition() - QVector3D(0, 0, 1e-4f));
    // Forgets what loading may have said, so that the check below sees just the messages raised by
    // copying.
    m_dialogs->messages.clear();
    manager->duplicate(1);
    // Compared without waiting, so duplicate() has to add its entries before it returns: 12
    // selected, one copy each, 24 in all.
    QCOMPARE(manager->getAllInstanceEntryList().size(), 24);
    QVERIFY2(messageTexts().filter(QStringLiteral("taller")).isEmpty(),
             qPrintable(messageTexts().join(u'|')));
}

void tst_TrayPlacement::modelOffThePlateIsNamedBeforeSlicing_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("printable");
    // With the plate's edge at 96, X = 150 lies 54 mm beyond it, while 94 in the next row lies 2
    // mm inside, so that crown straddles the edge.
    QTest::newRow("wholly off: an empty job")
        << 150.0f << QStringLiteral("Off the plate, not printed: crown") << false;
    QTest::newRow("over the edge: cut there")
        << 94.0f << QStringLiteral("Partly off the plate, cut at its edge: crown") << true;
}

// A crown at X = 150 (the KOVA plate ends at 96): Slice names it first; sliced all the
// same, the empty job is not offered to be saved or sent. Cancelled, nothing is sliced.
void tst_TrayPlacement::modelOffThePlateIsNamedBeforeSlicing()
{
    QFETCH(float, x);
    QFETCH(QString, told);
    QFETCH(bool, printable);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crown.stl"));
    writeStl(path, TrelTestModels::archArrays(12, 4, 3, 6), QVector3D());
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    m_widget->loadingFiles({path}, false);
    QTRY_COMPARE_WITH_TIMEOUT(manager->getAllInstanceEntryList().size(), 1, 20000);
    QCoreApplication::processEvents();
    const QSharedPointer<TrelModelInstance> crown = manager->getAllInstance().first();
    // Moved after the queued events have run, so that the placement done on loading does not
    // override it. Z is kept, which leaves the crown at the height it was given.
    crown->setPosition(QVector3D(x, 0, crown->getPosition().z()));
    RightTools *panel = m_widget->rightPanel();
    panel->setProfile(previewProfile());
    // Listens from before the first click, so a slice that starts in spite of the cancel is caught
    // as well.
    TrelTest::QueuedSpy sliced(m_widget->jobs().sliceWorker(), &TrelSliceWoker::sliceWorkFinished);

    m_dialogs->messages.clear();
    // The answer is queued before the click because the message is asked and answered inside the
    // slot; the next line already counts it.
    m_dialogs->messageAnswers << 2; // Cancel
    panel->on_pushButton_slice_clicked();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages.first().text.contains(told),
             qPrintable(messageTexts().join(u'|')));
    // The absence of a signal cannot be waited for as a condition, so a fixed time is allowed for
    // one to arrive.
    QTest::qWait(200);
    QVERIFY(sliced.isEmpty());

    m_dialogs->messages.clear();
    m_dialogs->messageAnswers << 1; // Slice anyway
    panel->on_pushButton_slice_clicked();
    QVERIFY(TrelTest::caught(sliced, 120000));
    QCoreApplication::processEvents();
    TrelSliceView *preview = m_widget->slicePreview();
    QCOMPARE(preview->form()->sliceSaveBtn->isEnabled(), printable);
    QCOMPARE(panel->findChild<QPushButton *>(QStringLiteral("pushButton_saveSlice"))->isEnabled(),
             printable);
    // The empty-job message must appear exactly when nothing is printable. At X = 94 the filter
    // finds nothing, so both sides are false; at X = 150 both are true.
    QCOMPARE(!messageTexts().filter(QStringLiteral("job is empty")).isEmpty(), !printable);
    if (!printable) {
        // Asked for all the same, nothing is written.
        const int before = int(m_dialogs->messages.size());
        // The slot is called directly, since a disabled button would not pass a click on. One more
        // message and no save dialog show that the request was refused.
        panel->on_pushButton_saveSlice();
        QCOMPARE(m_dialogs->saveDialogs.size(), 0);
        QCOMPARE(int(m_dialogs->messages.size()), before + 1);
    }
}

TREL_TEST_WIDGETS_MAIN(tst_TrayPlacement)
#include "tst_trayplacement_gl.moc"
