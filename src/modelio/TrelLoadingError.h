#pragma once

#include "scene/TrelRegularFile.h"

#include <QString>

// The one form of the failure texts of the model and project readers and writers:
// "Loading Error:", the file, then what went wrong, which starts with two spaces
// ("  cannot be opened."). Users and support staff search logs for the prefix.
// A project's own failures say "Loading scene Error:".
enum class TrelLoadingKind { Model, Scene };

inline QString trelLoadingError(const QString &file, const QString &what,
                                TrelLoadingKind kind = TrelLoadingKind::Model)
{
    const QString prefix = kind == TrelLoadingKind::Scene ? QStringLiteral("Loading scene Error:")
                                                          : QStringLiteral("Loading Error:");
    return prefix + file + what;
}
