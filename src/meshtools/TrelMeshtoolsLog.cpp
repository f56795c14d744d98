/*
 * Defines the logging category trel.meshtools for code that includes the header.
 */
#include "meshtools/TrelMeshtoolsLog.h"

Q_LOGGING_CATEGORY(lcTrelMeshtools, "trel.meshtools")
