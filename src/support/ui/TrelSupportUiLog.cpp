/*
 * Defines the logging category that its header declares, with its name.
 */
#include "support/ui/TrelSupportUiLog.h"

Q_LOGGING_CATEGORY(lcTrelSupportUi, "trel.support.ui")
