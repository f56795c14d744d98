/*
 * Applies a table of edits to a dental arch with supports and compares snapshots of the scene
 * around undo and redo. A row's prepare function shapes the scene before the first snapshot; its
 * edit function may return only when the change is complete, because the second snapshot follows
 * at once. One shared body then checks that something changed, that it took a single step and that
 * undo and redo reproduce the snapshots. A separate test asks for an undo while a repair is
 * running, and for a repair with nothing selected.
 */
#include "ArchScene.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "WindowFixture.h"

#include "dental/TrelGumLineManager.h"
#include "meshfix/ui/TrelRepairModelWnd.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "modelio/TrelSceneInfoManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportPieceBuilder.h"
#include "support/TrelSupportTreeData.h"
#include "view/TrelWorldView.h"
#include "workflow/TrelCopyUI.h"
#include "workflow/TrelDentalTools.h"
#include "workflow/TrelMainWidget.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QSurfaceFormat>
#include <QUndoStack>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

// Every edit of a model in place, on a dental arch with supports and a raft, through the
// window's own wiring: one undo gives back exactly the scene before it, one redo the scene
// after it.

namespace {

using namespace ArchScene;

// The selection is made by corner, three to a triangle: triangle 2 stands for corners 6, 7 and 8.
// The numbers given must exist in the mesh.
void markTriangles(TrelModelInstance *model, const QList<int> &triangles)
{
    QList<int> corners;
    for (int t : triangles)
        corners << 3 * t << 3 * t + 1 << 3 * t + 2;
    meshOf(model)->setSelectFaceIndexs(corners, false);
}

// A repair keeps the model edit open from its request until its result is in, so a closed edit
// means that undo is accepted again.
bool sceneSettled(TrelMainWidget &widget)
{
    return !widget.getModelInstanceManager()->isModelEditOpen();
}

} // namespace

class tst_EditUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    // Qt Test finds the table by the _data suffix and runs the body once for each row, with
    // cleanup() after each, so every row starts with a new window and an empty scene.
    void oneUndoGivesTheSceneBack_data();
    void oneUndoGivesTheSceneBack();
    void undoWaitsForTheJob();

private:
    void makeWidget();
    std::unique_ptr<TrelMainWidget> m_widget;
    // The repair names the supports it removes in a message; answered here.
    TrelScriptedDialogs m_dialogs;
};

void tst_EditUndo::initTestCase()
{
    TrelWindowFixture::prepare();
}

void tst_EditUndo::makeWidget()
{
    m_widget = TrelWindowFixture::shownWidget();
    QVERIFY(m_widget);
}

// The support parameters are shared between rows as well. The rows switch the base style, so it is
// set back here and no row depends on which one ran before it.
void tst_EditUndo::cleanup()
{
    TrelBoolOperationHelper::GetInstance()->removeAllChildren();
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelSupportManager::getInstance()->releaseSupports();
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_LINEAR);
    m_widget.reset();
}

using Edit = std::function<void(TrelMainWidget &, TrelModelInstance *)>;
// QTest::addColumn() and QFETCH pass values by metatype, which a std::function has to be declared
// for. The macro belongs at global scope.
Q_DECLARE_METATYPE(Edit)

void tst_EditUndo::oneUndoGivesTheSceneBack_data()
{
    QTest::addColumn<Edit>("prepare");
    QTest::addColumn<Edit>("edit");
    // True where the edit must alter meshes or models, false where both must stay as they were and
    // only other parts of the scene, such as the supports, may differ.
    QTest::addColumn<bool>("changesModels");

    const Edit nothing = [](TrelMainWidget &, TrelModelInstance *) {};
    // The marks are part of what the undo gives back: made before, they come back marked.
    QTest::newRow("trimming delete") << Edit([](TrelMainWidget &, TrelModelInstance *arch) {
        markTriangles(arch, {0, 1, 2, 3});
    }) << Edit([](TrelMainWidget &w, TrelModelInstance *) {
        w.view()->deleteSelectModelTrangleFace();
    }) << true;
    // A hole, outside the history, for the repair to close.
    const Edit hole = [](TrelMainWidget &, TrelModelInstance *arch) {
        // Triangles 0 and 1 are removed directly on the mesh, with no undo step. As this runs in
        // prepare, the open hole belongs to the scene that the undo has to give back.
        markTriangles(arch, {0, 1});
        meshOf(arch)->deleteAdgesRetopo();
        arch->setNeedRepairTopoFlag(true);
    };
    QTest::newRow("repair model") << hole << Edit([](TrelMainWidget &w, TrelModelInstance *) {
        // The repair finishes some time after the signal, so the lambda waits for the stack to
        // move on. When QTRY_VERIFY fails it leaves only this lambda, which is why the body asks
        // currentTestFailed() afterwards.
        const int index = w.undoRedoStack()->index();
        emit w.findChild<TrelRepairModelWnd *>()->sigCGALRepairModel(0.0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(w.undoRedoStack()->index() > index, 30000);
    }) << true;
    // A stroke of the editor's brush over the arch's top, press to release.
    QTest::newRow("bump stroke") << nothing << Edit([](TrelMainWidget &w, TrelModelInstance *) {
        w.onChangeOperationMode(TrelOperationMode::DentalEditor);
        TrelWorldView *view = w.view();
        view->onOperationModeChanged(TrelOperationMode::DentalEditor);
        view->OnSetIfSelectFace(false);
        view->OnSetSelectAreaDiam(4.0f);
        view->OnLevelModelInTriangle(1.0f);
        const QVector3D at = view->obtainWorldViewTrayMVPWMatrix().map(QVector3D(0, 0, 8));
        // The matrix maps to pixels with y counted upwards, while widget coordinates count
        // downwards. In a view 600 pixels high, a mapped y of 100 becomes 600 - 1 - 100 = 499.
        const QPoint start(int(at.x()), view->height() - 1 - int(at.y()));
        QTest::mousePress(view, Qt::LeftButton, {}, start);
        for (int dx = 1; dx <= 4; ++dx) {
            const QPointF p = start + QPoint(dx, 0);
            // A drag move changes no button but has the left one held, hence NoButton followed by
            // LeftButton. sendEvent() delivers at once, so the four moves are handled before the
            // release.
            QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, start + QPoint(4, 0));
    }) << true;
    QTest::newRow("editor gap fill") << Edit([](TrelMainWidget &w, TrelModelInstance *arch) {
        w.view()->OnSetIfSelectFace(true);
        markTriangles(arch, {0, 1});
    }) << Edit([](TrelMainWidget &w, TrelModelInstance *) {
        w.view()->OnRepairModelWithHole();
        // The filling runs on after the call, and a snapshot taken before its end would miss the
        // change.
        QTRY_VERIFY_WITH_TIMEOUT(!w.view()->holeFillRunning(), 30000);
    }) << true;
    QTest::newRow("scan levelling") << nothing << Edit([](TrelMainWidget &w, TrelModelInstance *) {
        TrelGumLineManager *lines = w.view()->getGumLineManager();
        // A plane tilted against the tray through three points of the top.
        lines->m_pickedPoints = {QVector3D(-20, -20, 8), QVector3D(20, -20, 8), QVector3D(0, 4, 6)};
        // The points drop 2 mm in z over 24 mm in y, so the plane leans by atan(2 / 24), about 4.8
        // degrees. With three points at equal height there would be nothing to level, and the body
        // rejects an edit without effect.
        w.view()->onAffirmAdjustReferencePlane();
    }) << true;
    QTest::newRow("appliance tilt")
        << nothing << Edit([](TrelMainWidget &w, TrelModelInstance *arch) {
               // The finished pose is handed straight to the slot that receives it: 3 mm higher
               // and turned 30 degrees about X.
               QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>> poses;
               poses.insert(arch, {arch->getPosition() + QVector3D(0, 0, 3),
                                   QQuaternion::fromAxisAndAngle(1, 0, 0, 30)});
               w.dentalTools()->onDentalPosturesReady(poses);
           })
        << true;
    QTest::newRow("drilling") << nothing << Edit([](TrelMainWidget &w, TrelModelInstance *arch) {
        QPushButton *tool = w.toolButton(QStringLiteral("LeftToolBool"));
        tool->setEnabled(true);
        tool->click();
        QCOMPARE(w.currentOperationMode(), int(TrelOperationMode::HoleDrilling));
        TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
        helper->setPickPoint(QVector3D(0, 0, 8));
        helper->setPickNormal(QVector3D(0, 0, 1));
        helper->replaceCutter();
        TrelModelInstanceManager *manager = w.getModelInstanceManager();
        const int index = w.undoRedoStack()->index();
        w.view()->onWigetButtonClickBoolDigHole(QVector3D());
        // Both conditions are needed: the arch must have been replaced and the step recorded
        // before the second snapshot is taken.
        QTRY_VERIFY_WITH_TIMEOUT(!manager->getAllInstances().contains(arch)
                                     && w.undoRedoStack()->index() > index,
                                 30000);
        // The finish's selection follows on the same queue.
        QTRY_COMPARE(manager->getSelectedInstance().size(), 1);
    }) << true;
    QTest::newRow("copy of 8") << nothing << Edit([](TrelMainWidget &w, TrelModelInstance *) {
        auto *copy = w.findChild<TrelCopyUI *>();
        copy->form().spinBox->setValue(8);
        copy->form().btn_Copy->click();
        // Eight copies and the arch itself make nine.
        QCOMPARE(w.getModelInstanceManager()->getAllInstances().size(), 9);
    }) << true;
    // The support gone at x = 20, then Apply: the raft is rebuilt without it.
    const Edit deleteOne = [](TrelMainWidget &w, TrelModelInstance *arch) {
        TrelSupportManager *supports = w.getSupportManager();
        supports->startEditSupport();
        // Takes the first touch support with x above 10 and stops there, so exactly one is
        // selected for deletion. as_const keeps the loop from detaching the shared Qt container.
        for (const auto &piece : std::as_const(*supports->getSupportsByInstance(arch)))
            if (piece->treeRelation()->type == Node::SUPPORT_TOUCH
                && piece->treeRelation()->startPoint.x() > 10) {
                supports->onSelectedSupport(piece.data());
                break;
            }
        supports->onDeletedSelectedSupportInstance();
    };
    // The deletion happens in prepare, so the scene to return to already lacks the support, and
    // only the Apply is measured.
    QTest::newRow("apply after a delete")
        << deleteOne << Edit([](TrelMainWidget &w, TrelModelInstance *) {
               TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_FULL);
               w.getSupportManager()->applyEditSupport();
           })
        << false;
    // The body leaves the style at BASE_FULL, so this row switches it to BASE_LINEAR before
    // applying.
    QTest::newRow("raft preset") << nothing << Edit([](TrelMainWidget &w, TrelModelInstance *) {
        TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_LINEAR);
        w.getSupportManager()->applyEditSupport();
    }) << false;
}

void tst_EditUndo::oneUndoGivesTheSceneBack()
{
    QFETCH(Edit, prepare);
    QFETCH(Edit, edit);
    QFETCH(bool, changesModels);
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    QUndoStack *stack = m_widget->undoRedoStack();
    const QSharedPointer<TrelModelInstance> arch = addArch(manager);
    giveSupports(m_widget->getSupportManager(), arch.data());
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_FULL);
    manager->selectInstances({arch.data()});
    prepare(*m_widget, arch.data());
    // A failed check inside prepare or edit ends only that function. Without this return the body
    // would go on with a half-made scene.
    if (QTest::currentTestFailed())
        return;
    TrelSceneInfoManager *info = Singleton<TrelSceneInfoManager>::getInstance();
    // Reported after the set-up, so that isDirty() further down answers for the edit and not for
    // adding the arch and its supports.
    info->doLoadSceneFinished();

    // Taken after prepare, so marks, holes or deleted supports made there must still be present
    // after the undo.
    const SceneState before = SceneState::of(*m_widget);
    const int index = stack->index();
    edit(*m_widget, arch.data());
    if (QTest::currentTestFailed())
        return;
    const SceneState after = SceneState::of(*m_widget);
    // Guards against an empty pass: if the edit did nothing, both snapshots would be equal and
    // every undo check would hold.
    QVERIFY2(!(after == before), "the edit changed nothing");
    QCOMPARE(after.meshes != before.meshes || after.models != before.models, changesModels);
    // One step, whatever the edit did.
    QCOMPARE(stack->index(), std::min(index + 1, stack->undoLimit()));
    QVERIFY(info->isDirty());

    stack->undo();
    QCOMPARE(SceneState::of(*m_widget), before);
    stack->redo();
    QCOMPARE(SceneState::of(*m_widget), after);
    // The second undo shows that the redo left a step that can be taken back again.
    stack->undo();
    QCOMPARE(SceneState::of(*m_widget), before);
}

void tst_EditUndo::undoWaitsForTheJob()
{
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    QUndoStack *stack = m_widget->undoRedoStack();
    const QSharedPointer<TrelModelInstance> arch = addArch(manager);
    giveSupports(m_widget->getSupportManager(), arch.data());
    manager->selectInstances({arch.data()});
    markTriangles(arch.data(), {0, 1});
    meshOf(arch.data())->deleteAdgesRetopo();
    const SceneState before = SceneState::of(*m_widget);
    const int index = stack->index();
    // While the repair runs, neither the buttons' undo nor the keys' take anything back.
    emit m_widget->findChild<TrelRepairModelWnd *>()->sigCGALRepairModel(0.0, 0);
    // The edit is open as soon as the signal returns, before the event loop has run, so there is
    // no gap in which an undo could slip through.
    QVERIFY(manager->isModelEditOpen());
    QVERIFY(!manager->undo());
    m_widget->on_undobtn_clicked();
    QVERIFY(manager->isModelEditOpen());
    QTRY_VERIFY_WITH_TIMEOUT(sceneSettled(*m_widget), 30000);
    // Exactly one step more: the two refused undos neither removed anything nor took effect later.
    QCOMPARE(stack->index(), index + 1);
    QVERIFY(manager->undo());
    QCOMPARE(SceneState::of(*m_widget), before);

    // A request that changes nothing (no model selected) leaves no step behind.
    manager->deselectAllInstances();
    // Both numbers are needed. The undo above left a step to redo, and a push would discard it:
    // from count 1 and index 0 the stack would go to count 1 and index 1, so the count alone would
    // not show the new step.
    const int settled = stack->count();
    const int at = stack->index();
    emit m_widget->findChild<TrelRepairModelWnd *>()->sigCGALRepairModel(0.0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(sceneSettled(*m_widget), 30000);
    QCOMPARE(stack->count(), settled);
    QCOMPARE(stack->index(), at);
    // The deselection came after the snapshot was taken, so only the meshes are compared here.
    QCOMPARE(SceneState::of(*m_widget).meshes, before.meshes);
}

TREL_TEST_WIDGETS_MAIN(tst_EditUndo)
#include "tst_editundo_gl.moc"
