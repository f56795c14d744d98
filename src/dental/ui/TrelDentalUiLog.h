#pragma once

#include <QLoggingCategory>

// The library's debug lines, "trel.dental.ui": the application turns them off at start-up;
// QT_LOGGING_RULES (for example "trel.dental.ui.debug=true") turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcTrelDentalUi)
