#include "workflow/RightTools.h"

void RightTools::setProfileInfo(Profile) {}

void RightTools::setTcodeTaskInfo(SliceInfo) {}

void RightTools::setSLCInfo(float thickness, float)
{
    mSLCThickness = thickness;
}

void RightTools::onSliceWorkFinished(SliceInfo info)
{
    mSliceInfo = info;
}

void RightTools::onSliceWorkFailed(int) {}
