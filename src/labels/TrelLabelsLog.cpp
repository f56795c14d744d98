/*
 * Defines the logging category that the label code writes to.
 */
#include "labels/TrelLabelsLog.h"

Q_LOGGING_CATEGORY(lcTrelLabels, "trel.labels")
