/*
 * Keeps the profile and the printer property that are current; the slice result handling later
 * reads both. The setters only store the value: they emit no signal and redraw nothing, so a
 * caller who wants the panel refreshed must trigger that separately.
 */
#include "workflow/RightTools.h"

// The printer list and the profile selection.

void RightTools::onSetProfile(Profile profile)
{
    mCurrentProfile = profile;
}

void RightTools::setProfile(Profile profile)
{
    mCurrentProfile = profile;
}

void RightTools::onSetCurrentPrinterProperty(TrelPrinterProperty printer)
{
    mCurrentPrinterProperty = printer;
}

void RightTools::onLoadSceneOrTcodeUpdateViewShowInfo(QString, QString, bool) {}

void RightTools::updatePrinterListUIAndFile(bool) {}

void RightTools::deletePrinterBySN(QString) {}

void RightTools::RecvRefreshPrinterList() {}

void RightTools::on_pushButton_editmachine_clicked() {}

void RightTools::on_comboBox_company_currentTextChanged(QString) {}

void RightTools::openProfileEditor() {}

void RightTools::openCompanyEditor() {}
