/*
 * Holds the one definition of the category declared in the header.
 */
#include "arrange/TrelArrangeLog.h"

Q_LOGGING_CATEGORY(lcTrelArrange, "trel.arrange")
