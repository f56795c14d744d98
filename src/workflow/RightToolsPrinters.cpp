#include "workflow/RightTools.h"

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

bool RightTools::AddPrinter2comboBox_printers(QString)
{
    return true;
}

QString RightTools::getFtpHostName(QString)
{
    return QString();
}

void RightTools::savePrinterRegistry() {}

void RightTools::onSearchPrinters() {}

void RightTools::finishedSearch() {}

void RightTools::updatePrinterList() {}

void RightTools::on_printer_currentTextSet(QString &) {}

void RightTools::deletePrinterBySN(QString) {}

void RightTools::RecvRefreshPrinterList() {}

void RightTools::updateProfiles(QString) {}

void RightTools::updateProfilesInit(QString) {}

void RightTools::updateCompanys(int) {}

void RightTools::on_pushButton_editmachine_clicked() {}

void RightTools::on_comboBox_company_currentTextChanged(QString) {}
