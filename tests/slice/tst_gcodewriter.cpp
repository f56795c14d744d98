/*
 * Builds G-code from small profiles with TrelGcodeWriter::build and compares the returned text
 * with exact strings, single layers or value limits. The cases start from one shared profile and
 * change just the fields they are about, so the expected numbers can be worked out by hand. Cases
 * that look at one layer cut it out of the program text with a helper that relies on the image
 * line opening each layer and on a three-command ending. Refused and cancelled builds are held to
 * a second rule: the status tells why, and the value stays empty.
 */
#include "TrelTestMain.h"

#include "slice/TrelGcodeWriter.h"

#include <QRegularExpression>
#include <QStringList>

#include <climits>

namespace {

// The profile of the worked example.
Profile exampleProfile()
{
    // With 7 bottom and 7 transition layers, layers 1 to 7 use the bottom values, 8 to 14 are
    // stepped, and the normal values hold from layer 15. Tests that need normal values early set
    // both counts to 0. Changing a number here changes the expected text of most cases below.
    Profile p;
    p.slice.thickness = 0.1;
    p.slice.bottom_layers = 7;
    p.slice.transition_layers = 7;
    p.slice.exposure = 1200;
    p.slice.exposure_bottom = 9000;
    p.slice.cooldown = 500;
    p.slice.cooldown_bottom = 500;
    // Feed rates come out as a tenth of the speed: 1500 is written as F150 and the bottom speed of
    // 200 as F20.
    p.slice.speed = 1500;
    p.slice.speed_bottom = 200;
    p.slice.height = 8;
    p.slice.height_bottom = 15;
    // The power is written tripled, so 100 becomes S300, the top of the 0-300 scale.
    p.slice.led_power = 100;
    return p;
}

// The lines of layer n (1-based) of a G-code text.
QStringList layerLines(const QString &text, int n)
{
    // Commands are separated by semicolons with no line breaks. The text also ends with one, and
    // skipping empty parts keeps that from adding an empty last entry, which would spoil the count
    // of ending lines used below.
    const QStringList lines = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString image = QStringLiteral("M6054 \"%1.png\"").arg(n);
    // The list search compares whole entries, so looking for layer 1 can't stop at the image line
    // of layer 11.
    const int at = int(lines.indexOf(image));
    // A layer that isn't in the program gives an empty list, so the caller's comparison fails
    // instead of mid() being given a start of -1.
    if (at < 0)
        return {};
    // The last layer has no following image line. Its end is then found by leaving off the three
    // closing commands, M106 S0, G1 Z500 F10 and M18; if the program's ending changes length, the
    // 3 must change with it.
    const int end = int(lines.indexOf(QStringLiteral("M6054 \"%1.png\"").arg(n + 1), at + 1));
    return lines.mid(at, (end < 0 ? int(lines.size()) - 3 : end) - at);
}

} // namespace

// Qt Test calls the private slots in turn, and runs a slot ending in _data first to supply the
// rows for the slot of the same name. A new case therefore needs only a declaration here and a
// body.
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
    void longerProgramExtendsShorterOne_data();
    void longerProgramExtendsShorterOne();
    void unreadableExpressionFails();
    void cancelledAfterALayer();
    void outOfRangeProfileIsRefused_data();
    void outOfRangeProfileIsRefused();
    void rangeEdgesGiveInRangeCommands_data();
    void rangeEdgesGiveInRangeCommands();
};

void tst_GcodeWriter::workedExample()
{
    // Both layers are bottom layers. Layer 1 is exposed twice: once before any lift, then again
    // after the lift to 15 + 0.1 = 15.100 and the return to 0.100. Layer 2 has only the lifted
    // pass, ending at 2 * 0.1 = 0.200.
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
    // Zero layers is a valid request: the opening and closing commands remain, with no image line
    // between them. The printer type is empty here as well.
    const TrelGcodeWriter::Result r = TrelGcodeWriter::build(0, exampleProfile(), QString());
    QCOMPARE(r.value, QStringLiteral("G21;G90;M106 S0;G28 Z0;M106 S0;G1 Z500 F10;M18;"));
}

void tst_GcodeWriter::transition_data()
{
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("transition");
    QTest::addColumn<int>("layer");
    // The complete command list of the layer, image line included, so an extra, missing or
    // reordered command fails the row.
    QTest::addColumn<QStringList>("lines");

    // B = 2, R = 3: the exposure steps down by (Eb - E) / (R + 1), cool-down and
    // speed reach C and S exactly at layer B + R.
    QTest::newRow("first transition layer")
        << 2 << 3 << 3 << QStringList{"M6054 \"3.png\"", "G0 Z8.300 F63.3333", "G0 Z0.300 F63.3333",
                                      "G4 P666",         "M106 S300",          "G4 P7050",
                                      "M106 S0"};
    // Layer 5 is the third step: 9000 - 3 * 7800 / 4 = 3150. The exposure is still above 1200
    // because it is divided into four parts, while speed and cool-down, divided into three, have
    // already arrived.
    QTest::newRow("last transition layer")
        << 2 << 3 << 5
        << QStringList{"M6054 \"5.png\"", "G0 Z8.500 F150", "G0 Z0.500 F150", "G4 P500",
                       "M106 S300",       "G4 P3150",       "M106 S0"};
    QTest::newRow("above the transition")
        << 2 << 3 << 6
        << QStringList{"M6054 \"6.png\"", "G0 Z8.600 F150", "G0 Z0.600 F150", "G4 P500",
                       "M106 S300",       "G4 P1200",       "M106 S0"};
    // With no transition, layer 3 goes straight from the bottom values to the normal ones.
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
    // Differs from the normal 500 so that the cool-down ramp shows. Layer 3 gets 750 - 250 / 3 =
    // 666.67, expected as P666: waits are cut to whole milliseconds, not rounded.
    p.slice.cooldown_bottom = 750;
    // Eight layers are more than any row asks for, so the layer under test is always followed by
    // another image line.
    const TrelGcodeWriter::Result r = TrelGcodeWriter::build(8, p, QStringLiteral("CREST"));
    QCOMPARE(r.status, TrelResultStatus::Ok);
    QCOMPARE(layerLines(r.value, layer), lines);
}

void tst_GcodeWriter::kovaSlowsTheLift()
{
    Profile p = exampleProfile();
    p.slice.bottom_layers = 0;
    p.slice.transition_layers = 0;
    // The speed of 1500 gives F150 for the other printer types used here, but F15 for this one.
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
    p.slice.height = 250;
    p.slice.speed = 1.0f; // the slowest a profile may ask for
    p.slice.exposure_bottom = 599999;
    const TrelGcodeWriter::Result r = TrelGcodeWriter::build(1, p, QStringLiteral("CREST"));
    QCOMPARE(r.status, TrelResultStatus::Ok);
    QVERIFY2(!r.value.contains(QLatin1Char('e')), qPrintable(r.value));
    const QStringList lines = layerLines(r.value, 1);
    // Indexes count from the image line of layer 1: 3 is the wait of its first exposure and 5 the
    // lift that follows it.
    QCOMPARE(lines.at(3), QStringLiteral("G4 P599999"));
    QCOMPARE(lines.at(5), QStringLiteral("G0 Z250.100 F0.1"));
    // The four values cover both sides of the notation rule: a small one that would otherwise get
    // an exponent, a whole number longer than six digits, a whole number without a decimal point,
    // and a fraction cut to six significant digits.
    QCOMPARE(TrelGcodeWriter::formatNumber(0.00001), QStringLiteral("0.00001"));
    QCOMPARE(TrelGcodeWriter::formatNumber(1234567), QStringLiteral("1234567"));
    QCOMPARE(TrelGcodeWriter::formatNumber(20), QStringLiteral("20"));
    QCOMPARE(TrelGcodeWriter::formatNumber(103.33333), QStringLiteral("103.333"));
}

void tst_GcodeWriter::fineThicknessDoesNotDrift()
{
    Profile p = exampleProfile();
    // Finer than the three decimals a height is written with. Layer 800 must be at 800 * 0.0125 =
    // 10.000; rounding the thickness to 0.013 before multiplying would put it at 10.400.
    p.slice.thickness = 0.0125;
    TrelGcodeWriter::Result r = TrelGcodeWriter::build(800, p, QStringLiteral("CREST"));
    QVERIFY(layerLines(r.value, 800).contains(QStringLiteral("G0 Z10.000 F150")));

    p.slice.thickness = 0.05;
    r = TrelGcodeWriter::build(3, p, QStringLiteral("CREST"));
    QVERIFY(layerLines(r.value, 1).contains(QStringLiteral("G0 Z0.050 F20")));
}

void tst_GcodeWriter::longerProgramExtendsShorterOne_data()
{
    QTest::addColumn<int>("shorter");
    QTest::addColumn<int>("longer");
    QTest::newRow("one layer more") << 999 << 1000;
    QTest::newRow("half as many") << 500 << 1000;
    QTest::newRow("a single run against many") << 31 << 1000;
    QTest::newRow("just past a run") << 32 << 33;
    // A shorter program of no layers leaves only the opening commands as the common start.
    QTest::newRow("none against a few") << 0 << 70;
}

void tst_GcodeWriter::longerProgramExtendsShorterOne()
{
    // A layer's lines depend on its number alone, whatever the count, and however the
    // layers are shared out to be written: the longer program starts with the shorter one's
    // layers, in order, each image line once.
    QFETCH(int, shorter);
    QFETCH(int, longer);
    const Profile p = exampleProfile();
    const TrelGcodeWriter::Result a = TrelGcodeWriter::build(shorter, p, QStringLiteral("CREST"));
    const TrelGcodeWriter::Result b = TrelGcodeWriter::build(longer, p, QStringLiteral("CREST"));
    QCOMPARE(a.status, TrelResultStatus::Ok);
    QCOMPARE(b.status, TrelResultStatus::Ok);
    const QString end = QStringLiteral("M106 S0;G1 Z500 F10;M18;");
    QVERIFY(a.value.endsWith(end));
    // The closing commands must come off first, since the longer program has its next layer at
    // that place.
    QVERIFY(b.value.startsWith(a.value.chopped(end.size())));
    const QStringList lines = b.value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    int images = 0;
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("M6054")))
            continue;
        ++images;
        // Comparing with the running count catches a gap, a repeat or a swap at the line where it
        // occurs; the total after the loop catches layers missing at the end.
        QCOMPARE(line, QStringLiteral("M6054 \"%1.png\"").arg(images));
    }
    QCOMPARE(images, longer);
    // F150 holds only because every longer count in the rows is above 14, past the bottom and
    // transition layers of the example profile.
    QVERIFY(layerLines(b.value, longer)
                .contains(QStringLiteral("G0 Z%1 F150").arg(0.1 * longer, 0, 'f', 3)));
}

void tst_GcodeWriter::unreadableExpressionFails()
{
    // A negative lift height would start the expression with "-": it is refused
    // as out of range before any expression is made, which beats Z0 as well.
    Profile p = exampleProfile();
    p.slice.height_bottom = -2;
    const TrelGcodeWriter::Result r = TrelGcodeWriter::build(3, p, QStringLiteral("CREST"));
    QCOMPARE(r.status, TrelResultStatus::Failed);
    QVERIFY(r.value.isEmpty());
    QVERIFY2(r.message.contains(QLatin1String("height_bottom -2")), qPrintable(r.message));
}

void tst_GcodeWriter::cancelledAfterALayer()
{
    // The flag is already set when the build starts. The result must be Cancelled with no text,
    // not a partial program that could be mistaken for a whole one.
    std::atomic_bool cancelled{true};
    const TrelGcodeWriter::Result r
        = TrelGcodeWriter::build(100, exampleProfile(), QString(), &cancelled);
    QCOMPARE(r.status, TrelResultStatus::Cancelled);
    QVERIFY(r.value.isEmpty());
}

void tst_GcodeWriter::outOfRangeProfileIsRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::newRow("negative exposure") << "exposure" << -1000.0;
    QTest::newRow("wait of 2^31-1 ms") << "cooldown_bottom" << double(INT_MAX);
    QTest::newRow("feed rate 0") << "speed" << 0.0;
    // Three times this value is 4294967298, which is 2 in 32 bits. A check made after tripling
    // could take that for a valid power, so the limit has to apply to the profile's own value.
    QTest::newRow("LED power whose triple overflows") << "led_power" << 1431655766.0;
    QTest::newRow("negative LED power") << "led_power" << -1.0;
    QTest::newRow("bottom layers 2^31-1") << "bottom_layers" << double(INT_MAX);
    QTest::newRow("layer of 0 mm") << "thickness" << 0.0;
    QTest::newRow("rise of 1 m") << "height" << 1000.0;
}

void tst_GcodeWriter::outOfRangeProfileIsRefused()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    Profile p = exampleProfile();
    p.name = QStringLiteral("Hostile");
    // Each row spoils one field and leaves the rest valid, so the refusal can only come from that
    // field. The last branch writes height for any name not listed, so a row for another field
    // needs its own branch.
    SliceParameter &s = p.slice;
    if (field == QLatin1String("exposure"))
        s.exposure = int(value);
    else if (field == QLatin1String("cooldown_bottom"))
        s.cooldown_bottom = int(value);
    else if (field == QLatin1String("speed"))
        s.speed = float(value);
    else if (field == QLatin1String("led_power"))
        s.led_power = int(value);
    else if (field == QLatin1String("bottom_layers"))
        s.bottom_layers = int(value);
    else if (field == QLatin1String("thickness"))
        s.thickness = value;
    else
        s.height = float(value);
    const TrelGcodeWriter::Result r = TrelGcodeWriter::build(3, p, QStringLiteral("CREST 8.9"));
    QVERIFY(!r.ok());
    QVERIFY(r.value.isEmpty());
    // The message must name both the field and the profile, so that a user can find the setting to
    // correct.
    QVERIFY2(r.message.contains(field) && r.message.contains(QLatin1String("\"Hostile\"")),
             qPrintable(r.message));
}

void tst_GcodeWriter::rangeEdgesGiveInRangeCommands_data()
{
    QTest::addColumn<QString>("printerType");
    QTest::addColumn<int>("bottomLayers");
    QTest::newRow("all layers initial") << "CREST 8.9" << 999;
    // With one bottom layer and 50 transition layers, layers 2 to 51 are stepped and 52 to 60 are
    // normal, so 60 layers pass through all three stages.
    QTest::newRow("transition, KOVA lift") << "KOVA" << 1;
}

void tst_GcodeWriter::rangeEdgesGiveInRangeCommands()
{
    QFETCH(QString, printerType);
    QFETCH(int, bottomLayers);
    Profile p = exampleProfile();
    SliceParameter &s = p.slice;
    s.thickness = 0.3;
    s.bottom_layers = bottomLayers;
    s.transition_layers = 50;
    // Bottom and normal values sit at opposite ends, which makes the steps as large as they can
    // be: the exposure falls from 600000 to 0 while the cool-down rises from 0 to 3600000. A step
    // that overshoots would show as a negative or too large wait.
    s.exposure = 0;
    s.exposure_bottom = 600000;
    s.cooldown = 3600000;
    s.cooldown_bottom = 0;
    s.speed = 10000.0f;
    s.speed_bottom = 1.0f;
    s.height = 300.0f;
    s.height_bottom = 0.0f;
    s.led_power = 100;
    const TrelGcodeWriter::Result r = TrelGcodeWriter::build(60, p, printerType);
    QVERIFY2(r.ok(), qPrintable(r.message));
    // Every number the printer is given: power within its 0-300 scale, waits
    // within an exposure plus a cool-down, feed rates above 0, heights finite.
    const QRegularExpression word(QStringLiteral("([SPFZ])(-?[0-9.]+)"));
    for (const QString &line : r.value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("M6054")))
            continue;
        for (auto m = word.globalMatch(line); m.hasNext();) {
            const auto match = m.next();
            bool ok = false;
            const double v = match.captured(2).toDouble(&ok);
            QVERIFY2(ok && std::isfinite(v), qPrintable(line));
            const QChar letter = match.captured(1).at(0);
            if (letter == QLatin1Char('S'))
                QVERIFY2(v >= 0 && v <= 300, qPrintable(line));
            else if (letter == QLatin1Char('P'))
                QVERIFY2(v >= 0 && v <= 3600000, qPrintable(line));
            else if (letter == QLatin1Char('F'))
                QVERIFY2(v > 0, qPrintable(line));
            else
                QVERIFY2(v >= 0 && v <= 1000, qPrintable(line));
        }
    }
}

// The class is declared in a source file, so the moc output included below has to be compiled with
// it.
TREL_TEST_GUILESS_MAIN(tst_GcodeWriter)
#include "tst_gcodewriter.moc"
