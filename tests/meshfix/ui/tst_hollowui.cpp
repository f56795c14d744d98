/*
 * Drives the hollowing panel through its real widgets and the notifications it gets from the
 * scene. A click on the apply button sends sigHollow with the wall thickness and the closed-base
 * choice, and the button stays grey until on_hollow_finished reports the end. One test joins the
 * panel to a scene and a worker and follows a request all the way round; the others use the panel
 * alone.
 */
#include "HollowTestScene.h"
#include "TrelTestMain.h"

#include "meshfix/ui/TrelHollowUI.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

using namespace HollowTest;

class tst_HollowUI : public QObject
{
    Q_OBJECT

private slots:
    void defaultRequest();
    void thicknessFloor_data();
    void thicknessFloor();
    void followsSceneAndSelection();
    void comesBackAfterTheWorker_data();
    void comesBackAfterTheWorker();
    void radioChoiceIsExclusive();
    void drawsSomething();
};

void tst_HollowUI::defaultRequest()
{
    TrelHollowUI panel;
    QCOMPARE(panel.getType(), 14);
    QSignalSpy requests(&panel, &TrelHollowUI::sigHollow);
    QTest::mouseClick(panel.form()._apply, Qt::LeftButton);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().at(0).toDouble(), 3.0);
    QCOMPARE(requests.first().at(1).toBool(), true); // closed base
    // The click itself greys the button. No worker is connected here, so nothing could have
    // enabled it again.
    QVERIFY(!panel.form()._apply->isEnabled());
}

void tst_HollowUI::thicknessFloor_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    // Refused entries leave the value as it was.
    QTest::newRow("below the floor") << "0.2" << 3.0;
    // 3.0 is the value a new panel starts with, and each row gets its own panel, so a refused
    // entry shows up as 3.0.
    QTest::newRow("zero") << "0" << 3.0;
    QTest::newRow("at the floor") << "0.5" << 0.5;
    QTest::newRow("a wall") << "2.25" << 2.25;
}

void tst_HollowUI::thicknessFloor()
{
    QFETCH(QString, typed);
    QFETCH(double, value);
    TrelHollowUI panel;
    QDoubleSpinBox *box = panel.form()._hollowValue;
    // With the old text selected, the typed digits replace it instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, typed);
    box->interpretText();
    QTest::keyClick(box, Qt::Key_Enter);
    QCOMPARE(box->value(), value);
    // A value set from code is clamped, not refused: 0.1 becomes 0.5, while a typed 0.2 leaves the
    // old value in place.
    box->setValue(0.1);
    QCOMPARE(box->value(), 0.5);
}

void tst_HollowUI::followsSceneAndSelection()
{
    TrelHollowUI panel;
    panel.onHaveModel();
    panel.onSelectedModel(NotifySelectModelArgs());
    QVERIFY(panel.isEnabled());
    QVERIFY(panel.form()._apply->isEnabled() && panel.form()._hollowValue->isEnabled());
    // Losing the selection greys the controls, while losing the last model, further down, disables
    // the whole panel. A child of a disabled widget also reports itself disabled, so the panel's
    // own state is checked separately.
    panel.onDeselectedModel();
    QVERIFY(!panel.form()._apply->isEnabled());
    QVERIFY(!panel.form()._hollowValue->isEnabled());
    panel.onSelectedModel(NotifySelectModelArgs());
    panel.onNotHaveModel();
    QVERIFY(!panel.isEnabled());
    panel.onHaveModel();
    QVERIFY(panel.isEnabled());
}

void tst_HollowUI::comesBackAfterTheWorker_data()
{
    // The outcome is text looked for in the scene's log. It tells the two rows apart, since the
    // panel gets the same end in both.
    QTest::addColumn<int>("models");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("one model hollowed") << 1 << "delete 1";
    QTest::newRow("two models refused") << 2 << "failed";
}

void tst_HollowUI::comesBackAfterTheWorker()
{
    QFETCH(int, models);
    QFETCH(QString, outcome);
    HollowScene scene;
    for (int k = 0; k < models; ++k)
        scene.add(20, QStringLiteral("/m%1.stl").arg(k));
    // Every model is selected, so the second row asks for two at once, which the worker refuses.
    scene.manager.selectInstances(scene.manager.getAllInstances());
    TrelHollowUI panel;
    // The panel is declared after the scene and is destroyed before it, so it has to be
    // unregistered at the end while both still exist.
    scene.manager.registerUIDelegate(&panel);
    // The work-flow widget's part: the request to the worker, the end back to the panel.
    connect(&panel, &TrelHollowUI::sigHollow, &scene.worker, &trelHollow::start_hollow);
    connect(&scene.worker, &trelHollow::sig_hollowFinished, &panel,
            &TrelHollowUI::on_hollow_finished);
    QSignalSpy done(&panel, &TrelHollowUI::finishHollow);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.form()._hollowValue->setValue(2.0);
    QTest::mouseClick(panel.form()._apply, Qt::LeftButton);
    // Still grey after the click, so the end has not arrived yet. The wait below counts only
    // signals sent while it runs.
    QVERIFY(!panel.form()._apply->isEnabled());
    QVERIFY(done.wait(60000));
    // The panel reports true for the refused request too. A refusal must not leave it open or
    // greyed.
    QCOMPARE(done.first().at(0).toBool(), true);
    QVERIFY(panel.form()._apply->isEnabled());
    QVERIFY(!panel.isVisible());
    // The log entry may come later than the panel's signal, so it is polled for instead of read
    // once.
    QTRY_VERIFY(scene.log.contains(outcome));
    scene.manager.unregisterUIDelegate(&panel);
}

void tst_HollowUI::radioChoiceIsExclusive()
{
    TrelHollowUI panel;
    // Hidden by default; shown here to reach them.
    panel.form().radioButton->show();
    panel.form().radioButton_2->show();
    panel.show();
    QTest::mouseClick(panel.form().radioButton, Qt::LeftButton);
    QVERIFY(panel.form().radioButton->isChecked() && !panel.form().radioButton_2->isChecked());
    QSignalSpy requests(&panel, &TrelHollowUI::sigHollow);
    QTest::mouseClick(panel.form()._apply, Qt::LeftButton);
    // The default request sends true, so false proves that the clicked radio button reached the
    // signal.
    QCOMPARE(requests.first().at(1).toBool(), false);
}

void tst_HollowUI::drawsSomething()
{
    TrelHollowUI panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QImage image = panel.grab().toImage();
    QVERIFY(!image.isNull());
    // Every third pixel in each direction is enough to tell a drawn panel from a flat background,
    // and it keeps the loop short.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 3, qPrintable(QString::number(colours.size())));
    QVERIFY(panel.form()._hollowValue->isVisible() && panel.form()._apply->isVisible());
    // These stay hidden until code shows them, as the radio button test does.
    QVERIFY(!panel.form().checkBox->isVisible() && !panel.form().radioButton->isVisible());
}

// The test class is declared in this source file, so its meta-object code has to be included after
// the class for the program to link.
TREL_TEST_WIDGETS_MAIN(tst_HollowUI)
#include "tst_hollowui.moc"
