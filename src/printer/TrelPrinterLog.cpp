/*
 * Defines the logging category under which the printer store writes its messages.
 */
#include "printer/TrelPrinterLog.h"

Q_LOGGING_CATEGORY(lcTrelPrinter, "trel.printer")
