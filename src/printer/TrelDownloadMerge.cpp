// The downloaded printer file: merging it into the user printer file by
// version, and reading its profiles into the server map.

#include "printer/TrelOutsideProfiles.h"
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

const char ServerLogo[] = "tDENTAL_ModelSand.png";

QString downloadedFilePath()
{
    return settingsFilePath(QLatin1String(DownloadedFileName));
}

// Digits and dots with no empty part: "10", "2.5.1".
bool isNumericVersion(const QString &version)
{
    if (version.isEmpty())
        return false;
    bool partHasDigit = false;
    for (const QChar c : version) {
        if (c == QLatin1Char('.')) {
            if (!partHasDigit)
                return false;
            partHasDigit = false;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            partHasDigit = true;
        } else {
            return false;
        }
    }
    return partHasDigit;
}

// Two digit runs as numbers of any length, so that no version overflows.
int compareDigits(QStringView a, QStringView b)
{
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// Part by part; a missing part counts as 0, so "1.0" equals "1".
int compareNumericVersions(const QString &a, const QString &b)
{
    const QList<QStringView> left = QStringView(a).split(QLatin1Char('.'));
    const QList<QStringView> right = QStringView(b).split(QLatin1Char('.'));
    const QStringView zero = u"0";
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        const int order = compareDigits(i < left.size() ? left.at(i) : zero,
                                        i < right.size() ? right.at(i) : zero);
        if (order != 0)
            return order;
    }
    return 0;
}

bool isLive(const QDomElement &maker)
{
    const QString deleted = maker.attribute(tag(PrinterTag::COMPANY_IS_DEL));
    return deleted.isEmpty() || deleted == QLatin1String("0");
}

QDomElement profileListOf(QDomDocument &doc, QDomElement &maker)
{
    QDomElement list = maker.firstChildElement(tag(ProfileTag::PROFILES));
    if (list.isNull()) {
        list = doc.createElement(tag(ProfileTag::PROFILES));
        maker.appendChild(list);
    }
    return list;
}

// Copies into list the downloaded manufacturer's profiles of this version whose
// names are not in names; a name the user holds keeps the user's profile.
void appendNewProfiles(QDomDocument &doc, QDomElement &list, const QDomElement &downloadedMaker,
                       const QString &version, QStringList &names, const QString &source)
{
    using namespace ProfileTag;
    const QDomElement downloadedList = downloadedMaker.firstChildElement(tag(PROFILES));
    for (QDomElement profile = downloadedList.firstChildElement(tag(PROFILE)); !profile.isNull();
         profile = profile.nextSiblingElement(tag(PROFILE))) {
        const QString name = profile.attribute(tag(PROFILE_NAME));
        if (names.contains(name) || profile.attribute(tag(PROFILE_VERSION)) != version)
            continue;
        const QString problem = TrelOutsideProfiles::profileProblem(profile, source);
        if (!problem.isEmpty()) {
            qCDebug(lcTrelPrinter).noquote() << "downloaded profile left out:" << problem;
            continue;
        }
        QDomElement copy = copyProfileElement(doc, profile, ProfileCopy::Full);
        copy.setAttribute(tag(PROFILE_VERSION), version);
        list.appendChild(copy);
        // A second profile of the name in the downloaded list would be unreachable.
        names.append(name);
    }
}

void mergePrinter(QDomDocument &doc, QDomElement &printer,
                  const QList<QDomElement> &downloadedPrinters, const QString &version,
                  const QString &source)
{
    using namespace PrinterTag;
    QStringList makers = childNames(printer);
    for (const QDomElement &downloaded : downloadedPrinters) {
        for (QDomElement maker = downloaded.firstChildElement(); !maker.isNull();
             maker = maker.nextSiblingElement()) {
            const QString name = maker.attribute(tag(COMPANY_NAME));
            // Deleted manufacturers of the maker's set do not come to life here.
            if (name.isEmpty() || !isLive(maker))
                continue;
            qCDebug(lcTrelPrinter) << "downloaded manufacturer" << name << "for printer"
                                   << printer.attribute(tag(PRINTER_SN));
            if (makers.contains(name)) {
                for (QDomElement own = printer.firstChildElement(); !own.isNull();
                     own = own.nextSiblingElement()) {
                    if (own.attribute(tag(COMPANY_NAME)) != name)
                        continue;
                    QDomElement list = profileListOf(doc, own);
                    QStringList names = childNames(list);
                    appendNewProfiles(doc, list, maker, version, names, source);
                }
            } else {
                QDomElement company
                    = newCompanyElement(doc, name, maker.attribute(tag(COMPANY_MODELTYPE)));
                QDomElement list = doc.createElement(tag(ProfileTag::PROFILES));
                company.appendChild(list);
                printer.appendChild(company);
                QStringList names;
                appendNewProfiles(doc, list, maker, version, names, source);
                makers.append(name);
            }
        }
    }
}

} // namespace

bool TrelPrinterPropertyManager::isNewerPrinterFileVersion(const QString &candidate,
                                                           const QString &current)
{
    if (candidate.isEmpty())
        return false;
    if (current.isEmpty())
        return true;
    if (isNumericVersion(candidate) && isNumericVersion(current))
        return compareNumericVersions(candidate, current) > 0;
    return QString::compare(current, candidate) < 0;
}

TrelOutcome TrelPrinterPropertyManager::ReadServerPrinters()
{
    using namespace PrinterTag;
    // The logo of a profile of the maker's set that the built-in set may lack.
    const QString logo = settingsFilePath(QLatin1String(LogoFolderName)) + QLatin1Char('/')
                         + QLatin1String(ServerLogo);
    if (!QFile::exists(logo)
        && QFile::copy(QLatin1String(LogoResourceFolder) + QLatin1String(ServerLogo), logo))
        QFile::setPermissions(logo, QFile::permissions(logo) | QFile::WriteOwner);

    const QString source = downloadedFilePath();
    QDomDocument server;
    const TrelPrinterFile::Result read = TrelPrinterFile::readDocument(source, server);
    if (!read) {
        qCDebug(lcTrelPrinter).noquote() << "no downloaded printer file to merge:" << read.message;
        return read;
    }
    if (const TrelPrinterFile::Result usable = TrelPrinterFile::checkDownloadedTree(server, source);
        !usable) {
        qCDebug(lcTrelPrinter).noquote() << "printer store:" << usable.message;
        return usable;
    }
    const QDomElement serverRoot = server.documentElement();
    const QString serverVersion = serverRoot.attribute(tag(DEVICES_VERSION));

    QDomDocument user;
    if (const TrelOutcome readUser = readUserFile(user); !readUser)
        return readUser;
    QDomElement root = user.documentElement();
    const QString userVersion = root.attribute(tag(DEVICES_VERSION));
    qCDebug(lcTrelPrinter) << "printer file versions: user" << userVersion << "downloaded"
                           << serverVersion;
    if (!isNewerPrinterFileVersion(serverVersion, userVersion))
        return TrelOutcome::failure(
            QStringLiteral("the downloaded printer file (version %1) is not newer than the "
                           "user's (version %2)")
                .arg(serverVersion, userVersion));

    for (QDomElement device = root.firstChildElement(); !device.isNull();
         device = device.nextSiblingElement()) {
        const QString type = device.attribute(tag(DEVICE_TYPE));
        // Only the first printer of each downloaded Device is a source.
        QList<QDomElement> downloadedPrinters;
        for (QDomElement from = serverRoot.firstChildElement(); !from.isNull();
             from = from.nextSiblingElement()) {
            const QDomElement printer = from.firstChildElement();
            if (from.attribute(tag(DEVICE_TYPE)) == type && !printer.isNull())
                downloadedPrinters.append(printer);
        }

        if (device.firstChildElement().isNull()) {
            // A type without printers takes the downloaded printer whole, every version.
            for (const QDomElement &printer : downloadedPrinters) {
                QDomElement copy = user.importNode(printer, true).toElement();
                TrelOutsideProfiles::cleanTree(copy, source);
                device.appendChild(copy);
            }
            continue;
        }
        for (QDomElement printer = device.firstChildElement(); !printer.isNull();
             printer = printer.nextSiblingElement())
            mergePrinter(user, printer, downloadedPrinters, serverVersion, source);
    }

    root.setAttribute(tag(DEVICES_VERSION), serverVersion);
    return saveUserFile(user);
}

void TrelPrinterPropertyManager::ReadServerProfiles(const QString &type, const QString &sn,
                                                    const QString &company)
{
    const TrelResult<PrinterMap> read
        = parsePrinterServerConfig(downloadedFilePath(), type, sn, company);
    m_serverPrinterMap = read.value;
    if (!read)
        qCDebug(lcTrelPrinter).noquote() << "server profiles:" << read.message;
}

TrelResult<TrelPrinterPropertyManager::PrinterMap>
TrelPrinterPropertyManager::parsePrinterServerConfig(const QString &fileName, const QString &type,
                                                     const QString &, const QString &company) const
{
    using namespace PrinterTag;
    PrinterMap result;
    QDomDocument doc;
    TrelPrinterFile::Result read = TrelPrinterFile::readDocument(fileName, doc);
    if (read)
        read = TrelPrinterFile::checkDownloadedTree(doc, fileName);
    if (!read)
        return TrelResult<PrinterMap>::failure(read.message);
    const QDomElement root = doc.documentElement();

    const auto readProfiles = [&](const QDomElement &list) {
        QList<Profile> profiles;
        for (QDomElement element = list.firstChildElement(); !element.isNull();
             element = element.nextSiblingElement()) {
            Profile profile;
            if (element.tagName() != tag(ProfileTag::PROFILE))
                continue;
            const QString problem = TrelOutsideProfiles::profileProblem(element, fileName);
            if (!problem.isEmpty()) {
                qCDebug(lcTrelPrinter).noquote() << "downloaded profile left out:" << problem;
                continue;
            }
            parseProfile(element, profile);
            profile.logoPath = logoFileName(profile.logoPath);
            profiles.append(profile);
        }
        return profiles;
    };

    for (QDomElement device = root.firstChildElement(); !device.isNull();
         device = device.nextSiblingElement()) {
        if (device.attribute(tag(DEVICE_TYPE)) != type)
            continue;
        for (QDomElement printer = device.firstChildElement(); !printer.isNull();
             printer = printer.nextSiblingElement()) {
            TrelPrinterProperty record;
            record.sn = printer.attribute(tag(PRINTER_SN), QStringLiteral(""));
            record.ip = printer.attribute(tag(PRINTER_IP), QStringLiteral(""));
            record.alias = printer.attribute(tag(PRINTER_ALIAS), QStringLiteral(""));
            for (QDomElement maker = printer.firstChildElement(); !maker.isNull();
                 maker = maker.nextSiblingElement()) {
                if (maker.attribute(tag(COMPANY_NAME)) != company)
                    continue;
                record.companies = parseCompany(printer);
                record.manufacturer = company;
                for (QDomElement list = maker.firstChildElement(tag(ProfileTag::PROFILES));
                     !list.isNull(); list = list.nextSiblingElement(tag(ProfileTag::PROFILES)))
                    record.profiles = readProfiles(list);
            }
            result.insert(type, record);
        }
    }
    return TrelResult<PrinterMap>::success(result);
}
