/*
 * Exercises the numeric line edit with its arrow buttons and unit label, the combo box that shows
 * the same kind of label, and two line edits that limit double-click selection. Stepping reads the
 * field's text, adds or subtracts the step and writes the result back only if it stays in range.
 * Around that, the tests pin down the reset value, the two switches that suppress stepping, and
 * the focus signals.
 */
#include "TrelTestMain.h"

#include "widgets/TrelButton.h"
#include "widgets/TrelComboBox.h"
#include "widgets/TrelLineEdit.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QSignalSpy>

class tst_LineEdit : public QObject
{
    Q_OBJECT

private slots:
    void form()
    {
        // These sizes and margins are the fixed layout of a fresh field. The right margin of 20 is
        // wider than the 12 pixel button, so typed text stays clear of the arrows.
        TrelLineEdit field;
        QCOMPARE(field.size(), QSize(82, 18));
        QCOMPARE(field.objectName(), QStringLiteral("trellineEdit"));
        QCOMPARE(field.upButton()->size(), QSize(12, 10));
        QCOMPARE(field.upButton()->focusProxy(), &field);
        QCOMPARE(field.textMargins(), QMargins(5, 1, 20, 1));
        QCOMPARE(field.unitLabel()->height(), 16);
        // Each call swaps the pixmap of the one unit label, so the second size replaces the first.
        field.mmlabelshow();
        QCOMPARE(field.unitLabel()->pixmap().size(), QSize(16, 6));
        field.degreelabelshow();
        QCOMPARE(field.unitLabel()->pixmap().size(), QSize(17, 20));
    }

    // A step that would leave the range is dropped, not clamped: 98.5 + 1 = 99.5 is above 99, so
    // the text stays "98.5" and does not become "99". Without setDoubleRange the upper bound is
    // 360, and negative values are allowed, as 0.2 - 0.5 = -0.3 shows.
    void stepping_data()
    {
        QTest::addColumn<bool>("bounded");
        QTest::addColumn<float>("step");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("expected");
        QTest::newRow("up from 99 stays") << true << 1.0f << "99" << true << "99";
        QTest::newRow("up from 98.5 stays") << true << 1.0f << "98.5" << true << "98.5";
        QTest::newRow("up from 98 reaches 99") << true << 1.0f << "98" << true << "99";
        QTest::newRow("down from 1 stays") << true << 1.0f << "1" << false << "1";
        QTest::newRow("down from 2 reaches 1") << true << 1.0f << "2" << false << "1";
        // 0.0000001 - 0.0000002 leaves about -0.0000001, which must be written as a plain "0",
        // with no exponent or minus sign.
        QTest::newRow("tiny remainder snaps to 0")
            << false << 0.0000002f << "0.0000001" << false << "0";
        QTest::newRow("down to a negative") << false << 0.5f << "0.2" << false << "-0.3";
        QTest::newRow("up at the default bound") << false << 1.0f << "360" << true << "360";
        QTest::newRow("non-numeric counts as 0") << false << 1.0f << "abc" << true << "1";
    }
    void stepping()
    {
        QFETCH(bool, bounded);
        QFETCH(float, step);
        QFETCH(QString, text);
        QFETCH(bool, up);
        QFETCH(QString, expected);
        TrelLineEdit field;
        if (bounded) {
            field.setDoubleRange(1, 99);
            // With the validator removed, the limits of 1 and 99 have to be kept by the stepping
            // itself.
            field.setValidator(nullptr);
        }
        field.setN(step);
        // Stepping is off in a new field, so it has to be enabled before the click.
        field.b_stepEnabled = true;
        field.setText(text);
        QTest::mouseClick(up ? field.upButton() : field.downButton(), Qt::LeftButton);
        QCOMPARE(field.text(), expected);
    }

    // A step stores the value it started from: 12.5 is recorded, the text becomes 13.5 with the
    // default step of 1, and resetValue brings 12.5 back.
    void resetRestoresText()
    {
        TrelLineEdit field;
        field.b_stepEnabled = true;
        field.setText(QStringLiteral("12.5"));
        field.on_upbtn_clicked();
        QCOMPARE(field.text(), QStringLiteral("13.5"));
        field.resetValue();
        QCOMPARE(field.text(), QStringLiteral("12.5"));
    }

    // The two switches differ in what they leave behind. With stepping disabled, a click keeps the
    // text but still records 7 as the reset value. With b_disconnect set, the click records
    // nothing either, so the reset value is still 7 although the field now shows 3.
    void disabledStepsOnlyRecord()
    {
        TrelLineEdit field;
        field.setText(QStringLiteral("7"));
        // Created after setText, so it counts only changes made by the click.
        QSignalSpy changed(&field, &QLineEdit::textChanged);
        field.on_downbtn_clicked();
        QCOMPARE(field.text(), QStringLiteral("7"));
        QCOMPARE(field.getReset_value(), 7.0f);
        QCOMPARE(changed.count(), 0);

        field.b_stepEnabled = true;
        field.setB_disconnect(true);
        field.setText(QStringLiteral("3"));
        field.on_upbtn_clicked();
        QCOMPARE(field.text(), QStringLiteral("3"));
        QCOMPARE(field.getReset_value(), 7.0f);
    }

    // Setting a range also normalises the text already present, "5.000" to "5", and installs a
    // validator with two decimals.
    void doubleRangeRewritesText()
    {
        TrelLineEdit field;
        field.setText(QStringLiteral("5.000"));
        field.setDoubleRange(1, 99);
        QCOMPARE(field.text(), QStringLiteral("5"));
        auto *validator = qobject_cast<const QDoubleValidator *>(field.validator());
        QVERIFY(validator);
        QCOMPARE(validator->decimals(), 2);
        QCOMPARE(validator->top(), 99.0);
    }

    void arrowClickFocusesField()
    {
        QWidget window;
        auto *other = new QLineEdit(&window);
        auto *field = new TrelLineEdit(&window);
        field->move(0, 30);
        window.show();
        QApplication::setActiveWindow(&window);
        // Keyboard focus is granted only in an active window, so the hasFocus checks depend on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QVERIFY(other->hasFocus());
        QSignalSpy selected(field, &TrelLineEdit::selectFacesignal);
        // The button's focus proxy is the field, so clicking the arrow moves the focus from the
        // other edit to the field and emits selectFacesignal once.
        QTest::mouseClick(field->upButton(), Qt::LeftButton);
        QVERIFY(field->hasFocus());
        QCOMPARE(selected.count(), 1);
        // Created while the field has focus, so the single count belongs to the focus leaving it.
        QSignalSpy outed(field, &TrelLineEdit::focusOuted);
        other->setFocus();
        QCOMPARE(outed.count(), 1);
    }

    void comboUnitField_data()
    {
        QTest::addColumn<bool>("withValidator");
        QTest::newRow("read-only without validator") << false;
        QTest::newRow("editable with validator") << true;
    }
    void comboUnitField()
    {
        QFETCH(bool, withValidator);
        TrelComboBox combo;
        combo.addItems({QStringLiteral("10"), QStringLiteral("20")});
        QRegularExpressionValidator validator(QRegularExpression(QStringLiteral("[0-9]+")));
        if (withValidator)
            combo.setRegExpValidator(&validator);
        // Showing the unit label needs a line edit inside the combo, so this makes the combo
        // editable. Typing is allowed only if a validator was given; otherwise the line edit is
        // read-only. The current item's text, "10", must survive the switch.
        combo.mmlabelshow();
        QVERIFY(combo.isEditable());
        QVERIFY(combo.lineEdit());
        QCOMPARE(combo.lineEdit()->isReadOnly(), !withValidator);
        QCOMPARE(combo.lineEdit()->validator() == &validator, withValidator);
        QCOMPARE(combo.lineEdit()->text(), QStringLiteral("10"));
        auto *unit = combo.lineEdit()->findChild<QLabel *>();
        QVERIFY(unit);
        QCOMPARE(unit->pixmap().size(), QSize(16, 6));
    }

    void restrictedLineEdits()
    {
        mylineedit plain;
        plain.setText(QStringLiteral("one two"));
        // Five pixels in falls on the first word, where a plain QLineEdit would select "one" on a
        // double click.
        QTest::mouseDClick(&plain, Qt::LeftButton, {}, QPoint(5, plain.height() / 2));
        QVERIFY(!plain.hasSelectedText());

        DoubleClickLineEdit right;
        right.setText(QStringLiteral("one two"));
        // The right button must leave the selection empty; the left one then selects the word
        // under the same point.
        QTest::mouseDClick(&right, Qt::RightButton, {}, QPoint(5, right.height() / 2));
        QVERIFY(!right.hasSelectedText());
        QTest::mouseDClick(&right, Qt::LeftButton, {}, QPoint(5, right.height() / 2));
        QCOMPARE(right.selectedText(), QStringLiteral("one"));
    }
};

TREL_TEST_WIDGETS_MAIN(tst_LineEdit)
#include "tst_lineedit.moc"
