// The Settings page's sizes: size classes, page sizes, Import button styles and
// list heights as functions of type, screen and language, and their application.

#include "settings/TrelSettingsLayout.h"

#include "TrelScriptedDialogs.h"
#include "TrelSettingsTestSupport.h"
#include "TrelTestMain.h"

#include "settings/TrelPrintSettingForm.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace SettingsTest;

// Pins the layout numbers at the points where they change. The table-driven tests call the free
// functions settingsPageGeometry and settingsListHeights with a size class, screen size, language
// or item counts, and compare the returned structs with literal values; the style test feeds a
// geometry into settingsImportStyle and looks for fragments of the result. The last test drives a
// real TrelPrintSetting through an overridden screen size and checks that the same numbers reach
// its widgets.
class tst_SettingsLayout : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds these slots through the meta-object and pairs them by name: X_data fills the
    // table, then X runs once per row. Renaming one without the other breaks the pair.
    void pageGeometry_data();
    void pageGeometry();
    void importStyle();
    void tilesPerRow_data();
    void tilesPerRow();
    void listHeights_data();
    void listHeights();
    void pageAppliesTheSizes();
};

void tst_SettingsLayout::pageGeometry_data()
{
    QTest::addColumn<int>("sizeClass");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    // The rows stream plain literals into this column; QtTest converts them to QString, so the
    // type still matches the QFETCH.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QRect>("search");
    QTest::addColumn<QRect>("import");
    QTest::addColumn<bool>("restyled");
    QTest::addColumn<int>("padding");

    // In class 1 the page stays 1030 wide whatever the screen, so the search button starts at 1030
    // - 140 = 890.
    const QRect a(890, 0, 120, 34);
    QTest::newRow("class 1 at 1366")
        << 1 << 1366 << 768 << "" << QSize(1030, 570) << a << a << true << 6;
    QTest::newRow("class 1 french")
        << 1 << 1920 << 1080 << "french" << QSize(1030, 570) << a << a << true << 6;
    QTest::newRow("class 1 german")
        << 1 << 1366 << 768 << "german" << QSize(1030, 570) << a << a << true << 25;
    // The wider button keeps its right edge: 850 + 160 = 1010, the same as 890 + 120. Turkish
    // instead keeps x at 890 and grows 5 pixels to the right.
    QTest::newRow("class 1 japan") << 1 << 1366 << 768 << "japan" << QSize(1030, 570) << a
                                   << QRect(850, 0, 160, 34) << true << 35;
    QTest::newRow("class 1 turkish") << 1 << 1366 << 768 << "turkish" << QSize(1030, 570) << a
                                     << QRect(890, 0, 125, 34) << true << 35;
    // At width 1440 the height picks the page: 900 gives 750 and 1050 gives 900, but 899 drops to
    // 570. These rows expect no restyling, so their padding of 6 is never compared.
    QTest::newRow("class 2 1440x900")
        << 2 << 1440 << 900 << "" << QSize(1030, 750) << a << a << false << 6;
    QTest::newRow("class 2 1440x899")
        << 2 << 1440 << 899 << "" << QSize(1030, 570) << a << a << false << 6;
    QTest::newRow("class 2 1440x1050")
        << 2 << 1440 << 1050 << "" << QSize(1030, 900) << a << a << false << 6;
    // One pixel past 1440 the page follows the screen: 1441 - 400 = 1041 wide and 900 - 160 = 740
    // high, with the search button at 1041 - 140 = 901.
    QTest::newRow("class 2 1441x900")
        << 2 << 1441 << 900 << "" << QSize(1041, 740) << QRect(901, 0, 120, 34)
        << QRect(901, 0, 120, 34) << true << 6;
    QTest::newRow("class 2 french wide")
        << 2 << 1920 << 1080 << "french" << QSize(1520, 920) << QRect(1380, 0, 120, 34)
        << QRect(1370, 0, 130, 34) << true << 35;
    QTest::newRow("class 2 japan wide")
        << 2 << 1920 << 1080 << "japan" << QSize(1520, 920) << QRect(1380, 0, 120, 34)
        << QRect(1340, 0, 160, 34) << true << 35;
    QTest::newRow("any other class is 2")
        << 7 << 1920 << 1080 << "german" << QSize(1520, 920) << QRect(1380, 0, 120, 34)
        << QRect(1380, 0, 120, 34) << true << 25;
}

void tst_SettingsLayout::pageGeometry()
{
    // Each name and type here must match an addColumn call in the data slot, or the fetch fails at
    // run time.
    QFETCH(int, sizeClass);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QString, language);
    QFETCH(QSize, page);
    QFETCH(QRect, search);
    QFETCH(QRect, import);
    QFETCH(bool, restyled);
    QFETCH(int, padding);
    const TrelSettingsPageGeometry g = settingsPageGeometry(sizeClass, w, h, language);
    QCOMPARE(g.page, page);
    QCOMPARE(g.width, page.width());
    QCOMPARE(g.search, search);
    QCOMPARE(g.import, import);
    QCOMPARE(g.importRestyled, restyled);
    if (restyled)
        QCOMPARE(g.importPaddingLeft, padding);
}

void tst_SettingsLayout::importStyle()
{
    // Wide French carries both the larger padding and an extra colour; the default language in
    // class 1 must have neither.
    const QString french
        = settingsImportStyle(settingsPageGeometry(2, 1920, 1080, QStringLiteral("french")));
    QVERIFY(french.contains(QStringLiteral("padding-left:35px")));
    QVERIFY(french.contains(QStringLiteral("#272931")));
    QVERIFY(french.contains(QStringLiteral(":/image/import_hover.png")));
    const QString other = settingsImportStyle(settingsPageGeometry(1, 1366, 768, QString()));
    QVERIFY(other.contains(QStringLiteral("padding-left:6px")));
    QVERIFY(!other.contains(QStringLiteral("#272931")));
}

void tst_SettingsLayout::tilesPerRow_data()
{
    QTest::addColumn<int>("sizeClass");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("printers");
    QTest::newRow("class 1 wide") << 1 << 3000 << 8 << 3;
    QTest::newRow("1440") << 2 << 1440 << 8 << 3;
    QTest::newRow("1441") << 2 << 1441 << 12 << 4;
    QTest::newRow("1599") << 2 << 1599 << 12 << 4;
    // The counts do not simply grow with width: from 1600 to 1680 they fall back from 12 and 4 to
    // 9 and 3, then return at 1681. Both edges of that band are pinned.
    QTest::newRow("1600") << 2 << 1600 << 9 << 3;
    QTest::newRow("1680") << 2 << 1680 << 9 << 3;
    QTest::newRow("1681") << 2 << 1681 << 12 << 4;
    QTest::newRow("2500") << 2 << 2500 << 12 << 4;
    QTest::newRow("2501") << 2 << 2501 << 17 << 5;
}

void tst_SettingsLayout::tilesPerRow()
{
    QFETCH(int, sizeClass);
    QFETCH(int, w);
    QFETCH(int, tiles);
    QFETCH(int, printers);
    // Zero items are enough here, since only the per-row counts are checked.
    const TrelSettingsListHeights h = settingsListHeights(sizeClass, w, 0, 0, 0);
    QCOMPARE(h.tilesPerRow, tiles);
    QCOMPARE(h.printersPerRow, printers);
}

void tst_SettingsLayout::listHeights_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("manufacturers");
    QTest::addColumn<int>("profiles");
    QTest::addColumn<int>("printers");
    QTest::addColumn<int>("contents");
    QTest::addColumn<int>("manufacturerList");
    QTest::addColumn<int>("profileList");
    QTest::addColumn<int>("printerList");
    QTest::addColumn<bool>("tall");
    QTest::newRow("7 manufacturers") << 1366 << 7 << 0 << 0 << 990 << 130 << 130 << 130 << false;
    // A full row already opens the next one: with eight tiles to a row, 8 / 8 + 1 = 2 rows of 130,
    // hence 260.
    QTest::newRow("8 manufacturers") << 1366 << 8 << 0 << 0 << 1120 << 260 << 130 << 130 << false;
    // 17 profiles take 17 / 8 + 1 = 3 rows and 6 printers take 6 / 3 + 1 = 3. Each list adds two
    // rows beyond its first, so the contents grow by four times 130.
    QTest::newRow("profiles and printers")
        << 1366 << 1 << 17 << 6 << 990 + 130 * 4 << 130 << 390 << 390 << false;
    QTest::newRow("2500 base 990") << 2500 << 0 << 0 << 0 << 990 << 130 << 130 << 130 << false;
    QTest::newRow("2501 base 870") << 2501 << 0 << 0 << 0 << 870 << 130 << 130 << 130 << true;
}

void tst_SettingsLayout::listHeights()
{
    QFETCH(int, w);
    QFETCH(int, manufacturers);
    QFETCH(int, profiles);
    QFETCH(int, printers);
    QFETCH(int, contents);
    QFETCH(int, manufacturerList);
    QFETCH(int, profileList);
    QFETCH(int, printerList);
    QFETCH(bool, tall);
    const TrelSettingsListHeights h = settingsListHeights(2, w, manufacturers, profiles, printers);
    QCOMPARE(h.contents, contents);
    QCOMPARE(h.manufacturerList, manufacturerList);
    // The block is the list plus a fixed 43, so a list of 260 gives 303.
    QCOMPARE(h.manufacturerBlock, manufacturerList + 43);
    QCOMPARE(h.profileList, profileList);
    QCOMPARE(h.printerList, printerList);
    QCOMPARE(h.tallScreen, tall);
}

void tst_SettingsLayout::pageAppliesTheSizes()
{
    freshStore();
    TrelScriptedDialogs dialogs;
    // Set before the page is constructed, so that a backend requested as early as the constructor
    // already comes from the fake.
    TrelPrintSetting::setDiscoveryFactory(&FakeBackend::make);
    TrelPrintSetting page;
    // Override and language go in before setScreenSize, whose results are checked right after it:
    // 2560 - 400 = 2160 and 1440 - 160 = 1280.
    page.setScreenSizeOverride(QSize(2560, 1440));
    page.setLanguage(QStringLiteral("french"));
    page.setScreenSize(2);
    QCOMPARE(page.m_ScreenSizeType, 2);
    QCOMPARE(page.size(), QSize(2160, 1280));
    QCOMPARE(page.form()->pushButton_Search_Printer->geometry(), QRect(2020, 0, 120, 34));
    // French widens the button to the left: 2010 + 130 ends at 2140, as does 2020 + 120.
    QCOMPARE(page.form()->pushButton_Import_Profile->geometry(), QRect(2010, 0, 130, 34));
    // The widths hang on the page width of 2160 in different ways: 10 more, equal, and 20 less.
    QCOMPARE(page.form()->listWidget_Manufacturer->width(), 2170);
    QCOMPARE(page.form()->listWidget_printer->width(), 2160);
    QCOMPARE(page.form()->scrollAreaWidgetContents_3->width(), 2140);
    QCOMPARE(page.form()->listWidget_model_type->height(), 120);
    // 2560 lies above 2500, so the lower base of 870 applies, with no extra rows added.
    QCOMPARE(page.form()->scrollAreaWidgetContents_3->height(), 870);

    // The same page is shrunk again, which shows that values from the large layout are replaced.
    // French is still set, yet class 1 gives it the default padding of 6.
    page.setScreenSizeOverride(QSize(1366, 768));
    page.setScreenSize(1);
    QCOMPARE(page.size(), QSize(1030, 570));
    QCOMPARE(page.form()->pushButton_Import_Manufacturer->geometry(), QRect(890, 0, 120, 34));
    QVERIFY(page.form()->pushButton_Import_Manufacturer->styleSheet().contains(
        QStringLiteral("padding-left:6px")));
    // Language changes restyle by the size class last applied.
    page.setLanguage(QStringLiteral("japan"));
    // No setScreenSize call comes between, so the class 1 Japanese rectangle has to come from the
    // language change alone.
    page.retranslateUi();
    QCOMPARE(page.form()->pushButton_Import_Manufacturer->geometry(), QRect(850, 0, 160, 34));
}

// The Q_OBJECT class is defined in this .cpp, so the moc output is included after it to supply its
// meta-object.
TREL_TEST_WIDGETS_MAIN(tst_SettingsLayout)
#include "tst_settingslayout.moc"
