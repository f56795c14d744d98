// The steps every support editing object takes on the shared store.

#include "support/TrelSupportStore.h"

#include "render/TrelSceneNode.h"
#include "scene/RequestDrawCallBack.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportTreeData.h"

#include <QSet>

namespace {

bool isChildOf(const TrelGroup &parent, const TrelNode *node)
{
    // Compared by address from the parent's side, since groups are looked up as plain nodes; a
    // null node matches no stored child.
    for (const QSharedPointer<TrelNode> &child : parent.getChildren())
        if (child.data() == node)
            return true;
    return false;
}

bool isChild(const TrelGroup &group, const TrelSupportInstance &piece)
{
    // Asks the piece for its parents instead of scanning the group's children. The const_cast only
    // makes the pointer types match for the lookup; the group is not changed.
    return piece.getParents().contains(const_cast<TrelGroup *>(&group));
}

bool childOf(const TrelGroup *group, const TrelSupportInstance &piece)
{
    return group && piece.getParents().contains(const_cast<TrelGroup *>(group));
}

// A piece without a tree node counts as no touch point, so placeInto files it behind the others.
bool isTouchKind(const TrelSupportInstance &piece)
{
    const QSharedPointer<TrelSupportTreeData> node = piece.treeRelation();
    return node
           && (node->type == TrelSupportTreeData::SUPPORT_TOUCH
               || node->type == TrelSupportTreeData::SUPPORT_INTERNAL_TOUCH);
}

} // namespace

// The list of detached supports is made here because takeOut, putBack and joinModel use it without
// a null check.
TrelSupportStore::TrelSupportStore()
    : detachedSupports(QSharedPointer<TrelSupportList>::create())
{}

QVector3D TrelSupportStore::facingScreenNormal() const
{
    return supportContainerNode ? supportContainerNode->getFacingScreenNormal() : QVector3D();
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
    // The membership check makes repeated calls harmless. A null group adds nothing and still
    // returns true: the result only tells that there is a container node.
    if (group && !isChildOf(*supportContainerNode, group.data()))
        supportContainerNode->addChild(group);
    return true;
}

void TrelSupportStore::detachGroup(const QSharedPointer<TrelGroup> &group) const
{
    if (supportContainerNode && group && isChildOf(*supportContainerNode, group.data()))
        supportContainerNode->removeChild(group);
}

// Builds new lists and leaves selectedSupports as it is. Of three selected pieces of a model of
// which one has left the scene, the result holds the other two; a key with no piece left is
// absent, so callers find no empty lists.
TrelSupportListMap TrelSupportStore::liveSelection() const
{
    TrelSupportListMap live;
    for (auto it = selectedSupports.cbegin(); it != selectedSupports.cend(); ++it) {
        if (!it.value())
            continue;
        // The null key stands for the detached supports. A model whose entry was dropped gives a
        // null list, and its whole selection is skipped.
        const QSharedPointer<TrelSupportList> scene
            = it.key() ? supportPieces.value(it.key()) : detachedSupports;
        if (!scene)
            continue;
        // A set of addresses, built once per key, spares a scan of the scene list for each
        // selected piece.
        QSet<const TrelSupportInstance *> present;
        for (const QSharedPointer<TrelSupportInstance> &p : std::as_const(*scene))
            present.insert(p.data());
        auto kept = QSharedPointer<TrelSupportList>::create();
        // A piece also needs its tree node to count as live, even while the scene still lists it.
        for (const QSharedPointer<TrelSupportInstance> &p : std::as_const(*it.value()))
            if (p && p->treeRelation() && present.contains(p.data()))
                kept->append(p);
        if (!kept->isEmpty())
            live.insert(it.key(), kept);
    }
    return live;
}

void TrelSupportStore::takeOut(TrelModelInstance *instance,
                               const QSharedPointer<TrelSupportInstance> &piece)
{
    if (!piece)
        return;
    if (instance) {
        if (const QSharedPointer<TrelGroup> group = supportGroups.value(instance))
            group->removeChild(piece);
        // The map holds shared pointers, so this edits the model's own list and not a copy. The
        // entry stays even when its last piece goes, which lets putBack return the piece later.
        if (const QSharedPointer<TrelSupportList> list = supportPieces.value(instance))
            list->removeOne(piece);
        return;
    }
    // A support without a model is listed exactly while it hangs under the container.
    detachedSupports->removeOne(piece);
    if (supportContainerNode)
        supportContainerNode->removeChild(piece);
}

// Group and list are checked separately before adding, so a piece already in one of them is not
// entered twice. In contrast to putInto, no model entry is made here.
void TrelSupportStore::putBack(TrelModelInstance *instance,
                               const QSharedPointer<TrelSupportInstance> &piece)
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
    // Without a container node the piece could not hang anywhere, so it is not listed as detached
    // either.
    if (!supportContainerNode)
        return;
    if (!detachedSupports->contains(piece))
        detachedSupports->append(piece);
    if (!isChild(*supportContainerNode, *piece))
        supportContainerNode->addChild(piece);
}

// --- filing -------------------------------------------------------------------------------

void TrelSupportStore::ensureModelEntry(TrelModelInstance *model)
{
    // Null is the key of detached pieces in the selection, so it must not get a model entry here.
    if (!model)
        return;
    // Group and list are completed independently, and whichever exists is kept with its contents.
    // A group made while there is no container node stays unattached until attachGroup hangs it.
    QSharedPointer<TrelGroup> group = supportGroups.value(model);
    if (!group) {
        group = QSharedPointer<TrelGroup>::create();
        supportGroups.insert(model, group);
        if (supportContainerNode)
            supportContainerNode->addChild(group);
    }
    if (!supportPieces.value(model))
        supportPieces.insert(model, QSharedPointer<TrelSupportList>::create());
}

// Only prepares the move: the caller still adds the piece to the model's group and list. The
// entries of other models are not touched, so a piece changing models has to go through leaveModel
// or takeOutOfModel as well.
bool TrelSupportStore::joinModel(TrelModelInstance *model,
                                 const QSharedPointer<TrelSupportInstance> &piece)
{
    if (!piece || !model)
        return false;
    ensureModelEntry(model);
    if (supportContainerNode && childOf(supportContainerNode.data(), *piece))
        supportContainerNode->removeChild(piece);
    // A free-standing support joining a model is no longer one of the detached.
    detachedSupports->removeAll(piece);
    return true;
}

void TrelSupportStore::putInto(TrelModelInstance *model,
                               const QSharedPointer<TrelSupportInstance> &piece)
{
    if (!joinModel(model, piece))
        return;
    // After joinModel succeeds, group and list both exist, so neither needs a null check.
    const QSharedPointer<TrelGroup> group = supportGroups.value(model);
    if (!childOf(group.data(), *piece))
        group->addChild(piece);
    const QSharedPointer<TrelSupportList> list = supportPieces.value(model);
    if (!list->contains(piece))
        list->append(piece);
}

void TrelSupportStore::placeInto(TrelModelInstance *model,
                                 const QSharedPointer<TrelSupportInstance> &piece)
{
    if (!joinModel(model, piece))
        return;
    const QSharedPointer<TrelGroup> group = supportGroups.value(model);
    const QSharedPointer<TrelSupportList> list = supportPieces.value(model);
    // A piece already in the group keeps its position there; only a missing list entry is added.
    if (childOf(group.data(), *piece)) {
        if (!list->contains(piece))
            list->append(piece);
        return;
    }
    if (!list->contains(piece))
        list->append(piece);
    // Only the group is ordered; the list keeps the order of placing. Each touch point goes in
    // front of the earlier ones: a body B, then touch points T1 and T2, end up as T2, T1, B.
    if (isTouchKind(*piece))
        group->insertChildAtTheBeginning(piece);
    else
        group->addChild(piece);
}

// Leaves the model's entry in place even if it is now empty; dropEmptyEntry has to follow where
// the model should no longer count as supported.
void TrelSupportStore::leaveModel(TrelModelInstance *model,
                                  const QSharedPointer<TrelSupportInstance> &piece)
{
    if (!piece || !model)
        return;
    if (const QSharedPointer<TrelGroup> group = supportGroups.value(model))
        if (childOf(group.data(), *piece))
            group->removeChild(piece);
    if (const QSharedPointer<TrelSupportList> list = supportPieces.value(model))
        list->removeAll(piece);
}

void TrelSupportStore::takeOutOfModel(const QSharedPointer<TrelSupportInstance> &piece)
{
    if (!piece)
        return;
    // The piece itself names its model; the maps are not searched. The piece must therefore still
    // refer to the model it is filed under when this is called.
    if (TrelModelInstance *model = piece->instance()) {
        leaveModel(model, piece);
        if (supportContainerNode)
            supportContainerNode->removeChild(piece);
        return;
    }
    // A piece without a model is handled only while it hangs under the container node; otherwise
    // the detached list is left alone.
    if (supportContainerNode && childOf(supportContainerNode.data(), *piece)) {
        supportContainerNode->removeChild(piece);
        detachedSupports->removeAll(piece);
    }
}

void TrelSupportStore::dropEmptyEntry(TrelModelInstance *model)
{
    if (!model)
        return;
    // A missing list counts as empty, so a group left without a list is dropped too.
    const QSharedPointer<TrelSupportList> list = supportPieces.value(model);
    if (list && !list->isEmpty())
        return;
    // An empty entry would still count the model as supported.
    supportPieces.remove(model);
    // take removes the map entry and hands over the group, which is still needed to unhook it from
    // the container node.
    if (const QSharedPointer<TrelGroup> group = supportGroups.take(model))
        if (supportContainerNode)
            supportContainerNode->removeChild(group);
}
