#pragma once

#include <QString>

class QDomElement;

// Checks of the profiles that come from outside the user's own file: the
// downloaded printer file and the exchange files.
namespace TrelOutsideProfiles {

// Why the "Profile" element cannot be taken; empty when it can. It needs a
// name, and every number of its "Slice" and "Supports" elements must be empty
// or read as a finite value that fits its field, so that no NaN, infinity or
// overflowed value reaches slicing as a silent 0. The message names the place.
QString profileProblem(const QDomElement &profile, const QString &source);

// For a subtree taken whole (a printer or a manufacturer): keeps only the
// file-name part of every logo path below it and removes the profiles that
// profileProblem() refuses and those whose name an earlier profile of the same
// list holds, and leaves out elements nested unreasonably deep below it.
// Returns how many were removed.
int cleanTree(QDomElement &element, const QString &source);

} // namespace TrelOutsideProfiles
