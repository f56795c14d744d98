#include "printer/TrelProfileElements.h"

#include "printer/TrelPrinterEntries.h"
#include "scene/TrelConstants.h"

#include <QDomDocument>

#include <cmath>

namespace TrelProfileElements {

namespace {

using TrelPrinterEntries::tag;

QString number(double value, NumberForm form)
{
    return form == NumberForm::Fixed ? TrelPrinterEntries::fixedNumber(value)
                                     : TrelPrinterEntries::shortestNumber(value);
}

QString number(float value, NumberForm form)
{
    return form == NumberForm::Fixed ? TrelPrinterEntries::fixedNumber(double(value))
                                     : TrelPrinterEntries::shortestNumber(value);
}

QString bottomShrink(double value, NumberForm form, ValueRules rules)
{
    if (rules == ValueRules::Plain)
        return number(value, form);
    const bool keep = rules == ValueRules::Zero ? std::isfinite(value) && value != 0.0
                                                : value >= -1.0 && value <= 1.0;
    return keep ? number(value, form) : QStringLiteral("0");
}

QString scaleFactor(float value, NumberForm form, ValueRules rules)
{
    if (rules == ValueRules::Plain)
        return number(value, form);
    // Widened first: a float holding 1.1 lies just above the bound.
    const double wide = double(value);
    const bool keep = rules == ValueRules::Zero ? std::isfinite(wide) && wide != 0.0
                                                : wide >= 0.001 && wide <= 1.1;
    return keep ? number(value, form) : QStringLiteral("1");
}

} // namespace

int storedBlur(int blur)
{
    if (blur == 1)
        return 3;
    if (blur == 2)
        return 5;
    return blur;
}

QList<SliceText> sliceTexts(const SliceParameter &v, NumberForm form, ValueRules rules)
{
    using namespace ProfileTag;
    const auto integer = [](int value) { return QString::number(value); };
    return {
        {tag(PROFILE_SLICE_THICKNESS), number(v.thickness, form)},
        {tag(PROFILE_SLICE_TRANSITION_LAYERS), integer(v.transition_layers)},
        {tag(PROFILE_SLICE_BOTTOMLAYERS), integer(v.bottom_layers)},
        {tag(PROFILE_SLICE_EXPOSURE), integer(v.exposure)},
        {tag(PROFILE_SLICE_COOLDOWN), integer(v.cooldown)},
        {tag(PROFILE_SLICE_COOLDOWN_POINT), integer(v.cooldown_point)},
        {tag(PROFILE_SLICE_HEIGHT), number(v.height, form)},
        {tag(PROFILE_SLICE_SPEED), number(v.speed, form)},
        {tag(PROFILE_SLICE_EXPOSURE_BOTTOM), integer(v.exposure_bottom)},
        {tag(PROFILE_SLICE_COOLDOWN_BOTTOM), integer(v.cooldown_bottom)},
        {tag(PROFILE_SLICE_HEIGHT_BOTTOM), number(v.height_bottom, form)},
        {tag(PROFILE_SLICE_SPEED_BOTTOM), number(v.speed_bottom, form)},
        {tag(PROFILE_SLICE_ANTI_ALIASING_LEVEL), integer(v.anti_aliasing_level)},
        {tag(PROFILE_SLICE_ANTI_ALIASING_GREY_LEVEL), integer(v.anti_aliasing_grey_level)},
        {tag(PROFILE_SLICE_BLUR), integer(storedBlur(v.blur))},
        {tag(PROFILE_SLICE_CHECK_BLUR), integer(v.check_blur)},
        {tag(PROFILE_SLICE_SHRINK_IN), number(v.shrink_in, form)},
        {tag(PROFILE_SLICE_SHRINK_OUT), number(v.shrink_out, form)},
        {tag(PROFILE_SLICE_SHRINK_IN_BOTTOM), bottomShrink(v.shrink_in_bottom, form, rules)},
        {tag(PROFILE_SLICE_SHRINK_OUT_BOTTOM), bottomShrink(v.shrink_out_bottom, form, rules)},
        {tag(PROFILE_SLICE_OFFSET_X), scaleFactor(v.offset_x, form, rules)},
        {tag(PROFILE_SLICE_OFFSET_Y), scaleFactor(v.offset_y, form, rules)},
        {tag(PROFILE_SLICE_OFFSET_Z), scaleFactor(v.offset_z, form, rules)},
        {tag(PROFILE_SLICE_LEDPOWER), integer(v.led_power)},
    };
}

void writeSlice(QDomElement &slice, const SliceParameter &values, NumberForm form, ValueRules rules,
                bool &changed)
{
    for (const SliceText &text : sliceTexts(values, form, rules))
        TrelPrinterEntries::setAttributeIfDifferent(slice, text.name, text.value, changed);
}

QDomElement sliceOf(QDomDocument &doc, QDomElement &profile, bool &changed)
{
    QDomElement slice = profile.firstChildElement(tag(ProfileTag::PROFILE_SLICE));
    if (slice.isNull()) {
        slice = doc.createElement(tag(ProfileTag::PROFILE_SLICE));
        profile.appendChild(slice);
        changed = true;
    }
    return slice;
}

void writeSupports(QDomElement &supports, const SupportsParameter &values, SupportsForm form,
                   bool &changed)
{
    using namespace ProfileTag;
    using TrelPrinterEntries::oneDecimalNumber;
    const auto set = [&](const QString &name, const QString &value) {
        TrelPrinterEntries::setAttributeIfDifferent(supports, name, value, changed);
    };
    const bool added = form == SupportsForm::Added;
    set(tag(PROFILE_SUPPORTS_DIAMETER), oneDecimalNumber(values._Diameter));
    set(tag(PROFILE_SUPPORTS_HEAD_LENGTH), oneDecimalNumber(values._HeadLength));
    if (values._TouchPointSize > 0.0f)
        set(tag(PROFILE_SUPPORTS_TOUCHPOINT_SIZE), oneDecimalNumber(values._TouchPointSize));
    set(tag(PROFILE_SUPPORTS_LIFT_HEIGHT), TrelPrinterEntries::generalNumber(values._LiftHeight));
    set(tag(PROFILE_SUPPORTS_SPACING), oneDecimalNumber(values._Spacing));
    if (!values._HeadType.isEmpty())
        set(tag(PROFILE_SUPPORTS_HEAD_TYPE), values._HeadType);
    if (!values._BaseType.isEmpty())
        set(tag(PROFILE_SUPPORTS_BASE_TYPE), values._BaseType);
    set(tag(PROFILE_SUPPORTS_CONNECTIOR),
        added ? QStringLiteral("1") : QString::number(values._Connectior));
    set(tag(PROFILE_SUPPORTS_INTERNAL),
        added ? QStringLiteral("0") : QString::number(values._Internal));
    // The two writers have always spelt these differently; both spellings are
    // found in stored files and neither is read back.
    set(added ? tag(PROFILE_SUPPORTS_SHAPE) : QStringLiteral("Shape"), values._Shape);
    set(added ? tag(PROFILE_SUPPORTS_PATTERN) : QStringLiteral("Pattern"), values._Pattern);
    if (added)
        set(tag(PROFILE_SUPPORTS_BASE_THICKNESS), QStringLiteral("1"));
}

bool listHoldsName(const QDomElement &list, const QString &name, const QDomElement &except)
{
    for (QDomElement child = list.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child != except && child.attribute(tag(ProfileTag::PROFILE_NAME)) == name)
            return true;
    }
    return false;
}

QString freeNameInList(const QDomElement &list, const QString &proposal, const QDomElement &except)
{
    return TrelPrinterEntries::freeUnderscoreName(
        proposal, [&](const QString &name) { return listHoldsName(list, name, except); });
}

} // namespace TrelProfileElements
