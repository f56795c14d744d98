#include "workflow/RightTools.h"

void RightTools::setProfileInfo(Profile) {}

void RightTools::setTcodeTaskInfo(SliceInfo) {}

void RightTools::setSLCInfo(float thickness, float)
{
    mSLCThickness = thickness;
}

void RightTools::getSaveSilceFileNameSuffix(QString &, QString &) {}

void RightTools::onSliceNameSave(QString name)
{
    mSliceName = name;
}

void RightTools::onSliceWorkFinished(SliceInfo info)
{
    mSliceInfo = info;
}

void RightTools::onSliceWorkFailed(int) {}

void RightTools::exportSliceSuccessful(QString path)
{
    mSliceFilePath = path;
}

void RightTools::exportSliceFailed() {}

void RightTools::exportSliceCanceled() {}

void RightTools::saveSlice() {}

void RightTools::sendSlice2Printer(const QString &, const QString &) {}

void RightTools::sendSliceSuccessful() {}

void RightTools::RecvFromMessage(int, QString &, QString &) {}

void RightTools::cancelExport() {}

void RightTools::on_pushButton_saveSlice_clicked() {}

void RightTools::on_pushButton_send_slice_clicked() {}

void RightTools::on_pushButton_return_clicked() {}

void RightTools::on_pushButton_slice_clicked() {}
