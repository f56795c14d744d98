/*
 * Defines the logging category lcTrelWidgets, filtered by the name trel.widgets.
 */
#include "widgets/TrelWidgetsLog.h"

Q_LOGGING_CATEGORY(lcTrelWidgets, "trel.widgets")
