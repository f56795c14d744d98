/*
 * Keeps the printers, profiles and indications of the XML configuration files in maps keyed by
 * printer type, and answers most lookups from those maps by value. The constructor loads the
 * built-in set first, then sets an unparsable user file aside, creates or completes the user file
 * from the built-in types, and reads it. A read replaces its whole map, so a lookup sees what the
 * latest read left: ReadUserPrinters() fills the user map with all printers, ReadUserProfiles()
 * with those that match its filter. Failures of these reads go to noteError(), which keeps the
 * latest message.
 */
#include "printer/TrelPrinterPropertyManager.h"

#include "printer/TrelPrinterEntries.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterLog.h"
#include "scene/TrelConstants.h"
#include "scene/TrelRegularFile.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

using TrelPrinterEntries::tag;

QString attr(const QDomElement &element, const char *name)
{
    return element.attribute(QLatin1String(name));
}

// Missing, unreadable, NaN and infinite numbers all read as 0 before any range
// rule is applied, so that no non-finite value reaches slicing and no
// out-of-range float is converted to int.
using TrelPrinterEntries::readDouble;
using TrelPrinterEntries::readInteger;
using TrelPrinterEntries::readNumber;

// A number truncated toward zero; values beyond the int range give 0. Read in
// double precision, so that a whole number is read as it stands.
int readTruncated(const QString &text)
{
    // Truncation comes before the range test: "2.9" gives 2, "-2.9" gives -2, and "3e9" lies
    // beyond the int range and gives 0. A double holds both int limits exactly, so the comparison
    // does not round.
    const double value = std::trunc(readDouble(text));
    if (value < double(std::numeric_limits<int>::min())
        || value > double(std::numeric_limits<int>::max()))
        return 0;
    return int(value);
}

using TrelPrinterEntries::inShrinkRange;

// Turns a "Slice" element into numbers and applies the range rules on the way. Counts go through
// readTruncated(), so "8.7" becomes 8, where readInteger() would make it 0.
SliceParameter readSlice(const QDomElement &e)
{
    using namespace ProfileTag;
    SliceParameter s;
    s.thickness = readDouble(attr(e, PROFILE_SLICE_THICKNESS));
    s.bottom_layers = readTruncated(attr(e, PROFILE_SLICE_BOTTOMLAYERS));
    s.transition_layers = readTruncated(attr(e, PROFILE_SLICE_TRANSITION_LAYERS));
    // Counts from 0 to 49 are kept; anything else, such as -1 or 60, becomes 50. A missing
    // attribute reads as 0 and stays 0.
    if (s.transition_layers < 0 || s.transition_layers > 49)
        s.transition_layers = 50;
    s.exposure = readTruncated(attr(e, PROFILE_SLICE_EXPOSURE));
    s.exposure_bottom = readTruncated(attr(e, PROFILE_SLICE_EXPOSURE_BOTTOM));
    s.cooldown = readTruncated(attr(e, PROFILE_SLICE_COOLDOWN));
    s.cooldown_bottom = readTruncated(attr(e, PROFILE_SLICE_COOLDOWN_BOTTOM));
    s.cooldown_point = readTruncated(attr(e, PROFILE_SLICE_COOLDOWN_POINT));
    s.speed = readNumber(attr(e, PROFILE_SLICE_SPEED));
    s.speed_bottom = readNumber(attr(e, PROFILE_SLICE_SPEED_BOTTOM));
    s.height = readNumber(attr(e, PROFILE_SLICE_HEIGHT));
    s.height_bottom = readNumber(attr(e, PROFILE_SLICE_HEIGHT_BOTTOM));
    s.anti_aliasing_level = readTruncated(attr(e, PROFILE_SLICE_ANTI_ALIASING_LEVEL));
    s.anti_aliasing_grey_level = readTruncated(attr(e, PROFILE_SLICE_ANTI_ALIASING_GREY_LEVEL));
    s.blur = readTruncated(attr(e, PROFILE_SLICE_BLUR));
    s.check_blur = readTruncated(attr(e, PROFILE_SLICE_CHECK_BLUR));
    // Works as a switch: any number but 0 and 1, such as 2, reads as off.
    if (s.check_blur != 0 && s.check_blur != 1)
        s.check_blur = 0;
    s.shrink_in = readDouble(attr(e, PROFILE_SLICE_SHRINK_IN));
    s.shrink_out = readDouble(attr(e, PROFILE_SLICE_SHRINK_OUT));
    // The two values stand or fall together: shrink_in 3.5 with shrink_out 1.0 gives 0.0 for both,
    // while -3 and 3 themselves are accepted. The bottom pair below is judged on its own, so one
    // pair out of range does not clear the other.
    if (!inShrinkRange(s.shrink_in) || !inShrinkRange(s.shrink_out))
        s.shrink_in = s.shrink_out = 0.0;
    s.shrink_in_bottom = readDouble(attr(e, PROFILE_SLICE_SHRINK_IN_BOTTOM));
    s.shrink_out_bottom = readDouble(attr(e, PROFILE_SLICE_SHRINK_OUT_BOTTOM));
    if (!inShrinkRange(s.shrink_in_bottom) || !inShrinkRange(s.shrink_out_bottom))
        s.shrink_in_bottom = s.shrink_out_bottom = 0.0;
    s.offset_x = readNumber(attr(e, PROFILE_SLICE_OFFSET_X));
    s.offset_y = readNumber(attr(e, PROFILE_SLICE_OFFSET_Y));
    s.offset_z = readNumber(attr(e, PROFILE_SLICE_OFFSET_Z));
    // A missing, unreadable, zero or negative offset_z becomes 1, while 0.98 is kept. offset_x and
    // offset_y have no such rule and may be 0 or negative.
    if (!(s.offset_z > 0.0f))
        s.offset_z = 1.0f;
    // Like every other count of the element: another program's "100.0" is 100.
    s.led_power = readTruncated(attr(e, PROFILE_SLICE_LEDPOWER));
    return s;
}

ResinParameter readResin(const QDomElement &e)
{
    // Missing numbers read as 0 and a missing currency as an empty string; no range rule applies
    // here.
    ResinParameter r;
    r.density = readNumber(attr(e, ProfileTag::PROFILE_RESIN_DENSITY));
    r.price = readNumber(attr(e, ProfileTag::PROFILE_RESIN_PRICE));
    r.currency = attr(e, ProfileTag::PROFILE_RESIN_CURRENCY);
    return r;
}

SupportsParameter readSupports(const QDomElement &e)
{
    using namespace ProfileTag;
    SupportsParameter s;
    s._LiftHeight = readNumber(attr(e, PROFILE_SUPPORTS_LIFT_HEIGHT));
    s._Spacing = readNumber(attr(e, PROFILE_SUPPORTS_SPACING));
    s._Diameter = readNumber(attr(e, PROFILE_SUPPORTS_DIAMETER));
    s._HeadLength = readNumber(attr(e, PROFILE_SUPPORTS_HEAD_LENGTH));
    s._TouchPointSize = readNumber(attr(e, PROFILE_SUPPORTS_TOUCHPOINT_SIZE));
    // Pattern and shape are not taken from the element; both are set to empty strings.
    s._Pattern = QStringLiteral("");
    s._Shape = QStringLiteral("");
    s._HeadType = attr(e, PROFILE_SUPPORTS_HEAD_TYPE);
    s._BaseType = attr(e, PROFILE_SUPPORTS_BASE_TYPE);
    // These two go through readInteger(), which does not truncate: "1.0" gives 1, but "1.5" gives
    // 0.
    s._Connectior = readInteger(attr(e, PROFILE_SUPPORTS_CONNECTIOR));
    s._Internal = readInteger(attr(e, PROFILE_SUPPORTS_INTERNAL));
    return s;
}

// An integer attribute that is present and parses; otherwise default.
bool readFlag(const QDomElement &e, const char *name, bool whenMissing)
{
    if (!e.hasAttribute(QLatin1String(name)))
        return whenMissing;
    // Only an absent attribute takes whenMissing. One that is present but holds no whole number,
    // such as an empty text, reads as 0 and therefore as false.
    return readInteger(attr(e, name)) != 0;
}

// The first record of a key in map order, if the key is present.
const TrelPrinterProperty *firstOf(const TrelPrinterPropertyManager::PrinterMap &map,
                                   const QString &type)
{
    // The pointer leads into the map and is good only until the map changes; the callers copy the
    // record at once.
    const auto it = map.constFind(type);
    return it == map.constEnd() ? nullptr : &it.value();
}

} // namespace

TrelPrinterPropertyManager::TrelPrinterPropertyManager()
{
    // The built-in set does not depend on the user file: read it first so that
    // printer types and build volumes stay known whatever state that file is in.
    readDefaultPrinters();
    const QString userPath = TrelPrinterFile::userPrinterFilePath();
    // Has to come before the existence test below: it may move or delete the user file, which then
    // counts as a first start and is created anew.
    setAsideUnreadableUserFile(userPath);
    const bool firstStart = !QFileInfo::exists(userPath);
    // Creates the file or appends missing types. A failure does not stop the read that follows,
    // since a file that could not be extended may still hold the user's printers.
    const bool usable = checkUserPrinterProperty().ok();
    ReadUserPrinters();
    // Applies when there was no user file and none could be created. A file that exists but could
    // not be read or extended does not come here; its problem has been noted already.
    if (firstStart && !usable) {
        // Without a user file there would be no printer to choose at all: the file it
        // would have become is kept in memory instead.
        m_unsavedUserFile = TrelPrinterFile::newDocument();
        QDomElement root = m_unsavedUserFile.documentElement();
        for (auto it = m_defaultPrinterMap.cbegin(); it != m_defaultPrinterMap.cend(); ++it)
            root.appendChild(
                TrelPrinterEntries::newDeviceElement(m_unsavedUserFile, it.value().printerType));
        // Copied before the merge, because a further noteError() would replace the reason that the
        // message below quotes.
        const QString problem = m_lastError;
        // A failure is noted already, and the in-memory file then names the types only.
        (void)mergeBuiltInPrinters(m_unsavedUserFile);
        // This time the read takes m_unsavedUserFile, as long as there is still no user file on
        // disk.
        ReadUserPrinters();
        m_settingsFolderProblem
            = QStringLiteral("The settings folder %1 cannot be written (%2). The built-in "
                             "printers are offered, but changes to printers and profiles "
                             "cannot be kept.")
                  .arg(QDir::toNativeSeparators(QFileInfo(userPath).absolutePath()), problem);
    }
}

// Holds one message at a time: a later failure replaces an earlier one, so whoever needs the text
// must copy it before the next call that may fail.
void TrelPrinterPropertyManager::noteError(const QString &message)
{
    m_lastError = message;
    qCDebug(lcTrelPrinter).noquote() << "printer store:" << message;
}

// Sorts the file by its state: one that parses stays, one that cannot be opened is reported and
// stays, an empty one is deleted, and one that does not parse is moved to a free backup name.
// checkUserPrinterProperty() builds a new file only where none exists, so the deletion or the move
// is what lets the rebuild happen.
void TrelPrinterPropertyManager::setAsideUnreadableUserFile(const QString &userPath)
{
    const QFileInfo info(userPath);
    if (!info.exists())
        return; // created afresh by checkUserPrinterProperty()

    QFile file(userPath);
    const TrelOutcome opened = trelOpenRegularFile(file);
    if (!opened) {
        // Unreadable is not corrupt: leave it alone and go on with the built-in set.
        noteError(QStringLiteral("%1: cannot be opened: %2")
                      .arg(QDir::toNativeSeparators(userPath), opened.message));
        return;
    }
    const QByteArray bytes = file.readAll();
    // Closed before the file is removed or renamed, which Windows refuses while it is open.
    file.close();

    // A file of nothing but white space counts as empty too.
    if (bytes.trimmed().isEmpty()) {
        // Nothing to keep; rebuilt like a missing file.
        QFile::remove(userPath);
        return;
    }

    // Parsed just to learn whether it can be; the tree is dropped and the file is read again by
    // the later steps.
    QDomDocument doc;
    const TrelPrinterFile::Result parsed = TrelPrinterFile::parseDocument(bytes, userPath, doc);
    if (parsed)
        return;

    // Keep the user's data under a name no earlier backup has; only then let
    // the file be rebuilt.
    const QString backup = TrelPrinterFile::freeSetAsidePath(info.absolutePath());
    // The copy is the second way when renaming fails. moved becomes true only once userPath itself
    // is gone: if the copy succeeds but the original cannot be removed, the file counts as left in
    // place.
    bool moved = QFile::rename(userPath, backup);
    if (!moved && QFile::copy(userPath, backup))
        moved = QFile::remove(userPath);
    if (!moved) {
        noteError(parsed.message
                  + QStringLiteral("; could not be set aside as %1, left in place")
                        .arg(QDir::toNativeSeparators(backup)));
        return;
    }
    // Set only after the move has worked, so a path here means that the user's old data was put
    // there.
    m_setAsidePath = backup;
    noteError(parsed.message
              + QStringLiteral("; set aside as %1").arg(QDir::toNativeSeparators(backup)));
}

void TrelPrinterPropertyManager::readDefaultPrinters()
{
    const TrelResult<PrinterMap> read
        = parseDeviceConfig(QLatin1String(TrelPrinterFile::BuiltInPrintersResource));
    // Taken over before the check, so a failed read replaces the map of an earlier one as well.
    m_defaultPrinterMap = read.value;
    if (!read)
        noteError(read.message);
}

// Ensures that the user file exists and knows the built-in types. With built-in types A and B and
// a file that holds A, B is appended and the file saved; when both are there, nothing is written.
// readDefaultPrinters() must have run before, because an empty built-in map adds nothing.
TrelOutcome TrelPrinterPropertyManager::checkUserPrinterProperty()
{
    const QString userPath = TrelPrinterFile::userPrinterFilePath();

    if (!QFileInfo::exists(userPath)) {
        qCDebug(lcTrelPrinter).noquote()
            << "printer store: creating" << QDir::toNativeSeparators(userPath);
        QDomDocument doc = TrelPrinterFile::newDocument();
        QDomElement root = doc.documentElement();
        for (auto it = m_defaultPrinterMap.cbegin(); it != m_defaultPrinterMap.cend(); ++it)
            root.appendChild(TrelPrinterEntries::newDeviceElement(doc, it.value().printerType));
        const TrelPrinterFile::Result saved = TrelPrinterFile::saveDocument(doc, userPath);
        if (!saved)
            noteError(saved.message);
        return saved;
    }

    QDomDocument doc;
    const TrelPrinterFile::Result read = TrelPrinterFile::readDocument(userPath, doc);
    if (!read) {
        noteError(read.message);
        return read;
    }
    QDomElement root = doc.documentElement();

    QStringList present;
    for (QDomElement child = root.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        TrelPrinterProperty::PrinterType type;
        // Types that the built-in set does not know are not listed here, but their elements stay
        // in the document and survive the save.
        if (parseDevice(child, type) && m_defaultPrinterMap.contains(type.type))
            present.append(type.type);
    }

    bool appended = false;
    for (auto it = m_defaultPrinterMap.cbegin(); it != m_defaultPrinterMap.cend(); ++it) {
        if (present.contains(it.key()))
            continue;
        // Appended at the end, so existing devices keep their order and their printers.
        root.appendChild(TrelPrinterEntries::newDeviceElement(doc, it.value().printerType));
        appended = true;
    }
    if (!appended)
        return TrelOutcome::success();

    const TrelPrinterFile::Result saved = TrelPrinterFile::saveDocument(doc, userPath);
    if (!saved)
        noteError(saved.message);
    return saved;
}

void TrelPrinterPropertyManager::ReadUserPrinters()
{
    // The in-memory document counts only while the disk has no user file; once there is one, that
    // file is read instead.
    if (!m_unsavedUserFile.isNull() && !QFileInfo::exists(TrelPrinterFile::userPrinterFilePath())) {
        // collectDevices() adds to the map it is given, so the old records have to go first.
        m_userPrinterMap.clear();
        collectDevices(m_unsavedUserFile, m_userPrinterMap);
        return;
    }
    const TrelResult<PrinterMap> read = parseDeviceConfig(TrelPrinterFile::userPrinterFilePath());
    m_userPrinterMap = read.value;
    if (!read)
        noteError(read.message);
}

// Replaces the whole user map with the printers that match type and sn. Lookups for other printers
// find nothing afterwards until ReadUserPrinters() has run again.
void TrelPrinterPropertyManager::ReadUserProfiles(const QString &type, const QString &sn,
                                                  const QString &modelType, const QString &company)
{
    const TrelResult<PrinterMap> read
        = parsePrinterConfig(TrelPrinterFile::userPrinterFilePath(), type, sn, modelType, company);
    m_userPrinterMap = read.value;
    if (!read)
        noteError(read.message);
}

TrelResult<TrelPrinterPropertyManager::PrinterMap>
TrelPrinterPropertyManager::parseDeviceConfig(const QString &fileName) const
{
    qCDebug(lcTrelPrinter).noquote()
        << "printer store: reading" << QDir::toNativeSeparators(fileName);
    PrinterMap result;
    // The callback has finished when readShared() returns, so it may capture result by reference.
    // It runs under the cache lock, and collectDevices() copies values out of the tree without
    // keeping nodes of it.
    const TrelPrinterFile::Result read = TrelPrinterFile::readShared(
        fileName, [&](const QDomDocument &doc) { collectDevices(doc, result); });
    if (!read)
        return TrelResult<PrinterMap>::failure(read.message);
    return TrelResult<PrinterMap>::success(result);
}

// Builds one record per "Printer" element, stored under the type of its device. A device without
// printers adds no record, so its type stays unknown to the map.
void TrelPrinterPropertyManager::collectDevices(const QDomDocument &doc, PrinterMap &result) const
{
    using namespace PrinterTag;
    const QDomElement root = doc.documentElement();
    for (QDomElement device = root.firstChildElement(); !device.isNull();
         device = device.nextSiblingElement()) {
        TrelPrinterProperty::PrinterType type;
        if (!parseDevice(device, type))
            continue;
        for (QDomElement printer = device.firstChildElement(tag(PRINTER)); !printer.isNull();
             printer = printer.nextSiblingElement(tag(PRINTER))) {
            TrelPrinterProperty record;
            record.printerType = type;
            // The explicit default makes a missing attribute an empty string instead of a null
            // one, as in a newly constructed record.
            record.sn = printer.attribute(tag(PRINTER_SN), QStringLiteral(""));
            record.ip = printer.attribute(tag(PRINTER_IP), QStringLiteral(""));
            record.alias = printer.attribute(tag(PRINTER_ALIAS), QStringLiteral(""));
            // Only the printer's first child is searched for profile lists: in
            // the user layout that is the first manufacturer.
            const QDomElement first = printer.firstChildElement();
            // A further list replaces the profiles of the one before, so the last list counts. For
            // a printer without children, first is null and the loop does not run.
            for (QDomElement list = first.firstChildElement(tag(ProfileTag::PROFILES));
                 !list.isNull(); list = list.nextSiblingElement(tag(ProfileTag::PROFILES)))
                record.profiles = parseProfiles(list);
            // manufacturer is left null in these records. getPrinterPropertyFromUserMemoryNew()
            // uses that to tell them from the records of a filtered read.
            record.companies = parseCompany(printer);
            result.insert(type.type, record);
        }
    }
}

TrelResult<TrelPrinterPropertyManager::PrinterMap>
TrelPrinterPropertyManager::parsePrinterConfig(const QString &fileName, const QString &type,
                                               const QString &sn, const QString &modelType,
                                               const QString &company) const
{
    qCDebug(lcTrelPrinter).noquote()
        << "printer store: reading" << QDir::toNativeSeparators(fileName) << "for" << type << sn
        << modelType << company;
    PrinterMap result;
    const TrelPrinterFile::Result read
        = TrelPrinterFile::readShared(fileName, [&](const QDomDocument &doc) {
              collectPrinter(doc, {type, sn, modelType, company}, result);
          });
    if (!read)
        return TrelResult<PrinterMap>::failure(read.message);
    return TrelResult<PrinterMap>::success(result);
}

// Narrows down level by level: device by type, printer by sn, then manufacturer by name and
// indication; the tags of these elements are not checked. printerType keeps its default values
// here, so the type is known from the map key alone.
void TrelPrinterPropertyManager::collectPrinter(const QDomDocument &doc, const PrinterQuery &query,
                                                PrinterMap &result) const
{
    using namespace PrinterTag;
    const QString &type = query.type;
    const QString &sn = query.sn;
    const QString &modelType = query.modelType;
    const QString &company = query.company;
    const QDomElement root = doc.documentElement();
    for (QDomElement device = root.firstChildElement(); !device.isNull();
         device = device.nextSiblingElement()) {
        if (device.attribute(tag(DEVICE_TYPE)) != type)
            continue;
        for (QDomElement printer = device.firstChildElement(); !printer.isNull();
             printer = printer.nextSiblingElement()) {
            // The comparison is exact; an empty sn matches a printer whose attribute is empty or
            // missing.
            if (printer.attribute(tag(PRINTER_SN)) != sn)
                continue;
            TrelPrinterProperty record;
            record.sn = printer.attribute(tag(PRINTER_SN), QStringLiteral(""));
            record.ip = printer.attribute(tag(PRINTER_IP), QStringLiteral(""));
            record.alias = printer.attribute(tag(PRINTER_ALIAS), QStringLiteral(""));
            for (QDomElement maker = printer.firstChildElement(); !maker.isNull();
                 maker = maker.nextSiblingElement()) {
                const QString name = maker.attribute(tag(COMPANY_NAME));
                // The indication is searched as a substring of the comma-separated list: "Splint"
                // is found in "Denture Base,Splint,Other", "Surgical" in "Surgical Guide", and an
                // empty indication in any list.
                if (name != company || !maker.attribute(tag(COMPANY_MODELTYPE)).contains(modelType))
                    continue;
                // companies lists all manufacturers of the printer that are not deleted, while
                // manufacturer and profiles come from the matching one. If two match, the later
                // one sets manufacturer.
                record.companies = parseCompany(printer);
                record.manufacturer = name;
                for (QDomElement list = maker.firstChildElement(tag(ProfileTag::PROFILES));
                     !list.isNull(); list = list.nextSiblingElement(tag(ProfileTag::PROFILES)))
                    record.profiles = parseProfiles(list);
            }
            // Inserted even when no manufacturer matched. The record then carries sn, ip and
            // alias, but a null manufacturer and neither companies nor profiles.
            result.insert(type, record);
        }
    }
}

// Fills type and answers true for a "Device" element; for any other tag type is left as it was. An
// empty type attribute is accepted.
bool TrelPrinterPropertyManager::parseDevice(const QDomElement &element,
                                             TrelPrinterProperty::PrinterType &type) const
{
    using namespace PrinterTag;
    if (element.tagName() != tag(DEVICE))
        return false;
    type.type = attr(element, DEVICE_TYPE);
    // "3840" and "3840.0" both give 3840; "3840.5" or a missing attribute gives 0.
    type.width = readInteger(attr(element, DEVICE_WIDTH));
    type.height = readInteger(attr(element, DEVICE_HEIGHT));
    type.z = readInteger(attr(element, DEVICE_Z));
    type.pixel_size = readNumber(attr(element, DEVICE_PIXEL_SIZE));
    // Compared as exact text, so "True" or "1" reads as no rotation.
    type.rotation = attr(element, DEVICE_ROTATION) == QLatin1String("true");
    return true;
}

QList<Profile> TrelPrinterPropertyManager::parseProfiles(const QDomElement &element) const
{
    QList<Profile> profiles;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        Profile profile;
        // Children with another tag are skipped, and the profiles keep the order of the file.
        if (parseProfile(child, profile))
            profiles.append(profile);
    }
    return profiles;
}

bool TrelPrinterPropertyManager::parseProfile(const QDomElement &element, Profile &profile) const
{
    using namespace ProfileTag;
    if (element.tagName() != tag(PROFILE))
        return false;
    profile.name = attr(element, PROFILE_NAME);
    profile.material = attr(element, PROFILE_MATERIAL);
    profile.application = attr(element, PROFILE_APPLICATION);
    profile.modelType = attr(element, PROFILE_MODELTYPE);
    profile.logoPath = attr(element, PROFILE_LOGOPATH);
    // A profile without the attribute counts as visible, while visiable_new has to be set
    // explicitly.
    profile.visiable = readFlag(element, PROFILE_VISIABLE, true);
    profile.visiable_new = readFlag(element, PROFILE_VISIABLE_NEW, false);

    // Fresh values, so that a part the element lacks ends at its struct's defaults and not at what
    // profile held before. If a tag occurs twice, the later element wins. The range rules of
    // readSlice() take effect only when a "Slice" element is there.
    SliceParameter slice;
    ResinParameter resin;
    SupportsParameter supports;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        if (name == tag(PROFILE_SLICE))
            slice = readSlice(child);
        else if (name == tag(PROFILE_RESIN))
            resin = readResin(child);
        else if (name == tag(PROFILE_SUPPORTS))
            supports = readSupports(child);
    }
    profile.slice = slice;
    profile.resin = resin;
    profile.supports = supports;
    return true;
}

QList<Company> TrelPrinterPropertyManager::parseCompany(const QDomElement &printer) const
{
    using namespace PrinterTag;
    QList<Company> companies;
    for (QDomElement child = printer.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        // Each child element of the printer makes a record, whatever its tag.
        Company company;
        company.name = attr(child, COMPANY_NAME);
        company.is_del = attr(child, COMPANY_IS_DEL);
        company.modelType = attr(child, COMPANY_MODELTYPE);
        // The flag is compared as text: an empty one or "0" keeps the manufacturer, and anything
        // else, "1" as well as "00", leaves it out.
        if (company.is_del.isEmpty() || company.is_del == QLatin1String("0"))
            companies.append(company);
    }
    return companies;
}

bool TrelPrinterPropertyManager::addSliceData(const QDomElement &, QDomElement &) const
{
    return true;
}

TrelPrinterProperty
TrelPrinterPropertyManager::getFirstPrinterPropertyFromDefaultMemory(const QString &type) const
{
    // Falls back in steps: a record of the type, else the first record of the whole map, else an
    // empty one. The result may therefore belong to another type than the one asked for.
    if (const TrelPrinterProperty *record = firstOf(m_defaultPrinterMap, type))
        return *record;
    if (!m_defaultPrinterMap.isEmpty())
        return m_defaultPrinterMap.first();
    return {};
}

TrelPrinterProperty
TrelPrinterPropertyManager::getFirstPrinterPropertyFromUserMemory(const QString &type) const
{
    // There is no fallback to another type here: an unknown type gives an empty record.
    if (const TrelPrinterProperty *record = firstOf(m_userPrinterMap, type))
        return *record;
    return {};
}

TrelPrinterProperty
TrelPrinterPropertyManager::getPrinterPropertyFromDefaultMemory(const QString &type,
                                                                const QString &sn) const
{
    // An unknown type gets the fallback of the call below, possibly another type's printer. A
    // known type with an unknown sn gets an empty record instead.
    if (!m_defaultPrinterMap.contains(type))
        return getFirstPrinterPropertyFromDefaultMemory(type);
    // Records of one type lie side by side in the map, so the walk ends at the first other key.
    for (auto it = m_defaultPrinterMap.constFind(type);
         it != m_defaultPrinterMap.cend() && it.key() == type; ++it) {
        if (it.value().sn == sn)
            return it.value();
    }
    return {};
}

QList<TrelPrinterProperty>
TrelPrinterPropertyManager::getPrinterListPropertyFromUserMemory(const QString &type) const
{
    // The list is empty when the user map has no printer of the type.
    return m_userPrinterMap.values(type);
}

TrelPrinterProperty
TrelPrinterPropertyManager::getPrinterPropertyFromUserMemory(const QString &type,
                                                             const QString &sn) const
{
    for (auto it = m_userPrinterMap.constFind(type);
         it != m_userPrinterMap.cend() && it.key() == type; ++it) {
        if (it.value().sn == sn)
            return it.value();
    }
    return {};
}

TrelPrinterProperty TrelPrinterPropertyManager::getPrinterPropertyFromUserMemoryNew(
    const QString &type, const QString &sn, const QString &modelType, const QString &company) const
{
    for (auto it = m_userPrinterMap.constFind(type);
         it != m_userPrinterMap.cend() && it.key() == type; ++it) {
        const TrelPrinterProperty &record = it.value();
        // A null manufacturer marks a record that ReadUserPrinters() made or whose filter matched
        // nothing. ReadUserProfiles() therefore has to run before this lookup can find anything.
        if (record.sn != sn || record.manufacturer.isNull())
            continue;
        // The names are compared with companies, which parseCompany() fills without deleted
        // manufacturers. One marked as deleted is not found here, even if the filtered read
        // matched it.
        for (const Company &maker : record.companies) {
            if (maker.name == company && maker.modelType.contains(modelType))
                return record;
        }
    }
    return {};
}

TrelPrinterProperty
TrelPrinterPropertyManager::getPrinterPropertyFromModelType(const QString &type,
                                                            const QString &) const
{
    // Answers for the type last passed to readDefaultModelType(); for another type the record is
    // empty. The second argument has no influence.
    if (const TrelPrinterProperty *record = firstOf(m_modelTypeMap, type))
        return *record;
    return {};
}

TrelPrinterProperty
TrelPrinterPropertyManager::getPrinterPropertyFromServerMemory(const QString &type, const QString &,
                                                               const QString &company) const
{
    // The first record of the type with this manufacturer is returned; the second argument plays
    // no part in the choice.
    for (auto it = m_serverPrinterMap.constFind(type);
         it != m_serverPrinterMap.cend() && it.key() == type; ++it) {
        qCDebug(lcTrelPrinter) << "printer store: server printer of manufacturer"
                               << it.value().manufacturer;
        if (it.value().manufacturer == company)
            return it.value();
    }
    return {};
}

bool TrelPrinterPropertyManager::containsPrinterTypeInUserMemory(const QString &type) const
{
    return m_userPrinterMap.contains(type);
}

QStringList TrelPrinterPropertyManager::getUserPrinterTypeList() const
{
    // A type with several printers is listed once.
    return m_userPrinterMap.uniqueKeys();
}

// Replaces the indications of the type asked for before, so the map covers one type at a time.
void TrelPrinterPropertyManager::readDefaultModelType(const QString &type, const QString &)
{
    const TrelResult<PrinterMap> read
        = parseModelTypeConfig(QLatin1String(TrelPrinterFile::ModelTypeResource), type);
    m_modelTypeMap = read.value;
    if (!read)
        noteError(read.message);
}

TrelResult<TrelPrinterPropertyManager::PrinterMap>
TrelPrinterPropertyManager::parseModelTypeConfig(const QString &fileName, const QString &type,
                                                 const QString &) const
{
    using namespace PrinterTag;
    qCDebug(lcTrelPrinter).noquote()
        << "printer store: reading" << QDir::toNativeSeparators(fileName);
    PrinterMap result;
    QDomDocument doc;
    // The document is a tree of its own, so the walk below runs without holding the cache lock.
    const TrelPrinterFile::Result read = TrelPrinterFile::readDocument(fileName, doc);
    if (!read)
        return TrelResult<PrinterMap>::failure(read.message);

    const QDomElement root = doc.documentElement();
    for (QDomElement device = root.firstChildElement(); !device.isNull();
         device = device.nextSiblingElement()) {
        if (device.attribute(tag(DEVICE_TYPE)) != type)
            continue;
        QList<ModelType> indications;
        for (QDomElement entry = device.firstChildElement(); !entry.isNull();
             entry = entry.nextSiblingElement()) {
            ModelType indication;
            indication.name = attr(entry, MODEL_TYPE_NAME);
            indication.title = attr(entry, MODEL_TYPE_TITLE);
            indication.path = attr(entry, MODEL_TYPE_PATH);
            // A missing or fractional value reads as 0, which is also the default of the field.
            indication.workFlowType = readInteger(attr(entry, MODEL_TYPE_WORKFLOW_TYPE));
            indications.append(indication);
        }
        // A device without entries adds no record, so the later lookup answers with an empty one,
        // just as for an unknown type. Of the record itself only modelTypes is filled.
        if (!indications.isEmpty()) {
            TrelPrinterProperty record;
            record.modelTypes = indications;
            result.insert(type, record);
        }
    }
    return TrelResult<PrinterMap>::success(result);
}

bool TrelPrinterPropertyManager::containsPrinterTypeInDefaultMemory(const QString &type) const
{
    return m_defaultPrinterMap.contains(type);
}

bool TrelPrinterPropertyManager::containsPrinterInDefaultMemory(const QString &type,
                                                                const QString &sn) const
{
    // The sn has to belong to a printer of this very type; the same sn under another type does not
    // count.
    for (auto it = m_defaultPrinterMap.constFind(type);
         it != m_defaultPrinterMap.cend() && it.key() == type; ++it) {
        if (it.value().sn == sn)
            return true;
    }
    return false;
}

// Reads the built-in file instead of the map and takes the first profile of the first printer of
// the type. Whenever the answer is false, profile is untouched. On true its name and slice are
// set, and its other fields keep what the caller had in them.
bool TrelPrinterPropertyManager::getFirstProfileInDefault(const QString &type,
                                                          Profile &profile) const
{
    using namespace PrinterTag;
    using namespace ProfileTag;
    QDomDocument doc;
    if (!TrelPrinterFile::readDocument(QLatin1String(TrelPrinterFile::BuiltInPrintersResource),
                                       doc))
        return false;

    // Stays null until a child with the type is found; the first match ends the search.
    QDomElement device;
    for (QDomElement child = doc.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.attribute(tag(DEVICE_TYPE)) == type) {
            device = child;
            break;
        }
    }
    if (device.isNull())
        return false;
    const QDomElement printer = device.firstChildElement(tag(PRINTER));
    if (printer.isNull()) {
        qCDebug(lcTrelPrinter) << "get failed!!! because the printer element is not found!";
        return false;
    }
    // In the built-in file the profile list is expected directly under the printer, whereas
    // collectDevices() looks for it one level deeper, inside the printer's first child.
    const QDomElement list = printer.firstChildElement(tag(PROFILES));
    if (list.isNull()) {
        qCDebug(lcTrelPrinter) << "get failed!!! because the profiles element is not found!";
        return false;
    }

    // This template keeps its own conversions: no range rules, and the bottom
    // compensation is always cleared.
    const QDomElement first = list.firstChild().toElement();
    // With an empty list, first is null: the name becomes empty, the loop below does not run, and
    // the answer is still true.
    profile.name = attr(first, PROFILE_NAME);
    for (QDomElement s = first.firstChildElement(tag(PROFILE_SLICE)); !s.isNull();
         s = s.nextSiblingElement(tag(PROFILE_SLICE))) {
        // Written in place, so without a "Slice" element the caller's values remain, apart from
        // the two bottom shrink values cleared at the end.
        SliceParameter &v = profile.slice;
        v.thickness = readDouble(attr(s, PROFILE_SLICE_THICKNESS));
        v.shrink_in = readDouble(attr(s, PROFILE_SLICE_SHRINK_IN));
        v.shrink_out = readDouble(attr(s, PROFILE_SLICE_SHRINK_OUT));
        v.height = readNumber(attr(s, PROFILE_SLICE_HEIGHT));
        v.speed = readNumber(attr(s, PROFILE_SLICE_SPEED));
        v.height_bottom = readNumber(attr(s, PROFILE_SLICE_HEIGHT_BOTTOM));
        v.speed_bottom = readNumber(attr(s, PROFILE_SLICE_SPEED_BOTTOM));
        v.offset_x = readNumber(attr(s, PROFILE_SLICE_OFFSET_X));
        v.offset_y = readNumber(attr(s, PROFILE_SLICE_OFFSET_Y));
        v.offset_z = readNumber(attr(s, PROFILE_SLICE_OFFSET_Z));
        // Taken without a limit: 60 stays 60 here, while readSlice() turns it into 50. In the same
        // way a shrink of 3.5 or an offset_z of 0 passes through as written.
        v.transition_layers = readTruncated(attr(s, PROFILE_SLICE_TRANSITION_LAYERS));
        v.bottom_layers = readTruncated(attr(s, PROFILE_SLICE_BOTTOMLAYERS));
        v.exposure = readTruncated(attr(s, PROFILE_SLICE_EXPOSURE));
        v.cooldown = readTruncated(attr(s, PROFILE_SLICE_COOLDOWN));
        v.exposure_bottom = readTruncated(attr(s, PROFILE_SLICE_EXPOSURE_BOTTOM));
        v.cooldown_bottom = readTruncated(attr(s, PROFILE_SLICE_COOLDOWN_BOTTOM));
        v.anti_aliasing_level = readTruncated(attr(s, PROFILE_SLICE_ANTI_ALIASING_LEVEL));
        v.anti_aliasing_grey_level = readTruncated(attr(s, PROFILE_SLICE_ANTI_ALIASING_GREY_LEVEL));
        v.blur = readTruncated(attr(s, PROFILE_SLICE_BLUR));
        v.check_blur = readTruncated(attr(s, PROFILE_SLICE_CHECK_BLUR));
        // These two are read as whole numbers: "2.5" gives 0 here, while readSlice() truncates it
        // to 2.
        v.cooldown_point = readInteger(attr(s, PROFILE_SLICE_COOLDOWN_POINT));
        v.led_power = readInteger(attr(s, PROFILE_SLICE_LEDPOWER));
    }
    profile.slice.shrink_in_bottom = 0.0;
    profile.slice.shrink_out_bottom = 0.0;
    return true;
}
