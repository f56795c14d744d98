#pragma once

#include "scenegraph/TrelResult.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDomDocument;
class QDomElement;
class QWidget;
struct Profile;
struct SliceParameter;
struct SupportsParameter;

// What an import of a profile or manufacturer exchange file came to. The kind
// is kept apart from the names, so that a manufacturer called "2", "OK",
// "Error" or "false" is never taken for a count, a success or a failure.
// ok() for every kind but Failed; a failure's message names the file and the place.
struct [[nodiscard]] TrelImportResult : TrelOutcome
{
    enum Kind {
        Failed,             // nothing imported; error names the file and the place
        ProfilesRead,       // profile file: its profiles were appended to the list
        IndicationMismatch, // stopped after a profile whose indications lack the one asked for
        OtherManufacturer,  // manufacturer file of another manufacturer (name, modelType)
        AlreadyPresent,     // mode "default": the printer has the manufacturer; nothing written
        Clashes,            // mode "repeat": `clashes` profile names clash; nothing written
        Merged,             // the manufacturer (name, modelType) is in the user file
    };

    Kind kind = Failed;
    QString name;
    QString modelType;
    int clashes = 0;
    // Merged into a manufacturer the printer held: the last profile of the file
    // walked, replaced or not; empty when none was.
    QString lastMerged;
    // Profiles of the file left out because they have no name, a character no
    // name may hold, an unusable number or a value out of its range.
    int skipped = 0;
    // Clashing profiles that were asked to be replaced but are built in.
    int refusedReplacements = 0;
    // For the user, one line per refusal: the file and place, the profile, and
    // the field and value refused.
    QStringList problems;

    void setKind(Kind to)
    {
        kind = to;
        status = to == Failed ? TrelResultStatus::Failed : TrelResultStatus::Ok;
    }

    static TrelImportResult failure(const QString &message)
    {
        TrelImportResult result;
        result.message = message;
        return result;
    }
};

// How TrelPrinterPropertyManager::mergeManufacturerFile() folds the first
// manufacturer of a manufacturer file into the printers (type, sn) of the user
// file. A printer without the manufacturer gets it whole; one that has it
// depends on `present`.
struct TrelManufacturerMerge
{
    enum class Present {
        Report,       // AlreadyPresent, nothing written
        CountClashes, // Clashes when names clash, nothing written; else as Merge
        Merge,        // the file's profiles go into it
    };
    Present present = Present::Merge;
    // Asked, in file order, for every profile of the file whose name the
    // manufacturer held before the merge: true replaces its values. Null: none is.
    std::function<bool(const QString &name)> replaceClash;
    // The manufacturer's indication list becomes the file's when it does not
    // contain the file's text (replaced, not extended).
    bool takeIndications = false;
    // A replaced profile gains the file's support values only when it had no
    // "Supports"; its own support values stay. Otherwise the file's values go
    // into its first "Supports".
    bool supportsOnlyWhereAbsent = false;
    // A file without manufacturer, or a user file without the printer, merges
    // nothing and answers Merged, instead of failing.
    bool nothingToMergeIsMerged = false;
};

// The two exchange file types and their file dialogs, which go through
// TrelDialogs like every dialog of the library.
namespace TrelExchangeFiles {

enum class Kind {
    Profiles,     // "*.tcfg", root "Profiles"
    Manufacturer, // "*.mcfg", root "Printer"
};

inline constexpr char ProfileFilter[] = "Config file (*.tcfg)";
inline constexpr char ManufacturerFilter[] = "Config file (*.mcfg)";

// Merge modes of importCompany(); any other text skips clashing profiles.
inline constexpr char ModeDefault[] = "default";
inline constexpr char ModeRepeat[] = "repeat";
inline constexpr char ModeReplace[] = "replace";
inline constexpr char ModeSkip[] = "skip";

QString filter(Kind kind);
QString suffix(Kind kind); // "tcfg" or "mcfg"

// Where to write an export; the dialog starts in the folder of the other file
// dialogs with proposedName, made safe as a file name. The suffix is added when
// the chosen name lacks it. Empty when the dialog was cancelled.
QString askExportPath(QWidget *parent, const QString &caption, const QString &proposedName,
                      Kind kind);
// proposedName with every character a file name cannot hold (folder
// separators included) replaced by "_".
QString safeFileName(const QString &proposedName);
// The file to import, the first one chosen; empty when cancelled. An empty dir
// starts in the folder of the other file dialogs.
QString askImportPath(QWidget *parent, const QString &caption, const QString &dir, Kind kind);

// The problems of an import for a message: each on a line of its own, the
// first one included, at most 20 and then how many more there are. Empty
// without problems.
QString problemLines(const QStringList &problems);

// The exchange files carry the blur as a level 0, 1 or 2, the user file as the
// kernel size 0, 3 or 5 (which every writer of the user file makes of 1 and 2).
int exchangeBlur(int storedBlur);
// A "Profile" element of both files as the profile import reads it.
Profile readProfile(const QDomElement &profile);
// The "Slice" element of both files: three decimals for fractional values.
QDomElement sliceElement(QDomDocument &doc, const SliceParameter &values);
// The "Supports" element of both files, nine attributes.
QDomElement supportsElement(QDomDocument &doc, const SupportsParameter &values);

} // namespace TrelExchangeFiles
