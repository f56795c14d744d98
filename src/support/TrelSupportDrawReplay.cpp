// Undo and redo of drawn supports, and the filing rules they share with the drawing.

#include "support/TrelSupportDrawReplay.h"

#include "support/TrelSupportStore.h"

#include "render/TrelSceneNode.h"
#include "scene/TrelSupportCommands.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportDrawSession.h"
#include "support/TrelSupportEditing.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportListener.h"
#include "support/TrelSupportLook.h"
#include "support/TrelSupportTreeData.h"

namespace {

// Only pointers are compared: the const_cast lets contains() take the key, and the group is not
// changed through it. A null group gives false.
bool hangsUnder(const TrelGroup *group, const TrelSupportInstance &piece)
{
    return group && piece.getParents().contains(const_cast<TrelGroup *>(group));
}

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using PiecePtr = QSharedPointer<TrelSupportInstance>;
using PieceList = QSharedPointer<TrelSupportList>;

// The first piece that names a model speaks for the whole list. For null, a piece without a model,
// a piece on A and a piece on B, the result is A. Null comes back when the list is null, empty or
// has no piece with a model.
TrelModelInstance *firstModelOf(const PieceList &pieces)
{
    if (pieces)
        for (const PiecePtr &p : std::as_const(*pieces))
            if (p && p->instance())
                return p->instance();
    return nullptr;
}

// Sets both directions of a link. nextNode is simply overwritten, but preNodes is a list and is
// searched first, so linking the same pair again still leaves one entry. Neither pointer may be
// null.
void linkOnce(const TreePtr &below, const TreePtr &above)
{
    above->nextNode = below;
    if (!below->preNodes.contains(above))
        below->preNodes.append(above);
}

// A branch drawn onto another support: the branch, the support it rests on, their models
// and the branch's pieces.
struct Attachment
{
    TreePtr branch;
    TreePtr support;
    // Null stands for the tray. Which of the two models are null, and whether they are equal,
    // picks the filing case in both redo and undo.
    TrelModelInstance *branchModel;
    TrelModelInstance *supportModel;
    PieceList pieces;
};

Attachment attachmentOf(const CustomDragAttachSupportCommandInfo &info)
{
    return {info.getDragingSupportTree(), info.getAttachSupportTree(),
            info.getDragingModelInstance(), info.getAttachModelInstance(), info.getSpSupportList()};
}

// A drawn strut, the two bodies it joins and their models.
struct Strut
{
    TreePtr strut;
    TreePtr start;
    TreePtr end;
    // Null means that this end stands on the tray. Redo and undo test the two models in the same
    // order, so undo takes back exactly the case that redo filed.
    TrelModelInstance *startModel;
    TrelModelInstance *endModel;
};

Strut strutOf(const CustomDragConnectionCommandInfo &info)
{
    return {info.connTree(), info.startSupportTree(), info.endSupportTree(),
            info.startAttachModel(), info.endAttachModel()};
}

} // namespace

// m_drawSession is bound to the owner's unique_ptr itself, not to the session inside it, so a
// session created, replaced or reset later is seen here. That unique_ptr must outlive this object.
TrelSupportDrawReplay::TrelSupportDrawReplay(
    TrelSupportStore &store, TrelSupportLook &look, TrelSupportListener &listener,
    const TrelSupportEditing &editing, const std::unique_ptr<TrelSupportDrawSession> &drawSession)
    : m_store(store)
    , m_look(look)
    , m_listener(listener)
    , m_editing(editing)
    , m_drawSession(drawSession)
{}

TrelSupportDrawReplay::~TrelSupportDrawReplay() = default;

const TrelSupportDrawState &TrelSupportDrawReplay::drawing() const
{
    // Static because a reference to it is returned. Callers can read the state without first
    // testing whether a session exists.
    static const TrelSupportDrawState none;
    return m_drawSession ? m_drawSession->state() : none;
}

// --- filing -------------------------------------------------------------------------------

TrelSupportList TrelSupportDrawReplay::wholeTreeOf(TreePtr &node) const
{
    TrelSupportList tree;
    m_editing.findAllNextAndPresSupports(node, tree);
    return tree;
}

// Refreshing the selection look is left to the caller, unlike in putAllInto. The model's entry is
// ensured before the loop, so this happens even for an empty list.
void TrelSupportDrawReplay::placeAllInto(TrelModelInstance *model, const TrelSupportList &pieces)
{
    m_store.ensureModelEntry(model);
    for (const PiecePtr &piece : pieces) {
        if (!piece)
            continue;
        piece->setInstance(model);
        m_store.placeInto(model, piece);
    }
}

void TrelSupportDrawReplay::putAllInto(TrelModelInstance *model, const TrelSupportList &pieces)
{
    m_store.ensureModelEntry(model);
    for (const PiecePtr &piece : pieces) {
        if (!piece)
            continue;
        piece->setInstance(model);
        m_store.putInto(model, piece);
    }
    // Runs after the loop so that the list looked up here already reflects the pieces just filed.
    m_look.resetSelectedAttribute(m_store.supportPieces.value(model));
}

void TrelSupportDrawReplay::allLeave(TrelModelInstance *model, const TrelSupportList &pieces)
{
    for (const PiecePtr &piece : pieces)
        m_store.leaveModel(model, piece);
    m_look.resetSelectedAttribute(m_store.supportPieces.value(model));
    // Must stay last: the look above is still refreshed from the model's list, which can only be
    // found while the model has its entry.
    m_store.dropEmptyEntry(model);
}

// Moves pieces from a model to the tray. The skipped piece is one the caller has already dealt
// with. Refreshing the look and dropping an emptied model entry are left to the caller.
void TrelSupportDrawReplay::backToTray(TrelModelInstance *model, const TrelSupportList &pieces,
                                       const PiecePtr &skip)
{
    for (const PiecePtr &piece : pieces) {
        if (!piece || piece == skip)
            continue;
        m_store.leaveModel(model, piece);
        piece->setInstance(nullptr);
        m_store.putBack(nullptr, piece);
    }
}

void TrelSupportDrawReplay::offTheContainer(const PiecePtr &piece)
{
    // The child is removed only if it really hangs under the container, while the list below is
    // cleared of the piece in any case, so a piece that is listed but not shown is dropped too.
    if (m_store.supportContainerNode && piece
        && hangsUnder(m_store.supportContainerNode.data(), *piece))
        m_store.supportContainerNode->removeChild(piece);
    m_store.detachedSupports->removeAll(piece);
}

// --- single and little supports -----------------------------------------------------------

void TrelSupportDrawReplay::onInternalRedoCustomDragSingle(TrelSupportListMap pieces)
{
    if (pieces.isEmpty())
        return;
    // Only the first entry of the map is used; further keys would be ignored here and in the undo.
    TrelModelInstance *model = pieces.firstKey();
    const PieceList list = pieces.first();
    if (!model || !list)
        return;
    placeAllInto(model, *list);
    m_look.resetSelectedAttribute(m_store.supportPieces.value(model));
    m_listener.supportsChanged();
    m_store.requestDraw();
}

void TrelSupportDrawReplay::onInternalUndoCustomDragSingle(TrelSupportListMap pieces)
{
    if (pieces.isEmpty())
        return;
    TrelModelInstance *model = pieces.firstKey();
    const PieceList list = pieces.first();
    const QSharedPointer<TrelGroup> group = m_store.supportGroups.value(model);
    if (!group)
        return;
    // A missing list counts as an empty one, so the look is still refreshed and an empty entry can
    // still be dropped.
    allLeave(model, list ? *list : TrelSupportList());
    m_listener.supportsChanged();
    m_store.requestDraw();
}

void TrelSupportDrawReplay::onInternalRedoCustomDragSingle(PieceList pieces)
{
    if (!pieces)
        return;
    TrelModelInstance *model = firstModelOf(pieces);
    // The drawing's own state decides only while it is the drawing being committed; a
    // later redo keeps the model that first redo gave the pieces.
    if (model && pieces == drawing().fromSupport) {
        // The model is settled in rising priority: the pieces' own, then the start support's, then
        // the magnet's. With pieces on A, a start on B and a magnet on C the result is C; if the
        // magnet has no model, it is B.
        const PiecePtr start
            = drawing().startNode ? drawing().startNode->supportInstance.toStrongRef() : PiecePtr();
        if (start && start->instance())
            model = start->instance();
        if (drawing().magnetic && drawing().magnetic->instance())
            model = drawing().magnetic->instance();
    }
    // With no model found nothing is filed, and only the look of the pieces is refreshed.
    if (model)
        placeAllInto(model, *pieces);
    m_look.resetSelectedAttribute(pieces);
    m_listener.supportsChanged();
    m_store.requestDraw();
}

void TrelSupportDrawReplay::onInternalUndoCustomDragSingle(PieceList pieces)
{
    if (!pieces)
        return;
    // The model is read off the pieces and not cleared here, because the next redo finds it again
    // in the same way.
    if (TrelModelInstance *model = firstModelOf(pieces))
        allLeave(model, *pieces);
    else if (m_store.supportContainerNode) {
        for (const PiecePtr &piece : std::as_const(*pieces))
            if (piece && hangsUnder(m_store.supportContainerNode.data(), *piece))
                m_store.supportContainerNode->removeChild(piece);
    }
    m_listener.supportsChanged();
    m_store.requestDraw();
}

// --- attach -------------------------------------------------------------------------------

void TrelSupportDrawReplay::onInternalRedoCustomDragAttachSupport(
    const CustomDragAttachSupportCommandInfo &info)
{
    // The links are restored first, then the filing follows the models: one shared model, the tray
    // for both, or a branch on a model whose support came from the tray.
    auto [d, a, dm, am, pieces] = attachmentOf(info);
    if (!d || !pieces)
        return;
    // The link the push found is made again after an undo took it.
    if (const TreePtr next = info.getDragingNextTree(); next && d->nextNode.toStrongRef() != next)
        linkOnce(next, d);
    // The end is recomputed from the foot each time, not shifted from its old value, so repeated
    // redos do not make it drift. A foot starting at z 2.0 puts the body's end at 1.999.
    if (const TreePtr foot = d->nextNode.toStrongRef(); foot && foot->type == Tree::SUPPORT_FOOT)
        d->endPoint = QVector3D(foot->startPoint.x(), foot->startPoint.y(),
                                float(double(foot->startPoint.z()) - 0.001));
    if (dm && dm == am) {
        for (const PiecePtr &piece : std::as_const(*pieces)) {
            m_store.putInto(dm, piece);
            if (piece)
                piece->setInstance(dm);
        }
        m_look.resetSelectedAttribute(m_store.supportPieces.value(dm));
    } else if (!dm && !am) {
        for (const PiecePtr &piece : std::as_const(*pieces))
            m_store.putBack(nullptr, piece);
        m_look.resetSelectedAttribute(m_store.detachedSupports);
    } else if (dm && !am && a) {
        // The tray support comes along as a whole tree, so that branch and support end up under
        // one model. The sum is a temporary list; the command's own list is not extended.
        putAllInto(dm, *pieces + wholeTreeOf(a));
    }
    m_listener.supportsChanged();
    m_store.requestDraw();
}

void TrelSupportDrawReplay::onInternalUndoCustomDragAttachSupport(
    const CustomDragAttachSupportCommandInfo &info)
{
    auto [d, a, dm, am, pieces] = attachmentOf(info);
    if (!d || !pieces)
        return;
    if (a)
        a->preNodes.removeOne(d);
    // The neighbour is reached through nextNode, so its back link has to go before nextNode is
    // cleared below; the other way round it could no longer be found.
    if (const TreePtr next = d->nextNode.toStrongRef())
        next->preNodes.removeAll(d);
    d->nextNode.clear();
    if (dm && dm == am) {
        allLeave(dm, *pieces);
    } else if (!dm && !am) {
        for (const PiecePtr &piece : std::as_const(*pieces))
            offTheContainer(piece);
        m_look.resetSelectedAttribute(m_store.detachedSupports);
    } else if (dm && !am && a) {
        // The branch's pieces only leave the model, while the support's tree is handed back to the
        // tray. The entry is dropped after both, once everything that redo filed there has left.
        for (const PiecePtr &piece : std::as_const(*pieces))
            m_store.leaveModel(dm, piece);
        backToTray(dm, wholeTreeOf(a));
        m_store.dropEmptyEntry(dm);
    }
    m_listener.supportsChanged();
    m_store.requestDraw();
}

// --- supports drawn up from the tray ------------------------------------------------------

void TrelSupportDrawReplay::onInternalRedoCustomDetachModelSupport(PieceList pieces)
{
    if (!pieces)
        return;
    for (const PiecePtr &piece : std::as_const(*pieces)) {
        if (!piece)
            continue;
        // A piece that names a model goes back to it only while that model still has a group.
        // Either way it skips the tray steps below.
        if (TrelModelInstance *model = piece->instance()) {
            if (m_store.supportGroups.value(model))
                m_store.putInto(model, piece);
            continue;
        }
        if (!m_store.detachedSupports->contains(piece))
            m_store.detachedSupports->append(piece);
        if (m_store.supportContainerNode) {
            // Taking the child off before adding it keeps the piece from hanging there twice when
            // it is already shown.
            m_store.supportContainerNode->removeChild(piece);
            m_store.supportContainerNode->addChild(piece);
        }
    }
    m_look.resetSelectedAttribute(pieces);
    m_listener.supportsChanged();
    m_store.requestDraw();
}

void TrelSupportDrawReplay::onInternalUndoCustomDetachModelSupport(PieceList pieces)
{
    if (!pieces)
        return;
    // Both places are cleared for each piece, since redo may have filed it on the tray or under
    // its model.
    for (const PiecePtr &piece : std::as_const(*pieces)) {
        if (!piece)
            continue;
        offTheContainer(piece);
        m_store.leaveModel(piece->instance(), piece);
    }
    m_listener.supportsChanged();
    m_store.requestDraw();
}

// --- connections --------------------------------------------------------------------------

void TrelSupportDrawReplay::onInternalRedoCustomDragConnection(
    const CustomDragConnectionCommandInfo &info)
{
    auto [c, s, e, sm, em] = strutOf(info);
    if (!c || !s || !e)
        return;
    // Strut and bodies refer to each other, and the bodies are passed as raw pointers. These
    // appends do not check for duplicates, so a second redo relies on the undo in between having
    // removed the entries.
    c->connectedBodies.append(s.data());
    c->connectedBodies.append(e.data());
    s->connections.append(c);
    e->connections.append(c);
    const PiecePtr piece = c->supportInstance.toStrongRef();
    const auto intoModelWithTray = [&](TreePtr &trayEnd, TrelModelInstance *model) {
        TrelSupportList tray = wholeTreeOf(trayEnd);
        // The strut is added only if the walk through the tree did not already collect it, so it
        // is filed once.
        if (piece && !tray.contains(piece))
            tray.append(piece);
        putAllInto(model, tray);
    };
    // A tray end joined to a model pulls its whole tree into that model. With the start on the
    // tray and the end on A, the start's tree and the strut both go to A.
    if (!sm && !em) {
        if (piece) {
            piece->setInstance(nullptr);
            m_store.putBack(nullptr, piece);
        }
        m_look.resetSelectedAttribute(m_store.detachedSupports);
    } else if (!sm) {
        intoModelWithTray(s, em);
    } else if (!em) {
        intoModelWithTray(e, sm);
    } else {
        // Between two models the strut stays with the one it was drawn from: left under
        // the container it would be shown but never saved or sliced.
        if (piece) {
            piece->setInstance(sm);
            m_store.putInto(sm, piece);
        }
        m_look.resetSelectedAttribute(m_store.supportPieces.value(sm));
    }
    m_listener.supportsChanged();
    m_store.requestDraw();
}

void TrelSupportDrawReplay::onInternalUndoCustomDragConnection(
    const CustomDragConnectionCommandInfo &info)
{
    auto [c, s, e, sm, em] = strutOf(info);
    if (!c || !s || !e)
        return;
    c->connectedBodies.removeAll(s.data());
    c->connectedBodies.removeAll(e.data());
    s->connections.removeAll(c);
    e->connections.removeAll(c);
    const PiecePtr piece = c->supportInstance.toStrongRef();
    const auto strutBackToTray = [&](TreePtr &trayEnd, TrelModelInstance *model) {
        // The strut leaves the model without being put on the tray, as it no longer exists after
        // the undo. It is then passed as the piece to skip, in case the tree walk still returns
        // it.
        if (piece) {
            m_store.leaveModel(model, piece);
            piece->setInstance(nullptr);
        }
        backToTray(model, wholeTreeOf(trayEnd), piece);
    };
    if (!sm && !em) {
        if (piece) {
            if (m_store.supportContainerNode)
                m_store.supportContainerNode->removeChild(piece);
            m_store.detachedSupports->removeAll(piece);
        }
    } else if (!sm) {
        strutBackToTray(s, em);
    } else if (!em) {
        strutBackToTray(e, sm);
    } else if (piece) {
        if (m_store.supportContainerNode)
            m_store.supportContainerNode->removeChild(piece);
        // Redo filed the strut under the start model alone, so nothing has to be taken from the
        // end model.
        m_store.leaveModel(sm, piece);
    }
    m_listener.supportsChanged();
    m_store.requestDraw();
}
