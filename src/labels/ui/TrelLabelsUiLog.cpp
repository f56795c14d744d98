/*
 * Defines the logging category that the font panel's language message uses.
 */
#include "labels/ui/TrelLabelsUiLog.h"

Q_LOGGING_CATEGORY(lcTrelLabelsUi, "trel.labels.ui")
