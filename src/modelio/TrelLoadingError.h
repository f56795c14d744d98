#pragma once

#include <QString>

// The one form of the failure texts of the model and project readers and writers:
// "Loading Error:", the file, then what went wrong, which starts with two spaces
// ("  cannot be opened."). Users and support staff search logs for the prefix.
inline QString trelLoadingError(const QString &file, const QString &what)
{
    return QStringLiteral("Loading Error:") + file + what;
}
