#include "meshtools/TrelModelDataToOffFormat.h"
#include "modelio/TrelMeshResults.h"
#include "modelio/TrelModelLoader.h"

#include "boolean/CorkBridge.h"
#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelRepairMark.h"
#include "meshtools/TrelMeshJobProgress.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneHandOff.h"
#include "scenegraph/TrelBoundingBoxf.h"

#include <QDebug>
#include <QScopeGuard>

#include <bitset>
#include <exception>

// The booleans of one model with tool models (the text labels' join and engraving): the
// tools merged into one mesh, then concatenated to the target, or subtracted from it once.

namespace {

TrelModelInstanceManager *instanceBooleanManager(TrelModelInstanceManager *manager)
{
    return manager ? manager : TrelModelInstanceManager::getInstance();
}

// The world box of a result, for its place on the tray: the target's position is not the
// centre of a rotated, asymmetric model, and a label changes the box.
QVector3D worldCentreOf(const TrelModelData &data)
{
    TrelBoundingBoxf box;
    if (const QList<QVector3D> *vertices = data.getVertexArray())
        for (const QVector3D &v : *vertices)
            box.expandBy(v);
    return box.valid() ? box.center() : QVector3D();
}

} // namespace

bool TrelModelDataToOffFormat::targetWorldMesh(const Source &target, Mesh &mesh)
{
    if (!target.valid || !target.mesh)
        return false;
    if (!TrelModelDataToOffInternal(target.mesh.data(), mesh, target.toWorld).ok())
        return false;
    // An odd number of mirrored axes turns the faces inside out; an even number does not.
    if (std::bitset<3>(unsigned(target.mirror) & 7u).count() % 2 == 1)
        trelReverseOrientation(mesh);
    return true;
}

bool TrelModelDataToOffFormat::mergedToolsMesh(const QList<TrelModelInstance *> &tools,
                                               bool maskFirst, Mesh &merged)
{
    merged.clear();
    for (qsizetype i = 0; i < tools.size(); ++i) {
        TrelModelInstance *tool = tools.at(i);
        if (!tool)
            return false;
        QMatrix4x4 toWorld;
        tool->computeLocalToWorldMatrix(toWorld);
        if (i == 0 && maskFirst)
            tool->setNodeMask(1);
        TrelGetModelDataVisitor visitor;
        tool->accept(visitor);
        Mesh scratch;
        if (!visitor.modelData()
            || !TrelModelDataToOffInternal(visitor.modelData(), scratch, toWorld).ok())
            return false;
        if (trelIsClosed(scratch) && trelVolume(scratch) < 0)
            trelReverseOrientation(scratch);
        trelJoin(merged, scratch);
    }
    return !merged.isEmpty();
}

bool TrelModelDataToOffFormat::bringInstanceResult(const Source &target,
                                                   QSharedPointer<TrelModelData> data,
                                                   const Mesh *mesh, TrelModelLoader *loader,
                                                   const PlacedModels &placed)
{
    TrelModelInstance *instance = target.instance.data();
    if (loader) {
        loader->AdjustModelDataForBoolOperation({data}, false, worldCentreOf(*data),
                                                {target.entryPath}, true, QQuaternion(1, 0, 0, 0),
                                                QVector3D(1, 1, 1));
        return true;
    }
    if (placed) {
        // The same placement as the loader's above; a result that cannot be prepared is
        // reported and handed on to no one.
        TrelMeshResultPlacement placement;
        placement.position = worldCentreOf(*data);
        placement.boolResult = true;
        // Where the target stood: the window carries its supports over or lays it down.
        placement.keepFirstHeight = true;
        TrelMeshPreparation::Passes passes;
        const TrelResult<TrelModelInfo> made
            = trelPlaceMeshResults({data}, {target.entryPath}, placement, passes);
        if (made.ok())
            placed(made.value);
        else if (!made.cancelled())
            qCritical().noquote() << made.message;
        return true;
    }
    // Into the target's own mesh under its transform, on the scene's thread.
    Mesh fromData;
    if (!mesh) {
        if (!TrelModelDataToOffInternal(data.data(), fromData).ok())
            return false;
        mesh = &fromData;
    }
    QMatrix4x4 toLocal = target.toWorld.inverted();
    if (!rewriteModel(instance, *mesh, toLocal))
        return false;
    TrelModelInstanceManager *manager = instanceBooleanManager(modelInstanceManager);
    const TrelResult<bool> flagged = trelTakeFromSceneThread<bool>(
        manager,
        [manager, instance] {
            if (!manager->getEntryByInstance(instance))
                return false;
            trelMarkRepairNeed(*instance);
            instance->setBoolResultFlag(true);
            return true;
        },
        &sceneCallsEnded);
    if (!flagged.ok() || !flagged.value)
        return false;
    emit repairFinish1({instance});
    return true;
}

bool TrelModelDataToOffFormat::instanceBoolean(const char *operation, TrelModelInstance *instance,
                                               const QList<TrelModelInstance *> &tools,
                                               TrelModelLoader *loader, const PlacedModels &placed,
                                               bool maskFirstTool, const InstanceCombine &combine)
{
    if (tools.isEmpty())
        return false;
    try {
        TrelMeshJobProgress progress(addingLabelText, 5);
        progress.report(1);
        const QList<Source> sources = takeSources({instance});
        Mesh target, merged, result;
        if (sources.isEmpty() || !targetWorldMesh(sources.first(), target)
            || !mergedToolsMesh(tools, maskFirstTool, merged))
            return false;
        progress.report(3);
        // A shut-down ends the operation within moments and leaves the scene alone.
        if (shutdownFlag.load() || !combine(sources.first(), target, merged, result)
            || shutdownFlag.load())
            return false;
        progress.report(4);
        auto data = QSharedPointer<TrelModelData>::create();
        offToModelData(result, data.data());
        const bool brought = bringInstanceResult(sources.first(), data, &result, loader, placed);
        progress.report(5);
        return brought;
    } catch (const std::exception &e) {
        qWarning().noquote() << operation << e.what();
    } catch (...) {
        qWarning().noquote() << operation << "the operation failed";
    }
    return false;
}

bool TrelModelDataToOffFormat::boolUnionOfObject(TrelModelInstance *instance,
                                                 QList<TrelModelInstance *> modlelist,
                                                 TrelModelLoader *ploader)
{
    return unionOfObject(instance, modlelist, ploader, {});
}

bool TrelModelDataToOffFormat::boolUnionOfObject(TrelModelInstance *instance,
                                                 QList<TrelModelInstance *> modlelist,
                                                 const PlacedModels &placed)
{
    return unionOfObject(instance, modlelist, nullptr, placed);
}

bool TrelModelDataToOffFormat::unionOfObject(TrelModelInstance *instance,
                                             const QList<TrelModelInstance *> &modlelist,
                                             TrelModelLoader *ploader, const PlacedModels &placed)
{
    return instanceBoolean("boolUnionOfObject:", instance, modlelist, ploader, placed, true,
                           [](const Source &, Mesh &target, Mesh &tools, Mesh &result) {
                               trelJoin(target, tools);
                               result = std::move(target);
                               return true;
                           });
}

bool TrelModelDataToOffFormat::boolUnionOfObject(TrelModelInstance *instance,
                                                 QList<TrelModelInstance *> modlelist)
{
    return boolUnionOfObject(instance, modlelist, static_cast<TrelModelLoader *>(nullptr));
}

bool TrelModelDataToOffFormat::boolDiffOfObject(TrelModelInstance *instance,
                                                QList<TrelModelInstance *> modlelist,
                                                TrelModelLoader *ploader)
{
    const bool oneTool = modlelist.size() == 1;
    return instanceBoolean(
        "boolDiffOfObject:", instance, modlelist, ploader, {}, true,
        [this, oneTool](const Source &source, Mesh &target, Mesh &tools, Mesh &result) {
            // A label's own surface is left as it is: its letters may touch by design.
            if (!source.labeled && (oneTool ? source.needRepair : trelDoesSelfIntersect(target)))
                repairSelfInterSectons(target);
            const TrelOutcome outcome = trelCorefine(TrelBooleanOp::Difference, target, tools,
                                                     result, true, &shutdownFlag);
            if (!outcome.ok() && !outcome.cancelled())
                qWarning().noquote() << "boolDiffOfObject:" << outcome.message;
            return outcome.ok();
        });
}

bool TrelModelDataToOffFormat::boolDiffOfObject(TrelModelInstance *instance,
                                                QList<TrelModelInstance *> modlelist)
{
    return boolDiffOfObject(instance, modlelist, nullptr);
}

bool TrelModelDataToOffFormat::boolDiffOfObject_cork(TrelModelInstance *instance,
                                                     QList<TrelModelInstance *> modlelist,
                                                     TrelModelLoader *ploader)
{
    return corkDiffOfObject(instance, modlelist, ploader, {});
}

bool TrelModelDataToOffFormat::boolDiffOfObject_cork(TrelModelInstance *instance,
                                                     QList<TrelModelInstance *> modlelist,
                                                     const PlacedModels &placed)
{
    return corkDiffOfObject(instance, modlelist, nullptr, placed);
}

bool TrelModelDataToOffFormat::corkDiffOfObject(TrelModelInstance *instance,
                                                const QList<TrelModelInstance *> &modlelist,
                                                TrelModelLoader *ploader,
                                                const PlacedModels &placed)
{
    return instanceBoolean("boolDiffOfObject_cork:", instance, modlelist, ploader, placed, false,
                           [this](const Source &, Mesh &target, Mesh &tools, Mesh &result) {
                               trelbool::CorkTriMesh targetRecord{}, toolsRecord{}, resultRecord{};
                               const auto release = qScopeGuard([&] {
                                   trelbool::freeCorkTriMesh(&targetRecord);
                                   trelbool::freeCorkTriMesh(&toolsRecord);
                                   trelbool::freeCorkTriMesh(&resultRecord);
                               });
                               TrelModelData targetData, toolsData, resultData;
                               offToModelData(target, &targetData);
                               offToModelData(tools, &toolsData);
                               meshConvert->trelMeshToCork(targetData, &targetRecord);
                               meshConvert->trelMeshToCork(toolsData, &toolsRecord);
                               // The kernel takes its own lock: one kernel operation at a time in
                               // the process.
                               const trelbool::CancelScope cancelled(&shutdownFlag);
                               if (!meshConvert->meshBoolen(targetRecord, toolsRecord,
                                                            &resultRecord,
                                                            corkAndTrelMeshConvert::Difference)
                                   || resultRecord.triangleCount == 0) {
                                   if (!shutdownFlag.load())
                                       qWarning("boolDiffOfObject_cork: the kernel gave no result");
                                   return false;
                               }
                               meshConvert->corkMeshToTrel(resultRecord, resultData);
                               return TrelModelDataToOffInternal(&resultData, result).ok();
                           });
}

bool TrelModelDataToOffFormat::boolDiffOfObject_cork(TrelModelInstance *instance,
                                                     QList<TrelModelInstance *> modlelist)
{
    return boolDiffOfObject_cork(instance, modlelist, static_cast<TrelModelLoader *>(nullptr));
}
