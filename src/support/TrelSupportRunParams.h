#pragma once

#include "support/TrelSupportParam.h"

// The parameters one generation run works with: a copy taken at its start, so that a change
// on the GUI thread never reaches a run half way, with the stored defaults for lengths that
// are zero, negative or not finite (they would loop, divide by zero or make invisible
// supports) and a vertical foot for a tilt of 90 degrees or more.
namespace TrelSupportRunParams {

TrelSupportParam::Values sanitized(TrelSupportParam::Values values);
// The process-wide values, sanitized.
TrelSupportParam::Values current();

} // namespace TrelSupportRunParams
