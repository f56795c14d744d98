/*
 * Types into the copy panel's spin box, clicks its button and reads the number from the signal it
 * sends. One test registers the panel with a real instance manager and changes the selection and
 * the models; another renders it and counts colours. Each test makes its own panel, so no state
 * passes between them.
 */
#include "ModelListScene.h"
#include "TrelTestMain.h"
#include "workflow/TrelCopyUI.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

using namespace ModelListTest;

// The copy panel: its number of copies, its button and how it follows the scene.
class tst_CopyUI : public QObject
{
    Q_OBJECT
private slots:
    void numberOfCopies_data();
    void numberOfCopies();
    void followsTheScene();
    void drawsSomething();
};

void tst_CopyUI::numberOfCopies_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("emitted");
    QTest::newRow("0 is refused") << "0" << 1;
    // The first 1 is accepted; a second would make 11, above the maximum, so that key is dropped
    // and 1 stays.
    QTest::newRow("11 is refused") << "11" << 1;
    QTest::newRow("10 is the most") << "10" << 10;
    QTest::newRow("3") << "3" << 3;
}

void tst_CopyUI::numberOfCopies()
{
    QFETCH(QString, typed);
    QFETCH(int, emitted);
    TrelCopyUI panel;
    QCOMPARE(panel.getType(), 10);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSpinBox *box = panel.form().spinBox;
    // With the old number selected, the first key replaces it instead of adding a digit to it.
    box->selectAll();
    QTest::keyClicks(box, typed);
    // Makes the box settle unfinished text now: 0 is below the minimum and gives way to 1.
    box->interpretText();
    QSignalSpy copies(&panel, &TrelCopyUI::sendCopyModelNumber);
    QTest::mouseClick(panel.form().btn_Copy, Qt::LeftButton);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first().at(0).toInt(), emitted);
    box->setValue(0);
    QCOMPARE(box->value(), 1);
    box->setValue(11);
    QCOMPARE(box->value(), 10);
}

void tst_CopyUI::followsTheScene()
{
    Scene scene;
    TrelCopyUI panel;
    scene.manager.registerUIDelegate(&panel);
    QVERIFY(panel.form().btn_Copy->isEnabled() && panel.form().spinBox->isEnabled());

    const QList<TrelModelInstance *> models = scene.add(2);
    QVERIFY(panel.isEnabled());
    QVERIFY(panel.form().btn_Copy->isEnabled());

    scene.manager.deselectInstances(models);
    QVERIFY(!panel.form().btn_Copy->isEnabled());
    QVERIFY(!panel.form().spinBox->isEnabled());
    // One selected model of the two is enough to enable both controls again.
    scene.manager.selectInstances({models.first()});
    QVERIFY(panel.form().btn_Copy->isEnabled());
    QVERIFY(panel.form().spinBox->isEnabled());

    scene.manager.removeinstanceList(models);
    QVERIFY(!panel.isEnabled());
    // The panel is destroyed before the scene, so the manager lets go of it while both still
    // exist.
    scene.manager.unregisterUIDelegate(&panel);
}

void tst_CopyUI::drawsSomething()
{
    TrelCopyUI panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(panel.size(), QSize(330, 153));
    const QImage shot = panel.grab().toImage();
    QSet<QRgb> colours;
    // Every third pixel each way: 110 x 51 samples at 330 x 153.
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    QVERIFY2(colours.size() > 4, "the panel drew nothing but its background");
}

TREL_TEST_WIDGETS_MAIN(tst_CopyUI)
#include "tst_copyui.moc"
