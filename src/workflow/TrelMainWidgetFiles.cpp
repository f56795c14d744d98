/*
 * Turns open, drop and save requests into scene changes and shows the user the questions on the
 * way. Reading, repairing and writing are requested by signals; the finish handlers take the
 * results and hand the models to the instance manager. Loaded models are first split into sound
 * and defective ones, and if the user accepts a repair, the sound ones wait in loadedInstances
 * until repairFinished joins both lists. Opening a project over a filled scene can first run a
 * save, so afterSaveAction and pendingProjectPath carry the rest of that request to
 * writeSceneFinished. A refused, cancelled or failed save must reset afterSaveAction, or a later
 * save would carry out the old request.
 */
#include "workflow/TrelMainWidget.h"

#include "meshlib/TrelRepairMark.h"
#include "workflow/TrelWorkflowLog.h"

#include "modelio/TrelDB.h"
#include "modelio/TrelSceneInfoManager.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelDirectory.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "settings/TrelPrintSetting.h"
#include "slice/ui/TrelSliceView.h"
#include "support/TrelSupportManager.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelMessageBox.h"
#include "widgets/TrelProgressBar.h"
#include "workflow/RightTools.h"
#include "workflow/TrelOpenRules.h"
#include "workflow/TrelWorkFlowWidget.h"

#include <QComboBox>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QUndoStack>
#include <QUrl>

// Opening, loading and saving.

using Item = TrelInstanceItem;
using TrelOpenRules::OpenDecision;

namespace {

// Compared as plain text with the indication chosen on the settings page, so the two spellings
// must stay identical. A mismatch would send open scans to the repair question.
const QString kScanToModel = QStringLiteral("Scan to Model");
const QString kProjectFilter = QStringLiteral("Trel Project (*.tprj)");

TrelSceneInfoManager *sceneState()
{
    return Singleton<TrelSceneInfoManager>::getInstance();
}

// The entry refers to the same model object as the item, so a scale set through one is seen
// through the other. The item's name becomes filePath, which onSceneSave later writes back as the
// record's name.
TrelModelInstanceManager::EntryPtr entryOf(const Item &item)
{
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = item._instance;
    entry->filePath = item._name;
    entry->supportList = item._supportInstanceList;
    entry->supportGroup = item._supportContainer;
    return entry;
}

// Size along the three axes. Corners (-5, 0, 0) and (15, 10, 30) give (20, 10, 30); an invalid box
// gives the zero vector instead of a difference of meaningless corners.
QVector3D extentOf(const TrelModelInstance &instance)
{
    const TrelBoundingBoxf box = instance.getBoundingBox();
    if (!box.valid())
        return QVector3D();
    return box.maxPoint() - box.minPoint();
}

// Both callers run this straight after setScale, because a new scale can shift the model's lower
// bound.
void rest(TrelModelInstance &instance)
{
    TrelFloorInstanceVistor floor;
    instance.accept(floor);
}

// An open model waits for the repair question; a scan is kept as it is. The mark comes from
// the mesh either way, so that a closed but non-manifold model carries it too.
void sortByClosure(const Item &item, bool scan, QList<Item> &kept, QList<Item> &defective)
{
    // The instance is dereferenced unchecked; both load handlers skip items without one before
    // they call this. Marking precedes the branch so that kept and defective models are both
    // marked.
    trelMarkRepairNeed(*item._instance);
    if (!item._closed) {
        if (!scan) {
            defective << item;
            return;
        }
    }
    kept << item;
}

// The indication chosen on the Settings page.
QString indicationOf(const TrelPrintSetting *page)
{
    // Without a page the result is empty, which never equals kScanToModel, so open models are then
    // treated as defective.
    return page ? page->m_ModelTypeName : QString();
}

} // namespace

QPoint TrelMainWidget::boxPosition() const
{
    // The widget's own top left corner in screen coordinates, which the message boxes here take as
    // their position.
    return mapToGlobal(QPoint(0, 0));
}

void TrelMainWidget::onOpenButtonClicked()
{
    // An empty list, as from a closed dialog, ends in loadingFiles before anything is changed.
    const QStringList paths = TrelDialogs::getOpenFileNames(
        window(), m_texts.strOpen, trelDialogStartFolder(),
        tr("All (*.stl *.obj *.3mf *.amf *.tprj *.tslr);;STL Files (*.stl);;OBJ Files (*.obj);;"
           "3MF Files (*.3mf);;AMF Files (*.amf);;Trel Project (*.tprj);;Slice Files (*.tslr)"));
    loadingFiles(paths, false);
}

// Reduces the paths to one decision and carries it out. Models are added to the current scene,
// while a project first goes through sceneCreate, which saves or clears what is there. The reading
// is requested by signals, so this returns before the result is in the scene.
void TrelMainWidget::loadingFiles(const QList<QString> &paths, bool keepCoordinates)
{
    if (paths.isEmpty())
        return;
    QStringList resolved;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // A link is replaced by its target, so the rules and the working folder stored below see
        // the real file: a link latest.stl to /jobs/a.tprj is decided on as /jobs/a.tprj.
        resolved << (info.isSymLink() ? info.symLinkTarget() : path);
    }
    setFocus(Qt::OtherFocusReason);

    const OpenDecision decision = TrelOpenRules::decideOpen(resolved);
    auto warn = [this](const QString &text) {
        TrelMessageBox::warning(this, boxPosition(), m_texts.strError, text, m_texts.strOK);
    };
    // Called only once something is really being opened or saved for opening; the warnings and a
    // cancelled project return before it and leave the workflow step as it was.
    auto toFileStep = [this] {
        changeState(WorkFlowFile);
        if (workFlowWidget)
            workFlowWidget->setWorkFlowTypeAllEnable(true);
    };
    switch (decision.action) {
    case OpenDecision::Nothing:
        return;
    case OpenDecision::MultipleSlc:
        warn(m_texts.strMultipleSlc);
        return;
    case OpenDecision::MultipleTslr:
        warn(m_texts.strMultipleTslr);
        return;
    case OpenDecision::MultipleProject:
        warn(m_texts.strMultipleProject);
        return;
    // This and the following open actions call first() on the decided paths, so they rely on
    // decideOpen giving at least one path with such an action.
    case OpenDecision::OpenSlc:
        if (rightTools)
            rightTools->setCurrentLoadedFileMode(ReviewSlcContours);
        if (sliceView) {
            sliceView->updateViewByPrinterType();
            sliceView->setReviewLayerMode(ReviewSlcContours);
            sliceView->setSliceFileName(decision.paths.first());
            sliceView->vectorOrRasterCreate3DLayer();
        }
        emit readOpenedFileNames(decision.paths);
        return;
    case OpenDecision::OpenPackage:
        if (rightTools)
            rightTools->setCurrentLoadedFileMode(ReviewPackageImages);
        if (sliceView) {
            sliceView->setReviewLayerMode(ReviewPackageImages);
            sliceView->setSliceFileName(decision.paths.first());
            sliceView->vectorOrRasterCreate3DLayer();
        }
        emit loadFileType(LoadedSlice);
        emit readOpenedFileNames(decision.paths);
        toFileStep();
        return;
    case OpenDecision::OpenProject: {
        const QString project = decision.paths.first();
        // Stored before the save question, so the folder is remembered even if the user then
        // cancels.
        QSettings().setValue(QStringLiteral("WorkingDir"), QFileInfo(project).absolutePath());
        switch (sceneCreate(true)) {
        case SceneCreateAnswer::SaveStarted:
            // Read once the current scene has been written.
            pendingProjectPath = project;
            // writeSceneFinished reads this path when afterSaveAction is 2. It is set after
            // sceneCreate has already requested the write, so the write has to finish later than
            // this line; a finish handled inside that request would still see the previous path.
            break;
        case SceneCreateAnswer::GoOn:
            updateUIBeforeLoading();
            // The old scene is gone by now: sceneCreate answers GoOn only after sceneClear, so the
            // project is read into an empty scene.
            emit readSceneFile(project);
            emit readOpenedFileNames(decision.paths);
            break;
        case SceneCreateAnswer::Cancelled:
            // A closed question opens nothing, so two scenes never mix.
            return;
        }
        toFileStep();
        return;
    }
    case OpenDecision::OpenModels:
        QSettings().setValue(QStringLiteral("WorkingDir"),
                             QFileInfo(decision.paths.first()).absolutePath());
        // No sceneCreate here: models join what is already in the scene, so nothing needs to be
        // saved or cleared first.
        updateUIBeforeLoading();
        emit readModelFiles(decision.paths, keepCoordinates);
        emit readOpenedFileNames(decision.paths);
        toFileStep();
        return;
    }
}

void TrelMainWidget::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasFormat(QStringLiteral("text/uri-list")))
        return;
    // toLocalFile gives an empty string for a URL that is no local file, so a dragged web address
    // reaches the rules as an empty path.
    QStringList paths;
    for (const QUrl &url : data->urls())
        paths << url.toLocalFile();
    // Qt delivers the drop only if the drag was accepted, so a list refused here does not reach
    // dropEvent.
    if (TrelOpenRules::acceptsDrop(paths))
        event->acceptProposedAction();
}

void TrelMainWidget::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    // The Open button's enabled state doubles as the busy flag. It is asked again at the drop
    // because work may have begun after the drag entered. Without such a button the drop goes
    // ahead.
    if (m_buttons.topToolOpen && !m_buttons.topToolOpen->isEnabled()) {
        TrelMessageBox::warning(this, boxPosition(), m_texts.strWarning, m_texts.strBusy,
                                m_texts.strOK);
        return;
    }
    QStringList paths;
    for (const QUrl &url : urls)
        paths << url.toLocalFile();
    loadingFiles(paths, false);
}

void TrelMainWidget::setExocadOpenProFile(QList<QString> &materials)
{
    // The profiles the panel offers are those of its profile box.
    QStringList offered;
    if (rightTools)
        if (auto *box = rightTools->findChild<QComboBox *>(QStringLiteral("comboBox_profile")))
            for (int i = 0; i < box->count(); ++i)
                offered << box->itemText(i);
    // With no panel or no profile box, offered stays empty. The loop below uses rightTools without
    // a check and so depends on matchResins returning none but offered names.
    const TrelOpenRules::ResinMatch match = TrelOpenRules::matchResins(offered, materials);
    for (const QString &name : match.profiles)
        rightTools->update_comboBox_profile(name);
    if (match.profiles.isEmpty())
        TrelMessageBox::info(nullptr, QPoint(0, 0), QStringLiteral("Info"),
                             QStringLiteral("The current material: ") + match.lastMaterial
                                 + QStringLiteral(" does not exist in the Profile list. Please "
                                                  "select one manually."),
                             tr("OK"));
}

// ---- loaded models -----------------------------------------------------------------

void TrelMainWidget::onLoadingModelFinished(TrelModelInfo info, bool keepCoordinates)
{
    setProgress(QString(), 100);
    // Must come before adaptModel: a model converted from inches grows 25.4 times and may only
    // then exceed the build volume. It also comes before the split, so models that go to repair
    // are converted too.
    autoAdjustValueUnit(info);
    const bool scan = indicationOf(printSetting) == kScanToModel;
    QList<Item> kept;
    QList<Item> defective;
    for (const Item &item : std::as_const(info._instanceItems)) {
        // A failed item is reported and skipped by itself; the other files of the same request
        // still load.
        if (!item._loaded || !item._instance) {
            qWarning().noquote() << "TrelMainWidget: not loaded:" << item._name << item._message;
            // The reader's reason names the file and the place; the user sees it too.
            TrelMessageRequest box;
            box.kind = TrelMessageRequest::Error;
            box.title = m_texts.strFileError;
            box.text = m_texts.strFileCorrupt + QLatin1Char('\n')
                       + (item._message.isEmpty() ? item._name : item._message);
            box.yesText = m_texts.strOK;
            TrelDialogs::message(box);
            continue;
        }
        sortByClosure(item, scan, kept, defective);
    }
    if (!defective.isEmpty()) {
        // True means the repair has taken over: kept is parked in loadedInstances, and
        // repairFinished fits, adds and ends the load. Going on here would add the sound models
        // twice. On a refusal the defective models join the list unrepaired.
        if (offerRepair(kept, defective, false, false))
            return;
        kept << defective;
    }
    if (!kept.isEmpty()) {
        TrelModelInfo keptInfo;
        keptInfo._instanceItems = kept;
        adaptModel(keptInfo);
        TrelModelInstanceManager::EntryList entries;
        for (const Item &item : std::as_const(kept))
            entries << entryOf(item);
        // The second argument is the inverse of keepCoordinates: true for files the user opened or
        // dropped, since both callers here pass false to loadingFiles.
        getModelInstanceManager()->addInstanceEntryList(entries, !keepCoordinates);
    }
    updateUIAfterLoading();
}

void TrelMainWidget::onBoolOperateLoadingModelFinished(TrelModelInfo info, bool keepCoordinates)
{
    // Results of tools take a shorter way than opened files: no unit question and no repair
    // question, just the size check and the mark. An empty result still has to reach
    // updateUIAfterLoading below.
    if (!info._instanceItems.isEmpty()) {
        adaptModel(info);
        TrelModelInstanceManager *manager = getModelInstanceManager();
        TrelModelInstanceManager::EntryList entries;
        for (const Item &item : std::as_const(info._instanceItems)) {
            // Every tool's result (booleans, drilling, split, hollow, labels) is marked by
            // the same check of its mesh.
            if (item._instance)
                trelMarkRepairNeed(*item._instance);
            entries << entryOf(item);
            manager->appendSelectInstance(item._instance.data());
        }
        manager->addInstanceEntryList(entries, !keepCoordinates);
    }
    updateUIAfterLoading();
}

void TrelMainWidget::onLoadingFailed()
{
    setProgress(QString(), 0);
    // The loader's reason names the file and what is wrong with it, as for models. It is
    // set before the failure is signalled, and nothing loads again until this box is shut.
    const QString reason = m_jobs.modelLoader() ? m_jobs.modelLoader()->lastError() : QString();
    TrelMessageBox::error(this, boxPosition(), m_texts.strFileError,
                          reason.isEmpty() ? m_texts.strFileCorrupt
                                           : m_texts.strFileCorrupt + QLatin1Char('\n') + reason,
                          m_texts.strOK);
    updateUIAfterLoading();
}

void TrelMainWidget::reportModelsOffTray()
{
    // This only counts and reports; zero stays silent, and no model is moved or removed.
    const int off = getModelInstanceManager()->instancesOffTray();
    if (off == 0)
        return;
    // They stay beside the tray, in view, for the user to remove or move to another job.
    TrelMessageBox::warning(this, boxPosition(), m_texts.strWarning,
                            off == 1 ? tr("1 model does not fit on the tray")
                                     : tr("%1 models do not fit on the tray").arg(off),
                            m_texts.strOK);
}

void TrelMainWidget::onLoadingCanceled()
{
    // Ends like a failed load, with progress at 0 and the interface released, but without a
    // message box.
    setProgress(QString(), 0);
    updateUIAfterLoading();
}

// Nothing connects it; kept for the in-place replacement it describes.
void TrelMainWidget::loadModels(TrelModelInfo info)
{
    static int counter = 100;
    qCDebug(lcTrelWorkflow) << "TrelMainWidget: replacing the selection by"
                            << info._instanceItems.size() << "models";
    TrelModelInstanceManager::EntryList entries;
    for (const Item &item : std::as_const(info._instanceItems)) {
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = item._instance;
        entry->filePath = QString::number(++counter);
        entries << entry;
    }
    getModelInstanceManager()->addInstanceEntryListWithoutLocationAndDeleteOrigin(entries);
}

// ---- unit, size and repair ---------------------------------------------------------

void TrelMainWidget::autoAdjustValueUnit(const TrelModelInfo &info)
{
    // The nested groups make the keys read Device/<printer type>/PixelSize and so on. A type with
    // no stored values falls back to the defaults given with each key.
    QSettings settings;
    settings.beginGroup(QStringLiteral("Device"));
    settings.beginGroup(TrelPrinterTypeMgr::getInstance()->getPrinterType());
    const QVector3D tray
        = TrelOpenRules::trayInInches(settings.value(QStringLiteral("PixelSize"), 75).toFloat(),
                                      settings.value(QStringLiteral("ResolutionX"), 2560).toInt(),
                                      settings.value(QStringLiteral("ResolutionY"), 1600).toInt(),
                                      settings.value(QStringLiteral("ResolutionZ"), 200).toInt());

    // The candidates are gathered first so that one question covers them all. The info is const,
    // yet its models can still be changed, because the items hold shared pointers to them.
    QList<QSharedPointer<TrelModelInstance>> small;
    for (const Item &item : info._instanceItems) {
        if (!item._loaded || !item._instance)
            continue;
        if (TrelOpenRules::looksLikeInches(extentOf(*item._instance),
                                           item._instance->getValueUnit(), tray))
            small << item._instance;
    }
    if (small.isEmpty())
        return;
    const int answer = TrelMessageBox::choise(this, boxPosition(), m_texts.strInformation,
                                              m_texts.strInInches, m_texts.strYes, m_texts.strNo);
    // Any answer but Yes, a closed box included, leaves units and sizes untouched.
    if (answer != TrelMessageYes)
        return;
    for (const QSharedPointer<TrelModelInstance> &instance : std::as_const(small)) {
        instance->setValueUnit(QStringLiteral("inch"));
        // Multiplies the scale the model already has: scale 2 becomes 50.8, and a length of 2 at
        // scale 1 becomes 50.8. The unit is set along with it, since looksLikeInches is given the
        // unit as well as the size.
        instance->setScale(instance->getScale() * 25.4f);
        rest(*instance);
    }
}

// Offers to shrink models larger than the build volume of the current printer type. It changes the
// shared models in place, so callers run it before they build entries. A project's models do not
// pass through here and keep their saved scale.
void TrelMainWidget::adaptModel(const TrelModelInfo &info)
{
    const QString type = TrelPrinterTypeMgr::getInstance()->getPrinterType();
    const QVector3D volume = Singleton<TrelPrinterPropertyManager>::getInstance()
                                 ->getFirstPrinterPropertyFromDefaultMemory(type)
                                 .computeBuildArea();
    QList<QSharedPointer<TrelModelInstance>> big;
    for (const Item &item : info._instanceItems)
        if (item._instance && TrelOpenRules::exceedsBuildVolume(extentOf(*item._instance), volume))
            big << item._instance;
    if (big.isEmpty())
        return;
    const int answer = TrelMessageBox::choise(this, boxPosition(), m_texts.strInformation,
                                              m_texts.strTooBig, m_texts.strYes, m_texts.strNo);
    if (answer != TrelMessageYes)
        return;
    for (const QSharedPointer<TrelModelInstance> &instance : std::as_const(big)) {
        // The extent is of the scaled model, so the factor applies on top of its scale:
        // a model scaled before still ends at 90 % of the volume.
        const float factor = TrelOpenRules::shrinkFactor(extentOf(*instance), volume);
        // With a factor of 0.45, scale 2 becomes 0.9 and an extent of 200 becomes 90. The factor
        // is worked out per model, so two oversized models may change their size relative to each
        // other.
        instance->setScale(instance->getScale() * factor);
        rest(*instance);
    }
}

// Returns true if a repair was requested; the caller must then return at once, because the rest of
// the load belongs to repairFinished. False means the user declined, and the caller still owns
// both lists.
bool TrelMainWidget::offerRepair(const QList<Item> &kept, const QList<Item> &defective,
                                 bool fromProject, bool wholeProject)
{
    QStringList names;
    for (const Item &item : defective)
        names << item._name;
    const int answer = TrelMessageBox::choise(this, boxPosition(), m_texts.strDefectiveModel,
                                              names.join(QLatin1Char(',')) + m_texts.strIsDefective,
                                              m_texts.strRepair, m_texts.strIgnore);
    if (answer != TrelMessageYes)
        return false;
    loadedInstances = kept;
    // Only a whole project counts as saved once its models are in.
    loadedFromProject = fromProject && wholeProject;
    // All state is in place before the signals below, so an answer that comes back directly finds
    // the parked models and is not dropped as stale.
    m_repairPending = true;
    TrelModelRepair::ModelInfo request;
    request._instanceItems = defective;
    // Kept apart from loadedFromProject on purpose of its use: for a project read in part this is
    // true while loadedFromProject is false. The models are then added the way a project's are,
    // but the scene is not reported as completely loaded.
    request._sceneFlag = fromProject;
    // The models are handed over first and the repair started second; in the other order it would
    // start without them.
    emit setModelInstance(request);
    emit repair();
    return true;
}

void TrelMainWidget::repairFinished(TrelModelRepair::ModelInfo result)
{
    // The answer of a repair that was cancelled meanwhile adds nothing.
    if (!m_repairPending)
        return;
    // Cleared before anything is added, so a second answer to the same request is dropped by the
    // check above.
    m_repairPending = false;
    // The mark set when the model was found open follows what the repair left, and what is
    // left is named even where the repair itself thought the model closed.
    QStringList leftOpen = result._leftOpen;
    for (const Item &item : std::as_const(result._instanceItems)) {
        if (!item._instance)
            continue;
        const TrelMeshOpenings left = trelMarkRepairNeed(*item._instance);
        // Covers only models the repair calls closed although the fresh check still finds
        // openings. Those it calls open itself are left to its own _leftOpen list, which starts
        // the text.
        if (item._closed && trelNeedsRepair(left))
            leftOpen << item._name + QStringLiteral(": ") + left.describe();
    }
    // Sound models come first, repaired ones after them. The parked list is emptied at once so
    // that a later load cannot add the same models again.
    QList<Item> combined = loadedInstances;
    combined << result._instanceItems;
    loadedInstances.clear();
    if (worldView)
        worldView->setLeftButtonEnabled(true);
    if (!combined.isEmpty()) {
        // Opened files were not size-checked yet, because onLoadingModelFinished returned before
        // adaptModel when the repair began. Doing it here checks sound and repaired models with
        // one question.
        if (!result._sceneFlag) {
            TrelModelInfo all;
            all._instanceItems = combined;
            adaptModel(all);
        }
        TrelModelInstanceManager::EntryList entries;
        for (const Item &item : std::as_const(combined))
            entries << entryOf(item);
        if (result._sceneFlag)
            getModelInstanceManager()->addInstanceEntryListWithoutLocation(entries);
        else
            getModelInstanceManager()->addInstanceEntryList(entries, true);
    }
    updateUIAfterLoading();
    setProgress(QString(), 100);
    // Either sign is enough: the repair says the model is open, or its topology flag is set. A
    // model reported as closed can therefore still lead to the warning below.
    bool stillOpen = false;
    for (const Item &item : std::as_const(result._instanceItems))
        stillOpen = stillOpen || !item._closed
                    || (item._instance && item._instance->getNeedRepairTopoFlag());
    // Only a project's models come as they were saved; repaired model files are changes.
    if (loadedFromProject)
        sceneState()->doLoadSceneFinished();
    loadedFromProject = false;
    // The models the repair left open are named with what is left, one line each.
    if (stillOpen || !leftOpen.isEmpty()) {
        QString text = m_texts.strNotFullyRepaired;
        if (!leftOpen.isEmpty())
            text += QLatin1Char('\n') + leftOpen.join(QLatin1Char('\n'));
        TrelMessageBox::warning(nullptr, QPoint(0, 0), m_texts.strWarning, text, m_texts.strOK);
    }
}

// Ends a repair that brought no result. The sound models parked by offerRepair are dropped as
// well, so nothing of that load reaches the scene, and clearing m_repairPending makes
// repairFinished ignore an answer that arrives afterwards.
void TrelMainWidget::repairFailed()
{
    enableUndoRedoBtn();
    setProgress(QString(), 0);
    if (worldView)
        worldView->setLeftButtonEnabled(true);
    // Nothing of the cancelled load waits for a later one.
    loadedInstances.clear();
    loadedFromProject = false;
    m_repairPending = false;
}

// ---- projects ----------------------------------------------------------------------

void TrelMainWidget::onLoadSceneFinished(TrelSceneInfo info)
{
    setProgress(QString(), 100);
    TrelModelInstanceManager *manager = getModelInstanceManager();
    // A project read only in part must not be overwritten by Save with that part.
    const bool partial = !info._message.isEmpty();
    // Leaving the name out is what forces the question: sceneClear emptied it before the read was
    // requested, so the next save finds no path and asks for one.
    if (partial)
        TrelMessageBox::warning(this, boxPosition(), m_texts.strWarning,
                                tr("The project could be read only in part: ") + info._message,
                                m_texts.strOK);
    else
        manager->setSceneName(info._sceneName);

    const bool scan = indicationOf(printSetting) == kScanToModel;
    QList<Item> kept;
    QList<Item> defective;
    for (const Item &item : std::as_const(info._instanceItems)) {
        if (!item._instance)
            continue;
        sortByClosure(item, scan, kept, defective);
    }
    if (!defective.isEmpty()) {
        // The last argument tells whether the project was read whole. With a partial one,
        // repairFinished adds the models but does not report the scene as loaded.
        if (offerRepair(kept, defective, true, !partial))
            return;
        kept << defective;
    }
    if (!kept.isEmpty()) {
        TrelModelInstanceManager::EntryList entries;
        for (const Item &item : std::as_const(kept))
            entries << entryOf(item);
        manager->addInstanceEntryListWithoutLocation(entries);
    }
    updateUIAfterLoading();
    // Reached only when no repair was started; after a repair, repairFinished makes this same
    // call.
    if (!partial)
        sceneState()->doLoadSceneFinished();
}

// Compares the printer and profile that came with a file against the user's own store and adds
// what is missing. Entries that differ are stored under a new name, so the user's existing ones
// are not overwritten. The unknown printer and older project warnings inform only; the comparison
// goes on after them.
void TrelMainWidget::updatePrinterFileInfo(TrelSceneInfo info, bool fromProject)
{
    TrelPrinterProperty printer = info._printerProperty;
    Profile profile = info._profile;
    const QString type = printer.printerType.type;
    auto *store = Singleton<TrelPrinterPropertyManager>::getInstance();
    QWidget *parent = parentWidget();
    if (!store->containsPrinterTypeInDefaultMemory(type))
        TrelMessageBox::warning(parent, QPoint(0, 0), m_texts.strWarning,
                                m_texts.strUnknownPrinter + type, m_texts.strOK);
    if (info._manufacturer.isEmpty() || info._modelType.isEmpty())
        TrelMessageBox::warning(parent, QPoint(0, 0), m_texts.strWarning, m_texts.strOlderProject,
                                m_texts.strOK);

    // A file that cannot take them keeps what it holds; the log says why.
    auto storeType = [&] {
        if (const TrelOutcome added = store->addDevice2UserProperty(printer); !added)
            qCDebug(lcTrelWorkflow).noquote()
                << "project printer type not stored:" << added.message;
    };
    auto storeProfile = [&] {
        if (const TrelOutcome stored = store->updateProfileUserProperty(
                printer, profile, info._manufacturer, info._modelType);
            !stored)
            qCDebug(lcTrelWorkflow).noquote() << "project profile not stored:" << stored.message;
    };
    // The lambdas capture by reference, so a profile renamed in the Same case below is announced
    // under its new name.
    auto announce = [&] {
        if (fromProject)
            emit loadSceneFileFinished(type, profile.name);
        else
            emit loadTcodeFileFinished(type, profile.name);
    };
    const TrelResult<TrelStoredMatch> storedType = store->comparePrinterTypeInUserProperty(printer);
    if (!storedType.ok()) {
        // The user's printer file cannot be read: nothing is stored or reported.
        return;
    }
    switch (storedType.value) {
    case TrelStoredMatch::Absent:
        storeType();
        storeProfile();
        announce();
        break;
    case TrelStoredMatch::Different:
        // The rename has to precede both store calls, which read printer at the time they run and
        // so write the new name.
        printer.printerType.type = store->getNewValidPrinterName(type);
        storeType();
        storeProfile();
        announce();
        break;
    case TrelStoredMatch::Same: {
        // By the project's printer: the store finds profiles under a printer, so an
        // empty serial would find none and never store a changed or new profile.
        const TrelResult<TrelStoredMatch> stored
            = store->compareProfileInUserProperty(type, printer.sn, profile);
        // A changed profile is stored beside the old one under a free name, and an absent one
        // under its own name. An identical profile, or a comparison that failed, stores nothing.
        if (stored.ok() && stored.value == TrelStoredMatch::Different) {
            profile.name = store->getNewValidProfileName(type, printer.sn, profile.name);
            storeProfile();
        } else if (stored.ok() && stored.value == TrelStoredMatch::Absent) {
            storeProfile();
        }
        // Follows every outcome of the profile comparison, a failed one included, because the
        // printer type itself is known to match.
        announce();
        if (fromProject)
            emit sig_SyncPrinterInfo(type, printer.sn, info._modelType, info._manufacturer,
                                     profile);
        break;
    }
    }
}

void TrelMainWidget::sceneSave()
{
    startProjectSave(m_texts.strSave, false);
}

void TrelMainWidget::sceneSaveAs()
{
    startProjectSave(m_texts.strSaveAs, true);
}

void TrelMainWidget::onSaveScene()
{
    sceneSave();
}

// Gives an empty string both for a closed dialog and for a No to replacing, so callers need one
// check. A No does not bring the dialog back; the save is given up.
QString TrelMainWidget::askProjectPath(const QString &caption)
{
    const QString answer
        = TrelDialogs::getSaveFileName(nullptr, caption, trelDialogStartFolder(), kProjectFilter);
    if (answer.isEmpty())
        return QString();
    // Without its suffix a project would later be opened as a model file.
    const QString path = TrelOpenRules::withProjectSuffix(answer);
    const QString current = getModelInstanceManager()->getSceneName();
    // Saving onto the scene's own file needs no question. Absolute paths are compared, so a
    // relative and a full spelling of one file count as the same. The test uses the completed
    // name: typing plate when plate.tprj exists is a replacement the dialog could not see from the
    // typed text.
    const bool other
        = current.isEmpty()
          || QFileInfo(current).absoluteFilePath() != QFileInfo(path).absoluteFilePath();
    if (other && QFileInfo::exists(path)) {
        const int replace = TrelMessageBox::choise(
            this, boxPosition(), caption,
            tr("%1 already exists. Do you want to replace it?").arg(QFileInfo(path).fileName()),
            m_texts.strYes, m_texts.strNo);
        if (replace != TrelMessageYes)
            return QString();
    }
    return path;
}

// True means only that the save was passed on for writing; success or failure arrives in
// writeSceneFinished. When it returns false, saveNotStarted has already run, so the caller has
// nothing to undo.
bool TrelMainWidget::startProjectSave(const QString &caption, bool alwaysAsk)
{
    if (printSetting)
        printSetting->updateExportRazoParamData();
    TrelModelInstanceManager *manager = getModelInstanceManager();
    if (!manager->hasInstance()) {
        saveNotStarted();
        return false;
    }
    QString path = manager->getSceneName();
    // Reset at the start, so that a failed write to the known path cannot bring back a name
    // remembered from an earlier save.
    m_restoreNameAfterFailedSave = false;
    // A named scene asks again if its file has vanished, for instance when it was moved or deleted
    // since the last save.
    if (alwaysAsk || path.isEmpty() || !QFileInfo::exists(path)) {
        const QString chosen = askProjectPath(caption);
        if (chosen.isEmpty()) {
            saveNotStarted();
            return false;
        }
        // The new name is set before the write and the old one kept for a failure: with a.tprj
        // saved as b.tprj, a failed write makes the scene a.tprj again.
        m_nameBeforeSave = path;
        m_restoreNameAfterFailedSave = true;
        path = chosen;
        manager->setSceneName(path);
    }
    onSceneSave(path);
    return true;
}

// A save that never started: what waited for it (a new scene, a project to open, the
// window's close) waits no more.
void TrelMainWidget::saveNotStarted()
{
    // In writeSceneFinished 2 means clear and open the pending project, 0 means clear only, and 3
    // matches neither, so nothing follows the save.
    afterSaveAction = 3;
    sceneState()->doSaveStuffFailed();
}

void TrelMainWidget::onSceneSave(const QString &path)
{
    TrelModelInstanceManager *manager = getModelInstanceManager();
    if (path.isEmpty() || !manager->hasInstance()) {
        qCDebug(lcTrelWorkflow) << "TrelMainWidget: nothing to save to" << path;
        saveNotStarted();
        return;
    }
    // Paired with updateUIAfterWriting in writeSceneFinished, which runs for each result. It
    // stands after the early return, since no write result would follow that.
    updateUIBeforeWriting();
    TrelDB::TrelSceneWriteInfo info;
    info._sceneName = path;
    const TrelSupportListMap supports = getSupportManager()->getAllSupports();
    for (const TrelModelInstanceManager::EntryPtr &entry : manager->getAllInstanceEntryList()) {
        TrelDB::TrelModelInstanceWithSupports record;
        record._instance = entry->instance;
        // Supports come from the support manager, looked up by the model's raw pointer, and not
        // from the lists in the entry. A model without supports gets an empty default.
        record._supportInstanceList = supports.value(entry->instance.data());
        record._name = entry->filePath;
        info._instanceList << record;
    }
    emit writeSceneFile(info);
}

void TrelMainWidget::writeSceneFinished(TrelDB::TrelSceneWriteResult result)
{
    updateUIAfterWriting();
    // Covers a failed write and one that ended unwritten without failing. Only the failure sets
    // progress to 0 and shows the message; both restore the name and drop the waiting action.
    if (!result.isWritten()) {
        // Nothing was written: the scene, its history and its unsaved mark stay, and what
        // waited for the save is given up.
        setProgress(QString(), result.failed() ? 0 : 100);
        if (m_restoreNameAfterFailedSave)
            getModelInstanceManager()->setSceneName(m_nameBeforeSave);
        m_restoreNameAfterFailedSave = false;
        saveNotStarted();
        if (result.failed())
            TrelMessageBox::error(this, boxPosition(), m_texts.strError, result.message,
                                  m_texts.strOK);
        onSetWorkFlowStateEnable();
        return;
    }
    m_restoreNameAfterFailedSave = false;
    setProgress(QString(), 100);
    if (afterSaveAction == 2) {
        // Disarmed before the action runs, so it happens once. The old scene is cleared before the
        // read is requested, which keeps the two from mixing.
        afterSaveAction = 3;
        sceneClear();
        updateUIBeforeLoading();
        emit readSceneFile(pendingProjectPath);
    } else if (afterSaveAction == 0) {
        afterSaveAction = 3;
        sceneClear();
    }
    sceneState()->doSaveStuffFinished();
    emit modelChanged(QStringLiteral("writeSceneFinished"), false);
    onSetWorkFlowStateEnable();
}

// An empty scene is cleared without a question. GoOn means the scene is empty now, SaveStarted
// that clearing is left to writeSceneFinished, and Cancelled that the models are still there.
TrelMainWidget::SceneCreateAnswer TrelMainWidget::sceneCreate(bool openAfterSave)
{
    if (getModelInstanceManager()->hasInstance()) {
        // Yes saves first, No drops the scene, Cancel keeps everything as it is.
        const int answer = TrelMessageBox::choise(this, boxPosition(), m_texts.strNewProject,
                                                  m_texts.strSaveQuestion, m_texts.strYes,
                                                  m_texts.strCancel, nullptr, m_texts.strNo);
        // Closing the box gives neither Yes nor No and therefore counts as Cancel.
        if (answer != TrelMessageYes && answer != TrelMessageNo)
            return SceneCreateAnswer::Cancelled;
        hideAllWidget();
        onChangeOperationMode(TrelOperationMode::Default);
        emit buttonToggledDefult(TrelOperationMode::Default, true);
        if (answer == TrelMessageYes) {
            // Armed before the save starts because the write result reads it: 2 goes on to open
            // the pending project, 0 leaves an empty scene. If the save does not start,
            // saveNotStarted sets it back to 3.
            afterSaveAction = openAfterSave ? 2 : 0;
            // A cancelled save dialog disarms the action and changes nothing.
            return startProjectSave(m_texts.strSave, false) ? SceneCreateAnswer::SaveStarted
                                                            : SceneCreateAnswer::Cancelled;
        }
    }
    sceneClear();
    return SceneCreateAnswer::GoOn;
}

void TrelMainWidget::sceneClear()
{
    getModelInstanceManager()->removeAllInstanceEntryList();
    // With the name left in place, the next scene's first save would overwrite the previous
    // project without asking.
    getModelInstanceManager()->setSceneName(QString());
    // The undo steps belong to the models just removed, so none of them may be applied to the next
    // scene.
    if (undoStack)
        undoStack->clear();
    if (rightTools)
        rightTools->setUpdatPrinterInfoFinished(false);
}

// Nothing starts this write; it is the save's twin with its own end.
void TrelMainWidget::onPrepareSceneFile(QString path)
{
    TrelModelInstanceManager *manager = getModelInstanceManager();
    if (path.isEmpty() || !manager->hasInstance()) {
        qCDebug(lcTrelWorkflow) << "TrelMainWidget: nothing to prepare at" << path;
        return;
    }
    updateUIBeforeWriting();
    TrelDB::TrelSceneWriteInfo info;
    info._sceneName = path;
    const TrelSupportListMap supports = getSupportManager()->getAllSupports();
    for (const TrelModelInstanceManager::EntryPtr &entry : manager->getAllInstanceEntryList())
        info._instanceList << TrelDB::TrelModelInstanceWithSupports{
            entry->instance, supports.value(entry->instance.data()), {}, entry->filePath};
    emit prepareSceneFile(info);
}

void TrelMainWidget::onPrepareSceneFileFinished()
{
    updateUIAfterWriting();
    emit prepareSceneFileFinished();
}
