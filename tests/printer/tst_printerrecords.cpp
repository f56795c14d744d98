/*
 * Checks the plain printer records apart from the store: the build area computed from pixel counts
 * and pixel size, the independence of copies, the state of a new record and its passage through
 * QVariant. The last test reads a printer's resolution from the application settings. The records
 * are filled in by hand, so a failure here points to the record types and not to the XML reading.
 */
#include "printer/TrelAppSettingUtility.h"
#include "printer/TrelPrinterProperty.h"

#include "TrelTestMain.h"

#include <QSettings>

class tst_PrinterRecords : public QObject
{
    Q_OBJECT

private slots:
    void buildArea_data();
    void buildArea();
    void copiesAreIndependent();
    void emptyRecords();
    void metaTypesAreRegistered();
    void printerResolution();
};

void tst_PrinterRecords::buildArea_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("z");
    QTest::addColumn<float>("pixelSize");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("zMm");

    QTest::newRow("KOVA") << 3840 << 2400 << 180 << 50.0f << 192.0f << 120.0f << 180.0f;
    // Width and height are multiplied by the pixel size and divided by 1000: 3890 times 34.4 gives
    // 133.816 and 2200 times 34.4 gives 75.68. The z value is passed on unscaled.
    QTest::newRow("KOVA D") << 3890 << 2200 << 180 << 34.4f << 133.816f << 75.68f << 180.0f;
    QTest::newRow("CREST 2 PLUS") << 3840 << 2400 << 200 << 50.0f << 192.0f << 120.0f << 200.0f;
    // A record never filled in gives a zero area and no error.
    QTest::newRow("empty") << 0 << 0 << 0 << 0.0f << 0.0f << 0.0f << 0.0f;
}

void tst_PrinterRecords::buildArea()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, z);
    QFETCH(float, pixelSize);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, zMm);

    TrelPrinterProperty printer;
    printer.printerType.width = width;
    printer.printerType.height = height;
    printer.printerType.z = z;
    printer.printerType.pixel_size = pixelSize;
    const QVector3D area = printer.computeBuildArea();
    // Exact to float precision: the product is formed in double and narrowed once.
    QCOMPARE(area.x(), x);
    QCOMPARE(area.y(), y);
    QCOMPARE(area.z(), zMm);
}

void tst_PrinterRecords::copiesAreIndependent()
{
    Profile original;
    original.name = QStringLiteral("Resin_0.1");
    original.slice.thickness = 0.1;
    original.supports._HeadType = QStringLiteral("1");

    Profile copy = original;
    copy.name = QStringLiteral("Other");
    copy.slice.thickness = 0.05;
    copy.supports._HeadType = QStringLiteral("2");

    QCOMPARE(original.name, QStringLiteral("Resin_0.1"));
    QCOMPARE(original.slice.thickness, 0.1);
    QCOMPARE(original.supports._HeadType, QStringLiteral("1"));

    TrelPrinterProperty printer;
    printer.profiles.append(original);
    TrelPrinterProperty printerCopy = printer;
    // Both lists may share storage until now. The non-const index operator detaches the copy
    // first, so the original's profile keeps its name.
    printerCopy.profiles[0].name = QStringLiteral("Changed");
    QCOMPARE(printer.profiles.at(0).name, QStringLiteral("Resin_0.1"));
}

void tst_PrinterRecords::emptyRecords()
{
    const TrelPrinterProperty printer;
    QVERIFY(printer.printerType.type.isNull());
    QVERIFY(printer.manufacturer.isNull());
    // A new record has a null type and manufacturer but an alias and serial that are empty without
    // being null, so code testing isNull() sees a difference.
    QVERIFY(!printer.alias.isNull() && printer.alias.isEmpty());
    QVERIFY(!printer.sn.isNull() && printer.sn.isEmpty());
    QVERIFY(!printer.printerType.rotation);
    QVERIFY(printer.profiles.isEmpty() && printer.companies.isEmpty()
            && printer.modelTypes.isEmpty());

    const SupportsParameter supports;
    QVERIFY(supports._HeadType.isNull());
    QCOMPARE(supports._Connectior, 0);

    const Profile profile;
    QVERIFY(!profile.visiable && !profile.visiable_new);
    // 0 is only the unread state; parsing a Slice without this attribute sets it to 1.
    QCOMPARE(profile.slice.offset_z, 0.0f);
}

void tst_PrinterRecords::metaTypesAreRegistered()
{
    // Has to come before the lookups by name, which find only types that were registered.
    registerPrinterMetaTypes();
    QVERIFY(QMetaType::fromName("Profile").isValid());
    QVERIFY(QMetaType::fromName("TrelPrinterProperty").isValid());

    TrelPrinterProperty printer;
    printer.printerType.type = QStringLiteral("KOVA");
    const QVariant value = QVariant::fromValue(printer);
    QCOMPARE(value.value<TrelPrinterProperty>().printerType.type, QStringLiteral("KOVA"));
}

void tst_PrinterRecords::printerResolution()
{
    // With no settings stored for the type, the fallback is 2560 by 1600.
    QCOMPARE(TrelAppSettingUtility::getPrinterResolution("KOVA"), QSize(2560, 1600));

    QSettings settings;
    settings.setValue("Device/KOVA/ResolutionX", 3840);
    settings.setValue("Device/KOVA/ResolutionY", "wide");
    settings.sync();
    // The fallback covers missing keys only. The unreadable "wide" gives a height of 0, and the
    // width is still taken from the settings.
    QCOMPARE(TrelAppSettingUtility::getPrinterResolution("KOVA"), QSize(3840, 0));
    QCOMPARE(TrelAppSettingUtility::getPrinterResolution("KOVA D"), QSize(2560, 1600));
}

TREL_TEST_GUILESS_MAIN(tst_PrinterRecords)
#include "tst_printerrecords.moc"
