// Supports drawn with the mouse while the pointer is over a model: the lower end of a support
// hanging from that model follows its surface, lands on it or snaps onto another support's
// body; a support drawn up from the tray only grows; a branch grown from a support lands on
// the model or snaps onto any other piece.

#include "support/TrelSupportDrawSession.h"

#include "support/TrelSupportChainShape.h"

#include "render/TrelSceneNode.h"
#include "scene/TrelSupportCommands.h"
#include "scene/TrelSupportInternalOperations.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportApply.h"
#include "support/TrelSupportDrawSteps.h"
#include "support/TrelSupportEndShape.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportStore.h"
#include "support/TrelSupportTreeData.h"

#include <QDebug>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using PiecePtr = QSharedPointer<TrelSupportInstance>;
using PieceList = QSharedPointer<TrelSupportList>;
using namespace TrelDrawSteps;

enum class Snap { None, Fault, At };

// The point on the candidate's axis, or a fault when its node is gone or has no length:
// such a move is not one to follow at all.
Snap snapOnto(const TrelSupportInstance *candidate, const QVector3D &hit, QVector3D &p)
{
    if (!candidate)
        return Snap::None;
    const TreePtr r = candidate->treeRelation();
    if (!r || !(r->length > 0.0f) || !std::isfinite(r->length) || !drawFinite(hit)
        || !drawFinite(r->startPoint) || !drawFinite(r->direction))
        return Snap::Fault;
    p = snapPoint(*r, hit);
    return drawFinite(p) ? Snap::At : Snap::Fault;
}

// The node a move of a drawing from a model works on.
TreePtr currentFromModel(const PieceList &drawn, bool little)
{
    if (!drawn)
        return {};
    for (const PiecePtr &p : std::as_const(*drawn)) {
        const TreePtr node = p ? p->treeRelation() : TreePtr();
        if (!node)
            continue;
        if (little) {
            if (node->type == Tree::SUPPORT_LITTLE)
                return node;
            continue;
        }
        const TreePtr next = node->nextNode.toStrongRef();
        if (!next || (node->type == Tree::SUPPORT_BODY && next->type == Tree::SUPPORT_BODY))
            return node;
    }
    return {};
}

TrelModelInstance *modelOf(const TreePtr &node)
{
    const PiecePtr piece = node ? node->supportInstance.toStrongRef() : PiecePtr();
    return piece ? piece->instance() : nullptr;
}

bool littleOnNow()
{
    return TrelSupportParam::Instance()->generateLittleSupport();
}

} // namespace

void TrelSupportDrawSession::onDraging_GenSup_OnModel(TrelModelInstance *model, QVector3D point,
                                                      QVector3D normal,
                                                      TrelSupportInstance *support,
                                                      QVector3D supportPoint)
{
    qDebug("onDraging_GenSup_OnModel");
    if (!m_generating)
        return;
    if (!drawing().fromModel.isEmpty()) {
        // A support hanging from one model does not follow the pointer over another.
        if (!model || !drawing().fromModel.contains(model))
            return;
        drawOverModelFromModel(model, point, normal, support, supportPoint);
    } else if (drawing().fromTray) {
        drawOverTrayFromTray();
    } else if (drawing().fromSupport) {
        if (!model)
            return;
        drawOverModelBranch(model, point, normal, support, supportPoint);
    } else {
        return;
    }
    m_store.requestDraw();
}

void TrelSupportDrawSession::followLittleOnModel(TrelSupportTreeData &little,
                                                 const QVector3D &target, TrelModelInstance *model)
{
    followLittle(little, target);
    if (const PiecePtr piece = little.supportInstance.toStrongRef())
        piece->setInstance(model);
}

void TrelSupportDrawSession::drawOverModelFromModel(TrelModelInstance *model, QVector3D point,
                                                    QVector3D normal, TrelSupportInstance *support,
                                                    QVector3D supportPoint)
{
    const PieceList drawn = drawing().fromModel.value(model);
    const bool little = littleOnNow();
    const TreePtr c = currentFromModel(drawn, little);
    if (!c || !drawFinite(point) || !drawFinite(normal))
        return;
    draw().magnetic = support && !isDrawnPiece(support) ? support : nullptr;
    QVector3D p;
    const Snap snap = snapOnto(drawing().magnetic, supportPoint, p);
    if (snap == Snap::Fault)
        return;
    if (snap == Snap::At) {
        if (little) {
            followLittleOnModel(*c, p, model);
            return;
        }
        const TreePtr r = drawing().magnetic->treeRelation();
        if (r->type == Tree::SUPPORT_BODY) {
            // Cut back to the body, which then ends on the other support's axis.
            const TreePtr body = trimToBody(drawn, model, c);
            if (!body)
                return;
            body->endPoint = p;
            if (!drawing().magnetic->instance())
                adoptInto(model, r, true);
            TrelChainShape::reshapeBody(*body);
            return;
        }
        // Any other piece is followed like none, while the magnet still names it.
    }
    if (little) {
        followLittleOnModel(*c, point, model);
        return;
    }
    switch (c->type) {
    case Tree::SUPPORT_TOUCH: {
        TreePtr top = c;
        for (TreePtr up = firstBefore(*top); up; up = firstBefore(*top))
            top = up;
        m_endShape.editOnUpdateTouchPosOnModel(top.data(), point, normal);
        break;
    }
    case Tree::SUPPORT_BODY:
        onAddInternalTouchPointOnModel(c.data(), point, normal);
        break;
    case Tree::SUPPORT_FOOT:
        onUpdateFootPositionOnModel_dragging(c.data(), point, normal);
        break;
    case Tree::SUPPORT_INTERNAL_TOUCH: {
        TreePtr lowest = c;
        for (TreePtr down = lowest->nextNode.toStrongRef(); down;
             down = lowest->nextNode.toStrongRef())
            lowest = down;
        m_endShape.editOnUpdateIntTouchPosOnModel(lowest.data(), point, normal);
        break;
    }
    default:
        break;
    }
}

void TrelSupportDrawSession::drawOverModelBranch(TrelModelInstance *model, QVector3D point,
                                                 QVector3D normal, TrelSupportInstance *support,
                                                 QVector3D supportPoint)
{
    const PieceList drawn = drawing().fromSupport;
    const bool little = littleOnNow();
    const TreePtr c = lowestOf(drawn, little);
    if (!c || !drawFinite(point) || !drawFinite(normal))
        return;
    draw().magnetic = support && !isDrawnPiece(support) ? support : nullptr;
    QVector3D p;
    // The piece the branch grows from is never snapped back onto.
    const Snap snap
        = drawing().magnetic && drawing().magnetic->treeRelation() == drawing().startNode
              ? Snap::None
              : snapOnto(drawing().magnetic, supportPoint, p);
    if (snap == Snap::Fault)
        return;
    if (snap == Snap::At) {
        if (little) {
            followLittleOnModel(*c, p, model);
            return;
        }
        TrelModelInstance *m = modelOf(c);
        // A lower section of no model is none of a model's pieces to take back, so the body
        // above it cannot be reached this way.
        if (c->type == Tree::SUPPORT_INTERNAL_TOUCH && !m)
            return;
        const TreePtr body = trimToBody(drawn, m, c);
        if (!body)
            return;
        if (c->type == Tree::SUPPORT_FOOT)
            c->preNodes.removeAll(body);
        body->endPoint = p;
        TrelChainShape::reshapeBody(*body);
        return;
    }
    if (little) {
        followLittleOnModel(*c, point, model);
        return;
    }
    if (c->type == Tree::SUPPORT_INTERNAL_TOUCH)
        m_endShape.editOnUpdateIntTouchPosOnModel(c.data(), point, normal);
    else if (c->type == Tree::SUPPORT_BODY || c->type == Tree::SUPPORT_FOOT)
        landBranch(model, c, point, normal);
}

void TrelSupportDrawSession::landBranch(TrelModelInstance *model, const TreePtr &lowest,
                                        const QVector3D &point, const QVector3D &normal)
{
    if (normal.normalized().isNull() || !drawing().startNode)
        return;
    const QVector3D d = landingDirection(normal);
    TreePtr body = lowest;
    if (lowest->type == Tree::SUPPORT_FOOT) {
        body = firstBefore(*lowest);
        if (!body || body->type != Tree::SUPPORT_BODY)
            return;
        removeDrawnPiece(drawing().fromSupport, modelOf(body), lowest);
        lowest->preNodes.removeAll(body);
        body->nextNode.clear();
    }

    const TrelSupportParam *param = TrelSupportParam::Instance();
    const float headLen = param->supportHeadLength();
    const float bodyR = param->supportBodyRadius();
    const float touchR = param->supportTouchPointRadius();
    body->endPoint = point + headLen * d;
    TrelChainShape::reshapeBody(*body);
    auto lowerHead
        = drawNode(Tree::SUPPORT_LOWER_HEAD, point, touchR * param->currentTouchHeadRate());
    lowerHead->endPoint = body->endPoint;
    lowerHead->endRadius = bodyR;
    lowerHead->direction = -d;
    lowerHead->length = headLen;
    auto touch = drawNode(Tree::SUPPORT_INTERNAL_TOUCH, point, touchR);
    auto joint = drawNode(Tree::SUPPORT_LOWER_JOINT, lowerHead->endPoint, bodyR);
    drawLink(body, joint);
    drawLink(joint, lowerHead);
    drawLink(lowerHead, touch);
    QList<TreePtr> nodes{touch, lowerHead, joint};
    auto group = QSharedPointer<TrelGroup>::create();
    const PieceList built = m_pieceMaker.makePieces(group, nodes);
    drawing().fromSupport->append(*built);

    // A free-standing start support is filed under the model it now stands on; the
    // landing's group and list become the model's first ones.
    TrelModelInstance *startModel = modelOf(drawing().startNode);
    if (!startModel && drawing().startNode->supportInstance.toStrongRef()) {
        if (!m_store.supportGroups.value(model)) {
            m_store.supportGroups.insert(model, group);
            if (m_store.supportContainerNode)
                m_store.supportContainerNode->addChild(group);
        }
        if (!m_store.supportPieces.value(model))
            m_store.supportPieces.insert(model, built);
        adoptInto(model, drawing().startNode, false);
    }

    CustomDragAttachSupportCommandInfo info;
    info.setDragingSupportTree(body);
    // The branch stays with the support it grows from, wherever it lands.
    info.setDragingModelInstance(startModel ? startModel : model);
    info.setAttachSupportTree(drawing().startNode);
    // The start support's model before the filing: with none, undo gives it back to the
    // tray and redo files the whole of it again.
    info.setNextSupportAttachModelInstance(startModel);
    info.setSpSupportList(drawing().fromSupport);
    info.setDragingNextTree(joint);
    runInDrawStep(new CustomDragAttachSupportCommand(&m_operations, info, drawStep()));
}
