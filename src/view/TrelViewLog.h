#pragma once

#include <QLoggingCategory>

// The library's debug lines, "trel.view": the application turns them off at start-up;
// QT_LOGGING_RULES (for example "trel.view.debug=true") turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcTrelView)
