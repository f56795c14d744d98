#include "workflow/RightTools.h"

void RightTools::init()
{
    retranslateText();
    mCurrentLoadedFileMode = 3;
    mUpdatPrinterInfoFinished = false;
}

void RightTools::retranslateText() {}

void RightTools::retranslateUi(QString, QString) {}

void RightTools::onMainWidgetSizeChanged(int) {}

void RightTools::setSlicingBtnEnabled(bool) {}

void RightTools::setSaveSliceBtnEnabled(bool) {}

void RightTools::setSendSliceBtnEnabled(bool) {}

void RightTools::setReturnBtnEnabled(bool) {}

void RightTools::setSaveSliceBtnVisible(bool) {}

void RightTools::setReturnBtnVisible(bool) {}

void RightTools::setSliceRltUI(bool) {}
