/*
 * Feeds plain numbers to the functions of TrelFrameRules and compares the results with positions
 * worked out in the test, so no widget is built here. For the layout, sizes() fills one
 * FrameInput, placeFrame() turns it into one FramePlacement, and the test recomputes each expected
 * point from the row's width, height and flags. The slides, labels and panels are checked against
 * fixed numbers, and the steps by feeding each StepMove back in until nothing moves. The tests
 * share no state, so they do not depend on their order.
 */
#include "TrelTestMain.h"
#include "WorkflowTestMetaTypes.h"
#include "workflow/TrelFrameRules.h"

#include <QTest>

#include <cmath>

using namespace TrelFrameRules;

// The arithmetic of the frame layout, the slides, the clip label and the step rule.
class tst_FrameRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row.
    // Rename both together: without its rows the test has nothing for QFETCH to fetch and fails.
    void frameLayout_data();
    void frameLayout();
    void absentWidgetsAreSkipped();
    void slides();
    void clipLabelText_data();
    void clipLabelText();
    void clipLabelWithoutRange();
    void quickPrintAndToolPanels();
    void panelKeepsClearOfBars_data();
    void panelKeepsClearOfBars();
    void steps_data();
    void steps();
    void thickness_data();
    void thickness();
    void buttonSets();
};

namespace {

// Only the frame size and the two flags vary between tests; the other sizes stay fixed, so an
// expected value can use 270, 685 or 571 directly. The view gets the full frame width, and a test
// that needs an absent view overwrites that afterwards.
FrameInput sizes(int w, int h, bool away, bool infoHidden)
{
    FrameInput in;
    in.width = w;
    in.height = h;
    in.viewWidth = w;
    in.progressWidth = 400;
    in.rightPanelWidth = 270;
    in.rightPanelAway = away;
    // Positions come back one per height in this order. frameLayout() repeats the list and
    // compares by index, so the two lists must change together.
    in.stripHeights = {260, 325, 455, 260, 65, 65};
    in.infoWidth = 685;
    in.infoHandleWidth = 80;
    in.infoHidden = infoHidden;
    in.stepBarWidth = 571;
    in.settingsWidth = 901;
    return in;
}

} // namespace

void tst_FrameRules::frameLayout_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<bool>("away");
    QTest::addColumn<bool>("infoHidden");
    // The widths 1024 and 1025 lie on either side of the switch in nextPrinterSetting. The odd
    // sizes exercise the truncated halves, and a height of 200 is less than four of the six
    // strips, which gives them negative y values.
    QTest::newRow("1024x700") << 1024 << 700 << false << true;
    QTest::newRow("1025x701, strip shown") << 1025 << 701 << false << false;
    QTest::newRow("1920x1080, panel away") << 1920 << 1080 << true << true;
    QTest::newRow("odd 1333x777, away, strip shown") << 1333 << 777 << true << false;
    QTest::newRow("smaller than the strips 300x200") << 300 << 200 << false << true;
}

void tst_FrameRules::frameLayout()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(bool, away);
    QFETCH(bool, infoHidden);
    const FramePlacement p = placeFrame(sizes(w, h, away, infoHidden));

    QVERIFY(p.progressPlaced);
    // The half is taken before truncation: width 1333 gives 666.5 - 200 = 466.5, so x is 466.
    // Width 300 gives -50, so the bar may start left of the frame.
    QCOMPARE(p.progress, QPoint(int(std::trunc(w / 2.0 - 200)), h - 123));
    QCOMPARE(p.progressCancel, QPoint(p.progress.x() + 399, h - 123));

    QVERIFY(p.viewPlaced);
    // The panel comes back to the edge even while slid away; only the selector stays out.
    QCOMPARE(p.rightPanel, QPoint(w - 270, (h - 400) / 2));
    // The selector is 83 wide and sits against the panel's left side: at width 1024 that is 1024 -
    // 270 - 83 = 671. With the panel away it sits at the frame's edge, 1024 - 83 = 941.
    QCOMPARE(p.selector, QRect(away ? w - 83 : w - 270 - 83, (h - 400) / 2, 83, 450));
    QCOMPARE(p.slider, QRect(16, 80, 30, 300));
    QCOMPARE(p.rightSwitch, QPoint(70, 160));
    const QList<int> strips{260, 325, 455, 260, 65, 65};
    QCOMPARE(p.strips.size(), strips.size());
    for (int i = 0; i < strips.size(); ++i)
        QCOMPARE(p.strips[i], QPoint(10, (h - strips[i]) / 2));
    QCOMPARE(p.nextState, QPoint(w - 160, h - 65));
    QCOMPARE(p.preState, QPoint(42, h - 65));
    // 1024 itself still belongs to the narrow case: 1024 x 700 gives (864, 655), while 1025 x 701
    // gives (905, 636).
    QCOMPARE(p.nextPrinterSetting, w > 1024 ? QPoint(w - 120, h - 65) : QPoint(w - 160, h - 45));
    // Each half is truncated separately, so the two divisions must not be merged. Width 1024 gives
    // ix = 339 / 2 = 169 and bx = 169 + 605 / 2 = 471.
    const int ix = (w - 685) / 2;
    const int bx = ix + (685 - 80) / 2;
    QCOMPARE(p.info, QPoint(ix, infoHidden ? h + 1 : h - 65));
    QCOMPARE(p.infoHandle, QPoint(bx, infoHidden ? h - 13 : h - 78));
    QCOMPARE(p.tips, QPoint(75, 10));
    QCOMPARE(p.stepBar, QPoint((w - 571) / 2, 30));
    QCOMPARE(p.settings, QPoint((w - 901) / 2, 120));
}

void tst_FrameRules::absentWidgetsAreSkipped()
{
    // The six strip heights are still filled in here, so the empty strip list below comes from the
    // zero sizes and not from missing input.
    FrameInput in = sizes(0, 0, false, true);
    in.viewWidth = 0;
    const FramePlacement p = placeFrame(in);
    QVERIFY(!p.progressPlaced);
    QVERIFY(!p.viewPlaced);
    QVERIFY(p.strips.isEmpty());
    // The Settings page is placed in every case; a negative quotient truncates toward zero.
    QCOMPARE(p.settings, QPoint(-450, 120));

    in = sizes(800, 600, false, true);
    // The opposite case: the frame has a normal size, but there are no strips to place.
    in.stripHeights.clear();
    const FramePlacement none = placeFrame(in);
    QVERIFY(none.strips.isEmpty());
}

void tst_FrameRules::slides()
{
    // Away: the panel leaves to one pixel inside the edge; the selector follows by Rw.
    RightPanelSlide right = slideRightPanel(true, 1200, 270, 150, QPoint(847, 150));
    // The panel rests at 1200 - 270 = 930. The selector ends at 847 + 270 = 1117, which is 1200 -
    // 83, the same place frameLayout() expects for a panel that is away.
    QCOMPARE(right.panel.from, QPoint(930, 150));
    QCOMPARE(right.panel.to, QPoint(1199, 150));
    QCOMPARE(right.selector.from, QPoint(847, 150));
    QCOMPARE(right.selector.to, QPoint(1117, 150));
    right = slideRightPanel(false, 1200, 270, 150, QPoint(1117, 150));
    QCOMPARE(right.panel.from, QPoint(1199, 150));
    QCOMPARE(right.panel.to, QPoint(930, 150));
    QCOMPARE(right.selector.to, QPoint(847, 150));

    // The info strip below the view comes up by 66, its handle to Iy - 78.
    InfoSlide info = slideInfo(QPoint(257, 701), 559, 700);
    // The direction is derived from the strip's y alone: 701 lies below a view of height 700, so
    // the strip is hidden and comes up.
    QVERIFY(!info.checked);
    QCOMPARE(info.panel.to, QPoint(257, 635));
    QCOMPARE(info.handle.from, QPoint(559, 688));
    QCOMPARE(info.handle.to, QPoint(559, 623));
    // Shown (Iy not below the view): down by 66, the handle to Iy + 53.
    info = slideInfo(QPoint(257, 635), 559, 700);
    QVERIFY(info.checked);
    QCOMPARE(info.panel.to, QPoint(257, 701));
    QCOMPARE(info.handle.from, QPoint(559, 622));
    QCOMPARE(info.handle.to, QPoint(559, 688));
    // Exactly at the view's height counts as shown.
    QVERIFY(slideInfo(QPoint(0, 700), 0, 700).checked);
}

void tst_FrameRules::clipLabelText_data()
{
    QTest::addColumn<bool>("lower");
    QTest::addColumn<int>("value");
    QTest::addColumn<float>("thickness");
    QTest::addColumn<QString>("text");
    QTest::newRow("lower 3 x 0.05") << true << 3 << 0.05f << QStringLiteral("0.150\n3");
    QTest::newRow("upper 3 x 0.05") << false << 3 << 0.05f << QStringLiteral("0.150\n3");
    QTest::newRow("lower 7 x 0.1") << true << 7 << 0.1f << QStringLiteral("0.700\n7");
    QTest::newRow("lower 0") << true << 0 << 0.05f << QStringLiteral("0.000\n0");
    // The text is the value times the thickness with three decimals, a line break, then the bare
    // value: 123 x 0.025 = 3.075. This value also exceeds the maximum of 100 used below, and the
    // label is still placed, at y = -69 + 220 = 151.
    QTest::newRow("upper 123 x 0.025") << false << 123 << 0.025f << QStringLiteral("3.075\n123");
}

void tst_FrameRules::clipLabelText()
{
    QFETCH(bool, lower);
    QFETCH(int, value);
    QFETCH(float, thickness);
    QFETCH(QString, text);
    const ClipLabel label
        = clipLabel(lower, value, thickness, 100, QPoint(847, 150), QRect(16, 80, 30, 300));
    QVERIFY(label.placed);
    QCOMPARE(label.text, text);
    // A 40 x 30 box left of the slider, level with the handle.
    QCOMPARE(label.rect.size(), QSize(40, 30));
    // This is 818. The box ends at 858, five pixels before the slider, which starts at 847 + 16 =
    // 863.
    QCOMPARE(label.rect.left(), 847 + 16 - 45);
    // The cast to float must match the rule's own precision, because the product is truncated. For
    // 7, the float 0.07 is slightly more than 0.07, so 300 x 0.93 falls just under 279 and gives
    // 278; the top is then 278 + 220 = 498.
    QCOMPARE(label.rect.top(), int(300 * (1.0 - double(float(value / 100.0)))) + 150 + 80 - 10);
}

void tst_FrameRules::clipLabelWithoutRange()
{
    // A maximum of zero cannot divide the value, and a negative one has no range either. Both must
    // give an unplaced label with a null rectangle.
    for (int maximum : {0, -5}) {
        const ClipLabel label
            = clipLabel(true, 3, 0.05f, maximum, QPoint(10, 10), QRect(16, 80, 30, 300));
        QVERIFY(!label.placed);
        QVERIFY(label.rect.isNull());
        QVERIFY(!label.text.contains(QLatin1String("nan"), Qt::CaseInsensitive));
    }
}

void tst_FrameRules::quickPrintAndToolPanels()
{
    const Slide quick = quickPrintSlide(300, 210);
    QCOMPARE(quick.from, QPoint(-300, 200));
    QCOMPARE(quick.to, QPoint(-10, 200));
    QCOMPARE(placedPanel(700, 301), QPoint(80, 199));
    // A panel taller than the view starts above it: (100 - 301) / 2 truncates toward zero to -100,
    // not down to -101.
    QCOMPARE(placedPanel(100, 301), QPoint(80, -100));
    // The external tool panel under its button, or stuck to the right edge.
    QCOMPARE(externalToolX(100, 65, 301, 1024), 100 + 40 - 150);
    // Centred, the panel would start at 960 + 40 - 150 = 850 and end at 1151, so it is held at 723
    // instead. A button at 951 still gets the centred place, 841.
    QCOMPARE(externalToolX(960, 65, 301, 1024), 1024 - 301);
    QCOMPARE(externalToolX(951, 65, 301, 1024), 951 + 40 - 150); // centre exactly at the edge
    const Slide developer = developerSlide(200, 80, 251, 400);
    // The panel starts a full height above its final place, at y = 80 - 400 = -320, and drops
    // straight down; x stays at 115.
    QCOMPARE(developer.from, QPoint(200 + 40 - 125, 80 - 400));
    QCOMPARE(developer.to, QPoint(200 + 40 - 125, 80));
}

void tst_FrameRules::panelKeepsClearOfBars_data()
{
    // The step bar at the top and BACK at the bottom, where the frame puts them.
    auto stepBar = [](int w) { return QRect((w - 571) / 2, 30, 571, 96); };
    // The step bar covers y 30 to 126 and BACK starts 65 above the bottom. With both bars the free
    // band is therefore 126 to 635 at height 700, and 126 to 653 at height 718.
    auto back = [](int h) { return QRect(42, h - 65, 115, 34); };
    QTest::addColumn<int>("viewHeight");
    QTest::addColumn<int>("panelHeight");
    QTest::addColumn<QList<QRect>>("bars");
    QTest::addColumn<int>("y");
    QTest::newRow("fits between the bars: the rule")
        << 900 << 301 << QList<QRect>{stepBar(1280), back(900)} << (900 - 301) / 2;
    // Centred, the panel would start at (700 - 500) / 2 = 100, inside the step bar. Moved to 126
    // it ends at 626, still above BACK at 635.
    QTest::newRow("would cover the step bar: just below it")
        << 700 << 500 << QList<QRect>{stepBar(1024), back(700)} << 126;
    // Centred, it would span 50 to 650 and reach past 635, so it moves up by 15 to y = 35.
    QTest::newRow("would cover BACK: just above it")
        << 700 << 600 << QList<QRect>{back(700)} << 635 - 600;
    // The band is 527 high and the panel 645, so it cannot clear both bars; the top of the band
    // wins.
    QTest::newRow("taller than the band: at its top")
        << 718 << 645 << QList<QRect>{stepBar(1024), back(718)} << 126;
    QTest::newRow("exactly the band")
        << 718 << 653 - 126 << QList<QRect>{stepBar(1024), back(718)} << 126;
    QTest::newRow("step bar beside the column counts not")
        << 1030 << 700 << QList<QRect>{stepBar(1920), back(1030)} << (1030 - 700) / 2;
    // The centred panel spans 50 to 650 and contains the point (80, 600), yet a rectangle without
    // size must not narrow the band.
    QTest::newRow("empty bar counts not")
        << 700 << 600 << QList<QRect>{QRect(80, 600, 0, 0)} << (700 - 600) / 2;
}

void tst_FrameRules::panelKeepsClearOfBars()
{
    QFETCH(int, viewHeight);
    QFETCH(int, panelHeight);
    QFETCH(QList<QRect>, bars);
    QFETCH(int, y);
    // The band is computed for the column the panel will occupy, x from 80 to 80 + 335. The same
    // 335 is used for the overlap check below.
    const Band band = panelBand(viewHeight, 80, 80 + 335, bars);
    const QPoint at = placedPanel(viewHeight, panelHeight, band);
    QCOMPARE(at, QPoint(80, y));
    const QRect panel(at, QSize(335, panelHeight));
    for (const QRect &bar : bars)
        if (panelHeight <= band.bottom - band.top)
            QVERIFY(!panel.intersects(bar));
}

void tst_FrameRules::steps_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("forward");
    QTest::addColumn<QList<int>>("backward");
    // Types 0 and 1 pass through step 3 and the others go from 2 straight to 5. No row contains
    // step 4.
    const QList<int> design{1, 2, 3, 5, 6, 7};
    const QList<int> plain{1, 2, 5, 6, 7};
    QTest::newRow("scan to model 0") << 0 << design << QList<int>{7, 6, 5, 3, 2, 1};
    QTest::newRow("orthodontic 1") << 1 << design << QList<int>{7, 6, 5, 3, 2, 1};
    QTest::newRow("restorative 2") << 2 << plain << QList<int>{7, 6, 5, 2, 1};
    QTest::newRow("denture base 13") << 13 << plain << QList<int>{7, 6, 5, 2, 1};
    QTest::newRow("other 20") << 20 << plain << QList<int>{7, 6, 5, 2, 1};
    // Compared unsigned: a negative type counts as 2 or more.
    QTest::newRow("negative -1") << -1 << plain << QList<int>{7, 6, 5, 2, 1};
}

void tst_FrameRules::steps()
{
    QFETCH(int, type);
    QFETCH(QList<int>, forward);
    QFETCH(QList<int>, backward);
    QList<int> seen{1};
    // Each result is the next input, so the walk ends only when a move reports moved as false. For
    // type 2 it goes 1, 2, 5, 6, 7 and then stops.
    for (StepMove move = nextStep(1, type); move.moved; move = nextStep(move.step, type)) {
        QCOMPARE(move.type, type);
        seen << move.step;
    }
    QCOMPARE(seen, forward);
    seen = {7};
    for (StepMove move = previousStep(7, type); move.moved; move = previousStep(move.step, type))
        seen << move.step;
    QCOMPARE(seen, backward);
    // NEXT on 7 and BACK on 1 change nothing.
    QVERIFY(!nextStep(7, type).moved);
    QCOMPARE(nextStep(7, type).step, 7);
    QVERIFY(!previousStep(1, type).moved);
}

void tst_FrameRules::thickness_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.05") << 0.05 << QStringLiteral("0.05");
    QTest::newRow("0.025") << 0.025 << QStringLiteral("0.025");
    QTest::newRow("0.1") << 0.1 << QStringLiteral("0.1");
    // As a double, 0.1f is about 0.1000000015. The text must be rounded so that this tail does not
    // show.
    QTest::newRow("0.100 from a float") << double(0.1f) << QStringLiteral("0.1");
}

void tst_FrameRules::thickness()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(thicknessText(value), text);
}

void tst_FrameRules::buttonSets()
{
    // No indication chosen: NEXT from any step goes to File and resets the type.
    for (int step : {1, 2, 5, 7}) {
        // Type 100 stands for no choice. Even step 7, where NEXT otherwise stays put, moves to
        // step 2 here.
        const StepMove move = nextStep(step, 100);
        QVERIFY(move.moved);
        QCOMPARE(move.step, 2);
        QCOMPARE(move.type, 0);
    }
    // BACK with no indication counts it as 2 or more: from Layout to File.
    QCOMPARE(previousStep(5, 100).step, 2);

    QCOMPARE(leftSetButtons().size() + secondSetButtons().size(), 20);
    QCOMPARE(buttonsSetDown(0).size(), 20);
    // Id 0 sets down both sets together, while 1, 5 and 6 set down only the second. The next loop
    // shows that 7, 20 and a negative id fall to the left set.
    for (int id : {1, 5, 6})
        QCOMPARE(buttonsSetDown(id), secondSetButtons());
    for (int id : {7, 20, -3})
        QCOMPARE(buttonsSetDown(id), leftSetButtons());
    QVERIFY(!defaultResetButtons().contains(QStringLiteral("LeftToolSize")));
    QVERIFY(!defaultResetButtons().contains(QStringLiteral("LeftToolSupport")));
    QVERIFY(!defaultResetButtons().contains(QStringLiteral("developtool")));
    QCOMPARE(defaultResetButtons().size(), 15);
}

// The class has Q_OBJECT inside a .cpp file, so its moc output must be included after the class;
// without it the test does not link.
TREL_TEST_GUILESS_MAIN(tst_FrameRules)
#include "tst_framerules.moc"
