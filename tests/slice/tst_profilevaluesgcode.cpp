// Profile values as another program writes them, from the exchange import to
// the printer's G-code: a value is either carried out as written or refused at
// the import with the place and the allowed range, never read as 0.

#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileExchange.h"
#include "slice/TrelGcodeWriter.h"

#include <QMap>
#include <QTemporaryDir>

namespace {

// A profile that prints: two bottom layers, no transition, then normal layers.
QMap<QString, QString> printableValues()
{
    return {
        {QStringLiteral("thickness"), QStringLiteral("0.050")},
        {QStringLiteral("bottom_layers"), QStringLiteral("2")},
        {QStringLiteral("transition_layers"), QStringLiteral("0")},
        {QStringLiteral("exposure"), QStringLiteral("2000")},
        {QStringLiteral("exposure_bottom"), QStringLiteral("8000")},
        {QStringLiteral("cooldown"), QStringLiteral("500")},
        {QStringLiteral("cooldown_bottom"), QStringLiteral("700")},
        {QStringLiteral("speed"), QStringLiteral("120")},
        {QStringLiteral("speed_bottom"), QStringLiteral("60")},
        {QStringLiteral("height"), QStringLiteral("5")},
        {QStringLiteral("height_bottom"), QStringLiteral("6")},
        {QStringLiteral("led_power"), QStringLiteral("90")},
        {QStringLiteral("offset_x"), QStringLiteral("1")},
        {QStringLiteral("offset_y"), QStringLiteral("1")},
        {QStringLiteral("offset_z"), QStringLiteral("1")},
    };
}

// The commands of layer n (1-based) of a G-code text.
QStringList commandsOfLayer(const QString &text, int n)
{
    const QStringList lines = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const int at = int(lines.indexOf(QStringLiteral("M6054 \"%1.png\"").arg(n)));
    if (at < 0)
        return {};
    const int end = int(lines.indexOf(QStringLiteral("M6054 \"%1.png\"").arg(n + 1), at + 1));
    return lines.mid(at, (end < 0 ? int(lines.size()) - 3 : end) - at);
}

} // namespace

class tst_ProfileValuesGcode : public QObject
{
    Q_OBJECT

private slots:
    void valueFromImportToGcode_data();
    void valueFromImportToGcode();

private:
    QTemporaryDir m_dir;
};

void tst_ProfileValuesGcode::valueFromImportToGcode_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printer");
    // "layer: command" lines the G-code must hold; empty when the import refuses.
    QTest::addColumn<QStringList>("commands");
    // What the refusal names besides the file, line, profile and field.
    QTest::addColumn<QString>("allowed");

    const QString crest = QStringLiteral("CREST 2 PLUS");
    QTest::newRow("exposure 2500.0")
        << "exposure"
        << "2500.0" << crest << QStringList{"3: G4 P2500"} << QString();
    QTest::newRow("exposure 2.5e3") << "exposure"
                                    << "2.5e3" << crest << QStringList{"3: G4 P2500"} << QString();
    QTest::newRow("LED power 100.0")
        << "led_power"
        << "100.0" << crest << QStringList{"1: M106 S300", "3: M106 S300"} << QString();
    QTest::newRow("LED power 1e2") << "led_power"
                                   << "1e2" << crest << QStringList{"3: M106 S300"} << QString();
    QTest::newRow("bottom layers 6.0")
        << "bottom_layers"
        << "6.0" << crest
        << QStringList{"6: G4 P8000", "6: G0 Z6.300 F6", "7: G4 P2000", "7: G0 Z5.350 F12"}
        << QString();
    QTest::newRow("slowest speed on a KOVA")
        << "speed"
        << "1" << QStringLiteral("KOVA") << QStringList{"3: G0 Z5.150 F0.01"} << QString();
    QTest::newRow("logo ../x keeps the file name")
        << "logoPath"
        << "../x" << crest << QStringList{"3: G4 P2000"} << QString();

    QTest::newRow("exposure 2500.5")
        << "exposure"
        << "2500.5" << crest << QStringList() << "whole numbers, 0 to 600000";
    QTest::newRow("speed 1e-9") << "speed"
                                << "1e-9" << crest << QStringList() << "1 to 10000";
    QTest::newRow("thickness 1e-30") << "thickness"
                                     << "1e-30" << crest << QStringList() << "0.01 to 0.3";
    QTest::newRow("LED power 0.5") << "led_power"
                                   << "0.5" << crest << QStringList() << "whole numbers, 0 to 100";
}

void tst_ProfileValuesGcode::valueFromImportToGcode()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, printer);
    QFETCH(QStringList, commands);
    QFETCH(QString, allowed);

    QMap<QString, QString> values = printableValues();
    QString logo = QStringLiteral("Stone.png");
    if (field == QLatin1String("logoPath"))
        logo = text;
    else
        values.insert(field, text);
    QString slice;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        slice += QStringLiteral(" %1=\"%2\"").arg(it.key(), it.value());
    const QString path = m_dir.filePath(QStringLiteral("values.tcfg"));
    TrelTest::writeFile(path, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<Profiles>\n"
                                             "<Profile name=\"Other Tool\" Material=\"M\" "
                                             "logoPath=\"%1\">\n"
                                             "<Slice%2/>\n"
                                             "</Profile>\n"
                                             "</Profiles>\n")
                                  .arg(logo.toHtmlEscaped(), slice)
                                  .toUtf8());

    TrelPrinterPropertyManager store;
    QList<Profile> read;
    const TrelImportResult result = store.importProfile(
        path, read, printer, QStringLiteral("sn"), QStringLiteral("Maker"), QString(), QString());
    QVERIFY2(result.ok(), qPrintable(result.message));

    if (commands.isEmpty()) {
        QVERIFY(read.isEmpty());
        QCOMPARE(result.skipped, 1);
        QCOMPARE(result.problems.size(), 1);
        const QString &problem = result.problems.first();
        const QStringList parts{QStringLiteral("values.tcfg:"), QStringLiteral("\"Other Tool\""),
                                field, text, QStringLiteral("allowed: ") + allowed};
        for (const QString &part : parts)
            QVERIFY2(problem.contains(part),
                     qPrintable(problem + QStringLiteral(" lacks ") + part));
        // The line of the profile or its values, not of the file's start.
        QVERIFY2(problem.contains(QStringLiteral("values.tcfg:3:"))
                     || problem.contains(QStringLiteral("values.tcfg:4:")),
                 qPrintable(problem));
        return;
    }

    QCOMPARE(read.size(), 1);
    QVERIFY(result.problems.isEmpty());
    const Profile &profile = read.first();
    QVERIFY(!profile.logoPath.contains(QLatin1Char('/')));
    const TrelGcodeWriter::Result gcode = TrelGcodeWriter::build(8, profile, printer);
    QVERIFY2(gcode.ok(), qPrintable(gcode.message));
    for (const QString &command : commands) {
        const int colon = int(command.indexOf(QLatin1Char(':')));
        const int layer = command.left(colon).toInt();
        const QStringList lines = commandsOfLayer(gcode.value, layer);
        QVERIFY2(lines.contains(command.mid(colon + 2)),
                 qPrintable(QStringLiteral("layer %1: %2").arg(layer).arg(lines.join(';'))));
    }
    // No wait, power or feed rate of a layer is 0 where the file wrote none as 0.
    for (int layer = 2; layer <= 8; ++layer) {
        for (const QString &line : commandsOfLayer(gcode.value, layer)) {
            QVERIFY2(line != QLatin1String("G4 P0"), qPrintable(line));
            QVERIFY2(!line.endsWith(QLatin1String(" F0")), qPrintable(line));
        }
    }
}

TREL_TEST_GUILESS_MAIN(tst_ProfileValuesGcode)
#include "tst_profilevaluesgcode.moc"
