/*
 * Defines the Qt logging category lcTrelBoolean under the name trel.boolean.
 */
#include "boolean/TrelBooleanLog.h"

Q_LOGGING_CATEGORY(lcTrelBoolean, "trel.boolean")
