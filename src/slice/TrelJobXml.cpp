/*
 * Builds the job description as a DOM tree and returns it as text, without keeping any state
 * between calls. Printer and profile values become attributes, while the job's figures become
 * child elements with text. The order in which the elements are appended is their order in the
 * output. Cost and weight are worked out here from the volume and the profile's resin; the other
 * figures are taken over as given.
 */
#include "slice/TrelJobXml.h"

#include "scene/TrelConstants.h"

#include <QDomDocument>
#include <QDomElement>
#include <QLoggingCategory>

// Debug output is off unless logging rules enable it, as the category starts at warning level.
Q_LOGGING_CATEGORY(lcJobXml, "trel.slice.jobxml", QtWarningMsg)

namespace TrelJobXml {

namespace {

// Always writes three decimals, so 34.4 reads "34.400". Finer steps are rounded: a thickness of
// 0.0125 reads "0.013" here, while the G-code's layer heights are calculated with "0.0125".
QString fixed3(double value)
{
    return QString::number(value, 'f', 3);
}

void appendTextElement(QDomDocument &doc, QDomElement &parent, const char *tag, const QString &text)
{
    QDomElement element = doc.createElement(QLatin1String(tag));
    // The text goes in as a node, not as markup, so characters such as "<" are escaped when the
    // document is written.
    element.appendChild(doc.createTextNode(text));
    parent.appendChild(element);
}

} // namespace

QString build(const SliceInfo &info, const TrelPrinterProperty &printer, const Profile &profile)
{
    qCDebug(lcJobXml) << "saveSliceInfo:" << profile.name;

    QDomDocument doc;
    QDomElement print = doc.createElement(QStringLiteral("Print"));
    doc.appendChild(print);

    const TrelPrinterProperty::PrinterType &type = printer.printerType;
    QDomElement device = doc.createElement(QLatin1String(PrinterTag::DEVICE));
    device.setAttribute(QLatin1String(PrinterTag::DEVICE_TYPE), type.type);
    device.setAttribute(QLatin1String(PrinterTag::DEVICE_WIDTH), QString::number(type.width));
    device.setAttribute(QLatin1String(PrinterTag::DEVICE_HEIGHT), QString::number(type.height));
    device.setAttribute(QLatin1String(PrinterTag::DEVICE_Z), QString::number(type.z));
    device.setAttribute(QLatin1String(PrinterTag::DEVICE_PIXEL_SIZE), fixed3(type.pixel_size));
    // Written as a word, whereas the profile's own flag below is written as "1" or "0"; a reader
    // of the text has to accept both forms.
    device.setAttribute(QLatin1String(PrinterTag::DEVICE_ROTATION),
                        type.rotation ? QStringLiteral("true") : QStringLiteral("false"));
    print.appendChild(device);

    // The name goes in as it is: the section stores UTF-8, so any script survives.
    QDomElement profileElement = doc.createElement(QLatin1String(ProfileTag::PROFILE));
    profileElement.setAttribute(QLatin1String(ProfileTag::PROFILE_NAME), profile.name);
    profileElement.setAttribute(QLatin1String(ProfileTag::PROFILE_VISIABLE),
                                profile.visiable ? QStringLiteral("1") : QStringLiteral("0"));
    profileElement.setAttribute(QLatin1String(ProfileTag::PROFILE_MODELTYPE), profile.modelType);

    using namespace ProfileTag;
    const SliceParameter &s = profile.slice;
    QDomElement slice = doc.createElement(QLatin1String(PROFILE_SLICE));
    // Captures slice by reference, so each call adds one attribute to the same element. A name
    // used twice would replace the earlier value.
    auto set = [&slice](const char *name, const QString &value) {
        slice.setAttribute(QLatin1String(name), value);
    };
    set(PROFILE_SLICE_THICKNESS, fixed3(s.thickness));
    set(PROFILE_SLICE_TRANSITION_LAYERS, QString::number(s.transition_layers));
    set(PROFILE_SLICE_BOTTOMLAYERS, QString::number(s.bottom_layers));
    set(PROFILE_SLICE_EXPOSURE, QString::number(s.exposure));
    set(PROFILE_SLICE_COOLDOWN, QString::number(s.cooldown));
    set(PROFILE_SLICE_EXPOSURE_BOTTOM, QString::number(s.exposure_bottom));
    set(PROFILE_SLICE_COOLDOWN_BOTTOM, QString::number(s.cooldown_bottom));
    set(PROFILE_SLICE_HEIGHT, fixed3(s.height));
    set(PROFILE_SLICE_SPEED, fixed3(s.speed));
    set(PROFILE_SLICE_HEIGHT_BOTTOM, fixed3(s.height_bottom));
    set(PROFILE_SLICE_SPEED_BOTTOM, fixed3(s.speed_bottom));
    set(PROFILE_SLICE_BLUR, QString::number(s.blur));
    set(PROFILE_SLICE_CHECK_BLUR, QString::number(s.check_blur));
    set(PROFILE_SLICE_ANTI_ALIASING_LEVEL, QString::number(s.anti_aliasing_level));
    set(PROFILE_SLICE_ANTI_ALIASING_GREY_LEVEL, QString::number(s.anti_aliasing_grey_level));
    set(PROFILE_SLICE_SHRINK_IN, fixed3(s.shrink_in));
    set(PROFILE_SLICE_SHRINK_OUT, fixed3(s.shrink_out));
    set(PROFILE_SLICE_SHRINK_IN_BOTTOM, fixed3(s.shrink_in_bottom));
    set(PROFILE_SLICE_SHRINK_OUT_BOTTOM, fixed3(s.shrink_out_bottom));
    set(PROFILE_SLICE_OFFSET_X, fixed3(s.offset_x));
    set(PROFILE_SLICE_OFFSET_Y, fixed3(s.offset_y));
    set(PROFILE_SLICE_OFFSET_Z, fixed3(s.offset_z));
    set(PROFILE_SLICE_LEDPOWER, QString::number(s.led_power));
    profileElement.appendChild(slice);
    print.appendChild(profileElement);

    QDomElement job = doc.createElement(QLatin1String(PrintJobTag::JOB));
    appendTextElement(doc, job, PrintJobTag::IMAGE, QStringLiteral("preview.png"));
    appendTextElement(doc, job, PrintJobTag::LAYERS, QString::number(info.layerCount));
    appendTextElement(doc, job, PrintJobTag::TIME, QString::number(info.printTime));
    appendTextElement(doc, job, PrintJobTag::VOLUMN, fixed3(info.volume));
    // The thickness appears twice in the text: as an attribute of the slice values and again here
    // as an element, both from the same field and in the same format.
    appendTextElement(doc, job, PROFILE_SLICE_THICKNESS, fixed3(s.thickness));
    // The resin's price and density are both taken per unit of the volume: a volume of 12.5 at a
    // price of 0.2 gives "2.500", and at a density of 1.1 a weight of "13.750".
    appendTextElement(doc, job, PrintJobTag::PRICE, fixed3(info.volume * profile.resin.price));
    appendTextElement(doc, job, PrintJobTag::WEIGHT, fixed3(info.volume * profile.resin.density));
    print.appendChild(job);

    // toString breaks the lines and indents them by one space per level. Only the line breaks are
    // removed, so the indenting spaces remain between the tags. No XML declaration was added to
    // the document, so the text begins with the Print element.
    QString text = doc.toString(1);
    text.remove(QLatin1Char('\n'));
    return text;
}

} // namespace TrelJobXml
