#pragma once

#include <QString>

// The file-name rules of slice packages, free of settings and widgets.
namespace TrelSliceFileNames {

inline constexpr char SliceSuffix[] = ".tslr";

// Ends path in ".tslr": kept when it does, the suffix put in lower case when it
// ends in ".tslr" in another letter case, appended otherwise.
QString withSliceSuffix(const QString &path);

// The name without the extension of a model or project file (".stl", ".obj",
// ".3mf", ".amf", ".slc", ".tprj", any letter case); other names stay as they are.
QString withoutModelSuffix(const QString &name);

// A name as a plain file name inside a folder: cut to the part after the last "/"
// or "\", control characters dropped, "." and ".." made empty, at most 200
// characters. An empty name stays empty.
QString plainFileName(const QString &name);

// The name the save dialog proposes: the task name when there is one, else the
// result's name, "-" and the printer type. Both are made plain file names first,
// so that a result named after a whole path proposes its base name.
QString proposedSaveName(const QString &taskName, const QString &resultName,
                         const QString &printerType);

} // namespace TrelSliceFileNames
