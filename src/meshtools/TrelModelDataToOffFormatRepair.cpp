#include "meshtools/TrelModelDataToOffFormat.h"

#include "meshlib/TrelMeshBorders.h"
#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelMeshFinish.h"
#include "meshlib/TrelRepairMark.h"
#include "meshlib/TrelSoupRepair.h"
#include "meshtools/TrelMeshJobProgress.h"
#include "meshtools/TrelMeshtoolsLog.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneHandOff.h"
#include "scene/TrelSceneQueryVisitors.h"

#include <QDebug>

#include <exception>
#include <optional>
#include <set>

// The repair requests of the panels, the soup repair the hollowing asks for, and the
// self-intersection repairs the booleans run on their operands.

namespace {

TrelModelInstanceManager *managerOr(TrelModelInstanceManager *manager)
{
    return manager ? manager : TrelModelInstanceManager::getInstance();
}

QVector3D pointOf(const Mesh &mesh, TrelVertexIndex v)
{
    const std::array<double, 3> p = trelPointOf(mesh, v);
    return QVector3D(float(p[0]), float(p[1]), float(p[2]));
}

// The repair's last stage on the filled mesh, as the Repair command runs it: edges of three
// or more triangles, flat shells, triangles that cannot be turned alike and crossings near
// what the repair changed are cut out and filled again. The mesh is replaced only when the
// stage changed it and the result is still a surface mesh; the stage says what is left.
// A cancelled stage leaves the mesh as it was.
TrelMeshFinishResult finishRepaired(Mesh &mesh, std::vector<QVector3D> around,
                                    const std::atomic<bool> *cancel)
{
    TrelModelData work;
    work.setVertexArray(QSharedPointer<QList<QVector3D>>::create());
    work.setIndiceArray(QSharedPointer<QList<unsigned int>>::create());
    offToModelData(mesh, work);
    TrelMeshFinishOptions options;
    options.around = std::move(around);
    options.cancel = cancel;
    const TrelMeshFinishResult finish = trelFinishRepair(work, options);
    if (!finish.changed())
        return finish;
    Mesh finished;
    if (!trelModelDataSoupToMesh(work, finished).ok()) {
        // Not a surface any more: the filled mesh goes back as it was, with what it has.
        TrelMeshFinishResult kept;
        kept.selfIntersections = finish.selfIntersections;
        kept.selfIntersectionPlaces = finish.selfIntersectionPlaces;
        return kept;
    }
    mesh = std::move(finished);
    return finish;
}

} // namespace

TrelOutcome TrelModelDataToOffFormat::repairedMeshOf(const TrelModelData &data, double holeSize,
                                                     int holeMode, Mesh &mesh, bool *closed,
                                                     bool fair, std::vector<QVector3D> *around)
{
    const TrelOutcome status = trelOrientedSoupMesh(data, mesh);
    if (!status.ok())
        return status;
    const std::size_t verticesBefore = mesh.numberOfVertices();
    std::vector<TrelVertexIndex> rim;
    for (const TrelHalfedgeIndex h : trelBoundaryCycles(mesh)) {
        // A patch of an earlier hole may have closed this one too.
        if (!trelIsBorderHalfedge(mesh, h))
            continue;
        // Every rim is where the mesh was open, filled or not.
        if (around && trelBorderWalkBackwards(mesh, h, 1000000, rim))
            for (const TrelVertexIndex v : rim)
                around->push_back(pointOf(mesh, v));
        if (holeMode == 2 && !is_small_hole(h, mesh, holeSize))
            continue;
        trelFillHole(mesh, h, fair);
    }
    // The refined patches' own vertices come after the soup's.
    if (around)
        for (std::size_t v = verticesBefore; v < mesh.numberOfVertices(); ++v)
            around->push_back(pointOf(mesh, TrelVertexIndex(v)));
    const bool isClosed = trelIsClosed(mesh);
    // The soup's orientation is consistent but may face inwards throughout.
    if (isClosed && trelVolume(mesh) < 0)
        trelReverseOrientation(mesh);
    if (closed)
        *closed = isClosed;
    return TrelOutcome::success();
}

void TrelModelDataToOffFormat::repairModel(double holeSize, int holeMode)
{
    QList<TrelModelInstance *> selected;
    QList<TrelModelInstance *> repaired;
    QStringList leftDefects;
    try {
        const QList<Source> sources = takeSelectedSources();
        const int n = int(sources.size());
        TrelMeshJobProgress progress(repairingText, 3 * n + 1);
        progress.report(1);
        for (int u = 0; u < n; ++u) {
            const Source &source = sources.at(u);
            progress.report(3 * u + 2);
            if (!source.valid) {
                progress.report(3 * u + 4);
                continue;
            }
            selected << source.instance.data();
            // A mesh that is more rim than surface is refused untouched, as the Repair
            // command refuses it: filling it would take minutes and gigabytes and still
            // leave it open.
            if (const TrelOpenEdgeShare share = trelMeasureOpenEdges(*source.mesh, &shutdownFlag);
                share.beyondRepair()) {
                leftDefects << source.name + QStringLiteral(": ") + share.message();
                progress.report(3 * u + 4);
                continue;
            }
            Mesh mesh;
            bool closed = false;
            std::vector<QVector3D> around;
            const TrelOutcome status
                = repairedMeshOf(*source.mesh, holeSize, holeMode, mesh, &closed, false, &around);
            progress.report(3 * u + 3);
            if (!status.ok()) {
                // The model stays as it was, its mark with it.
                qWarning().noquote()
                    << "repairModel:" << source.name << "was not repaired:" << status.message;
                progress.report(3 * u + 4);
                continue;
            }
            // The user cannot cancel this job; the shut-down can, and the stage is where it
            // may take long (triangles crowded on one spot).
            if (shutdownFlag.load())
                break;
            const TrelMeshFinishResult finish
                = finishRepaired(mesh, std::move(around), &shutdownFlag);
            progress.report(3 * u + 4);
            if (finish.cancelled || shutdownFlag.load())
                break;
            TrelModelInstance *instance = source.instance.data();
            QString left;
            if (swapInRepaired(instance, mesh, closed, &left, &finish))
                repaired << instance;
            if (!left.isEmpty())
                leftDefects << source.name + QStringLiteral(": ") + left;
        }
        progress.report(3 * n + 1);
    } catch (const std::exception &e) {
        qWarning().noquote() << "repairModel: the repair failed:" << e.what();
    } catch (...) {
        qWarning("repairModel: the repair failed");
    }
    if (!repaired.isEmpty())
        dropSupportsOf(repaired);
    // Last: the scene's side closes the repair's undo step on it, supports included.
    emit repairFinish1(selected);
    emit repairFinish();
    if (!leftDefects.isEmpty())
        emit repairLeftDefects(leftDefects);
}

void TrelModelDataToOffFormat::dropSupportsOf(const QList<TrelModelInstance *> &repaired)
{
    TrelModelInstanceManager *manager = managerOr(modelInstanceManager);
    // The supports no longer fit the rewritten meshes; one step brings them back.
    const TrelResult<bool> removed = trelTakeFromSceneThread<bool>(
        manager,
        [manager, repaired] {
            QList<TrelModelInstance *> present;
            for (TrelModelInstance *instance : repaired)
                if (manager->getEntryByInstance(instance))
                    present << instance;
            manager->removeSupportGroupsFromFixInstances(present);
            return true;
        },
        &sceneCallsEnded);
    if (!removed.ok())
        qWarning("repairModel: the supports of the repaired models were not removed");
}

bool TrelModelDataToOffFormat::swapInRepaired(TrelModelInstance *instance, const Mesh &mesh,
                                              bool closed, QString *left,
                                              const TrelMeshFinishResult *finish)
{
    Q_UNUSED(closed)
    if (!rewriteModel(instance, mesh, QMatrix4x4()))
        return false;
    TrelModelInstanceManager *manager = managerOr(modelInstanceManager);
    // Laid on the tray by the bound of the rewritten mesh; the mark from what the filling
    // left, not cleared whatever happened.
    // The filling's own closed answer misses edges that three triangles share.
    const TrelResult<std::optional<QString>> laid = trelTakeFromSceneThread<std::optional<QString>>(
        manager,
        [manager, instance, finish]() -> std::optional<QString> {
            if (!manager->getEntryByInstance(instance))
                return std::nullopt;
            instance->dirtyBound();
            TrelFloorInstanceVistor floor;
            instance->accept(floor);
            TrelMeshOpenings openings = trelMarkRepairNeed(*instance);
            // Crossing triangles the last stage could not take out keep the mark too, and
            // so does a search it could not finish.
            if (finish && finish->selfIntersections > 0) {
                openings.selfIntersections = finish->selfIntersections;
                openings.selfIntersectionPlaces = finish->selfIntersectionPlaces;
                instance->setNeedRepairTopoFlag(true);
            }
            if (finish) {
                openings.unchecked = trelFinishLeftMessage(*finish);
                if (!openings.unchecked.isEmpty())
                    instance->setNeedRepairTopoFlag(true);
            }
            return trelNeedsRepair(openings) ? openings.describe() : QString();
        },
        &sceneCallsEnded);
    if (!laid.ok() || !laid.value)
        return false;
    if (left)
        *left = *laid.value;
    return true;
}

void TrelModelDataToOffFormat::triangulateRefineAndFairHole(TrelModelInstance *instance)
{
    try {
        TrelMeshJobProgress progress(repairingText, 5);
        progress.report(1);
        const QList<Source> sources = takeSources({instance});
        if (!sources.isEmpty() && sources.first().valid) {
            Mesh mesh;
            bool closed = false;
            std::vector<QVector3D> around;
            const TrelOutcome status
                = repairedMeshOf(*sources.first().mesh, 0, 0, mesh, &closed, true, &around);
            progress.report(3);
            // A faired patch bulges and may reach through the surface beside the hole; the
            // repair's last stage cuts such crossings out near the patch and fills again.
            const TrelMeshFinishResult finish
                = status.ok() ? finishRepaired(mesh, std::move(around), nullptr)
                              : TrelMeshFinishResult();
            if (!status.ok()) {
                qWarning().noquote()
                    << "triangulateRefineAndFairHole: the model was not filled:" << status.message;
            } else if (finish.selfIntersections > 0 || finish.refused) {
                // Kept as the marking left it, with its mark: a patch through the wall would
                // fail every later tool.
                TrelMeshOpenings crossings;
                crossings.selfIntersections = finish.selfIntersections;
                crossings.selfIntersectionPlaces = finish.selfIntersectionPlaces;
                emit repairLeftDefects(
                    {sources.first().name + QStringLiteral(": ")
                     + tr("the hole was not filled, as its patch would cross the surface (%1). "
                          "Repair Model may close it.")
                           .arg(crossings.describe())});
            } else {
                QString left;
                swapInRepaired(instance, mesh, closed, &left, &finish);
                if (!left.isEmpty())
                    emit repairLeftDefects({sources.first().name + QStringLiteral(": ") + left});
            }
        }
        progress.report(5);
    } catch (const std::exception &e) {
        qWarning().noquote() << "triangulateRefineAndFairHole:" << e.what();
    } catch (...) {
        qWarning("triangulateRefineAndFairHole: the filling failed");
    }
    emit repairFinish1({instance});
    emit repairFinish();
}

bool TrelModelDataToOffFormat::repairModelData(TrelModelData *data)
{
    if (!data)
        return false;
    try {
        return ::repairModelData(*data);
    } catch (const std::exception &e) {
        qWarning() << "repairModelData:" << e.what();
    } catch (...) {
        qWarning("repairModelData: the repair failed");
    }
    return false;
}

// The second face of a pair goes only where it is the first of another.
std::set<TrelFaceIndex> TrelModelDataToOffFormat::firstFacesOf(
    const std::vector<std::pair<TrelFaceIndex, TrelFaceIndex>> &pairs)
{
    std::set<TrelFaceIndex> faces;
    for (const auto &pair : pairs)
        faces.insert(pair.first);
    return faces;
}

bool TrelModelDataToOffFormat::is_small_hole(TrelHalfedgeIndex h, Mesh &mesh, double maxSize)
{
    return trelIsSmallHole(h, mesh, maxSize);
}

void TrelModelDataToOffFormat::repairSelfInterSectons(Mesh &mesh)
{
    if (!trelDoesSelfIntersect(mesh))
        return;
    qCDebug(lcTrelMeshtools) << "aaaaaaaaa0";
    const std::set<TrelFaceIndex> faces = firstFacesOf(trelSelfIntersections(mesh));
    qCDebug(lcTrelMeshtools) << "aaaaaaaaa" << mesh.numberOfFaces();
    trelRemoveFaces(mesh, faces);
    qCDebug(lcTrelMeshtools) << "aaaaaaaaa2" << mesh.numberOfFaces();
    trelFillAllHoles(mesh);
}

void TrelModelDataToOffFormat::repairSelfInterSectons2(Mesh &mesh)
{
    if (!trelDoesSelfIntersect(mesh))
        return;
    if (trelRemoveSelfIntersections(mesh))
        return;
    const std::set<TrelFaceIndex> faces = firstFacesOf(trelSelfIntersections(mesh));
    qCDebug(lcTrelMeshtools) << "aaaaaaaaa" << faces.size() << mesh.numberOfFaces();
    trelRemoveFaces(mesh, faces);
}

bool TrelModelDataToOffFormat::checkSelfIntersect(TrelModelInstance *instance)
{
    if (!instance)
        return false;
    const QList<Source> sources = takeSources({instance});
    if (sources.isEmpty() || !sources.first().valid)
        return false;
    Mesh mesh;
    if (!TrelModelDataToOffInternal(sources.first().mesh.data(), mesh).ok())
        return false;
    return trelDoesSelfIntersect(mesh);
}
