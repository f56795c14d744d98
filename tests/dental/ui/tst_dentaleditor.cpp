/*
 * Works the dental editor through its widgets and checks which signals it sends, in what order and
 * with what values. EditorLog turns each of four signals into a line of text such as diam(5), and
 * take() hands the lines over and empties the log, which separates the signals of the set-up from
 * those of the step under test. Showing the editor already sends signals, so a test that is only
 * interested in later ones has to clear the log after show().
 */
#include "TrelTestMain.h"

#include "dental/ui/DentalEditor.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Everything the editor sent, in order, as "signal(value)".
struct EditorLog
{
    // The lambdas capture this, so the log has to stay in place while the editor sends; a copy of
    // it would receive nothing.
    explicit EditorLog(DentalEditor &editor)
    {
        // QString::arg() writes at most six significant digits, so the float nearest to 0.6 reads
        // level(0.6).
        QObject::connect(&editor, &DentalEditor::levelModelInTriangle,
                         [this](float v) { lines << QStringLiteral("level(%1)").arg(v); });
        QObject::connect(&editor, &DentalEditor::sig_radioButton_click, [this](bool v) {
            lines << QStringLiteral("mark(%1)").arg(v ? "true" : "false");
        });
        QObject::connect(&editor, &DentalEditor::sig_RepairModel,
                         [this] { lines << QStringLiteral("repair"); });
        QObject::connect(&editor, &DentalEditor::sig_ChangeSelectAreaDiam,
                         [this](float v) { lines << QStringLiteral("diam(%1)").arg(v); });
    }
    // Copies before clearing, so the next call returns only what arrived in between.
    QStringList take()
    {
        QStringList taken = lines;
        lines.clear();
        return taken;
    }
    QStringList lines;
};

} // namespace

class tst_DentalEditor : public QObject
{
    Q_OBJECT
private slots:
    void form();
    void clicks_data();
    void clicks();
    void amplitudeSteps();
    void showSendsShownValues();
};

void tst_DentalEditor::form()
{
    DentalEditor editor;
    const Ui_DentalEditor &ui = editor.form();
    QCOMPARE(editor.getType(), 17);
    QCOMPARE(editor.size(), QSize(322, 213));
    QCOMPARE(editor.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(ui.doubleSpinBox->minimum(), 0.1);
    QCOMPARE(ui.doubleSpinBox->maximum(), 20.0);
    QCOMPARE(ui.doubleSpinBox->value(), 5.0);
    QCOMPARE(ui.doubleSpinBox->suffix(), QStringLiteral("mm"));
    QCOMPARE(ui.doubleSpinBox->geometry(), QRect(160, 20, 131, 31));
    QCOMPARE(ui.editor_num->decimals(), 1);
    QCOMPARE(ui.editor_num->value(), 0.6);
    QCOMPARE(ui.radioButton_2->text(), QStringLiteral("倒凹"));
    QCOMPARE(ui.radioButton->text(), QStringLiteral("补缝"));
    QCOMPARE(ui.pushButton->text(), QStringLiteral("补缝"));
    // The second radio button, undercut, is the one checked at the start. The amplitude box is
    // enabled with it, and the repair button only with gap filling.
    QVERIFY(ui.radioButton_2->isChecked());
    QVERIFY(!ui.radioButton->isChecked());
    QVERIFY(ui.editor_num->isEnabled());
    QVERIFY(!ui.pushButton->isEnabled());
}

void tst_DentalEditor::clicks_data()
{
    // Each row runs on a new editor, which starts in undercut mode.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("gapFilling");

    QTest::newRow("nothing") << QStringList{} << QStringList{} << false;
    QTest::newRow("gap filling sends the unchanged diameter")
        << QStringList{"gap"} << QStringList{"mark(true)", "diam(5)"} << true;
    QTest::newRow("gap filling, then repair")
        << QStringList{"gap", "repair"} << QStringList{"mark(true)", "diam(5)", "repair"} << true;
    // Going back sends the mode alone; the diameter is sent only on the way into gap filling.
    QTest::newRow("back to undercut")
        << QStringList{"gap", "undercut"} << QStringList{"mark(true)", "diam(5)", "mark(false)"}
        << false;
    // The repair button is disabled in undercut mode and click() on a disabled button does
    // nothing, so this row calls the slot directly.
    QTest::newRow("repair in undercut sends nothing")
        << QStringList{"forced repair"} << QStringList{} << false;
    // The diameter is sent in undercut mode too, and the mode stays as it was.
    QTest::newRow("diameter change")
        << QStringList{"diameter 7.5"} << QStringList{"diam(7.5)"} << false;
}

void tst_DentalEditor::clicks()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, sent);
    QFETCH(bool, gapFilling);

    DentalEditor editor;
    const Ui_DentalEditor &ui = editor.form();
    EditorLog log(editor);
    editor.show();
    // Throws away what show() sent, so the rows list only the effects of their own clicks.
    log.take();
    // The text before the number, "diameter ", is nine characters long, so mid(9) leaves "7.5".
    for (const QString &click : clicks) {
        if (click == QLatin1String("gap"))
            ui.radioButton->click();
        else if (click == QLatin1String("undercut"))
            ui.radioButton_2->click();
        else if (click == QLatin1String("repair"))
            ui.pushButton->click();
        else if (click == QLatin1String("forced repair"))
            QMetaObject::invokeMethod(&editor, "on_pushButton_clicked");
        else if (click.startsWith(QLatin1String("diameter ")))
            ui.doubleSpinBox->setValue(click.mid(9).toDouble());
    }
    QCOMPARE(log.take(), sent);
    QCOMPARE(ui.radioButton->isChecked(), gapFilling);
    QCOMPARE(ui.radioButton_2->isChecked(), !gapFilling);
    QCOMPARE(ui.pushButton->isEnabled(), gapFilling);
    QCOMPARE(ui.editor_num->isEnabled(), !gapFilling);
}

void tst_DentalEditor::amplitudeSteps()
{
    DentalEditor editor;
    QDoubleSpinBox *box = editor.form().editor_num;
    EditorLog log(editor);
    // The box starts at 0.6, so this is a change and sends the first of the nine values; the eight
    // steps send 0.2 to 0.9.
    box->setValue(0.1);
    for (int i = 0; i < 8; ++i)
        box->stepUp();
    // 0.1 to 0.9 in steps of 0.1, each sent with the box's value.
    QStringList expected;
    for (int i = 1; i <= 9; ++i)
        expected << QStringLiteral("level(%1)").arg(float(i) / 10.0f);
    QCOMPARE(log.take(), expected);
    QCOMPARE(box->value(), 0.9);
    // 0.9 is the upper end, so a further step leaves the value alone.
    box->stepUp();
    QCOMPARE(box->value(), 0.9);
    // The box has one decimal, so 0.05 cannot be held and ends up as 0.1.
    box->setValue(0.05);
    QCOMPARE(box->value(), 0.1);
    log.take();
    // The tool button sends the current value again although it has not changed; the log was
    // emptied just before to show that.
    editor.on_toolButton_clicked();
    QCOMPARE(log.take(), QStringList{"level(0.1)"});
}

void tst_DentalEditor::showSendsShownValues()
{
    DentalEditor editor;
    EditorLog log(editor);
    QVERIFY(log.lines.isEmpty());
    editor.show();
    // The order is part of the check: mode, then diameter, then amplitude.
    QCOMPARE(log.take(), (QStringList{"mark(false)", "diam(5)", "level(0.6)"}));
    editor.form().radioButton->click();
    editor.hide();
    log.take();
    // The second show() sends the state of the widgets at that moment, so the mode is now true and
    // not the initial false.
    editor.show();
    QCOMPARE(log.take(), (QStringList{"mark(true)", "diam(5)", "level(0.6)"}));
}

TREL_TEST_WIDGETS_MAIN(tst_DentalEditor)
#include "tst_dentaleditor.moc"
