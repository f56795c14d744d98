/*
 * Drives a real main window through edits that put a new mesh in place of a model's and checks the
 * supports, the lift and the undo history afterwards. A typical test shows a window, stands the
 * arch on supports, records the scene state and the history index, runs one edit, waits for the
 * window to settle, then undoes the edit and compares with the record. The edits travel through
 * the data rows as Step functions, so one test body serves several tools. Models, supports and the
 * drilling helper live in singletons that outlast a window, and therefore have to be emptied
 * between rows.
 */
#include "../labels/LabelsTestFonts.h"
#include "../view/ViewTestScene.h"
#include "ArchScene.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "WindowFixture.h"

#include "labels/TrelFontProperty.h"
#include "labels/TrelText3dModelInstance.h"
#include "labels/ui/TrelFontWidget.h"
#include "meshfix/ui/TrelRepairModelWnd.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/ui/TrelDigHoleWidget.h"
#include "meshtools/ui/TrelSpliteView.h"
#include "scene/TrelConstants.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"
#include "workflow/TrelCopyUI.h"
#include "workflow/TrelMainWidget.h"
#include "workflow/TrelMeshTools.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace ReplaceUndoTest {

using namespace ArchScene;

// How far the arch stands above the tray on its supports.
constexpr float kLift = 4.0f;

// One thing a user does in the window, on the given model.
struct Step
{
    // Runs the step to its end, waiting included. A failed check inside it returns from the inner
    // function only, so the test has to ask QTest::currentTestFailed() before it goes on.
    std::function<void(TrelMainWidget &, TrelModelInstance *)> run;
};

// The scene's models without the text tool's preview letters.
QList<TrelModelInstance *> sceneModels(TrelModelInstanceManager *manager)
{
    // Leaving the letters out lets onlyModel() find a single model even while preview instances
    // are still in the manager's list.
    QList<TrelModelInstance *> models;
    for (TrelModelInstance *instance : manager->getAllInstances())
        if (instance->getName() != QLatin1String(Trel::NodeName::Letter)
            && instance->getName() != QLatin1String(Trel::NodeName::FontModel))
            models << instance;
    return models;
}

// Whether the window has taken the last job's result in and unlocked itself.
bool settled(TrelMainWidget &w)
{
    // All three signs are needed together: no model edit open, something to undo, and the Open
    // button enabled again. They can also hold before a job has begun, once an earlier step is on
    // the stack, so callers add a sign of their own, such as the old model having left the list or
    // the index having grown.
    return !w.getModelInstanceManager()->isModelEditOpen() && w.undoRedoStack()->canUndo()
           && w.toolButton(QStringLiteral("TopToolOpen"))->isEnabled();
}

int triangles(TrelModelInstance *model)
{
    // Three indices make one triangle, so 36 indices count as 12. A model without a mesh or
    // without an index array counts as 0.
    const TrelModelData *data = meshOf(model);
    return data && data->getIndexArray() ? int(data->getIndexArray()->size() / 3) : 0;
}

// The touch points of the model's supports, in any order.
QList<QVector3D> touchPoints(TrelMainWidget &w, TrelModelInstance *model)
{
    QList<QVector3D> points;
    const QSharedPointer<TrelSupportList> list
        = w.getSupportManager()->getSupportsByInstance(model);
    // A model that has no list of supports gives an empty result, the same as one whose pieces are
    // all of other types.
    if (!list)
        return points;
    for (const QSharedPointer<TrelSupportInstance> &piece : std::as_const(*list))
        if (piece && piece->treeRelation() && piece->treeRelation()->type == Node::SUPPORT_TOUCH)
            points << piece->treeRelation()->startPoint;
    // Ordered by x, then y, then z, so that two lists with the same points compare equal whatever
    // order the pieces were stored in: (1, 5, 0) comes before (2, 0, 0).
    std::sort(points.begin(), points.end(), [](const QVector3D &a, const QVector3D &b) {
        return std::make_tuple(a.x(), a.y(), a.z()) < std::make_tuple(b.x(), b.y(), b.z());
    });
    return points;
}

QPoint pixelOf(TrelWorldView *view, const QVector3D &world)
{
    // The mapped y counts up from the bottom while a widget's y counts down from the top, hence
    // the flip: in a view 600 pixels high a mapped y of 0 becomes row 599, and 599 becomes row 0.
    // Fractions are cut off, not rounded.
    const QVector3D w = view->obtainWorldViewTrayMVPWMatrix().map(world);
    return QPoint(int(w.x()), view->height() - 1 - int(w.y()));
}

// The label "CD" laid on the arch's top by the view and merged by a click, as a user does.
void mergeLabel(TrelMainWidget &w, TrelModelInstance *arch, bool raised)
{
    TrelWorldView *view = w.view();
    // The camera is set before the pixel is worked out, because pixelOf() maps through the view's
    // current matrix. Turning it afterwards would send the click to another point of the arch.
    view->privateData()->_camera->setAttitude(QQuaternion());
    w.onChangeOperationMode(TrelOperationMode::Text);
    emit w.textPanel()->sendRadioCheck(raised);
    view->onChangeFontProperty(
        TrelFontProperty{QStringLiteral("DejaVuSans.ttf"), QStringLiteral("CD"), 4, 1, 1});
    // Draws a frame at once, without waiting for the event loop, so that the pixel below is taken
    // after the new camera and text have been through a paint.
    view->grabFramebuffer();
    const QPoint top = pixelOf(view, QVector3D(0, 0, arch->getBoundingBox().zMax()));
    // The spy has to exist before the click, or a quick worker could send its signal unheard.
    QSignalSpy replaced(w.jobs().text3dWorker(),
                        &TrelText3dModelInstance::BoolOperateModelReplacing);
    ViewTest::hover(view, top);
    ViewTest::click(view, top);
    QTRY_COMPARE_WITH_TIMEOUT(replaced.size(), 1, 30000);
    // The worker's signal comes before the window takes its result in: on a busy machine the
    // window may still look settled with the arch in place.
    QTRY_VERIFY_WITH_TIMEOUT(
        !w.getModelInstanceManager()->getAllInstances().contains(arch) && settled(w), 30000);
    // Leaves the text tool, so that whatever the test does next starts from the default mode.
    w.onChangeOperationMode(TrelOperationMode::Default);
}

// The common start of both drilling helpers. On return the window is in drilling mode, or the test
// is already marked as failed.
void enterDrilling(TrelMainWidget &w, TrelModelInstance *model)
{
    w.getModelInstanceManager()->selectInstances({model});
    QPushButton *tool = w.toolButton(QStringLiteral("LeftToolBool"));
    // A disabled button ignores click(), so it is switched on here whatever the window itself has
    // decided.
    tool->setEnabled(true);
    tool->click();
    QCOMPARE(w.currentOperationMode(), int(TrelOperationMode::HoleDrilling));
}

// One mark on the top of the model, then the panel's Apply.
void drillApply(TrelMainWidget &w, TrelModelInstance *model, float x)
{
    enterDrilling(w, model);
    TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
    // The pick is set by hand in place of a mouse hit: a point at the given x on top of the
    // bounding box, with the normal straight up. Point and normal go in before replaceCutter(), so
    // that the cutter is renewed with both known.
    helper->setPickPoint(QVector3D(x, 0, model->getBoundingBox().zMax()));
    helper->setPickNormal(QVector3D(0, 0, 1));
    helper->replaceCutter();
    // The mark is announced through the view's own signal. The check on the Apply button below
    // does not wait, so the button has to be enabled by the time this line returns.
    emit w.view()->labelDigHolePos(model);
    auto *panel = w.findChild<TrelDigHoleWidget *>();
    auto *apply = panel->findChild<QPushButton *>(QStringLiteral("pushButton"));
    QVERIFY(apply->isEnabled());
    apply->click();
    // The old model's pointer is only looked up in the list and never followed, so the wait works
    // even if the model has been freed by then.
    QTRY_VERIFY_WITH_TIMEOUT(
        !w.getModelInstanceManager()->getAllInstances().contains(model) && settled(w), 30000);
}

// The view's own request: the cutter where it stands.
void drillAtCutter(TrelMainWidget &w, TrelModelInstance *model)
{
    enterDrilling(w, model);
    TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
    helper->setPickPoint(QVector3D(0, 0, model->getBoundingBox().zMax()));
    helper->setPickNormal(QVector3D(0, 0, 1));
    helper->replaceCutter();
    // No mark is announced and no button is pressed here. The view's handler is called directly,
    // which makes this a second way into drilling beside the one in drillApply().
    w.view()->onWigetButtonClickBoolDigHole(QVector3D());
    QTRY_VERIFY_WITH_TIMEOUT(
        !w.getModelInstanceManager()->getAllInstances().contains(model) && settled(w), 30000);
}

// The scene's state with its models in one order: a model that an undo brings back is
// listed after the others, as any model put into the scene.
ArchScene::SceneState sortedState(TrelMainWidget &w)
{
    ArchScene::SceneState state = ArchScene::SceneState::of(w);
    // Only the list of models is sorted, the rest of the state stays as recorded. With an arch and
    // its copy, undoing a drilling of the arch would list the copy first, and an unsorted
    // comparison would fail on the order alone.
    std::sort(state.models.begin(), state.models.end());
    return state;
}

TrelModelInstance *onlyModel(TrelMainWidget &w)
{
    const QList<TrelModelInstance *> models = sceneModels(w.getModelInstanceManager());
    // Null stands for an empty scene as well as for two or more models, so a test that verifies
    // the pointer has verified the count too.
    return models.size() == 1 ? models.first() : nullptr;
}

} // namespace ReplaceUndoTest

// Lets a data column hold a Step and QFETCH read it back. The macro specializes a Qt template, so
// it has to stand outside the namespace and ahead of the first column of this type.
Q_DECLARE_METATYPE(ReplaceUndoTest::Step)

// Edits that put a new mesh in place of a model's, on a dental arch that stands on its
// supports above the tray: the supports and the lift stay, and one Undo of the window gives
// the scene back as it was, whatever the session did before.
class tst_ReplaceUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void keepsSupportsAndLift_data();
    void keepsSupportsAndLift();
    void drillingIsOneStepWhateverCameBefore_data();
    void drillingIsOneStepWhateverCameBefore();
    void toolsNameTheSupportsTheyRemove_data();
    void toolsNameTheSupportsTheyRemove();
    void ctrlZInAFieldReachesTheScene();
    void fourFilesAreOneStep_data();
    void fourFilesAreOneStep();

private:
    // Shows a new window and stores it in m_widget, ready for drawing.
    void makeWidget();
    // The arch lifted on its supports, selected, as the history's first step.
    QSharedPointer<TrelModelInstance> liftedArch();
    // Filled by makeWidget() and dropped in cleanup(), so no window is carried from one row to the
    // next.
    std::unique_ptr<TrelMainWidget> m_widget;
    // Kept for the whole run: initTestCase() makes it once and cleanup() leaves it alone.
    std::unique_ptr<LabelsTest::FontFolder> m_fonts;
};

void tst_ReplaceUndo::initTestCase()
{
    TrelWindowFixture::prepare();
    m_fonts = std::make_unique<LabelsTest::FontFolder>();
    QVERIFY(m_fonts->isValid());
    // A failure here stops the whole run, because QtTest calls no test function after a failed
    // initTestCase(). The label rows would have no font to build letters from.
    QVERIFY2(
        !m_fonts->add(LabelsTest::dejaVuSansFile(), QStringLiteral("dejavusans.ttf")).isEmpty(),
        "fonts-dejavu-core is not installed");
}

void tst_ReplaceUndo::makeWidget()
{
    m_widget = TrelWindowFixture::shownWidget();
    QVERIFY(m_widget);
    m_widget->changeState(TrelMainWidget::WorkFlowDesign);
    TrelWorldView *view = m_widget->view();
    // The tests map points through the view and grab frames from it, so they start only when its
    // OpenGL context is there and valid.
    QVERIFY(QTest::qWaitFor([view] { return view->context() && view->context()->isValid(); }));
}

void tst_ReplaceUndo::cleanup()
{
    // QtTest calls this after each row, even a failed one, so leftovers of a broken edit go as
    // well. The singletons are emptied while the window still exists, and the window goes last.
    TrelBoolOperationHelper::GetInstance()->removeAllChildren();
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelSupportManager::getInstance()->releaseSupports();
    m_widget.reset();
}

QSharedPointer<TrelModelInstance> tst_ReplaceUndo::liftedArch()
{
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    const QSharedPointer<TrelModelInstance> arch = ArchScene::addArch(manager);
    // Added to the place addArch() chose: an arch whose bottom is at 0 ends with its bottom at 4.
    arch->setPosition(arch->getPosition() + QVector3D(0, 0, ReplaceUndoTest::kLift));
    // Marks the bounds as stale after the move and before the supports are given, so that later
    // readings of the box take in the new height.
    arch->dirtyBound();
    ArchScene::giveSupports(m_widget->getSupportManager(), arch.data());
    // This setting lives in a shared instance and cleanup() does not put it back. Tests that need
    // the supports come through here and set it again.
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_FULL);
    // The selection matters to callers: the drilling test takes its target from it and not from
    // the returned pointer.
    manager->selectInstances({arch.data()});
    return arch;
}

void tst_ReplaceUndo::keepsSupportsAndLift_data()
{
    QTest::addColumn<ReplaceUndoTest::Step>("edit");
    // Engraving and drilling take material away and still raise the count, because the walls of
    // the cut need triangles of their own.
    QTest::addColumn<bool>("addsTriangles");
    QTest::newRow("raised label") << ReplaceUndoTest::Step{
        [](TrelMainWidget &w, TrelModelInstance *arch) {
            ReplaceUndoTest::mergeLabel(w, arch, true);
        }} << true;
    QTest::newRow("engraved label")
        << ReplaceUndoTest::Step{[](TrelMainWidget &w, TrelModelInstance *arch) {
               ReplaceUndoTest::mergeLabel(w, arch, false);
           }}
        << true;
    QTest::newRow("drilling apply")
        << ReplaceUndoTest::Step{[](TrelMainWidget &w, TrelModelInstance *arch) {
               ReplaceUndoTest::drillApply(w, arch, 0);
           }}
        << true;
    QTest::newRow("drilling at the cutter")
        << ReplaceUndoTest::Step{[](TrelMainWidget &w, TrelModelInstance *arch) {
               ReplaceUndoTest::drillAtCutter(w, arch);
           }}
        << true;
}

void tst_ReplaceUndo::keepsSupportsAndLift()
{
    QFETCH(ReplaceUndoTest::Step, edit);
    QFETCH(bool, addsTriangles);
    makeWidget();
    // Holding this shared pointer keeps the arch readable after the edit has taken it out of the
    // scene. The triangle count and the height are read from it later.
    const QSharedPointer<TrelModelInstance> arch = liftedArch();
    const float lifted = arch->getBoundingBox().zMin();
    // QCOMPARE allows two floats a tiny relative difference, so rounding in the move does not fail
    // the check.
    QCOMPARE(lifted, ReplaceUndoTest::kLift);
    const QList<QVector3D> touches = ReplaceUndoTest::touchPoints(*m_widget, arch.data());
    // Makes sure there is something to lose: without this, two empty lists would later pass as
    // supports that were kept.
    QCOMPARE(touches.size(), 3);
    const ArchScene::SceneState before = ArchScene::SceneState::of(*m_widget);
    // Taken after the set-up, so that only the edit is counted. If the set-up left the index at 1,
    // the edit has to leave it at 2, with the mesh and the supports in one step.
    const int index = m_widget->undoRedoStack()->index();

    edit.run(*m_widget, arch.data());
    if (QTest::currentTestFailed())
        return;
    TrelModelInstance *result = ReplaceUndoTest::onlyModel(*m_widget);
    QVERIFY(result);
    // The arch is still held above, so its address cannot have been used again, and a different
    // pointer does mean a different instance.
    QVERIFY(result != arch.data());
    if (addsTriangles)
        QVERIFY(ReplaceUndoTest::triangles(result) > ReplaceUndoTest::triangles(arch.data()));
    // The result stands where the arch stood, on the arch's supports.
    QCOMPARE(result->getBoundingBox().zMin(), lifted);
    QCOMPARE(ReplaceUndoTest::touchPoints(*m_widget, result), touches);
    QCOMPARE(m_widget->undoRedoStack()->index(), index + 1);

    // The window's Undo, as the button, the menu and Ctrl+Z reach it.
    m_widget->on_undobtn_clicked();
    QCOMPARE(ArchScene::SceneState::of(*m_widget), before);
    QCOMPARE(arch->getBoundingBox().zMin(), lifted);
    m_widget->on_redobtn_clicked();
    // Pointers are compared, so Redo has to bring back the very instance the edit made and not an
    // equal new one.
    QCOMPARE(ReplaceUndoTest::onlyModel(*m_widget), result);
    QCOMPARE(ReplaceUndoTest::touchPoints(*m_widget, result), touches);
    // Going back a second time shows that the step survives a full round of undo and redo with its
    // supports.
    m_widget->on_undobtn_clicked();
    QCOMPARE(ArchScene::SceneState::of(*m_widget), before);
}

void tst_ReplaceUndo::drillingIsOneStepWhateverCameBefore_data()
{
    QTest::addColumn<ReplaceUndoTest::Step>("earlier");
    QTest::newRow("nothing") << ReplaceUndoTest::Step{[](TrelMainWidget &, TrelModelInstance *) {}};
    QTest::newRow("a move") << ReplaceUndoTest::Step{[](TrelMainWidget &w, TrelModelInstance *) {
        // The vector is a destination and not an offset, as the moveBy() helper of the Ctrl+Z test
        // shows: the model's centre goes to x = 5, y = 3.
        w.getModelInstanceManager()->updateMove(MoveCommand{QVector3D(5, 3, 0)});
    }};
    QTest::newRow("a selection click")
        << ReplaceUndoTest::Step{[](TrelMainWidget &w, TrelModelInstance *arch) {
               // The row ends with the same arch selected as before it, so only the way there
               // differs.
               w.getModelInstanceManager()->deselectAllInstances();
               w.getModelInstanceManager()->selectInstanceWithClear(arch);
           }};
    QTest::newRow("a label") << ReplaceUndoTest::Step{
        [](TrelMainWidget &w, TrelModelInstance *arch) {
            ReplaceUndoTest::mergeLabel(w, arch, true);
        }};
    QTest::newRow("two drillings")
        << ReplaceUndoTest::Step{[](TrelMainWidget &w, TrelModelInstance *arch) {
               ReplaceUndoTest::drillApply(w, arch, -6);
               // The first drilling has replaced the arch, so the second needs the model that came
               // out of it. With the old pointer the wait for the model to leave the list would
               // already be met before the job was done.
               ReplaceUndoTest::drillAtCutter(w, ReplaceUndoTest::onlyModel(w));
           }};
    QTest::newRow("a copy") << ReplaceUndoTest::Step{[](TrelMainWidget &w, TrelModelInstance *) {
        auto *copy = w.findChild<TrelCopyUI *>();
        copy->form().spinBox->setValue(1);
        copy->form().btn_Copy->click();
        // Two models are in the scene now. Picking the first one fixes which of them is drilled,
        // whatever the copying left selected.
        w.getModelInstanceManager()->selectInstanceWithClear(
            w.getModelInstanceManager()->getAllInstances().first());
    }};
}

void tst_ReplaceUndo::drillingIsOneStepWhateverCameBefore()
{
    QFETCH(ReplaceUndoTest::Step, earlier);
    makeWidget();
    const QSharedPointer<TrelModelInstance> arch = liftedArch();
    earlier.run(*m_widget, arch.data());
    if (QTest::currentTestFailed())
        return;
    // Ends any tool the earlier step left open, before the state is recorded.
    m_widget->onChangeOperationMode(TrelOperationMode::Default);
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    // value(0) gives null for an empty selection, so an earlier step that lost the selection fails
    // at the check below and does not read past the list.
    TrelModelInstance *target = manager->getSelectedInstance().value(0);
    QVERIFY(target);
    const ArchScene::SceneState before = ReplaceUndoTest::sortedState(*m_widget);
    const int index = m_widget->undoRedoStack()->index();

    // At x = 5 the hole lies apart from those at -6 and 0 that the row with two drillings has
    // already made.
    ReplaceUndoTest::drillApply(*m_widget, target, 5);
    if (QTest::currentTestFailed())
        return;
    // Guards the comparison at the end, which a drilling without effect would pass for free.
    QVERIFY(!(ReplaceUndoTest::sortedState(*m_widget) == before));
    // An undo stack at its limit drops its oldest command for a new one, so its index stops
    // growing. From index 3 the test expects 4, from index 8 it expects min(9, 8) = 8.
    QCOMPARE(m_widget->undoRedoStack()->index(), std::min(index + 1, 8));
    m_widget->on_undobtn_clicked();
    QCOMPARE(ReplaceUndoTest::sortedState(*m_widget), before);
}

void tst_ReplaceUndo::toolsNameTheSupportsTheyRemove_data()
{
    QTest::addColumn<ReplaceUndoTest::Step>("edit");
    QTest::newRow("split") << ReplaceUndoTest::Step{[](TrelMainWidget &w, TrelModelInstance *) {
        QPushButton *tool = w.toolButton(QStringLiteral("LeftToolSplit"));
        tool->setEnabled(true);
        tool->click();
        auto *panel = w.findChild<TrelSpliteView *>();
        panel->findChild<QRadioButton *>(QStringLiteral("radioButton_2"))->click();
        auto *z = panel->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBox_pos_z"));
        // The field may become usable only some time after the radio button's click, so it is
        // waited for. The cut button is treated the same way.
        QTRY_VERIFY(z->isEnabled());
        z->setValue(8);
        auto *cut = panel->findChild<QPushButton *>(QStringLiteral("_splitBtn"));
        QTRY_VERIFY(cut->isEnabled());
        // Read right before the click, because settled() may be true already from the set-up. Only
        // an index above this one shows that the cut itself has arrived.
        const int index = w.undoRedoStack()->index();
        cut->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.undoRedoStack()->index() > index && ReplaceUndoTest::settled(w),
                                 30000);
    }};
    QTest::newRow("repair model") << ReplaceUndoTest::Step{[](TrelMainWidget &w,
                                                              TrelModelInstance *arch) {
        // A hole, outside the history, for the repair to close.
        ArchScene::meshOf(arch)->setSelectFaceIndexs({0, 1, 2, 3, 4, 5}, false);
        ArchScene::meshOf(arch)->deleteAdgesRetopo();
        // The mesh was changed directly, without the model taking part, so the flag that it needs
        // repair is set by hand.
        arch->setNeedRepairTopoFlag(true);
        const int index = w.undoRedoStack()->index();
        // The panel's signal is sent as it stands, with no button pressed.
        emit w.findChild<TrelRepairModelWnd *>()->sigCGALRepairModel(0.0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(w.undoRedoStack()->index() > index && ReplaceUndoTest::settled(w),
                                 30000);
    }};
}

void tst_ReplaceUndo::toolsNameTheSupportsTheyRemove()
{
    QFETCH(ReplaceUndoTest::Step, edit);
    // Records the messages that the edit raises. It is made before the window, so that the first
    // one is not missed.
    TrelScriptedDialogs dialogs;
    makeWidget();
    const QSharedPointer<TrelModelInstance> arch = liftedArch();
    const ArchScene::SceneState before = ReplaceUndoTest::sortedState(*m_widget);
    edit.run(*m_widget, arch.data());
    if (QTest::currentTestFailed())
        return;
    // The message may come after the window has settled, hence the wait. It also shows that one
    // edit raises one message and not several.
    QTRY_COMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages.first().text.contains(QLatin1String("supports of arch were removed")),
             qPrintable(dialogs.messages.first().text));
    // As the message says, the undo brings them back.
    m_widget->on_undobtn_clicked();
    const ArchScene::SceneState after = ReplaceUndoTest::sortedState(*m_widget);
    // The parts are compared one by one, so a failure names the part that differs. Other parts of
    // the state do not count here.
    QCOMPARE(after.models, before.models);
    QCOMPARE(after.supports, before.supports);
    QCOMPARE(after.supportDigest, before.supportDigest);
}

void tst_ReplaceUndo::ctrlZInAFieldReachesTheScene()
{
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    const QSharedPointer<TrelModelInstance> arch = liftedArch();
    const QVector3D at = arch->getPosition();
    // updateMove() is given a destination, the middle of the box in x and y and its bottom in z,
    // so the offset is added to where the box stands now. A box from x = -20 to 20 moved by 5 is
    // sent to x = 5.
    const auto moveBy = [manager, &arch](const QVector3D &by) {
        const TrelBoundingBoxf box = arch->getBoundingBox();
        manager->updateMove(MoveCommand{
            QVector3D((box.xMin() + box.xMax()) / 2, (box.yMin() + box.yMax()) / 2, box.zMin())
            + by});
    };
    moveBy(QVector3D(5, 0, 0));
    QCOMPARE(arch->getPosition(), at + QVector3D(5, 0, 0));
    // A number field of a tool panel (the Position panel's), as Cut or Generate leave the
    // focus in one.
    QPushButton *tool = m_widget->toolButton(QStringLiteral("LeftToolMove"));
    tool->setEnabled(true);
    tool->click();
    QDoubleSpinBox *z = nullptr;
    // Takes the first field that a user could type into. Fields of panels that are not shown are
    // passed over, as they cannot hold the focus.
    for (QDoubleSpinBox *box : m_widget->findChildren<QDoubleSpinBox *>())
        if (box->isVisible() && box->isEnabled() && !box->isReadOnly()) {
            z = box;
            break;
        }
    QVERIFY(z);
    // QApplication::focusWidget() stays null while no window of the program is active, so the
    // window is activated before the field gets the focus.
    m_widget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_widget.get()));
    z->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), z);

    // Nothing typed: the scene's step goes back, and Ctrl+Y brings it again.
    QTest::keyClick(z, Qt::Key_Z, Qt::ControlModifier);
    // keyClick() delivers the key before it returns, so the position can be checked without
    // waiting.
    QCOMPARE(arch->getPosition(), at);
    QTest::keyClick(z, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(arch->getPosition(), at + QVector3D(5, 0, 0));

    // Typed into: the first Ctrl+Z takes the typing back, the next the scene's step.
    const QString shown = z->text();
    // With the whole text selected, the typing replaces it and does not join it.
    z->selectAll();
    QTest::keyClicks(z, QStringLiteral("12"));
    // Shows that the field took the keys. Otherwise the check that the old text is back would pass
    // with nothing typed.
    QVERIFY(z->text() != shown);
    QTest::keyClick(z, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(z->text(), shown);
    QCOMPARE(arch->getPosition(), at + QVector3D(5, 0, 0));
    QTest::keyClick(z, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(arch->getPosition(), at);

    // Typed into, then a step of the scene (as Cut takes one and hands the focus back):
    // the typing belongs to the step, so Ctrl+Z takes the step back.
    QTest::keyClicks(z, QStringLiteral("3"));
    moveBy(QVector3D(0, 4, 0));
    // If the move took the focus away, the key below would no longer test a field with typing in
    // it.
    QCOMPARE(QApplication::focusWidget(), z);
    QTest::keyClick(z, Qt::Key_Z, Qt::ControlModifier);
    // One key press was enough: the move by 4 is gone, and no press was spent on the typed 3.
    QCOMPARE(arch->getPosition(), at);
}

void tst_ReplaceUndo::fourFilesAreOneStep_data()
{
    QTest::addColumn<float>("edge");
    QTest::addColumn<bool>("open");
    // What the user answers to the repair offer (1 repair, 3 ignore; none asked for closed).
    QTest::addColumn<int>("answer");
    QTest::newRow("small cubes") << 10.0f << false << 0;
    // Too wide to be split by the tray's middle: laid out from a corner as a batch.
    QTest::newRow("wide cubes") << 45.0f << false << 0;
    // The two open rows differ in the answer alone, as a repaired import and an ignored one both
    // have to stay a single step.
    QTest::newRow("open meshes, repaired") << 10.0f << true << 1;
    QTest::newRow("open meshes, kept as they are") << 10.0f << true << 3;
}

void tst_ReplaceUndo::fourFilesAreOneStep()
{
    QFETCH(float, edge);
    QFETCH(bool, open);
    QFETCH(int, answer);
    TrelScriptedDialogs dialogs;
    // Queued before loading starts, since the offer comes up during it. A single answer is queued
    // for all four files, and 0 queues none.
    if (answer)
        dialogs.messageAnswers.enqueue(answer);
    makeWidget();
    // Deletes the files when the test function ends, so it has to live until loading is over.
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        const QString path
            = ViewTest::writeCube(dir.filePath(QStringLiteral("part%1.stl").arg(i)), edge);
        if (open) {
            // The last facet left out: a hole in the top.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
            file.close();
            const qsizetype last = lines.lastIndexOf(QStringLiteral("endsolid cube"));
            lines.remove(last - 7, 7);
            // The new text is shorter, so the file is emptied first and no end of the old text
            // remains.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(lines.join(QLatin1Char('\n')).toLatin1());
        }
        paths << path;
    }
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    QUndoStack *stack = m_widget->undoRedoStack();
    const int index = stack->index();
    m_widget->loadingFiles(paths, false);
    QTRY_COMPARE_WITH_TIMEOUT(manager->getAllInstances().size(), 4, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(ReplaceUndoTest::settled(*m_widget), 30000);
    // Nothing more comes after the models are in.
    QTest::qWait(300);
    // The waits above stop at the first moment that fits. This second look catches a model or a
    // history step that arrives late.
    QCOMPARE(manager->getAllInstances().size(), 4);
    QCOMPARE(stack->index(), index + 1);
    m_widget->on_undobtn_clicked();
    // If each file were a step of its own, one undo would still leave three models.
    QCOMPARE(manager->getAllInstances().size(), 0);
    m_widget->on_redobtn_clicked();
    QCOMPARE(manager->getAllInstances().size(), 4);
}

// The include below brings in moc's output, which is needed because the class with Q_OBJECT is
// declared in a source file and not in a header.
TREL_TEST_WIDGETS_MAIN(tst_ReplaceUndo)
#include "tst_replaceundo_gl.moc"
