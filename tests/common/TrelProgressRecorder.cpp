/*
 * Keeps probar_wid pointing at the recorder from construction until destruction.
 */
#include "TrelProgressRecorder.h"

#include "scenegraph/TrelProgressHandler.h"

TrelProgressRecorder::TrelProgressRecorder()
{
    probar_wid = this;
}

TrelProgressRecorder::~TrelProgressRecorder()
{
    probar_wid = nullptr;
}
