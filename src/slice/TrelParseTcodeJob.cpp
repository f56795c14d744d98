/*
 * Fills the job, printer and profile members from the job description's XML. Text from
 * parseTaskByContent and the file read by parseTask both end in parseTaskDocument, which hands
 * each known child of the root to its own parser and skips unknown tags. Values that cannot be
 * read mostly become 0 instead of failing the parse. Results are stored as they are met, so a
 * failure or cancel partway leaves the earlier ones in place.
 */
#include "slice/TrelParseTcode.h"

#include "printer/TrelXmlDocument.h"
#include "scene/TrelConstants.h"

#include <QDomDocument>
#include <QDomElement>
#include <QLoggingCategory>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcSliceRead)

namespace {

QString attribute(const QDomElement &element, const char *name)
{
    // A missing attribute gives an empty string, which the number conversions below turn into 0.
    return element.attribute(QLatin1String(name));
}

// Truncation towards zero; values no int can hold read as unparsable (0).
int truncatedInt(float value)
{
    if (!std::isfinite(value) || value >= 2147483648.0f || value < -2147483648.0f)
        return 0;
    return static_cast<int>(value);
}

// Goes through float so that "12.7" reads as 12, where a direct toInt would give 0. Whole numbers
// above 16777216 may lose their last digits on the way.
int floatAttributeAsInt(const QDomElement &element, const char *name)
{
    return truncatedInt(attribute(element, name).toFloat());
}

void readSliceValues(const QDomElement &slice, SliceParameter &values)
{
    using namespace ProfileTag;
    values.thickness = attribute(slice, PROFILE_SLICE_THICKNESS).toDouble();
    values.bottom_layers = floatAttributeAsInt(slice, PROFILE_SLICE_BOTTOMLAYERS);
    const int transition = floatAttributeAsInt(slice, PROFILE_SLICE_TRANSITION_LAYERS);
    // Only 0 to 49 are kept as written: 12 stays 12, while 80 and -1 both become 50.
    values.transition_layers = (transition >= 50 || transition < 0) ? 50 : transition;
    values.exposure = floatAttributeAsInt(slice, PROFILE_SLICE_EXPOSURE);
    values.cooldown = floatAttributeAsInt(slice, PROFILE_SLICE_COOLDOWN);
    values.exposure_bottom = floatAttributeAsInt(slice, PROFILE_SLICE_EXPOSURE_BOTTOM);
    values.cooldown_bottom = floatAttributeAsInt(slice, PROFILE_SLICE_COOLDOWN_BOTTOM);
    values.speed_bottom = attribute(slice, PROFILE_SLICE_SPEED_BOTTOM).toFloat();
    values.height_bottom = attribute(slice, PROFILE_SLICE_HEIGHT_BOTTOM).toFloat();
    values.speed = attribute(slice, PROFILE_SLICE_SPEED).toFloat();
    values.height = attribute(slice, PROFILE_SLICE_HEIGHT).toFloat();
    values.anti_aliasing_level = floatAttributeAsInt(slice, PROFILE_SLICE_ANTI_ALIASING_LEVEL);
    values.anti_aliasing_grey_level
        = floatAttributeAsInt(slice, PROFILE_SLICE_ANTI_ALIASING_GREY_LEVEL);

    // Blur only means something with its switch; one without the other is dropped.
    const int checkBlur = floatAttributeAsInt(slice, PROFILE_SLICE_CHECK_BLUR);
    const int blur = floatAttributeAsInt(slice, PROFILE_SLICE_BLUR);
    // A switch of 0 with blur 3 is kept as it is; a switch of 1 with blur 0, or a switch of 2 with
    // any blur, sets both to 0.
    const bool blurValid = (checkBlur == 0 || checkBlur == 1) && blur >= 1;
    values.check_blur = blurValid ? checkBlur : 0;
    values.blur = blurValid ? blur : 0;

    bool inOk = false;
    bool outOk = false;
    const double shrinkIn = attribute(slice, PROFILE_SLICE_SHRINK_IN).toDouble(&inOk);
    const double shrinkOut = attribute(slice, PROFILE_SLICE_SHRINK_OUT).toDouble(&outOk);
    // The pair stands or falls together: 0.5 in with 4.0 out gives 0 for both, as does one missing
    // attribute. A NaN fails the comparisons and is dropped too.
    const bool shrinkValid = inOk && outOk && shrinkIn >= -3.0 && shrinkIn <= 3.0
                             && shrinkOut >= -3.0 && shrinkOut <= 3.0;
    values.shrink_in = shrinkValid ? shrinkIn : 0.0;
    values.shrink_out = shrinkValid ? shrinkOut : 0.0;
    values.shrink_in_bottom = attribute(slice, PROFILE_SLICE_SHRINK_IN_BOTTOM).toDouble();
    values.shrink_out_bottom = attribute(slice, PROFILE_SLICE_SHRINK_OUT_BOTTOM).toDouble();

    values.offset_x = attribute(slice, PROFILE_SLICE_OFFSET_X).toFloat();
    values.offset_y = attribute(slice, PROFILE_SLICE_OFFSET_Y).toFloat();
    values.offset_z = attribute(slice, PROFILE_SLICE_OFFSET_Z).toFloat();
    // Like every other count here: "100.0" is 100, not an LED left off.
    values.led_power = floatAttributeAsInt(slice, PROFILE_SLICE_LEDPOWER);
}

// Missing attributes leave density and price at 0 and the currency empty.
void readResinValues(const QDomElement &resin, ResinParameter &values)
{
    using namespace ProfileTag;
    values.density = attribute(resin, PROFILE_RESIN_DENSITY).toFloat();
    values.price = attribute(resin, PROFILE_RESIN_PRICE).toFloat();
    values.currency = attribute(resin, PROFILE_RESIN_CURRENCY);
}

} // namespace

bool TrelParseTcode::parseTaskByContent(const QString &content)
{
    qCDebug(lcSliceRead).noquote() << content;
    QDomDocument document;
    const QByteArray utf8 = content.toUtf8();
    // Tries the text as UTF-8, then in the local 8-bit encoding, then as Latin-1, and stops at the
    // first that parses. This lets a document whose declared encoding does not match UTF-8 bytes
    // still be read. When all three fail, no error text is set here.
    if (!trelSetXmlContent(document, utf8) && !trelSetXmlContent(document, content.toLocal8Bit())
        && !trelSetXmlContent(document, content.toLatin1()))
        return false;

    return parseTaskDocument(document.documentElement());
}

// The root's own tag is not looked at; only its direct children are.
bool TrelParseTcode::parseTaskDocument(const QDomElement &root)
{
    // Children are handled in document order. A root without any known child still counts as
    // success.
    for (QDomElement child = root.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String(PrintJobTag::JOB)) {
            parseValueFromJob(child);
        } else if (tag == QLatin1String(PrinterTag::DEVICE)) {
            if (!parseDevice(child))
                return false;
        } else if (tag == QLatin1String(ProfileTag::PROFILE)) {
            if (!parseProfile(child))
                return false;
        }
        // Polled after each child, so a cancel leaves by exception between elements and never
        // halfway through one.
        throwIfCanceled();
    }
    return true;
}

// Takes the child elements in order, so a repeated one overwrites the earlier value. Numbers that
// do not parse become 0, and the result is always true.
bool TrelParseTcode::parseValueFromJob(const QDomElement &job)
{
    using namespace PrintJobTag;
    for (QDomNode node = job.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        const QString name = node.nodeName();
        const QString text = node.toElement().text();
        if (name == QLatin1String(NAME))
            m_jobInfo.name = text;
        else if (name == QLatin1String(IMAGE))
            m_jobInfo.previewImage = text;
        else if (name == QLatin1String(LAYERS))
            m_jobInfo.layers = text.toInt();
        else if (name == QLatin1String(TIME)) {
            bool whole = false;
            // Unlike the other numbers, a time that is not a whole number is remembered: "3600" is
            // stored as 3600, while "3600.5" stores 0 and keeps the text, cut to 40 characters, in
            // m_unreadableJobValue. An empty time is simply 0.
            m_jobInfo.time = text.trimmed().toInt(&whole);
            if (!whole && !text.trimmed().isEmpty())
                m_unreadableJobValue = QStringLiteral("time \"%1\"").arg(text.trimmed().left(40));
        } else if (name == QLatin1String(VOLUMN))
            m_jobInfo.volume = text.toFloat();
        else if (name == QLatin1String(PRICE))
            m_jobInfo.price = text.toFloat();
        else if (name == QLatin1String(WEIGHT))
            m_jobInfo.weight = text.toFloat();
    }
    return true;
}

bool TrelParseTcode::parseDevice(const QDomElement &device)
{
    using namespace PrinterTag;
    // Guards direct calls; parseTaskDocument has already matched the tag.
    if (device.tagName() != QLatin1String(DEVICE))
        return false;

    TrelPrinterProperty::PrinterType type;
    type.type = attribute(device, DEVICE_TYPE);
    // The three sizes must be whole numbers, as toInt turns "192.5" into 0.
    type.width = attribute(device, DEVICE_WIDTH).toInt();
    type.height = attribute(device, DEVICE_HEIGHT).toInt();
    type.z = attribute(device, DEVICE_Z).toInt();
    type.pixel_size = attribute(device, DEVICE_PIXEL_SIZE).toFloat();
    // Only the exact lower-case word counts; "True" or "1" reads as not rotated.
    type.rotation = attribute(device, DEVICE_ROTATION) == QLatin1String("true");

    m_readPrinterType = type.type;
    // Records that a device element was present even if its type is empty, which m_readPrinterType
    // alone could not tell.
    m_deviceRead = true;
    // The current printer type has observers on the GUI thread, so only the
    // GUI thread may change it; the receiver of this signal does.
    if (!type.type.isEmpty())
        emit printerTypeFound(type.type);
    // Replaces the whole type, so an attribute missing here does not keep the value of an earlier
    // device element.
    m_printerProperty.printerType = type;
    return true;
}

bool TrelParseTcode::parseProfile(const QDomElement &element)
{
    using namespace ProfileTag;
    if (element.tagName() != QLatin1String(PROFILE))
        return false;

    Profile profile;
    // Visible unless the attribute is present and reads as 0.
    profile.visiable = true;
    profile.name = attribute(element, PROFILE_NAME);
    if (element.hasAttribute(QLatin1String(PROFILE_VISIABLE)))
        profile.visiable = attribute(element, PROFILE_VISIABLE).toInt() != 0;

    // If a slice or resin element is repeated, the last one wins, since each read assigns its
    // whole set of values.
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String(PROFILE_SLICE))
            readSliceValues(child, profile.slice);
        else if (child.tagName() == QLatin1String(PROFILE_RESIN))
            readResinValues(child, profile.resin);
    }
    // The list is replaced and not extended, so of several profile elements in a document only the
    // last remains.
    m_printerProperty.profiles = QList<Profile>{profile};
    return true;
}
