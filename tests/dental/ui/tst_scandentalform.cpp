/*
 * Exercises the scan dental panel on its own, with each test building its own form, so no state
 * passes from one test to the next. Input goes in through the widgets of form() and the panel's
 * on... slots; results are read from its getters, from the enabled state of three buttons and from
 * the arguments caught by spies. Only the animation test shows the window.
 */
#include "TrelTestMain.h"

#include "dental/ui/TrelScanDentalModelReapairForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using ScanForm = TrelScanDentalModelReapairForm;

// The enabled states of the three buttons as one value, in the order repair, confirm, edit, so
// that {true, false, true} means that only confirming is blocked.
struct ScanFormButtons
{
    bool repair, confirm, edit;
    bool operator==(const ScanFormButtons &o) const
    {
        return repair == o.repair && confirm == o.confirm && edit == o.edit;
    }
};

ScanFormButtons scanFormButtons(const ScanForm &form)
{
    return {form.form().pushButton->isEnabled(), form.form().confirmPlaneBtn->isEnabled(),
            form.form().editPlaneBtn->isEnabled()};
}

} // namespace

class tst_ScanDentalForm : public QObject
{
    Q_OBJECT

private slots:
    void newPanelShowsItsDefaults();
    void confirmAndEditCycle();
    void typedValuesAreClamped_data();
    void typedValuesAreClamped();
    void splitGatesTheHoneycombOption();
    void repairAlwaysAsksForTheLevelCut();
    void partiallyCheckedBoxStillSendsValues();
    void modeStartSendsTheChoiceAndEveryValue();
    void animationsRunWhileShown();
};

void tst_ScanDentalForm::newPanelShowsItsDefaults()
{
    ScanForm form;
    QCOMPARE(form.getType(), 13);
    // Comparing the text also pins the two decimals and the unit, which the number alone would not
    // show.
    QCOMPARE(form.form().doubleSpinBox->text(), QStringLiteral("0.10 mm"));
    QCOMPARE(form.form().doubleSpinBox_2->text(), QStringLiteral("6.00 mm"));
    QCOMPARE(form.getBaseHight(), 6.0f);
    QCOMPARE(form.referencePlaneChoice(), 2);
    QCOMPARE(form.options(), (QList<bool>{false, false, false, false}));
    QVERIFY(scanFormButtons(form) == (ScanFormButtons{false, false, false}));
    QVERIFY(!form.form().checkBox_5->isEnabled());
    QCOMPARE(form.form().radioButton_3->text(), QStringLiteral("左6右6和1"));
    QVERIFY(form.form().radioButton_3->isChecked());
    // The option grid is part of the panel, below the Z row.
    QVERIFY(!form.form().checkBox->isHidden());
    QVERIFY(form.form().gridLayoutWidget->geometry().top()
            >= form.form().doubleSpinBox->geometry().bottom());
    QVERIFY(form.form().pushButton->geometry().top()
            >= form.form().gridLayoutWidget->geometry().bottom());
    // isHidden() tells a widget hidden on purpose from one whose window is not open yet.
    // isVisible() would be false for every child here, as the form is never shown.
    QVERIFY(form.form().checkBox_4->isHidden() && form.form().pushButton_2->isHidden());
}

// Walks the buttons through activate, confirm, edit, confirm and disable. Confirm and edit are
// never enabled together, and repair is open only while the plane is confirmed.
void tst_ScanDentalForm::confirmAndEditCycle()
{
    ScanForm form;
    QSignalSpy adjust(&form, &ScanForm::adjustReferencePlane);
    QSignalSpy affirm(&form, &ScanForm::AffirmAdjustReferencePlane);
    form.onActivatePlaneAdjustbtn(true);
    QVERIFY(scanFormButtons(form) == (ScanFormButtons{false, true, false}));
    form.form().confirmPlaneBtn->click();
    QVERIFY(scanFormButtons(form) == (ScanFormButtons{true, false, true}));
    QCOMPARE(adjust.count(), 1);
    // takeFirst() empties the spy again, so the next entry can only come from the edit click. The
    // affirm spy is left alone and therefore counts up to 2.
    QCOMPARE(adjust.takeFirst().at(0).toBool(), false);
    QCOMPARE(affirm.count(), 1);
    form.form().editPlaneBtn->click();
    QVERIFY(scanFormButtons(form) == (ScanFormButtons{false, true, false}));
    QCOMPARE(adjust.takeFirst().at(0).toBool(), true);
    form.form().confirmPlaneBtn->click();
    QVERIFY(scanFormButtons(form) == (ScanFormButtons{true, false, true}));
    QCOMPARE(affirm.count(), 2);
    form.confirmAndEditBtnDisable();
    QVERIFY(scanFormButtons(form) == (ScanFormButtons{false, false, false}));
}

void tst_ScanDentalForm::typedValuesAreClamped_data()
{
    // The box holds 0.01 to 99.99, so each row lies just outside one end and must come back as
    // that end.
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("value");
    QTest::newRow("100") << 100.0 << 99.99;
    QTest::newRow("0") << 0.0 << 0.01;
}

void tst_ScanDentalForm::typedValuesAreClamped()
{
    QFETCH(double, given);
    QFETCH(double, value);
    ScanForm form;
    QSignalSpy values(&form, &ScanForm::setAllValue);
    QDoubleSpinBox *box = form.form().doubleSpinBox_2;
    box->setValue(given);
    // Both limits differ from the starting 6.00, so a change is sure to be signalled. It comes
    // once, with the value already limited, and not a second time for the correction.
    QCOMPARE(values.count(), 1);
    QCOMPARE(box->value(), value);
    // getBaseHight() returns a float, and 99.99 as float is not the same number as 99.99 as
    // double, so the expectation is narrowed too.
    QCOMPARE(form.getBaseHight(), float(value));
}

// checkBox_3 supplies the third option and checkBox_5 the fourth. Switching the third off disables
// checkBox_5 but keeps its tick, so options() must report false for a ticked box, and the old
// choice returns when the third is switched on again.
void tst_ScanDentalForm::splitGatesTheHoneycombOption()
{
    ScanForm form;
    QSignalSpy values(&form, &ScanForm::setAllValue);
    form.form().checkBox_3->setChecked(true);
    QVERIFY(form.form().checkBox_5->isEnabled());
    form.form().checkBox_5->setChecked(true);
    QCOMPARE(form.options(), (QList<bool>{false, false, true, true}));
    form.form().checkBox_3->setChecked(false);
    QCOMPARE(form.options(), (QList<bool>{false, false, false, false}));
    QVERIFY(!form.form().checkBox_5->isEnabled());
    QVERIFY(form.form().checkBox_5->isChecked());
    form.form().checkBox_3->setChecked(true);
    QCOMPARE(form.options(), (QList<bool>{false, false, true, true}));
    // Four toggles, four messages: enabling or disabling checkBox_5 along the way must not send
    // one of its own.
    QCOMPARE(values.count(), 4);
    QCOMPARE(values.last().at(4).value<QList<bool>>(), (QList<bool>{false, false, true, true}));
}

void tst_ScanDentalForm::repairAlwaysAsksForTheLevelCut()
{
    ScanForm form;
    QSignalSpy repair(&form, &ScanForm::reapairScanModel);
    // The plane given here is tilted and off the origin, so the level normal (0, 0, -1) and the
    // point (0, 0, 0) in the request cannot come from it. The panel still remembers the point, as
    // the last check shows.
    form.onSetPlaneNormalAndPoint(QVector3D(0.2f, 0.1f, -1), QVector3D(3, 4, 5));
    form.onSetPlanePos(4.5);
    // The repair button starts disabled, and click() does nothing on a disabled button; passing
    // true here enables it.
    form.onScanDentalBtnDisable(true);
    form.form().pushButton->click();
    QCOMPARE(repair.count(), 1);
    QCOMPARE(repair.first().at(0).toFloat(), 4.5f);
    QCOMPARE(repair.first().at(1).toFloat(), 6.0f);
    QCOMPARE(repair.first().at(2).value<QVector3D>(), QVector3D(0, 0, -1));
    QCOMPARE(repair.first().at(3).value<QVector3D>(), QVector3D(0, 0, 0));
    QCOMPARE(form.planePoint(), QVector3D(3, 4, 5));
}

void tst_ScanDentalForm::partiallyCheckedBoxStillSendsValues()
{
    ScanForm form;
    QSignalSpy values(&form, &ScanForm::setAllValue);
    form.form().checkBox->setChecked(true);
    form.form().checkBox->setTristate(true);
    // Going from checked to partially checked leaves isChecked() true, so toggled() stays silent
    // and only the state change is signalled. The second message shows that the panel follows the
    // state, and the option still counts as on.
    form.form().checkBox->setCheckState(Qt::PartiallyChecked);
    QCOMPARE(values.count(), 2);
    QCOMPARE(form.options().at(0), true);
}

void tst_ScanDentalForm::modeStartSendsTheChoiceAndEveryValue()
{
    ScanForm form;
    QSignalSpy choice(&form, &ScanForm::referencePlaneSet);
    QSignalSpy values(&form, &ScanForm::setAllValue);
    // Nothing was edited before this call, so the single setAllValue carries the defaults and does
    // not depend on a widget changing.
    form.onSetReferencePlane(false);
    QCOMPARE(choice.count(), 1);
    QCOMPARE(choice.first().at(0).toInt(), 2);
    QCOMPARE(values.count(), 1);
    const QList<QVariant> sent = values.first();
    QCOMPARE(sent.at(0).toFloat(), 0.1f);
    QCOMPARE(sent.at(1).toFloat(), 6.0f);
    QCOMPARE(sent.at(2).toFloat(), 2.0f);
    QCOMPARE(sent.at(3).toFloat(), 4.0f);
    QCOMPARE(sent.at(4).value<QList<bool>>(), (QList<bool>{false, false, false, false}));
}

void tst_ScanDentalForm::animationsRunWhileShown()
{
    ScanForm form;
    QVERIFY(!form.teethAnimationRunning());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.teethAnimationRunning());
    form.hide();
    // hide() delivers its event before it returns, so the animations must already stand still
    // without the event loop running.
    QVERIFY(!form.teethAnimationRunning() && !form.edgeAnimationRunning());
}

TREL_TEST_WIDGETS_MAIN(tst_ScanDentalForm)
#include "tst_scandentalform.moc"
