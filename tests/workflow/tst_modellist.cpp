/*
 * Runs the right-hand panel's model list against a real instance manager and checks both
 * directions: scene changes must reach the rows without being sent back, and user actions must
 * leave the panel as signals. Before each test init builds a scene and a panel and links them;
 * cleanup cuts the link before destroying either. Tests in which the scene has to follow the list
 * first call actOnRequests, which passes the panel's signals on to the manager. The others change
 * the scene directly or just record the signals with QSignalSpy.
 */
#include "ModelListScene.h"
#include "TrelTestMain.h"
#include "workflow/RightTools.h"
#include "workflow/RightToolsForm.h"
#include "workflow/TrelModelItemWidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

using namespace ModelListTest;

// The right-hand panel's model list on the real instance manager.
class tst_ModelList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsFollowTheScene();
    void uncheckingOneOfThreeHidesOnlyIt();
    void selectionTravelsOnlyFromTheUser();
    void contextMenu_data();
    void contextMenu();
    void currentRow_data();
    void currentRow();
    void repairMarksFollowTheRepair();
    void overrideCursorsDoNotStack();
    void drawsItsRows();

private:
    QListWidget *list() const { return m_panel->form()->listWidget; }
    // Looks the row up by its current position, so the same index can mean another model after a
    // removal. Callers use the result at once, so i must name an existing row.
    TrelModelItemWidget *row(int i) const
    {
        return qobject_cast<TrelModelItemWidget *>(list()->itemWidget(list()->item(i)));
    }
    // Carries out the list's requests as the central widget does.
    void actOnRequests();

    // Members are destroyed in reverse order, so the panel would go before the scene even without
    // cleanup, which keeps the same order.
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<RightTools> m_panel;
};

void tst_ModelList::initTestCase()
{
    // Lets the spies store the instance lists that both panel signals carry.
    qRegisterMetaType<QList<TrelModelInstance *>>();
}

void tst_ModelList::init()
{
    m_scene = std::make_unique<Scene>();
    m_panel = std::make_unique<RightTools>();
    m_panel->init();
    // Linked before a test adds its models, so the rows come from what the manager tells the
    // panel.
    m_scene->manager.setModelManagerWid(m_panel.get());
    m_panel->resize(280, 450);
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
}

void tst_ModelList::cleanup()
{
    // Unlinked first, so the manager no longer refers to the panel while the two are torn down.
    m_scene->manager.setModelManagerWid(nullptr);
    m_panel.reset();
    m_scene.reset();
    // Override cursors form a stack that belongs to the application, not to the panel. What a test
    // leaves there would reach the next one, so it is popped until empty.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void tst_ModelList::actOnRequests()
{
    TrelModelInstanceManager *manager = &m_scene->manager;
    // Code 1 hides and code 0 shows; other codes are ignored here. The lambdas keep a raw manager
    // pointer, which holds because cleanup destroys the panel that sends these signals before the
    // scene that contains the manager.
    connect(m_panel.get(), &RightTools::opereteModelInstances, this,
            [manager](const QList<TrelModelInstance *> &instances, int code) {
                if (code == 1)
                    manager->hideInstances(instances);
                else if (code == 0)
                    manager->showInstances(instances);
            });
    // The signal brings the whole selection, not just the row that changed, and selectInstances
    // makes it the scene's selection in place of the old one.
    connect(m_panel.get(), &RightTools::selectOrNotSelectModelItem, this,
            [manager](const QList<TrelModelInstance *> &instances, int) {
                manager->selectInstances(instances);
            });
}

void tst_ModelList::rowsFollowTheScene()
{
    // Both spies start before the models are added, so an echo of the load itself would be counted
    // too.
    QSignalSpy requests(m_panel.get(), &RightTools::opereteModelInstances);
    QSignalSpy selections(m_panel.get(), &RightTools::selectOrNotSelectModelItem);
    const QList<TrelModelInstance *> models = m_scene->add(3);
    QCOMPARE(list()->count(), 3);
    QCOMPARE(m_panel->modelItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(list()->item(i)->sizeHint(), QSize(245, 30));
        QCOMPARE(row(i)->form().message_text->text(), QStringLiteral("model%1").arg(i));
        QCOMPARE(row(i)->toolTip(), QStringLiteral("model%1").arg(i));
        QVERIFY(row(i)->getIsChecked());
        QVERIFY(list()->item(i)->isSelected()); // a load selects what it added
    }

    // The manager is called directly, without actOnRequests, so the check mark can only have
    // followed the scene.
    m_scene->manager.hideInstances({models.at(1)});
    QVERIFY(!row(1)->getIsChecked());
    QVERIFY(row(0)->getIsChecked());
    m_scene->manager.showInstances({models.at(1)});
    QVERIFY(row(1)->getIsChecked());

    m_scene->manager.removeinstanceList({models.at(0)});
    QCOMPARE(list()->count(), 2);
    // Removing model0 moves the others up, so row 0 now belongs to model1.
    QCOMPARE(row(0)->form().message_text->text(), QStringLiteral("model1"));
    // The removed instance's pointer serves only as a lookup key here; the test does not read
    // through it.
    QVERIFY(!m_panel->modelItem(models.at(0)));

    // Taking out the last models must leave an empty list that is still enabled.
    m_scene->manager.removeinstanceList(m_scene->manager.getAllInstances());
    QCOMPARE(list()->count(), 0);
    QCOMPARE(m_panel->modelItemCount(), 0);
    QVERIFY(list()->isEnabled());
    // Nothing of this came back from the list.
    QCOMPARE(requests.size(), 0);
    QCOMPARE(selections.size(), 0);
}

void tst_ModelList::uncheckingOneOfThreeHidesOnlyIt()
{
    actOnRequests();
    const QList<TrelModelInstance *> models = m_scene->add(3);
    // All three rows are selected on purpose: a request built from the selection would carry three
    // models, while the click on one eye may carry only its own.
    QCOMPARE(list()->selectedItems().size(), 3);
    QSignalSpy requests(m_panel.get(), &RightTools::opereteModelInstances);
    QTest::mouseClick(row(1)->form().checkBox, Qt::LeftButton);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().at(0).value<QList<TrelModelInstance *>>(),
             QList<TrelModelInstance *>({models.at(1)}));
    QCOMPARE(requests.first().at(1).toInt(), 1);
    QCOMPARE(m_scene->manager.getHiddenEntryList().size(), 1);
    QCOMPARE(m_scene->manager.getHiddenEntryList().first()->instance.data(), models.at(1));

    // The second click checks the row again, which asks for code 0 and empties the hidden list.
    QTest::mouseClick(row(1)->form().checkBox, Qt::LeftButton);
    QCOMPARE(requests.last().at(1).toInt(), 0);
    QVERIFY(m_scene->manager.getHiddenEntryList().isEmpty());
}

void tst_ModelList::selectionTravelsOnlyFromTheUser()
{
    actOnRequests();
    const QList<TrelModelInstance *> models = m_scene->add(3);
    // The load selected all three, so the test clears that first; the two clicks below then give
    // exactly rows 0 and 2.
    m_scene->manager.deselectInstances(models);
    QVERIFY(list()->selectedItems().isEmpty());

    QSignalSpy selections(m_panel.get(), &RightTools::selectOrNotSelectModelItem);
    // Item views take mouse input on their viewport, and visualItemRect answers in the same
    // coordinates.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      list()->visualItemRect(list()->item(0)).center());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list()->visualItemRect(list()->item(2)).center());
    // How many signals one click sends is left open; only the last one has to hold the final
    // selection.
    QVERIFY(!selections.isEmpty());
    QCOMPARE(selections.last().at(1).toInt(), 9);
    QCOMPARE(selections.last().at(0).value<QList<TrelModelInstance *>>().size(), 2);
    QCOMPARE(m_scene->manager.getSelectedInstance(),
             QList<TrelModelInstance *>({models.at(0), models.at(2)}));
    QVERIFY(row(0)->styleSheet().startsWith(QLatin1String("background-color:rgb(43,52,77)")));
    QVERIFY(row(1)->styleSheet().startsWith(QLatin1String("background-color:rgb(39,41,49)")));

    // From the scene: the list follows and sends nothing back.
    selections.clear();
    // Selecting model 1 replaces the selection of models 0 and 2, so three rows change at once and
    // still no signal may go out.
    m_scene->manager.selectInstances({models.at(1)});
    QCOMPARE(selections.size(), 0);
    QVERIFY(list()->item(1)->isSelected());
    QVERIFY(!list()->item(0)->isSelected() && !list()->item(2)->isSelected());
    m_scene->manager.deselectInstances({models.at(1)});
    QCOMPARE(selections.size(), 0);
    QVERIFY(list()->selectedItems().isEmpty());

    // A row deselected by the scene takes no part in a later extended selection.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list()->visualItemRect(list()->item(2)).center());
    QCOMPARE(selections.last().at(0).value<QList<TrelModelInstance *>>(),
             QList<TrelModelInstance *>({models.at(2)}));
}

void tst_ModelList::contextMenu_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("needsRepair");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("enabled");
    // -1 means that no entry is triggered and no request may be sent; the other values are the
    // codes sent with the chosen entry.
    QTest::addColumn<int>("code");
    const QStringList four{"To Platform", "Centered", "Copy", "Delete"};
    // Repair is the only entry that depends on the repair mark; the other four are offered in
    // every case.
    const QStringList five = four + QStringList{"Repair"};
    QTest::newRow("hidden model: all disabled") << true << true << QString() << five << false << -1;
    QTest::newRow("no repair mark: four") << false << false << QString() << four << true << -1;
    QTest::newRow("to platform") << false << true << "To Platform" << five << true << 7;
    QTest::newRow("centered") << false << true << "Centered" << five << true << 8;
    QTest::newRow("copy") << false << true << "Copy" << five << true << 2;
    QTest::newRow("delete") << false << true << "Delete" << five << true << 3;
    QTest::newRow("repair") << false << true << "Repair" << five << true << 11;
}

void tst_ModelList::contextMenu()
{
    QFETCH(bool, hidden);
    QFETCH(bool, needsRepair);
    QFETCH(QString, chosen);
    QFETCH(QStringList, shown);
    QFETCH(bool, enabled);
    QFETCH(int, code);
    const QList<TrelModelInstance *> models = m_scene->add(2, needsRepair);
    if (hidden)
        m_scene->manager.hideInstances({models.at(1)});

    QSignalSpy requests(m_panel.get(), &RightTools::opereteModelInstances);
    QStringList texts;
    QStringList offered;
    bool allEnabled = true;
    bool ran = false;
    // The press below may not return until the menu closes, so the code that works the menu is
    // queued beforehand and runs while the menu is open. It has to close the menu itself, or the
    // test would wait for a user.
    QTimer::singleShot(0, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Without a popup ran stays false, and QVERIFY(ran) fails the test outside the lambda.
        if (!menu)
            return;
        ran = true;
        // findChildren also finds actions that the menu owns but does not show, while actions()
        // lists only those added to it. The two lists are kept apart for the mirror check below.
        for (QAction *action : menu->findChildren<QAction *>())
            texts << action->text();
        for (QAction *action : menu->actions()) {
            offered << action->text();
            allEnabled = allEnabled && action->isEnabled();
        }
        for (QAction *action : menu->actions()) {
            if (action->text() == chosen)
                action->trigger();
        }
        menu->close();
    });
    QTest::mousePress(row(1)->form().message_text, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(row(1)->form().message_text, Qt::RightButton, {}, QPoint(10, 10));
    QVERIFY(ran);
    QCOMPARE(offered, shown);
    QCOMPARE(allEnabled, enabled);
    // The mirror actions must exist as children of the menu and yet not be offered to the user.
    for (const char *mirror : {"Mirror X", "Mirror Y", "Mirror Z"})
        QVERIFY2(texts.contains(QLatin1String(mirror)) && !offered.contains(QLatin1String(mirror)),
                 mirror);
    if (code < 0) {
        QCOMPARE(requests.size(), 0);
        return;
    }
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().at(1).toInt(), code);
    // The request carries the rows selected when the action ran.
    QList<TrelModelInstance *> selected;
    // Only two models were added, so an item other than row 0 stands for models.at(1). The order
    // of selectedItems() counts as well, because the lists are compared element by element.
    for (QListWidgetItem *item : list()->selectedItems())
        selected << (item == list()->item(0) ? models.at(0) : models.at(1));
    QCOMPARE(requests.first().at(0).value<QList<TrelModelInstance *>>(), selected);
}

void tst_ModelList::currentRow_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("k");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<int>("current");
    // k counts within the selected rows, but the current row becomes k itself. With rows 1 and 3
    // selected, k 1 means the second of them: row 3 stays selected while the current row is 1.
    QTest::newRow("k inside the selection") << QList<int>{1, 3} << 1 << QList<int>{3} << 1;
    QTest::newRow("k 0") << QList<int>{2, 3} << 0 << QList<int>{2} << 0;
    // Only two rows are selected, so 5 is out of range and is treated as 0: row 2 stays selected
    // and the current row is 0.
    QTest::newRow("k too large: the first, row 0") << QList<int>{2, 3} << 5 << QList<int>{2} << 0;
    QTest::newRow("no selection") << QList<int>{} << 0 << QList<int>{} << 0;
}

void tst_ModelList::currentRow()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, k);
    QFETCH(QList<int>, after);
    QFETCH(int, current);
    // Needed for the last check: the scene follows the list only because these handlers pass the
    // selection on.
    actOnRequests();
    const QList<TrelModelInstance *> models = m_scene->add(4);
    QList<TrelModelInstance *> chosen;
    for (int i : selected)
        chosen << models.at(i);
    // The load selects everything it adds, so the selection is cleared before the rows of the case
    // are chosen.
    m_scene->manager.deselectInstances(models);
    m_scene->manager.selectInstances(chosen);

    m_panel->setUIListWidgetCurrentRow(k);
    QCOMPARE(list()->currentRow(), current);
    // Collected from top to bottom, so the result is in ascending order, like the expected lists
    // in the table.
    QList<int> rows;
    for (int i = 0; i < list()->count(); ++i)
        if (list()->item(i)->isSelected())
            rows << i;
    QCOMPARE(rows, after);
    // The scene follows the list's final selection.
    QList<TrelModelInstance *> expected;
    for (int i : after)
        expected << models.at(i);
    QCOMPARE(m_scene->manager.getSelectedInstance(), expected);
}

void tst_ModelList::repairMarksFollowTheRepair()
{
    const QList<TrelModelInstance *> models = m_scene->add(2, true);
    QVERIFY(row(0)->getNeedRepair() && row(1)->getNeedRepair());
    // Only the model's flag changes here; the row is checked after refresh_NeedRetopo has been
    // told about the model.
    models.at(0)->setNeedRepairTopoFlag(false);
    auto stranger = makeBox(5.0f, QStringLiteral("not listed"));
    // The stranger has no row in the list and must simply be passed over. Row 1 is not named in
    // the call, so it keeps its mark.
    m_panel->refresh_NeedRetopo({models.at(0), stranger.data()});
    QVERIFY(!row(0)->getNeedRepair());
    QVERIFY(row(1)->getNeedRepair());
}

void tst_ModelList::overrideCursorsDoNotStack()
{
    m_scene->add(2);
    // Moves the pointer in and out fifty times. The events are sent directly, so each one is
    // handled before the next and no real mouse is involved.
    for (int i = 0; i < 50; ++i) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(list(), &enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(list(), &leave);
    }
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    // One restore must empty the stack. If every round had pushed a cursor of its own, 49 would
    // still be left.
    QGuiApplication::restoreOverrideCursor();
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_ModelList::drawsItsRows()
{
    m_scene->add(3, true);
    // grab() paints the list together with the row widgets in it, so rows that draw nothing would
    // show up as too few colours.
    const QImage shot = list()->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            colours.insert(shot.pixel(x, y));
    // At least five different colours must be found among the sampled pixels.
    QVERIFY2(colours.size() > 4, "the list drew nothing but its background");
}

TREL_TEST_WIDGETS_MAIN(tst_ModelList)
#include "tst_modellist.moc"
