/*
 * Gives the logging category its one definition; users include the header.
 */
#include "dental/ui/TrelDentalUiLog.h"

Q_LOGGING_CATEGORY(lcTrelDentalUi, "trel.dental.ui")
