#include "meshtools/TrelModelDataToOffFormat.h"

#include "boolean/CorkBridge.h"
#include "meshlib/TrelMeshConversion.h"
#include "meshtools/TrelMeshJobProgress.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneHandOff.h"
#include "scenegraph/TrelBoundingBoxf.h"

#include <QDebug>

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
    if (TrelModelDataToOffInternal(target.mesh.data(), mesh, target.toWorld) != TrelCgalStatus::Ok)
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
            || TrelModelDataToOffInternal(visitor.modelData(), scratch, toWorld)
                   != TrelCgalStatus::Ok)
            return false;
        if (trelIsClosed(scratch) && trelVolume(scratch) < 0)
            trelReverseOrientation(scratch);
        trelJoin(merged, scratch);
    }
    return !merged.isEmpty();
}

bool TrelModelDataToOffFormat::bringInstanceResult(const Source &target,
                                                   QSharedPointer<TrelModelData> data,
                                                   const Mesh *mesh, TrelModelLoader *loader)
{
    TrelModelInstance *instance = target.instance.data();
    if (loader) {
        loader->AdjustModelDataForBoolOperation({data}, false, worldCentreOf(*data),
                                                {target.entryPath}, true, QQuaternion(1, 0, 0, 0),
                                                QVector3D(1, 1, 1));
        return true;
    }
    // Into the target's own mesh under its transform, on the scene's thread.
    Mesh fromData;
    if (!mesh) {
        if (TrelModelDataToOffInternal(data.data(), fromData) != TrelCgalStatus::Ok)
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
            instance->setNeedRepairTopoFlag(false);
            instance->setBoolResultFlag(true);
            return true;
        },
        &sceneCallsEnded);
    if (!flagged.ok() || !flagged.value)
        return false;
    emit repairFinish1({instance});
    return true;
}

bool TrelModelDataToOffFormat::boolUnionOfObject(TrelModelInstance *instance,
                                                 QList<TrelModelInstance *> modlelist,
                                                 TrelModelLoader *ploader)
{
    if (modlelist.isEmpty())
        return false;
    try {
        TrelMeshJobProgress progress(addingLabelText, 5);
        progress.report(1);
        const QList<Source> sources = takeSources({instance});
        Mesh result, tools;
        if (sources.isEmpty() || !targetWorldMesh(sources.first(), result))
            return false;
        if (!mergedToolsMesh(modlelist, true, tools))
            return false;
        progress.report(3);
        trelJoin(result, tools);
        progress.report(4);
        auto data = QSharedPointer<TrelModelData>::create();
        offToModelData(result, data.data());
        const bool brought = bringInstanceResult(sources.first(), data, &result, ploader);
        progress.report(5);
        return brought;
    } catch (const std::exception &e) {
        qWarning().noquote() << "boolUnionOfObject:" << e.what();
    } catch (...) {
        qWarning("boolUnionOfObject: the union failed");
    }
    return false;
}

bool TrelModelDataToOffFormat::boolUnionOfObject(TrelModelInstance *instance,
                                                 QList<TrelModelInstance *> modlelist)
{
    return boolUnionOfObject(instance, modlelist, nullptr);
}

bool TrelModelDataToOffFormat::boolDiffOfObject(TrelModelInstance *instance,
                                                QList<TrelModelInstance *> modlelist,
                                                TrelModelLoader *ploader)
{
    if (modlelist.isEmpty())
        return false;
    try {
        TrelMeshJobProgress progress(addingLabelText, 5);
        progress.report(1);
        const QList<Source> sources = takeSources({instance});
        Mesh target, tools;
        if (sources.isEmpty() || !targetWorldMesh(sources.first(), target))
            return false;
        const Source &source = sources.first();
        if (!mergedToolsMesh(modlelist, true, tools))
            return false;
        progress.report(3);
        // A label's own surface is left as it is: its letters may touch by design.
        if (!source.labeled
            && (modlelist.size() == 1 ? source.needRepair : trelDoesSelfIntersect(target)))
            repairSelfInterSectons(target);
        Mesh result;
        const TrelBooleanResult outcome
            = trelCorefine(TrelBooleanOp::Difference, target, tools, result);
        if (!outcome.ok()) {
            qWarning().noquote() << "boolDiffOfObject:" << outcome.message;
            return false;
        }
        progress.report(4);
        auto data = QSharedPointer<TrelModelData>::create();
        offToModelData(result, data.data());
        const bool brought = bringInstanceResult(source, data, &result, ploader);
        progress.report(5);
        return brought;
    } catch (const std::exception &e) {
        qWarning().noquote() << "boolDiffOfObject:" << e.what();
    } catch (...) {
        qWarning("boolDiffOfObject: the difference failed");
    }
    return false;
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
    if (modlelist.isEmpty())
        return false;
    trelbool::CorkTriMesh targetRecord{}, toolsRecord{}, resultRecord{};
    const auto release = [&] {
        trelbool::freeCorkTriMesh(&targetRecord);
        trelbool::freeCorkTriMesh(&toolsRecord);
        trelbool::freeCorkTriMesh(&resultRecord);
    };
    bool brought = false;
    try {
        TrelMeshJobProgress progress(addingLabelText, 5);
        progress.report(1);
        const QList<Source> sources = takeSources({instance});
        Mesh target, tools;
        if (!sources.isEmpty() && targetWorldMesh(sources.first(), target)
            && mergedToolsMesh(modlelist, false, tools)) {
            TrelModelData targetData, toolsData;
            offToModelData(target, &targetData);
            offToModelData(tools, &toolsData);
            meshConvert->trelMeshToCork(targetData, &targetRecord);
            meshConvert->trelMeshToCork(toolsData, &toolsRecord);
            // The kernel takes its own lock: one kernel operation at a time in the process.
            if (meshConvert->meshBoolen(targetRecord, toolsRecord, &resultRecord,
                                        corkAndTrelMeshConvert::Difference)
                && resultRecord.triangleCount > 0) {
                auto data = QSharedPointer<TrelModelData>::create();
                meshConvert->corkMeshToTrel(resultRecord, data.data());
                progress.report(4);
                brought = bringInstanceResult(sources.first(), data, nullptr, ploader);
            } else {
                qWarning("boolDiffOfObject_cork: the kernel gave no result");
            }
        }
        progress.report(5);
    } catch (const std::exception &e) {
        qWarning().noquote() << "boolDiffOfObject_cork:" << e.what();
    } catch (...) {
        qWarning("boolDiffOfObject_cork: the difference failed");
    }
    release();
    return brought;
}

bool TrelModelDataToOffFormat::boolDiffOfObject_cork(TrelModelInstance *instance,
                                                     QList<TrelModelInstance *> modlelist)
{
    return boolDiffOfObject_cork(instance, modlelist, nullptr);
}
