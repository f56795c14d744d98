/*
 * Runs the dental arrangement panel, the inlay panel and the dental editor inside a real main
 * widget and checks what a mode change or a click leads to: which panels show, how models move and
 * how many undo steps result. Each test builds a new widget; those that need models add generated
 * boxes, arches or capsules through its instance manager before they start a run. Runs end later
 * than the click, so a spy is made before it or the result is polled after it. The instance and
 * support managers are also reached as singletons, so cleanup empties both before the widget goes.
 */
#include "../support/SupportGenTestMeshes.h"
#include "ToolWindowModels.h"
#include "TrelScriptedDialogs.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "TrelTestModels.h"
#include "WindowFixture.h"
#include "arrange/TrelDantalModlePosSeting.h"
#include "arrange/TrelModelLayout.h"
#include "arrange/ui/TrelDentalWin.h"
#include "dental/ui/DentalEditor.h"
#include "dental/ui/InlayGeneration.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "settings/TrelPrintSetting.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportManager.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelTextButton.h"
#include "workflow/TrelMainWidget.h"
#include "workflow/TrelWorkFlowWidget.h"

#include <QComboBox>
#include <QListWidget>
#include <QOpenGLContext>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QTest>
#include <QTranslator>
#include <QUndoStack>

#include <memory>

namespace {

using DentalPanelEntry = TrelModelInstanceManager::EntryPtr;

// A box standing above the tray: its bottom needs supports.
QSharedPointer<TrelModelInstance> dentalPanelBox(float x)
{
    // 8 x 12 x 8 with z from 6 to 14, so the underside hangs 6 above the tray. x is the left edge:
    // boxes at 0 and 40 leave a gap of 32, boxes at 0 and 4 overlap by 4.
    auto instance = SupportGenTest::instanceOf(
        SupportGenTest::box(QVector3D(x, 0, 6), QVector3D(x + 8, 12, 14)));
    instance->setValueUnit(QStringLiteral("millimeter"));
    return instance;
}

// Marks every text of the arrangement panel's context, so that a test sees which texts
// were read again after it was installed.
class DentalPanelMarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "TrelDentalWin") == 0)
            return QStringLiteral("~") + QString::fromUtf8(sourceText);
        // A null string tells Qt that this translator has no text, so the lookup goes on and in
        // the end falls back to the source text. Other panels therefore keep their captions.
        return {};
    }
    // A translator without loaded data counts as empty, and installTranslator() answers false for
    // an empty one. The language test requires true.
    bool isEmpty() const override { return false; }
};

} // namespace

// The dental arrangement panel in the window: its rows, the Layout mode and the runs its
// buttons start, with the real view, engine, arrangement job and undo stack.
class tst_DentalPanelWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void rowsAreMade();
    void layoutModeShowsThePanel();
    void lockOrientationRunsTheTrayArrangement();
    void applyIsOneUndoStep();
    void layoutOfSelectedArchesLeavesTheRest_data();
    void layoutOfSelectedArchesLeavesTheRest();
    void tiltOfOneArchTurnsNoOther();
    void inlayAndEditorModes();
    void inlayButtonSubtractsBFromA();
    void languageChangeReachesThePanel();
    void settingsNextTellsThePanelTheIndication();

private:
    void makeWidget();
    DentalPanelEntry add(const QSharedPointer<TrelModelInstance> &instance);
    // Searches the widget tree at each call, so makeWidget() has to come first; null when the
    // widget has no such panel.
    TrelDentalWin *panel() const { return m_widget->findChild<TrelDentalWin *>(); }

    // Filled by makeWidget() and reset by cleanup(), so no widget is carried from one test into
    // the next.
    std::unique_ptr<TrelMainWidget> m_widget;
};

void tst_DentalPanelWindow::initTestCase()
{
    // Set once before the first widget exists, because the default surface format applies only to
    // what is created after it. The 8 asks for stencil bits.
    TrelWindowFixture::prepare(8);
}

void tst_DentalPanelWindow::makeWidget()
{
    m_widget = TrelWindowFixture::shownWidget();
    QVERIFY(m_widget);
    // Being exposed does not yet mean that the view has its OpenGL context, so this polls until
    // the context is there and valid.
    QTRY_VERIFY(m_widget->view()->context() && m_widget->view()->context()->isValid());
}

void tst_DentalPanelWindow::cleanup()
{
    // Models and supports are taken out while the widget and its view still exist; the widget is
    // destroyed last. Without this, what one test added could show up in the counts of the next.
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelSupportManager::getInstance()->releaseSupports();
    m_widget.reset();
}

DentalPanelEntry tst_DentalPanelWindow::add(const QSharedPointer<TrelModelInstance> &instance)
{
    auto entry = DentalPanelEntry::create();
    entry->instance = instance;
    // The list holds a single entry, so each call is an addition of its own. The returned entry
    // shares ownership of the model, which lets a test read the pose after a run without looking
    // the model up again.
    m_widget->getModelInstanceManager()->addInstanceEntryListWithoutLocation({entry});
    return entry;
}

void tst_DentalPanelWindow::rowsAreMade()
{
    makeWidget();
    // A row has to be among the made ones and absent from the skipped ones; one check does not
    // imply the other.
    for (int line : {15, 88, 89}) {
        QVERIFY2(m_widget->wiring().madeRows().contains(line), qPrintable(QString::number(line)));
        QVERIFY2(!m_widget->wiring().skippedRows().contains(line),
                 qPrintable(QString::number(line)));
    }
    // Collected in the order in which the rows were made and compared as a list, so a row made at
    // another time fails the test just as a missing one does.
    QList<int> groupB;
    for (const TrelWiringRecord::FrameRow &row : m_widget->wiring().frameRows())
        if (row.group == 'B') {
            QVERIFY(row.made);
            groupB << row.row;
        }
    // Row 9 (the view's request for a fresh context) is made with the engine.
    QCOMPARE(groupB, (QList<int>{9, 1, 2, 4, 3, 6, 5, 7, 8, 10}));

    // Made hidden, with the groups of no indication; the Settings page's type reaches it.
    TrelDentalWin *win = panel();
    QVERIFY(win);
    QVERIFY(win->isHidden());
    QCOMPARE(win->modelType(), 0);
    // The signal is sent by hand, which tests the connection from the page to the panel without
    // going through the page's own controls.
    emit m_widget->settingsPage()->sig_workFlowType(5);
    QCOMPARE(win->modelType(), 5);
    // isHidden() reads a button's own flag. isVisible() would be false for both buttons here,
    // because the panel around them is still hidden.
    QVERIFY(win->radioH->isHidden());
    QVERIFY(!win->radioAutoRotate->isHidden());
}

void tst_DentalPanelWindow::layoutModeShowsThePanel()
{
    makeWidget();
    TrelDentalWin *win = panel();
    m_widget->onChangeOperationMode(TrelOperationMode::DentalArrangement);
    QVERIFY(win->isVisible());
    // The tray is empty at this point, so there is nothing to apply or arrange and both buttons
    // are off.
    QVERIFY(!win->standBtn->isEnabled());
    QVERIFY(!win->autoArrangeBtn->isEnabled());

    add(dentalPanelBox(0));
    // The mode is left and entered again after the box was added, and the buttons are checked on
    // that second entry.
    m_widget->onChangeOperationMode(TrelOperationMode::Default);
    QVERIFY(win->isHidden());
    m_widget->onChangeOperationMode(TrelOperationMode::DentalArrangement);
    QVERIFY(win->standBtn->isEnabled());
    QVERIFY(win->autoArrangeBtn->isEnabled());

    // Leaving resets the stored tilt from the box.
    win->onSetModelType(5);
    win->radioAutoRotate->click();
    // The auto-rotate choice stores 0, so the 60 read after leaving the mode cannot be left over
    // from it.
    QCOMPARE(win->tiltAngle(), 0.0f);
    m_widget->onChangeOperationMode(TrelOperationMode::Default);
    QCOMPARE(win->tiltAngle(), 60.0f);
}

void tst_DentalPanelWindow::lockOrientationRunsTheTrayArrangement()
{
    makeWidget();
    TrelDentalWin *win = panel();
    add(dentalPanelBox(0));
    add(dentalPanelBox(40));
    win->onSetModelType(2);
    m_widget->onChangeOperationMode(TrelOperationMode::DentalArrangement);
    // Type 2 comes up with the orientation locked; the test relies on that choice and does not
    // click it.
    QVERIFY(win->radioLockRotate->isChecked());
    QVERIFY(win->autoArrangeBtn->isVisible());
    // Made before the click, so that the signal is caught however soon the arrangement ends.
    QSignalSpy done(m_widget->jobs().modelLayout(), &TrelModelLayout::emitStartLayoutInstances);
    win->autoArrangeBtn->click();
    // Off until the arrangement says it is done.
    win->SetArrangeDone(false);
    QVERIFY(TrelTest::caught(done, 30000));
    // The job's signal and the button's return are separate events, so the button is polled for
    // after the signal has been caught.
    QTRY_VERIFY_WITH_TIMEOUT(win->autoArrangeBtn->isEnabled(), 10000);
}

// Applies flat orientation to two supported boxes. The poses and the removal of the supports have
// to form one command, so that a single undo brings back both.
void tst_DentalPanelWindow::applyIsOneUndoStep()
{
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    TrelSupportManager *supports = TrelSupportManager::getInstance();
    const DentalPanelEntry first = add(dentalPanelBox(0));
    const DentalPanelEntry second = add(dentalPanelBox(40));
    manager->selectInstances({first->instance.data(), second->instance.data()});
    // The supports have to be finished before the run starts, since the test is about what
    // applying does to models that already have them.
    QSignalSpy generated(m_widget->jobs().createSupports(),
                         &TrelCreateSupports::sig_generateFinish);
    m_widget->supportTools()->onContextConstructed();
    QVERIFY(TrelTest::caught(generated, 60000));
    QVERIFY(supports->checkInstanceSupports(first->instance.data()));
    const QVector3D firstPosition = first->instance->getPosition();
    const QQuaternion firstAttitude = first->instance->getAttitude();
    QUndoStack *stack = manager->getUndoRedoStack();
    // Read after the supports are in place, so steps that their generation may have pushed are not
    // counted. Only what the panel's run adds shows in the difference.
    const int index = stack->index();

    TrelDentalWin *win = panel();
    m_widget->onChangeOperationMode(TrelOperationMode::DentalArrangement);
    // Flat is already chosen on entry, so the run below uses it without a click on the radio
    // button.
    QVERIFY(win->radioH->isChecked());
    auto *layoutStep
        = m_widget->stepBar()->findChild<QPushButton *>(QStringLiteral("mModelLayoutbtn"));
    QVERIFY(layoutStep);
    QSignalSpy finished(m_widget->jobs().dentalArranger(),
                        &TrelDantalModlePosSeting::sig_finishArrangment);
    win->standBtn->click();
    // The bar waits for the run.
    QVERIFY(!layoutStep->isEnabled());
    QVERIFY(TrelTest::caught(finished, 30000));
    // The step button comes back some time after the engine's signal, hence the second wait. The
    // supports and the undo index are looked at only after it.
    QTRY_VERIFY_WITH_TIMEOUT(layoutStep->isEnabled(), 10000);
    QVERIFY(!supports->checkInstanceSupports(first->instance.data()));
    QVERIFY(!supports->checkInstanceSupports(second->instance.data()));
    // Two models moved and two sets of supports removed, yet the index grows by one: a command for
    // each model would make it two.
    QCOMPARE(stack->index(), index + 1);

    stack->undo();
    QCOMPARE(first->instance->getPosition(), firstPosition);
    QCOMPARE(first->instance->getAttitude(), firstAttitude);
    QVERIFY(supports->checkInstanceSupports(first->instance.data()));
    QVERIFY(supports->checkInstanceSupports(second->instance.data()));
}

namespace {

// Values copied out of a model, so a pose taken before a run stays as it was when the model moves.
struct Pose
{
    QVector3D position;
    QQuaternion attitude;
};

Pose poseOf(const DentalPanelEntry &entry)
{
    return {entry->instance->getPosition(), entry->instance->getAttitude()};
}

// An arch of a jaw, 60 x 33 mm, lying on the tray at x.
QSharedPointer<TrelModelInstance> dentalPanelArch(float x, float y)
{
    // The mesh is built the same for each arch and x and y go into the instance's position, so
    // arches differ only in their pose.
    const TrelTestModels::MeshArrays a = TrelTestModels::archArrays(32, 27, 8, 12);
    auto instance = TrelTestModels::instanceOf(a.vertices, a.indices);
    instance->setValueUnit(QStringLiteral("millimeter"));
    instance->setPosition(QVector3D(x, y, 0));
    return instance;
}

} // namespace

void tst_DentalPanelWindow::layoutOfSelectedArchesLeavesTheRest_data()
{
    QTest::addColumn<bool>("flat");
    QTest::newRow("flat") << true;
    QTest::newRow("standing") << false;
}

// Four selected arches among twelve capsules that stand on the tray: the arches are laid
// out, the capsules keep their places and nothing is said about models off the tray.
void tst_DentalPanelWindow::layoutOfSelectedArchesLeavesTheRest()
{
    QFETCH(bool, flat);
    // Made before the widget, so it collects messages from the start; they are searched at the end
    // of the test.
    TrelScriptedDialogs dialogs;
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    QList<DentalPanelEntry> arches, capsules;
    // The arches start at x = -60, -20, 20 and 60, all at y = -30, apart from the row of capsules
    // at y = 50.
    for (int i = 0; i < 4; ++i)
        arches << add(dentalPanelArch(-60.0f + 40.0f * float(i), -30.0f));
    // x runs from -88 to 88 in steps of 16, for i = 0 to 11.
    for (int i = 0; i < 12; ++i) {
        auto capsule = TrelTestModels::cylinder(16, 4, 12);
        capsule->setValueUnit(QStringLiteral("millimeter"));
        capsule->setPosition(QVector3D(-88.0f + 16.0f * float(i), 50.0f, 0));
        capsules << add(capsule);
    }
    QList<TrelModelInstance *> chosen;
    for (const DentalPanelEntry &arch : std::as_const(arches))
        chosen << arch->instance.data();
    // Replaces whatever selection the additions left behind: only the four arches may take part in
    // the run, and the map of postures is checked against them.
    manager->selectInstances(chosen);
    // Filled in the order of the capsules, so the same index finds a capsule and its earlier pose
    // in the comparison below.
    QList<Pose> before;
    for (const DentalPanelEntry &capsule : std::as_const(capsules))
        before << poseOf(capsule);

    TrelDentalWin *win = panel();
    win->onSetModelType(1);
    m_widget->onChangeOperationMode(TrelOperationMode::DentalArrangement);
    m_widget->dentalTools()->onArragementCobtextConstruced();
    (flat ? win->radioH : win->radioV)->click();
    // Both spies have to exist before the click. The postures come before the end of the run, so
    // once the end is caught the map must already have been recorded, exactly once.
    QSignalSpy postures(m_widget->jobs().dentalArranger(),
                        &TrelDantalModlePosSeting::sig_posturesReady);
    QSignalSpy finished(m_widget->jobs().dentalArranger(),
                        &TrelDantalModlePosSeting::sig_finishArrangment);
    win->standBtn->click();
    QVERIFY(TrelTest::caught(finished, 60000));
    QCOMPARE(postures.size(), 1);
    const auto map = postures.first().first().value<TrelPostureMap>();
    // The size together with the lookups below proves that the keys are the four arches and
    // nothing else: a capsule in the map would make it five.
    QCOMPARE(map.size(), arches.size());
    for (const DentalPanelEntry &arch : std::as_const(arches))
        QVERIFY(map.contains(arch->instance.data()));
    // The new poses can reach the undo stack after the engine's signal, so this waits until there
    // is a step to undo.
    QTRY_VERIFY(manager->getUndoRedoStack()->canUndo());
    // Handles events still queued, so that a late move of a capsule would happen before the poses
    // are compared.
    QCoreApplication::processEvents();
    for (qsizetype i = 0; i < capsules.size(); ++i) {
        QCOMPARE(poseOf(capsules.at(i)).position, before.at(i).position);
        QCOMPARE(poseOf(capsules.at(i)).attitude, before.at(i).attitude);
    }
    // Other messages are allowed; only one whose text says that models do not fit fails the test,
    // and its text is then printed.
    for (const TrelMessageRequest &message : std::as_const(dialogs.messages))
        QVERIFY2(!message.text.contains(QStringLiteral("do not fit")), qPrintable(message.text));
}

// Direct aligners, tilted by the panel's angle: only the one selected arch is turned; the
// tray arrangement that follows moves the models but turns none of the others out of its
// plane.
void tst_DentalPanelWindow::tiltOfOneArchTurnsNoOther()
{
    TrelScriptedDialogs dialogs;
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    QList<DentalPanelEntry> arches;
    for (int i = 0; i < 4; ++i)
        arches << add(dentalPanelArch(-60.0f + 40.0f * float(i), -20.0f + 40.0f * float(i % 2)));
    // Only the first arch is selected, at (-60, -20). The others stand at (-20, 20), (20, -20) and
    // (60, 20).
    manager->selectInstances({arches.first()->instance.data()});
    QList<QQuaternion> before;
    for (const DentalPanelEntry &arch : std::as_const(arches))
        before << arch->instance->getAttitude();

    TrelDentalWin *win = panel();
    win->onSetModelType(4);
    m_widget->onChangeOperationMode(TrelOperationMode::DentalArrangement);
    m_widget->dentalTools()->onArragementCobtextConstruced();
    win->radioTitleAngle->click();
    // One click starts two stages, the engine's turn and then the tray arrangement. Both spies are
    // made beforehand because the second stage follows without the test doing anything.
    QSignalSpy rotated(m_widget->jobs().dentalArranger(),
                       &TrelDantalModlePosSeting::sig_finishRotateModel);
    QSignalSpy arranged(m_widget->jobs().modelLayout(), &TrelModelLayout::emitStartLayoutInstances);
    win->autoArrangeBtn->click();
    QVERIFY(TrelTest::caught(rotated, 60000));
    QVERIFY(TrelTest::caught(arranged, 60000));
    QTRY_VERIFY_WITH_TIMEOUT(win->autoArrangeBtn->isEnabled(), 10000);
    QCoreApplication::processEvents();
    // A fuzzy comparison, so rounding alone does not count as a turn.
    QVERIFY(!qFuzzyCompare(arches.first()->instance->getAttitude(), before.first()));
    // Starts at 1 to leave out the tilted arch. The attitudes of the others may change, so they
    // are not compared with the earlier ones.
    for (qsizetype i = 1; i < arches.size(); ++i) {
        // Turned about the vertical at most: the arch still lies on its base.
        const QVector3D up
            = arches.at(i)->instance->getAttitude().rotatedVector(QVector3D(0, 0, 1));
        // z is the cosine of the lean: 1 after a turn about the vertical, and 0.9999 at about 0.8
        // degrees. That leaves room for rounding but not for a tilt.
        QVERIFY2(up.z() > 0.9999f, qPrintable(QString::number(i)));
    }
}

void tst_DentalPanelWindow::inlayAndEditorModes()
{
    makeWidget();
    auto *inlay = m_widget->findChild<InlayGeneration *>();
    auto *editor = m_widget->findChild<DentalEditor *>();
    QVERIFY(inlay && editor);
    QVERIFY(inlay->isHidden());
    QVERIFY(editor->isHidden());
    bool inlayRow = false;
    for (const TrelWiringRecord::FrameRow &row : m_widget->wiring().frameRows())
        inlayRow = inlayRow || (row.group == 'I' && row.row == 1 && row.made);
    QVERIFY(inlayRow);

    // The inlay mode lists the models that are there when it starts.
    add(dentalPanelBox(0));
    m_widget->onChangeOperationMode(TrelOperationMode::Inlay);
    QVERIFY(inlay->isVisible());
    QCOMPARE(inlay->x(), 80);
    QCOMPARE(inlay->form().comboBox->count(), 1);
    m_widget->onChangeOperationMode(TrelOperationMode::Default);
    QVERIFY(inlay->isHidden());

    QSignalSpy plane(m_widget->meshTools(), &TrelMeshTools::referencePlaneAdjust);
    // Default to Default: the editor was not open, so this change must not send the signal.
    m_widget->onChangeOperationMode(TrelOperationMode::Default);
    QCOMPARE(plane.count(), 0); // only when the editor was shown
    m_widget->onChangeOperationMode(TrelOperationMode::DentalEditor);
    QVERIFY(editor->isVisible());
    m_widget->onChangeOperationMode(TrelOperationMode::Default);
    QVERIFY(editor->isHidden());
    // Opening and closing the editor together send one signal, with 0 as its argument.
    QCOMPARE(plane.count(), 1);
    QCOMPARE(plane.at(0).at(0).toInt(), 0);
}

// Subtracts one box from another through the tool button and the inlay panel. The result has to
// arrive as a third model in one undo step, with A and B left in place.
void tst_DentalPanelWindow::inlayButtonSubtractsBFromA()
{
    makeWidget();
    QPushButton *button = m_widget->toolButton(QStringLiteral("LeftToolInlayGeneration"));
    QVERIFY(button);
    QVERIFY(!button->toolTip().isEmpty());
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    // The test keeps its own shared pointers to A and B, so their addresses stay valid for the
    // comparisons after the undo and the removal.
    const QSharedPointer<TrelModelInstance> a = dentalPanelBox(0);
    add(a);
    // Called by hand for the first model. After the second one is added, the button has to follow
    // the number of models without such a call.
    m_widget->onHaveModel();
    // One model has nothing to subtract.
    QVERIFY(!button->isEnabled());
    // B overlaps the half x 4..8 of A.
    const QSharedPointer<TrelModelInstance> b = dentalPanelBox(4);
    add(b);
    QVERIFY(button->isEnabled());

    QUndoStack *stack = m_widget->undoRedoStack();
    // Counted after both boxes are in, so the difference below is the subtraction's alone.
    const int before = stack->count();
    button->click();
    QCOMPARE(m_widget->currentOperationMode(), TrelOperationMode::Inlay);
    auto *inlay = m_widget->findChild<InlayGeneration *>();
    QVERIFY(inlay && inlay->isVisible());
    QCOMPARE(inlay->form().comboBox->count(), 2);
    // The lists follow the order of adding, so 0 picks A and 1 picks B. A covers x 0 to 8 and B
    // covers 4 to 12, with equal y and z, which leaves x 0 to 4: 4 x 12 x 8 = 384.
    inlay->form().comboBox->setCurrentIndex(0);
    inlay->form().comboBox_2->setCurrentIndex(1);
    inlay->form().pushButton_2->click();
    // The subtraction may end after the click returns, so the third model is polled for. It is
    // appended, which is why last() finds it.
    QTRY_COMPARE_WITH_TIMEOUT(manager->getAllInstances().size(), 3, 30000);
    QCOMPARE(stack->count(), before + 1);
    TrelModelInstance *result = manager->getAllInstances().last();
    QVERIFY(result != a.data() && result != b.data());
    // A is 8 x 12 x 8; B takes half of it.
    QVERIFY2(std::abs(ToolWindowTest::worldVolume(result) - 384.0) < 0.5,
             qPrintable(QString::number(ToolWindowTest::worldVolume(result))));
    QVERIFY(!result->getNeedRepairTopoFlag());

    stack->undo();
    // Compares addresses and order: the undo takes away only the result and does not replace A or
    // B with copies.
    QCOMPARE(manager->getAllInstances(), (QList<TrelModelInstance *>{a.data(), b.data()}));
    // Removing one of two models takes the button away again.
    manager->removeInstanceEntry(b);
    QVERIFY(!button->isEnabled());
}

void tst_DentalPanelWindow::languageChangeReachesThePanel()
{
    makeWidget();
    TrelDentalWin *win = panel();
    QVERIFY(win);
    DentalPanelMarkingTranslator translator;
    // The panel took its texts before this, so a mark shows only on a text that is read again from
    // here on.
    QVERIFY(QCoreApplication::installTranslator(&translator));

    // The position panel's own refresh leaves the other panels alone.
    m_widget->retranslateUi(QStringLiteral("Position"));
    QCOMPARE(win->standBtn->text(), QStringLiteral("Apply"));
    m_widget->retranslateUi(QStringLiteral("ALL"));
    // The buttons keep the strings they were given, so the marks can still be read after the
    // translator is gone.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(win->standBtn->text(), QStringLiteral("~Apply"));
    QCOMPARE(win->radioLockRotate->text(), QStringLiteral("~Lock Orientation"));
    QCOMPARE(win->autoArrangeBtn->text(), QStringLiteral("~Auto Arrange"));
}

void tst_DentalPanelWindow::settingsNextTellsThePanelTheIndication()
{
    makeWidget();
    m_widget->changeState(TrelMainWidget::WorkFlowSetting);
    TrelDentalWin *win = panel();
    auto *indications = m_widget->settingsPage()->findChild<QListWidget *>(
        QStringLiteral("listWidget_model_type"));
    QVERIFY(win && indications);
    // The item is looked up by its tooltip, not by a fixed row; null afterwards means that the
    // list has no such indication.
    QListWidgetItem *aligner = nullptr;
    for (int row = 0; row < indications->count(); ++row)
        if (indications->item(row)->toolTip() == QLatin1String("Direct Aligner")) {
            indications->setCurrentRow(row);
            aligner = indications->item(row);
        }
    QVERIFY(aligner);
    // setCurrentRow() changes the current item but sends no itemClicked, so the click is announced
    // by hand.
    emit indications->itemClicked(aligner);
    QCOMPARE(win->modelType(), 4);

    // At start the page announces the remembered indication before the panel listens, so
    // the panel begins with the central widget's own type.
    win->showLayoutType(0);
    auto *next = m_widget->findChild<QPushButton *>(QStringLiteral("nextPrinterSetting"));
    QVERIFY(next);
    next->click();
    // The panel was put back to 0 just before, so this 4 can only have come with the click on the
    // next button.
    QCOMPARE(win->modelType(), 4);
    // Type 4 offers no flat orientation and no Apply, only the automatic arrangement. The settings
    // step is showing, so each button's own hidden flag is read, not its visibility.
    QVERIFY(win->radioH->isHidden());
    QVERIFY(win->standBtn->isHidden());
    QVERIFY(!win->autoArrangeBtn->isHidden());
}

TREL_TEST_WIDGETS_MAIN(tst_DentalPanelWindow)
#include "tst_dentalpanel_gl.moc"
