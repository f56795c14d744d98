/*
 * Creates the panel's helpers, connects them and afterwards keeps texts, sizes and button states
 * up to date. init() has to run before the save, send and printer handlers, because it makes the
 * package writer, the upload and the printer window they use. Requests leave as signals such as
 * startExportSlice, and results come back to the slots connected here. The printer search is held
 * apart from the rest, so that it can be replaced while the panel lives.
 */
#include "workflow/RightTools.h"

#include "network/TrelDNSServiceDiscovery.h"
#include "network/TrelDnsSdBackend.h"
#include "network/TrelSendLocalSlices.h"
#include "network/ui/TrelMachineComboBox.h"
#include "network/ui/TrelPrinterNet.h"
#include "settings/TrelCompanyEditForm.h"
#include "settings/TrelProfileEditForm.h"
#include "slice/TrelExportSlice.h"
#include "workflow/RightToolsForm.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

// Meant to run once: a second call would create the helpers anew and double the connections
// between the panel's own signals and slots.
void RightTools::init()
{
    // Shorter than the form's own texts, which come back with a language change.
    ui->modellist->setText(tr(" Model List") + QString(27, QLatin1Char(' ')));
    ui->pushButton_modellist->setText(ui->modellist->text());
    ui->pushButton_printers->setText(tr(" Printers") + QString(30, QLatin1Char(' ')));
    ui->pushButton_profiles->setText(tr(" Profiles") + QString(30, QLatin1Char(' ')));

    // Stays hidden until on_pushButton_editmachine_clicked() shows it. It has no parent widget, so
    // it opens as a window of its own.
    mPrinterNet = new TrelPrinterNet;
    mPrinterNet->hide();
    connect(mPrinterNet, &TrelPrinterNet::searchPrinters, this, &RightTools::onSearchPrinters);
    connect(mPrinterNet, &TrelPrinterNet::editMachineFinished, this,
            &RightTools::updatePrinterList);
    connect(mPrinterNet, &TrelPrinterNet::SendPrinterFtpFileName, this,
            &RightTools::RecvPrinterFtpFileName);
    connect(mPrinterNet, &TrelPrinterNet::RefreshPrinterFtpFileList, this,
            &RightTools::RefreshFtpFileList);
    connect(mPrinterNet, &TrelPrinterNet::SendRefreshPrinterList, this,
            &RightTools::RecvRefreshPrinterList);
    connect(mPrinterNet, &TrelPrinterNet::deletePrinterBySN, this, &RightTools::deletePrinterBySN);
    // These messages go straight to RecvFromMessage(), as there is no sent package to delete after
    // them.
    connect(mPrinterNet, &TrelPrinterNet::SendToMessage, this, &RightTools::RecvFromMessage);
    connect(mPrinterNet, &TrelPrinterNet::printer_currentTextSet, this,
            &RightTools::on_printer_currentTextSet);

    // The profile editor does not exist yet; openProfileEditor() creates it at the first click.
    connect(ui->pushButton_profile_edit, &QPushButton::clicked, this,
            &RightTools::openProfileEditor);
    mCompanyEditForm = new TrelCompanyEditForm;
    mCompanyEditForm->hide();
    // The same slot that the profile editor reports to, so both editors refresh the panel in one
    // way.
    connect(mCompanyEditForm, &TrelCompanyEditForm::editProfileFinishedNew, this,
            &RightTools::updateProfiles);
    connect(ui->pushButton_company_edit, &QPushButton::clicked, this,
            &RightTools::openCompanyEditor);

    // Fills the text members used by the message boxes, which would otherwise be empty until the
    // first language change.
    retranslateText();
    // The save handlers test this for 1; 3 is the value that on_pushButton_return_clicked()
    // restores.
    mCurrentLoadedFileMode = 3;
    mUpdatPrinterInfoFinished = false;

    // The button cannot be toggled, so the model list below it stays open.
    ui->pushButton_modellist->setCheckable(false);
    ui->widget_modelList->show();

    // Starts with the default discovery; setDiscoveryBackend() can exchange it later.
    startDiscovery(new TrelDNSServiceDiscovery);

    connect(ui->listWidget, &QListWidget::itemPressed, this, &RightTools::procItemClicked);
    connect(ui->listWidget, &QListWidget::itemSelectionChanged, this,
            &RightTools::procSelectionChanged);
    mModelItemMap.clear();
    mRightButtonPressed = false;
    // Allows several models to be picked with Ctrl or Shift, so one change of the selection can
    // concern more than one entry.
    ui->listWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->listWidget->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{width:8px;background:rgb(39,41,49);padding-top:5px;"
                       "margin:0px,0px,0px,0px;padding-bottom:5px;border-radius:4px;}"
                       "QScrollBar::handle:vertical{width:8px;border-radius:4px;min-height:20px;"
                       "background-color:rgb(64,64,64);}"));

    resize(180, 200);
    // The list's events pass through the panel's eventFilter() first. Mouse tracking on both
    // widgets delivers move events without a pressed button.
    ui->listWidget->installEventFilter(this);
    ui->listWidget->setMouseTracking(true);
    setMouseTracking(true);

    mExportSlice = new TrelExportSlice;
    // The writer takes its inputs from the setters called in startPackageExport(); the signal
    // carries just the path.
    connect(this, &RightTools::startExportSlice, mExportSlice, &TrelExportSlice::startExport);
    // The panel's own signals lead to its own setters. With Qt's automatic connection, a signal
    // emitted in another thread is queued to the panel's thread, so the widgets are touched there
    // and not in the emitting thread.
    connect(this, &RightTools::slicingBtnEnabled, this, &RightTools::setSlicingBtnEnabled);
    connect(this, &RightTools::saveSliceBtnEnabled, this, &RightTools::setSaveSliceBtnEnabled);
    connect(this, &RightTools::sendSliceBtnEnabled, this, &RightTools::setSendSliceBtnEnabled);
    connect(this, &RightTools::returnBtnEnabled, this, &RightTools::setReturnBtnEnabled);
    connect(this, &RightTools::saveSliceBtnVisible, this, &RightTools::setSaveSliceBtnVisible);
    connect(this, &RightTools::returnBtnVisible, this, &RightTools::setReturnBtnVisible);
    connect(this, &RightTools::sliceRLTVisible, this, &RightTools::setSliceRltUI);
    // The writer's three outcomes. Each of the slots clears mExportPending; an outcome left
    // unconnected would keep save and send refused for good.
    connect(mExportSlice, &TrelExportSlice::exportSuccessful, this,
            &RightTools::exportSliceSuccessful);
    connect(mExportSlice, &TrelExportSlice::exportFailed, this, &RightTools::exportSliceFailed);
    connect(mExportSlice, &TrelExportSlice::exportSliceCanceled, this,
            &RightTools::exportSliceCanceled);
    connect(mExportSlice, &TrelExportSlice::savePreviewImage, this, &RightTools::savePreviewImage);

    // The upload reports from its own thread: queued, with copies of the texts.
    mSendLocalSlices = new TrelSendLocalSlices;
    connect(mSendLocalSlices, &TrelSendLocalSlices::SendToMessage, this,
            &RightTools::onUploadMessage);
    // Separate from the message above: this signal clears mUploading, while the message decides
    // about the package file.
    connect(mSendLocalSlices, &TrelSendLocalSlices::sendFinished, this,
            &RightTools::sendSliceSuccessful);

    // These controls are hidden, not removed, because the handlers still read them: the device
    // box, for one, supplies the printer type for store lookups. Some come back through setters
    // such as setSaveSliceBtnVisible(). The element type is spelled out because the pointers are
    // of different widget classes and no common type could be deduced.
    for (QWidget *widget : std::initializer_list<QWidget *>{ui->comboBox_company,
                                                            ui->comboBox_deviceType,
                                                            ui->comboBox_printers,
                                                            ui->comboBox_profile,
                                                            ui->pushButton_company_edit,
                                                            ui->pushButton_editmachine,
                                                            ui->pushButton_printers,
                                                            ui->pushButton_profiles,
                                                            ui->pushButton_profile_edit,
                                                            ui->pushButton_return,
                                                            ui->pushButton_saveSlice,
                                                            ui->pushButton_send_slice,
                                                            ui->pushButton_slice,
                                                            ui->label,
                                                            ui->label_2,
                                                            ui->label_3,
                                                            ui->label_Printers,
                                                            ui->label_rlt,
                                                            ui->widget_printers,
                                                            ui->widget_profiles})
        widget->hide();
}

// Installs a search around the given discovery and connects both directions: startSearchDNS starts
// it and searchFinished brings the result.
void RightTools::startDiscovery(TrelDNSServiceDiscovery *discovery)
{
    // The new search is built before the assignment destroys the old one. Where the old one has to
    // end first, the pointer must be reset beforehand.
    mPrinterSearch = std::make_unique<TrelPrinterSearch>(discovery);
    // The search's own context: the connection goes with a replaced search.
    connect(this, &RightTools::startSearchDNS, mPrinterSearch.get(),
            [this] { startPrinterSearch(); });
    connect(mPrinterSearch.get(), &TrelPrinterSearch::searchFinished, this,
            &RightTools::finishedSearch);
}

// Null before the first startDiscovery() and while one search is being exchanged for another.
TrelDNSServiceDiscovery *RightTools::dnsServiceDiscovery() const
{
    return mPrinterSearch ? mPrinterSearch->discovery() : nullptr;
}

// Takes ownership of the backend and passes it on to the new discovery.
void RightTools::setDiscoveryBackend(std::unique_ptr<TrelDnsSdBackend> backend)
{
    // The old search ends first: its waits stop within a fraction of a second.
    mPrinterSearch.reset();
    startDiscovery(new TrelDNSServiceDiscovery(std::move(backend)));
}

// Looks up the stored texts again in the current language. Boxes opened later use them; one
// already on screen keeps its text.
void RightTools::retranslateText()
{
    mStrNoSliceAt = tr("There is no slice at ");
    mStrPrintMayFail = tr(" and your print may fail. Please re-check your model, and try again.");
    mStrOK = tr("OK");
    mStrWarning = tr("Warning");
    mStrNoSpace = tr("Not enough space on system partition.");
    mStrSliceNotFound = tr("Slice not found or Printer not found, please slice a model first");
    mStrSaveSlice = tr("Save Slice");
    // The list is assigned as a whole, so it does not grow with repeated language changes.
    mResultCaptions = QStringList{tr("Estimated Time:"),
                                  tr("Volume:"),
                                  tr("Layers:"),
                                  tr("Layer Thickness:"),
                                  tr("Burn in Layers:"),
                                  tr("Transition Layers:"),
                                  tr("Exposure Time:"),
                                  tr("Initial Exposure Time:"),
                                  tr("Cool Down Time:"),
                                  tr("Initial Cool Down Time:"),
                                  tr("Motor Speed:"),
                                  tr("Rise Height:"),
                                  tr("Initial Motor Speed:"),
                                  tr("Initial Rise Height:"),
                                  tr("LED Power:"),
                                  tr("Shrink Internal:"),
                                  tr("Shrink External:"),
                                  tr("Initial Shrink Internal:"),
                                  tr("Initial Shrink External:"),
                                  tr("Offset X:"),
                                  tr("Offset Y:"),
                                  tr("Offset Z:"),
                                  tr("Anti-aliasing:"),
                                  tr("Image Blur:")};
    mStrNoPrinter = tr("No printer connected. Please add a printer first.");
    mStrSliceFirst = tr("Please slice first.");
    mStrConfirm = tr("Confirm");
    // checkSlcThickness() puts the thickness in place of %1, so a translation has to keep that
    // mark.
    mStrSlcThickness = tr("The SLC layer thicknes:%1 is inconsistent with the current profile.\n"
                          "Are you sure to continue saving slice?");
    mStrSave = tr("Save");
    mStrCancel = tr("Cancel");
}

// Reacts to "ALL" and ignores other values. The helpers are tested for null because the profile
// editor exists only after its first use, and a language change may also come before init().
void RightTools::retranslateUi(QString partial, QString)
{
    if (partial != QLatin1String("ALL"))
        return;
    retranslateText();
    ui->retranslateUi(this);
    if (mProfileEditForm)
        mProfileEditForm->retranslateUi();
    if (mCompanyEditForm)
        mCompanyEditForm->retranslateUi();
    if (mExportSlice)
        mExportSlice->retranslateText();
    if (mPrinterNet)
        mPrinterNet->retranslateText();
    if (mSendLocalSlices)
        mSendLocalSlices->retranslateText();
}

// The panel gets the height less 50. The scroll area gets the full height up to 946 and 100 more
// above that: 900 gives a panel of 850 and an area of 900, while 1000 gives 950 and 1100.
void RightTools::onMainWidgetSizeChanged(int height)
{
    setGeometry(x(), y(), width(), height - 50);
    // The new height + 150, also where a fixed height keeps the panel smaller.
    const int areaHeight = height <= 946 ? height : height + 100;
    // The limit is raised before the geometry is set, because Qt cuts a geometry down to the
    // maximum size. It does not fall below 430, even when the area itself is lower.
    ui->scrollArea->setMaximumHeight(qMax(430, areaHeight));
    ui->scrollArea->setGeometry(0, 0, width(), areaHeight);
}

// The button state is a display matter; repeated requests are held back by mSliceRequested in the
// click handler.
void RightTools::setSlicingBtnEnabled(bool enabled)
{
    ui->pushButton_slice->setEnabled(enabled);
}

// Enabling the button does not lift the busy check, which the save handlers make themselves.
void RightTools::setSaveSliceBtnEnabled(bool enabled)
{
    ui->pushButton_saveSlice->setEnabled(enabled);
}

// A request to enable is overruled while the entry reads "Virtual Printer". The text is tested at
// the time of the call, so after a change of printer the state has to be set again.
void RightTools::setSendSliceBtnEnabled(bool enabled)
{
    ui->pushButton_send_slice->setEnabled(
        enabled && ui->comboBox_printers->currentText() != QLatin1String("Virtual Printer"));
}

void RightTools::setReturnBtnEnabled(bool enabled)
{
    ui->pushButton_return->setEnabled(enabled);
}

// The button starts hidden, since init() hides it, and appears when saveSliceBtnVisible is emitted
// with true.
void RightTools::setSaveSliceBtnVisible(bool visible)
{
    ui->pushButton_saveSlice->setVisible(visible);
}

void RightTools::setReturnBtnVisible(bool visible)
{
    ui->pushButton_return->setVisible(visible);
}

// Works on the label alone, which init() hides as well; the text in it is not changed.
void RightTools::setSliceRltUI(bool visible)
{
    ui->label_rlt->setVisible(visible);
}
