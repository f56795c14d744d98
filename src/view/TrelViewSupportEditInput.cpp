/*
 * Turns mouse events into support edits: a hover finds the model point or support piece under the
 * pointer, a press starts an action on it, drag steps move that action along, and a release ends
 * it. The steps hand data on through shared fields, so each relies on the ones before: a press
 * acts on what the last hover found, and a release passes on the points the last drag steps
 * stored. The Normal style edits a pressed piece or adds a support on a click; the Advanced style
 * also draws supports by dragging. Changes to supports go through the manager, while this code
 * does the picking and the hover look.
 */
#include "view/TrelViewSupportEditInput.h"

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

// A null piece and a piece without a tree relation both give SUPPORT_NONE, so callers need no null
// check of their own.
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
    // A range test: it relies on the enum keeping the lower-end types in one unbroken run from
    // SUPPORT_FOOT to SUPPORT_INTERNAL_TOUCH. A type inserted between them would count as a lower
    // end.
    return type >= Tree::SUPPORT_FOOT && type <= Tree::SUPPORT_INTERNAL_TOUCH;
}

bool onTrayPlane(const QVector3D &p)
{
    // The intersection is computed in floats, so a tiny tolerance stands in for zero: z = 0.000005
    // is on the tray, z = 0.00002 is not.
    return std::abs(p.z()) <= 1e-5f;
}

// The weak pointer comes from the piece's tree node, as a raw pointer alone cannot tell whether
// its object still exists. Without a piece or a node the result is null, which the hold methods
// take as nothing to hold.
QWeakPointer<TrelSupportInstance> aliveOf(TrelSupportInstance *piece)
{
    const QSharedPointer<Tree> node = piece ? piece->treeRelation() : QSharedPointer<Tree>();
    return node ? node->supportInstance : QWeakPointer<TrelSupportInstance>();
}

} // namespace

TrelViewSupportEditInput::TrelViewSupportEditInput(TrelWorldView &view, TrelWorldViewPrivate &d)
    : _view(&view)
    , _d(&d)
{}

const TrelViewSupportEditInput &TrelViewSupportEditInput::none()
{
    static const TrelViewSupportEditInput empty;
    return empty;
}

// --- held pieces ---------------------------------------------------------------------

void TrelViewSupportEditInput::holdHoveredSupport(TrelSupportInstance *piece)
{
    _hoveredSupportAlive = aliveOf(piece);
    // The raw pointer follows the weak one: a piece that yields no live weak pointer is not held
    // at all, even if the argument was not null.
    _hoveredSupport = _hoveredSupportAlive.isNull() ? nullptr : piece;
}

void TrelViewSupportEditInput::holdEditedSupport(TrelSupportInstance *piece)
{
    _editedSupportAlive = aliveOf(piece);
    _editedSupport = _editedSupportAlive.isNull() ? nullptr : piece;
}

void TrelViewSupportEditInput::forgetGoneSupports()
{
    if (_hoveredSupport && _hoveredSupportAlive.isNull()) {
        // The stored state set goes with its piece; kept, it could later be put on a different
        // one.
        _hoveredSupport = nullptr;
        _hoveredSupportOwnStateSet.reset();
    }
    if (_editedSupport && _editedSupportAlive.isNull())
        _editedSupport = nullptr;
}

// Hover, press, drag, release and leave call this before they use a held pointer, since a piece or
// model may have been destroyed since the last event.
void TrelViewSupportEditInput::forgetGone()
{
    forgetGoneSupports();
    _d->forgetGoneHoveredInstance();
}

void TrelViewSupportEditInput::leave()
{
    forgetGone();
    // Comes after forgetGone() because it dereferences the hovered piece to give its look back.
    leaveHoveredSupport();
    holdEditedSupport(nullptr);
    _supportAddable = false;
}

// --- helpers ---------------------------------------------------------------------------

void TrelViewSupportEditInput::dotSelect(QMouseEvent *event)
{
    _view->makeCurrent();
    holdHoveredSupport(_view->getSupportByScreen(roundedPosition(event->position()), false));
    // A model already in the selection is left alone, so clicking one of its supports does not
    // disturb a selection of several models.
    if (_hoveredSupport && _d->_pickedInstance
        && !_d->_instanceManager->getSelectedInstance().contains(_d->_pickedInstance))
        _d->_instanceManager->selectInstanceWithClear(_d->_pickedInstance);
}

bool TrelViewSupportEditInput::modelBehindSupport(const QVector3D &modelPoint,
                                                  const QVector3D &supportPoint) const
{
    const QMatrix4x4 m = _view->obtainWorldViewTrayMVPWMatrix();
    // The larger mapped z is the farther one: a model point at 0.6 lies behind a support point at
    // 0.4. Equal depths give false, so the model wins a tie.
    return m.map(modelPoint).z() > m.map(supportPoint).z();
}

// Makes the instance the one under the drag and remembers its state set. The previous model must
// get its own set back first, because the single saved slot is overwritten here. The instance must
// not be null.
void TrelViewSupportEditInput::storeDragInstance(TrelModelInstance *instance)
{
    if (instance != _d->_hoveredInstance)
        restoreDragInstance();
    _d->_savedInstanceStateSet = instance->getStateSet();
    _d->_hoveredInstance = instance;
}

void TrelViewSupportEditInput::restoreDragInstance()
{
    // Hovering sets the instance without saving a state set, so there may be an instance and
    // nothing to give back.
    if (_d->_hoveredInstance && _d->_savedInstanceStateSet)
        _d->_hoveredInstance->setStateSet(_d->_savedInstanceStateSet);
    _d->_savedInstanceStateSet.reset();
    _d->_hoveredInstance = nullptr;
}

void TrelViewSupportEditInput::leaveHoveredSupport()
{
    TrelSupportInstance *old = _hoveredSupport;
    if (old) {
        // With see-through supports, say alpha 0.5, only touch pieces get their look back here; at
        // alpha 1.0 other pieces do too.
        const bool transparent = _d->_sceneNode->getSupportColorAlpha() < 0.999f;
        // Only the hover look is taken back: a piece the manager recoloured meanwhile (it was
        // selected) keeps what it got.
        if (!_d->_supportManager->hasSelectedThisSupport(old)
            && (!transparent || old->isSupportTouch())
            && old->getStateSet() == _d->_hoveredSupportInstanceStateSet)
            old->setStateSet(_hoveredSupportOwnStateSet ? _hoveredSupportOwnStateSet
                                                        : _d->_tempSupportInstanceStateSet);
    }
    _hoveredSupportOwnStateSet.reset();
    holdHoveredSupport(nullptr);
}

// --- hover -----------------------------------------------------------------------------

void TrelViewSupportEditInput::hover(const QPoint &pos)
{
    _view->makeCurrent();
    forgetGone();
    TrelModelInstance *instance = nullptr;
    QVector3D point, normal;
    _d->_rayHitsModel = _view->getLineModelIntersection(pos, &instance, point, normal);
    TrelSupportInstance *piece = nullptr;
    QVector3D supportPoint, supportNormal;
    _rayHitsSupport
        = _view->getLineSupportIntersection(pos, &piece, supportPoint, supportNormal, false);
    // Both rays may hit, but only the nearer target counts. After this step at most one of the two
    // flags is true, and press, drag and release build on that.
    if (_d->_rayHitsModel && _rayHitsSupport) {
        if (modelBehindSupport(point, supportPoint))
            _d->_rayHitsModel = false;
        else
            _rayHitsSupport = false;
    }

    if (_rayHitsSupport && piece) {
        // While the mouse stays on one piece nothing is stored again; a second pass would save the
        // hover look as the piece's own.
        if (piece != _hoveredSupport) {
            leaveHoveredSupport();
            // A selected piece keeps its selection look, and no own state set is stored for it.
            if (!_d->_supportManager->hasSelectedThisSupport(piece)) {
                _hoveredSupportOwnStateSet = piece->getStateSet();
                piece->setStateSet(_d->_hoveredSupportInstanceStateSet);
            }
            holdHoveredSupport(piece);
        }
    } else {
        leaveHoveredSupport();
    }

    TrelSceneNode &scene = *_d->_sceneNode;
    if (_d->_rayHitsModel && instance) {
        _d->_hemispheroidIndicator->setVisible(true);
        _d->_hemispheroidIndicatorTransform->setPosition(point);
        // Turns the indicator's +Z axis onto the surface normal.
        _d->_hemispheroidIndicatorTransform->setAttitude(
            QQuaternion::rotationTo(QVector3D(0, 0, 1), normal));
        // Kept for later events: an Advanced press starts drawing from this point, and a Normal
        // click adds its support here without picking again.
        _d->_hoverPoint = point;
        _d->_hoverNormal = normal;
        scene.setWhiteLineEnable(true);
        scene.setWhiteLineHeight(point.z());
        const TrelSupportParam *param = TrelSupportParam::Instance();
        // Besides a suitable slope the point needs height: with a touch radius of 0.4, a point at
        // z = 0.3 is refused, since a sphere of that radius around it would reach below z = 0.
        _supportAddable
            = _view->canAddSupport(normal) && point.z() >= param->supportTouchPointRadius();
        _d->_hemispheroidIndicator->getOrCreateStateSet()->addUniform(
            QSharedPointer<Uniform>::create(QStringLiteral("color"),
                                            _supportAddable ? kAddableColour : kRefusedColour));
        _d->_hoveredInstance = instance;
    } else {
        scene.setWhiteLineEnable(false);
        _d->_hemispheroidIndicator->setVisible(false);
        _supportAddable = false;
        _d->_hoveredInstance = nullptr;
    }
    _view->update();
}

// --- press -----------------------------------------------------------------------------

void TrelViewSupportEditInput::press(QMouseEvent *event)
{
    TrelSupportManager &manager = *_d->_supportManager;
    _view->makeCurrent();
    forgetGone();
    // A drag counts only what this press starts.
    _dragPlaneNormal = QVector3D();
    // A local copy, because leaveHoveredSupport() clears the member and the Advanced branch then
    // holds the same piece again.
    TrelSupportInstance *piece = _hoveredSupport;
    if (!advancedStyle()) {
        if (piece) {
            holdEditedSupport(piece);
            manager.onSelectedSupport(piece);
            // Body and little pieces are selected, but no edit is begun on them.
            if (!isBodyOrLittle(piece))
                manager.onBeginSelectedSupportInEditMode(piece);
        } else {
            // Also reached over a model, as the press cannot know yet whether a click or a drag
            // follows. The release decides between adding a support and ending the box.
            manager.beginBoxSelecteSupports();
        }
        return;
    }

    if (piece && isBodyOrLittle(piece)) {
        if (typeOf(piece) == Tree::SUPPORT_LITTLE)
            return;
        TrelSupportInstance *hit = nullptr;
        QVector3D point, normal;
        // Hovering does not keep the point on the support, so it is picked again here as the start
        // of the new support.
        _view->getLineSupportIntersection(roundedPosition(event->position()), &hit, point, normal,
                                          true);
        manager.onDragingStart_GenSup_fromSupport(piece, point);
    } else if (piece) {
        leaveHoveredSupport();
        holdHoveredSupport(piece);
        holdEditedSupport(piece);
        manager.onBeginSelectedSupportInEditMode(piece);
    } else if (_d->_hoveredInstance) {
        // With no edited piece, the drag steps draw a new support instead of moving an existing
        // one.
        holdEditedSupport(nullptr);
        manager.onInternalDeselectSupport();
        manager.onDragingStart_GenSup_fromModel(_d->_hoveredInstance, _d->_hoverPoint,
                                                _d->_hoverNormal);
    } else if (manager.getSupportGrowVertical()) {
        const QVector3D p = _view->computeLineAndPlaneIntersectionSupport(event);
        // The tray is centred on the origin, so each limit is half the build area: with a width of
        // 200, x = 100 is accepted and x = 101 is not. A refused press starts nothing.
        if (p.z() > 0.0001f || std::abs(p.x()) > _d->_buildArea.x() / 2.0f
            || std::abs(p.y()) > _d->_buildArea.y() / 2.0f)
            return;
        _dragTrayPoint = p;
        manager.onDragingStart_GenSup_fromTray(p, nullptr);
    } else {
        manager.onDragingStart_Select_fromTray();
        manager.beginBoxSelecteSupports();
    }
}

// --- drag ------------------------------------------------------------------------------

void TrelViewSupportEditInput::bandStep(QMouseEvent *event)
{
    // The visible rectangle is also the sign by which both release methods recognise a box
    // selection.
    _view->buildDragRect().setVisible(true);
    _d->_supportManager->boxSelectingSupports(_view->boxSelectSupportInstances(event));
}

void TrelViewSupportEditInput::drag(QMouseEvent *event)
{
    const QPoint p = roundedPosition(event->position());
    // Positions outside the widget are dropped, so the drag keeps the state of its last step
    // inside.
    if (!_view->rect().contains(p))
        return;
    _view->makeCurrent();
    forgetGone();
    if (advancedStyle()) {
        dragAdvanced(event, p);
        return;
    }
    // A Normal drag is no longer a click; left true, this flag would make the release add a
    // support.
    _supportAddable = false;
    if (_rayHitsSupport && _editedSupport && _editedSupport == _hoveredSupport)
        dragEditedSupport(event, p);
    else
        bandStep(event);
}

void TrelViewSupportEditInput::dragEditedSupport(QMouseEvent *event, const QPoint &pos)
{
    TrelSupportManager &manager = *_d->_supportManager;
    TrelSupportInstance *edited = _editedSupport;
    if (isBodyOrConnection(edited))
        return;
    TrelModelInstance *instance = nullptr;
    QVector3D point, normal;
    _d->_rayHitsModel = _view->getLineModelIntersection(pos, &instance, point, normal);
    if (_d->_rayHitsModel && instance) {
        storeDragInstance(instance);
        // The drag points are stored only when the manager accepts the move. Until a step
        // succeeds, _dragPlaneNormal stays null and the release has no edit to end.
        if (!manager.modifySelectedSupports_DraggingOnModel(instance, point, normal))
            return;
        manager.removeConnection();
        _dragModelPoint = _dragPlanePoint = point;
        _dragModelNormal = _dragPlaneNormal = normal;
        return;
    }
    restoreDragInstance();
    // Off the model only a lower end can follow the pointer.
    if (!isLowerEnd(edited))
        return;
    const QVector3D p = _view->computeLineAndPlaneIntersectionSupport(event);
    const bool onTray = onTrayPlane(p);
    // Only points on the tray are stored, so the last valid one survives while the pointer is
    // elsewhere.
    if (onTray)
        _dragTrayPoint = p;
    manager.modifySelectedFootSupports_DraggingOnTray(p, onTray);
    manager.removeConnection();
    _dragPlanePoint = p;
    _dragPlaneNormal = QVector3D(0, 0, 1);
}

// Keeps a snapped support in place against small mouse movements. With a snap at (100, 50), the
// pointer at (109, 59) is still held and at (110, 50) it is free. A snap position of (0, 0) means
// no hold.
bool TrelViewSupportEditInput::heldBySnap(const QPoint &pos) const
{
    const QPoint snap = _magneticSnapPos;
    if (snap.isNull())
        return false;
    const int dx = std::abs(pos.x() - snap.x()), dy = std::abs(pos.y() - snap.y());
    return dx <= 9 && dy < 10;
}

TrelSupportInstance *TrelViewSupportEditInput::supportUnderDrawing(const QPoint &pos,
                                                                   QVector3D &supportPoint,
                                                                   const QVector3D *modelPoint)
{
    TrelSupportInstance *piece = nullptr;
    QVector3D point, normal;
    const bool hit = _view->getLineSupportIntersection(pos, &piece, point, normal, true);
    // Held before the depth test, so a piece hidden behind the model still becomes the hovered
    // one, although null is returned. The release looks at this pointer.
    holdHoveredSupport(piece);
    supportPoint = QVector3D();
    if (!hit || !piece)
        return nullptr;
    if (modelPoint && !modelBehindSupport(*modelPoint, point))
        return nullptr;
    if (modelPoint)
        _d->_rayHitsModel = false;
    supportPoint = point;
    return piece;
}

void TrelViewSupportEditInput::dragAdvanced(QMouseEvent *event, const QPoint &pos)
{
    TrelSupportManager &manager = *_d->_supportManager;
    // With nothing under the pointer and no support being drawn, the drag is a box selection.
    if (!_d->_rayHitsModel && !_rayHitsSupport && !manager.isGeneratingSupportByMouse()) {
        bandStep(event);
        return;
    }
    // Widget y grows downwards and the manager gets it flipped: in a view 600 high, y = 100
    // becomes 500.
    manager.setScreenPosition(QPoint(pos.x(), _view->height() - pos.y()));
    TrelModelInstance *instance = nullptr;
    QVector3D point, normal;
    _d->_rayHitsModel = _view->getLineModelIntersection(pos, &instance, point, normal);
    if (_d->_rayHitsModel && instance) {
        storeDragInstance(instance);
        _dragModelPoint = _dragPlanePoint = point;
        _dragModelNormal = _dragPlaneNormal = normal;
        if (_editedSupport) {
            if (manager.modifySelectedSupports_DraggingOnModel(instance, point, normal))
                manager.removeConnection();
            return;
        }
        if (heldBySnap(pos))
            return;
        QVector3D supportPoint;
        TrelSupportInstance *piece = supportUnderDrawing(pos, supportPoint, &point);
        if (piece)
            _dragSupportPoint = supportPoint;
        manager.onDraging_GenSup_OnModel(instance, point, normal, piece, supportPoint);
        // Each step renews the snap position or, without a magnetic partner, resets it to (0, 0),
        // which ends the hold.
        _magneticSnapPos = manager.getMagneticSupportInstance() ? pos : QPoint(0, 0);
        return;
    }
    restoreDragInstance();
    const QVector3D p = _view->computeLineAndPlaneIntersectionSupport(event);
    const bool onTray = onTrayPlane(p);
    _dragPlanePoint = p;
    _dragPlaneNormal = QVector3D(0, 0, 1);
    if (onTray)
        _dragTrayPoint = p;
    if (_editedSupport) {
        if (!isLowerEnd(_editedSupport))
            return;
        manager.modifySelectedFootSupports_DraggingOnTray(p, onTray);
        manager.removeConnection();
        return;
    }
    if (heldBySnap(pos))
        return;
    QVector3D supportPoint;
    // No model lies under the pointer here, so there is no depth to compare.
    TrelSupportInstance *piece = supportUnderDrawing(pos, supportPoint, nullptr);
    if (piece)
        _dragSupportPoint = supportPoint;
    manager.onDraging_GenSup_OnTray(p, onTray, piece, supportPoint);
    _magneticSnapPos = manager.getMagneticSupportInstance() ? pos : QPoint(0, 0);
}

// --- release ---------------------------------------------------------------------------

void TrelViewSupportEditInput::release(QMouseEvent *event)
{
    _view->makeCurrent();
    forgetGone();
    if (advancedStyle())
        releaseAdvanced(event);
    else
        releaseNormal();
    // Dropped without being put back: the model keeps its present state set, and a later restore
    // cannot apply an outdated one.
    _d->_savedInstanceStateSet.reset();
}

void TrelViewSupportEditInput::releaseNormal()
{
    TrelSupportManager &manager = *_d->_supportManager;
    if (_d->_leftDragged && _d->_dragRect->getVisible()) {
        _d->_dragRect->setVisible(false);
        manager.endBoxSelecteSupports();
        return;
    }
    if (_supportAddable && _d->_hoveredInstance) {
        manager.onAddSupport(_d->_hoveredInstance, _d->_hoverPoint, _d->_hoverNormal,
                             _view->context());
        holdHoveredSupport(nullptr);
        return;
    }
    if (_rayHitsSupport) {
        // No drag step succeeded since the press, so this was a plain click on a piece: it stays
        // selected and held.
        if (_dragPlaneNormal.isNull())
            return;
        const bool editedIsHovered = _editedSupport && _editedSupport == _hoveredSupport;
        if (editedIsHovered && isBodyOrConnection(_editedSupport))
            return;
        if (editedIsHovered)
            manager.endEditSupport(_dragPlanePoint, _dragPlaneNormal,
                                   _d->_hoveredInstance != nullptr, _dragTrayPoint);
        _dragPlaneNormal = QVector3D();
        holdHoveredSupport(nullptr);
        return;
    }
    // A click on neither a support nor an addable point clears the selection.
    holdEditedSupport(nullptr);
    manager.onInternalDeselectSupport();
    holdHoveredSupport(nullptr);
}

void TrelViewSupportEditInput::releaseAdvanced(QMouseEvent *event)
{
    TrelSupportManager &manager = *_d->_supportManager;
    const QVector3D release = _view->computeLineAndPlaneIntersectionSupport(event);
    if (_d->_leftDragged && _d->_dragRect->getVisible()) {
        _d->_dragRect->setVisible(false);
        manager.endBoxSelecteSupports();
        return;
    }
    if (_d->_leftDragged && _hoveredSupport) {
        if (manager.isGeneratingSupportByMouse()) {
            // The order matters: a model under the pointer comes first, then a snapped support,
            // and the tray is what remains.
            if (_d->_hoveredInstance)
                manager.onDragingEnd_GenSup_OnModel(_d->_hoveredInstance);
            else if (manager.getMagneticSupportInstance())
                manager.onDragingEnd_GenSup_onSupport(_hoveredSupport, _dragSupportPoint);
            else
                manager.onDragingEnd_GenSup_OnTray(_dragTrayPoint, onTrayPlane(release));
        } else {
            // Nothing was being drawn, so the drag moved an existing piece; its edit ends with the
            // last stored points.
            manager.onEndSelectedSupportCustormerMode(
                _dragPlanePoint, _dragPlaneNormal, _d->_hoveredInstance != nullptr, _dragTrayPoint);
        }
        holdEditedSupport(nullptr);
        manager.onInternalDeselectSupport();
        holdHoveredSupport(nullptr);
        return;
    }
    if (!_d->_leftDragged && _hoveredSupport) {
        manager.onEndNoDragMouse();
        return;
    }
    const QPoint p = roundedPosition(event->position());
    qCDebug(lcTrelView).nospace() << "_eventPos:" << p.x() << "," << p.y();
    if (!_d->_leftDragged) {
        manager.onEndNoDragMouse();
        return;
    }
    // A drag that ends with no support hovered finishes on the model under the pointer, or else at
    // the last tray point, with a flag telling whether the pointer is on the tray now.
    if (_d->_hoveredInstance)
        manager.onDragingEnd_GenSup_OnModel(_d->_hoveredInstance);
    else
        manager.onDragingEnd_GenSup_OnTray(
            _dragTrayPoint, onTrayPlane(_view->computeLineAndPlaneIntersectionSupport(event)));
    holdHoveredSupport(nullptr);
}
