#include "printer/TrelOutsideProfiles.h"

#include "printer/TrelPrinterEntries.h"
#include "printer/TrelPrinterLog.h"
#include "printer/TrelProfileCheck.h"
#include "printer/TrelProfileExchange.h"
#include "printer/TrelProfileRanges.h"
#include "scene/TrelConstants.h"

#include <QDebug>
#include <QDir>
#include <QDomElement>
#include <QDomNodeList>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <cfloat>
#include <climits>
#include <cmath>

namespace TrelOutsideProfiles {

namespace {

enum class Field { Double, Float, Integer };

struct NumberAttribute
{
    const char *name;
    Field field;
};

// The numbers of the two elements, with the width of the field each is read into.
const NumberAttribute SliceNumbers[] = {
    {ProfileTag::PROFILE_SLICE_THICKNESS, Field::Double},
    {ProfileTag::PROFILE_SLICE_BOTTOMLAYERS, Field::Integer},
    {ProfileTag::PROFILE_SLICE_TRANSITION_LAYERS, Field::Integer},
    {ProfileTag::PROFILE_SLICE_EXPOSURE, Field::Integer},
    {ProfileTag::PROFILE_SLICE_EXPOSURE_BOTTOM, Field::Integer},
    {ProfileTag::PROFILE_SLICE_COOLDOWN, Field::Integer},
    {ProfileTag::PROFILE_SLICE_COOLDOWN_BOTTOM, Field::Integer},
    {ProfileTag::PROFILE_SLICE_COOLDOWN_POINT, Field::Integer},
    {ProfileTag::PROFILE_SLICE_SPEED, Field::Float},
    {ProfileTag::PROFILE_SLICE_SPEED_BOTTOM, Field::Float},
    {ProfileTag::PROFILE_SLICE_HEIGHT, Field::Float},
    {ProfileTag::PROFILE_SLICE_HEIGHT_BOTTOM, Field::Float},
    {ProfileTag::PROFILE_SLICE_ANTI_ALIASING_LEVEL, Field::Integer},
    {ProfileTag::PROFILE_SLICE_ANTI_ALIASING_GREY_LEVEL, Field::Integer},
    {ProfileTag::PROFILE_SLICE_BLUR, Field::Integer},
    {ProfileTag::PROFILE_SLICE_CHECK_BLUR, Field::Integer},
    {ProfileTag::PROFILE_SLICE_SHRINK_IN, Field::Double},
    {ProfileTag::PROFILE_SLICE_SHRINK_OUT, Field::Double},
    {ProfileTag::PROFILE_SLICE_SHRINK_IN_BOTTOM, Field::Double},
    {ProfileTag::PROFILE_SLICE_SHRINK_OUT_BOTTOM, Field::Double},
    {ProfileTag::PROFILE_SLICE_OFFSET_X, Field::Float},
    {ProfileTag::PROFILE_SLICE_OFFSET_Y, Field::Float},
    {ProfileTag::PROFILE_SLICE_OFFSET_Z, Field::Float},
    {ProfileTag::PROFILE_SLICE_LEDPOWER, Field::Integer},
};

const NumberAttribute SupportsNumbers[] = {
    {ProfileTag::PROFILE_SUPPORTS_LIFT_HEIGHT, Field::Float},
    {ProfileTag::PROFILE_SUPPORTS_SPACING, Field::Float},
    {ProfileTag::PROFILE_SUPPORTS_DIAMETER, Field::Float},
    {ProfileTag::PROFILE_SUPPORTS_HEAD_LENGTH, Field::Float},
    {ProfileTag::PROFILE_SUPPORTS_TOUCHPOINT_SIZE, Field::Float},
    {ProfileTag::PROFILE_SUPPORTS_BASE_THICKNESS, Field::Float},
    {ProfileTag::PROFILE_SUPPORTS_CONNECTIOR, Field::Integer},
    {ProfileTag::PROFILE_SUPPORTS_INTERNAL, Field::Integer},
};

// Why text cannot be read into a field of its width; empty when it can. A whole
// number field takes "2500", "2500.0" and "2.5e3" alike and refuses "2500.5",
// which no reader could take without changing it.
QString unfit(const QString &text, Field field)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return QStringLiteral("is not a usable number");
    switch (field) {
    case Field::Double:
        return QString();
    case Field::Float:
        return std::fabs(value) <= double(FLT_MAX) ? QString()
                                                   : QStringLiteral("is not a usable number");
    case Field::Integer:
        if (!TrelPrinterEntries::wholeNumber(text))
            return std::fabs(value) <= double(INT_MAX) ? QStringLiteral("is not a whole number")
                                                       : QStringLiteral("is not a usable number");
        return QString();
    }
    return QString();
}

template<std::size_t N>
QString numberProblem(const QDomElement &profile, const char *tagName,
                      const NumberAttribute (&attributes)[N], const QString &where)
{
    for (QDomElement child = profile.firstChildElement(QLatin1String(tagName)); !child.isNull();
         child = child.nextSiblingElement(QLatin1String(tagName))) {
        for (const NumberAttribute &attribute : attributes) {
            const QString name = QLatin1String(attribute.name);
            const QString text = child.attribute(name).trimmed();
            if (text.isEmpty())
                continue;
            const QString why = unfit(text, attribute.field);
            if (why.isEmpty())
                continue;
            QString allowed = TrelProfileRanges::allowedText(name);
            if (attribute.field == Field::Integer)
                allowed = allowed.isEmpty() ? QStringLiteral("whole numbers")
                                            : QStringLiteral("whole numbers, ") + allowed;
            return QStringLiteral("%1:%2: %3 \"%4\" of profile \"%5\" %6%7")
                .arg(where)
                .arg(child.lineNumber())
                .arg(name, text, profile.attribute(QLatin1String(ProfileTag::PROFILE_NAME)), why,
                     allowed.isEmpty() ? QString() : QStringLiteral(" (allowed: %1)").arg(allowed));
        }
    }
    return QString();
}

// A subtree taken whole is copied into the user file, below the few levels of
// its device and printer. Real printers and manufacturers are five levels deep;
// whatever lies deeper than this below the copied element is left out, so the
// user file stays far inside the reading limit of every later start.
constexpr int maximumCopiedDepth = 16;

int pruneDeepElements(QDomElement &element, int depth, const QString &source)
{
    int removed = 0;
    for (QDomElement child = element.firstChildElement(); !child.isNull();) {
        QDomElement next = child.nextSiblingElement();
        if (depth >= maximumCopiedDepth) {
            qCDebug(lcTrelPrinter).noquote()
                << QStringLiteral("left out: %1:%2: elements nested more than %3 "
                                  "levels below the copied one")
                       .arg(QDir::toNativeSeparators(source))
                       .arg(child.lineNumber())
                       .arg(maximumCopiedDepth);
            element.removeChild(child);
            ++removed;
        } else {
            removed += pruneDeepElements(child, depth + 1, source);
        }
        child = next;
    }
    return removed;
}

} // namespace

QString profileProblem(const QDomElement &profile, const QString &source)
{
    const QString where = QDir::toNativeSeparators(source);
    if (profile.attribute(QLatin1String(ProfileTag::PROFILE_NAME)).isEmpty())
        return QStringLiteral("%1:%2: profile without a name").arg(where).arg(profile.lineNumber());
    const QString slice = numberProblem(profile, ProfileTag::PROFILE_SLICE, SliceNumbers, where);
    if (!slice.isEmpty())
        return slice;
    const QString supports
        = numberProblem(profile, ProfileTag::PROFILE_SUPPORTS, SupportsNumbers, where);
    if (!supports.isEmpty())
        return supports;
    // The profile as it would be stored, held to what the store's own Save
    // holds it to; every refusal is named, so that the file is mended in one go,
    // each value as the file writes it.
    const Profile record = TrelExchangeFiles::readProfile(profile);
    QStringList refused;
    for (const QString &line : TrelProfileCheck::textRefusals(record))
        refused.append(QStringLiteral("%1:%2: %3").arg(where).arg(profile.lineNumber()).arg(line));
    QList<TrelProfileRanges::Problem> values = TrelProfileCheck::valueRefusals(record);
    if (!values.isEmpty()) {
        // The reader takes the last Slice.
        const QDomElement slice
            = profile.lastChildElement(QLatin1String(ProfileTag::PROFILE_SLICE));
        for (TrelProfileRanges::Problem &problem : values) {
            const QString written = slice.attribute(problem.field).trimmed();
            problem.value = written.isEmpty() ? QStringLiteral("(missing)") : written;
        }
        const int line = slice.isNull() ? profile.lineNumber() : slice.lineNumber();
        for (const QString &text : TrelProfileRanges::describe(record.name, values))
            refused.append(QStringLiteral("%1:%2: %3").arg(where).arg(line).arg(text));
    }
    return refused.join(QLatin1Char('\n'));
}

int cleanTree(QDomElement &element, const QString &source)
{
    int removed = pruneDeepElements(element, 1, source);
    const QLatin1String logo(ProfileTag::PROFILE_LOGOPATH);
    QList<QDomElement> profiles;
    const QDomNodeList below = element.elementsByTagName(QLatin1String(ProfileTag::PROFILE));
    for (int i = 0; i < below.size(); ++i)
        profiles.append(below.at(i).toElement());

    // Names met so far, per list; a set, so that a large file costs no more per profile.
    QList<QPair<QDomNode, QSet<QString>>> lists;
    const auto namesOf = [&](const QDomNode &list) -> QSet<QString> & {
        for (auto &entry : lists) {
            if (entry.first == list)
                return entry.second;
        }
        lists.append({list, QSet<QString>()});
        return lists.last().second;
    };
    for (QDomElement &profile : profiles) {
        QString problem = profileProblem(profile, source);
        QSet<QString> &taken = namesOf(profile.parentNode());
        const QString name = profile.attribute(QLatin1String(ProfileTag::PROFILE_NAME));
        // Every name-keyed edit takes the first of a name; a second one would be out of reach.
        if (problem.isEmpty() && taken.contains(name))
            problem = QStringLiteral("%1:%2: second profile \"%3\"")
                          .arg(QDir::toNativeSeparators(source))
                          .arg(profile.lineNumber())
                          .arg(name);
        if (!problem.isEmpty()) {
            qCDebug(lcTrelPrinter).noquote() << "left out:" << problem;
            profile.parentNode().removeChild(profile);
            ++removed;
            continue;
        }
        taken.insert(name);
        if (profile.hasAttribute(logo))
            profile.setAttribute(logo, TrelPrinterEntries::logoFileName(profile.attribute(logo)));
    }
    return removed;
}

} // namespace TrelOutsideProfiles
