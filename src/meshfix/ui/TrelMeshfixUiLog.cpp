/*
 * Defines the logging category that filters messages under "trel.meshfix.ui".
 */
#include "meshfix/ui/TrelMeshfixUiLog.h"

Q_LOGGING_CATEGORY(lcTrelMeshfixUi, "trel.meshfix.ui")
