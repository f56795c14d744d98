// The steps every support editing object takes on the shared store.

#include "support/TrelSupportStore.h"

#include "render/TrelSceneNode.h"
#include "scene/RequestDrawCallBack.h"
#include "scene/TrelUIDelegate.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportTreeData.h"

#include <QSet>

namespace {

bool isChildOf(const TrelGroup &parent, const TrelNode *node)
{
    for (const QSharedPointer<TrelNode> &child : parent.getChildren())
        if (child.data() == node)
            return true;
    return false;
}

bool isChild(const TrelGroup &group, const TrelSupportInstance &piece)
{
    return piece.getParents().contains(const_cast<TrelGroup *>(&group));
}

} // namespace

TrelSupportStore::TrelSupportStore()
    : detachedSupports(QSharedPointer<TrelSupportList>::create())
{
}

void TrelSupportStore::requestDraw() const
{
    if (requestDrawCallBack)
        requestDrawCallBack->requestDraw();
}

bool TrelSupportStore::attachGroup(const QSharedPointer<TrelGroup> &group) const
{
    if (!supportContainerNode) {
        qWarning("TrelSupportManager: no container node; the supports are not attached.");
        return false;
    }
    if (group && !isChildOf(*supportContainerNode, group.data()))
        supportContainerNode->addChild(group);
    return true;
}

void TrelSupportStore::detachGroup(const QSharedPointer<TrelGroup> &group) const
{
    if (supportContainerNode && group && isChildOf(*supportContainerNode, group.data()))
        supportContainerNode->removeChild(group);
}

TrelSupportListMap TrelSupportStore::liveSelection() const
{
    TrelSupportListMap live;
    for (auto it = selectedSupports.cbegin(); it != selectedSupports.cend(); ++it) {
        if (!it.value())
            continue;
        const QSharedPointer<TrelSupportList> scene
            = it.key() ? supportPieces.value(it.key()) : detachedSupports;
        if (!scene)
            continue;
        QSet<const TrelSupportInstance *> present;
        for (const QSharedPointer<TrelSupportInstance> &p : std::as_const(*scene))
            present.insert(p.data());
        auto kept = QSharedPointer<TrelSupportList>::create();
        for (const QSharedPointer<TrelSupportInstance> &p : std::as_const(*it.value()))
            if (p && p->treeRelation() && present.contains(p.data()))
                kept->append(p);
        if (!kept->isEmpty())
            live.insert(it.key(), kept);
    }
    return live;
}

void TrelSupportStore::takeOut(TrelModelInstance *instance, const QSharedPointer<TrelSupportInstance> &piece)
{
    if (!piece)
        return;
    if (instance) {
        if (const QSharedPointer<TrelGroup> group = supportGroups.value(instance))
            group->removeChild(piece);
        if (const QSharedPointer<TrelSupportList> list = supportPieces.value(instance))
            list->removeOne(piece);
        return;
    }
    // A support without a model is listed exactly while it hangs under the container.
    detachedSupports->removeOne(piece);
    if (supportContainerNode)
        supportContainerNode->removeChild(piece);
}

void TrelSupportStore::putBack(TrelModelInstance *instance, const QSharedPointer<TrelSupportInstance> &piece)
{
    if (!piece)
        return;
    if (instance) {
        const QSharedPointer<TrelGroup> group = supportGroups.value(instance);
        const QSharedPointer<TrelSupportList> list = supportPieces.value(instance);
        // The model's supports went meanwhile: nothing to return to.
        if (!group || !list)
            return;
        if (!isChild(*group, *piece))
            group->addChild(piece);
        if (!list->contains(piece))
            list->append(piece);
        return;
    }
    if (!supportContainerNode)
        return;
    if (!detachedSupports->contains(piece))
        detachedSupports->append(piece);
    if (!isChild(*supportContainerNode, *piece))
        supportContainerNode->addChild(piece);
}

void TrelSupportStore::notifyValues(float touchRadius, float headLength, float bodyRadius,
                                      float rate) const
{
    NotifySelectedSupportArgs args;
    args.touchPointRadius = touchRadius;
    args.headLength = headLength;
    args.bodyRadius = bodyRadius;
    args.touchHeadRate = rate;
    for (TrelUIDelegate *delegate : std::as_const(uiDelegates))
        if (delegate)
            delegate->onSelectedOneWholeSupports(args);
}
