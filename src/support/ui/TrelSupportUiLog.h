#pragma once

#include <QLoggingCategory>

// The library's debug lines, "trel.support.ui": the application turns them off at start-up;
// QT_LOGGING_RULES (for example "trel.support.ui.debug=true") turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcTrelSupportUi)
