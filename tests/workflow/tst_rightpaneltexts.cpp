#include "TrelTestMain.h"
#include "printer/Profile.h"
#include "slice/SliceInfo.h"
#include "workflow/RightToolsRules.h"

#include <QTransform>

#include <limits>

// The right-hand panel's texts and its millimetre-to-pixel transform, without widgets.
class tst_RightPanelTexts : public QObject
{
    Q_OBJECT
private slots:
    void wholeResultText();
    void resultLine_data();
    void resultLine();
    void profileText_data();
    void profileText();
    void slcText();
    void captionsFromThePanel();
    void emptyLayerWarning_data();
    void emptyLayerWarning();
    void layerTransform_data();
    void layerTransform();
};

namespace {

Profile referenceProfile()
{
    Profile p;
    p.name = QStringLiteral("Model Resin");
    SliceParameter &s = p.slice;
    s.thickness = 0.05;
    s.bottom_layers = 5;
    s.transition_layers = 3;
    s.exposure = 2500;
    s.exposure_bottom = 30000;
    s.cooldown = 500;
    s.cooldown_bottom = 1000;
    s.speed = 120.0f;
    s.speed_bottom = 60.5f;
    s.height = 6.0f;
    s.height_bottom = 8.0f;
    s.shrink_in = 0.2;
    s.shrink_out = -0.1;
    s.shrink_in_bottom = 0.0;
    s.shrink_out_bottom = 0.05;
    s.offset_x = 1.0f;
    s.offset_y = 1.002f;
    s.offset_z = 0.998f;
    s.led_power = 80;
    return p;
}

SliceInfo reference()
{
    SliceInfo info;
    info.printTime = 3725;
    info.volume = 12.3456f;
    info.layerCount = 412;
    info.printHeight = 20.6f;
    return info;
}

const RightToolsResultLabels kLabels;

} // namespace

void tst_RightPanelTexts::wholeResultText()
{
    const QString expected = QStringLiteral("Estimated Time:01:02:05\n"
                                            "Volume:12.346mL\n"
                                            "Layers:412\n"
                                            "Layer Thickness:0.050 mm \n"
                                            "Burn in Layers:5 \n"
                                            "Transition Layers:3 \n"
                                            "Exposure Time:2.500 s \n"
                                            "Cool Down Time:0.500 s \n"
                                            "Motor Speed:120 mm/min \n"
                                            "Rise Height:6.000 mm \n"
                                            "Shrink Internal:0.200 mm \n"
                                            "Shrink External:-0.100 mm \n"
                                            "Initial Exposure Time:30.000 s \n"
                                            "Initial Cool Down Time:1.000 s \n"
                                            "Initial Motor Speed:60.5 mm/min \n"
                                            "Initial Rise Height:8.000 mm \n"
                                            "Initial Shrink Internal:0.000 mm \n"
                                            "Initial Shrink External:0.050 mm \n"
                                            "Offset X:1.000\n"
                                            "Offset Y:1.002\n"
                                            "Offset Z:0.998\n"
                                            "LED Power:80%\n");
    QCOMPARE(sliceResultText(reference(), referenceProfile(), kLabels), expected);
}

void tst_RightPanelTexts::resultLine_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("second");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("absent");
    const QString none;
    QTest::newRow("time: one hour, two minutes, five seconds")
        << "time" << 3725.0 << 0.0 << "Estimated Time:01:02:05\n"
        << none;
    QTest::newRow("time: nothing") << "time" << 0.0 << 0.0 << "Estimated Time:00:00:00\n" << none;
    QTest::newRow("time: a hundred hours")
        << "time" << 360000.0 << 0.0 << "Estimated Time:100:00:00\n"
        << none;
    QTest::newRow("volume with three decimals") << "volume" << 12.3456 << 0.0 << "Volume:12.346mL\n"
                                                << none;
    QTest::newRow("exposure in seconds")
        << "exposure" << 2500.0 << 0.0 << "Exposure Time:2.500 s \n"
        << none;
    QTest::newRow("whole speed") << "speed" << 120.0 << 0.0 << "Motor Speed:120 mm/min \n" << none;
    QTest::newRow("fractional speed") << "speed" << 120.25 << 0.0 << "Motor Speed:120.25 mm/min \n"
                                      << none;
    QTest::newRow("blur 0: no line") << "blur" << 0.0 << 0.0 << none << "Image Blur:";
    QTest::newRow("blur 1 shows 3") << "blur" << 1.0 << 0.0 << "Image Blur:3\n" << none;
    QTest::newRow("blur 2 shows 5") << "blur" << 2.0 << 0.0 << "Image Blur:5\n" << none;
    QTest::newRow("blur 3: no line") << "blur" << 3.0 << 0.0 << none << "Image Blur:";
    QTest::newRow("anti-aliasing off, grey level set")
        << "aa" << 0.0 << 4.0 << none << "Anti-aliasing:";
    QTest::newRow("anti-aliasing 2 shows the grey level")
        << "aa" << 2.0 << 4.0 << "Anti-aliasing:4\nLED Power:" << none;
}

void tst_RightPanelTexts::resultLine()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(double, second);
    QFETCH(QString, present);
    QFETCH(QString, absent);
    SliceInfo info = reference();
    Profile profile = referenceProfile();
    SliceParameter &s = profile.slice;
    if (field == QLatin1String("time"))
        info.printTime = int(value);
    else if (field == QLatin1String("volume"))
        info.volume = float(value);
    else if (field == QLatin1String("exposure"))
        s.exposure = int(value);
    else if (field == QLatin1String("speed"))
        s.speed = float(value);
    else if (field == QLatin1String("blur"))
        s.blur = int(value);
    else if (field == QLatin1String("aa")) {
        s.anti_aliasing_level = int(value);
        s.anti_aliasing_grey_level = int(second);
    }
    const QString text = sliceResultText(info, profile, kLabels);
    if (!present.isEmpty())
        QVERIFY2(text.contains(present), qPrintable(text));
    if (!absent.isEmpty())
        QVERIFY2(!text.contains(absent), qPrintable(text));
    QVERIFY(text.endsWith(QLatin1String("LED Power:80%\n")));
}

void tst_RightPanelTexts::profileText_data()
{
    QTest::addColumn<double>("shrinkIn");
    QTest::addColumn<double>("shrinkOut");
    QTest::addColumn<float>("offsetZ");
    QTest::addColumn<QString>("profileLines");
    QTest::addColumn<QString>("slicedLines");
    QTest::newRow("shrink out of range: both 0.000, only in the profile text")
        << 0.2 << 3.5 << 0.998f << "Shrink Internal:0.000 mm \nShrink External:0.000 mm \n"
        << "Shrink Internal:0.200 mm \nShrink External:3.500 mm \n";
    QTest::newRow("shrink at the bounds are shown")
        << -3.0 << 3.0 << 0.998f << "Shrink Internal:-3.000 mm \nShrink External:3.000 mm \n"
        << "Shrink Internal:-3.000 mm \nShrink External:3.000 mm \n";
    QTest::newRow("offset z 0 shows 1.000 in the profile text")
        << 0.2 << -0.1 << 0.0f << "Offset Z:1.000\n"
        << "Offset Z:0.000\n";
}

void tst_RightPanelTexts::profileText()
{
    QFETCH(double, shrinkIn);
    QFETCH(double, shrinkOut);
    QFETCH(float, offsetZ);
    QFETCH(QString, profileLines);
    QFETCH(QString, slicedLines);
    Profile profile = referenceProfile();
    profile.slice.shrink_in = shrinkIn;
    profile.slice.shrink_out = shrinkOut;
    profile.slice.offset_z = offsetZ;
    profile.slice.blur = 2;
    profile.slice.anti_aliasing_level = 2;
    profile.slice.anti_aliasing_grey_level = 4;

    const QString text = profileSummaryText(reference(), profile, kLabels);
    QVERIFY2(text.contains(profileLines), qPrintable(text));
    QVERIFY(
        text.startsWith(QLatin1String("Estimated Time:01:02:05\nVolume:12.346mL\nLayers:412\n")));
    QVERIFY(!text.contains(QLatin1String("Anti-aliasing:")));
    QVERIFY(!text.contains(QLatin1String("Image Blur:")));
    QVERIFY2(text.endsWith(QLatin1String("\nLED Power:80%")), qPrintable(text));

    const QString sliced = sliceResultText(reference(), profile, kLabels);
    QVERIFY2(sliced.contains(slicedLines), qPrintable(sliced));
}

void tst_RightPanelTexts::slcText()
{
    QCOMPARE(slcSummaryText(0.05f, 120.0f, kLabels),
             QStringLiteral("Layer Thickness:0.050 mm\nLayers:120"));
    QCOMPARE(slcSummaryText(0.1f, 1234567.0f, kLabels),
             QStringLiteral("Layer Thickness:0.100 mm\nLayers:1.23457e+06"));
}

void tst_RightPanelTexts::captionsFromThePanel()
{
    // The panel fetches its captions in this order; a translated list must land in place.
    QStringList captions;
    for (const char *caption : {"Estimated Time:",
                                "Volume:",
                                "Layers:",
                                "Layer Thickness:",
                                "Burn in Layers:",
                                "Transition Layers:",
                                "Exposure Time:",
                                "Initial Exposure Time:",
                                "Cool Down Time:",
                                "Initial Cool Down Time:",
                                "Motor Speed:",
                                "Rise Height:",
                                "Initial Motor Speed:",
                                "Initial Rise Height:",
                                "LED Power:",
                                "Shrink Internal:",
                                "Shrink External:",
                                "Initial Shrink Internal:",
                                "Initial Shrink External:",
                                "Offset X:",
                                "Offset Y:",
                                "Offset Z:",
                                "Anti-aliasing:",
                                "Image Blur:"})
        captions << QStringLiteral("<%1>").arg(QLatin1String(caption));
    const RightToolsResultLabels marked = RightToolsResultLabels::fromCaptions(captions);
    const QString text = sliceResultText(reference(), referenceProfile(), marked);
    QString plain = text;
    plain.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    QCOMPARE(plain, sliceResultText(reference(), referenceProfile(), kLabels));
    QCOMPARE(text.count(QLatin1Char('<')), 22);

    captions.removeLast();
    const RightToolsResultLabels fallback = RightToolsResultLabels::fromCaptions(captions);
    QCOMPARE(fallback.estimatedTime, QStringLiteral("Estimated Time:"));
    QCOMPARE(fallback.imageBlur, QStringLiteral("Image Blur:"));
}

void tst_RightPanelTexts::emptyLayerWarning_data()
{
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("warned");
    QTest::newRow("0.05 mm below the top") << true << 19.95 << false;
    QTest::newRow("0.5 mm below the top") << true << 19.5 << true;
    QTest::newRow("far below, but no empty layer found") << false << 2.0 << false;
}

void tst_RightPanelTexts::emptyLayerWarning()
{
    QFETCH(bool, found);
    QFETCH(double, height);
    QFETCH(bool, warned);
    SliceInfo info;
    info.printHeight = 20.0f;
    info.emptyLayerFound = found;
    info.emptyLayerHeight = height;
    QCOMPARE(hasEmptyLayerBelowTop(info), warned);
    QCOMPARE(
        emptyLayerWarningText(
            19.5, QStringLiteral("There is no slice at "),
            QStringLiteral(" and your print may fail. Please re-check your model, and try again.")),
        QStringLiteral(
            "There is no slice at 19.500 mm and your print may fail. Please re-check your "
            "model, and try again."));
}

void tst_RightPanelTexts::layerTransform_data()
{
    QTest::addColumn<float>("pixelSize");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<QPointF>("mm");
    QTest::addColumn<QPointF>("pixel");
    QTest::addColumn<bool>("valid");
    QTest::newRow("centre") << 50.0f << false << QPointF(0, 0) << QPointF(1280, 720) << true;
    QTest::newRow("one millimetre in x")
        << 50.0f << false << QPointF(1, 0) << QPointF(1300, 720) << true;
    QTest::newRow("rotated centre") << 50.0f << true << QPointF(0, 0) << QPointF(720, 1280) << true;
    QTest::newRow("rotated: x turns to -y")
        << 50.0f << true << QPointF(1, 0) << QPointF(720, 1260) << true;
    QTest::newRow("pixel size 0") << 0.0f << false << QPointF() << QPointF() << false;
    QTest::newRow("negative pixel size") << -50.0f << false << QPointF() << QPointF() << false;
    QTest::newRow("pixel size not a number")
        << std::numeric_limits<float>::quiet_NaN() << false << QPointF() << QPointF() << false;
    QTest::newRow("infinite pixel size")
        << std::numeric_limits<float>::infinity() << false << QPointF() << QPointF() << false;
}

void tst_RightPanelTexts::layerTransform()
{
    QFETCH(float, pixelSize);
    QFETCH(bool, rotated);
    QFETCH(QPointF, mm);
    QFETCH(QPointF, pixel);
    QFETCH(bool, valid);
    TrelPrinterProperty::PrinterType type;
    type.width = 2560;
    type.height = 1440;
    type.pixel_size = pixelSize;
    type.rotation = rotated;
    const std::optional<QTransform> transform = layerImageTransform(type);
    QCOMPARE(transform.has_value(), valid);
    if (!valid)
        return;
    const QPointF mapped = transform->map(mm);
    QVERIFY2(qAbs(mapped.x() - pixel.x()) < 1e-6 && qAbs(mapped.y() - pixel.y()) < 1e-6,
             qPrintable(QStringLiteral("%1, %2").arg(mapped.x()).arg(mapped.y())));
}

TREL_TEST_GUILESS_MAIN(tst_RightPanelTexts)
#include "tst_rightpaneltexts.moc"
