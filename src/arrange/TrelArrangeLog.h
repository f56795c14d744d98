#pragma once

#include <QLoggingCategory>

// The library's debug lines, "trel.arrange": the application turns them off at start-up;
// QT_LOGGING_RULES (for example "trel.arrange.debug=true") turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcTrelArrange)
