/*
 * Defines the logging category under which scene-graph messages can be filtered.
 */
#include "scenegraph/TrelScenegraphLog.h"

Q_LOGGING_CATEGORY(lcTrelScenegraph, "trel.scenegraph")
