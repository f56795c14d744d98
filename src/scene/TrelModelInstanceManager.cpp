/*
 * Keeps the entries of the models in the scene and derives from them the selection, the bounding
 * boxes, the scene and slice names and the places on the tray. Entries sit in m_entryList;
 * m_hiddenEntryList and m_selectedEntryList mark some of them as hidden or selected. After a
 * change the cached boxes are recomputed first, and then the panels and listeners are told, since
 * the notices read those boxes. Placing new models works on their positions alone and sends no
 * panel notices.
 */
#include "scene/TrelModelInstanceManager.h"

#include "scene/TrelBuildAreaProvider.h"
#include "scene/TrelConstants.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelInstanceLocation.h"
#include "scene/TrelInstanceManagerHelpers.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"

#include <QFileInfo>
#include <QSet>
#include <QUndoStack>
#include <QVector2D>

#include <algorithm>
#include <cmath>

namespace {

using EntryList = TrelModelInstanceManager::EntryList;
using EntryPtr = TrelModelInstanceManager::EntryPtr;

// First 11 characters, "...", last 6.
QString shortened(const QString &text)
{
    // The result has 20 characters, which is why callers shorten only longer names: a name of 21
    // characters loses one, a name of 20 is left as it is.
    return text.left(11) + QStringLiteral("...") + text.right(6);
}

// The slice name reaches file dialogs and the printer upload: no control characters and
// no path separators, whatever the model files were called.
QString safeForFileName(QString text)
{
    // Replaces one character by one, so the length limits applied afterwards see the same length:
    // "a/b" becomes "a_b".
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('/')
            || c == QLatin1Char('\\'))
            c = QLatin1Char('_');
    }
    return text;
}

// An invalid box is skipped, so a model without geometry can't distort the sum. The two opposite
// corners are enough for an axis-aligned box.
void growBy(TrelBoundingBoxf &box, const TrelBoundingBoxf &other)
{
    if (other.valid()) {
        box.expandBy(other.maxPoint());
        box.expandBy(other.minPoint());
    }
}

// For X 10 to 30, Y 0 to 20 and Z 5 to 40 this gives (20, 10, 5). An invalid box gives the origin,
// which a caller can't tell from a real box standing there.
QVector3D bottomCentre(const TrelBoundingBoxf &box)
{
    if (!box.valid())
        return QVector3D();
    return QVector3D((box.xMin() + box.xMax()) / 2.0f, (box.yMin() + box.yMax()) / 2.0f,
                     box.zMin());
}

using TrelInstanceManagerHelpers::modelsOf;

// Null and repeated registrations are ignored, so one unregister call is enough to remove a
// listener. The lists hold plain pointers and own nothing: a listener must unregister before it is
// destroyed.
template<class T>
void registerOnce(QList<T *> &list, T *item)
{
    if (item && !list.contains(item))
        list.append(item);
}

template<class T>
void unregister(QList<T *> &list, T *item)
{
    const qsizetype index = list.indexOf(item);
    if (index >= 0)
        list.removeAt(index);
}

// Every mesh below node, with the matrix from its frame to the frame of node's parent.
void collectMeshes(const TrelNode &node, const QMatrix4x4 &matrix,
                   QList<QPair<QSharedPointer<const TrelModelData>, QMatrix4x4>> &out)
{
    const auto *group = dynamic_cast<const TrelGroup *>(&node);
    if (!group)
        return;
    // A copy for this branch: the transform is multiplied into it, and siblings of this node must
    // still start from the matrix that was passed in.
    QMatrix4x4 local = matrix;
    if (const auto *transform = dynamic_cast<const TrelTransform *>(group))
        transform->computeLocalToWorldMatrix(local);
    for (const QSharedPointer<TrelNode> &child : group->getChildren()) {
        if (!child)
            continue;
        // A mesh ends the descent, so nodes below a mesh are not gathered.
        if (QSharedPointer<TrelModelData> mesh = child.dynamicCast<TrelModelData>())
            out.append({mesh, local});
        else
            collectMeshes(*child, local, out);
    }
}

} // namespace

TrelModelInstanceManager::TrelModelInstanceManager() = default;

TrelModelInstanceManager::TrelModelInstanceManager(const QSharedPointer<TrelGroup> &container)
    : m_instanceContainerNode(container)
{}

TrelModelInstanceManager::~TrelModelInstanceManager() = default;

// Built on the first call and kept until the program ends; callers must not delete it.
TrelModelInstanceManager *TrelModelInstanceManager::getInstance()
{
    static TrelModelInstanceManager manager;
    return &manager;
}

QUndoStack *TrelModelInstanceManager::createUndoStack(QObject *parent)
{
    auto *stack = new QUndoStack(parent);
    // QUndoStack accepts a limit only while it is empty, so this has to happen before the first
    // push.
    stack->setUndoLimit(UndoLimit);
    return stack;
}

void TrelModelInstanceManager::setInstanceContainerNode(const QSharedPointer<TrelGroup> &container)
{
    m_instanceContainerNode = container;
}

// A scene name takes precedence over the names made from the model files, so both derived names
// are rebuilt here. Setting it to empty brings the file-based names back.
void TrelModelInstanceManager::setSceneName(const QString &sceneName)
{
    m_sceneName = sceneName;
    spawnViewerShowName();
    spawnSliceFileName();
}

// --- registration -------------------------------------------------------------------

void TrelModelInstanceManager::registerUIDelegate(TrelUIDelegate *d)
{
    registerOnce(m_uiDelegates, d);
}

void TrelModelInstanceManager::unregisterUIDelegate(TrelUIDelegate *d)
{
    unregister(m_uiDelegates, d);
}

void TrelModelInstanceManager::registerAllBoundingBoxChangedListener(
    OnBoundingBoxChangedListener *l)
{
    registerOnce(m_allBoundingBoxChangedListeners, l);
}

void TrelModelInstanceManager::unregisterAllBoundingBoxChangedListener(
    OnBoundingBoxChangedListener *l)
{
    unregister(m_allBoundingBoxChangedListeners, l);
}

void TrelModelInstanceManager::registerSelectedBoundingBoxChangedListener(
    OnBoundingBoxChangedListener *l)
{
    registerOnce(m_selectedBoundingBoxChangedListeners, l);
}

void TrelModelInstanceManager::unregisterSelectedBoundingBoxChangedListener(
    OnBoundingBoxChangedListener *l)
{
    unregister(m_selectedBoundingBoxChangedListeners, l);
}

void TrelModelInstanceManager::registerSceneDirtyListener(SceneDirtyListener *l)
{
    registerOnce(m_sceneDirtyListeners, l);
}

void TrelModelInstanceManager::unRegisterSceneDirtyListener(SceneDirtyListener *l)
{
    unregister(m_sceneDirtyListeners, l);
}

void TrelModelInstanceManager::registerSliceNameListener(NameChangedListener *l)
{
    registerOnce(m_sliceNameListeners, l);
}

void TrelModelInstanceManager::unRegisterSliceNameListener(NameChangedListener *l)
{
    unregister(m_sliceNameListeners, l);
}

// --- queries ------------------------------------------------------------------------

QList<TrelModelInstance *> TrelModelInstanceManager::getAllInstances() const
{
    return modelsOf(m_entryList);
}

// Leaves out hidden models, whereas getAllInstances passes on the whole entry list. The shared
// pointers keep the models alive for the caller even if their entries are removed meanwhile.
QList<QSharedPointer<TrelModelInstance>> TrelModelInstanceManager::getAllInstance() const
{
    QList<QSharedPointer<TrelModelInstance>> shown;
    for (const EntryPtr &entry : m_entryList) {
        if (!m_hiddenEntryList.contains(entry))
            shown.append(entry->instance);
    }
    return shown;
}

// Goes by the selected mark of each entry, while the box code goes by m_selectedEntryList, so a
// change of selection must update both. It also writes the select flag onto the models it returns,
// but doesn't clear it on the others.
QList<TrelModelInstance *> TrelModelInstanceManager::getSelectedInstance() const
{
    QList<TrelModelInstance *> selected;
    for (const EntryPtr &entry : m_entryList) {
        if (entry->selected) {
            entry->instance->setSelectFlag(true);
            selected.append(entry->instance.data());
        }
    }
    return selected;
}

// False when every model is hidden. The overload taking a model finds hidden ones too.
bool TrelModelInstanceManager::hasInstance() const
{
    return !getAllInstance().isEmpty();
}

bool TrelModelInstanceManager::hasInstance(const QSharedPointer<TrelModelInstance> &instance) const
{
    return instance && getEntryByInstance(instance.data());
}

bool TrelModelInstanceManager::hasSelectedInstance() const
{
    return !getSelectedInstance().isEmpty();
}

// Matches by address and searches hidden entries as well. A null or unknown model gives a null
// entry, which callers must check.
TrelModelInstanceManager::EntryPtr
TrelModelInstanceManager::getEntryByInstance(TrelModelInstance *instance) const
{
    if (!instance)
        return {};
    for (const EntryPtr &entry : m_entryList) {
        if (entry->instance.data() == instance)
            return entry;
    }
    return {};
}

// Returns the stored path with its directories, not just a file name; namesOffTray cuts it down
// itself. An unknown model gives an empty string.
QString TrelModelInstanceManager::getInstanceNameByInstance(TrelModelInstance *instance) const
{
    const EntryPtr entry = getEntryByInstance(instance);
    return entry ? entry->filePath : QString();
}

// Compares which entries occur, by address, and ignores order and repeats: A, B equals B, A, A.
// Two entries for the same file are still different.
bool TrelModelInstanceManager::isInstanceEntryListEqual(const EntryList &a, const EntryList &b)
{
    const QSet<InstanceEntry *> setA = [&a] {
        QSet<InstanceEntry *> set;
        for (const EntryPtr &entry : a)
            set.insert(entry.data());
        return set;
    }();
    QSet<InstanceEntry *> setB;
    for (const EntryPtr &entry : b)
        setB.insert(entry.data());
    return setA == setB;
}

TrelBoundingBoxf TrelModelInstanceManager::getSelectedInstancesBoundingBox() const
{
    TrelBoundingBoxf box;
    for (const EntryPtr &entry : m_selectedEntryList)
        growBy(box, entry->instance->getBoundingBox());
    return box;
}

// Computed anew on each call and includes hidden models. The cached m_allBoundingBox differs: it
// leaves hidden ones out and adds the box reported by m_selectedModelChangedDelegate.
TrelBoundingBoxf TrelModelInstanceManager::getAllInstancesBoundingBox() const
{
    TrelBoundingBoxf box;
    for (const EntryPtr &entry : m_entryList)
        growBy(box, entry->instance->getBoundingBox());
    return box;
}

// An entry can exist while its model is detached from the container, so being in m_entryList does
// not prove that a model is in the scene.
bool TrelModelInstanceManager::isInContainer(TrelModelInstance *instance) const
{
    return m_instanceContainerNode && instance
           && instance->getParents().contains(m_instanceContainerNode.data());
}

TrelSceneSnapshot TrelModelInstanceManager::takeSceneSnapshot() const
{
    TrelSceneSnapshot snapshot;
    for (const EntryPtr &entry : m_entryList) {
        TrelModelInstance *instance = entry->instance.data();
        if (m_hiddenEntryList.contains(entry) || !isInContainer(instance))
            continue;
        QList<QPair<QSharedPointer<const TrelModelData>, QMatrix4x4>> meshes;
        // Starting from the identity makes the instance's own transform the first one applied, so
        // each matrix leads from the mesh to the frame of the instance's parent.
        collectMeshes(*instance, QMatrix4x4(), meshes);
        for (const auto &mesh : meshes) {
            TrelSceneSnapshotMesh item;
            item.mesh = mesh.first;
            item.worldMatrix = mesh.second;
            // The world matrix already contains these flips; the flag goes along as information
            // and must not be applied to the vertices again.
            item.mirrorFlag = instance->getMirrorFlag();
            item.needRepairTopo = instance->getNeedRepairTopoFlag();
            item.filePath = entry->filePath;
            snapshot.meshes.append(item);
        }
        // Added once per model, outside the mesh loop, because the instance's box already covers
        // its meshes.
        growBy(snapshot.boundingBox, instance->getBoundingBox());
    }
    return snapshot;
}

// --- names --------------------------------------------------------------------------

QStringList TrelModelInstanceManager::distinctPaths() const
{
    // In the order of adding, so that the names do not change from run to run. A model
    // that came from no file has no name to give.
    QStringList paths;
    // Copies of one file count once: three models from a.stl and one from b.stl give two paths, so
    // the "more" counts in the names are counts of files.
    for (const EntryPtr &entry : m_entryList) {
        if (!entry->filePath.isEmpty() && !paths.contains(entry->filePath))
            paths.append(entry->filePath);
    }
    return paths;
}

QString TrelModelInstanceManager::buildViewerShowName(const QString &sceneName,
                                                      const QStringList &paths)
{
    if (!sceneName.isEmpty()) {
        const QString fileName = QFileInfo(sceneName).fileName();
        return fileName.size() >= 21 ? shortened(fileName) : fileName;
    }
    QString name;
    int count = 0;
    for (const QString &path : paths) {
        const QString fileName = QFileInfo(path).fileName();
        if (name.isEmpty()) {
            name = fileName.size() >= 21 ? shortened(fileName) : fileName;
            count = 1;
        } else if (name.size() + fileName.size() > 19) {
            // count holds the files already named, so the difference is what is left, including
            // the current one.
            name += QStringLiteral(", and ") + QString::number(paths.size() - count)
                    + QStringLiteral(" more");
            break;
        } else {
            name += QStringLiteral(", ") + fileName;
            ++count;
        }
    }
    return name;
}

// Works like the viewer name, but without extensions and with underscores. Base names of 25 and 20
// characters add up to 45, so the second becomes "_and_1_more". The limit of 40 applies to the
// names being joined; separators and the closing count come on top, so the result can be longer.
QString TrelModelInstanceManager::buildSliceFileName(const QString &sceneName,
                                                     const QStringList &paths)
{
    if (!sceneName.isEmpty()) {
        const QString baseName = safeForFileName(QFileInfo(sceneName).completeBaseName());
        return baseName.size() >= 41 ? shortened(baseName) : baseName;
    }
    QString name;
    int count = 0;
    for (const QString &path : paths) {
        QString baseName = safeForFileName(QFileInfo(path).completeBaseName());
        // Shortening comes before the length test so that the first name, now at most 40
        // characters, always passes it and the result never starts with "_and_".
        if (baseName.size() >= 41)
            baseName = shortened(baseName);
        if (baseName.size() + name.size() >= 41) {
            name += QStringLiteral("_and_") + QString::number(paths.size() - count)
                    + QStringLiteral("_more");
            break;
        }
        if (!name.isEmpty())
            name += QLatin1Char('_');
        name += baseName;
        ++count;
    }
    return name;
}

void TrelModelInstanceManager::spawnViewerShowName()
{
    const QString name = buildViewerShowName(m_sceneName, distinctPaths());
    if (m_titleNameListener)
        m_titleNameListener->nameChanged(name);
}

void TrelModelInstanceManager::spawnSliceFileName()
{
    const QString name = buildSliceFileName(m_sceneName, distinctPaths());
    // Iterates over a copy, so a listener may register or unregister from within its callback
    // without disturbing the loop. One removed during the round is still called in that round. The
    // other notices here do the same.
    const auto listeners = m_sliceNameListeners;
    for (NameChangedListener *listener : listeners)
        listener->nameChanged(name);
}

// --- boxes and panel notices --------------------------------------------------------

void TrelModelInstanceManager::updateSelectBoundingBox()
{
    // Two boxes are kept. m_selectedModelsBoundingBox covers the models alone and yields the
    // position shown; m_selectedBoundingBox also takes in the delegate's box and yields the size.
    m_selectedBoundingBox.init();
    m_selectedModelsBoundingBox.init();
    for (const EntryPtr &entry : m_selectedEntryList) {
        const TrelBoundingBoxf box = entry->instance->getBoundingBox();
        growBy(m_selectedBoundingBox, box);
        growBy(m_selectedModelsBoundingBox, box);
    }
    if (m_selectedModelChangedDelegate)
        growBy(m_selectedBoundingBox, m_selectedModelChangedDelegate->onGetSelectedBoundingBox());
    // Both boxes are complete by now, so the listener can read them from the manager. It is called
    // on every refresh, including moves and scalings, not just when the selection changes.
    if (m_onSelectedListener)
        m_onSelectedListener->onSelected(this);
    const auto listeners = m_selectedBoundingBoxChangedListeners;
    for (OnBoundingBoxChangedListener *listener : listeners)
        listener->onChanged(m_selectedBoundingBox);
}

void TrelModelInstanceManager::recomputeAllBoundingBox()
{
    // The models in the scene: hidden ones are out of it.
    m_allBoundingBox.init();
    for (const EntryPtr &entry : m_entryList) {
        if (!m_hiddenEntryList.contains(entry))
            growBy(m_allBoundingBox, entry->instance->getBoundingBox());
    }
    // Added after the models, so the delegate's box counts even when no model is visible.
    if (m_selectedModelChangedDelegate)
        growBy(m_allBoundingBox, m_selectedModelChangedDelegate->onGetAllBoundingBox());
}

void TrelModelInstanceManager::notifyAllBoxListeners()
{
    const auto listeners = m_allBoundingBoxChangedListeners;
    for (OnBoundingBoxChangedListener *listener : listeners)
        listener->onChanged(m_allBoundingBox);
}

// The listeners receive the cached box, so it has to be recomputed before they are called.
void TrelModelInstanceManager::updateAllBoundingBox()
{
    recomputeAllBoundingBox();
    notifyAllBoxListeners();
}

void TrelModelInstanceManager::updateForSelectInstance()
{
    const QList<TrelModelInstance *> selected = getSelectedInstance();
    // 1 stands for millimetres, 0 for inches and 2 for a mixed, unknown or empty selection. With
    // the units mm, mm, inch it is first set to 1, and the loop below then turns it to 2.
    int unitKind = 2;
    if (!selected.isEmpty()) {
        const QString unit = selected.first()->getValueUnit();
        if (unit == QLatin1String(Trel::Unit::Millimeter))
            unitKind = 1;
        else if (unit == QLatin1String(Trel::Unit::Inch))
            unitKind = 0;
        for (TrelModelInstance *instance : selected) {
            if (instance->getValueUnit() != unit)
                unitKind = 2;
        }
    }

    // Must run before the arguments are filled in, since position and boundingBox come from the
    // boxes it refreshes.
    updateSelectBoundingBox();

    const auto delegates = m_uiDelegates;
    if (!selected.isEmpty()) {
        // One model shows its own X scale; several have no common scale, so the panel starts from
        // 1. Without a selection the last value is kept.
        m_scaleValue = selected.size() == 1 ? selected.first()->getScale().x() : 1.0f;
        NotifySelectModelArgs args;
        args.position = bottomCentre(m_selectedModelsBoundingBox);
        args.boundingBox = m_selectedBoundingBox;
        args.scale = m_scaleValue;
        args.unit = unitKind;
        args.liftsDiffer = selectedLiftsDiffer();
        for (TrelUIDelegate *d : delegates)
            d->onSelectedModel(args);
    } else {
        for (TrelUIDelegate *d : delegates)
            d->onDeselectedModel();
    }
}

// Reads the cached box, so updateSelectBoundingBox has to run first if a model has changed.
QVector3D TrelModelInstanceManager::selectedModelsBottomCentre() const
{
    return bottomCentre(m_selectedModelsBoundingBox);
}

// Refreshes both boxes before anything is sent, because the centre comes from them. The redraw is
// requested last, after the panels and dirty listeners have reacted.
void TrelModelInstanceManager::updateUIForMove()
{
    updateSelectBoundingBox();
    updateAllBoundingBox();
    const QVector3D centre = selectedModelsBottomCentre();
    const bool liftsDiffer = selectedLiftsDiffer();
    const auto delegates = m_uiDelegates;
    for (TrelUIDelegate *d : delegates) {
        d->onMovedModel(centre);
        d->onMovedModelLifts(liftsDiffer);
    }
    notifySceneDirty();
    requestDraw();
}

void TrelModelInstanceManager::updateUIForRotate()
{
    updateUIForMove();
    // A turn changes the selection's extents (a quarter turn swaps X and Y), and only the
    // scale notice carries them to the size panel.
    notifySelectionSize();
}

// Sends the cached size and m_scaleValue, so both must be up to date before the call. With no
// valid selection box the size is zero.
void TrelModelInstanceManager::notifySelectionSize()
{
    NotifyScaleArgs args;
    args.size = m_selectedBoundingBox.valid() ? m_selectedBoundingBox.extent() : QVector3D();
    args.scale = m_scaleValue;
    const auto delegates = m_uiDelegates;
    for (TrelUIDelegate *d : delegates)
        d->onScaledModel(args);
}

void TrelModelInstanceManager::updateUIForScale(float scale)
{
    updateSelectBoundingBox();
    updateAllBoundingBox();
    // Has to be stored before notifySelectionSize, which reads it; otherwise the panels would get
    // the previous scale.
    m_scaleValue = scale;
    notifySelectionSize();
    notifySceneDirty();
    requestDraw();
}

// The cached boxes include what m_selectedModelChangedDelegate reports, so they can change
// although no model was moved or scaled. That is why size, position and lifts are all sent again,
// while m_scaleValue stays as it was.
void TrelModelInstanceManager::onSupportChanged()
{
    updateAllBoundingBox();
    updateSelectBoundingBox();
    NotifyScaleArgs args;
    args.size = m_selectedBoundingBox.valid() ? m_selectedBoundingBox.extent() : QVector3D();
    args.scale = m_scaleValue;
    const QVector3D centre = selectedModelsBottomCentre();
    const bool liftsDiffer = selectedLiftsDiffer();
    const auto delegates = m_uiDelegates;
    for (TrelUIDelegate *d : delegates) {
        d->onScaledModel(args);
        d->onMovedModel(centre);
        d->onMovedModelLifts(liftsDiffer);
    }
    notifySceneDirty();
    requestDraw();
}

void TrelModelInstanceManager::notifySelectedChanged()
{
    // The delegate gets the models of m_selectedEntryList, so that list must be up to date before
    // this is called.
    if (m_selectedModelChangedDelegate)
        m_selectedModelChangedDelegate->onSelectedChanged(modelsOf(m_selectedEntryList));
}

void TrelModelInstanceManager::notifySceneDirty()
{
    const auto listeners = m_sceneDirtyListeners;
    for (SceneDirtyListener *listener : listeners)
        listener->sceneDirtied();
}

void TrelModelInstanceManager::requestDraw()
{
    if (m_requestDrawCallBack)
        m_requestDrawCallBack->requestDraw();
}

void TrelModelInstanceManager::notifyHaveModel()
{
    const auto delegates = m_uiDelegates;
    for (TrelUIDelegate *d : delegates)
        d->onHaveModel();
}

void TrelModelInstanceManager::notifyNotHaveModel()
{
    const auto delegates = m_uiDelegates;
    for (TrelUIDelegate *d : delegates)
        d->onNotHaveModel();
}

TrelInstanceLocation::Outcome TrelModelInstanceManager::findInstanceLocation(
    TrelModelInstance *instance, const QList<QSharedPointer<TrelModelInstance>> &occupied) const
{
    // Without a printer store there is no tray to search: the model goes to the centre.
    const QVector3D area = m_buildArea ? m_buildArea->buildArea() : QVector3D();
    return TrelInstanceLocation::findInstanceLocation(instance, occupied, area);
}

int TrelModelInstanceManager::instancesOffTray() const
{
    // The tray is centred on the origin, so a width of 200 spans X from -100 to 100.
    const QVector3D area = m_buildArea ? m_buildArea->buildArea() : QVector3D();
    // Written as a negated comparison so that NaN also counts as no usable tray. Without one
    // nothing can be off it, and the result is 0.
    if (!(area.x() > 0.0f) || !(area.y() > 0.0f))
        return 0;
    // A hair beyond the edge is the nesting's rounding, not a model left off.
    constexpr float slack = 0.01f;
    int off = 0;
    for (const QSharedPointer<TrelModelInstance> &model : getAllInstance()) {
        const TrelBoundingBoxf b = model->getBoundingBox();
        // With a width of 200, an xMax of 100.005 is still on the tray and 100.02 is off. Height
        // is not looked at here, and a model over several edges counts once.
        if (b.valid()
            && (b.xMin() < -area.x() / 2 - slack || b.xMax() > area.x() / 2 + slack
                || b.yMin() < -area.y() / 2 - slack || b.yMax() > area.y() / 2 + slack))
            ++off;
    }
    return off;
}

void TrelModelInstanceManager::namesOffTray(QStringList &wholly, QStringList &partly) const
{
    // Cleared before the early return, so the caller never sees names from a previous call.
    wholly.clear();
    partly.clear();
    const QVector3D area = m_buildArea ? m_buildArea->buildArea() : QVector3D();
    if (!(area.x() > 0.0f) || !(area.y() > 0.0f))
        return;
    // The same slack as instancesOffTray: the nesting's rounding is not off the tray.
    constexpr float slack = 0.01f;
    const float w = area.x() / 2 + slack;
    const float d = area.y() / 2 + slack;
    for (const QSharedPointer<TrelModelInstance> &model : getAllInstance()) {
        const TrelBoundingBoxf b = model->getBoundingBox();
        if (!b.valid())
            continue;
        const bool inside = b.xMin() >= -w && b.xMax() <= w && b.yMin() >= -d && b.yMax() <= d;
        if (inside)
            continue;
        // Apart means that the box lies completely beyond one edge. On a tray 200 wide, with Y
        // inside, X from 90 to 120 is partly off and X from 105 to 130 wholly off.
        const bool apart = b.xMin() >= w || b.xMax() <= -w || b.yMin() >= d || b.yMax() <= -d;
        (apart ? wholly : partly)
            << QFileInfo(getInstanceNameByInstance(model.data())).completeBaseName();
    }
}

namespace {

using ModelPtr = QSharedPointer<TrelModelInstance>;

// Area of the box seen from above, not of the model's outline. A model without a valid box gives 0
// and so sorts last in packFromCorner.
float footprint(const TrelModelInstance &model)
{
    const TrelBoundingBoxf b = model.getBoundingBox();
    return b.valid() ? (b.xMax() - b.xMin()) * (b.yMax() - b.yMin()) : 0.0f;
}

// Boxes collide only if they overlap on all three axes, so a model entirely above another is clear
// of it. Touching counts as a collision: one ending at X 10 and one starting at X 10 are not
// clear.
bool clearOfAll(const TrelModelInstance &model, const QList<ModelPtr> &others)
{
    const TrelBoundingBoxf a = model.getBoundingBox();
    for (const ModelPtr &other : others) {
        if (!other || other.data() == &model)
            continue;
        const TrelBoundingBoxf b = other->getBoundingBox();
        if (b.valid() && std::max(a.xMin(), b.xMin()) <= std::min(a.xMax(), b.xMax())
            && std::max(a.yMin(), b.yMin()) <= std::min(a.yMax(), b.yMax())
            && std::max(a.zMin(), b.zMin()) <= std::min(a.zMax(), b.zMax()))
            return false;
    }
    return true;
}

// Lays the batch out row by row from the tray's corner, the largest first, then moves it
// as a whole towards the centre as far as the tray and the models already there allow.
bool packFromCorner(const QList<ModelPtr> &batch, const QList<ModelPtr> &occupied,
                    const QVector3D &area)
{
    // Sorts a copy because locateInstances matches its batch with saved positions by index. The
    // stable sort keeps models of equal footprint in the order given.
    QList<ModelPtr> order = batch;
    std::stable_sort(order.begin(), order.end(), [](const ModelPtr &a, const ModelPtr &b) {
        return footprint(*a) > footprint(*b);
    });
    QList<ModelPtr> placed = occupied;
    TrelBoundingBoxf all;
    // On failure the models placed so far stay where they were put; the caller has to restore the
    // positions.
    for (const ModelPtr &model : std::as_const(order)) {
        if (!TrelInstanceLocation::findCornerLocation(model.data(), placed, area))
            return false;
        // Each placed model becomes an obstacle for the next one.
        placed.append(model);
        all.expandBy(model->getBoundingBox());
    }
    const QVector2D centre((all.xMin() + all.xMax()) / 2.0f, (all.yMin() + all.yMax()) / 2.0f);
    // Halving the shift until the batch stands clear keeps it whole-millimetre and on the
    // tray (it only moves back towards where it was packed).
    for (float share : {1.0f, 0.5f, 0.25f}) {
        // The tray's centre is the origin, so the shift is the batch's centre negated. For a
        // centre of (-61, -40) the tries are (61, 40), (31, 20) and (15, 10).
        const QVector3D shift(-std::round(centre.x() * share), -std::round(centre.y() * share),
                              0.0f);
        // The batch is already centred to within half a millimetre, and a smaller share would not
        // move it either.
        if (shift.isNull())
            break;
        for (const ModelPtr &model : std::as_const(order))
            model->setPosition(model->getPosition() + shift);
        bool clear = true;
        // Only the models outside the batch need testing: the batch moves as one, so the distances
        // within it don't change.
        for (const ModelPtr &model : std::as_const(order))
            clear = clear && clearOfAll(*model, occupied);
        if (clear)
            break;
        // Taken back in full before the next share, which is measured from the packed position. If
        // the last share fails too, the batch stays as packed, and that still counts as success.
        for (const ModelPtr &model : std::as_const(order))
            model->setPosition(model->getPosition() - shift);
    }
    return true;
}

} // namespace

// Finds a place for each model in turn and, if some find none, packs the batch again from the
// corner. Returns true only if each model got a place and none is larger than the tray; a model
// that is too tall causes a warning but does not change the result. Null models are skipped.
bool TrelModelInstanceManager::locateInstances(const QList<ModelPtr> &models,
                                               QList<ModelPtr> occupied) const
{
    using TrelInstanceLocation::Outcome;
    const QVector3D area = m_buildArea ? m_buildArea->buildArea() : QVector3D();
    // Kept because occupied grows in the loop below, while the second attempt must treat only the
    // earlier models as fixed.
    const QList<ModelPtr> before = occupied;
    QList<ModelPtr> batch;
    QList<QVector3D> starts;
    int noPlace = 0;
    int tooLarge = 0;
    for (const ModelPtr &model : models) {
        if (!model)
            continue;
        starts.append(model->getPosition());
        const Outcome outcome = findInstanceLocation(model.data(), occupied);
        noPlace += outcome == Outcome::NoFreePlace ? 1 : 0;
        tooLarge += outcome == Outcome::TooLarge ? 1 : 0;
        if (outcome != Outcome::TooLarge)
            batch.append(model);
        // Added whatever the outcome, so later models also avoid one that is too large or found no
        // free place.
        occupied.append(model);
    }
    // Packing again can only help if there are at least two models whose order and places can
    // change.
    if (noPlace > 0 && batch.size() > 1) {
        QList<QVector3D> firstTry;
        for (const ModelPtr &model : std::as_const(batch))
            firstTry.append(model->getPosition());
        // What the larger models keep in the middle of the tray may leave the others no
        // room that a row filling of the batch would have.
        QList<ModelPtr> fixed = before;
        // Models too large for the tray are not packed, but they stay where they are and so count
        // as obstacles.
        for (const ModelPtr &model : models)
            if (model && !batch.contains(model))
                fixed.append(model);
        if (packFromCorner(batch, fixed, area)) {
            noPlace = 0;
        } else {
            // packFromCorner may have moved part of the batch, so every model goes back to its
            // place from the first pass.
            for (qsizetype i = 0; i < batch.size(); ++i)
                batch[i]->setPosition(firstTry.at(i));
        }
    }
    // Counted over all models, since height has nothing to do with whether a place was found: one
    // model can be both too large and too tall.
    int tooTall = 0;
    for (const ModelPtr &model : models)
        tooTall += model && TrelInstanceLocation::tallerThanPrinter(*model, area) ? 1 : 0;
    // Without a tray there is nothing to warn about, but the result still reflects the outcomes.
    if (area.isNull() || (noPlace == 0 && tooLarge == 0 && tooTall == 0))
        return noPlace == 0 && tooLarge == 0;

    QStringList lines;
    if (noPlace > 0)
        lines << tr("No free place on the tray: use Arrange");
    if (tooLarge > 0)
        lines << (tooLarge == 1 ? tr("1 model is larger than the tray and stays at its centre")
                                : tr("%1 models are larger than the tray and stay at its centre")
                                      .arg(tooLarge));
    // The last arg call applies to both forms. In the plural the count has already replaced %1, so
    // the height goes into %2: 3 models at 180 give "3 models are taller than the printer's build
    // height of 180 mm".
    if (tooTall > 0)
        lines << (tooTall == 1 ? tr("1 model is taller than the printer's build height of %1 mm")
                               : tr("%1 models are taller than the printer's build height of %2 mm")
                                     .arg(tooTall))
                     .arg(double(area.z()));
    TrelMessageRequest box;
    box.kind = TrelMessageRequest::Warning;
    box.title = tr("Warning");
    // The findings share one box, a line for each kind, so a batch with several problems brings up
    // a single message.
    box.text = lines.join(QLatin1Char('\n'));
    box.yesText = tr("OK");
    TrelDialogs::message(box);
    return noPlace == 0 && tooLarge == 0;
}

#include "moc_TrelModelInstanceManager.cpp"
