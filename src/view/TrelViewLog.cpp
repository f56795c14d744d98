/*
 * Defines the logging category that the view code's debug output goes through.
 */
#include "view/TrelViewLog.h"

Q_LOGGING_CATEGORY(lcTrelView, "trel.view")
