#include "printer/TrelOutsideProfiles.h"

#include "printer/TrelPrinterEntries.h"
#include "printer/TrelPrinterLog.h"
#include "printer/TrelProfileRanges.h"
#include "printer/TrelXmlText.h"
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

bool fits(const QString &text, Field field)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    switch (field) {
    case Field::Double:
        return true;
    case Field::Float:
        return std::fabs(value) <= double(FLT_MAX);
    case Field::Integer:
        return std::fabs(value) <= double(INT_MAX);
    }
    return false;
}

template<std::size_t N>
QString numberProblem(const QDomElement &profile, const char *tagName,
                      const NumberAttribute (&attributes)[N], const QString &where)
{
    for (QDomElement child = profile.firstChildElement(QLatin1String(tagName)); !child.isNull();
         child = child.nextSiblingElement(QLatin1String(tagName))) {
        for (const NumberAttribute &attribute : attributes) {
            const QString text = child.attribute(QLatin1String(attribute.name)).trimmed();
            if (!text.isEmpty() && !fits(text, attribute.field))
                return QStringLiteral("%1:%2: %3 \"%4\" of profile \"%5\" is not a usable number")
                    .arg(where)
                    .arg(child.lineNumber())
                    .arg(QLatin1String(attribute.name), text,
                         profile.attribute(QLatin1String(ProfileTag::PROFILE_NAME)));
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
    const QString name = profile.attribute(QLatin1String(ProfileTag::PROFILE_NAME));
    const char *const texts[]
        = {ProfileTag::PROFILE_NAME, ProfileTag::PROFILE_MATERIAL, ProfileTag::PROFILE_APPLICATION,
           ProfileTag::PROFILE_MODELTYPE, ProfileTag::PROFILE_LOGOPATH};
    for (const char *text : texts) {
        const QString value = profile.attribute(QLatin1String(text));
        const qsizetype bad = TrelXmlText::firstRefused(value);
        if (bad >= 0)
            return QStringLiteral("%1:%2: %3 of a profile holds the character %4")
                .arg(where)
                .arg(profile.lineNumber())
                .arg(QLatin1String(text), TrelXmlText::codePointAt(value, bad));
    }
    const QString slice = numberProblem(profile, ProfileTag::PROFILE_SLICE, SliceNumbers, where);
    if (!slice.isEmpty())
        return slice;
    const QString supports
        = numberProblem(profile, ProfileTag::PROFILE_SUPPORTS, SupportsNumbers, where);
    if (!supports.isEmpty())
        return supports;
    // Every refused value is named, so that the user can mend the file in one go.
    QStringList refused;
    const QLatin1String sliceTag(ProfileTag::PROFILE_SLICE);
    for (QDomElement values = profile.firstChildElement(sliceTag); !values.isNull();
         values = values.nextSiblingElement(sliceTag)) {
        const QStringList lines
            = TrelProfileRanges::describe(name, TrelProfileRanges::elementProblems(values));
        for (const QString &line : lines)
            refused.append(
                QStringLiteral("%1:%2: %3").arg(where).arg(values.lineNumber()).arg(line));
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
