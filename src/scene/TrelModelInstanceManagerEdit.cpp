// Adding, removing, selecting, showing, hiding and mirroring: the public operations that
// push commands, and the internal operations that the commands call back.

#include "scene/TrelModelInstanceManager.h"

#include "scene/TrelColorSetting.h"
#include "scene/TrelConstants.h"
#include "scene/TrelInstanceCommands.h"
#include "scene/TrelInstanceManagerHelpers.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelListDelegate.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QFileInfo>
#include <QUndoStack>

namespace {

using EntryList = TrelModelInstanceManager::EntryList;
using EntryPtr = TrelModelInstanceManager::EntryPtr;

// The colour is written as two uniforms into the model's own state set, created here if it has
// none yet. Selecting and deselecting run the same code with different colours, so the later call
// decides the tint.
void setModelColour(TrelModelInstance *instance, const QColor &colour)
{
    // QColor gives each channel as a fraction from 0 to 1, so 255, 51, 0 becomes 1.0, 0.2, 0.0.
    // The alpha channel is not passed on.
    const QVector3D rgb(float(colour.redF()), float(colour.greenF()), float(colour.blueF()));
    const QSharedPointer<TrelStateSet> stateSet = instance->getOrCreateStateSet();
    stateSet->addUniform(QSharedPointer<Uniform>::create(QStringLiteral("material.ambient"), rgb),
                         TrelStateAttribute::ON);
    stateSet->addUniform(QSharedPointer<Uniform>::create(QStringLiteral("material.diffuse"), rgb),
                         TrelStateAttribute::ON);
}

using TrelInstanceManagerHelpers::modelsOf;

// An entry that is not in the list is left at that: indexOf gives -1 and nothing is removed. The
// removal relies on this when it clears an entry from the hidden and selected lists without asking
// first whether it was there.
void removeFirst(EntryList &list, const EntryPtr &entry)
{
    const qsizetype index = list.indexOf(entry);
    if (index >= 0)
        list.removeAt(index);
}

// Shared pointers compare by address, so two separate entries holding the same model both get in.
// The first appearance fixes the place in the list.
void appendOnce(EntryList &list, const EntryPtr &entry)
{
    if (!list.contains(entry))
        list.append(entry);
}

QString baseNameOf(const EntryPtr &entry)
{
    // Only the last suffix is cut: "tray/part.v2.stl" gives "part.v2". Adding and removing a row
    // both pass this name to the model list, so a filePath changed in between would hand over a
    // different name.
    return QFileInfo(entry->filePath).completeBaseName();
}

} // namespace

// --- helpers ------------------------------------------------------------------------

TrelModelInstanceManager::EntryList
TrelModelInstanceManager::entriesHolding(const QList<TrelModelInstance *> &instances) const
{
    // The result follows the order of the given models, not that of m_entryList. With entries for
    // A, B and C, asking for {C, null, A, C} gives [C, A]. The given pointers are compared and not
    // followed, so one that belongs to no entry just finds nothing.
    EntryList entries;
    for (TrelModelInstance *instance : instances) {
        if (!instance)
            continue;
        for (const EntryPtr &entry : m_entryList) {
            if (entry->instance.data() == instance)
                appendOnce(entries, entry);
        }
    }
    return entries;
}

TrelModelInstanceManager::EntryList
TrelModelInstanceManager::newEntries(const EntryList &entries) const
{
    // A model listed twice would hang twice under the container, and a removal would take
    // out only one of them: the other would stay drawn and sliced without an entry.
    EntryList fresh;
    // This list grows with each accepted entry, so the check below covers both the models already
    // managed and those accepted earlier in the same call. When two new entries share one model,
    // the first is kept and the second is dropped.
    QList<TrelModelInstance *> models = getAllInstances();
    for (const EntryPtr &entry : entries) {
        if (!entry || !entry->instance || m_entryList.contains(entry) || fresh.contains(entry))
            continue;
        if (models.contains(entry->instance.data()))
            continue;
        fresh.append(entry);
        models.append(entry->instance.data());
    }
    return fresh;
}

TrelModelInstanceManager::EntryList
TrelModelInstanceManager::listedEntries(const EntryList &entries) const
{
    // A list of its own, so callers may pass m_entryList or m_selectedEntryList itself and then
    // take entries out of those members while they walk the result.
    EntryList listed;
    for (const EntryPtr &entry : entries) {
        if (entry && m_entryList.contains(entry))
            appendOnce(listed, entry);
    }
    return listed;
}

// Takes over the command: callers must pass one made with new and not touch the pointer
// afterwards. On return the change has already been carried out, with or without a stack.
void TrelModelInstanceManager::pushCommand(QUndoCommand *command)
{
    if (m_undoRedoStack) {
        // QUndoStack::push calls redo() at once and discards the steps that had been undone, so
        // callers must gather any "old" state before they get here.
        m_undoRedoStack->push(command);
        return;
    }
    // No stack wired: the change still happens, it just cannot be taken back.
    command->redo();
    // With no stack to own it, the command ends here.
    delete command;
}

// Every call needs its endMacro(), and the pushes between them become one undo step. A macro
// without pushes still leaves an empty step on the stack, so callers check that there is work to
// do before opening one.
void TrelModelInstanceManager::beginMacro()
{
    if (m_undoRedoStack)
        m_undoRedoStack->beginMacro(QString());
}

void TrelModelInstanceManager::endMacro()
{
    if (m_undoRedoStack)
        m_undoRedoStack->endMacro();
}

// Brings entries and models into agreement before the first command sees them. The entries must be
// non-null and hold a model, which newEntries() has already made sure of.
void TrelModelInstanceManager::prepareForAdding(const EntryList &entries, bool locate)
{
    if (locate) {
        QList<QSharedPointer<TrelModelInstance>> models;
        for (const EntryPtr &entry : entries)
            models.append(entry->instance);
        // Placing has to come before the loop below, which records the pose: the other way round
        // the entries would hold the positions from before the move.
        locateInstances(models, getAllInstance());
    }
    for (const EntryPtr &entry : entries) {
        TrelModelInstance *instance = entry->instance.data();
        // Cleared so that internalAddInstanceList does not put the entry into the selected list on
        // its own. The selection is a separate command that also lets go of the models selected
        // before.
        entry->selected = false;
        instance->setSelectFlag(false);
        entry->position = instance->getPosition();
        entry->attitude = instance->getAttitude();
        entry->scale = instance->getScale();
    }
}

void TrelModelInstanceManager::pushAddAndSelect(const EntryList &entries)
{
    // Both sides of the selection are recorded before anything is pushed, because a push runs its
    // command immediately.
    InstancesSelectedInfo info;
    info.setNewSelectedInfo(entries);
    info.setOldSelectedInfo(m_selectedEntryList);
    beginMacro();
    // The add must come before the select: internalSelectInstanceList skips entries that are not
    // listed yet.
    pushCommand(new AddInstanceCommand(this, entries));
    pushCommand(new SelectInstanceCommand(this, info));
    endMacro();
}

void TrelModelInstanceManager::pushSelection(const EntryList &newSelection)
{
    // Duplicates go first so that the comparison below works. Adding A to the selection [A] gives
    // [A, A], which shrinks to [A] and counts as no change. Order does count: [A, B] and [B, A]
    // are different selections.
    EntryList selection;
    for (const EntryPtr &entry : newSelection)
        appendOnce(selection, entry);
    // Clicking the model that is already the selection changes nothing and must not push
    // a real step off the history.
    if (selection == m_selectedEntryList)
        return;
    InstancesSelectedInfo info;
    info.setNewSelectedInfo(selection);
    info.setOldSelectedInfo(m_selectedEntryList);
    pushCommand(new SelectInstanceCommand(this, info));
}

// Keeps a model's supports in its entry while the model is out of the scene. This step just
// fetches them; the callers then take them off with onRemoveSupportFromInstance, so parking has to
// come first.
void TrelModelInstanceManager::parkSupports(const EntryPtr &entry)
{
    if (!m_selectedModelChangedDelegate)
        return;
    QSharedPointer<TrelGroup> group;
    QSharedPointer<TrelSupportList> pieces;
    m_selectedModelChangedDelegate->onGetInstanceSupportInfo(entry->instance.data(), group, pieces);
    // When no group comes back, what is already parked stays. A model that was hidden and is then
    // removed can so keep the supports stored when it was hidden.
    if (group) {
        entry->supportGroup = group;
        entry->supportList = pieces;
    }
}

// The counterpart of parkSupports. An entry with nothing parked passes through unchanged, and
// without a delegate the supports stay parked.
void TrelModelInstanceManager::restoreSupports(const EntryPtr &entry)
{
    if (!m_selectedModelChangedDelegate || !entry->supportGroup)
        return;
    m_selectedModelChangedDelegate->onAddSupportToTheInstance(
        entry->instance.data(), entry->supportGroup, entry->supportList);
    // A set supportGroup means "parked", so it is emptied after the hand-over. Otherwise a later
    // restore would hand the same supports over again.
    entry->supportGroup.reset();
    entry->supportList.reset();
}

// --- adding -------------------------------------------------------------------------

void TrelModelInstanceManager::addInstanceEntryList(const EntryList &entries, bool locate)
{
    const EntryList fresh = newEntries(entries);
    // Stopping here keeps an empty macro off the undo stack when all the entries are null, hold no
    // model or are already managed.
    if (fresh.isEmpty())
        return;
    prepareForAdding(fresh, locate);
    pushAddAndSelect(fresh);
}

void TrelModelInstanceManager::addInstanceEntry(const EntryPtr &entry)
{
    addInstanceEntryList(EntryList{entry}, true);
}

// Wraps a bare model in a new entry without giving it a filePath. The pose stored here is
// provisional: prepareForAdding writes it again once the model has been placed.
void TrelModelInstanceManager::addInstanceEntry(const QSharedPointer<TrelModelInstance> &instance)
{
    if (!instance)
        return;
    auto entry = EntryPtr::create();
    entry->instance = instance;
    instance->setSelectFlag(false);
    entry->position = instance->getPosition();
    entry->attitude = instance->getAttitude();
    entry->scale = instance->getScale();
    addInstanceEntry(entry);
}

// For models whose position is already settled, such as the copies from duplicate(), which are
// placed together beforehand.
void TrelModelInstanceManager::addInstanceEntryListWithoutLocation(const EntryList &entries)
{
    addInstanceEntryList(entries, false);
}

void TrelModelInstanceManager::addInstanceEntryListWithoutLocationAndDeleteOrigin(
    const EntryList &entries)
{
    const EntryList fresh = newEntries(entries);
    if (fresh.isEmpty())
        return;
    prepareForAdding(fresh, false);
    // No old selection is filled in, because the delete empties it before the select runs. The
    // removal leaves entry->selected set, and internalAddInstanceList reads that flag to select
    // the originals again when they are put back.
    InstancesSelectedInfo info;
    info.setNewSelectedInfo(fresh);
    // One user action, one step: undo gives the originals back, selected as they were.
    beginMacro();
    if (!m_selectedEntryList.isEmpty())
        pushCommand(new DeleteInstanceCommand(this, m_selectedEntryList));
    pushCommand(new AddInstanceCommand(this, fresh));
    pushCommand(new SelectInstanceCommand(this, info));
    endMacro();
}

// --- removing -----------------------------------------------------------------------

void TrelModelInstanceManager::removeInstanceEntryList(const EntryList &entries)
{
    // Null, repeated and unlisted entries drop out here, so a request that matches nothing leaves
    // no step in the history.
    const EntryList listed = listedEntries(entries);
    if (!listed.isEmpty())
        pushCommand(new DeleteInstanceCommand(this, listed));
}

void TrelModelInstanceManager::removeInstanceEntry(const EntryPtr &entry)
{
    removeInstanceEntryList(EntryList{entry});
}

void TrelModelInstanceManager::removeInstanceEntry(
    const QSharedPointer<TrelModelInstance> &instance)
{
    const EntryList holding = entriesHolding({instance.data()});
    // If several entries hold the same model, the one added last goes. A null model finds no entry
    // and nothing happens.
    if (!holding.isEmpty())
        removeInstanceEntry(holding.last());
}

void TrelModelInstanceManager::removeInstanceEntryList(
    const QList<QSharedPointer<TrelModelInstance>> &instances)
{
    QList<TrelModelInstance *> models;
    for (const auto &instance : instances)
        models.append(instance.data());
    removeInstanceEntryList(entriesHolding(models));
}

void TrelModelInstanceManager::removeinstanceList(const QList<TrelModelInstance *> &instances)
{
    removeInstanceEntryList(entriesHolding(instances));
}

void TrelModelInstanceManager::removeinstanceList2(const QList<TrelModelInstance *> &instances)
{
    removeInstanceEntryList2(entriesHolding(instances));
}

// Removes at once and pushes no command, so undo cannot bring these models back. Commands already
// on the stack may still hold the entries, which is one reason the internal operations check them
// against m_entryList again.
void TrelModelInstanceManager::removeInstanceEntryList2(const EntryList &entries)
{
    const EntryList listed = listedEntries(entries);
    if (!listed.isEmpty())
        internalRemoveInstanceList(listed);
}

void TrelModelInstanceManager::removeFontInstanceEntryList()
{
    EntryList labels;
    for (const EntryPtr &entry : std::as_const(m_entryList)) {
        // Text models are recognised by the exact name of the scene node, not by the file name or
        // the label in the model list.
        const QString &name = entry->instance->getName();
        if (name == QLatin1String(Trel::NodeName::Letter)
            || name == QLatin1String(Trel::NodeName::FontModel))
            labels.append(entry);
    }
    removeInstanceEntryList(labels);
}

void TrelModelInstanceManager::removeSelectedInstanceEntryList()
{
    removeInstanceEntryList(m_selectedEntryList);
}

void TrelModelInstanceManager::removeAllInstanceEntryList()
{
    removeInstanceEntryList(m_entryList);
}

// --- selecting ----------------------------------------------------------------------

void TrelModelInstanceManager::selectInstanceWithClear(TrelModelInstance *instance)
{
    // Null means "select nothing". A model without an entry also ends in an empty selection, since
    // entriesHolding finds nothing for it.
    if (!instance && m_selectedEntryList.isEmpty())
        return;
    pushSelection(instance ? entriesHolding({instance}) : EntryList());
}

void TrelModelInstanceManager::deselectAllInstances()
{
    selectInstanceWithClear(nullptr);
}

void TrelModelInstanceManager::appendSelectInstance(TrelModelInstance *instance)
{
    // New models go to the end and keep the earlier order. A model that is already selected, or a
    // null one, leaves the list as it was, and pushSelection then pushes nothing.
    pushSelection(m_selectedEntryList + entriesHolding({instance}));
}

void TrelModelInstanceManager::selectInstances(const QList<TrelModelInstance *> &instances)
{
    pushSelection(entriesHolding(instances));
}

void TrelModelInstanceManager::selectAllInstances()
{
    selectInstances(getAllInstances());
}

void TrelModelInstanceManager::deSelectInstance(const QSharedPointer<TrelModelInstance> &instance)
{
    deselectInstances({instance.data()});
}

void TrelModelInstanceManager::deselectInstances(const QList<TrelModelInstance *> &instances)
{
    EntryList selected;
    // Models that are not selected are left out, so deselecting them adds no step to the history.
    for (const EntryPtr &entry : entriesHolding(instances)) {
        if (m_selectedEntryList.contains(entry))
            selected.append(entry);
    }
    if (!selected.isEmpty())
        pushCommand(new DeselectInstanceCommand(this, selected));
}

// --- showing, hiding, mirroring -----------------------------------------------------

void TrelModelInstanceManager::showInstances(const QList<TrelModelInstance *> &instances)
{
    // Holds the whole request, including models that are already visible; the command below gets
    // the hidden part alone.
    m_showEntryList = entriesHolding(instances);
    // The command carries only what is hidden now, and owns the change of the hidden
    // list, so that undo and redo can never add a model to the scene twice.
    EntryList hidden;
    for (const EntryPtr &entry : std::as_const(m_showEntryList)) {
        if (m_hiddenEntryList.contains(entry))
            hidden.append(entry);
    }
    if (!hidden.isEmpty())
        pushCommand(new ShowInstanceCommand(this, hidden));
}

void TrelModelInstanceManager::hideInstances(const QList<TrelModelInstance *> &instances)
{
    // Just the models this step really hides go into the command. With A hidden and B visible,
    // hiding both carries B alone, so undoing the step leaves A hidden.
    EntryList shown;
    for (const EntryPtr &entry : entriesHolding(instances)) {
        if (!m_hiddenEntryList.contains(entry))
            shown.append(entry);
    }
    if (!shown.isEmpty())
        pushCommand(new HideInstanceCommand(this, shown));
}

// The list is not used: the mirroring applies to the current selection.
void TrelModelInstanceManager::mirrorInstances(const QList<TrelModelInstance *> &, int axis)
{
    mirror(axis);
}

void TrelModelInstanceManager::mirror(int axis)
{
    // Exactly one axis per command; any other value is ignored before a step is pushed.
    if (axis != MIRROR_X && axis != MIRROR_Y && axis != MIRROR_Z)
        return;
    if (!m_selectedEntryList.isEmpty())
        pushCommand(new MirrorInstanceCommand(this, m_selectedEntryList, axis));
}

// --- internal operations ------------------------------------------------------------

void TrelModelInstanceManager::internalAddInstanceList(const EntryList &entries)
{
    // Entries already listed (a removal that bypassed the stack, then an undo) are left
    // alone rather than hung into the scene a second time.
    EntryList added;
    for (const EntryPtr &entry : entries) {
        if (entry && entry->instance && !m_entryList.contains(entry) && !added.contains(entry))
            added.append(entry);
    }

    // Has to be asked before the append, while the list still shows whether these are the first
    // models.
    if (m_entryList.isEmpty() && !added.isEmpty())
        notifyHaveModel();
    m_entryList.append(added);
    for (const EntryPtr &entry : std::as_const(added)) {
        // The flag survives a removal, so a model that was selected when it was taken out rejoins
        // the selection here. New entries arrive with it cleared.
        if (entry->selected) {
            entry->instance->setSelectFlag(true);
            appendOnce(m_selectedEntryList, entry);
        }
    }
    for (const EntryPtr &entry : std::as_const(added)) {
        TrelModelInstance *instance = entry->instance.data();
        // The text tool's preview letters are scene instances but not the user's models:
        // a row each would flood the model list while the user types.
        const QString &name = instance->getName();
        // Letters are kept out of the model list alone: they are still listed in m_entryList and
        // hung into the scene.
        const bool letter = name == QLatin1String(Trel::NodeName::Letter)
                            || name == QLatin1String(Trel::NodeName::FontModel);
        if (m_modelManagerWid && !letter) {
            m_modelManagerWid->addModelItem(baseNameOf(entry), instance);
            // The new item would otherwise show a model that comes back selected as not.
            if (entry->selected)
                m_modelManagerWid->setSelectStateModelItem(instance, true);
        }
        if (m_instanceContainerNode && !isInContainer(instance))
            m_instanceContainerNode->addChild(entry->instance);
    }
    if (m_selectedModelChangedDelegate) {
        // Besides models returning from an undo, this serves duplicate(), which puts the copied
        // supports into the same entry fields so that they are handed over here.
        for (const EntryPtr &entry : std::as_const(added))
            restoreSupports(entry);
        notifySelectedChanged();
    }

    updateForSelectInstance();
    updateAllBoundingBox();
    updateSelectBoundingBox();
    spawnViewerShowName();
    spawnSliceFileName();
    notifySceneDirty();
    requestDraw();
}

void TrelModelInstanceManager::internalRemoveInstanceList(const EntryList &entries)
{
    const EntryList removed = listedEntries(entries);
    // All supports are parked before the loop below starts taking them off the models; after that
    // there would be nothing left to fetch for an undo.
    for (const EntryPtr &entry : removed)
        parkSupports(entry);
    for (const EntryPtr &entry : removed) {
        TrelModelInstance *instance = entry->instance.data();
        removeFirst(m_entryList, entry);
        // Leaving the hidden list as well means that an entry added back counts as shown, which
        // matches its being hung into the container again.
        removeFirst(m_hiddenEntryList, entry);
        removeFirst(m_selectedEntryList, entry);
        if (m_instanceContainerNode)
            m_instanceContainerNode->removeChild(entry->instance);
        if (m_modelManagerWid)
            m_modelManagerWid->deleteModelItem(baseNameOf(entry), instance);
        if (m_selectedModelChangedDelegate)
            m_selectedModelChangedDelegate->onRemoveSupportFromInstance(instance);
    }
    notifySelectedChanged();
    // Hidden models still count as models here, since they stay in m_entryList.
    if (m_entryList.isEmpty())
        notifyNotHaveModel();

    updateForSelectInstance();
    updateAllBoundingBox();
    updateSelectBoundingBox();
    spawnViewerShowName();
    spawnSliceFileName();
    notifySceneDirty();
    requestDraw();
}

// Replaces the selection: everything selected is released first, then the given entries are taken
// in their order. The argument must not be m_selectedEntryList itself, which is emptied before the
// entries are read.
void TrelModelInstanceManager::internalSelectInstanceList(const EntryList &entries)
{
    for (const EntryPtr &entry : std::as_const(m_selectedEntryList)) {
        TrelModelInstance *instance = entry->instance.data();
        entry->selected = false;
        instance->setSelectFlag(false);
        setModelColour(instance, TrelColorSetting::UNSELECTED_COLOR);
        if (m_modelManagerWid)
            m_modelManagerWid->setSelectStateModelItem(instance, false);
    }
    m_selectedEntryList.clear();

    // A selection kept by a command can name models that have been removed since; they are
    // skipped. A model in both the old and the new selection is released and then selected again.
    for (const EntryPtr &entry : listedEntries(entries)) {
        TrelModelInstance *instance = entry->instance.data();
        m_selectedEntryList.append(entry);
        entry->selected = true;
        instance->setSelectFlag(true);
        setModelColour(instance, TrelColorSetting::SELECTED_COLOR);
        if (m_modelManagerWid)
            m_modelManagerWid->setSelectStateModelItem(instance, true);
    }
    notifySelectedChanged();

    updateForSelectInstance();
    requestDraw();
    emit hasSelectedInstanceNow(!getSelectedInstance().isEmpty(), false);
}

void TrelModelInstanceManager::internalDeselectInstanceList(const EntryList &entries)
{
    for (const EntryPtr &entry : listedEntries(entries)) {
        TrelModelInstance *instance = entry->instance.data();
        // The selected list, the colour, the row in the model list and the two flags describe the
        // same state and have to change together.
        removeFirst(m_selectedEntryList, entry);
        setModelColour(instance, TrelColorSetting::UNSELECTED_COLOR);
        if (m_modelManagerWid)
            m_modelManagerWid->setSelectStateModelItem(instance, false);
        entry->selected = false;
        instance->setSelectFlag(false);
    }
    notifySelectedChanged();
    updateForSelectInstance();
    requestDraw();
}

void TrelModelInstanceManager::internalShowInstanceList(const EntryList &entries)
{
    const EntryList shown = listedEntries(entries);
    // Supports parked by the hiding go back and the parking fields are emptied, so showing the
    // same entries again hands nothing over twice.
    for (const EntryPtr &entry : shown)
        restoreSupports(entry);
    for (const EntryPtr &entry : shown) {
        removeFirst(m_hiddenEntryList, entry);
        // Asking first keeps a model that already hangs in the container from being added a second
        // time.
        if (m_instanceContainerNode && !isInContainer(entry->instance.data()))
            m_instanceContainerNode->addChild(entry->instance);
    }
    if (m_modelManagerWid)
        m_modelManagerWid->changeItemsWidgetState(modelsOf(shown),
                                                  TrelModelListDelegate::ITEM_SHOWN);
    // Recomputed rather than only widened: the box of what is now in the scene.
    updateAllBoundingBox();
    notifyHaveModel();
    updateSelectBoundingBox();
    spawnViewerShowName();
    spawnSliceFileName();
    requestDraw();
}

void TrelModelInstanceManager::internalHideInstanceList(const EntryList &entries)
{
    const EntryList hidden = listedEntries(entries);
    for (const EntryPtr &entry : hidden) {
        // Must happen before onRemoveSupportFromInstance below. The entry stays in m_entryList,
        // and in the selection if it was there.
        parkSupports(entry);
        appendOnce(m_hiddenEntryList, entry);
    }
    if (m_modelManagerWid)
        m_modelManagerWid->changeItemsWidgetState(modelsOf(hidden),
                                                  TrelModelListDelegate::ITEM_HIDDEN);
    // Only the given models leave the scene: a model hidden earlier may have been given
    // supports since, and those must not be dropped unparked.
    for (const EntryPtr &entry : hidden) {
        if (m_instanceContainerNode)
            m_instanceContainerNode->removeChild(entry->instance);
        if (m_selectedModelChangedDelegate)
            m_selectedModelChangedDelegate->onRemoveSupportFromInstance(entry->instance.data());
    }
    notifySelectedChanged();
    recomputeAllBoundingBox();
    // Hidden models remain in m_entryList, so the emptiness test used by the removal would not
    // answer this. hasInstance() is asked after the models have left the container.
    if (!hasInstance())
        notifyNotHaveModel();
    notifyAllBoxListeners();
    updateSelectBoundingBox();
    spawnViewerShowName();
    spawnSliceFileName();
    requestDraw();
}

// The two maps may be null; supports dropped by a Z mirror are handed back only when both are
// given. X and Y mirrors keep the supports and do not use the maps.
void TrelModelInstanceManager::internalMirrorInstanceList(const EntryList &entries, int axis,
                                                          TrelSupportGroupMap *droppedGroups,
                                                          TrelSupportListMap *droppedLists)
{
    bool changed = false;
    for (const EntryPtr &entry : entries) {
        if (!entry || !entry->instance)
            continue;
        TrelModelInstance *instance = entry->instance.data();
        switch (axis) {
        case MIRROR_Z: {
            // XOR makes the mirror its own inverse: a flag of 0 becomes MIRROR_Z, and a second
            // call brings it back to 0. The same holds for X and Y below.
            instance->setMirrorFlag(instance->getMirrorFlag() ^ MIRROR_Z);
            // Supports cannot follow a model turned upside down: they are dropped, but kept
            // for the undo when the caller asks for them.
            QSharedPointer<TrelGroup> group = entry->supportGroup;
            // Supports parked in the entry, as for a hidden model, are taken first. They must be
            // copied out before the reset, or an undo would have nothing to restore.
            QSharedPointer<TrelSupportList> pieces = entry->supportList;
            entry->supportGroup.reset();
            entry->supportList.reset();
            // The delegate is asked only when nothing was parked, so its answer cannot overwrite
            // the supports taken from the entry.
            if (m_selectedModelChangedDelegate && !group) {
                m_selectedModelChangedDelegate->onGetInstanceSupportInfo(instance, group, pieces);
                m_selectedModelChangedDelegate->onRemoveSupportFromInstance(instance);
            }
            if (group && droppedGroups && droppedLists) {
                droppedGroups->insert(instance, group);
                droppedLists->insert(instance, pieces);
            }
            break;
        }
        case MIRROR_Y:
        case MIRROR_X:
            instance->setMirrorFlag(instance->getMirrorFlag() ^ axis);
            mirrorSupportByModel(instance, axis);
            break;
        default:
            // Continues the loop over the entries, not the switch, and so skips the line that
            // marks a change. An unknown axis therefore causes no refresh and does not mark the
            // scene as changed.
            continue;
        }
        changed = true;
    }
    if (!changed)
        return;
    updateSelectBoundingBox();
    updateAllBoundingBox();
    // The mirror bits are saved with the project.
    notifySceneDirty();
    requestDraw();
}

// Gives back what a Z mirror dropped, using the maps filled by internalMirrorInstanceList.
void TrelModelInstanceManager::internalRestoreSupports(const TrelSupportGroupMap &groups,
                                                       const TrelSupportListMap &lists)
{
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        // The key serves as an address to look up until an entry is found, so a model that has
        // been removed since is skipped without being touched.
        const EntryPtr entry = getEntryByInstance(it.key());
        if (!entry || !it.value())
            continue;
        QSharedPointer<TrelGroup> group = it.value();
        QSharedPointer<TrelSupportList> pieces = lists.value(it.key());
        // A hidden model must not get supports into the scene. They are parked in its entry
        // instead, and internalShowInstanceList hands them over when the model is shown.
        if (m_hiddenEntryList.contains(entry) || !m_selectedModelChangedDelegate) {
            entry->supportGroup = group;
            entry->supportList = pieces;
        } else {
            m_selectedModelChangedDelegate->onAddSupportToTheInstance(it.key(), group, pieces);
        }
    }
    notifySelectedChanged();
    updateAllBoundingBox();
    updateSelectBoundingBox();
    notifySceneDirty();
    requestDraw();
}

void TrelModelInstanceManager::mirrorSupportByModel(TrelModelInstance *instance, int axis)
{
    // Z is turned away because that mirror drops the supports instead of moving them.
    if (!instance || (axis != MIRROR_X && axis != MIRROR_Y))
        return;
    const QVector3D position = instance->getPosition();
    // The mirror plane runs through the model's own position: a model at (30, 12, 0) gives 30 for
    // X and 12 for Y.
    const float plane = axis == MIRROR_X ? position.x() : position.y();
    // A hidden model's supports are parked in its entry; they are mirrored there.
    const EntryPtr entry = getEntryByInstance(instance);
    QSharedPointer<TrelGroup> group;
    QSharedPointer<TrelSupportList> pieces;
    if (entry && entry->supportList) {
        pieces = entry->supportList;
    } else if (m_selectedModelChangedDelegate) {
        m_selectedModelChangedDelegate->onGetInstanceSupportInfo(instance, group, pieces);
    }
    // Parked supports also go through the delegate, so without one they stay as they are.
    if (pieces && m_selectedModelChangedDelegate)
        m_selectedModelChangedDelegate->onMirrorSupports(instance, pieces, axis, plane);
}
