/*
 * Defines the logging category that support code writes its messages under.
 */
#include "support/TrelSupportLog.h"

Q_LOGGING_CATEGORY(lcTrelSupport, "trel.support")
