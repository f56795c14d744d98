/*
 * Defines the logging category that appears as "trel.slice" in filter rules.
 */
#include "slice/TrelSliceLog.h"

Q_LOGGING_CATEGORY(lcTrelSlice, "trel.slice")
