/*
 * Checks slice values against one table of limits and turns those outside into problem records
 * with a readable allowed range. Values arrive either as a filled SliceParameter, through
 * problemsOf(), or as the raw attributes of an XML element, through elementProblems(). Both paths
 * judge with within() and word the result with problemOf(), so verdict and message rest on the
 * same limits. Apart from the constant table there is no state, and the functions can be called in
 * any order. A new attribute needs a row in the table and, to be checked in a SliceParameter, an
 * entry in problemsOf().
 */
#include "printer/TrelProfileRanges.h"

#include "printer/Profile.h"
#include "scene/TrelConstants.h"

#include <QDomElement>
#include <QStringList>

#include <cmath>

namespace TrelProfileRanges {

namespace {

using namespace ProfileTag;

// A layer thinner than the editor offers or thicker than resin cures through,
// an exposure longer than ten minutes, a wait longer than an hour: none of
// these is a print, and some overflow the printer's own arithmetic.
const Range Ranges[] = {
    {PROFILE_SLICE_THICKNESS, 0.01, 0.3, false, false},
    {PROFILE_SLICE_BOTTOMLAYERS, 0, 999, false, false},
    {PROFILE_SLICE_TRANSITION_LAYERS, 0, 50, false, false},
    {PROFILE_SLICE_EXPOSURE, 0, 600000, false, false},
    {PROFILE_SLICE_EXPOSURE_BOTTOM, 0, 600000, false, false},
    {PROFILE_SLICE_COOLDOWN, 0, 3600000, false, false},
    {PROFILE_SLICE_COOLDOWN_BOTTOM, 0, 3600000, false, false},
    {PROFILE_SLICE_COOLDOWN_POINT, 0, 3, false, false},
    // A feed rate the printer can carry out: the G-code gives it to a hundredth
    // of a unit, and below 1 mm/min even that rounds a slow KOVA move to F0.
    {PROFILE_SLICE_SPEED, MinimumSpeed, 10000, false, false},
    {PROFILE_SLICE_SPEED_BOTTOM, MinimumSpeed, 10000, false, false},
    {PROFILE_SLICE_HEIGHT, 0, DefaultBuildHeight, false, true},
    {PROFILE_SLICE_HEIGHT_BOTTOM, 0, DefaultBuildHeight, false, true},
    {PROFILE_SLICE_ANTI_ALIASING_LEVEL, 0, 16, false, false},
    {PROFILE_SLICE_ANTI_ALIASING_GREY_LEVEL, 0, 8, false, false},
    {PROFILE_SLICE_BLUR, 0, 5, false, false},
    {PROFILE_SLICE_CHECK_BLUR, 0, 1, false, false},
    {PROFILE_SLICE_SHRINK_IN, -3, 3, false, false},
    {PROFILE_SLICE_SHRINK_OUT, -3, 3, false, false},
    {PROFILE_SLICE_SHRINK_IN_BOTTOM, -3, 3, false, false},
    {PROFILE_SLICE_SHRINK_OUT_BOTTOM, -3, 3, false, false},
    {PROFILE_SLICE_OFFSET_X, 0.9, 1.1, false, false},
    {PROFILE_SLICE_OFFSET_Y, 0.9, 1.1, false, false},
    {PROFILE_SLICE_OFFSET_Z, 0.6, 1.1, false, false},
    {PROFILE_SLICE_LEDPOWER, 0, 100, false, false},
};

// Compares the text, since comparing the bare char pointers would compare addresses. within()
// gives these attributes a tolerance and accepts 0 for them.
bool isScale(const char *attribute)
{
    const QLatin1String name(attribute);
    return name == QLatin1String(PROFILE_SLICE_OFFSET_X)
           || name == QLatin1String(PROFILE_SLICE_OFFSET_Y)
           || name == QLatin1String(PROFILE_SLICE_OFFSET_Z);
}

// Marks the attributes whose 0 can mean "missing". within() does not know this exception and
// refuses 0, so callers that allow it must test for it themselves.
bool isSpeed(const char *attribute)
{
    const QLatin1String name(attribute);
    return name == QLatin1String(PROFILE_SLICE_SPEED)
           || name == QLatin1String(PROFILE_SLICE_SPEED_BOTTOM);
}

// Consulted only for XML elements. Values already in a SliceParameter are checked for these
// attributes too.
bool readerKeepsInRange(const char *attribute)
{
    const QLatin1String name(attribute);
    for (const char *kept :
         {PROFILE_SLICE_TRANSITION_LAYERS, PROFILE_SLICE_BLUR, PROFILE_SLICE_CHECK_BLUR,
          PROFILE_SLICE_SHRINK_IN, PROFILE_SLICE_SHRINK_OUT, PROFILE_SLICE_SHRINK_IN_BOTTOM,
          PROFILE_SLICE_SHRINK_OUT_BOTTOM}) {
        if (name == QLatin1String(kept))
            return true;
    }
    return false;
}

// A known build height replaces the table's maximum in both directions: 250 gives 250 and 400
// gives 400. Zero or a negative height means unknown and leaves the 300 of the table.
double maximumOf(const Range &range, double buildHeight)
{
    return range.heightBound && buildHeight > 0.0 ? buildHeight : range.maximum;
}

bool within(const Range &range, double value, double buildHeight)
{
    // NaN and infinities are refused up front, whatever the limits or the build height.
    if (!std::isfinite(value))
        return false;
    // Only an exact 0 passes here; a factor of 0.01 is still below the minimum.
    if (isScale(range.attribute) && value == 0.0)
        return true;
    // Scale factors are floats: 1.1 read into one lies just above 1.1.
    const double slack = isScale(range.attribute) ? 1e-6 : 0.0;
    // The slack is needed at the lower end as well: 0.9 stored in a float becomes about 0.89999998
    // and would otherwise be refused.
    const bool aboveMinimum
        = range.minimumExcluded ? value > range.minimum : value >= range.minimum - slack;
    return aboveMinimum && value <= maximumOf(range, buildHeight) + slack;
}

// Ten significant digits keep large limits out of exponent notation: 3600000 stays as it is, where
// the default six digits would give 3.6e+06.
QString number(double value)
{
    return QString::number(value, 'g', 10);
}

// Only words the problem; the caller has already decided that there is one. The value comes as
// text, so that a file's own spelling can be shown. A height at build height 250 reads "0 to 250".
Problem problemOf(const Range &range, const QString &value, double buildHeight)
{
    const QString maximum = number(maximumOf(range, buildHeight));
    const QString allowed
        = range.minimumExcluded
              ? QStringLiteral("above %1, at most %2").arg(number(range.minimum), maximum)
              : QStringLiteral("%1 to %2").arg(number(range.minimum), maximum);
    return {QLatin1String(range.attribute), value, allowed};
}

} // namespace

// The pointer leads into the constant table, so it stays valid and the caller must not delete it.
// Names are matched case-sensitively.
const Range *rangeOf(const QString &attribute)
{
    for (const Range &range : Ranges) {
        if (attribute == QLatin1String(range.attribute))
            return &range;
    }
    return nullptr;
}

// Makes no exception for a speed of 0, which is out of range here.
bool inRange(const QString &attribute, double value, double buildHeight)
{
    const Range *range = rangeOf(attribute);
    return !range || within(*range, value, buildHeight);
}

namespace {

QList<Problem> problemsOf(const SliceParameter &s, double buildHeight, bool zeroUnset)
{
    // Pairs each attribute name with its member, converted to double so that one check serves all
    // types. The problems come out in this order.
    const std::pair<const char *, double> values[] = {
        {PROFILE_SLICE_THICKNESS, s.thickness},
        {PROFILE_SLICE_BOTTOMLAYERS, s.bottom_layers},
        {PROFILE_SLICE_TRANSITION_LAYERS, s.transition_layers},
        {PROFILE_SLICE_EXPOSURE, s.exposure},
        {PROFILE_SLICE_EXPOSURE_BOTTOM, s.exposure_bottom},
        {PROFILE_SLICE_COOLDOWN, s.cooldown},
        {PROFILE_SLICE_COOLDOWN_BOTTOM, s.cooldown_bottom},
        {PROFILE_SLICE_COOLDOWN_POINT, s.cooldown_point},
        {PROFILE_SLICE_SPEED, s.speed},
        {PROFILE_SLICE_SPEED_BOTTOM, s.speed_bottom},
        {PROFILE_SLICE_HEIGHT, s.height},
        {PROFILE_SLICE_HEIGHT_BOTTOM, s.height_bottom},
        {PROFILE_SLICE_ANTI_ALIASING_LEVEL, s.anti_aliasing_level},
        {PROFILE_SLICE_ANTI_ALIASING_GREY_LEVEL, s.anti_aliasing_grey_level},
        {PROFILE_SLICE_BLUR, s.blur},
        {PROFILE_SLICE_CHECK_BLUR, s.check_blur},
        {PROFILE_SLICE_SHRINK_IN, s.shrink_in},
        {PROFILE_SLICE_SHRINK_OUT, s.shrink_out},
        {PROFILE_SLICE_SHRINK_IN_BOTTOM, s.shrink_in_bottom},
        {PROFILE_SLICE_SHRINK_OUT_BOTTOM, s.shrink_out_bottom},
        {PROFILE_SLICE_OFFSET_X, s.offset_x},
        {PROFILE_SLICE_OFFSET_Y, s.offset_y},
        {PROFILE_SLICE_OFFSET_Z, s.offset_z},
        {PROFILE_SLICE_LEDPOWER, s.led_power},
    };
    QList<Problem> problems;
    for (const auto &[attribute, value] : values) {
        const Range *range = rangeOf(QLatin1String(attribute));
        // Skips an exact 0 only; a speed of 0.5 is still reported, being below the minimum of 1.
        if (zeroUnset && value == 0.0 && isSpeed(attribute))
            continue;
        if (range && !within(*range, value, buildHeight))
            problems.append(problemOf(*range, number(value), buildHeight));
    }
    return problems;
}

} // namespace

QList<Problem> sliceProblems(const SliceParameter &values, double buildHeight)
{
    return problemsOf(values, buildHeight, false);
}

QList<Problem> storedProblems(const SliceParameter &values, double buildHeight)
{
    return problemsOf(values, buildHeight, true);
}

QString allowedText(const QString &attribute, double buildHeight)
{
    const Range *range = rangeOf(attribute);
    // Borrows the wording of problemOf() with an empty value, so this text and the one in a
    // problem cannot drift apart.
    return range ? problemOf(*range, QString(), buildHeight).allowed : QString();
}

// Walks the table and not the element, so a new row is checked here without further change, and
// attributes unknown to the table are ignored.
QList<Problem> elementProblems(const QDomElement &slice, double buildHeight)
{
    QList<Problem> problems;
    for (const Range &range : Ranges) {
        // Their readers bring these into range themselves (a transition count to
        // 50, an unknown blur or a shrink pair out of range to none).
        if (readerKeepsInRange(range.attribute))
            continue;
        const QString text = slice.attribute(QLatin1String(range.attribute)).trimmed();
        bool ok = false;
        // Missing, empty or non-numeric text leaves ok false and value 0. The conversion expects a
        // decimal point whatever the user's locale, so "0,05" is not a number here. "nan" and
        // "inf" do convert and are then refused by within().
        const double value = text.toDouble(&ok);
        // A speed of 0 is what every reader makes of a missing one, and what the
        // user's own files hold for it: it is kept here, and slicing refuses it.
        const bool unsetSpeed = value == 0.0 && isSpeed(range.attribute);
        if (ok && !unsetSpeed && !within(range, value, buildHeight))
            problems.append(problemOf(range, text, buildHeight));
    }
    return problems;
}

QStringList describe(const QString &profileName, const QList<Problem> &problems)
{
    QStringList lines;
    // All four texts are filled in by a single arg() call, so a "%2" inside a profile name stays
    // as it is and is not replaced.
    for (const Problem &problem : problems)
        lines.append(QStringLiteral("profile \"%1\": %2 %3 (allowed: %4)")
                         .arg(profileName, problem.field, problem.value, problem.allowed));
    return lines;
}

} // namespace TrelProfileRanges
