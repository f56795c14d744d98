// Support parameters per indication ("SupportsConfig.xml") and per profile (the
// "Supports" element of a profile in the user printer file).

#include "printer/TrelPrinterEntries.h"
#include "printer/TrelPrinterLog.h"

#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/TrelConstants.h"
#include "scene/TrelRegularFile.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

using namespace TrelPrinterEntries;

namespace {

using TrelPrinterEntries::tag;

// Creating, reading and updating the indication values all take the path from here, so they cannot
// drift apart to different files.
QString supportsFilePath()
{
    return settingsFilePath(QLatin1String(SupportsFileName));
}

// The ten values of a seed entry, copied as text into a new "Supports" element.
QDomElement seedSupportsCopy(QDomDocument &doc, const QDomElement &values)
{
    using namespace ProfileTag;
    // The element is created by the target document, since the seed values belong to another one;
    // only attribute texts cross over. It is returned unattached, and the caller has to append it.
    QDomElement supports = doc.createElement(tag(PROFILE_SUPPORTS));
    // Spacing is the one value that is parsed and formatted again; the nine names below keep the
    // seed's text unchanged.
    supports.setAttribute(
        tag(PROFILE_SUPPORTS_SPACING),
        generalNumber(readNumber(values.attribute(tag(PROFILE_SUPPORTS_SPACING)))));
    static const char *const asText[] = {
        PROFILE_SUPPORTS_LIFT_HEIGHT,    PROFILE_SUPPORTS_DIAMETER,
        PROFILE_SUPPORTS_HEAD_LENGTH,    PROFILE_SUPPORTS_TOUCHPOINT_SIZE,
        PROFILE_SUPPORTS_HEAD_TYPE,      PROFILE_SUPPORTS_INTERNAL,
        PROFILE_SUPPORTS_BASE_TYPE,      PROFILE_SUPPORTS_CONNECTIOR,
        PROFILE_SUPPORTS_BASE_THICKNESS,
    };
    // An attribute the seed lacks is written as empty text, so the new element has all ten
    // attributes in any case.
    for (const char *name : asText)
        supports.setAttribute(tag(name), values.attribute(tag(name), QStringLiteral("")));
    return supports;
}

// Builds a complete entry for the support file from the seed: the indication's name plus one
// "Supports" element. The values come from the seed entry's first child element, whatever its tag.
// Like the copy inside it, the entry is not attached yet.
QDomElement seedEntry(QDomDocument &doc, const QDomElement &seedElement)
{
    QDomElement entry = doc.createElement(tag(PrinterTag::MODEL_TYPE));
    entry.setAttribute(tag(PrinterTag::MODEL_TYPE_NAME),
                       seedElement.attribute(tag(PrinterTag::MODEL_TYPE_NAME)));
    entry.appendChild(seedSupportsCopy(doc, seedElement.firstChildElement()));
    return entry;
}

// The seed's "Supports" element of an indication, or a null element.
QDomElement seedSupportsOf(const QDomDocument &seed, const QString &indication)
{
    // No test is needed between the two steps: asking a null QDomElement for a child gives a null
    // element again, so an unknown indication and an entry without "Supports" look the same to the
    // caller.
    return childByName(seed.documentElement(), indication)
        .firstChildElement(tag(ProfileTag::PROFILE_SUPPORTS));
}

// Serves elements from the user's file and from the seed alike, so an indication is read by the
// same rules wherever its values come from.
SupportsParameter readIndicationSupports(const QDomElement &supports)
{
    using namespace ProfileTag;
    SupportsParameter values;
    values._LiftHeight = readNumber(supports.attribute(tag(PROFILE_SUPPORTS_LIFT_HEIGHT)));
    values._Spacing = readNumber(supports.attribute(tag(PROFILE_SUPPORTS_SPACING)));
    values._Diameter = readNumber(supports.attribute(tag(PROFILE_SUPPORTS_DIAMETER)));
    values._HeadLength = readNumber(supports.attribute(tag(PROFILE_SUPPORTS_HEAD_LENGTH)));
    values._TouchPointSize = readNumber(supports.attribute(tag(PROFILE_SUPPORTS_TOUCHPOINT_SIZE)));
    values._HeadType = supports.attribute(tag(PROFILE_SUPPORTS_HEAD_TYPE));
    values._BaseType = supports.attribute(tag(PROFILE_SUPPORTS_BASE_TYPE));
    values._BaseThickness = readNumber(supports.attribute(tag(PROFILE_SUPPORTS_BASE_THICKNESS)));
    // The last four fields are constants and do not depend on the element, so editing them in the
    // file has no effect on what is returned.
    values._Pattern = QLatin1String(PROFILE_SUPPORTS_PATTERN_DEFAULT);
    values._Shape = QLatin1String(PROFILE_SUPPORTS_SHAPE_DEFAULT);
    values._Connectior = 2;
    values._Internal = 0;
    return values;
}

// The part of values that key selects.
void applyUpdateKey(QDomElement &supports, const QString &key, const SupportsParameter &values,
                    bool &changed)
{
    using namespace ProfileTag;
    // Raises the flag only when the stored text really differs, which lets updateSupports skip the
    // save for an edit without effect.
    const auto set = [&](const char *name, const QString &value) {
        setAttributeIfDifferent(supports, tag(name), value, changed);
    };
    // Each key owns a fixed group of fields, and the rest of values is ignored. Within the group a
    // zero means "not given": with a diameter of 1.2 and the other two at 0, only the diameter is
    // written. An unknown key matches no branch and leaves both the element and the flag alone.
    if (key == QLatin1String("Strength")) {
        if (values._Diameter > 0.0f)
            set(PROFILE_SUPPORTS_DIAMETER, oneDecimalNumber(values._Diameter));
        if (values._HeadLength > 0.0f)
            set(PROFILE_SUPPORTS_HEAD_LENGTH, oneDecimalNumber(values._HeadLength));
        if (values._TouchPointSize > 0.0f)
            set(PROFILE_SUPPORTS_TOUCHPOINT_SIZE, oneDecimalNumber(values._TouchPointSize));
    } else if (key == QLatin1String("LiftHeight")) {
        // Because zero counts as not given, this key cannot set a stored lift height back to 0.
        if (values._LiftHeight > 0.0f)
            set(PROFILE_SUPPORTS_LIFT_HEIGHT, generalNumber(values._LiftHeight));
    } else if (key == QLatin1String("Density")) {
        if (values._Spacing != 0.0f)
            set(PROFILE_SUPPORTS_SPACING, oneDecimalNumber(values._Spacing));
    } else if (key == QLatin1String("Raft")) {
        // An empty type is treated as not given. The base thickness is not part of this key.
        if (!values._BaseType.isEmpty())
            set(PROFILE_SUPPORTS_BASE_TYPE, values._BaseType);
    }
}

// The walk of the per-profile calls: Device (any tag) by type, "Printer" by
// serial, "Company" by name, its first child as the list, the profile by name.
QDomElement findUserProfile(const QDomDocument &doc, const QString &type, const QString &sn,
                            const QString &company, const QString &profile)
{
    // The element found is a handle to the node inside the document, not a copy. That is why
    // updateSupportsInUserProperty can edit through it and then save the document.
    const QDomElement maker
        = childByName(printerBySn(deviceByType(doc.documentElement(), type), sn), company,
                      tag(PrinterTag::COMPANY));
    if (maker.isNull())
        return {};
    // An earlier miss returns silently, while a missing profile is logged, since by then the
    // manufacturer is known to exist.
    const QDomElement found = childByName(maker.firstChildElement(), profile);
    if (found.isNull())
        qCDebug(lcTrelPrinter) << "profile" << profile << "not found under manufacturer" << company;
    return found;
}

} // namespace

// Brings the support file into a usable state in one of three ways. A missing or empty file is
// built from the seed, a readable one only gains the indications it lacks, and a broken one is
// renamed and then built anew. On success the message is empty unless a broken file was set aside.
TrelOutcome TrelPrinterPropertyManager::createSupportsFile()
{
    QDomDocument seed;
    // The seed is read before the user's file is looked at, so a failure here cannot cost the user
    // anything.
    const TrelPrinterFile::Result readSeed
        = TrelPrinterFile::readDocument(QLatin1String(SupportsSeedResource), seed);
    if (!readSeed) {
        qCDebug(lcTrelPrinter).noquote() << "support parameters:" << readSeed.message;
        return readSeed;
    }
    const QDomElement seedRoot = seed.documentElement();
    const QString path = supportsFilePath();

    QDomDocument doc;
    // Where a broken file was set aside; the success then names it.
    QString setAside;
    // A file of zero bytes is handled like a missing one: there is nothing in it worth setting
    // aside.
    bool fresh = !QFileInfo::exists(path) || QFileInfo(path).size() <= 0;
    if (!fresh) {
        QFile file(path);
        // Failing to open is not the same as being broken. The content may be intact, for instance
        // when access is denied, so the method gives up instead of replacing the file.
        const TrelOutcome opened = trelOpenRegularFile(file);
        if (!opened) {
            const QString problem = QStringLiteral("%1: cannot be opened: %2")
                                        .arg(QDir::toNativeSeparators(path), opened.message);
            qCDebug(lcTrelPrinter).noquote() << "support parameters:" << problem;
            return TrelOutcome::failure(problem);
        }
        // Everything is read and the file closed before parsing, because the rename below can fail
        // on Windows while the file is still open.
        const QByteArray bytes = file.readAll();
        file.close();
        const TrelPrinterFile::Result parsed = TrelPrinterFile::parseDocument(bytes, path, doc);
        if (!parsed) {
            // A broken file would give every indication zero parameters: keep it
            // aside and start again from the seed.
            const QString copy = freeCopyPath(path);
            // The rename has to succeed before the rebuild may start; otherwise the save at the
            // end would overwrite the only copy of the user's values.
            if (!QFile::rename(path, copy)) {
                const QString problem = parsed.message + QStringLiteral("; could not be set aside");
                qCDebug(lcTrelPrinter).noquote() << "support parameters:" << problem;
                return TrelOutcome::failure(problem);
            }
            setAside = parsed.message
                       + QStringLiteral("; set aside as %1").arg(QDir::toNativeSeparators(copy));
            qCDebug(lcTrelPrinter).noquote() << "support parameters:" << setAside;
            // From here the broken file is treated as if it had never existed, and the branch
            // below builds the document from the seed.
            fresh = true;
        }
    }

    if (fresh) {
        // Assigning a new document also discards whatever the failed parse may have left in doc.
        doc = TrelPrinterFile::newDocument();
        QDomElement root = doc.documentElement();
        for (QDomElement entry = seedRoot.firstChildElement(); !entry.isNull();
             entry = entry.nextSiblingElement()) {
            // An entry without child nodes has no values to copy and is left out.
            if (entry.hasChildNodes())
                root.appendChild(seedEntry(doc, entry));
        }
    } else {
        QDomElement root = doc.documentElement();
        // Existing entries are matched by name and never rewritten, so the user's edits survive.
        // If the file has "A" and the seed has "A" and "B", only "B" is appended.
        const QStringList present = childNames(root);
        bool added = false;
        for (QDomElement entry = seedRoot.firstChildElement(); !entry.isNull();
             entry = entry.nextSiblingElement()) {
            if (present.contains(entry.attribute(tag(PrinterTag::MODEL_TYPE_NAME))))
                continue;
            root.appendChild(seedEntry(doc, entry));
            added = true;
        }
        // Nothing was missing, so the file is not rewritten and keeps its formatting and time
        // stamp.
        if (!added)
            return TrelOutcome::success();
    }

    // Not const, because on success the message is replaced by the note about the set-aside file.
    // A caller can therefore find a message on a successful outcome.
    TrelOutcome saved = TrelPrinterFile::saveDocument(doc, path);
    if (!saved)
        qCDebug(lcTrelPrinter).noquote() << "support parameters:" << saved.message;
    else
        saved.message = setAside;
    return saved;
}

// Tries the user's file, then the seed, then a default-constructed value. The caller is not told
// which one answered, and a file that cannot be read is passed over without an error.
SupportsParameter TrelPrinterPropertyManager::getSupports(const QString &indication)
{
    QDomDocument doc;
    const TrelPrinterFile::Result read = TrelPrinterFile::readDocument(supportsFilePath(), doc);
    if (read) {
        const QDomElement supports = childByName(doc.documentElement(), indication)
                                         .firstChildElement(tag(ProfileTag::PROFILE_SUPPORTS));
        if (!supports.isNull())
            return readIndicationSupports(supports);
    }

    // Zero spacing or diameter would break support generation: an indication
    // the file cannot give takes the seed's values.
    QDomDocument seed;
    if (TrelPrinterFile::readDocument(QLatin1String(SupportsSeedResource), seed)) {
        const QDomElement supports = seedSupportsOf(seed, indication);
        if (!supports.isNull()) {
            qCDebug(lcTrelPrinter)
                << "support parameters of" << indication << "taken from the seed";
            return readIndicationSupports(supports);
        }
    }
    // Neither source knows the indication, so the result holds only what SupportsParameter sets by
    // default.
    return {};
}

// Changes the fields that key selects for one indication. A failure with a message is a real read
// or save problem; a failure with an empty message only says that nothing was changed, so callers
// must look at the message before they report an error.
TrelOutcome TrelPrinterPropertyManager::updateSupports(const QString &indication,
                                                       const QString &key,
                                                       const SupportsParameter &values)
{
    const QString path = supportsFilePath();
    QDomDocument doc;
    const TrelPrinterFile::Result read = TrelPrinterFile::readDocument(path, doc);
    if (!read) {
        qCDebug(lcTrelPrinter).noquote() << "support parameters:" << read.message;
        return read;
    }
    // Nothing to change is no problem of the file: no message.
    QDomElement match = childByName(doc.documentElement(), indication);
    // An indication missing from the file is not added here; createSupportsFile is what brings in
    // entries.
    if (match.isNull())
        return TrelOutcome::failure(QString());

    bool changed = false;
    QDomElement supports = match.firstChildElement(tag(ProfileTag::PROFILE_SUPPORTS));
    if (supports.isNull()) {
        // A new entry starts from the seed's values, so that the fields the key
        // does not select are not stored as zero.
        QDomDocument seed;
        QDomElement seedSupports;
        if (TrelPrinterFile::readDocument(QLatin1String(SupportsSeedResource), seed))
            seedSupports = seedSupportsOf(seed, indication);
        if (!seedSupports.isNull()) {
            // The seed's values come first and the edit goes on top. With the key "Density" and a
            // spacing of 3, only the spacing comes from the caller and the other nine values are
            // the seed's.
            supports = seedSupportsCopy(doc, seedSupports);
            applyUpdateKey(supports, key, values, changed);
        } else {
            supports = doc.createElement(tag(ProfileTag::PROFILE_SUPPORTS));
            // Without seed values there is nothing to fill the other fields from, so the key is
            // not consulted and all the given values are handed over.
            writeSupportsValues(supports, values, changed);
        }
        match.appendChild(supports);
        // Set regardless of what applyUpdateKey found, since the element itself is new and has to
        // be saved even if its values equal the seed's.
        changed = true;
    } else {
        applyUpdateKey(supports, key, values, changed);
    }
    if (!changed)
        return TrelOutcome::failure(QString());

    const TrelPrinterFile::Result saved = TrelPrinterFile::saveDocument(doc, path);
    if (!saved)
        qCDebug(lcTrelPrinter).noquote() << "support parameters:" << saved.message;
    return saved;
}

// Gives the support values stored with one profile. An empty type, an unreadable file and an
// unknown profile all yield a default-constructed value, and the caller cannot tell these cases
// apart.
SupportsParameter TrelPrinterPropertyManager::getSupportsInUserProperty(const QString &type,
                                                                        const QString &sn,
                                                                        const QString &company,
                                                                        const QString &profile)
{
    if (type.isEmpty()) {
        qCDebug(lcTrelPrinter) << "get supports failed!!! because the printer type is empty!";
        return {};
    }
    QDomDocument doc;
    // readUserFile records the error itself, so nothing more is reported here.
    if (!readUserFile(doc))
        return {};
    const QDomElement found = findUserProfile(doc, type, sn, company, profile);
    if (found.isNull())
        return {};

    SupportsParameter values;
    // These values stand for a profile that exists but has no "Supports" element: spacing 4,
    // diameter 1.2, head length 3 and touch point size 0.5.
    values._LiftHeight = 0.0f;
    values._Spacing = 4.0f;
    values._Diameter = 1.2f;
    values._HeadLength = 3.0f;
    values._TouchPointSize = 0.5f;
    values._BaseThickness = 1.0f;
    values._Pattern = QLatin1String(ProfileTag::PROFILE_SUPPORTS_PATTERN_DEFAULT);
    values._Shape = QLatin1String(ProfileTag::PROFILE_SUPPORTS_SHAPE_DEFAULT);
    values._Connectior = 2;
    values._Internal = 0;

    const QDomElement supports = found.firstChildElement(tag(ProfileTag::PROFILE_SUPPORTS));
    // An existing element replaces the numbers above without looking back. If it lacks the spacing
    // attribute, the result is what readNumber makes of empty text, not the default of 4.
    if (!supports.isNull()) {
        using namespace ProfileTag;
        values._LiftHeight = readNumber(supports.attribute(tag(PROFILE_SUPPORTS_LIFT_HEIGHT)));
        values._Spacing = readNumber(supports.attribute(tag(PROFILE_SUPPORTS_SPACING)));
        values._Diameter = readNumber(supports.attribute(tag(PROFILE_SUPPORTS_DIAMETER)));
        values._HeadLength = readNumber(supports.attribute(tag(PROFILE_SUPPORTS_HEAD_LENGTH)));
        values._TouchPointSize
            = readNumber(supports.attribute(tag(PROFILE_SUPPORTS_TOUCHPOINT_SIZE)));
        values._HeadType = supports.attribute(tag(PROFILE_SUPPORTS_HEAD_TYPE));
        values._BaseType = supports.attribute(tag(PROFILE_SUPPORTS_BASE_TYPE));
    }
    return values;
}

// Hands over the whole set of values for one profile, without a key to select a part as in
// updateSupports. Printer, manufacturer and profile must exist; only the "Supports" element is
// created on demand.
TrelOutcome TrelPrinterPropertyManager::updateSupportsInUserProperty(
    const QString &type, const QString &sn, const QString &company, const QString &profile,
    const SupportsParameter &values)
{
    if (type.isEmpty()) {
        qCDebug(lcTrelPrinter) << "update supports failed!!! because the printer type is empty!";
        return noPrinter(type, sn);
    }
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return read;
    QDomElement found = findUserProfile(doc, type, sn, company, profile);
    if (found.isNull())
        return noProfile(profile);

    bool changed = false;
    QDomElement supports = found.firstChildElement(tag(ProfileTag::PROFILE_SUPPORTS));
    // The new element is attached before it is filled, and the flag makes sure it is saved
    // whatever writeSupportsValues reports.
    if (supports.isNull()) {
        supports = doc.createElement(tag(ProfileTag::PROFILE_SUPPORTS));
        found.appendChild(supports);
        changed = true;
    }
    writeSupportsValues(supports, values, changed);
    // The stored values were equal already, so the file is left alone and the caller gets the
    // nothingToChange outcome.
    if (!changed)
        return nothingToChange();
    return saveUserFile(doc);
}
