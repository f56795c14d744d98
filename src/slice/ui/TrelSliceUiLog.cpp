/*
 * Defines the logging category that the slice page's debug lines use.
 */
#include "slice/ui/TrelSliceUiLog.h"

Q_LOGGING_CATEGORY(lcTrelSliceUi, "trel.slice.ui")
