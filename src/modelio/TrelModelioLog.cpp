/*
 * Defines the logging category under which mesh reading writes its debug output.
 */
#include "modelio/TrelModelioLog.h"

Q_LOGGING_CATEGORY(lcTrelModelio, "trel.modelio")
