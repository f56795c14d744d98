/*
 * Drills holes into a tray model, either with the cutter and marks placed by clicks or with bars
 * laid between given points. The parameter slots and the pick point shape one cutter, and a mark
 * is a copy of its placement at one moment. digHole and digHoleWithUnionModel copy model and
 * cutters into a job in world coordinates; queueJob passes it to the helper's thread, where runJob
 * unites the cutters, has m_worker subtract them and delivers the results. digHole2 and digHole3
 * go through drillBar instead, which fetches the model itself and returns the new instance. From
 * that thread, changes to the cutter and the marks go back through onGui, so they may land after
 * the code that asked for them has moved on.
 */
#include "meshtools/TrelBoolOperationHelper.h"

#include "boolean/CorkBridge.h"
#include "meshlib/TrelRepairMark.h"
#include "meshtools/TrelMeshtoolsLog.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"

#include <QCoreApplication>
#include <QDebug>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <limits>

namespace {

// The same choice as m_cutter.keepParts, held apart from it because isKeepParts is read off the
// GUI thread. Code that changes one has to change the other.
std::atomic<bool> keepPartsFlag{false};

// The cutter's starting hole: 3 mm wide and 4 mm deep, as the panel starts.
constexpr float startSize = 3.0f;
constexpr float startDepth = 4.0f;

TrelModelDataToOffFormat::Placement placementAt(const QVector3D &position, const QString &name)
{
    TrelModelDataToOffFormat::Placement placement;
    placement.position = position;
    placement.names = QStringList{name};
    placement.labeled = false;
    // No turn and no scale: the result's vertices are already in the tray's frame, and a second
    // transform would move them.
    placement.attitude = QQuaternion(1, 0, 0, 0);
    placement.scale = QVector3D(1, 1, 1);
    // The drilled model stays where the source stood; the window lays it on the tray only
    // when the source has no supports to stand on.
    placement.keepFirstHeight = true;
    return placement;
}

// The results are in the tray's frame: placed at their own box centre they stay where the
// drilled model stood.
QVector3D boxCentreOf(const TrelModelData &data)
{
    // A mesh without vertices gives the origin.
    const QList<QVector3D> *vertices = data.getVertexArray();
    if (!vertices || vertices->isEmpty())
        return {};
    QVector3D low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::max());
    // Both corners start beyond reach on the wrong side, so the first vertex sets them. Starting
    // from zero would pull the origin into the box of a model standing away from it.
    QVector3D high = -low;
    for (const QVector3D &v : *vertices) {
        low = QVector3D(qMin(low.x(), v.x()), qMin(low.y(), v.y()), qMin(low.z(), v.z()));
        high = QVector3D(qMax(high.x(), v.x()), qMax(high.y(), v.y()), qMax(high.z(), v.z()));
    }
    return (low + high) / 2;
}

// The lists are handed over as implicitly shared copies: the vertices are duplicated only if one
// side later writes to its list.
QSharedPointer<TrelModelData> modelDataOf(const TrelBoolOperationHelper::WorldMesh &mesh)
{
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(mesh.vertices));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(mesh.indices));
    return data;
}

TrelBoolOperationHelper::WorldMesh mapped(const TrelModelData &data, const QMatrix4x4 &matrix)
{
    TrelBoolOperationHelper::WorldMesh mesh;
    // With either array missing the mesh stays empty; takeJob and unitedCutter recognise that by
    // its empty index list.
    const QList<QVector3D> *vertices = data.getVertexArray();
    const QList<unsigned int> *indices = data.getIndexArray();
    if (!vertices || !indices)
        return mesh;
    mesh.vertices.reserve(vertices->size());
    for (const QVector3D &v : *vertices)
        mesh.vertices << matrix.map(v);
    // Indices that do not fill a last triangle are dropped: of 8 indices the first 6 stay.
    const qsizetype whole = indices->size() - indices->size() % 3;
    mesh.indices = indices->mid(0, whole);
    // A mirroring matrix turns every face inside out; the booleans need them outward.
    if (matrix.determinant() < 0)
        for (qsizetype i = 0; i + 2 < mesh.indices.size(); i += 3)
            std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    return mesh;
}

// A drilling step run so that nothing throws out of a slot: an exception counts as a
// failed drilling.
bool guarded(const char *run, const std::function<bool()> &step)
{
    // The false returned after an exception says nothing about lists the step was filling, so
    // callers test the outcome before they use the results.
    try {
        return step();
    } catch (const std::exception &e) {
        qWarning().noquote() << run << e.what();
    } catch (...) {
        qWarning("%s the drilling failed", run);
    }
    return false;
}

// Without an application object the answer is true, so onGui calls its function directly instead
// of posting to a null receiver.
bool onGuiThreadForBoolean()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

TrelBoolOperationHelper *TrelBoolOperationHelper::GetInstance()
{
    // Never destroyed: it lives until the process ends, on a thread that ends before.
    static TrelBoolOperationHelper *helper = new TrelBoolOperationHelper;
    return helper;
}

bool TrelBoolOperationHelper::isKeepParts()
{
    return keepPartsFlag.load();
}

TrelBoolOperationHelper::TrelBoolOperationHelper()
    : m_markGroup(QSharedPointer<TrelGroup>::create())
{
    TrelModelDataToOffFormat::registerMetaTypes();
    // With depth 4 and clearance 0.5 the cutter is 4.5 high and its offset is 4.5 / 2 - 0.5 =
    // 1.75. The two values belong together: a new height without a new offset would shift the
    // hole's floor.
    m_cutter.cutterScale = QVector3D(startSize, startSize, startDepth + m_cutter.surfaceClearance);
    m_cutter.centreOffset = m_cutter.cutterScale.z() / 2 - m_cutter.surfaceClearance;
    m_worker = new TrelModelDataToOffFormat;
    // A child: it moves with the helper and runs synchronously on the helper's thread.
    m_worker->setParent(this);
    // Being direct, the relay fires on the thread the worker emits on, inside the worker's own
    // call. Which thread a listener runs on is decided by its connection to the helper.
    connect(m_worker, &TrelModelDataToOffFormat::BoolOperateModelFinished, this,
            &TrelBoolOperationHelper::BoolOperateModelFinished, Qt::DirectConnection);
    connect(m_worker, &TrelModelDataToOffFormat::BoolOperateModelReplacing, this,
            &TrelBoolOperationHelper::BoolOperateModelReplacing, Qt::DirectConnection);
}

TrelBoolOperationHelper::~TrelBoolOperationHelper() = default;

void TrelBoolOperationHelper::setModelInstanceManager(TrelModelInstanceManager *manager)
{
    // Helper and worker have to look at the same scene: takeJob finds the model's entry here, and
    // the worker delivers into its own manager.
    m_manager = manager;
    m_worker->setModelInstanceManager(manager);
}

void TrelBoolOperationHelper::returnTo(QThread *home)
{
    m_worker->bringHelperHome(this, home);
}

QSharedPointer<TrelNode> TrelBoolOperationHelper::cutterNode() const
{
    return m_cutter.cutterTransform;
}

void TrelBoolOperationHelper::setPreviewContainer(const QSharedPointer<TrelGroup> &group)
{
    if (!group)
        return;
    // Added oldest first, so that the newest mark comes last in the group as it does in m_marks;
    // removeLastChildren takes the last of both.
    for (const QSharedPointer<TrelModelInstance> &mark : std::as_const(m_marks))
        group->addChild(mark);
    m_markGroup = group;
}

void TrelBoolOperationHelper::replaceCutter()
{
    // The mesh is centred on its origin, so the centre goes below the surface by the offset. With
    // the starting hole it lies 1.75 under the pick point and reaches 2.25 each way: from 4 below
    // to 0.5 above. The part above keeps the cutter's end face off the model's surface.
    QVector3D position = m_pickPoint - m_cutter.centreOffset * m_pickNormal;
    // The shortest turn from the up axis to the normal. The spin about the normal follows from it
    // and is not chosen, which shows with the cube and the hexahedron.
    QQuaternion attitude = QQuaternion::rotationTo(m_upAxis, m_pickNormal);
    QVector3D scale = m_cutter.cutterScale;
    m_cutter.SetTransformPosition(position);
    m_cutter.SetTransformAttitude(attitude);
    m_cutter.SetTransformScale(scale);
}

void TrelBoolOperationHelper::slot_depth_value_changed(double depth)
{
    const float value = float(depth);
    // A depth of 10 gives a height of 10.5 and an offset of 4.75; the cross-section stays as it
    // is.
    m_cutter.cutterScale.setZ(value + m_cutter.surfaceClearance);
    m_cutter.centreOffset = (value + m_cutter.surfaceClearance) / 2 - m_cutter.surfaceClearance;
    replaceCutter();
    emit sig_update();
}

void TrelBoolOperationHelper::slot_size_value_changed(double size)
{
    const float value = float(size);
    m_cutter.cutterScale.setX(value);
    m_cutter.cutterScale.setY(value);
    // The bars take their width from this atomic on the helper's thread, where m_cutter must not
    // be read while the panel changes it.
    m_sectionSize.store(value);
    // The panel's depth, not a copy here: a size change before any depth change reads the
    // depth the panel shows.
    const float depth = m_depthSource ? m_depthSource->getDepth()
                                      : m_cutter.cutterScale.z() - m_cutter.surfaceClearance;
    m_cutter.cutterScale.setZ(depth + m_cutter.surfaceClearance);
    m_cutter.centreOffset = (depth + m_cutter.surfaceClearance) / 2 - m_cutter.surfaceClearance;
    replaceCutter();
    emit sig_update();
}

void TrelBoolOperationHelper::slot_shape_value_changed(int shape)
{
    m_cutter.SetCurrentModel(shape);
    // The shape is read back from the cutter and not taken from the argument, since
    // SetCurrentModel ignores unknown values and the bars must not get one.
    m_barShape.store(m_cutter.currentShape);
    replaceCutter();
    emit sig_update();
}

void TrelBoolOperationHelper::slot_save_type_value_changed(bool keep)
{
    m_cutter.keepParts = keep;
    keepPartsFlag.store(keep);
    emit sig_update();
}

void TrelBoolOperationHelper::BoolViewShow(bool show)
{
    // The argument has no effect: showing and hiding both just emit sig_update.
    Q_UNUSED(show)
    emit sig_update();
}

// Freezes the cutter's present placement in an instance of its own, with the same formula as
// replaceCutter, so the mark stands exactly where the cutter does. Later changes of size, depth or
// pick point leave it alone. The two formulas have to change together, or holes would appear
// beside their preview.
QSharedPointer<TrelModelInstance>
TrelBoolOperationHelper::createLabelHoleModel(QSharedPointer<TrelModelData> mesh)
{
    auto mark = QSharedPointer<TrelModelInstance>::create();
    if (mesh)
        mark->addChild(mesh);
    mark->setValueUnit(QStringLiteral("millimeter"));
    mark->setPosition(m_pickPoint - m_cutter.centreOffset * m_pickNormal);
    mark->setAttitude(QQuaternion::rotationTo(m_upAxis, m_pickNormal));
    mark->setScale(m_cutter.cutterScale);
    return mark;
}

void TrelBoolOperationHelper::onLabelDigHolePos(TrelModelInstance *instance)
{
    // A mark belongs to no model; the model to drill is chosen when a run starts.
    Q_UNUSED(instance)
    const QSharedPointer<TrelModelInstance> mark
        = createLabelHoleModel(m_cutter.getModelByIndex(m_cutter.currentShape));
    if (m_markGroup)
        m_markGroup->addChild(mark);
    // The group draws the mark and this list feeds the runs, so a mark has to enter and leave both
    // together.
    m_marks.append(mark);
    emit updateToDigholeWidget();
}

void TrelBoolOperationHelper::removeAllChildren()
{
    qCDebug(lcTrelMeshtools) << "_boolDataList size:" << m_marks.size();
    m_marks.clear();
    qCDebug(lcTrelMeshtools) << "_boolDataList end size:" << m_marks.size();
    if (m_markGroup)
        m_markGroup->removeAllChildren();
    emit updateToDigholeWidget();
}

void TrelBoolOperationHelper::removeLastChildren()
{
    // With no marks left the group is not touched either, and no update is sent.
    if (m_marks.isEmpty())
        return;
    m_marks.removeLast();
    if (m_markGroup)
        m_markGroup->removeLastChildren();
    emit updateToDigholeWidget();
}

QList<TrelBoolOperationHelper::WorldMesh> TrelBoolOperationHelper::markWorldMeshes() const
{
    QList<WorldMesh> meshes;
    for (const QSharedPointer<TrelModelInstance> &mark : m_marks) {
        TrelCollectModelVisitor collect;
        mark->accept(collect);
        if (!collect.getModelData())
            continue;
        // Starts as the identity. The mark's scale, turn and position are then baked into the
        // vertices, so the drilling needs no transforms and does not depend on the mark living on.
        QMatrix4x4 matrix;
        mark->computeLocalToWorldMatrix(matrix);
        meshes << mapped(*collect.getModelData(), matrix);
    }
    return meshes;
}

TrelBoolOperationHelper::WorldMesh
TrelBoolOperationHelper::worldMeshOfInstance(TrelModelInstance *instance)
{
    if (!instance)
        return {};
    TrelCollectModelVisitor collect;
    instance->accept(collect);
    if (!collect.getModelData())
        return {};
    QMatrix4x4 matrix;
    instance->computeLocalToWorldMatrix(matrix);
    return mapped(*collect.getModelData(), matrix);
}

// Folds the marks from first to last: A, B and C become A with B, then that union with C. A single
// mark passes through without the kernel, and marks with no triangles are skipped.
QSharedPointer<TrelModelData> TrelBoolOperationHelper::unitedCutter(const QList<WorldMesh> &marks)
{
    // The kernel unites them on the grid it subtracts on, so that the seams of the union
    // meet the body's cut without slivers.
    QSharedPointer<TrelModelData> united;
    corkAndTrelMeshConvert convert;
    for (const WorldMesh &mark : marks) {
        if (mark.indices.isEmpty())
            continue;
        const QSharedPointer<TrelModelData> one = modelDataOf(mark);
        if (!united) {
            united = one;
            continue;
        }
        // Zeroed before the guard exists, because the guard frees all three however this step is
        // left, even when a conversion throws and out was never filled.
        trelbool::CorkTriMesh a{}, b{}, out{};
        const auto release = qScopeGuard([&] {
            trelbool::freeCorkTriMesh(&a);
            trelbool::freeCorkTriMesh(&b);
            trelbool::freeCorkTriMesh(&out);
        });
        convert.trelMeshToCork(*united, &a);
        convert.trelMeshToCork(*one, &b);
        auto next = QSharedPointer<TrelModelData>::create();
        if (convert.meshBoolen(a, b, &out, corkAndTrelMeshConvert::Union)
            && out.triangleCount > 0) {
            convert.corkMeshToTrel(out, next.data());
            // Marks on one face share the plane of their floors, and one floor's fan edges
            // run through the other's rim corners: the exact union splits them at points a
            // float step apart. Rounded to the scene's floats those give triangles without
            // area that cross their neighbours, and the subtraction would carry them into
            // the hole's floor; merged as the loader merges points, they are gone.
            TrelMeshPreparation::Passes passes;
            passes.threads = 1;
            // The order matters: welding joins the near-equal corners and so leaves triangles with
            // a repeated corner, which the next call removes.
            TrelMeshPreparation::weld(*next, nullptr, passes);
            TrelMeshPreparation::dropDegenerate(*next);
        } else {
            // Side by side, as the marks were placed.
            WorldMesh both{*united->getVertexArray(), *united->getIndexArray()};
            // Taken before the mark's vertices are appended. If the union holds 100 vertices, the
            // mark's index 0 becomes 100; without the shift its faces would use the union's
            // points.
            const unsigned shift = unsigned(both.vertices.size());
            both.vertices += mark.vertices;
            for (unsigned int index : mark.indices)
                both.indices << index + shift;
            next = modelDataOf(both);
        }
        united = next;
    }
    return united;
}

void TrelBoolOperationHelper::onGui(std::function<void()> fn)
{
    // On the GUI thread fn has finished when this returns; from elsewhere it is merely queued.
    // Lambdas passed here must therefore capture values, not references to the caller's locals.
    if (onGuiThreadForBoolean()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

void TrelBoolOperationHelper::hideCutterLater()
{
    onGui([this] { m_cutter.SetCurrentModelVisible(false); });
}

bool TrelBoolOperationHelper::takeJob(TrelModelInstance *instance, QList<WorldMesh> cutters,
                                      DrillJob &job)
{
    if (!instance)
        return false;
    TrelModelInstanceManager *manager
        = m_manager ? m_manager : TrelModelInstanceManager::getInstance();
    const auto entry = manager ? manager->getEntryByInstance(instance) : nullptr;
    if (!entry || !entry->instance)
        return false;
    // The entry's shared pointer keeps the model alive while the job waits in the queue, which the
    // raw pointer could not do.
    job.instance = entry->instance;
    job.entryPath = entry->filePath;
    job.body = worldMeshOfInstance(instance);
    job.cutters = std::move(cutters);
    job.needRepair = instance->getNeedRepairTopoFlag();
    job.labeled = instance->getBoolResultFlag();
    // Only the body is checked here. Cutters without triangles are found by runJob, where
    // unitedCutter returns null and the run counts as failed.
    return !job.body.indices.isEmpty();
}

void TrelBoolOperationHelper::queueJob(DrillJob job)
{
    // Already on the helper's thread the job runs before this returns. Otherwise the lambda
    // carries its own copy, and queued jobs run one after another in the order they were posted.
    if (QThread::currentThread() == thread()) {
        runJob(job);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, job] { runJob(job); }, Qt::QueuedConnection);
}

void TrelBoolOperationHelper::digHoleWithUnionModel(TrelModelInstance *instance)
{
    emit sig_startDigHole();
    DrillJob job;
    job.clearMarks = true;
    if (!takeJob(instance, markWorldMeshes(), job)) {
        // A refused job still answers sig_startDigHole with digHoleFinish.
        emit digHoleFinish(true);
        removeAllChildren();
        return;
    }
    queueJob(std::move(job));
}

void TrelBoolOperationHelper::digHole(TrelModelInstance *instance)
{
    QMatrix4x4 matrix;
    m_cutter.GetCurrentModelMatrix(matrix);
    WorldMesh cutter;
    // The cutter's lists start empty and the matrix as the identity, so this yields the cutter
    // alone in the tray's frame. clearMarks stays false, so the marks survive this run.
    m_cutter.GetCurrentModelWorldData(matrix, cutter.vertices, cutter.indices);
    DrillJob job;
    if (!takeJob(instance, {cutter}, job)) {
        emit digHoleFinish(true);
        return;
    }
    queueJob(std::move(job));
}

void TrelBoolOperationHelper::runJob(const DrillJob &job)
{
    QList<QSharedPointer<TrelModelData>> results;
    const bool ok = guarded("digHole:", [&] {
        // Overlapping marks are united first, so that one subtraction leaves one clean hole
        // with no walls inside it.
        const QSharedPointer<TrelModelData> united = unitedCutter(job.cutters);
        if (!united)
            return false;
        const QSharedPointer<TrelModelData> body = modelDataOf(job.body);
        m_worker->worldView = m_worldView;
        return m_worker->corkblooenDigHole(*body, *united, results, job.needRepair, job.labeled);
    });
    // Posted whether the drilling worked or not.
    hideCutterLater();
    // A run that succeeds but leaves no mesh counts as a failure too, which also makes first()
    // below valid.
    if (ok && !results.isEmpty()) {
        const QSharedPointer<TrelModelInstance> instance = job.instance;
        // The flags go with the model the undo brings back; a failed run leaves them as
        // they were. The mark stays the one its mesh earns: the undo restores that mesh.
        onGui([instance] {
            trelMarkRepairNeed(*instance);
            instance->setrevmoveIntersectFaceFlag(true);
        });
        // With several results the first one's box centre gives the placement. The flags were
        // posted above, ahead of anything this call queues for the GUI thread.
        m_worker->deliverResults(results, placementAt(boxCentreOf(*results.first()), job.entryPath),
                                 {instance.data()});
        emit digHoleFinish(true);
    } else {
        // digHoleFinish ends the run with true in both outcomes; cannotDigHole is what tells a
        // failure.
        emit digHoleFinish(true);
        emit cannotDigHole();
    }
    // Comes last, and after a failure as well. The drilling used copies, so clearing the marks
    // cannot disturb it.
    if (job.clearMarks)
        onGui([this] { removeAllChildren(); });
}

void TrelBoolOperationHelper::unionDigHole(TrelModelInstance *instance, QList<bool> checklist,
                                           float a, float b, QList<QVector3D> list)
{
    // The points, the height and the size must be in place before digHole2, since barPlacement2
    // reads all three from the members.
    setHolePositionList(list);
    m_holeHeight = a;
    m_sectionSize.store(b);
    // The preview keeps the chain's bar until the next depth or size change.
    onGui([this, b] {
        m_cutter.cutterScale = QVector3D(b, b, 100 + m_cutter.surfaceClearance);
        m_cutter.centreOffset = m_cutter.cutterScale.z() / 2 - m_cutter.surfaceClearance;
    });
    TrelModelInstance *result = digHole2(instance);
    // value(2) is false for a list with fewer than three entries, so a short checklist ends the
    // chain here.
    if (checklist.value(2))
        emit sig_unionSplite(result, checklist, a, b, list);
    else if (result)
        // The chain ends with this step: the window comes back (a failure said so already).
        emit digHoleFinish(true);
}

TrelBoolOperationHelper::BarPlacement TrelBoolOperationHelper::barPlacement2() const
{
    BarPlacement bar;
    // Two distinct points give the bar its line; anything less gives no direction.
    if (m_holePositions.size() < 2)
        return bar;
    const QVector3D p0 = m_holePositions.at(0);
    const QVector3D p1 = m_holePositions.at(1);
    // The points' heights are ignored, so the bar lies level. Points that differ in z alone give a
    // zero direction and an invalid bar.
    bar.direction = QVector3D(p0.x() - p1.x(), p0.y() - p1.y(), 0);
    // The bar is centred midway: points (10, 0) and (0, 0) give the centre (5, 0), and with
    // clearance 0.5 the 100.5 long bar runs from x = -45.25 to 55.25, well past both.
    bar.position = QVector3D((p0.x() + p1.x()) / 2, (p0.y() + p1.y()) / 2, m_holeHeight);
    const float size = m_sectionSize.load();
    bar.scale = QVector3D(size, size, 100 + m_cutter.surfaceClearance);
    bar.valid = bar.direction.lengthSquared() > 0;
    if (bar.valid)
        bar.attitude = QQuaternion::rotationTo(m_upAxis, bar.direction.normalized());
    return bar;
}

TrelBoolOperationHelper::BarPlacement TrelBoolOperationHelper::barPlacement3() const
{
    BarPlacement bar;
    if (m_holePositions.size() < 3)
        return bar;
    const QVector3D p0 = m_holePositions.at(0);
    const QVector3D p1 = m_holePositions.at(1);
    const QVector3D p2 = m_holePositions.at(2);
    // Points from the middle of the first two towards the third: (0, 0), (10, 0) and (5, 20) give
    // (0, 20, 0).
    bar.direction = QVector3D(p2.x() - (p0.x() + p1.x()) / 2, p2.y() - (p0.y() + p1.y()) / 2, 0);
    // The third point is the bar's centre, not its end. In that example, with clearance 0.5, the
    // 50.5 long bar runs from y = -5.25 to 45.25.
    bar.position = QVector3D(p2.x(), p2.y(), m_holeHeight);
    const float size = m_sectionSize.load();
    bar.scale = QVector3D(size, size, 50 + m_cutter.surfaceClearance);
    bar.valid = bar.direction.lengthSquared() > 0;
    if (bar.valid)
        bar.attitude = QQuaternion::rotationTo(m_upAxis, bar.direction.normalized());
    return bar;
}

void TrelBoolOperationHelper::placeCutterLater(const BarPlacement &bar)
{
    if (!bar.valid)
        return;
    onGui([this, bar] {
        m_pickNormal = bar.direction;
        m_cutter.cutterScale = bar.scale;
        m_cutter.centreOffset = bar.scale.z() / 2 - m_cutter.surfaceClearance;
        QVector3D at = bar.position;
        QQuaternion turn = bar.attitude;
        QVector3D size = bar.scale;
        // The transform is set directly because bar.position is already the centre; replaceCutter
        // would start from the pick point and subtract the offset.
        m_cutter.SetTransformPosition(at);
        m_cutter.SetTransformAttitude(turn);
        m_cutter.SetTransformScale(size);
    });
}

void TrelBoolOperationHelper::updateTransform2()
{
    placeCutterLater(barPlacement2());
}

void TrelBoolOperationHelper::updateTransform3()
{
    placeCutterLater(barPlacement3());
}

TrelModelInstance *TrelBoolOperationHelper::digHole2(TrelModelInstance *instance)
{
    // Set at once on this thread, so the boolean that follows already sees it; the cutter's own
    // copy follows on the GUI thread. Both stay false until the panel's slot sets them again.
    keepPartsFlag.store(false);
    onGui([this] { m_cutter.keepParts = false; });
    qCDebug(lcTrelMeshtools) << "digHole2: hole positions" << m_holePositions.size();
    const BarPlacement bar = barPlacement2();
    if (!bar.valid)
        return nullptr;
    // Comes before the check of the instance, so without a model the preview still moves to the
    // bar's place.
    placeCutterLater(bar);
    if (!instance)
        return nullptr;
    return drillBar(instance, bar);
}

TrelModelInstance *TrelBoolOperationHelper::digHole3(TrelModelInstance *instance)
{
    keepPartsFlag.store(false);
    onGui([this] { m_cutter.keepParts = false; });
    qCDebug(lcTrelMeshtools) << "digHole3: hole positions" << m_holePositions.size();
    if (!instance)
        return nullptr;
    const BarPlacement bar = barPlacement3();
    if (!bar.valid)
        return nullptr;
    placeCutterLater(bar);
    TrelModelInstance *created = drillBar(instance, bar);
    // digHole3 announces its own success, while digHole2 leaves that to unionDigHole, which may go
    // on to the split step.
    if (created)
        emit digHoleFinish(true);
    return created;
}

TrelModelInstance *TrelBoolOperationHelper::drillBar(TrelModelInstance *instance,
                                                     const BarPlacement &bar)
{
    // A vertex meets these in reverse: it is scaled along the mesh's own axes, then turned, then
    // moved. Scaling after the turn would distort a slanted bar.
    QMatrix4x4 matrix;
    matrix.translate(bar.position);
    matrix.rotate(bar.attitude);
    matrix.scale(bar.scale);

    QList<QSharedPointer<TrelModelData>> results;
    // Declared outside the step because its instance and path are needed again once the drilling
    // is done.
    TrelModelDataToOffFormat::Source source;
    const bool ok = guarded("drillBar:", [&] {
        source = m_worker->takeSources({instance}).value(0);
        // The shape comes from the atomic, as this runs on the helper's thread; the mesh is a
        // fresh one, not the preview's.
        const QSharedPointer<TrelModelData> shape = m_cutter.getModelByIndex(m_barShape.load());
        if (!source.valid || !source.mesh || !shape)
            return false;
        const QSharedPointer<TrelModelData> body
            = modelDataOf(mapped(*source.mesh, source.toWorld));
        const QSharedPointer<TrelModelData> cutter = modelDataOf(mapped(*shape, matrix));
        m_worker->worldView = m_worldView;
        return m_worker->boolOperationOfTowObject(*body, *cutter, results, source.needRepair,
                                                  false);
    });
    hideCutterLater();
    // Every failure inside the step ends here, from an unreadable source to an exception, and is
    // reported once before null is returned.
    if (!ok || results.isEmpty()) {
        emit digHoleFinish(true);
        emit cannotDigHole();
        return nullptr;
    }
    const QSharedPointer<TrelModelInstance> drilled = source.instance;
    onGui([drilled] { drilled->setrevmoveIntersectFaceFlag(true); });
    const QList<TrelModelInstance *> created = m_worker->deliverResults(
        results, placementAt(boxCentreOf(*results.first()), source.entryPath), {instance});
    // Null when the delivery created no instance; with several results, the first one created.
    return created.value(0);
}

#include "moc_TrelBoolOperationHelper.cpp"
