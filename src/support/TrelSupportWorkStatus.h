#pragma once

// Thrown by the steps of a support run when the run is cancelled, and caught where the run
// (or the step that checks for it itself) ends. Both the run and its strategies throw it,
// so it stands apart from either.
enum TrelSupportWorkStatus { TrelSupportWorkCanceled = 0 };
