// Where models stand on the tray: duplicating the selection, laying it on the tray and
// taking the automatic arrangement.

#include "scene/TrelModelInstanceManager.h"

#include "scene/TrelInstanceManagerHelpers.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelTransformCommands.h"
#include "scenegraph/TrelFinite.h"
#include "scenegraph/TrelGroup.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

using EntryList = TrelModelInstanceManager::EntryList;
using EntryPtr = TrelModelInstanceManager::EntryPtr;

template<class T>
QSharedPointer<T> copyOf(const T *array)
{
    return array ? QSharedPointer<T>::create(*array) : QSharedPointer<T>();
}

// A mesh of its own: the mesh tools edit the arrays in place, so a copy sharing them
// would be edited with its source.
QSharedPointer<TrelModelData> ownMesh(TrelModelData &mesh)
{
    auto copy = QSharedPointer<TrelModelData>::create(mesh);
    copy->setVertexArray(copyOf(mesh.getVertexArray()));
    copy->setNormalArray(copyOf(mesh.getNormalArray()));
    copy->setColorArray(copyOf(mesh.getColorArray()));
    copy->setIndiceArray(copyOf(mesh.getIndexArray()));
    copy->setPickedFaceArray(copyOf(mesh.getPickedFaceArray()));
    copy->setHalfEdgeArray(copyOf(mesh.getHalfEdgeArray()));
    copy->setFaceArray(copyOf(mesh.getFaceArray()));
    copy->setOverlapTriangle(copyOf(mesh.getOverlapTriangle()));
    copy->setBoundBox(mesh.getBoundBox());
    return copy;
}

// The copy constructor shares the children; every mesh among them is replaced by a copy
// of its own, hung in the same order.
void giveOwnMeshes(TrelModelInstance &instance)
{
    const TrelGroup::ChildList children = instance.getChildren();
    instance.removeAllChildren();
    for (const QSharedPointer<TrelNode> &child : children) {
        if (const QSharedPointer<TrelModelData> mesh = child.dynamicCast<TrelModelData>())
            instance.addChild(ownMesh(*mesh));
        else
            instance.addChild(child);
    }
}

using TrelInstanceManagerHelpers::same;

} // namespace

void TrelModelInstanceManager::duplicate()
{
    duplicate(1);
}

void TrelModelInstanceManager::duplicate(int rounds)
{
    if (rounds < 1)
        return;
    const QList<QSharedPointer<TrelModelInstance>> occupied = getAllInstance();
    const EntryList selected = transformTargets();
    EntryList sources;
    QList<QSharedPointer<TrelModelInstance>> copies;
    for (int round = 0; round < rounds; ++round) {
        for (const EntryPtr &entry : selected) {
            auto copy = QSharedPointer<TrelModelInstance>::create(*entry->instance);
            giveOwnMeshes(*copy);
            copy->setSelectFlag(false);
            copies.append(copy);
            sources.append(entry);
        }
    }
    // All copies at once, so that they keep clear of each other as well as of the scene.
    locateInstances(copies, occupied);

    QStringList names;
    for (const EntryPtr &entry : std::as_const(m_entryList))
        names.append(QFileInfo(entry->filePath).completeBaseName());
    EntryList copyEntries;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const EntryPtr &entry = sources.at(i);
        TrelModelInstance *source = entry->instance.data();
        const QSharedPointer<TrelModelInstance> &copy = copies.at(i);
        const QVector3D offset = copy->getPosition() - source->getPosition();

        auto copyEntry = EntryPtr::create();
        copyEntry->instance = copy;
        // The model list and the inlay's choice tell models apart by this name.
        copyEntry->filePath = copyPathFor(entry->filePath, names);
        names.append(QFileInfo(copyEntry->filePath).completeBaseName());
        QSharedPointer<TrelGroup> group;
        QSharedPointer<TrelSupportList> pieces;
        supportInfoOf(source, group, pieces);
        if (pieces && !pieces->isEmpty() && m_selectedModelChangedDelegate) {
            auto copiedGroup = QSharedPointer<TrelGroup>::create();
            auto copiedPieces = QSharedPointer<TrelSupportList>::create();
            m_selectedModelChangedDelegate->onCopySupportsToInstance(copy.data(), pieces, offset,
                                                                     copiedGroup, copiedPieces);
            // A model without supports gets no empty group: the adding hands a group over
            // only where there is something in it.
            if (!copiedPieces->isEmpty()) {
                copyEntry->supportGroup = copiedGroup;
                copyEntry->supportList = copiedPieces;
            }
        }
        copyEntry->position = copy->getPosition();
        copyEntry->attitude = copy->getAttitude();
        copyEntry->scale = copy->getScale();
        copyEntry->selected = false;
        copyEntries.append(copyEntry);
    }
    addInstanceEntryListWithoutLocation(copyEntries);
}

QString TrelModelInstanceManager::copyPathFor(const QString &path, const QStringList &taken)
{
    const QFileInfo info(path);
    QString base = info.completeBaseName();
    // A copy of a copy counts on from the original's name.
    static const QRegularExpression numbered(QStringLiteral("^(.*) \\((\\d+)\\)$"));
    const QRegularExpressionMatch match = numbered.match(base);
    if (match.hasMatch())
        base = match.captured(1);
    QString name;
    for (int n = 2;; ++n) {
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
        if (!taken.contains(name))
            break;
    }
    const QString suffix = info.suffix();
    const QString file = suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
    if (path.isEmpty() || info.path() == QLatin1String("."))
        return path.startsWith(QLatin1String("./")) ? QStringLiteral("./") + file : file;
    return info.path() + QLatin1Char('/') + file;
}

void TrelModelInstanceManager::floor()
{
    InstancesPositionInfo info;
    for (const EntryPtr &entry : transformTargets()) {
        TrelModelInstance *instance = entry->instance.data();
        const TrelBoundingBoxf box = instance->getBoundingBox();
        if (!box.valid() || box.zMin() == 0.0f || !std::isfinite(box.zMin()))
            continue;
        const QVector3D p = instance->getPosition();
        QSharedPointer<TrelGroup> group;
        QSharedPointer<TrelSupportList> pieces;
        supportInfoOf(instance, group, pieces);
        info.oldPositionInfo.insert(instance, p);
        info.newPositionInfo.insert(instance, QVector3D(p.x(), p.y(), p.z() - box.zMin()));
        // No new group: a model laid on the tray leaves its supports.
        info.oldSupportInfo.insert(instance, group);
        info.oldSupportInstanceListInfo.insert(instance, pieces);
    }
    if (!info.newPositionInfo.isEmpty())
        pushCommand(new MoveInstancesCommand(this, info));
}

void TrelModelInstanceManager::updateArrange(
    QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>> &placements)
{
    InstancesArrangeInfo info;
    bool changed = false;
    for (auto it = placements.cbegin(); it != placements.cend(); ++it) {
        // The arrangement ran on a worker; a model removed meanwhile is only compared by
        // its address, never reached through it.
        if (!getEntryByInstance(it.key()))
            continue;
        TrelModelInstance *instance = it.key();
        const QVector3D &position = it.value().first;
        const QQuaternion &attitude = it.value().second;
        // A placement that is not a number would take the model out of every box.
        if (!trelIsFinite(position) || !trelIsFinite(attitude))
            continue;
        changed = changed || !same(instance->getPosition(), position)
                  || !same(instance->getAttitude(), attitude);
        QSharedPointer<TrelGroup> group;
        QSharedPointer<TrelSupportList> pieces;
        supportInfoOf(instance, group, pieces);
        info.oldPostureInfo.insert(instance, {instance->getPosition(), instance->getAttitude()});
        info.newPostureInfo.insert(instance, it.value());
        if (group) {
            info.oldSupportInfo.insert(instance, group);
            info.newSupportInfo.insert(instance, group);
            info.oldSupportInstanceListInfo.insert(instance, pieces);
            info.newSupportInstanceListInfo.insert(instance, pieces);
        }
    }
    if (changed)
        pushCommand(new ArrangeInstancesCommand(this, info));
}
