// Free names for printer types, profiles and manufacturers, and the profile
// comparison and membership tests of the store.

#include "printer/TrelPrinterEntries.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterLog.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/TrelConstants.h"

#include <QDebug>
#include <QDomDocument>

#include <cmath>

namespace {

using TrelPrinterEntries::tag;

// The tolerance is absolute, and the subtraction happens in float. From 16 upwards neighbouring
// floats lie about 1.9e-6 apart, so there only equal values match; the tolerance matters for small
// values such as heights and factors. NaN matches nothing, itself included.
bool floatsMatch(float first, float second)
{
    return std::fabs(double(first - second)) < 1e-6;
}

// Rounds both sides to float first, so that values handed over as double are judged at the same
// precision as the float ones.
bool narrowedMatch(double first, double second)
{
    return floatsMatch(float(first), float(second));
}

} // namespace

// Reads and parses the resource anew on each call, so a caller testing several names should keep
// the result. The list follows document order and may hold a name twice.
QList<Profile> TrelPrinterPropertyManager::builtInProfiles(const QString &type) const
{
    using namespace PrinterTag;
    QDomDocument doc;
    const TrelPrinterFile::Result read = TrelPrinterFile::readDocument(
        QLatin1String(TrelPrinterFile::BuiltInPrintersResource), doc);
    // A failed read is only logged; the caller gets the same empty list as for a type without
    // profiles.
    if (!read) {
        qCDebug(lcTrelPrinter).noquote() << "built-in profiles:" << read.message;
        return {};
    }
    // The built-in layout keeps the profiles directly under the Printer.
    QList<Profile> profiles;
    // The walk goes on after a match, so several devices of one type all contribute their
    // profiles.
    for (QDomElement device = doc.documentElement().firstChildElement(tag(DEVICE));
         !device.isNull(); device = device.nextSiblingElement(tag(DEVICE))) {
        if (device.attribute(tag(DEVICE_TYPE)) != type)
            continue;
        for (QDomElement printer = device.firstChildElement(tag(PRINTER)); !printer.isNull();
             printer = printer.nextSiblingElement(tag(PRINTER))) {
            for (QDomElement list = printer.firstChildElement(tag(ProfileTag::PROFILES));
                 !list.isNull(); list = list.nextSiblingElement(tag(ProfileTag::PROFILES)))
                profiles += parseProfiles(list);
        }
    }
    return profiles;
}

// A candidate counts as taken when it is a key of the user printer map. Keys are printer types, so
// the serial number plays no part.
QString TrelPrinterPropertyManager::getNewValidPrinterName(const QString &name) const
{
    return TrelPrinterEntries::freeBracketName(
        name, [this](const QString &candidate) { return m_userPrinterMap.contains(candidate); });
}

// A name is free only if neither the printer (type, sn) nor the built-in profiles of the type hold
// it. An empty type or name gives a null string instead of a proposal.
QString TrelPrinterPropertyManager::getNewValidProfileName(const QString &type, const QString &sn,
                                                           const QString &name) const
{
    if (type.isEmpty() || name.isEmpty())
        return QString();
    // Collected once before the search, because the test below may run for many candidates and
    // each builtInProfiles() call parses the resource.
    QStringList builtIn;
    for (const Profile &profile : builtInProfiles(type))
        builtIn.append(profile.name);
    // The lookup needs somewhere to copy a match to; only its yes or no is used here.
    return TrelPrinterEntries::freeUnderscoreName(name, [&](const QString &candidate) {
        Profile found;
        return containsProfileInUserMemory(type, sn, candidate, found)
               || builtIn.contains(candidate);
    });
}

// Works like getNewValidProfileName(), but tests only the manufacturers of the user printer;
// built-in ones are not consulted.
QString TrelPrinterPropertyManager::getNewValidCompanyName(const QString &type, const QString &sn,
                                                           const QString &name) const
{
    if (type.isEmpty() || name.isEmpty())
        return QString();
    return TrelPrinterEntries::freeUnderscoreName(name, [&](const QString &candidate) {
        Company found;
        return containsCompanyInUserMemory(type, sn, candidate, found);
    });
}

// Compares slice values, not names, and stops at the first difference. The order of arguments
// matters, because second is the reference: a speed of 60 against a reference of 1500 matches,
// while 1500 against 60 differs.
bool TrelPrinterPropertyManager::CompareProfiles(const Profile &first, const Profile &second)
{
    const SliceParameter &a = first.slice;
    const SliceParameter &b = second.slice;
    // Returns false in every case, so that a failed check can log its field and leave the function
    // in one statement.
    const auto differs = [](const char *value) {
        qCDebug(lcTrelPrinter) << "profiles differ in" << value;
        return false;
    };
    // A second speed of exactly 1500 is the editor's untouched default.
    const auto speedMatches = [](float mine, float reference) {
        // The test for 1500 is exact, which float can represent; a reference of 1500.5 is compared
        // like any other speed.
        return reference == 1500.0f || floatsMatch(mine, reference);
    };
    if (!narrowedMatch(a.thickness, b.thickness))
        return differs("thickness");
    if (a.bottom_layers != b.bottom_layers)
        return differs("bottom_layers");
    if (a.transition_layers != b.transition_layers)
        return differs("transition_layers");
    if (a.exposure != b.exposure)
        return differs("exposure");
    if (a.exposure_bottom != b.exposure_bottom)
        return differs("exposure_bottom");
    if (a.cooldown != b.cooldown)
        return differs("cooldown");
    if (a.cooldown_bottom != b.cooldown_bottom)
        return differs("cooldown_bottom");
    if (!floatsMatch(a.height, b.height))
        return differs("height");
    if (!floatsMatch(a.height_bottom, b.height_bottom))
        return differs("height_bottom");
    if (!speedMatches(a.speed, b.speed)) {
        qCDebug(lcTrelPrinter) << a.speed << "------" << b.speed;
        return differs("speed");
    }
    if (!speedMatches(a.speed_bottom, b.speed_bottom)) {
        qCDebug(lcTrelPrinter) << a.speed_bottom << "------" << b.speed_bottom;
        return differs("speed_bottom");
    }
    if (a.anti_aliasing_level != b.anti_aliasing_level)
        return differs("anti_aliasing_level");
    if (a.anti_aliasing_grey_level != b.anti_aliasing_grey_level)
        return differs("anti_aliasing_grey_level");
    if (a.check_blur != b.check_blur)
        return differs("check_blur");
    if (a.blur != b.blur)
        return differs("blur");
    if (!narrowedMatch(a.shrink_in, b.shrink_in))
        return differs("shrink_in");
    if (!narrowedMatch(a.shrink_out, b.shrink_out))
        return differs("shrink_out");
    if (!narrowedMatch(a.shrink_in_bottom, b.shrink_in_bottom))
        return differs("shrink_in_bottom");
    if (!narrowedMatch(a.shrink_out_bottom, b.shrink_out_bottom))
        return differs("shrink_out_bottom");
    if (!floatsMatch(a.offset_x, b.offset_x))
        return differs("offset_x");
    if (!floatsMatch(a.offset_y, b.offset_y))
        return differs("offset_y");
    if (!floatsMatch(a.offset_z, b.offset_z))
        return differs("offset_z");
    if (a.led_power != b.led_power)
        return differs("led_power");
    return true;
}

// Copies the first profile of that name into out and returns true. Without a match out stays
// untouched, so callers must look at the result first.
bool TrelPrinterPropertyManager::containsProfileInUserMemory(const QString &type, const QString &sn,
                                                             const QString &name,
                                                             Profile &out) const
{
    // One type can have several entries, one per printer, and they lie next to each other in the
    // map. The loop ends where the key changes; the end test must come first, since the end
    // iterator has no key to read.
    for (auto it = m_userPrinterMap.constFind(type);
         it != m_userPrinterMap.cend() && it.key() == type; ++it) {
        if (it.value().sn != sn)
            continue;
        for (const Profile &profile : it.value().profiles) {
            if (profile.name == name) {
                out = profile;
                return true;
            }
        }
    }
    return false;
}

// The same walk as containsProfileInUserMemory(), over the manufacturers of the entries; out is
// likewise written only on a match.
bool TrelPrinterPropertyManager::containsCompanyInUserMemory(const QString &type, const QString &sn,
                                                             const QString &name,
                                                             Company &out) const
{
    for (auto it = m_userPrinterMap.constFind(type);
         it != m_userPrinterMap.cend() && it.key() == type; ++it) {
        if (it.value().sn != sn)
            continue;
        for (const Company &company : it.value().companies) {
            if (company.name == name) {
                out = company;
                return true;
            }
        }
    }
    return false;
}

// The serial number is ignored, as built-in profiles belong to a type and not to a single printer.
// Each call parses the resource; out changes only on a match.
bool TrelPrinterPropertyManager::containsProfileInDefaultMemory(QString type, QString, QString name,
                                                                Profile &out) const
{
    // The built-in records carry no profiles (the reader takes the user layout),
    // so the resource itself is asked: built-in profiles stay protected.
    for (const Profile &profile : builtInProfiles(type)) {
        if (profile.name == name) {
            out = profile;
            return true;
        }
    }
    return false;
}

bool TrelPrinterPropertyManager::isBuiltInProfile(const QString &type, const QString &name) const
{
    Profile unused;
    // The empty name is ruled out first, which also spares reading the resource.
    return !name.isEmpty() && containsProfileInDefaultMemory(type, QString(), name, unused);
}
