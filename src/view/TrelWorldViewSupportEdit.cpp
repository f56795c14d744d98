// Support editing in the view (mode 6): the hemisphere hover, press, drag and release in the
// Normal and Advanced edit styles, and the support rubber band. The view only decides what
// lies under the mouse; the support manager changes the supports and records the undo steps.

#include "render/TrelDragRect.h"
#include "render/TrelPlaneProjector.h"
#include "render/TrelSceneNode.h"
#include "scene/TrelColorSetting.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelHemispheroidIndicator.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportTreeData.h"
#include "view/TrelViewInputRules.h"
#include "view/TrelViewLog.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QDebug>
#include <QMouseEvent>
#include <QOpenGLContext>

#include <cmath>

using TrelViewInputRules::roundedPosition;

namespace {

using Tree = TrelSupportTreeData;

const QVector4D kAddableColour(0.0f, 0.91372f, 0.0f, 1.0f);
const QVector4D kRefusedColour(0.86274f, 0.28235f, 0.07843f, 1.0f);

// Any style but Advanced is taken as Normal.
bool advancedStyle()
{
    return int(TrelSupportParam::Instance()->editModeStyle()) == TrelSupportParam::EDIT_ADVANCED;
}

int typeOf(const TrelSupportInstance *piece)
{
    const QSharedPointer<Tree> node = piece ? piece->treeRelation() : QSharedPointer<Tree>();
    return node ? int(node->type) : int(Tree::SUPPORT_NONE);
}

bool isBodyOrLittle(const TrelSupportInstance *piece)
{
    const int type = typeOf(piece);
    return type == Tree::SUPPORT_BODY || type == Tree::SUPPORT_LITTLE;
}

bool isBodyOrConnection(const TrelSupportInstance *piece)
{
    const int type = typeOf(piece);
    return type == Tree::SUPPORT_BODY || type == Tree::SUPPORT_CONNECTION;
}

// Foot, lower joint, lower head and internal touch: the end of a support below its body.
bool isLowerEnd(const TrelSupportInstance *piece)
{
    const int type = typeOf(piece);
    return type >= Tree::SUPPORT_FOOT && type <= Tree::SUPPORT_INTERNAL_TOUCH;
}

bool onTrayPlane(const QVector3D &p)
{
    return std::abs(p.z()) <= 1e-5f;
}

QWeakPointer<TrelSupportInstance> aliveOf(TrelSupportInstance *piece)
{
    const QSharedPointer<Tree> node = piece ? piece->treeRelation() : QSharedPointer<Tree>();
    return node ? node->supportInstance : QWeakPointer<TrelSupportInstance>();
}

} // namespace

// --- held pieces ---------------------------------------------------------------------

void TrelWorldView::holdHoveredSupport(TrelSupportInstance *piece)
{
    TrelWorldViewPrivate &d = *_d;
    d._hoveredSupportAlive = aliveOf(piece);
    d._hoveredSupport = d._hoveredSupportAlive.isNull() ? nullptr : piece;
}

void TrelWorldView::holdEditedSupport(TrelSupportInstance *piece)
{
    TrelWorldViewPrivate &d = *_d;
    d._editedSupportAlive = aliveOf(piece);
    d._editedSupport = d._editedSupportAlive.isNull() ? nullptr : piece;
}

void TrelWorldView::forgetGoneSupports()
{
    TrelWorldViewPrivate &d = *_d;
    if (d._hoveredSupport && d._hoveredSupportAlive.isNull()) {
        d._hoveredSupport = nullptr;
        d._hoveredSupportOwnStateSet.reset();
    }
    if (d._editedSupport && d._editedSupportAlive.isNull())
        d._editedSupport = nullptr;
    if (d._hoveredInstance && !d._instanceManager->getAllInstances().contains(d._hoveredInstance)) {
        d._hoveredInstance = nullptr;
        d._savedInstanceStateSet.reset();
    }
}

void TrelWorldView::onSupportEditModeChanged(QString)
{
    holdEditedSupport(nullptr);
}

void TrelWorldView::onWhiteLineHeightChanged(double height)
{
    _d->_sceneNode->setWhiteLineHeight(height);
    update();
}

// --- helpers ---------------------------------------------------------------------------

QVector3D TrelWorldView::computeLineAndPlaneIntersectionSupport(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    TrelPlaneProjector projector(QVector4D(0, 0, 1, 0));
    projector.setMVPWMatrix(obtainWorldViewTrayMVPWMatrix());
    QVector3D point, closest;
    const bool projected = projector.project(windowPoint(event), point, closest);
    if (projected && std::abs(point.x()) <= d._buildArea.x() / 2.0f
        && std::abs(point.y()) <= d._buildArea.y() / 2.0f)
        return QVector3D(point.x(), point.y(), 0.0f);
    return closest;
}

bool TrelWorldView::canAddSupport(QVector3D &normal)
{
    return -normal.normalized().z() >= TrelSupportParam::Instance()->needAddSupportAngle();
}

void TrelWorldView::dotSelectSupportInstance(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    makeCurrent();
    holdHoveredSupport(getSupportByScreen(roundedPosition(event->position()), false));
    if (d._hoveredSupport && d._pickedInstance
        && !d._instanceManager->getSelectedInstance().contains(d._pickedInstance))
        d._instanceManager->selectInstanceWithClear(d._pickedInstance);
}

void TrelWorldView::resetSupportInstanceAttribute(TrelSupportInstance *piece)
{
    if (!piece)
        return;
    const QColor &c = TrelColorSetting::SUPPORT_MODE_EDIT_UNSELECT_COLOR;
    const QVector3D colour(float(c.redF()), float(c.greenF()), float(c.blueF()));
    TrelStateSet &set = *piece->getOrCreateStateSet();
    set.addUniform(QSharedPointer<Uniform>::create(QStringLiteral("material.ambient"), colour),
                   TrelStateAttribute::PROTECTED);
    set.addUniform(QSharedPointer<Uniform>::create(QStringLiteral("material.diffuse"), colour),
                   TrelStateAttribute::PROTECTED);
}

bool TrelWorldView::modelBehindSupport(const QVector3D &modelPoint,
                                       const QVector3D &supportPoint) const
{
    const QMatrix4x4 m = obtainWorldViewTrayMVPWMatrix();
    return m.map(modelPoint).z() > m.map(supportPoint).z();
}

void TrelWorldView::storeDragInstance(TrelModelInstance *instance)
{
    TrelWorldViewPrivate &d = *_d;
    if (instance != d._hoveredInstance)
        restoreDragInstance();
    d._savedInstanceStateSet = instance->getStateSet();
    d._hoveredInstance = instance;
}

void TrelWorldView::restoreDragInstance()
{
    TrelWorldViewPrivate &d = *_d;
    if (d._hoveredInstance && d._savedInstanceStateSet)
        d._hoveredInstance->setStateSet(d._savedInstanceStateSet);
    d._savedInstanceStateSet.reset();
    d._hoveredInstance = nullptr;
}

void TrelWorldView::leaveHoveredSupport()
{
    TrelWorldViewPrivate &d = *_d;
    TrelSupportInstance *old = d._hoveredSupport;
    if (old) {
        const bool transparent = d._sceneNode->getSupportColorAlpha() < 0.999f;
        // Only the hover look is taken back: a piece the manager recoloured meanwhile (it was
        // selected) keeps what it got.
        if (!d._supportManager->hasSelectedThisSupport(old)
            && (!transparent || old->isSupportTouch())
            && old->getStateSet() == d._hoveredSupportInstanceStateSet)
            old->setStateSet(d._hoveredSupportOwnStateSet ? d._hoveredSupportOwnStateSet
                                                          : d._tempSupportInstanceStateSet);
    }
    d._hoveredSupportOwnStateSet.reset();
    holdHoveredSupport(nullptr);
}

// --- hover -----------------------------------------------------------------------------

void TrelWorldView::hoverSupportEdit(const QPoint &pos)
{
    TrelWorldViewPrivate &d = *_d;
    makeCurrent();
    forgetGoneSupports();
    TrelModelInstance *instance = nullptr;
    QVector3D point, normal;
    d._rayHitsModel = getLineModelIntersection(pos, &instance, point, normal);
    TrelSupportInstance *piece = nullptr;
    QVector3D supportPoint, supportNormal;
    d._rayHitsSupport = getLineSupportIntersection(pos, &piece, supportPoint, supportNormal, false);
    if (d._rayHitsModel && d._rayHitsSupport) {
        if (modelBehindSupport(point, supportPoint))
            d._rayHitsModel = false;
        else
            d._rayHitsSupport = false;
    }

    if (d._rayHitsSupport && piece) {
        if (piece != d._hoveredSupport) {
            leaveHoveredSupport();
            if (!d._supportManager->hasSelectedThisSupport(piece)) {
                d._hoveredSupportOwnStateSet = piece->getStateSet();
                piece->setStateSet(d._hoveredSupportInstanceStateSet);
            }
            holdHoveredSupport(piece);
        }
    } else {
        leaveHoveredSupport();
    }

    TrelSceneNode &scene = *d._sceneNode;
    if (d._rayHitsModel && instance) {
        d._hemispheroidIndicator->setVisible(true);
        d._hemispheroidIndicatorTransform->setPosition(point);
        d._hemispheroidIndicatorTransform->setAttitude(
            QQuaternion::rotationTo(QVector3D(0, 0, 1), normal));
        d._hoverPoint = point;
        d._hoverNormal = normal;
        scene.setWhiteLineEnable(true);
        scene.setWhiteLineHeight(point.z());
        const TrelSupportParam *param = TrelSupportParam::Instance();
        d._supportAddable = canAddSupport(normal) && point.z() >= param->supportTouchPointRadius();
        d._hemispheroidIndicator->getOrCreateStateSet()->addUniform(QSharedPointer<Uniform>::create(
            QStringLiteral("color"), d._supportAddable ? kAddableColour : kRefusedColour));
        d._hoveredInstance = instance;
    } else {
        scene.setWhiteLineEnable(false);
        d._hemispheroidIndicator->setVisible(false);
        d._supportAddable = false;
        d._hoveredInstance = nullptr;
    }
    update();
}

// --- press -----------------------------------------------------------------------------

void TrelWorldView::onSupportEditModePressed(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    TrelSupportManager &manager = *d._supportManager;
    makeCurrent();
    forgetGoneSupports();
    // A drag counts only what this press starts.
    d._dragPlaneNormal = QVector3D();
    TrelSupportInstance *piece = d._hoveredSupport;
    if (!advancedStyle()) {
        if (piece) {
            holdEditedSupport(piece);
            manager.onSelectedSupport(piece);
            if (!isBodyOrLittle(piece))
                manager.onBeginSelectedSupportInEditMode(piece);
        } else {
            manager.beginBoxSelecteSupports();
        }
        return;
    }

    if (piece && isBodyOrLittle(piece)) {
        if (typeOf(piece) == Tree::SUPPORT_LITTLE)
            return;
        TrelSupportInstance *hit = nullptr;
        QVector3D point, normal;
        getLineSupportIntersection(roundedPosition(event->position()), &hit, point, normal, true);
        manager.onDragingStart_GenSup_fromSupport(piece, point);
    } else if (piece) {
        leaveHoveredSupport();
        holdHoveredSupport(piece);
        holdEditedSupport(piece);
        manager.onBeginSelectedSupportInEditMode(piece);
    } else if (d._hoveredInstance) {
        holdEditedSupport(nullptr);
        manager.onInternalDeselectSupport();
        manager.onDragingStart_GenSup_fromModel(d._hoveredInstance, d._hoverPoint, d._hoverNormal);
    } else if (manager.getSupportGrowVertical()) {
        const QVector3D p = computeLineAndPlaneIntersectionSupport(event);
        if (p.z() > 0.0001f || std::abs(p.x()) > d._buildArea.x() / 2.0f
            || std::abs(p.y()) > d._buildArea.y() / 2.0f)
            return;
        d._dragTrayPoint = p;
        manager.onDragingStart_GenSup_fromTray(p, nullptr);
    } else {
        manager.onDragingStart_Select_fromTray();
        manager.beginBoxSelecteSupports();
    }
}

// --- drag ------------------------------------------------------------------------------

void TrelWorldView::supportBandStep(QMouseEvent *event)
{
    buildDragRect().setVisible(true);
    _d->_supportManager->boxSelectingSupports(boxSelectSupportInstances(event));
}

void TrelWorldView::onSupportEditModeDragging(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    const QPoint p = roundedPosition(event->position());
    if (!rect().contains(p))
        return;
    makeCurrent();
    forgetGoneSupports();
    if (advancedStyle()) {
        dragAdvanced(event, p);
        return;
    }
    d._supportAddable = false;
    if (d._rayHitsSupport && d._editedSupport && d._editedSupport == d._hoveredSupport)
        dragEditedSupport(event, p);
    else
        supportBandStep(event);
}

void TrelWorldView::dragEditedSupport(QMouseEvent *event, const QPoint &pos)
{
    TrelWorldViewPrivate &d = *_d;
    TrelSupportManager &manager = *d._supportManager;
    TrelSupportInstance *edited = d._editedSupport;
    if (isBodyOrConnection(edited))
        return;
    TrelModelInstance *instance = nullptr;
    QVector3D point, normal;
    d._rayHitsModel = getLineModelIntersection(pos, &instance, point, normal);
    if (d._rayHitsModel && instance) {
        storeDragInstance(instance);
        if (!manager.modifySelectedSupports_DraggingOnModel(instance, point, normal))
            return;
        manager.removeConnection();
        d._dragModelPoint = d._dragPlanePoint = point;
        d._dragModelNormal = d._dragPlaneNormal = normal;
        return;
    }
    restoreDragInstance();
    if (!isLowerEnd(edited))
        return;
    const QVector3D p = computeLineAndPlaneIntersectionSupport(event);
    const bool onTray = onTrayPlane(p);
    if (onTray)
        d._dragTrayPoint = p;
    manager.modifySelectedFootSupports_DraggingOnTray(p, onTray);
    manager.removeConnection();
    d._dragPlanePoint = p;
    d._dragPlaneNormal = QVector3D(0, 0, 1);
}

bool TrelWorldView::heldBySnap(const QPoint &pos) const
{
    const QPoint snap = _d->_magneticSnapPos;
    if (snap.isNull())
        return false;
    const int dx = std::abs(pos.x() - snap.x()), dy = std::abs(pos.y() - snap.y());
    return dx <= 9 && dy < 10;
}

TrelSupportInstance *TrelWorldView::supportUnderDrawing(const QPoint &pos, QVector3D &supportPoint,
                                                        const QVector3D *modelPoint)
{
    TrelWorldViewPrivate &d = *_d;
    TrelSupportInstance *piece = nullptr;
    QVector3D point, normal;
    const bool hit = getLineSupportIntersection(pos, &piece, point, normal, true);
    holdHoveredSupport(piece);
    supportPoint = QVector3D();
    if (!hit || !piece)
        return nullptr;
    if (modelPoint && !modelBehindSupport(*modelPoint, point))
        return nullptr;
    if (modelPoint)
        d._rayHitsModel = false;
    supportPoint = point;
    return piece;
}

void TrelWorldView::dragAdvanced(QMouseEvent *event, const QPoint &pos)
{
    TrelWorldViewPrivate &d = *_d;
    TrelSupportManager &manager = *d._supportManager;
    if (!d._rayHitsModel && !d._rayHitsSupport && !manager.isGeneratingSupportByMouse()) {
        supportBandStep(event);
        return;
    }
    manager.setScreenPosition(QPoint(pos.x(), height() - pos.y()));
    TrelModelInstance *instance = nullptr;
    QVector3D point, normal;
    d._rayHitsModel = getLineModelIntersection(pos, &instance, point, normal);
    if (d._rayHitsModel && instance) {
        storeDragInstance(instance);
        d._dragModelPoint = d._dragPlanePoint = point;
        d._dragModelNormal = d._dragPlaneNormal = normal;
        if (d._editedSupport) {
            if (manager.modifySelectedSupports_DraggingOnModel(instance, point, normal))
                manager.removeConnection();
            return;
        }
        if (heldBySnap(pos))
            return;
        QVector3D supportPoint;
        TrelSupportInstance *piece = supportUnderDrawing(pos, supportPoint, &point);
        if (piece)
            d._dragSupportPoint = supportPoint;
        manager.onDraging_GenSup_OnModel(instance, point, normal, piece, supportPoint);
        d._magneticSnapPos = manager.getMagneticSupportInstance() ? pos : QPoint(0, 0);
        return;
    }
    restoreDragInstance();
    const QVector3D p = computeLineAndPlaneIntersectionSupport(event);
    const bool onTray = onTrayPlane(p);
    d._dragPlanePoint = p;
    d._dragPlaneNormal = QVector3D(0, 0, 1);
    if (onTray)
        d._dragTrayPoint = p;
    if (d._editedSupport) {
        if (!isLowerEnd(d._editedSupport))
            return;
        manager.modifySelectedFootSupports_DraggingOnTray(p, onTray);
        manager.removeConnection();
        return;
    }
    if (heldBySnap(pos))
        return;
    QVector3D supportPoint;
    TrelSupportInstance *piece = supportUnderDrawing(pos, supportPoint, nullptr);
    if (piece)
        d._dragSupportPoint = supportPoint;
    manager.onDraging_GenSup_OnTray(p, onTray, piece, supportPoint);
    d._magneticSnapPos = manager.getMagneticSupportInstance() ? pos : QPoint(0, 0);
}

// --- release ---------------------------------------------------------------------------

void TrelWorldView::onSupportEditModeReleased(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    makeCurrent();
    forgetGoneSupports();
    if (advancedStyle())
        releaseAdvanced(event);
    else
        releaseNormal(event);
    d._savedInstanceStateSet.reset();
}

void TrelWorldView::releaseNormal(QMouseEvent *)
{
    TrelWorldViewPrivate &d = *_d;
    TrelSupportManager &manager = *d._supportManager;
    if (d._leftDragged && d._dragRect->getVisible()) {
        d._dragRect->setVisible(false);
        manager.endBoxSelecteSupports();
        return;
    }
    if (d._supportAddable && d._hoveredInstance) {
        manager.onAddSupport(d._hoveredInstance, d._hoverPoint, d._hoverNormal, context());
        holdHoveredSupport(nullptr);
        return;
    }
    if (d._rayHitsSupport) {
        if (d._dragPlaneNormal.isNull())
            return;
        const bool editedIsHovered = d._editedSupport && d._editedSupport == d._hoveredSupport;
        if (editedIsHovered && isBodyOrConnection(d._editedSupport))
            return;
        if (editedIsHovered)
            manager.endEditSupport(d._dragPlanePoint, d._dragPlaneNormal,
                                   d._hoveredInstance != nullptr, d._dragTrayPoint);
        d._dragPlaneNormal = QVector3D();
        holdHoveredSupport(nullptr);
        return;
    }
    holdEditedSupport(nullptr);
    manager.onInternalDeselectSupport();
    holdHoveredSupport(nullptr);
}

void TrelWorldView::releaseAdvanced(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    TrelSupportManager &manager = *d._supportManager;
    const QVector3D release = computeLineAndPlaneIntersectionSupport(event);
    if (d._leftDragged && d._dragRect->getVisible()) {
        d._dragRect->setVisible(false);
        manager.endBoxSelecteSupports();
        return;
    }
    if (d._leftDragged && d._hoveredSupport) {
        if (manager.isGeneratingSupportByMouse()) {
            if (d._hoveredInstance)
                manager.onDragingEnd_GenSup_OnModel(d._hoveredInstance);
            else if (manager.getMagneticSupportInstance())
                manager.onDragingEnd_GenSup_onSupport(d._hoveredSupport, d._dragSupportPoint);
            else
                manager.onDragingEnd_GenSup_OnTray(d._dragTrayPoint, onTrayPlane(release));
        } else {
            manager.onEndSelectedSupportCustormerMode(d._dragPlanePoint, d._dragPlaneNormal,
                                                      d._hoveredInstance != nullptr,
                                                      d._dragTrayPoint);
        }
        holdEditedSupport(nullptr);
        manager.onInternalDeselectSupport();
        holdHoveredSupport(nullptr);
        return;
    }
    if (!d._leftDragged && d._hoveredSupport) {
        manager.onEndNoDragMouse();
        return;
    }
    const QPoint p = roundedPosition(event->position());
    qCDebug(lcTrelView).nospace() << "_eventPos:" << p.x() << "," << p.y();
    if (!d._leftDragged) {
        manager.onEndNoDragMouse();
        return;
    }
    if (d._hoveredInstance)
        manager.onDragingEnd_GenSup_OnModel(d._hoveredInstance);
    else
        manager.onDragingEnd_GenSup_OnTray(
            d._dragTrayPoint, onTrayPlane(computeLineAndPlaneIntersectionSupport(event)));
    holdHoveredSupport(nullptr);
}
