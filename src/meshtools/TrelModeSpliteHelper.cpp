/*
 * Cuts models with one plane and hands the pieces to the scene. Slots and setters change the
 * plane, attitude, keep mask and model list under m_mutex, and syncPreview copies the plane's
 * state to the preview node on the GUI thread. A cut runs on the calling thread: the worker gives
 * the sources, executeSplit cuts one model, cutAll gathers the pieces or drops them all, and
 * handOver delivers them. spliteFixHeight and UnionSplite set the cut height and mask themselves,
 * and UnionSplite can go on to add a base with a label.
 */
#include "meshtools/TrelModeSpliteHelper.h"

#include "meshtools/TrelBoolModel.h"
#include "meshtools/TrelMeshJobProgress.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include <bitset>
#include <cmath>

namespace {

// The plane lies on a face of the models' box when it is this close to it.
constexpr float faceTolerance = 0.0001f;

bool onBoxFace(float value, float lowest, float highest)
{
    return std::abs(value - highest) < faceTolerance || std::abs(value - lowest) < faceTolerance;
}

// The chain's cuts sit this far above the wall thickness.
float fixedCutHeight(float thickness)
{
    // An absolute z for the plane, not an offset from the model's bottom: a thickness of 2 cuts at
    // z = 2.2.
    return float(double(thickness) + 0.2);
}

bool onGuiThreadForSplit()
{
    // Without an application object any thread counts as the GUI thread, so callers run their work
    // directly instead of queueing it to a null receiver.
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

const char *const TrelModeSpliteHelper::labelText = "TREL-DENTAL";

TrelModeSpliteHelper *TrelModeSpliteHelper::GetInstance()
{
    // Never destroyed: it lives until the process ends, on a thread that ends before.
    static TrelModeSpliteHelper *helper = new TrelModeSpliteHelper;
    // The first call creates the helper, so it belongs to that caller's thread until it is moved.
    return helper;
}

TrelModeSpliteHelper::TrelModeSpliteHelper()
    : m_caption(tr("Splitting Model..."))
{
    TrelModelDataToOffFormat::registerMetaTypes();
    m_worker = new TrelModelDataToOffFormat;
    // A child: it moves with the helper and runs synchronously on the helper's thread.
    m_worker->setParent(this);
    // Direct connections pass the worker's signals on inside its own emit, in the emitting thread,
    // so no event loop has to run for them to get out.
    connect(m_worker, &TrelModelDataToOffFormat::BoolOperateModelFinished, this,
            &TrelModeSpliteHelper::BoolOperateModelFinished, Qt::DirectConnection);
    connect(m_worker, &TrelModelDataToOffFormat::BoolOperateModelReplacing, this,
            &TrelModeSpliteHelper::BoolOperateModelReplacing, Qt::DirectConnection);
    setUnionSourcesForTest(nullptr, nullptr);
}

TrelModeSpliteHelper::~TrelModeSpliteHelper() = default;

void TrelModeSpliteHelper::setSpliteWidget(QObject *panel, TrelSpliteDepthRange *range)
{
    // The panel guards the range: postDepthRange uses it as the context of its call, so the range
    // must live as long as the panel does.
    QMutexLocker lock(&m_mutex);
    m_panel = panel;
    m_depthRange = range;
}

void TrelModeSpliteHelper::setWorldView(TrelWorldView *view)
{
    QMutexLocker lock(&m_mutex);
    m_worldView = view;
}

void TrelModeSpliteHelper::setModelInstanceManager(TrelModelInstanceManager *manager)
{
    m_manager = manager;
    m_worker->setModelInstanceManager(manager);
}

void TrelModeSpliteHelper::returnTo(QThread *home)
{
    m_worker->bringHelperHome(this, home);
}

void TrelModeSpliteHelper::cancel()
{
    m_worker->cancel();
}

void TrelModeSpliteHelper::clearCancel()
{
    m_worker->clearCancel();
}

TrelModelInstanceManager *TrelModeSpliteHelper::manager() const
{
    return m_manager ? m_manager : TrelModelInstanceManager::getInstance();
}

void TrelModeSpliteHelper::setUnionSourcesForTest(BaseSource base, LabelSource label)
{
    // Null gives the worker's own sources back.
    m_baseSource = base ? std::move(base) : BaseSource([this](TrelModelInstance *instance) {
        return m_worker->createHexagonalInstace2(instance, 1.99f, 1, 1);
    });
    m_labelSource = label ? std::move(label) : LabelSource([this](const QString &text) {
        return QSharedPointer<TrelModelData>(m_worker->createStlQrCode(text));
    });
}

QSharedPointer<TrelNode> TrelModeSpliteHelper::previewNode() const
{
    return m_planeData.transform();
}

QVector3D TrelModeSpliteHelper::planePoint() const
{
    QMutexLocker lock(&m_mutex);
    return m_planePoint;
}

QVector3D TrelModeSpliteHelper::planeNormal() const
{
    QMutexLocker lock(&m_mutex);
    return m_planeNormal;
}

QQuaternion TrelModeSpliteHelper::previewAttitude() const
{
    QMutexLocker lock(&m_mutex);
    return m_attitude;
}

QVector3D TrelModeSpliteHelper::previewScale() const
{
    QMutexLocker lock(&m_mutex);
    return m_previewScale;
}

bool TrelModeSpliteHelper::isPreviewVisible() const
{
    QMutexLocker lock(&m_mutex);
    return m_previewVisible;
}

int TrelModeSpliteHelper::keepMask() const
{
    QMutexLocker lock(&m_mutex);
    return m_keepMask;
}

QList<TrelModelInstance *> TrelModeSpliteHelper::instances() const
{
    QMutexLocker lock(&m_mutex);
    return m_instances;
}

void TrelModeSpliteHelper::retranslateUi()
{
    QMutexLocker lock(&m_mutex);
    m_caption = tr("Splitting Model...");
}

// ---- the preview ------------------------------------------------------------------

void TrelModeSpliteHelper::syncPreview()
{
    // applyPreview takes m_mutex itself, so callers release it before coming here. It reads the
    // state when it runs, so several queued calls show the newest plane, not the one at the time
    // of each call.
    if (onGuiThreadForSplit()) {
        applyPreview();
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { applyPreview(); }, Qt::QueuedConnection);
}

void TrelModeSpliteHelper::applyPreview()
{
    QMutexLocker lock(&m_mutex);
    m_planeData.SetPosition(m_planePoint);
    m_planeData.SetScale(m_previewScale);
    m_planeData.setAttitude(m_attitude);
    m_planeData.SetModeVisible(m_previewVisible);
}

void TrelModeSpliteHelper::setPreviewVisibleLocked(bool visible)
{
    m_previewVisible = visible;
}

void TrelModeSpliteHelper::postDepthRange(const TrelBoundingBoxf &box)
{
    QPointer<QObject> panel;
    TrelSpliteDepthRange *range = nullptr;
    {
        // The pointers are copied under the lock and used after it, so that a panel calling back
        // into the helper can take the lock.
        QMutexLocker lock(&m_mutex);
        panel = m_panel;
        range = m_depthRange;
    }
    if (!panel || !range)
        return;
    // The panel gets a height, not the limits: a box from z 2 to 12 gives the range 0 to 10, an
    // invalid box 0 to 0.
    const float height = box.valid() ? box.zMax() - box.zMin() : 0.f;
    // Dropped with the panel when it is gone before the call arrives.
    QMetaObject::invokeMethod(
        panel, [range, height] { range->setDepthRange(0, height); },
        onGuiThreadForSplit() ? Qt::DirectConnection : Qt::QueuedConnection);
}

TrelBoundingBoxf
TrelModeSpliteHelper::boxOfLocked(const QList<TrelModelInstance *> &instances) const
{
    // The caller holds m_mutex. Null instances and invalid boxes are skipped, so with none left
    // the result is the default-constructed box.
    TrelBoundingBoxf box;
    for (TrelModelInstance *instance : instances) {
        if (!instance)
            continue;
        const TrelBoundingBoxf own = instance->getBoundingBox();
        if (own.valid())
            box.expandBy(own);
    }
    return box;
}

TrelBoundingBoxf TrelModeSpliteHelper::getCurrentInstancesBoundingBox() const
{
    QMutexLocker lock(&m_mutex);
    return boxOfLocked(m_instances);
}

// ---- placement --------------------------------------------------------------------

void TrelModeSpliteHelper::SetInstance(QList<TrelModelInstance *> instances)
{
    TrelBoundingBoxf box;
    {
        QMutexLocker lock(&m_mutex);
        m_instances = instances;
        box = boxOfLocked(m_instances);
    }
    postDepthRange(box);
}

void TrelModeSpliteHelper::SetPosition(QVector3D &position)
{
    {
        QMutexLocker lock(&m_mutex);
        m_planePoint = position;
    }
    syncPreview();
    emit sig_update();
}

void TrelModeSpliteHelper::SetScale(QVector3D &scale)
{
    {
        QMutexLocker lock(&m_mutex);
        m_previewScale = scale;
    }
    syncPreview();
    emit sig_update();
}

void TrelModeSpliteHelper::SetDepth(float depth)
{
    QMutexLocker lock(&m_mutex);
    if (m_instances.isEmpty())
        return;
    // The depth counts from the bottom of the box: with z from 2 to 12, a depth of 3 puts the
    // plane at 5 and a depth of 11 is ignored.
    const TrelBoundingBoxf box = boxOfLocked(m_instances);
    if (box.valid() && depth <= box.zMax() - box.zMin())
        m_planePoint.setZ(box.zMin() + depth);
}

void TrelModeSpliteHelper::setRotate(QVector3D normal)
{
    {
        QMutexLocker lock(&m_mutex);
        const QQuaternion rotation = QQuaternion::rotationTo(m_planeNormal, normal);
        m_attitude = rotation * m_attitude;
        m_planeNormal = normal;
    }
    syncPreview();
    emit sig_update();
}

// Axis 0 resets the angles and the attitude; 1, 2 and 3 take the angle as a total for that axis,
// of which only the change is applied. With 30 stored for X, a call with 45 turns the plane 15
// degrees more about the fixed X axis, after the turns already made. Another axis number adds no
// turn.
void TrelModeSpliteHelper::setRotate(int axis, float angle)
{
    {
        QMutexLocker lock(&m_mutex);
        if (axis == 0) {
            m_angleX = m_angleY = m_angleZ = 0;
            m_attitude = QQuaternion();
        } else {
            float *stored = nullptr;
            QVector3D around;
            switch (axis) {
            case 1:
                stored = &m_angleX, around = QVector3D(1, 0, 0);
                break;
            case 2:
                stored = &m_angleY, around = QVector3D(0, 1, 0);
                break;
            case 3:
                stored = &m_angleZ, around = QVector3D(0, 0, 1);
                break;
            default:
                break;
            }
            QQuaternion rotation;
            // A NaN on either side is never equal, so it counts as a new angle.
            if (stored && !(angle == *stored)) {
                rotation = QQuaternion::fromAxisAndAngle(around, angle - *stored);
                *stored = angle;
            }
            m_attitude = rotation * m_attitude;
        }
        // The normal is derived from the attitude anew, with (0, 0, -1) as the unturned direction,
        // so that the cut and the previewed plane agree.
        m_planeNormal = m_attitude.rotatedVector(QVector3D(0, 0, -1));
    }
    syncPreview();
    emit sig_update();
}

void TrelModeSpliteHelper::SetSplitePlaneVisible(bool show, TrelBoundingBoxf box)
{
    {
        QMutexLocker lock(&m_mutex);
        setPreviewVisibleLocked(show);
        // Checked once for a movePlane, which sets m_fitPending: a plane lying on a face of the
        // box is hidden. With a box from z 0 to 10, moving the depth to 0 or 10 hides it, and
        // slot_splitBtn_clicked then does nothing.
        if (show && !m_instances.isEmpty() && m_worldView && m_fitPending) {
            if (onBoxFace(m_planePoint.z(), box.zMin(), box.zMax())
                || onBoxFace(m_planePoint.x(), box.xMin(), box.xMax())
                || onBoxFace(m_planePoint.y(), box.yMin(), box.yMax()))
                setPreviewVisibleLocked(false);
            m_fitPending = false;
        }
    }
    syncPreview();
}

void TrelModeSpliteHelper::viewShowAfterSplite(bool)
{
    hidePlane();
}

void TrelModeSpliteHelper::hidePlane()
{
    {
        QMutexLocker lock(&m_mutex);
        setPreviewVisibleLocked(false);
    }
    syncPreview();
}

void TrelModeSpliteHelper::movePlane(Move move, float value)
{
    TrelBoundingBoxf box;
    {
        QMutexLocker lock(&m_mutex);
        if (m_instances.isEmpty())
            return;
        box = boxOfLocked(m_instances);
        switch (move) {
        case Move::Depth:
            // The value is an absolute height here, unlike in SetDepth, and x and y go back to the
            // middle of the box; the X and Y moves change one coordinate and keep the rest.
            m_planePoint = QVector3D(box.center().x(), box.center().y(), value);
            break;
        case Move::X:
            m_planePoint.setX(value);
            break;
        case Move::Y:
            m_planePoint.setY(value);
            break;
        }
        m_fitPending = true;
    }
    SetSplitePlaneVisible(true, box);
    emit sig_update();
}

// ---- the panel's slots ------------------------------------------------------------

void TrelModeSpliteHelper::slot_attadio_changed(int axis, float angle)
{
    setRotate(axis, angle);
}

void TrelModeSpliteHelper::slot_depth_changed(float depth)
{
    movePlane(Move::Depth, depth);
}

void TrelModeSpliteHelper::slot_x_changed(float x)
{
    movePlane(Move::X, x);
}

void TrelModeSpliteHelper::slot_y_changed(float y)
{
    movePlane(Move::Y, y);
}

void TrelModeSpliteHelper::slot_top_checkbox_stateChanged(bool checked)
{
    // The mask is a sum: 1 for the bottom part, 2 for the top, 3 for both. The range tests make a
    // repeated state count once: checked at 3 adds nothing, while unchecked at 3 leaves 1.
    QMutexLocker lock(&m_mutex);
    if (checked && m_keepMask <= 1)
        m_keepMask += 2;
    else if (!checked && m_keepMask >= 2)
        m_keepMask -= 2;
}

void TrelModeSpliteHelper::slot_bottom_checkbox_stateChanged(bool checked)
{
    QMutexLocker lock(&m_mutex);
    const bool lowerKept = m_keepMask == 1 || m_keepMask == 3;
    if (checked && !lowerKept)
        m_keepMask += 1;
    else if (!checked && lowerKept)
        m_keepMask -= 1;
}

void TrelModeSpliteHelper::slot_splitBtn_clicked()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_instances.isEmpty() || !m_previewVisible)
            return;
    }
    Splite();
}

void TrelModeSpliteHelper::setInitRotate()
{
    {
        QMutexLocker lock(&m_mutex);
        m_attitude = QQuaternion();
    }
    syncPreview();
}

void TrelModeSpliteHelper::slot_init()
{
    {
        QMutexLocker lock(&m_mutex);
        m_attitude = QQuaternion();
        m_planeNormal = QVector3D(0, 0, -1);
    }
    syncPreview();
}

// ---- cutting ----------------------------------------------------------------------

QList<QSharedPointer<TrelModelData>> TrelModeSpliteHelper::executeSplit(TrelModelInstance *instance)
{
    // Gives the pieces of one model, or an empty list when the worker has no valid mesh for it or
    // the plane leaves nothing on the kept side. The cut works on a world-space copy, so the plane
    // needs no conversion.
    QList<QSharedPointer<TrelModelData>> kept;
    const QList<TrelModelDataToOffFormat::Source> sources = m_worker->takeSources({instance});
    const TrelModelDataToOffFormat::Source source = sources.value(0);
    if (source.valid && source.mesh && source.mesh->getVertexArray()
        && source.mesh->getIndexArray()) {
        // The model's mesh in world coordinates, wound outward again when mirrored.
        auto world = QSharedPointer<TrelModelData>::create();
        auto vertices = QSharedPointer<QList<QVector3D>>::create();
        vertices->reserve(source.mesh->getVertexArray()->size());
        for (const QVector3D &v : *source.mesh->getVertexArray())
            *vertices << source.toWorld.map(v);
        auto indices = QSharedPointer<QList<unsigned int>>::create(*source.mesh->getIndexArray());
        // An odd number of mirrored axes turns the triangles inside out: a mirror value of 4 has
        // one bit set, so 0, 1, 2 becomes 0, 2, 1, while 5 has two and is left alone. The first
        // write detaches the implicitly shared list from the source's.
        if (std::bitset<3>(unsigned(source.mirror) & 7u).count() % 2 == 1)
            for (qsizetype t = 0; t + 2 < indices->size(); t += 3)
                std::swap((*indices)[t + 1], (*indices)[t + 2]);
        world->setVertexArray(vertices);
        world->setIndiceArray(indices);

        QVector3D normal, point;
        int mask = 0;
        {
            // The three values are read under one lock, which is released before the cut so that
            // the panel need not wait while it runs.
            QMutexLocker lock(&m_mutex);
            normal = m_planeNormal;
            point = m_planePoint;
            mask = m_keepMask;
        }
        const bool repair = !source.removeIntersectingFaces && source.needRepair && source.labeled;
        // Copies: the cut negates the normal it is given.
        for (const QSharedPointer<TrelModelData> &part :
             m_worker->QieFen(normal, point, *world, mask, repair))
            // An empty part (the plane missed that side) never stands in for a model.
            if (part && part->getIndexArray() && !part->getIndexArray()->isEmpty())
                kept << part;
    }
    // Reached on success and failure alike. cutAll can still go on to its next model, as no step
    // here tests the preview.
    hidePlane();
    return kept;
}

bool TrelModeSpliteHelper::cutAll(const QList<TrelModelInstance *> &instances,
                                  QList<QSharedPointer<TrelModelData>> &parts,
                                  QList<TrelModelInstance *> &cut)
{
    // All or nothing: when the second of three models gives no piece, the third is not tried, both
    // lists end empty and nothing has been handed over. parts can be longer than cut, since a
    // model with both sides kept can give two pieces.
    parts.clear();
    cut.clear();
    for (TrelModelInstance *instance : instances) {
        const QList<QSharedPointer<TrelModelData>> pieces = executeSplit(instance);
        if (pieces.isEmpty()) {
            // Nothing of this run is kept for a later one.
            parts.clear();
            cut.clear();
            return false;
        }
        parts << pieces;
        cut << instance;
    }
    return !cut.isEmpty();
}

QString TrelModeSpliteHelper::sourceNameOf(TrelModelInstance *instance, bool entryPath) const
{
    const TrelModelDataToOffFormat::Source source = m_worker->takeSources({instance}).value(0);
    return entryPath ? source.entryPath : source.name;
}

QList<TrelModelInstance *> TrelModeSpliteHelper::handOver(
    const QList<QSharedPointer<TrelModelData>> &parts, const QVector3D &position,
    const QStringList &names, const QList<TrelModelInstance *> &replaced, bool removeIntersecting,
    const std::function<void(const QList<TrelModelInstance *> &)> &beforeAnnounce)
{
    TrelModelDataToOffFormat::Placement placement;
    placement.removeIntersectingFaces = removeIntersecting;
    placement.position = position;
    placement.names = names;
    placement.labeled = false;
    // No turn and unit scale: cut pieces already carry the model's own transform in their
    // vertices, and applying it again would turn and scale them twice.
    placement.attitude = QQuaternion(1, 0, 0, 0);
    placement.scale = QVector3D(1, 1, 1);
    return m_worker->deliverResults(parts, placement, replaced, beforeAnnounce);
}

void TrelModeSpliteHelper::failRun()
{
    hidePlane();
    // spliteFinish(true) goes out on failure as well, so its argument does not tell success; the
    // cannotSplit that follows marks the failure.
    emit spliteFinish(true);
    emit cannotSplit();
}

void TrelModeSpliteHelper::Splite()
{
    QString caption;
    QList<TrelModelInstance *> instances;
    {
        QMutexLocker lock(&m_mutex);
        caption = m_caption;
        instances = m_instances;
    }
    TrelMeshJobProgress progress(caption, 5);
    progress.report(1);
    // Run on each path out, so the next cut needs a new SetInstance.
    const auto clearList = [this] {
        QMutexLocker lock(&m_mutex);
        m_instances.clear();
    };
    if (instances.isEmpty()) {
        emit spliteFinish(true);
        emit cannotSplit();
        clearList();
        return;
    }
    // Read before the cut, since handOver puts the pieces in the models' place. The first model's
    // position is used here, whereas spliteFixHeight takes the last one's.
    const QList<TrelModelDataToOffFormat::Source> sources = m_worker->takeSources(instances);
    const QVector3D position = sources.value(0).position;
    QStringList names;
    for (const TrelModelDataToOffFormat::Source &source : sources)
        names << source.entryPath;
    QList<QSharedPointer<TrelModelData>> parts;
    QList<TrelModelInstance *> cut;
    if (!cutAll(instances, parts, cut)) {
        failRun();
    } else {
        progress.report(2);
        handOver(parts, position, names, cut);
        emit spliteFinish(true);
    }
    progress.report(5);
    clearList();
}

// Cuts with a level plane just above the thickness and keeps only the bottom part. An empty list
// returns before the plane, mask and attitude are touched.
void TrelModeSpliteHelper::spliteFixHeight(QList<TrelModelInstance *> inses, float thickness)
{
    if (inses.isEmpty()) {
        emit spliteFinish(true);
        emit cannotSplit();
        return;
    }
    const QList<TrelModelDataToOffFormat::Source> sources = m_worker->takeSources(inses);
    TrelBoundingBoxf box;
    {
        QMutexLocker lock(&m_mutex);
        m_attitude = QQuaternion();
        m_planeNormal = QVector3D(0, 0, -1);
        m_instances = inses;
        box = boxOfLocked(m_instances);
        m_keepMask = 1;
        const QVector3D first = sources.value(0).position;
        m_planePoint = QVector3D(first.x(), first.y(), fixedCutHeight(thickness));
        m_previewScale = QVector3D(1920, 1200, 1);
    }
    postDepthRange(box);
    syncPreview();
    TrelMeshJobProgress progress(QStringLiteral("Splitting Model"), 5);
    progress.report(1);
    // The models' place on the tray: the last one's position.
    QVector3D position;
    QStringList names;
    for (const TrelModelDataToOffFormat::Source &source : sources) {
        position = source.position;
        names << source.name;
    }
    QList<QSharedPointer<TrelModelData>> parts;
    QList<TrelModelInstance *> cut;
    // The mask has to stay 1 until cutAll is through, because executeSplit reads it for each
    // model; afterwards it becomes 3, whatever it was before.
    const bool ok = cutAll(inses, parts, cut);
    {
        QMutexLocker lock(&m_mutex);
        m_keepMask = 3;
    }
    if (!ok) {
        failRun();
    } else {
        progress.report(2);
        handOver(parts, position, names, cut);
        emit spliteFinish(true);
    }
    progress.report(5);
    QMutexLocker lock(&m_mutex);
    m_instances.clear();
}

void TrelModeSpliteHelper::orientPiece(TrelModelInstance *piece, const QList<QVector3D> &points)
{
    if (points.size() < 3) {
        qWarning() << "UnionSplite: three reference points are needed to turn the piece, got"
                   << points.size();
        return;
    }
    // The first and third points are taken into the piece's local frame so that they can be found
    // again after the turn.
    QMatrix4x4 toLocal;
    piece->computeWorldToLocalMatrix(toLocal);
    const QVector3D a = toLocal.map(points.at(0));
    const QVector3D c = toLocal.map(points.at(2));
    // The first edge, flattened to the tray, is turned onto +X. With the piece at the origin,
    // points (0, 5, 0), (0, 0, 0) and (3, 0, 0) give d = (0, 5, 0) and a quarter turn: the first
    // lands on (5, 0, 0), the third on (0, -3, 0).
    QVector3D d = points.at(0) - points.at(1);
    d.setZ(0);
    piece->setAttitude(QQuaternion::rotationTo(d, QVector3D(1, 0, 0)) * piece->getAttitude());
    QMatrix4x4 toWorld;
    piece->computeLocalToWorldMatrix(toWorld);
    // The first point must not end lower in y than the third. A third point at (-3, 0, 0) would
    // land at y = 3 against 0, so a half turn about Z follows, after which the first edge points
    // to -X.
    if (toWorld.map(a).y() < toWorld.map(c).y())
        piece->setAttitude(QQuaternion::rotationTo(QVector3D(-1, 0, 0), QVector3D(1, 0, 0))
                           * piece->getAttitude());
}

void TrelModeSpliteHelper::UnionSplite(TrelModelInstance *instance, QList<bool> checklist,
                                       float thickness, float diam, QList<QVector3D> list)
{
    // A separate function, so that its early returns still reach the signal below.
    unionSpliteRun(instance, std::move(checklist), thickness, diam, std::move(list));
    // After every result it handed over, so the GUI closes the chain's one undo step last.
    emit unionSpliteEnded();
}

void TrelModeSpliteHelper::unionSpliteRun(TrelModelInstance *instance, QList<bool> checklist,
                                          float thickness, float diam, QList<QVector3D> list)
{
    Q_UNUSED(diam)
    if (!instance) {
        emit spliteFinish(true);
        emit cannotSplit();
        return;
    }
    // A copy taken before the cut: its position and name are still needed for the base, after the
    // instance was handed over as replaced.
    const TrelModelDataToOffFormat::Source source = m_worker->takeSources({instance}).value(0);
    TrelBoundingBoxf box;
    {
        QMutexLocker lock(&m_mutex);
        m_instances = {instance};
        box = boxOfLocked(m_instances);
        m_keepMask = 1;
        m_planePoint
            = QVector3D(source.position.x(), source.position.y(), fixedCutHeight(thickness));
    }
    postDepthRange(box);
    syncPreview();
    const auto endRun = [this] {
        QMutexLocker lock(&m_mutex);
        m_instances.clear();
        m_keepMask = 3;
    };
    QList<TrelModelInstance *> created;
    // Declared outside the block because the base needs it later; the end of the block also closes
    // the first bar before the second one starts.
    QSharedPointer<TrelModelInstance> standIn;
    {
        // The chain's last step: a cancel takes the whole chain back once it is in.
        TrelMeshJobProgress progress(QStringLiteral("Splitting Model"), 5, true);
        progress.report(1);
        const QStringList names{source.name};
        QList<QSharedPointer<TrelModelData>> parts;
        QList<TrelModelInstance *> cut;
        if (!cutAll({instance}, parts, cut)) {
            failRun();
            progress.report(5);
            endRun();
            return;
        }
        progress.report(2);
        // Turned before the scene gets it, so the GUI never shows it half placed.
        created = handOver(parts, source.position, names, {instance}, true,
                           [this, &list, &standIn](const QList<TrelModelInstance *> &made) {
                               if (made.isEmpty())
                                   return;
                               orientPiece(made.first(), list);
                               // Taken while the piece is still this thread's alone.
                               standIn = TrelModelDataToOffFormat::standInFor(*made.first());
                           });
        progress.report(5);
    }
    endRun();
    // The base is made only when the fourth flag is set; value(3) gives false for a shorter list.
    if (created.isEmpty() || !checklist.value(3))
        return;
    TrelModelInstance *piece = created.first();
    // The base's booleans take the longest: they poll the cancel, and a cancel hands
    // nothing over (the chain, seeing it, takes itself back whole).
    TrelMeshJobProgress progress(m_worker->captionAddingBase(), 5, true);
    progress.report(1);
    // The scene's thread adds the piece meanwhile: the base reads the stand-in.
    QList<QSharedPointer<TrelModelData>> bases = m_baseSource && standIn
                                                     ? m_baseSource(standIn.data())
                                                     : QList<QSharedPointer<TrelModelData>>();
    // Nulls go first, so that bases.first() below can be dereferenced and a list of nulls counts
    // as empty.
    bases.removeAll(QSharedPointer<TrelModelData>());
    // The cancel is tested before the empty list, since a stopped run could otherwise be reported
    // through addBaseFailed.
    if (m_worker->isChainStopped())
        return;
    if (bases.isEmpty()) {
        emit addBaseFailed();
        return;
    }
    progress.report(3);
    // The label joins the first base, on the tray against the arch, before its loader
    // announces it; a text the code cannot hold, or a union that fails, leaves the base
    // without one rather than a label lying loose.
    if (const QSharedPointer<TrelModelData> label
        = m_labelSource ? m_labelSource(QString::fromLatin1(labelText)) : nullptr) {
        m_worker->placeLabelOnBase(label.data(), bases.first().data(), standIn.data());
        // A null result leaves the plain base in the list, and bases after the first get no label.
        // A stop gives no warning, as it is no failure of the union.
        if (const QSharedPointer<TrelModelData> joined
            = m_worker->unitedWithLabel(*bases.first(), *label))
            bases.first() = joined;
        else if (!m_worker->isChainStopped())
            qWarning("UnionSplite: the label could not be joined to the base; left out");
    }
    if (m_worker->isChainStopped())
        return;
    progress.report(4);
    // The piece from the first handover is passed as replaced, so the bases take its place, with
    // the original model's position and name.
    handOver(bases, source.position, {source.name}, {piece});
    progress.report(5);
}

void TrelModeSpliteHelper::Splite1(TrelModelInstance *instance)
{
    // Hands over just the first piece, with a zero position and no model replaced, and emits no
    // finish signal itself. executeSplit hides the plane, so a second call does nothing until it
    // is shown again.
    if (!isPreviewVisible())
        return;
    const QList<QSharedPointer<TrelModelData>> parts = executeSplit(instance);
    if (!parts.isEmpty())
        handOver({parts.first()}, QVector3D(0, 0, 0), {}, {}, false);
}

#include "moc_TrelModeSpliteHelper.cpp"
