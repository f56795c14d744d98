// The manufacturer exchange file ("*.mcfg"): export of one manufacturer with
// its profiles, and its merge into a printer of the user printer file.

#include "printer/TrelPrinterLog.h"
#include "printer/TrelProfileExchange.h"

#include "printer/TrelImportBounds.h"
#include "printer/TrelOutsideProfiles.h"
#include "printer/TrelPrinterEntries.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileElements.h"
#include "scene/TrelConstants.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QHash>
#include <QSet>

using namespace TrelPrinterEntries;

namespace {

using TrelPrinterEntries::tag;

// The support values an import copies, as text.
const char *const ImportedSupports[] = {
    ProfileTag::PROFILE_SUPPORTS_LIFT_HEIGHT,     ProfileTag::PROFILE_SUPPORTS_SPACING,
    ProfileTag::PROFILE_SUPPORTS_DIAMETER,        ProfileTag::PROFILE_SUPPORTS_HEAD_LENGTH,
    ProfileTag::PROFILE_SUPPORTS_TOUCHPOINT_SIZE, ProfileTag::PROFILE_SUPPORTS_HEAD_TYPE,
    ProfileTag::PROFILE_SUPPORTS_BASE_TYPE,
};

// A clashing profile takes the file's slice texts, and its support texts:
// into its first "Supports", so that every reader sees the same ones, or, with
// onlyWhereAbsent, as new "Supports" elements only when it had none.
void replaceValues(QDomDocument &doc, QDomElement &target, const QDomElement &incoming,
                   bool onlyWhereAbsent, bool &changed)
{
    using namespace ProfileTag;
    // Noted before anything is added, since the loop below may create the first "Supports" itself.
    // The slice texts are taken over in either case; only the support texts depend on this.
    const bool hadSupports = !target.firstChildElement(tag(PROFILE_SUPPORTS)).isNull();
    QDomElement slice = TrelProfileElements::sliceOf(doc, target, changed);
    const QDomElement from = incoming.firstChildElement(tag(PROFILE_SLICE));
    for (const QString &name : sliceAttributeNames())
        setAttributeIfDifferent(slice, name, from.attribute(name), changed);
    if (onlyWhereAbsent && hadSupports)
        return;

    // Say the file has two "Supports" with diameters 0.4 and 0.6. Without onlyWhereAbsent both go
    // into the target's first element, created if need be, and 0.6 stays. With it, a target that
    // had none gets two elements. A file without "Supports" changes none.
    for (QDomElement values = incoming.firstChildElement(tag(PROFILE_SUPPORTS)); !values.isNull();
         values = values.nextSiblingElement(tag(PROFILE_SUPPORTS))) {
        QDomElement supports
            = onlyWhereAbsent ? QDomElement() : target.firstChildElement(tag(PROFILE_SUPPORTS));
        const bool created = supports.isNull();
        if (created) {
            supports = doc.createElement(tag(PROFILE_SUPPORTS));
            target.appendChild(supports);
            changed = true;
        }
        // A new element carries every attribute, empty where the file has none.
        for (const char *name : ImportedSupports) {
            if (created)
                supports.setAttribute(tag(name), values.attribute(tag(name)));
            else
                setAttributeIfDifferent(supports, tag(name), values.attribute(tag(name)), changed);
        }
    }
}

} // namespace

// Builds the tree that mergeManufacturerFile() reads back: a printer root, one company, its
// profile list, and in each profile a slice and perhaps supports. The tree is made in memory and
// written by the one saveDocument() at the end, whose outcome is returned.
TrelOutcome TrelPrinterPropertyManager::exportManufacturer(const QString &path, const QString &name,
                                                           const QString &modelType,
                                                           const QList<Profile> &profiles)
{
    using namespace ProfileTag;
    QDomDocument doc = TrelPrinterFile::newDocument();
    QDomElement root = doc.createElement(tag(PrinterTag::PRINTER));
    // Replaces the root in place, so that whatever newDocument() puts outside the root element
    // stays.
    doc.replaceChild(root, doc.documentElement());
    QDomElement company = newCompanyElement(doc, name, modelType.isEmpty() ? QString() : modelType);
    QDomElement list = doc.createElement(tag(PROFILES));
    // The import takes the company's first child element as the profile list, whatever its tag, so
    // nothing may be put before it.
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
        // A spacing of exactly zero stands for a profile without supports. When such a profile is
        // imported over one of the same name, replaceValues() finds no "Supports" to copy and the
        // held ones stay.
        if (profile.supports._Spacing != 0.0f)
            element.appendChild(TrelExchangeFiles::supportsElement(doc, profile.supports));
        list.appendChild(element);
    }
    return TrelPrinterFile::saveDocument(doc, path);
}

// Translates the mode text into a TrelManufacturerMerge and leaves the work to
// mergeManufacturerFile(). The two unnamed arguments are ignored. A mode that matches none of the
// three texts is no error: the merge then runs with the defaults of that type.
TrelImportResult TrelPrinterPropertyManager::importCompany(const QString &path,
                                                           const QString &printerType,
                                                           const QString &sn, const QString &,
                                                           const QString &, const QString &mode)
{
    using Present = TrelManufacturerMerge::Present;
    TrelManufacturerMerge how;
    if (mode == QLatin1String(TrelExchangeFiles::ModeDefault))
        how.present = Present::Report;
    else if (mode == QLatin1String(TrelExchangeFiles::ModeRepeat))
        how.present = Present::CountClashes;
    else if (mode == QLatin1String(TrelExchangeFiles::ModeReplace))
        how.replaceClash = [](const QString &) { return true; };
    return mergeManufacturerFile(path, printerType, sn, how);
}

// Works in stages: read and check the exchange file, leave out unusable profiles, find the
// matching printers, test the room, then merge. The merge edits the document in memory and the
// user file is written once, at the end, so any earlier return leaves the file on disk as it was.
TrelImportResult TrelPrinterPropertyManager::mergeManufacturerFile(const QString &path,
                                                                   const QString &printerType,
                                                                   const QString &sn,
                                                                   const TrelManufacturerMerge &how)
{
    using namespace PrinterTag;
    using namespace ProfileTag;
    using Present = TrelManufacturerMerge::Present;

    if (path.isEmpty())
        return TrelImportResult::failure(QStringLiteral("no manufacturer file given"));
    const QString where = QDir::toNativeSeparators(path);
    QDomDocument exchange;
    const TrelOutcome read = TrelImportBounds::readExchangeFile(
        path, exchange, TrelImportBounds::MaximumManufacturerProfiles);
    if (!read)
        return TrelImportResult::failure(read.message);
    const QDomElement root = exchange.documentElement();
    if (root.tagName() != tag(PRINTER))
        return TrelImportResult::failure(
            QStringLiteral("%1: root element \"%2\" where \"%3\" was expected")
                .arg(where, root.tagName(), tag(PRINTER)));

    // One foreign element refuses the whole file, with its line number. Comments and text between
    // the elements do not matter, as only elements are visited.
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
    TrelImportResult result;
    if (makers.isEmpty()) {
        // The caller chooses whether an empty file is an error or a merge with nothing to do; the
        // same switch decides further down when no printer matches.
        if (!how.nothingToMergeIsMerged)
            return TrelImportResult::failure(
                QStringLiteral("%1: the manufacturer file holds no manufacturer").arg(where));
        result.setKind(TrelImportResult::Merged);
        return result;
    }
    if (makers.size() > 1)
        qCDebug(lcTrelPrinter).noquote()
            << where << ": only the first of" << makers.size() << "manufacturers is imported";
    const QDomElement source = makers.first();
    const QString name = source.attribute(tag(COMPANY_NAME));
    const QString modelType = source.attribute(tag(COMPANY_MODELTYPE));
    // The name is the key by which the company is looked up in each printer, so an import cannot
    // go on without it.
    if (name.isEmpty())
        return TrelImportResult::failure(QStringLiteral("%1:%2: manufacturer without a name")
                                             .arg(where)
                                             .arg(source.lineNumber()));
    // Filled in before the merge, so that the results for "already present" and "clashes" also
    // carry them.
    result.name = name;
    result.modelType = modelType;

    QList<QDomElement> incoming;
    // If the company has no child element this is a null element, the loop does not run and the
    // merge goes on with no profiles.
    const QDomElement sourceList = source.firstChildElement();
    for (QDomElement profile = sourceList.firstChildElement(tag(PROFILE)); !profile.isNull();
         profile = profile.nextSiblingElement(tag(PROFILE))) {
        // A profile with a problem is left out and reported, and the rest of the file is still
        // imported.
        const QString problem = TrelOutsideProfiles::profileProblem(profile, path);
        if (problem.isEmpty()) {
            incoming.append(profile);
        } else {
            qCDebug(lcTrelPrinter).noquote() << "imported profile left out:" << problem;
            result.problems.append(problem);
            ++result.skipped;
        }
    }

    QDomDocument user;
    if (const TrelOutcome read = readUserFile(user); !read)
        return TrelImportResult::failure(read.message);
    // QDomElement is a handle to a shared node, so edits made through this list change the user
    // document itself.
    QList<QDomElement> printers;
    for (QDomElement device = user.documentElement().firstChildElement(); !device.isNull();
         device = device.nextSiblingElement()) {
        if (device.attribute(tag(DEVICE_TYPE)) != printerType)
            continue;
        for (QDomElement printer = device.firstChildElement(); !printer.isNull();
             printer = printer.nextSiblingElement()) {
            // Several printers may match the type and serial number, and each of them gets the
            // merge.
            if (printer.attribute(tag(PRINTER_SN)) == sn)
                printers.append(printer);
        }
    }
    if (printers.isEmpty()) {
        if (how.nothingToMergeIsMerged) {
            result.setKind(TrelImportResult::Merged);
            return result;
        }
        return TrelImportResult::failure(
            QStringLiteral("%1: no printer of type \"%2\" with serial number \"%3\"")
                .arg(QDir::toNativeSeparators(TrelPrinterFile::userPrinterFilePath()), printerType,
                     sn));
    }

    // Counted as if every profile were new to every printer, so that no merge
    // leaves a file beyond the bound, whatever clashes.
    const TrelImportBounds::Growth growth{
        int(incoming.size() * printers.size()),
        qint64(printers.size())
            * (QFileInfo(path).size() + incoming.size() * TrelImportBounds::StoredProfileBytes)};
    // Example: 40 profiles for 2 printers from a file of 100000 bytes are reckoned as 80 profiles
    // and 2 * (100000 + 40 * 600) = 248000 bytes.
    if (const TrelOutcome room
        = TrelImportBounds::userFileRoom(TrelPrinterFile::userPrinterFilePath(),
                                         TrelImportBounds::profileCount(user), growth, path);
        !room)
        return TrelImportResult::failure(room.message);

    // Names that must not be replaced; looked up once here instead of for each clash.
    QSet<QString> builtIn;
    for (const Profile &profile : builtInProfiles(printerType))
        builtIn.insert(profile.name);
    // Raised by each step that alters the document; if it is still false at the end, the user file
    // is not written.
    bool changed = false;
    for (QDomElement &printer : printers) {
        bool present = false;
        for (QDomElement own = printer.firstChildElement(); !own.isNull();
             own = own.nextSiblingElement()) {
            if (own.attribute(tag(COMPANY_NAME)) != name)
                continue;
            present = true;
            // Returns at the first printer that has the manufacturer. Copies already made for
            // printers before it are dropped with the unsaved document.
            if (how.present == Present::Report) {
                result.setKind(TrelImportResult::AlreadyPresent);
                return result;
            }
            QDomElement list = own.firstChildElement(tag(PROFILES));
            if (list.isNull()) {
                list = user.createElement(tag(PROFILES));
                own.appendChild(list);
                changed = true;
            }
            // Clashes are judged against the names held before the merge. Indexed by
            // name, so that a file of many profiles costs the same per profile.
            QHash<QString, QList<QDomElement>> existing;
            // A name may occur more than once in the list, so each entry collects all its elements
            // and a replacement reaches them all.
            for (QDomElement held = list.firstChildElement(); !held.isNull();
                 held = held.nextSiblingElement())
                existing[held.attribute(tag(PROFILE_NAME))].append(held);
            // Counts incoming profiles, not names: if the file holds A, B and B and the printer
            // holds B, the result is 2. With any clash the import stops unsaved, so that the
            // caller can decide; with none the merge goes on.
            if (how.present == Present::CountClashes) {
                int clashes = 0;
                for (const QDomElement &profile : incoming)
                    clashes += existing.contains(profile.attribute(tag(PROFILE_NAME))) ? 1 : 0;
                if (clashes > 0) {
                    result.setKind(TrelImportResult::Clashes);
                    result.clashes = clashes;
                    return result;
                }
            }
            // An empty model type is contained in any text, so it never overwrites the one held.
            if (how.takeIndications && !own.attribute(tag(COMPANY_MODELTYPE)).contains(modelType))
                setAttributeIfDifferent(own, tag(COMPANY_MODELTYPE), modelType, changed);
            QSet<QString> added;
            for (const QDomElement &profile : incoming) {
                const QString profileName = profile.attribute(tag(PROFILE_NAME));
                // Set before the clash is decided, so this is the last incoming profile looked at,
                // even if the held one was kept.
                result.lastMerged = profileName;
                const auto held = existing.constFind(profileName);
                if (held != existing.cend()) {
                    // Without a callback a clashing profile stays as it is and nothing is
                    // reported.
                    if (!how.replaceClash)
                        continue;
                    // The maker's own profiles stay as they were shipped, whoever asks.
                    if (builtIn.contains(profileName)) {
                        // Tested before replaceClash() is called, so the caller is not asked about
                        // a profile that may not be replaced. The refusal is reported and counted,
                        // and the import goes on.
                        result.problems.append(
                            QStringLiteral("%1: the built-in profile \"%2\" is not replaced")
                                .arg(where, profileName));
                        ++result.refusedReplacements;
                        continue;
                    }
                    // Asked for each clash in each printer, so the same name can come up again
                    // when several printers match.
                    if (!how.replaceClash(profileName))
                        continue;
                    // The copy of the handle still points to the held node, so replaceValues()
                    // edits the document.
                    for (QDomElement target : *held)
                        replaceValues(user, target, profile, how.supportsOnlyWhereAbsent, changed);
                    continue;
                }
                // Catches a new name that occurs twice in the file: the first is appended and the
                // second left out. The index of held names cannot show this, since it was built
                // before the merge.
                if (added.contains(profileName)) {
                    qCDebug(lcTrelPrinter).noquote()
                        << where << ": second profile" << profileName << "left out";
                    continue;
                }
                QDomElement copy = copyProfileElement(user, profile, ProfileCopy::Full);
                // A newly added profile is always marked "1" here, whatever the file says.
                copy.setAttribute(tag(PROFILE_VISIABLE), QStringLiteral("1"));
                list.appendChild(copy);
                added.insert(profileName);
                changed = true;
            }
        }
        if (!present) {
            // Nodes belong to their document, so the company is deep-copied into the user document
            // and cleaned before it joins the printer. It comes as a whole, so replaceClash,
            // takeIndications and lastMerged play no part here.
            QDomElement copy = user.importNode(source, true).toElement();
            TrelOutsideProfiles::cleanTree(copy, path);
            printer.appendChild(copy);
            changed = true;
        }
    }

    if (changed) {
        // A failed save makes the whole import a failure, and the names and problems collected in
        // result are not passed on.
        if (const TrelOutcome saved = saveUserFile(user); !saved)
            return TrelImportResult::failure(saved.message);
    }
    result.setKind(TrelImportResult::Merged);
    return result;
}
