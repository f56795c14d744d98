/*
 * Runs three mesh tools through a real main window, from panel to view to mesh. Each test shows
 * the window, checks that the expected wiring rows were made, adds and selects a generated mesh,
 * switches to a tool and then works its panel and sends mouse events to the view. The outcome is
 * read from the mesh or the instance manager, not from pictures. Trimming is checked straight
 * after the click, while hole filling and scan conversion finish later and are polled for. Panels
 * are looked up after the mode change, and cleanup empties the shared managers before the window
 * goes.
 */
#include "../view/SurfaceTestMeshes.h"
#include "TrelTestMain.h"
#include "WindowFixture.h"

#include "dental/ui/DentalEditor.h"
#include "dental/ui/TrelScanDentalModelReapairForm.h"
#include "meshfix/ui/deletemodeltrangleWidget.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "support/TrelSupportManager.h"
#include "view/TrelDragPolygon.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"
#include "workflow/RightTools.h"
#include "workflow/RightToolsForm.h"
#include "workflow/TrelMainWidget.h"
#include "workflow/TrelModelItemWidget.h"

#include <QDoubleSpinBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSurfaceFormat>

#include <memory>

namespace {

// Sends a left button event straight to the widget. sendEvent() returns after the handler has run,
// so the effect can be checked on the next line. The buttons argument is the state after the
// event: LeftButton for a press, NoButton for a release.
void surfacePanelMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

class tst_SurfacePanels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void trimmingPanelDrivesTheView();
    void editorPanelDrivesTheView();
    void scanPanelPutsTheScanOnABase();

private:
    // Held by the fixture and not by the test function, so that cleanup() can empty the managers
    // while the window still exists.
    std::unique_ptr<TrelMainWidget> m_widget;
};

void tst_SurfacePanels::initTestCase()
{
    TrelWindowFixture::prepare();
}

// Runs after each test function, also after a failed one. The tests expect exactly one list row or
// one remaining instance, which holds only if models from the test before are gone.
void tst_SurfacePanels::cleanup()
{
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelSupportManager::getInstance()->releaseSupports();
    m_widget.reset();
}

void tst_SurfacePanels::trimmingPanelDrivesTheView()
{
    m_widget = std::make_unique<TrelMainWidget>();
    m_widget->init();
    m_widget->changeState(TrelMainWidget::WorkFlowFile);
    m_widget->resize(1024, 700);
    m_widget->show();
    // The view needs an exposed window before it can be relied on to draw and to give a usable
    // projection.
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    QStringList rows;
    // Joins group and row number into one key, so group J with row 1 becomes J1. Rows that were
    // not made are left out and therefore fail the lookup below.
    for (const TrelWiringRecord::FrameRow &row : m_widget->wiring().frameRows())
        if (row.made)
            rows << QStringLiteral("%1%2").arg(row.group).arg(row.row);
    for (const char *row : {"J1", "J2", "J3", "M10"})
        QVERIFY2(rows.contains(QLatin1String(row)), row);

    TrelWorldView *view = m_widget->view();
    TrelWorldViewPrivate &d = *view->privateData();
    // The identity rotation fixes the viewing direction, so the point projected later does not
    // depend on the camera's starting attitude.
    d._camera->setAttitude(QQuaternion());
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    auto grid = QSharedPointer<TrelModelInstance>::create();
    grid->addChild(SurfaceTest::prepared(SurfaceTest::grid(40, 1.0f)));
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = grid;
    manager->addInstanceEntryListWithoutLocation({entry});
    manager->selectInstanceWithClear(grid.data());
    // Renders a frame at once, without waiting for the event loop, so the model has been drawn
    // before the tool is used on it.
    view->grabFramebuffer();
    QListWidget *list = m_widget->rightPanel()->form()->listWidget;
    QCOMPARE(list->count(), 1);
    // The row widget is fetched before the edit and kept, because the last check is that this same
    // row changes its state.
    auto *row = qobject_cast<TrelModelItemWidget *>(list->itemWidget(list->item(0)));
    QVERIFY(row && !row->getNeedRepair());

    m_widget->onChangeOperationMode(TrelOperationMode::Trimming);
    auto *panel = m_widget->findChild<deletemodeltrangleWidget *>();
    QVERIFY(panel);
    panel->form().radioButton_2->click();
    panel->form().doubleSpinBox->setValue(6.0);
    // The matrix maps into window coordinates with y counted from the bottom, while mouse events
    // count from the top. In a view 600 pixels high, y 100 becomes 600 - 1 - 100 = 499.
    const QVector3D centre = view->obtainWorldViewTrayMVPWMatrix().map(QVector3D(0.3f, 0.2f, 0));
    const QPoint at(int(centre.x()), view->height() - 1 - int(centre.y()));
    surfacePanelMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // The panel's brush: a circle of 6 / 2 + 0.2 mm.
    const QList<QVector3D> circle = d._lensPolygon->vertices();
    // 361 points run from 0 to 360 degrees with both ends included, so points 0 and 180 lie
    // opposite each other. Their distance is the diameter, 2 * 3.2 = 6.4.
    QCOMPARE(circle.size(), 361);
    QVERIFY(std::abs((circle.at(0) - circle.at(180)).length() - 6.4f) < 1e-3f);
    surfacePanelMouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
    TrelCollectModelVisitor collect;
    grid->accept(collect);
    TrelModelData *mesh = collect.getModelData();
    // Taken before the Delete, as the expected size is worked out from it. The selection counts
    // triangle corners like the index array does: ten marked triangles would give 30 and shorten
    // the array by 30.
    const qsizetype marked = mesh->getSelectedVertics().size();
    QVERIFY(marked > 0);

    // Its Delete removes them, and the model's row shows it needs repair.
    const qsizetype corners = mesh->getIndexArray()->size();
    panel->form().pushButton->click();
    QCOMPARE(mesh->getIndexArray()->size(), corners - marked);
    QVERIFY(grid->getNeedRepairTopoFlag());
    // The flag on the model and the mark on its row are checked separately, since the row has to
    // be told of the change.
    QVERIFY(row->getNeedRepair());
}

void tst_SurfacePanels::editorPanelDrivesTheView()
{
    m_widget = std::make_unique<TrelMainWidget>();
    m_widget->init();
    m_widget->changeState(TrelMainWidget::WorkFlowFile);
    m_widget->resize(1024, 700);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    QStringList rows;
    for (const TrelWiringRecord::FrameRow &row : m_widget->wiring().frameRows())
        if (row.made)
            rows << QStringLiteral("%1%2").arg(row.group).arg(row.row);
    // Stricter than a plain lookup: a row made twice fails as well as one that is absent.
    for (const char *row : {"J4", "J5", "J6", "J7"})
        QVERIFY2(rows.count(QLatin1String(row)) == 1, row);

    TrelWorldView *view = m_widget->view();
    TrelWorldViewPrivate &d = *view->privateData();
    d._camera->setAttitude(QQuaternion());
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    auto grid = QSharedPointer<TrelModelInstance>::create();
    // A scan's dome: its fill closes into a solid, where a flat sheet's would fold onto
    // itself and be refused.
    grid->addChild(SurfaceTest::prepared(SurfaceTest::dome(40)));
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = grid;
    manager->addInstanceEntryListWithoutLocation({entry});
    manager->selectInstanceWithClear(grid.data());
    view->grabFramebuffer();

    m_widget->onChangeOperationMode(TrelOperationMode::DentalEditor);
    auto *editor = m_widget->findChild<DentalEditor *>();
    // The editor is looked up after the mode change and has to be visible, so finding a hidden one
    // is not enough.
    QVERIFY(editor && editor->isVisible());
    // Gap filling with a 6 mm brush: the circle is 6 / 2 + 0.2 mm and the press marks.
    editor->form().radioButton->click();
    editor->form().doubleSpinBox->setValue(6.0);
    const QVector3D centre = view->obtainWorldViewTrayMVPWMatrix().map(QVector3D(0.3f, 0.2f, 0));
    const QPoint at(int(centre.x()), view->height() - 1 - int(centre.y()));
    surfacePanelMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
    const QList<QVector3D> circle = d._lensPolygon->vertices();
    QCOMPARE(circle.size(), 361);
    QVERIFY(std::abs((circle.at(0) - circle.at(180)).length() - 6.4f) < 1e-3f);
    surfacePanelMouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
    // Collects the mesh afresh on each call, so the checks after the repair do not depend on the
    // earlier mesh object still being the one in the model.
    auto meshOf = [&grid] {
        TrelCollectModelVisitor collect;
        grid->accept(collect);
        return collect.getModelData();
    };
    const qsizetype marked = meshOf()->getSelectedVertics().size();
    QVERIFY(marked > 0);

    // Its repair removes the marked triangles and closes the hole off the GUI thread.
    const qsizetype corners = meshOf()->getIndexArray()->size();
    editor->form().pushButton->click();
    // The click only starts the fill. This check shows that it is under way, so that the wait
    // below cannot pass merely because nothing was started.
    QVERIFY(view->holeFillRunning());
    // The macro keeps the event loop turning while it polls, so that a result handed back to the
    // GUI thread can be delivered. A plain blocking wait would hold that up.
    QTRY_VERIFY_WITH_TIMEOUT(!view->holeFillRunning(), 30000);
    // Removal alone would leave exactly corners - marked. With 3000 corners and 300 marked that is
    // 2700, so anything above it must come from triangles the fill added.
    QVERIFY(meshOf()->getIndexArray()->size() > corners - marked);
}

void tst_SurfacePanels::scanPanelPutsTheScanOnABase()
{
    m_widget = std::make_unique<TrelMainWidget>();
    m_widget->init();
    m_widget->changeState(TrelMainWidget::WorkFlowFile);
    m_widget->resize(1024, 700);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    QStringList rows;
    for (const TrelWiringRecord::FrameRow &row : m_widget->wiring().frameRows())
        if (row.made)
            rows << QStringLiteral("%1%2").arg(row.group).arg(row.row);
    // The keys D1 to D29 each have to occur once, and the number of the failing row is printed.
    for (int row = 1; row <= 29; ++row)
        QVERIFY2(rows.count(QStringLiteral("D%1").arg(row)) == 1, qPrintable(QString::number(row)));

    TrelWorldView *view = m_widget->view();
    view->privateData()->_camera->setAttitude(QQuaternion());
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    auto scan = QSharedPointer<TrelModelInstance>::create();
    scan->addChild(SurfaceTest::prepared(SurfaceTest::dome(60)));
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = scan;
    manager->addInstanceEntryListWithoutLocation({entry});
    manager->selectInstanceWithClear(scan.data());
    view->grabFramebuffer();

    // Scan to model at a clicked height (the panel's hidden "Horizontal Plane" choice): the
    // click goes through the central widget to the worker, whose closed model takes the
    // scan's place, and the tool is armed again.
    m_widget->onChangeOperationMode(TrelOperationMode::ScanToModel);
    auto *panel = m_widget->findChild<TrelScanDentalModelReapairForm *>();
    QVERIFY(panel && panel->isVisible());
    // The signal is emitted on the panel's behalf, which takes the same connections as a choice
    // made in it. It has to come before the click, which relies on the chosen mode.
    emit panel->referencePlaneSet(0);
    const QVector3D top = view->obtainWorldViewTrayMVPWMatrix().map(QVector3D(10, 0, 18.28f));
    const QPoint at(int(top.x()), view->height() - 1 - int(top.y()));
    surfacePanelMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
    surfacePanelMouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
    // The press and release have already been handled, so the tool must be locked by now. It stays
    // so while the worker runs.
    QVERIFY(!view->privateData()->_canReclickRepairScan);
    // The local shared pointer keeps the old scan alive, so its address cannot be reused by the
    // new model and the lookup by pointer stays meaningful.
    QTRY_VERIFY_WITH_TIMEOUT(!manager->getAllInstances().contains(scan.data()), 60000);
    const QList<TrelModelInstance *> models = manager->getAllInstances();
    // One instance means the closed model replaced the scan and was not added beside it.
    QCOMPARE(models.size(), 1);
    TrelCollectModelVisitor collect;
    models.first()->accept(collect);
    QVERIFY(collect.getModelData() && collect.getModelData()->getIndexArray()->size() > 0);
    // Polled as well, because the tool may be armed again only after the models have been
    // exchanged.
    QTRY_VERIFY(view->privateData()->_canReclickRepairScan);
}

TREL_TEST_WIDGETS_MAIN(tst_SurfacePanels)
#include "tst_surfacepanels_gl.moc"
