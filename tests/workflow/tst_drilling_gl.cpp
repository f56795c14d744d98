/*
 * Drills holes in cubes through the main window and judges the outcome by mesh volume, by the
 * models the manager lists and by the undo stack. Each test builds a window and adds a cube; all
 * but the hollow chain then enter the drilling tool through its button. The cutter and the marks
 * are held by the shared TrelBoolOperationHelper, which belongs to another thread, so results are
 * polled with a timeout and not read straight after a request. State in that helper and in the
 * managers is not tied to one window, so cleanup() empties them between tests.
 */
#include "ToolWindowModels.h"
#include "TrelScriptedDialogs.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "WindowFixture.h"

#include "meshtools/TrelBoolModel.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/ui/TrelDigHoleWidget.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportManager.h"
#include "view/TrelWorldView.h"
#include "workflow/TrelMainWidget.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

// The caller keeps the returned pointer for the whole test: drilling takes the cube out of the
// manager's list, and the checks after an undo compare against this very object.
QSharedPointer<TrelModelInstance> drillingWindowCube(TrelModelInstanceManager *manager, float side)
{
    return ToolWindowTest::addBox(manager, QVector3D(side, side, side), QStringLiteral("cube"));
}

double drillingWindowVolume(TrelModelInstance *instance)
{
    return ToolWindowTest::worldVolume(instance);
}

// One 3 x 4 mm cylinder mark's volume inside the body (the 48-sided prism).
double drillingWindowHole()
{
    const QSharedPointer<TrelModelData> unit
        = TrelCutterResources::read(TrelCutterResources::cylinder);
    // Sums signed tetrahedra from the origin, a . (b x c) / 6 for each triangle. For a closed mesh
    // with consistent winding this is the enclosed volume, wherever the origin lies.
    double volume = 0;
    const QList<QVector3D> &v = *unit->getVertexArray();
    const QList<unsigned int> &f = *unit->getIndexArray();
    // Indices are taken three at a time; i + 2 < size leaves out an incomplete last triple, and an
    // empty list gives 0.
    for (qsizetype i = 0; i + 2 < f.size(); i += 3)
        volume += double(QVector3D::dotProduct(
                      v.at(f.at(i)), QVector3D::crossProduct(v.at(f.at(i + 1)), v.at(f.at(i + 2)))))
                  / 6.0;
    // Scaling by 3, 3 and 4 along the axes multiplies a volume by their product, so the result is
    // 36 times the unit mesh's volume.
    return volume * 3 * 3 * 4;
}

} // namespace

// Qt Test runs initTestCase() once and then the test slots in the order declared here, with
// cleanup() after each of them, even one that failed.
class tst_DrillingWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void marksAndApplyInTheWindow();
    void viewRequestDrillsAtTheCutter();
    void leavingDrillingClearsTheMarks();
    void failedDrillingWarns();
    void chainDrillsAfterTheHollow();

private:
    void makeWidget();
    // The drilling tool entered from its button, with the cube selected.
    TrelDigHoleWidget *enterDrilling(TrelModelInstance *model);
    // What the view does on a click over the model: the cutter at the point, then the mark.
    void clickAt(TrelModelInstance *model, const QVector3D &point);
    std::unique_ptr<TrelMainWidget> m_widget;
};

void tst_DrillingWindow::initTestCase()
{
    TrelWindowFixture::prepare();
}

void tst_DrillingWindow::makeWidget()
{
    m_widget = TrelWindowFixture::shownWidget();
    QVERIFY(m_widget);
}

// The window goes last, so the marks, models and supports are removed while it still exists.
// Anything left behind would show up in the next test's counts, such as getAllInstances().size().
void tst_DrillingWindow::cleanup()
{
    TrelBoolOperationHelper::GetInstance()->removeAllChildren();
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelSupportManager::getInstance()->releaseSupports();
    m_widget.reset();
}

// Returns null when the button is missing or the click did not lead to HoleDrilling, so callers
// check the result before using the panel.
TrelDigHoleWidget *tst_DrillingWindow::enterDrilling(TrelModelInstance *model)
{
    m_widget->getModelInstanceManager()->selectInstances({model});
    QPushButton *tool = m_widget->toolButton(QStringLiteral("LeftToolBool"));
    if (!tool)
        return nullptr;
    // click() does nothing on a disabled button, so the tool is enabled here whatever state the
    // window left it in.
    tool->setEnabled(true);
    tool->click();
    // findChild() also finds hidden widgets, so the panel's existence proves nothing; the mode
    // tells whether the tool was really entered.
    if (m_widget->currentOperationMode() != TrelOperationMode::HoleDrilling)
        return nullptr;
    return m_widget->findChild<TrelDigHoleWidget *>();
}

// No mouse event or picking takes part: the point is used as given, and with the normal fixed at
// +Z it has to lie on a top face, such as z = 20 on the 20 mm cube. The signal carries only the
// model, so the cutter must already be in place when it is emitted.
void tst_DrillingWindow::clickAt(TrelModelInstance *model, const QVector3D &point)
{
    TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
    helper->setPickPoint(point);
    helper->setPickNormal(QVector3D(0, 0, 1));
    helper->replaceCutter();
    emit m_widget->view()->labelDigHolePos(model);
}

void tst_DrillingWindow::marksAndApplyInTheWindow()
{
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    QUndoStack *stack = m_widget->undoRedoStack();
    const auto cube = drillingWindowCube(manager, 20);
    TrelDigHoleWidget *panel = enterDrilling(cube.data());
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    // The buttons are found by their object names in the form: pushButton applies the marks,
    // pushButton_3 takes one back. Without a mark, Apply stays disabled.
    auto *apply = panel->findChild<QPushButton *>(QStringLiteral("pushButton"));
    auto *removeLast = panel->findChild<QPushButton *>(QStringLiteral("pushButton_3"));
    QVERIFY(apply && removeLast);
    QVERIFY(!apply->isEnabled());

    TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
    // Since the helper lives on another thread, the click on Apply returns before the result is
    // in, and the waits below keep the event loop running until it arrives.
    QCOMPARE(helper->thread() == QThread::currentThread(), false);
    clickAt(cube.data(), QVector3D(5, 5, 20));
    clickAt(cube.data(), QVector3D(15, 5, 20));
    clickAt(cube.data(), QVector3D(10, 15, 20));
    QCOMPARE(helper->marks().size(), 3);
    QCOMPARE(helper->markGroup()->getNumChildren(), 3u);
    QVERIFY(apply->isEnabled());
    removeLast->click();
    QCOMPARE(helper->marks().size(), 2);

    const int before = stack->index();
    apply->click();
    QTRY_COMPARE_WITH_TIMEOUT(stack->index(), before + 1, 30000);
    // Clearing the marks is not part of the undo step, so it gets a wait of its own.
    QTRY_VERIFY(!helper->isHaveMarks());
    QVERIFY(!apply->isEnabled());
    const QList<TrelModelInstance *> models = manager->getAllInstances();
    QCOMPARE(models.size(), 1);
    // Drilling puts a new instance in the cube's place. The test still holds the cube, so its
    // address cannot have been reused and comparing pointers is reliable.
    QVERIFY(models.first() != cube.data());
    const double volume = drillingWindowVolume(models.first());
    // 20 x 20 x 20 = 8000, less two holes: three marks minus the one taken back. The centres are
    // at least 10 mm apart, more than a hole's 3 mm width, so the holes do not overlap and their
    // volumes simply add up.
    const double expected = 8000 - 2 * drillingWindowHole();
    // The relative tolerance of 1e-4 comes to about 0.8 cubic mm here, far less than one hole, so
    // a missing or extra hole cannot pass.
    QVERIFY2(std::abs(volume - expected) <= 1e-4 * expected, qPrintable(QString::number(volume)));
    // The drilled model stays where the cube stood.
    QVERIFY(std::abs(models.first()->getBoundingBox().xMin()) < 1e-3f);
    QVERIFY(std::abs(models.first()->getBoundingBox().zMin()) < 1e-3f);

    stack->undo();
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{cube.data()});
}

void tst_DrillingWindow::viewRequestDrillsAtTheCutter()
{
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    QUndoStack *stack = m_widget->undoRedoStack();
    const auto cube = drillingWindowCube(manager, 20);
    QVERIFY(enterDrilling(cube.data()));
    TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
    helper->setPickPoint(QVector3D(10, 10, 20));
    helper->setPickNormal(QVector3D(0, 0, 1));
    helper->replaceCutter();
    TrelWorldView *view = m_widget->view();
    QSignalSpy requests(view, &TrelWorldView::BoolDigHole);

    const int before = stack->index();
    // The null vector is not where the hole goes. Around (0, 0, 0) the cutter would meet only part
    // of the cube's corner, and the full hole volume expected below would not be reached.
    view->onWigetButtonClickBoolDigHole(QVector3D());
    QCOMPARE(requests.size(), 1);
    // The cutter alone, no mark: one hole, one step, recorded when the run has ended.
    QTRY_COMPARE_WITH_TIMEOUT(stack->index(), before + 1, 30000);
    QCOMPARE(manager->getAllInstances().size(), 1);
    TrelModelInstance *drilled = manager->getAllInstances().first();
    QVERIFY(drilled != cube.data());
    const double expected = 8000 - drillingWindowHole();
    QVERIFY2(std::abs(drillingWindowVolume(drilled) - expected) <= 1e-4 * expected,
             qPrintable(QString::number(drillingWindowVolume(drilled))));
    // The finish re-armed the view: the next request goes out again.
    QCOMPARE(manager->getSelectedInstance(), QList<TrelModelInstance *>{drilled});
    // About 8.5 mm from the first hole at (10, 10), so the two 3 mm wide cuts stay apart and the
    // second run has material to remove.
    helper->setPickPoint(QVector3D(4, 4, 20));
    helper->replaceCutter();
    view->onWigetButtonClickBoolDigHole(QVector3D());
    QCOMPARE(requests.size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(stack->index(), before + 2, 30000);
    // One undo for each request: first back to the model with one hole, then to the untouched
    // cube.
    stack->undo();
    stack->undo();
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{cube.data()});
}

void tst_DrillingWindow::leavingDrillingClearsTheMarks()
{
    makeWidget();
    const auto cube = drillingWindowCube(m_widget->getModelInstanceManager(), 20);
    TrelDigHoleWidget *panel = enterDrilling(cube.data());
    QVERIFY(panel);
    TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
    clickAt(cube.data(), QVector3D(5, 5, 20));
    // The tool's button again: back to the default mode, the panel and the marks go.
    m_widget->toolButton(QStringLiteral("LeftToolBool"))->click();
    QCOMPARE(m_widget->currentOperationMode(), TrelOperationMode::Default);
    QVERIFY(!panel->isVisible());
    QVERIFY(!helper->isHaveMarks());

    // A press in the view in another mode clears marks too.
    clickAt(cube.data(), QVector3D(5, 5, 20));
    // clickAt() emits the view's signal itself, so a mark is made even though the tool has been
    // left. The press below needs one to clear.
    QVERIFY(helper->isHaveMarks());
    QPushButton *move = m_widget->toolButton(QStringLiteral("LeftToolMove"));
    move->setEnabled(true);
    move->click();
    QCOMPARE(m_widget->currentOperationMode(), TrelOperationMode::Move);
    TrelWorldView *view = m_widget->view();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!helper->isHaveMarks());
}

void tst_DrillingWindow::failedDrillingWarns()
{
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    QUndoStack *stack = m_widget->undoRedoStack();
    // The mark swallows the whole of a 1 mm cube.
    const auto cube = drillingWindowCube(manager, 1);
    TrelDigHoleWidget *panel = enterDrilling(cube.data());
    QVERIFY(panel);
    // Seen from the centre of the top face, the corners are about 0.71 mm away, within the 1.5 mm
    // radius, and the 4 mm depth exceeds the 1 mm height, so nothing of the body remains.
    clickAt(cube.data(), QVector3D(0.5f, 0.5f, 1));
    // Has to exist before the click, so that the warning is recorded here and does not wait for a
    // user.
    TrelScriptedDialogs dialogs;
    // Nothing has been undone at this point, so a step pushed by the failed run would raise
    // count().
    const int before = stack->count();
    panel->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.messages.size(), 1, 30000);
    QCOMPARE(dialogs.messages.first().text,
             QStringLiteral("Failed to dig holes. Please try another position."));
    QTRY_VERIFY(!TrelBoolOperationHelper::GetInstance()->isHaveMarks());
    QCOMPARE(stack->count(), before);
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{cube.data()});
    // The cube is back in use unchanged, so the failed run must not leave it flagged for repair.
    QVERIFY(!cube->getNeedRepairTopoFlag());
}

void tst_DrillingWindow::chainDrillsAfterTheHollow()
{
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    QUndoStack *stack = m_widget->undoRedoStack();
    const auto cube = drillingWindowCube(manager, 20);
    TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
    // The spies are connected before the request, since a spy records only what is emitted after
    // its creation.
    QSignalSpy finished(helper, &TrelBoolOperationHelper::digHoleFinish);
    QSignalSpy split(helper, &TrelBoolOperationHelper::sig_unionSplite);
    QSignalSpy drilledSpy(helper, &TrelBoolOperationHelper::BoolOperateModelReplacing);
    const int before = stack->index();
    // Hollow with 2 mm walls, then a 3 mm bar through the floor wall along y = 10.
    emit m_widget->meshTools()->unionHollow(cube.data(), {true, true, false}, 2.0f, 3.0f,
                                            {QVector3D(0, 10, 0), QVector3D(20, 10, 0)});
    QVERIFY(TrelTest::caught(drilledSpy, 60000));
    // The second argument lists models. The single one in it is not the cube and soon leaves the
    // scene: it is the hollowed body that the drilling works on.
    const auto replaced = drilledSpy.first().at(1).value<QList<TrelModelInstance *>>();
    QCOMPARE(replaced.size(), 1);
    TrelModelInstance *hollowed = replaced.first();
    QVERIFY(hollowed != cube.data());
    QTRY_VERIFY(!manager->getAllInstances().contains(hollowed));
    QCOMPARE(manager->getAllInstances().size(), 1);
    TrelModelInstance *drilled = manager->getAllInstances().first();
    // Measured now, while the drilled model is in the scene; the hollow to compare it with returns
    // only after the undo.
    const double drilledVolume = drillingWindowVolume(drilled);
    // The chain ends with the drilling: no split, and the window comes back.
    QCOMPARE(split.size(), 0);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(helper->cutter().cutterScale.z(), 100.5f);

    // One step back gives the hollow without the bar's hole.
    stack->undo();
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{hollowed});
    // The margin of 1 cubic mm keeps rounding differences from passing as a hole.
    QVERIFY2(
        drilledVolume < drillingWindowVolume(hollowed) - 1,
        qPrintable(QStringLiteral("%1 %2").arg(drilledVolume).arg(drillingWindowVolume(hollowed))));
    // The number of steps the chain records is not assumed: undoing goes on until the index from
    // before the hollow is reached.
    while (stack->index() > before)
        stack->undo();
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{cube.data()});
}

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after the class.
TREL_TEST_WIDGETS_MAIN(tst_DrillingWindow)
#include "tst_drilling_gl.moc"
