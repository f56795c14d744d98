#include "network/ui/TrelNetworkUiLog.h"

Q_LOGGING_CATEGORY(lcTrelNetworkUi, "trel.network.ui")
