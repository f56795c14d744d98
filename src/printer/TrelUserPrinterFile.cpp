// Edits of the printer and manufacturer entries of the user printer file.

#include "printer/TrelPrinterEntries.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterLog.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileCheck.h"
#include "scene/TrelConstants.h"

#include <QDebug>
#include <QDomDocument>
#include <QFileInfo>

#include <cmath>

using namespace TrelPrinterEntries;

namespace {

using TrelPrinterEntries::tag;

// The downloaded printer's manufacturers and their profiles, copied under printer.
void copyDownloadedManufacturers(QDomDocument &doc, QDomElement &printer, const QDomElement &source)
{
    using namespace PrinterTag;
    // Every child element of the source counts as a manufacturer, and their order in the file is
    // kept.
    for (QDomElement maker = source.firstChildElement(); !maker.isNull();
         maker = maker.nextSiblingElement()) {
        // The mark is not copied, so a deleted manufacturer would come back to life.
        const QString deleted = maker.attribute(tag(COMPANY_IS_DEL));
        // A missing mark and "0" both mean that the manufacturer is live. With anything else, such
        // as "1", it is skipped together with all its profiles.
        if (!deleted.isEmpty() && deleted != QLatin1String("0"))
            continue;
        // The elements are rebuilt because the source belongs to another document. Only name and
        // indication list are carried over; other attributes of the manufacturer stay behind.
        QDomElement company = doc.createElement(maker.tagName());
        company.setAttribute(tag(COMPANY_NAME), maker.attribute(tag(COMPANY_NAME)));
        company.setAttribute(tag(COMPANY_MODELTYPE), maker.attribute(tag(COMPANY_MODELTYPE)));
        QDomElement list = doc.createElement(tag(ProfileTag::PROFILES));
        company.appendChild(list);
        printer.appendChild(company);

        // The first child is read as the list whatever its tag, while the copy always gets a
        // "Profiles" element. A manufacturer without a list thus ends up with an empty one, which
        // is why the caller checks the copied result for profiles.
        const QDomElement sourceList = maker.firstChildElement();
        for (QDomElement profile = sourceList.firstChildElement(); !profile.isNull();
             profile = profile.nextSiblingElement())
            list.appendChild(copyProfileElement(doc, profile, ProfileCopy::Full));
        qCDebug(lcTrelPrinter) << "add printer in printer:" << printer.attribute(tag(PRINTER_SN));
    }
}

// The "Profiles" element of the built-in printer of the type; null when the type
// is not built in or its built-in printer holds no profile.
QDomElement builtInProfilesOf(const QDomDocument &builtIn, const QString &type)
{
    // Goes down by position: the type's Device, its first child as the printer, and that one's
    // first child as the list. Null elements pass through the chain, so an unknown type needs no
    // test of its own and fails the tag check below.
    const QDomElement profiles
        = deviceByType(builtIn.documentElement(), type).firstChildElement().firstChildElement();
    if (profiles.tagName() != QLatin1String(ProfileTag::PROFILES)
        || profiles.firstChildElement(tag(ProfileTag::PROFILE)).isNull())
        return {};
    return profiles;
}

// Whether the first printer of the type's Device in a downloaded file holds a profile.
bool holdsProfilesOfType(const QDomDocument &downloaded, const QString &type)
{
    // The null test comes first because addPrinter2UserProperty clears the document after a failed
    // read; an unreadable download then simply counts as having no profiles.
    return !downloaded.isNull()
           && holdsProfiles(deviceByType(downloaded.documentElement(), type).firstChildElement());
}

// A failed read is logged but not returned. The callers go on with an empty document, in which no
// type has built-in profiles, and so treat the printer like one of an unknown type.
QDomDocument readBuiltInPrinters()
{
    QDomDocument builtIn;
    if (const TrelPrinterFile::Result read = TrelPrinterFile::readDocument(
            QLatin1String(TrelPrinterFile::BuiltInPrintersResource), builtIn);
        !read)
        qCDebug(lcTrelPrinter).noquote() << "built-in printers not read:" << read.message;
    return builtIn;
}

} // namespace

// The way in for the methods that work on the user printer file. It records a read error through
// noteError before returning it, so callers only have to pass the failure on. The outcome must be
// checked before doc is used.
TrelOutcome TrelPrinterPropertyManager::readUserFile(QDomDocument &doc)
{
    const TrelPrinterFile::Result read
        = TrelPrinterFile::readDocument(TrelPrinterFile::userPrinterFilePath(), doc);
    if (!read)
        noteError(read.message);
    return read;
}

// Writes the complete document to the path readUserFile reads from. Whatever a caller changed in
// doc since reading goes into the file, so an edit that is to be abandoned must return before this
// call.
TrelOutcome TrelPrinterPropertyManager::saveUserFile(const QDomDocument &doc)
{
    const TrelPrinterFile::Result saved
        = TrelPrinterFile::saveDocument(doc, TrelPrinterFile::userPrinterFilePath());
    if (!saved)
        noteError(saved.message);
    return saved;
}

// Compares the stored size data of a printer type with the given ones. A type that is not stored
// is a successful answer, Absent; the only failure is an unreadable file.
TrelResult<TrelStoredMatch>
TrelPrinterPropertyManager::comparePrinterTypeInUserProperty(const TrelPrinterProperty &property)
{
    using namespace PrinterTag;
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return TrelResult<TrelStoredMatch>::failure(read.message);
    const TrelPrinterProperty::PrinterType &type = property.printerType;
    const QDomElement device = taggedDeviceByType(doc.documentElement(), type.type);
    if (device.isNull())
        return TrelResult<TrelStoredMatch>::success(TrelStoredMatch::Absent);

    const int width = readInteger(device.attribute(tag(DEVICE_WIDTH)));
    const int height = readInteger(device.attribute(tag(DEVICE_HEIGHT)));
    const int z = readInteger(device.attribute(tag(DEVICE_Z)));
    const float pixelSize = readNumber(device.attribute(tag(DEVICE_PIXEL_SIZE)));
    // Width, height and z are integers and must be equal. The pixel size was read back from text,
    // so a deviation below 1e-6 is accepted: 0.05 against 0.047 differs by 0.003 and yields
    // Different.
    const bool same = width == type.width && height == type.height && z == type.z
                      && std::fabs(double(pixelSize) - double(type.pixel_size)) < 1e-6;
    return TrelResult<TrelStoredMatch>::success(same ? TrelStoredMatch::Same
                                                     : TrelStoredMatch::Different);
}

// Stores a printer type with no printers below it yet. A type that is already present is refused,
// not updated.
TrelOutcome TrelPrinterPropertyManager::addDevice2UserProperty(const TrelPrinterProperty &property)
{
    // The type names a settings group and comes from project files too.
    if (const QString problem = TrelProfileCheck::pathNameProblem(QStringLiteral("printer type"),
                                                                  property.printerType.type);
        !problem.isEmpty())
        return TrelOutcome::failure(problem);
    QDomDocument doc;
    // Only a missing file leads to a new document. One that exists but cannot be read is a
    // failure, since starting afresh would overwrite the user's printers on save.
    if (!QFileInfo::exists(TrelPrinterFile::userPrinterFilePath()))
        doc = TrelPrinterFile::newDocument();
    else if (const TrelOutcome read = readUserFile(doc); !read)
        return read;
    if (containsDeviceElement(doc, property.printerType.type))
        return TrelOutcome::failure(
            QStringLiteral("the printer type %1 is stored already").arg(property.printerType.type));
    doc.documentElement().appendChild(newDeviceElement(doc, property.printerType));
    return saveUserFile(doc);
}

// Removes the type with everything below it: all its printers, their manufacturers and their
// profiles.
TrelOutcome TrelPrinterPropertyManager::deleteDeviceFromUserProperty(const QString &type)
{
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return read;
    QDomElement root = doc.documentElement();
    bool removed = false;
    // The search starts again from the root each time, because a removed element no longer has
    // siblings to continue from. Each round removes one Device, so the loop ends, and entries
    // stored twice for a type all go.
    for (QDomElement device = taggedDeviceByType(root, type); !device.isNull();
         device = taggedDeviceByType(root, type)) {
        root.removeChild(device);
        removed = true;
    }
    // Nothing matched, so the document is unchanged and the file is not rewritten.
    if (!removed)
        return TrelOutcome::failure(QStringLiteral("no printer type %1 is stored").arg(type));
    return saveUserFile(doc);
}

// Removes a single printer. Its Device stays in the file even when this was the last printer of
// the type.
TrelOutcome TrelPrinterPropertyManager::deleteDeviceFromUserProperty(const QString &type,
                                                                     const QString &sn)
{
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return read;
    QDomElement device = deviceByType(doc.documentElement(), type);
    if (device.isNull()) {
        qCDebug(lcTrelPrinter) << "update failed!!! because the printer is not found!";
        return TrelOutcome::failure(QStringLiteral("no printer type %1 is stored").arg(type));
    }
    const QDomElement printer = printerBySn(device, sn);
    if (printer.isNull())
        return noPrinter(type, sn);
    device.removeChild(printer);
    return saveUserFile(doc);
}

// Updates address and alias of a stored printer. The entry is found by the sn argument; the serial
// number inside property must be filled in but is not written to the entry.
TrelOutcome
TrelPrinterPropertyManager::updatePrinterUserProperty(const TrelPrinterProperty &property,
                                                      const QString &sn)
{
    using namespace PrinterTag;
    if (property.sn.isEmpty() || property.ip.isEmpty())
        return TrelOutcome::failure(
            QStringLiteral("a printer without serial number or address is not stored"));
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return read;
    const QDomElement device = deviceByType(doc.documentElement(), property.printerType.type);
    QDomElement printer = printerBySn(device, sn);
    if (printer.isNull())
        return noPrinter(property.printerType.type, sn);

    bool changed = false;
    setAttributeIfDifferent(printer, tag(PRINTER_IP), property.ip, changed);
    setAttributeIfDifferent(printer, tag(PRINTER_ALIAS), property.alias, changed);
    qCDebug(lcTrelPrinter) << "update printer in printer:" << property.printerType.type
                           << " successfully666" << property.sn;
    // Equal address and alias leave the file untouched, and the caller learns this from the
    // nothingToChange outcome.
    if (!changed)
        return nothingToChange();
    return saveUserFile(doc);
}

// Adds a printer, or refreshes the stored one with the same serial number. The steps work on the
// document in memory, and each failure before the save leaves the file as it was, including a
// Device created on the way. The result tells the caller whether a printer was added or updated.
TrelResult<TrelPrinterAdded>
TrelPrinterPropertyManager::addPrinter2UserProperty(const TrelPrinterProperty &property)
{
    using namespace PrinterTag;
    using Added = TrelResult<TrelPrinterAdded>;
    if (property.sn.isEmpty() || property.ip.isEmpty())
        return Added::failure(
            QStringLiteral("a printer without serial number or address is not stored"));
    const QString &type = property.printerType.type;

    // Device, printer and profiles go into the file in one save.
    QDomDocument doc;
    // As in addDevice2UserProperty, an unreadable file stops the call and only a missing one is
    // started anew.
    if (!QFileInfo::exists(TrelPrinterFile::userPrinterFilePath()))
        doc = TrelPrinterFile::newDocument();
    else if (const TrelOutcome read = readUserFile(doc); !read)
        return Added::failure(read.message);
    QDomElement root = doc.documentElement();
    // Both branches below need a Device, so a type seen for the first time gets one before the
    // printer is looked up.
    if (!containsDeviceElement(doc, type))
        root.appendChild(newDeviceElement(doc, property.printerType));
    QDomElement device = deviceByType(root, type);
    // The lookup is tested although a Device was just ensured: the first check takes the whole
    // document, this one starts at the root, and a printer may not be appended to a null element.
    if (device.isNull()) {
        qCDebug(lcTrelPrinter) << "add printer failed: no Device of" << type << "below the root";
        return Added::failure(QStringLiteral("no Device of %1 below the root").arg(type));
    }

    // Without a readable downloaded file, or one that lists nothing for the type,
    // the printer takes the built-in profiles of its type, as its virtual printer
    // has them; a later merge of a downloaded file brings the other manufacturers.
    QDomDocument downloaded;
    if (const TrelPrinterFile::Result read = TrelPrinterFile::readDocument(
            settingsFilePath(QLatin1String(DownloadedFileName)), downloaded);
        !read) {
        qCDebug(lcTrelPrinter).noquote() << "downloaded printers not read:" << read.message;
        // Clearing makes the document null, so nothing a failed parse may have left behind can be
        // taken for downloaded profiles.
        downloaded.clear();
    }
    // Read for both cases below, an already stored printer without manufacturers and a new one.
    // The document is kept in a local variable because builtInProfiles refers to nodes inside it.
    const QDomDocument builtIn = readBuiltInPrinters();
    const QDomElement builtInProfiles = builtInProfilesOf(builtIn, type);

    // The serial number alone decides between refreshing and adding, within the given type.
    QDomElement printer = printerBySn(device, property.sn);
    if (!printer.isNull()) {
        bool changed = false;
        setAttributeIfDifferent(printer, tag(PRINTER_IP), property.ip, changed);
        setAttributeIfDifferent(printer, tag(PRINTER_ALIAS), property.alias, changed);
        // A printer stored without any manufacturer (as earlier versions added
        // one) takes them now; one that has manufacturers keeps them as they are.
        if (printer.firstChildElement().isNull() && !builtInProfiles.isNull()) {
            printer.appendChild(builtInManufacturerElement(doc, builtInProfiles));
            changed = true;
        }
        qCDebug(lcTrelPrinter) << "add printer in printer:" << type << " successfully666"
                               << property.sn;
        // Adding a known printer again with the same data is still a success and reports Updated,
        // but it does not write the file.
        if (changed) {
            if (const TrelOutcome saved = saveUserFile(doc); !saved)
                return Added::failure(saved.message);
        }
        return Added::success(TrelPrinterAdded::Updated);
    }

    // A printer that neither file gives profiles for would stand in the lists with
    // nothing to slice with: it is not written.
    if (!holdsProfilesOfType(downloaded, type) && builtInProfiles.isNull())
        return Added::failure(
            QStringLiteral("no profiles are known for the printer type %1").arg(type));

    // Created only after it is certain that one of the two sources has profiles for the type.
    printer = doc.createElement(tag(PRINTER));
    printer.setAttribute(tag(PRINTER_IP), property.ip);
    printer.setAttribute(tag(PRINTER_SN), property.sn);
    printer.setAttribute(tag(PRINTER_ALIAS), property.alias);
    device.appendChild(printer);
    qCDebug(lcTrelPrinter) << "add printer in printer:" << type << " successfully";

    // The downloaded file takes precedence, and the first printer it lists for the type serves as
    // the pattern for the new one.
    if (holdsProfilesOfType(downloaded, type))
        copyDownloadedManufacturers(
            doc, printer, deviceByType(downloaded.documentElement(), type).firstChildElement());
    // Tests the copied result, not the source. The copy leaves out manufacturers marked as
    // deleted, so a printer can still be without profiles here; the built-in ones then fill the
    // gap.
    if (!holdsProfiles(printer) && !builtInProfiles.isNull()) {
        qCDebug(lcTrelPrinter).noquote() << "printer added with the built-in profiles of" << type;
        printer.appendChild(builtInManufacturerElement(doc, builtInProfiles));
    }
    if (const TrelOutcome saved = saveUserFile(doc); !saved)
        return Added::failure(saved.message);
    return Added::success(TrelPrinterAdded::Added);
}

// Checks every entry of the user printer file and returns those that cannot be used. It is not
// read-only: an entry that the built-in profiles can complete is repaired and saved, and does not
// appear in the returned list.
TrelResult<QList<TrelPrinterEntryProblem>> TrelPrinterPropertyManager::reviewUserPrinterEntries()
{
    using namespace PrinterTag;
    using Review = TrelResult<QList<TrelPrinterEntryProblem>>;
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return Review::failure(read.message);
    const QDomDocument builtIn = readBuiltInPrinters();
    QList<TrelPrinterEntryProblem> problems;
    // The repairs are collected and written in one save after the walk, however many entries
    // needed one.
    bool healed = false;
    const auto problem = [&problems](TrelPrinterEntryProblem::Kind kind, const QString &type,
                                     const QDomElement &entry) {
        // Serial number and alias can be empty for a broken entry, so the line number from parsing
        // is given as well to make the entry findable in the file.
        problems.append({kind, type, entry.attribute(tag(PRINTER_SN)),
                         entry.attribute(tag(PRINTER_ALIAS)), entry.lineNumber()});
    };
    for (QDomElement device = doc.documentElement().firstChildElement(tag(DEVICE));
         !device.isNull(); device = device.nextSiblingElement(tag(DEVICE))) {
        const QString type = device.attribute(tag(DEVICE_TYPE));
        // Here every child is visited, not only those tagged as printers, so that foreign elements
        // inside a Device are reported and not silently passed over.
        for (QDomElement entry = device.firstChildElement(); !entry.isNull();
             entry = entry.nextSiblingElement()) {
            // This test comes first because the later ones rely on a type to look up. An entry is
            // broken if it has another tag, stands under a Device without a type, or lacks a
            // serial number.
            if (entry.tagName() != QLatin1String(PRINTER) || type.isEmpty()
                || entry.attribute(tag(PRINTER_SN)).isEmpty()) {
                problem(TrelPrinterEntryProblem::Broken, type, entry);
                continue;
            }
            // One profile is enough for an entry to count as usable; the built-in data are
            // consulted only for the rest.
            if (holdsProfiles(entry))
                continue;
            const QDomElement profiles = builtInProfilesOf(builtIn, type);
            if (entry.firstChildElement().isNull() && !profiles.isNull()) {
                // Only an added printer stands without any manufacturer: the lists
                // never let the last one go.
                entry.appendChild(builtInManufacturerElement(doc, profiles));
                // The addition goes below the entry and not beside it, so the walk over the
                // siblings is not disturbed.
                healed = true;
                continue;
            }
            // Reached by entries that hold manufacturers but no profiles, and by those whose type
            // has no built-in profiles. A type known to the program is reported as NoProfiles, any
            // other as UnknownType.
            problem(containsPrinterTypeInDefaultMemory(type) ? TrelPrinterEntryProblem::NoProfiles
                                                             : TrelPrinterEntryProblem::UnknownType,
                    type, entry);
        }
    }
    // If the repairs cannot be saved, the whole review fails and the collected problems are not
    // returned, since the file no longer matches what was just worked out.
    if (healed) {
        if (const TrelOutcome saved = saveUserFile(doc); !saved)
            return Review::failure(saved.message);
    }
    return Review::success(problems);
}

// Adds a manufacturer without taking over any profiles from company; only its name is used. The
// entry starts with the default list of indications.
TrelOutcome TrelPrinterPropertyManager::addCompany2UserProperty(const QString &type,
                                                                const QString &sn,
                                                                const Company &company,
                                                                const QString &)
{
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return read;
    QDomElement printer = printerBySn(deviceByType(doc.documentElement(), type), sn);
    if (printer.isNull())
        return noPrinter(type, sn);
    // The name is the key by which a manufacturer is later found, so it may occur only once per
    // printer. The same name under another printer is no obstacle.
    if (!childByName(printer, company.name).isNull())
        return TrelOutcome::failure(
            QStringLiteral("the manufacturer %1 is stored already").arg(company.name));
    printer.appendChild(newCompanyElement(doc, company.name, QLatin1String(DefaultIndicationList)));
    const TrelOutcome saved = saveUserFile(doc);
    if (saved)
        qCDebug(lcTrelPrinter) << "add company:" << company.name << " in printer:" << type
                               << " successfully";
    return saved;
}

// Renames a manufacturer: oldName finds the entry, and company supplies the new name. Nothing else
// of company is stored, and the profiles below the entry stay in place.
TrelOutcome TrelPrinterPropertyManager::updateCompanyInUserProperty(const QString &type,
                                                                    const QString &sn,
                                                                    const QString &oldName,
                                                                    const Company &company)
{
    // An entry with an empty name could no longer be addressed properly by the methods that search
    // by name, so this is refused before the file is read.
    if (company.name.isEmpty()) {
        qCDebug(lcTrelPrinter) << "update failed!!! because the profile name is empty!";
        return TrelOutcome::failure(QStringLiteral("a manufacturer needs a name"));
    }
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return read;
    const QDomElement device = deviceByType(doc.documentElement(), type);
    if (device.isNull()) {
        qCDebug(lcTrelPrinter) << "update failed!!! because the printer is not found!";
        return TrelOutcome::failure(QStringLiteral("no printer type %1 is stored").arg(type));
    }
    // A missing printer is not reported separately; it shows up as a manufacturer that was not
    // found.
    QDomElement maker = childByName(printerBySn(device, sn), oldName);
    if (maker.isNull()) {
        qCDebug(lcTrelPrinter) << "update failed!!! because the printers " << oldName
                               << " is not found!";
        return noManufacturer(oldName);
    }
    bool changed = false;
    setAttributeIfDifferent(maker, tag(PrinterTag::COMPANY_NAME), company.name, changed);
    // Renaming to the current name ends here without a save.
    if (!changed)
        return nothingToChange();
    const TrelOutcome saved = saveUserFile(doc);
    if (saved)
        qCDebug(lcTrelPrinter) << "update company:" << company.name << " in printer:" << type
                               << " successfully";
    return saved;
}

// Removes one manufacturer together with its profiles. The Printer entry stays in the file.
TrelOutcome TrelPrinterPropertyManager::deleteCompanyFromUserProperty(const QString &type,
                                                                      const QString &sn,
                                                                      const QString &,
                                                                      const QString &name)
{
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return read;
    const QDomElement device = deviceByType(doc.documentElement(), type);
    // A printer of that serial without the manufacturer passes the search on.
    for (QDomElement printer = device.firstChildElement(tag(PrinterTag::PRINTER));
         !printer.isNull(); printer = printer.nextSiblingElement(tag(PrinterTag::PRINTER))) {
        if (printer.attribute(tag(PrinterTag::PRINTER_SN)) != sn)
            continue;
        const QDomElement maker = childByName(printer, name);
        if (!maker.isNull()) {
            // Returns right after the first removal, so a further entry with the same serial
            // number and manufacturer is kept.
            printer.removeChild(maker);
            return saveUserFile(doc);
        }
    }
    qCDebug(lcTrelPrinter) << "delete company failed!!! because the printers profile is not found!";
    // Stands for every kind of miss: for an unknown type the Device is null and the loop does not
    // run, and for an unknown serial number no entry passes the test.
    return noManufacturer(name);
}
