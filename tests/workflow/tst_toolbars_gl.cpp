/*
 * Builds the central widget anew for each test and works it through its buttons, steps and modes,
 * then checks positions, button states and the signals sent. Clicks on the tool buttons change the
 * operation mode, while NEXT, BACK and the step bar change the workflow step, which in turn can
 * switch a mode on. The view is hidden on the first step, so tests that need its geometry or
 * context move to a later step first. Slides, queued signals and worker threads finish later, so
 * those results are polled while direct effects are checked at once. The model manager is shared
 * between tests and is emptied after each one.
 */
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "TrelTestModels.h"
#include "WorkflowTestMetaTypes.h"
#include "arrange/TrelDantalModlePosSeting.h"
#include "labels/ui/TrelFontWidget.h"
#include "meshfix/TrelHollow.h"
#include "meshfix/ui/TrelHollowUI.h"
#include "meshfix/ui/TrelRepairModelWnd.h"
#include "meshfix/ui/deletemodeltrangleWidget.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelProgressHandler.h"
#include "settings/TrelPrintSetting.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelDissectionSlider.h"
#include "view/TrelPositionWin.h"
#include "view/TrelRotation.h"
#include "view/TrelSizeSetWin.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelProgressBar.h"
#include "workflow/RightTools.h"
#include "workflow/TrelCopyUI.h"
#include "workflow/TrelFrameRules.h"
#include "workflow/TrelJobWorkers.h"
#include "workflow/TrelMainWidget.h"
#include "workflow/TrelOneClickPrintWidget.h"
#include "workflow/TrelWorkFlowWidget.h"
#include "workflow/printerSettingInfoWidget.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>

#include <cmath>
#include <memory>

namespace {

// An undo step that changes nothing, so the undo and redo buttons can be tested on the stack's
// state alone, with the scene left as it is.
class BlankCommand : public QUndoCommand
{
public:
    void undo() override {}
    void redo() override {}
};

} // namespace

// The tool bars, the frame layout, the steps and the modes on the central widget as the
// shell makes it, under Xvfb.
class tst_ToolBars : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void buttonTable_data();
    void buttonTable();
    void groupReportsOthersFirst();
    void setsStayExclusive();
    void exportFollowsSelection();
    void undoRedoFollowStack();
    void resize_data();
    void resize();
    void rightPanelSlides();
    void infoStripSlides();
    void clipLabelBesideHandle();
    void contextMenuNeedsSelection();
    void defaultResetKeepsSome();
    void stepsByType_data();
    void stepsByType();
    void supportsOpenOnStepSix();
    void sliceStepOnEmptyScene();
    void incompleteProfileReturnsToSettings();
    void modesPlaceAndSlide();
    void supportsClearOfStepButtons_data();
    void supportsClearOfStepButtons();
    void hollowFromTheWindow_data();
    void hollowFromTheWindow();
    void hollowLeavesTheSceneAsItIs_data();
    void hollowLeavesTheSceneAsItIs();
    void arrangementEngineGetsSharedContext();
    void supportEditingEndsFirst();
    void cancelWithoutJobs();
    void modelListCodes();
    void uiHelpers();
    void progressBarBeforeWorkers();
    void stepBarGrab();

private:
    QPushButton *button(const char *name) const
    {
        return m_widget->toolButton(QString::fromLatin1(name));
    }
    void addModels(int count, float z0 = 0.0f, float size = 5.0f);
    // Empty when the panel stands at x 80 clear of the step bar, NEXT and BACK, and at the
    // centred position wherever that one is clear too; otherwise what is wrong.
    QString placedClear(QWidget *panel) const;

    // Made in init and dropped in cleanup, which Qt Test runs around each test function and each
    // data row, so no button state or mode carries over.
    std::unique_ptr<TrelMainWidget> m_widget;
};

void tst_ToolBars::init()
{
    // The printer type is set before the widget is built, so that construction and init already
    // find a machine chosen.
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    m_widget = std::make_unique<TrelMainWidget>();
    m_widget->init();
    m_widget->resize(1024, 700);
    // As the main window does, whose title and menu take 50 above the widget.
    connect(m_widget.get(), &TrelMainWidget::updateWidgetsSize, m_widget.get(),
            [this] { m_widget->onMainWinSizeChanged(m_widget->height() + 50); });
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
}

void tst_ToolBars::cleanup()
{
    // The manager is a singleton that outlives the widget. Models left in it would turn up in the
    // next test, where several checks depend on an empty scene.
    m_widget.reset();
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
}

QString tst_ToolBars::placedClear(QWidget *panel) const
{
    // The bars may have other parents than the panel, so their rectangles are carried through
    // global coordinates into the panel's parent before they are compared. Hidden bars are left
    // out: on step 7, for example, NEXT is hidden and blocks nothing.
    QWidget *parent = panel->parentWidget();
    QList<QRect> bars;
    for (QWidget *bar :
         {static_cast<QWidget *>(m_widget->stepBar()), static_cast<QWidget *>(button("nextState")),
          static_cast<QWidget *>(button("preState"))})
        if (bar->isVisible())
            bars << QRect(parent->mapFromGlobal(bar->mapToGlobal(QPoint(0, 0))), bar->size());
    const int vh = m_widget->view()->height();
    // The place the panel would take with no bars in the way: in a view 700 high, a panel 300 high
    // belongs at y 200.
    const QRect centred(QPoint(80, (vh - panel->height()) / 2), panel->size());
    // Rectangles that merely touch do not intersect, so a panel whose bottom edge meets the top of
    // a bar still counts as clear.
    auto clear = [&bars](const QRect &rect) {
        for (const QRect &bar : bars)
            if (rect.intersects(bar))
                return false;
        return true;
    };
    const QString name = panel->metaObject()->className();
    if (panel->x() != 80)
        return name + QStringLiteral(" at x %1").arg(panel->x());
    if (!clear(panel->geometry()))
        return name
               + QStringLiteral(" covers a bar at y %1, height %2")
                     .arg(panel->y())
                     .arg(panel->height());
    // Being off centre is wrong only when the centred place was free. If centring would cover a
    // bar, another y is accepted as long as it is clear.
    if (clear(centred) && panel->pos() != centred.topLeft())
        return name + QStringLiteral(" not centred: y %1").arg(panel->y());
    // Callers compare the result with an empty string, so when a check fails the test log shows
    // the text with the panel's class name and its position.
    return {};
}

// Builds separate but equal boxes and hands them over in one call. They are not selected here, so
// tests that need a selection make it themselves.
void tst_ToolBars::addModels(int count, float z0, float size)
{
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    TrelModelInstanceManager::EntryList entries;
    for (int i = 0; i < count; ++i) {
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = TrelTestModels::cornerBox(size, z0);
        entries << entry;
    }
    manager->addInstanceEntryListWithoutLocation(entries);
}

void tst_ToolBars::buttonTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("image");
    // The rows come from the frame's own rule tables, so a button added there is tested without a
    // new row here. A button outside the group gets the id -1, which ends the test before the
    // clicking part.
    for (const auto *table :
         {&TrelFrameRules::topToolButtons(), &TrelFrameRules::leftToolButtons()})
        for (const TrelFrameRules::ToolButton &b : *table)
            QTest::newRow(b.name) << QString::fromLatin1(b.name) << b.enabled << b.checkable
                                  << (b.group ? b.id : -1) << QString::fromLatin1(b.image);
    for (const char *name :
         {"LeftViewBtn", "RightViewBtn", "TopViewBtn", "HomeViewBtn", "FrontViewBtn"})
        QTest::newRow(name) << QString::fromLatin1(name) << true << false << -1
                            << QStringLiteral(":/image/navigate.png");
    QTest::newRow("rightToolSwitch")
        << "rightToolSwitch" << true << true << -1 << ":/image/righttools-off-off.png";
    QTest::newRow("PrintSettingInfo")
        << "PrintSettingInfo" << true << true << -1 << ":/image/righttools-off-on.png";
    QTest::newRow("workflowInfo") << "workflowInfo" << true << false << -1
                                  << ":/image/msg_info.png";
}

void tst_ToolBars::buttonTable()
{
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    QFETCH(bool, checkable);
    QFETCH(int, id);
    QFETCH(QString, image);
    QPushButton *b = m_widget->toolButton(name);
    QVERIFY(b);
    QCOMPARE(b->isEnabled(), enabled);
    QCOMPARE(b->isCheckable(), checkable);
    QVERIFY(!b->isChecked());
    // A missing image would only show as a blank button on screen, so the resource path is loaded
    // here to prove that it exists.
    QVERIFY2(!QPixmap(image).isNull(), qPrintable(image));
    // A group button switches its mode on; the slice mode starts slicing and is left out.
    if (id < 0 || id == 20)
        return;
    QSignalSpy tools(m_widget.get(), &TrelMainWidget::toolClicked);
    // A click on a disabled button does nothing, and many tools start out disabled, so the button
    // is enabled by hand before it is clicked.
    b->setEnabled(true);
    b->show();
    b->click();
    QVERIFY(!tools.isEmpty());
    // Only the last report is read, because switching one group button on can first send reports
    // from the others.
    QCOMPARE(tools.last().at(0).toInt(), id);
    QCOMPARE(tools.last().at(1).toBool(), true);
    QCOMPARE(m_widget->currentOperationMode(), id);
    // The second click unchecks the button. Its report carries false, and the mode falls back to 0
    // instead of staying at the button's id.
    b->click();
    QCOMPARE(tools.last().at(1).toBool(), false);
    QCOMPARE(m_widget->currentOperationMode(), 0);
}

void tst_ToolBars::groupReportsOthersFirst()
{
    for (const char *name : {"LeftToolMove", "LeftToolRot", "LeftToolSize", "LeftToolSupport"})
        button(name)->setEnabled(true);
    button("LeftToolMove")->click();
    // The spy is made after the first click, so it holds only what the change from move to turn
    // sends: three reports with false from the other buttons, then one with true from the turn
    // button.
    QSignalSpy tools(m_widget.get(), &TrelMainWidget::toolClicked);
    button("LeftToolRot")->click();
    QCOMPARE(tools.size(), 4);
    QList<int> others;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(tools.at(i).at(1).toBool(), false);
        others << tools.at(i).at(0).toInt();
    }
    // The order among the three others is left open, so they are sorted before the comparison.
    // Size and supports were never checked and still report.
    std::sort(others.begin(), others.end());
    QCOMPARE(others, (QList<int>{2, 4, 5}));
    QCOMPARE(tools.at(3).at(0).toInt(), 3);
    QCOMPARE(tools.at(3).at(1).toBool(), true);
    QVERIFY(!button("LeftToolMove")->isChecked());
    // The order of the reports matters for this result: if the move button's false came after the
    // turn button's true, the mode could end at 0 instead of 3.
    QCOMPARE(m_widget->currentOperationMode(), 3);
}

void tst_ToolBars::setsStayExclusive()
{
    // Enables the buttons first, since a click on a disabled one would be ignored and the checks
    // below would say nothing about exclusivity.
    m_widget->btnsetEnabled(true);
    button("LeftToolMove")->click();
    QVERIFY(button("LeftToolMove")->isChecked());
    button("LeftToolText3d")->click();
    QVERIFY(!button("LeftToolMove")->isChecked());
    QVERIFY(button("LeftToolText3d")->isChecked());
    button("LeftToolRot")->click();
    QVERIFY(!button("LeftToolText3d")->isChecked());
    // The id 0 unchecks all twenty.
    for (QPushButton *b : m_widget->toolButtons(TrelFrameRules::buttonsSetDown(0)))
        b->setChecked(true);
    m_widget->btnSetDown(false, 0);
    for (QPushButton *b : m_widget->toolButtons(TrelFrameRules::buttonsSetDown(0)))
        QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
    // Guards the two loops above: had the list come back empty or short, they would have passed
    // without testing all the buttons.
    QCOMPARE(m_widget->toolButtons(TrelFrameRules::buttonsSetDown(0)).size(), 20);
}

void tst_ToolBars::exportFollowsSelection()
{
    QPushButton *exportStl = button("TopToolExportSTL");
    QVERIFY(!exportStl->isEnabled());
    addModels(1);
    m_widget->getModelInstanceManager()->selectAllInstances();
    // The selection's effect on the button may arrive through the event loop, so it is polled
    // here, whereas the signal emitted directly below has to act at once.
    QTRY_VERIFY(exportStl->isEnabled());
    m_widget->getModelInstanceManager()->deselectAllInstances();
    QTRY_VERIFY(!exportStl->isEnabled());
    // Nothing is selected at this point, so the button can only be following the signal's
    // arguments and not the state of the scene.
    emit m_widget->hasSelectedInstance(true, false);
    QVERIFY(exportStl->isEnabled());
}

void tst_ToolBars::undoRedoFollowStack()
{
    QPushButton *undo = button("TopToolUndo");
    QPushButton *redo = button("TopToolRedo");
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    // The stack takes ownership of the command and runs its redo at once, so the blank command is
    // neither deleted here nor executed by hand.
    m_widget->undoRedoStack()->push(new BlankCommand);
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    QSignalSpy slicing(m_widget->rightPanel(), &RightTools::slicingBtnEnabled);
    undo->click();
    QVERIFY(redo->isEnabled());
    QVERIFY(!undo->isEnabled());
    QCOMPARE(slicing.size(), 1);
    QCOMPARE(slicing.at(0).at(0).toBool(), false); // no model in the scene
    addModels(1);
    // Pushing after an undo drops the undone command, so the stack again holds one step that can
    // be undone.
    m_widget->undoRedoStack()->push(new BlankCommand);
    // Clears the reports so far, so the single one counted below belongs to the undo click alone.
    slicing.clear();
    undo->click(); // the model stays
    QCOMPARE(slicing.size(), 1);
    QCOMPARE(slicing.last().at(0).toBool(), true);
    m_widget->disableUndoRedoBtn();
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    // Enabling restores what the stack allows and does not simply switch both on. After the last
    // undo the stack stands at its start, so undo stays disabled and redo comes back.
    m_widget->enableUndoRedoBtn();
    QCOMPARE(undo->isEnabled(), m_widget->undoRedoStack()->canUndo());
    QCOMPARE(redo->isEnabled(), m_widget->undoRedoStack()->canRedo());
}

// The widths lie on both sides of the limit of 1024, where the settings page's NEXT button changes
// place. The odd size also tests the rounding: 1025 / 2 - 200 is 312.5 and has to come out as 312.
void tst_ToolBars::resize_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("1024x700") << 1024 << 700;
    QTest::newRow("1025x701") << 1025 << 701;
    QTest::newRow("1280x900") << 1280 << 900;
}

void tst_ToolBars::resize()
{
    m_widget->changeState(2); // the view is hidden on the Settings step
    QFETCH(int, w);
    QFETCH(int, h);
    m_widget->resize(w, h);
    QTRY_COMPARE(m_widget->size(), QSize(w, h));
    // The view gets its size from the layout, which may run later than the widget's own resize, so
    // its width is waited for before anything is placed against it.
    QTRY_COMPARE(m_widget->view()->width(), w);
    m_widget->onMainWinSizeChanged(h + 50); // the main window's part of a resize
    QWidget *view = m_widget->view();
    const int rw = m_widget->rightPanel()->width();

    QCOMPARE(probar_wid, static_cast<QObject *>(m_widget->findChild<TrelProgressBar *>()));
    auto *bar = m_widget->findChild<TrelProgressBar *>();
    // The bar is 400 wide, so half the width less 200 centres it. At 1024x700 it stands at (312,
    // 577).
    QCOMPARE(bar->pos(), QPoint(int(std::trunc(w / 2.0 - 200)), h - 123));
    QCOMPARE(probar_btn->pos(), QPoint(bar->x() + bar->width() - 1, h - 123));
    QCOMPARE(m_widget->rightPanel()->pos(), QPoint(w - rw, (h - 400) / 2));
    // The selector stands directly left of the right panel and shares its top: both use (h - 400)
    // / 2, which is 150 at height 700.
    QCOMPARE(m_widget->viewSelector()->geometry(), QRect(w - rw - 83, (h - 400) / 2, 83, 450));
    for (QWidget *strip : m_widget->frameStrips()) {
        QCOMPARE(strip->pos(), QPoint(10, (h - strip->height()) / 2));
        QCOMPARE(strip->parentWidget(), view);
    }
    QCOMPARE(button("nextState")->pos(), QPoint(w - 160, h - 65));
    QCOMPARE(button("preState")->pos(), QPoint(42, h - 65));
    // Above a width of 1024 the button stands further right and higher. At 1025x701 it is at (905,
    // 636), at 1024x700 at (864, 655).
    QCOMPARE(button("nextPrinterSetting")->pos(),
             w > 1024 ? QPoint(w - 120, h - 65) : QPoint(w - 160, h - 45));
    QWidget *strip = m_widget->printerStrip();
    QPushButton *handle = m_widget->printerStripHandle();
    // Centres the strip in the window and then the handle in the strip. The two halves are rounded
    // separately, so they must not be merged into one division.
    const int bx = (w - strip->width()) / 2 + (strip->width() - handle->width()) / 2;
    QVERIFY(strip->isHidden());
    // A hidden strip is parked just below the window, at y 701 for a height of 700, while the
    // handle stays in reach at y 687.
    QCOMPARE(strip->pos(), QPoint((w - strip->width()) / 2, h + 1));
    QCOMPARE(handle->pos(), QPoint(bx, h - 13));
    strip->show();
    // Resizing to the size it already has would send no resize event, so the height goes up by one
    // and back to have the frame placed again with the strip showing.
    m_widget->resize(w, h + 1);
    m_widget->resize(w, h);
    // With the strip showing, it rises to 65 above the bottom edge and the handle to 78, so the
    // handle stands 13 above the strip.
    QTRY_COMPARE(strip->pos(), QPoint((w - strip->width()) / 2, h - 65));
    QCOMPARE(handle->pos(), QPoint(bx, h - 78));
    QWidget *stepBar = m_widget->stepBar();
    QCOMPARE(stepBar->pos(), QPoint((w - stepBar->width()) / 2, 30));
    for (QWidget *panel : m_widget->framePanels())
        QCOMPARE(placedClear(panel), QString());
    // Each strip holds its buttons.
    QCOMPARE(button("TopToolOpen")->parentWidget()->objectName(), QStringLiteral("openFileWidget"));
    QCOMPARE(button("LeftToolText3d")->parentWidget()->objectName(),
             QStringLiteral("scanToModelToolWidget"));
    QCOMPARE(button("TopToolCopy")->parentWidget()->objectName(),
             QStringLiteral("layoutToolWidget"));
    QCOMPARE(button("LeftToolSupport")->parentWidget()->objectName(),
             QStringLiteral("supportToolWidget"));
    QCOMPARE(button("SliceBtn")->parentWidget()->objectName(), QStringLiteral("sliceToolWidget"));
}

void tst_ToolBars::rightPanelSlides()
{
    m_widget->changeState(2); // the view is hidden on the Settings step
    QWidget *panel = m_widget->rightPanel();
    QWidget *selector = m_widget->viewSelector();
    const int vw = m_widget->view()->width();
    const int rw = panel->width();
    // The starting place is kept because the selector's target is relative to it: it moves right
    // by the panel's width to fill the room the panel leaves.
    const QPoint selectorAt = selector->pos();
    QSignalSpy shown(m_widget.get(), &TrelMainWidget::m_rightButtonClicked);
    button("rightToolSwitch")->click();
    QCOMPARE(shown.last().at(0).toBool(), true);
    // The expected y is the panel's own, so only x is tested here. The panel stops one pixel
    // inside the right edge and is hidden after that.
    QTRY_COMPARE(panel->pos(), QPoint(vw - 1, panel->y()));
    QTRY_COMPARE(selector->pos(), selectorAt + QPoint(rw, 0));
    QTRY_VERIFY(panel->isHidden());
    // A resize while slid away: the panel back at the edge, the selector stays out.
    m_widget->resize(1100, 720);
    // The panel has its resting place again although it is still hidden, and the switch stays
    // checked: a resize corrects positions without undoing the user's choice. For a height of 720,
    // y is 160.
    QTRY_COMPARE(panel->pos(), QPoint(1100 - rw, (720 - 400) / 2));
    QCOMPARE(selector->x(), 1100 - 83);
    QVERIFY(button("rightToolSwitch")->isChecked());
    button("rightToolSwitch")->click();
    QTRY_VERIFY(panel->isVisible());
    QTRY_COMPARE(panel->pos(), QPoint(1100 - rw, (720 - 400) / 2));
    QTRY_COMPARE(selector->x(), 1100 - rw - 83);
}

void tst_ToolBars::infoStripSlides()
{
    m_widget->changeState(2); // the view is hidden on the Settings step
    QWidget *strip = m_widget->printerStrip();
    QPushButton *handle = m_widget->printerStripHandle();
    const int h = m_widget->view()->height();
    strip->show();
    // Puts the strip at its parked place by hand, so the slide starts from a known y without
    // depending on an earlier layout.
    strip->move(strip->x(), h + 1);
    const int bx = handle->x();
    handle->click();
    // The unchecked state goes with the strip being out and the checked state with it being away.
    // At a height of 700 the strip slides from 701 to 635 and back.
    QVERIFY(!handle->isChecked());
    QTRY_COMPARE(strip->y(), h + 1 - 66);
    QTRY_COMPARE(handle->pos(), QPoint(bx, h + 1 - 78));
    handle->click();
    QVERIFY(handle->isChecked());
    QTRY_COMPARE(strip->y(), h + 1);
}

void tst_ToolBars::clipLabelBesideHandle()
{
    m_widget->changeState(2); // the view is hidden on the Settings step
    TrelDissectionSlider *slider = m_widget->clipSlider();
    QLabel *label = m_widget->clipLabel();
    // The label's first line is the height, thickness times layer with three decimals, and its
    // second is the layer: 0.05 times 3 gives 0.150 over 3.
    slider->setThickness(0.05f);
    slider->setMaximum(100);
    m_widget->viewTools()->onSliderDownPlaneChanged(3);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("0.150\n3"));
    QCOMPARE(label->size(), QSize(40, 30));
    // The label is 40 wide and starts 45 left of the slider, which leaves a gap of 5. The slider's
    // x is relative to the selector, so both are added.
    QCOMPARE(label->x(), m_widget->viewSelector()->x() + slider->x() - 45);
    m_widget->viewTools()->onSliderUpPlaneChanged(3);
    QCOMPARE(label->text(), QStringLiteral("0.150\n3"));
    m_widget->viewTools()->onSliderLostFocus();
    QVERIFY(label->isHidden());
    // No range: no label, nowhere.
    slider->setMaximum(0);
    m_widget->viewTools()->onSliderDownPlaneChanged(0);
    QVERIFY(label->isHidden());
}

void tst_ToolBars::contextMenuNeedsSelection()
{
    QMenu *menu = m_widget->contextMenu();
    QStringList texts;
    for (QAction *action : menu->actions()) {
        texts << action->text();
        QVERIFY(!action->isIconVisibleInMenu());
    }
    QCOMPARE(texts, (QStringList{"To Platform", "Centered", "Copy", "Delete"}));
    bool shown = false;
    // The timer is set before the menu is asked for, because an opened menu keeps control until it
    // is closed, and this callback is what closes it.
    QTimer::singleShot(200, menu, [menu, &shown] {
        shown = menu->isVisible();
        menu->close();
    });
    m_widget->viewTools()->on_Rightbtn_clicked(QPoint(100, 100));
    // With nothing selected the request returns at once, so the test has to wait past the timer's
    // 200 ms for its answer. In the second case the timer has already run by the time the request
    // returns.
    QTest::qWait(300);
    QVERIFY(!shown);
    addModels(1);
    m_widget->getModelInstanceManager()->selectAllInstances();
    QTimer::singleShot(200, menu, [menu, &shown] {
        shown = menu->isVisible();
        menu->close();
    });
    m_widget->viewTools()->on_Rightbtn_clicked(QPoint(100, 100));
    QVERIFY(shown);
}

void tst_ToolBars::defaultResetKeepsSome()
{
    const QStringList kept{"LeftToolSize", "LeftToolSupport", "developtool"};
    for (QPushButton *b : m_widget->toolButtons(TrelFrameRules::defaultResetButtons() + kept))
        b->setChecked(true);
    // Made after the buttons are checked, so that only the reset itself can be recorded.
    QSignalSpy tools(m_widget.get(), &TrelMainWidget::toolClicked);
    // Starts from a mode other than 0, otherwise the return to 0 below would prove nothing.
    m_widget->onChangeOperationMode(4);
    emit m_widget->view()->sig_defaultOperateState();
    QCOMPARE(m_widget->currentOperationMode(), 0);
    for (QPushButton *b : m_widget->toolButtons(TrelFrameRules::defaultResetButtons()))
        QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
    for (QPushButton *b : m_widget->toolButtons(kept))
        QVERIFY2(b->isChecked(), qPrintable(b->objectName()));
    QCOMPARE(tools.size(), 0); // unchecked quietly
}

void tst_ToolBars::stepsByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("forward");
    QTest::addColumn<QList<int>>("backward");
    // The lists hold the steps in the order entered, starting from step 1. Type 5 goes from 2
    // straight to 5, leaving out the 3 that type 0 passes through, and neither type visits 4.
    QTest::newRow("0") << 0 << QList<int>{2, 3, 5, 6, 7} << QList<int>{6, 5, 3, 2, 1};
    QTest::newRow("5") << 5 << QList<int>{2, 5, 6, 7} << QList<int>{6, 5, 2, 1};
}

void tst_ToolBars::stepsByType()
{
    QFETCH(int, type);
    QFETCH(QList<int>, forward);
    QFETCH(QList<int>, backward);
    m_widget->onSetWorkFlowType(type);
    QSignalSpy steps(m_widget.get(), &TrelMainWidget::sig_workFlowWidgetSet);
    // One click for each expected step, so the widget should stand on 7 afterwards.
    for (int i = 0; i < forward.size(); ++i)
        button("nextState")->click();
    QList<int> seen;
    for (const QList<QVariant> &args : steps)
        seen << args.at(0).toInt();
    QCOMPARE(seen, forward);
    QVERIFY(button("nextState")->isHidden());
    button("nextState")->click(); // hidden, and NEXT on 7 would change nothing
    QCOMPARE(m_widget->currentStep(), 7);
    steps.clear();
    // One click more than there are steps back: type 0 gets six clicks but only five reports, as
    // BACK on step 1 has to change nothing.
    for (int i = 0; i < backward.size() + 1; ++i)
        button("preState")->click();
    seen.clear();
    for (const QList<QVariant> &args : steps)
        seen << args.at(0).toInt();
    QCOMPARE(seen, backward);
    QCOMPARE(m_widget->currentStep(), 1);
    QVERIFY(m_widget->settingsPage() == nullptr || m_widget->settingsPage()->isVisible());
    // The step bar's check follows every change.
    QVERIFY(m_widget->stepBar()->buttonOfStep(1)->isChecked());

    // No indication chosen: NEXT from Layout goes to File and resets the type.
    m_widget->changeState(5);
    m_widget->onSetWorkFlowType(100);
    button("nextState")->click();
    QCOMPARE(m_widget->currentStep(), 2);
    QCOMPARE(m_widget->currentWorkFlowType(), 0);
    QCOMPARE(m_widget->stepBar()->workFlowType(), 100); // until the caller passes it on
}

void tst_ToolBars::supportsOpenOnStepSix()
{
    // A type that has been chosen is needed here; with 100, NEXT from step 5 would go to step 2
    // instead of step 6.
    m_widget->onSetWorkFlowType(2);
    m_widget->changeState(5);
    button("nextState")->click();
    QCOMPARE(m_widget->currentStep(), 6);
    QCOMPARE(m_widget->currentOperationMode(), 0); // empty scene
    QVERIFY(!button("LeftToolSupport")->isChecked());

    // The same path again, now with a model: entering step 6 opens the supports mode by itself,
    // which it did not do for the empty scene.
    addModels(1);
    m_widget->changeState(5);
    button("nextState")->click();
    QCOMPARE(m_widget->currentOperationMode(), 5);
    QVERIFY(button("LeftToolSupport")->isChecked());
    QVERIFY(m_widget->findChild<TrelSupportUIContainer *>()->isVisible());
    // By BACK and by the step bar too.
    m_widget->changeState(7);
    button("preState")->click();
    QCOMPARE(m_widget->currentOperationMode(), 5);
    m_widget->changeState(2);
    // A disabled step button would ignore the click, so the steps are enabled before one is used
    // to jump from 2 to 6.
    m_widget->onSetWorkFlowStateEnable();
    m_widget->stepBar()->buttonOfStep(6)->click();
    QCOMPARE(m_widget->currentStep(), 6);
    QCOMPARE(m_widget->currentOperationMode(), 5);
    // Unchecking the supports button leaves the page before mode 0.
    QSignalSpy modes(m_widget.get(), &TrelMainWidget::operationModeChanged);
    button("LeftToolSupport")->click();
    QVERIFY(!modes.isEmpty());
    QCOMPARE(modes.last().at(0).toInt(), 0);
    QCOMPARE(m_widget->currentOperationMode(), 0);
}

void tst_ToolBars::sliceStepOnEmptyScene()
{
    m_widget->changeState(7);
    QVERIFY(!button("SliceBtn")->isEnabled());
    QVERIFY(button("nextState")->isHidden());
    QVERIFY(button("SliceBtn")->isVisible());
    addModels(1);
    // The step is entered a second time, so that the slice button is judged against a scene that
    // now holds a model.
    m_widget->changeState(7);
    QVERIFY(button("SliceBtn")->isEnabled());
}

void tst_ToolBars::incompleteProfileReturnsToSettings()
{
    m_widget->onSetWorkFlowType(2);
    m_widget->changeState(5);
    // An incomplete profile takes effect from wherever the user is: here it leads from step 5 back
    // to 1, resets the type from 2 to 0 and leaves step 1 as the only one enabled.
    m_widget->onPrintSettingState(false);
    QCOMPARE(m_widget->currentStep(), 1);
    QCOMPARE(m_widget->currentWorkFlowType(), 0);
    for (QPushButton *b : m_widget->stepBar()->buttons())
        QCOMPARE(b->isEnabled(), b == m_widget->stepBar()->buttonOfStep(1));
    QVERIFY(m_widget->stepBar()->buttonOfStep(1)->isChecked());
    QVERIFY(!m_widget->printerSettingNextButton()->isEnabled());
    QVERIFY(m_widget->view()->isHidden());
    // Completing the profile unlocks NEXT and all the steps.
    m_widget->onPrintSettingState(true);
    QVERIFY(m_widget->printerSettingNextButton()->isEnabled());
    for (QPushButton *b : m_widget->stepBar()->buttons())
        QVERIFY(b->isEnabled());
}

void tst_ToolBars::modesPlaceAndSlide()
{
    m_widget->changeState(5);
    auto *supports = m_widget->findChild<TrelSupportUIContainer *>();
    m_widget->onChangeOperationMode(5);
    QVERIFY(supports->isVisible());
    QCOMPARE(placedClear(supports), QString());

    // The move, turn and size panels and the mesh and copy tools: shown in their modes,
    // placed by the same rule.
    const QList<QPair<int, QWidget *>> modePanels{
        {2, m_widget->findChild<TrelPositionWin *>()},
        {3, m_widget->findChild<TrelRotation *>()},
        {4, m_widget->findChild<TrelSizeSetWin *>()},
        {7, m_widget->findChild<TrelFontWidget *>()},
        {14, m_widget->findChild<TrelHollowUI *>()},
        {15, m_widget->findChild<TrelCopyUI *>()},
        {16, m_widget->findChild<TrelRepairModelWnd *>()},
        {19, m_widget->findChild<deletemodeltrangleWidget *>(
                 QStringLiteral("ModelTrangleSeltctWidget"))}};
    for (const auto &[mode, panel] : modePanels) {
        // Finding a child gives null when the panel was never made, so this is checked before the
        // panel is used.
        QVERIFY2(panel, qPrintable(QString::number(mode)));
        m_widget->onChangeOperationMode(mode);
        QVERIFY2(panel->isVisible(), qPrintable(QString::number(mode)));
        QCOMPARE(placedClear(panel), QString());
    }
    // Hiding all leaves the copy panel to mode 0.
    m_widget->hideAllWidget();
    for (const auto &[mode, panel] : modePanels)
        QCOMPARE(panel->isVisible(), mode == 15);
    // Each panel is shown by hand, so mode 0 has to hide every one of them and not just the panel
    // of the mode that was last active.
    for (const auto &[mode, panel] : modePanels)
        panel->show();
    m_widget->onChangeOperationMode(0);
    for (const auto &[mode, panel] : modePanels)
        QVERIFY2(panel->isHidden(), qPrintable(QString::number(mode)));

    // The text panel comes with "Bulge" checked and sends its record on entry; it takes
    // the window's language.
    auto *text = m_widget->findChild<TrelFontWidget *>();
    QSignalSpy textRecords(text, &TrelFontWidget::changeFontProperty);
    m_widget->onChangeOperationMode(7);
    QCOMPARE(text->x(), 80);
    QVERIFY(text->findChild<QRadioButton *>(QStringLiteral("radioButton"))->isChecked());
    QCOMPARE(textRecords.size(), 1);
    QCOMPARE(textRecords.first().first().value<TrelFontProperty>().fontFile,
             QStringLiteral("simhei.ttf"));
    // The expected debug line has to be announced before the call that prints it. Qt Test also
    // fails the test if the line never comes, so this checks that the language was passed on.
    QTest::ignoreMessage(QtDebugMsg, "language: \"german\"");
    m_widget->updateLaguage(QStringLiteral("german"));
    QCOMPARE(text->fontFamily(), QStringLiteral("hk-grotesk.bold"));
    m_widget->onChangeOperationMode(0);
    QVERIFY(text->isHidden());

    TrelOneClickPrintWidget *quick = m_widget->quickPrint();
    QVERIFY(quick);
    // The quick print panel lines up with its button, 10 above the button's top, so its y is
    // derived from the button and not written as a number.
    const int y = button("LeftToolOnePrint")->y() - 10;
    m_widget->onChangeOperationMode(1);
    QVERIFY(quick->isVisible());
    // Read directly after the mode change, while the panel is still to the left of its resting x
    // of -10. The slide into place is then waited for.
    QVERIFY(quick->x() < -10);
    QTRY_COMPARE(quick->pos(), QPoint(-10, y));
    m_widget->onChangeOperationMode(1);
    QVERIFY(quick->x() < -10); // from outside again
    QTRY_COMPARE(quick->pos(), QPoint(-10, y));

    // Outside the table: stored and announced, nothing else.
    QSignalSpy modes(m_widget.get(), &TrelMainWidget::operationModeChanged);
    for (int mode : {-1, 23, 999, 8, 9, 7, 13}) {
        m_widget->onChangeOperationMode(mode);
        QCOMPARE(m_widget->currentOperationMode(), mode);
        QCOMPARE(modes.last().at(0).toInt(), mode);
    }
    m_widget->onChangeOperationMode(0);
    QVERIFY(quick->isHidden());
    QVERIFY(supports->isHidden());
}

void tst_ToolBars::supportsClearOfStepButtons_data()
{
    // The central widget's size in a window of the named size (title and menu take 50).
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << QSize(1024, 718);
    QTest::newRow("1024x600") << QSize(1024, 550);
    QTest::newRow("1280x1024") << QSize(1280, 974);
    QTest::newRow("1920x1080") << QSize(1920, 1030);
}

// Opening the Supports step at small window sizes left the panel over the step bar and
// BACK. The panel keeps clear of both, scrolling its page when the room is short.
void tst_ToolBars::supportsClearOfStepButtons()
{
    QFETCH(QSize, size);
    m_widget->changeState(2); // the view is hidden on the Settings step
    m_widget->resize(size);
    // The panel is placed against the view's size, so the test waits until the view has really
    // taken the new one before it opens the step.
    QTRY_COMPARE(m_widget->view()->size(), size);
    addModels(1);
    m_widget->onSetWorkFlowType(2);
    auto *supports = m_widget->findChild<TrelSupportUIContainer *>();
    m_widget->changeState(5);
    button("nextState")->click();
    QCOMPARE(m_widget->currentOperationMode(), 5);
    QVERIFY(supports->isVisible());
    QCOMPARE(placedClear(supports), QString());
    // Stricter than being clear of the bars: the panel has to end above BACK even where the two do
    // not overlap sideways. With a view 550 high, BACK starts at y 485.
    QVERIFY(supports->y() + supports->height() <= button("preState")->y());
    // A resize keeps it so, and entering again does not move it back over the bars.
    m_widget->resize(size + QSize(0, 1));
    // Back to the same size after one pixel more, since an unchanged size would cause no resize
    // event.
    m_widget->resize(size);
    QTRY_COMPARE(m_widget->view()->size(), size);
    m_widget->onMainWinSizeChanged(size.height() + 50);
    QCOMPARE(placedClear(supports), QString());
    m_widget->onChangeOperationMode(5);
    QCOMPARE(placedClear(supports), QString());
    QVERIFY(supports->y() + supports->height() <= button("preState")->y());
}

void tst_ToolBars::hollowFromTheWindow_data()
{
    QTest::addColumn<int>("models");
    QTest::newRow("one model is replaced by its shell") << 1;
    QTest::newRow("two are refused with the warning") << 2;
}

// The hollow button, its panel and the worker on its thread, as the user reaches them.
void tst_ToolBars::hollowFromTheWindow()
{
    QFETCH(int, models);
    TrelScriptedDialogs dialogs;
    addModels(models, 0.0f, 20.0f);
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    manager->selectAllInstances();
    // Keeps the pointers and not just the count: one model is replaced by one shell, so the number
    // of models alone would not show that anything happened.
    const QList<TrelModelInstance *> before = manager->getAllInstances();
    m_widget->changeState(3);

    button("LeftToolHollow")->click();
    QCOMPARE(m_widget->currentOperationMode(), 14);
    auto *panel = m_widget->findChild<TrelHollowUI *>();
    QVERIFY(panel->isVisible());
    QSignalSpy done(panel, &TrelHollowUI::finishHollow);
    panel->form()._hollowValue->setValue(2.0);
    panel->form()._apply->click();
    // Checked straight after the click, before the event loop runs again, so the end of the job
    // cannot have unlocked the steps yet.
    QVERIFY(!m_widget->stepBar()->buttonOfStep(2)->isEnabled()); // busy while it runs
    // Making the shell is a long computation on another thread, hence the wait of up to two
    // minutes. It also ends for two models, so finishHollow is sent on a refusal as well.
    QVERIFY(done.wait(120000));

    QTRY_VERIFY(panel->isHidden());
    QCOMPARE(m_widget->currentOperationMode(), 0);
    QVERIFY(!button("LeftToolHollow")->isChecked());
    for (QPushButton *step : m_widget->stepBar()->buttons())
        QVERIFY(step->isEnabled());
    const QList<TrelModelInstance *> after = manager->getAllInstances();
    if (models == 1) {
        // The shell may enter the scene after the panel has finished, so the exchange is polled.
        // It is complete when one model is left and it is not the old one.
        QTRY_VERIFY(manager->getAllInstances().size() == 1
                    && !before.contains(manager->getAllInstances().first()));
        QVERIFY(dialogs.messages.isEmpty());
    } else {
        // A refusal leaves the scene alone: the same two instances in the same order, and one
        // message for the user.
        QCOMPARE(after, before);
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.first().text,
                 QStringLiteral("Hollow Failed. Only one model can be hollowed out at a time!"));
    }
}

void tst_ToolBars::hollowLeavesTheSceneAsItIs_data()
{
    QTest::addColumn<int>("modeBefore");
    QTest::newRow("from the default mode") << int(TrelOperationMode::Default);
    QTest::newRow("from the move gizmo") << int(TrelOperationMode::Move);
}

// Nothing in the scene changes while the shell is made: the request from the open panel
// announces no mode and the view draws no frame until the shell replaces the model.
void tst_ToolBars::hollowLeavesTheSceneAsItIs()
{
    QFETCH(int, modeBefore);
    addModels(1, 0.0f, 20.0f);
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    manager->selectAllInstances();
    TrelModelInstance *source = manager->getAllInstances().first();
    m_widget->changeState(3);
    // The starting mode is set before the panel opens. Coming from the move mode, its gizmo must
    // not cause a change of mode or a new frame during the job either.
    m_widget->onChangeOperationMode(modeBefore);
    button("LeftToolHollow")->click();
    QCOMPARE(m_widget->currentOperationMode(), int(TrelOperationMode::Hollow));
    auto *panel = m_widget->findChild<TrelHollowUI *>();
    QVERIFY(panel->isVisible());
    // Lets the frames still due from opening the panel be drawn now, so they are not counted as
    // frames of the job.
    QTest::qWait(200);

    // A frame drawn because the window was uncovered (other tests' windows come and go on
    // the same display) is no frame the job asked for.
    struct Exposes : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Adds one for each expose event and returns false, so the event goes on to the window
            // and is handled as usual.
            count += e->type() == QEvent::Expose;
            return false;
        }
    } exposes;
    m_widget->windowHandle()->installEventFilter(&exposes);
    QSignalSpy modes(m_widget.get(), &TrelMainWidget::operationModeChanged);
    TrelWorldView *view = m_widget->view();
    const int drawnBefore = view->framesDrawn();
    // The value -1 means that the worker has not handed back yet. The counters start at 0 or more,
    // so the wait below can tell the two apart.
    int drawnAtHandBack = -1, modesAtHandBack = -1, exposesAtHandBack = -1;
    // The test object is the context of this connection, so the worker's signal is queued and the
    // counters are read on the GUI thread. Reading them here, and not after the wait, leaves out
    // the frames drawn when the shell arrives.
    connect(m_widget->jobs().hollowWorker(), &trelHollow::BoolOperateModelFinished, this, [&] {
        drawnAtHandBack = view->framesDrawn();
        modesAtHandBack = int(modes.size());
        exposesAtHandBack = exposes.count;
    });
    QSignalSpy done(panel, &TrelHollowUI::finishHollow);
    panel->form()._hollowValue->setValue(2.0);
    panel->form()._apply->click();
    QVERIFY(done.wait(120000));
    // The queued slot may run after the panel's own finish signal, so the figures are used only
    // once it has filled them in.
    QTRY_VERIFY(drawnAtHandBack >= 0);

    if (exposesAtHandBack == 0)
        QCOMPARE(drawnAtHandBack, drawnBefore);
    else
        qInfo() << "the window was uncovered during the job; its frames are not counted";
    QCOMPARE(modesAtHandBack, 0);
    // The shell is drawn once it is in the scene.
    // The shell takes the source's place after the panel's finish: waited for, not assumed.
    QTRY_VERIFY(manager->getAllInstances().size() == 1
                && manager->getAllInstances().first() != source);
    QTRY_VERIFY(view->framesDrawn() > drawnAtHandBack);
}

// The dental arrangement engine has no context until the arrangement mode is entered; then
// it gets one shared with the view's, and a fresh one each time the mode is entered or the
// view asks for one after a click in that mode.
void tst_ToolBars::arrangementEngineGetsSharedContext()
{
    QPointer<TrelDantalModlePosSeting> engine = m_widget->jobs().dentalArranger();
    QVERIFY(engine);
    // The engine lives on the main worker thread. The contexts it is given have to be moved there
    // too, as a context can only be made current on its own thread.
    QCOMPARE(engine->thread(), m_widget->mainWorkerThread());
    // The view is hidden on the first step and has no usable context until it has been shown, and
    // there has to be one to share with.
    m_widget->changeState(2);
    QTRY_VERIFY(m_widget->view()->context() && m_widget->view()->context()->isValid());
    QVERIFY(!engine->heldContext());
    m_widget->onChangeOperationMode(12);
    QVERIFY(engine->heldContext());
    QOpenGLContext *viewContext = m_widget->view()->context();
    // Holding a shared pointer keeps the first context alive while the second is made. If it were
    // freed, a new one could be given the same address and the two would wrongly compare equal.
    const QSharedPointer<QOpenGLContext> first = engine->heldContext();
    QCOMPARE(first->shareContext(), viewContext);
    QCOMPARE(first->thread(), m_widget->mainWorkerThread());
    // A context also needs a surface to be made current on, and the worker has no window of its
    // own to offer.
    QVERIFY(engine->heldSurface() && engine->heldSurface()->isValid());

    m_widget->onChangeOperationMode(12);
    const QSharedPointer<QOpenGLContext> second = engine->heldContext();
    QVERIFY(second != first);
    QCOMPARE(second->shareContext(), viewContext);
    emit m_widget->view()->sig_OpenglContext();
    QVERIFY(engine->heldContext() != second);
    QCOMPARE(engine->heldContext()->shareContext(), viewContext);

    m_widget.reset();
    // The engine is destroyed with its thread, which may end a little later than the widget, so
    // the QPointer is polled.
    QTRY_VERIFY(!engine); // went with the worker thread
}

void tst_ToolBars::supportEditingEndsFirst()
{
    addModels(1);
    m_widget->onSetWorkFlowType(2);
    m_widget->changeState(6);
    QCOMPARE(m_widget->currentOperationMode(), 5);
    for (QPushButton *step : {button("nextState"), button("preState")}) {
        // Each pass starts again on step 6 and then goes to mode 6, because the pass before has
        // moved on to another step.
        m_widget->changeState(6);
        m_widget->onChangeOperationMode(6);
        QSignalSpy modes(m_widget.get(), &TrelMainWidget::operationModeChanged);
        step->click();
        // At least two announcements are expected: mode 5 as the editing ends, then the mode that
        // comes with leaving step 6. The second may differ, so only the first is compared.
        QVERIFY(modes.size() >= 2);
        QCOMPARE(modes.first().at(0).toInt(), 5); // the editing ended before the step
        QCOMPARE(m_widget->currentStep(), step == button("nextState") ? 7 : 5);
    }
}

void tst_ToolBars::cancelWithoutJobs()
{
    addModels(1);
    m_widget->getModelInstanceManager()->selectAllInstances();
    TrelOneClickPrintWidget *quick = m_widget->quickPrint();
    // Puts quick printing into its unfinished state although no job runs, so that the cancel has
    // something to restore.
    quick->setOnePrintDone(false);
    QSignalSpy slicing(m_widget->rightPanel(), &RightTools::slicingBtnEnabled);
    m_widget->cancelAllStuff();
    QVERIFY(!m_widget->printJobs()->isOnePrintMode());
    QVERIFY(quick->okButton()->isEnabled());
    QCOMPARE(slicing.size(), 1);
    // The slice button is offered again with true because the scene still holds a model.
    QCOMPARE(slicing.at(0).at(0).toBool(), true);
    // The progress bar's cancel button reaches the same.
    quick->setOnePrintDone(false);
    probar_btn->click();
    QVERIFY(quick->okButton()->isEnabled());
}

void tst_ToolBars::modelListCodes()
{
    addModels(2);
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    manager->selectAllInstances();
    const QList<TrelModelInstance *> all = manager->getSelectedInstance();
    QCOMPARE(all.size(), 2);
    // Code 1 hides the given models and code 0 shows them again. Code 10 shows too, which is why
    // the pair is hidden once more before it is tried.
    m_widget->procOpereteModelInstances(all, 1);
    QCOMPARE(manager->getHiddenEntryList().size(), 2);
    m_widget->procOpereteModelInstances(all, 0);
    QCOMPARE(manager->getHiddenEntryList().size(), 0);
    m_widget->procOpereteModelInstances(all, 1);
    m_widget->procOpereteModelInstances(all, 10);
    QCOMPARE(manager->getHiddenEntryList().size(), 0);
    m_widget->procOpereteModelInstances(all, 2);
    // Code 2 copies: two models and a copy of each make four.
    QCOMPARE(manager->getAllInstances().size(), 4);
    // Delete removes nothing while editing supports.
    m_widget->onlyChangeOperationMode(6);
    // Selects all four, copies included, so the refused delete and the later one are tried on the
    // whole scene and the second has to leave it empty.
    manager->selectAllInstances();
    m_widget->procOpereteModelInstances(manager->getSelectedInstance(), 3);
    QCOMPARE(manager->getAllInstances().size(), 4);
    m_widget->onlyChangeOperationMode(0);
    QSignalSpy slicing(m_widget->rightPanel(), &RightTools::slicingBtnEnabled);
    m_widget->procOpereteModelInstances(manager->getSelectedInstance(), 3);
    QCOMPARE(manager->getAllInstances().size(), 0);
    QCOMPARE(slicing.last().at(0).toBool(), false);
    // Codes without a table row show; none of them fails on an empty list.
    for (int code : {9, 10, 12, 11, 4, 7, 8, -1})
        m_widget->procOpereteModelInstances({}, code);
}

void tst_ToolBars::uiHelpers()
{
    m_widget->updateUIBeforeLoading();
    for (const char *name :
         {"TopToolOpen", "TopToolNew", "TopToolUndo", "TopToolRedo", "LeftToolMove"})
        QVERIFY2(!button(name)->isEnabled(), name);
    for (QPushButton *b : m_widget->stepBar()->buttons())
        QVERIFY(!b->isEnabled());
    // Loading ends with the steps enabled in any case, but tools that need a model, such as move,
    // come back only when the scene has one. It is therefore called once with an empty scene and
    // once with a model.
    m_widget->updateUIAfterLoading();
    QVERIFY(button("TopToolOpen")->isEnabled());
    QVERIFY(!button("TopToolNew")->isEnabled()); // an empty scene
    QVERIFY(!button("LeftToolMove")->isEnabled());
    for (QPushButton *b : m_widget->stepBar()->buttons())
        QVERIFY(b->isEnabled());
    addModels(1);
    m_widget->updateUIAfterLoading();
    QVERIFY(button("TopToolNew")->isEnabled());
    QVERIFY(button("LeftToolMove")->isEnabled());

    // Leaving the preview on an empty scene: New stays, Copy and Hollow keep their state.
    m_widget->getModelInstanceManager()->removeAllInstanceEntryList();
    // Copy and hollow are set to opposite states, so a call that simply switched both on or both
    // off would be noticed.
    button("TopToolCopy")->setEnabled(true);
    button("LeftToolHollow")->setEnabled(false);
    m_widget->printJobs()->updateUI_Back();
    QVERIFY(button("TopToolNew")->isEnabled());
    QVERIFY(button("TopToolCopy")->isEnabled());
    QVERIFY(!button("LeftToolHollow")->isEnabled());
    for (const char *name :
         {"LeftToolMove", "TopToolSave", "SliceBtn", "developtool", "TopToolRepair"})
        QVERIFY2(!button(name)->isEnabled(), name);
    QVERIFY(!m_widget->quickPrint()->okButton()->isEnabled());
}

void tst_ToolBars::progressBarBeforeWorkers()
{
    auto *bar = m_widget->findChild<TrelProgressBar *>();
    QCOMPARE(probar_wid, static_cast<QObject *>(bar));
    QCOMPARE(probar_btn->objectName(), QStringLiteral("cancel_job"));
    // The cancel button is a widget apart from the bar, so its size is checked on its own, as is
    // its place in the resize test.
    QCOMPARE(bar->size(), QSize(400, 50));
    QCOMPARE(probar_btn->size(), QSize(15, 15));
    QVERIFY(bar->isHidden());
    // A handler made now reaches this bar; its cancel button cancels every job.
    TrelDefaltProgressHandler handler;
    handler.info = QStringLiteral("Working");
    // Progress runs from 0 to 1 and the bar shows percent, so 0.5 has to appear as 50. The bar is
    // hidden until the first update and may react through the event loop, so its appearance is
    // waited for.
    handler.update(0.5f);
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->value(), 50);
    QSignalSpy cancelled(bar, &TrelProgressBar::sig_cancelJob);
    probar_btn->click();
    QCOMPARE(cancelled.size(), 1);
    // Cancelling hides the bar at once, without waiting for any worker to answer.
    QVERIFY(bar->isHidden());
}

void tst_ToolBars::stepBarGrab()
{
    m_widget->changeState(2);
    const QImage grab = m_widget->grab().toImage();
    // The bar's rectangle is relative to its parent, so cutting it out of the widget's picture
    // relies on that parent starting at the widget's top left corner.
    const QRect barRect = m_widget->stepBar()->geometry();
    const QImage part = grab.copy(barRect);
    QSet<QRgb> colours;
    for (int y = 0; y < part.height(); y += 2)
        for (int x = 0; x < part.width(); x += 2)
            colours.insert(part.pixel(x, y));
    // An area that was not drawn would give a single colour. Reading every second pixel in both
    // directions is enough to find more than three when frames, text and the checked step are
    // painted.
    QVERIFY(colours.size() > 3);
}

TREL_TEST_WIDGETS_MAIN(tst_ToolBars)
#include "tst_toolbars_gl.moc"
