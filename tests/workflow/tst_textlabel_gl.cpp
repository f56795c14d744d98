/*
 * Drives the text tool through a real main window: a model goes into the scene, the mode is
 * switched to text, and hover and click are sent at a pixel computed from a world point. The click
 * either starts a merge on the text worker's thread, whose result comes back as signals and an
 * undo step, or is refused with a dialog before the merge is asked for. The scene and support
 * managers are shared singletons, so cleanup empties them between tests. Each test builds its
 * window with makeWidget and then waits on signals or state, since the worker answers from another
 * thread.
 */
#include "../labels/LabelsTestFonts.h"
#include "../view/SurfaceTestMeshes.h"
#include "../view/ViewTestScene.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "modelio/TrelModelLoader.h"

#include "labels/TrelFontProperty.h"
#include "labels/TrelText3dModelInstance.h"
#include "labels/ui/TrelFontWidget.h"
#include "scene/TrelConstants.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "support/TrelSupportManager.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"
#include "workflow/RightTools.h"
#include "workflow/TrelMainWidget.h"
#include "workflow/TrelWorkFlowWidget.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QUndoStack>

#include <memory>

namespace {

// Counts triangles as a third of the index array's length, so a cube with 36 indices gives 12. A
// null instance, a first child that is no model data and a mesh without indices give 0, which lets
// the callers compare counts without checking for null first.
int labelTriangles(TrelModelInstance *instance)
{
    const auto *mesh
        = instance ? dynamic_cast<const TrelModelData *>(instance->getChild(0).data()) : nullptr;
    return mesh && mesh->getIndexArray() ? int(mesh->getIndexArray()->size() / 3) : 0;
}

// A cube of the edge read by the real loader, standing on the tray centred at the origin.
TrelModelInstance *labelCube(TrelModelInstanceManager *manager, const QString &path, float edge)
{
    TrelModelLoader loader;
    QSignalSpy finished(&loader, &TrelModelLoader::loadModelFinished);
    // The spy is read right after this call with no event loop in between, so the loader has to
    // report before loadModels returns. A count other than one is treated as a failed load and
    // gives null.
    loader.loadModels({ViewTest::writeCube(path, edge)}, false);
    if (finished.size() != 1)
        return nullptr;
    const auto info = finished.at(0).at(0).value<TrelModelLoader::ModelInfo>();
    if (info._instanceItems.isEmpty())
        return nullptr;
    QSharedPointer<TrelModelInstance> instance = info._instanceItems.first()._instance;
    instance->setPosition(QVector3D(0, 0, 0));
    // The position is set to the origin before the floor visitor runs, so the visitor works from a
    // known place. The tests rely on the outcome: a cube of edge 30 has its top face at z 30.
    TrelFloorInstanceVistor floor;
    instance->accept(floor);
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = instance;
    entry->filePath = path;
    // The local shared pointer ends with this function, so the raw pointer returned below depends
    // on the entry handed over here to keep the model alive.
    manager->addInstanceEntryListWithoutLocation({entry});
    manager->deselectAllInstances();
    return instance.data();
}

// The scene's models without the view's preview letters.
QList<TrelModelInstance *> labelModels(TrelModelInstanceManager *manager)
{
    QList<TrelModelInstance *> models;
    // The text mode puts its preview letters into the same manager as the real models, so they are
    // told apart by node name. Without this filter a count of one model would fail as soon as a
    // letter is shown.
    for (TrelModelInstance *instance : manager->getAllInstances())
        if (instance->getName() != QLatin1String(Trel::NodeName::Letter)
            && instance->getName() != QLatin1String(Trel::NodeName::FontModel))
            models << instance;
    return models;
}

// Turns a world point into the widget pixel to hover or click. The matrix gives window coordinates
// with y counted from the bottom, while Qt counts from the top, so y is flipped: in a view 700
// high, y 0 becomes row 699.
QPoint labelPixel(TrelWorldView *view, const QVector3D &world)
{
    const QVector3D w = view->obtainWorldViewTrayMVPWMatrix().map(world);
    return QPoint(int(w.x()), view->height() - 1 - int(w.y()));
}

} // namespace

// The text tool in the window: letters laid on a model by the view, a click, and the
// label merged by the worker on its tool thread into the model, as one undo step.
class tst_TextLabelWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void workerRunsFirstOnItsThread();
    void clickMergesTheLabel_data();
    void clickMergesTheLabel();
    void longLabelIsRefusedAtOnce();

private:
    void makeWidget();
    std::unique_ptr<TrelMainWidget> m_widget;
};

void tst_TextLabelWindow::initTestCase()
{
    // The default surface format is read when an OpenGL widget is created, so the depth size has
    // to be set here, before the first window is made.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

void tst_TextLabelWindow::makeWidget()
{
    m_widget = std::make_unique<TrelMainWidget>();
    m_widget->init();
    m_widget->changeState(TrelMainWidget::WorkFlowDesign);
    m_widget->resize(1024, 700);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    TrelWorldView *view = m_widget->view();
    // A context exists only after the view has been shown, and the tests grab the framebuffer and
    // use the view's matrix straight away, so the helper returns only once the context is valid.
    QVERIFY(QTest::qWaitFor([view] { return view->context() && view->context()->isValid(); }));
}

void tst_TextLabelWindow::cleanup()
{
    // The scene is emptied while the window still exists. When a test has already closed the
    // window, m_widget is null here and the reset does nothing.
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelSupportManager::getInstance()->releaseSupports();
    m_widget.reset();
}

void tst_TextLabelWindow::workerRunsFirstOnItsThread()
{
    makeWidget();
    auto *text = m_widget->findChild<TrelText3dModelInstance *>();
    // Not a child of the window: it lives on its own thread, the first of the list.
    QVERIFY(!text);
    // The order of the list matters as well as its length: the text worker has to sit on the first
    // thread and the mesh worker on the second.
    const QList<QThread *> threads = m_widget->jobs().toolThreads();
    QCOMPARE(threads.size(), 5);
    for (QThread *thread : threads)
        QVERIFY(thread->isRunning());
    QVERIFY(m_widget->jobs().text3dWorker());
    QCOMPARE(m_widget->jobs().text3dWorker()->thread(), threads.first());
    QCOMPARE(m_widget->jobs().meshWorker()->thread(), threads.at(1));
}

void tst_TextLabelWindow::clickMergesTheLabel_data()
{
    QTest::addColumn<bool>("raised");
    QTest::addColumn<bool>("closeDuringMerge");
    QTest::newRow("raised") << true << false;
    QTest::newRow("engraved") << false << false;
    QTest::newRow("window closed during the merge") << true << true;
}

void tst_TextLabelWindow::clickMergesTheLabel()
{
    QFETCH(bool, raised);
    QFETCH(bool, closeDuringMerge);
    LabelsTest::FontFolder fonts;
    QVERIFY(fonts.isValid());
    // The add call gives an empty result when the font file could not be added, and the test stops
    // here rather than going on to merge a label without its font.
    QVERIFY2(!fonts.add(LabelsTest::dejaVuSansFile(), QStringLiteral("dejavusans.ttf")).isEmpty(),
             "fonts-dejavu-core is not installed");
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    QUndoStack *stack = m_widget->undoRedoStack();
    QTemporaryDir dir;
    TrelModelInstance *cube = labelCube(manager, dir.filePath(QStringLiteral("cube.stl")), 30);
    QVERIFY(cube);
    const int cubeTriangles = labelTriangles(cube);
    QCOMPARE(cubeTriangles, 12);
    TrelWorldView *view = m_widget->view();
    // The identity attitude fixes the camera, so the world points chosen below fall on the same
    // visible part of the model in each run.
    view->privateData()->_camera->setAttitude(QQuaternion());

    m_widget->onChangeOperationMode(TrelOperationMode::Text);
    QCOMPARE(view->privateData()->_operationMode, int(TrelOperationMode::Text));
    // The panel's raised or engraved choice reaches the worker queued.
    emit m_widget->textPanel()->sendRadioCheck(raised);
    view->onChangeFontProperty(
        TrelFontProperty{QStringLiteral("DejaVuSans.ttf"), QStringLiteral("AB"), 6, 1, 1});
    // Draws a frame at once instead of waiting for a paint event, so the hover below meets a view
    // that has already been drawn with the text mode and the new font record.
    view->grabFramebuffer();

    QSignalSpy merged(view, &TrelWorldView::text3DUnionModel);
    QSignalSpy locked(m_widget->meshTools(), &TrelMeshTools::setUIstate);
    // A point on the cube's top face: edge 30 around the origin spans x from -15 to 15, so x -4 is
    // well inside, and z 30 is the face itself.
    const QPoint top = labelPixel(view, QVector3D(-4, 0, 30));
    ViewTest::hover(view, top);
    // These spies are made before the click because the worker runs on its own thread and its
    // answer must not slip in before anyone listens.
    QSignalSpy failed(m_widget->jobs().text3dWorker(), &TrelText3dModelInstance::addlabelfailed);
    QSignalSpy replaced(m_widget->jobs().text3dWorker(),
                        &TrelText3dModelInstance::BoolOperateModelReplacing);
    ViewTest::click(view, top);
    // The click selects the model (a step of its own); the merge is the next.
    const int before = stack->count();
    QCOMPARE(merged.size(), 1);
    QCOMPARE(locked.size(), 1);
    if (closeDuringMerge) {
        // The merge cannot be cancelled: closing waits for it and returns.
        QPointer<TrelText3dModelInstance> worker = m_widget->jobs().text3dWorker();
        m_widget.reset();
        QTRY_VERIFY(!worker);
        return;
    }
    // Locked while the worker merges.
    QVERIFY(!m_widget->stepBar()->buttonOfStep(TrelMainWidget::WorkFlowLayout)->isEnabled());

    // Waiting for the sum of both signals ends the wait on failure too, so a failed merge shows at
    // the next line and does not use up the 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(replaced.size() + failed.size(), 1, 20000);
    QCOMPARE(failed.size(), 0);
    // The undo step is waited for separately, as it may be pushed after the worker's signal. The
    // count was taken after the click, so the selection step is already in it and only the merge
    // adds one.
    QTRY_COMPARE_WITH_TIMEOUT(stack->count(), before + 1, 20000);
    QCOMPARE(labelModels(manager).size(), 1);
    TrelModelInstance *labelled = labelModels(manager).first();
    QVERIFY(labelled != cube);
    QVERIFY2(labelTriangles(labelled) > cubeTriangles,
             qPrintable(QString::number(labelTriangles(labelled))));
    // The job's end unlocks the window and lets the view place a label again.
    QTRY_VERIFY(m_widget->stepBar()->buttonOfStep(TrelMainWidget::WorkFlowLayout)->isEnabled());
    QVERIFY(view->privateData()->_canAddText);

    stack->undo();
    // Undo has to bring back the very same instance, not an equal copy, and with its 12 triangles
    // untouched.
    QCOMPARE(labelModels(manager), QList<TrelModelInstance *>{cube});
    QCOMPARE(labelTriangles(cube), cubeTriangles);
}

void tst_TextLabelWindow::longLabelIsRefusedAtOnce()
{
    LabelsTest::FontFolder fonts;
    QVERIFY(fonts.isValid());
    QVERIFY2(!fonts.add(LabelsTest::dejaVuSansFile(), QStringLiteral("dejavusans.ttf")).isEmpty(),
             "fonts-dejavu-core is not installed");
    TrelScriptedDialogs dialogs;
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    // A dense curved surface, as a scan's: the walk's steps cover only a short curve on it.
    auto instance = QSharedPointer<TrelModelInstance>::create();
    // The dome is used as an instance built in memory, so unlike the cube it needs no loader and
    // no file on disk; the path below is only a name.
    instance->addChild(SurfaceTest::prepared(SurfaceTest::dome(60)));
    instance->setName(QStringLiteral("arch"));
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = instance;
    entry->filePath = QStringLiteral("arch.stl");
    manager->addInstanceEntryListWithoutLocation({entry});
    manager->deselectAllInstances();
    const int triangles = labelTriangles(instance.data());
    TrelWorldView *view = m_widget->view();
    view->privateData()->_camera->setAttitude(QQuaternion());
    m_widget->onChangeOperationMode(TrelOperationMode::Text);
    view->onChangeFontProperty(
        TrelFontProperty{QStringLiteral("DejaVuSans.ttf"), QString(30, QLatin1Char('W')), 6, 1, 1});
    view->grabFramebuffer();

    // The 30 preview letters are in the scene, but no rows of the model list.
    QVERIFY(manager->getAllInstances().size() > 1);
    QCOMPARE(m_widget->rightPanel()->modelItemCount(), 1);
    QSignalSpy merged(view, &TrelWorldView::text3DUnionModel);
    QSignalSpy locked(m_widget->meshTools(), &TrelMeshTools::setUIstate);
    // A point on the curved side, at the height of a sphere of radius 30 whose centre lies 10
    // below zero: at x 12 that is sqrt(900 - 144) - 10, about 17.5.
    const QPoint side = labelPixel(view, QVector3D(12, 0, std::sqrt(900.0f - 144.0f) - 10.0f));
    QElapsedTimer clock;
    clock.start();
    ViewTest::hover(view, side);
    ViewTest::click(view, side);
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.messages.size(), 1, 1000);
    // Both the wait and the clock hold the refusal to one second, so a label that was first sent
    // through a long computation would fail here even with the right message.
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY2(dialogs.messages.first().text.contains(QLatin1String("too long for this surface")),
             qPrintable(dialogs.messages.first().text));
    QCOMPARE(merged.size(), 0);
    QCOMPARE(locked.size(), 0);
    QCOMPARE(labelModels(manager), QList<TrelModelInstance *>{instance.data()});
    QCOMPARE(labelTriangles(instance.data()), triangles);
    // Nothing was started: the view takes the next placement at once.
    QVERIFY(view->privateData()->_canAddText);
}

TREL_TEST_WIDGETS_MAIN(tst_TextLabelWindow)
#include "tst_textlabel_gl.moc"
