/*
 * Defines the logging category that filter rules address as trel.meshfix.
 */
#include "meshfix/TrelMeshfixLog.h"

Q_LOGGING_CATEGORY(lcTrelMeshfix, "trel.meshfix")
