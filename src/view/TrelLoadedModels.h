#pragma once

#include "modelio/TrelModelInfo.h"

class TrelModelInstanceManager;

// Puts the models of a finished load into the scene as one undo step, placed on the tray,
// and returns how many were added; the paths that failed are left out (their reason is in
// the load's records).
int addLoadedModels(const TrelModelInfo &info, TrelModelInstanceManager *manager);
