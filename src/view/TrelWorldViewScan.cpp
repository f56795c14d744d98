// Scan to model in the view (mode 13): the clicks that start the scan jobs, the three
// reference points and the plane through them, the levelling of the scan by that plane,
// the helper plane and the panel's values.

#include "dental/TrelGumLineManager.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "render/TrelDragRect.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "view/TrelPointIndicator.h"
#include "view/TrelSurfaceToolRules.h"
#include "view/TrelViewInputRules.h"
#include "view/TrelViewLog.h"
#include "view/TrelViewToolRules.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QDebug>
#include <QMouseEvent>

using TrelViewInputRules::roundedPosition;
namespace Rules = TrelSurfaceToolRules;

namespace {

// Stands in for a picked plane when a click starts a job: the two click handlers send this
// downward normal with the origin, whereas onWigetButtonClickRepairScan passes on the normal and
// point it was given.
const QVector3D kNoPlaneNormal(0, 0, -1);
const QVector3D kNoPlanePoint(0, 0, 0);

// Computes the box afresh on each call, so a box taken before a turn or a drop onto the tray is
// out of date; levelByReferencePlane asks again after turning the scan over. A null instance is
// not visited and gives the box of a fresh visitor.
TrelBoundingBoxf scanBox(TrelModelInstance *instance)
{
    TrelComputeInstanceBoundVistor bound;
    if (instance)
        instance->accept(bound);
    return bound.getBoundingBox();
}

// Multiplied by a toLocal matrix taken before an edit, this gives the edit's movement in world
// space: an old world position goes back to model coordinates, then out to where that spot is now.
// For a model shifted from x 2 to x 5, an old point at x 3 becomes local x 1 and then world x 6.
QMatrix4x4 toWorld(const TrelModelInstance &instance)
{
    QMatrix4x4 m;
    instance.computeLocalToWorldMatrix(m);
    return m;
}

QMatrix4x4 toLocal(const TrelModelInstance &instance)
{
    QMatrix4x4 m;
    instance.computeWorldToLocalMatrix(m);
    return m;
}

// Runs after each turn in levelByReferencePlane and before toWorld is read there, so the movement
// matrix includes whatever shift the visitor makes.
void layOnTray(TrelModelInstance &instance)
{
    TrelFloorInstanceVistor floor;
    instance.accept(floor);
}

} // namespace

// --- press, drag, release --------------------------------------------------------------------

void TrelWorldView::onReapairScanDentalModel(QMouseEvent *event)
{
    // The press half of a click; onDentalModeScanReleased adds the points. On a selected model,
    // index 0 starts the repair and index 1 goes to point selection. Index 2 goes to point
    // selection until three points exist or while adjustment is on, and otherwise calls
    // scanRepairHollowSpiliteDigHole.
    TrelWorldViewPrivate &d = *_d;
    TrelGumLineManager &lines = *d._gumLineManager;
    makeCurrent();
    const QPoint pos = roundedPosition(event->position());
    d._pickedInstance = getInstanceByScreen(pos);
    TrelModelInstance *const picked = d._pickedInstance;
    if (picked && d._instanceManager->getSelectedInstance().contains(picked)) {
        const bool three = lines.m_pickedPoints.size() >= 3;
        if (_referencePlaneIndex == 0) {
            TriangulateRefineAndFairHole(pos);
            emit setScanDentalBntDisable(false);
            clearGumLinePoint();
            _gumLineInstance = picked;
        } else if (_referencePlaneIndex == 1 || (_referencePlaneIndex == 2 && !three)) {
            dotSelectPointInSelectedGumLine(event);
        } else if (_referencePlaneIndex == 2) {
            if (_adjustReferencePlane) {
                dotSelectPointInSelectedGumLine(event);
            } else {
                scanRepairHollowSpiliteDigHole(pos);
                emit setScanDentalBntDisable(false);
                clearGumLinePoint();
                _gumLineInstance = picked;
                emit sig_ActivatePlaneAdjustbtn(false);
            }
        }
    }
    // With no point picked yet, the press also chooses the model. While points exist
    // m_modelInstance is left alone here, and the release compares against it, so the three points
    // come from one model.
    if (lines.m_pickedPoints.isEmpty()) {
        d._instanceManager->deselectAllInstances();
        dotSelectInstance(event);
        lines.m_modelInstance = d._pickedInstance;
    }
}

void TrelWorldView::TriangulateRefineAndFairHole(const QPoint &pos)
{
    // Needs exactly one selected model and a ray that hits; otherwise nothing is sent. The job's
    // height is the z of the hit point: a click at z 12.5 sends 12.5 along with the stored base
    // height.
    TrelWorldViewPrivate &d = *_d;
    if (d._instanceManager->getSelectedInstance().size() != 1)
        return;
    TrelModelInstance *hit = nullptr;
    QVector3D point, normal;
    d._rayHitsModel = getLineModelIntersection(pos, &hit, point, normal);
    if (!d._rayHitsModel || !hit)
        return;
    emit scanDentalModelReapair(hit, point.z(), _scanBaseHeight, kNoPlaneNormal, kNoPlanePoint);
    // While this is false, onWigetButtonClickRepairScan and onChangeHelperPlanePosiztion return
    // early; onCanReclickReapairScanDentalModel sets it again.
    d._canReclickRepairScan = false;
    emit setUIstate();
}

void TrelWorldView::scanRepairHollowSpiliteDigHole(const QPoint &pos)
{
    TrelWorldViewPrivate &d = *_d;
    if (d._instanceManager->getSelectedInstance().size() != 1)
        return;
    TrelModelInstance *hit = nullptr;
    QVector3D point, normal;
    d._rayHitsModel = getLineModelIntersection(pos, &hit, point, normal);
    // Comes before the hit test, so a click that misses the model clears the points too, although
    // no job starts.
    clearGumLinePoint();
    if (!d._rayHitsModel || !hit)
        return;
    d._hoveredInstance = nullptr;
    // The wall thickness, hole diameter and options are those onSetAllValue stored last. The
    // reference points are the list that levelByReferencePlane fills with the three levelled
    // positions.
    emit unionScanRepairHollowSpiliteDigHole(hit, point.z(), _scanBaseHeight, _wallThickness,
                                             _holeDiameter, *_referencePoints, *_chainOptions,
                                             kNoPlaneNormal, kNoPlanePoint);
    emit setUIstate();
}

void TrelWorldView::onScanDentalRepairDragged(QMouseEvent *event)
{
    // Moves a picked point under the mouse and lets the plane follow. Index 1 allows this whenever
    // a point drag is on, index 2 only while adjustment is switched on. A ray that misses leaves
    // the point where it was.
    TrelWorldViewPrivate &d = *_d;
    if (!d._gumLineDragging)
        return;
    if (!(_referencePlaneIndex == 1 || (_referencePlaneIndex == 2 && _adjustReferencePlane)))
        return;
    d._pointIndicator->setVisible(false);
    makeCurrent();
    TrelModelInstance *hit = nullptr;
    QVector3D point, normal;
    d._rayHitsModel
        = getLineModelIntersection(roundedPosition(event->position()), &hit, point, normal);
    if (!d._rayHitsModel || !hit)
        return;
    TrelGumLineManager &lines = *d._gumLineManager;
    // The point moves before the list is read below, so the normal is worked out from the new
    // position. With fewer than three points the drag ends here, since there is no plane to
    // update.
    lines.UpdatePointPosInCurrentGumLine(hit, point, normal);
    _gumLineInstance = hit;
    if (lines.m_pickedPoints.size() != 3)
        return;
    const QList<QVector3D> &p = lines.m_pickedPoints;
    const QVector3D n = Rules::planeNormal(p.at(0), p.at(1), p.at(2), true);
    // Points dragged onto one line span no plane: the last plane stays.
    if (n.isNull())
        return;
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    QVector3D p0 = p.at(0);
    split->SetPosition(p0);
    split->setRotate(QVector3D(0, 0, -1));
    split->setRotate(n);
    if (_referencePlaneIndex == 2)
        onHelperPlaneHide(false);
    if (_referencePlaneIndex == 1) {
        const QVector3D low = p.at(Rules::lowestPoint(p));
        emit setPlaneNormalAndPoint(n, low);
        // The fourth component is the plane's offset along n, so a point q lies on the plane when
        // dot(n, q) equals it. With n (0, 0, 1) and low at z 4 the value is (0, 0, 1, 4).
        if (d._pickedInstance)
            d._pickedInstance->setClipColorPlane(QVector4D(n, QVector3D::dotProduct(n, low)));
        lines.m_planeNormal = n;
    }
}

void TrelWorldView::onDentalModeScanReleased(QMouseEvent *event)
{
    // Ends a rubber band, or finishes the click begun by the press. With fewer than three points
    // it tries to add one; with three, index 1 chooses the side of the plane and index 2 turns the
    // scan until the plane is level.
    TrelWorldViewPrivate &d = *_d;
    if (d._leftDragged && d._rubberBandActive) {
        d._instanceManager->onEndSelecting();
        d._dragRect->setVisible(false);
        return;
    }
    TrelModelInstance *const picked = d._pickedInstance;
    TrelGumLineManager &lines = *d._gumLineManager;
    if (picked && (_referencePlaneIndex == 1 || _referencePlaneIndex == 2)) {
        // Counted before a point is added, so the click that brings the third point places the
        // plane and does not also choose a side or level the scan.
        const int count = int(lines.m_pickedPoints.size());
        if (count < 3) {
            // Press, hover and the model of the earlier points must agree. The refusal test stands
            // last because it opens a message: a click beside the model fails the earlier tests
            // and brings up no warning.
            if (picked == lines.m_modelInstance && d._hoveredModelData == picked
                && !(count == 2 && referencePlaneRefused(d._hoverPoint))) {
                // No hovered triangle is -1, which would become 4294967295 as unsigned, so it is
                // raised to 0 first.
                lines.onAddPoint2GL(d._hoveredModelData, d._hoverPoint, d._hoverNormal,
                                    unsigned(std::max(d._hoverTriangle, 0)), context(), false);
                if (lines.m_pickedPoints.size() == 3)
                    placeReferencePlane(picked);
            }
        } else if (_referencePlaneIndex == 1) {
            chooseClipSide(roundedPosition(event->position()), picked);
        } else {
            const QList<QVector3D> &p = lines.m_pickedPoints;
            QVector3D n = Rules::planeNormal(p.at(0), p.at(1), p.at(2), false);
            // The order of the picks decides which way the normal points. Turning it upwards keeps
            // the levelling to the smaller turn: (0, 0, -1) becomes (0, 0, 1) and the scan stays
            // as it is instead of being turned upside down.
            if (n.z() < 0)
                n = -n;
            if (!n.isNull()) {
                // The points turn with the scan, so a second release finds the plane level
                // and turns it no further.
                const QMatrix4x4 before = toLocal(*picked);
                // The new turn stands on the left, so it is applied after the attitude the scan
                // already has, in world axes, where n was measured.
                picked->setAttitude(QQuaternion::rotationTo(n, QVector3D(0, 0, 1))
                                    * picked->getAttitude());
                const QMatrix4x4 moved = toWorld(*picked) * before;
                for (int i = 0; i < 3; ++i)
                    lines.setPointInArray(i, moved.map(p.at(i)));
                d._instanceManager->updateAllBoundingBox();
                d._instanceManager->updateSelectBoundingBox();
            }
            lines.setGumlineVisiable(picked, false);
        }
    }
    d._pickedInstance = nullptr;
    update();
}

bool TrelWorldView::referencePlaneRefused(const QVector3D &third)
{
    // Expects two points in the list already, as at(0) and at(1) need them. The normal is dropped;
    // what counts is whether one exists. After (0, 0, 0) and (10, 0, 0), a third point at (20, 0,
    // 0) lies on their line, while (5, 8, 0) spans a plane with them.
    const QList<QVector3D> &p = _d->_gumLineManager->m_pickedPoints;
    QVector3D normal;
    if (TrelViewToolRules::threePointNormal(p.at(0), p.at(1), third, normal))
        return false;
    TrelMessageRequest request;
    request.kind = TrelMessageRequest::Warning;
    request.parent = this;
    request.title = tr("Scan to Model");
    request.text = tr("The three points lie on one line and give no reference plane. "
                      "Pick the third point away from the line through the first two.");
    TrelDialogs::message(request);
    return true;
}

// --- the reference plane ---------------------------------------------------------------------

void TrelWorldView::placeReferencePlane(TrelModelInstance *instance)
{
    // Expects three picked points. Both modes get the helper plane through the first point, turned
    // to the normal. Index 2 stops there, so the points can still be adjusted before levelling;
    // index 1 levels the scan at once and then sends the plane again.
    TrelWorldViewPrivate &d = *_d;
    TrelGumLineManager &lines = *d._gumLineManager;
    emit sig_ActivatePlaneAdjustbtn(true);
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    const TrelBoundingBoxf box = scanBox(instance);
    QVector3D p0 = lines.m_pickedPoints.at(0);
    QVector3D scale = TrelViewToolRules::threePointPlaneScale(box);
    split->SetPosition(p0);
    split->SetScale(scale);
    split->SetSplitePlaneVisible(true, box);
    const QList<QVector3D> &p = lines.m_pickedPoints;
    const QVector3D n = Rules::planeNormal(p.at(0), p.at(1), p.at(2), true);
    split->setRotate(n);
    const QVector3D low = p.at(Rules::lowestPoint(p));
    // These values belong to the scan as it stood when picked. For index 1 a second signal
    // replaces them after levelling.
    emit setPlaneNormalAndPoint(n, low);
    onHelperPlaneHide(false);
    if (_referencePlaneIndex != 1)
        return;
    lines.m_planeNormal = n;
    levelByReferencePlane(instance, n);
    // The scan has turned: the plane, its colouring and what Repair cuts by follow the
    // levelled points rather than stay where the points were before.
    const QList<QVector3D> &q = lines.m_pickedPoints;
    // Levelling has brought the three points to one height, so this normal is vertical up to
    // rounding and each of the points gives practically the same offset.
    const QVector3D level = Rules::planeNormal(q.at(0), q.at(1), q.at(2), true);
    const QVector3D levelLow = q.at(Rules::lowestPoint(q));
    lines.m_planeNormal = level;
    instance->setClipColorPlane(QVector4D(level, QVector3D::dotProduct(level, levelLow)));
    emit setPlaneNormalAndPoint(level, levelLow);
    emit haveReferencePlane(true);
    split->setRotate(QVector3D(0, 0, -1));
    QVector3D third = q.at(2);
    split->SetPosition(third);
}

void TrelWorldView::levelByReferencePlane(TrelModelInstance *instance, const QVector3D &normal)
{
    // Turns the scan so that normal points up, lays it on the tray, and turns it over if the
    // points ended up in the lower half. The moved points go to both the gum line manager and
    // _referencePoints. Too few points, a null model or a null normal leave everything unchanged.
    TrelGumLineManager &lines = *_d->_gumLineManager;
    if (!instance || lines.m_pickedPoints.size() < 3 || normal.isNull())
        return;
    // A copy of the starting positions. The movement matrix maps from these even after a second
    // turn, so it must not be applied to points that have already moved.
    const QList<QVector3D> points = lines.m_pickedPoints.mid(0, 3);
    TrelModelInstanceManager &manager = *_d->_instanceManager;
    manager.beginModelEdit({instance});
    // Has to be read before the first setAttitude. Taken later it would already contain the turn,
    // and the product with toWorld would lose that part of the movement.
    const QMatrix4x4 before = toLocal(*instance);
    instance->setAttitude(QQuaternion::rotationTo(normal, QVector3D(0, 0, 1))
                          * instance->getAttitude());
    layOnTray(*instance);
    QMatrix4x4 moved = toWorld(*instance) * before;
    const auto meanHeight = [&points](const QMatrix4x4 &m) {
        float z = 0;
        for (const QVector3D &p : points)
            z += m.map(p).z();
        return z / 3.0f;
    };
    float mean = meanHeight(moved);
    TrelBoundingBoxf box = scanBox(instance);
    // Turning over lifts low points to the top: on a scan 12 high standing at z 0, points with a
    // mean height of 3 end at 9. Between opposite directions rotationTo gives a half turn about a
    // horizontal axis, so the reference plane stays level. Matrix, mean and box are then taken
    // again.
    if (Rules::pointsInLowerHalf(mean, box)) {
        instance->setAttitude(QQuaternion::rotationTo(QVector3D(0, 0, -1), QVector3D(0, 0, 1))
                              * instance->getAttitude());
        layOnTray(*instance);
        moved = toWorld(*instance) * before;
        mean = meanHeight(moved);
        box = scanBox(instance);
    }
    _referencePoints->clear();
    for (int i = 0; i < 3; ++i) {
        const QVector3D p = moved.map(points.at(i));
        lines.setPointInArray(i, p);
        _referencePoints->append(p);
    }
    manager.endModelEdit();
    _d->_instanceManager->updateAllBoundingBox();
    _d->_instanceManager->updateSelectBoundingBox();
    qCDebug(lcTrelView) << "levelled by the reference plane: extent" << box.extent()
                        << "mean height" << mean;
}

void TrelWorldView::chooseClipSide(const QPoint &pos, TrelModelInstance *instance)
{
    TrelWorldViewPrivate &d = *_d;
    makeCurrent();
    TrelModelInstance *hit = nullptr;
    QVector3D point, normal;
    d._rayHitsModel = getLineModelIntersection(pos, &hit, point, normal);
    // A click beside the model counts as a click at the origin, so the choice does not hang on a
    // value left by the failed ray.
    if (!d._rayHitsModel)
        point = QVector3D();
    onHelperPlaneHide(false);
    TrelGumLineManager &lines = *d._gumLineManager;
    QVector3D n = lines.m_planeNormal;
    const QVector3D p0 = lines.m_pickedPoints.at(0);
    // Makes the normal point to the clicked side. With n (0, 0, 1) and the plane at z 10, a click
    // at z 4 compares 10 with 4 and flips n, giving the clip plane (0, 0, -1, -10); a click at z
    // 15 keeps n and gives (0, 0, 1, 10).
    if (QVector3D::dotProduct(n, p0) > QVector3D::dotProduct(n, point))
        n = -n;
    lines.m_planeNormal = n;
    emit setPlaneNormalAndPoint(n, p0);
    instance->setClipColorPlane(QVector4D(n, QVector3D::dotProduct(n, p0)));
}

// --- the panel's slots -----------------------------------------------------------------------

void TrelWorldView::onWigetButtonClickRepairScan(double z, double baseHeight, QVector3D norm,
                                                 QVector3D point)
{
    TrelWorldViewPrivate &d = *_d;
    if (!d._canReclickRepairScan)
        return;
    const QList<TrelModelInstance *> selected = d._instanceManager->getSelectedInstance();
    if (selected.isEmpty())
        return;
    // Kept for later click-started jobs, which take their base height from here.
    _scanBaseHeight = float(baseHeight);
    if (selected.size() == 1)
        emit scanDentalModelReapair(selected.first(), float(z), float(baseHeight), norm, point);
    else
        emit scanDentalModelListReapair(selected, float(z), float(baseHeight), norm, point);
    d._canReclickRepairScan = false;
    TrelModeSpliteHelper::GetInstance()->SetSplitePlaneVisible(false, TrelBoundingBoxf());
    update();
    clearGumLinePoint();
}

void TrelWorldView::onCanReclickReapairScanDentalModel(bool)
{
    // The argument is not read: the call itself permits the next repair, whichever value it
    // carries.
    clearGumLinePoint();
    _d->_canReclickRepairScan = true;
    update();
}

void TrelWorldView::onReferencePlaneSet(int index)
{
    // Switching the mode starts the picking over: the points are cleared, the panel hears that
    // there is no reference plane, and the helper plane is hidden.
    TrelGumLineManager &lines = *_d->_gumLineManager;
    _referencePlaneIndex = index;
    clearGumLinePoint();
    if (index == 1) {
        lines.m_pickedNormals.clear();
        lines.m_pickedFaces.clear();
        // The remembered model may have left the scene, so its pointer is looked up in the current
        // list before it is used.
        if (_gumLineInstance && _d->_instanceManager->getAllInstances().contains(_gumLineInstance))
            _gumLineInstance->setClipColorPlane(QVector4D(0, 0, 0, 0));
    }
    emit haveReferencePlane(false);
    onHelperPlaneHide(true);
}

void TrelWorldView::onAffirmAdjustReferencePlane()
{
    TrelGumLineManager &lines = *_d->_gumLineManager;
    const QList<TrelModelInstance *> selected = _d->_instanceManager->getSelectedInstance();
    if (lines.m_pickedPoints.size() < 3 || selected.isEmpty())
        return;
    const QList<QVector3D> &p = lines.m_pickedPoints;
    // The order of the points sets the direction: (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1),
    // and swapping the last two gives (0, 0, -1). The length does not matter, as rotationTo
    // normalizes. Points on one line give a null vector, which levelByReferencePlane turns away.
    levelByReferencePlane(selected.first(),
                          QVector3D::crossProduct(p.at(0) - p.at(1), p.at(0) - p.at(2)));
    update();
}

void TrelWorldView::onChangeHelperPlanePosiztion(float z)
{
    TrelWorldViewPrivate &d = *_d;
    const QList<TrelModelInstance *> selected = d._instanceManager->getSelectedInstance();
    if (selected.size() != 1 || !d._canReclickRepairScan)
        return;
    // The panel gets z as it was asked for, while the drawn plane gets the height returned by
    // clampHelperHeight. The signal goes out even if the box then proves invalid and no plane is
    // drawn.
    emit setPlanePos(z);
    const TrelBoundingBoxf box = scanBox(selected.first());
    if (!box.valid())
        return;
    const QVector3D centre = box.center();
    QVector3D position(centre.x(), centre.y(), Rules::clampHelperHeight(z, box));
    QVector3D scale = Rules::helperPlaneScale(box);
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    split->SetPosition(position);
    split->SetScale(scale);
    split->SetSplitePlaneVisible(true, box);
    update();
}

void TrelWorldView::onSetAllValue(float zpos, float baseheight, float thickness, float diam,
                                  QList<bool> checklist)
{
    // Just stores the panel's values; a running job or a shown plane is not updated. They take
    // effect when a later click starts a job.
    _planeHeight = zpos;
    _scanBaseHeight = baseheight;
    _wallThickness = thickness;
    _holeDiameter = diam;
    *_chainOptions = checklist;
}
