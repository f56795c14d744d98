#include "network/TrelNetworkLog.h"

Q_LOGGING_CATEGORY(lcTrelNetwork, "trel.network")
