// The release of a drawn support: what stays becomes one undo step, the rest goes, and the
// drawing state is emptied on every path.

#include "support/TrelSupportDrawSession.h"

#include "scene/TrelSupportCommands.h"
#include "scene/TrelSupportInternalOperations.h"
#include "support/TrelSupportDrawSteps.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportStore.h"
#include "support/TrelSupportTreeData.h"

#include <QDebug>

#include <algorithm>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using PiecePtr = QSharedPointer<TrelSupportInstance>;
using PieceList = QSharedPointer<TrelSupportList>;
using TrelDrawSteps::endsOnAxis;
using TrelDrawSteps::lowestOf;

// Ends a drawn support: a release either turns the drawing into one undo step or discards it. The
// drawing state says what was drawn from, namely a model, the tray or another support, and that
// origin together with little-support mode picks the command. The commands run as parts of one
// draw step. A kept drawing then goes through revertAdoptions, keepDrawStep and clearDrawing in
// that order, while one with nothing committed is discarded.
bool littleOn()
{
    return TrelSupportParam::Instance()->generateLittleSupport();
}

} // namespace

// Tells whether the drawing's lowest body really ends on the axis of the snapped support. Drawings
// from the tray and little supports never count, and a support drawn from another support may not
// end on its own start node.
bool TrelSupportDrawSession::endsOnMagnet() const
{
    const TrelSupportInstance *g = drawing().magnetic;
    const TreePtr n = g ? g->treeRelation() : TreePtr();
    if (!n || drawing().fromTray || littleOn())
        return false;
    PieceList drawn = drawing().fromSupport;
    if (!drawing().fromModel.isEmpty()) {
        // A support drawn from a model only ever rests on a body.
        if (n->type != Tree::SUPPORT_BODY)
            return false;
        drawn = drawing().fromModel.first();
    } else if (n == drawing().startNode) {
        return false;
    }
    const TreePtr l = lowestOf(drawn, false);
    return l && l != n && l->type == Tree::SUPPORT_BODY && endsOnAxis(*l, *n);
}

void TrelSupportDrawSession::onDragingEnd_GenSup_OnModel(TrelModelInstance *model)
{
    qDebug("onDragingEnd_GenSup_OnModel");
    if (!m_generating)
        return;
    if (!drawing().fromModel.isEmpty()) {
        // Released over another model: nothing is kept, and the next drawing starts clean.
        if (!drawing().fromModel.contains(model)) {
            discardDrawing();
            return;
        }
    }
    // Snapped over a model and released there: the drawing rests on that support, so it is
    // linked to it and kept, as when released on the support itself.
    if (endsOnMagnet()) {
        endOnSnappedSupport();
        return;
    }
    if (!drawing().fromModel.isEmpty()) {
        // With little supports off nothing is committed here; the drawing is then kept only if a
        // command has already gone into the draw step, which the childCount() test below finds
        // out.
        if (littleOn())
            runInDrawStep(
                new CustomDragSingleSupportCommand(&m_operations, drawing().fromModel, drawStep()));
    } else if (drawing().fromTray) {
        runInDrawStep(
            new CustomDragDettachModelCommand(&m_operations, drawing().fromTray, drawStep()));
    } else if (drawing().fromSupport && littleOn()) {
        const PiecePtr start
            = drawing().startNode ? drawing().startNode->supportInstance.toStrongRef() : PiecePtr();
        if (start && !start->instance() && model) {
            // The start support joins the model within the same step, so undo gives it back.
            CustomDragAttachSupportCommandInfo info;
            // A node of its own: the adoption links nothing.
            info.setDragingSupportTree(TreePtr::create());
            info.setDragingModelInstance(model);
            info.setAttachSupportTree(drawing().startNode);
            info.setSpSupportList(PieceList::create());
            runInDrawStep(new CustomDragAttachSupportCommand(&m_operations, info, drawStep()));
            // The drawn pieces follow the start support into the model before the command below
            // receives them.
            for (const PiecePtr &p : std::as_const(*drawing().fromSupport))
                if (p)
                    p->setInstance(model);
        }
        runInDrawStep(
            new CustomDragLittleSupportCommand(&m_operations, drawing().fromSupport, drawStep()));
    }
    // What no landing committed is not kept: it would be shown but never saved.
    if (!drawing().step || drawing().step->childCount() == 0) {
        discardDrawing();
        return;
    }
    revertAdoptions({});
    keepDrawStep();
    clearDrawing();
}

void TrelSupportDrawSession::onDragingEnd_GenSup_OnTray(QVector3D, bool onTrayPlane)
{
    qDebug("onDragingEnd_GenSup_OnTray");
    if (!m_generating)
        return;
    // A drawing from the tray is committed wherever it is released. Any other is kept only when
    // all three hold: little supports are off, the release is on the tray plane and the draw step
    // has at least one command.
    if (drawing().fromTray) {
        runInDrawStep(
            new CustomDragDettachModelCommand(&m_operations, drawing().fromTray, drawStep()));
    } else if (littleOn() || !onTrayPlane || !drawing().step || drawing().step->childCount() == 0) {
        discardDrawing();
        return;
    }
    revertAdoptions({});
    keepDrawStep();
    clearDrawing();
}

void TrelSupportDrawSession::onDragingEnd_GenSup_onSupport(TrelSupportInstance *, QVector3D)
{
    qDebug("onDragingEnd_GenSup_onSupport");
    if (!m_generating)
        return;
    // Neither argument is used: the support to end on is the one in drawing().magnetic, the same
    // one a release over the model goes by.
    endOnSnappedSupport();
}

void TrelSupportDrawSession::endOnSnappedSupport()
{
    TrelSupportInstance *g = drawing().magnetic;
    const TreePtr n = g ? g->treeRelation() : TreePtr();
    // Stays null unless a support drawn from a model lands on n; it is handed to revertAdoptions
    // at the end.
    TreePtr kept;
    // Comes first because this case needs no snapped support; the null checks follow.
    if (drawing().fromTray) {
        runInDrawStep(
            new CustomDragDettachModelCommand(&m_operations, drawing().fromTray, drawStep()));
    } else if (!n || (drawing().fromModel.isEmpty() && !drawing().fromSupport)) {
        discardDrawing();
        return;
    } else if (!drawing().fromModel.isEmpty()) {
        TrelModelInstance *k = drawing().fromModel.firstKey();
        const PieceList drawn = drawing().fromModel.first();
        // True when n is already among this drawing's adoptions. In little-support mode it is then
        // treated like a support without a model: an attach command files it into k, so the change
        // belongs to the draw step.
        const bool adopted = std::any_of(drawing().adopted.cbegin(), drawing().adopted.cend(),
                                         [&](const auto &a) { return a.first == n; });
        if (littleOn()) {
            if (!g->instance() || adopted) {
                CustomDragAttachSupportCommandInfo info;
                info.setDragingModelInstance(k);
                info.setAttachSupportTree(n);
                info.setDragingSupportTree(TreePtr::create());
                info.setSpSupportList(PieceList::create());
                runInDrawStep(new CustomDragAttachSupportCommand(&m_operations, info, drawStep()));
                kept = n;
            }
            runInDrawStep(
                new CustomDragSingleSupportCommand(&m_operations, drawing().fromModel, drawStep()));
        } else {
            const TreePtr l = lowestOf(drawn, false);
            // Tested again although endsOnMagnet() did so, because a release on a support comes
            // here directly.
            if (!l || l == n || l->type != Tree::SUPPORT_BODY || !endsOnAxis(*l, *n)) {
                discardDrawing();
                return;
            }
            // Still ending on the other body: linked to it and filed into the model.
            CustomDragAttachSupportCommandInfo info;
            info.setDragingSupportTree(l);
            info.setDragingModelInstance(k);
            info.setAttachSupportTree(n);
            // On another model's support the drawing still stays with its own model: an
            // attach between two models would file it nowhere.
            info.setNextSupportAttachModelInstance(adopted || !g->instance() ? nullptr : k);
            info.setSpSupportList(drawn);
            info.setDragingNextTree(n);
            runInDrawStep(new CustomDragAttachSupportCommand(&m_operations, info, drawStep()));
            kept = n;
        }
    } else {
        const PiecePtr start
            = drawing().startNode ? drawing().startNode->supportInstance.toStrongRef() : PiecePtr();
        if (littleOn()) {
            // Here the start support is the one that may lack a model: it takes over the model of
            // the support it ends on, and the drawn pieces follow.
            if (start && !start->instance() && g->instance()) {
                CustomDragAttachSupportCommandInfo info;
                info.setDragingModelInstance(g->instance());
                info.setAttachSupportTree(drawing().startNode);
                info.setDragingSupportTree(TreePtr::create());
                info.setSpSupportList(PieceList::create());
                runInDrawStep(new CustomDragAttachSupportCommand(&m_operations, info, drawStep()));
                for (const PiecePtr &p : std::as_const(*drawing().fromSupport))
                    if (p)
                        p->setInstance(g->instance());
            }
            runInDrawStep(new CustomDragLittleSupportCommand(&m_operations, drawing().fromSupport,
                                                             drawStep()));
        } else {
            const TreePtr c = drawing().fromSupport->isEmpty()
                                  ? TreePtr()
                                  : drawing().fromSupport->first()->treeRelation();
            if (!c || !drawing().startNode) {
                discardDrawing();
                return;
            }
            // Changed only after the checks, so a discarded drawing keeps its type, and before the
            // command is built, so that the command gets a strut. The model at either end may be
            // null.
            c->type = Tree::SUPPORT_CONNECTION;
            CustomDragConnectionCommandInfo info;
            info.setConnTree(c);
            info.setStartSupportTree(drawing().startNode);
            info.setStartAttachModelInstance(start ? start->instance() : nullptr);
            info.setEndSupportTree(n);
            info.setEndAttachModelInstance(g->instance());
            runInDrawStep(new CustomDragConnectionCommand(&m_operations, info, drawStep()));
        }
    }
    revertAdoptions(kept);
    keepDrawStep();
    clearDrawing();
}

void TrelSupportDrawSession::onEndNoDragMouse()
{
    qDebug("onEndNoDragMouse");
    // Unlike the releases above, this does not look at m_generating, and nothing of the drawing is
    // kept.
    discardDrawing();
}
