#include "workflow/RightTools.h"

#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "slice/TrelSliceJob.h"
#include "widgets/TrelMessageBox.h"
#include "workflow/RightToolsForm.h"
#include "workflow/RightToolsRules.h"
#include "workflow/TrelWorkflowLog.h"

#include <QDebug>
#include <QLabel>

// Slice results: what arrives from the slicing worker and the slice view, and the text
// the result label shows.

namespace {

// What a failed slicing tells the user; a cancel tells nothing.
QString sliceFailureText(int code)
{
    switch (code) {
    case TrelSliceJob::Canceled:
        return QString();
    case TrelSliceJob::NoModel:
        return RightTools::tr("There is no model to slice.");
    case TrelSliceJob::CannotSlice:
        return RightTools::tr("The scene cannot be sliced with this profile. Please check the "
                              "layer thickness and the models.");
    default:
        return RightTools::tr("Slicing failed.");
    }
}

} // namespace

void RightTools::showPanelWarning(const QString &text)
{
    QWidget *anchor = parentWidget() ? parentWidget() : this;
    TrelMessageBox::warning(anchor, anchor->mapToGlobal(anchor->pos()), mStrWarning, text, mStrOK);
}

RightToolsResultLabels RightTools::resultLabels() const
{
    return RightToolsResultLabels::fromCaptions(mResultCaptions);
}

QString RightTools::resultText() const
{
    return ui->label_rlt->text();
}

void RightTools::setProfileInfo(Profile profile)
{
    ui->label_rlt->setVisible(true);
    ui->label_rlt->setText(profileSummaryText(mSliceInfo, profile, resultLabels()));
}

void RightTools::setTcodeTaskInfo(SliceInfo info)
{
    mSliceFilePath = info.sliceName;
    mSliceInfo = info;
    qCDebug(lcTrelWorkflow) << "this is one";
}

void RightTools::setSLCInfo(float thickness, float count)
{
    mSLCThickness = thickness;
    ui->label_rlt->setText(slcSummaryText(thickness, count, resultLabels()));
}

void RightTools::onSliceWorkFinished(SliceInfo info)
{
    mSliceRequested = false;
    mSetDownForSlice.clear();
    if (!mSliceFilePath.isEmpty())
        mSliceFilePath.clear();
    mSliceInfo = info;
    if (sliceHasNothingToPrint(mSliceInfo))
        // Saved or sent, it would print nothing after a full run of the printer.
        showPanelWarning(tr("Nothing of the models lies on the plate: the job is empty and "
                            "cannot be saved or sent."));
    else if (hasEmptyLayerBelowTop(mSliceInfo))
        showPanelWarning(
            emptyLayerWarningText(mSliceInfo.emptyLayerHeight, mStrNoSliceAt, mStrPrintMayFail));
    ui->label_rlt->setText(sliceResultText(mSliceInfo, mCurrentProfile, resultLabels()));
    if (mCurrentLoadedFileMode == ReviewSlicedScene) {
        emit updateInfo_afterSlicing(mCurrentPrinterProperty.printerType.type,
                                     float(mCurrentProfile.slice.thickness), ReviewSlicedScene);
        emit updateUI_afterSlicing(true);
    }
}

void RightTools::onSliceWorkFailed(int code)
{
    mSliceRequested = false;
    if (code == TrelSliceJob::Canceled)
        restoreSceneAfterCancelledSlice();
    mSetDownForSlice.clear();
    // The model list was locked for the job; no preview stands in front of it now.
    ui->listWidget->setEnabled(true);
    const QString text = sliceFailureText(code);
    if (!text.isEmpty())
        showPanelWarning(text);
    // The stored result belongs to an earlier scene: nothing may save or send it as current.
    mSliceInfo = SliceInfo();
    ui->label_rlt->clear();
    emit updateUI_afterSlicing(false);
    mSliceFilePath.clear();
    emit updateUI_afterExportSlice();
}

void RightTools::onLoadSceneOrTcodeUpdateViewShowInfo(QString printerType, QString, bool)
{
    TrelPrinterPropertyManager *store = Singleton<TrelPrinterPropertyManager>::getInstance();
    store->ReadUserPrinters();
    if (store->containsPrinterTypeInDefaultMemory(printerType)) {
        TrelPrinterTypeMgr::getInstance()->updatePrinterType(printerType);
        mUpdatPrinterInfoFinished = true;
    }
}
