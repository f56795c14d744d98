/*
 * Defines the scene code's logging category, which Qt's filter rules address as trel.scene.
 */
#include "scene/TrelSceneLog.h"

Q_LOGGING_CATEGORY(lcTrelScene, "trel.scene")
