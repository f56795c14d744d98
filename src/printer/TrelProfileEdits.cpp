// Adding, copying and deleting profiles of the user printer file, and their
// name, indications, logo and visibility.

#include "printer/TrelPrinterEntries.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterLog.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileCheck.h"
#include "printer/TrelProfileElements.h"
#include "scene/TrelConstants.h"

#include <QDebug>
#include <QDomDocument>

using namespace TrelPrinterEntries;
using namespace TrelProfileElements;

namespace {

using TrelPrinterEntries::tag;

QDomElement printerOf(const QDomDocument &doc, const QString &type, const QString &sn)
{
    return printerBySn(deviceByType(doc.documentElement(), type), sn);
}

// The copy operations' new "Profile" element, appended to list.
void appendCopy(QDomDocument &doc, QDomElement &list, const Profile &profile, const QString &name,
                const QString &indications)
{
    using namespace ProfileTag;
    QDomElement element = doc.createElement(tag(PROFILE));
    element.setAttribute(tag(PROFILE_NAME), name);
    element.setAttribute(tag(PROFILE_MATERIAL), profile.material);
    element.setAttribute(tag(PROFILE_APPLICATION), profile.application);
    element.setAttribute(tag(PROFILE_MODELTYPE), indications);
    element.setAttribute(tag(PROFILE_LOGOPATH), logoFileName(profile.logoPath));
    element.setAttribute(tag(PROFILE_VERSION), profile.version);
    element.setAttribute(tag(PROFILE_VISIABLE), QStringLiteral("1"));
    bool changed = false;
    QDomElement slice = sliceOf(doc, element, changed);
    writeSlice(slice, profile.slice, NumberForm::Shortest, ValueRules::Plain, changed);
    if (profile.supports._Diameter != 0.0f) {
        QDomElement supports = doc.createElement(tag(PROFILE_SUPPORTS));
        writeSupports(supports, profile.supports, SupportsForm::Copied, changed);
        element.appendChild(supports);
    }
    list.appendChild(element);
}

// Removes the first profile of the name under the manufacturer of the first
// printer of the serial that has one; true when it removed one.
bool removeProfile(QDomDocument &doc, const QString &type, const QString &sn,
                   const QString &profileName, const QString &company)
{
    using namespace PrinterTag;
    const QDomElement device = deviceByType(doc.documentElement(), type);
    for (QDomElement printer = device.firstChildElement(tag(PRINTER)); !printer.isNull();
         printer = printer.nextSiblingElement(tag(PRINTER))) {
        if (printer.attribute(tag(PRINTER_SN)) != sn)
            continue;
        const QDomElement maker = childByName(printer, company);
        if (maker.isNull())
            break;
        QDomElement list = maker.firstChildElement(tag(ProfileTag::PROFILES));
        if (list.isNull()) {
            qCDebug(lcTrelPrinter)
                << "delete profile failed!!! because the printers Profiles is not found!";
            return false;
        }
        const QDomElement profile = childByName(list, profileName);
        if (!profile.isNull()) {
            list.removeChild(profile);
            return true;
        }
    }
    qCDebug(lcTrelPrinter) << "delete profile failed!!! because the printers profile is not found!";
    return false;
}

// The walk of the single-attribute writers down to the manufacturer; null, with a
// diagnostic, when a level is missing.
QDomElement makerFor(const QDomDocument &doc, const QString &type, const QString &sn,
                     const QString &company, const QString &indication, bool byIndication)
{
    const QDomElement device = deviceByType(doc.documentElement(), type);
    if (device.isNull()) {
        qCDebug(lcTrelPrinter) << "update failed!!! because the printer is not found!";
        return {};
    }
    const QDomElement printer = printerBySn(device, sn);
    const QDomElement maker = byIndication
                                  ? companyByNameAndIndication(printer, company, indication)
                                  : childByName(printer, company);
    if (maker.isNull())
        qCDebug(lcTrelPrinter) << "update failed!!! because the printers " << company
                               << " is not found!";
    return maker;
}

// Sets a visibility flag of a stored profile. A missing profile is left missing:
// a profile of a name and a flag only would read with zero exposure and scale
// factors, and could be chosen for slicing.
TrelOutcome setVisibilityFlag(QDomDocument &doc, const QString &type, const QString &sn,
                              const QString &company, const QString &profileName, const char *flag,
                              bool visible)
{
    QDomElement profile = childByName(makerFor(doc, type, sn, company, QString(), false)
                                          .firstChildElement(tag(ProfileTag::PROFILES)),
                                      profileName);
    if (profile.isNull())
        return noProfile(profileName);
    bool changed = false;
    setAttributeIfDifferent(profile, tag(flag), visible ? QStringLiteral("1") : QStringLiteral("0"),
                            changed);
    return changed ? TrelOutcome::success() : nothingToChange();
}

} // namespace

TrelResult<QString> TrelPrinterPropertyManager::addProfile2UserProperty(
    TrelPrinterProperty property, const Profile &profile, const QString &printerType,
    const QString &sn, const QString &company, const QString &indication)
{
    using namespace ProfileTag;
    if (property.alias.isEmpty() || property.sn.isEmpty() || property.ip.isEmpty())
        return TrelResult<QString>::failure(
            QStringLiteral("the printer needs an alias, a serial number and an address"));
    if (profile.name.isEmpty()) {
        qCDebug(lcTrelPrinter) << "add profile failed!!! because the profile name is empty!";
        return TrelResult<QString>::failure(QStringLiteral("the profile has no name"));
    }
    if (const QStringList refused = TrelProfileCheck::refusals(profile); !refused.isEmpty())
        return TrelResult<QString>::failure(refused.join(QLatin1Char('\n')));
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return noName(read);
    QDomElement device = deviceByType(doc.documentElement(), printerType);
    if (device.isNull()) {
        qCDebug(lcTrelPrinter) << "add profile failed!!! because the printer is not found!";
        return noName(noPrinter(printerType, sn));
    }

    bool changed = false;
    QDomElement printer = printerBySn(device, sn);
    if (printer.isNull()) {
        using namespace PrinterTag;
        printer = doc.createElement(tag(PRINTER));
        printer.setAttribute(tag(PRINTER_IP), property.ip);
        printer.setAttribute(tag(PRINTER_SN), property.sn);
        printer.setAttribute(tag(PRINTER_ALIAS), property.alias);
        device.appendChild(printer);
        changed = true;
    }

    QString stored;
    QDomElement maker = companyByNameAndIndication(printer, company, indication);
    if (maker.isNull()) {
        qCDebug(lcTrelPrinter) << "add profile failed!!! because the printers" << company
                               << "is not found!";
    } else {
        QDomElement list = maker.firstChildElement(tag(PROFILES));
        if (list.isNull()) {
            list = doc.createElement(tag(PROFILES));
            maker.appendChild(list);
        }
        stored = freeNameInList(list, profile.name);
        QDomElement element = doc.createElement(tag(PROFILE));
        element.setAttribute(tag(PROFILE_NAME), stored);
        element.setAttribute(tag(PROFILE_MATERIAL),
                             profile.material.isEmpty() ? profile.name : profile.material);
        element.setAttribute(tag(PROFILE_APPLICATION), profile.application);
        element.setAttribute(tag(PROFILE_MODELTYPE),
                             containsIndication(profile.modelType, indication) ? profile.modelType
                                                                               : indication);
        element.setAttribute(tag(PROFILE_LOGOPATH), logoFileName(profile.logoPath));
        element.setAttribute(tag(PROFILE_VISIABLE), QStringLiteral("1"));
        QDomElement slice = sliceOf(doc, element, changed);
        writeSlice(slice, profile.slice, NumberForm::Fixed, ValueRules::Plain, changed);
        if (!profile.supports._BaseType.isEmpty()) {
            QDomElement supports = doc.createElement(tag(PROFILE_SUPPORTS));
            writeSupports(supports, profile.supports, SupportsForm::Added, changed);
            element.appendChild(supports);
        }
        list.appendChild(element);
        changed = true;
    }
    if (!changed)
        return noName(noManufacturer(company));
    if (const TrelOutcome saved = saveUserFile(doc); !saved)
        return noName(saved);
    if (stored.isEmpty())
        return noName(noManufacturer(company)); // the new Printer is kept all the same
    qCDebug(lcTrelPrinter) << "add profile:" << stored << " in company:" << company
                           << " successfully";
    return TrelResult<QString>::success(stored);
}

TrelResult<QString>
TrelPrinterPropertyManager::updateProfile_v2(const QString &printerType, const QString &sn,
                                             const Profile &profile, const QString &company,
                                             const QString &indication, const QString &mode)
{
    using namespace ProfileTag;
    if (printerType.isNull() || sn.isNull())
        return noName(noPrinter(printerType, sn));
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return noName(read);
    const QDomElement list
        = childByName(printerOf(doc, printerType, sn), company).firstChildElement(tag(PROFILES));
    QDomElement stored = childByName(list, profile.name);
    if (stored.isNull())
        return noName(noProfile(profile.name));
    qCDebug(lcTrelPrinter) << "repeat:" << profile.name;

    if (mode == QLatin1String("1")) {
        return TrelResult<QString>::success(
            containsIndication(stored.attribute(tag(PROFILE_MODELTYPE)), indication)
                ? profile.name
                : QStringLiteral("add"));
    }
    if (isBuiltInProfile(printerType, profile.name))
        return noName(builtInRefusal(profile.name));

    bool changed = false;
    const auto set = [&](const char *name, const QString &value) {
        setAttributeIfDifferent(stored, tag(name), value, changed);
    };
    set(PROFILE_MODELTYPE, containsIndication(profile.modelType, indication)
                               ? profile.modelType
                               : profile.modelType + QLatin1Char(',') + indication);
    set(PROFILE_NAME, profile.name);
    set(PROFILE_MATERIAL, profile.material);
    set(PROFILE_APPLICATION, profile.application);
    set(PROFILE_LOGOPATH, logoFileName(profile.logoPath));
    // The Slice itself, not whatever child comes first.
    QDomElement slice = sliceOf(doc, stored, changed);
    writeSlice(slice, profile.slice, NumberForm::Fixed, ValueRules::Plain, changed);
    QDomElement supports = stored.firstChildElement(tag(PROFILE_SUPPORTS));
    if (supports.isNull() && profile.supports._Diameter != 0.0f) {
        supports = doc.createElement(tag(PROFILE_SUPPORTS));
        stored.appendChild(supports);
        changed = true;
    }
    if (!supports.isNull())
        writeSupports(supports, profile.supports, SupportsForm::Copied, changed);
    if (!changed)
        return noName(nothingToChange());
    if (const TrelOutcome saved = saveUserFile(doc); !saved)
        return noName(saved);
    qCDebug(lcTrelPrinter) << "update profile:" << profile.name << " in company:" << company
                           << " successfully";
    return TrelResult<QString>::success(QString());
}

TrelResult<QString> TrelPrinterPropertyManager::appendProfileCopy(const CopyTarget &copy,
                                                                  const Profile &profile)
{
    if (copy.printerType.isNull() || copy.sn.isNull())
        return noName(noPrinter(copy.printerType, copy.sn));
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return noName(read);
    QDomElement list = childByName(printerOf(doc, copy.printerType, copy.sn), copy.company)
                           .firstChildElement(tag(ProfileTag::PROFILES));
    if (list.isNull()) {
        // Nothing to copy into: no name is handed out for a profile that is not there.
        qCDebug(lcTrelPrinter) << copy.action << "failed!!! because the printers" << copy.company
                               << "is not found!";
        return noName(noManufacturer(copy.company));
    }
    const QString name = freeNameInList(list, profile.name + copy.suffix);
    appendCopy(doc, list, profile, name, copy.indication);
    if (const TrelOutcome saved = saveUserFile(doc); !saved)
        return noName(saved);
    const QByteArray done = QByteArray(copy.action) + ':';
    qCDebug(lcTrelPrinter) << done.constData() << name << " in company:" << copy.company
                           << " successfully";
    return TrelResult<QString>::success(name);
}

TrelResult<QString> TrelPrinterPropertyManager::copyProfile(const QString &printerType,
                                                            const QString &sn, const QString &,
                                                            const QString &company,
                                                            const Profile &profile)
{
    return appendProfileCopy(
        {printerType, sn, company, profile.modelType, QStringLiteral("_1"), "copy profile"},
        profile);
}

TrelResult<QString> TrelPrinterPropertyManager::importToProfile(const QString &printerType,
                                                                const QString &sn,
                                                                const QString &indication,
                                                                const QString &company,
                                                                const Profile &profile)
{
    return appendProfileCopy(
        {printerType, sn, company, indication, QLatin1Char('_') + indication, "import to profile"},
        profile);
}

TrelOutcome TrelPrinterPropertyManager::deleteProfileFromUserProperty(const QString &printerType,
                                                                      const QString &sn,
                                                                      const QString &profileName,
                                                                      const QString &,
                                                                      const QString &company)
{
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return read;
    if (!removeProfile(doc, printerType, sn, profileName, company))
        return noProfile(profileName);
    return saveUserFile(doc);
}

void TrelPrinterPropertyManager::clearProfileInUserMemory(const QString &type,
                                                          const QString &company)
{
    if (!m_userPrinterMap.contains(type))
        return;
    QDomDocument doc;
    if (!readUserFile(doc))
        return;
    // The same deletions as one call per profile, with one save at the end.
    bool removed = false;
    for (auto it = m_userPrinterMap.constFind(type);
         it != m_userPrinterMap.cend() && it.key() == type; ++it) {
        for (const Profile &profile : it.value().profiles)
            removed = removeProfile(doc, type, it.value().sn, profile.name, company) || removed;
    }
    // A failed save is noted, and the profiles are then still in the file.
    if (removed)
        (void)saveUserFile(doc);
}

TrelOutcome TrelPrinterPropertyManager::updateProfileName(const QString &printerType,
                                                          const QString &sn, const QString &oldName,
                                                          const QString &newName,
                                                          const QString &indication,
                                                          const QString &company)
{
    if (newName.isEmpty()) {
        qCDebug(lcTrelPrinter) << "update failed!!! because the profile name is empty!";
        return TrelOutcome::failure(QStringLiteral("a profile needs a name"));
    }
    if (const QString problem = TrelProfileCheck::textProblem(QStringLiteral("the name"), newName);
        !problem.isEmpty())
        return TrelOutcome::failure(problem);
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return read;
    const QDomElement list
        = makerFor(doc, printerType, sn, company, indication, true).firstChildElement();
    QDomElement profile = childByName(list, oldName);
    if (profile.isNull())
        return noProfile(oldName);
    if (oldName == newName)
        return nothingToChange();
    if (isBuiltInProfile(printerType, oldName))
        return builtInRefusal(oldName);
    if (isBuiltInProfile(printerType, newName))
        return builtInNameTaken(newName);
    if (listHoldsName(list, newName, profile)) {
        // Two profiles of one name: the later one could no longer be reached.
        qCDebug(lcTrelPrinter) << "update failed!!! because the profile name" << newName
                               << "is taken!";
        return TrelOutcome::failure(QStringLiteral("the profile name %1 is taken").arg(newName));
    }
    profile.setAttribute(tag(ProfileTag::PROFILE_NAME), newName);
    const TrelOutcome saved = saveUserFile(doc);
    if (saved)
        qCDebug(lcTrelPrinter) << "update profile name:" << oldName << "to" << newName
                               << " successfully";
    return saved;
}

TrelOutcome TrelPrinterPropertyManager::updateProfileModelType(
    const QString &printerType, const QString &sn, const QString &company,
    const QString &indication, const QString &profileName, const QString &modelType)
{
    using namespace ProfileTag;
    if (modelType.isEmpty()) {
        qCDebug(lcTrelPrinter) << "update failed!!! because the indication list is empty!";
        return TrelOutcome::failure(QStringLiteral("a profile needs an indication"));
    }
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return read;
    QDomElement profile = childByName(
        makerFor(doc, printerType, sn, company, indication, true).firstChildElement(), profileName);
    if (profile.isNull() || !profile.hasAttribute(tag(PROFILE_MODELTYPE)))
        return noProfile(profileName);
    bool changed = false;
    setAttributeIfDifferent(profile, tag(PROFILE_MODELTYPE), modelType, changed);
    if (!changed)
        return nothingToChange();
    const TrelOutcome saved = saveUserFile(doc);
    if (saved)
        qCDebug(lcTrelPrinter) << "update profile indications:" << profileName << " successfully";
    return saved;
}

TrelOutcome TrelPrinterPropertyManager::updateProfileLogoPath_v2(
    const QString &printerType, const QString &sn, const QString &indication,
    const QString &company, const QString &profileName, const QString &logoPath)
{
    using namespace ProfileTag;
    if (printerType.isNull() || sn.isNull())
        return noPrinter(printerType, sn);
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return read;
    const QDomElement list = makerFor(doc, printerType, sn, company, indication, true)
                                 .firstChildElement(tag(PROFILES));
    // Names may repeat across indications; the indication picks the profile.
    for (QDomElement profile = list.firstChildElement(); !profile.isNull();
         profile = profile.nextSiblingElement()) {
        if (profile.attribute(tag(PROFILE_NAME)) != profileName
            || !containsIndication(profile.attribute(tag(PROFILE_MODELTYPE)), indication))
            continue;
        bool changed = false;
        setAttributeIfDifferent(profile, tag(PROFILE_LOGOPATH), logoFileName(logoPath), changed);
        if (!changed)
            return nothingToChange();
        const TrelOutcome saved = saveUserFile(doc);
        if (saved)
            qCDebug(lcTrelPrinter) << "update profile logo:" << profileName << " successfully";
        return saved;
    }
    return noProfile(profileName);
}

TrelOutcome TrelPrinterPropertyManager::updateProfileVisiableInUserProperty(
    const QString &printerType, const QString &sn, const QString &company,
    const QString &profileName, bool visible)
{
    return updateVisibilityFlag({printerType, sn, company, profileName},
                                ProfileTag::PROFILE_VISIABLE, visible);
}

TrelOutcome TrelPrinterPropertyManager::updateVisibilityFlag(const ProfileAddress &profile,
                                                             const char *flag, bool visible)
{
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return read;
    if (const TrelOutcome set = setVisibilityFlag(doc, profile.printerType, profile.sn,
                                                  profile.company, profile.name, flag, visible);
        !set)
        return set;
    return saveUserFile(doc);
}

TrelOutcome TrelPrinterPropertyManager::updateProfileNewVisiableInUserProperty(
    const QString &printerType, const QString &sn, const QString &company,
    const QString &profileName, bool visible)
{
    return updateVisibilityFlag({printerType, sn, company, profileName},
                                ProfileTag::PROFILE_VISIABLE_NEW, visible);
}
