/*
 * Takes the models on the plate through three stages: a slicing job is requested, the result is
 * written to a package file, and for a send that file is uploaded and then deleted. Both save
 * handlers and saveSlice() check their conditions first and meet in startPackageExport(), which
 * hands the current settings to the writer. The writer answers by signal, and
 * exportSliceSuccessful() reads mSendAfterExport to decide whether the run ends there or goes on
 * to sendSlice2Printer(). mExportPending and mUploading mark a run in progress, so the flags that
 * steer a run have to be set before it starts.
 */
#include "workflow/RightTools.h"

#include "network/TrelSendLocalSlices.h"
#include "network/ui/TrelMachineComboBox.h"
#include "scene/TrelConstants.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelDirectory.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelProgressHandler.h"
#include "slice/TrelExportSlice.h"
#include "support/TrelSupportManager.h"
#include "widgets/TrelMessageBox.h"
#include "widgets/TrelProgressBar.h"
#include "workflow/RightToolsForm.h"
#include "workflow/TrelSliceFileNames.h"
#include "workflow/TrelWorkflowLog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <utility>

// Slicing, saving slice packages and sending them to the current printer.

namespace {

// The two mode words getSaveSilceFileNameSuffix() recognises; any other content of its mode
// argument asks for the remembered save folder.
const char kCheckSliceSuffix[] = "checkSliceSuffix";
const char kSendSlice[] = "sendSlice";

// Calls setInfo by name through the meta-object system, so the bar needs a slot or invokable of
// that name taking a QString and an int. The direct connection runs it before this function
// returns. Without a bar nothing happens.
void showProgress(const QString &caption, int value)
{
    if (probar_wid)
        QMetaObject::invokeMethod(probar_wid, "setInfo", Qt::DirectConnection,
                                  Q_ARG(QString, caption), Q_ARG(int, value));
}

// The cast gives null for a missing bar as well as for an object that is no widget, so one test
// covers both.
void raiseProgressBar()
{
    auto *bar = qobject_cast<QWidget *>(probar_wid);
    if (!bar)
        return;
    bar->raise();
    bar->activateWindow();
    if (auto *trelBar = qobject_cast<TrelProgressBar *>(bar)) {
        if (QPushButton *cancel = trelBar->cancelButton()) {
            cancel->raise();
            cancel->activateWindow();
        }
    }
}

// A missing widget gives (0, 0), the same as a widget at the screen's origin.
QPoint globalPosition(const QWidget *widget)
{
    return widget ? widget->mapToGlobal(QPoint(0, 0)) : QPoint();
}

} // namespace

// Both arguments are read and written. With "checkSliceSuffix" path gains the slice suffix and
// mode stays. Otherwise path loses its model suffix, and unless mode is "sendSlice" it is
// overwritten with the stored save folder: passing an empty mode with "/jobs/" stored returns
// "/jobs/" in it. With nothing stored, mode keeps what it had.
void RightTools::getSaveSilceFileNameSuffix(QString &mode, QString &path)
{
    if (mode == QLatin1String(kCheckSliceSuffix)) {
        path = TrelSliceFileNames::withSliceSuffix(path);
        return;
    }
    path = TrelSliceFileNames::withoutModelSuffix(path);
    if (mode == QLatin1String(kSendSlice))
        return;
    QSettings settings;
    if (settings.contains(QLatin1String(Trel::SettingsKey::FileSavePath)))
        mode = settings.value(QLatin1String(Trel::SettingsKey::FileSavePath)).toString();
}

// The flags cover the time between a request and the moment its thread runs; the isRunning() tests
// cover a thread that has reported its end but has not finished yet.
bool RightTools::isExportOrUploadRunning() const
{
    return mExportPending || (mExportSlice && mExportSlice->isRunning()) || mUploading
           || (mSendLocalSlices && mSendLocalSlices->isRunning());
}

// True means the caller must stop. The word in what goes to the log alone; the user gets no
// message from here.
bool RightTools::refuseWhileBusy(const char *what) const
{
    if (!isExportOrUploadRunning())
        return false;
    // The one writer and the one upload would get new inputs in the middle of a run.
    qWarning("right-hand panel: %s refused, a slice package is being written or sent", what);
    return true;
}

// True means go on. The tolerance of 0.0001 absorbs rounding from the number types: 0.05 against
// 0.0500001 passes in silence, while 0.05 against 0.1 puts the question to the user.
bool RightTools::checkSlcThickness()
{
    if (qAbs(mCurrentProfile.slice.thickness - double(mSLCThickness)) <= 0.0001)
        return true;
    const int answer = TrelMessageBox::choise(parentWidget(), globalPosition(this), mStrConfirm,
                                              mStrSlcThickness.arg(QString::number(mSLCThickness)),
                                              mStrSave, mStrCancel);
    return answer == TrelMessageYes;
}

// True means there is nothing to write and the user has been told, so the caller returns.
bool RightTools::warnWithoutLayers()
{
    if (!sliceHasNothingToPrint(mSliceInfo))
        return false;
    TrelMessageBox::warning(parentWidget(), globalPosition(parentWidget()), tr("No Slice"),
                            mStrSliceNotFound, mStrOK);
    return true;
}

// Expects that refuseWhileBusy() and refuseWithoutImageTransform() have let the caller pass.
// Whatever the result handlers read, such as mConfirmSave, mSendAfterExport and mSendPackagePath,
// must be set before this call, because they can run inside it.
void RightTools::startPackageExport(const QString &path)
{
    emit updateUI_beforeExportSlice();
    mExportSlice->setProfile(mCurrentProfile);
    mExportSlice->setPrinter(mCurrentPrinterProperty);
    mExportSlice->setSliceInfo(mSliceInfo);
    mExportSlice->setTransform(mImageTransform);
    // Set before the start: a writer that fails at once reports before emit returns.
    mExportPending = true;
    emit startExportSlice(path);
}

// The save with a file dialog. Its checks run before the dialog opens, so the user does not pick a
// name for a save that would be refused.
void RightTools::on_pushButton_saveSlice_clicked()
{
    if (refuseWhileBusy("save") || refuseWithoutImageTransform())
        return;
    // Mode 1 bypasses the package writer: the profile goes out by signal, mExportPending stays
    // unset and no file name is asked for here.
    if (mCurrentLoadedFileMode == 1) {
        if (!checkSlcThickness())
            return;
        emit updateUI_beforeExportSlice();
        emit saveSLCAsTcode(mCurrentProfile);
        return;
    }
    if (warnWithoutLayers())
        return;

    QString name = TrelSliceFileNames::proposedSaveName(mSliceName, mSliceInfo.sliceName,
                                                        ui->comboBox_deviceType->currentText());
    QString folder;
    // An empty folder matches neither mode word, so this call strips the model suffix from name
    // and returns the remembered folder, if there is one.
    getSaveSilceFileNameSuffix(folder, name);
    // Before the first save there is no remembered folder: a bare name would put the dialog,
    // and the package, in the program's folder.
    if (folder.isEmpty())
        folder = trelDialogStartFolder() + QLatin1Char('/');
    // The window as parent, as the other file dialogs have: the panel's own style sheet would
    // reach into the dialog.
    mSliceFilePath = TrelDialogs::getSaveFileName(
        window(), mStrSaveSlice, folder + name + QLatin1String(TrelSliceFileNames::SliceSuffix),
        QStringLiteral("slice(*.tslr)"));
    // An empty path means the dialog was cancelled.
    if (mSliceFilePath.isEmpty()) {
        emit updateUI_afterExportSlice();
        return;
    }
    // A name typed without the suffix gets it before the overwrite question, so the question
    // concerns the file that will be written.
    QString mode = QLatin1String(kCheckSliceSuffix);
    getSaveSilceFileNameSuffix(mode, mSliceFilePath);
    if (!confirmOverwrite(mSliceFilePath)) {
        mSliceFilePath.clear();
        emit updateUI_afterExportSlice();
        return;
    }
    // The copy is needed because releaseAfterExport() clears mSliceFilePath, and a writer that
    // fails at once gets there before startPackageExport() returns. The folder below is still
    // taken from the chosen path.
    const QString path = mSliceFilePath;
    // Asks exportSliceSuccessful() for its closing message.
    mConfirmSave = true;
    startPackageExport(path);
    // The slash at the end is part of the stored value, as the next save puts the name straight
    // behind it: "/jobs/cube.tslr" is stored as "/jobs/".
    QSettings().setValue(QLatin1String(Trel::SettingsKey::FileSavePath),
                         QString(QFileInfo(path).absolutePath() + QLatin1Char('/')));
    raiseProgressBar();
}

// The save without a dialog: the package goes into the settings folder under a proposed name, with
// no overwrite question. mConfirmSave is not set, so no closing message follows either.
void RightTools::on_pushButton_saveSlice()
{
    if (refuseWhileBusy("save") || refuseWithoutImageTransform())
        return;
    if (mCurrentLoadedFileMode == 1) {
        if (!checkSlcThickness())
            return;
        emit updateUI_beforeExportSlice();
        emit saveSLCAsTcode(mCurrentProfile);
        return;
    }
    if (warnWithoutLayers())
        return;
    // The first argument is empty, so a name kept by onSliceNameSave() has no influence here,
    // unlike in the save with a dialog.
    const QString name = TrelSliceFileNames::proposedSaveName(
        QString(), mSliceInfo.sliceName, ui->comboBox_deviceType->currentText());
    QString path = CROSS_OS_GetDirectoryFromLocationTag(QLatin1String(Trel::LocationTag::Setting))
                   + QLatin1Char('/') + name;
    QString mode = QLatin1String(kCheckSliceSuffix);
    getSaveSilceFileNameSuffix(mode, path);
    startPackageExport(path);
    // Replaces the remembered folder too, so the next file dialog starts in the settings folder.
    QSettings().setValue(QLatin1String(Trel::SettingsKey::FileSavePath),
                         QString(QFileInfo(path).absolutePath() + QLatin1Char('/')));
    raiseProgressBar();
}

// True means the path may be written, which includes a path where no file exists yet. No is the
// default button, so a hasty Enter keeps the old file.
bool RightTools::confirmOverwrite(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    TrelMessageRequest request;
    request.kind = TrelMessageRequest::Warning;
    request.parent = parentWidget();
    // The texts are looked up in the translation context CROSS_OS; tr() would search the class's
    // own context instead.
    request.text = QCoreApplication::translate("CROSS_OS", "The file '") + path
                   + QCoreApplication::translate("CROSS_OS", "' already exists");
    request.informativeText
        = QCoreApplication::translate("CROSS_OS", "Do you want to replace the existing file?");
    request.buttons = TrelMessageRequest::Yes | TrelMessageRequest::No;
    request.defaultButton = TrelMessageRequest::No;
    return TrelDialogs::message(request) == TrelMessageYes;
}

// The name is a proposal in the save dialog but decides the file name of a package that is sent.
void RightTools::onSliceNameSave(QString name)
{
    mSliceName = name;
}

void RightTools::on_pushButton_send_slice_clicked()
{
    saveSlice();
}

// True means send. Layer 0 stands for no numbered empty layer, in which case the slice info may
// still report a gap by height. A layer number takes precedence in the text; a height is shown
// with three decimals, so 1.25 reads 1.250.
bool RightTools::confirmSendWithEmptyLayer()
{
    const int layer = firstEmptyLayer(mSliceInfo);
    if (layer == 0 && !hasEmptyLayerBelowTop(mSliceInfo))
        return true;
    // The printer cures nothing on an empty layer; what stands on it may come off the
    // plate. The warning after slicing is easily missed by the time the job is sent.
    const QString text
        = layer > 0 ? tr("Layer %1 has nothing to print. The print may fail there. Send it to "
                         "the printer anyway?")
                          .arg(layer)
                    : tr("There is no slice at %1 mm. The print may fail there. Send it to the "
                         "printer anyway?")
                          .arg(mSliceInfo.emptyLayerHeight, 0, 'f', 3);
    const int answer = TrelMessageBox::choise(parentWidget(), globalPosition(this), mStrConfirm,
                                              text, tr("Send"), mStrCancel);
    return answer == TrelMessageYes;
}

// Sending is an export into the settings folder with an upload behind it; exportSliceSuccessful()
// starts that second half.
void RightTools::saveSlice()
{
    if (refuseWhileBusy("send") || refuseWithoutImageTransform())
        return;
    if (!confirmSendWithEmptyLayer())
        return;
    const QString folder
        = CROSS_OS_GetDirectoryFromLocationTag(QLatin1String(Trel::LocationTag::Setting));
    // mkpath() also succeeds for a folder that already exists. On failure no send flag has been
    // set yet, so nothing has to be undone.
    if (!QDir().mkpath(folder)) {
        TrelMessageRequest request;
        request.kind = TrelMessageRequest::Info;
        request.parent = parentWidget();
        request.title = QStringLiteral("error");
        request.text = QStringLiteral("No write permission!");
        TrelDialogs::message(request);
        return;
    }
    // The task name comes from the slice preview: it must name a file in the folder,
    // since that file is deleted once it has been sent.
    mSliceFilePath = folder + QLatin1Char('/') + TrelSliceFileNames::plainFileName(mSliceName);
    QString mode = QLatin1String(kCheckSliceSuffix);
    getSaveSilceFileNameSuffix(mode, mSliceFilePath);
    // Both are set before the start for the result handler. The path is recorded with its suffix
    // already added, because sendSlice2Printer() compares it with the path the writer reports and
    // gives up the deletion if they differ.
    mSendAfterExport = true;
    mSendPackagePath = mSliceFilePath;
    startPackageExport(mSliceFilePath);
    raiseProgressBar();
}

// Ends a plain save here, or starts the upload for a send. In the second case the panel is not
// released yet: that follows when the upload finishes or is refused.
void RightTools::exportSliceSuccessful(QString path)
{
    mExportPending = false;
    mSliceFilePath = path;
    if (!mSendAfterExport) {
        emit updateUI_afterExportSlice();
        // exchange() reads and clears the request in one step, so a later save without a dialog
        // does not show the message.
        if (std::exchange(mConfirmSave, false)) {
            TrelMessageRequest request;
            request.kind = TrelMessageRequest::Info;
            request.parent = parentWidget();
            request.title = mStrSaveSlice;
            request.text
                = tr("The slice package was saved to %1").arg(QDir::toNativeSeparators(path));
            TrelDialogs::message(request);
        }
        return;
    }
    // Cleared before the upload so that the next export is not taken for a send.
    mSendAfterExport = false;
    qCDebug(lcTrelWorkflow) << "right-hand panel: sending to printer entry"
                            << ui->comboBox_printers->currentIndex() << mCurrentPrinterProperty.ip;
    sendSlice2Printer(mCurrentPrinterProperty.ip, mSliceFilePath);
}

// The common end of a failed and a cancelled export. It forgets the paths but deletes no file, and
// it clears both requests so that they cannot leak into the next run.
void RightTools::releaseAfterExport()
{
    mExportPending = false;
    mConfirmSave = false;
    mSliceFilePath.clear();
    mSendAfterExport = false;
    mSendPackagePath.clear();
    emit updateUI_afterExportSlice();
}

void RightTools::exportSliceFailed()
{
    releaseAfterExport();
}

void RightTools::exportSliceCanceled()
{
    releaseAfterExport();
}

// Can be called at any stage of a run, as each helper is tested before use. The upload is
// cancelled even when no export is pending.
void RightTools::cancelExport()
{
    // An upload under way ends too: the window's cancel and the panel's reach it here.
    if (mSendLocalSlices)
        mSendLocalSlices->cancel();
    if (!mExportSlice)
        return;
    // If the writer answers this call at once with exportSliceCanceled, mExportPending is already
    // false afterwards and the panel is not released a second time.
    mExportSlice->cancel();
    // A cancel during rendering ends the writer silently.
    if (mExportPending)
        releaseAfterExport();
}

// When both the address and the path are empty, the missing printer is the one reported. That
// early end releases the panel itself, since no upload will do it.
void RightTools::sendSlice2Printer(const QString &address, const QString &path)
{
    if (address.isEmpty() || path.isEmpty()) {
        TrelMessageBox::warning(parentWidget(), globalPosition(parentWidget()), mStrWarning,
                                address.isEmpty() ? mStrNoPrinter : mStrSliceFirst, mStrOK);
        mSendPackagePath.clear();
        emit updateUI_afterExportSlice();
        return;
    }
    // Only the package written for this send is deleted after it has arrived.
    if (path != mSendPackagePath)
        mSendPackagePath.clear();
    showProgress(tr("Uploading"), 1);
    mHostIP = mCurrentPrinterProperty.ip;
    qCDebug(lcTrelWorkflow) << "right-hand panel: upload to" << address;
    // The upload runs in its own thread, so its inputs are complete before start().
    mSendLocalSlices->setHostIP(mHostIP);
    mSendLocalSlices->setFileName(path);
    mSendLocalSlices->printerTypeName = mCurrentPrinterProperty.printerType.type;
    mSendLocalSlices->printerDisplayName
        = mCurrentPrinterProperty.alias + QLatin1Char('/') + mCurrentPrinterProperty.ip;
    // Set before the thread runs, so that a second click is refused during the start as well.
    mUploading = true;
    mSendLocalSlices->start(QThread::InheritPriority);
}

// Answers the upload's sendFinished signal and lifts the busy state. The package file is dealt
// with in onUploadMessage().
void RightTools::sendSliceSuccessful()
{
    mUploading = false;
    showProgress(QString(), 0);
    emit updateUIAfterSendSlice();
}

// Code 0 is the success report and the one that deletes the package; after other codes the file
// stays on disk. The path is empty when the package was not written for this send. The texts are
// copied because RecvFromMessage() takes modifiable references.
void RightTools::onUploadMessage(int code, const QString &title, const QString &text)
{
    if (code == 0 && !mSendPackagePath.isEmpty()) {
        QFile::remove(mSendPackagePath);
        mSendPackagePath.clear();
    }
    QString titleCopy = title;
    QString textCopy = text;
    RecvFromMessage(code, titleCopy, textCopy);
}

// Also receives the messages of the printer window directly, without passing onUploadMessage(), so
// those do not touch a package. The code picks the kind of box, and an unknown code is shown as a
// warning.
void RightTools::RecvFromMessage(int code, QString &title, QString &text)
{
    qCDebug(lcTrelWorkflow) << "Hello: " << title << text;
    QWidget *parent = parentWidget();
    switch (code) {
    case 0:
        // The button stays off until it is enabled again, for example through
        // setSendSliceBtnEnabled().
        ui->pushButton_send_slice->setEnabled(false);
        TrelMessageBox::info(parent, QPoint(), title, text, mStrOK);
        break;
    case 1:
        TrelMessageBox::warning(parent, QPoint(), title, text, QStringLiteral("OK"));
        break;
    case 2:
        TrelMessageBox::error(parent, QPoint(), title, text, mStrOK);
        break;
    case 3:
        TrelMessageBox::choise(parent, QPoint(), title, text, QStringLiteral("Yes"),
                               QStringLiteral("No"));
        break;
    default:
        TrelMessageBox::warning(parent, QPoint(), title, text, mStrOK);
        break;
    }
}

// Prepares the scene, then requests the job by signal. mSliceRequested drops further clicks while
// a request is open.
void RightTools::on_pushButton_slice_clicked()
{
    if (mSliceRequested)
        return;
    // A thickness near zero is the sign that no profile has been chosen.
    if (mCurrentProfile.slice.thickness < 0.001) {
        TrelMessageBox::error(parentWidget(), QPoint(0, 0), QStringLiteral("Error"),
                              QStringLiteral("Please select a profile in Settings."),
                              QStringLiteral("OK"));
        return;
    }
    // The question about models off the plate comes before the scene is changed, so cancelling
    // leaves selection and positions alone.
    TrelModelInstanceManager *instances = TrelModelInstanceManager::getInstance();
    if (!confirmModelsOffPlate(*instances))
        return;
    // Places from an earlier job are dropped; restoring them later would undo moves the user has
    // made since.
    mSetDownForSlice.clear();
    instances->selectAllInstances();
    TrelSupportManager *supports = TrelSupportManager::getInstance();
    for (TrelModelInstance *instance : instances->getAllInstances()) {
        // A model with supports keeps its height, since its supports were made for it.
        if (supports->checkInstanceSupports(instance))
            continue;
        const TrelBoundingBoxf box = instance->computeBoundingBox(QMatrix4x4());
        // Floating models without supports are set down on the plate, with no undo step.
        if (box.valid() && box.zMin() > 0.0f) {
            // The old place is noted before the move. With the box bottom at 2.5 and the position
            // at z 7.5, the model goes to z 5.0 and its bottom to 0.
            mSetDownForSlice.append({instance, instance->getPosition()});
            instance->setPosition(instance->getPosition() - QVector3D(0.0f, 0.0f, box.zMin()));
        }
    }
    // The job is asked for as soon as the models lie where it cuts them: its scene is
    // taken now, and the window's own updates run while it works.
    mSliceRequested = true;
    emit slicingModel(mCurrentProfile);
    // Locks the model list until on_pushButton_return_clicked() or other code enables it again.
    ui->listWidget->setEnabled(false);
    emit updateUI_beforeSlicing();
    raiseProgressBar();
}

// True means slice, and no question is asked if both lists come back empty. Otherwise the text
// gets one line for each list that has names.
bool RightTools::confirmModelsOffPlate(const TrelModelInstanceManager &instances)
{
    QStringList wholly, partly;
    instances.namesOffTray(wholly, partly);
    if (wholly.isEmpty() && partly.isEmpty())
        return true;
    // The printer cures only what lies over its plate: a model beside it is not printed
    // and one over its edge is cut there; the user hears it before a job is made.
    QStringList lines;
    if (!wholly.isEmpty())
        lines << tr("Off the plate, not printed: %1").arg(wholly.join(QStringLiteral(", ")));
    if (!partly.isEmpty())
        lines << tr("Partly off the plate, cut at its edge: %1")
                     .arg(partly.join(QStringLiteral(", ")));
    lines << tr("Move the models onto the plate, or slice anyway?");
    const int answer
        = TrelMessageBox::choise(parentWidget(), globalPosition(this), mStrWarning,
                                 lines.join(QLatin1Char('\n')), tr("Slice anyway"), mStrCancel);
    return answer == TrelMessageYes;
}

// Puts back the models that on_pushButton_slice_clicked() set down. The list is emptied at the
// end, so a second call changes nothing.
void RightTools::restoreSceneAfterCancelledSlice()
{
    TrelModelInstanceManager *instances = TrelModelInstanceManager::getInstance();
    // A noted pointer may belong to a deleted model. contains() compares addresses without
    // following them, and the position is set after that test has passed.
    const QList<TrelModelInstance *> all = instances->getAllInstances();
    // Only models still in the scene: one removed meanwhile is gone with its place.
    for (const auto &[instance, place] : std::as_const(mSetDownForSlice))
        if (all.contains(instance))
            instance->setPosition(place);
    mSetDownForSlice.clear();
}

// Goes back to the state before slicing. The mode returns to 3, the value init() sets, after
// updateUI_back, so slots called directly by that signal still see the old mode.
void RightTools::on_pushButton_return_clicked()
{
    mSliceFilePath.clear();
    ui->listWidget->setEnabled(true);
    emit updateUI_back();
    mCurrentLoadedFileMode = 3;
    emit sigSetDefaultOperateMode(TrelOperationMode::Default);
}
