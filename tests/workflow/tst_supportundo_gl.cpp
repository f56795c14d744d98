#include "ArchScene.h"
#include "TrelTestMain.h"
#include "WindowFixture.h"

#include "modelio/TrelSceneInfoManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelOperationMode.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QUndoStack>

#include <memory>

// Support editing through the window: the Supports step, a band selection, Delete, Apply, a
// click that adds a support, a head dragged onto the model and the window's Ctrl+Z and Ctrl+Y,
// with the raft checked at every step.

using namespace ArchScene;

namespace {

void mouse(QWidget *w, QEvent::Type type, const QPoint &at, Qt::MouseButton button,
           Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

QPoint pixelOf(TrelWorldView *view, const QVector3D &world)
{
    const QVector3D w = view->obtainWorldViewTrayMVPWMatrix().map(world);
    return QPoint(int(w.x()), view->height() - 1 - int(w.y()));
}

void hotKey(TrelMainWidget &widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier);
    widget.onHotKeyPressed(&event);
}

// Touch points of the supports within a millimetre of `at`: the pixel `at` falls in picks the
// surface a few tenths away.
int touchesNear(TrelMainWidget &widget, const QVector3D &at)
{
    int n = 0;
    for (TrelModelInstance *model : widget.getModelInstanceManager()->getAllInstances())
        for (const auto &piece :
             std::as_const(*widget.getSupportManager()->getSupportsByInstance(model))) {
            const NodePtr node = piece ? piece->treeRelation() : NodePtr();
            n += node && node->type == Node::SUPPORT_TOUCH
                 && (node->startPoint - at).length() < 1.0f;
        }
    return n;
}

} // namespace

class tst_SupportUndoWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void passingTheStepChangesNothing();
    void editApplyUndoRedo();
    void pressReleaseUndoRedo_data();
    void pressReleaseUndoRedo();

private:
    void makeWidget();
    std::unique_ptr<TrelMainWidget> m_widget;
};

void tst_SupportUndoWindow::initTestCase()
{
    TrelWindowFixture::prepare();
}

void tst_SupportUndoWindow::makeWidget()
{
    m_widget = TrelWindowFixture::shownWidget();
    QVERIFY(m_widget);
    const QSharedPointer<TrelModelInstance> arch = addArch(m_widget->getModelInstanceManager());
    // Raised by the Supports panel's model height, as a supported model stands.
    arch->setPosition(arch->getPosition() + QVector3D(0, 0, 4));
    arch->dirtyBound();
    giveSupports(m_widget->getSupportManager(), arch.data());
    // The raft as the current parameters make it, outside the history.
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_FULL);
    m_widget->getSupportManager()->generateAllSupportsBase();
    m_widget->undoRedoStack()->clear();
    Singleton<TrelSceneInfoManager>::getInstance()->doLoadSceneFinished();
}

void tst_SupportUndoWindow::cleanup()
{
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelSupportManager::getInstance()->releaseSupports();
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_LINEAR);
    m_widget.reset();
}

void tst_SupportUndoWindow::passingTheStepChangesNothing()
{
    makeWidget();
    QUndoStack *stack = m_widget->undoRedoStack();
    // The first entry takes the indication's support parameters, which may want another raft.
    m_widget->changeState(TrelMainWidget::WorkFlowSupport);
    Singleton<TrelSceneInfoManager>::getInstance()->doLoadSceneFinished();
    const SceneState before = SceneState::of(*m_widget);
    const int steps = stack->count();
    // BACK to the layout, NEXT into the Supports step again, on to slicing and BACK.
    for (int step : {TrelMainWidget::WorkFlowLayout, TrelMainWidget::WorkFlowSupport,
                     TrelMainWidget::WorkFlowSlice, TrelMainWidget::WorkFlowSupport}) {
        m_widget->changeState(step);
        QCOMPARE(SceneState::of(*m_widget), before);
        QCOMPARE(stack->count(), steps);
        QVERIFY(!Singleton<TrelSceneInfoManager>::getInstance()->isDirty());
    }
}

void tst_SupportUndoWindow::editApplyUndoRedo()
{
    makeWidget();
    QUndoStack *stack = m_widget->undoRedoStack();
    TrelSupportManager *supports = m_widget->getSupportManager();
    TrelWorldView *view = m_widget->view();
    m_widget->changeState(TrelMainWidget::WorkFlowSupport);
    auto *panel = m_widget->findChild<TrelSupportUIContainer *>();
    QVERIFY(panel);
    panel->onStartEditSupport();
    QCOMPARE(m_widget->currentOperationMode(), int(TrelOperationMode::SupportEdit));
    const SceneState start = SceneState::of(*m_widget);

    // A band round the post at x = 12 selects it, one step.
    const int steps = stack->count();
    const QPoint from = pixelOf(view, {7, -25, 0}), to = pixelOf(view, {17, -35, 0});
    mouse(view, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    int selected = 0;
    for (const auto &list : supports->selectedSupports())
        selected += list ? int(list->size()) : 0;
    QVERIFY2(selected > 0, "the band selected nothing");
    QCOMPARE(stack->count(), steps + 1);
    QCOMPARE(SceneState::of(*m_widget).raft, start.raft);

    // Delete takes it out; the raft stays until Apply.
    QTest::keyClick(view, Qt::Key_Delete);
    const SceneState deleted = SceneState::of(*m_widget);
    QCOMPARE(deleted.supports, start.supports - 5);
    QCOMPARE(deleted.raft, start.raft);

    // Apply rebuilds the raft without it, as a step of its own.
    panel->onEndEidtSupport();
    const SceneState applied = SceneState::of(*m_widget);
    QCOMPARE(applied.supports, deleted.supports);
    QVERIFY(applied.raft != deleted.raft);
    QCOMPARE(stack->count(), steps + 3);

    // Ctrl+Z: the raft the supports stood on before the apply; again: the support back.
    hotKey(*m_widget, Qt::Key_Z);
    QCOMPARE(SceneState::of(*m_widget), deleted);
    hotKey(*m_widget, Qt::Key_Z);
    const SceneState restored = SceneState::of(*m_widget);
    QCOMPARE(restored.supports, start.supports);
    QCOMPARE(restored.supportDigest, start.supportDigest);
    QCOMPARE(restored.raft, start.raft);
    // Ctrl+Y twice: deleted, then the rebuilt raft again.
    hotKey(*m_widget, Qt::Key_Y);
    QCOMPARE(SceneState::of(*m_widget), deleted);
    hotKey(*m_widget, Qt::Key_Y);
    QCOMPARE(SceneState::of(*m_widget), applied);
}

void tst_SupportUndoWindow::pressReleaseUndoRedo_data()
{
    // Where the left button goes down and comes up again, and the steps that makes: the arch's
    // underside is at z 4 and faces straight down; the post at x = 12 touches nothing at
    // (12, -30, 6), and the press on it selects it as a step of its own.
    QTest::addColumn<QVector3D>("press");
    QTest::addColumn<QVector3D>("release");
    QTest::addColumn<bool>("adds");
    QTest::addColumn<int>("steps");
    QTest::newRow("click on the underside adds a support")
        << QVector3D(12, -4, 4) << QVector3D(12, -4, 4) << true << 1;
    QTest::newRow("head dragged onto the underside")
        << QVector3D(12, -30, 6) << QVector3D(12, -4, 4) << false << 2;
}

void tst_SupportUndoWindow::pressReleaseUndoRedo()
{
    QFETCH(QVector3D, press);
    QFETCH(QVector3D, release);
    QFETCH(bool, adds);
    QFETCH(int, steps);
    makeWidget();
    QUndoStack *stack = m_widget->undoRedoStack();
    TrelWorldView *view = m_widget->view();
    m_widget->changeState(TrelMainWidget::WorkFlowSupport);
    auto *panel = m_widget->findChild<TrelSupportUIContainer *>();
    QVERIFY(panel);
    panel->onStartEditSupport();
    QCOMPARE(m_widget->currentOperationMode(), int(TrelOperationMode::SupportEdit));
    // From below and in front, near enough that a head is a few pixels wide.
    view->updateCameraDist(600);
    view->privateData()->_camera->setAttitude(QQuaternion::fromAxisAndAngle(1, 0, 0, 135));
    view->repaint();
    const SceneState start = SceneState::of(*m_widget);
    const int before = stack->count();
    QCOMPARE(touchesNear(*m_widget, release), 0);

    const QPoint from = pixelOf(view, press), to = pixelOf(view, release);
    mouse(view, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    if (from != to) {
        mouse(view, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    }
    mouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const SceneState edited = SceneState::of(*m_widget);
    QCOMPARE(touchesNear(*m_widget, release), 1);
    QCOMPARE(edited.supports > start.supports, adds);
    if (!adds)
        QCOMPARE(edited.supports, start.supports);
    // The raft waits for Apply.
    QCOMPARE(edited.raft, start.raft);
    QCOMPARE(stack->count(), before + steps);

    // The first Ctrl+Z already gives the supports back; a selection step undoes to the same.
    for (int i = 0; i < steps; ++i) {
        hotKey(*m_widget, Qt::Key_Z);
        QCOMPARE(SceneState::of(*m_widget), start);
    }
    for (int i = 1; i <= steps; ++i) {
        hotKey(*m_widget, Qt::Key_Y);
        QCOMPARE(SceneState::of(*m_widget), i == steps ? edited : start);
    }
    QCOMPARE(stack->count(), before + steps);
}

TREL_TEST_WIDGETS_MAIN(tst_SupportUndoWindow)
#include "tst_supportundo_gl.moc"
