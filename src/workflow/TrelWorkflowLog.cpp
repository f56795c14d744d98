/*
 * Defines the logging category lcTrelWorkflow, which logging rules address as trel.workflow.
 */
#include "workflow/TrelWorkflowLog.h"

Q_LOGGING_CATEGORY(lcTrelWorkflow, "trel.workflow")
