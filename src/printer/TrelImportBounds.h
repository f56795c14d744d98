#pragma once

#include "scenegraph/TrelResult.h"

#include <QString>

class QDomDocument;

// How much an import of an exchange file may bring, checked before anything is
// merged. Every profile of the user printer file is read again at each start and
// after every edit, so the bounds keep the largest user file they allow quick to
// start with (bench_profileimport --start measures it).
namespace TrelImportBounds {

// An exchange file larger than this is refused unread.
inline constexpr qint64 MaximumFileBytes = 3 * 1024 * 1024;
// Profiles of one manufacturer file.
inline constexpr int MaximumManufacturerProfiles = 5000;
// Profiles of one profile file: each is stored with a save of the user file of
// its own, and the exports write the few profiles of one name.
inline constexpr int MaximumProfileFileProfiles = 200;
// Profiles of the user printer file that an import may leave behind, and its size.
inline constexpr int MaximumUserProfiles = 8000;
inline constexpr qint64 MaximumUserFileBytes = 6 * 1024 * 1024;
// What one profile may add to the user file beyond its own text: the slice and
// support attributes every copy writes.
inline constexpr qint64 StoredProfileBytes = 600;

// Reads the exchange file at path into doc, unless it is larger than
// MaximumFileBytes or holds more than maximumProfiles "Profile" elements (counted
// before any tree is built). The message names the file and the bound.
TrelOutcome readExchangeFile(const QString &path, QDomDocument &doc, int maximumProfiles);

// "Profile" elements anywhere in doc.
int profileCount(const QDomDocument &doc);

// What an import would add to the user printer file, reckoned high: every
// profile of the file as new, its text as long as the whole file.
struct Growth
{
    int profiles = 0;
    qint64 bytes = 0;
};

// Whether the user printer file at userPath, holding `held` profiles, may grow by
// `growth` from the file at source; the message says how much it holds and may hold.
TrelOutcome userFileRoom(const QString &userPath, int held, const Growth &growth,
                         const QString &source);

} // namespace TrelImportBounds
