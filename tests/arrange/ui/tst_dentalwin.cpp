/*
 * Drives the dental layout panel the way a user would and checks which controls each work-flow
 * type shows, what the buttons send and when they are enabled. Every test builds its own
 * TrelDentalWin, so nothing carries over from one to the next; outcomes are read from the panel's
 * public widgets, its getters and signal spies. The table-driven slots fetch rows filled in by the
 * _data slot of the same name, and dentalWinShown turns the panel's state into a list of names for
 * them to compare.
 */
#include "TrelTestMain.h"

#include "arrange/ui/TrelDentalWin.h"
#include "widgets/TrelTextButton.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The controls the panel leaves shown (not explicitly hidden), in the panel's order.
QStringList dentalWinShown(const TrelDentalWin &win)
{
    // The order of this table is the order of the names returned. QStringList comparison respects
    // order, so the expected lists in groupsByWorkFlowType_data must follow it too.
    const std::pair<const QWidget *, const char *> controls[]
        = {{win.radioH, "flat"},
           {win.radioV, "vertical"},
           {win.radioTitleAngle, "tilted"},
           {win.angleSpinBox, "angle"},
           {win.radioAutoRotate, "auto rotation"},
           {win.radioLockRotate, "lock"},
           {win.autoArrangeBtn, "Auto Arrange"},
           {win.standBtn, "Apply"}};
    // Testing isHidden() rather than isVisible() lets this work on a panel that was never shown:
    // children of an unshown window are all invisible, but only those hidden on purpose report
    // isHidden().
    QStringList shown;
    for (const auto &[widget, name] : controls)
        if (!widget->isHidden())
            shown << QString::fromLatin1(name);
    return shown;
}

} // namespace

class tst_DentalWin : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void groupsByWorkFlowType_data();
    void groupsByWorkFlowType();
    void applySends_data();
    void applySends();
    void autoRotationZeroesTheStoredTilt();
    void autoArrangeByGroup();
    void finishSignals();
    void hiddenPictureButtons();
};

void tst_DentalWin::construction()
{
    TrelDentalWin win;
    QCOMPARE(win.getType(), 9);
    QCOMPARE(win.width(), 330);
    QVERIFY(win.radioH->isChecked());
    QVERIFY(!win.standBtn->isHidden());
    QVERIFY(win.autoArrangeBtn->isHidden());
    QCOMPARE(win.tiltAngle(), 60.0f);
    QCOMPARE(win.layoutType(), 0);
    QCOMPARE(win.autoArrangeBtn->objectName(), QStringLiteral("AutoArrange_btn"));
    QCOMPARE(win.standBtn->objectName(), QStringLiteral("dentalstand_btn"));
    QCOMPARE(win.spacingSpinBox->value(), 5.0);
    QCOMPARE(win.spacingSpinBox->suffix(), QStringLiteral("  mm"));
    QCOMPARE(win.angleSpinBox->maximum(), 360.0);
    // The five radio buttons share the panel as parent, so one check clears the others.
    for (QRadioButton *radio : win.findChildren<QRadioButton *>())
        QCOMPARE(radio->parentWidget(), &win);
    // The table in groupsByWorkFlowType_data puts 7 with the aligners and both 100 and -1 with the
    // others, so numbers outside the usual range must still give a usable result.
    QCOMPARE(TrelDentalWin::getModelType(7), 3);
    QCOMPARE(TrelDentalWin::getModelType(100), 2);
    QCOMPARE(TrelDentalWin::getModelType(-1), 2);
}

void tst_DentalWin::groupsByWorkFlowType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("checked");

    // "angle" goes with "tilted": the two appear together in a group or not at all. Only the
    // arches have Apply; the other three groups have Auto Arrange in its place.
    const QStringList arches{"flat", "vertical", "tilted", "angle", "lock", "Apply"};
    const QStringList aligners{"tilted", "angle", "lock", "Auto Arrange"};
    const QStringList appliances{"auto rotation", "lock", "Auto Arrange"};
    const QStringList others{"lock", "Auto Arrange"};
    for (int type : {0, 1})
        QTest::addRow("type %d", type) << type << arches << QStringLiteral("Flat");
    for (int type : {4, 7})
        QTest::addRow("type %d", type) << type << aligners << QStringLiteral("Lock Orientation");
    for (int type : {5, 6, 8, 11, 12})
        QTest::addRow("type %d", type) << type << appliances << QStringLiteral("Lock Orientation");
    // The out-of-range numbers 100 and -1 are expected to behave like the ordinary types of this
    // group.
    for (int type : {2, 3, 9, 10, 13, 20, 100, -1})
        QTest::addRow("type %d", type) << type << others << QStringLiteral("Lock Orientation");
}

void tst_DentalWin::groupsByWorkFlowType()
{
    QFETCH(int, type);
    QFETCH(QStringList, shown);
    QFETCH(QString, checked);

    // Through the Settings page's signal, on a panel fresh from construction.
    TrelDentalWin win;
    win.onSetModelType(type);
    // The getter must return the number exactly as it was passed in, even for 100 and -1, which
    // share their controls with other types.
    QCOMPARE(win.modelType(), type);
    QCOMPARE(dentalWinShown(win), shown);
    const QList<QRadioButton *> radios = win.findChildren<QRadioButton *>();
    // Hidden radio buttons are counted as well. A switch that hides the checked button without
    // moving the check elsewhere would fail on the text or on the count.
    int checkedCount = 0;
    for (QRadioButton *radio : radios)
        if (radio->isChecked()) {
            ++checkedCount;
            QCOMPARE(radio->text(), checked);
        }
    QCOMPARE(checkedCount, 1);
    // No row ends with the tilt button checked, so this expects the angle box to be disabled after
    // each switch, including the groups where it is shown.
    QCOMPARE(win.angleSpinBox->isEnabled(), win.radioTitleAngle->isChecked());
}

void tst_DentalWin::applySends_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<double>("spin");
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("angle");

    // The angle sent is 90 minus the box for flat and tilted, and 0 for vertical: 90 - 60 = 30, 90
    // - 20 = 70, 90 - 15 = 75. The type is 0 for flat and 1 for both vertical and tilted, so only
    // the angle tells those two apart.
    QTest::newRow("flat") << QStringLiteral("flat") << 60.0 << 0 << 30.0f;
    QTest::newRow("flat after a turn of the box") << QStringLiteral("flat") << 20.0 << 0 << 70.0f;
    QTest::newRow("vertical") << QStringLiteral("vertical") << 60.0 << 1 << 0.0f;
    QTest::newRow("tilted by 60") << QStringLiteral("tilted") << 60.0 << 1 << 30.0f;
    QTest::newRow("tilted by 15") << QStringLiteral("tilted") << 15.0 << 1 << 75.0f;
}

void tst_DentalWin::applySends()
{
    QFETCH(QString, choice);
    QFETCH(double, spin);
    QFETCH(int, type);
    QFETCH(float, angle);

    TrelDentalWin win;
    win.showLayoutType(0);
    // The panel has to be on screen because isVisible() below is true only when the ancestors are
    // shown as well.
    win.show();
    QSignalSpy sent(&win, &TrelDentalWin::sig_AutoArrangementCtypeModel);
    // The box is set before the choice is made, so the value must be taken up even while another
    // radio button is checked.
    win.angleSpinBox->setValue(spin);
    QRadioButton *radio = choice == QLatin1String("flat")       ? win.radioH
                          : choice == QLatin1String("vertical") ? win.radioV
                                                                : win.radioTitleAngle;
    if (radio == win.radioH) // checked already: a click on it would only keep it
        win.radioV->click();
    radio->click();
    QVERIFY(radio->isChecked());
    QVERIFY(win.standBtn->isVisible());
    QVERIFY(win.standBtn->isEnabled());
    win.standBtn->click();
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toInt(), type);
    QCOMPARE(sent.at(0).at(1).toFloat(), angle);
}

void tst_DentalWin::autoRotationZeroesTheStoredTilt()
{
    TrelDentalWin win;
    win.showLayoutType(5);
    win.show();
    QVERIFY(win.radioAutoRotate->isVisible());
    win.radioAutoRotate->click();
    // Choosing Auto Rotation clears the stored tilt but leaves the box at 60, so from here on the
    // two values differ on purpose.
    QCOMPARE(win.tiltAngle(), 0.0f);
    QCOMPARE(win.angleSpinBox->value(), 60.0);
    QCOMPARE(win.layoutType(), -1);

    // The stored tilt stays 0 through a switch to the arches until the box changes.
    win.showLayoutType(0);
    QSignalSpy sent(&win, &TrelDentalWin::sig_AutoArrangementCtypeModel);
    win.radioTitleAngle->click();
    win.standBtn->click();
    QCOMPARE(sent.count(), 1);
    // 90 - 0 = 90 shows that the stored tilt was used; reading the box would have given 90 - 60 =
    // 30.
    QCOMPARE(sent.at(0).at(1).toFloat(), 90.0f);
    // This call brings the stored tilt back to 60 without any change to the box.
    win.initRotateEditLine();
    QCOMPARE(win.tiltAngle(), 60.0f);
}

void tst_DentalWin::autoArrangeByGroup()
{
    TrelDentalWin win;
    win.show();
    // Neither spy is cleared, so each count below is a running total over the whole test.
    QSignalSpy arrange(&win, &TrelDentalWin::autoArrange);
    QSignalSpy rotate(&win, &TrelDentalWin::sig_RotateModelByModelType);

    // Direct Aligner checks Lock Orientation: only the tray arrangement ...
    win.onSetModelType(4);
    QVERIFY(win.radioLockRotate->isChecked());
    win.autoArrangeBtn->click();
    QCOMPARE(arrange.count(), 1);
    QCOMPARE(rotate.count(), 0);
    // ... until "Tilted by" is chosen: then the engine orients by the tilt.
    win.angleSpinBox->setValue(45.0);
    win.radioTitleAngle->click();
    QVERIFY(win.autoArrangeBtn->isVisible());
    QVERIFY(win.standBtn->isHidden());
    win.autoArrangeBtn->click();
    QCOMPARE(rotate.count(), 1);
    // Here the tilt goes out as it stands, 45, and is not taken from 90 as it is for the Apply
    // button.
    QCOMPARE(rotate.at(0).at(0).toFloat(), 45.0f);

    // Auto Rotation orients flat.
    win.onSetModelType(8);
    win.radioAutoRotate->click();
    win.autoArrangeBtn->click();
    QCOMPARE(rotate.count(), 2);
    QCOMPARE(rotate.at(1).at(0).toFloat(), 0.0f);

    // Neither Lock Orientation nor an orienting type: nothing.
    win.onSetModelType(2);
    // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity has to
    // be turned off first to reach a state with no choice made.
    win.radioLockRotate->setAutoExclusive(false);
    win.radioLockRotate->setChecked(false);
    win.autoArrangeBtn->click();
    // Both totals are the same as before the click, which shows that it sent neither signal.
    QCOMPARE(arrange.count(), 1);
    QCOMPARE(rotate.count(), 2);
}

void tst_DentalWin::finishSignals()
{
    TrelDentalWin win;
    win.showLayoutType(0);
    QSignalSpy repaint(&win, &TrelDentalWin::updateMianView);
    QSignalSpy spacing(&win, &TrelDentalWin::postModelSpaceValue);
    QSignalSpy arrange(&win, &TrelDentalWin::autoArrange);

    // The Layout mode entered on an empty scene.
    win.finishArranment(false);
    QVERIFY(!win.autoArrangeBtn->isEnabled());
    QVERIFY(!win.standBtn->isEnabled());
    QCOMPARE(repaint.count(), 1);
    win.finishArranment(true);
    QVERIFY(win.standBtn->isEnabled());

    // Disabling the buttons again makes the enabled checks below meaningful: only
    // onFinishRotateModel can have turned them back on.
    win.finishArranment(false);
    win.onFinishRotateModel();
    QCOMPARE(spacing.count(), 1);
    // The spacing posted is 2, not the 5 that the spacing box starts with.
    QCOMPARE(spacing.at(0).at(0).toDouble(), 2.0);
    QCOMPARE(arrange.count(), 1);
    QVERIFY(win.autoArrangeBtn->isEnabled());
    QVERIFY(win.standBtn->isEnabled());

    // The same enabling is reachable directly, without the rotation step.
    win.SetArrangeDone(false);
    QVERIFY(!win.autoArrangeBtn->isEnabled());
    win.SetArrangeDone(true);
    QVERIFY(win.autoArrangeBtn->isEnabled());
}

void tst_DentalWin::hiddenPictureButtons()
{
    TrelDentalWin win;
    win.show();
    // One type from each of the four groups, so that a group switch which brought one of these
    // controls back would be noticed.
    for (int type : {0, 4, 5, 2})
        win.showLayoutType(type);
    QVERIFY(!win.spacingSpinBox->isVisible());
    QVERIFY(!win.spacingLabel->isVisible());
    QVERIFY(!win.hBtn->isVisible());
    QVERIFY(!win.vBtn->isVisible());
    QVERIFY(win.hBtn->isChecked());

    // Not connected; by hand they behave as a pair.
    win.onVBtnClick(true);
    QCOMPARE(win.layoutType(), 1);
    QVERIFY(!win.hBtn->isChecked());
    QVERIFY(win.angleSpinBox->isEnabled());
    // The slot is called directly instead of through a click, so the button's own check has to be
    // changed by hand to match its argument.
    win.vBtn->setChecked(false);
    win.onVBtnClick(false);
    // With neither button of the pair checked there is no layout to apply: the type becomes -1 and
    // Apply is disabled.
    QCOMPARE(win.layoutType(), -1);
    QVERIFY(!win.standBtn->isEnabled());
}

TREL_TEST_WIDGETS_MAIN(tst_DentalWin)

#include "tst_dentalwin.moc"
