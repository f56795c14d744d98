#include "TrelTestMain.h"

#include "slice/TrelGcodeWriter.h"

#include <QStringList>

namespace {

// The profile of the worked example.
Profile exampleProfile()
{
    Profile p;
    p.slice.thickness = 0.1;
    p.slice.bottom_layers = 7;
    p.slice.transition_layers = 7;
    p.slice.exposure = 1200;
    p.slice.exposure_bottom = 9000;
    p.slice.cooldown = 500;
    p.slice.cooldown_bottom = 500;
    p.slice.speed = 1500;
    p.slice.speed_bottom = 200;
    p.slice.height = 8;
    p.slice.height_bottom = 15;
    p.slice.led_power = 100;
    return p;
}

// The lines of layer n (1-based) of a G-code text.
QStringList layerLines(const QString &text, int n)
{
    const QStringList lines = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString image = QStringLiteral("M6054 \"%1.png\"").arg(n);
    const int at = int(lines.indexOf(image));
    if (at < 0)
        return {};
    const int end = int(lines.indexOf(QStringLiteral("M6054 \"%1.png\"").arg(n + 1), at + 1));
    return lines.mid(at, (end < 0 ? int(lines.size()) - 3 : end) - at);
}

} // namespace

class tst_GcodeWriter : public QObject
{
    Q_OBJECT
private slots:
    void workedExample();
    void noLayers();
    void transition_data();
    void transition();
    void kovaSlowsTheLift();
    void largeAndSmallValuesStayFixedNotation();
    void fineThicknessDoesNotDrift();
    void unreadableExpressionFails();
    void cancelledAfterALayer();
};

void tst_GcodeWriter::workedExample()
{
    const TrelGcodeWriter::Result r
        = TrelGcodeWriter::build(2, exampleProfile(), QStringLiteral("CREST 8.9"));
    QCOMPARE(r.status, TrelResultStatus::Ok);
    const QString expected = QStringLiteral(
        "G21;G90;M106 S0;G28 Z0;"
        "M6054 \"1.png\";G4 P500;M106 S300;G4 P9000;M106 S0;"
        "G0 Z15.100 F20;G0 Z0.100 F20;G4 P500;M106 S300;G4 P9000;M106 S0;"
        "M6054 \"2.png\";G0 Z15.200 F20;G0 Z0.200 F20;G4 P500;M106 S300;G4 P9000;M106 S0;"
        "M106 S0;G1 Z500 F10;M18;");
    QCOMPARE(r.value, expected);
}

void tst_GcodeWriter::noLayers()
{
    const TrelGcodeWriter::Result r = TrelGcodeWriter::build(0, exampleProfile(), QString());
    QCOMPARE(r.value, QStringLiteral("G21;G90;M106 S0;G28 Z0;M106 S0;G1 Z500 F10;M18;"));
}

void tst_GcodeWriter::transition_data()
{
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("transition");
    QTest::addColumn<int>("layer");
    QTest::addColumn<QStringList>("lines");

    // B = 2, R = 3: the exposure steps down by (Eb - E) / (R + 1), cool-down and
    // speed reach C and S exactly at layer B + R.
    QTest::newRow("first transition layer")
        << 2 << 3 << 3 << QStringList{"M6054 \"3.png\"", "G0 Z8.300 F63.3333", "G0 Z0.300 F63.3333",
                                      "G4 P666",         "M106 S300",          "G4 P7050",
                                      "M106 S0"};
    QTest::newRow("last transition layer")
        << 2 << 3 << 5
        << QStringList{"M6054 \"5.png\"", "G0 Z8.500 F150", "G0 Z0.500 F150", "G4 P500",
                       "M106 S300",       "G4 P3150",       "M106 S0"};
    QTest::newRow("above the transition")
        << 2 << 3 << 6
        << QStringList{"M6054 \"6.png\"", "G0 Z8.600 F150", "G0 Z0.600 F150", "G4 P500",
                       "M106 S300",       "G4 P1200",       "M106 S0"};
    QTest::newRow("no transition layers")
        << 2 << 0 << 3
        << QStringList{"M6054 \"3.png\"", "G0 Z8.300 F150", "G0 Z0.300 F150", "G4 P500",
                       "M106 S300",       "G4 P1200",       "M106 S0"};
    // B = 0: layer 1 still runs the bottom lines, then already the normal values.
    QTest::newRow("no bottom layers")
        << 0 << 0 << 1
        << QStringList{"M6054 \"1.png\"", "G4 P750",        "M106 S300",      "G4 P9000",
                       "M106 S0",         "G0 Z8.100 F150", "G0 Z0.100 F150", "G4 P500",
                       "M106 S300",       "G4 P1200",       "M106 S0"};
}

void tst_GcodeWriter::transition()
{
    QFETCH(int, bottom);
    QFETCH(int, transition);
    QFETCH(int, layer);
    QFETCH(QStringList, lines);
    Profile p = exampleProfile();
    p.slice.bottom_layers = bottom;
    p.slice.transition_layers = transition;
    p.slice.cooldown_bottom = 750;
    const TrelGcodeWriter::Result r = TrelGcodeWriter::build(8, p, QStringLiteral("CREST"));
    QCOMPARE(r.status, TrelResultStatus::Ok);
    QCOMPARE(layerLines(r.value, layer), lines);
}

void tst_GcodeWriter::kovaSlowsTheLift()
{
    Profile p = exampleProfile();
    p.slice.bottom_layers = 0;
    p.slice.transition_layers = 0;
    const TrelGcodeWriter::Result r = TrelGcodeWriter::build(2, p, QStringLiteral("KOVA H"));
    QVERIFY(layerLines(r.value, 2).contains(QStringLiteral("G0 Z8.200 F15")));
}

void tst_GcodeWriter::largeAndSmallValuesStayFixedNotation()
{
    // Six significant digits would give 1.23457e+06, which no expression reader
    // and no printer takes; the value is written in full instead.
    Profile p = exampleProfile();
    p.slice.bottom_layers = 0;
    p.slice.transition_layers = 0;
    p.slice.height = 1234567;
    p.slice.speed = 0.0001f;
    p.slice.exposure_bottom = 12345678;
    const TrelGcodeWriter::Result r = TrelGcodeWriter::build(1, p, QStringLiteral("CREST"));
    QCOMPARE(r.status, TrelResultStatus::Ok);
    QVERIFY2(!r.value.contains(QLatin1Char('e')), qPrintable(r.value));
    const QStringList lines = layerLines(r.value, 1);
    QCOMPARE(lines.at(3), QStringLiteral("G4 P12345678"));
    QCOMPARE(lines.at(5), QStringLiteral("G0 Z1234567.100 F0.00001"));
    QCOMPARE(TrelGcodeWriter::formatNumber(1234567), QStringLiteral("1234567"));
    QCOMPARE(TrelGcodeWriter::formatNumber(20), QStringLiteral("20"));
    QCOMPARE(TrelGcodeWriter::formatNumber(103.33333), QStringLiteral("103.333"));
}

void tst_GcodeWriter::fineThicknessDoesNotDrift()
{
    Profile p = exampleProfile();
    p.slice.thickness = 0.0125;
    TrelGcodeWriter::Result r = TrelGcodeWriter::build(800, p, QStringLiteral("CREST"));
    QVERIFY(layerLines(r.value, 800).contains(QStringLiteral("G0 Z10.000 F150")));

    p.slice.thickness = 0.05;
    r = TrelGcodeWriter::build(3, p, QStringLiteral("CREST"));
    QVERIFY(layerLines(r.value, 1).contains(QStringLiteral("G0 Z0.050 F20")));
}

void tst_GcodeWriter::unreadableExpressionFails()
{
    // A negative lift height starts the expression with "-": failing beats Z0.
    Profile p = exampleProfile();
    p.slice.height_bottom = -2;
    const TrelGcodeWriter::Result r = TrelGcodeWriter::build(3, p, QStringLiteral("CREST"));
    QCOMPARE(r.status, TrelResultStatus::Failed);
    QVERIFY(r.value.isEmpty());
    QVERIFY2(r.message.contains(QLatin1String("layer 1"))
                 && r.message.contains(QLatin1String("-2+1*0.100")),
             qPrintable(r.message));
}

void tst_GcodeWriter::cancelledAfterALayer()
{
    std::atomic_bool cancelled{true};
    const TrelGcodeWriter::Result r
        = TrelGcodeWriter::build(100, exampleProfile(), QString(), &cancelled);
    QCOMPARE(r.status, TrelResultStatus::Cancelled);
    QVERIFY(r.value.isEmpty());
}

TREL_TEST_GUILESS_MAIN(tst_GcodeWriter)
#include "tst_gcodewriter.moc"
