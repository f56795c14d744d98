// The profile exchange file ("*.tcfg"): export of profiles with one support
// set, and their import into records for the caller to store.

#include "printer/TrelProfileExchange.h"
#include "printer/TrelImportBounds.h"
#include "printer/TrelPrinterLog.h"

#include "printer/TrelOutsideProfiles.h"
#include "printer/TrelPrinterEntries.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileElements.h"
#include "scene/TrelConstants.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelDirectory.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>

#include <climits>
#include <cmath>

using namespace TrelPrinterEntries;

namespace {

using TrelPrinterEntries::tag;

// A number truncated toward zero; what does not fit an int gives fallback.
int truncated(const QString &text, int fallback)
{
    const double value = std::trunc(readDouble(text));
    if (value < double(INT_MIN) || value > double(INT_MAX))
        return fallback;
    return int(value);
}

using TrelPrinterEntries::inShrinkRange;

SliceParameter readExchangeSlice(const QDomElement &e)
{
    using namespace ProfileTag;
    const auto text = [&](const char *name) { return e.attribute(tag(name)); };
    SliceParameter s;
    s.thickness = readDouble(text(PROFILE_SLICE_THICKNESS));
    s.bottom_layers = readInteger(text(PROFILE_SLICE_BOTTOMLAYERS));
    s.transition_layers = truncated(text(PROFILE_SLICE_TRANSITION_LAYERS), 50);
    if (s.transition_layers < 0 || s.transition_layers > 49)
        s.transition_layers = 50;
    s.exposure = readInteger(text(PROFILE_SLICE_EXPOSURE));
    s.cooldown = readInteger(text(PROFILE_SLICE_COOLDOWN));
    s.cooldown_point = readInteger(text(PROFILE_SLICE_COOLDOWN_POINT));
    s.height = readNumber(text(PROFILE_SLICE_HEIGHT));
    s.speed = readNumber(text(PROFILE_SLICE_SPEED));
    s.exposure_bottom = readInteger(text(PROFILE_SLICE_EXPOSURE_BOTTOM));
    s.cooldown_bottom = readInteger(text(PROFILE_SLICE_COOLDOWN_BOTTOM));
    s.height_bottom = readNumber(text(PROFILE_SLICE_HEIGHT_BOTTOM));
    s.speed_bottom = readNumber(text(PROFILE_SLICE_SPEED_BOTTOM));
    s.anti_aliasing_level = readInteger(text(PROFILE_SLICE_ANTI_ALIASING_LEVEL));
    s.anti_aliasing_grey_level = readInteger(text(PROFILE_SLICE_ANTI_ALIASING_GREY_LEVEL));
    s.blur = truncated(text(PROFILE_SLICE_BLUR), 0);
    if (s.blur != 1 && s.blur != 2)
        s.blur = 0;
    s.check_blur = truncated(text(PROFILE_SLICE_CHECK_BLUR), 0);
    if (s.check_blur != 0 && s.check_blur != 1)
        s.check_blur = 0;
    s.shrink_in = readDouble(text(PROFILE_SLICE_SHRINK_IN));
    s.shrink_out = readDouble(text(PROFILE_SLICE_SHRINK_OUT));
    if (!inShrinkRange(s.shrink_in) || !inShrinkRange(s.shrink_out))
        s.shrink_in = s.shrink_out = 0.0;
    s.shrink_in_bottom = readDouble(text(PROFILE_SLICE_SHRINK_IN_BOTTOM));
    s.shrink_out_bottom = readDouble(text(PROFILE_SLICE_SHRINK_OUT_BOTTOM));
    if (!inShrinkRange(s.shrink_in_bottom) || !inShrinkRange(s.shrink_out_bottom))
        s.shrink_in_bottom = s.shrink_out_bottom = 0.0;
    s.offset_x = readNumber(text(PROFILE_SLICE_OFFSET_X));
    s.offset_y = readNumber(text(PROFILE_SLICE_OFFSET_Y));
    s.offset_z = readNumber(text(PROFILE_SLICE_OFFSET_Z));
    s.led_power = readInteger(text(PROFILE_SLICE_LEDPOWER));
    return s;
}

SupportsParameter readExchangeSupports(const QDomElement &e)
{
    using namespace ProfileTag;
    // Texts are empty, not null, when missing: a Supports element was there.
    const auto text = [&](const char *name) { return e.attribute(tag(name), QStringLiteral("")); };
    SupportsParameter s;
    s._LiftHeight = readNumber(text(PROFILE_SUPPORTS_LIFT_HEIGHT));
    s._Spacing = readNumber(text(PROFILE_SUPPORTS_SPACING));
    s._Diameter = readNumber(text(PROFILE_SUPPORTS_DIAMETER));
    s._HeadLength = readNumber(text(PROFILE_SUPPORTS_HEAD_LENGTH));
    s._TouchPointSize = readNumber(text(PROFILE_SUPPORTS_TOUCHPOINT_SIZE));
    s._HeadType = text(PROFILE_SUPPORTS_HEAD_TYPE);
    s._BaseType = text(PROFILE_SUPPORTS_BASE_TYPE);
    s._Pattern = text(PROFILE_SUPPORTS_PATTERN);
    s._Shape = text(PROFILE_SUPPORTS_SHAPE);
    s._Connectior = readInteger(text(PROFILE_SUPPORTS_CONNECTIOR));
    s._Internal = readInteger(text(PROFILE_SUPPORTS_INTERNAL));
    return s;
}

} // namespace

Profile TrelExchangeFiles::readProfile(const QDomElement &e)
{
    using namespace ProfileTag;
    Profile profile;
    profile.modelType = e.attribute(tag(PROFILE_MODELTYPE), QStringLiteral(""));
    profile.name = e.attribute(tag(PROFILE_NAME), QStringLiteral(""));
    profile.logoPath = logoFileName(e.attribute(tag(PROFILE_LOGOPATH), QStringLiteral("")));
    profile.material = e.attribute(tag(PROFILE_MATERIAL), QStringLiteral(""));
    profile.application = e.attribute(tag(PROFILE_APPLICATION), QStringLiteral(""));
    profile.visiable = true;
    if (e.hasAttribute(tag(PROFILE_VISIABLE)))
        profile.visiable = readInteger(e.attribute(tag(PROFILE_VISIABLE))) != 0;
    for (QDomElement child = e.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == tag(PROFILE_SUPPORTS))
            profile.supports = readExchangeSupports(child);
        else if (child.tagName() == tag(PROFILE_SLICE))
            profile.slice = readExchangeSlice(child);
    }
    return profile;
}

namespace TrelExchangeFiles {

QString filter(Kind kind)
{
    return QLatin1String(kind == Kind::Profiles ? ProfileFilter : ManufacturerFilter);
}

QString suffix(Kind kind)
{
    return kind == Kind::Profiles ? QStringLiteral("tcfg") : QStringLiteral("mcfg");
}

QString safeFileName(const QString &proposed)
{
    // Made of printer, manufacturer and profile names: none of them may lead the
    // dialog into another folder or carry what a file name cannot hold.
    QString name = proposed;
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c) || c.isSurrogate())
            c = QLatin1Char('_');
    }
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    return name.left(200);
}

QString askExportPath(QWidget *parent, const QString &caption, const QString &proposedName,
                      Kind kind)
{
    const QString name = safeFileName(proposedName);
    const QString start
        = trelDialogStartFolder() + (name.isEmpty() ? QString() : QLatin1Char('/') + name);
    QString path = TrelDialogs::getSaveFileName(parent, caption, start, filter(kind));
    if (path.isEmpty())
        return QString();
    if (QFileInfo(path).suffix().compare(suffix(kind), Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + suffix(kind);
    return path;
}

QString askImportPath(QWidget *parent, const QString &caption, const QString &dir, Kind kind)
{
    const QStringList paths = TrelDialogs::getOpenFileNames(
        parent, caption, dir.isEmpty() ? trelDialogStartFolder() : dir, filter(kind));
    return paths.isEmpty() ? QString() : paths.first();
}

QString problemLines(const QStringList &problems)
{
    constexpr int Shown = 20;
    QString text;
    for (int i = 0; i < problems.size() && i < Shown; ++i)
        text += QLatin1Char('\n') + problems.at(i);
    if (problems.size() > Shown)
        text += QStringLiteral("\n(%1 more)").arg(problems.size() - Shown);
    return text;
}

int exchangeBlur(int storedBlur)
{
    switch (storedBlur) {
    case 1:
    case 3:
        return 1;
    case 2:
    case 5:
        return 2;
    default:
        return 0;
    }
}

QDomElement sliceElement(QDomDocument &doc, const SliceParameter &values)
{
    using namespace TrelProfileElements;
    QDomElement slice = doc.createElement(tag(ProfileTag::PROFILE_SLICE));
    for (const SliceText &text : sliceTexts(values, NumberForm::Fixed, ValueRules::Plain))
        slice.setAttribute(text.name, text.value);
    // sliceTexts() gives the stored kernel size; the file holds the level.
    slice.setAttribute(tag(ProfileTag::PROFILE_SLICE_BLUR),
                       QString::number(exchangeBlur(values.blur)));
    return slice;
}

QDomElement supportsElement(QDomDocument &doc, const SupportsParameter &values)
{
    using namespace ProfileTag;
    QDomElement supports = doc.createElement(tag(PROFILE_SUPPORTS));
    supports.setAttribute(tag(PROFILE_SUPPORTS_LIFT_HEIGHT), generalNumber(values._LiftHeight));
    supports.setAttribute(tag(PROFILE_SUPPORTS_SPACING), oneDecimalNumber(values._Spacing));
    supports.setAttribute(tag(PROFILE_SUPPORTS_DIAMETER), oneDecimalNumber(values._Diameter));
    supports.setAttribute(tag(PROFILE_SUPPORTS_HEAD_LENGTH), oneDecimalNumber(values._HeadLength));
    supports.setAttribute(tag(PROFILE_SUPPORTS_TOUCHPOINT_SIZE),
                          oneDecimalNumber(values._TouchPointSize));
    supports.setAttribute(tag(PROFILE_SUPPORTS_HEAD_TYPE), values._HeadType);
    supports.setAttribute(tag(PROFILE_SUPPORTS_BASE_TYPE), values._BaseType);
    supports.setAttribute(tag(PROFILE_SUPPORTS_CONNECTIOR), QString::number(values._Connectior));
    supports.setAttribute(tag(PROFILE_SUPPORTS_INTERNAL), QString::number(values._Internal));
    return supports;
}

} // namespace TrelExchangeFiles

TrelOutcome TrelPrinterPropertyManager::exportProfile(const QString &path,
                                                      const QList<Profile> &profiles,
                                                      SupportsParameter &supports)
{
    using namespace ProfileTag;
    QDomDocument doc = TrelPrinterFile::newDocument();
    // newDocument() gives a "Devices" root; this file's root is "Profiles".
    QDomElement root = doc.createElement(tag(PROFILES));
    doc.replaceChild(root, doc.documentElement());
    for (const Profile &profile : profiles) {
        QDomElement element = doc.createElement(tag(PROFILE));
        element.setAttribute(tag(PROFILE_NAME), profile.name);
        element.setAttribute(tag(PROFILE_MATERIAL), profile.material);
        element.setAttribute(tag(PROFILE_APPLICATION), profile.application);
        element.setAttribute(tag(PROFILE_MODELTYPE), profile.modelType);
        element.setAttribute(tag(PROFILE_LOGOPATH), profile.logoPath);
        element.setAttribute(tag(PROFILE_VISIABLE), QStringLiteral("1"));
        element.appendChild(TrelExchangeFiles::sliceElement(doc, profile.slice));
        if (!supports._HeadType.isNull())
            element.appendChild(TrelExchangeFiles::supportsElement(doc, supports));
        root.appendChild(element);
    }
    return TrelPrinterFile::saveDocument(doc, path);
}

TrelImportResult TrelPrinterPropertyManager::importProfile(
    const QString &path, QList<Profile> &profiles, const QString &printerType, const QString &sn,
    const QString &company, const QString &indication, const QString &check)
{
    const QString where = QDir::toNativeSeparators(path);
    QDomDocument doc;
    // A manufacturer file is held to its own bound where it is merged.
    const TrelOutcome read = TrelImportBounds::readExchangeFile(
        path, doc, TrelImportBounds::MaximumManufacturerProfiles);
    if (!read)
        return TrelImportResult::failure(read.message);
    const QDomElement root = doc.documentElement();

    if (root.tagName() == tag(PrinterTag::PRINTER)) {
        // A manufacturer file.
        const QDomElement maker = root.firstChildElement();
        if (maker.isNull())
            return TrelImportResult::failure(
                QStringLiteral("%1: the manufacturer file holds no manufacturer").arg(where));
        const QString name = maker.attribute(tag(PrinterTag::COMPANY_NAME));
        if (name.isEmpty())
            return TrelImportResult::failure(QStringLiteral("%1:%2: manufacturer without a name")
                                                 .arg(where)
                                                 .arg(maker.lineNumber()));
        if (name == company)
            return importCompany(path, printerType, sn, QString(), company,
                                 QLatin1String(TrelExchangeFiles::ModeRepeat));
        TrelImportResult result;
        result.setKind(TrelImportResult::OtherManufacturer);
        result.name = name;
        result.modelType = maker.attribute(tag(PrinterTag::COMPANY_MODELTYPE));
        return result;
    }
    if (root.tagName() != tag(ProfileTag::PROFILES))
        return TrelImportResult::failure(
            QStringLiteral("%1: root element \"%2\" is neither \"%3\" nor \"%4\"")
                .arg(where, root.tagName(), tag(ProfileTag::PROFILES), tag(PrinterTag::PRINTER)));

    // Each profile read is stored with a save of the user file of its own.
    const int count = TrelImportBounds::profileCount(doc);
    if (count > TrelImportBounds::MaximumProfileFileProfiles)
        return TrelImportResult::failure(
            QStringLiteral("%1 holds %2 profiles; a profile file may hold at most %3.")
                .arg(where)
                .arg(count)
                .arg(TrelImportBounds::MaximumProfileFileProfiles));
    {
        QDomDocument user;
        if (readUserFile(user).ok()) {
            const TrelImportBounds::Growth growth{
                count, QFileInfo(path).size() + count * TrelImportBounds::StoredProfileBytes};
            if (const TrelOutcome room = TrelImportBounds::userFileRoom(
                    TrelPrinterFile::userPrinterFilePath(), TrelImportBounds::profileCount(user),
                    growth, path);
                !room)
                return TrelImportResult::failure(room.message);
        }
    }

    TrelImportResult result;
    result.setKind(TrelImportResult::ProfilesRead);
    for (QDomElement element = root.firstChildElement();
         !element.isNull() && element.tagName() == tag(ProfileTag::PROFILE);
         element = element.nextSiblingElement()) {
        const QString problem = TrelOutsideProfiles::profileProblem(element, path);
        if (!problem.isEmpty()) {
            qCDebug(lcTrelPrinter).noquote() << "imported profile left out:" << problem;
            result.problems.append(problem);
            ++result.skipped;
            continue;
        }
        const Profile profile = TrelExchangeFiles::readProfile(element);
        profiles.append(profile);
        if (check == QLatin1String("1") && !containsIndication(profile.modelType, indication)) {
            result.setKind(TrelImportResult::IndicationMismatch);
            result.name = profile.name;
            return result;
        }
    }
    return result;
}
