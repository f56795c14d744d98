/*
 * Defines the logging category that Qt filter rules address as trel.render.
 */
#include "render/TrelRenderLog.h"

Q_LOGGING_CATEGORY(lcTrelRender, "trel.render")
