/*
 * Table-driven checks of plain rule functions, each fed numbers or strings and compared with the
 * expected columns of its row. No widget is created.
 */
#include "TrelTestMain.h"
#include "workflow/TrelFrameRules.h"
#include "workflow/TrelJobRules.h"
#include "workflow/TrelMainWidget.h"

// The central widget's rules that need no widget: where the printer strip's handle goes
// after its slide, the loaded-file mode after a package export, and the small tray.
class tst_WorkflowRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name: the one ending in _data fills the table, then its partner
    // runs once per row.
    void printerStrip_data();
    void printerStrip();
    void exportRule_data();
    void exportRule();
    void smallTray_data();
    void smallTray();
};

void tst_WorkflowRules::printerStrip_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stripWidth");
    QTest::addColumn<int>("stripY");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("handleX");
    QTest::addColumn<int>("handleY");
    // The handle is centred: (1000 - 685) / 2 = 157.5, cut to 157. Hidden, it sits one below the
    // view, 700 + 1 = 701; shown, it sits 75 above the bottom, 700 - 75 = 625.
    QTest::newRow("below the view: hidden") << 1000 << 700 << 685 << 701 << false << 157 << 701;
    QTest::newRow("exactly at the bottom: shown")
        << 1000 << 700 << 685 << 700 << true << 157 << 625;
    QTest::newRow("inside: shown") << 1000 << 700 << 685 << 600 << true << 157 << 625;
    // (600 - 685) / 2 = -42.5 gives -42, where rounding down would give -43. The y of 501 comes
    // from the height 500, not from the strip's 600.
    QTest::newRow("wider strip: x rounds toward zero")
        << 600 << 500 << 685 << 600 << false << -42 << 501;
    QTest::newRow("odd difference") << 1001 << 500 << 684 << 10 << true << 158 << 425;
}

void tst_WorkflowRules::printerStrip()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stripWidth);
    QFETCH(int, stripY);
    const auto placement = TrelFrameRules::placePrinterStrip(width, height, stripWidth, stripY);
    QTEST(placement.shown, "shown");
    QTEST(placement.handleX, "handleX");
    QTEST(placement.handleY, "handleY");
}

void tst_WorkflowRules::exportRule_data()
{
    QTest::addColumn<int>("sourceKind");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // Here and in the next row the mode before differs from the one expected, so a rule that
    // merely kept it would fail.
    QTest::newRow("SLC file") << 1 << 3 << 1;
    QTest::newRow("sliced scene") << 0 << 1 << 3;
    QTest::newRow("loaded package keeps 1") << 2 << 1 << 1;
    QTest::newRow("loaded package keeps 3") << 2 << 3 << 3;
    QTest::newRow("unknown kind keeps") << -1 << 0 << 0;
}

void tst_WorkflowRules::exportRule()
{
    QFETCH(int, sourceKind);
    QFETCH(int, before);
    QTEST(TrelJobRules::loadedFileModeAfterExport(sourceKind, before), "after");
}

void tst_WorkflowRules::smallTray_data()
{
    QTest::addColumn<QString>("indication");
    QTest::addColumn<bool>("small");
    QTest::newRow("Temporary C&B") << QStringLiteral("Temporary C&B") << true;
    QTest::newRow("Permanent C&B") << QStringLiteral("Permanent C&B") << true;
    // The match is exact: case counts, and a trailing blank is not trimmed.
    QTest::newRow("lower case") << QStringLiteral("temporary c&b") << false;
    QTest::newRow("trailing blank") << QStringLiteral("Permanent C&B ") << false;
    QTest::newRow("other indication") << QStringLiteral("Orthodontic Model") << false;
    QTest::newRow("none") << QString() << false;
}

void tst_WorkflowRules::smallTray()
{
    QFETCH(QString, indication);
    QTEST(TrelFrameRules::usesSmallTray(indication), "small");
}

TREL_TEST_GUILESS_MAIN(tst_WorkflowRules)
#include "tst_workflowrules.moc"
