/*
 * Checks single TrelModelItemWidget rows: what they show, and which signals they send for a user's
 * action as opposed to a call from code. Only the right-press test puts its row inside a
 * QListWidget, because there the order of the row's and the list's signals matters. Three tests
 * take their cases from the matching _data functions, whose column names must equal the names in
 * QFETCH. Tests that depend on visibility, clicks or painting show the widget and wait until it is
 * exposed.
 */
#include "TrelTestMain.h"
#include "workflow/TrelModelItemWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>

// One row of the model list on its own and inside a list.
class tst_ModelItemWidget : public QObject
{
    Q_OBJECT
private slots:
    // The spy on StateChanged stores the item pointer in a QVariant, so the type is registered
    // before the first spy exists.
    void initTestCase() { qRegisterMetaType<QListWidgetItem *>(); }
    void reportsOnlyTheUsersChecks_data();
    void reportsOnlyTheUsersChecks();
    void repairMarkFollowsVisibility();
    void rightPressComesBeforeTheList_data();
    void rightPressComesBeforeTheList();
    void looksAndPictures();
    void longNamesElideWithTheirTooltip_data();
    void longNamesElideWithTheirTooltip();
};

void tst_ModelItemWidget::reportsOnlyTheUsersChecks_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("reported"); // -1: nothing reported
    QTest::newRow("ChangeState(0) unchecks silently") << true << 0 << false << -1;
    QTest::newRow("ChangeState(2) keeps it checked, silently") << true << 2 << true << -1;
    // State 1 is neither 0 nor 2, yet the row must read as checked: every nonzero state in this
    // table does.
    QTest::newRow("ChangeState(1) counts as shown") << true << 1 << true << -1;
    QTest::newRow("setItemChecked(false) reports 0") << false << 0 << false << 0;
    // The row already starts checked, and state 2 becomes true through state != 0, so nothing
    // changes and no signal may come.
    QTest::newRow("setItemChecked(true) on a checked row reports nothing")
        << false << 2 << true << -1;
}

void tst_ModelItemWidget::reportsOnlyTheUsersChecks()
{
    QFETCH(bool, silent);
    QFETCH(int, state);
    QFETCH(bool, checked);
    QFETCH(int, reported);
    // Declared before the row, so it is destroyed after the row that was given its address.
    QListWidgetItem item;
    TrelModelItemWidget row;
    row.setItemContent(QStringLiteral("arch"), &item);
    // Done before the spy exists, so a signal from this call is not counted.
    row.setItemChecked(true);
    QVERIFY(row.getIsChecked());

    QSignalSpy changes(&row, &TrelModelItemWidget::StateChanged);
    if (silent)
        row.ChangeState(state);
    else
        row.setItemChecked(state != 0);
    QCOMPARE(row.getIsChecked(), checked);
    // A reported value of -1 demands no signal; 0 demands exactly one, which must carry the item
    // and the state 0.
    QCOMPARE(changes.size(), reported < 0 ? 0 : 1);
    if (reported >= 0) {
        QCOMPARE(changes.first().at(0).value<QListWidgetItem *>(), &item);
        QCOMPARE(changes.first().at(1).toInt(), reported);
    }

    // After a silent change the user's clicks are reported again.
    changes.clear();
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QTest::mouseClick(row.form().checkBox, Qt::LeftButton);
    QCOMPARE(changes.size(), 1);
    // The click toggles what the first part left: a checked row reports 0, an unchecked one 2,
    // which is Qt::Checked.
    QCOMPARE(changes.first().at(1).toInt(), checked ? 0 : 2);
}

void tst_ModelItemWidget::repairMarkFollowsVisibility()
{
    TrelModelItemWidget row;
    // The mark is requested before the row is visible. getNeedRepair answers false until show(),
    // then true without a second request.
    row.setNeedRepair(true);
    QVERIFY(!row.getNeedRepair()); // the row itself is not shown
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QVERIFY(row.getNeedRepair());
    QCOMPARE(row.form().m_needRepair->toolTip(), QStringLiteral("Needs Repair"));
    row.setNeedRepair(false);
    QVERIFY(!row.getNeedRepair());
    row.setNeedRepair(true);
    // Hiding the row is enough to turn the answer false, although the mark itself was just
    // switched on.
    row.hide();
    QVERIFY(!row.getNeedRepair());
}

void tst_ModelItemWidget::rightPressComesBeforeTheList_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QStringList>("order");
    // The row must speak first on a right press, so its handlers run before those of the list's
    // itemPressed. A left press gives no rightButtonPress at all.
    QTest::newRow("right") << Qt::RightButton << QStringList({"row", "list"});
    QTest::newRow("left") << Qt::LeftButton << QStringList({"list"});
}

void tst_ModelItemWidget::rightPressComesBeforeTheList()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QStringList, order);
    QListWidget list;
    auto *item = new QListWidgetItem(&list);
    item->setSizeHint(QSize(245, 30));
    // No parent and no delete are needed: setItemWidget hands the row to the list, which also owns
    // the item.
    auto *row = new TrelModelItemWidget;
    row->setItemContent(QStringLiteral("arch"), item);
    list.setItemWidget(item, row);
    list.resize(300, 100);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Both handlers append to this one list, so its order is the order in which the signals came.
    QStringList seen;
    connect(row, &TrelModelItemWidget::rightButtonPress, this, [&seen] { seen << "row"; });
    connect(&list, &QListWidget::itemPressed, this, [&seen, item](QListWidgetItem *pressed) {
        if (pressed == item)
            seen << "list";
    });
    // The press lands on the label inside the row, so it has to get from there to both the row and
    // the list.
    QTest::mousePress(row->form().message_text, button, {}, QPoint(20, 15));
    QCOMPARE(seen, order);
    QTest::mouseRelease(row->form().message_text, button, {}, QPoint(20, 15));
}

void tst_ModelItemWidget::longNamesElideWithTheirTooltip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    QTest::newRow("short") << QStringLiteral("arch_s1") << false;
    QTest::newRow("longer than the row")
        << QStringLiteral("2026-12-29_patient_0042_upper_jaw_scan_final_export (2)") << true;
}

void tst_ModelItemWidget::longNamesElideWithTheirTooltip()
{
    QFETCH(QString, name);
    QFETCH(bool, cut);
    TrelModelItemWidget row;
    row.setItemContent(name, nullptr);
    QLabel *label = row.form().message_text;
    QCOMPARE(label->text() != name, cut);
    // Measured with the label's own font, so the check does not depend on which font the platform
    // picks.
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    // Only a shortened name needs the tooltip; a name that fits must leave it empty.
    QCOMPARE(label->toolTip(), cut ? name : QString());
    // The end of the name must survive the cut, so that copies differing only in a suffix such as
    // (2) can still be told apart.
    if (cut)
        QVERIFY(label->text().endsWith(QStringLiteral("(2)")));
}

void tst_ModelItemWidget::looksAndPictures()
{
    TrelModelItemWidget row;
    QCOMPARE(row.objectName(), QStringLiteral("TrelCheckBoxItem"));
    QCOMPARE(row.size(), QSize(258, 30));
    QVERIFY(!row.form().m_needRepair->pixmap().isNull());
    QCOMPARE(row.form().m_needRepair->pixmap().size(), QSize(20, 20));
    // A null QImage means that the resource is absent or cannot be decoded; the path is the
    // failure message.
    for (const char *path : {":/image/modelListShow.png", ":/image/modelListHide.png",
                             ":/image/checkbox_disenable", ":/image/uncheckbox_disenable"})
        QVERIFY2(!QImage(QString::fromLatin1(path)).isNull(), path);

    row.setItemSelected();
    QVERIFY(row.styleSheet().startsWith(QLatin1String("background-color:rgb(43,52,77);")));
    row.setItemNotSelected();
    QCOMPARE(row.styleSheet(),
             QStringLiteral("background-color:rgb(39,41,49);color: rgb(161, 161, 161);"));

    row.setItemContent(QStringLiteral("lower arch"), nullptr);
    row.setItemChecked(true);
    row.setNeedRepair(true);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    const QImage shot = row.grab().toImage();
    // Looking at every second pixel in both directions is enough here: at least four different
    // colours must turn up.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            colours.insert(shot.pixel(x, y));
    QVERIFY2(colours.size() > 3, "the row drew nothing but its background");
    // The eye of a shown model is blue.
    const QImage eye = row.form().checkBox->grab().toImage();
    bool blue = false;
    // Both loops stop at the first hit. Asking for little red as well as much blue rules out white
    // and light grey, which are also high in blue.
    for (int y = 0; y < eye.height() && !blue; ++y)
        for (int x = 0; x < eye.width() && !blue; ++x)
            blue = qBlue(eye.pixel(x, y)) > 180 && qRed(eye.pixel(x, y)) < 60;
    QVERIFY(blue);
}

TREL_TEST_WIDGETS_MAIN(tst_ModelItemWidget)
#include "tst_modelitemwidget.moc"
