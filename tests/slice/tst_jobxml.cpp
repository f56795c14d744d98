/*
 * Builds the job description as XML text from slice info, printer and profile, parses it again
 * with QDomDocument and compares what comes back. One case pins the layout, number formats and
 * derived values, the other the survival of text in several scripts. Reading through a parser
 * leaves escaping free to vary, while element order, names and the printed digits are fixed.
 */
#include "TrelTestMain.h"

#include "slice/TrelJobXml.h"

#include <QDomDocument>
#include <QDomElement>
#include <QStringList>

namespace {

// Lists direct child elements in document order, passing over text and comments, so comparing the
// list also fixes the order of the elements.
QStringList childNames(const QDomElement &element)
{
    QStringList names;
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        names << c.tagName();
    return names;
}

} // namespace

class tst_JobXml : public QObject
{
    Q_OBJECT
private slots:
    void documentCarriesPrinterProfileAndJob();
    void namesSurviveInAnyScript();
};

void tst_JobXml::documentCarriesPrinterProfileAndJob()
{
    // Volume, price and density are picked so that the products checked at the end are exact at
    // three decimals.
    SliceInfo info;
    info.layerCount = 240;
    info.printTime = 3725;
    info.volume = 12.5f;

    TrelPrinterProperty printer;
    printer.printerType.type = QStringLiteral("KOVA");
    printer.printerType.width = 3840;
    printer.printerType.height = 2400;
    printer.printerType.z = 200;
    printer.printerType.pixel_size = 50.0f;
    printer.printerType.rotation = true;

    Profile profile;
    // Angle brackets, an ampersand and quotes have to be escaped in an attribute; unescaped they
    // would break the parse or change the name.
    profile.name = QStringLiteral("Model Resin <grey> & \"fast\"");
    profile.visiable = true;
    profile.modelType = QStringLiteral("Scan to Model,Orthodontic Model");
    profile.slice.thickness = 0.05;
    profile.slice.bottom_layers = 6;
    profile.slice.transition_layers = 4;
    profile.slice.exposure = 2500;
    profile.slice.speed = 1500.0f;
    profile.slice.shrink_in = -0.0125;
    profile.slice.offset_x = 1.0f;
    profile.slice.led_power = 90;
    profile.resin.price = 0.2f;
    profile.resin.density = 1.1f;

    const QString text = TrelJobXml::build(info, printer, profile);
    // The text has to be a single line without an XML declaration.
    QVERIFY(!text.contains(QLatin1Char('\n')));
    QVERIFY(!text.startsWith(QLatin1String("<?xml")));

    QDomDocument doc;
    QVERIFY(doc.setContent(text));
    const QDomElement print = doc.documentElement();
    QCOMPARE(print.tagName(), QStringLiteral("Print"));
    QCOMPARE(childNames(print), (QStringList{"Device", "Profile", "Job"}));

    const QDomElement device = print.firstChildElement(QStringLiteral("Device"));
    QCOMPARE(device.attribute(QStringLiteral("type")), QStringLiteral("KOVA"));
    QCOMPARE(device.attribute(QStringLiteral("width")), QStringLiteral("3840"));
    QCOMPARE(device.attribute(QStringLiteral("height")), QStringLiteral("2400"));
    QCOMPARE(device.attribute(QStringLiteral("z")), QStringLiteral("200"));
    QCOMPARE(device.attribute(QStringLiteral("pixel_size")), QStringLiteral("50.000"));
    QCOMPARE(device.attribute(QStringLiteral("rotation")), QStringLiteral("true"));

    const QDomElement profileElement = print.firstChildElement(QStringLiteral("Profile"));
    QCOMPARE(profileElement.attribute(QStringLiteral("name")), profile.name);
    // The flag is written as 1 here, whereas the printer's rotation is written as true; the two
    // forms are not interchangeable for this test.
    QCOMPARE(profileElement.attribute(QStringLiteral("visiable")), QStringLiteral("1"));
    QCOMPARE(profileElement.attribute(QStringLiteral("ModelType")), profile.modelType);
    // Slice is the sole child of Profile. The resin values show up only through price and weight
    // in Job.
    QCOMPARE(childNames(profileElement), QStringList{"Slice"});
    const QDomElement slice = profileElement.firstChildElement();
    // Pins the number of attributes, so adding or removing one means changing this count as well.
    QCOMPARE(slice.attributes().count(), 23);
    QCOMPARE(slice.attribute(QStringLiteral("thickness")), QStringLiteral("0.050"));
    QCOMPARE(slice.attribute(QStringLiteral("bottom_layers")), QStringLiteral("6"));
    QCOMPARE(slice.attribute(QStringLiteral("transition_layers")), QStringLiteral("4"));
    QCOMPARE(slice.attribute(QStringLiteral("exposure")), QStringLiteral("2500"));
    // Speeds as stored, without the G-code's factors.
    QCOMPARE(slice.attribute(QStringLiteral("speed")), QStringLiteral("1500.000"));
    // Three decimals are kept, and -0.0125 is rounded to -0.013.
    QCOMPARE(slice.attribute(QStringLiteral("shrink_in")), QStringLiteral("-0.013"));
    QCOMPARE(slice.attribute(QStringLiteral("offset_x")), QStringLiteral("1.000"));
    QCOMPARE(slice.attribute(QStringLiteral("led_power")), QStringLiteral("90"));
    // Not set above, so this checks that an untouched setting is still written, with its default.
    QCOMPARE(slice.attribute(QStringLiteral("anti_aliasing_level")), QStringLiteral("0"));

    const QDomElement job = print.firstChildElement(QStringLiteral("Job"));
    // Names are compared letter by letter, volumn included, so respelling one changes the format.
    QCOMPARE(childNames(job), (QStringList{"previewImage", "layers", "time", "volumn", "thickness",
                                           "price", "weight"}));
    // An absent element yields empty text, which then fails the comparison.
    auto jobText
        = [&job](const char *tag) { return job.firstChildElement(QLatin1String(tag)).text(); };
    QCOMPARE(jobText("previewImage"), QStringLiteral("preview.png"));
    QCOMPARE(jobText("layers"), QStringLiteral("240"));
    QCOMPARE(jobText("time"), QStringLiteral("3725"));
    QCOMPARE(jobText("volumn"), QStringLiteral("12.500"));
    QCOMPARE(jobText("thickness"), QStringLiteral("0.050"));
    // Volume times price: 12.5 * 0.2 = 2.5.
    QCOMPARE(jobText("price"), QStringLiteral("2.500"));
    // Volume times density: 12.5 * 1.1 = 13.75.
    QCOMPARE(jobText("weight"), QStringLiteral("13.750"));
}

// Accented Latin, Chinese and Cyrillic text has to come back unchanged in both profile attributes
// and in the printer type.
void tst_JobXml::namesSurviveInAnyScript()
{
    Profile profile;
    profile.name = QStringLiteral("Résine dentaire 牙模树脂 Смола");
    profile.modelType = QStringLiteral("Implant Model,種植体");
    TrelPrinterProperty printer;
    printer.printerType.type = QStringLiteral("Drucker ü");

    QDomDocument doc;
    // A default SliceInfo is enough, as just the text attributes are compared; the document still
    // has to parse with it.
    QVERIFY(doc.setContent(TrelJobXml::build(SliceInfo(), printer, profile)));
    const QDomElement profileElement
        = doc.documentElement().firstChildElement(QStringLiteral("Profile"));
    QCOMPARE(profileElement.attribute(QStringLiteral("name")), profile.name);
    QCOMPARE(profileElement.attribute(QStringLiteral("ModelType")), profile.modelType);
    QCOMPARE(doc.documentElement()
                 .firstChildElement(QStringLiteral("Device"))
                 .attribute(QStringLiteral("type")),
             printer.printerType.type);
}

TREL_TEST_GUILESS_MAIN(tst_JobXml)
#include "tst_jobxml.moc"
