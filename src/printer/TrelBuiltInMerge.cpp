// Bringing the built-in printers into the user printer file, and the look at a
// first-version user file.

#include "printer/TrelPrinterEntries.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterLog.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/TrelConstants.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>

using namespace TrelPrinterEntries;

namespace {

using TrelPrinterEntries::tag;

// The logos copied into the settings folder, in this order.
const char *const BuiltInLogos[] = {
    "Stone.png",
    "Tan.png",
    "GrayV2.png",
    "tSGClear.png",
    "tDentalTray.png",
    "tDentalCast.png",
    "tDentalGingiva.png",
    "tDentalIDB.png",
    "tDentalClearAligner.png",
    "tDentalNightGuard.png",
    "tDentalcbA1.png",
    "tDentalcbA2.png",
    "tDentalcbA3.png",
    "DentureBase.png",
    "tDENTAL_ModelSand.png",
    "White.png",
    "LightGray.png",
};

// The built-in printer with a "Trel" manufacturer between it and its profiles.
QDomElement builtInPrinterCopy(QDomDocument &doc, const QDomElement &builtInPrinter)
{
    QDomElement printer = doc.importNode(builtInPrinter, true).toElement();
    const QDomElement profiles = printer.firstChildElement();
    printer.insertBefore(builtInManufacturerElement(doc, builtInPrinter.firstChildElement()),
                         profiles);
    if (!profiles.isNull())
        printer.removeChild(profiles);
    return printer;
}

void appendProfileCopies(QDomDocument &doc, QDomElement &list, const QDomElement &builtInList,
                         const QStringList &skipNames)
{
    for (QDomElement profile = builtInList.firstChildElement(); !profile.isNull();
         profile = profile.nextSiblingElement()) {
        if (!skipNames.contains(profile.attribute(tag(ProfileTag::PROFILE_NAME))))
            list.appendChild(copyProfileElement(doc, profile, ProfileCopy::NameAndSlice));
    }
}

// Merges the built-in Device of the same type into one user Device.
void mergeDevice(QDomDocument &doc, QDomElement &device, const QDomElement &builtInRoot)
{
    using namespace PrinterTag;
    const QDomElement builtInDevice = deviceByType(builtInRoot, device.attribute(tag(DEVICE_TYPE)));
    if (builtInDevice.isNull())
        return;
    const QDomElement builtInPrinter = builtInDevice.firstChildElement();

    if (!device.hasChildNodes()) {
        device.appendChild(builtInPrinterCopy(doc, builtInPrinter));
        return;
    }

    const QDomElement builtInList = builtInPrinter.firstChildElement();
    QStringList aliases;
    for (QDomElement printer = device.firstChildElement(); !printer.isNull();
         printer = printer.nextSiblingElement()) {
        aliases.append(printer.attribute(tag(PRINTER_ALIAS)));
        QDomElement first = printer.firstChildElement();
        QDomElement company = newCompanyElement(doc, QLatin1String(BuiltInManufacturer),
                                                QLatin1String(DefaultIndicationList));
        if (first.tagName() == QLatin1String(ProfileTag::PROFILES)) {
            // First layout: the user's profiles stay as they are, under "Trel".
            appendProfileCopies(doc, first, builtInList, childNames(first));
            printer.appendChild(company);
            company.appendChild(first);
        } else {
            QDomElement list = doc.createElement(tag(ProfileTag::PROFILES));
            appendProfileCopies(doc, list, builtInList, QStringList());
            company.appendChild(list);
            printer.appendChild(company);
        }
    }
    if (!aliases.contains(QLatin1String(PROFILE_VIRTUAL_PRINTERS)))
        device.appendChild(builtInPrinterCopy(doc, builtInPrinter));
}

} // namespace

TrelOutcome TrelPrinterPropertyManager::mergeBuiltInPrinters(QDomDocument &user)
{
    using namespace PrinterTag;
    QDomDocument builtIn;
    const TrelPrinterFile::Result read = TrelPrinterFile::readDocument(
        QLatin1String(TrelPrinterFile::BuiltInPrintersResource), builtIn);
    if (!read) {
        noteError(read.message);
        return read;
    }
    QDomElement root = user.documentElement();
    const QDomElement builtInRoot = builtIn.documentElement();
    for (QDomElement device = root.firstChildElement(); !device.isNull();
         device = device.nextSiblingElement())
        mergeDevice(user, device, builtInRoot);
    root.setAttribute(tag(DEVICES_SIGN), QStringLiteral("1"));
    return TrelOutcome::success();
}

TrelOutcome TrelPrinterPropertyManager::ReadConfigurePrinters()
{
    using namespace PrinterTag;
    QDomDocument user;
    if (const TrelOutcome read = readUserFile(user); !read)
        return read;
    QDomElement root = user.documentElement();
    if (root.attribute(tag(DEVICES_SIGN)) == QLatin1String("1"))
        return TrelOutcome::failure(QStringLiteral("the built-in printers are merged already"));

    if (const TrelOutcome merged = mergeBuiltInPrinters(user); !merged)
        return merged;

    // Unsaved, the file stays without the sign and the next call merges again.
    if (const TrelOutcome saved = saveUserFile(user); !saved)
        return saved;
    SyncUserProfile();
    copyBuiltInLogos();
    return TrelOutcome::success();
}

void TrelPrinterPropertyManager::copyBuiltInLogos()
{
    const QString folder = settingsFilePath(QLatin1String(LogoFolderName));
    QDir().mkdir(folder);
    for (const char *name : BuiltInLogos) {
        const QString target = folder + QLatin1Char('/') + QLatin1String(name);
        if (QFile::exists(target))
            continue;
        if (QFile::copy(QLatin1String(LogoResourceFolder) + QLatin1String(name), target)) {
            // Copies of resources are read-only; the user may replace them.
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
        } else {
            qCDebug(lcTrelPrinter) << "logo" << name << "could not be copied to" << folder;
        }
    }
}

void TrelPrinterPropertyManager::SyncUserProfile()
{
    using namespace PrinterTag;
    // Only read: a missing first-version file is not created.
    QDomDocument first;
    const TrelPrinterFile::Result readFirst = TrelPrinterFile::readDocument(
        settingsFilePath(QLatin1String(FirstVersionFileName)), first);
    if (!readFirst) {
        qCDebug(lcTrelPrinter).noquote() << "first-version check:" << readFirst.message;
        return;
    }
    QDomDocument current;
    if (!TrelPrinterFile::readDocument(TrelPrinterFile::userPrinterFilePath(), current))
        return;
    if (current.documentElement().attribute(tag(DEVICES_SYNC_VERSION)) == QLatin1String("1"))
        return;
    QDomDocument builtIn;
    if (!TrelPrinterFile::readDocument(QLatin1String(TrelPrinterFile::BuiltInPrintersResource),
                                       builtIn))
        return;

    QStringList firstTypes;
    const QDomElement firstRoot = first.documentElement();
    for (QDomElement device = firstRoot.firstChildElement(); !device.isNull();
         device = device.nextSiblingElement())
        firstTypes.append(device.attribute(tag(DEVICE_TYPE)));

    // One cursor over the current Devices for all first-version Devices.
    QDomElement cursor = current.documentElement().firstChildElement();
    for (QDomElement device = firstRoot.firstChildElement(); !device.isNull();
         device = device.nextSiblingElement()) {
        qCDebug(lcTrelPrinter) << "first-version types" << firstTypes << "device"
                               << device.attribute(tag(DEVICE_TYPE));
        for (; !cursor.isNull(); cursor = cursor.nextSiblingElement()) {
            const QString type = cursor.attribute(tag(DEVICE_TYPE));
            if (firstTypes.contains(type))
                qCDebug(lcTrelPrinter)
                    << "current device" << type << "also in the first-version file; first child"
                    << cursor.firstChildElement().tagName();
        }
    }
}
