#include "workflow/RightTools.h"

#include "network/TrelPrinterFtp.h"
#include "network/TrelSendLocalSlices.h"
#include "network/ui/TrelPrinterNet.h"
#include "printer/TrelDownloadTool.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/Singleton.h"
#include "settings/TrelCompanyEditForm.h"
#include "settings/TrelProfileEditForm.h"
#include "slice/TrelExportSlice.h"
#include "workflow/RightToolsForm.h"
#include "workflow/TrelWorkflowLog.h"

#include <QPushButton>
#include <QScrollArea>

RightTools::RightTools(QWidget *parent)
    : QWidget(parent)
{
    ui = new Ui_RightTools;
    ui->setupUi(this);
    // Printers are probed where uploads go: a port other than 21 is a setting.
    mFtpPort = TrelPrinterAccount::fromSettings().port;
    ui->pushButton_editmachine->setVisible(true);
    ui->pushButton_modellist->hide();

    ui->scrollArea->setGeometry(0, 0, width(), height() + 100);
    ui->scrollArea->setFrameShape(QFrame::NoFrame);
    ui->scrollArea->setStyleSheet(
        QStringLiteral("QScrollArea {background-color:transparent;border:0;margin:0;padding:0;}"));
    ui->scrollArea->viewport()->setStyleSheet(QStringLiteral("background-color:transparent;"));

    // The printer file of the maker's storage; only a complete, well-formed file
    // replaces the copy of an earlier run, and only then are its printers merged.
    mDownloadTool = TrelDownloadTool::createPrinterFileTool();
    connect(mDownloadTool, &TrelDownloadTool::sigDownloadFinished, this, [] {
        if (const TrelOutcome merged
            = Singleton<TrelPrinterPropertyManager>::getInstance()->ReadServerPrinters();
            !merged)
            qCDebug(lcTrelWorkflow).noquote()
                << "downloaded printers not merged:" << merged.message;
    });
    mDownloadTool->startDownload();
}

RightTools::~RightTools()
{
    // A search under way ends within a fraction of a second.
    mPrinterSearch.reset();
    delete mDownloadTool;
    mDownloadTool = nullptr;
    delete ui;
    ui = nullptr;

    // What init made has no parent; it goes with the panel. The export's image
    // threads are stopped first, and the upload thread's own destructor cancels a
    // running upload before it waits.
    if (mExportSlice)
        mExportSlice->cancel();
    delete mExportSlice;
    delete mSendLocalSlices;
    delete mPrinterNet;
    delete mCompanyEditForm;
    delete mProfileEditForm;
}

#include "moc_RightTools.cpp"
