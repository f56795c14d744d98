#pragma once

#include "printer/TrelPrinterProperty.h"
#include "scenegraph/TrelResult.h"

#include <QDomElement>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDomDocument;

// Building blocks of the edits of the printer files: the walks over the levels
// Device, Printer, Company and Profile, the elements the editors create, and the
// number forms they write. Names and keys are compared exactly and
// case-sensitively; the first match in document order wins.
namespace TrelPrinterEntries {

// An element or attribute name of the printer files as the DOM calls take it.
inline QString tag(const char *name)
{
    return QLatin1String(name);
}

// The slice shrink values a profile may carry; others read as no shrink.
inline bool inShrinkRange(double value)
{
    return value >= -3.0 && value <= 3.0;
}

// The manufacturer that holds the built-in profiles.
inline constexpr char BuiltInManufacturer[] = "Trel";
// Indications of a manufacturer that the editors create.
inline constexpr char DefaultIndicationList[]
    = "Scan to Model,Orthodontic Model,Restorative Model,Diagnostic Model,Surgical Guide,"
      "Custom Tray,Dental Casting,Gingiva Mask,Indirect Bonding Tray,Direct Aligner,Splint,"
      "Temporary C&B,Permanent C&B,Denture Base,Other";

// Files and folders of the settings folder, and the built-in seeds.
inline constexpr char FirstVersionFileName[] = "PrinterConfig.xml";
inline constexpr char DownloadedFileName[] = "PrinterConfigREVID_new_v2.xml";
inline constexpr char SupportsFileName[] = "SupportsConfig.xml";
inline constexpr char SupportsSeedResource[] = ":/configure/SupportsConfig.xml";
inline constexpr char LogoFolderName[] = "profile";
inline constexpr char LogoResourceFolder[] = ":/image/profile/";

// Settings folder + "/" + name, the folder taken afresh.
QString settingsFilePath(const QString &name);
// First free name "<base>-Copy.xml", "<base>-Copy-1.xml", ... beside path, for
// setting an unreadable file aside.
QString freeCopyPath(const QString &path);

// Device by type: the first child element of root whose "type" matches, any tag.
QDomElement deviceByType(const QDomElement &root, const QString &type);
// Same, but only elements tagged "Device".
QDomElement taggedDeviceByType(const QDomElement &root, const QString &type);
// Whether any "Device" element anywhere in doc has the type.
bool containsDeviceElement(const QDomDocument &doc, const QString &type);
// The first "Printer" child of device whose "sn" matches.
QDomElement printerBySn(const QDomElement &device, const QString &sn);
// The first child element of parent whose "name" matches; only elements tagged
// tagName when that is given.
QDomElement childByName(const QDomElement &parent, const QString &name,
                        const QString &tagName = QString());
// The "name" of every child element of parent, in order.
QStringList childNames(const QDomElement &parent);

// Whether indication occurs in the comma-separated list, as a case-sensitive
// substring; the empty indication occurs in every list.
bool containsIndication(const QString &list, const QString &indication);
// The first child element of printer (any tag) with the name whose "ModelType"
// contains indication.
QDomElement companyByNameAndIndication(const QDomElement &printer, const QString &name,
                                       const QString &indication);

// New names free of the taken ones. Underscore rule (profiles, manufacturers): a
// name ending in "_" and ASCII digits raises that number, any other name gets
// "_1", "_2", ...; bracket rule (printer types): the leftmost "(digits)" is
// raised, otherwise "(1)", "(2)", ... is appended. A number beyond 32 bits counts
// as 0. The proposal itself is returned when it is free; empty stays empty.
using NameTaken = std::function<bool(const QString &)>;
QString freeUnderscoreName(const QString &proposal, const NameTaken &taken);
QString freeBracketName(const QString &proposal, const NameTaken &taken);

// The 24 attributes of a "Slice" element, in the order the copies carry them.
const QStringList &sliceAttributeNames();

// A "Device" element with the model values of type ("pixel_size" with three decimals).
QDomElement newDeviceElement(QDomDocument &doc, const TrelPrinterProperty::PrinterType &type);
// A "Company" element; no "ModelType" attribute when indications is null.
QDomElement newCompanyElement(QDomDocument &doc, const QString &name, const QString &indications);

// The built-in manufacturer with every indication, holding a copy of a built-in
// printer's "Profiles" element whole: how every printer takes the built-in profiles.
QDomElement builtInManufacturerElement(QDomDocument &doc, const QDomElement &builtInProfiles);
// Whether a printer element holds at least one profile under one of its manufacturers.
bool holdsProfiles(const QDomElement &printer);

enum class ProfileCopy {
    // Name, material, application, visibility and the Slice values: how the
    // built-in merge copies a built-in profile into an existing printer.
    NameAndSlice,
    // Also the indications, the logo and every "Supports" element: how a printer
    // added from the network takes the downloaded profiles.
    Full,
};
// A new "Profile" element in doc copied from source as text; attributes missing
// at the source are written empty, a missing or empty "visiable" as "1".
QDomElement copyProfileElement(QDomDocument &doc, const QDomElement &source, ProfileCopy kind);

// Only the file-name part of a logo path from outside, so that no stored logo
// can point out of the logo folder.
QString logoFileName(const QString &path);

// Number forms of the support parameters; a value that is not finite is written as 0.
QString generalNumber(float value);    // at most 6 significant digits: "4", "5.5"
QString oneDecimalNumber(float value); // "%.1f": "4.0", "2.2"
// C-locale number; missing, unreadable or not finite reads as 0.
float readNumber(const QString &text);
double readDouble(const QString &text);
// A whole number as written: "85", "85.0" and "8.5e1" all read as 85, since other
// programs write integers in all three forms. A fractional value, text that is no
// number and a value beyond 32 bits read as 0; wholeNumber() tells them apart.
int readInteger(const QString &text);
// The whole number text stands for, or nothing when it stands for none.
std::optional<int> wholeNumber(const QString &text);
// Three decimals ("0.100", "-0.020"); the shortest text that reads back as the
// same value ("8", "1.003"). A value that is not finite is written as 0, which
// is what every reader makes of it.
QString fixedNumber(double value);
QString shortestNumber(double value);
QString shortestNumber(float value);

// Sets the attribute when its value differs, and records that in changed.
void setAttributeIfDifferent(QDomElement &element, const QString &name, const QString &value,
                             bool &changed);

// Writes a full set of support parameters onto a "Supports" element: diameter,
// head length and spacing always, touch-point size and lift height when above 0,
// head and base type when not empty, connections and internal supports always.
void writeSupportsValues(QDomElement &supports, const SupportsParameter &values, bool &changed);

// Why an edit of the user file wrote nothing although the file was fine.
TrelOutcome nothingToChange();
TrelOutcome noPrinter(const QString &type, const QString &sn);
TrelOutcome noManufacturer(const QString &name);
TrelOutcome noProfile(const QString &name);
// A built-in profile is never changed or renamed, and no other takes its name.
TrelOutcome builtInRefusal(const QString &name);
TrelOutcome builtInNameTaken(const QString &name);
// The answer of an edit that answers with a name, when it stored none.
TrelResult<QString> noName(const TrelOutcome &why);

} // namespace TrelPrinterEntries
