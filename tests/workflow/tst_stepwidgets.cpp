/*
 * Builds three workflow widgets directly, without a main window, drives them through their public
 * calls or button clicks, and compares the results with fixed expectations. Widgets are local to
 * each test function, so state passes between functions only through the application style sheet,
 * which the last test sets and puts back. Signals are captured by spies created just before the
 * action under test, so their counts cover that action and not the set-up. Two tests are driven by
 * tables whose _data functions supply one row per run.
 */
#include "TrelTestMain.h"
#include "workflow/TrelOneClickPrintWidget.h"
#include "workflow/TrelWorkFlowWidget.h"
#include "workflow/printerSettingInfoWidget.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Tells a painted picture from a blank one by comparing sampled pixels with the top left one. It
// looks at every third pixel in both directions, so a difference confined to the pixels between
// goes unnoticed. A null image counts as blank.
bool varied(const QImage &image)
{
    if (image.isNull())
        return false;
    // Reading pixel (0, 0) needs a non-empty image, which the null check above ensures.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// The application's rules for the step bar's pictures, as the shell loads them.
const char *const kStepSheet = "TrelWorkFlowWidget QPushButton#mPrinterParambtn { border: 0px;"
                               " border-image: url(:/image/workflow_settings.png) 0 264 0 0; }"
                               "TrelWorkFlowWidget QPushButton#mopenFilebtn { border: 0px;"
                               " border-image: url(:/image/workflow_file.png) 0 264 0 0; }";

} // namespace

// The step bar, the printer summary and the quick print panel on their own.
class tst_StepWidgets : public QObject
{
    Q_OBJECT
private slots:
    void stepBarForm();
    void designButtonFollowsType_data();
    void designButtonFollowsType();
    void stepBarReportsSteps_data();
    void stepBarReportsSteps();
    void stepBarKeepsItsType();
    void stepBarEnabling();
    void summaryTexts();
    void quickPrintPanel();
    void grabsAreNotBlank();
};

void tst_StepWidgets::stepBarForm()
{
    TrelWorkFlowWidget bar;
    QCOMPARE(bar.size(), QSize(571, 96));
    QCOMPARE(bar.workFlowType(), 1);
    const QStringList names{"mPrinterParambtn", "mopenFilebtn", "mDesign",
                            "mModelLayoutbtn",  "mSupportbtn",  "mSlicebtn"};
    const QStringList tips{"Settings", "File", "Edit", "Layout", "Supports", "Slice"};
    const QList<QPushButton *> buttons = bar.buttons();
    // The loop below indexes names and tips by button position. A wrong count ends the test here,
    // before an index can run past the six entries. It also makes the order of buttons() part of
    // what is checked.
    QCOMPARE(buttons.size(), 6);
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->objectName(), names[i]);
        QCOMPARE(buttons[i]->size(), QSize(66, 66));
        QVERIFY(buttons[i]->isCheckable());
        QVERIFY(buttons[i]->text().isEmpty());
        QCOMPARE(buttons[i]->toolTip(), tips[i]);
    }
    for (const char *arrow : {"label", "label_2", "label_3", "label_4", "label_5"}) {
        auto *label = bar.findChild<QLabel *>(QLatin1String(arrow));
        QVERIFY2(label, arrow);
        QCOMPARE(label->size(), QSize(9, 16));
        QVERIFY(label->styleSheet().contains(QLatin1String(":/image/nextstate.png")));
    }
    QVERIFY(!QPixmap(QStringLiteral(":/image/nextstate.png")).isNull());
    QCOMPARE(QPixmap(QStringLiteral(":/image/nextstate.png")).size(), QSize(9, 16));
    for (const char *picture : {"settings", "file", "edit", "layout", "support", "slice"}) {
        const QPixmap strip(QStringLiteral(":/image/workflow_%1.png").arg(QLatin1String(picture)));
        // Five 66 pixel cells make 330. The style sheet above cuts 264, four cells, off the right,
        // which leaves the leftmost 66 pixels to fill the button.
        QCOMPARE(strip.size(), QSize(5 * 66, 66)); // five states
    }
}

void tst_StepWidgets::designButtonFollowsType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("shown");
    QTest::newRow("0") << 0 << true;
    QTest::newRow("1") << 1 << true;
    // 100 is the case that separates the two rules in the test: the button is shown as for 0 and
    // 1, yet the click reports 4 as for 2 and above.
    QTest::newRow("100") << 100 << true;
    QTest::newRow("2") << 2 << false;
    QTest::newRow("13") << 13 << false;
    QTest::newRow("20") << 20 << false;
}

void tst_StepWidgets::designButtonFollowsType()
{
    QFETCH(int, type);
    QFETCH(bool, shown);
    TrelWorkFlowWidget bar;
    // isVisible() is false for a child of a hidden parent, so without showing the bar the rows
    // that expect a visible button would fail.
    bar.show();
    bar.setWorkFlowType(type);
    auto *design = bar.findChild<QPushButton *>(QStringLiteral("mDesign"));
    QCOMPARE(design->isVisible(), shown);
    QCOMPARE(bar.findChild<QLabel *>(QStringLiteral("label_3"))->isVisible(), shown);
    // The Design button leads to 3 with the scan tools, to 4 without (100 counts as 2+).
    QSignalSpy steps(&bar, &TrelWorkFlowWidget::sig_workFlowState);
    // click() works on a hidden button as long as it is enabled, so the rows with shown = false
    // can be clicked too. The signal arrives before click() returns, and takeFirst() needs it to
    // be there.
    design->click();
    QCOMPARE(steps.takeFirst().at(0).toInt(), type < 2 ? 3 : 4);
}

void tst_StepWidgets::stepBarReportsSteps_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<int>("reported");
    QTest::newRow("1") << 1 << "mPrinterParambtn" << 1;
    QTest::newRow("2") << 2 << "mopenFilebtn" << 2;
    // Step 4 is reported as 4 here although the bar still has its initial type 1, for which a
    // click on the same button reports 3. The type affects the click, not a step set by call.
    QTest::newRow("4") << 4 << "mDesign" << 4;
    QTest::newRow("7") << 7 << "mSlicebtn" << 7;
    // Both sides of the range 1 to 7 fall back to step 2: 0, 8 and -1 each check mopenFilebtn and
    // report 2, not the number passed in.
    QTest::newRow("0 outside") << 0 << "mopenFilebtn" << 2;
    QTest::newRow("8 outside") << 8 << "mopenFilebtn" << 2;
    QTest::newRow("-1 outside") << -1 << "mopenFilebtn" << 2;
}

void tst_StepWidgets::stepBarReportsSteps()
{
    QFETCH(int, step);
    QFETCH(QString, checked);
    QFETCH(int, reported);
    TrelWorkFlowWidget bar;
    QSignalSpy steps(&bar, &TrelWorkFlowWidget::sig_workFlowState);
    bar.setWorkFlowState(step);
    // One call makes one report, even when the step was replaced by the fallback.
    QCOMPARE(steps.size(), 1);
    QCOMPARE(steps.at(0).at(0).toInt(), reported);
    // Comparing both ways shows that the expected button is checked and that the other five are
    // not.
    for (QPushButton *button : bar.buttons())
        QCOMPARE(button->isChecked(), button->objectName() == checked);
    // Following a step change reports nothing.
    bar.setWorkFlowButtonState(step);
    // The count is still the one report from setWorkFlowState, because the spy has been recording
    // since before that call.
    QCOMPARE(steps.size(), 1);
}

void tst_StepWidgets::stepBarKeepsItsType()
{
    TrelWorkFlowWidget bar;
    // 100 has to come back as 100. Storing it as 2 because it shares that click result would lose
    // the difference in the Design button's visibility.
    bar.setWorkFlowType(100);
    QCOMPARE(bar.workFlowType(), 100);
    bar.setWorkFlowType(2);
    QCOMPARE(bar.workFlowType(), 2);
}

void tst_StepWidgets::stepBarEnabling()
{
    TrelWorkFlowWidget bar;
    bar.setWorkFlowTypeEnable(1);
    for (QPushButton *button : bar.buttons())
        QCOMPARE(button->isEnabled(), button->objectName() == QLatin1String("mPrinterParambtn"));
    // This call has to lift the restriction to a single button left by the call before it, so the
    // order of the two matters.
    bar.setWorkFlowTypeAllEnable(true);
    for (QPushButton *button : bar.buttons())
        QVERIFY(button->isEnabled());
    bar.setWorkFlowTypeAllEnable(false);
    for (QPushButton *button : bar.buttons())
        QVERIFY(!button->isEnabled());
}

void tst_StepWidgets::summaryTexts()
{
    printerSettingInfoWidget summary;
    QCOMPARE(summary.getType(), 20);
    QCOMPARE(summary.size(), QSize(685, 64));
    summary.setmPrintSettingsInfo(
        {QStringLiteral("KOVA"), QStringLiteral("lab 2"), QString(), QStringLiteral("0.05")});
    // Texts are gathered from whatever labels the widget contains, so the check depends on neither
    // label names nor positions. The empty third value is not looked for.
    QStringList shown;
    for (QLabel *label : summary.findChildren<QLabel *>())
        shown << label->text();
    for (const char *text :
         {"Printer Type", "Printer", "Indication", "Thickness", "KOVA", "lab 2", "0.05"})
        QVERIFY2(shown.contains(QLatin1String(text)), text);
    // Fewer than four texts leave the rest empty; retranslating keeps the stored ones.
    summary.setmPrintSettingsInfo({QStringLiteral("CREST")});
    summary.retranslateUi();
    QCOMPARE(summary.printSettingsInfo(), QList<QString>{QStringLiteral("CREST")});
    // Without this the list would still hold KOVA from the first pass, and the last check would
    // fail however the labels look.
    shown.clear();
    for (QLabel *label : summary.findChildren<QLabel *>())
        shown << label->text();
    QVERIFY(shown.contains(QStringLiteral("CREST")));
    QVERIFY(!shown.contains(QStringLiteral("KOVA")));
}

void tst_StepWidgets::quickPrintPanel()
{
    TrelOneClickPrintWidget panel;
    QCOMPARE(panel.getType(), 1);
    QCOMPARE(panel.size(), QSize(300, 160));
    QVERIFY(panel.isHidden());
    // If the second call connected the button again, a single click would be counted twice and
    // started would hold 2 where 1 is expected below.
    panel.initWidget(); // a second set-up keeps one connection
    QCOMPARE(panel.size(), QSize(300, 160));
    QSignalSpy started(&panel, &TrelOneClickPrintWidget::OkBtnClicked);
    QSignalSpy language(&panel, &TrelOneClickPrintWidget::reloadLanguage);
    QSignalSpy cancelled(&panel, &TrelOneClickPrintWidget::CancelLayout);
    panel.show();
    QPushButton *ok = panel.okButton();
    QCOMPARE(ok->text(), QStringLiteral("Quick Print"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(started.size(), 1);
    QVERIFY(ok->isChecked());
    QVERIFY(!ok->isEnabled());
    // More than one language request is accepted, since only the last one has its key checked.
    QVERIFY(language.size() >= 1);
    QCOMPARE(language.last().at(0).toString(), QStringLiteral("OneQuickPrint"));
    // A disabled button takes no second click.
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(started.size(), 1);
    // The click leaves the button checked and disabled, and this call is what makes it ready for
    // another print.
    panel.setOnePrintDone(true);
    QVERIFY(!ok->isChecked());
    QVERIFY(ok->isEnabled());
    panel.onNotHaveModel();
    QVERIFY(!panel.isEnabled());
    panel.onHaveModel();
    QVERIFY(panel.isEnabled());
    // The spy has been listening since before the panel was shown, so this covers the click, the
    // finished print and both model changes.
    QCOMPARE(cancelled.size(), 0);
}

void tst_StepWidgets::grabsAreNotBlank()
{
    // The sheet belongs to the application, so it has to be in place before the bar is built and
    // grabbed, and it would restyle later widgets if it were not cleared at the end.
    qApp->setStyleSheet(QString::fromLatin1(kStepSheet));
    TrelWorkFlowWidget bar;
    bar.setWorkFlowButtonState(1);
    // grab() renders a widget that has not been shown, so no window is needed here.
    QVERIFY(varied(bar.grab().toImage()));
    printerSettingInfoWidget summary;
    summary.setmPrintSettingsInfo(
        {QStringLiteral("KOVA"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("0.05")});
    QVERIFY(varied(summary.grab().toImage()));
    TrelOneClickPrintWidget panel;
    QVERIFY(varied(panel.grab().toImage()));
    qApp->setStyleSheet(QString());
}

TREL_TEST_WIDGETS_MAIN(tst_StepWidgets)
#include "tst_stepwidgets.moc"
