// The manufacturer exchange file ("*.mcfg"): export of one manufacturer with
// its profiles, and its merge into a printer of the user printer file.

#include "printer/TrelProfileExchange.h"

#include "printer/TrelOutsideProfiles.h"
#include "printer/TrelPrinterEntries.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileElements.h"
#include "scene/TrelConstants.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>

using namespace TrelPrinterEntries;

namespace {

QString tag(const char *name)
{
    return QLatin1String(name);
}

// The support values an import copies, as text.
const char *const ImportedSupports[] = {
    ProfileTag::PROFILE_SUPPORTS_LIFT_HEIGHT,     ProfileTag::PROFILE_SUPPORTS_SPACING,
    ProfileTag::PROFILE_SUPPORTS_DIAMETER,        ProfileTag::PROFILE_SUPPORTS_HEAD_LENGTH,
    ProfileTag::PROFILE_SUPPORTS_TOUCHPOINT_SIZE, ProfileTag::PROFILE_SUPPORTS_HEAD_TYPE,
    ProfileTag::PROFILE_SUPPORTS_BASE_TYPE,
};

// A clashing profile takes the file's slice and support texts. The values go
// into its first "Supports", so that every reader sees the same ones.
void replaceValues(QDomDocument &doc, QDomElement &target, const QDomElement &incoming,
                   bool &changed)
{
    using namespace ProfileTag;
    QDomElement slice = TrelProfileElements::sliceOf(doc, target, changed);
    const QDomElement from = incoming.firstChildElement(tag(PROFILE_SLICE));
    for (const QString &name : sliceAttributeNames())
        setAttributeIfDifferent(slice, name, from.attribute(name), changed);

    for (QDomElement values = incoming.firstChildElement(tag(PROFILE_SUPPORTS)); !values.isNull();
         values = values.nextSiblingElement(tag(PROFILE_SUPPORTS))) {
        QDomElement supports = target.firstChildElement(tag(PROFILE_SUPPORTS));
        if (supports.isNull()) {
            supports = doc.createElement(tag(PROFILE_SUPPORTS));
            target.appendChild(supports);
            changed = true;
        }
        for (const char *name : ImportedSupports)
            setAttributeIfDifferent(supports, tag(name), values.attribute(tag(name)), changed);
    }
}

} // namespace

TrelOutcome TrelPrinterPropertyManager::exportManufacturer(const QString &path, const QString &name,
                                                           const QString &modelType,
                                                           const QList<Profile> &profiles)
{
    using namespace ProfileTag;
    QDomDocument doc = TrelPrinterFile::newDocument();
    QDomElement root = doc.createElement(tag(PrinterTag::PRINTER));
    doc.replaceChild(root, doc.documentElement());
    QDomElement company = newCompanyElement(doc, name, modelType.isEmpty() ? QString() : modelType);
    QDomElement list = doc.createElement(tag(PROFILES));
    company.appendChild(list);
    root.appendChild(company);

    for (const Profile &profile : profiles) {
        QDomElement element = doc.createElement(tag(PROFILE));
        element.setAttribute(tag(PROFILE_NAME), profile.name);
        element.setAttribute(tag(PROFILE_MODELTYPE), profile.modelType);
        element.setAttribute(tag(PROFILE_LOGOPATH), profile.logoPath);
        element.setAttribute(tag(PROFILE_MATERIAL), profile.material);
        element.setAttribute(tag(PROFILE_APPLICATION), profile.application);
        element.appendChild(TrelExchangeFiles::sliceElement(doc, profile.slice));
        if (profile.supports._Spacing != 0.0f)
            element.appendChild(TrelExchangeFiles::supportsElement(doc, profile.supports));
        list.appendChild(element);
    }
    return TrelPrinterFile::saveDocument(doc, path);
}

TrelImportResult TrelPrinterPropertyManager::importCompany(const QString &path,
                                                           const QString &printerType,
                                                           const QString &sn, const QString &,
                                                           const QString &, const QString &mode)
{
    using namespace PrinterTag;
    using namespace ProfileTag;
    using TrelExchangeFiles::ModeDefault;
    using TrelExchangeFiles::ModeRepeat;
    using TrelExchangeFiles::ModeReplace;

    if (path.isEmpty())
        return TrelImportResult::failure(QStringLiteral("no manufacturer file given"));
    const QString where = QDir::toNativeSeparators(path);
    QDomDocument exchange;
    const TrelPrinterFile::Result read = TrelPrinterFile::readDocument(path, exchange);
    if (!read)
        return TrelImportResult::failure(read.message);
    const QDomElement root = exchange.documentElement();
    if (root.tagName() != tag(PRINTER))
        return TrelImportResult::failure(
            QStringLiteral("%1: root element \"%2\" where \"%3\" was expected")
                .arg(where, root.tagName(), tag(PRINTER)));

    QList<QDomElement> makers;
    for (QDomElement child = root.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() != tag(COMPANY))
            return TrelImportResult::failure(
                QStringLiteral("%1:%2: element \"%3\" where a \"%4\" was expected")
                    .arg(where)
                    .arg(child.lineNumber())
                    .arg(child.tagName(), tag(COMPANY)));
        makers.append(child);
    }
    if (makers.isEmpty())
        return TrelImportResult::failure(
            QStringLiteral("%1: the manufacturer file holds no manufacturer").arg(where));
    if (makers.size() > 1)
        qDebug().noquote() << where << ": only the first of" << makers.size()
                           << "manufacturers is imported";
    const QDomElement source = makers.first();
    const QString name = source.attribute(tag(COMPANY_NAME));
    const QString modelType = source.attribute(tag(COMPANY_MODELTYPE));
    if (name.isEmpty())
        return TrelImportResult::failure(QStringLiteral("%1:%2: manufacturer without a name")
                                             .arg(where)
                                             .arg(source.lineNumber()));

    TrelImportResult result;
    QList<QDomElement> incoming;
    const QDomElement sourceList = source.firstChildElement();
    for (QDomElement profile = sourceList.firstChildElement(tag(PROFILE)); !profile.isNull();
         profile = profile.nextSiblingElement(tag(PROFILE))) {
        const QString problem = TrelOutsideProfiles::profileProblem(profile, path);
        if (problem.isEmpty()) {
            incoming.append(profile);
        } else {
            qDebug().noquote() << "imported profile left out:" << problem;
            ++result.skipped;
        }
    }

    QDomDocument user;
    if (const TrelOutcome read = readUserFile(user); !read)
        return TrelImportResult::failure(read.message);
    QList<QDomElement> printers;
    for (QDomElement device = user.documentElement().firstChildElement(); !device.isNull();
         device = device.nextSiblingElement()) {
        if (device.attribute(tag(DEVICE_TYPE)) != printerType)
            continue;
        for (QDomElement printer = device.firstChildElement(); !printer.isNull();
             printer = printer.nextSiblingElement()) {
            if (printer.attribute(tag(PRINTER_SN)) == sn)
                printers.append(printer);
        }
    }
    if (printers.isEmpty())
        return TrelImportResult::failure(
            QStringLiteral("%1: no printer of type \"%2\" with serial number \"%3\"")
                .arg(QDir::toNativeSeparators(TrelPrinterFile::userPrinterFilePath()), printerType,
                     sn));

    bool changed = false;
    for (QDomElement &printer : printers) {
        bool present = false;
        for (QDomElement own = printer.firstChildElement(); !own.isNull();
             own = own.nextSiblingElement()) {
            if (own.attribute(tag(COMPANY_NAME)) != name)
                continue;
            present = true;
            if (mode == QLatin1String(ModeDefault)) {
                result.setKind(TrelImportResult::AlreadyPresent);
                result.name = name;
                result.modelType = modelType;
                return result;
            }
            QDomElement list = own.firstChildElement(tag(PROFILES));
            if (list.isNull()) {
                list = user.createElement(tag(PROFILES));
                own.appendChild(list);
                changed = true;
            }
            // Clashes are judged against the names held before the merge.
            const QStringList existing = childNames(list);
            int clashes = 0;
            for (const QDomElement &profile : incoming)
                clashes += existing.contains(profile.attribute(tag(PROFILE_NAME))) ? 1 : 0;
            if (mode == QLatin1String(ModeRepeat) && clashes > 0) {
                result.setKind(TrelImportResult::Clashes);
                result.name = name;
                result.modelType = modelType;
                result.clashes = clashes;
                return result;
            }
            // Without clashes "repeat" goes on as "skip", so the file's profiles arrive.
            QStringList added;
            for (const QDomElement &profile : incoming) {
                const QString profileName = profile.attribute(tag(PROFILE_NAME));
                if (existing.contains(profileName)) {
                    if (mode != QLatin1String(ModeReplace))
                        continue;
                    for (QDomElement target = list.firstChildElement(); !target.isNull();
                         target = target.nextSiblingElement()) {
                        if (target.attribute(tag(PROFILE_NAME)) == profileName)
                            replaceValues(user, target, profile, changed);
                    }
                    continue;
                }
                if (added.contains(profileName)) {
                    qDebug().noquote() << where << ": second profile" << profileName << "left out";
                    continue;
                }
                QDomElement copy = copyProfileElement(user, profile, ProfileCopy::Full);
                copy.setAttribute(tag(PROFILE_VISIABLE), QStringLiteral("1"));
                list.appendChild(copy);
                added.append(profileName);
                changed = true;
            }
        }
        if (!present) {
            QDomElement copy = user.importNode(source, true).toElement();
            TrelOutsideProfiles::cleanTree(copy, path);
            printer.appendChild(copy);
            changed = true;
        }
    }

    if (changed) {
        if (const TrelOutcome saved = saveUserFile(user); !saved)
            return TrelImportResult::failure(saved.message);
    }
    result.setKind(TrelImportResult::Merged);
    result.name = name;
    result.modelType = modelType;
    return result;
}
