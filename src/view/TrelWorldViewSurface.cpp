// The face tools of the view: a clicked face laid on the tray (mode 9), triangles marked
// with the brush (modes 18 and 19) or the lasso (19), unmarked and deleted, and the bump
// the dental editor's brush raises.

#include "dental/TrelGumLineManager.h"
#include "meshlib/TrelRepairMark.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "render/TrelPickColor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "scenegraph/TrelNormalIndicator.h"
#include "view/TrelDragPolygon.h"
#include "view/TrelSurfaceToolRules.h"
#include "view/TrelViewInputRules.h"
#include "view/TrelViewLog.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QDebug>
#include <QMouseEvent>
#include <QThread>

using TrelViewInputRules::roundedPosition;

namespace {

// Marks, reshapes and removes triangles of the models in the view. A brush move casts one ray, and
// its result feeds both the circle drawn on the surface and the region grown around the hit
// triangle. The lasso collects mouse points while dragging and turns them into a mask at release,
// which marks the meshes of the selected models. Deleting and hole filling run between
// beginModelEdit and endModelEdit, and for a fill the closing call waits until the worker thread
// reports back. Triangles are addressed by their first corner in the index array, three entries to
// a triangle.
TrelModelData *meshOf(TrelModelInstance *instance)
{
    if (!instance)
        return nullptr;
    TrelCollectModelVisitor collect;
    instance->accept(collect);
    return collect.getModelData();
}

QMatrix4x4 localToWorld(const TrelModelInstance &instance)
{
    QMatrix4x4 m;
    instance.computeLocalToWorldMatrix(m);
    return m;
}

} // namespace

// --- face alignment ------------------------------------------------------------------------

void TrelWorldView::selectFace(QMouseEvent *)
{
    TrelWorldViewPrivate &d = *_d;
    TrelModelInstance *instance = d._hoveredInstance;
    // The hovered pointer can outlive its model, so it is looked up in the manager's list before
    // getMirrorFlag() dereferences it.
    if (!instance || !d._instanceManager->getAllInstances().contains(instance))
        return;
    const QQuaternion q
        = TrelSurfaceToolRules::faceDownRotation(d._hoverNormal, instance->getMirrorFlag());
    // The stored hit belongs to the face before the turn: a second click must not turn the
    // model again by it, so the next turn waits for a new hover.
    d._normalIndicator->setVisible(false);
    // The hover look is taken off before the model turns, while _hoveredInstance still names the
    // instance that wears it.
    restoreFaceHoverStateSet();
    d._rayHitsModel = false;
    d._instanceManager->rotateInstance(instance, q);
    update();
}

// --- brush -----------------------------------------------------------------------------------

TrelWorldView::BrushCast TrelWorldView::castBrush(QMouseEvent *event)
{
    BrushCast cast;
    // The cast may be called outside paintGL, so the GL context has to be made current before the
    // pick.
    makeCurrent();
    cast.pos = roundedPosition(event->position());
    // hit is true only when the ray met a surface and an instance came back with it, so users of
    // the cast may dereference cast.instance after testing hit alone.
    cast.hit
        = getLineModelIntersection(cast.pos, &cast.instance, cast.point, cast.normal, cast.triangle)
          && cast.instance;
    return cast;
}

void TrelWorldView::placeBrushCircle(const BrushCast &cast)
{
    TrelWorldViewPrivate &d = *_d;
    // The old outline is emptied even on a miss, so no circle stays behind at the last place the
    // brush touched.
    d._lensPolygon->clearMouseMovePoint();
    d._rayHitsModel = cast.hit;
    if (!cast.hit)
        return;
    QList<QVector3D> circle
        = TrelSurfaceToolRules::brushCircle(cast.point, cast.normal, _brushDiameter);
    d._lensPolygon->build2(circle);
    d._lensPolygon->setVisible(true);
}

void TrelWorldView::brushStep(const BrushCast &cast)
{
    TrelWorldViewPrivate &d = *_d;
    if (!cast.hit)
        return;
    // The brush texture is placed on whichever model lies under the cursor, selected or not; the
    // selection check further down limits only the marking. onBrushReleased() therefore has to
    // lower the flag on all instances.
    cast.instance->setTexMPVMatrix(cast.point, cast.normal);
    cast.instance->setBrushFlag(true);
    // A local copy, because markBrushRegion() takes the radius by reference and must not reach the
    // stored diameter. A diameter of 6 gives a radius of 3.
    float radius = _brushDiameter * 0.5f;
    if (!d._instanceManager->getSelectedInstance().contains(cast.instance))
        return;
    // The cast read the triangle code at this pixel with only this model drawn, which is
    // the read the step would make again.
    QList<int> marked, border;
    // Smoothing runs only in the dental editor and only while no face selection is pending.
    // Trimming marks the region and leaves the shape alone; in other modes nothing is marked.
    if (d._operationMode == TrelOperationMode::DentalEditor)
        markBrushRegion(cast.instance, cast.triangle, marked, border, radius, !_selectFacePending);
    else if (d._operationMode == TrelOperationMode::Trimming)
        markBrushRegion(cast.instance, cast.triangle, marked, border, radius, false);
    update();
}

void TrelWorldView::onSelectModeTranglesMoveCircle(QMouseEvent *event)
{
    placeBrushCircle(castBrush(event));
}

void TrelWorldView::drawSelectModelRecursion(QMouseEvent *event)
{
    brushStep(castBrush(event));
}

// The instance argument is ignored: the model is picked again from the pixel, so the triangle code
// and the mesh belong together. The lists and the radius are passed through to markBrushRegion().
bool TrelWorldView::getSelectTrangleFaceAndFairing(const QPoint &pos, TrelModelInstance *,
                                                   QList<int> &marked, QList<int> &border,
                                                   float &radius, bool fair)
{
    TrelModelInstance *instance = getInstanceByScreen(pos);
    if (!instance)
        return false;
    const QColor code = triangleCodeUnder(pos, instance);
    // White is the background of the code image, not a triangle. Without this test it would be
    // decoded into a very large triangle number.
    if (!code.isValid() || code.rgb() == qRgb(255, 255, 255))
        return false;
    return markBrushRegion(instance, TrelPickColor::colorToId(code), marked, border, radius, fair);
}

// Grows a region around one triangle, stores it in the mesh as marked and smooths it on request. A
// false return means that the triangle or mesh could not be used, and marked is then empty; border
// is not cleared here.
bool TrelWorldView::markBrushRegion(TrelModelInstance *instance, quint64 triangle,
                                    QList<int> &marked, QList<int> &border, float &radius,
                                    bool fair)
{
    // Triangle 0 reads back black; it is a triangle like any other and can be brushed.
    const quint64 corner = triangle * 3u;
    TrelModelData *mesh = meshOf(instance);
    marked.clear();
    if (!mesh || !mesh->getIndexArray() || !mesh->getVertexArray())
        return false;
    const QList<unsigned int> &indices = *mesh->getIndexArray();
    const QList<QVector3D> &vertices = *mesh->getVertexArray();
    // The whole triangle must lie inside the index array. With 30 entries, triangle 9 uses corners
    // 27 to 29 and passes, while triangle 10 would start at 30 and is refused. The 64-bit
    // arithmetic keeps a large code from wrapping round to a valid corner before this test.
    if (corner + 2 >= quint64(indices.size()))
        return false;
    const int c = int(corner);
    const unsigned int a = indices[c], b = indices[c + 1], e = indices[c + 2];
    const unsigned int count = unsigned(vertices.size());
    // The vertex numbers come from the mesh and are checked as well, since the centroid reads all
    // three vertices.
    if (a >= count || b >= count || e >= count)
        return false;
    // Growth is measured from the middle of the triangle rather than the exact hit point, so each
    // hit inside one triangle gives the same region for the same radius.
    const QVector3D centroid = (vertices[int(a)] + vertices[int(b)] + vertices[int(e)]) / 3.0f;
    int counter = 0;
    Variable_range(mesh, centroid, unsigned(c), marked, border, counter, radius);
    mesh->setFairingCenter(c);
    // The marks are stored before smoothing, which works on the same marked and border lists.
    mesh->setSelectFaceIndexs(marked, false);
    if (fair)
        mesh->surfaceFairingLoop(1, marked, border, _levelInTriangle, radius);
    return true;
}

// A thin step to growRegion(), which needs the half-edge array to walk from triangle to neighbour.
// Without that array or the vertices both lists stay as they were. The unnamed counter is not
// touched.
void TrelWorldView::Variable_range(TrelModelData *data, QVector3D centre, unsigned int halfEdge,
                                   QList<int> &marked, QList<int> &border, int &, float &radius)
{
    if (!data || !data->getHalfEdgeArray() || !data->getVertexArray())
        return;
    TrelSurfaceToolRules::growRegion(*data->getVertexArray(), *data->getHalfEdgeArray(), centre,
                                     halfEdge, radius, marked, border);
}

void TrelWorldView::endBumpStroke()
{
    // The flag pairs the closing call with a stroke that was really opened, so calling this twice,
    // or with no stroke, does not close someone else's model edit.
    if (!_bumpStrokeOpen)
        return;
    _bumpStrokeOpen = false;
    _d->_instanceManager->endModelEdit();
}

void TrelWorldView::onBrushReleased()
{
    // Goes through all instances and not just the selected ones, because brushStep() raises the
    // flag on any model the brush hits.
    for (TrelModelInstance *instance : _d->_instanceManager->getAllInstances())
        instance->setBrushFlag(false);
    onLensModeRelease();
}

void TrelWorldView::onLensModeRelease()
{
    _d->_lensPolygon->setVisible(false);
    _d->_lensPolygon->clearMouseMovePoint();
    update();
}

void TrelWorldView::OnLevelModelInTriangle(float level)
{
    // Takes effect at the next smoothing step, where markBrushRegion() hands it to
    // surfaceFairingLoop(); marks already made are not reworked.
    _levelInTriangle = level;
    qCDebug(lcTrelView) << "OnLevelModelInTriangle" << level;
}

// --- lasso -----------------------------------------------------------------------------------

void TrelWorldView::onSelectModeTranglesDragged(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    TrelDragPolygon &lasso = *d._dragPolygon;
    // An empty point list means the first move of a lasso. The projection, the window rectangle
    // and the press position are taken once here, and later moves only add end points.
    if (lasso.mousePoints().isEmpty()) {
        lasso.setProjectMatrix(d._projectionMatrix);
        lasso.setWindowRect(QRect(0, 0, width(), height()));
        lasso.setMouseStartPoint(d._pressPos);
    }
    // The first move counts too: the outline would otherwise cut its first corner.
    lasso.setMouseEndPoint(roundedPosition(event->position()));
    lasso.build();
    lasso.setVisible(true);
}

void TrelWorldView::onSelectModeTranglesDraggedRelease(QMouseEvent *)
{
    TrelDragPolygon &lasso = *_d->_dragPolygon;
    lasso.setVisible(false);
    // The mask is requested at the size of the view, because drawSelectModel() refuses a mask of
    // any other size.
    QImage mask = TrelSurfaceToolRules::lassoMask(lasso.mousePoints(), size());
    drawSelectModel(mask);
    update();
}

void TrelWorldView::drawSelectModel(QImage &img)
{
    if (img.size() != size()) {
        qWarning("TrelWorldView: a selection mask of %dx%d does not fit the view", img.width(),
                 img.height());
        return;
    }
    // The mask counts rows from the top, the window matrix from the bottom.
    QImage windowRows = img.mirrored(false, true);
    // Maps the tray's world space to window pixels. Multiplied on the right by each model's own
    // matrix it takes local vertices first to the world and then to the window, so one mask serves
    // models with different placements.
    const QMatrix4x4 window = obtainWorldViewTrayMVPWMatrix();
    for (TrelModelInstance *instance : _d->_instanceManager->getSelectedInstance()) {
        if (TrelModelData *mesh = meshOf(instance))
            mesh->calcSelectedVertics(window * localToWorld(*instance), windowRows);
    }
}

// Marks by triangle codes instead of vertex positions: the last selected model is drawn in code
// colours, and each code under the mask names a triangle. It ends without marking when the mask or
// the code image is null, nothing is selected or the model has no mesh.
void TrelWorldView::drawSelectModel()
{
    // The outline never renders a mask of its own, so there is nothing to mark by.
    const QImage mask = _d->_dragPolygon->getFboImage();
    if (mask.isNull())
        return;
    const QList<TrelModelInstance *> selected = _d->_instanceManager->getSelectedInstance();
    if (selected.isEmpty())
        return;
    QImage codes;
    saveFboImg(codes, selected.last());
    TrelModelData *mesh = meshOf(selected.last());
    // Both images are read at the same x and y below, so their sizes must be equal.
    if (codes.isNull() || !mesh || codes.size() != mask.size())
        return;
    QSet<unsigned int> corners;
    for (int y = 0; y < codes.height(); ++y)
        for (int x = 0; x < codes.width(); ++x) {
            // Skips pixels outside the outline, where the mask has alpha 0, and pixels showing
            // only background.
            if (qAlpha(mask.pixel(x, y)) == 0 || codes.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            // Code 4 stands for the corners 12, 13 and 14. A triangle usually covers many pixels,
            // and the set keeps each corner once.
            const unsigned int k = TrelPickColor::colorToId(QColor(codes.pixel(x, y)));
            corners << 3 * k << 3 * k + 1 << 3 * k + 2;
        }
    mesh->setPickedFaceArrayFromSelect(corners);
}

// --- unmarking and deleting ------------------------------------------------------------------

void TrelWorldView::unSelectModelTrangleFace(int type)
{
    TrelModelInstanceManager &manager = *_d->_instanceManager;
    // Type 0 clears the marks of the selected models; any other value clears those of all models.
    const QList<TrelModelInstance *> instances
        = type == 0 ? manager.getSelectedInstance() : manager.getAllInstances();
    for (TrelModelInstance *instance : instances)
        if (TrelModelData *mesh = meshOf(instance))
            mesh->unSelectedVertics();
    update();
}

void TrelWorldView::deleteSelectModelTrangleFace()
{
    TrelModelInstanceManager &manager = *_d->_instanceManager;
    const QList<TrelModelInstance *> selected = manager.getSelectedInstance();
    // The selection is copied first, so the edit, the loop and the signal below all work on the
    // same list even if the manager's selection changes meanwhile.
    manager.beginModelEdit(selected);
    for (TrelModelInstance *instance : selected) {
        TrelModelData *mesh = meshOf(instance);
        // Only a mesh whose deletion reports success is marked as needing repair, though the
        // signal afterwards carries the whole selection.
        if (mesh && mesh->deleteAdgesRetopo())
            trelMarkRepairNeed(*instance);
    }
    manager.endModelEdit();
    if (!selected.isEmpty())
        emit refreshNeedRepair(selected);
    update();
}

void TrelWorldView::OnRepairModelWithHole()
{
    const QList<TrelModelInstance *> selected = _d->_instanceManager->getSelectedInstance();
    // _holeFillRunning refuses a second fill while one is under way, which also keeps each
    // beginModelEdit matched by the one endModelEdit in onHoleFillFinished().
    if (selected.isEmpty() || !_selectFacePending || _holeFillRunning)
        return;
    // The cut and the fill are one step, closed when the fill has been written back.
    _d->_instanceManager->beginModelEdit({selected.first()});
    // Cuts the marked faces out of each selected model, while the fill below is given only the
    // first one. Its own begin and end lie inside the edit just opened.
    deleteSelectModelTrangleFace();
    // On a scan of some 300 000 triangles the fill takes seconds: off the GUI thread, with
    // the worker's progress, and no second fill until it is done.
    if (!_holeFillThread) {
        // The worker has no parent, because Qt refuses to move an object with a parent to another
        // thread. Its deletion is tied to the thread's finished signal instead.
        _holeFillWorker = new TrelModelDataToOffFormat;
        _holeFillWorker->setModelInstanceManager(_d->_instanceManager);
        _holeFillThread = new QThread(this);
        _holeFillWorker->moveToThread(_holeFillThread);
        connect(_holeFillThread, &QThread::finished, _holeFillWorker, &QObject::deleteLater);
        // The view lives in the GUI thread and the worker in its own, so Qt queues these signals
        // and the slots run in the GUI thread.
        connect(_holeFillWorker, &TrelModelDataToOffFormat::repairFinish, this,
                &TrelWorldView::onHoleFillFinished);
        connect(_holeFillWorker, &TrelModelDataToOffFormat::repairLeftDefects, this,
                &TrelWorldView::holeFillLeftDefects);
        _holeFillThread->start();
    }
    // Raised before the call is queued, so there is no gap in which a second request could pass
    // the check at the top.
    _holeFillRunning = true;
    TrelModelDataToOffFormat *worker = _holeFillWorker;
    TrelModelInstance *instance = selected.first();
    // With the worker as context object and a queued connection, the lambda runs in the worker's
    // thread. The pointers are captured by value, since these locals are gone by then.
    QMetaObject::invokeMethod(
        worker, [worker, instance] { worker->triangulateRefineAndFairHole(instance); },
        Qt::QueuedConnection);
    update();
}

void TrelWorldView::onHoleFillFinished()
{
    // Ends the edit only if a fill was started here, so a stray finish signal cannot close another
    // one.
    if (_holeFillRunning)
        _d->_instanceManager->endModelEdit();
    _holeFillRunning = false;
    update();
}

// --- three-point area ------------------------------------------------------------------------

void TrelWorldView::selectAreaFromInstance(TrelModelData *, int, QVector3D, float) {}

// Marks the triangles around vertices that lie just behind the plane of three picked points and
// within the triangle they span. indexlist receives three corners for each triangle found.
void TrelWorldView::calcThreePointSelectArea(QList<int> &indexlist, TrelModelData *data,
                                             QMatrix4x4 invertmat)
{
    TrelGumLineManager &lines = *_d->_gumLineManager;
    if (lines.m_pickedPoints.size() != 3 || lines.m_pickedNormals.size() < 3 || !data)
        return;
    const QList<TrelModelInstance *> selected = _d->_instanceManager->getSelectedInstance();
    if (selected.isEmpty())
        return;
    QVector3D p[3];
    QVector3D mean;
    for (int i = 0; i < 3; ++i) {
        p[i] = invertmat.map(lines.m_pickedPoints.at(i));
        // mapVector() leaves out the translation, which must not affect a direction. Each normal
        // is brought to unit length before summing, so the three weigh the same in the mean.
        mean += invertmat.mapVector(lines.m_pickedNormals.at(i)).normalized();
    }
    mean.normalize();
    QVector3D np = QVector3D::normal(p[0], p[1], p[2]);
    // The cross product depends on the order of picking. Points picked the other way round may
    // give (0, 0, -1) where the surface normals average (0, 0, 1); their dot product is -1, so np
    // is flipped to face out of the surface.
    if (QVector3D::dotProduct(np, mean) < 0)
        np = -np;
    TrelModelWorldCoordVisitor world;
    selected.first()->accept(world);
    if (!world.vertices || !world.indices)
        return;
    const QList<QVector3D> &v = *world.vertices;
    const QList<unsigned int> &idx = *world.indices;
    // Each vertex's ring: the triangles whose first corner names it.
    QList<QList<int>> ring(v.size());
    // A triangle is listed by its first corner under each of its vertices: the one at corners 6, 7
    // and 8 adds a 6 to three rings. A vertex number outside the array is skipped.
    for (qsizetype c = 0; c + 2 < idx.size(); c += 3)
        for (int k = 0; k < 3; ++k)
            if (idx[c + k] < unsigned(v.size()))
                ring[int(idx[c + k])].append(int(c));
    for (int i = 0; i < v.size(); ++i) {
        QVector3D n;
        for (int c : std::as_const(ring[i]))
            if (idx[c] < unsigned(v.size()) && idx[c + 1] < unsigned(v.size())
                && idx[c + 2] < unsigned(v.size()))
                n += QVector3D::normal(v[int(idx[c])], v[int(idx[c + 1])], v[int(idx[c + 2])]);
        n.normalize();
        // Drops vertices whose summed normal faces away from the picked side, such as those on the
        // far wall of the model. A vertex without triangles has a zero normal and drops out here
        // too.
        if (QVector3D::dotProduct(np, n) <= 0)
            continue;
        const float dist = QVector3D::dotProduct(np, v[i] - p[0]);
        const QVector3D q = v[i] + dist * np;
        // Keeps a layer less than 5 units deep behind the plane: a distance of -2 stays, while -6
        // and 1 are dropped, and so is a vertex exactly on the plane.
        if (!(dist > -5.0f && dist < 0.0f))
            continue;
        const QVector3D a = p[1] - p[0], b = p[2] - p[0], w = q - p[0];
        const float aa = QVector3D::dotProduct(a, a), ab = QVector3D::dotProduct(a, b),
                    bb = QVector3D::dotProduct(b, b), wa = QVector3D::dotProduct(w, a),
                    wb = QVector3D::dotProduct(w, b);
        // Solves w = s * a + t * b. With a = (4, 0, 0), b = (0, 4, 0) and w = (1, 2, 0), den is
        // 256, s is 64 / 256 = 0.25 and t is 128 / 256 = 0.5; the sum of 0.75 lies inside the
        // triangle. A den of zero means the picked points span no area.
        const float den = aa * bb - ab * ab;
        if (den == 0.0f)
            continue;
        const float s = (bb * wa - ab * wb) / den, t = (aa * wb - ab * wa) / den;
        if (s < 0 || t < 0 || s + t > 1)
            continue;
        // Takes the full ring of an accepted vertex, so a triangle with two accepted vertices
        // enters the list twice.
        for (int c : std::as_const(ring[i]))
            indexlist << c << c + 1 << c + 2;
    }
    data->setSelectFaceIndexs(indexlist, true);
}

void TrelWorldView::onSelectTriangleArea(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    makeCurrent();
    d._pickedInstance = getInstanceByScreen(roundedPosition(event->position()));
    TrelGumLineManager &lines = *d._gumLineManager;
    const QList<TrelModelInstance *> selected = d._instanceManager->getSelectedInstance();
    // A click beside the models or on one that is not selected adds no point.
    if (!d._pickedInstance || !selected.contains(d._pickedInstance))
        return;
    if (lines.m_pickedPoints.size() <= 2 && d._hoveredModelData) {
        // A negative hover triangle is raised to 0 first, as converting it to unsigned would give
        // a huge number.
        lines.onAddPoint2GL(d._hoveredModelData, d._hoverPoint, d._hoverNormal,
                            unsigned(std::max(d._hoverTriangle, 0)), context(), false);
        dotSelectPointInSelectedGumLine(event);
    }
    // The count is read again after the add, so the third click marks the area at once.
    if (lines.m_pickedPoints.size() == 3) {
        QMatrix4x4 back;
        selected.first()->computeWorldToLocalMatrix(back);
        QList<int> corners;
        calcThreePointSelectArea(corners, meshOf(selected.first()), back);
    }
}
