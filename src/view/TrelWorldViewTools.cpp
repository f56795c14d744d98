// The split plane, the three-point cut and the drill preview placed with the mouse, and
// the switches and hand-offs of those tools.

#include "dental/TrelGumLineManager.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "render/TrelDragRect.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"
#include "view/TrelPointIndicator.h"
#include "view/TrelViewInputRules.h"
#include "view/TrelViewToolRules.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QDebug>
#include <QMouseEvent>

using TrelViewInputRules::roundedPosition;

namespace {

// Places the cutting plane and the drill preview under the cursor and turns clicks into cuts.
// Hovering stores the hit in the view's shared state, and press, drag and release read it from
// there. With _clipPlaneSet off, the plane follows the cursor and a release on a selected model
// cuts; with it on, three points are collected on one model and define the plane. The split and
// drill helpers are single shared objects, so a change made here shows wherever they are used.
TrelBoundingBoxf boxOfInstance(TrelModelInstance *instance)
{
    TrelComputeInstanceBoundVistor bound;
    if (instance)
        instance->accept(bound);
    return bound.getBoundingBox();
}

} // namespace

// --- hovers --------------------------------------------------------------------------------

void TrelWorldView::hoverSplit(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    if (!d._splitEnabled)
        return;
    if (!_clipPlaneSet) {
        onSpliteModeHoverMoved(event);
        return;
    }
    // The marker routine runs even when three points exist, because it also refreshes the stored
    // hit. Only the marker itself is hidden again afterwards.
    hoverPointMarker(roundedPosition(event->position()));
    if (d._gumLineManager->m_pickedPoints.size() == 3)
        d._pointIndicator->setVisible(false);
}

void TrelWorldView::hoverScanToModel(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    if (!d._canReclickRepairScan)
        return;
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    // For any index other than 1 and 2 no points are picked: the rotation is reset and the plane
    // simply follows the cursor.
    if (_referencePlaneIndex != 1 && _referencePlaneIndex != 2) {
        split->setRotate(0, 0.0f);
        onSpliteModeHoverMoved(event);
        return;
    }
    hoverPointMarker(roundedPosition(event->position()));
    // With index 2 the plane is hidden while points are still missing, and comes back below once
    // there are three.
    if (_referencePlaneIndex == 2)
        onHelperPlaneHide(true);
    if (d._gumLineManager->m_pickedPoints.size() != 3)
        return;
    d._pointIndicator->setVisible(false);
    // With three points, index 1 or an adjustment in progress shows the plane as it stands.
    // Otherwise the rotation is reset and the plane follows the cursor again.
    if (_referencePlaneIndex == 1 || _adjustReferencePlane) {
        onHelperPlaneHide(false);
    } else {
        split->setRotate(0, 0.0f);
        onHelperPlaneHide(false);
        onSpliteModeHoverMoved(event);
    }
}

// Stores the hit point, normal, triangle and model that a later release adds as a picked point. On
// a miss only the model is cleared and the marker hidden; the last point and normal keep their
// values, so _rayHitsModel has to be checked before using them.
void TrelWorldView::hoverPointMarker(const QPoint &pos)
{
    TrelWorldViewPrivate &d = *_d;
    makeCurrent();
    TrelModelInstance *hit = nullptr;
    QVector3D point, normal;
    unsigned int triangle = 0;
    d._rayHitsModel = getLineModelIntersection(pos, &hit, point, normal, triangle);
    if (d._rayHitsModel && hit) {
        d._pointIndicator->setVisible(true);
        d._hoverPoint = point;
        d._hoverNormal = normal;
        d._hoverTriangle = int(triangle);
        d._pointIndicatorTransform->setPosition(point);
        d._pointIndicator->getOrCreateStateSet()->addUniform(QSharedPointer<Uniform>::create(
            QStringLiteral("color"), QVector4D(0.0f, 1.0f, 0.0f, 1.0f)));
        d._hoveredModelData = hit;
    } else {
        d._pointIndicator->setVisible(false);
        d._hoveredModelData = nullptr;
    }
}

void TrelWorldView::hoverDrill(QMouseEvent *event)
{
    if (_d->_digHoleEnabled)
        onDigholeCubeMove(event);
}

void TrelWorldView::onSpliteModeHoverMoved(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    makeCurrent();
    TrelModelInstance *hit = nullptr;
    QVector3D point, normal;
    d._rayHitsModel
        = getLineModelIntersection(roundedPosition(event->position()), &hit, point, normal);
    const QList<TrelModelInstance *> selected = d._instanceManager->getSelectedInstance();
    // A miss counts as a model that is not selected: the plane stays where it was.
    if (!d._rayHitsModel || !hit || !selected.contains(hit)) {
        // Cleared even though the ray may have hit an unselected model, because
        // onSpliteModeReleased() cuts whenever this flag is set.
        d._rayHitsModel = false;
        d._hoveredInstance = nullptr;
        return;
    }
    d._hoveredInstance = hit;
    const bool scan = d._operationMode == TrelOperationMode::ScanToModel;
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    // While scanning, the plane is sized for the one model under the cursor; for a split it is
    // sized for the whole selection, which is also what gets cut.
    const TrelBoundingBoxf box
        = scan ? boxOfInstance(hit) : d._instanceManager->getSelectedInstancesBoundingBox();
    if (!scan)
        split->SetInstance(selected);
    QVector3D scale = TrelViewToolRules::splitPlaneScale(box);
    split->SetPosition(point);
    split->SetScale(scale);
    split->SetSplitePlaneVisible(true, box);
    // A split reports the full point, a scan only its height: a hit at (10, 5, 12) sends 12. Scan
    // reports are held back during an adjustment and for an index other than 0 or 2.
    if (!scan)
        emit setPlanePos2(point);
    else if ((_referencePlaneIndex == 0 || _referencePlaneIndex == 2) && !_adjustReferencePlane)
        emit setPlanePos(point.z());
}

// --- split press, drag and release ---------------------------------------------------------

void TrelWorldView::onSpliteModePushed(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    if (!_clipPlaneSet) {
        dotSelectInstance(event);
    } else {
        qDebug("11111111111");
        TrelGumLineManager &lines = *d._gumLineManager;
        d._pickedInstance = getInstanceByScreen(roundedPosition(event->position()));
        // The first point decides which model the cut belongs to: that model becomes the selection
        // and is remembered in m_modelInstance. Later presses elsewhere, including on empty space,
        // return early and leave points and selection as they are.
        if (lines.m_pickedPoints.isEmpty()) {
            d._instanceManager->deselectAllInstances();
            dotSelectInstance(event);
            lines.m_modelInstance = d._pickedInstance;
        } else if (d._pickedInstance != lines.m_modelInstance) {
            return;
        }
        dotSelectPointInSelectedGumLine(event);
    }
    // A press with no model picked starts a selection rectangle and disables the split button.
    // onSpliteModeReleased() ends the rectangle after a drag.
    if (!d._pickedInstance) {
        d._instanceManager->onBeginSelecting();
        emit setSpliteBntDisable();
    }
}

void TrelWorldView::onSpliteModeDragged(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    if (!_clipPlaneSet)
        return;
    d._pointIndicator->setVisible(false);
    TrelGumLineManager &lines = *d._gumLineManager;
    // True while a picked point is being dragged. The point moves only when the ray meets a model,
    // so it stays at its last place when the cursor slips off.
    if (d._gumLineDragging) {
        makeCurrent();
        TrelModelInstance *hit = nullptr;
        QVector3D point, normal;
        d._rayHitsModel
            = getLineModelIntersection(roundedPosition(event->position()), &hit, point, normal);
        if (d._rayHitsModel && hit) {
            lines.UpdatePointPosInCurrentGumLine(hit, point, normal);
            _gumLineInstance = hit;
            if (lines.m_pickedPoints.size() == 3) {
                // Points dragged onto one line keep the last plane, and the cut waits
                // until they span one again.
                const bool spans = applyThreePointPlane(true);
                // Emits only on a change. With the refused flag down, the first collinear position
                // gives spans false against true, so the flag is raised and the button disabled; a
                // further collinear position compares false with false and stays quiet.
                if (spans != !d._threePointRefused) {
                    d._threePointRefused = !spans;
                    emit clipBtnEnable(spans);
                }
                onHelperPlaneHide(false);
            }
        }
    } else if (lines.m_pickedPoints.size() == 3) {
        onHelperPlaneHide(false);
    }
}

void TrelWorldView::onSpliteModeReleased(QMouseEvent *)
{
    TrelWorldViewPrivate &d = *_d;
    TrelGumLineManager &lines = *d._gumLineManager;
    const bool three = lines.m_pickedPoints.size() == 3;
    // The end of a drag never adds a point or cuts. It closes the rectangle and shows the plane
    // again if three points exist.
    if (d._leftDragged) {
        d._instanceManager->onEndSelecting();
        d._dragRect->setVisible(false);
        if (three)
            onHelperPlaneHide(false);
        return;
    }
    qDebug("aaaaaaaaaa");
    if (!d._splitEnabled)
        return;
    if (!_clipPlaneSet) {
        // Both flags are lowered after the signal, so another release does not cut again until the
        // tool is enabled anew.
        if (d._rayHitsModel) {
            emit BoolSplite1();
            d._rayHitsModel = false;
            d._splitEnabled = false;
            emit setSpliteBntDisable();
            emit setUIstate();
        }
        return;
    }
    // Three points are complete, so a further click only shows the plane and enables the button,
    // unless the last drag left the points on one line. With fewer points, a miss adds nothing.
    if (three || !d._rayHitsModel) {
        if (three) {
            onHelperPlaneHide(false);
            if (!d._threePointRefused)
                emit clipBtnEnable(true);
        }
        return;
    }
    // The point has to lie on the model that took the first one. Otherwise the pick and any point
    // drag are dropped and the list stays unchanged.
    if (lines.m_modelInstance != d._pickedInstance) {
        d._pickedInstance = nullptr;
        d._gumLineDragging = false;
        return;
    }
    // The third point is tested before it is added. For (0, 0, 0), (1, 0, 0) and (2, 0, 0) there
    // is no normal, so the user is told and the list stays at two, ready for another try.
    if (lines.m_pickedPoints.size() == 2) {
        QVector3D normal;
        if (!TrelViewToolRules::threePointNormal(
                lines.m_pickedPoints.at(0), lines.m_pickedPoints.at(1), d._hoverPoint, normal)) {
            TrelMessageRequest request;
            request.kind = TrelMessageRequest::Warning;
            request.parent = this;
            request.title = tr("Split");
            request.text = tr("The three points lie on one line and give no cutting plane. "
                              "Pick the third point away from the line through the first two.");
            TrelDialogs::message(request);
            return;
        }
    }
    lines.onAddPoint2GL(d._hoveredModelData, d._hoverPoint, d._hoverNormal,
                        unsigned(std::max(d._hoverTriangle, 0)), context(), false);
    if (lines.m_pickedPoints.size() != 3)
        return;
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    const TrelBoundingBoxf box = boxOfInstance(d._pickedInstance);
    QVector3D p0 = lines.m_pickedPoints.at(0);
    QVector3D scale = TrelViewToolRules::threePointPlaneScale(box);
    // The plane is anchored at the first picked point. Position and scale are set here because
    // applyThreePointPlane(false) only turns the plane.
    split->SetPosition(p0);
    split->SetScale(scale);
    split->SetSplitePlaneVisible(true, box);
    applyThreePointPlane(false);
    d._threePointRefused = false;
    split->SetInstance(d._instanceManager->getSelectedInstance());
    emit clipBtnEnable(true);
}

// Turns the split plane to the normal of the three picked points and records that normal. With
// fewer than three points, or with all on one line, it returns false before touching the plane or
// m_planeNormal, so the last valid plane remains.
bool TrelWorldView::applyThreePointPlane(bool dragging)
{
    TrelGumLineManager &lines = *_d->_gumLineManager;
    if (lines.m_pickedPoints.size() < 3)
        return false;
    QVector3D normal;
    if (!TrelViewToolRules::threePointNormal(lines.m_pickedPoints.at(0), lines.m_pickedPoints.at(1),
                                             lines.m_pickedPoints.at(2), normal))
        return false;
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    if (dragging) {
        // Each drag step starts from the same direction, (0, 0, -1), before turning to the new
        // normal. The position is set again as well, because the dragged point may be the first
        // one, where the plane is anchored.
        split->setRotate(QVector3D(0, 0, -1));
        split->setRotate(normal);
        QVector3D p0 = lines.m_pickedPoints.at(0);
        split->SetPosition(p0);
    } else {
        split->setRotate(normal);
    }
    lines.m_planeNormal = normal;
    return true;
}

// --- drilling ------------------------------------------------------------------------------

void TrelWorldView::onDigholeCubeMove(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    makeCurrent();
    TrelModelInstance *hit = nullptr;
    QVector3D point, normal;
    d._rayHitsModel
        = getLineModelIntersection(roundedPosition(event->position()), &hit, point, normal);
    TrelBoolOperationHelper *drill = TrelBoolOperationHelper::GetInstance();
    // The preview appears only over a selected model. The cutter is hidden on a miss, so it does
    // not hang at the last hit.
    if (!d._rayHitsModel || !hit || !d._instanceManager->getSelectedInstance().contains(hit)) {
        drill->cutter().SetCurrentModelVisible(false);
        return;
    }
    drill->cutter().SetCurrentModelVisible(true);
    // Point and normal are both set before replaceCutter(), so the cutter is placed from one and
    // the same hit.
    drill->setPickPoint(point);
    drill->setPickNormal(normal);
    // The cutter reaches the panel's depth below the point along the unit normal.
    drill->replaceCutter();
}

// --- the tools' slots ----------------------------------------------------------------------

void TrelWorldView::onSpliteModle(bool enabled)
{
    _d->_splitEnabled = enabled;
    update();
}

void TrelWorldView::onDigHoleModle(bool)
{
    _d->_digHoleEnabled = true;
    update();
    // The tool starts with nothing selected, so onDigholeCubeMove() shows no preview until a model
    // has been selected.
    _d->_instanceManager->deselectAllInstances();
}

void TrelWorldView::onWigetButtonClickBoolSplite(float)
{
    TrelWorldViewPrivate &d = *_d;
    // Cuts with the plane as it stands, without a click on the model. Lowering _splitEnabled below
    // allows one cut for each time the tool is enabled.
    if (!d._splitEnabled || !d._instanceManager->hasSelectedInstance())
        return;
    emit BoolSplite1();
    d._splitEnabled = false;
    emit setUIstate();
    update();
}

void TrelWorldView::onWigetButtonClickBoolDigHole(QVector3D)
{
    TrelWorldViewPrivate &d = *_d;
    const QList<TrelModelInstance *> selected = d._instanceManager->getSelectedInstance();
    // A hole goes into exactly one model; with none or several selected the request is ignored and
    // the tool stays enabled.
    if (!d._digHoleEnabled || selected.size() != 1)
        return;
    emit BoolDigHole(selected.first());
    d._digHoleEnabled = false;
    emit setUIstate();
    update();
}

void TrelWorldView::onClipPlaneSet(bool on)
{
    TrelWorldViewPrivate &d = *_d;
    _clipPlaneSet = on;
    // Switching either way starts from no points. Normals and faces are cleared with them, since
    // the three lists describe the same picks, and a refusal left by old points is lifted.
    clearGumLinePoint();
    d._gumLineManager->m_pickedNormals.clear();
    d._gumLineManager->m_pickedFaces.clear();
    d._threePointRefused = false;
    emit haveReferencePlane(false);
    update();
}

void TrelWorldView::onHelperPlaneHide(bool hide)
{
    TrelBoolOperationHelper *drill = TrelBoolOperationHelper::GetInstance();
    // The drill preview is hidden whether the plane is being hidden or shown, so the two never
    // appear together after this call.
    if (drill->cutter().getCurrentModelVisible())
        drill->cutter().SetCurrentModelVisible(false);
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    // Showing passes an empty box, as this call has no model at hand; position and scale are not
    // set here.
    if (hide)
        split->viewShowAfterSplite(true);
    else
        split->SetSplitePlaneVisible(true, TrelBoundingBoxf());
    update();
}
