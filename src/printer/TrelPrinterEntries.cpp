#include "printer/TrelPrinterEntries.h"

#include "printer/TrelPrinterFile.h"
#include "scene/TrelConstants.h"

#include <QDomDocument>
#include <QDomNodeList>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <limits>

namespace TrelPrinterEntries {

namespace {

using TrelPrinterEntries::tag;

// The profile's slice values; the first "Slice" child, so that a profile whose
// first child is some other element still gives its own values.
QDomElement sliceOf(const QDomElement &profile)
{
    return profile.firstChildElement(tag(ProfileTag::PROFILE_SLICE));
}

} // namespace

QString settingsFilePath(const QString &name)
{
    return TrelPrinterFile::settingsDirectory() + QLatin1Char('/') + name;
}

QString freeCopyPath(const QString &path)
{
    const QFileInfo info(path);
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
                         + QStringLiteral("-Copy");
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString candidate = base + suffix;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + QStringLiteral("-%1").arg(n) + suffix;
    return candidate;
}

QDomElement deviceByType(const QDomElement &root, const QString &type)
{
    for (QDomElement device = root.firstChildElement(); !device.isNull();
         device = device.nextSiblingElement()) {
        if (device.attribute(tag(PrinterTag::DEVICE_TYPE)) == type)
            return device;
    }
    return {};
}

QDomElement taggedDeviceByType(const QDomElement &root, const QString &type)
{
    for (QDomElement device = root.firstChildElement(tag(PrinterTag::DEVICE)); !device.isNull();
         device = device.nextSiblingElement(tag(PrinterTag::DEVICE))) {
        if (device.attribute(tag(PrinterTag::DEVICE_TYPE)) == type)
            return device;
    }
    return {};
}

bool containsDeviceElement(const QDomDocument &doc, const QString &type)
{
    const QDomNodeList devices = doc.elementsByTagName(tag(PrinterTag::DEVICE));
    for (int i = 0; i < devices.size(); ++i) {
        if (devices.at(i).toElement().attribute(tag(PrinterTag::DEVICE_TYPE)) == type)
            return true;
    }
    return false;
}

QDomElement printerBySn(const QDomElement &device, const QString &sn)
{
    for (QDomElement printer = device.firstChildElement(tag(PrinterTag::PRINTER));
         !printer.isNull(); printer = printer.nextSiblingElement(tag(PrinterTag::PRINTER))) {
        if (printer.attribute(tag(PrinterTag::PRINTER_SN)) == sn)
            return printer;
    }
    return {};
}

QDomElement childByName(const QDomElement &parent, const QString &name, const QString &tagName)
{
    for (QDomElement child = parent.firstChildElement(tagName); !child.isNull();
         child = child.nextSiblingElement(tagName)) {
        if (child.attribute(tag(PrinterTag::COMPANY_NAME)) == name)
            return child;
    }
    return {};
}

QStringList childNames(const QDomElement &parent)
{
    QStringList names;
    for (QDomElement child = parent.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        names.append(child.attribute(tag(ProfileTag::PROFILE_NAME)));
    return names;
}

bool containsIndication(const QString &list, const QString &indication)
{
    return list.contains(indication);
}

QDomElement companyByNameAndIndication(const QDomElement &printer, const QString &name,
                                       const QString &indication)
{
    for (QDomElement maker = printer.firstChildElement(); !maker.isNull();
         maker = maker.nextSiblingElement()) {
        if (maker.attribute(tag(PrinterTag::COMPANY_NAME)) == name
            && containsIndication(maker.attribute(tag(PrinterTag::COMPANY_MODELTYPE)), indication))
            return maker;
    }
    return {};
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits as a 32-bit number; 0 when they do not fit.
qint64 suffixNumber(QStringView digits)
{
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? value : 0;
}

// Counts up from number until make(number) is free. The counter is 64 bits wide,
// so a suffix at the top of the 32-bit range goes on instead of wrapping.
QString firstFree(const QString &proposal, qint64 number,
                  const std::function<QString(qint64)> &make, const NameTaken &taken)
{
    QString candidate = proposal;
    while (taken(candidate))
        candidate = make(++number);
    return candidate;
}

} // namespace

QString freeUnderscoreName(const QString &proposal, const NameTaken &taken)
{
    if (proposal.isEmpty())
        return QString();
    int start = proposal.size();
    while (start > 0 && isAsciiDigit(proposal.at(start - 1)))
        --start;
    const bool split
        = start < proposal.size() && start > 0 && proposal.at(start - 1) == QLatin1Char('_');
    const QString head = split ? proposal.left(start - 1) : proposal;
    const qint64 number = split ? suffixNumber(QStringView(proposal).mid(start)) : 0;
    return firstFree(
        proposal, number,
        [&](qint64 n) { return QString(head).append(QLatin1Char('_')).append(QString::number(n)); },
        taken);
}

QString freeBracketName(const QString &proposal, const NameTaken &taken)
{
    if (proposal.isEmpty())
        return QString();
    QString head = proposal;
    QString tail;
    qint64 number = 0;
    for (int open = proposal.indexOf(QLatin1Char('(')); open >= 0;
         open = proposal.indexOf(QLatin1Char('('), open + 1)) {
        int end = open + 1;
        while (end < proposal.size() && isAsciiDigit(proposal.at(end)))
            ++end;
        if (end > open + 1 && end < proposal.size() && proposal.at(end) == QLatin1Char(')')) {
            head = proposal.left(open);
            tail = proposal.mid(end + 1);
            number = suffixNumber(QStringView(proposal).mid(open + 1, end - open - 1));
            break;
        }
    }
    return firstFree(
        proposal, number,
        [&](qint64 n) {
            return QString(head)
                .append(QLatin1Char('('))
                .append(QString::number(n))
                .append(QLatin1Char(')'))
                .append(tail);
        },
        taken);
}

const QStringList &sliceAttributeNames()
{
    using namespace ProfileTag;
    static const QStringList names = {
        tag(PROFILE_SLICE_THICKNESS),
        tag(PROFILE_SLICE_TRANSITION_LAYERS),
        tag(PROFILE_SLICE_BOTTOMLAYERS),
        tag(PROFILE_SLICE_EXPOSURE),
        tag(PROFILE_SLICE_COOLDOWN),
        tag(PROFILE_SLICE_COOLDOWN_POINT),
        tag(PROFILE_SLICE_HEIGHT),
        tag(PROFILE_SLICE_SPEED),
        tag(PROFILE_SLICE_EXPOSURE_BOTTOM),
        tag(PROFILE_SLICE_COOLDOWN_BOTTOM),
        tag(PROFILE_SLICE_HEIGHT_BOTTOM),
        tag(PROFILE_SLICE_SPEED_BOTTOM),
        tag(PROFILE_SLICE_ANTI_ALIASING_LEVEL),
        tag(PROFILE_SLICE_ANTI_ALIASING_GREY_LEVEL),
        tag(PROFILE_SLICE_BLUR),
        tag(PROFILE_SLICE_CHECK_BLUR),
        tag(PROFILE_SLICE_SHRINK_IN),
        tag(PROFILE_SLICE_SHRINK_OUT),
        tag(PROFILE_SLICE_SHRINK_IN_BOTTOM),
        tag(PROFILE_SLICE_SHRINK_OUT_BOTTOM),
        tag(PROFILE_SLICE_OFFSET_X),
        tag(PROFILE_SLICE_OFFSET_Y),
        tag(PROFILE_SLICE_OFFSET_Z),
        tag(PROFILE_SLICE_LEDPOWER),
    };
    return names;
}

QDomElement newDeviceElement(QDomDocument &doc, const TrelPrinterProperty::PrinterType &type)
{
    using namespace PrinterTag;
    QDomElement device = doc.createElement(tag(DEVICE));
    device.setAttribute(tag(DEVICE_TYPE), type.type);
    device.setAttribute(tag(DEVICE_WIDTH), QString::number(type.width));
    device.setAttribute(tag(DEVICE_HEIGHT), QString::number(type.height));
    device.setAttribute(tag(DEVICE_Z), QString::number(type.z));
    device.setAttribute(tag(DEVICE_PIXEL_SIZE), QString::number(double(type.pixel_size), 'f', 3));
    device.setAttribute(tag(DEVICE_ROTATION),
                        type.rotation ? QStringLiteral("true") : QStringLiteral("false"));
    return device;
}

QDomElement newCompanyElement(QDomDocument &doc, const QString &name, const QString &indications)
{
    QDomElement company = doc.createElement(tag(PrinterTag::COMPANY));
    company.setAttribute(tag(PrinterTag::COMPANY_NAME), name);
    if (!indications.isNull())
        company.setAttribute(tag(PrinterTag::COMPANY_MODELTYPE), indications);
    return company;
}

QDomElement builtInManufacturerElement(QDomDocument &doc, const QDomElement &builtInProfiles)
{
    // Every printer lists all indications under it, so that its profiles can be
    // offered for each of them.
    QDomElement company = newCompanyElement(doc, QLatin1String(BuiltInManufacturer),
                                            QLatin1String(DefaultIndicationList));
    if (!builtInProfiles.isNull())
        company.appendChild(doc.importNode(builtInProfiles, true));
    return company;
}

bool holdsProfiles(const QDomElement &printer)
{
    for (QDomElement maker = printer.firstChildElement(); !maker.isNull();
         maker = maker.nextSiblingElement()) {
        for (QDomElement list = maker.firstChildElement(tag(ProfileTag::PROFILES)); !list.isNull();
             list = list.nextSiblingElement(tag(ProfileTag::PROFILES))) {
            if (!list.firstChildElement(tag(ProfileTag::PROFILE)).isNull())
                return true;
        }
    }
    return false;
}

QDomElement copyProfileElement(QDomDocument &doc, const QDomElement &source, ProfileCopy kind)
{
    using namespace ProfileTag;
    const bool full = kind == ProfileCopy::Full;
    QDomElement profile = doc.createElement(tag(PROFILE));
    const auto copy
        = [&](const char *name) { profile.setAttribute(tag(name), source.attribute(tag(name))); };
    copy(PROFILE_NAME);
    if (full) {
        copy(PROFILE_MODELTYPE);
        profile.setAttribute(tag(PROFILE_LOGOPATH),
                             logoFileName(source.attribute(tag(PROFILE_LOGOPATH))));
    }
    copy(PROFILE_MATERIAL);
    copy(PROFILE_APPLICATION);
    const QString visible = source.attribute(tag(PROFILE_VISIABLE));
    profile.setAttribute(tag(PROFILE_VISIABLE), visible.isEmpty() ? QStringLiteral("1") : visible);

    const QDomElement sourceSlice = sliceOf(source);
    QDomElement slice = doc.createElement(tag(PROFILE_SLICE));
    for (const QString &name : sliceAttributeNames())
        slice.setAttribute(name, sourceSlice.attribute(name));
    profile.appendChild(slice);

    if (!full)
        return profile;
    static const char *const supportsNames[] = {
        PROFILE_SUPPORTS_LIFT_HEIGHT, PROFILE_SUPPORTS_SPACING,         PROFILE_SUPPORTS_DIAMETER,
        PROFILE_SUPPORTS_HEAD_LENGTH, PROFILE_SUPPORTS_TOUCHPOINT_SIZE, PROFILE_SUPPORTS_HEAD_TYPE,
        PROFILE_SUPPORTS_BASE_TYPE,
    };
    for (QDomElement from = source.firstChildElement(tag(PROFILE_SUPPORTS)); !from.isNull();
         from = from.nextSiblingElement(tag(PROFILE_SUPPORTS))) {
        QDomElement supports = doc.createElement(tag(PROFILE_SUPPORTS));
        for (const char *name : supportsNames)
            supports.setAttribute(tag(name), from.attribute(tag(name)));
        profile.appendChild(supports);
    }
    return profile;
}

QString logoFileName(const QString &path)
{
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString(QLatin1String(""));
    return name;
}

QString generalNumber(float value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(double(value), 'g', 6);
}

QString oneDecimalNumber(float value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    // printf's rounding (ties to even on the exact value), without the locale.
    char buffer[64];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::fixed, 1);
    if (result.ec != std::errc())
        return QStringLiteral("0.0");
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

float readNumber(const QString &text)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

double readDouble(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        return value;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number != std::trunc(number)
        || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(number);
}

int readInteger(const QString &text)
{
    return wholeNumber(text).value_or(0);
}

QString fixedNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.000");
    // Large enough for any double in fixed notation.
    char buffer[400];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    if (result.ec != std::errc())
        return QStringLiteral("0.000");
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

namespace {

template<typename T>
QString shortest(T value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

} // namespace

QString shortestNumber(double value)
{
    return shortest(value);
}

QString shortestNumber(float value)
{
    return shortest(value);
}

void setAttributeIfDifferent(QDomElement &element, const QString &name, const QString &value,
                             bool &changed)
{
    if (element.hasAttribute(name) && element.attribute(name) == value)
        return;
    element.setAttribute(name, value);
    changed = true;
}

void writeSupportsValues(QDomElement &supports, const SupportsParameter &values, bool &changed)
{
    using namespace ProfileTag;
    const auto set = [&](const char *name, const QString &value) {
        setAttributeIfDifferent(supports, tag(name), value, changed);
    };
    set(PROFILE_SUPPORTS_DIAMETER, oneDecimalNumber(values._Diameter));
    set(PROFILE_SUPPORTS_HEAD_LENGTH, oneDecimalNumber(values._HeadLength));
    if (values._TouchPointSize > 0.0f)
        set(PROFILE_SUPPORTS_TOUCHPOINT_SIZE, oneDecimalNumber(values._TouchPointSize));
    if (values._LiftHeight > 0.0f)
        set(PROFILE_SUPPORTS_LIFT_HEIGHT, generalNumber(values._LiftHeight));
    set(PROFILE_SUPPORTS_SPACING, oneDecimalNumber(values._Spacing));
    if (!values._HeadType.isEmpty())
        set(PROFILE_SUPPORTS_HEAD_TYPE, values._HeadType);
    if (!values._BaseType.isEmpty())
        set(PROFILE_SUPPORTS_BASE_TYPE, values._BaseType);
    set(PROFILE_SUPPORTS_CONNECTIOR, QString::number(values._Connectior));
    set(PROFILE_SUPPORTS_INTERNAL, QString::number(values._Internal));
}

TrelOutcome nothingToChange()
{
    return TrelOutcome::failure(QStringLiteral("the file holds these values already"));
}

TrelOutcome noPrinter(const QString &type, const QString &sn)
{
    return TrelOutcome::failure(
        QStringLiteral("no printer %1 of serial %2 is stored").arg(type, sn));
}

TrelOutcome noManufacturer(const QString &name)
{
    return TrelOutcome::failure(QStringLiteral("no manufacturer %1 is stored there").arg(name));
}

TrelOutcome noProfile(const QString &name)
{
    return TrelOutcome::failure(QStringLiteral("no profile %1 is stored there").arg(name));
}

TrelOutcome builtInRefusal(const QString &name)
{
    return TrelOutcome::failure(
        QStringLiteral("%1 is a built-in profile and cannot be changed; save a copy under "
                       "another name instead")
            .arg(name));
}

TrelOutcome builtInNameTaken(const QString &name)
{
    return TrelOutcome::failure(
        QStringLiteral("the profile name %1 belongs to a built-in profile").arg(name));
}

TrelResult<QString> noName(const TrelOutcome &why)
{
    return TrelResult<QString>::failure(why.message);
}

} // namespace TrelPrinterEntries
