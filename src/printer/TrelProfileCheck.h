#pragma once

#include "printer/TrelProfileRanges.h"

#include <QString>
#include <QStringList>

struct Profile;

// What a profile must be to go into the user printer file. One check serves the
// editor's Save, a profile added by the panels and every profile of an imported
// or downloaded file, so that a profile the store keeps is one it can also read
// back from its own exports.
namespace TrelProfileCheck {

// Why the profile cannot be stored, one line each naming the profile, the field,
// the value and what is allowed; empty when it can. Its texts hold no control
// character or non-character, its slice values lie in their ranges (a speed of 0
// stands for a missing one, which slicing refuses; a missing thickness does not).
QStringList refusals(const Profile &profile);
// The two halves of refusals(): the texts, and the slice values out of range.
QStringList textRefusals(const Profile &profile);
QList<TrelProfileRanges::Problem> valueRefusals(const Profile &profile);

// Why text cannot be a profile's name or one of its texts; empty when it can.
QString textProblem(const QString &what, const QString &text);

// Why text cannot name a printer type, a printer or a file: empty when it can.
// Besides what no name may hold, such a name holds no folder separator and is
// neither "." nor "..", since it goes into settings keys and file names.
QString pathNameProblem(const QString &what, const QString &text);

} // namespace TrelProfileCheck
