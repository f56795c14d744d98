#include "settings/TrelSettingsLog.h"

Q_LOGGING_CATEGORY(lcTrelSettings, "trel.settings")
